// The installers, think routine and hooks of kinds 132 and 139.
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace enemy_kinds_132_139 {

void InstallKind132(EnemyControl& c);
int32_t ThinkKind132(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t HoldHookKind132(EnemyControl& c, const EnemySituation& s);
void InstallKind139(EnemyControl& c);
int32_t AttackHookKind139(EnemyControl& c, const EnemySituation& s);

}  // namespace enemy_kinds_132_139
