// The grab table: for each grab kind 1-60 the rows (phase, performer motion, receiver motion) of its phases;
// the phase classes that order competing grab requests and the categories that pick the pair of grab states.
#pragma once

#include <cstdint>

struct GrabRow {
    int32_t phase;
    int32_t performerMotion;  // 0: the performer keeps its motion
    int32_t receiverMotion;
};

constexpr int32_t kGrabKindCount = 61;
constexpr int32_t kGrabPhaseCount = 72;

// The row of a kind's phase, or null (kind 0 and kinds past 60 have none).
const GrabRow* FindGrabPhase(int32_t kind, int32_t phase);
// The class of a phase: 0 for phases 0, 2, 5; 2 for 9; 3 for 6, 7, 16, 17; 1 for the others up to 70.
int32_t GrabPhaseClass(int32_t phase);
// The category of a phase: 1 grab (phases 1, 35), 2 hold (2, 5), 4 grab move (3, 12, 13, 15, 17, 34, 54,
// 64), 3 grab attack (the other phases 4-70), 0 none (0, 71 and beyond).
int32_t GrabPhaseCategory(int32_t phase);
// The escape count of a held fighter from its holder's grip count.
uint8_t ComputeEscapeCount(int32_t grip, bool skill54, bool halveForProtagonist, bool ability42, int32_t random);
// The struggle timer of a struggling receiver: the hold time, four times as long facing away, held to 255.
uint8_t ComputeStruggleTimer(int32_t holdTime, bool facingAway);
