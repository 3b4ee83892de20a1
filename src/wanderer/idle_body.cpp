/*
 * Answers the chips' questions about pose and conversation by looking up the motion, module,
 * property file or action afresh on every call. Where a link in such a chain is missing, the
 * setters do nothing and the queries give a neutral value such as zero or the none state, so chips
 * can ask without testing first. Callers reach these methods through one global pointer, which can
 * be switched to another body while the program runs.
 */
#include "src/wanderer/idle_body.h"

#include "src/action/action_manager.h"
#include "src/human.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "src/msg/ccc.h"
#include "src/wanderer/chip_sight.h"

namespace {

// The head's look solver (the second of the two), or null.
Motion::ILookSolver* IdleBodyHeadLook(Human* human) {
    if (human == nullptr || human->m_motion == nullptr) return nullptr;
    return human->m_motion->lookSolvers[1];
}

MotionModule* IdleBodyModuleOf(Human* human) {
    if (human == nullptr) return nullptr;
    // The key is computed once, on the first call with a human. A missing module and a module of
    // another type both end as null through the cast.
    static const NameKey kModuleKey = NameKeyOf(kMotionModuleName);
    return dynamic_cast<MotionModule*>(human->FindModule(kModuleKey));
}

CCCC* IdleBodyConversation() { return dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)); }

ChipPoseBody g_idleDefaultBody;
// Never null, because the setter turns null into the default body; the getter relies on this and
// dereferences it untested.
ChipPoseBody* g_idleBody = &g_idleDefaultBody;

}  // namespace

void ChipPoseBody::AimLook(Human* human, const EntityVec4& point) {
    if (Motion::ILookSolver* look = IdleBodyHeadLook(human)) {
        // The fourth component is forced to 1, whatever the caller's point carries there.
        const float p[4] = {point.x, point.y, point.z, 1.0f};
        look->SetTarget(p);
    }
}
void ChipPoseBody::ReleaseLook(Human* human) {
    if (Motion::ILookSolver* look = IdleBodyHeadLook(human)) look->Release();
}

void ChipPoseBody::SetIdleParameter(Human* human, float value) {
    if (MotionModule* module = IdleBodyModuleOf(human)) module->idleParameter = value;
}
void ChipPoseBody::SetModuleFlag(Human* human, uint32_t bit, bool on) {
    MotionModule* module = IdleBodyModuleOf(human);
    if (module == nullptr) return;
    module->moduleFlags = on ? (module->moduleFlags | bit) : (module->moduleFlags & ~bit);
}
// Into the motion's chip flag word.
void ChipPoseBody::SetHumanMotionFlag(Human* human, uint32_t flag) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetChipFlag(flag);
}
uint32_t ChipPoseBody::MotionPropertyFlags(int32_t motion) {
    // A motion without a record reads as having no property bits, so AIChip_Idle::Begin treats it
    // as an ordinary motion.
    MotionManager* manager = MotionManager::Get();
    const CFileMotionProperty* file = manager != nullptr ? manager->GetPropertyFile() : nullptr;
    const Motion::MotionRecord* record = file != nullptr ? file->GetEntry(motion) : nullptr;
    return record != nullptr ? record->attributes[0] : 0u;
}
int32_t ChipPoseBody::MotionIdByName(Human*, const char* name) {
    if (name == nullptr) return 0;
    MotionManager* manager = MotionManager::Get();
    const CFileMotionProperty* file = manager != nullptr ? manager->GetPropertyFile() : nullptr;
    // The 0 for an unknown name makes AIChip_Idle::Begin fall back to the action set's own idle.
    return file != nullptr ? file->FindByName(name) : 0;
}
bool ChipPoseBody::ActionExists(int32_t id) { return GetActionById(id) != nullptr; }

// An entity's reference point is its centre point: a human's key bone, the position of most other entities
// (a camera answers zero).
EntityVec4 ChipPoseBody::RefPosition(Entity* entity) {
    EntityVec4 p{};
    if (entity != nullptr) entity->GetCentrePoint(&p);
    return p;
}
// The world position of a human's key bone; an entity that is no human has none and gives its centre point.
EntityVec4 ChipPoseBody::KeyBonePosition(Entity* entity) {
    auto* human = dynamic_cast<Human*>(entity);
    if (human == nullptr) return RefPosition(entity);
    float p[4];
    human->GetKeyBonePosition(p);
    return EntityVec4{p[0], p[1], p[2], p[3]};
}
bool ChipPoseBody::BoneMatrix(Human* human, int32_t bone, float out[16]) { return UpdatedBoneMatrix(human, bone, out); }

int32_t ChipPoseBody::ConversationState() {
    CCCC* c = IdleBodyConversation();
    return c != nullptr ? c->m_conversationState : kConversationStateNone;
}
uint32_t ChipPoseBody::ConversationPartnerId() {
    CCCC* c = IdleBodyConversation();
    return c != nullptr ? c->m_partnerId : 0u;
}
bool ChipPoseBody::ConversationRunning() {
    CCCC* c = IdleBodyConversation();
    // Tests the talk player and not the state word, so this answer and ConversationState are
    // independent of each other.
    return c != nullptr && c->talkPlayer != nullptr;
}

ChipPoseBody& GetChipPoseBody() { return *g_idleBody; }
// Only the pointer is kept, so an installed body must stay alive until another one, or null, is
// set.
void SetChipPoseBody(ChipPoseBody* body) { g_idleBody = body != nullptr ? body : &g_idleDefaultBody; }
