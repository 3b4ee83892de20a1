// The per-kind routines of the families that have no code yet, and the shared arena templates.
// Minimal for now: no kind is registered here (those kinds run the default installer) and the arena
// installers and think routines fall back to the default ones.
#include "src/enemy/enemy_installers.h"

void RegisterKindRoutineInstallers(EnemyInstallFn* /*table*/) {}

void EnemyControl::InstallArenaA(EnemyControl& c) { InstallDefault(c); }
void EnemyControl::InstallArenaB(EnemyControl& c) { InstallDefault(c); }
void EnemyControl::InstallArenaC(EnemyControl& c) { InstallDefault(c); }
void EnemyControl::InstallArenaD(EnemyControl& c) { InstallDefault(c); }
void EnemyControl::InstallArenaE(EnemyControl& c) { InstallDefault(c); }
void EnemyControl::InstallArenaF(EnemyControl& c) { InstallDefault(c); }
void EnemyControl::InstallArenaG(EnemyControl& c) { InstallDefault(c); }
int32_t EnemyControl::ThinkArenaA(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaB(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaC(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaD(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaE(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaF(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaG(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
