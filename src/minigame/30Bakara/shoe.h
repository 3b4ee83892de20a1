// The card shoe on the baccarat table: a drawn stage mesh that also tells the card manager where the undealt
// cards leave it and which way they lean.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_object.h"

namespace mng_bakara {

constexpr int32_t kShoeMesh = 700;
// Every undealt card sits this far behind the one before it, back into the shoe along the exit direction.
constexpr float kShoeCardSpacing = -0.0005f;

class CShoe final : public CGeometryObject {
public:
    explicit CShoe(int32_t meshId = kShoeMesh);
    ~CShoe() override = default;

    // The exit offset turned by the shoe's rotation, normalised.
    BkVec4 ExitDirection() const;
    // The exit offset turned by the shoe's rotation, plus the shoe's position.
    BkVec4 ExitPoint() const;
    // The shoe's rotation times the card lean, normalised.
    BkVec4 CardLean() const;
    // Where the k-th undealt card (from 0) rests: back into the shoe from the exit.
    BkVec4 StackPosition(int32_t k) const;

    BkVec4 exitOffset{0.0f, 0.03f, 0.104f, 0.0f};
    BkVec4 down{0.0f, 0.0f, -1.0f, 0.0f};
    BkVec4 cardLean;
};

}  // namespace mng_bakara
