// The per-kind routine families: each stores the installers of its kinds into the installer table.
#include "src/enemy/enemy_gang_bosses.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_street_fighters.h"

void RegisterKindRoutineInstallers(EnemyInstallFn* table) {
    enemy_street::RegisterStreetFighterInstallers(table);
    enemy_gang::RegisterGangBossInstallers(table);
    enemy_gang::RegisterTrainingMasterInstallers(table);
}

// The shared arena think routines. Minimal for now: the shared routines belong to the control core; they fall
// back to the default routine.
int32_t EnemyControl::ThinkArenaA(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaB(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaC(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaD(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaE(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaF(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaG(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }

void EnemyControl::InstallArenaA(EnemyControl& c) { InstallDefault(c); }
void EnemyControl::InstallArenaB(EnemyControl& c) { InstallDefault(c); }
void EnemyControl::InstallArenaC(EnemyControl& c) { InstallDefault(c); }
void EnemyControl::InstallArenaD(EnemyControl& c) { InstallDefault(c); }
void EnemyControl::InstallArenaE(EnemyControl& c) { InstallDefault(c); }
void EnemyControl::InstallArenaF(EnemyControl& c) { InstallDefault(c); }
void EnemyControl::InstallArenaG(EnemyControl& c) { InstallDefault(c); }
