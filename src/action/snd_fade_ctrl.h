// The sound code's linear fade: a value that moves to a target in equal steps, one step a frame.
#pragma once

#include <cstdint>

class CSndFadeCtrl {
public:
    CSndFadeCtrl() = default;
    virtual ~CSndFadeCtrl() = default;
    // One frame: a step while frames are left, then the target exactly, then nothing.
    virtual void Update();
    // Fades to the target over the frames; 0 frames sets the value at once. A fade of n frames lands exactly
    // on its target at its (n + 1)-th update.
    virtual void Start(float target, int32_t frames);

    float current = 0.0f;
    float target = -1.0f;  // -1.0 while no fade runs
    float step = 0.0f;     // -1.0 after an immediate start
    int32_t frames = -1;   // -1 while no fade runs
};
