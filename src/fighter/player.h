// The protagonist's fighter (Player) and the class every player fighter has (Hodan). The player keeps heat
// and the status meter in the current protagonist's block of the game data, switches battle styles, picks
// the enemy it is locked on to, shows its own effects and turns what it does into tutorial events.
#pragma once

#include <cstdint>

#include "src/fighter/fighter.h"

constexpr float kHeatModeThreshold = 6800.0f;
constexpr float kHeatPerStock = 1200.0f;
constexpr float kHeatGainFactor = 20.0f;
constexpr uint16_t kHeatIdleFramesBeforeDrain = 115;
constexpr float kHeatDrainCeiling = 3.0f;
constexpr float kLowHealthPercent = 19.0f;
constexpr float kOdometerCap = 100000.0f;
constexpr int32_t kOdometerTrophy = 39;
constexpr uint8_t kLockOnHoldFrames = 120;
constexpr float kLockOnRadiusSq = 144.0f;
constexpr int32_t kNeverLockedOnKind = 29;
constexpr float kGuardRadiusSq = 30.25f;
constexpr uint16_t kArenaStyleCooldown = 180;

// Battle-style words, in the order of battleStyleIndex.
constexpr uint32_t kBattleStyles[4] = {0x2000, 0x1000, 0x4000, 0x8000};

// Player effect bits (Player::playerEffectFlags).
constexpr uint32_t kPlayerFxHeatAction = 1u << 0;
constexpr uint32_t kPlayerFxHeatActionStarted = 1u << 1;
constexpr uint32_t kPlayerFxHeatActionEnded = 1u << 2;
constexpr uint32_t kPlayerFxAuraOn = 1u << 3;
constexpr uint32_t kPlayerFxAuraRequested = 1u << 4;
constexpr uint32_t kPlayerFxAuraFading = 1u << 5;
constexpr uint32_t kPlayerFxTimedRequested0 = 1u << 6;  // + n for timed effect n
constexpr uint32_t kPlayerFxTimedOn0 = 1u << 10;        // + n for timed effect n
constexpr uint32_t kPlayerFxMissionBattle = 1u << 14;

// Bit of Player::statusChangeFlags raised when the protagonist's record changed its limits.
constexpr uint32_t kPlayerStatusChanged = 0x40;

constexpr int32_t kPlayerLimbEffects = 9;
constexpr int32_t kPlayerAuraEffects = 11;
constexpr int32_t kPlayerTimedEffects = 4;
constexpr int32_t kPlayerRippleBones = 5;

class Player : public Fighter {
public:
    explicit Player(const FighterSpawnRecord& record = FighterSpawnRecord{}, CActionFighterManager* manager = nullptr);
    ~Player() override;

    // Life cycle.
    void OnSetup() override;
    // Leaves the seated talk pose an eating or drinking scene put the player in. The text describes no
    // seated state of the player (only this call), so there is nothing to leave.
    void EndSeatedPose() {}
    void ReleaseAttachments() override;
    // The player's motion object is a PlayerMotion.
    Motion::HumanMotion* CreateMotion() override;

    // Class questions and simple answers.
    int32_t IsProtagonist() const override { return 1; }
    int32_t GetMapIconKind() const override { return 1; }
    // Roles 2, 4 and 6 (enemies, named enemies and chasers) are the player's opponents.
    int32_t IsOpponentRole(int32_t r) const override { return r == 2 || r == 4 || r == 6 ? 1 : 0; }
    int32_t CannotDieNow() const override { return 0; }
    int32_t IsDamageSuspended() const override { return 0; }
    int32_t IsInstantKill(int32_t /*hitCount*/) const override { return 0; }
    void AfterDamageStep() override {}
    int32_t HasSkill(int32_t skill) const override;
    // A scripted start of a heat action: the fighter's own start, as a press of the buttons would run it.
    void RequestHeatAction() override { StartHeatAction(); }
    int32_t IsChaseDashAllowed() const { return IsChasing(); }

    // Movesets and protagonist tables.
    int32_t GetIdleMoveset(int32_t n) const override;
    int32_t GetMovesetForHeld(int32_t kind) const;
    int32_t GetEntryComboTable(int32_t argument) const override;
    int32_t GetEventMotionDefault() override;
    void RestoreMoveset() override { moveset = GetIdleMoveset(2); }
    // The fists' moveset of the protagonist being played.
    void ResetMoveset() override;
    int32_t UseHurtMoveset() override;
    void ChooseProtagonistMoveset();
    // The moveset chosen again for the battle that takes over, and applied to the motion when it changed.
    void RefreshBattleState() override;
    void ApplyProtagonistModel();
    void ApplyEquipment(int32_t item, int32_t on) override;
    int32_t GetProtagonistIndex() const;
    // The protagonist's record changed its level and limits.
    void FlagStatusChanged() { statusChangeFlags |= kPlayerStatusChanged; }

