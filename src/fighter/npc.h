// Allies (Npc): enemies on the protagonist's side that fight with the enemy AI, target only enemies and cannot
// die unless made mortal; and the training dummy (Mannequin), which stands in the wait state, takes no damage,
// cannot die and never targets anyone.
#pragma once

#include "src/fighter/enemy.h"
#include "src/fighter/npc_gauge.h"

class Npc final : public Enemy {
public:
    explicit Npc(const FighterSpawnRecord& record = FighterSpawnRecord{}, CActionFighterManager* manager = nullptr);
    void OnSetup() override;
    int32_t IsEnemy() const override { return 0; }
    int32_t IsNpc() const override { return 1; }
    int32_t GetMapIconKind() const override { return 4; }
    int32_t IsOpponentRole(int32_t r) const override { return r == kRoleEnemy || r == kRoleNamedEnemy ? 1 : 0; }
    int32_t CannotDieNow() const override { return 0; }
    int32_t IsDamageSuspended() const override { return 0; }
    int32_t IsInstantKill(int32_t) const override { return 0; }
    void OnKnockOut() override;
    void RegenerateHealth() override;
};

class Mannequin final : public Fighter {
public:
    using Fighter::Fighter;
    void OnSetup() override;
    int32_t IsOpponentRole(int32_t) const override { return 0; }
    int32_t ChooseTarget() override { return kNoSlot; }
    // The dummy has no voice.
    void SetupVoice() override {}
    void StopVoice() override {}
    int32_t CannotDieNow() const override { return 1; }
    int32_t IsDamageSuspended() const override { return 1; }
};
