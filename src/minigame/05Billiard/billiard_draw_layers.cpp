// Changing the draw-layer count of the billiards table entities together, in the scene's entity order.
#include "src/minigame/05Billiard/billiard_draw_layers.h"

#include "src/minigame/05Billiard/billiard_scene.h"

namespace {
namespace billiard_layers {

// N comes from the array itself, so the 16 balls and the 2 cues share this loop. Null slots, which
// stand for absent entities, are skipped.
template <size_t N>
void SetAll(mng_billiard::IBilliardLayeredGeometry* (&geometries)[N], uint8_t k) {
    for (mng_billiard::IBilliardLayeredGeometry* g : geometries)
        if (g != nullptr) g->SetLayerCount(k);
}

void SetOne(mng_billiard::IBilliardLayeredGeometry* g, uint8_t k) {
    if (g != nullptr) g->SetLayerCount(k);
}

}  // namespace billiard_layers
}  // namespace

namespace mng_billiard {

void SetBallLayerCounts(BilliardEntityGeometries& entities, uint8_t k) { billiard_layers::SetAll(entities.balls, k); }

void SetCueLayerCounts(BilliardEntityGeometries& entities, uint8_t k) { billiard_layers::SetAll(entities.cues, k); }

void SetEntityLayerCounts(BilliardEntityGeometries& entities, uint8_t k) {
    billiard_layers::SetAll(entities.rewardPlanes, k);
    billiard_layers::SetOne(entities.spareBall, k);
    billiard_layers::SetAll(entities.fourBallBalls, k);
    SetCueLayerCounts(entities, k);
    SetBallLayerCounts(entities, k);
}

// Argument 1 gives two layers, not one, since SetLayerCount stores k + 1. Coming down from four
// layers copies nothing, so the drawn layer changes from layer 3 to layer 1.
void ResetEntityLayerCounts(BilliardEntityGeometries& entities) {
    billiard_layers::SetAll(entities.rewardPlanes, 1);
    billiard_layers::SetOne(entities.spareBall, 1);
    billiard_layers::SetAll(entities.fourBallBalls, 1);
    billiard_layers::SetAll(entities.cues, 1);
    billiard_layers::SetAll(entities.balls, 1);
}

}  // namespace mng_billiard

// These members pass on the scene's own geometry table. The namespace qualification is needed:
// inside the class the bare name finds the member itself, which does not take these two arguments.
void CBilliardScene::SetBallLayerCounts(uint8_t k) { mng_billiard::SetBallLayerCounts(m_entityGeometries, k); }
void CBilliardScene::SetCueLayerCounts(uint8_t k) { mng_billiard::SetCueLayerCounts(m_entityGeometries, k); }
void CBilliardScene::SetEntityLayerCounts(uint8_t k) { mng_billiard::SetEntityLayerCounts(m_entityGeometries, k); }
void CBilliardScene::ResetEntityLayerCounts() { mng_billiard::ResetEntityLayerCounts(m_entityGeometries); }
