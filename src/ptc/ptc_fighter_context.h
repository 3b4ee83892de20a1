// A fighter as the particle selection rules see it: what the selection asks is answered from the fighter's
// own state where the fighter keeps it (abilities, the player's visible aura, the fighter kind, the target
// slot and the fighter there, the object in its hands); the hit class, grade, alternate and slot of the hit
// being played are not kept by the fighter and answer the neutral values.
#pragma once

#include <memory>

#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/ptc/ptc_id.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"

// The effect an object plays while it is held: the second of its row's effect ids.
inline int32_t GetHeldEffectId(const reactive_object* object) {
    return object != nullptr && object->param != nullptr ? object->param->effect_ids[1] : -1;
}

class PtcFighterContext final : public PtcSelectContext {
public:
    explicit PtcFighterContext(const Fighter* fighter) : m_fighter(fighter) {}
    bool HasAbility(int32_t number) const override { return m_fighter != nullptr && m_fighter->HasAbility(number) != 0; }
    int32_t IsAuraActive() const override {
        return m_fighter != nullptr && m_fighter->IsPlayer() != 0 && m_fighter->GetVisibleAuraKind() >= 0 ? 1 : 0;
    }
    int32_t GetFighterType() const override { return m_fighter != nullptr ? m_fighter->GetFighterKind() : 0; }
    int32_t GetTargetIndex() const override { return m_fighter != nullptr ? m_fighter->GetTargetSlot() : -1; }
    // The effect of the object in the fighter's hand (hand 0 first): types 0-4 its first effect entry of
    // kinds 4, 5, 6, 0 and 1, type 5 its held effect. Types 3-5 speak for the player while a heat action
    // plays whose first live participant is the player, whoever the effect is played for, and answer none
    // at any other time.
    int32_t GetHeldObjectEffectId(int32_t type) const override {
        static constexpr int32_t kKindOfType[5] = {4, 5, 6, 0, 1};
        if (type < 0 || type > 5) return -1;
        const Fighter* holder = m_fighter;
        if (type >= 3) {
            const CActionHActManager* heat = GetHActManager();
            Fighter* player = GetPlayerFighter();
            if (heat == nullptr || !heat->IsPlaying() || player == nullptr ||
                heat->GetFirstLiveParticipant() != player)
                return -1;
            holder = player;
        }
        if (holder == nullptr) return -1;
        const HumanArmsSlots* hands = holder->GetHands();
        if (hands == nullptr) return -1;
        const uint32_t held = hands->GetHeldMask();
        const reactive_object* object = (held & 1u) != 0   ? hands->GetHeldObject(0)
                                        : (held & 2u) != 0 ? hands->GetHeldObject(1)
                                                           : nullptr;
        if (type == 5) return GetHeldEffectId(object);
        return reactive_object::GetEffectIdOfTrigger(object, kKindOfType[type]);
    }
    const PtcSelectContext* GetTarget() const override {
        const int32_t slot = GetTargetIndex();
        const Fighter* target = slot >= 0 ? GetFighterBySlot(slot) : nullptr;
        if (target == nullptr) return nullptr;
        m_target = std::make_unique<PtcFighterContext>(target);
        return m_target.get();
    }

private:
    const Fighter* m_fighter;
    mutable std::unique_ptr<PtcFighterContext> m_target;
};

// Plays an effect for a fighter: its selection ids resolve with the fighter's answers; the fighter is the
// instance's owner.
inline CPtcInstance* PlayForFighter(CActionPtcMan* manager, uint32_t id, const Fighter* fighter) {
    if (manager == nullptr) return nullptr;
    const PtcFighterContext context(fighter);
    return manager->PlayFor(id, fighter != nullptr ? &context : nullptr, fighter);
}
