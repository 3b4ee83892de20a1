// A fighter as the particle selection rules see it: what the selection asks is answered from the fighter's
// own state where the fighter keeps it (abilities, the player's visible aura, the fighter kind, the target
// slot and the fighter there); the hit class, grade, alternate and slot of the hit being played and the
// held-object effects are not kept by the fighter and answer the neutral values.
#pragma once

#include <memory>

#include "src/fighter/fighter.h"
#include "src/ptc/ptc_id.h"
#include "src/ptc/ptc_manager.h"

class PtcFighterContext final : public PtcSelectContext {
public:
    explicit PtcFighterContext(const Fighter* fighter) : m_fighter(fighter) {}
    bool HasAbility(int32_t number) const override { return m_fighter != nullptr && m_fighter->HasAbility(number) != 0; }
    int32_t IsAuraActive() const override {
        return m_fighter != nullptr && m_fighter->IsPlayer() != 0 && m_fighter->GetVisibleAuraKind() >= 0 ? 1 : 0;
    }
    int32_t GetFighterType() const override { return m_fighter != nullptr ? m_fighter->GetFighterKind() : 0; }
    int32_t GetTargetIndex() const override { return m_fighter != nullptr ? m_fighter->GetTargetSlot() : -1; }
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
