// What the table hands the scene's models each frame: every ball model off, then each ball in play shows
// its model at its position in the room, turned as the ball has rolled.
#include "src/minigame/05Billiard/billiard_entities.h"
#include "src/minigame/05Billiard/billiard_task_table.h"

namespace mng_billiard {
namespace {

// Table coordinates are placed in the room by this offset.
constexpr float kPresentTableOffset[3] = {0.769f, 0.01f, -6.675f};

void HideBallModel(CBilliardEntityBall* entity) {
    if (entity != nullptr && entity->GetBilliardGeometry() != nullptr) entity->GetBilliardGeometry()->ActiveLayer().visible = 0;
}

}  // namespace

void CBilliardTaskTable::PresentBalls() {
    CBilliardSceneEntities* entities = m_entities != nullptr ? m_entities : GetBilliardSceneEntities();
    if (entities == nullptr) return;
    for (CBilliardEntityBall* b : entities->balls) HideBallModel(b);
    for (CBilliardEntityBall* b : entities->fourBall) HideBallModel(b);
    HideBallModel(entities->extraBall);
    const bool carom = IsCaromTable();
    for (uint32_t i = 0; i < 16; ++i) {
        const CBilliardBall& ball = Live.balls[i];
        if (!ball.Has(CBilliardBall::kInPlay)) continue;
        CBilliardEntityBall* entity = entities->balls[ball.Number & 15];
        if (carom && ball.Number < 4)
            entity = entities->fourBall[ball.Number];
        else if (!carom && ball.Number == 1 && ball.Has(CBilliardBall::kCueBall))
            entity = entities->extraBall;
        if (entity == nullptr || entity->GetBilliardGeometry() == nullptr) continue;
        BilliardDrawLayer& layer = entity->GetBilliardGeometry()->ActiveLayer();
        layer.visible = 1;
        layer.position[0] = ball.position.x + kPresentTableOffset[0];
        layer.position[1] = ball.position.y + kPresentTableOffset[1];
        layer.position[2] = ball.position.z + kPresentTableOffset[2];
        layer.position[3] = 1.0f;
        layer.rotation[0] = ball.Orientation.x;
        layer.rotation[1] = ball.Orientation.y;
        layer.rotation[2] = ball.Orientation.z;
        layer.rotation[3] = ball.Orientation.w;
    }
}

}  // namespace mng_billiard
