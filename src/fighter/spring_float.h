// SpringFloat: a damped spring value that follows its target a little each step (camera, look and overlay
// smoothing).
#pragma once

#include <cmath>

struct SpringFloat {
    float current = 0.0f;
    float target = 0.0f;
    float velocity = 0.0f;
    float stiffness = 0.125f;
    float damping = 0.5f;

    // velocity += (target - current) x stiffness + input, then loses the damping share; tiny velocities
    // flush to 0 and a value within 2^-16 of the target snaps to it.
    void Step(float input) {
        velocity += (target - current) * stiffness + input;
        velocity -= velocity * damping;
        if (std::fabs(velocity) < 0x1p-121f) velocity = 0.0f;
        current += velocity;
        if (std::fabs(current - target) <= 1.0f / 65536.0f) current = target;
    }
    // Jumps to the target and stops.
    void Snap() {
        current = target;
        velocity = 0.0f;
    }
};
