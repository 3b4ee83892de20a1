// The arena fighters that share the seven arena templates: each kind's installer writes the template's words
// (style, flag, stance, and for template E two more) and runs the shared installer; a few add posture hooks.
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace enemy_arena {

constexpr int32_t kArenaWordA = 10;  // template E's words in the scratch area
constexpr int32_t kArenaWordB = 11;
constexpr int32_t kFinisherLock = 8; // T8: the heat-action press of the hold hooks

void RegisterArenaInstallers(EnemyInstallFn* table);
void InstallArenaKind(EnemyControl& c);
// Hold hooks (posture 4) of kinds 106, 107, 150 and of kind 89; the down hook (posture 8) of kind 127.
int32_t HookArenaHoldFinisher(EnemyControl& c, const EnemySituation& s);
int32_t HookArenaHold89(EnemyControl& c, const EnemySituation& s);
int32_t HookArenaDown127(EnemyControl& c, const EnemySituation& s);

}  // namespace enemy_arena
