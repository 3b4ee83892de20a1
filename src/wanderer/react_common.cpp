/*
 * Queues children and pushes with AIChipRunner and moves a human between two of the wanderer
 * manager's lists. ReactEnterCalmList and ReactEnterWatchingList report where the human stood
 * before the move; a chip keeps the calm list's answer and hands it to ReactLeaveCalmList when it
 * ends. The moves are skipped without a manager, and a null human is accepted throughout.
 */
#include "src/wanderer/react_common.h"

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/human.h"
#include "src/wanderer/action_wanderer_manager.h"

namespace {

CActionWandererManager* ReactManager() {
    return GetWandererManager();
}

}  // namespace

void ReactStartChild(AIChip* child, AIChipHandle* handle) {
    if (child == nullptr) return;
    // The handle is filled before queuing; a refused child then resets it to no chip and
    // kAIChipAbandoned, so the holder does not go on waiting for it.
    if (handle != nullptr) {
        child->m_handle = handle;
        handle->chip = child;
        handle->result = kAIChipBegun;
    }
    if (!AIChipRunner::AddPendingChild(child) && handle != nullptr) {
        handle->chip = nullptr;
        handle->result = kAIChipAbandoned;
    }
}

bool ReactPushFront(AIChip* self, AIChip* chip) {
    if (chip == nullptr) return false;
    self->m_flags |= kAIChipNoSuspend;
    return AIChipRunner::AddPendingPush(chip);
}

bool ReactEnterCalmList(Human* human) {
    if (human == nullptr) return false;
    // Read before the move, since the answer must tell the list the human came from.
    const int32_t at = human->m_managerLinks.links[1].list_number();
    if (at != eWandererCalm)
        if (CActionWandererManager* manager = ReactManager()) manager->MoveWanderer(human, eWandererCalm);
    return at == eWandererWatching;
}

void ReactLeaveCalmList(Human* human, bool fromWatching) {
    if (human == nullptr) return;
    if (CActionWandererManager* manager = ReactManager())
        manager->MoveWanderer(human, fromWatching ? eWandererWatching : eWandererCalm);
}

bool ReactEnterWatchingList(Human* human) {
    if (human == nullptr) return false;
    const bool there = human->m_managerLinks.links[1].list_number() == eWandererWatching;
    if (!there)
        if (CActionWandererManager* manager = ReactManager()) manager->MoveWanderer(human, eWandererWatching);
    return there;
}

EntityVec4 ReactPositionOf(Entity* entity) {
    EntityVec4 p;
    if (entity != nullptr) entity->GetPosition(&p);
    return p;
}

// The mask turns a negative angle into its unsigned 16-bit form: -16384 becomes 49152.
int32_t ReactHeadingOf(float x, float z) { return vqd::math_atan2_angle16(x, z) & 0xFFFF; }

uint32_t ReactCharacterFlags(Human* human) { return human != nullptr ? human->GetDraw()->m_flags & 0x20000u : 0u; }
