// The street fighters: gang members, brawlers, boxers, kick boxers, karate fighters, weapon carriers and a
// gunman (kinds 6-13, 17-20, 22, 28, 31, 81, 121, 128, 129). Short routines over the shared default, with most
// of the character in their installers.
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace enemy_street {

// Scratch and timers of these routines.
constexpr int32_t kListIndex = 0;   // S0 of kinds 7, 8, 9, 81: the weighted-list table index
constexpr int32_t kCharging = 0;    // S0 of kind 20: 1 while charging
constexpr int32_t kGunAnswers = 0;  // S0 of kind 18: step answers given

// The shared weighted-list table the street kinds index by number; null for an index it has no list for.
const EnemyWeightedEntry* GetStreetList(int32_t index);

void RegisterStreetFighterInstallers(EnemyInstallFn* table);
void InstallStreetFighter(EnemyControl& c);
int32_t ThinkStreetFighter(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
// Hooks: posture 3 of kind 28 (turn toward the lock-on target) and 121 (blocks while attacking), posture 8 of
// kinds 128 and 129 (the heat-action press from the ground).
int32_t HookStreetTurn(EnemyControl& c, const EnemySituation& s);
int32_t HookStreetBlock(EnemyControl& c, const EnemySituation& s);
int32_t HookStreetDown(EnemyControl& c, const EnemySituation& s);

}  // namespace enemy_street
