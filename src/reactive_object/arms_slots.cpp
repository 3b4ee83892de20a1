// The hands record: taking, letting go, wear and break, the grip pose and the held queries.
#include "src/reactive_object/arms_slots.h"

#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/player_loadout.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_math.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/reactive_object/held_object_entities.h"
#include "src/action/listed_entity_managers.h"

namespace {

// While GetReactiveObjectStatus reports this value for an object's kind, the grip copied from its
// row is provisional and m_gripPending is set.
constexpr int32_t kKindLoading = 3;
// A row with this value sends its object to hand 1 when the taker names no hand. Other rows, and
// objects without a row, go to hand 0.
constexpr int32_t kGripModeEitherMeansHand1 = 1;
constexpr int32_t kGripModeTwoHanded = kGripModeTwoHandedKind;
constexpr int32_t kEquipSlotNoneValue = 7;
constexpr uint32_t kStyleBareHands = 8192;

// A null object is accepted and does nothing, so callers can pass a partner that may not be there.
void DeleteObject(reactive_object* object) {
    if (object == nullptr) return;
    if (CActArmsDispose* arms = GetArmsDispose()) arms->DeleteEntity(object);
}

// Gives 4 when the holder is in the player's slot, and 3 for other holders or when there is no
// player fighter.
int32_t HeldRequestMode(uint8_t holderSlot) {
    Fighter* player = GetPlayerFighter();
    return player != nullptr && player->GetSlot() == int32_t(holderSlot) ? 4 : 3;
}

void GripPointOf(reactive_object* object, float out[4]) {
    const EntityVec4 g = object->LocalPointToWorld();
    out[0] = g.x;
    out[1] = g.y;
    out[2] = g.z;
    out[3] = 1.0f;
}

}  // namespace


// The chain and the laser are made by this record and end with it. The held objects are not
// released here.
HumanArmsSlots::~HumanArmsSlots() {
    DestroyChain();
    DestroyLaser();
}

// Resolves a hand to its object. With m_byId set, the stored id is looked up on each call, so an
// id that no longer resolves gives null instead of a stale pointer. Hands other than 0 and 1 give
// null too, which is why callers may pass an unchecked hand and index the per-hand arrays once the
// result is non-null.
reactive_object* HumanArmsSlots::GetObjectInHand(int32_t hand) const {
    if (hand != 0 && hand != 1) return nullptr;
    if (HandObjectGone(hand)) return nullptr;
    if (!m_byId[hand]) return m_objects[hand];
    // An object that never had an entity id cannot be looked up; the hand keeps its pointer.
    if (m_heldIds[hand] == -1) return m_objects[hand];
    if (g_pEntityManager == nullptr) return m_objects[hand];
    Entity* e = static_cast<Entity*>(g_pEntityManager->FindById(uint32_t(m_heldIds[hand])));
    // The cast also gives null when the id belongs to an entity of another type.
    return dynamic_cast<reactive_object*>(e);
}

// A value of 3 for which means either hand, with hand 1 first. For a hand held by id the record is
// reached through the resolved object, not through m_held, so the stored pointer isn't followed
// once the object is gone.
const WeaponParamRecord* HumanArmsSlots::GetHeldParam(const HumanArmsSlots* hands, int32_t which) {
    if (hands == nullptr) return nullptr;
    auto of = [hands](int32_t h) -> const WeaponParamRecord* {
        if (hands->HandObjectGone(h)) return nullptr;
        if (!hands->m_byId[h]) return hands->m_held[h];
        reactive_object* o = hands->GetObjectInHand(h);
        return o != nullptr ? &o->weapon : nullptr;
    };
    if (which == 3) return of(1) != nullptr ? of(1) : of(0);
    return which == 0 || which == 1 ? of(which) : nullptr;
}

// Hand 1 is asked before hand 0. The type comes from the object's row when it has one, otherwise
// from the kind in its weapon record. A hand whose id doesn't resolve is passed over for the other
// one, and 0 means neither hand gave a kind.
int32_t HumanArmsSlots::GetHeldKind() const {
    for (int32_t h : {1, 0}) {
        if (HandObjectGone(h)) continue;
        if (m_byId[h]) {
            if (reactive_object* o = GetObjectInHand(h)) return o->param != nullptr ? o->WeaponType() : o->weapon.kind;
        } else if (m_held[h] != nullptr) {
            return m_held[h]->kind;
        }
    }
    return 0;
}

