// The enemy fighter: the fighter the computer drives. It owns its AI record (EnemyControl, src/enemy), takes its
// input from the AI once a frame, chooses its own target, keeps the values the grab states read and the heat
// actions already used on it, credits points when it is knocked out, and (kind 15) carries a blocking wall.
#pragma once

#include <cstdint>

#include "src/fighter/character_cylinder.h"
#include "src/fighter/fighter.h"

class EnemyControl;
class Wall;

constexpr int32_t kEnemyHeldKinds = 27;
constexpr int32_t kEnemyDefaultMoveset = 323;
// The used-heat-action bits cover at least this many heat actions, so that an enemy made before the
// heat-action table has loaded (or while it is missing) still records the ids a table of that size can hold.
constexpr int32_t kEnemyHeatActionCount = 512;

class Enemy : public Fighter {
public:
    explicit Enemy(const FighterSpawnRecord& record = FighterSpawnRecord{}, CActionFighterManager* manager = nullptr);
    ~Enemy() override;

    // The blocking wall of kind 15: a wall entity and a character cylinder that follow the enemy.
    class TosenboWall {
    public:
        explicit TosenboWall(Enemy& enemy);
        virtual ~TosenboWall();
        TosenboWall(const TosenboWall&) = delete;
        TosenboWall& operator=(const TosenboWall&) = delete;
        void Update();
        Wall* entity = nullptr;
        CharacterCylinder shape;
    };

    // Movesets by held-object kind (0-26); installers change them.
    void SetMovesetForHeld(int32_t heldKind, int32_t movesetId);
    static int32_t DefaultMovesetForHeld(int32_t heldKind);
    // The grab kind for a fighter kind, whether it faces the grabber, the held kind and the variant.
    static int32_t ChooseGrabKindForKind(int32_t fighterKind, int32_t facing, int32_t heldKind, int32_t variant);
    // The rare placement helpers (no game path calls them): near the lock-on target, or out of the camera's view.
    void PlaceNearTarget(int32_t drop);
    void PlaceOutOfView(int32_t drop);

