// The street-fighter think routines and their installers.
#include "src/enemy/enemy_street_fighters.h"

#include <initializer_list>

#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/fighter/enemy.h"

namespace enemy_street {

namespace {
namespace street_impl {

using enemy_kinds::InRange;
using enemy_kinds::TimerStopped;
// Closes the weighted lists: the last pair has weight 0 and this marker where a sequence id would
// stand, so no length is stored beside a list.
constexpr uint32_t E = enemy_kinds::kListEnd;

// Each pair is a weight and a sequence id. The weights add up to 100 and read as percentages, here
// 20 for sequence 17 and 10 for each of the others; k121List and kTable280 stop at 99 because they
// are three equal parts.
constexpr EnemyWeightedEntry k6List[] = {{10, 71}, {10, 61}, {10, 70}, {10, 64}, {10, 0},
                                         {20, 17}, {10, 36}, {10, 28}, {10, 10}, {0, E}};
constexpr EnemyWeightedEntry k7List[] = {{25, 11}, {25, 0}, {25, 67}, {25, 64}, {0, E}};
constexpr EnemyWeightedEntry k8List[] = {{40, 16}, {15, 67}, {15, 64}, {15, 0}, {15, 11}, {0, E}};
constexpr EnemyWeightedEntry k81List[] = {{20, 16}, {20, 67}, {20, 64}, {20, 0}, {20, 11}, {0, E}};
constexpr EnemyWeightedEntry k9List[] = {{20, 67}, {15, 71}, {15, 70}, {20, 64}, {15, 0}, {15, 10}, {0, E}};
constexpr EnemyWeightedEntry k10List[] = {{30, 1}, {30, 67}, {20, 61}, {20, 64}, {0, E}};
constexpr EnemyWeightedEntry k11List[] = {{25, 13}, {25, 18}, {10, 61}, {10, 67}, {10, 64}, {20, 1}, {0, E}};
constexpr EnemyWeightedEntry k12List[] = {{20, 2}, {20, 71}, {15, 61}, {15, 67}, {15, 64}, {15, 70}, {0, E}};
constexpr EnemyWeightedEntry k13Near[] = {{30, 67}, {30, 61}, {40, 28}, {0, E}};
constexpr EnemyWeightedEntry kFourFar[] = {{25, 61}, {25, 71}, {25, 70}, {25, 64}, {0, E}};
constexpr EnemyWeightedEntry k13Held5[] = {{35, 2}, {5, 1}, {5, 0}, {25, 15}, {25, 11}, {5, 10}, {0, E}};
constexpr EnemyWeightedEntry kHalf61_64[] = {{50, 61}, {50, 64}, {0, E}};
constexpr EnemyWeightedEntry k17Far[] = {{100, 126}, {0, E}};
constexpr EnemyWeightedEntry k17Held[] = {{50, 2}, {50, 61}, {0, E}};
constexpr EnemyWeightedEntry k18List[] = {{100, 61}, {0, E}};
constexpr EnemyWeightedEntry k19List[] = {{30, 12}, {35, 16}, {35, 67}, {0, E}};
constexpr EnemyWeightedEntry k20Near[] = {{30, 71}, {35, 64}, {35, 67}, {0, E}};
constexpr EnemyWeightedEntry k20Far[] = {{50, 61}, {50, 71}, {0, E}};
constexpr EnemyWeightedEntry k22List[] = {{30, 2}, {35, 29}, {35, 10}, {0, E}};
constexpr EnemyWeightedEntry k28List[] = {{10, 0}, {10, 1}, {30, 2}, {50, 3}, {0, E}};
constexpr EnemyWeightedEntry k31List[] = {{20, 61}, {30, 71}, {20, 17}, {30, 37}, {0, E}};
constexpr EnemyWeightedEntry k121List[] = {{33, 61}, {33, 64}, {33, 1}, {0, E}};

// The numbered lists of the shared table that these kinds name.
constexpr EnemyWeightedEntry kTable28[] = {{60, 70}, {20, 61}, {20, 71}, {0, E}};
constexpr EnemyWeightedEntry kTable30[] = {{50, 61}, {50, 71}, {0, E}};
constexpr EnemyWeightedEntry kTable280[] = {{33, 70}, {33, 61}, {33, 71}, {0, E}};

// Turns bit numbers into a mask: {9, 30, 31} gives 0xC0000200. The numbers must stay within 0 to
// 31, and the shift is done on an unsigned 1 so that bit 31 is valid.
constexpr uint32_t Bits(std::initializer_list<int32_t> bits) {
    uint32_t m = 0;
    for (int32_t b : bits) m |= 1u << b;
    return m;
}

// What sets one kind apart at install time. InstallStreetFighter copies a row into the control
// once; the think routines may later replace the ranges and the list, as Think13 and Think20 do.
struct StreetRow {
    int32_t kind;
    // Paired by position with moveset: held[i] gets moveset[i]. Kind 17 thus has 200 for empty
    // hands, 201 for held kind 3 and 202 for held kind 8.
    int32_t held[3];      // held kind of each moveset (-1 unused)
    int32_t moveset[3];
    float attack, engage, close;
    uint32_t bits;        // behaviourFlags added
    const EnemyWeightedEntry* list;
    // The meaning depends on the kind. For 7, 8 and 81 it is the number GetStreetList looks up;
    // kinds 18 and 20 use the same word as a counter and as a state, so their rows must start it
    // at 0.
    int32_t s0;           // S0 at install (list index or state)
    // Postures are counted from the top bit down: 0x80000000 >> 1 is 0x40000000 for posture 1, the
    // one Think121 has a branch for.
    uint32_t thinkOn;     // posture bits cleared in thinkOffMask
};

// One row for each kind. Several flag bits are read by ThinkDefault: bit 9 is the 0x200 that
// allows a weapon pick-up, bit 10 (kind 18) the 0x400 that stops steering in phases 4 and 6, and
// bit 30 the 0x40000000 that answers target motion 375 from the weighted list.
constexpr StreetRow kRows[] = {
    {6, {0, 2, -1}, {197, 177, 0}, 1.8f, 3.2f, 1.8f, Bits({9, 30, 31}), k6List, 0, 0},
    {7, {0, -1, -1}, {198, 0, 0}, 2.2f, 6.0f, 3.2f, Bits({23, 29, 30, 31}), k7List, 30, 0},
    {8, {0, -1, -1}, {199, 0, 0}, 2.2f, 6.0f, 3.2f, Bits({9, 23, 29, 30, 31}), k8List, 28, 0},
    {81, {0, -1, -1}, {199, 0, 0}, 2.2f, 6.0f, 3.2f, Bits({8, 23, 29, 30, 31}), k81List, 280, 0},
    {9, {0, -1, -1}, {157, 0, 0}, 2.2f, 3.2f, 2.2f, Bits({23, 28, 29, 30, 31}), k9List, 0, 0},
    {10, {0, -1, -1}, {123, 0, 0}, 1.8f, 3.6f, 3.2f, 0, k10List, 0, 0},
    {11, {0, -1, -1}, {124, 0, 0}, 1.8f, 3.2f, 2.2f, 0, k11List, 0, 0},
    {12, {0, -1, -1}, {230, 0, 0}, 1.8f, 3.2f, 2.2f, 0, k12List, 0, 0},
    {13, {0, 5, -1}, {224, 225, 0}, 2.2f, 3.2f, 2.2f, 0, k13Near, 0, 0},
    {17, {0, 3, 8}, {200, 201, 202}, 1.8f, 3.2f, 1.8f, Bits({9, 29, 30, 31}), kHalf61_64, 0, 0},
    {18, {25, -1, -1}, {205, 0, 0}, 1000.0f, 1000.0f, 3.6f, Bits({10, 17, 26, 30}), k18List, 0, 0},
    {19, {13, -1, -1}, {158, 0, 0}, 1.8f, 2.8f, 1.8f, Bits({12, 23}), k19List, 0, 0},
    {20, {5, -1, -1}, {156, 0, 0}, 2.6f, 3.6f, 2.6f, Bits({12, 22, 26, 30}), k20Near, 0, 0x80000000u >> 12},
    {22, {0, -1, -1}, {228, 0, 0}, 1.8f, 3.6f, 1.8f, Bits({9}), k22List, 0, 0},
    {28, {4, -1, -1}, {121, 0, 0}, 2.2f, 3.2f, 2.2f, Bits({12, 20, 22, 29, 30, 31}), k28List, 0, 0},
    {31, {0, -1, -1}, {229, 0, 0}, 2.2f, 3.2f, 2.2f, Bits({21, 29, 30, 31}), k31List, 0, 0},
    {121, {4, -1, -1}, {140, 0, 0}, 2.6f, 3.6f, 1.8f, Bits({30, 31}), k121List, 0, 0x80000000u >> 1},
    {129, {0, -1, -1}, {224, 0, 0}, 2.2f, 3.6f, 1.8f, 0, k13Near, 0, 0},
    {128, {0, -1, -1}, {224, 0, 0}, 2.2f, 6.0f, 6.0f, 0, k13Near, 0, 0},
};

// A linear search, run at install. Null means the kind has no row, and the installer then leaves
// the control as it was.
const StreetRow* FindRow(int32_t kind) {
    for (const StreetRow& r : kRows)
        if (r.kind == kind) return &r;
    return nullptr;
}

void SetRanges(EnemyControl& c, float attack, float engage, float close) {
    c.attackRange = attack;
    c.engageRange = engage;
    c.closeRange = close;
}

bool Holding(const EnemyControl& c) { return c.GetHeldKind() != 0; }

// Kind 6: the counter to an attacking target, then the urge.
int32_t Think6(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (Holding(c) || s.target == nullptr) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    // Timer 0 spaces the counters. Within 1.8 m sequence 67 replaces whatever is queued and starts
    // the wait of 480; from there to 2.6 m the fighter only queues 131 and the timer stays
    // stopped, so the counter is still ready when the gap closes.
    if (s.targetMotionFlag17) {
        if (TimerStopped(c, 0)) {
            if (InRange(s, kRange1_8)) {
                c.ClearQueue();
                c.PushSequence(67);
                c.kindTimers[0] = 480;
                return 2;
            }
            if (InRange(s, kRange2_6)) {
                c.PushSequenceUnique(131);
                return 2;
            }
        } else {
            // Seeing the motion flag while the timer runs loads the full 480 again. A target that
            // keeps attacking therefore holds the next counter off until the flag has stayed down
            // long enough for the timer to stop.
            c.kindTimers[0] = 480;
        }
    }
    return enemy_kinds::UrgeThenDefault(c, s, in);
}

// Kinds 7, 8, 9 and 81: an opener from the middle distance, then the urge.
int32_t ThinkOpener(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (s.target == nullptr || Holding(c)) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    // Done on every think before the range tests, so mode 1 never lasts for kind 81 while it has a
    // target and empty hands.
    if (s.kind == 81 && c.groupMode == 1) c.groupMode = 6;
    if (s.targetPosture != 8 && s.targetPosture != 9) {
        // The opener needs a target beyond 2.6 m but inside this limit. At 5.5 m kinds 7, 8 and 9
        // may open, while kind 81 has to wait until the gap is 5 m. The roll stands last in the
        // test, so it is made only when range and cooldown allow an attack.
        const uint32_t outer = s.kind == 81 ? kRange5_0 : kRange6_0;
        if (!InRange(s, kRange2_6) && InRange(s, outer) && c.attackCooldown == 0 && c.CooldownGatedRoll(0, s)) {
            // Kind 9 has a fixed opener and leaves before the list lookup, which is why the 0 in
            // its S0 is never used as a list number.
            if (s.kind == 9) {
                c.ClearQueue();
                c.PushSequence(61);
                return 2;
            }
            // The list number comes from the control's scratch word: an index the table has no list for
            // picks nothing rather than reading past the table.
            if (const EnemyWeightedEntry* list = GetStreetList(c.kindScratch[kListIndex])) {
                c.ClearQueue();
                enemy_kinds::PushPick(c, list);
                return 2;
            }
        }
    }
    return enemy_kinds::UrgeThenDefault(c, s, in);
}

// Kinds 10, 11 and 12: the dodge, then the urge.
int32_t ThinkDodger(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (s.target == nullptr || Holding(c)) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    // A result of 2 ends the think here; going on would let the urge rules act on top of the
    // dodge.
    if (enemy_kinds::DodgeByBearing(c, s) == 2) return 2;
    return enemy_kinds::UrgeThenDefault(c, s, in);
}

// Ranges and list are chosen again on each think from what is in hand, so a weapon gained or lost
// takes effect at the next think. For a held kind not named here, the shared weapon routine takes
// over with the ranges and list last set.
int32_t Think13(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (s.target == nullptr) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    const int32_t held = c.GetHeldKind();
    if (held == 0) {
        SetRanges(c, 2.2f, 3.2f, 2.2f);
        c.weightedList = InRange(s, kRange3_2) ? k13Near : kFourFar;
    } else if (held == 5) {
        SetRanges(c, 2.6f, 3.6f, 2.6f);
        c.weightedList = k13Held5;
    } else if (held == 17) {
        SetRanges(c, 2.6f, 3.6f, 2.6f);
        c.weightedList = kHalf61_64;
    } else {
        return EnemyControl::ThinkByHeldWeapon(c, s, in);
    }
    return enemy_kinds::UrgeThenDefault(c, s, in);
}

// Only the list changes here; the ranges stay as installed. With empty hands the fighter draws 61
// or 64 evenly inside 2.2 m, and farther out the list has the single entry 126. Held kinds 3 and 8
// are the two that have movesets in the row.
int32_t Think17(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (s.target == nullptr) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    const int32_t held = c.GetHeldKind();
    if (held == 0)
        c.weightedList = InRange(s, kRange2_2) ? kHalf61_64 : k17Far;
    else if (held == 3 || held == 8)
        c.weightedList = k17Held;
    else
        return EnemyControl::ThinkByHeldWeapon(c, s, in);
    return enemy_kinds::UrgeThenDefault(c, s, in);
}

// Kind 18, the gunman: step answers while the target has locked on to it, a shot after twenty of them.
int32_t Think18(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (s.target == nullptr || c.GetHeldKind() != 25) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    // A reference into the scratch words, because the count has to survive from one think to the
    // next.
    int32_t& answers = c.kindScratch[kGunAnswers];
    const bool busy = !c.IsIdle();
    // The shot needs both 20 answers and an idle control. With 19 answers given, the next step
    // makes it 20; the first idle think after that skips this block, queues 64 and starts again
    // from 0. While the control is busy it goes on answering with steps and counting them.
    if (answers < 20 || busy) {
        if (InRange(s, kRange2_8) && c.IsInFrontOfTarget(s) && c.fighter != nullptr &&
            s.target->GetLockOnSlot() == c.fighter->GetSlot()) {
            ++answers;
            c.ClearQueue();
            // Sequence 61 up to 2.2 m. Between 2.2 and 2.8 m the side comes from
            // PickStepByBearing: 155 becomes 71 and any other result 70.
            if (InRange(s, kRange2_2))
                c.PushSequence(61);
            else
                c.PushSequence(c.PickStepByBearing(s, 0) == 155 ? 71 : 70);
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    c.ClearQueue();
    c.PushSequence(64);
    answers = 0;
    return 2;
}

int32_t Think19(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (s.target == nullptr || c.GetHeldKind() != 13) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    if (enemy_kinds::DodgeByBearing(c, s) == 2) return 2;
    // Timer 0 gates both moves below. After sequence 70 has loaded 600, neither the close answer
    // nor the engage attack can come until it stops, and the fighter falls back on the dodge and
    // the default routine.
    if (!s.targetHelpless && TimerStopped(c, 0)) {
        if (InRange(s, kRange2_0)) {
            c.PushSequence(70);
            c.kindTimers[0] = 600;
            return 2;
        }
        if (InRange(s, kRangeEngage) && c.attackCooldown == 0) {
            // The cooldown is set before the roll, so a failed roll waits as long as a successful one.
            c.attackCooldown = uint8_t(EnemyControl::PercentLerp(c.chances[0], 1, c.cooldownCap));
            // The think ends with 2 even if the roll fails, so the default routine does not get a
            // second try at an attack in the same think.
            if (c.RollChance(s.chanceNear)) c.PushSequenceUnique(157);
            return 2;
        }
    }
    // HandleClass0 reads these two timers. A running urge with urgeRepeat at 0 gives its mode 1,
    // in which the near attack needs no periodic draw; a repeat left above 0 would give mode 2,
    // which defends.
    if (s.difficulty > 2 && s.targetOpen && InRange(s, kRangeAttack)) {
        c.urgeTimer = 120;
        c.urgeRepeat = 0;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

// Kind 20, the charger.
int32_t Think20(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (s.target == nullptr || c.GetHeldKind() != 5) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    c.weightedList = InRange(s, kRange3_2) ? k20Near : k20Far;
    // S0 holds the state of the charge across thinks. It is set further down and cleared only on
    // reaching the target, so the branch below runs on every think in between.
    int32_t& charging = c.kindScratch[kCharging];
    if (charging == 1) {
        // The charge ends by distance, not by time: inside 2.2 m the three flag bits come off,
        // timer 1 blocks the next charge for 900, and this one think presses guard and attack
        // together.
        if (InRange(s, kRange2_2)) {
            c.behaviourFlags &= ~(7u << 29);
            c.kindTimers[1] = 900;
            charging = 0;
            in.held = kEnemyButtonGuard | kEnemyButtonAttack;
            return 1;
        }
        // Timer 0 does not stop the charge. It only decides the ranges: wide ones, 5.0 and 6.0,
        // for the first 120 and then the short 1.8 and 3.2.
        if (TimerStopped(c, 0))
            SetRanges(c, 1.8f, 3.2f, 1.8f);
        else
            SetRanges(c, 5.0f, 6.0f, 1.8f);
        // If the target becomes helpless during the run, the buttons and the stick are left alone,
        // but the state stays on and the default routine is still skipped.
        if (!s.targetHelpless) {
            in.held = kEnemyButtonRun | kEnemyButtonGuard;
            in.stickMagnitude = 1.0f;
            in.stickAngle = 0;
        }
        return 1;
    }
    // A charge starts only from beyond 2.6 m. This think still goes to the default routine; the
    // run input begins with the next one, when the state is read as 1.
    if (TimerStopped(c, 1) && !s.targetHelpless && !InRange(s, kRange2_6)) {
        c.kindTimers[0] = 120;
        charging = 1;
        c.behaviourFlags |= 7u << 29;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Sequence 97 is also one of the two Taunt draws for held kind 5. Here it has its own timer of
    // 600, so it does not wait for the one Taunt uses.
    if (s.targetHelpless && TimerStopped(c, 2)) {
        c.kindTimers[2] = 600;
        c.ClearQueue();
        c.PushSequence(97);
        return 2;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

int32_t Think22(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (s.target == nullptr || Holding(c)) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    if (s.targetOpen) {
        // The queue is dropped as soon as the target is open, even if no strike follows. Beyond
        // 2.2 m 131 is queued; closer in, 71 must pass timer 0, the cooldown and the roll, and a
        // failure falls through to the counter rules.
        c.ClearQueue();
        if (!InRange(s, kRange2_2)) {
            c.PushSequence(131);
            return 2;
        }
        if (TimerStopped(c, 0) && c.attackCooldown == 0 && c.CooldownGatedRoll(0, s)) {
            c.PushSequence(71);
            c.kindTimers[0] = 600;
            return 2;
        }
    }
    // An open target may be attacking as well: without a strike the counter rules still answer it.
    if (s.targetPosture == 3) {
        if (!InRange(s, kRange1_8)) {
            c.PushSequence(131);
            return 2;
        }
        // A full turn is 65536, so 2047 is a little over 11 degrees to either side. Timer 1 keeps
        // these counters 240 apart, separately from the 600 of the strike above.
        if (enemy_kinds::AbsBearing(s.targetBearing) <= 2047 && TimerStopped(c, 1) && s.easyCoin == 0) {
            c.ClearQueue();
            c.PushSequence(67);
            c.kindTimers[1] = 240;
            return 2;
        }
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

int32_t Think28(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (s.target == nullptr || c.GetHeldKind() != 4) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    // The urge is renewed on each think while the target stays open and in attack range. Only
    // above difficulty 2 is the repeat cleared as well, which makes HandleClass0 attack at once
    // instead of possibly defending.
    if (s.targetOpen && InRange(s, kRangeAttack)) {
        c.urgeTimer = 120;
        if (s.difficulty > 2) c.urgeRepeat = 0;
    }
    if (s.targetPosture == 3 && TimerStopped(c, 0)) {
        c.PushSequence(91);
        c.kindTimers[0] = 900;
        return 2;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

int32_t Think31(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (s.target == nullptr || Holding(c)) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    // No rule of its own beyond the held-weapon check: what sets this kind apart is the list,
    // ranges and flag bits of its row.
    return enemy_kinds::UrgeThenDefault(c, s, in);
}

int32_t Think121(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    // Takes down the bit HookStreetBlock sets. It stands before all the returns so that the block
    // cannot outlast the next think, even when the target is gone.
    if (c.fighter != nullptr) c.fighter->attributeFlags &= ~(1u << 18);
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    if (c.GetHeldKind() != 4) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    if (s.posture == 1) {
        if (enemy_kinds::StanceCounter(c, s, 83, 30, 60, false, enemy_kinds::kStanceFrames, true) == 2) return 2;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Outside posture 1 the stance count goes back to 0, so StanceCounter starts afresh with the
    // next stance instead of adding to an old one.
    c.kindScratch[enemy_kinds::kStanceFrames] = 0;
    if (s.targetState20 && InRange(s, kRangeAttack)) {
        c.ClearQueue();
        c.PushSequence(InRange(s, kRange1_8) ? 61 : 131);
        return 2;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

int32_t Think129(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    // Needs only the range flags, so it is done even without a target. Unlike Think13 there is no
    // test of what is held.
    c.weightedList = InRange(s, kRange3_2) ? k13Near : kFourFar;
    if (s.target != nullptr) {
        if (s.targetPosture == 6) c.urgeTimer = 300;
        // Steps and attacks queued for a standing target are dropped once it is in posture 8 or
        // 11. The step below may then fill the queue again if the fighter is in front of the
        // target and within 2.2 m.
        if (s.targetPosture == 8 || s.targetPosture == 11) c.ClearQueue();
        if (c.IsInFrontOfTarget(s) && InRange(s, kRange2_2)) {
            c.ClearQueue();
            c.PushSequence(c.PickStepByBearing(s, 0));
        }
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace street_impl
}  // namespace

const EnemyWeightedEntry* GetStreetList(int32_t index) {
    switch (index) {
        case 28: return street_impl::kTable28;
        case 30: return street_impl::kTable30;
        case 280: return street_impl::kTable280;
        default: return nullptr;
    }
}

int32_t HookStreetTurn(EnemyControl& c, const EnemySituation& /*s*/) {
    // Only a quarter of the heading is passed on: a heading of 4096 asks for a turn of 1024. The
    // fighter comes round over several calls rather than snapping to the target.
    if (c.fighter != nullptr) enemy_kinds::KindTurnBy(*c.fighter, enemy_kinds::HeadingToLockOn(*c.fighter) / 4);
    return 0;
}

int32_t HookStreetBlock(EnemyControl& c, const EnemySituation& /*s*/) {
    if (c.fighter != nullptr) c.fighter->attributeFlags |= 1u << 18;
    return 0;
}

int32_t HookStreetDown(EnemyControl& c, const EnemySituation& s) {
    int32_t& t0 = c.kindTimers[0];
    // Timer 0 lets the press through at exactly 0. A negative value, such as the -1 Taunt waits
    // for in its own timer, is loaded with 60 below, and while that count is above 0 nothing is
    // pressed. The test comes before the reload, and the default handler runs in either case.
    if (t0 == 0 && c.HasHeatCandidate() && !(c.aiFlags & (1u << 26))) {
        c.ClearQueue();
        c.PushSequence(171);
    }
    if (t0 < 0) t0 = 60;
    return EnemyControl::HookDownDefault(c, s);
}

void InstallStreetFighter(EnemyControl& c) {
    // A missing fighter and a kind without a row end the same way: nothing is installed and the
    // control keeps the think routine it had.
    const street_impl::StreetRow* row =
        c.fighter != nullptr ? street_impl::FindRow(c.fighter->GetFighterKind()) : nullptr;
    if (row == nullptr) return;
    if (Enemy* e = c.GetEnemy())
        for (int32_t i = 0; i < 3; ++i)
            if (row->held[i] >= 0) e->SetMovesetForHeld(row->held[i], row->moveset[i]);
    c.think = &ThinkStreetFighter;
    street_impl::SetRanges(c, row->attack, row->engage, row->close);
    // Added to the flags already present, while the ranges, the list and S0 are overwritten.
    c.behaviourFlags |= row->bits;
    c.weightedList = row->list;
    c.kindScratch[0] = row->s0;
    c.thinkOffMask &= ~row->thinkOn;
    switch (row->kind) {
        // The first charge has to wait for this timer, since Think20 starts one only when timer 1
        // has stopped.
        case 20: c.kindTimers[1] = 600; break;
        case 28: c.postureHooks[3] = &HookStreetTurn; break;
        case 121: c.postureHooks[3] = &HookStreetBlock; break;
        case 128:
        case 129: c.postureHooks[8] = &HookStreetDown; break;
        default: break;
    }
}

int32_t ThinkStreetFighter(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    // Each kind in kRows has a case here. A new row also needs one, or the kind gets its ranges
    // and list but thinks with the plain default routine.
    switch (s.kind) {
        case 6: return street_impl::Think6(c, s, in);
        case 7:
        case 8:
        case 9:
        case 81: return street_impl::ThinkOpener(c, s, in);
        case 10:
        case 11:
        case 12: return street_impl::ThinkDodger(c, s, in);
        case 13: return street_impl::Think13(c, s, in);
        case 17: return street_impl::Think17(c, s, in);
        case 18: return street_impl::Think18(c, s, in);
        case 19: return street_impl::Think19(c, s, in);
        case 20: return street_impl::Think20(c, s, in);
        case 22: return street_impl::Think22(c, s, in);
        case 28: return street_impl::Think28(c, s, in);
        case 31: return street_impl::Think31(c, s, in);
        case 121: return street_impl::Think121(c, s, in);
        case 128:
        case 129: return street_impl::Think129(c, s, in);
        default: return EnemyControl::ThinkDefault(c, s, in);
    }
}

void RegisterStreetFighterInstallers(EnemyInstallFn* table) {
    // Indexes the table by kind number, so it must have room for at least 130 entries; the highest
    // kind in the rows is 129. Entries of other kinds are not touched.
    for (const street_impl::StreetRow& r : street_impl::kRows) table[r.kind] = &InstallStreetFighter;
}

}  // namespace enemy_street