// The null test has to come first: an empty hand resolves to null, so a null object would
// otherwise match it and return 0.
int32_t HumanArmsSlots::HandOf(const reactive_object* object) const {
    if (object == nullptr) return -1;
    if (GetObjectInHand(0) == object) return 0;
    if (GetObjectInHand(1) == object) return 1;
    return -1;
}

// The matrix is copied, so m_grip doesn't follow a row that becomes ready later. UpdateGripPose
// copies it again for that reason.
void HumanArmsSlots::CopyGrip(int32_t hand, const ArmsParameter* row, int32_t gripHand) {
    if (row == nullptr) {
        // Without a kind row the object sits at the hand bone itself.
        std::memset(m_grip[hand], 0, sizeof m_grip[hand]);
        for (int i = 0; i < 4; ++i) m_grip[hand][i][i] = 1.0f;
        return;
    }
    const ArmsMatrix& m = GetReactiveObjectParam(row->name_key, gripHand, 0);
    std::memcpy(m_grip[hand], m, sizeof m_grip[hand]);
}

// Fills the per-hand fields together for an object known by entity id. It overwrites whatever the
// hand held, so Take releases the earlier object before calling it.
void HumanArmsSlots::StoreHand(int32_t hand, reactive_object* object, uint8_t holderSlot) {
    m_heldIds[hand] = int32_t(object->GetId());
    m_objects[hand] = object;
    m_alive[hand].reset(object);
    m_byId[hand] = true;
    m_held[hand] = &object->weapon;
    if (object->param != nullptr) object->weapon.kind = uint8_t(object->WeaponType());
    object->TakeIntoHand(holderSlot);
    StoreLastFreePose(hand, object);
}

// Saves the object's pose at the time it enters the hand. Release puts the object back to this
// position and rotation when it lets it go.
void HumanArmsSlots::StoreLastFreePose(int32_t hand, reactive_object* object) {
    GripPointOf(object, m_lastFreePoint[hand]);
    EntityVec4 p;
    object->GetPosition(&p);
    m_lastFreePosition[hand][0] = p.x;
    m_lastFreePosition[hand][1] = p.y;
    m_lastFreePosition[hand][2] = p.z;
    m_lastFreePosition[hand][3] = p.w;
    std::memcpy(m_lastFreeRotation[hand], object->rotation, sizeof m_lastFreeRotation[hand]);
}

// Registers an object by pointer. Unlike the other Take it releases nothing: an occupied hand is
// refused. With kEitherHand, hand 1 is tried first, then hand 0, and -1 stands for both being
// full. Clearing m_byId makes the queries use params and the pointer instead of an id lookup.
bool HumanArmsSlots::Take(reactive_object* object, const WeaponParamRecord* params, int32_t id, int32_t hand,
                          int32_t ownerSlot, int32_t flag) {
    if (object == nullptr || params == nullptr) return false;
    if (hand == kEitherHand) hand = m_objects[1] == nullptr ? 1 : m_objects[0] == nullptr ? 0 : -1;
    if (hand != 0 && hand != 1) return false;
    if (m_objects[hand] != nullptr) return false;
    m_objects[hand] = object;
    m_alive[hand].reset(object);
    m_held[hand] = params;
    m_heldIds[hand] = id;
    m_byId[hand] = false;
    m_ownerSlot = ownerSlot;
    m_lastFlag = flag;
    CopyGrip(hand, nullptr, hand);
    StoreLastFreePose(hand, object);
    Changed();
    return true;
}

