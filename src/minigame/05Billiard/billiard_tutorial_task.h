// The tutorial demonstrations: the players' inputs come from a recording while talk messages, each at a
// fixed frame of the recording, explain what happens.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_game_tasks.h"

namespace mng_billiard {

struct BilliardTutorialRow {
    int32_t message;  // talk id; 0 ends the demonstration
    uint16_t frame;
};
constexpr int32_t kBilliardTutorialRows = 12;
extern const BilliardTutorialRow BilliardTutorialSchedule[2][kBilliardTutorialRows];

class CBilliardTaskTutorial final : public CBilliardTask<CBilliardTaskTutorial> {
public:
    CBilliardTaskTutorial() : CBilliardTask(kTaskTutorial, 3) {}
    // Plays demonstration `tutorial` (0 or 1); the variant is set when practising alone.
    void Start(int32_t tutorial, int32_t variant);
    void Abort();

    // States.
    void BeginPlayback();
    void Step();
    void ShowMessage();
    void WaitMessage();
    void Finish();

    int32_t m_tutorial = 0;
    int32_t m_variant = 0;
    int32_t m_messageIndex = 0;
    int32_t m_elapsed = 0;
    int32_t m_message = 0;
    CBilliardTaskInput* m_input = nullptr;
};

}  // namespace mng_billiard
