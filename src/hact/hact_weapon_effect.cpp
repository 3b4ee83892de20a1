/*
 * Turns four kinds of effect definition into changes to weapons. Registration ties each type
 * number to a maker, and the effect it builds reads its parameters as words at byte offsets in its
 * definition. Wear and break effects look up the set behind their timeline node, then act on an
 * actor's hands or on a weapon set. Control effects are handed a weapon set instead: Acquire puts
 * a weapon into it, and Place moves that weapon to the matrix on top of the thread's matrix stack,
 * so that matrix must be current when Place runs.
 */
#include "src/hact/hact_weapon_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/collision/collision_matrix.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_set_arms.h"
#include "src/hact/hact_set_human.h"
#include "src/hact/hact_table.h"
#include "src/human.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace hact_weapon_effect {

constexpr int32_t kLargestInt = 0x7FFFFFFF;

// The makers keep no pointer to what they allocate, so the effect belongs to whoever calls them.
HActTevEffectBase* MakeDecrease(const HActEffectDef* def) { return new HActEffectDecreaseArms(def); }
HActTevEffectBase* MakeBreak(const HActEffectDef* def) { return new HActEffectBreakArms(def); }
HActTevEffectBase* MakeControlFighter(const HActEffectDef* def) { return new HActEffectControlFighterArms(def); }
HActTevEffectBase* MakeControlGenerate(const HActEffectDef* def) { return new HActEffectControlGenerateArms(def); }

// The hands an arms effect wears: only hand 0 held -> hand 0; hand 1 or both -> hand 1; none -> -1.
int32_t ChosenHand(const HumanArmsSlots* hands) {
    const uint32_t held = hands->GetHeldMask();
    if (held == 0) return -1;
    return held == 1 ? 0 : 1;
}

// An empty hand counts as the largest int, so it never wins a minimum over both hands: 30 in one
// hand and nothing in the other gives 30.
int32_t CurrentDurability(const HumanArmsSlots* hands, int32_t hand) {
    const reactive_object* o = hands->GetObjectInHand(hand);
    return o != nullptr ? o->durability : kLargestInt;
}

}  // namespace hact_weapon_effect
}  // namespace

int32_t HActEffectDefWord(const HActEffectDef* def, uint32_t offset) {
    // In the 80-byte record the last word that passes starts at 76 (76 + 4 = 80). A refused read
    // gives 0, which callers can't tell from a stored 0.
    if (def == nullptr || offset + 4 > sizeof(HActEffectDef)) return 0;
    int32_t v;
    // Copying the bytes keeps the read valid whatever the offset's alignment or the field's
    // declared type.
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(def) + offset, 4);
    return v;
}

// ---- wear and break

void HActEffectArms::ApplyAtEnd() {
    const uint8_t* node = GetNode();
    CHActPlayData* playData = GetPlayData();
    if (node == nullptr || playData == nullptr || HActTevView::Kind(node) != kHActNodeActor) return;
    const int32_t subKind = HActTevView::SubKind(node);
    const uint32_t id = HActTevView::NodeId(node);
    if (subKind == kHActSubHuman || subKind == kHActSubPlacedHuman) {
        // The cast gives null both when no set has this id and when the set is of another class,
        // and the effect then does nothing.
        auto* set = dynamic_cast<CHActHumanSet*>(playData->FindSet(HActSetKind::kHuman, id));
        if (set == nullptr) return;
        if (Human* actor = set->GetActor(nullptr)) ApplyToActor(actor);
    } else if (subKind == kHActSubArms) {
        if (auto* set = dynamic_cast<CHActArmsSet*>(playData->FindSet(HActSetKind::kArms, id))) ApplyToWeaponSet(set);
    }
}

// The word at 60 goes to the base as the deferral setting; the amount and the keep setting come
// from 52 and 56.
HActEffectDecreaseArms::HActEffectDecreaseArms(const HActEffectDef* def)
    : HActEffectArms(def, HActEffectDefWord(def, 60)),
      m_amount(HActEffectDefWord(def, 52)),
      m_keep(HActEffectDefWord(def, 56)) {}

void HActEffectDecreaseArms::ApplyToWeaponSet(CHActArmsSet* set) { set->ChangeWeaponDurability(m_amount, m_keep); }

void HActEffectDecreaseArms::ApplyToActor(Human* actor) {
    HumanArmsSlots* hands = HActActorHands(actor);
    if (hands == nullptr) return;
    const int32_t hand = hact_weapon_effect::ChosenHand(hands);
    if (hand < 0) return;
    if (m_keep != 0) {
        // With keep set, wear that would use up the weaker of the two weapons is skipped entirely,
        // even if the other hand is the chosen one. With amount 5 and durabilities 4 in hand 0 and
        // 20 in hand 1, the weakest is 4 and nothing is worn. An equal amount is skipped too.
        const int32_t weakest = std::min(hact_weapon_effect::CurrentDurability(hands, 1),
                                         hact_weapon_effect::CurrentDurability(hands, 0));
        if (m_amount >= weakest) return;
    }
    // Worn out, it breaks in the hand and its broken form, when it has one, takes its place.
    hands->WearHeldObject(hand, -m_amount);
}