// Takes an object by entity id and first releases what is in the way. A named hand empties only
// itself at this stage; with kEitherHand the object's row picks the hand and clearBoth decides
// whether the other one is emptied as well. A null object or an unknown hand returns 0 before
// anything changes.
uint64_t HumanArmsSlots::Take(reactive_object* object, uint8_t holderSlot, int32_t hand, int32_t dropFlag,
                              int32_t clearBoth) {
    if (object == nullptr || (hand != 0 && hand != 1 && hand != kEitherHand)) return 0;
    Before(holderSlot, uint64_t(int64_t(hand)));
    const uint32_t mask = GetHeldMask();
    const ArmsParameter* row = object->param;
    int32_t chosen = hand;
    uint32_t letGo = 0;
    if (hand == kEitherHand) {
        chosen = row != nullptr && row->grip_hands == kGripModeEitherMeansHand1 ? 1 : 0;
        // Bit 0 stands for hand 0 and bit 1 for hand 1. With mask 3 and hand 0 chosen, clearBoth 0
        // gives 3 & 1 = 1 and hand 1 keeps its object, while clearBoth 1 gives 3 and both are
        // released.
        letGo = clearBoth != 0 ? mask : mask & (1u << chosen);
    } else {
        letGo = mask & (1u << chosen);
    }
    if (letGo & 2u) Release(1, dropFlag);
    if (letGo & 1u) Release(0, dropFlag);

    StoreHand(chosen, object, holderSlot);
    // The row's grip can't be relied on while the kind is loading. The flag makes GetHeldGripFrame
    // refuse and UpdateGripPose copy the grip again later.
    if (object->kind >= 0 && GetReactiveObjectStatus(object->kind) == kKindLoading) m_gripPending = 1;
    CopyGrip(chosen, row, chosen);
    // Hand 1 gets a grip from the same row although the object itself is stored only in the chosen
    // hand.
    if (row != nullptr && row->grip_hands == kGripModeTwoHanded) CopyGrip(1, row, 1);

    // A paired type needs a second object for the other hand. It is spawned from the same row and
    // given the first one's equip slot, durability and uses, so both halves start equal. If the
    // spawn gives nothing, the first object stays held alone.
    if (IsPairedWeaponType(object->WeaponType()) && row != nullptr) {
        reactive_object* second = nullptr;
        if (CActArmsDispose* arms = GetArmsDispose()) {
            uint32_t id = kEntityNoId;
            second = arms->SpawnObjectDefault(row->name_key, holderSlot == 0 ? 4 : 3, 1, 1, &id);
        }
        if (second != nullptr) {
            float grip[4];
            second->SetEquipSlot(object->equip_slot);
            GripPointOf(second, grip);
            second->SetDurability(object->durability, grip);
            second->SetUses(object->uses);
            const int32_t other = 1 - chosen;
            // The mask still describes the hands as they were on entry, so an object left in the
            // other hand by the step above is released here. This has to happen before the chain
            // is created, because Release destroys the chain.
            if ((mask | (1u << chosen)) & (1u << other)) Release(other, dropFlag);
            StoreHand(other, second, holderSlot);
            if (second->param != nullptr) {
                m_kindFlagsA |= second->param->flags_a;
                m_kindFlagsB |= second->param->flags_b;
            }
            CopyGrip(other, second->param, other);
            if (object->WeaponType() == kWeaponTypeNunchaku) CreateNunchakuChain(object, HeldRequestMode(holderSlot));
        }
    }
    // Comes after the releases above, since each of them would destroy the new laser.
    if (row != nullptr && row->object_class == kObjectClassLaserPointer)
        CreateLaserPointer(object, HeldRequestMode(holderSlot));
    RefreshHeldFlags();
    Changed();
    return After();
}

// Empties one hand, then deletes its object or sets it down. The kind flags are not rebuilt here
// and Changed isn't called; Take, Drop and ReplaceWithBrokenForm do both once their releases are
// finished.
void HumanArmsSlots::Release(int32_t hand, int32_t dropFlag) {
    if (hand != 0 && hand != 1) return;
    // Resolved before the fields are cleared, because the lookup needs the id and m_byId.
    reactive_object* object = GetObjectInHand(hand);
    // The hand is empty before the object goes: deleting it tells every holder, this one included.
    m_heldIds[hand] = -1;
    m_objects[hand] = nullptr;
    m_held[hand] = nullptr;
    m_byId[hand] = false;
    if (object != nullptr) {
        // An object with a valid equip slot, or of the type that is deleted on release, is not put
        // back into the world.
        if ((object->state & kObjEquipSlotValid) != 0 || object->WeaponType() == kWeaponTypeDeletedOnRelease) {
            DeleteObject(object);
        } else {
            // The saved pose is restored and synced before the object's own Release, so it is let
            // go from there and not from the hand.
            const float* p = m_lastFreePosition[hand];
            object->SetPosition(EntityVec4{p[0], p[1], p[2], p[3]});
            object->SetRotation(m_lastFreeRotation[hand]);
            object->SyncPose(0);
            object->Release(dropFlag);
            object->SetAlpha(1.0f);
        }
    }
    // Both go whichever hand is emptied, even if that hand resolved to no object.
    DestroyChain();
    DestroyLaser();
    m_shownOnGauge = 0;
}

