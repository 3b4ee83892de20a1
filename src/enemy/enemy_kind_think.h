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
// Has the same shape as EnemyControl::ThinkDefault, so it can take that routine's place in
// c.think. The situation is read-only, button presses go out through `in`, and the return value
// reports the outcome.
int32_t ThinkKind16(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
// Matches the posture hooks, where InstallDefaults puts HandleClass6 in slot 6. A hook receives no
// input record, so it has to work through the control, for example by pushing a sequence.
int32_t HandleKind16Class6(EnemyControl& c, const EnemySituation& s);
// InstallByKind has already set reaction masks 0 and 1 for kinds 14 and 16 when their installers
// run, or zeroed them for a boss or friendly fighter. An installer that writes the masks therefore
// has the last word.
void InstallKind14(EnemyControl& c);
int32_t ThinkKind14(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
// Kind 177 is the last row of the 178-entry table; a higher number would need a larger table.
void InstallKind177(EnemyControl& c);
int32_t ThinkKind177(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind80(EnemyControl& c);
int32_t ThinkKind80(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
// Slot 3 starts with the default HandleClass3. Storing another hook there replaces it entirely, so
// any default behaviour still wanted has to be called from the new one.
int32_t HandleKind80Class3(EnemyControl& c, const EnemySituation& s);
// The orbit's stick direction for side `side` (+1 / -1) with the target at `s`.
int32_t OrbitDirection(const EnemyControl& c, const EnemySituation& s, int32_t side);

// ---- Kinds built on the charge frame and the smaller members ----
void InstallKind15(EnemyControl& c);
int32_t ThinkKind15(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
// Kind 21 arrives with reaction mask 2 set by InstallByKind, unless the fighter is a boss or
// friendly or named flag 638 is set, which leave it at 0.
void InstallKind21(EnemyControl& c);
int32_t ThinkKind21(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind27(EnemyControl& c);
int32_t ThinkKind27(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind30(EnemyControl& c);
int32_t ThinkKind30(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind32(EnemyControl& c);
int32_t ThinkKind32(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind33(EnemyControl& c);
int32_t ThinkKind33(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind36(EnemyControl& c);
int32_t ThinkKind36(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind46(EnemyControl& c);
int32_t ThinkKind46(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind47(EnemyControl& c);
int32_t ThinkKind47(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind54(EnemyControl& c);
int32_t ThinkKind54(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind56(EnemyControl& c);
void InstallKind57(EnemyControl& c);
void InstallKind58(EnemyControl& c);
void InstallKind59(EnemyControl& c);
void InstallKind60(EnemyControl& c);
int32_t ThinkKind60(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind64(EnemyControl& c);
int32_t ThinkKind64(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind78(EnemyControl& c);
int32_t ThinkKind78(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind86(EnemyControl& c);
int32_t ThinkKind86(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind87(EnemyControl& c);
int32_t ThinkKind87(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind88(EnemyControl& c);
int32_t ThinkKind88(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind95(EnemyControl& c);
int32_t ThinkKind95(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind100(EnemyControl& c);
int32_t ThinkKind100(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind120(EnemyControl& c);
int32_t ThinkKind120(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind130(EnemyControl& c);
int32_t ThinkKind130(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind131(EnemyControl& c);
int32_t ThinkKind131(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind134(EnemyControl& c);
int32_t ThinkKind134(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind136(EnemyControl& c);
int32_t ThinkKind136(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind137(EnemyControl& c);
int32_t ThinkKind137(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind138(EnemyControl& c);
int32_t ThinkKind138(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
// Class 0 is one of the classes in which the default mask lets the think routine run, so a change
// here has to be weighed against ThinkKind100.
int32_t HandleKind100Class0(EnemyControl& c, const EnemySituation& s);

// ---- Special routines ----
void InstallKind74(EnemyControl& c);
// Kind 74 is the one boss kind that does not lose behaviour flag 0x200 after its installer merely
// for being a boss; holding something still clears it.
int32_t ThinkKind74(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind29(EnemyControl& c);
int32_t ThinkKind29(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
// The sweep's offset angle from a 15-bit draw: trunc(draw x 3.0518509e-5 x 2^32) in f32, low 16 bits.
int32_t SniperSweepOffsetAngle(uint32_t draw);
void InstallKind76(EnemyControl& c);
void InstallKind77(EnemyControl& c);
// No think routine is declared under number 77, so InstallKind77 is the place to see which one
// that kind runs.
int32_t ThinkKind76(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
int32_t HandleKind76Class1(EnemyControl& c, const EnemySituation& s);
int32_t HandleKind76Class4(EnemyControl& c, const EnemySituation& s);
void InstallKind37(EnemyControl& c);
int32_t ThinkKind37(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
int32_t HandleKind37Class3(EnemyControl& c, const EnemySituation& s);

// ---- Staged fights ----
void InstallKind38(EnemyControl& c);
// Scratch words and kind timers are zeroed before the installer runs. A timer left at 0 is not
// stopped in the sense of TimerStopped, so a routine that needs it stopped from the start must set
// it below 0.
int32_t ThinkKind38(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind40(EnemyControl& c);
// homePosition holds the fighter's own place at install time, because InstallDefaults runs first;
// a routine can use it as the starting spot as long as nothing overwrites it.
int32_t ThinkKind40(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
void InstallKind43(EnemyControl& c);
int32_t ThinkKind43(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
// Random draws in an installer follow from the manager's generation and the fighter's slot:
// generation 2 and slot 5 seed both generators with 15843. InstallDefaults has by then taken two
// draws from randomA, so adding a draw there shifts what the installer gets.
void InstallKind45(EnemyControl& c);
int32_t ThinkKind45(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);

}  // namespace ekinds
