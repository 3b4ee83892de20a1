// The gang-boss think routines and their installers.
#include "src/enemy/enemy_gang_bosses.h"

#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/fighter/enemy.h"

namespace enemy_gang {

namespace {
namespace gang_impl {

using enemy_kinds::InRange;
using enemy_kinds::kPickPending;
using enemy_kinds::TimerStopped;
// Closes each weighted list below and doubles in kGangRows as the mark for a kind without a stance
// counter; ThinkGangBoss tests for it before it calls StanceCounter.
constexpr uint32_t E = enemy_kinds::kListEnd;

// The first numbers of every list in this group add up to 100, so each reads as a percentage: here
// 4 x 15 + 2 x 20. Keep that sum when an entry changes, and keep the closing {0, E}.
constexpr EnemyWeightedEntry k62Default[] = {{15, 61}, {15, 71}, {15, 64}, {15, 2}, {20, 11}, {20, 16}, {0, E}};
constexpr EnemyWeightedEntry k62Stun[] = {{30, 2}, {40, 11}, {30, 16}, {0, E}};
constexpr EnemyWeightedEntry k63Default[] = {{15, 61}, {15, 71}, {15, 70}, {15, 64},
                                             {15, 2},  {15, 17}, {10, 12}, {0, E}};
constexpr EnemyWeightedEntry k63Stun[] = {{25, 61}, {25, 71}, {25, 70}, {25, 64}, {0, E}};
constexpr EnemyWeightedEntry k61Default[] = {{15, 61}, {15, 67}, {10, 71}, {15, 64},
                                             {15, 2},  {15, 16}, {15, 13}, {0, E}};
constexpr EnemyWeightedEntry k61Stun[] = {{30, 2}, {30, 16}, {40, 13}, {0, E}};
constexpr EnemyWeightedEntry k65Default[] = {{20, 61}, {20, 64}, {15, 2}, {15, 16}, {15, 37}, {15, 12}, {0, E}};
constexpr EnemyWeightedEntry k65Stun[] = {{30, 64}, {30, 37}, {20, 2}, {20, 12}, {0, E}};
constexpr EnemyWeightedEntry k66Default[] = {{25, 61}, {25, 71}, {20, 2}, {15, 16}, {15, 12}, {0, E}};
constexpr EnemyWeightedEntry k66Stun[] = {{25, 61}, {25, 71}, {25, 16}, {25, 12}, {0, E}};
// Used only by kind 66, for a target beyond kRange2_2 but still inside kRange3_6.
constexpr EnemyWeightedEntry k66Middle[] = {{50, 70}, {50, 64}, {0, E}};
constexpr EnemyWeightedEntry k67Default[] = {{15, 2},  {5, 1},  {5, 0},   {15, 12}, {5, 11},
                                             {5, 10},  {15, 61}, {15, 67}, {20, 64}, {0, E}};
constexpr EnemyWeightedEntry k67Stun[] = {{30, 64}, {35, 2}, {35, 12}, {0, E}};
constexpr EnemyWeightedEntry k68Far[] = {{35, 67}, {35, 0}, {15, 36}, {15, 28}, {0, E}};
constexpr EnemyWeightedEntry k68Near[] = {{20, 64}, {25, 61}, {25, 13}, {15, 36}, {15, 28}, {0, E}};
constexpr EnemyWeightedEntry k68Stun[] = {{50, 0}, {25, 13}, {25, 64}, {0, E}};
constexpr EnemyWeightedEntry k69Default[] = {{10, 64}, {15, 71}, {15, 1}, {20, 37}, {20, 16}, {20, 12}, {0, E}};
constexpr EnemyWeightedEntry k69Stun[] = {{40, 61}, {20, 71}, {20, 16}, {20, 12}, {0, E}};

// Bits count from the top: shifting by 1 gives 0x40000000, by 2 gives 0x20000000. A set bit in
// thinkOffMask turns the think off, so the installer clears these.
constexpr uint32_t kThink1 = 0x80000000u >> 1;
constexpr uint32_t kThink2 = 0x80000000u >> 2;

// One row per kind. The installer copies the ranges, list, moveset and grab counts into the
// control once, while the think looks the row up again on each call for the stun list, stance
// values and flags.
struct GangRow {
    int32_t kind;
    int32_t held, moveset;
    float attack, engage, close;
    uint32_t thinkOn;
    int8_t grabEasy, grabNormal;
    const EnemyWeightedEntry* list;
    const EnemyWeightedEntry* stun;
    uint32_t stanceSequence;  // 244: no stance counter
    int32_t stanceFrom, stanceWindow;
    bool stanceNoRoll;
    bool followUp;     // the quickstep follow-up in posture 2
    bool rage;
    bool counterGuardOnly;  // the counter inside 1.8 always guards (91, T3 900)
};

// Fields are filled by position, so a new member of GangRow must be added to every row in the same
// place. Row order is free because the lookup goes by kind.
constexpr GangRow kGangRows[] = {
    {62, 0, 122, 2.2f, 3.2f, 1.8f, kThink1, 4, 8, k62Default, k62Stun, 82, 30, 60, false, false, false, false},
    {63, 0, 232, 2.2f, 3.2f, 1.8f, kThink1, 4, 9, k63Default, k63Stun, 82, 30, 60, false, false, false, false},
    {61, 0, 203, 2.2f, 3.2f, 1.8f, kThink1 | kThink2, 4, 8, k61Default, k61Stun, 82, 60, 90, false, true, false,
     true},
    {65, 0, 155, 2.2f, 3.2f, 1.8f, kThink1 | kThink2, 5, 10, k65Default, k65Stun, 83, 30, 60, false, true, true,
     false},
    {66, 0, 159, 2.2f, 3.2f, 1.8f, kThink2, 5, 10, k66Default, k66Stun, E, 30, 60, false, true, true, false},
    {67, 21, 160, 2.2f, 3.2f, 1.8f, kThink1, 5, 10, k67Default, k67Stun, 82, 30, 60, false, false, true, true},
    {68, 11, 117, 7.0f, 8.0f, 7.0f, kThink1, 5, 10, k68Far, k68Stun, 82, 30, 60, false, false, true, false},
    {69, 0, 118, 2.2f, 3.2f, 1.8f, kThink1 | kThink2, 6, 12, k69Default, k69Stun, 83, 30, 60, true, true, true,
     false},
};

// The pointer refers to the constant table, so it stays valid and nobody frees it. A kind without
// a row, such as 64, gives null, and both callers then keep to the default behaviour.
const GangRow* FindGangRow(int32_t kind) {
    for (const GangRow& r : kGangRows)
        if (r.kind == kind) return &r;
    return nullptr;
}

void PushPickPending(EnemyControl& c, const EnemyWeightedEntry* list) {
    enemy_kinds::PushPick(c, list);
    c.kindScratch[kPickPending] = 1;
}

// Once, when HP falls below a quarter: the rage aura and (unless easy) behaviour bit 8.
void RageRule(EnemyControl& c, const GangRow& row) {
    if (!row.rage || c.fighter == nullptr || c.kindScratch[kRaged] == 1) return;
    // Exactly 25 percent does not trigger it, 24 does. A fighter without a positive maximum health
    // is left out before its percentage is asked for.
    if (c.fighter->GetMaxHealth() <= 0 || enemy_kinds::HealthPercent(*c.fighter) >= 25) return;
    c.kindScratch[kRaged] = 1;
    // Kind 69 already got this aura in InstallGangBoss, so only the behaviour bit is left to set
    // for it.
    if (row.kind != 69) enemy_kinds::KindStartAura(*c.fighter, 26, 0);
    if (!c.easyMode) c.behaviourFlags |= 1u << 8;
}

// The dodge: a step away, 87 when the target's motion class matches; kind 68 adds its own answers.
int32_t GangDodge(EnemyControl& c, const EnemySituation& s, const GangRow& row) {
    if (row.kind != 68) return enemy_kinds::DodgeByBearing(c, s);
    if (!(c.IsTargetOpenAhead(s) || s.targetMotionClass != 0) || c.swayCooldown != 0) return 0;
    if (!c.RollChance(s.chanceSway)) return 0;
    // The cooldown is charged as soon as the roll succeeds, before the step is known. A bearing
    // that yields neither 154 nor 155 therefore still uses up the dodge.
    c.swayCooldown = uint8_t(EnemyControl::PercentLerp(c.chances[3], 1, c.cooldownCap));
    const uint32_t step = c.PickStepByBearing(s, 0);
    if (step != 154 && step != 155) return 0;
    c.ClearQueue();
    // A successful near roll swaps the plain step for another sequence: 154 becomes 78 and 155
    // becomes 50.
    if (c.RollChance(s.chanceNear))
        c.PushSequence(step == 154 ? 78 : 50);
    else
        c.PushSequence(step);
    return 2;
}

// The counter to an attacking target; 2 when it acted.
int32_t GangCounter(EnemyControl& c, const EnemySituation& s, const GangRow& row) {
    if (!s.targetMotionFlag17) return 0;
    int32_t& lock = c.kindTimers[kCounterLock];
    // The lock has to be below zero, so a timer standing at exactly 0 still blocks the counter.
    if (lock < 0 && InRange(s, kRange1_8)) {
        c.ClearQueue();
        // Rows with counterGuardOnly skip the roll altogether and fall to the guard with its
        // longer lock of 900 instead of 480.
        if (!row.counterGuardOnly && c.RollChance(s.chanceNear)) {
            c.PushSequence(80);
            lock = 480;
        } else {
            c.PushSequence(91);
            lock = 900;
        }
        return 2;
    }
    // The closer range returned above, so this covers the band from 1.8 to 2.6. It leaves the lock
    // alone, and the next think may answer again.
    if (lock < 0 && InRange(s, kRange2_6)) {
        c.PushSequenceUnique(133);
        return 2;
    }
    // Reached when the lock still runs or the target is too far away. Either way the wait starts
    // again at 480, so an attack seen during the lock prolongs it.
    lock = 480;
    return 0;
}

}  // namespace gang_impl
}  // namespace

// The defaults go in first and the row then overwrites them. Without a fighter or a matching row
// the control stays a plain default one.
void InstallGangBoss(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    const gang_impl::GangRow* row = c.fighter != nullptr ? gang_impl::FindGangRow(c.fighter->GetFighterKind()) : nullptr;
    if (row == nullptr) return;
    if (Enemy* e = c.GetEnemy()) {
        e->SetMovesetForHeld(row->held, row->moveset);
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? row->grabEasy : row->grabNormal;
    }
    c.think = &ThinkGangBoss;
    c.weightedList = row->list;
    c.thinkOffMask &= ~row->thinkOn;
    c.attackRange = row->attack;
    c.engageRange = row->engage;
    c.closeRange = row->close;
    if (row->kind == 69 && c.fighter != nullptr) enemy_kinds::KindStartAura(*c.fighter, 26, 0);
}

// Checks run by priority: rage, posture, pick gate, then stun, turn, wait, dodge and counter. A
// result of 2 means a sequence was chosen and ends the think; whatever no rule claims goes to
// ThinkDefault.
int32_t ThinkGangBoss(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace gang_impl;
    const GangRow* found = FindGangRow(s.kind);
    if (found == nullptr || s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    const GangRow& row = *found;
    RageRule(c, row);

    if (s.posture == 1) {
        if (row.stanceSequence != E &&
            enemy_kinds::StanceCounter(c, s, row.stanceSequence, row.stanceFrom, row.stanceWindow,
                                       row.stanceNoRoll) == 2)
            return 2;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Any posture other than 1 drops the stance count, so StanceCounter starts afresh the next
    // time the stance is taken.
    c.kindScratch[enemy_kinds::kStanceFrames] = 0;
    if (s.posture == 2 && row.followUp) return enemy_kinds::QuickstepFollowUp(c, s, in);
    // A negative result means the gate has no say; 0 or more is already the result of this think.
    const int32_t gate = enemy_kinds::PickGate(c, in);
    if (gate >= 0) return gate;

    // The installer set k68Far, but the choice is renewed here on each pass, so the list follows
    // the distance.
    if (row.kind == 68) c.weightedList = InRange(s, kRange2_6) ? k68Near : k68Far;

    if (c.fighter->IsNeutralMode5() == 0) {
        if (s.targetState20 && (row.kind != 69 || InRange(s, kRangeAttack))) {
            c.ClearQueue();
            PushPickPending(c, row.stun);
            return 2;
        }
        if (row.kind == 67 && s.motion != 2975 && enemy_kinds::AbsBearing(s.targetBearing) > 20480 &&
            c.CooldownGatedRoll(0, s)) {
            c.ClearQueue();
            c.PushSequence(70);
            return 2;
        }
        if (row.kind == 68 && enemy_kinds::AbsBearing(s.targetBearing) > 0x6000 && InRange(s, kRange2_2) &&
            c.CooldownGatedRoll(0, s)) {
            c.ClearQueue();
            c.PushSequence(15);
            return 2;
        }
        // While the wait runs, an empty queue is refilled and the think ends here, which keeps
        // dodge, counter and default rules out until the timer is 0.
        if (c.waitTimer != 0) {
            if (!c.IsQueueNonEmpty()) enemy_kinds::PushPick(c, nullptr);
            return 2;
        }
        if (GangDodge(c, s, row) == 2) return 2;
        if (row.kind == 66 && !s.targetMotionFlag17 && !InRange(s, kRange2_2) && InRange(s, kRange3_6) &&
            c.attackCooldown == 0 && c.CooldownGatedRoll(0, s)) {
            enemy_kinds::PushPick(c, k66Middle);
            return 2;
        }
        if (GangCounter(c, s, row) == 2) return 2;
        if (!c.IsQueueNonEmpty() && s.targetOpen && InRange(s, kRangeAttack)) c.urgeTimer = 120;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Running.
    if (row.kind == 68) {
        if (InRange(s, kRange5_0)) c.ClearQueue();
        return EnemyControl::ThinkDefault(c, s, in);
    }
    int32_t& runLock = c.kindTimers[kRunAttackLock];
    if (InRange(s, kRange2_6) && !s.targetMotionFlag17 && runLock < 0) {
        // The lock is set whether or not the roll succeeds, giving one chance per 60 counts
        // instead of one on each think.
        if (c.RollChance(s.chanceNear)) c.PushSequence(122);
        runLock = 60;
    } else if (InRange(s, kRange1_4)) {
        // Only reached when the branch above did not apply, so a 122 queued there is not wiped in
        // the same think.
        c.ClearQueue();
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

void RegisterGangBossInstallers(EnemyInstallFn* table) {
    // The kind is the index, so the table needs at least 70 slots.
    for (const gang_impl::GangRow& r : gang_impl::kGangRows) table[r.kind] = &InstallGangBoss;
}

}  // namespace enemy_gang
