// The chaser controls: every fighter that takes part in a chase owns one. The control decides where its
// fighter heads on the chase path graph (a goal node chosen by its movement type), keeps a fighter
// navigator moving along the route and, for computer-driven chasers, produces the stick input that the
// fighter turns into running, turning, vaulting and attacks: the heading and speed follow springs, the speed
// adapts to the chase gap through the chaser type's rate table, and repeated blocking wears a chaser out.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/collision/shape_records.h"
#include "src/fighter/fighter.h"
#include "src/onigokko/chase_event.h"

class CChaseFighterNavigator;
class CChaserManager;
class CChasePathNode;
class PathGroup;

// Movement types: how the goal node is chosen.
enum ChaseMovementType : int32_t {
    kChaseRunAway = 0,
    kChaseRunAwayOneWay = 1,
    kChaseRunToEscapePoints = 2,
    kChaseGoAfter = 3,
};

// Action bits and request values of the move input (pressed and held words of the input record).
constexpr uint16_t kChaseActSpecial = 0x01;
constexpr uint16_t kChaseActLeavePath = 0x02;
constexpr uint16_t kChaseActJump = 0x04;
constexpr uint16_t kChaseActObstacle = 0x08;
constexpr uint16_t kChaseActHold = 0x40;
constexpr uint16_t kChaseReqAbsolute = 0x20;
constexpr uint16_t kChaseReqHold = 0x40;

constexpr int32_t kChaseVitalityLow = 2501;
constexpr float kChaseSpeedScale = 0.35f;
constexpr int32_t kChaseStuckTimer = 120;
constexpr int32_t kChaseEnemyMotionSet = 125;
constexpr int32_t kChaseOpponentSightMask = 0x113;

// The stick magnitude for a speed fraction and its inverse.
float ChaseSpeedToStick(float speed);
float ChaseStickToSpeed(float stick);

class CChaserControlBase : public IChaserControl {
public:
    CChaserControlBase(Fighter* owner, PathGroup* graph, int32_t movementType);
    ~CChaserControlBase() override;

    void Update(int32_t flag) override;
    void UpdateMove() override;
    void GetPathPointAhead(float* out, float frames) override;
    void Think() override {}
    void GetMoveInput(FighterInputRecord* record) override { *record = FighterInputRecord{}; }
    float GetSpeedScale() override { return kChaseSpeedScale; }
    int32_t GetParamA() override { return 0; }
    void SetMode(uint32_t value) override { mode = value; }
    uint32_t GetMode() override { return mode; }
    int32_t IsInRange() override;  // the vitality is below 2,501
    void ScheduleReaction(int32_t, int32_t) override {}
    int32_t HasClearShot() override { return 0; }

    void GetTargetPosition(float* out) override;
    CChasePathNode* GetPathEdgeInfo() override;
    CChasePathNode* GetCurrentPathNode() override;
    CChasePathNode* GetNextPathNode() override;
    CChasePathNode* GetStartNode() override { return startNode; }
    int32_t IsReacting() override { return 1; }
    void SetEnabled(int32_t on) override { flags = on ? flags | 1u : flags & ~1u; }
    int32_t IsEnabled() override { return int32_t(flags & 1u); }
    void SetInputSuppressed(int32_t on) override { flags = on ? flags | 2u : flags & ~2u; }

    virtual int32_t ComputeMove(FighterInputRecord* /*input*/) { return 0; }
    virtual ct::vec4 GetOpponentPosition();

    void CallGoalHook() { GoalHook(); }
    void CallArrivalHook() { ArrivalHook(); }
    bool IsAtGoal() const;
    CChaseFighterNavigator* GetNavigator() const { return navigator.get(); }
    CChasePathNode* GetGoal() const { return goal; }

    Fighter* owner = nullptr;
    PathGroup* graph = nullptr;
    int32_t movementType = 0;
    std::unique_ptr<CChaseFighterNavigator> navigator;
    CChasePathNode* goal = nullptr;
    CChasePathNode* startNode = nullptr;
    uint32_t flags = 1;
    uint32_t mode = 0;
    CChasePathNode* lastReachedGoal = nullptr;
    bool reached = false;

protected:
    void GoalHook();
    void RetargetHook();
    void ArrivalHook();
    CChasePathNode* NodeOwnerIsAt() const;

private:
    void ChooseEscapePoint();
};

