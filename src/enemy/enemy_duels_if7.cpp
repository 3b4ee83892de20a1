// The duel opponents of the IF7 side mode that talk to it: kinds 152 and 161.
#include "src/enemy/enemy_duels.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/fighter/enemy.h"
#include "src/minigame/if7_mode.h"

namespace enemy_duel {

namespace {
namespace duel_if7_impl {

using enemy_kinds::AbsBearing;
using enemy_kinds::InRange;
using enemy_kinds::kPickPending;
using enemy_kinds::TimerStopped;
constexpr uint32_t E = enemy_kinds::kListEnd;

// As in the other lists, the weights add up to 100, so each one reads as a percentage.
constexpr EnemyWeightedEntry k161[] = {{5, 2},  {5, 29}, {5, 12}, {5, 18}, {8, 39}, {4, 61}, {4, 67}, {4, 71}, {4, 70},
                                       {4, 64}, {8, 78}, {8, 79}, {8, 80}, {8, 56}, {8, 54}, {8, 55}, {4, 53}, {0, E}};
constexpr EnemyWeightedEntry k152Near[] = {{2, 0},  {2, 1},  {3, 2},   {3, 3},   {10, 4},  {2, 15},
                                           {2, 16}, {3, 17}, {3, 18},  {10, 19}, {2, 10},  {3, 11},
                                           {10, 12}, {10, 36}, {10, 61}, {10, 67}, {15, 52}, {0, E}};
// ThinkDuel152 switches between the near list and this one at a distance of 2.6. Here 168 takes 30
// of the 100; the near list does not contain it.
constexpr EnemyWeightedEntry k152Far[] = {{10, 4}, {10, 19}, {10, 12}, {10, 36}, {10, 61}, {10, 67}, {10, 52}, {30, 168}, {0, E}};
constexpr EnemyWeightedEntry k152Wait[] = {{50, 71}, {50, 64}, {0, E}};

// Clamps to 0..99 before the cast, so a doubled chance such as 120 is stored as 99.
uint8_t Cap99(int32_t v) { return uint8_t(v > 99 ? 99 : (v < 0 ? 0 : v)); }

int32_t SlotOf(const EnemyControl& c) { return c.fighter != nullptr ? c.fighter->GetSlot() : -1; }

// The timed dodge with a back step (156) for the matching motion class.
int32_t TimedDodgeBack(EnemyControl& c, const EnemySituation& s, int32_t timer, int32_t frames) {
    // Each condition must hold before a step is picked, and a refused step leaves queue and timer
    // untouched. Step 154 is matched by class 2 and 155 by class 1: step 155 against class 1
    // becomes 156, while against class 2 it stays 155.
    if (s.targetMotionClass == 0 || !TimerStopped(c, timer) || !c.IsInFrontOfTarget(s) ||
        !EnemyControl::IsTargetClose(s))
        return 0;
    const uint32_t step = c.PickStepByBearing(s, 0);
    if (step != 154 && step != 155) return 0;
    c.ClearQueue();
    c.PushSequence(s.targetMotionClass == (step == 154 ? 2 : 1) ? 156 : step);
    c.kindTimers[timer] = frames;
    return 2;
}

}  // namespace duel_if7_impl
}  // namespace

// Sets up both kinds; whatever is not 161 takes the second branch. The default installer has to
// run first, because the chances saved here are the ones it leaves behind. Without a fighter its
// setup stays unchanged.
void InstallDuelIF7(EnemyControl& c) {
    using namespace duel_if7_impl;
    EnemyControl::InstallDefault(c);
    if (c.fighter == nullptr) return;
    const int32_t kind = c.fighter->GetFighterKind();
    Enemy* e = c.GetEnemy();
    if (e != nullptr) {
        e->skill63Flag = 1;
        e->grabHoldTime = 120;
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? 5 : 10;
    }
    c.kindScratch[kPhase] = 0;
    // S2 holds the near chance for both kinds, but the later slots differ: S5 is the far chance
    // for 161 and the sway chance for 152. Each think routine must read back with the constants of
    // its own kind.
    c.kindScratch[kSavedNear] = c.chances[0];
    if (kind == 161) {
        if (e != nullptr) e->SetMovesetForHeld(0, 306);
        c.think = &ThinkDuel161;
        c.attackRange = 2.2f;
        c.engageRange = 3.2f;
        c.closeRange = 1.8f;
        c.behaviourFlags |= 1u << 12;
        c.thinkOffMask &= ~((0x80000000u >> 1) | (0x80000000u >> 2));
        c.weightedList = k161;
        c.postureHooks[10] = &HookDuel161Held;
        c.kindScratch[k161SavedDefense] = c.chances[2];
        c.kindScratch[k161SavedSway] = c.chances[3];
        c.kindScratch[k161SavedFar] = c.chances[1];
    } else {
        if (e != nullptr) {
            e->SetMovesetForHeld(0, 264);
            e->SetMovesetForHeld(2, 266);
        }
        c.think = &ThinkDuel152;
        c.attackRange = 2.6f;
        c.engageRange = 3.6f;
        c.closeRange = 1.8f;
        c.thinkOffMask &= ~((0x80000000u >> 1) | (0x80000000u >> 2) | (0x80000000u >> 13));
        c.weightedList = k152Near;
        c.postureHooks[6] = &HookDuel152DisplayOff;
        c.postureHooks[10] = &HookDuel152DisplayOff;
        c.kindScratch[kSavedFar] = c.chances[1];
        c.kindScratch[kSavedDefense] = c.chances[2];
        c.kindScratch[kSavedSway] = c.chances[3];
    }
}

// Works only after ThinkDuel161 has set kindState to 1 along with its boost, and stops once phase
// 2 there puts it back to 0. The queue is emptied first so that 173 is next to play.
int32_t HookDuel161Held(EnemyControl& c, const EnemySituation& s) {
    if (c.kindState == 1 && s.target != nullptr && c.fighter != nullptr && c.fighter->aiMotion.grabPhase != 1) {
        c.ClearQueue();
        c.PushSequence(173);
    }
    return 0;
}

int32_t HookDuel152DisplayOff(EnemyControl& /*c*/, const EnemySituation& /*s*/) {
    IF7Mode* mode = GetLiveIF7Mode();
    // The display is touched only if it is on. ThinkDuel152 drives the same display from the
    // posture, and this hook turns it off in the hooked postures 6 and 10.
    if (IF7IsDisplayOn(mode)) IF7SetDisplay(mode, 0, false);
    return 0;
}

int32_t ThinkDuel161(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace duel_if7_impl;
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    int32_t* S = c.kindScratch;
    int32_t& phase = S[kPhase];
    // Ends the boosted state. With the phase back at 0, a later think that gets as far as the
    // boost block applies it again and sets kindState once more.
    if (phase == 2) {
        c.ClearQueue();
        c.kindState = 0;
        phase = 0;
        return 1;
    }
    if (s.posture == 1) {
        int32_t& frames = S[12];
        // S12 counts the thinks spent in posture 1. The reaction needs the target in posture 3
        // while the count is 31 to 60, and it then starts the count over. If 60 is reached without
        // one, no reaction follows until the posture has been left.
        if (frames < 60) {
            ++frames;
            if (frames > 30 && s.targetPosture == 3) {
                IF7React(GetLiveIF7Mode(), SlotOf(c));
                frames = 0;
                return 2;
            }
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Any think past the posture 1 branch clears the count, so the next stay starts from zero.
    S[12] = 0;
    if (s.posture == 2) {
        // The gated roll is tried only during these two motions. In any other motion of posture 2
        // the think just waits.
        if ((s.motion == 6528 || s.motion == 6529) && c.CooldownGatedRoll(0, s)) {
            in.held = kEnemyButtonHeavy;
            return 1;
        }
        return 2;
    }
    if (c.waitTimer != 0) {
        if (!c.IsQueueNonEmpty()) enemy_kinds::PushPick(c, nullptr);
        return 2;
    }
    if (c.fighter->IsNeutralMode5() != 0) {
        // T2 is set only when the attack is chosen. A failed roll goes to the default think and
        // may be repeated on the next one.
        if (InRange(s, kRange2_6) && TimerStopped(c, 2) && c.RollChance(s.chanceNear)) {
            c.keepFrames = 0;
            c.PushSequence(122);
            c.kindTimers[2] = 120;
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    const int32_t gate = enemy_kinds::PickGate(c, in);
    if (gate >= 0) return gate;
    if (s.targetState20) {
        c.ClearQueue();
        // Shares the answer between a pick and 168 in the ratio near to far. With 60 and 40 the
        // draw runs from 0 to 99: 0 to 59 gives the pick and 60 to 99 gives 168. The test for
        // total > 0 avoids a modulo by zero; with both chances at 0 the pick is used.
        const int32_t total = int32_t(s.chanceNear) + int32_t(s.chanceFar);
        if (total > 0 && int32_t(c.randomA.Next() % uint32_t(total)) >= s.chanceNear)
            c.PushSequence(168);
        else
            enemy_kinds::PushPick(c, nullptr);
        S[kPickPending] = 1;
        return 2;
    }
    if (s.targetMotionFlag17) {
        if (InRange(s, kRange2_2)) {
            c.PushSequenceUnique(67);
            c.kindTimers[3] = 300;
        } else {
            c.PushSequenceUnique(145);
        }
        return 2;
    }
    if (phase == 0) {
        // Worked out from the saved values, so repeating the boost does not compound it: 50
        // becomes 75, and 80 becomes 99 instead of 120. The far chance is restored without
        // scaling.
        c.chances[0] = Cap99(S[kSavedNear] * 3 / 2);
        c.chances[2] = Cap99(S[k161SavedDefense] * 3 / 2);
        c.chances[3] = Cap99(S[k161SavedSway] * 3 / 2);
        c.chances[1] = uint8_t(S[k161SavedFar]);
        c.fighter->SetSpawnFlag29(1);
        c.kindState = 1;
        phase = 1;
    }
    if (c.IsTargetOpenAhead(s) && TimerStopped(c, 4) && c.RollChance(s.chanceSway)) {
        const uint32_t step = c.PickStepByBearing(s, 0);
        // T4 starts only when a side step was really queued. Any other step lets the think go on
        // with the timer still stopped.
        if (step == 154 || step == 155) {
            c.ClearQueue();
            c.PushSequence(step);
            c.kindTimers[4] = 300;
            return 2;
        }
    }
    if (!c.IsQueueNonEmpty() && s.targetOpen && InRange(s, kRangeAttack)) {
        c.urgeRepeat = 0;
        c.urgeTimer = 120;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

int32_t ThinkDuel152(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace duel_if7_impl;
    if (c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    int32_t* S = c.kindScratch;
    // Chosen anew on every think and ahead of the checks that push a pick, so the list follows the
    // distance.
    c.weightedList = InRange(s, kRange2_6) ? k152Near : k152Far;
    // Behaviour bit 13 mirrors T9 on each think. The same timer must have stopped before 168 is
    // allowed against a stunned target below.
    if (TimerStopped(c, 9))
        c.behaviourFlags |= 1u << 13;
    else
        c.behaviourFlags &= ~(1u << 13);
    // Done before the target test, so the display also goes off outside posture 2 when there is no
    // target.
    IF7SetDisplay(GetLiveIF7Mode(), 0, s.posture == 2);
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    if (TimedDodgeBack(c, s, 4, 30) == 2) return 2;
    if (c.fighter->IsNeutralMode5() != 0) {
        if (InRange(s, kRange2_2) && !s.targetMotionFlag17) {
            enemy_kinds::PushPick(c, nullptr);
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // T5 is set only after a successful roll, so a failed one can be tried again on the next
    // think.
    if (AbsBearing(s.targetBearing) > 0x6000 && InRange(s, kRange1_8) && TimerStopped(c, 5) &&
        c.RollChance(s.chanceNear)) {
        c.PushSequence(70);
        c.kindTimers[5] = 300;
        return 2;
    }
    if (c.waitTimer != 0) {
        if (!c.IsQueueNonEmpty()) enemy_kinds::PushPick(c, k152Wait);
        return 2;
    }
    // Waits for posture 0 and then uses up the whole think. A saved 45 becomes 90 and 60 becomes
    // 99 instead of 120. Setting S0 to 1 keeps it from running a second time.
    if (S[kPhase] == 0 && s.posture == 0) {
        c.chances[0] = Cap99(2 * S[kSavedNear]);
        c.chances[2] = Cap99(2 * S[kSavedDefense]);
        c.chances[3] = Cap99(2 * S[kSavedSway]);
        c.fighter->SetSpawnFlag29(1);
        c.fighter->SetStepSpeedPercent(1100);
        c.fighter->SetStepBlendPercent(20);
        c.aiFlags |= 1u << 29;
        S[kPhase] = 1;
        return 2;
    }
    // Unlike kind 161, this dodge needs neither an open target nor a stopped timer, only the
    // distance and the sway roll.
    if (InRange(s, kRange2_2) && c.RollChance(s.chanceSway)) {
        const uint32_t step = c.PickStepByBearing(s, 0);
        if (step == 154 || step == 155) {
            c.ClearQueue();
            c.PushSequence(step);
            return 2;
        }
    }
    if (s.targetState20) {
        c.ClearQueue();
        // The far roll is made before T9 is looked at, so it is used up even when the timer then
        // forbids 168. Whenever one condition fails, a pick takes its place.
        if (InRange(s, kRange2_0) && s.target->CanBeGrabbed() != 0 && c.RollChance(s.chanceFar) &&
            TimerStopped(c, 9))
            c.PushSequence(168);
        else
            enemy_kinds::PushPick(c, nullptr);
        return 2;
    }
    if (!c.IsQueueNonEmpty() && s.targetOpen && InRange(s, kRangeAttack)) {
        c.urgeRepeat = 0;
        c.urgeTimer = 120;
    }
    if (s.targetMotionFlag17 && InRange(s, kRange2_6) && TimerStopped(c, 3)) {
        // The timer is set and the think ends whether or not the roll succeeded, which leaves one
        // chance to counter in 480 frames.
        if (c.RollChance(s.chanceNear)) c.PushSequence(28);
        c.kindTimers[3] = 480;
        return 2;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace enemy_duel