// Empties one hand or both. The test reads the raw fields instead of resolving the object, so a
// hand whose id no longer resolves still has its leftovers cleared. Before, Changed and After run
// even when nothing was held.
uint64_t HumanArmsSlots::Drop(int32_t hand, int32_t flag) {
    auto holds = [this](int32_t h) { return m_heldIds[h] != -1 || m_held[h] != nullptr || m_objects[h] != nullptr; };
    m_lastFlag = flag;
    Before(uint64_t(int64_t(flag)), 0);
    if (hand == kBothHands) {
        if (holds(0)) Release(0, flag);
        if (holds(1)) Release(1, flag);
    } else if ((hand == 0 || hand == 1) && holds(hand)) {
        Release(hand, flag);
    }
    RefreshHeldFlags();
    Changed();
    return After();
}

// Picks hand 0 if it is filled and hand 1 otherwise.
reactive_object* HumanArmsSlots::DetachHeldObject(uint64_t a, uint64_t b) {
    if (m_heldIds[0] == -1 && m_heldIds[1] == -1 && m_objects[0] == nullptr && m_objects[1] == nullptr) return nullptr;
    return DetachHeldObjectIn(m_heldIds[0] != -1 || m_objects[0] != nullptr ? 0 : 1, a, b);
}

// Gives the object back to the caller. Unlike Release it neither deletes the object nor moves it
// to the saved pose. The result can be null for a filled hand whose id no longer resolves, and the
// hand is emptied all the same.
reactive_object* HumanArmsSlots::DetachHeldObjectIn(int32_t hand, uint64_t a, uint64_t b) {
    if (hand != 0 && hand != 1) return nullptr;
    if (m_heldIds[hand] == -1 && m_objects[hand] == nullptr) return nullptr;
    Before(a, b);
    reactive_object* object = GetObjectInHand(hand);
    if (object != nullptr) {
        object->Release(0);
        object->SetAlpha(1.0f);
    }
    DestroyChain();
    DestroyLaser();
    m_heldIds[hand] = -1;
    m_objects[hand] = nullptr;
    m_held[hand] = nullptr;
    m_byId[hand] = false;
    RefreshHeldFlags();
    Changed();
    After();
    return object;
}

// Rebuilds the kind flags from what is held now: flags 0x1 in one hand and 0x4 in the other give
// 0x5. It also clears hands whose id no longer resolves. Hands filled by pointer are skipped and
// add no flags.
void HumanArmsSlots::RefreshHeldFlags() {
    m_kindFlagsA = 0;
    m_kindFlagsB = 0;
    for (int32_t h : {1, 0}) {
        if (!m_byId[h]) continue;
        reactive_object* o = GetObjectInHand(h);
        if (o == nullptr) {
            m_heldIds[h] = -1;
            m_objects[h] = nullptr;
            m_held[h] = nullptr;
            m_byId[h] = false;
            continue;
        }
        if (o->param != nullptr) {
            m_kindFlagsA |= o->param->flags_a;
            m_kindFlagsB |= o->param->flags_b;
        }
    }
}

// ---- Wear and break.

bool HumanArmsSlots::WearHeldObject(int32_t hand, int32_t amount) {
    reactive_object* object = GetObjectInHand(hand);
    if (object == nullptr) return false;
    float point[4];
    GripPointOf(object, point);
    // An object held by pointer only changes its durability. The partner, the break points and the
    // replacement are handled for objects held by id.
    if (!m_byId[hand]) return object->ChangeDurability(amount, point);
    return ApplyWear(object, amount, point) != 0;
}

bool HumanArmsSlots::WearHeldObjectAt(int32_t hand, int32_t amount, const float point[4]) {
    reactive_object* object = GetObjectInHand(hand);
    if (object == nullptr) return false;
    if (!m_byId[hand]) return object->ChangeDurability(amount, point);
    return ApplyWear(object, amount, point) != 0;
}

