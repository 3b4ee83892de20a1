// The boat-chase sea: the sea every stage and the boat chase share, made through its creation operation.
// Minimal for now (boat chase): no boat wakes are kept, so its update and draw are the sea's own.
#pragma once

#include <new>

#include "src/effect/effect_sea.h"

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
};
