// The motion tables of the hit-reaction, down and stun states.
#pragma once

#include <cstdint>

// Down kinds 0..26: up to four rows of up to three motions (fall, land, lie) by side; 0 means none.
struct DownMotionRows {
    int32_t rows[4][3];
    int32_t rowCount;
};
extern const DownMotionRows kDownMotionTable[27];
// The random falls of down kind 4.
constexpr int32_t kDownRandomFalls[7] = {10, 4813, 11, 4814, 4815, 4816, 4817};
// Stun kinds 0..3: first (0 none), loop and recovery motions.
constexpr int32_t kStunMotions[4][3] = {{0, 2845, 2846}, {0, 659, 660}, {62, 659, 660}, {81, 2845, 2846}};
constexpr int32_t kDownTimerMax = 180;
constexpr int32_t kDownAtTimerMax = 120;
constexpr int32_t kHeavyHitDownFrames = 60;  // lying time of a heavy hit reaction
constexpr int32_t kMaxWallBounces = 3;
