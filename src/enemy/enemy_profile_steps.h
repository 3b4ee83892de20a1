// The steps of the shared profile frame (the seven profile think routines), which the per-kind think
// routines reuse as they stand. Each answers -1 when the routine goes on to its next step.
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace ekinds {

// The charge of event class 1: answer 2 while `sequence` is queued; work `counter` counts up while below
// `upTo`; once above `from`, with the target in class 3, the enemy in sub-state 3 (when `needsSubState3`) and
// the near cooldown at 0 (then set), a near roll clears the queue, sets the fighter's flag 0x40000 (when
// `setsFlag`), pushes `lead` (when not none) and `sequence`, zeroes the counter and answers 2. Otherwise
// ThinkDefault's answer. Outside class 1 it clears the flag and the counter and answers -1.
struct ChargeRule {
    uint32_t sequence = 83;
    int32_t counter = 2;
    int32_t from = 30;
    int32_t upTo = 60;
    bool setsFlag = true;
    bool needsSubState3 = true;
    uint32_t lead = kEnemySequenceNone;
};
int32_t ChargeStep(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in, const ChargeRule& rule);
// The class-2 step: 2 when the target is down, outside the far distance or the near cooldown runs; else the
// near cooldown is set and a near roll holds button bit 1 (1); a failed roll answers 2. -1 outside class 2.
int32_t Class2Step(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);
// Work 1 and timer `timer`: 2 while work 1 is set and the control busy (then work 1 = 0); while the timer
// runs, run held and 1 when idle, else 2.
int32_t PickGateStep(EnemyControl& c, FighterInputRecord& in, int32_t timer = 1);
// The sway: threatened or a target motion tag, the sway cooldown 0 and a sway roll: the sway cooldown is set
// and PickSwayAway(s, 1) chooses; 154 (160) clears the queue and pushes 87 when the tag is 2, 155 (161) pushes
// 87 when the tag is 1 (behind what is queued), else the sway itself; answers 2 after a push, else -1.
int32_t SwayStep(EnemyControl& c, const EnemySituation& s);
// The idle-turn step: while the idle-turn query answers true: target within 2.6 m, guard part 0 and timer
// `timer` stopped: a near roll (unless `noRoll`) zeroes the hold frames (when `zeroHold`) and pushes
// `sequence`; timer = 60; else within 1.4 m the queue is cleared. Answers 1 when the query was true (the
// caller then runs ThinkDefault), 0 otherwise.
bool IdleTurnStep(EnemyControl& c, const EnemySituation& s, int32_t timer, uint32_t sequence, bool noRoll,
                  bool zeroHold);
// Target state 20 within the far distance: clear, push a pick of `list`, work 1 = 1, answer 2; else -1.
int32_t State20Step(EnemyControl& c, const EnemySituation& s, const EnemyWeightedEntry* list, bool anyDistance);

// The fighter's flag 0x40000: bit 18 of its attribute word, the bit the enemy's hit test reads.
void SetCharging(EnemyControl& c, bool on);
bool IsCharging(const EnemyControl& c);

}  // namespace ekinds
