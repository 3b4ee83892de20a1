// The fighter's core battle record and its plain readers and writers: the flag words, identity and spawn
// record, status, the hit masks and body contact words, input and its history, the state machine's
// numbers, the attack, damage, grab and guard bookkeeping and the saved placement. Fighter derives from
// it, so each field and reader is a member of the fighter as it always was.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/fighter/fighter_records.h"
#include "src/fighter/fighter_spawn_record.h"

struct FighterCoreFields {
    // Identity.
    int32_t GetSlot() const { return slot; }
    // The slot byte as a signed value (negative: none).
    int32_t GetSlotIndex() const { return int32_t(int8_t(slot)); }
    // While state bit 22 is set, timeline after-images of this fighter do not start.
    int32_t IsAfterImageBlocked() const { return (stateFlags & kStateFlagLeaving) ? 1 : 0; }
    int32_t GetRole() const { return role; }
    int32_t GetFighterKind() const { return kind; }
    int32_t GetEntityNumber() const { return entityNumber; }
    const FighterSpawnRecord& GetSpawnRecord() const { return spawnRecord; }
    int32_t IsNamedEnemy() const { return role == kRoleNamedEnemy ? 1 : 0; }

    // State bits.
    int32_t IsNewThisFrame() const { return (stateFlags & kStateFlagNew) ? 1 : 0; }
    // Bit 31 of the state flag word: a walker that such a fighter touches reacts as to the player's touch.
    int32_t HasFlagBit31() const { return (stateFlags >> 31) & 1; }
    int32_t IsDead() const { return (stateFlags & kStateFlagDead) ? 1 : 0; }
    int32_t IsLeaving() const { return (stateFlags & kStateFlagLeaving) ? 1 : 0; }
    int32_t IsGrabbing() const { return (stateFlags & (kStateFlagGrab18 | kStateFlagGrab19)) || grabValue != 0 ? 1 : 0; }
    int32_t IsBattleFlag27() const { return (battleFlags >> 27) & 1; }
    int32_t IsBattleFlag21() const { return (battleFlags >> 21) & 1; }
    int32_t IsBattleFlag20() const { return (battleFlags >> 20) & 1; }
    int32_t IsControlFlag27() const { return (controlFlags >> 27) & 1; }
    int32_t IsAttribute22() const { return (attributeFlags >> 22) & 1; }
    int32_t IsAttribute22b() const { return IsAttribute22(); }
    int32_t IsAttribute22c() const { return IsAttribute22(); }
    int32_t IsProtectFlag12() const { return (protectFlags >> 12) & 1; }
    int32_t WasHitByWeaponStrike() const { return (damageFlags >> 1) & 1; }
    int32_t IsEffectFlag3() const { return (effectFlags >> 3) & 1; }
    int32_t IsEffectFlag2() const { return (effectFlags >> 2) & 1; }
    int32_t IsChasing() const { return (chaseFlags >> 31) & 1; }
    // The slot of the fighter this one chases (255 none).
    int32_t GetChaseTargetSlot() const { return chaseTarget; }
    int32_t IsInChaseIntro() const { return (chaseFlags >> 29) & 1; }
    void SetChaseIntro(int32_t on) { chaseFlags = on ? chaseFlags | (1u << 29) : chaseFlags & ~(1u << 29); }
    void SetSpawnFlag29(int32_t on) { attributeFlags = on ? attributeFlags | (1u << 29) : attributeFlags & ~(1u << 29); }
    void SetAttackHold(int32_t on) { SetSpawnFlag29(on); }
    void SetStateLock() { stateLocked = 1; }
    void ClearStateLock() { stateLocked = 0; }
    void RequestKill() { stateFlags |= kStateFlagKillRequest; }
    void ClearControlBit27() { controlFlags &= ~(1u << 27); }
    void SetControlBit18() { controlFlags |= 1u << 18; }
    void SetControlBit25(int32_t on) { controlFlags = on ? controlFlags | (1u << 25) : controlFlags & ~(1u << 25); }
    void MarkLedgeFall() { battleFlags |= 1u; }
    void NoteTouch() { touchHistory |= 1u; }

    // Pressed command bit 12; pressed command bit 7, or state 23 with its flag byte set.
    int32_t IsCommand12() const { return (inputRecord.pressed >> 12) & 1; }
    int32_t IsCommand7OrState23() const {
        return (inputRecord.pressed & (1u << 7)) || (state == kStateSpecial && specialFlagByte != 0) ? 1 : 0;
    }