    // Heat and the status meter.
    float GetHeat() const override;
    float GetMaxHeat() const override;
    int32_t AddHeat(int32_t n) override;
    using Fighter::CanChangeHeat;
    int32_t CanChangeHeat(int32_t n, float margin) const override;
    int32_t GetHeatStock() const override;
    void SetHeatStock(int32_t n) override;
    int32_t CanUseHeatStock() const override;
    int32_t TestStateBit3() const override { return (stateFlags >> 3) & 1; }
    int32_t IsInHeatMode() const override { return (stateFlags >> 24) & 1; }
    int32_t OnDealtDamage(int32_t amount, int32_t type, int32_t victimSlot, float heatFactor) override;
    void CountFrameEvent() override { ++frameEventCount; }
    int32_t GetFrameEventCount() const override { return frameEventCount; }
    float GetOdometer() const override;
    void RegenerateHealth() override;
    void BeginFrame() override;
    // The parts of the health step, run in this order by RegenerateHealth.
    void UpdateMeter();
    void UpdateHeat();
    void UpdateHeatMode();
    void UpdateOdometer();
    // The aura kind of the protagonist's heat aura: 0, 2, 3 for protagonists 0-2, else 4.
    int32_t GetHeatAuraKind() const;

    // Battle styles and lock-on.
    void DropHeldObjects() override;
    int32_t GetBattleStyleIndex() const override { return battleStyleIndex; }
    void HandleStyleInput() override;
    int32_t CanBeGrabbed() const override;
    void RequestLockOn(int32_t slot, int32_t force) override;
    // The stop motion after a run or dash by the side the player last went down to (the kind-7 row for a
    // down of kind 7); 0 for other sides.
    int32_t GetRecoveryMotion() override;
    // The player answers sight questions from the manager's line-of-sight pass of this frame instead of
    // casting a ray of its own (the flag does not matter to it).
    bool HasLineOfSightToSlot(int32_t slot, int32_t flag) override;
    bool HasLineOfSightTo(Fighter* other, int32_t flag) override;
    bool IsSlotInSight(int32_t slot) const;
    int32_t CanBeTargeted() const;
    int32_t IsValidLockOnTarget(int32_t slot) const;
    void UpdateLockOn();
    int32_t GetLockOnTarget() const { return lockOnTarget; }

    // Combat overrides.
    int32_t IsSpawnFlag6() const override;
    void HideAura() override;
    void OnSecondWind() override;
    void StartBattleEffect() override;
    void PlayFootstep(uint32_t contactAttributes) override;
    int32_t ShouldRetire() override;
    int32_t GetRecoveryMotionKey() const;
    int32_t IsImmortalNow() const override;
    int32_t IsBlockingHit() const override;
    int32_t FilterDamage(int32_t damage, uint32_t properties) override;
    int32_t HasSkill9() const override { return HasSkill(9) && !HoldsAnything() ? 1 : 0; }
    int32_t ChooseGetUpDirection() override;
    int32_t CanGuard(int32_t any) const override;
    // The fighter's grab kind for a target, remapped by protagonist.
    int32_t ChooseGrabKind(int32_t target) override { return RemapGrabKind(Fighter::ChooseGrabKind(target)); }
    int32_t RemapGrabKind(int32_t baseKind) const;
    void OnKnockOut() override;
    void OnBattleEventFlags() override;
    void OnMotionTutorial(int32_t motion);
    // A touch (a hit of kind 5 without power) at a point; not while already reacting to a hit. The plain
    // form touches at the player's position.
    void QueueTouchHitAt(const float point[4]);
    void QueueTouchHit() override;
    int32_t IsOffHandReady() const override;
    int32_t CanStartHeatAction() override;
    static constexpr int32_t kPlayerTimeGroup = 1;
    float GetTimeScale() const override;
    // Weapon contact wears the object of one hand (5 tenths with ability 3, else 10).
    void WearHeldObjects(int32_t handMask) override;
    void UpdateHeldWeaponAttack() override;
    // The player's parts of entering and leaving chase mode: the heat-action entries, the chase stamina,
    // the hands and the moveset.
    void EnterChaseMode(uint32_t pathId, bool pursuer) override;
    void LeaveChaseMode() override;
    // Hands the current moveset to the motion (its action set and neutral motions).
    void ApplyMoveset();
    // On the chase project's graph the player owns a chase control: it keeps the route and the goal that
    // the guide and the chase read (the pad steers the player).
    IChaserControl* GetChaseControl() override { return chaseControl; }
    IChaserControl* chaseControl = nullptr;  // owned
    void ScriptedEnter() override;
    // In a mission battle the scripted state lets go of every held object but the kept kind.
    void ScriptedUpdate() override;
    // With the parry skill the guard starts, loops and ends on the parry keys (phase 6 its counter).
    int32_t GetGuardMotion(int32_t type) override;
    // A scene start: the player takes the talk stance once (not in a street fight's own talk).
    void RequestNeutralMode4(int32_t on) override;
    // Plays a talk emotion on the human's talk-emotion module (nothing without one).
    void PlayTalkEmotion(int32_t emotion, int32_t a, int32_t b, int32_t c);

