// The duel think routines and their installers.
#include "src/enemy/enemy_duels.h"

#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/fighter/enemy.h"

namespace enemy_duel {

namespace {
namespace duel_impl {

using enemy_kinds::AbsBearing;
using enemy_kinds::InRange;
using enemy_kinds::kPickPending;
using enemy_kinds::TimerStopped;
constexpr uint32_t E = enemy_kinds::kListEnd;

// The first number of an entry is its weight and the second the sequence it picks. The weights
// before the closing {0, E} add up to 100 in each of these lists, so a weight reads as a
// percentage, as 221 at 20. Keep both the total and the closing entry when changing a list.
constexpr EnemyWeightedEntry k154[] = {{20, 221}, {20, 223}, {15, 216}, {5, 217}, {5, 218}, {10, 219}, {25, 220}, {0, E}};
constexpr EnemyWeightedEntry k156[] = {{10, 224}, {25, 225}, {25, 227}, {25, 229}, {15, 231}, {0, E}};
constexpr EnemyWeightedEntry k155[] = {{20, 238}, {20, 240}, {20, 239}, {15, 241}, {15, 242}, {10, 243}, {0, E}};
constexpr EnemyWeightedEntry k157[] = {{15, 61}, {10, 70}, {15, 71}, {15, 64}, {15, 2}, {15, 16}, {15, 12}, {0, E}};
constexpr EnemyWeightedEntry k153[] = {{25, 200}, {25, 202}, {25, 201}, {25, 203}, {0, E}};
constexpr EnemyWeightedEntry k153Stun[] = {{2, 0},   {2, 1},   {3, 204},  {3, 206},  {10, 205}, {15, 207}, {10, 211},
                                           {10, 212}, {10, 208}, {10, 209}, {10, 213}, {10, 214}, {3, 61},   {2, 71}, {0, E}};
constexpr EnemyWeightedEntry k153Boost[] = {{30, 211}, {30, 208}, {40, 213}, {0, E}};
constexpr EnemyWeightedEntry k159[] = {{10, 61}, {10, 64}, {2, 0},  {2, 1},  {3, 2},   {3, 3},   {15, 4},
                                       {15, 14}, {2, 15},  {2, 16}, {3, 17}, {3, 18}, {15, 19}, {15, 52}, {0, E}};
// 61 and 64 appear twice, at 12 and again at 13, so each of them carries 25 of the 100.
constexpr EnemyWeightedEntry k159Stun[] = {{12, 61}, {12, 64}, {12, 4}, {12, 14}, {13, 19}, {13, 52}, {13, 61}, {13, 64}, {0, E}};
constexpr EnemyWeightedEntry k160[] = {{2, 0},  {2, 1},   {3, 2},  {3, 3},  {15, 4},  {2, 10}, {3, 11},
                                       {5, 12}, {15, 13}, {2, 15}, {2, 16}, {3, 17},  {3, 18}, {5, 19},
                                       {20, 20}, {5, 36}, {10, 37}, {0, E}};

// These masks count bits from the top of the word: 0x80000000 >> 1 is 0x40000000, and >> 13 is
// 0x00040000. They match bits of thinkOffMask, where a set bit means off.
constexpr uint32_t kThink1 = 0x80000000u >> 1;
constexpr uint32_t kThink2 = 0x80000000u >> 2;
// Kind 153 keeps its saved chances in S2..S5, so its stance frames count in S12.
constexpr int32_t kStanceWord153 = 12;
constexpr uint32_t kThink3 = 0x80000000u >> 3;
constexpr uint32_t kThink13 = 0x80000000u >> 13;

// One row per kind, holding what InstallDuel writes over the default setup. ThinkDuel looks the
// row up again for its list, so a kind needs a row both to be installed and to be steered here.
struct DuelRow {
    int32_t kind;
    int32_t held, moveset;
    float attack, engage, close;  // attack 0: the default installer's ranges
    uint32_t thinkOn;
    int8_t grabEasy, grabNormal;
    int16_t holdTime;
    const EnemyWeightedEntry* list;
};

// Kind 153 is the row with attack 0, and kinds 50 and 84 are the rows that clear no thinkOffMask
// bits. Some lists are shared: 50 and 84 use k155 and kind 35 uses k157, so editing those lists
// changes several opponents.
constexpr DuelRow kDuelRows[] = {
    {154, 0, 209, 2.2f, 3.2f, 1.8f, kThink1 | kThink2, 6, 12, 120, k154},
    {156, 0, 213, 2.2f, 3.2f, 1.8f, kThink1 | kThink2, 6, 12, 120, k156},
    {155, 0, 212, 2.2f, 3.2f, 1.8f, kThink1 | kThink2, 6, 12, 120, k155},
    {157, 0, 210, 2.2f, 3.2f, 1.8f, kThink1 | kThink2, 5, 10, 120, k157},
    {153, 0, 194, 0.0f, 0.0f, 0.0f, kThink1, 6, 12, 120, k153},
    {50, 0, 195, 2.2f, 3.2f, 1.8f, 0, 4, 8, 120, k155},
    {84, 0, 195, 2.2f, 3.2f, 1.8f, 0, 4, 8, 120, k155},
    {159, 1, 297, 2.6f, 3.6f, 1.8f, kThink1 | kThink2, 10, 20, 240, k159},
    {160, 0, 211, 2.2f, 3.2f, 1.8f, kThink1 | kThink3, 5, 10, 120, k160},
    {35, 0, 214, 2.2f, 3.2f, 1.8f, kThink1 | kThink2 | kThink13, 2, 5, 120, k157},
};

// Returns a pointer into the constant table, so it stays valid and the caller owns nothing. An
// unknown kind gives null, which both callers answer by keeping the default behaviour.
const DuelRow* FindDuelRow(int32_t kind) {
    for (const DuelRow& r : kDuelRows)
        if (r.kind == kind) return &r;
    return nullptr;
}

// Clamps before narrowing to a byte, since a bare cast would wrap: 300 would become 44. With the
// default cap 120 becomes 99, and a negative value becomes 0.
uint8_t CapChance(int32_t v, int32_t cap = 99) { return uint8_t(v < cap ? (v < 0 ? 0 : v) : cap); }

void PushPickPending(EnemyControl& c, const EnemyWeightedEntry* list) {
    enemy_kinds::PushPick(c, list);
    c.kindScratch[kPickPending] = 1;
}

// The timed dodge: a target with a motion class, the timer stopped, the enemy in front of the target and close.
int32_t TimedDodge(EnemyControl& c, const EnemySituation& s, int32_t timer, int32_t frames, bool back) {
    // Until a step has been accepted nothing is changed, so a return of 0 leaves the queue and the
    // timer as they were and the caller can go on with its other checks.
    if (s.targetMotionClass == 0 || !TimerStopped(c, timer) || !c.IsInFrontOfTarget(s) ||
        !EnemyControl::IsTargetClose(s))
        return 0;
    const uint32_t step = c.PickStepByBearing(s, 0);
    if (step != 154 && step != 155) return 0;
    c.ClearQueue();
    // Step 154 is matched by motion class 2 and step 155 by class 1. On a match the step is
    // replaced by 156 or 87. For example, step 154 against class 2 with back false queues 87,
    // while step 154 against class 1 queues 154 itself.
    const uint8_t matching = step == 154 ? 2 : 1;
    c.PushSequence(s.targetMotionClass == matching ? (back ? 156 : 87) : step);
    c.kindTimers[timer] = frames;
    return 2;
}

// Arms the urge timer only when nothing is queued, so a planned sequence is not hurried. It
// returns 0 on both paths, and ThinkDuel goes on to ThinkDefault whatever happened here.
int32_t Urge(EnemyControl& c, const EnemySituation& s, bool resetRepeat) {
    if (!c.IsQueueNonEmpty() && s.targetOpen && InRange(s, kRangeAttack)) {
        if (resetRepeat) c.urgeRepeat = 0;
        c.urgeTimer = 120;
    }
    return 0;
}

}  // namespace duel_impl
}  // namespace

// InstallDefault must run first, because the row then overrides parts of its result and the
// chances saved at the end are read back after it. With no fighter or no row the default setup is
// left as it is.
void InstallDuel(EnemyControl& c) {
    using namespace duel_impl;
    EnemyControl::InstallDefault(c);
    const DuelRow* row = c.fighter != nullptr ? FindDuelRow(c.fighter->GetFighterKind()) : nullptr;
    if (row == nullptr) return;
    if (Enemy* e = c.GetEnemy()) {
        e->SetMovesetForHeld(row->held, row->moveset);
        e->skill63Flag = 1;
        // The enemy keeps its hold time in a byte: a longer time is held at the byte's largest value.
        e->grabHoldTime = int16_t(row->holdTime);
        // Both counts get the same value. For kind 154 that is 6 in easy mode and 12 otherwise.
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? row->grabEasy : row->grabNormal;
    }
    c.think = row->kind == 160 ? &ThinkDuel160 : &ThinkDuel;
    c.weightedList = row->list;
    // Only the row's bits are cleared. The others keep the state the default installer gave them.
    c.thinkOffMask &= ~row->thinkOn;
    if (row->attack > 0.0f) {
        c.attackRange = row->attack;
        c.engageRange = row->engage;
        c.closeRange = row->close;
    }
    // The chances before any boost: near, far, defense, sway.
    if (row->kind == 160) {
        // ThinkDuel160 recomputes its chances from these slots in several phases, so boosts don't
        // build on each other. The far chance is not kept because that routine never changes
        // chances[1].
        c.kindScratch[kSavedNear] = c.chances[0];
        c.kindScratch[k160SavedDefense] = c.chances[2];
        c.kindScratch[k160SavedSway] = c.chances[3];
    } else {
        c.kindScratch[kSavedNear] = c.chances[0];
        c.kindScratch[kSavedFar] = c.chances[1];
        c.kindScratch[kSavedDefense] = c.chances[2];
        c.kindScratch[kSavedSway] = c.chances[3];
    }
    // Phase 0 makes the first think that gets that far apply the boost: ThinkDuel does so while S0
    // is not 1, and ThinkDuel160 in its default case.
    c.kindScratch[kPhase] = 0;
    if (row->kind == 35) c.postureHooks[14] = &HookDuelHeat;
}

int32_t HookDuelHeat(EnemyControl& /*c*/, const EnemySituation& /*s*/) { return 0; }

// The checks run in a fixed order and the first that decides ends the think, so moving a block
// changes its priority. A think that queued something, or chooses to wait, returns 2; one that
// wrote the heavy button straight into the input returns 1. When nothing decides, ThinkDefault has
// the last word.
int32_t ThinkDuel(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace duel_impl;
    const DuelRow* row = FindDuelRow(s.kind);
    // Everything below uses s.target, c.fighter and row without testing them again, so this check
    // has to stay ahead of it.
    if (row == nullptr || s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    const int32_t k = s.kind;
    const bool kind50 = k == 50 || k == 84;
    // The run button is added to what is already held, before any of the later returns, so kinds
    // 50 and 84 keep it pressed on whichever path the think ends.
    if (kind50) in.held |= kEnemyButtonRun;

    // The waitTimer picks.
    if (k == 155 || k == 157 || k == 159 || k == 35) {
        // While waitTimer runs, these kinds do nothing but keep one pick queued. A pick is added
        // only to an empty queue, so a sequence under way is not piled upon.
        if (c.waitTimer != 0) {
            if (!c.IsQueueNonEmpty()) PushPickPending(c, nullptr);
            return 2;
        }
    } else if ((c.waitTimer != 0 || s.targetPosture == 10) && c.IsIdle()) {
        // Out of attack range the answer is 131, with no roll. In range a near roll decides, and a
        // failed roll does not end the think but falls through to the checks below.
        if (!InRange(s, kRangeAttack)) {
            c.PushSequence(131);
            return 2;
        }
        if (c.RollChance(s.chanceNear)) {
            // A target swinging at this very enemy gets the rush; kind 156 has no such answer.
            if (k != 156 && s.targetPosture == 3 && s.target->GetLockOnSlot() == c.fighter->GetSlot())
                c.PushSequenceUnique(64);
            else
                enemy_kinds::PushPick(c, nullptr);
            return 2;
        }
    }
    // Kind 35's heat press at half health.
    if (k == 35 && c.kindScratch[kPhase] == 0 && enemy_kinds::HealthPercent(*c.fighter) <= 50 && c.HasHeatCandidate()) {
        if (InRange(s, kRange2_2)) {
            c.ClearQueue();
            c.PushSequence(171);
        } else {
            c.PushSequenceUnique(121);
        }
        return 2;
    }

    if (s.posture == 1) {
        if (k == 153) {
            // A queued sequence is left to play before the stance counter may add another.
            if (c.IsQueueNonEmpty()) return 2;
            if (enemy_kinds::StanceCounter(c, s, 82, 30, 60, true, kStanceWord153) == 2) return 2;
        }
        // T4 is the timer that this kind's timed dodge sets to 30, so shortly after such a dodge
        // the queue is not dropped here.
        if (k == 159 && s.targetMotionClass != 0 && TimerStopped(c, 4)) {
            c.ClearQueue();
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    if (k == 153) {
        // Clearing the count outside posture 1 makes each new stay in that posture start from zero
        // instead of from leftover frames.
        c.kindScratch[kStanceWord153] = 0;
        // A queued 82 holds back all the later checks until it is no longer pending.
        if (c.IsSequencePending(82)) return 2;
    }
    if (s.posture == 2) {
        // These two kinds settle their own follow-up and never leave this branch without
        // returning. A target that is blocked, beyond 1.8 or spared by the near roll gives 2, with
        // no input written.
        if (k == 154 || k == 156) {
            const bool blocked = k == 156 ? s.targetHelpless != 0 : s.targetMotionFlag17 != 0;
            if (blocked || !InRange(s, kRange1_8)) return 2;
            if (c.RollChance(s.chanceNear)) {
                // Assigned, not added: any other button already in held is dropped so that heavy
                // stands alone.
                in.held = kEnemyButtonHeavy;
                return 1;
            }
            return 2;
        }
        // Kinds 50 and 84 have no follow-up of their own and carry on with the checks below even
        // in posture 2.
        if (k != 50 && k != 84) return enemy_kinds::QuickstepFollowUp(c, s, in);
    }
    // Timed dodges.
    if ((k == 153 || kind50) && TimedDodge(c, s, 5, 30, false) == 2) return 2;
    if (k == 159 && TimedDodge(c, s, 4, 30, true) == 2) {
        c.kindTimers[0] = 30;
        return 2;
    }
    // Running (kinds 157 and 35 have no running attack).
    if (k != 157 && k != 35 && c.fighter->IsNeutralMode5() != 0) {
        // T2 spaces out the decisions made while running. For kind 159 the counter below sets the
        // same timer to 480, which also delays its next running attack.
        int32_t& lock = c.kindTimers[2];
        const uint32_t reach = k == 159 ? kRange2_6 : kRange3_6;
        if (InRange(s, reach) && !s.targetMotionFlag17 && lock < 0) {
            if (c.RollChance(s.chanceNear)) {
                c.keepFrames = 0;
                c.PushSequence(k == 154 || k == 155 ? 123 : 122);
                c.kindScratch[kPickPending] = 1;
            } else if (k == 159) {
                c.ClearQueue();
                c.PushSequenceUnique(157);
                c.kindScratch[kPickPending] = 1;
                c.kindTimers[1] = 120;
            }
            // The lock is set whether or not the roll succeeded. Without it a failed roll would be
            // repeated on the next think, and the attack would come almost surely within a few
            // frames.
            lock = 120;
            return 2;
        }
        // Reached when the attack above was ruled out by distance, by the lock or by
        // targetMotionFlag17. Inside 1.4 the run is broken off with 151, unless a 123 is still
        // waiting to play.
        if (InRange(s, kRange1_4) && !c.IsSequencePending(123)) {
            c.ClearQueue();
            c.PushSequenceUnique(151);
            lock = 120;
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // A result of 0 or more is final and is handed straight back. A negative one lets the think go
    // on.
    const int32_t gate = enemy_kinds::PickGate(c, in, k == 157 || k == 35 ? 0 : 1);
    if (gate >= 0) return gate;
    // A stunned target.
    if (s.targetState20 && (k == 153 || k == 159 || InRange(s, kRange2_2))) {
        c.ClearQueue();
        PushPickPending(c, k == 153 ? k153Stun : k == 159 ? k159Stun : nullptr);
        return 2;
    }
    // Kind 153: a target behind inside 1.8 gets a near roll for 70.
    if (k == 153 && AbsBearing(s.targetBearing) > 0x6000 && InRange(s, kRange1_8) && c.RollChance(s.chanceNear)) {
        c.PushSequence(70);
        return 2;
    }
    // The counter.
    if (s.targetMotionFlag17) {
        if (k == 35) {
            // One decision is made each time T2 has stopped, and all three outcomes set it to 480.
            // The two flag changes are undone by the branch for kind 35 further down, once
            // targetMotionFlag17 is no longer set, so the two places must be changed together.
            if (TimerStopped(c, 2)) {
                c.behaviourFlags |= 1u << 9;
                c.fighter->attributeFlags &= ~(1u << 14);
                if (InRange(s, kRange1_8) && c.RollChance(s.chanceNear)) {
                    c.PushSequence(67);
                } else if (TimerStopped(c, 3)) {
                    c.PushSequence(91);
                    c.kindTimers[3] = 900;
                } else {
                    c.PushSequence(c.PickStepSequence(0));
                }
                c.kindTimers[2] = 480;
                return 2;
            }
        } else if (k == 157) {
            int32_t& lock = c.kindTimers[2];
            // While the lock is still running, each think that sees targetMotionFlag17 winds it
            // back to 480. It can therefore run out only after the target has stopped the motion
            // for that long. A failed roll leaves the lock alone, and the next think may roll
            // again.
            if (lock >= 0) {
                lock = 480;
            } else if (InRange(s, kRange1_8) && c.RollChance(s.chanceNear)) {
                c.ClearQueue();
                c.PushSequence(67);
                lock = 480;
                return 2;
            }
        } else if (k == 159) {
            // The 80 needs both the distance and the gated roll. If either fails, 91 is the
            // fallback, and T3 keeps that to once in 900 frames.
            if (InRange(s, kRange2_6) && c.CooldownGatedRoll(0, s)) {
                c.PushSequence(80);
                c.kindTimers[2] = 480;
                return 2;
            }
            if (TimerStopped(c, 3)) {
                c.PushSequence(91);
                c.kindTimers[2] = 480;
                c.kindTimers[3] = 900;
                return 2;
            }
        } else {
            int32_t& lock = c.kindTimers[3];
            if (lock < 0) {
                // One roll settles the close case. On success the counter is queued and the lock
                // set. On failure kinds 154, 155 and 156 queue 151, while 153, 50 and 84 queue
                // nothing; in both failures the lock stays open and the next think can roll again.
                if (InRange(s, kRange1_8)) {
                    c.ClearQueue();
                    const bool heavy = c.RollChance(s.chanceNear);
                    if (k == 153 || kind50) {
                        if (heavy) {
                            c.PushSequence(k == 153 ? 80 : 67);
                            lock = 480;
                        }
                    } else if (heavy) {
                        c.PushSequence(67);
                        lock = 480;
                    } else {
                        c.PushSequenceUnique(151);
                    }
                    return 2;
                }
                // Kinds 153, 50 and 84 run in with 131 only from inside 2.6 and otherwise go on to
                // the checks below. The rest run in from any distance.
                const bool runIn = (k == 153 || kind50) ? InRange(s, kRange2_6) : true;
                if (runIn) {
                    c.PushSequenceUnique(131);
                    return 2;
                }
            } else {
                // As for kind 157, the wait starts over as long as the target keeps up the motion.
                lock = 480;
            }
        }
    } else if (k == 35) {
        c.fighter->attributeFlags |= 1u << 14;
        c.behaviourFlags &= ~(1u << 9);
    }
    // The boost, once.
    if (k != 157 && k != 35 && k != 159 && c.kindScratch[kPhase] != 1) {
        if (!kind50) {
            if (k == 153) {
                c.chances[0] = CapChance(2 * c.kindScratch[kSavedNear]);
                c.weightedList = k153Boost;
            } else {
                c.chances[0] = CapChance(c.kindScratch[kSavedNear] * 3 / 2);
                c.chances[3] = CapChance(c.kindScratch[kSavedSway] * 3 / 2);
                c.weightedList = row->list;
            }
        }
        // Behaviour bit 2 protects the current ranges from being replaced. Otherwise closeRange is
        // raised to the engage range, 3.2, which also moves kind 153 off the default ranges it was
        // installed with.
        if (!(c.behaviourFlags & (1u << 2))) {
            c.attackRange = 2.2f;
            c.engageRange = 3.2f;
            c.closeRange = 3.2f;
        }
        c.kindScratch[kPhase] += 1;
    }
    // Kind 153: an open target ahead gets 64 on a near roll while T6 is stopped.
    if (k == 153 && c.IsTargetOpenAhead(s) && TimerStopped(c, 6) && c.RollChance(s.chanceNear)) {
        c.PushSequence(64);
        c.kindTimers[6] = 900;
        return 2;
    }
    // The dodge: kind 155 steps at every open target, kind 153 at most once in 300 frames (T5).
    if (k != 157 && k != 159 && k != 35 && (k != 153 || TimerStopped(c, 5)) && c.IsTargetOpenAhead(s) &&
        (k == 155 || c.RollChance(s.chanceSway))) {
        const uint32_t step = c.PickStepByBearing(s, 0);
        if (step == 154 || step == 155) {
            c.ClearQueue();
            c.PushSequence(step);
            if (k == 153) c.kindTimers[5] = 300;
            return 2;
        }
    }
    if (k == 157) {
        // Kind 157 reacts from the wider engage range and throws away its queue, where Urge waits
        // for an empty queue and the attack range.
        if (s.targetOpen && InRange(s, kRangeEngage)) {
            c.ClearQueue();
            c.urgeRepeat = 0;
            c.urgeTimer = 120;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // The repeat count is reset for kind 35 only above difficulty 1, for kinds 50 and 84 only
    // outside easy mode, and for the remaining kinds each time.
    const bool resetRepeat = k == 35 ? s.difficulty > 1 : kind50 ? c.easyMode == 0 : true;
    Urge(c, s, resetRepeat);
    // This comes after Urge on purpose of order: Urge tests for an empty queue, so a queue cleared
    // here lets the urge timer be armed on the next think, not on this one.
    if (k == 159 && s.targetOpen && InRange(s, kRangeAttack)) c.ClearQueue();
    return EnemyControl::ThinkDefault(c, s, in);
}

// S0 drives this routine as a small state machine. The switch first applies the current phase and
// may end the think; the posture, dodge, running and counter checks then follow for every phase
// that breaks out. Phase 0 sets up and becomes 1, 1 can become 2 below, and 4, 5 and 6 lead back
// to 0.
int32_t ThinkDuel160(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace duel_impl;
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    // A reference into kindScratch, so a change made in the switch is stored at once and is seen
    // by the phase tests later in the same think.
    int32_t& phase = c.kindScratch[kPhase];
    switch (phase) {
        case 1:
        case 2:
            break;
        case 3: {
            // At least 99: the larger of one and a half times the saved chance and 99.
            const auto boosted = [](int32_t saved) {
                // A saved 60 gives 90 and is raised to 99, 80 gives 120, and 200 gives 300, which
                // is held at 255 so that the byte does not wrap.
                const int32_t v = saved * 3 / 2;
                return uint8_t(v > 99 ? (v > 255 ? 255 : v) : 99);
            };
            c.chances[0] = boosted(c.kindScratch[kSavedNear]);
            c.chances[3] = boosted(c.kindScratch[k160SavedSway]);
            c.chances[2] = boosted(c.kindScratch[k160SavedDefense]);
            if (Enemy* e = c.GetEnemy()) e->SetMovesetForHeld(0, 211);
            c.attackRange = 2.6f;
            c.engageRange = 3.6f;
            c.closeRange = 1.8f;
            break;
        }
        // Runs for a single think, since the phase moves to 5 right away. The think bit and the
        // two flags set here are put back in phase 6, so the two cases have to stay in step.
        case 4:
            c.ClearQueue();
            c.PushSequence(61);
            c.thinkOffMask &= ~kThink3;
            c.fighter->attributeFlags |= 1u << 18;
            c.behaviourFlags |= 1u << 27;
            phase = 5;
            return 2;
        case 5:
            if (s.posture == 3) {
                // The turn is limited to 8192 either way per think: a bearing of 12000 turns by
                // 8192, and one of -3000 by the full -3000. The think ends here as long as posture
                // 3 lasts.
                int32_t turn = enemy_kinds::Signed16(s.targetBearing);
                if (turn > 8192) turn = 8192;
                if (turn < -8192) turn = -8192;
                enemy_kinds::KindTurnBy(*c.fighter, turn);
                return 2;
            }
            c.kindTimers[0] = 300;
            phase = 6;
            break;
        case 6:
            c.fighter->attributeFlags &= ~(1u << 18);
            c.thinkOffMask |= kThink3;
            c.behaviourFlags &= ~(1u << 27);
            phase = 0;
            break;
        // Taken in phase 0, both after the install and after phase 6. Near and sway are doubled up
        // to 99 and defense is left alone. T0 and T6 start here, and they hold back the change to
        // phase 2.
        default:
            c.chances[0] = CapChance(2 * c.kindScratch[kSavedNear]);
            c.chances[3] = CapChance(2 * c.kindScratch[k160SavedSway]);
            if (Enemy* e = c.GetEnemy()) e->SetMovesetForHeld(0, 211);
            c.attackRange = 2.2f;
            c.engageRange = 3.2f;
            c.closeRange = 1.8f;
            c.kindTimers[0] = 1200;
            c.kindTimers[6] = 1800;
            phase = 1;
            break;
    }
    if (s.posture == 2) return enemy_kinds::QuickstepFollowUp(c, s, in);
    if (s.posture == 1) {
        // T5 is the dodge timer, so the queue is kept for a while after a dodge. Unlike kind 159
        // in ThinkDuel, the default think still runs.
        if (s.targetMotionClass != 0 && TimerStopped(c, 5)) c.ClearQueue();
        return EnemyControl::ThinkDefault(c, s, in);
    }
    if (TimedDodge(c, s, 5, 30, false) == 2) return 2;
    if (phase == 1 && s.posture == 0 && TimerStopped(c, 0)) {
        // The draw comes last, so a random number is used only when T6 and the distance allow it.
        // With a near chance of 90 it succeeds in 90 of 6000 cases, or 1.5 percent per think. A
        // stunned target needs none of this.
        const bool eager = TimerStopped(c, 6) && InRange(s, kRange5_0) &&
                           int32_t(c.randomA.Next() % 6000) < s.chanceNear;
        if (s.targetState20 || eager) {
            phase = 2;
            c.kindTimers[1] = 120;
            return 1;
        }
    }
    if (c.fighter->IsNeutralMode5() != 0) {
        if (InRange(s, kRange2_6)) {
            if (c.RollChance(s.chanceNear)) {
                c.PushSequence(122);
            } else {
                c.PushSequenceUnique(157);
            }
            c.kindScratch[kPickPending] = 1;
            c.kindTimers[2] = 120;
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    const int32_t gate = enemy_kinds::PickGate(c, in);
    if (gate >= 0) return gate;
    if (s.targetState20 && InRange(s, kRange2_2) && phase != 4) {
        c.ClearQueue();
        c.PushSequence(70);
        c.kindTimers[1] = 60;
        return 2;
    }
    if (InRange(s, kRange1_8) && s.targetOpen) {
        c.ClearQueue();
        // The low bit of the draw decides: 71 when it is set, 67 when it is clear.
        c.PushSequence((c.randomA.Next() & 1) ? 71 : 67);
        c.kindTimers[1] = 120;
        return 2;
    }
    if (s.targetMotionFlag17) {
        int32_t& lock = c.kindTimers[3];
        // A failed roll inside 1.8 leaves the lock negative and falls to the next test. As 1.8
        // lies within 2.6, the answer is then 131.
        if (lock < 0 && InRange(s, kRange1_8) && c.RollChance(s.chanceNear)) {
            c.ClearQueue();
            c.PushSequence(80);
            lock = 480;
            return 2;
        }
        if (lock < 0 && InRange(s, kRange2_6)) {
            c.PushSequenceUnique(131);
            return 2;
        }
    }
    if (phase == 1 && InRange(s, kRange3_6) && c.RollChance(s.chanceSway)) {
        const uint32_t step = c.PickStepByBearing(s, 0);
        if (step == 154 || step == 155) {
            c.ClearQueue();
            c.PushSequence(step);
            return 2;
        }
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

// Writes straight into the table by kind without a bounds check, so the caller must provide at
// least 162 entries, 161 being the highest index used.
void RegisterDuelInstallers(EnemyInstallFn* table) {
    for (const duel_impl::DuelRow& r : duel_impl::kDuelRows) table[r.kind] = &InstallDuel;
    table[152] = &InstallDuelIF7;
    table[158] = &InstallDuel158;
    table[161] = &InstallDuelIF7;
}

}  // namespace enemy_duel
