// The IF7 side mode as the duel opponents see it: its permission word, its display switch, its down effect, its
// reaction step (the opponent's teleport) and the slot of the enemy that starts its armed phase (armed once). The live battle controller keeps one
// such record and reads it back each frame; without a controller a stand-in record can be made live (tests).
#pragma once

#include <cstdint>

struct IF7Mode {
    uint32_t permission = 0;
    bool displayOn = false;
    float displayValue = 1.0f;
    int32_t counter = 0;
    int32_t downEffects = 0;
    int32_t reactions = 0;
    int32_t reportedSlot = -1;
    // Requests to the controller: a count of trail restarts and whether the swap timer runs.
    int32_t trailRestarts = 0;
    bool swapTimerOn = false;
};

// The stand-in record and whether it is live.
struct IF7ModeStandIn {
    IF7Mode mode;
    bool live = false;
};
inline IF7ModeStandIn& GetIF7ModeStandIn() {
    static IF7ModeStandIn standIn;
    return standIn;
}
// The record of the live battle controller, or null without one.
IF7Mode* GetControllerIF7Mode();
// The live mode, or null.
inline IF7Mode* GetLiveIF7Mode() {
    return GetIF7ModeStandIn().live ? &GetIF7ModeStandIn().mode : GetControllerIF7Mode();
}

inline uint32_t IF7GetPermission(const IF7Mode* mode) { return mode != nullptr ? mode->permission : 0; }
inline bool IF7IsDisplayOn(const IF7Mode* mode) { return mode != nullptr && mode->displayOn; }
inline void IF7PlayDownEffect(IF7Mode* mode) {
    if (mode == nullptr) return;
    ++mode->downEffects;
    mode->counter = 10;
}
inline void IF7React(IF7Mode* mode, int32_t /*slot*/) {
    if (mode != nullptr) ++mode->reactions;
}
inline void IF7ReportSlot(IF7Mode* mode, int32_t slot) {
    if (mode != nullptr) mode->reportedSlot = slot;
}
inline void IF7SetDisplay(IF7Mode* mode, int32_t /*ignored*/, bool on) {
    if (mode == nullptr) return;
    mode->displayValue = on ? 0.0f : 1.0f;
    mode->displayOn = on;
}
inline void IF7RestartTrails(IF7Mode* mode) {
    if (mode != nullptr) ++mode->trailRestarts;
}
inline void IF7RunSwapTimer(IF7Mode* mode, bool on) {
    if (mode != nullptr) mode->swapTimerOn = on;
}
