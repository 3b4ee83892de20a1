// Kind 74: hunts one particular weapon lying in the world. Every 120 frames, or when its chosen object is gone
// or taken, it chooses the object of the wanted model that it is nearer to than the player, walks to it and
// picks it up.
#include <bit>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/fighter/enemy.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace hunter_impl {

constexpr int32_t kScore = 16;   // work 16: the chosen object's score (f32 bits)
constexpr int32_t kChosen = 17;  // work 17: the chosen object's entity id (0: none)
constexpr uint32_t kTakenFlag = 0x2;
constexpr const char* kWantedModel = "ZADOD4100";
// The look of the hunter turns at most 20 degrees either way; its motion collides against these classes.
constexpr float kLookLimit = 0.3490658f;
constexpr uint32_t kCollisionMask = 0xE000;

// The chosen object, looked up by its entity id every frame: the object may have been destroyed or replaced
// since it was chosen, so no pointer to it is kept.
reactive_object* FindChosen(const CActArmsDispose& arms, int32_t id) {
    if (id == 0) return nullptr;
    for (uint32_t i = 0; i < arms.GetObjectCount(); ++i) {
        reactive_object* o = arms.GetObject(i);
        if (o != nullptr && int32_t(o->GetId()) == id) return o;
    }
    return nullptr;
}

float HorizontalDist2(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

void Choose(EnemyControl& c, CActArmsDispose& arms) {
    uint8_t wanted[16];
    MakeUpperNameKey16(kWantedModel, wanted);
    const CActionFighterManager* m = GetFighterManager();
    const Fighter* player = m != nullptr ? m->GetPlayer() : nullptr;
    int32_t bestId = 0;
    float best = 0.0f;
    for (uint32_t i = 0; i < arms.GetObjectCount(); ++i) {
        reactive_object* o = arms.GetObject(i);
        if (o == nullptr || (o->state & kTakenFlag) != 0) continue;
        bool same = true;
        for (int32_t k = 0; k < 16; ++k) same = same && o->params.key[k] == wanted[k];
        if (!same) continue;
        EntityVec4 p;
        o->GetPosition(&p);
        const float score =
            HorizontalDist2(p, c.fighter->m_position) - (player != nullptr ? HorizontalDist2(p, player->m_position) : 0.0f);
        if (bestId == 0 || score < best) {
            best = score;
            bestId = int32_t(o->GetId());
        }
    }
    c.kindScratch[kChosen] = bestId;
    c.kindScratch[kScore] = std::bit_cast<int32_t>(best);
}

}  // namespace hunter_impl
}  // namespace

namespace ekinds {

void InstallKind74(EnemyControl& c) {
    using namespace hunter_impl;
    SetMotionStyle(c, 0, 274);
    if (c.fighter != nullptr) {
        SetMotionLookLimits(*c.fighter, -kLookLimit, kLookLimit);
        c.fighter->attributeFlags |= 0x200u | 0x40000u;
    }
    c.think = &ThinkKind74;
    SetChoiceList(c, 56);
    c.behaviourFlags |= 0xED100200u;
    c.aiFlags |= 0x20000000u;
    c.kindScratch[kChosen] = 0;
    c.kindScratch[kScore] = 0;
}

int32_t ThinkKind74(EnemyControl& c, const EnemySituation& /*s*/, FighterInputRecord& in) {
    using namespace hunter_impl;
    if (c.fighter == nullptr) return 1;
    SetMotionCollisionMask(*c.fighter, kCollisionMask);
    if (c.GetHeldKind() != 0 || c.fighter->m_arms.GetHeldMask() != 0) return 2;
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return 1;
    if (IsEnemyWeaponReachable(*c.fighter)) {
        ClearSequence(c);
        c.PushSequence(168);
        return 2;
    }
    reactive_object* chosen = FindChosen(*arms, c.kindScratch[kChosen]);
    const bool lost = chosen == nullptr || (chosen->state & kTakenFlag) != 0;
    if ((Stopped(c, 0) || lost) && arms->GetObjectCount() != 0) {
        Choose(c, *arms);
        c.kindTimers[0] = 120;
        chosen = FindChosen(*arms, c.kindScratch[kChosen]);
    }
    if (chosen != nullptr && (chosen->state & kTakenFlag) == 0) {
        if (!c.IsIdle() || c.IsQueueNonEmpty()) return 2;
        EntityVec4 p;
        chosen->GetPosition(&p);
        const float point[3] = {p.x, p.y, p.z};
        SetAnchorPoint(c, point);
        EnemySituation none;
        Steer(c, none, in, 1, 1.0f, 2);
    }
    return 1;
}

}  // namespace ekinds
