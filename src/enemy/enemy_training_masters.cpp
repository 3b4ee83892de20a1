// The training-master think routines (kinds 162-166) and their installers.
#include "src/colosseum/fighter_training.h"
#include "src/enemy/enemy_brawler.h"
#include "src/enemy/enemy_gang_bosses.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/fighter/enemy.h"

namespace enemy_gang {

namespace {
namespace master_impl {

using enemy_kinds::AbsBearing;
using enemy_kinds::InRange;
using enemy_kinds::kPickPending;
using enemy_kinds::TimerStopped;
// PickWeighted and PushPick get a bare list pointer with no length, so each list has to close with
// the {0, E} entry.
constexpr uint32_t E = enemy_kinds::kListEnd;

// An entry holds a weight, then the sequence number to push. The nine weights here add up to 100,
// so sequence 78 has 15 parts in 100.
constexpr EnemyWeightedEntry k162List[] = {{15, 78}, {15, 71}, {8, 70},  {8, 64},  {8, 2},
                                           {8, 37},  {8, 30},  {15, 11}, {15, 60}, {0, E}};
constexpr EnemyWeightedEntry k163List[] = {{10, 61}, {10, 71}, {10, 70}, {15, 64}, {10, 2},
                                           {10, 38}, {10, 30}, {10, 13}, {15, 18}, {0, E}};
constexpr EnemyWeightedEntry k164List[] = {{10, 61}, {10, 71}, {10, 70}, {10, 64}, {10, 2},
                                           {10, 37}, {10, 30}, {10, 12}, {10, 17}, {0, E}};
constexpr EnemyWeightedEntry k165ListA[] = {{10, 61}, {5, 71},  {15, 70}, {15, 64}, {10, 2},
                                            {10, 38}, {10, 30}, {10, 14}, {15, 19}, {0, E}};
constexpr EnemyWeightedEntry k165ListB[] = {{20, 19}, {25, 64}, {20, 70}, {15, 2}, {10, 30}, {10, 38}, {0, E}};
constexpr EnemyWeightedEntry k165ListC[] = {{15, 168}, {25, 64}, {15, 2}, {15, 14}, {30, 19}, {0, E}};
constexpr EnemyWeightedEntry k166List[] = {{10, 61}, {10, 71}, {10, 70}, {10, 64}, {10, 79},
                                           {10, 1},  {10, 38}, {10, 30}, {10, 12}, {10, 17}, {0, E}};

struct MasterRow {
    int32_t kind;
    int32_t moveset;
    const EnemyWeightedEntry* list;
};
// Both the installer and the registration loop walk this table, so a kind without a row gets
// neither. For kind 165 the list is only a starting value, since its think routine sets the list
// again on each call.
constexpr MasterRow kMasterRows[] = {
    {162, 282, k162List}, {163, 307, k163List}, {164, 162, k164List}, {165, 284, k165ListA}, {166, 322, k166List},
};

// The index ties a chance to its timer: 0 goes with attackCooldown, 1 with grabCooldown, 3 with
// swayCooldown. The cast keeps only eight bits, so a result above 255 would wrap.
uint8_t InstalledCooldown(const EnemyControl& c, int32_t which) {
    return uint8_t(EnemyControl::PercentLerp(c.chances[which], 1, c.cooldownCap));
}

bool LessonRuns() { return GetFighterTrainingRecord().lessonRunning; }
// Gives -1 while no lesson runs, so the tests for lessons 5 to 8 fail without a separate check.
int32_t Lesson() { return LessonRuns() ? GetFighterTrainingRecord().lesson : -1; }

// Scales speed from 0.75 at chance 0 to 1.0 at chance 50 and above; a chance of 20 gives 0.75 +
// 0.1 = 0.85. Other postures write 1.0 again, so a slowed value does not linger after the posture
// changes.
void SetSpeedByPosture(EnemyControl& c, const EnemySituation& s) {
    if (c.fighter == nullptr) return;
    const auto capped = [](int32_t v) { return v < 50 ? v : 50; };
    float speed = 1.0f;
    if (s.posture == 3) speed = 0.75f + 0.005f * float(capped(s.chanceNear));
    if (s.posture == 2) speed = 0.75f + 0.005f * float(capped(s.chanceSway));
    c.fighter->aiMotion.speedFactor = speed;
}

void SetUrge(EnemyControl& c, const EnemySituation& s) {
    c.urgeTimer = 120;
    // The test keeps the subtraction from going negative and wrapping in the byte: chance 30 gives
    // 20, chance 70 gives 0.
    c.urgeRepeat = uint8_t(s.chanceNear > 50 ? 0 : 50 - s.chanceNear);
}

void PushPickPending(EnemyControl& c, const EnemyWeightedEntry* list) {
    enemy_kinds::PushPick(c, list);
    c.kindScratch[kPickPending] = 1;
}

// The answer to a stunned target in reach, following the training lesson.
int32_t MasterStunAnswer(EnemyControl& c, const EnemySituation& s) {
    c.ClearQueue();
    const int32_t lesson = Lesson();
    // Lessons 7 and 8 depend on distance: 168 within kRange2_0, else 131. Only the 168 branch
    // starts grabCooldown, and attackCooldown is left alone in both.
    if (lesson == 7 || lesson == 8) {
        if (InRange(s, kRange2_0)) {
            c.PushSequence(168);
            c.grabCooldown = InstalledCooldown(c, 1);
        } else {
            c.PushSequence(131);
        }
        c.kindScratch[kPickPending] = 1;
        return 2;
    }
    if (lesson == 5 || lesson == 6) {
        // In lessons 5 and 6 the answer is fixed by kind: 163 pushes 28, 164 and 166 push 70, and
        // 162 pushes 71. Any other lesson, or none, takes a weighted pick instead.
        const uint32_t answer = s.kind == 163 ? 28 : (s.kind == 164 || s.kind == 166) ? 70 : 71;
        c.PushSequence(answer);
    } else {
        enemy_kinds::PushPick(c, nullptr);
    }
    c.attackCooldown = InstalledCooldown(c, 0);
    c.kindScratch[kPickPending] = 1;
    return 2;
}

// The dodge of kind 164: a sway roll first steps back (156) at one chance in two, else sideways.
int32_t Dodge164(EnemyControl& c, const EnemySituation& s) {
    if (!(c.IsTargetOpenAhead(s) || s.targetMotionClass != 0) || c.swayCooldown != 0) return 0;
    // A failed roll leaves swayCooldown at zero, so the next call may roll again.
    if (!c.RollChance(s.chanceSway)) return 0;
    c.swayCooldown = InstalledCooldown(c, 3);
    c.ClearQueue();
    if (c.randomA.Next() & 1) {
        c.PushSequence(156);
        return 2;
    }
    // A sideways step is swapped for 156 when the target's motion class pairs with it: 154 with
    // class 2, or 155 with class 1. For example, 154 against class 1 stays 154. Any other step
    // also ends as 156, so one sequence is pushed on every path from here.
    const uint32_t step = c.PickStepByBearing(s, 0);
    if (step == 154) c.PushSequence(s.targetMotionClass == 2 ? 156 : 154);
    else if (step == 155) c.PushSequence(s.targetMotionClass == 1 ? 156 : 155);
    else c.PushSequence(156);
    return 2;
}

// The dodge of kind 165: 154 or 156, 155 or 156 at one chance in two; 87 for the matching motion class.
int32_t Dodge165(EnemyControl& c, const EnemySituation& s) {
    if (!(c.IsTargetOpenAhead(s) || s.targetMotionClass != 0) || c.swayCooldown != 0) return 0;
    if (!c.RollChance(s.chanceSway)) return 0;
    // The cooldown starts before the step is checked. A step other than 154 or 155 therefore
    // returns 0 with the cooldown running and the queue untouched, and the caller goes on to the
    // counter.
    c.swayCooldown = InstalledCooldown(c, 3);
    const uint32_t step = c.PickStepByBearing(s, 0);
    if (step != 154 && step != 155) return 0;
    c.ClearQueue();
    const uint8_t matching = step == 154 ? 2 : 1;
    if (s.targetMotionClass == matching)
        c.PushSequence(87);
    else
        c.PushSequence((c.randomA.Next() & 1) ? 156 : step);
    return 2;
}

// The counter of the masters; 2 when it acted.
int32_t MasterCounter(EnemyControl& c, const EnemySituation& s) {
    const int32_t lesson = Lesson();
    int32_t& lock = c.kindTimers[kCounterLock];
    // The lock has to be below zero; a value of exactly 0 still blocks the counter. Lessons 5 and
    // 6 switch it off.
    if (!s.targetMotionFlag17 || lesson == 5 || lesson == 6 || lock >= 0) return 0;
    const bool near = c.RollChance(s.chanceNear);
    const uint32_t innerBit = s.kind == 164 ? kRange2_6 : kRange2_2;
    // The outer band runs from beyond kRange2_2 out to kRange6_0 and answers with a step, then
    // 132. For kind 164 it starts beyond kRange2_6, because that kind's inner band, answered with
    // 67, reaches that far.
    if (!InRange(s, kRange2_2) && InRange(s, kRange6_0) && !(s.kind == 164 && InRange(s, innerBit))) {
        if (near) {
            c.PushSequence(c.PickStepSequence(0));
            c.PushSequence(132);
        }
    } else if (InRange(s, innerBit) && near) {
        c.PushSequence(67);
        if (s.kind == 163 || s.kind == 166) lock = 480;
    }
    // Raises the lock to at least 300 even when the roll failed or no band matched, so one chance
    // is spent per lock. Kinds 163 and 166 keep their 480 after pushing 67. The result is 2 in all
    // these cases, which ends the caller's think even with nothing pushed.
    if (lock < 300) lock = 300;
    return 2;
}

int32_t RunningAttack(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    int32_t& runLock = c.kindTimers[kMasterRunLock];
    if (InRange(s, kRange2_6) && !s.targetMotionFlag17 && runLock < 0) {
        if (c.RollChance(s.chanceNear)) {
            c.keepFrames = 0;
            // Only kind 164 draws the random bit, choosing between 125 and 122; the other kinds
            // get 122 without advancing randomA.
            c.PushSequence(s.kind == 164 && (c.randomA.Next() & 1) ? 125 : 122);
            c.kindScratch[kPickPending] = 1;
        }
        // Set after a failed roll too, so the roll is not repeated on each call while the target
        // stays in range.
        runLock = 60;
    } else if (InRange(s, kRange1_4)) {
        c.ClearQueue();
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace master_impl
}  // namespace

// Lays the master's settings over the default ones. InstallDefault has to run first, or it could
// overwrite them; a fighter whose kind has no row simply keeps the defaults.
void InstallTrainingMaster(EnemyControl& c) {
    using namespace master_impl;
    EnemyControl::InstallDefault(c);
    if (c.fighter == nullptr) return;
    const int32_t kind = c.fighter->GetFighterKind();
    const MasterRow* row = nullptr;
    for (const MasterRow& r : kMasterRows)
        if (r.kind == kind) row = &r;
    if (row == nullptr) return;
    if (Enemy* e = c.GetEnemy()) {
        e->SetMovesetForHeld(0, row->moveset);
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? 4 : 8;
    }
    c.think = kind == 165 ? &ThinkTrainingMaster165 : &ThinkTrainingMaster;
    c.weightedList = row->list;
    // Clears bits 28, 29 and 30 and leaves the rest of the mask as InstallDefault set it.
    c.thinkOffMask &= 0x8FFFFFFFu;
    c.attackRange = 1.8f;
    c.engageRange = 3.2f;
    c.closeRange = 1.8f;
    // The two values differ only in bit 31, which kind 164 alone gets.
    c.behaviourFlags = kind == 164 ? 0x8041D000u : 0x41D000u;
    const FighterTrainingRecord& training = GetFighterTrainingRecord();
    // The chances are copied at install, so a later change to the training record does not reach
    // this enemy through here. InstalledCooldown reads these copies.
    for (int32_t k = 0; k < 4; ++k) c.chances[k] = training.chances[k];
    if (kind == 164 || kind == 166) c.postureHooks[10] = &enemy_brawler::HookHeldBreakFree;
}

// Think routine for kinds 162, 163, 164 and 166. The tests form a priority chain in which the
// first step that acts returns: posture, turning, pick gate, running attack, stunned target,
// queued pick, opener, dodge, counter. ThinkDefault takes what is left, so moving a step changes
// which reaction wins.
int32_t ThinkTrainingMaster(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace master_impl;
    SetSpeedByPosture(c, s);
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    if (c.GetHeldKind() != 0) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    if (s.posture == 1) {
        if (enemy_kinds::StanceCounter(c, s, 83, 30, 60) == 2) return 2;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Reset as soon as the posture is no longer 1, so the next stance starts its frame count from
    // zero.
    c.kindScratch[enemy_kinds::kStanceFrames] = 0;
    if (s.posture == 2) return enemy_kinds::QuickstepFollowUp(c, s, in);
    if (s.posture == 3) {
        if (s.kind == 162 && (s.motion == 6751 || s.motion == 6752)) {
            c.fighter->attributeFlags |= 1u << 18;
            // Turns by a quarter of the remaining heading on each call, so the fighter eases
            // towards the lock-on direction: a heading of 0x2000 gives a turn of 0x800.
            enemy_kinds::KindTurnBy(*c.fighter, enemy_kinds::HeadingToLockOn(*c.fighter) / 4);
        }
        return 0;
    }
    if (AbsBearing(s.targetBearing) > 0x6000) {
        c.ClearQueue();
        c.PushSequence(c.PickStepSequence(0));
        return 2;
    }
    const int32_t gate = enemy_kinds::PickGate(c, in);
    // A negative gate means no decision, and the chain goes on; zero or more is the finished
    // result of this think.
    if (gate >= 0) return gate;
    if (c.fighter->IsNeutralMode5() != 0) return RunningAttack(c, s, in);

    if (s.targetState20 && InRange(s, kRangeAttack)) return MasterStunAnswer(c, s);
    bool toDodge = false;
    if (c.waitTimer != 0) {
        if (s.targetHelpless) {
            toDodge = s.kind == 162;  // the reference goes straight to the dodge
        } else if (!c.IsQueueNonEmpty() && c.attackCooldown == 0 && c.CooldownGatedRoll(0, s)) {
            PushPickPending(c, nullptr);
            return 2;
        }
    }
    // The opener from beyond 3.2 (not used by kind 163; kind 166 sets the cooldown before its roll).
    if (!toDodge && s.kind != 163 && !s.targetHelpless && !InRange(s, kRange3_2) && c.attackCooldown == 0) {
        // The cooldown was zero on entry, so writing 0 after a failed roll restores it and lets
        // those kinds roll again on the next call.
        c.attackCooldown = InstalledCooldown(c, 0);
        if (c.RollChance(s.chanceNear)) {
            c.ClearQueue();
            // Sequence 61 needs both the random bit and a target within kRange5_0. Failing either
            // gives 121, the only opener beyond that range.
            if ((c.randomA.Next() & 1) && InRange(s, kRange5_0)) {
                c.PushSequenceUnique(61);
                c.kindScratch[kPickPending] = 1;
            } else {
                c.PushSequenceUnique(121);
            }
            return 2;
        }
        if (s.kind != 166) c.attackCooldown = 0;  // only kind 166 keeps the cooldown of a failed roll
    }
    if ((s.kind == 164 ? Dodge164(c, s) : enemy_kinds::DodgeByBearing(c, s)) == 2) return 2;
    if (MasterCounter(c, s) == 2) return 2;
    if (!c.IsQueueNonEmpty() && c.RollChance(s.chanceNear) && s.targetOpen && InRange(s, kRangeAttack))
        SetUrge(c, s);
    return EnemyControl::ThinkDefault(c, s, in);
}

// Kind 165 has its own routine because it also weighs the target's posture and whether it stands
// behind the target, and it changes lists as it goes.
int32_t ThinkTrainingMaster165(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace master_impl;
    // Set again on each call because the urge branch below switches to list B for a single default
    // think.
    c.weightedList = k165ListA;
    SetSpeedByPosture(c, s);
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    if (c.GetHeldKind() != 0) return EnemyControl::ThinkByHeldWeapon(c, s, in);
    if (s.posture == 1) {
        if (enemy_kinds::StanceCounter(c, s, 83, 20, 50) == 2) return 2;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    c.kindScratch[enemy_kinds::kStanceFrames] = 0;
    const bool behind = AbsBearing(s.selfBearing) > 0x6000;  // the enemy stands behind the target
    bool toListB = false;
    if (s.posture == 2) {
        // In posture 2 each failed condition ends the think with 2. The roll comes last, so no
        // random number is drawn unless the other conditions hold.
        if (s.targetState20 || behind || s.targetHelpless || !InRange(s, kRangeAttack) || c.attackCooldown != 0 ||
            !c.RollChance(s.chanceNear))
            return 2;
        c.attackCooldown = InstalledCooldown(c, 0);
        if (s.targetPosture == 1 && c.grabCooldown == 0) {
            if (c.RollChance(s.chanceFar)) {
                c.grabCooldown = InstalledCooldown(c, 1);
                c.PushSequence(168);
            }
            return 2;
        }
        // A target in posture 1 also lands here while grabCooldown is still running. This branch
        // writes the button into the input and returns 1 instead of pushing a sequence.
        if (s.targetPosture != 0) {
            if (c.swayCooldown != 0) return 2;
            c.swayCooldown = InstalledCooldown(c, 3);
            if (c.RollChance(s.chanceSway)) {
                in.held = kEnemyButtonHeavy;
                return 1;
            }
            return 2;
        }
        // Only a target in posture 0 gets this far; the flag skips the standing logic and goes
        // straight to the list B pick at the end.
        toListB = true;
    }
    if (!toListB) {
        if (s.posture == 3) return 0;
        if (s.targetPosture == 1 && c.attackCooldown == 0 && c.RollChance(s.chanceNear)) {
            c.attackCooldown = InstalledCooldown(c, 0);
            c.PushSequence(64);
            return 2;
        }
        // A target at a bearing above 20480 skips this whole block: the queue is cleared, 151 is
        // pushed, and a list B pick follows it.
        if (AbsBearing(s.targetBearing) <= 20480) {
            if (s.targetPosture == 8 && s.target->GetState() == 4 && !s.targetMotionFlag17 &&
                c.CooldownGatedRoll(0, s)) {
                c.ClearQueue();
                if (!InRange(s, kRange2_6)) c.PushSequence(157);
                // While the lock runs, the answer is 67. Once it has stopped, bone 10 decides:
                // below 1.4 gives 67, otherwise 38, which starts the lock at 60 so that 38 is not
                // repeated at once.
                if (!TimerStopped(c, kLowBoneLock)) {
                    c.PushSequence(67);
                } else if (GetFighterBoneHeight(*s.target, 10) < 1.4f) {
                    c.PushSequence(67);
                } else {
                    c.PushSequence(38);
                    c.kindTimers[kLowBoneLock] = 60;
                }
                return 2;
            }
            const int32_t gate = enemy_kinds::PickGate(c, in);
            if (gate >= 0) return gate;
            if (c.fighter->IsNeutralMode5() != 0) return RunningAttack(c, s, in);
            // The ordinary path needs a target that is not stunned, and an enemy that is either
            // not behind it or facing a helpless one. Everything else drops to the punishing
            // answers below.
            if (!s.targetState20 && (!behind || s.targetHelpless)) {
                if (c.waitTimer != 0 && !c.IsQueueNonEmpty() && c.CooldownGatedRoll(0, s)) {
                    PushPickPending(c, k165ListB);
                    return 2;
                }
                if (Dodge165(c, s) == 2) return 2;
                if (MasterCounter(c, s) == 2) return 2;
                if (!c.IsQueueNonEmpty() && c.RollChance(s.chanceNear) && s.targetOpen && InRange(s, kRangeAttack)) {
                    SetUrge(c, s);
                    c.weightedList = k165ListB;
                }
                return EnemyControl::ThinkDefault(c, s, in);
            }
            // A stunned target, or one whose back the enemy faces.
            const int32_t lesson = Lesson();
            // A running lesson overrides distance and cooldown checks, except that 7 and 8 still
            // choose by kRange2_0. Lessons other than 5 to 8 pick from list C.
            if (lesson >= 0) {
                if (lesson == 7 || lesson == 8) {
                    if (InRange(s, kRange2_0)) {
                        c.PushSequence(168);
                        c.grabCooldown = InstalledCooldown(c, 1);
                    } else {
                        c.PushSequence(131);
                    }
                } else {
                    c.PushSequence(lesson == 5 || lesson == 6 ? 64 : c.PickWeighted(k165ListC));
                    c.attackCooldown = InstalledCooldown(c, 0);
                }
            } else if (InRange(s, kRange2_0) && c.CooldownGatedRoll(1, s)) {
                c.PushSequence(168);
            } else if (!InRange(s, kRangeAttack)) {
                c.PushSequence(157);
            } else if (c.attackCooldown != 0) {
                c.PushSequence(c.PickRandomStep(0));
            } else if (c.RollChance(s.chanceNear)) {
                c.attackCooldown = InstalledCooldown(c, 0);
                // Only this branch empties the queue first; the other answers are added behind
                // whatever is already waiting.
                c.ClearQueue();
                enemy_kinds::PushPick(c, k165ListC);
            } else {
                c.PushSequence(c.PickRandomStep(0));
            }
            c.kindScratch[kPickPending] = 1;
            return 2;
        }
        c.ClearQueue();
        c.PushSequence(151);
    }
    enemy_kinds::PushPick(c, k165ListB);
    return 2;
}

// The table is indexed by the kind itself, so it must have at least 167 entries to hold kind 166.
void RegisterTrainingMasterInstallers(EnemyInstallFn* table) {
    for (const master_impl::MasterRow& r : master_impl::kMasterRows) table[r.kind] = &InstallTrainingMaster;
}

namespace {
namespace master_impl {
float g_boneHeightStandIn = 1.0f;
}  // namespace master_impl
}  // namespace

// Asks the motion service for the bone's world position. Without a motion, without the service, or
// when the call reports failure, it falls back to the fighter's own height plus a fixed offset,
// whichever bone was asked for. With y at 0.2 and the offset at 1.0 the result is 1.2, which the
// 1.4 test of kind 165 counts as low.
float GetFighterBoneHeight(const Fighter& f, int32_t bone) {
    float position[4];
    if (f.m_motion != nullptr && g_HumanMotionServices.boneWorldPosition != nullptr &&
        g_HumanMotionServices.boneWorldPosition(f.m_motion, bone, position))
        return position[1];
    return f.m_position.y + master_impl::g_boneHeightStandIn;
}

// The offset is one shared value, so a change applies to every fighter that takes the fallback and
// lasts until the next call.
void SetFighterBoneHeightStandIn(float height) { master_impl::g_boneHeightStandIn = height; }

}  // namespace enemy_gang