    // Replaced fighter operations.
    void OnSetup() override;
    // Set-up of a fighter that replaces a person during a street encounter: his motion, colours and hand 0.
    void TakeOverEntityMotion();
    void ReleaseAttachments() override;
    int32_t IsEnemy() const override { return 1; }
    int32_t CanUseHeatStock() const override { return heatStockFlag; }
    void CreditDefeat() override;
    int32_t GetMapIconKind() const override { return IsNamedEnemy() ? 3 : 2; }
    int32_t HasSkill(int32_t skill) const override;
    int32_t CallControlHook(int32_t a, int32_t b) override;
    void RecordHeatAction(int32_t entry) override;
    int32_t WasHeatActionUsed(int32_t entry) const override;
    int32_t HasAttribute31() const override { return (attributeFlags >> 31) & 1; }
    EnemyControl* GetControl() const override { return control; }
    // Special action 14's sweep runs the control's sweep strike (none without a control).
    SweepControl* GetSweepControl() override { return control != nullptr ? &sweep : nullptr; }
    int32_t GetMovesetForHeld(int32_t heldKind) const override;
    int32_t GetEventMotionDefault() override;
    void ResetMotionCollision() override;
    // The moveset's idle motion: the AI's view and, with a motion object, the motion itself.
    void PlayIdleMotion(int32_t idle);
    // An enemy that does not turn to its target is not turned by hits either.
    void TurnTowardAttacker(Fighter* attacker, int32_t a, int32_t b) override {
        if (turnsToTarget != 0) Fighter::TurnTowardAttacker(attacker, a, b);
    }
    int32_t ChooseTarget() override { return chosenTarget != -1 ? uint8_t(chosenTarget) : Fighter::ChooseTarget(); }
    void SetMovesetHook(int32_t movesetId) override;
    int32_t IsImmortalNow() const override;
    // Kinds 70 and 73 can be touched through their motions 7313-7316, whatever else protects them.
    int32_t IsUntouchable() const override;
    int32_t IsBlockingHit() const override;
    int32_t IsMotionFlagPlus() const override { return 0; }
    int32_t CanBeGrabbed() const override;
    int32_t HasEscapeCount() const override { return grabEscapeCount > 0 ? 1 : 0; }
    int32_t GetGrabHoldTime() const override { return grabHoldTime; }
    int32_t GetGrabEscapeCount() const override { return grabEscapeCount; }
    int32_t GetGrabGripCount() const override { return grabGripCount; }
    void WearGrabHoldTime(int32_t amount, int32_t floor) override;
    // The grab states ask for the kind of a grab on a target; an enemy answers from its kind's grab table
    // (the plain variant).
    int32_t ChooseGrabKind(int32_t target) override { return ChooseGrabKind(target, 0); }
    int32_t ChooseGrabKind(int32_t slot, int32_t variant);
    int32_t SkipsNeutralThink() override { return 0; }
    int32_t CannotDieNow() const override { return 0; }
    int32_t IsDamageSuspended() const override { return 0; }
    int32_t IsInstantKill(int32_t) const override { return 0; }
    int32_t IsOpponentRole(int32_t r) const override { return r == kRolePlayer || r == kRoleNpc ? 1 : 0; }
    int32_t IsWalkAllowed() const override;
    int32_t IsRunAllowed() const override;
    void OnKnockOut() override;
    void UpdateHeldWeaponAttack() override;
    void OnBattleEventFlags() override;
    void BeginFrame() override;
    void PushInputHistory() override;
    void RegenerateHealth() override;
    // Weapon contact wears the object of one hand (hand 1 first): 10 tenths, 5 with ability 3; the object
    // the enemy is about to pick up is spared, except by fighter kind 88.
    void WearHeldObjects(int32_t handMask) override;

    // Fields, in order.
    int32_t* heldMovesets = nullptr;  // 27 entries, created on the first change
    int8_t chosenTarget = -1;
    int16_t grabHoldTime = 0;  // wider than a byte: one duel kind holds its grabs for 240 frames
    int8_t grabEscapeCount = 0;
    int8_t grabGripCount = 0;
    uint8_t skill63Flag = 0;
    int32_t heatStockFlag = 0;
    int32_t turnsToTarget = 1;
    EnemyControl* control = nullptr;
    struct ControlSweep final : SweepControl {
        explicit ControlSweep(Enemy* e) : enemy(e) {}
        void StartSweep(int32_t counter) override;
        int32_t SweepStep() override;
        Enemy* enemy;
    } sweep{this};
    int32_t areaId = -1;
    TosenboWall* wall = nullptr;
    uint32_t* usedHeatActions = nullptr;  // one bit per heat action of the heat-action table
    int32_t usedHeatActionCount = 0;      // the ids the bits cover

protected:
    // The arrival effect of a standing placement near the target.
    static constexpr uint32_t kPlacementEffect = 126520008u;
    // The placement's last steps: a drop falls from P; otherwise the body moves to P through the collision
    // and takes its idle and neutral, and near the target its motion steps once and the arrival effect plays
    // where it stands. Either way its splash generator starts afresh.
    void FinishPlacement(const EntityVec4& p, int32_t drop, bool nearTarget);
    void DestroyWall();
    void TurnBy(int32_t delta);
    bool TestWeaponCommand();
};

// The motion id of entry `entry` of a moveset's motion set, 255 when the moveset has no such entry: a
// scripted answer (SetMotionSetEntry) first, else the motion-set file's (CollectMovesetMotion).
int32_t LookupMotionSetEntry(int32_t moveset, int32_t entry);
void SetMotionSetEntry(int32_t moveset, int32_t entry, int32_t motionId);
void ClearMotionSetEntries();
