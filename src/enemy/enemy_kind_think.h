// The per-kind think routines of the orbiting kinds (16, 23-26, 14, 177, 80) and of the kinds built on the
// charge frame, the special routines (74, 29, 76/77, 37) and the staged fights (38, 40, 43, 45): installers,
// think routines and event handlers, and the function that stores their installers into the installer table.
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace ekinds {

// Stores the installers of every kind below into the 178-entry installer table.
void RegisterEkindsInstallers(EnemyInstallFn* table);

// ---- Orbit ----
void InstallKind16(EnemyControl& c);
int32_t ThinkKind16(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
int32_t HandleKind16Class6(EnemyControl& c, const EnemySituation& s);
void InstallKind14(EnemyControl& c);
int32_t ThinkKind14(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind177(EnemyControl& c);
int32_t ThinkKind177(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind80(EnemyControl& c);
int32_t ThinkKind80(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
int32_t HandleKind80Class3(EnemyControl& c, const EnemySituation& s);
// The orbit's stick direction for side `side` (+1 / -1) with the target at `s`.
int32_t OrbitDirection(const EnemyControl& c, const EnemySituation& s, int32_t side);

// ---- Special routines ----
void InstallKind74(EnemyControl& c);
int32_t ThinkKind74(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind29(EnemyControl& c);
int32_t ThinkKind29(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
// The sweep's offset angle from a 15-bit draw: trunc(draw x 3.0518509e-5 x 2^32) in f32, low 16 bits.
int32_t SniperSweepOffsetAngle(uint32_t draw);
void InstallKind76(EnemyControl& c);
void InstallKind77(EnemyControl& c);
int32_t ThinkKind76(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
int32_t HandleKind76Class1(EnemyControl& c, const EnemySituation& s);
int32_t HandleKind76Class4(EnemyControl& c, const EnemySituation& s);
void InstallKind37(EnemyControl& c);
int32_t ThinkKind37(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
int32_t HandleKind37Class3(EnemyControl& c, const EnemySituation& s);

// ---- Staged fights ----
void InstallKind38(EnemyControl& c);
int32_t ThinkKind38(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind40(EnemyControl& c);
int32_t ThinkKind40(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind43(EnemyControl& c);
int32_t ThinkKind43(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind45(EnemyControl& c);
int32_t ThinkKind45(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);

}  // namespace ekinds