    // Simple values.
    int32_t GetState() const { return state; }
    // The state's sub-byte (the step within the current state).
    int32_t GetSubState() const { return phase; }
    int32_t GetRequestedState() const { return requestedState; }
    int32_t GetPosture() const { return posture; }
    int32_t GetTargetSlot() const { return targetSlot; }
    int32_t GetLockOnSlot() const { return lockOnSlot; }
    int32_t GetLastAttackerSlot() const { return lastAttackerSlot; }
    int32_t GetEventMotion() const { return eventMotion; }
    int32_t GetMoveset() const { return moveset; }
    int32_t GetCounterKind() const { return counterKind; }
    int32_t GetGuardByte() const { return guardByte; }
    int32_t GetCombatByte() const { return combatByte; }
    int32_t GetComboCount() const { return comboCount; }
    int32_t GetTimedGuardHit() const { return timedGuardHit; }
    int32_t WasLastHitWeapon() const { return lastHitWeapon; }
    int32_t GetAirborneFrames() const { return airborneFrames; }
    int32_t GetStepSpeedPercent() const { return stepSpeedPercent; }
    void SetStepSpeedPercent(int32_t v) { stepSpeedPercent = uint16_t(v); }
    int32_t GetStepBlendPercent() const { return stepBlendPercent; }
    void SetStepBlendPercent(int32_t v) { stepBlendPercent = uint16_t(v); }
    void SetTakenScale(float scale) { takenScale = scale; }
    void SetDealtScale(float scale) { dealtScale = scale; }
    void SetWaitLayerMotion(int32_t motion) { waitLayerMotion = motion; }
    int32_t GetWaitLayerMotion() const { return waitLayerMotion; }
    void SetWaitMotion(int32_t motion) { waitMotion = motion; }
    int32_t GetWaitMotion() const { return waitMotion; }
    void IncrementCharge() { if (charge < 60) ++charge; }
    void DecrementCharge() { if (charge > 0) --charge; }
    int32_t GetCharge() const { return charge; }
    int32_t GetChargeMax() const { return 60; }
    float GetLeaveFade() const { return IsLeaving() && leaveCountdown <= 60 ? float(leaveCountdown) / 60.0f : 1.0f; }

    // The status record: health, chase stamina, the status word and the meter.
    int32_t GetHealth() const { return status != nullptr ? status->hp : 0; }
    int32_t GetMaxHealth() const { return status != nullptr ? status->maxHp : 0; }
    int32_t GetChaseStamina() const { return status != nullptr ? status->chaseStamina : 0; }
    int32_t GetMaxChaseStamina() const { return status != nullptr ? status->chaseStaminaMax : 0; }
    uint32_t GetStatusWord() const { return status != nullptr ? status->statusWord : 0; }
    int32_t IsMeterAboveTen() const { return status != nullptr && status->meter > 10 ? 1 : 0; }

