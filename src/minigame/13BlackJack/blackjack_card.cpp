#include "src/minigame/13BlackJack/blackjack_card.h"

#include <cmath>

#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/13BlackJack/blackjack_entity.h"

namespace mng_blackjack {

int32_t CCard::CreateEntity(IStagePartMesh* faceMesh, int32_t meshId) {
    if (faceMesh == nullptr) return 0;
    visible = 0;
    onTop = 0;
    mesh = faceMesh;
    entity = new CBJEntityCard(meshId);
    entity->SetNameAndRegister("CBJEntityCard");
    ++g_EntityChangeCounter;
    return 1;
}

void CCard::DestroyEntity() {
    if (entity == nullptr) return;
    entity->ReleaseAttachments();
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(entity);
    ++g_EntityChangeCounter;
    delete entity;
    entity = nullptr;
}

int32_t CCard::SetNumber(int32_t n) {
    if (n < 0 || n > kCardNumberLimit) return 0;
    number = n;
    rank = n % 13;
    suit = n / 13;
    return 1;
}

void CCard::Reset() {
    position = BJVec4{0.0f, 0.0f, 0.0f, position.w};
    goal = BJVec4{0.0f, 0.0f, 0.0f, goal.w};
    pitch = yaw = roll = 0.0f;
    pitchGoal = yawGoal = rollGoal = 0.0f;
    frames = 10;
    visible = 0;
    onTop = 0;
    state = kCardAtRest;
    kind = 0;
    phase = 0;
}

void CCard::Settle() {
    position = goal;
    pitch = pitchGoal;
    yaw = yawGoal;
    roll = rollGoal;
    state = kCardAtRest;
    kind = 0;
}

void CCard::UpdateMotion() {
    if (state == kCardMoving) Settle();
}

BJVec4 CCard::Facing() const {
    const float r = roll * 0.017453292f;
    const BJVec4 up{-std::sin(r), std::cos(r), 0.0f, 0.0f};
    return TurnDegrees(up, yaw);
}

}  // namespace mng_blackjack