    // Effects.
    void StartOverlayEffect() override;
    void KeepOverlayEffect() override { stateFlags |= 1u << 8; }
    void SetOverlayEffect(int32_t on);
    void StartTimedEffect(int32_t n);
    void KeepTimedEffect(int32_t n) override;
    void SetTimedEffect(int32_t n, int32_t on);
    void RequestAura(int32_t kind) override {
        playerEffectFlags |= kPlayerFxAuraRequested;
        auraKind = uint32_t(kind);
    }
    void ShowTimedEffects(int32_t on);
    void ReleaseAllPlayerEffects();
    void ClearPlayerEffects();
    void UpdatePlayerEffects();
    void UpdateRipples();
    void UpdatePadFeedback();

    // Tutorial events.
    void ReportTutorialEvent(int32_t event) override;
    void UpdateTutorial();
    int32_t IsTutorialEventSet(int32_t event) const {
        return event >= 0 && event < 64 && (tutorialEventMask >> (63 - event)) & 1 ? 1 : 0;
    }

    // Held objects (the held-object record's kinds; 0 empty hand), filled from the hands record whenever what
    // is held changes. No description says which object field is the grip state, so it stays 0 unless set.
    struct HeldView {
        int32_t kind = 0;        // 0: nothing in that hand
        int32_t paramKind = 0;   // the object's parameter kind
        int32_t subKind = 0;
        int32_t gripState = 0;
        uint32_t stateWord = 0;
    };
    HeldView held[2];
    bool HoldsAnything() const { return held[0].kind != 0 || held[1].kind != 0; }
    const HeldView* HeldObject() const { return held[0].kind != 0 ? &held[0] : (held[1].kind != 0 ? &held[1] : nullptr); }

    // Fields, in declared order.
    uint8_t lockOnTarget = kNoSlot;
    uint8_t pendingLockOn = kNoSlot;
    uint8_t lockOnHoldFrames = 0;
    uint32_t hitVictimMask = 0;
    uint64_t tutorialEventMask = 0;
    uint8_t tutorialFrameCount = 0;
    uint8_t frameEventCount = 0;
    float heatGainWeighted = 0.0f;
    float ripplePoints[kPlayerRippleBones][4] = {};
    uint16_t lastMeter = 0;
    uint16_t meterTimer = 0;
    uint8_t battleStyleIndex = 0;
    uint16_t styleSwitchCooldown = 0;
    uint32_t playerEffectFlags = 0;  // the player's own effect bits (kPlayerFx...)
    uint32_t statusChangeFlags = 0;  // kPlayerStatusChanged
    PtcLink limbEffects[kPlayerLimbEffects];
    PtcLink overlayEffect;
    PtcLink auraEffects[kPlayerAuraEffects];
    float auraFade = 0.0f;
    uint32_t auraKind = 0;
    PtcLink timedEffects[kPlayerTimedEffects];
    int32_t timedEffectFrames[kPlayerTimedEffects] = {};
    int32_t effectEventId = 0;
    int32_t effectEventStop = 0;
    int32_t entryComboTable = 0;  // the combo table installed at set-up

    // ---- what the street chips ask of the player (fighter_wanderer_services.cpp) ----
    // Free: in neutral (state 0) and not locked there by the state machine; a companion may take his hand.
    bool IsInFreeState() const;
    // The body met a wall that the player faces in this frame (the facing-wall history's newest bit).
    bool HasObstacleAhead() const;
    // ---- end of the street chips' services ----
    uint32_t previousBattleStyle = 0;  // the style word before DropHeldObjects made the weapon style current
    int32_t arenaStyleIndicator = -1;
    int32_t lockOnGaugeSlot = -1;  // the slot whose gauge the HUD shows, -1 none
    int32_t battleHudItemShown = 1;  // the battle HUD's item flag

private:
    int32_t ValidTargetOf(uint32_t mask, bool nearest) const;
    void SpawnAuraEffects();
    void ReleaseAuraEffects();
    void ReleaseTimedEffect(int32_t n);
    void FollowBone(CPtcInstance* instance, int32_t bone, int32_t turn, const float* offset) const;
    bool TutorialPageCondition(int32_t page);
};

// Every player fighter is built as a Hodan; it answers every operation as the Player does.
class Hodan final : public Player {
public:
    using Player::Player;
};

// Resets the skill state and marks every skill of every skill flag group learnt.
void UnlockAllSkills();
