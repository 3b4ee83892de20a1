// What the fighting states keep of a fighter: the fighting view of its motion and the hit bookkeeping, the
// attack's combo table and charge, the hit reaction, down, get-up and stun values, the neutral and run
// counters and permissions, and the strike and shot records. Fighter derives from it, so each field is a
// member of the fighter as it always was; the operations that use them are Fighter's.
#pragma once

#include <cstdint>

#include "src/fighter/fighter_motion_view.h"
#include "src/fighter/fighter_records.h"

struct FighterFightRecord {
    // Hits: the fighting view of the motion, the attack parts override, the hit points and the guarded total.
    FighterMotionView fightMotion;
    uint32_t attackOverrideParts = 0;
    float hitContactPoint[4] = {};
    float hitPointWorld[4] = {};
    uint32_t guardedDamageTotal = 0;
    uint8_t hitSide = 0;
    // Attack, combo table and charge.
    int32_t comboTable = 0;
    int32_t chargeMotion = 0;
    float chargeStartSpeed = 1.0f;
    float chargeValue = 0.0f;
    float chargeTarget = 0.0f;
    int32_t chargeFrames = 0;
    uint32_t chargeButton = 0;
    uint8_t chargeFlag = 0;
    uint8_t attackProp32 = 0;
    uint16_t perAttackCounter = 0;
    // Hit reaction, down, get-up and stun.
    uint8_t downKind = 0;
    uint8_t downSide = kNoSlot;
    uint8_t bounceCount = 0;
    uint8_t stunKind = 0;
    uint8_t stunFlag = 0;
    uint8_t hitWasWeaponTouch = 0;
    uint8_t lyingPose = 0;
    uint8_t downFromNeutralRun = 0;
    uint8_t getUpTurnFrames = 0;  // frames left of the side roll's spread turn toward the target
    float attackerPosition[4] = {};
    int32_t attackerMotion = 0;
    float slideSpeed = 0.0f;
    // Neutral and run: the pick-up candidate, the run and dash permissions and the locomotion counters.
    int32_t pickUpCandidate = -1;
    uint8_t noRun = 0;           // the human's no-run bit
    uint8_t stageAreaNoRun = 0;  // the current stage area forbids running (its area flag 0x10)
    uint8_t adventureOverride = 0;
    uint8_t movesetLocked = 0;   // the game's moveset lock
    uint8_t autoRun = 0, dashUnlocked = 1; uint16_t chaseDashValue = 0;  // the human's auto-run bit, the game's dash flag, the chase's dash value (0xFFF: the dash button decides)
    // The layered motion plays over the whole body (the run attack's layer), not the upper body only.
    uint8_t layerMotionFull = 0;
    uint8_t walkCounter = 0, dashCounter = 0, dashHoldCounter = 0, stopKind = 0;
    uint8_t runFrames = 0;
    uint8_t stepLock = 0;
    uint8_t neutralSituation = 0;
    uint32_t secondWinds = 0;
    // Strikes and shots: the last shot impact and the weapon contact.
    float lastShotImpact[4] = {};
    int32_t shotImpacts = 0;
    uint8_t weaponContact = 0;
    uint8_t contactSegment[2] = {};  // the segment of each hand's weapon that made its last contact
};
