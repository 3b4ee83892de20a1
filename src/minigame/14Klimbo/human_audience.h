// The onlookers who gather at the booth: a task that takes messages 6 (walk off) and 7 (watch a play).
// Minimal for now: no characters are made; the last message, the look points and the alpha are kept.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/loading_queue.h"
#include "src/minigame/14Klimbo/ufo_task.h"

namespace mg_ufo {

class human_audience : public task, public loading_queue_element {
public:
    int32_t GetState() const { return state; }
    float GetAlpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }
    void SetLookTarget(const float* p) {
        for (int i = 0; i < 4; ++i) lookTarget[i] = p[i];
    }
    void SetLookPoint(const float* p) {
        for (int i = 0; i < 4; ++i) lookPoint[i] = p[i];
    }
    void SetHome(int32_t machine) { home = machine; }
    void OnMessage(const task_event& message) override {
        lastMessage = message.id;
        if (message.id == 6) state = 1;
        if (message.id == 7) state = 2;
    }
    // Whether a character is one of the onlookers (they are never faded with the other bystanders).
    bool IsOwnCharacter(const void* character) const { return character != nullptr && character == own; }
    // The onlookers' character never finishes loading: their entry stays in the queue.
    bool IsDone() override { return false; }

    int32_t state = 0;
    int32_t lastMessage = 0;
    int32_t home = -1;
    const void* own = nullptr;
    float alpha = 0;
    float lookTarget[4] = {};
    float lookPoint[4] = {};
};

}  // namespace mg_ufo
