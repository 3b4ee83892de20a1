// Story bosses with routines of their own: kind 39 (a phase cycle driven by the health lost, charges, a heat
// press and a hard variant).
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace enemy_story {

// Scratch words of kind 39.
constexpr int32_t kPhase = 0;      // S0
constexpr int32_t kSavedNear = 2;  // S2, S3, S4: installed near, defense, sway
constexpr int32_t kSavedDefense = 3;
constexpr int32_t kSavedSway = 4;
constexpr int32_t kDropBase = 5;   // S5: the HP percentage the next charge drop is measured from
constexpr int32_t kDropTaken = 6;  // S6
constexpr int32_t kCharges = 7;    // S7
constexpr int32_t kStance = 8;     // S8: stance frames
constexpr int32_t kHeatFlag = 9;   // S9
constexpr int32_t kLowDone = 10;   // S10: the 25 % heat flag is spent for phase 5
constexpr int32_t kHard = 11;      // S11: the hard variant
// The story flag the boss sets while it is weakened.
constexpr int32_t kStoryFlag39 = 628;

// Kind 44: scratch words (S2..S4 the installed near, defense and sway, as kind 39).
constexpr int32_t kFinalOffered44 = 7;  // S7: the final heat action (6370) is offered
constexpr int32_t kFinalPlayed44 = 6;   // S6
constexpr int32_t kMidOffered44 = 9;    // S9: the middle heat action (6320) is offered
constexpr int32_t kMidPlayed44 = 8;     // S8
constexpr int32_t kStoryFlag44 = 628;

// Kind 42: S2..S5 the installed near, far, defense and sway; S6 the HP percentage of the phase start, S7 the
// drop that ends the calm phase, S8 the attack count of a power phase, S9 / S10 its heat action.
constexpr int32_t kSavedFar42 = 3;
constexpr int32_t kSavedDefense42 = 4;
constexpr int32_t kSavedSway42 = 5;
constexpr int32_t kPhaseBase42 = 6;
constexpr int32_t kPhaseDrop42 = 7;
constexpr int32_t kAttacks42 = 8;
constexpr int32_t kHeatPlayed42 = 9;
constexpr int32_t kHeatOffered42 = 10;
void InstallKind42(EnemyControl& c);
int32_t ThinkKind42(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t HookKind42Hold(EnemyControl& c, const EnemySituation& s);
int32_t HookKind42Hit(EnemyControl& c, const EnemySituation& s);
int32_t HookKind42Down(EnemyControl& c, const EnemySituation& s);
int32_t HookKind42Held(EnemyControl& c, const EnemySituation& s);
int32_t HookKind42Heat(EnemyControl& c, const EnemySituation& s);

// Kind 41: S2..S4 the installed near, defense and sway; S5 / S6 the phase start and its drop; S7 the heavy
// charge; S8 the guard stands so far; S9 the flag its hooks set; S10 / S11 its heat action; S12 stance frames.
constexpr int32_t kGuards41 = 8;
constexpr int32_t kHookFlag41 = 9;
constexpr int32_t kHeatPhase41 = 11;
void InstallKind41(EnemyControl& c);
int32_t ThinkKind41(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t HookKind41Attack(EnemyControl& c, const EnemySituation& s);
int32_t HookKind41Grabbed(EnemyControl& c, const EnemySituation& s);
int32_t HookKind41Guard(EnemyControl& c, const EnemySituation& s);
int32_t HookKind41Heat(EnemyControl& c, const EnemySituation& s);

void RegisterStoryBossInstallers(EnemyInstallFn* table);
void InstallKind44(EnemyControl& c);
int32_t ThinkKind44(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t HookKind44Hit(EnemyControl& c, const EnemySituation& s);
int32_t HookKind44Heat(EnemyControl& c, const EnemySituation& s);
void InstallKind39(EnemyControl& c);
int32_t ThinkKind39(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t HookKind39Heat(EnemyControl& c, const EnemySituation& s);

}  // namespace enemy_story
