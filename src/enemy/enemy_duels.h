// The duel opponents (kinds 153-157, 159, 160, 35, 50 and 84): one-to-one routines built around waitTimer
// picks, a one-time boost of their installed chances, a counter inside 1.8 and timed step-dodges.
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace enemy_duel {

constexpr int32_t kPhase = 0;        // S0: phase (the boost has run once S0 is 1)
constexpr int32_t kSavedNear = 2;    // S2..S5: the installed chances
constexpr int32_t kSavedFar = 3;
constexpr int32_t kSavedDefense = 4;
constexpr int32_t kSavedSway = 5;
// Kind 160 keeps near in S2, defense in S3 and sway in S4.
constexpr int32_t k160SavedDefense = 3;
constexpr int32_t k160SavedSway = 4;

void RegisterDuelInstallers(EnemyInstallFn* table);
void InstallDuel(EnemyControl& c);
int32_t ThinkDuel(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t ThinkDuel160(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
// The IF7 duel opponents (kinds 152 and 161).
void InstallDuelIF7(EnemyControl& c);
int32_t ThinkDuel152(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t ThinkDuel161(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t HookDuel152DisplayOff(EnemyControl& c, const EnemySituation& s);
int32_t HookDuel161Held(EnemyControl& c, const EnemySituation& s);
// Kind 161 keeps near in S2, defense in S3, sway in S4 and far in S5.
constexpr int32_t k161SavedDefense = 3;
constexpr int32_t k161SavedSway = 4;
constexpr int32_t k161SavedFar = 5;

// The IF7 gunman (kind 158).
void InstallDuel158(EnemyControl& c);
int32_t ThinkDuel158(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
// Hook 3 of kind 158: while it plays its draw motions (5474, 5477) T0 = 120 x (1 + S13).
int32_t HookDuel158Attack(EnemyControl& c, const EnemySituation& s);
constexpr int32_t kPostureByte158 = 13;

// Hook 14 of kind 35: nothing to add in a heat action.
int32_t HookDuelHeat(EnemyControl& c, const EnemySituation& s);

}  // namespace enemy_duel
