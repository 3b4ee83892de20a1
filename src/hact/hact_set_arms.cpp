/*
 * Holds the weapon a heat action works with, from the moment it is taken from a fighter or spawned
 * until it is handed back, dropped, broken or deleted. The set stores an entity id and a fighter
 * slot instead of pointers and looks both up at each use, so a weapon that can no longer be found
 * turns the operations on it into no-ops. The mode and sub mode recorded when the weapon enters
 * decide which way it leaves, at the latest in the destructor. The equipment slot travels with it
 * so that wear reaches the stored durability.
 */
#include "src/hact/hact_set_arms.h"

#include "src/action/act_arms_dispose.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/reactive_object/reactive_object.h"
#include "src/save_data/equipment_durability.h"

namespace {
namespace hact_set_arms {

constexpr int32_t kKinds[4] = {kHActElemObjectMotion, kHActElemShow, kHActElemHide, kHActElemEffect};
constexpr uint32_t kRestrictBit = 0x8000;
constexpr int32_t kTwoHandedKind24 = 24;
constexpr int32_t kNoSlot = 255;  // a world object held by no fighter

// An unlinked set gives null whatever id is still stored, so the id needs no reserved value for
// "none".
Entity* FindEntity(bool linked, uint32_t id) {
    return linked && g_pEntityManager != nullptr ? g_pEntityManager->FindById(id) : nullptr;
}

}  // namespace hact_set_arms
}  // namespace

HumanArmsSlots* HActActorHands(Human* human) { return human != nullptr ? human->Hands() : nullptr; }

CHActArmsSet::CHActArmsSet() : HActEventBase(4, hact_set_arms::kKinds) {}

CHActArmsSet::~CHActArmsSet() {
    // The weapon's use ends with the set: a taken weapon goes back, a generated one is disposed of.
    if (GetWeapon() != nullptr) {
        if (m_mode == kModeTaken) {
            // If the owner's slot no longer yields a fighter, ReturnWeapon gets null hands and
            // releases the weapon instead.
            ReturnWeapon(GetOwner());
        } else if (m_mode == kModeGenerated) {
            DisposeWeapon();
        }
    }
    m_weaponLinked = false;
    m_ownerSlot = -1;
}

HActElementBase* CHActArmsSet::CreateElement(int32_t type, const uint8_t* record) {
    if (type == kHActElemObjectMotion) {
        auto* motion = new CHActArmsMotionSet();
        Bind(motion, GetPlayData(), GetNode(), record);
        return motion;
    }
    return HActEventBase::CreateElement(type, record);
}

// Null also when the id resolves to an entity of another type, so callers test the result before
// each use.
reactive_object* CHActArmsSet::GetWeapon() const {
    return dynamic_cast<reactive_object*>(hact_set_arms::FindEntity(m_weaponLinked, m_weaponId));
}

Fighter* CHActArmsSet::GetOwner() const { return m_ownerSlot >= 0 ? GetFighterBySlot(m_ownerSlot) : nullptr; }

void CHActArmsSet::Unlink() {
    m_weaponLinked = false;
    m_weaponId = 0;
    m_mode = kModeNone;
    m_ownerSlot = -1;
    m_equipmentSlot = kEquipmentSlotNone;
}

// A null object clears the set. An owner that is not a Fighter is stored as slot -1, and GetOwner
// then gives null.
void CHActArmsSet::SetWeapon(reactive_object* object, int32_t mode, int32_t subMode, Human* owner, int32_t slot,
                             int32_t restrict) {
    if (object == nullptr) {
        Unlink();
        return;
    }
    m_weaponLinked = true;
    m_weaponId = object->GetId();
    m_mode = mode;
    m_subMode = subMode;
    auto* fighter = dynamic_cast<Fighter*>(owner);
    m_ownerSlot = fighter != nullptr ? fighter->GetSlot() : -1;
    m_equipmentSlot = slot;
    m_restrict = restrict;
}

