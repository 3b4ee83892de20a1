// The flow objects of the darts minigame: the manager runs exactly one current sequence and replaces it by
// its next code when it finishes.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

namespace MGDarts {

// Next-sequence codes; any other value ends the minigame.
constexpr int32_t kNextSelect = 1;
constexpr int32_t kNextGame = 2;
constexpr int32_t kNextAwardTest = 3;
constexpr int32_t kNextMovieTest = 4;
constexpr int32_t kNextMotionTest = 5;
constexpr int32_t kNextHactTest = 6;
constexpr int32_t kNextMenu = 7;
constexpr int32_t kNextLeave = 0;

class Sequence {
public:
    Sequence() = default;
    virtual ~Sequence() = default;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    virtual void Update() = 0;
    virtual void Draw3D() = 0;
    virtual void Draw2D() {}
    virtual int32_t IsFinished() = 0;
    virtual int32_t GetNextSequence() = 0;
    // Read by the select-button pause screen.
    virtual int32_t IsPauseRestricted() { return 0; }
    // The minigame's pause answer: kPauseNoOpinion or kPauseBlocked.
    virtual int32_t GetPauseMode() = 0;
    // True asks the frame not to draw letterbox bars.
    virtual bool HidesLetterbox() { return false; }
};

}  // namespace MGDarts
