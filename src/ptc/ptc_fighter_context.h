// A fighter as the particle selection rules see it: what the selection asks is answered from the fighter's
// own state where the fighter keeps it (abilities, the player's visible aura, the fighter kind, the target
// slot and the fighter there, the object in its hands); the hit class, grade, alternate and slot of the hit
// being played are not kept by the fighter and answer the neutral values.
#pragma once

#include <memory>

#include "src/fighter/fighter.h"
#include "src/ptc/ptc_id.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"

class PtcFighterContext final : public PtcSelectContext {
public:
    explicit PtcFighterContext(const Fighter* fighter) : m_fighter(fighter) {}
    bool HasAbility(int32_t number) const override { return m_fighter != nullptr && m_fighter->HasAbility(number) != 0; }
    int32_t IsAuraActive() const override {
        return m_fighter != nullptr && m_fighter->IsPlayer() != 0 && m_fighter->GetVisibleAuraKind() >= 0 ? 1 : 0;
    }
    int32_t GetFighterType() const override { return m_fighter != nullptr ? m_fighter->GetFighterKind() : 0; }
    int32_t GetTargetIndex() const override { return m_fighter != nullptr ? m_fighter->GetTargetSlot() : -1; }
    // The effect the object in the fighter's hand (hand 0 first) has for held-object types 0-2: its effect
    // entries of kinds 4, 5 and 6. Types 3-5 ask about what the player holds in a heat action the player
    // leads, which the heat-action manager cannot tell yet: they answer none.
    int32_t GetHeldObjectEffectId(int32_t type) const override {
        static constexpr int32_t kKindOfType[3] = {4, 5, 6};
        if (m_fighter == nullptr || type < 0 || type > 2) return -1;
        const HumanArmsSlots* hands = m_fighter->GetHands();
        if (hands == nullptr) return -1;
        const uint32_t held = hands->GetHeldMask();
        const reactive_object* object = (held & 1u) != 0   ? hands->GetHeldObject(0)
                                        : (held & 2u) != 0 ? hands->GetHeldObject(1)
                                                           : nullptr;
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
