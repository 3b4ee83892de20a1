// The lock-out bookkeeping of the association quick press: who has missed how often, how long each is
// still locked out, and the penalty screen that shows it.
#pragma once

#include <cstdint>

namespace mng_quelbo {

class CPenalty2D;

class CPenaltyTracker {
public:
    struct SRecord {
        int16_t Frames = 0;
        uint8_t Misses = 0;
        uint8_t JustFreed = 0;
    };

    CPenaltyTracker();
    ~CPenaltyTracker();
    CPenaltyTracker(const CPenaltyTracker&) = delete;
    CPenaltyTracker& operator=(const CPenaltyTracker&) = delete;

    bool IsReady();
    void Start();
    void Stop();
    void SetPaused(int32_t flag) { Paused = flag != 0 ? 1 : 0; }
    void AddMiss(int32_t contestant);
    bool CanPress(int32_t contestant) const;
    bool IsOut(int32_t contestant) const;
    bool BothOut() const;
    bool JustFreed(int32_t contestant) const;
    void Update();

    CPenalty2D* Screen = nullptr;
    SRecord* Records[2] = {};
    uint8_t Ready = 0;
    uint8_t Active = 0;
    uint8_t Paused = 0;
};

// The action manager's whole frames per second (60 without one).
int32_t QuelboIntegerFrameRate();

}  // namespace mng_quelbo