class CChaserControlEnemy : public CChaserControlBase {
public:
    CChaserControlEnemy(Fighter* owner, PathGroup* graph, int32_t movementType, CChaserManager* manager);
    ~CChaserControlEnemy() override;

    void Think() override;
    void GetMoveInput(FighterInputRecord* record) override;
    int32_t GetStateValue() override { return int32_t(vaultTargetId); }
    int32_t GetReactionKind() override { return IsReacting() ? 2 : 0; }
    int32_t IsReactingAndEnabled() override { return IsReacting() && IsEnabled() ? 1 : 0; }
    int32_t IsGivingUp() override { return IsWornOut() ? 1 : 0; }
    int32_t CanAct() override;
    int32_t IsReacting() override { return (controlBits & kAwake) != 0 ? 1 : 0; }
    void SetKeepDistance(int32_t enabled, float distance) override {
        keepDistanceOn = enabled != 0;
        keepDistance = distance;
    }
    void SetOrder(int32_t value) override { order = value; }
    int32_t GetParamA() override { return order; }
    int32_t IsInRange() override;
    void ScheduleReaction(int32_t value, int32_t delay) override;
    void ScheduleAction(int32_t line, int32_t delay) override;
    void SetLeadSlot(int32_t slot) override { leadSlot = slot; }
    int32_t GetLeadSlot() override { return leadSlot; }
    int32_t HasClearShot() override;
    void ForceVitalityLow(int32_t frames) override { forceLowCountdown = frames; }
    void SetGiveUp(int32_t frames) override { giveUpCountdown = frames; }
    int32_t ComputeMove(FighterInputRecord* input) override;
    virtual float GetRunSpeedRate();

    // Steering toward a point (the navigator's steering point by default) with a speed and a snap flag.
    void SteerToward(FighterInputRecord* input, const ct::vec4& point, float speed, bool snap);
    void SteerHeading(FighterInputRecord* input, int32_t heading, float speed, bool snap);
    bool IsWornOut() const { return blockedEpisodes > 2 || giveUpCountdown > 0; }

    static constexpr uint8_t kSnapSpeed = 1, kBreathRunning = 2, kAwake = 4;

    int32_t order = 0;
    int32_t leadSlot = 3;
    float headingCurrent = 0, headingTarget = 0, headingVelocity = 0;
    float speedCurrent = 0, speedTarget = 0, speedVelocity = 0;
    int32_t blockedEpisodes = 0;
    bool blockedThisEpisode = false;
    int32_t blockedFrames = 0;
    CChaserManager* manager = nullptr;
    uint32_t vaultTargetId = 0;
    uint8_t controlBits = kAwake;
    int32_t stuckTimer = 0, lookDuration = 0, lookCountdown = 0, breathTimer = 0;
    bool keepDistanceOn = false;
    float keepDistance = 0;
    uint32_t behaviour = 0;
    int32_t eventValue = 47, eventParameter = 7, eventDelay = 0;
    int32_t forceLowCountdown = 0, giveUpCountdown = 0;
    uint32_t breathCue = 0xFFFFFFFFu;  // the panting cue while it plays

protected:
    bool VaultScan(FighterInputRecord* input, Fighter* opponent, int32_t* result);
    void SetBreathEffect(bool on);
};

// The player's control: no move input of its own; it keeps the navigator and the goal for the guide and
// the fighter's own chase logic.
class CChaserControlPlayer : public CChaserControlBase {
public:
    CChaserControlPlayer(Fighter* owner, PathGroup* graph);
    int32_t GetStateValue() override { return 0; }
    int32_t GetReactionKind() override { return 0; }
    int32_t IsReactingAndEnabled() override { return 0; }
    int32_t IsGivingUp() override { return 1; }
    int32_t CanAct() override { return 1; }
    void ForceVitalityLow(int32_t) override {}
    void SetGiveUp(int32_t) override {}
};

// The control for a fighter's chase kind (the current protagonist for the player; 0-39), null for kinds
// above 39. The caller owns it.
IChaserControl* CreateChaserControl(Fighter* fighter, PathGroup* graph, CChaserManager* manager);
// The chase kind the factory uses for the fighter.
int32_t ChaseKindOf(const Fighter* fighter);
