// Helpers the orbit, special and staged think routines share: chance rolls and cooldowns, the periodic chance,
// wall probes and the step and sway pickers, the target tests, the heat-action queries, the installer settings
// (distances, grab values, motion styles) and the choice lists these kinds name by number.
//
// Naming: "work n" is EnemyControl::kindScratch[n], "timer n" is kindTimers[n] (-1 = stopped), the near / far
// / defense / sway cooldowns are attackCooldown / grabCooldown / defenseCooldown / swayCooldown, the pause
// timer is urgeTimer, short timer 1 is urgeRepeat and short timer 2 is waitTimer, the kind value is kindState,
// the far / mid / near distances are attackRange / engageRange / closeRange.
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"
#include "src/enemy/enemy_profile_steps.h"

namespace ekinds {

constexpr uint32_t kNone = kEnemySequenceNone;

// Behaviour flags these routines test.
constexpr uint32_t kKeepDistances = 0x4;

inline bool Has(const EnemySituation& s, uint32_t rangeBit) { return (s.rangeFlags & rangeBit) != 0; }
inline bool Stopped(const EnemyControl& c, int32_t timer) { return c.kindTimers[timer] < 0; }
inline int32_t S16(int32_t angle) { return int16_t(uint16_t(uint32_t(angle) & 0xFFFF)); }
inline int32_t Abs16(int32_t angle) {
    const int32_t a = S16(angle);
    return a < 0 ? -a : a;
}

// ---- Rolls ----
// low + (high - low) x (100 - chance) / 100; the chance is taken as 0..100 (a larger one would make the
// result fall below low and wrap the 16-bit cooldowns it is stored in).
int32_t Lerp100(int32_t chance, int32_t low, int32_t high);
// A draw of random A modulo 100 below the chance.
bool Roll(EnemyControl& c, int32_t chance);
// random A mod `divisor` < chance; a divisor of 0 or less never divides (the roll fails).
bool RollMod(EnemyControl& c, uint32_t divisor, int32_t chance);
// The near cooldown set from the control's near chance and the boss factor.
void SetNearCooldown(EnemyControl& c);
void SetFarCooldown(EnemyControl& c);
void SetSwayCooldown(EnemyControl& c);
// The periodic chance of slot 0 or 1: quiet for 2 x delay - 1 calls, then 1 in 2b, 2b - 1, ... until it
// fires; fires on every call after that until the slot is cleared. A divisor of 0 counts as 1.
bool PeriodicChance(EnemyControl& c, int32_t delay, int32_t divisor, int32_t slot);
void ClearChanceSlot(EnemyControl& c, int32_t slot);

// ---- Queue ----
// Drops the running sequence and the queue.
inline void ClearSequence(EnemyControl& c) { c.ClearQueue(); }
// Pushes a weighted pick of `list` (the installed list when null); answers the id.
uint32_t PushChoice(EnemyControl& c, const EnemyWeightedEntry* list = nullptr);

// ---- Wall probes and pickers ----
// Direction bits: bit n = the point one unit n quarter turns from the facing is free (0 ahead, 2 back).
uint32_t ProbeWalls(const EnemyControl& c, uint32_t mask);
// 0-3: a free direction drawn with the shared 15-bit generator; 4 when none is free.
int32_t PickFreeDirection(uint32_t bits);
uint32_t PickSidestep(EnemyControl& c);
uint32_t PickGuardWalk(EnemyControl& c);
uint32_t PickSwayAny(EnemyControl& c);
uint32_t PickSwayAway(EnemyControl& c, const EnemySituation& s, int32_t side);

// ---- Target tests ----
// The target is attacking (its attack chain runs or its combo window is open).
bool IsTargetActive(const EnemySituation& s);
bool IsTargetFacing(const EnemySituation& s);
bool IsThreatened(const EnemySituation& s);
inline bool IsWithinReach(const EnemySituation& s) { return s.target != nullptr && s.distanceSq < 6.25f; }
bool IsSelfSubState3(const EnemyControl& c, const EnemySituation& s);
inline bool IsDownClass(int32_t eventClass) { return eventClass == 8 || eventClass == 9 || eventClass == 11; }

// ---- Heat actions ----
bool HasPendingHAct(const EnemyControl& c);
bool HasPendingHActNumbered(const EnemyControl& c, int32_t archive);
int32_t GetHActArchiveNo(const EnemyControl& c);
// The enemy's heat-action limitter: empties it and turns the restriction on, then enters the archive numbers.
void RestrictHActs(const EnemyControl& c, const int32_t* archives, int32_t count);
inline void RestrictHAct(const EnemyControl& c, int32_t archive) { RestrictHActs(c, &archive, 1); }
inline void ClearHActRestriction(const EnemyControl& c) { RestrictHActs(c, nullptr, 0); }

// ---- Installer settings ----
// far / mid / near distances unless behaviour flag 0x4 keeps them.
void SetDistances(EnemyControl& c, float far, float mid, float near);
// Grab hold frames and escape presses (easy / otherwise).
void SetGrab(EnemyControl& c, int32_t hold, int32_t easyPresses, int32_t presses);
void SetEscapePresses(EnemyControl& c, int32_t easyPresses, int32_t presses);
void SetMotionStyle(EnemyControl& c, int32_t index, int32_t style);
void SetAbility63(EnemyControl& c);
// Think mask: the routine runs (true) or is skipped in event class `cls`.
void ThinkInClass(EnemyControl& c, int32_t cls, bool runs);
// Health x 100 / max health, integer (100 for a fighter without a status record).
int32_t HealthA(const EnemyControl& c);
// The pause step: pause timer 120, and short timer 1 = 0 when `clearShort`.
void Pause120(EnemyControl& c, bool clearShort);

// A near roll with the situation's near chance.
inline bool NearRoll(EnemyControl& c, const EnemySituation& s) { return Roll(c, s.chanceNear); }
inline bool FarRoll(EnemyControl& c, const EnemySituation& s) { return Roll(c, s.chanceFar); }
// The stick: magnitude and direction (relative 16-bit angle).
inline void Stick(FighterInputRecord& in, float magnitude, int32_t direction) {
    in.stickMagnitude = magnitude;
    in.stickAngle = uint16_t(uint32_t(direction) & 0xFFFF);
}
inline void Hold(FighterInputRecord& in, uint16_t bit) { in.held = uint16_t(in.held | bit); }

// ---- The fighter motion's operations the routines use (each does nothing without a motion) ----
// Set-facing: the fighter and its motion take the 16-bit heading.
void SetMotionFacing(Fighter& f, int32_t angle);
// The playback rate of the current motion (1.0 normal); the motion puts it back after each frame, so a
// routine that wants another rate sets it every frame.
void SetMotionPlayRate(Fighter& f, float rate);
// The motion collision's query mask.
void SetMotionCollisionMask(Fighter& f, uint32_t mask);
// Plays a motion as a blended layer over the current one (weight 0..1).
void PlayMotionBlendLayer(Fighter& f, int32_t motion, float weight);
// The two yaw limits (radians) of the motion's look solver, the head's.
void SetMotionLookLimits(Fighter& f, float minimum, float maximum);

// ---- Fighter services the routines use that the fighter has no code for yet ----
// The fighter describes none of these (the tuning words, the action request), so each fighter's answers and requests are kept in a fixed side table (64 fighters) that the
// routines (or a test) write and read.
struct KindFighterExtras {
    const Fighter* fighter = nullptr;
    int32_t tuningA = 0;        // Fighter::SetTuningA
    int32_t tuningB = 0;        // Fighter::SetTuningB
    int32_t idleTurn = 0;       // the idle-turn query's answer (the fighter's turning on the spot answers too)
    int32_t actionRequest = -1; // Fighter::SetAction: the fighter action asked for
};
KindFighterExtras& Extras(const Fighter& f);
void ResetKindFighterExtras();

// The current battle's record as the enemy routines read and write it: the enemy count byte, the 32-bit mask
// of the battle's fighters, the limit and counter bytes the weapon pick-up weighs, and the role count. The
// fighter manager describes no such record (who fills it, when it is cleared), so this one record is kept
// here; the routines and tests write it. A limit nobody has set leaves the pick-up open.
struct KindBattleRecord {
    uint8_t enemyCount = 0;
    uint32_t mask = 0;
    int32_t roleCount = 0;
    uint8_t limit = 0xFF;
    uint8_t counter = 0;
};
KindBattleRecord& GetKindBattleRecord();

// ---- Anchor and steering (the control's own) ----
void SetAnchorPoint(EnemyControl& c, const float point[3]);
void SetAnchorToFighter(EnemyControl& c, Fighter& f);
int32_t Steer(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in, int32_t approach, float keepDistance,
              int32_t mode);

// The fighter queries: through the control's neighbour view when it answers them, else the side table below.
int32_t FighterSubState(const Fighter& f);
// 1 while the fighter is held by another (the partner of a pair action), unless the view answers.
int32_t FighterHoldSubState(const Fighter& f);
bool FighterIdleTurning(const Fighter& f);
bool TargetGrabTest(const Fighter& target, const Fighter& by);

// ---- Choice lists ----
// The weighted list of a number in the kinds' table of lists (the default list 0 for a number outside it).
const EnemyWeightedEntry* ChoiceList(int32_t index);
void SetChoiceList(EnemyControl& c, int32_t index);
// The number of the installed list (-1 when it is not one of these lists).
int32_t ChoiceListIndex(const EnemyControl& c);

// Whether the segment from `from` to `to` hits the collision world with `mask`. The world's line query
// answers; tests (and a headless run) may put a query of their own in its place (null restores the world's).
using KindSegmentQuery = bool (*)(const float from[3], const float to[3], uint32_t mask);
void SetKindSegmentQuery(KindSegmentQuery query);
bool KindSegmentBlocked(const float from[3], const float to[3], uint32_t mask);

// The current stage id (-1 without a stage action).
int32_t CurrentStageId();

}  // namespace ekinds
