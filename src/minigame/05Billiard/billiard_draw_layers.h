// The draw layers of the billiards table entities: each ball, the spare ball, the four-ball balls, the cues
// and the reward planes draws up to four layers of its geometry. Around a replay the scene changes how many
// layers they all use at once.
#pragma once

#include <cstdint>

namespace mng_billiard {

// What the scene needs of an entity's geometry: its layer count. SetLayerCount (k) makes the count k + 1;
// a larger count shifts the layers up one step at a time (2 into 3, 1 into 2, 0 into 1, so layer 0 keeps its
// values), a smaller one only stores the count.
class IBilliardLayeredGeometry {
public:
    virtual ~IBilliardLayeredGeometry() = default;
    virtual void SetLayerCount(uint8_t k) = 0;
    virtual uint8_t GetLayerCount() const = 0;
};

// The table entities' geometries, as the scene's entities provide them (null: no such entity).
struct BilliardEntityGeometries {
    IBilliardLayeredGeometry* balls[16] = {};
    IBilliardLayeredGeometry* spareBall = nullptr;
    IBilliardLayeredGeometry* fourBallBalls[4] = {};
    IBilliardLayeredGeometry* cues[2] = {};
    IBilliardLayeredGeometry* rewardPlanes[3] = {};
};

void SetBallLayerCounts(BilliardEntityGeometries& entities, uint8_t k);
void SetCueLayerCounts(BilliardEntityGeometries& entities, uint8_t k);
// The reward planes, the spare ball and the four-ball balls, then the cues and the balls.
void SetEntityLayerCounts(BilliardEntityGeometries& entities, uint8_t k);
// Count argument 1 on every table entity: reward planes, spare ball, four-ball balls, cues, balls.
void ResetEntityLayerCounts(BilliardEntityGeometries& entities);

}  // namespace mng_billiard
