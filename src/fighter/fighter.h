// Fighters: the humans that can fight (the protagonist, enemies, allies, chasers, the training dummy). A
// fighter carries the battle side of a human (health through a status record, a machine of 26 states, hit and
// damage bookkeeping, abilities, timers) and is owned and stepped by the fighter manager.
#pragma once

#include <cstdint>

#include "src/effect/effect_body_shock_wave.h"
#include "src/fighter/fighter_chase_record.h"
#include "src/fighter/fighter_core_fields.h"
#include "src/fighter/fighter_effects_record.h"
#include "src/fighter/fighter_fight_record.h"
#include "src/fighter/fighter_hact_record.h"
#include "src/fighter/fighter_math.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/fighter/fighter_movement_record.h"
#include "src/fighter/fighter_record_types.h"
#include "src/fighter/fighter_records.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/file/file_chaser_type.h"
#include "src/motion/motion_collision.h"
#include "src/human.h"
#include "src/ptc/ptc_instance.h"
#include "src/reactive_object/arms_slots.h"

class CActionFighterManager;
class reactive_object;
struct FighterAttachmentNode;
struct FighterAttachDescriptor;
class IChaserControl;

// The abstract layer of the fighter family: the operations whose default body the player replaces.
class FighterBase : public Human {
public:
    ~FighterBase() override = default;
    virtual int32_t IsInHeatMode() const { return 0; }
    virtual int32_t CanUseHeatStock() const { return 0; }
    virtual int32_t TestStateBit3() const { return 0; }
    virtual float GetHeat() const { return 0.0f; }
    virtual float GetMaxHeat() const { return 0.0f; }
    // Whether the heat is boosted (the aura glows brighter); only fighters with a heat state of their own say yes.
    virtual bool IsHeatBoosted() const { return false; }
    virtual float GetOdometer() const { return 0.0f; }
    virtual int32_t HasSkill(int32_t /*skill*/) const { return 0; }
    // ---- what timeline after-images and flashes ask of a fighter. No description says which record byte
    // is the style value or which player state bit is meant, so every fighter answers 0.
    virtual int32_t GetStyleValue() const { return 0; }
    virtual int32_t TestPlayerStateBit() const { return 0; }
    virtual void RequestHeatAction() {}
    virtual int32_t GetBattleStyleIndex() const { return 0; }
    virtual void OnSecondWind() {}
    virtual void StartBattleEffect() {}
    virtual void QueueTouchHit() {}
    virtual void ApplyEquipment(int32_t /*item*/, int32_t /*on*/) {}
    virtual void ReportTutorialEvent(int32_t /*event*/) {}
    virtual int32_t GetFrameEventCount() const { return 0; }
    // Raised on the player when an enemy's defeat is credited to it (the player counts; others ignore it).
    virtual void CountFrameEvent() {}
    // The heat actions (table entry indices) already played on the fighter; only enemies keep them.
    virtual void RecordHeatAction(int32_t /*entry*/) {}
    virtual int32_t WasHeatActionUsed(int32_t /*entry*/) const { return 0; }
    virtual void SpareHook() {}
    // Empties both hands; the player keeps what it holds and takes its bare style instead.
    virtual void DropHeldObjects() { Human::DropHeldObjects(); }
    // Marks a hand of the held-object record for a refresh and re-binds the held objects. The hands record
    // describes no refresh mark or re-binding step, so the refreshes are only counted.
    virtual void RefreshHand0() { ++handRefreshes[0]; }
    virtual void RefreshHand1() { ++handRefreshes[1]; }
    uint32_t handRefreshes[2] = {};
};