// Deferral sits at 52 here, the offset where the wear effect keeps its amount.
HActEffectBreakArms::HActEffectBreakArms(const HActEffectDef* def) : HActEffectArms(def, HActEffectDefWord(def, 52)) {}

void HActEffectBreakArms::ApplyToWeaponSet(CHActArmsSet* set) { set->BreakWeapon(); }

void HActEffectBreakArms::ApplyToActor(Human* actor) {
    // Both hands' objects break, each replaced by its broken form when it has one.
    if (actor != nullptr && actor->GetHands()->GetHeldMask() != 0) actor->BreakHeldObjects(3);
}

// ---- arms control

void HActEffectArmsControl::Place(HActEventBase* armsSet) {
    auto* set = dynamic_cast<CHActArmsSet*>(armsSet);
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (set == nullptr || stack == nullptr || stack->top == nullptr) return;
    const float* m = stack->top;
    // The translation is in elements 12 to 14, and the rotation rows start at 0, 4 and 8.
    const float position[4] = {m[12], m[13], m[14], 1.0f};
    const ct::vec4 rows[3] = {{m[0], m[1], m[2], 0}, {m[4], m[5], m[6], 0}, {m[8], m[9], m[10], 0}};
    ct::vec4 q = QuatFromMatrix(rows);
    // The quaternion is brought to unit length before use: (0, 0, 0, 2) has length 2 and becomes
    // (0, 0, 0, 1). A zero length gives that same identity rotation instead of a division by zero.
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    const float rotation[4] = {len > 0 ? q.x / len : 0.0f, len > 0 ? q.y / len : 0.0f, len > 0 ? q.z / len : 0.0f,
                               len > 0 ? q.w / len : 1.0f};
    set->PlaceWeapon(position, rotation);
}

void HActEffectControlFighterArms::Acquire(HActEventBase* armsSet) {
    auto* set = dynamic_cast<CHActArmsSet*>(armsSet);
    CHActPlayData* playData = GetPlayData();
    if (set == nullptr || playData == nullptr) return;
    const int32_t index = HActEffectDefWord(m_def, 52);
    // Tested while still signed, because -1 would turn into 4294967295 in the unsigned lookup
    // below.
    if (index < 0) return;
    auto* humans = dynamic_cast<CHActHumanSet*>(playData->GetHumanSet(uint32_t(index)));
    if (humans == nullptr) return;
    Human* actor = humans->GetActor(nullptr);
    if (actor == nullptr) return;
    // A negative slot means no fighter, and the weapon set then receives null as the owner.
    const int32_t ownerSlot = humans->GetActorSlotFighter();
    set->TakeFighterWeapon(actor, HActEffectDefWord(m_def, 56), HActEffectDefWord(m_def, 60),
                           HActEffectDefWord(m_def, 64), HActEffectDefWord(m_def, 68),
                           ownerSlot >= 0 ? GetFighterBySlot(ownerSlot) : nullptr);
}

void HActEffectControlGenerateArms::Acquire(HActEventBase* armsSet) {
    auto* set = dynamic_cast<CHActArmsSet*>(armsSet);
    CHActPlayData* playData = GetPlayData();
    // The definition needs its own null test here because its name field is addressed directly,
    // not only through HActEffectDefWord, which checks for itself.
    if (set == nullptr || playData == nullptr || m_def == nullptr || playData->GetManager() == nullptr) return;
    const HACT::ResourceManager* resources = playData->GetManager()->GetResources();
    // The model name is read through the table's checked view: a bad reference names nothing.
    const char* name = resources != nullptr ? resources->GetTableView().Text(&m_def->names[0]) : nullptr;
    if (name == nullptr) return;
    set->GenerateWeapon(name, HActEffectDefWord(m_def, 56));
}

void RegisterHActWeaponEffects() {
    RegisterHActEffectType(kHActEffectDecreaseArms, &hact_weapon_effect::MakeDecrease);
    RegisterHActEffectType(kHActEffectBreakArms, &hact_weapon_effect::MakeBreak);
    RegisterHActEffectType(kHActEffectControlFighterArms, &hact_weapon_effect::MakeControlFighter);
    RegisterHActEffectType(kHActEffectControlGenerateArms, &hact_weapon_effect::MakeControlGenerate);
}