    // The record.
    uint32_t stateFlags = kStateFlagNew;
    uint32_t attributeFlags = 0;
    uint32_t battleFlags = 0;
    uint32_t controlFlags = 0;
    uint32_t sceneFlags = 0x80000000u;
    uint32_t attackFlags = 0;
    uint32_t chaseFlags = 0;
    uint32_t abilities[9] = {};
    int32_t entityNumber = -1;
    uint32_t protectFlags = 0;
    FighterSpawnRecord spawnRecord;
    int32_t eventMotion = 0;
    uint8_t slot = 0;
    uint8_t leaveCountdown = 0;
    uint8_t inputWindow = 30;
    char name[32] = {};
    int32_t kind = 0;
    int32_t moveset = 233;
    int32_t role = 0;
    FighterStatusRecord* status = nullptr;
    FighterStatusRecord ownStatus;
    int16_t stepValue = 200;
    uint32_t hitMaskAttack = 0, hitMaskThrow = 0;
    uint64_t hitMaskGrab = 0;
    uint32_t hitMaskWeapon = 0, hitMaskObject = 0;
    uint32_t hitObjects[8] = {};
    uint16_t reactionWord = 0;
    uint8_t bodyPointCount = 0;
    uint32_t activeParts = 0, struckPoints = 0, contactWord = 0;
    uint64_t touchHistory = 0, obstacleHistory = 0, facingWallHistory = 0;
    float slideScale = 1.0f, slideLimit = 1.0f, slideStep = 0.0f;
    int32_t inputMode = 0;
    FighterInputRecord inputRecord;
    FighterInputRecord inputHistory[kInputHistoryEntries];
    float strongStick = 0.0f;
    uint16_t strongAngle = 0;
    uint8_t historyWrite = 0;
    uint8_t historyRead = 0;
    int32_t previousState = kFighterStateNone;
    int32_t state = kFighterStateNone;
    int32_t requestedState = kFighterStateNone;
    int32_t queuedState = kFighterStateNone;
    uint8_t phaseB = 0;
    uint8_t phase = 0;
    uint8_t targetSlot = kNoSlot;
    uint8_t lockOnSlot = kNoSlot;
    uint8_t deferredArgument = 0;
    uint8_t regenTimer = 0;
    int32_t neutralMode = 1;
    int32_t neutralEntryMode = 7;
    uint8_t mode5Byte = 0, mode7Byte = 0;
    int32_t attackMode = 0;
    float cancelFrame = 0.0f;
    uint16_t cancelTurn = 0;
    uint16_t attackHeading = 0;
    int32_t attackHeldKind = 0;
    int32_t conditionTarget = kNoSlot;  // the target a combo entry's conditions chose (kNoSlot: none)
    uint32_t hitThisSwing = 0;
    uint32_t swingObjects[8] = {};
    uint8_t guardTimer = 0;
    uint8_t afterAttackTimer = 0;
    int32_t lastAttackMotion = 0;
    uint8_t chargeDecayPercent = 15;
    uint8_t attackerSlot = kNoSlot;
    uint16_t pendingDamage = 0;
    uint16_t rawDamage = 0;
    uint16_t damageDealt = 0;
    uint16_t damageTotal = 0;
    uint16_t hitCount = 0;
    uint32_t damageFlags = 0;
    uint32_t dealtHitFlags = 0;  // per-frame dealt-type mask: bit (31 - type)
    float takenScale = 1.0f;
    float dealtScale = 1.0f;
    uint8_t untouchableFlag = 0, state5Byte = 0;
    uint8_t counterKind = 0;
    uint16_t stepSpeedPercent = 550, stepBlendPercent = 40;
    uint8_t timedGuardHit = 0;
    int8_t guardByte = 0, combatByte = 0;
    uint8_t thinkFrames = 20;
    int32_t pickUpTarget = -1;
    int32_t pickUpMode = 0;   // how the pick-up in progress was started (6: by touch)
    int32_t pickUpExtra = 0;
    uint8_t comboCount = 0;
    uint8_t counterByte = 0;
    int32_t grabKind = 0, grabPhase = 0, grabValue = 0, grabWord = 0;
    uint8_t grabByte = kNoSlot, grabPartnerSlot = kNoSlot, lastAttackerSlot = kNoSlot;
    uint8_t airborneFrames = 0;
    uint16_t delayedDamage = 0;
    uint8_t damageCooldown = 0, lastHitProperty = 255;
    FighterQueuedHit queuedHit;
    int32_t attackOverrideActive = 0;
    uint16_t attackOverrideWord = 0, attackOverridePower = 0;
    uint16_t frameAttackWord = 0xFFFF, frameReaction = 0xFFFF;
    int32_t posture = 0;
    uint8_t lastHitWeapon = 0;
    int32_t charge = 0;
    int32_t waitLayerMotion = 0, waitMotion = 0;
    // The fighter's own layer overrides (0 none), which layer types 0, 1 and 7 prefer to the moveset's layer:
    // an enemy's moveset hook sets them from its slot (the idle variant, then the second layer variant).
    int32_t idleOverride = 0;
    int32_t secondOverride = 0;
    uint32_t effectFlags = 0;
    uint8_t specialWait = 0;
    uint8_t specialFlagByte = 0;
    uint8_t stateLocked = 0;      // kept apart from the record's flag bit 26 (collision off at creation)
    uint32_t dealtMotion = 0;     // the motion that has dealt damage
    uint16_t chaseTarget = kNoSlot;
    // The pending two-body request (target slot, 255 none) and the release kind of a running one (0 none).
    int32_t pendingGrabKind = 0;
    int32_t pendingGrabPhase = 0;
    uint8_t pendingGrabPartner = kNoSlot;
    int32_t grabReleaseKind = 0;
    // The saved placement.
    EntityVec4 savedPosition;
    int32_t savedHeading = 0;
    uint8_t setupDone = 0;
};
