// The world objects as the fighters' strikes and catches see them: the weapons-in-the-world manager answers
// the fighters' hit-object services (which objects there are, what each is, what struck it) while it exists.
#include "src/action/act_arms_dispose.h"

#include "src/entity/entity_registry.h"
#include "src/fighter/fighter_hits.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"

namespace arms_dispose_hits {

// Row flag bits of the kind (the first flag word) that hits read.
constexpr uint32_t kRowHitsEveryone = 1u << 5;
// A row with only the own-cue bit and not this one gives no ownStrikeCue: Find wants both bits
// together.
constexpr uint32_t kRowBreakable = 1u << 15;
constexpr uint32_t kRowKickable = 1u << 21;
constexpr uint32_t kRowOwnStrikeCue = 1u << 20;
// Kick speeds are given in km/h; a frame moves 1/216 of that in units.
constexpr float kKmhToUnitsPerFrame = 1.0f / 216.0f;

// Not owned. It is set by the install function and cleared by the remove function; while it is
// null ObjectOf finds nothing and List returns 0.
CActArmsDispose* g_owner = nullptr;

// The id is looked up among all entities, not just the owner's list, so the cast is what turns an
// id of some other kind of entity into null.
reactive_object* ObjectOf(uint32_t id) {
    if (g_owner == nullptr || g_pEntityManager == nullptr) return nullptr;
    return dynamic_cast<reactive_object*>(g_pEntityManager->FindById(id));
}

// Returns 1 when the object exists. A null out makes it a pure existence test, and out is left
// untouched when nothing is found.
int32_t Find(uint32_t id, HitObjectView* out) {
    reactive_object* o = ObjectOf(id);
    if (o == nullptr) return 0;
    if (out == nullptr) return 1;
    HitObjectView v;
    // An object without a row reads as flags 0, so each flag taken from the row comes out 0 below.
    const uint32_t rowFlags = o->param != nullptr ? o->param->flags_a : 0;
    v.kind = o->params.kind;
    v.damage = int32_t(o->thrownPower);
    v.propertyWord = o->weapon.type;
    v.power = o->params.power;
    v.durability = o->durability;
    v.grip = o->GetGripKind();
    v.ownerSlot = o->HolderFighterSlot();
    const EntityVec4 centre = o->LocalPointToWorld();
    v.point[0] = centre.x, v.point[1] = centre.y, v.point[2] = centre.z, v.point[3] = 0.0f;
    v.moving = (o->state & kObjFlying) != 0 ? 1 : 0;
    v.broken = (o->state & (kObjBroken | kObjRemovalStarted)) != 0 ? 1 : 0;
    v.hitsEveryone = (rowFlags & kRowHitsEveryone) != 0 ? 1 : 0;
    v.heavy = (o->state & kObjThrowFlag) != 0 ? 1 : 0;
    v.chaseObstacle = o->chaseObstacle;
    v.hitCue = o->param != nullptr ? o->param->sound_ids[2] : -1;
    v.row = o->param;
    v.struckMask = o->struckFighters;
    v.breakable = (rowFlags & kRowBreakable) != 0 ? 1 : 0;
    v.kickable = (rowFlags & kRowKickable) != 0 && !o->IsFixedInPlace() ? 1 : 0;
    v.ownStrikeCue = (rowFlags & (kRowBreakable | kRowOwnStrikeCue)) == (kRowBreakable | kRowOwnStrikeCue) ? 1 : 0;
    v.paramType = o->param != nullptr ? o->param->object_class : 0;
    v.durabilityParam = o->param != nullptr ? o->param->durability : o->params.durability;
    // This frame's sweep of the object's centre: back along its velocity (units a frame) to where it was.
    for (int32_t k = 0; k < 3; ++k) v.segmentStart[k] = v.point[k] - o->velocity[k];
    for (int32_t k = 0; k < 3; ++k) v.segmentEnd[k] = v.point[k];
    v.radius = o->BoundingRadius();
    *out = v;
    return 1;
}

// Find hands this mask back as struckMask. The slot must be 0 to 31 because a wider or negative
// shift is undefined; slot 3 sets 0x8, and striking it again changes nothing.
void Struck(uint32_t id, int32_t victimSlot) {
    reactive_object* o = ObjectOf(id);
    if (o != nullptr && victimSlot >= 0 && victimSlot < 32) o->struckFighters |= 1u << victimSlot;
}

// Null entries take no place in ids, so the result is the number written and can be below the
// awake count. A capacity of 0 or less writes nothing.
int32_t List(uint32_t* ids, int32_t capacity) {
    if (g_owner == nullptr) return 0;
    int32_t n = 0;
    const uint32_t count = g_owner->GetAwakeObjectCount();
    for (uint32_t i = 0; i < count && n < capacity; ++i)
        if (reactive_object* o = g_owner->GetAwakeObject(i)) ids[n++] = o->GetId();
    return n;
}

// A strike either changes durability or kicks, not both: a non-zero durabilityChange returns
// before the kick arguments are read.
void StrikeObject(uint32_t id, int32_t durabilityChange, const float* kickDirection, float kickPower, float lift,
                  int32_t strikerSlot) {
    reactive_object* o = ObjectOf(id);
    if (o == nullptr) return;
    const bool slotValid = strikerSlot >= 0 && strikerSlot < 32;
    if (slotValid) o->strikerFighters |= 1u << strikerSlot;
    if (durabilityChange != 0) {
        const EntityVec4 c = o->LocalPointToWorld();
        const float at[4] = {c.x, c.y, c.z, 0.0f};
        // ChangeDurability stands first in the condition so that it runs for an invalid striker
        // slot too; the slot only decides whether a breaker is noted.
        if (o->ChangeDurability(durabilityChange, at) && slotValid) g_owner->breakerMask |= 1u << strikerSlot;
        return;
    }
    if (kickDirection == nullptr || kickPower <= 0.0f) return;
    // A kickPower of 108 gives 0.5 units a frame. Only x and z are scaled by it: lift goes in as
    // it is, and the direction's y is ignored.
    const float speed = kickPower * kKmhToUnitsPerFrame;
    const float velocity[3] = {kickDirection[0] * speed, lift, kickDirection[2] * speed};
    o->Kick(velocity);
    if (slotValid) o->SetHolderSlot(uint32_t(strikerSlot));  // the kicker owns its flight
}

// Turns the horizontal motion round and keeps the vertical: (0.5, 0.1, -0.2) becomes (-0.5, 0.1,
// 0.2). The holder slot is not touched here, unlike in a kick by a fighter.
void Bounce(uint32_t id) {
    reactive_object* o = ObjectOf(id);
    if (o == nullptr) return;
    const float back[3] = {-o->velocity[0], o->velocity[1], -o->velocity[2]};
    o->Kick(back);
}

}  // namespace arms_dispose_hits

void InstallArmsDisposeHitServices(CActArmsDispose* owner) {
    arms_dispose_hits::g_owner = owner;
    HitObjectServices s;
    s.find = &arms_dispose_hits::Find;
    s.struck = &arms_dispose_hits::Struck;
    s.list = &arms_dispose_hits::List;
    s.strikeObject = &arms_dispose_hits::StrikeObject;
    s.bounce = &arms_dispose_hits::Bounce;
    SetHitObjectServices(s);
}

// Only the current owner may take the services down, so a manager removed after another has
// installed itself leaves the newer one's services in place.
void RemoveArmsDisposeHitServices(CActArmsDispose* owner) {
    if (arms_dispose_hits::g_owner != owner) return;
    arms_dispose_hits::g_owner = nullptr;
    SetHitObjectServices(HitObjectServices{});
}
