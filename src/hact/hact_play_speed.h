// The play-speed element (type 8, under a camera node): while its frame range plays it eases the heat
// action's play speed along a curve of five speeds joined at three knots, and hands it to the play data.
#pragma once

#include <cstdint>

#include "src/hact/hact_element.h"

// The curve of a play-speed record: start and end frames (+272, +276), speeds S0..S4 (+288..+304), knots
// k1..k3 as fractions of the span (+308..+316).
struct HActPlaySpeedCurve {
    float start = 0.0f;
    float end = 0.0f;
    float speeds[5] = {};
    float knots[3] = {};
};

// Reads the curve of a whole 336-byte element record.
HActPlaySpeedCurve ReadHActPlaySpeedCurve(const uint8_t* record);

// The eased speed of the curve at frame f (before the hold and the halving).
float HActPlaySpeedEase(const HActPlaySpeedCurve& curve, float f);

// One update of the element at frame f: the speed to hand on (already halved and never below the float
// epsilon), with the held speed kept between updates; *releaseHold is set at the last frame of the range.
float HActPlaySpeedStep(const HActPlaySpeedCurve& curve, float f, float* heldSpeed, bool* releaseHold);

class CHActPlaySpeedSet : public HActElementBase {
public:
    CHActPlaySpeedSet();
    void Update() override;
    void OnStart() override;
    void OnEnd() override;

    float lastFrame = 0.0f;
    float heldSpeed = 0.0f;
};