// Applies wear and returns 1 only if it broke the object, 0 otherwise. The replacement that
// ChangeDurability reports is passed on to take the broken object's place.
int32_t HumanArmsSlots::ApplyWear(reactive_object* object, int32_t amount, const float point[4]) {
    reactive_object* replacement = nullptr;
    const bool broke = object->ChangeDurability(amount, &replacement, point);
    // Gives -1 when the object is in neither hand. The pair step is then skipped, and
    // ReplaceWithBrokenForm falls back to kEitherHand.
    const int32_t hand = HandOf(object);
    if (IsPairedWeaponType(object->WeaponType()) && hand >= 0) {
        reactive_object* partner = GetObjectInHand(1 - hand);
        if (partner != nullptr && partner != object) {
            if (!broke) {
                float grip[4];
                GripPointOf(partner, grip);
                // The halves of a pair share one durability: if the worn one ends at 8, the other
                // is set to 8 as well.
                partner->SetDurability(object->durability, grip);
                return 0;
            }
            // Deleted rather than released, so the other half isn't set down in the world when its
            // pair breaks.
            DeleteObject(partner);
        }
    }
    if (!broke) return 0;
    // Slot 255 means no holder. Break points and the count of broken placed objects apply only
    // when the holder is a player.
    if (object->holder_slot != 255) {
        Fighter* f = GetFighterBySlot(object->holder_slot);
        if (f != nullptr && f->IsPlayer() != 0) {
            object->AwardBreakPoints();
            CountBrokenPlacedObject(object);
        }
    }
    DestroyChain();
    DestroyLaser();
    ReplaceWithBrokenForm(hand, object, replacement);
    return 1;
}

// Breaks the object outright, without going through its durability. The partner of a pair is
// deleted first, and this path makes no call to award break points.
void HumanArmsSlots::BreakHeldObject(int32_t hand) {
    reactive_object* object = GetObjectInHand(hand);
    if (object == nullptr) return;
    if (IsPairedWeaponType(object->WeaponType())) {
        reactive_object* partner = GetObjectInHand(1 - hand);
        if (partner != object) DeleteObject(partner);
    }
    float grip[4];
    GripPointOf(object, grip);
    object->PlayBreakEffects(grip);
    DestroyChain();
    DestroyLaser();
    ReplaceWithBrokenForm(hand, object, object->SpawnBrokenForms());
}

// Returns 1 only when SetDurability reports a non-zero result, in which case the broken form takes
// the object's place. An empty hand returns 0.
int32_t HumanArmsSlots::SetHeldDurability(int32_t hand, int32_t value) {
    reactive_object* object = GetObjectInHand(hand);
    if (object == nullptr) return 0;
    float grip[4];
    GripPointOf(object, grip);
    if (object->SetDurability(value, grip) == 0) return 0;
    ReplaceWithBrokenForm(hand, object, object->SpawnBrokenForms());
    return 1;
}

// Settles the hands after a break, in one of three ways. A broken form is taken in place of the
// object. Without one, an object outside the equip slots leads to both hands being emptied, and an
// equipped object switches the player to the bare-hands style instead.
void HumanArmsSlots::ReplaceWithBrokenForm(int32_t hand, reactive_object* object, reactive_object* broken) {
    // The equip slot and the gauge state are read up front: Take releases the old object, which
    // can delete it, and Release resets m_shownOnGauge to 0.
    const int32_t equip = object != nullptr ? object->equip_slot : kEquipSlotNoneValue;
    const int32_t shown = m_shownOnGauge;
    if (broken != nullptr) {
        if (broken->IsLoading() && object != nullptr) broken->AttachPartner(object);
        const uint8_t holder = object != nullptr ? object->holder_slot : uint8_t(255);
        // Only the type that is deleted on release stays in the hand that broke. Other forms pass
        // kEitherHand, so their own row picks the hand and the final argument of 1 empties both.
        const int32_t takeHand = broken->WeaponType() == kWeaponTypeDeletedOnRelease && (hand == 0 || hand == 1) ? hand : kEitherHand;
        Take(broken, holder, takeHand, 0, 1);
        if (equip != kEquipSlotNoneValue) broken->SetEquipSlot(equip);
        if (shown != 0) ShowHeldOnGauge();
        return;
    }
    if (equip == kEquipSlotNoneValue) {
        Before(0, 0);
        if (m_heldIds[1] != -1 || m_held[1] != nullptr) Release(1, 0);
        if (m_heldIds[0] != -1 || m_held[0] != nullptr) Release(0, 0);
        RefreshHeldFlags();
        Changed();
        After();
        return;
    }
    SetPlayerBattleStyle(kStyleBareHands);
}

// ---- Per frame and display.

