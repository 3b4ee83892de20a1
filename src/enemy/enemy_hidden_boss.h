// The hidden boss: three single forms (kind 70 the counter fighter, 71 the rage fighter, 72 the armed
// fighter) and the combined form (kind 73) that switches between them and revives once.
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace enemy_hidden {

constexpr int32_t kPhase = 0;       // S0
constexpr int32_t kCounterCount = 1; // S1 (form 70)
constexpr int32_t kCombo = 2;       // S2 (form 70)
constexpr int32_t kLastHp = 3;      // S3 (form 71)
constexpr int32_t kForm = 7;        // S7 (kind 73)
constexpr int32_t kSweepStarted = 10; // S10 (kind 73)
constexpr int32_t kBuffLock = 0;    // T0 (form 71)
constexpr int32_t kGuardLock = 6;   // T6 (form 72)
constexpr int32_t kSweepLock = 8;   // T8 (kind 73)
constexpr int32_t kSwitchLock = 9;  // T9 (kind 73)

void RegisterHiddenBossInstallers(EnemyInstallFn* table);
void InstallHidden70(EnemyControl& c);
void InstallHidden71(EnemyControl& c);
void InstallHidden72(EnemyControl& c);
void InstallHidden73(EnemyControl& c);
int32_t ThinkHidden(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t ThinkForm70(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t ThinkForm71(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t ThinkForm72(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t ThinkKind73(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);

int32_t HookHiddenStep(EnemyControl& c, const EnemySituation& s);    // posture 2
int32_t HookHiddenAttack(EnemyControl& c, const EnemySituation& s);  // posture 3
int32_t HookHiddenDown(EnemyControl& c, const EnemySituation& s);    // posture 8

// World weapons the boss asks for: spawned by the weapons lying in the world and put into its hands; each
// request is also logged.
struct HiddenWeaponRequest {
    const Fighter* fighter;
    char model[16];
    bool visible;
};
const HiddenWeaponRequest* GetHiddenWeaponRequests(int32_t* count);
void ClearHiddenWeaponRequests();

}  // namespace enemy_hidden

namespace enemy_hidden {

// The sweep strike of the hidden boss's special action is the control's (EnemyControl::StartSweepStrike and
// EnemyControl::StepSweepStrike); these are the work values it keeps.
constexpr int32_t kSweepAngle = 4;  // S4
constexpr int32_t kSweepSteps = 5;  // S5

}  // namespace enemy_hidden
