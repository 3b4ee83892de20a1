// Kind 79 hunts the protagonist's companion (the fighter of kind 76 or 77) and switches its target to it when it
// comes near; kind 90 reads its target's state and motion and answers move for move in four phases (mirror,
// watch, counter, punish).
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace enemy_mirror {

constexpr int32_t kPhase = 0;    // S0 of kind 90: 0 mirror, 1 watch, 2 counter, 3 punish
constexpr int32_t kVariant = 1;  // S1 of kind 90
constexpr int32_t kCompanionLock = 6;  // T6 of kind 79

void RegisterMirrorHunterInstallers(EnemyInstallFn* table);
void InstallKind79(EnemyControl& c);
int32_t ThinkKind79(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
void InstallKind90(EnemyControl& c);
int32_t ThinkKind90(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);

// Kind 90's phase switch and its answer are the control's (EnemyControl::SetMirrorPhase, MirrorAnswer).

// Kind 90's hooks.
int32_t MirrorCooldownRandom(EnemyControl& c, const EnemySituation& s);
int32_t MirrorMatchTiming(EnemyControl& c, const EnemySituation& s);
int32_t MirrorStepAnswer(EnemyControl& c, const EnemySituation& s);
int32_t MirrorResume(EnemyControl& c, const EnemySituation& s);
int32_t MirrorOpenCounter(EnemyControl& c, const EnemySituation& s);
int32_t MirrorHoldGrab(EnemyControl& c, const EnemySituation& s);
// The held hook shared with the hidden boss: break free (173) unless the enemy already faces its target.
int32_t HookHeldTurnOrBreak(EnemyControl& c, const EnemySituation& s);

}  // namespace enemy_mirror
