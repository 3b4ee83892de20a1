// The fighter's core battle record: the flag words, identity and spawn record, status, the hit masks and
// body contact words, input and its history, the state machine's numbers, the attack, damage, grab and
// guard bookkeeping and the saved placement. Fighter derives from it, so each field is a member of the
// fighter as it always was.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/fighter/fighter_records.h"
#include "src/fighter/fighter_spawn_record.h"

struct FighterCoreFields {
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
