// The rival pair: kinds 49 and 51 (and 83, 85, the same fighters in non-hostile encounters) fight as a pair,
// watch each other and run a phase machine driven by the enemy manager's battle frames.
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace enemy_rival {

constexpr int32_t kPhase = 0;        // S0
constexpr int32_t kSavedNear = 2;    // S2..S5: the installed chances
constexpr int32_t kSavedFar = 3;
constexpr int32_t kSavedDefense = 4;
constexpr int32_t kSavedSway = 5;
constexpr int32_t kFinisher = 6;     // S6: kind 51's partner-finishing heat action (1 offered, 2 played)
constexpr int32_t kLastHeat = 7;     // S7: the heat action last played (-1 waiting for one)
constexpr int32_t kHeatReady = 8;    // S8
constexpr int32_t kFramesReset = 10; // S10: kind 49 has restarted the battle frames

void RegisterRivalInstallers(EnemyInstallFn* table);
// Kind 48 and its encounter form 82.
void InstallRival48(EnemyControl& c);
int32_t ThinkRival48(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
void InstallRival(EnemyControl& c);
int32_t ThinkRivalPair(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t HookRivalHeat(EnemyControl& c, const EnemySituation& s);
int32_t HookRival51Attack(EnemyControl& c, const EnemySituation& s);
int32_t HookRival51Hold(EnemyControl& c, const EnemySituation& s);
// The battle frame counter the pair's phases read (0 without an enemy manager).
int32_t GetRivalBattleFrames();

}  // namespace enemy_rival
