// The closed-form flight of a ball under a constant acceleration G and a velocity decay by a factor d per
// second: P(t) = P0 + k (d^t - 1) V0 + t^2/2 G and V(t) = d^t V0 + t G with k = 1 / ln d. Both games of the
// cage aim their balls with it and the table-tennis ball asks it when a plane is reached.
#pragma once

#include "src/minigame/18BattingCenter/batting_vec.h"

// The answer of TimeToPlane when the ball never reaches the plane.
constexpr float kBallPathNoTime = -3.4028235e38f;

struct BallFlightPath {
    float d = 0.74f;
    float T = 1.0f;
    float k = 0.0f;
    MGBattingVec P0;
    MGBattingVec P1;
    MGBattingVec V0;
    MGBattingVec G;

    // The path from p0 that is at p1 after time t under acceleration g.
    static void Aim(BallFlightPath& path, MGBattingVec p0, MGBattingVec p1, float t, MGBattingVec g, float d);
    // The path from p0 with velocity v0; its target is where it is after one second.
    static void Launch(BallFlightPath& path, MGBattingVec p0, MGBattingVec v0, MGBattingVec g, float d);

    MGBattingVec PositionAt(float t) const;
    MGBattingVec VelocityAt(float t) const;
    // The first time after t0 at which n.P(t) + w reaches 0, or kBallPathNoTime when the ball moves away or
    // has not crossed within 120 s.
    float TimeToPlane(float t0, MGBattingVec n, float w) const;

    // The drag base a path accepts: 1 (or more) has no logarithm to divide by and 0 (or less) none at all.
    static float ClampDrag(float d);
};
