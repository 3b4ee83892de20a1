// The stage wind. Minimal for now: the stage sets the current power, the maximum strength and the direction
// directly, and hands the set-up values of its flag record over; nothing animates them yet.
#pragma once

#include <cstdint>

class CStageWind {
public:
    struct CWindPower {
        float power = 0.0f;
        float maxStrength = 0.0f;
        float direction[4] = {0, 0, 0, 0};
        // The set-up values in the order the stage hands them over.
        void SetUpStrength(int32_t a, int32_t b) {
            setUp[0] = float(a);
            setUp[1] = float(b);
        }
        void SetUpGusts(float a, uint32_t b) {
            setUp[2] = a;
            setUpBits = b;
        }
        void SetUpDirection(float a) { setUp[3] = a; }
        void Update() { ++updates; }
        float setUp[4] = {};
        uint32_t setUpBits = 0;
        uint32_t updates = 0;
    };
};
