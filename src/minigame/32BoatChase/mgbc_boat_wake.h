// The wake a cut-scene boat leaves on the sea: a pair of trail emitters at the boat's two wake points, started
// and moved with the boat's matrix, that drop foam rings on the sea behind it. A released point's rings are
// taken off the sea and the point moves no more.
#pragma once

#include <cstdint>
#include <new>

#include "src/minigame/32BoatChase/mgbc_sea.h"

class BoatWake {
public:
    // The wakes are the sea's: there are wakes to be had while a sea with trail rings exists.
    static bool ManagerExists() { return MGBCSea::Get() != nullptr; }
    static BoatWake* Create() { return new (std::nothrow) BoatWake(); }
    static void Destroy(BoatWake* wake) { delete wake; }
    ~BoatWake() {
        ReleasePoint(0);
        ReleasePoint(1);
    }

    // Both points are put at their offsets through the matrix (rows, translation last), each with a random
    // start of its distance count.
    void Start(const float matrix[16]) {
        MGBCSea::InitTrailPair(points, matrix);
        held[0] = held[1] = true;
    }
    void Move(const float matrix[16]) {
        for (int32_t i = 0; i < 2; ++i) {
            if (!held[i]) continue;
            float p[4];
            MGBCSea::PairPoint(matrix, i, p);
            MGBCSea::EmitTrail(&points[i], p);
        }
    }
    void ReleasePoint(int32_t i) {
        if (i < 0 || i >= 2 || !held[i]) return;
        held[i] = false;
        MGBCSea::RemoveTrailRings(&points[i]);
    }

    BcSeaTrail points[2];
    bool held[2] = {};
};