void HumanArmsSlots::GripFrame(int32_t hand, const float bone[4][4], float out[4][4]) const {
    // Each axis row divided by its own length: the bone's scale goes whether or not it is uniform.
    float axes[3][3];
    // A bone row of (0, 2, 0) has length 2 and becomes (0, 1, 0). A row of length zero gets a
    // factor of 0 and stays zero, which avoids a division by zero.
    for (int r = 0; r < 3; ++r) {
        const float len = std::sqrt(bone[r][0] * bone[r][0] + bone[r][1] * bone[r][1] + bone[r][2] * bone[r][2]);
        const float inv = len > 0.0f ? 1.0f / len : 0.0f;
        for (int c = 0; c < 3; ++c) axes[r][c] = bone[r][c] * inv;
    }
    // Each grip row is a weighted sum of the bone's axes, so the grip offset in row 3 turns with
    // the bone but isn't scaled by it. With an offset of (0, 3, 0), a second bone row of (0, 2, 0)
    // and the bone at (10, 0, 0), the object lands at (10, 3, 0).
    const float(*g)[4] = m_grip[hand];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) out[r][c] = g[r][0] * axes[0][c] + g[r][1] * axes[1][c] + g[r][2] * axes[2][c];
        out[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    for (int c = 0; c < 3; ++c) out[3][c] += bone[3][c];
}

// Only computes the frame; UpdateGripPose is the method that also moves the object.
bool HumanArmsSlots::GetHeldGripFrame(int32_t hand, const float bone[4][4], float out[4][4]) const {
    if ((hand != 0 && hand != 1) || GetObjectInHand(hand) == nullptr) return false;
    // A grip still waiting for its kind's row holds nothing yet: the caller keeps the object's own placement.
    if (m_gripPending != 0) return false;
    GripFrame(hand, bone, out);
    return true;
}

void HumanArmsSlots::UpdateGripPose(int32_t hand, const float bone[4][4]) {
    reactive_object* object = GetObjectInHand(hand);
    if (object == nullptr) return;
    // The first call that finds the kind loaded clears the flag and copies the grip again. A kind
    // below 0 has no status to wait for, so it passes at once.
    if (m_gripPending != 0 && (object->kind < 0 || GetReactiveObjectStatus(object->kind) != kKindLoading)) {
        m_gripPending = 0;
        CopyGrip(hand, object->param, hand);
        // A two-handed object's second grip came from the same row: it was not ready either.
        if (hand == 0 && object->param != nullptr && object->param->grip_hands == kGripModeTwoHanded)
            CopyGrip(1, object->param, 1);
        if (IsPairedWeaponType(object->WeaponType()))
            if (reactive_object* partner = GetObjectInHand(1 - hand)) CopyGrip(1 - hand, partner->param, 1 - hand);
    }
    float out[4][4];
    GripFrame(hand, bone, out);
    object->SetPosition(EntityVec4{out[3][0], out[3][1], out[3][2], 1.0f});
    Vec4f q = QuatFromMatrix(out);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // The quaternion is brought to unit length before use. If its length is zero, the object keeps
    // its earlier rotation.
    if (n > 0.0f) {
        const float rq[4] = {q.x / n, q.y / n, q.z / n, q.w / n};
        object->SetRotation(rq);
    }
    object->SyncPose(1);
}

// At most one of the two is updated per call: a nunchaku in hand 0 comes first, and the laser is
// considered only without one.
void HumanArmsSlots::UpdateAttached(const float aimPoint[4]) {
    reactive_object* hand0 = GetObjectInHand(0);
    if (hand0 != nullptr && hand0->WeaponType() == kWeaponTypeNunchaku) {
        UpdateNunchakuChain(aimPoint);
    } else if (m_laser != nullptr) {
        UpdateLaserPointer(aimPoint);
    }
}

void HumanArmsSlots::HideHeldObject(int32_t hand) {
    if (reactive_object* o = GetObjectInHand(hand)) o->Deactivate();
    if (m_chain != nullptr) m_chain->SetHidden(0);
}

void HumanArmsSlots::ShowHeldObject(int32_t hand) {
    if (reactive_object* o = GetObjectInHand(hand)) o->Reactivate();
    if (m_chain != nullptr) m_chain->SetHidden(1);
}

// The flag outlives the calls below so that ReplaceWithBrokenForm knows to show the replacement on
// the gauge too.
void HumanArmsSlots::ShowHeldOnGauge() {
    m_shownOnGauge = 1;
    if (reactive_object* o = GetObjectInHand(1)) o->ShowOnGauge();
    if (reactive_object* o = GetObjectInHand(0)) o->ShowOnGauge();
}

