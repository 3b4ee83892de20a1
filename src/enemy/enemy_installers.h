// The installer table: one installer per fighter kind (0..177), run by EnemyControl::InstallByKind when an
// enemy's control is built. The table is filled once, family by family; a kind no family claims runs the
// shared default installer (EnemyControl::InstallDefault).
//
// To add a family of kinds: write its installers, think routines and hooks (signatures EnemyInstallFn,
// EnemyThinkFn, EnemyPostureHook of enemy_control.h) in files of its own and store its installers into the
// table from its Register function.
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

// The installer of a fighter kind (the default installer for a kind of 178 or more).
EnemyInstallFn GetEnemyInstaller(int32_t kind);

// The families. Each stores the installers of its kinds into `table` (178 entries).
// The brawler template kinds (training and arena fighters, most gang bosses, two story kinds).
void RegisterBrawlerInstallers(EnemyInstallFn* table);
// Kinds 132 (arena template F with its own hold hook) and 139 (brawler with an attack hook).
void RegisterKind132And139Installers(EnemyInstallFn* table);
// The other per-kind routines: gang bosses and training masters, duels, street fighters, arena fighters,
// hidden bosses, protagonist rivals, story bosses, the companion hunter and the mirror fighter.
void RegisterKindRoutineInstallers(EnemyInstallFn* table);
// The kinds built on the shared profiles and the weapon think (4, 5, 175, 176 and the profile kinds).
void RegisterProfileInstallers(EnemyInstallFn* table);
