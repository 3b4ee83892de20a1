// The chaser fighter of the foot chases (role 6): driven by a chase controller it owns, it turns the
// controller's input record into chase moves (path vaults and climbs, moveset motions, tackles, shoves,
// dodges) and answers as an enemy. AIChip_Chaser (chase_chips.h) runs the player along the path during the
// chase intro.
#pragma once

#include "src/fighter/fighter.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/chase_chips.h"

struct ChaserRecord;
struct ChaseSharedRecord;

// Re-plays the fighter's current motion as a scripted motion of duration 0 (the player's hand-over to the
// intro's auto-run chip, the tutorial dummy standing still); kept as the fighter's last chase request.
void RequestChaseReplay(Fighter& f);
// The archive number of the heat action the fighter's heat-action module offers, -1 when none.
int32_t ChaseOfferedHeatArchive(Fighter& f);
// Takes an archive number off the fighter's heat-action entry list (heat actions used once per chase).
void RemoveChaseHeatArchive(Fighter& f, int32_t archive);
// Starts the fighter's heat action from a chase input; kept as the fighter's last chase request.
void StartChaseHeatAction(Fighter& f);

constexpr int32_t kChaserOwnMoveset = 325;
constexpr int32_t kChaserTiredMoveset = 240;
constexpr int32_t kChaserTutorialType = 4;
constexpr int32_t kChaserHeatDelay = 10;

class Chaser : public Fighter {
public:
    using Fighter::Fighter;
    ~Chaser() override;

    void OnSetup() override;
    void ReleaseAttachments() override;
    int32_t IsEnemy() const override { return 1; }
    int32_t IsChaserClass() const override { return 1; }
    int32_t GetMapIconKind() const override;
    // While chasing outside the intro: the controller's in-range answer, or a gauge below 2 without one.
    int32_t UseHurtMoveset() override;
    // False without the heat-action interface; else the distance test and the entry-kind answer.
    int32_t CanStartHeatAction() override;
    void RepositionOnPath(float distance) override;
    void EnterChaseMode(uint32_t pathId, bool pursuer) override;
    void LeaveChaseMode() override;
    void SetChaseTarget(uint8_t targetSlot) override;
    void PredictPosition(float* out, float frames) override;
    void UpdatePathNode(bool force) override;
    IChaserControl* GetChaseControl() override { return control; }
    void SetMovesetForKind(int32_t heldKind, int32_t movesetId) override;
    void RestoreMoveset() override { moveset = ownMoveset; }
    int32_t IsChaseOpen() const override;
    // Index 1: the tired moveset; any other index: the chaser's own.
    int32_t GetIdleMoveset(int32_t index) const { return index == 1 ? kChaserTiredMoveset : ownMoveset; }
    void DamageEnter() override;
    void JumpEnter() override;
    void SpecialEnter() override;
    int32_t IsImmortalNow() const override;
    int32_t CannotDieNow() const override { return 0; }
    int32_t IsDamageSuspended() const override { return 0; }
    int32_t IsInstantKill(int32_t /*hitCount*/) const override { return 0; }
    // Chasers take roles 1 (player) and 3 (NPC ally) as opponents.
    int32_t IsOpponentRole(int32_t r) const override { return r == kRolePlayer || r == kRoleNpc ? 1 : 0; }
    // A chaser claims no voice.
    void SetupVoice() override {}
    void StopVoice() override {}
    void BeginFrame() override;
    void PushInputHistory() override;
    void UpdateThink() override;

    ChaserRecord* projectRecord = nullptr;
    IChaserControl* control = nullptr;  // owned
    int32_t ownMoveset = kChaserOwnMoveset;
    ChaseSharedRecord* sharedRecord = nullptr;
    uint8_t chaserFlags = 0;  // bit 0: highlight taken off for a heat action
    int32_t heatDelay = 0;

private:
    void DeleteControl();
    // The chaser's moves from its input record; false when the think step ends there.
    bool RunChaseMoves();
};