// A fighter: its operations are declared here; its core battle record and the values of its fighting
// states, movement states, effects, chase and heat actions are plain structs it derives from, so their
// fields are the fighter's own members.
class Fighter : public FighterBase,
                public FighterCoreFields,
                public FighterFightRecord,
                public FighterMovementRecord,
                public FighterEffectsRecord,
                public FighterChaseRecord,
                public FighterHActRecord {
public:
    using StateOp = void (Fighter::*)();

    explicit Fighter(const FighterSpawnRecord& record = FighterSpawnRecord{}, CActionFighterManager* manager = nullptr);
    ~Fighter() override;
    Fighter(const Fighter&) = delete;
    Fighter& operator=(const Fighter&) = delete;

    // Life cycle.
    void OnSetup() override;
    void ReleaseAttachments() override;
    virtual void ResetForStage(int32_t value);
    // The fighter's motion object (a FighterMotion) once the motion system runs; none without it.
    Motion::HumanMotion* CreateMotion() override;
    // The states play motions on their views (fightMotion, bodyMotion); with a motion object, the motions
    // played since the last call are requested from it (after the state step), and what it plays is read
    // back into the views (after the motion pass): frame, end, the active event parts, the AI's view.
    void ForwardMotionRequests();
    void ReadMotionBack();
    int32_t forwardedFightPlays = 0;
    float readBackSpeed = 1.0f;  // the motion speed as last read back into the fighting view
    // Set-up: the starting object the spawn record names (spawned above the fighter and taken into both
    // hands) and the moveset's idle motion applied at once.
    void SpawnStartingObject();
    void ApplySetupIdleMotion();
    int32_t startingObjectId = -1;
    // The knock-out's drop object: the model of the spawn record's drop item, spawned at `at` (where the
    // fighter falls) raised by the motion collision's offset.
    void SpawnDropObject(EntityVec4 at);
    // The grab of the grab command: 255 without a target, else whether phase 2 of the grab kind was requested.
    int32_t TryGrab();
    // Plays the moveset's idle (entry 220), tells the moveset hook and lets neutral pick its motion again.
    void PlayMovesetIdle();
    // Whether the fighter's class lets it fade out when the camera comes too close: never the dummy; the
    // player only under the free camera or an unlocked first-person one; an enemy unless it is the manager's
    // designated leader.
    bool IsShownForClass() const;
    // The visibility update asks this before it lets a fighter fade at the camera's near limit.
    int32_t CanFadeNearCamera() override { return IsShownForClass() ? 1 : 0; }
    // A fighter is busy while he grabs or holds a grab partner, whatever his motion is linked to.
    bool IsMotionBusy() const override { return IsGrabbing() != 0; }
    // The time scale of the fighter's time group (group 2; the player's is group 1).
    static constexpr int32_t kFighterTimeGroup = 2;
    virtual float GetTimeScale() const;
    // The fighter's motion object as a FighterMotion, or null.
    class FighterMotion* GetFighterMotion() const;
    int32_t forwardedBodyPlays = 0;
    int32_t forwardedLayerMotion = 0;  // the layered motion last handed to the motion
    // Whether a motion the states played has not started on the motion object yet (not handed on, or still
    // waiting for its data); never for a fighter without a motion object.
    bool HasPendingMotion() const;

    // Identity and class questions.
    virtual int32_t IsHuman() const { return 1; }
    virtual int32_t IsFighter() const { return 1; }
    int32_t IsPlayer() const override { return role == kRolePlayer ? 1 : 0; }
    // The per-frame tally byte the ultimate challenge's counter panel adds up: the player's own value, 0 for
    // other fighters.
    uint8_t GetTallyByte() const { return IsPlayer() ? tallyByte : 0; }
    uint8_t tallyByte = 0;
    virtual int32_t HasHands() const { return 1; }
    virtual int32_t IsProtagonist() const { return 0; }
    virtual int32_t IsEnemy() const { return 0; }
    virtual int32_t IsChaserClass() const { return 0; }
    virtual int32_t IsNpc() const { return 0; }
    // Whether blood effects may not show on this fighter. What makes a fighter refuse blood is not given
    // by the fighter's own description, so none does.
    virtual int32_t RefusesBlood() const { return 0; }
    virtual int32_t GetMapIconKind() const { return 0; }
    // The slot, role, kind, entity number and spawn record are read through FighterCoreFields.
    CActionFighterManager* GetManager() const { return manager; }

    // State bits (the flag words' plain readers and writers are FighterCoreFields').
    virtual int32_t IsSpawnFlag6() const { return (attributeFlags >> 6) & 1; }

    // False when attribute bit 4 or protection bit 22 forbids it.
    virtual int32_t CanBeGrabbed() const { return (attributeFlags & (1u << 4)) || (protectFlags & (1u << 22)) ? 0 : 1; }
    // In neutral modes 5 and 7 the point two units ahead, else the position; w is 0.72.
    EntityVec4 GetInteractionPoint();
    // Whether collision of class 1 lies between 0.75 above the fighter and that point plus a local offset
    // turned by the fighter's heading.
    bool IsPathBlocked(const float offset[3]);

    // Simple values.
    // The state, its sub-byte and the record's plain values are read through FighterCoreFields.
    // The player's mode (0 to 3) and its busy bit, read by the training kinds. No description says what sets
    // the mode or the bit, so every fighter answers mode 0, not busy.
    virtual int32_t GetPlayerMode() const { return 0; }
    virtual int32_t IsBusyForMode() const { return 0; }
    // Whether a smoking break at a free smoking place lights up in full (result 6 rather than 5). No
    // description says which fighter answers yes, so every fighter answers no unless its class says otherwise.
    virtual int32_t IsSmokeReady() const { return 0; }
    uint16_t GetCancelTurn() const { return cancelTurn; }
    // Whether the attack still takes a further press: the fighter attacks (or is about to) and its combo table
    // has an entry left to walk. A script that waits for an attack motion gives up once this is false.
    bool HasFollowUpInput() const;
    int32_t GetStanceDuration() const { return HasSkill(46) ? 60 : 30; }
    int32_t GetSkill70Level() const { return HasSkill(70) ? 3 : 0; }
    void SetAttackOverride(int32_t active, uint16_t word, uint16_t power);
    int32_t GetAttackPhase() const;
    uint16_t GetAttackWord() const;
    virtual void ResetMoveset();

    // Input.
    int32_t GetInputMode() const { return inputMode; }
    void SetInputMode(int32_t mode);
    float GetStickMagnitude() const { return inputRecord.stickMagnitude; }
    float GetStickX() const { return PadAxis(0); }
    float GetStickY() const { return PadAxis(1); }
    float GetStickZ() const { return PadAxis(2); }
    float GetStickW() const { return PadAxis(3); }
    virtual void PushInputHistory();
    void ClearInputHistory();
    // The pad accessors: the buttons of a pad-driven fighter (input modes 2 and 3, else 0) by command bit
    // (4 the stance button 0x40, 5 the run button 0x80). "Pressed" reads the held mask; "triggered" reads the
    // pressed mask for the first pad (mode 2) and the held mask for the second (mode 3).
    int32_t IsButtonPressed0() const { return PadHeldBit(0); }
    int32_t IsButtonPressed4() const { return PadHeldBit(4); }
    int32_t IsButtonPressed5() const { return PadHeldBit(5); }
    int32_t IsButtonPressed6() const { return PadHeldBit(6); }
    int32_t IsButtonPressed7() const { return PadHeldBit(7); }
    int32_t IsButtonTriggered6() const { return PadTriggeredBit(6); }
    int32_t IsButtonTriggered7() const { return PadTriggeredBit(7); }
    // The camera requests of the fighter's controller: the configured return button held, the first-person
    // request and the camera-centre request. Nothing describes which input raises them (the return button's
    // configuration, the first-person and centre commands), so they are flags a caller (or a test) writes.
    int32_t IsReturnButtonHeld() const { return IsPadDriven() && returnButtonHeld != 0 ? 1 : 0; }
    int32_t WantsFirstPerson() const { return firstPersonRequest != 0 ? 1 : 0; }
    int32_t WantsCameraCentre() const { return cameraCentreRequest != 0 ? 1 : 0; }
    uint8_t returnButtonHeld = 0;
    uint8_t firstPersonRequest = 0;
    uint8_t cameraCentreRequest = 0;
    // Whether the fighter is turning back to face the other way (the battle framing camera then turns its
    // view back). No state says when a fighter turns back, so it is a flag a caller (or a test) writes.
    int32_t IsTurningBack() const { return turningBack != 0 ? 1 : 0; }
    uint8_t turningBack = 0;

    // Health, damage and abilities.
    // The status record's readers (health, chase stamina, status word, meter) are FighterCoreFields'.
    float GetHealthPercent() const;
    float GetChaseStaminaPercent() const;
    int32_t AddHealth(int32_t n);
    int32_t AddChaseStamina(int32_t n);
    int32_t CanChangeHealth(int32_t a, int32_t b) const;
    virtual int32_t AddHeat(int32_t /*n*/) { return 0; }
    virtual int32_t CanChangeHeat(int32_t n) const { return CanChangeHeat(n, 0.0f); }
    virtual int32_t GetHeatStock() const { return 0; }
    virtual void SetHeatStock(int32_t /*n*/) {}
    int32_t HasAbility(int32_t n) const;
    void SetAbility(int32_t n, int32_t on);
    int32_t HasAbilityLevel(int32_t n, int32_t level) const;
    void Kill();
    void Revive();
    // Lets go of a partner the motion is linked to (the motion plays on its own again).
    void ResetMotionLink();
    void KnockOut();
    void ApplyDamage();
    int32_t RollDodge(int32_t damage, int32_t held);
    float GetAttackPower(float base) const;
    void QueueHit(Fighter* attacker, uint16_t damage, float power, uint16_t kind, const float* point);
    // After this fighter's attack hurt another (heatFactor: the hit's heat weight, 1 for hits that carry
    // none); answers the damage.
    virtual int32_t OnDealtDamage(int32_t amount, int32_t type, int32_t victimSlot, float heatFactor);
    virtual int32_t CannotDieNow() const { return 0; }
    virtual int32_t IsDamageSuspended() const { return 0; }
    virtual int32_t IsInstantKill(int32_t /*hitCount*/) const { return 0; }
    virtual int32_t IsImmortalNow() const { return 0; }
    // Whether a hit that lands now is taken in place (a block) rather than as a hit reaction.
    virtual int32_t IsBlockingHit() const;
    virtual void OnKnockOut() {}
    virtual void CreditDefeat() {}
    virtual int32_t IsUntouchable() const;

    // The state machine and the per-frame steps, in the order the manager calls them.
    virtual void BeginFrame();
    virtual void UpdateThink();
    void UpdateStateChange();
    virtual void UpdateMotionControl();
    void UpdateAfterMotion();
    // A fighter's motion effects give weapon-trail players the weapon its hands hold.
    int32_t PlayMotionEffectList(HumanEffectList* list, float frame) override {
        return PlayEffectListWithWeapons(list, frame);
    }
    // The training dummy binds no effects to its skeleton (it answers 5); every other fighter as a human does.
    int32_t BindToSkeleton(HumanEffectList* list, float frame) override;
    virtual void PostMotionUpdate();
    void UpdateBodyCollision();
    void UpdateObjectInteraction();
    void UpdateState();
    virtual void RegenerateHealth();
    // Requests state 0 with an entry mode (3 becomes 1 unless chasing) unless the state is locked; clears
    // state bits 2, 18, 19 and 26 and the input history.
    void ReturnToNeutral(int32_t entryMode);
    void RequestState(int32_t s) { requestedState = s; }
    void QueueState(int32_t s) { queuedState = s; }
    void RequestReenter() { stateFlags |= kStateFlagReenter; }
    void RequestWait() { requestedState = kStateWait; stateFlags |= kStateFlagReenter; }
    // Stops the fighter in place for an event (a stage warp): the event hold, the wait state (22, where other
    // systems keep a fighter standing in its wait motion and its own input moves it nowhere; state 4 here is
    // the knock-down), the motion back to the idle at once, and no input or slide carried over. A non-zero
    // flag also puts it in the talking pose. LeaveEventIdle hands it back to neutral when the event is over.
    void EnterEventIdle(int32_t flag);
    void LeaveEventIdle();
    bool IsEventIdle() const { return eventHold != 0; }
    int32_t eventHold = 0;
    int32_t IsInState15Or16() const;
    int32_t IsNeutralMode1() const { return state == 0 && neutralMode == 1 ? 1 : 0; }
    // Neutral modes 2 and 3: turning on the spot.
    int32_t IsTurningOnTheSpot() const { return state == 0 && (neutralMode == 2 || neutralMode == 3) ? 1 : 0; }
    int32_t IsNeutralMode4() const { return state == 0 && neutralMode == 4 ? 1 : 0; }
    int32_t IsNeutralMode5() const { return state == 0 && (neutralMode == 5 || mode5Byte != 0) ? 1 : 0; }
    int32_t IsNeutralMode7() const { return state == 0 && (neutralMode == 7 || mode7Byte != 0) ? 1 : 0; }
    int32_t IsState21Open() const { return state == 21 && (phase == 0 || phase == 1 || phase == 3) ? 1 : 0; }
    int32_t IsState1Phase4() const { return state == 1 && phase == 4 ? 1 : 0; }
    int32_t IsState24() const { return state == 24 ? 1 : 0; }
    // A walker was brushed aside at speed: the reflected heading, the bearing of the walker from the heading
    // (16-bit angle), the cosine between heading and walker and a mode word. Only the side is kept: 0 when
    // the walker lies within 4095 of straight ahead, 1 on the negative side, 2 on the positive one.
    void ReactToBrush(const EntityVec4& reflected, uint32_t bearing, float cosine, int32_t mode);
    uint8_t brushSide = 0;
    uint8_t brushed = 0;  // set by every brush, for the fighter's own steps to read and clear
    int32_t IsState23Phase4() const { return state == 23 && phaseB == 4 ? 1 : 0; }
    int32_t IsState23Waiting() const { return state == 23 && phaseB != 3 && specialWait == 0 ? 1 : 0; }
    int32_t IsStanceTurning() const { return state == 7 && phase == 3 ? 1 : 0; }
    // The posture category of a state (16: computed from the fighter's phase).
    int32_t ComputePosture() const;
    // The attack motion that holds the fighter in posture 13 while it plays (any other attack gives 3).
    static constexpr int32_t kAttackPostureMotion = 446;
    // The stance's closing step: the stance's human effect ends over the given frames, 15 when the state
    // is left and 5 when a counter closes the stance.
    static constexpr float kStanceCloseOnLeave = 15.0f, kStanceCloseOnCounter = 5.0f;
    virtual void CloseStance(float frames);
    virtual int32_t ShouldRetire() { return 0; }
    virtual void UpdateHeldWeaponAttack() {}
    virtual void OnBattleEventFlags() {}
    virtual void AfterDamageStep() {}
    // A late hook no fighter class fills yet.
    virtual void SpareLateHook() {}
    virtual void KeepTimedEffect(int32_t /*mode*/) {}
    // The overlay effect of a quick recovery's chance, started when knocked down and kept while it lasts
    // (only the player shows one).
    virtual void StartOverlayEffect() {}
    virtual void KeepOverlayEffect() {}
    virtual int32_t HasSkill9() const { return HasSkill(9); }
    virtual int32_t ChooseTarget();
    // The hit reactions of the hit states: the light one flinches (state 3 through SetAttacker), the heavy
    // one, and with it the down-hit one, knocks down (RequestDown). The text names them without a body of
    // their own beyond those two requests.
    virtual void RunLightHitReaction(int32_t attackerSlot, float power);
    virtual void RunHeavyHitReaction(int32_t attackerSlot, float power);
    virtual void ReleaseGrab(int32_t kind);
    virtual void ResolveHits();
    // Two-body actions. The class (0-3) of a grab phase decides which of two requests for one target wins.
    virtual int32_t GetGrabPhaseClass(int32_t phase) const;
    // Starts a granted pair action on this side (performer or receiver): the phase's category picks the
    // pair of grab states.
    virtual void StartPairAction(int32_t performer, int32_t pairKind, int32_t pairPhase, int32_t partner);
    // Ends a pair action on this side: clears the release kind and the partner.
    virtual void RunGrabRelease(int32_t releaseKind);
    void ClearPairRequest() {
        pendingGrabKind = 0;
        pendingGrabPhase = 0;
        pendingGrabPartner = kNoSlot;
    }
    // Leaves chase mode (nothing when not chasing) and returns to neutral with entry mode 0.
    virtual void LeaveChaseMode();

    // The 26 state groups: think, enter, update, late update (the neutral update is UpdateMotionState). The
    // handlers of the fighting states (neutral, run, attack, hit reaction, down, get-up, stun) live in
    // fighter_states_fighting.cpp, those of the movement, grab and scripted states in fighter_states_moves.cpp.
#define ZELK_FIGHTER_STATE_GROUP(Name) \
    virtual void Name##Think();        \
    virtual void Name##Enter();        \
    virtual void Name##Update();       \
    virtual void Name##LateUpdate();
    virtual void NeutralThink();
    virtual void NeutralEnter();
    virtual void UpdateMotionState();
    virtual void NeutralLateUpdate();
    ZELK_FIGHTER_STATE_GROUP(Run)
    ZELK_FIGHTER_STATE_GROUP(Attack)
    ZELK_FIGHTER_STATE_GROUP(Damage)
    ZELK_FIGHTER_STATE_GROUP(Down)
    ZELK_FIGHTER_STATE_GROUP(Step)
    ZELK_FIGHTER_STATE_GROUP(GetUp)
    ZELK_FIGHTER_STATE_GROUP(Stance)
    ZELK_FIGHTER_STATE_GROUP(PickUp)
    ZELK_FIGHTER_STATE_GROUP(Hold)
    ZELK_FIGHTER_STATE_GROUP(Held)
    ZELK_FIGHTER_STATE_GROUP(Throw)
    ZELK_FIGHTER_STATE_GROUP(Thrown)
    ZELK_FIGHTER_STATE_GROUP(Fall)
    ZELK_FIGHTER_STATE_GROUP(StyleChange)
    ZELK_FIGHTER_STATE_GROUP(HeatAction)
    ZELK_FIGHTER_STATE_GROUP(HeatPartner)
    ZELK_FIGHTER_STATE_GROUP(GrabHoldPost)
    ZELK_FIGHTER_STATE_GROUP(GrabHeldPost)
    ZELK_FIGHTER_STATE_GROUP(Guard)
    ZELK_FIGHTER_STATE_GROUP(Stun)
    ZELK_FIGHTER_STATE_GROUP(Jump)
    ZELK_FIGHTER_STATE_GROUP(Wait)
    ZELK_FIGHTER_STATE_GROUP(Special)
    ZELK_FIGHTER_STATE_GROUP(Scripted)
    ZELK_FIGHTER_STATE_GROUP(GrabAttempt)
#undef ZELK_FIGHTER_STATE_GROUP

    // The four dispatch tables (26 entries each), indexed by state.
    static const StateOp kThinkOps[kFighterStateCount];
    static const StateOp kEnterOps[kFighterStateCount];
    static const StateOp kUpdateOps[kFighterStateCount];
    static const StateOp kLateUpdateOps[kFighterStateCount];

    // Placement and lines.
    void SavePlacement();
    void RestorePlacement();
    virtual bool HasLineOfSightTo(Fighter* other, int32_t flag);
    virtual bool HasLineOfSightToSlot(int32_t otherSlot, int32_t flag);
    bool HasClearLineTo(Fighter* other);
    // The snapshot that heat actions and cameras read.
    using Snapshot = FighterSnapshot;
    int32_t FillSnapshot(Snapshot* out);

    // The entity's position and heading, read directly by the sound and camera code that follows the player.
    using Entity::m_angle;
    using Entity::m_position;

    // Item model parts and the draw override of the visibility pass. No description says which model part
    // an equipped item gives, so the item calls are only recorded.
    void AttachItem(uint16_t item, int32_t flag) {
        m_lastAttachItem = item;
        m_lastAttachFlag = flag;
        ++m_attachCalls;
    }
    uint16_t m_lastAttachItem = 0;
    int32_t m_lastAttachFlag = -1;
    int32_t m_attachCalls = 0;
    uint8_t m_drawOverride = 0;  // forced to 1 by the visibility manager for one draw preparation
    // The held-object record: the human's hands record.
    HumanArmsSlots& m_arms = m_hands;
    // The pad axes of input modes 2 and 3 as the cameras read them: movement stick (x, y) and camera stick
    // (x, y). The fighter's pad listener writes them every poll (0 for an axis it does not claim); a fighter
    // without one keeps what a caller (or a test) wrote.
    float m_moveStick[2] = {};
    float m_cameraStick[2] = {};
    // A float setting of the fighter that a minigame may hold down while it plays (the crane game keeps it at
    // 0.9 at most in its stand-alone booth).
    float& CappedSetting() { return m_cappedSetting; }
    float m_cappedSetting = 1.0f;
    // How long the free camera has kept this opponent in its attention (0-60 frames) and how much that
    // counts. The weight is 1.0: the flag that would make it counter / 60 is not described anywhere.
    void RaiseCameraAttention() {
        if (m_cameraAttention < 60) ++m_cameraAttention;
    }
    void LowerCameraAttention() {
        if (m_cameraAttention > 0) --m_cameraAttention;
    }
    int32_t GetCameraAttention() const { return m_cameraAttention; }
    float GetCameraAttentionWeight() const { return 1.0f; }
    uint8_t m_cameraAttention = 0;

    // The manager that owns and steps the fighter (the rest of its battle record: FighterCoreFields).
    CActionFighterManager* manager;

    // ---- Hits, hit reactions, input and the fighting states (their values: FighterFightRecord). ----
    // Input: the pad listener of input modes 2 and 3, the scanners over the input history and the numbered
    // commands (ids in src/fighter/fighter_input.h). A successful scan consumes up to the matching entry
    // unless the peek bit (stateFlags bit 29) is set.
    void CreateInputListener(int32_t inputSlot);
    void DestroyInputListener();
    class FighterController* GetInputListener() const { return inputListener; }
    int32_t TestCommand(int32_t command, int32_t window);
    int32_t ScanButtons(uint32_t mask, int32_t half, int32_t window);
    int32_t ScanHeldAndPressed(uint32_t heldMask, uint32_t pressedMask, int32_t window);
    int32_t ScanNthPress(uint32_t mask, int32_t half, int32_t window, int32_t count);
    int32_t ScanHeldThroughout(uint32_t mask, int32_t half, int32_t window);
    int32_t ScanButtonsWithDirection(uint32_t mask, int32_t half, uint16_t direction, int32_t window);
    // The entry n frames before the newest one.
    const FighterInputRecord& GetInputHistoryEntry(int32_t n) const;
    // True at the first entry of the window whose magnitude reaches the threshold after one below 0.3; the
    // entry's relative angle goes to *angle.
    int32_t FindStickFlick(float threshold, int32_t window, uint16_t* angle) const;
    void SetPeek(int32_t on) { stateFlags = on ? stateFlags | (1u << 29) : stateFlags & ~(1u << 29); }
    class FighterController* inputListener = nullptr;

    // Hits: the hit step, the victim side of strike detection, the guard and down-hit hooks of the states.
    void ApplyHit(Fighter* attacker, int32_t damage, uint32_t properties, uint32_t objectId, int32_t type,
                  const float* point);
    void RegisterHit(Fighter* attacker, int32_t victimPoint, int32_t part, const float* contactPoint,
                     const float* hitPoint, uint32_t objectId);
    virtual void TurnTowardAttacker(Fighter* attacker, int32_t a, int32_t b);
    virtual int32_t FilterDamage(int32_t sum, uint32_t /*properties*/) { return sum; }
    // The guard test and the guard reaction of the guard state; the down-hit reaction of the down state.
    virtual int32_t TestGuard(int32_t attacker, uint32_t properties, const float* point);
    // Whether the hit is blocked: the stance button held (with the protections and abilities that allow it),
    // the attacker in front, what the guard cannot stop taken by a block, and the fighter in the hit
    // reaction, the stance or the motion's guard window.
    int32_t CanBlockWithStance(int32_t attacker, uint32_t properties, const float* point);
    // What every block needs: a hit it can stop (not from below, not while lying, what the hands cannot stop
    // taken by a block) from an attacker less than `limit` (16-bit angle) either side of the heading.
    int32_t CanBlockFromAhead(int32_t attacker, uint32_t properties, const float* point, int32_t limit);
    virtual void RunGuardReaction(int32_t attacker, uint32_t properties, const float* point);
    virtual void RunDownHitReaction(int32_t attacker, float power);
    // The weapon in a hand (0, 1) shows its impact (its kind's impact effect and cue) at a hit point.
    void PlayWeaponImpact(int32_t hand, const float point[4]);
    // The object in a hand (0, 1) as hits see it; 0 when the hand is empty.
    virtual int32_t GetHeldObjectView(int32_t hand, struct HitObjectView* out) const;
    int32_t GetHeldKind() const;
    // Whether either hand holds an object whose own kind (its parameter kind) is 15.
    int32_t IsHoldingParamKind15() const;
    virtual void WearHeldObjects(int32_t /*bits*/) {}
    // The one hand a weapon contact wears (hand mask: bit 0 hand 0, bit 1 hand 1): hand 1 when its bit is set
    // and it holds something, else hand 0 by the same test; -1 for none.
    int32_t WornHandOf(int32_t handMask) const {
        if ((handMask & 2) && m_arms.GetObjectInHand(1) != nullptr) return 1;
        if ((handMask & 1) && m_arms.GetObjectInHand(0) != nullptr) return 0;
        return -1;
    }
    // Writes the pending two-body request that the manager's pair resolution serves.
    bool RequestGrabPhase(int32_t kind, int32_t phase, int32_t partner);
    // The active parts of the current attack (override value, else the attack record's first word).
    uint32_t GetActiveParts() const;
    int32_t IsUntargetable() const;
    int32_t IsStrikeTarget() const;

    // Attack state and combo tables (combo data in src/fighter/fighter_combo.h).
    void RequestAttack(int32_t mode);
    void SetComboTable(int32_t n) { comboTable = n; }
    int32_t GetComboTable() const { return comboTable; }
    virtual int32_t GetEntryComboTable(int32_t mode) const;
    // The level at which the combo window (property 3) counts as open: skill 70's level, at most 3.
    int32_t GetComboWindowLevel() const;
    // Where an attack motion stops turning: the start of its first window of properties 24, 7 (attack mode 3
    // only), 14, 31, or 5 plus one frame; 9,999.9 without any. The turn the motion makes up to that frame.
    float GetCancelFrame(int32_t motion) const;
    uint16_t GetCancelTurn(int32_t motion, float frame) const;
    // A stance, guard or step attack motion ends its turning where an attack motion would.
    void TakeAttackTurnFromMotion(int32_t motion);
    // The charge target of an attack motion: its attack record's charge byte in tenths (1.0 without one)
    // spread over 120 frames of 1,000.
    float ChargeTargetOf(int32_t motion) const;
    // Whether an attack motion's record strikes with part 13 or 14 and one of parts 7, 9, 11-14 (the only
    // entries a fighter restricted to attack motions may take).
    static bool IsLimbAttackMotion(int32_t motion);
    // An AI-driven fighter (input mode 1) may start its pending heat action when its think pressed command
    // bits 9 and 10 together and the entry's kind is one a fighter starts itself.
    virtual int32_t CanStartHeatAction();
    // Starts the pending heat action unless the fighter is knocked out or the manager takes no request now.
    virtual void StartHeatAction();
    virtual int32_t IsOffHandReady() const { return 0; }
    // Sends the action-button prompt command with the index and value (input mode 2, unlocked manager).
    void ShowPrompt(int32_t index, int32_t value);
    // Whether combo condition n holds for this fighter now (target: the locked-on fighter).
    int32_t TestComboCondition(int32_t n, int32_t entryMotion);
    // The grab test of the grab states (arguments 0, 1 from the combo conditions). The text names the test
    // without saying what it checks, so it grants no grab.
    virtual int32_t TestGrab(int32_t /*a*/, int32_t /*b*/) { return 0; }
    // The state handlers' follow-up after an attack motion with property 17; by default back to neutral.
    virtual void RunAttackFollowUp() { ReturnToNeutral(5); }

    // Hit reaction, down, get-up and stun (down and stun tables in src/fighter/fighter_hit_states.h).
    void SetAttacker(int32_t attacker, const float* position);
    void ReactToHitInPlace();  // word 0xC010, no attacker
    void PlayHitReactionInPlace();
    void RequestDown(int32_t attacker, int32_t frames, const float* position, int32_t force);
    void RequestDownAt(int32_t attacker, int32_t frames, int32_t flag);
    void RequestDownLying(int32_t attacker, int32_t frames);
    void RequestRecoveryRoll(int32_t side);
    void RequestTrip();
    void RequestWallBounce(int32_t sideFlag, int32_t far);
    void RequestKnockOutDown();
    void RequestGetUp(int32_t flag, int32_t flag2);
    void RequestStun(int32_t stunKindValue, int32_t frames, int32_t flag);
    int32_t TryQuickRecovery();
    int32_t ChooseHitReactionMotion(int32_t side) const;
    int32_t GetHitKindMotion() const;
    int32_t GetLyingMotion();
    int32_t ComputeHitSide(int32_t anySide);
    // The lying pose the down states choose their motions by: 1 while motion 229 or 2864 plays, otherwise
    // whether the negated height component of the third axis of bone 10 is below 0.4. A fighter without a
    // posed skeleton answers `lyingPose` (what a caller or a test wrote).
    virtual int32_t TestLyingPose() const;
    virtual int32_t ChooseGetUpDirection();

    // Neutral (0) and run (1): the requests of the state table, the situation hooks the neutral think step
    // asks (grab, tackle, guard, quickstep and stance come with their states) and the locomotion counters.
    void RequestRun();
    void RequestPickUp(int32_t objectId);
    // Enters the pick-up state for an object with a pick-up mode (6: the touch pick-up) and an extra value.
    void StartPickup(int32_t mode, int32_t objectId, int32_t extra) {
        RequestPickUp(objectId);
        pickUpMode = mode;
        pickUpExtra = extra;
    }
    // The entity id of the object the fighter is picking up by touch (mode 6), else -1.
    int32_t GetPickupTarget() const { return state == kStatePickUp && pickUpMode == 6 ? pickUpTarget : -1; }
    // Adds to the chase gauge (kept within 1 and its maximum); 0 when it was full already, else 1.
    int32_t AddToChaseMeter(int32_t n) { return AddChaseStamina(n); }
    void RequestGuard(int32_t guardPhase, int32_t flag);
    virtual void RequestNeutralMode4(int32_t flag);
    void RequestTurn(int32_t angle);
    // Turns the fighter by a 16-bit heading difference, at most speed a frame either way (motion included).
    void TurnTo(int32_t angle, int32_t speed);
    // The grab target of a grab (running: the tackle) or -1: the lock-on target when it can be grabbed, else
    // the best-scored fighter in reach.
    virtual int32_t FindGrabTarget(int32_t running);
    // The grab kind for a target: 1 from the front, 2 from behind; for a lying target (skill 39) 3-6.
    virtual int32_t ChooseGrabKind(int32_t target);
    // Whether the fighter in a slot can be grabbed by this one. A negative best score asks without scoring
    // (within 2 units); otherwise the score (distance plus the angle weighed) must lie below 2 and the best.
    bool CanGrabTarget(int32_t targetSlot, int32_t reach, int32_t angleOffset, float bestScore, float* score = nullptr);
    // Whether a grab can take this fighter now (running: by a tackle; force: whatever its state).
    int32_t CanBeGrabbedNow(int32_t running, int32_t force) const;
    // The direction a throw goes: toward the best hostile fighter near the throw line, else along it.
    int32_t FindThrowDirection();
    // Helpers of the pair states: the partner, facing it, the receiver's entry, the next phase of the grab
    // and the held side's escape or reversal request.
    Fighter* GrabPartner() const;
    void FaceGrabPartner();
    bool EnterGrabReceiver();
    bool LeaveGrabWithoutHalf();
    void FollowGrabHolder();
    bool ContinueGrab(int32_t phaseValue);
    bool EscapeGrab(int32_t phaseValue);
    virtual int32_t HasGrabPhase1(int32_t grabKindValue);
    // Whether the neutral step may start a guard: there is a guard motion for what is held and the guard
    // is not barred; and whether the held guard has its phase-1 motion.
    virtual int32_t CanGuardFromNeutral() { return GetGuardMotion(0) != 0 && CanGuard(HasSkill(17)) ? 1 : 0; }
    virtual int32_t HasPhase1GuardMotion() { return GetGuardMotion(1) != 0 ? 1 : 0; }
    virtual int32_t TryNeutralStep();
    virtual void StartStanceFromNeutral() { RequestStance(); }
    virtual int32_t SkipsNeutralThink() { return 0; }
    virtual void HandleStyleInput() {}
    virtual int32_t UseHurtMoveset() { return 0; }
    // The motion that ends a run or a dash (neutral modes 6 and 8); 0 lets the idle motion play.
    virtual int32_t GetRecoveryMotion() { return 0; }
    // The neutral state's pick-up candidate (its id in pickUpCandidate): a world object whose candidate code
    // says pick up, unless protect bit 24 or attribute bit 14 forbid it.
    bool FindNeutralPickUp();
    // Whether the fighter may dash now: not with the human's no-run bit, in an area that forbids running, in
    // a motion that forbids it, (the protagonist) into an obstacle right ahead, or holding the stance
    // button in free roam.
    bool IsDashAllowed();
    // In free roam and chases the neutral moveset follows the situation (hurt or not); a switch plays the
    // switch motion from idle (mode 9), re-issues the walk and run motions, and turns a dash into a run.
    void FollowSituationMoveset();
    // The moveset's neutral motions become the motion's action-set overrides (with `actionSet`, the motion
    // first takes the moveset as its action set).
    void RefreshNeutralMotions(bool actionSet);
    // Whether the run attack (moveset code 334) may start: it exists, and unless it shoots (property 14)
    // while the off hand is ready.
    bool IsRunAttackAllowed(int32_t motion) const;
    // Pad buttons held on the fighter's listener (the slot's held word within its enable mask).
    int32_t ArePadButtonsHeld(uint32_t mask) const;
    void SetLayerMotion(int32_t type);
    // The playing motion's property record marks it as taking no layered motion.
    bool PlayingMotionForbidsLayers() const;
    int32_t PlayDirectionalRun();
    // The speed of the directional run toward a relative angle (its motion's speed property x 0.00001, units a
    // frame; 0 when the moveset has no such run).
    float DirectionalRunSpeed(int32_t relative) const;
    // The run motion code the run state picks for a stick angle relative to the fighter.
    int32_t DirectionalRunCode(int32_t relative) const;

    // Strike detection: this fighter's strikes against the other fighters. A body point sweeps from its
    // place last frame to this frame's with its own radius (none before the points are built); weapon
    // segments come from the held-object code, and by default a fighter has none.
    using StrikeSegment = FighterStrikeSegment;
    virtual int32_t GetBodyPointSweep(int32_t point, StrikeSegment* out) const;
    virtual int32_t GetWeaponSegments(int32_t /*hand*/, StrikeSegment* /*out*/, int32_t /*capacity*/) const {
        return 0;
    }
    void StrikeObjectsAndFighters();
    // While a held weapon is swung: the world polygons around each held object's box and its travel since
    // its last clear pose, handed to the hands' sweep, which keeps the pose at which it was last clear.
    void SweepHeldObjects();
    // Breakable and kickable world objects within reach of the active parts, once a swing each.
    void StrikeWorldObjects(uint32_t parts);
    // Flying objects that hit this fighter; a ball is caught, taken with heat or hits by the outcome rules.
    void CatchObjectHits();
    // Shots of firearm-type held weapons while the motion's shot record runs: aimed at the lock-on target or
    // the nearest strike target in a muzzle's cone, else along the muzzles into the world.
    void UpdateShooting();
    // The bullet impact of a shot that met the world (its point is kept for the impact effects).
    void PlayShotImpact(const float point[4]);
    // The lowest-scored candidate within a quarter turn of a search direction (absolute 16-bit angle) with a
    // clear line of sight; kNoSlot when none. The first candidate in distance order goes to *first.
    int32_t FindTargetInCone(int32_t direction, int32_t* first, int32_t* candidates);

    // ---- end of hits, input and fighting states ----


    // ---- Body points, held and carried objects, movement, grab and scripted states (their values:
    // FighterMovementRecord). ----
    // Body points: 15 spheres tied to bones; this frame's and last frame's world points swap every frame.
    void BuildBodyPoints();
    void UpdateBodyPoints(float (*points)[4], int32_t count, const float (*offsets)[4]);
    void ResolveBodyCollision();
    // A point raised by the motion collision's probe offset (unchanged without a motion).
    EntityVec4 RaisedByProbeOffset(EntityVec4 at) const;
    // This frame's and last frame's world point of body point n (either may be null); false (and zero
    // points) for n outside 0..14.
    bool GetBodyPoint(int32_t n, float* thisFrame, float* lastFrame) const;
    // The world matrix of a bone (rows 0-2 the axes, row 3 the position) from the fighter's motion; without a
    // posed skeleton the bone sits at the root turned by the heading.
    virtual void GetBodyBoneMatrix(int32_t bone, float out[4][4]);
    // The wall the motion's body ran into this frame, taken from the motion collision after the motion pass.
    using WallContact = FighterWallContact;
    // The wall-slam reaction of a surface-81 wall, and the bump into chase obstacles while chasing.
    void StartWallSlam();
    void BumpChaseObstacles();

    // Held, carried and attached objects.
    void InstallArmsCallbacks();
    void HoldObject(reactive_object* object, int32_t hand, int32_t flag) override;
    void DropForReaction(int32_t all);
    void RefreshMoveset();
    void SetWeaponPose(int32_t hand);
    // The idle moveset of a situation (0 normal, 1 hurt, 2 escape); 120 for plain fighters.
    virtual int32_t GetIdleMoveset(int32_t /*n*/) const { return 120; }
    reactive_object* SpawnCarriedObject(const char* model, int32_t bone, const float transform[4][4]);
    void ReleaseCarriedObject(int32_t toOwner, int32_t a, int32_t b);
    void FlushCarriedRelease(int32_t a, int32_t b, int32_t c);
    void FollowCarriedBone();
    reactive_object* GetCarriedObject() const;
    bool AttachObject(reactive_object* object, const FighterAttachDescriptor& descriptor);
    void UpdateAttachments();
    void ReturnAllAttachments();
    // On removal: both held objects go back to the owner for deletion and every attachment record to the pool.
    void ReleaseHeldAndAttached();
    int32_t CountAttachments() const;
    // The world object of an id, or null.
    reactive_object* FindWorldObject(int32_t id) const;
    // The AI's thrown weapons: the hit cue and the effect at the point, then an object of the model key
    // spawned there and thrown with the power, owned by this fighter. Null when nothing could be spawned.
    reactive_object* ThrowSpawnedObject(const float point[4], const uint8_t modelKey[16], float power,
                                        uint32_t effect);
    // A particle effect and a cue at a world point (0 plays neither of them).
    void PlayHitEffectAt(const float point[4], uint32_t effect, uint32_t cue);
    otl::weak_ref<Entity> carriedLink;
    // The motion of the fighter as the movement states read it (PlayBodyMotion records the code).
    using BodyMotion = FighterBodyMotion;
    // The motion-driven throw of a held object (the throw window of the motion); true when one was thrown.
    bool ThrowHeldObjectByMotion();
    // Carrying a heavy object (held kind 22, not gripped) moves the fighter's root a little forward each frame.
    void AdjustCarryRoot();
    // A held firearm fires in its firing motions and stops outside them.
    void UpdateHeldFirearm();
    // A held launcher fires its projectile once a motion, when the motion reaches its attack window.
    void UpdateHeldLauncher();
    void EjectShells();
    void PlayBodyMotion(int32_t code);

    // Quickstep (state 5).
    // Whether the input matches the quickstep command (command 22 within the input window).
    virtual int32_t MatchStepCommand();
    bool RequestStep();
    void RequestStepDirect(int32_t stepKindValue, int32_t direction);
    // The moveset's step motion of a kind and side (0 when the kind, or the moveset, has none).
    int32_t GetStepMotion(int32_t stepKindValue, int32_t side) const;
    int32_t StepReference() const;
    // Turns the step into a step attack: the motion plays and the slide stops.
    void StartStepAttack(int32_t motion);
    // Moves the fighter's motion by the step's slide (a world displacement of the frame along the step's
    // direction).
    void SlideAlongStep(float speed);

    // Grabs.
    // The holder's side of an escape: one press takes one off the count; true when the count is used up.
    bool TakeEscapePress();

    // Heat actions, special actions, wait and scripted motion.
    // The options: the first (bit 28, full damage for the protagonist), the second (bit 30), the third (the
    // ability-71 raise) and the fourth, which the fighter keeps with the stored damage (heatDamageOption4).
    void TakeHeatActionDamage(int32_t damage, int32_t damageKind, int32_t property, int32_t option1, int32_t option2,
                              int32_t option3, int32_t option4 = 0);
    // Appends the heat-action situation ids of the fighter (always ending with 30); returns the count.
    int32_t CollectHeatSituations(int32_t* ids, int32_t capacity);
    int32_t HeatGrabSituation(int32_t base) const;
    // A heat action that dealt this fighter its stored damage is recorded as used on it (once).
    void ForwardHeatHook(int32_t entry);
    void RequestScriptedMotion(int32_t duration, int32_t motion);
    // The human's "MotionModule" (null without one).
    class MotionModule* GetMotionModule();
    // Outside the scripted state, a fighter in a talk runs its talk chip and its motion module each frame.
    void StepTalkChip();
    // The first frame of a running heat action: the grab is let go, the result id read and the heat-action
    // motion (or, lying, the lying motion) played.
    void StartHeatActionMotion(int32_t lying);
    // The late step of both heat-action states: once the heat action has closed, leaves by its result code.
    void FinishHeatAction();
    // Whether the fighter plays an event (story) scene: the game runs in event mode (the action manager's
    // game mode 15).
    virtual int32_t IsInEventMode() const;

    // Stance (state 7): squaring up while the stance button is held, or turning to a target.
    void RequestStance();
    void RequestStanceToward(int32_t targetSlot);
    // The turn to a stance target fires the projectile of a held kind-20 object that names one: from the
    // hand bone, along the heading, at the object's throw speed, owned by this fighter.
    void LaunchStanceProjectile();
    // The stance motion of a phase (the turn motions by the quadrant of the stance angle in phase 3).
    int32_t GetStanceMotion(int32_t stancePhaseValue) const;
    void SetStancePhase(int32_t stancePhaseValue);

    // Guard, air and landing.
    // The moveset's guard motion of a type (0: by the held command and direction bits; 1-4 loop, end, attack,
    // heavy attack); 0 when there is none. Group 2 of type 0 sets the guard's special byte.
    virtual int32_t GetGuardMotion(int32_t type);
    // The moveset's guard walk for the quadrant the stick points to (0 when it has none).
    int32_t GuardWalkMotion() const;
    // Whether guarding is allowed (any: whatever the direction of the threat; only the player reads it).
    virtual int32_t CanGuard(int32_t any) const;
    // Whether the feet are more than `height` above the floor (false in the states that leave the ground on
    // purpose).
    int32_t IsAirborne(float height) const;
    // Kicks every loose object in the landing box away from the fighter; answers whether one was kicked.
    bool KickObjectsOnLanding();
    // Whether the small box under a jumping fighter's feet touches a world object.
    bool JumpTouchesObject();
    // The world objects in a box of the given half extents centred the given drop below the body's position
    // (none without the world-object action); the number found.
    int32_t CollectObjectsBelow(float drop, const float half[3], std::vector<reactive_object*>* found);
    // Fall (state 13) and jump (state 21).
    // Requests the fall (state 13) of a variant: 0 plain, 1 jump-off, 3 ledge.
    void RequestFall(uint8_t variant);
    // Requests the jump (state 21); the neutral mode given is the one its take-off reads (7 a ledge jump).
    void RequestJump(uint8_t mode);
    // The variant of a fall off the ground: 3 after MarkLedgeFall (which it clears), 1 from neutral modes 5
    // and 7, else 0.
    uint8_t TakeFallVariant();
    // Gives the body's motion the move vector (kept in moveVector as well): the motion carries the body by it,
    // and in the air it is the momentum gravity bends.
    void SetMotionMoveVector(const float* v);
    // How far the ground lies below a point just ahead of and under the feet (down to 100 units; the whole
    // 100 without ground): a ledge fall measures it on entry, and a drop over 1 is the high ledge's motion.
    float MeasureLedgeDrop();
    // Battle-style change (state 14): styles 0x1000, 0x2000, 0x4000.
    // At the motion's part the protagonist switches the held slot (the slot's weapon comes to the hands); a
    // change from the bare style to itself is applied at once and leaves the hands as they are.
    void ApplyNewStyle(int32_t atOnce = 0);
    // Requests the style change from one style to another (state 14 applies it at its motion's part).
    void ChangeBattleStyle(uint32_t from, uint32_t to);
    // The moveset a weapon style plays: the held kind's moveset of the weapon in the style's equipment slot
    // (241 when the slot holds none).
    int32_t GetStyleMoveset(uint32_t style) const;

    // Special actions (state 23).
    void RequestSpecialAction(int32_t specialKindValue, int32_t entityOrVariant, int32_t value);
    // The enemy control's sweep of special action 14; a fighter without one (null) sweeps nothing.
    using SweepControl = FighterSweepControl;
    virtual SweepControl* GetSweepControl() { return nullptr; }
    // Helpers of the special actions: the direction to a point, the lock-on target within a squared reach,
    // the wall bump, turning and facing by the stick, and an entity by id.
    int32_t SpecialDirectionTo(const EntityVec4& to) const;
    Fighter* SpecialTargetWithin(float reachSq) const;
    bool SpecialWallBump();
    void SpecialTurnByStick();
    void SpecialFaceStick();
    Entity* FindSpecialEntity(uint32_t id) const;
    void SpecialBumpFeedback(uint32_t variant);
    void SpecialPart0Cue();
    void SpecialVault(Entity* from, Entity* to);
    void SpecialSlideToward(Entity* to);

    // ---- end of body points, objects and movement states ----


    // ---- Player hooks: heat, styles, lock-on, effects, auras (the effects' and sounds' values:
    // FighterEffectsRecord). ----
    virtual int32_t CanChangeHeat(int32_t /*n*/, float /*margin*/) const { return 0; }
    // Asks for a lock-on target for this frame (force: over an earlier request); only the player acts on it.
    virtual void RequestLockOn(int32_t /*slot*/, int32_t /*force*/) {}
    // Asks for the charge aura of a kind this frame; only the player shows it.
    virtual void RequestAura(int32_t /*kind*/) {}
    // The burst of the charge aura's particle where the body is (the motion's root, else the fighter's place),
    // as a held charge shows or is let loose.
    void PlayChargeEffect();
    // Auras: kinds 0-26, the highest kind that is on shows (kinds 26 and up always show).
    void AddAura(int32_t kind, int32_t option);
    void RemoveAura(int32_t kind, int32_t option);
    void RemoveAllAuras();
    int32_t GetVisibleAuraKind() const;
    // Picks the aura colour (codes 0 and 2 become 5, 4 or 6 with skills 21, 20, 28) and adds the aura.
    void ShowAuraColored(int32_t kind, int32_t color, int32_t option);
    // The enemy routines' aura: shown in colour code 4; stopping ends the second aura module's effect (none
    // exists yet) and removes the kind.
    void StartAura(int32_t kind, int32_t option);
    void StopAura(int32_t kind, int32_t option);
    virtual void HideAura();
    // Starts the aura afresh; a plain fighter has none to restart (the player's class gives it one).
    virtual void RestartAura() {}
    // The effects step of the state step: visibility while frozen, the aura's hide and show, the heat-full
    // aura, the HUD health value and the status particle.
    void UpdateEffects();
    // The HUD health percent, moved only by changes of 5 or more.
    float GetHudHealthPercent() const { return hudHealthPercent; }
    int32_t GetAuraColor() const { return auraColor; }

    // The motion's events after it was sampled: sound events (part 1) by voice, hand sounds (part 2) by what
    // the hands hold, the camera shake (part 18) and, for others than the protagonist, thrown props (part 31
    // with value 1). True while the prop event runs.
    bool RunMotionEvents();
    bool HandsLetCuePlay(uint32_t cue, int32_t motion) const;
    reactive_object* SpawnMotionProp();
    // The fighter's voice: its kind (9-12 for the protagonists' bodies, else the model's voice byte when above
    // 1), with the voice set claimed in mission battles for the other kinds; the stop releases it and ends
    // the running voice cue.
    virtual void SetupVoice();
    virtual void StopVoice();
    // Entity highlights: the outline of preset 2, the kind-4 outline of preset 3, and its end.
    void Highlight();
    void HighlightKind4();
    void EndHighlight();
    // A cue at the root (category 18) unless a screen fade runs; the handle, -1 when nothing plays.
    int32_t PlaySound(uint32_t cue);
    // The fighter's shout as its attack lands on the target; nothing while a heat action runs.
    void PlayAttackVoice(const Fighter* target);
    // The footstep of a collision contact (its surface attributes).
    virtual void PlayFootstep(uint32_t contactAttributes);
    // A fighter's feet are tracked so that each foot meeting the ground sounds its step.
    int32_t UsesFootTracking() override { return 1; }
    void OnFootFrame(int32_t foot, const Motion::FootRecord& record) override;
    // Keeps tutorialPage on the page the tutorial window shows (while the tutorial runs).
    void MirrorTutorialPage();
    // ---- the talk state: a talk poses the fighter (the pose value: 1 the talking pose, 0 standing) and may
    // ask for a motion; the talk's end names the state the fighter goes back to.
    void EnterTalkState(int32_t value, int32_t motion);
    void LeaveTalkState(int32_t next);
    bool IsInTalkState() const { return talkState != 0; }
    // Free to converse: the fighter stands where a talk needs no posing of its own; what puts him there sets
    // the word.
    bool IsFreeToConverse() const { return freeToConverse != 0; }
    // Weapon trails and hit effects through the particle manager.
    void PlayWeaponTrail();
    void PlayGuardSpark(const float point[4], const float direction[4]);
    // The spark of a hit at the hit point along the line from the attacker: a weapon contact (damage flag 4)
    // sparks by the reaction word, other hits plainly and start the attacker's trail in the swing motions.
    // Nothing without an attacker, nor (unless forced) after a weapon strike, whose weapon sparks itself.
    void PlayHitSpark(int32_t motion, int32_t force);
    void UpdateWeaponTrails();
    PtcLink weaponTrails[2];             // at bone 50, and at bone 27 turned half a turn
    // A bone's world matrix (row-major 4x4, translation in the last row) from the fighter's motion; without a
    // posed skeleton every bone answers the root position.
    virtual void GetBoneMatrix(int32_t bone, float out[16]) const;

    // ---- end of player hooks ----


    // ---- Enemy and AI hooks. ----
    // The motion facts the enemy AI reads of a fighter (its own and its target's): ReadMotionBack brings
    // the motion's values back every frame; the stance and grab phases and the kept time are the fighter
    // states' own.
    using AiMotionView = FighterAiMotionView;
    AiMotionView aiMotion;
    // The enemy AI record of an enemy (null for every other fighter).
    virtual class EnemyControl* GetControl() const { return nullptr; }
    // Forwards to the AI record's control hook (enemies only).
    virtual int32_t CallControlHook(int32_t /*a*/, int32_t /*b*/) { return 0; }
    virtual int32_t HasAttribute31() const { return 0; }
    virtual int32_t GetMovesetForHeld(int32_t /*heldKind*/) const { return 120; }
    virtual int32_t GetEventMotionDefault() { return 0; }
    // Chooses, at set-up, the motion the fighter starts its battle with (eventMotion, sceneFlags 29 / 27).
    void ChooseEventMotion();
    // The scenes of the frame step: one starting mid-battle returns the fighter to neutral; the battle start
    // plays the chosen or the battle-start motion once the world runs.
    void StartBattleScene();
    void EndBattleScene();
    // Resets the motion collision (its query kept, its body rebuilt); an enemy also takes down its wall.
    virtual void ResetMotionCollision();
    virtual void SetMovesetHook(int32_t /*moveset*/) {}
    // A battle taking over asks the encounter's fighters to take up their battle state; plain fighters keep theirs.
    virtual void RefreshBattleState() {}
    // The motion playing now is marked "+" in its attribute flag byte (a dash or step on it trips).
    virtual int32_t IsMotionFlagPlus() const;
    virtual int32_t HasEscapeCount() const { return 0; }
    virtual int32_t GetGrabHoldTime() const { return 0; }
    virtual int32_t GetGrabEscapeCount() const { return 0; }
    virtual int32_t GetGrabGripCount() const { return 0; }
    virtual void WearGrabHoldTime(int32_t /*amount*/, int32_t /*floor*/) {}
    virtual int32_t IsWalkAllowed() const { return 1; }
    virtual int32_t IsRunAllowed() const { return 1; }
    // Whether a fighter of `role` is this fighter's opponent (its strikes, grabs and objects may meet it); a
    // plain fighter takes everyone, the classes narrow it to the other side.
    virtual int32_t IsOpponentRole(int32_t /*role*/) const { return 1; }
    // The visibility value the human keeps (1.0 shown).
    float visibility = 0.0f;
    // The motion's body collision switched off (the training dummy; its motion collision is off as well).
    uint8_t motionCollisionOff = 0;

    // ---- end of enemy and AI hooks ----


    // ---- Chase mode. ----
    // The chase word: bit 31 chasing, 30 HUD marker shown, 29 intro, 28 pursuer. Entering writes bit 31 alone
    // and then bit 28; leaving clears bit 31 only. A chaser type's row is copied into chaseParams on entry
    // (the chase's records: FighterChaseRecord).
    int32_t GetChaseTarget() const { return chaseTarget; }
    int32_t IsPursuer() const { return (chaseFlags >> 28) & 1; }
    int32_t IsChaseMarkerShown() const { return (chaseFlags >> 30) & 1; }
    virtual void RepositionOnPath(float /*distance*/) {}
    // Whether the fighter may leave the chase path now (the escaping chasers ask it every frame). No fighter
    // kind carries a rule for leaving, so none leaves; a kind that gets one overrides this.
    virtual int32_t TestLeavePath() { return 0; }
    virtual void EnterChaseMode(uint32_t pathId, bool pursuer);
    // Stores the target slot and refreshes the target record without a sight test.
    virtual void SetChaseTarget(uint8_t targetSlot);
    // out = position + chaseVelocity x (frames / 60).
    virtual void PredictPosition(float* out, float frames);
    // The target fighter when its record was refreshed; null without a live target or when the view is
    // blocked (then *blocked, when given, takes the sight test's answer and the old record stays).
    virtual Fighter* UpdateChaseTargetInfo(bool skipSightTest, int32_t* blocked = nullptr);
    virtual void UpdatePathNode(bool force);
    virtual IChaserControl* GetChaseControl() { return nullptr; }
    virtual void SetMovesetForKind(int32_t heldKind, int32_t movesetId);
    virtual void RestoreMoveset() {}
    // While chasing bit 0 of the chase parameter flags; otherwise true.
    virtual int32_t IsChaseOpen() const;
    // Dashing counts for the chase inputs only for the player while it chases.
    virtual int32_t IsChaseDashAllowed() const { return IsProtagonist() && IsChasing() ? 1 : 0; }
    // The chaser type: the current protagonist for the player fighter, else the record's chaser-type byte.
    int32_t GetChaserType() const;
    void UseChaseStamina();
    void UpdateChaseInput();
    void UpdateChaseVelocity();
    void UpdateChaseRoute();
    void UpdateChaseMarker();
    int32_t IsDashingWhileChasing() const { return (IsNeutralMode5() || IsNeutralMode7()) && IsChaseDashAllowed() ? 1 : 0; }
    // Whether the motion accepts a new action.
    int32_t CanAct() const;
    // The entity id the fighter acts on during special action 6, else -1.
    int32_t GetActionObjectId() const;
    void CheckWeaponStyleSwitch();
    // Where the chase steps hand requests to the state code; the last one is kept (lastChaseRequest).
    using ChaseRequest = FighterChaseRequest;
    void RequestChaseSpecial(int32_t specialAction, uint32_t arg, uint32_t arg2 = 0);
    void RequestChaseState(int32_t requested, uint32_t arg);
    // The chase's path, target and velocity records and their readers: FighterChaseRecord.
    // ---- end of chase mode ----

    // ---- Heat-action operations ----
    // The heat-action start: unless the fighter's blocking bit (protection bit 21) is set or the heat-action
    // manager refuses requests, claims the lead; on success the next state is the heat-action state and the
    // other fighters cancel their starts. Returns whether the fighter took the lead.
    int32_t RequestHActStart();
    // Joins a heat action as partner: state 16 is queued behind whatever the fighter was asked to do.
    void QueueHeatPartner() { queuedState = kStateHeatPartner; }
    // Whether the current, previous or requested state is a heat-action state (15 or 16).
    int32_t IsInHActState() const {
        for (int32_t s : {state, previousState, requestedState})
            if (s == kStateHeatAction || s == kStateHeatPartner) return 1;
        return 0;
    }
    // The values the heat-action search and conditions read (stance, group byte, alternate gauge) and the
    // counted hooks: FighterHActRecord.
    // The situation bits the fighter reports to the heat-action search: one bit for every id of
    // CollectHeatSituations (condition n: bit 31 - n mod 32 of word n / 32).
    void FillHActSituation(uint32_t bits[2]);
    // The motion the fighter's motion component plays (-1 none); a fighter without a motion answers
    // `playingMotionNo` (what a caller or a test wrote).
    int32_t GetPlayingMotionNo() const;
    // The heat-action hooks the heat-action manager calls: the per-frame refresh, the notification, the start
    // cancellation and the played notification (table entry index). The refresh raises the pass-through byte
    // (the fighter's body collision is off for the frame) and keeps the held objects out of this frame's
    // draws. The counted hooks (notification, placement, kind-7 end, end) are FighterHActRecord's.
    void OnHActRefresh() { OnHActHidden(); }
    // The heat-action flag (the held mark of the heat-action reaction): set (1) or cleared (0); while a heat
    // action is in progress, and unless the fighter is kept out of reactions, the fighter is also marked
    // reacting. While a heat action plays, a fighter plays the effects of its own motion events only with the
    // flag set.
    void SetHActFlag(int32_t on) {
        if (on == 0) controlFlags &= ~kControlHActReactHeld;
        SetHActReaction(on);
    }
    void CancelHActStart() {
        ++hactCancels;
        if (requestedState == kStateHeatAction) requestedState = kFighterStateNone;
    }
    void OnHActPlayed(int32_t entry) {
        lastHActPlayed = entry;
        ForwardHeatHook(entry);
    }
    // ---- end of heat-action operations ----

    // ---- what the street chips ask of a fighter (fighter_wanderer_services.cpp) ----
    // Hands a fighter that scripted control holds (state 24, or asked for) back to the battle: it returns
    // to neutral with the entry mode given (the encounter's gang members pass 0 once they stand before the
    // player). A fighter in any other state keeps it, so a hit taken on the way in plays out.
    void SetBattleMode(int32_t mode);
    // ---- end of the street chips' services ----
    // ---- Heat-action effect services ----
    // The control-flag bits of the heat-action reaction are FighterHActRecord's (kControlHAct...).
    // Flags the fighter as reacting to the playing heat action (withHold 1 also as held); nothing while no
    // heat action is active or while the fighter is kept out of reactions.
    void SetHActReaction(int32_t withHold);
    // Turns the fighter to face a point: its heading becomes the horizontal direction to the point.
    void FaceHActPoint(const float* point);
    // The pending effect a heat action leaves, the status value, the weakness and the role tests:
    // FighterHActRecord.
    // Hands a value to the fighter motion's operation (the encounter placement gives back each fighter's
    // stored motion this way). Which operation of the motion takes it is not described: the fighter keeps
    // the last value and counts the calls.
    void ForwardToMotion(int32_t value) {
        forwardedMotion = value;
        ++motionForwards;
    }
    int32_t forwardedMotion = -1;
    int32_t motionForwards = 0;
    // ---- end of heat-action effect services ----

    // ---- body effect and flash queries
    // A fighter whose creation record has type (role) 4: its bruises take the second colour set and its face
    // strikes the lighter pattern.
    int32_t IsType4() const { return spawnRecord.role == 4 ? 1 : 0; }
    // How long a timeline flash with hold mode 1 holds: 60 frames with skill 46, else 30.
    int32_t GetFlashHoldFrames() const { return HasSkill(46) ? 60 : 30; }
    // While state bit 22 is set, timeline flashes do not start on the fighter.
    int32_t IsFlashBlocked() const { return IsLeaving(); }
    // The rings of a heavy blow running over the body; the holder goes with the fighter.
    BodyShockWaveHandle bodyShockWave;
    // The marks a landed hit leaves on the body at the hit point: the bruises of the generic hit (stronger
    // as health runs out) and of the strike (heavier hits press less), and on a heavy hit the rings
    // running over the body from the attacker's chest.
    void PlayNearDeathEffect(Fighter* attacker, uint32_t attackAttributes);
    void PlayBodyHitEffects(Fighter* attacker, bool heavy);
    // ---- end of body effect and flash queries ----

    // ---- slash trails
    // Files a slash of the weapon in a hand (0 or 1) toward an anchor point in the world: the player's side
    // takes the first texture, enemies the second.
    bool AddSlashTrail(int32_t hand, const float anchor[4]);
    // True when the weapon is missing or leaves no trails; false without the slash module.
    bool AddSlashTrailFor(int32_t textureSelector, int32_t hand, const reactive_object* weapon, const float anchor[4]);
    // Keeps the slash module while a trail weapon is held and files a slash for each armed hand when the
    // attack window opens.
    void UpdateSlashTrails();
    int32_t slashAttackPhase = 0;  // the attack phase the last update saw
    // ---- end of slash trails ----


private:
    bool IsPadDriven() const { return inputMode == 2 || inputMode == 3; }
    int32_t PadHeldBit(int32_t bit) const { return IsPadDriven() && ((inputRecord.held >> bit) & 1) ? 1 : 0; }
    int32_t PadTriggeredBit(int32_t bit) const {
        if (!IsPadDriven()) return 0;
        return ((inputMode == 2 ? inputRecord.pressed : inputRecord.held) >> bit) & 1;
    }
    float PadAxis(int32_t axis) const;
    void RunStateLoop();
    void ApplyQueuedHit();
    void ApplyMotionDamage();
    void ReportWallHit();
    void ApplyHazard();
};

// The player's fighter and the fighter in a manager slot, on the live fighter manager (null when there is
// none, the slot is not live or has no fighter).
Fighter* GetPlayerFighter();
Fighter* GetPlayerFighterCopy();
Fighter* GetFighterBySlot(int32_t slot);
Fighter* GetMannequinFighter();