// A spawned weapon has neither owner nor equipment slot, so breaking it earns no points and its
// wear changes no stored durability. The sub mode set here makes DisposeWeapon release it
// (leaveInWorld nonzero) or delete it (zero).
void CHActArmsSet::GenerateWeapon(const char* name, int32_t leaveInWorld) {
    CActArmsDispose* dispose = GetArmsDispose();
    if (dispose == nullptr || name == nullptr || name[0] == '\0') return;
    uint32_t id = 0;
    reactive_object* object = dispose->SpawnObjectByName(name, 0, 0, 0, &id);
    if (object == nullptr) return;  // a failed spawn leaves the set as it was
    m_weaponLinked = true;
    m_weaponId = object->GetId();
    m_mode = kModeGenerated;
    m_subMode = leaveInWorld != 0 ? kSubLeave : kSubDelete;
    m_ownerSlot = -1;
    m_equipmentSlot = kEquipmentSlotNone;
    if (leaveInWorld != 0) object->RefreshRestrictFlag();
    reactive_object::PlaceInWorld(object, hact_set_arms::kNoSlot);
}

// Takes the held weapon if it passes both filters; a mismatch leaves the hands untouched. Kind
// filter 63 accepts everything, and held kinds outside 1 to 62 count as category 0. Variant filter
// -1 accepts everything; otherwise it is compared with two digits of the type: for 1234 that is
// 34, or 12 when hundreds is set. The fighter stripped and ownerFighter, who gets the weapon back,
// may differ.
void CHActArmsSet::TakeFighterWeapon(Human* human, int32_t kindFilter, int32_t variantFilter, int32_t hundreds,
                                     int32_t handBack, Human* ownerFighter) {
    HumanArmsSlots* hands = HActActorHands(human);
    if (hands == nullptr) return;
    const int32_t heldKind = hands->GetHeldKind();
    const int32_t category = heldKind >= 1 && heldKind <= 62 ? heldKind : 0;
    if (kindFilter != 63 && kindFilter != category) return;
    const uint32_t held = hands->GetHeldMask();
    if (held == 0) return;
    // Mask 1 means hand 0; any other nonzero mask, such as 2 or 3, reads hand 1.
    const int32_t hand = held == 1 ? 0 : 1;
    reactive_object* object = hands->GetObjectInHand(hand);
    const WeaponParamRecord* param = HumanArmsSlots::GetHeldParam(hands, hand);
    if (object == nullptr || param == nullptr) return;
    int32_t value = int32_t(param->type);
    if (hundreds != 0) value /= 100;
    if (variantFilter != -1 && variantFilter != value % 100) return;
    // Slot and restrict bit are read while the weapon is still held; ReturnWeapon writes them back
    // before handing it over.
    const int32_t slot = object->equip_slot;
    const int32_t restrict = (object->state & hact_set_arms::kRestrictBit) != 0 ? 1 : 0;
    // Taken out of the hands, not dropped: a drop deletes an equipment weapon, while the heat action keeps
    // the object and wears its slot itself.
    reactive_object* released = hands->DetachHeldObject(0, 0);
    if (released == nullptr) return;
    SetWeapon(released, kModeTaken, handBack != 0 ? kSubHandBack : kSubDrop, ownerFighter, slot, restrict);
    reactive_object::PlaceInWorld(released, hact_set_arms::kNoSlot);
}

// Mode, sub mode, owner and equipment slot stay as they are when a broken form exists, so it is
// later returned or disposed of just as the whole weapon would have been.
void CHActArmsSet::LinkBrokenForm(const reactive_object* object) {
    // The broken form takes the weapon's place in the set; without one the set lets the weapon go.
    reactive_object* broken = object->GetBrokenForm();
    if (broken == nullptr) {
        Unlink();
        return;
    }
    m_weaponLinked = true;
    m_weaponId = broken->GetId();
}

void CHActArmsSet::PlaceWeapon(const float position[4], const float rotation[4]) {
    reactive_object* object = GetWeapon();
    if (object == nullptr) return;
    object->SetPosition(EntityVec4{position[0], position[1], position[2], 1.0f});
    // Turned twice: the second leaves the previous rotation equal to the new one, so a weapon carried by
    // the node does not read the jump as a swing of its own.
    object->SetRotation(rotation);
    object->SetRotation(rotation);
    object->placedSwitch = 1;
}

