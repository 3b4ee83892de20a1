// The booth camera of the crane game: its modes are requested by message {1, mode, 0}.
// Minimal for now: it keeps the requested mode, the sway and the focus; it takes and gives back no view.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/loading_queue.h"
#include "src/minigame/14Klimbo/ufo_task.h"

namespace mg_ufo {

class organizer;

class camera : public task, public loading_queue {
public:
    void SetOrganizer(organizer* owner) { game = owner; }
    void CreateQuadCamera() { quadCamera = 1; }
    void RemoveQuadCamera() { quadCamera = 0; }
    void TakeCamera() { taken = 1; }
    int32_t GetMode() const { return mode; }
    void AddSway(float amount) { sway += amount; }
    void SetFocus(float x, float y, float z, float w) {
        focus[0] = x;
        focus[1] = y;
        focus[2] = z;
        focus[3] = w;
    }
    void GetEye(float* out) const {
        for (int i = 0; i < 4; ++i) out[i] = eye[i];
    }
    void OnMessage(const task_event& message) override {
        if (message.id == 1) mode = message.value;
    }

    organizer* game = nullptr;
    int32_t mode = 0;
    int32_t quadCamera = 0;
    int32_t taken = 0;
    float sway = 0;
    float focus[4] = {};
    float eye[4] = {};
};

}  // namespace mg_ufo
