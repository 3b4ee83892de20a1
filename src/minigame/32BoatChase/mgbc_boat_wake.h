// The wake of a boat on the boat-chase sea: two trail points that follow the boat. Minimal for now (boat
// chase): the points keep where they were started and moved and whether they are still held; the sea does
// not draw them yet. The wakes are the boat-chase sea's, so there are wakes to be had while a sea exists.
#pragma once

#include <cstdint>

#include "src/effect/effect_sea.h"
#include "src/wanderer/random15.h"

class BoatWake {
public:
    struct TrailPoint {
        float position[4] = {};
        float phase = 0.0f;
        uint32_t held = 0;
        uint32_t pad[2] = {};
    };
    static_assert(sizeof(TrailPoint) == 32);

    // The local offsets of the two points on the boat; the sea's own values are not known yet.
    static inline float s_localOffsets[2][3] = {};

    static bool ManagerExists() { return EffectSea::Instance() != nullptr; }
    static BoatWake* Create() { return new BoatWake(); }
    // Both points start at their offsets through the matrix (rows, translation last), each with a random
    // phase in [0, 1).
    void Start(const float matrix[16]) {
        for (int32_t i = 0; i < 2; ++i) {
            points[i].held = 1;
            points[i].phase = float(Random15()) / 32768.0f;
        }
        Move(matrix);
    }
    void Move(const float matrix[16]) {
        for (int32_t i = 0; i < 2; ++i) {
            if (points[i].held == 0) continue;
            const float* o = s_localOffsets[i];
            for (int32_t c = 0; c < 3; ++c)
                points[i].position[c] = o[0] * matrix[c] + o[1] * matrix[4 + c] + o[2] * matrix[8 + c] + matrix[12 + c];
            points[i].position[3] = 1.0f;
        }
    }
    void ReleasePoint(int32_t i) {
        if (i >= 0 && i < 2) points[i].held = 0;
    }
    static void Destroy(BoatWake* wake) { delete wake; }

    TrailPoint points[2];
};
static_assert(sizeof(BoatWake) == 64);