void HumanArmsSlots::SuppressHeldEffects(int32_t hand) {
    if (reactive_object* o = GetObjectInHand(hand)) o->SuppressEffectStrategies();
}
void HumanArmsSlots::UnsuppressHeldEffects(int32_t hand) {
    if (reactive_object* o = GetObjectInHand(hand)) o->UnsuppressEffectStrategies();
}
// Without a separate duration the value serves as one, so 30 is passed on as 30.0f. The overload
// below ignores the integer itself.
void HumanArmsSlots::NotifyHeldAttack(int32_t hand, int32_t value) { NotifyHeldAttack(hand, value, float(value)); }
void HumanArmsSlots::NotifyHeldAttack(int32_t hand, int32_t, float duration) {
    if (reactive_object* o = GetObjectInHand(hand)) o->NotifyEffectStrategiesAttack(duration);
}

// ---- Queries.

int32_t HumanArmsSlots::GetHeldGripKind() const {
    // Hand 1 is preferred, and hand 0 is asked only when hand 1 resolves to nothing.
    reactive_object* o = GetObjectInHand(1);
    if (o == nullptr) o = GetObjectInHand(0);
    return o != nullptr ? o->GetGripKind() : 0;
}

// Hand 3 means either hand, with hand 1 first. If hand 1 holds an object without a row the result
// is null, and hand 0 isn't asked.
const ArmsParameter* HumanArmsSlots::GetHeldRow(int32_t hand) const {
    if (hand == 3) {
        if (reactive_object* o = GetObjectInHand(1)) return o->param;
        reactive_object* o0 = GetObjectInHand(0);
        return o0 != nullptr ? o0->param : nullptr;
    }
    reactive_object* o = GetObjectInHand(hand);
    return o != nullptr ? o->param : nullptr;
}

// Only hand 0 is asked: when no hand is named, Take puts a two-handed object there.
bool HumanArmsSlots::IsTwoHanded() const {
    reactive_object* o = GetObjectInHand(0);
    return o != nullptr && o->param != nullptr && o->param->grip_hands == kGripModeTwoHanded;
}

int32_t HumanArmsSlots::GetHeldDurability(int32_t hand) const {
    reactive_object* o = hand == 3 ? (GetObjectInHand(1) != nullptr ? GetObjectInHand(1) : GetObjectInHand(0))
                                   : GetObjectInHand(hand);
    return o != nullptr ? o->durability : 0;
}

// Unlike GetHeldDurability, this doesn't accept 3 for either hand; it gives 0.
int32_t HumanArmsSlots::GetHeldUses(int32_t hand) const {
    reactive_object* o = GetObjectInHand(hand);
    return o != nullptr ? o->uses : 0;
}
void HumanArmsSlots::AddHeldUses(int32_t hand, int32_t amount) {
    if (reactive_object* o = GetObjectInHand(hand)) o->ChangeUses(amount);
}
void HumanArmsSlots::SetHeldUses(int32_t hand, int32_t value) {
    if (reactive_object* o = GetObjectInHand(hand)) o->SetUses(value);
}

int32_t HumanArmsSlots::GetHeldCollisionPointCount(int32_t hand) const {
    reactive_object* o = GetObjectInHand(hand);
    return o != nullptr ? o->GetPointCount() : 0;
}

// An empty hand fills out with 1.0 and returns 0, so the return value is what tells a real point
// from the filler.
int32_t HumanArmsSlots::GetHeldPointPosition(int32_t hand, int32_t i, float out[4]) const {
    reactive_object* o = GetObjectInHand(hand);
    if (o == nullptr) {
        out[0] = out[1] = out[2] = out[3] = 1.0f;
        return 0;
    }
    const EntityVec4 p = o->GetPointPosition(i);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = p.w;
    return 1;
}

int32_t HumanArmsSlots::GetHeldPreviousPointPosition(int32_t hand, int32_t i, float out[4]) const {
    reactive_object* o = GetObjectInHand(hand);
    if (o == nullptr) {
        out[0] = out[1] = out[2] = out[3] = 1.0f;
        return 0;
    }
    const EntityVec4 p = o->GetPreviousPointPosition(i);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = p.w;
    return 1;
}