void CHActArmsSet::BreakNotifications(reactive_object* object) {
    Fighter* owner = GetOwner();
    if (owner != nullptr && owner == GetPlayerFighter()) AddProtagonistPoints(object->params.breakPoints);
    // Objects placed from a layout record count towards the broken-object counters.
    CountBrokenPlacedObject(object);
}

// The amount is a loss, passed on negated. With keep set, a loss that would use up the durability
// is refused entirely: at durability 5 a loss of 4 is applied, while 5 changes neither the weapon
// nor the stored value.
void CHActArmsSet::ChangeWeaponDurability(int32_t amount, int32_t keep) {
    reactive_object* object = GetWeapon();
    if (object == nullptr) return;
    // The slot is remembered before a break unlinks it, so the stored durability follows the weapon.
    const int32_t slot = m_equipmentSlot;
    EntityVec4 grip = object->ReferencePoint();
    const float point[4] = {grip.x, grip.y, grip.z, 1.0f};
    if (keep != 0) {
        if (amount >= object->durability) return;  // never broken this way
        if (object->ChangeDurability(-amount, point)) return;
    } else if (object->ChangeDurability(-amount, point)) {
        // Must come before LinkBrokenForm, which may unlink the set and clear the owner slot that
        // the points depend on.
        BreakNotifications(object);
        object->state |= kObjBroken;
        LinkBrokenForm(object);
    }
    if (slot != kEquipmentSlotNone) ChangeEquipmentDurability(slot, -amount);
}

void CHActArmsSet::BreakWeapon() {
    reactive_object* object = GetWeapon();
    if (object == nullptr) return;
    const int32_t slot = m_equipmentSlot;
    object->Release(1, 0, 0);
    const EntityVec4 grip = object->ReferencePoint();
    const float point[4] = {grip.x, grip.y, grip.z, 1.0f};
    object->PlayBreak(point);
    object->state |= kObjBroken;
    BreakNotifications(object);
    LinkBrokenForm(object);
    // The full maximum is charged, however much durability the weapon had left.
    if (slot != kEquipmentSlotNone) ChangeEquipmentDurability(slot, -kEquipmentDurabilityMax);
}

// Tries the hands only for the hand-back sub mode; a weapon to be dropped, a missing human or a
// refused take all end in Release. Unlink comes last because the equipment slot is still needed
// above it.
void CHActArmsSet::ReturnWeapon(Human* human) {
    reactive_object* object = GetWeapon();
    if (object == nullptr) return;
    HumanArmsSlots* hands = HActActorHands(human);
    bool taken = false;
    if (m_subMode == kSubHandBack && hands != nullptr) {
        // When hand 1 already holds a kind 24 weapon and another of that kind comes back, both
        // hands are emptied first.
        const WeaponParamRecord* right = HumanArmsSlots::GetHeldParam(hands, 1);
        if (object->params.kind == hact_set_arms::kTwoHandedKind24 && right != nullptr &&
            right->kind == hact_set_arms::kTwoHandedKind24)
            hands->Drop(HumanArmsSlots::kBothHands, 0);
        object->equip_slot = m_equipmentSlot;
        if (m_restrict != 0) object->state |= hact_set_arms::kRestrictBit;
        auto* fighter = dynamic_cast<Fighter*>(human);
        taken = human->TakeIntoHands(object, HumanArmsSlots::kEitherHand, fighter != nullptr ? fighter->GetSlot() : -1, 1);
    }
    if (!taken) object->Release(1, 0, 0);
    Unlink();
}

void CHActArmsSet::DisposeWeapon() {
    reactive_object* object = GetWeapon();
    if (object == nullptr) return;
    if (m_subMode == kSubDelete) {
        // Unlinked before the deletion, so the set does not keep the id of a deleted object; the
        // local pointer still reaches it.
        Unlink();
        if (CActArmsDispose* dispose = GetArmsDispose()) dispose->DeleteEntity(object);
        return;
    }
    if (m_subMode == kSubLeave) object->Release(1, 0, 0);
    Unlink();
}
