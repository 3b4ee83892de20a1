// The boat-chase sea: the sea every stage and the boat chase share, made through its creation operation.
// Minimal for now (boat chase): no boat wakes are kept, so its update and draw are the sea's own.
#pragma once

#include <new>

#include "src/effect/effect_sea.h"
#include "src/minigame/27Fishing/bc_sea_trail.h"

class MGBCSea : public EffectSea {
public:
    // Constructs the sea and runs its set-up; null (the object released) when the set-up fails.
    static EffectSea* Create(const SeaCreateDesc& desc) {
        auto* sea = new (std::nothrow) MGBCSea;
        if (sea == nullptr) return nullptr;
        if (!sea->Init(desc)) {
            sea->Release();
            return nullptr;
        }
        return sea;
    }
    void Update() override { EffectSea::Update(); }
    void Draw() override { EffectSea::Draw(); }

    // A boat's two wake trails (minimal for now, sea trails: no rings are dropped, the trails only follow
    // the hull matrix's translation).
    static void InitTrailPair(BcSeaTrail* trails, const float hull[16]) { EmitTrailPair(trails, hull); }
    static void EmitTrailPair(BcSeaTrail* trails, const float hull[16]) {
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < 4; ++c) trails[i].lastPoint[c] = hull[12 + c];
    }
    static void RemoveTrailRings(BcSeaTrail* trails) {
        for (int i = 0; i < 2; ++i) trails[i].accumulator = 0.0f;
    }
};