namespace {
// Replaces the list with the object's points, four floats each, and returns the number of points.
// The swap frees the old storage, so the reserve below allocates afresh under the instance
// category. A null object leaves the list empty.
int32_t CollectPoints(reactive_object* o, std::vector<float>* list, bool previous) {
    std::vector<float>().swap(*list);
    if (o == nullptr) return 0;
    const int32_t count = o->GetPointCount();
    const size_t entries = size_t(count > 0 ? count : 0);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // Room for at least 16 points and one more than needed: 3 points reserve 64 floats and 20
    // points reserve 84. The inserts below therefore never reallocate after the category is
    // popped.
    list->reserve(4 * std::max<size_t>(entries + 1, 16));
    vqd::heap_pop_category();
    for (int32_t i = 0; i < count; ++i) {
        const EntityVec4 p = previous ? o->GetPreviousPointPosition(i) : o->GetPointPosition(i);
        list->insert(list->end(), {p.x, p.y, p.z, p.w});
    }
    return count > 0 ? count : 0;
}
}  // namespace

int32_t HumanArmsSlots::CollectHeldPointPositions(int32_t hand, std::vector<float>* list) const {
    return list != nullptr ? CollectPoints(GetObjectInHand(hand), list, false) : 0;
}
int32_t HumanArmsSlots::CollectHeldPreviousPointPositions(int32_t hand, std::vector<float>* list) const {
    return list != nullptr ? CollectPoints(GetObjectInHand(hand), list, true) : 0;
}

// The output is zeroed before the lookup, so an empty hand or a kind below 0 still leaves defined
// values.
void HumanArmsSlots::GetHeldKindPoint(int32_t hand, uint32_t n, float out[4]) const {
    reactive_object* o = GetObjectInHand(hand);
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (o != nullptr && o->kind >= 0) GetReactiveObjectPoint(o->kind, n, out);
}
int32_t HumanArmsSlots::GetHeldKindPointCount(int32_t hand) const {
    reactive_object* o = GetObjectInHand(hand);
    return o != nullptr && o->kind >= 0 ? int32_t(GetReactiveObjectPointCount(o->kind)) : 0;
}
// Asks hand 0 only. When that hand is empty or its kind is below 0, it returns 0 and leaves both
// output arrays untouched.
int32_t HumanArmsSlots::GetHeldKindPointPair(float position[4], float rotation[4], int32_t list, uint32_t entry) const {
    reactive_object* o = GetObjectInHand(0);
    if (o == nullptr || o->kind < 0) return 0;
    return GetReactiveObjectPointPair(position, rotation, o->kind, list, entry);
}

// ---- The chain and the laser.

void HumanArmsSlots::CreateNunchakuChain(reactive_object* object, int32_t mode) {
    // An earlier chain is destroyed first; otherwise m_chain would be overwritten and the old
    // entity could no longer be reached from here.
    DestroyChain();
    if (object == nullptr || object->param == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    nunchaku_chain* chain =
        new (std::nothrow) nunchaku_chain(object->param, nunchaku_chain::StyleNameForStick(object->param), mode);
    // Popped before the null test, so the category stack stays balanced when the allocation fails.
    // The object is then held without a chain.
    vqd::heap_pop_category();
    if (chain == nullptr) return;
    m_chain = chain;
    RegisterNamedEntity(chain, "nunchaku_chain");
    if (g_pEntityManager != nullptr) g_pEntityManager->AddUpdate(chain);
}

// Replaces any earlier laser. Without a row, or when the allocation fails, m_laser stays null and
// UpdateAttached skips it.
void HumanArmsSlots::CreateLaserPointer(reactive_object* object, int32_t mode) {
    DestroyLaser();
    if (object == nullptr || object->param == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    laser_pointer* laser = new (std::nothrow) laser_pointer(object->param, mode);
    vqd::heap_pop_category();
    if (laser == nullptr) return;
    m_laser = laser;
    RegisterNamedEntity(laser, "laser_pointer");
}

namespace {
// Shared by the chain and the laser. The field is cleared before the entity is taken down, so code
// that runs during the destruction finds null there, and a repeated call does nothing.
template <typename T>
void DestroyAux(T*& field) {
    if (field == nullptr) return;
    T* e = field;
    field = nullptr;
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveUpdate(e);
    DestroyWorldEntity(e);
}
}  // namespace

void HumanArmsSlots::DestroyChain() { DestroyAux(m_chain); }
void HumanArmsSlots::DestroyLaser() { DestroyAux(m_laser); }
