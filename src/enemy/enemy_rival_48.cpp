// Rival kind 48 (and kind 82, the same fighter in a non-hostile encounter): a phase machine of a calm phase, a
// guard break into a powered phase (aura 0), a second guard break and a final phase with heat actions.
#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_rivals.h"
#include "src/fighter/enemy.h"

namespace enemy_rival {

namespace {
namespace rival48_impl {

using enemy_kinds::InRange;
using enemy_kinds::kPickPending;
using enemy_kinds::TimerStopped;
constexpr uint32_t E = enemy_kinds::kListEnd;

// The first numbers of each of these three lists add up to 100, so an entry reads as a percentage:
// 211 has 20 in kFirst, 30 in kPower and 15 in kFinal. The {0, E} entry has to stay last, as it
// marks the end of the list.
constexpr EnemyWeightedEntry kFirst[] = {{5, 0}, {5, 1}, {5, 204}, {20, 211}, {20, 208}, {20, 213}, {15, 61}, {10, 71}, {0, E}};
constexpr EnemyWeightedEntry kPower[] = {{30, 211}, {30, 208}, {40, 213}, {0, E}};
constexpr EnemyWeightedEntry kFinal[] = {{2, 0},   {2, 1},   {3, 204},  {3, 206},  {10, 205}, {15, 211},
                                         {10, 208}, {15, 209}, {10, 213}, {15, 214}, {10, 61},  {5, 71}, {0, E}};

// These slots lie in the same kindScratch array as the constants of enemy_rivals.h, where 7, 8 and
// 10 hold other values for the pair. The two sets must not be mixed on one fighter; kPhase and the
// four saved chances are common to both.
constexpr int32_t kCharged = 11;  // S11: the fighter has its heat actions
constexpr int32_t kRetort = 7;    // S7: the retort heat action (6110) has been played
constexpr int32_t kRetortOffered = 8;  // S8
constexpr int32_t kTaunts = 9;    // S9: the taunts of the final phase
constexpr int32_t kAttacked = 10; // S10

// Clamps before narrowing to a byte: a saved chance of 50 raised by half gives 75, while 80 gives
// 120 and is held at 99.
uint8_t Cap99(int32_t v) { return uint8_t(v > 99 ? 99 : (v < 0 ? 0 : v)); }

// Starts from an empty set, so a retort offer (6110) goes as well; the heat hook relies on this to
// swap it for the three regular actions.
void OfferFull(const EnemyControl& c) {
    enemy_kinds::ClearHeatOffers(c);
    for (int32_t id : {1550, 5040, 1020}) enemy_kinds::AddHeatOffer(c, id);
}

// A step on a sway roll: 154, or 155 with the class rule (87, and the urge for that answer).
bool SwayStep(EnemyControl& c, const EnemySituation& s, bool against6000) {
    // The 6000 scale makes the step rare: a chanceSway of 60 passes for 60 of 6000 values, about
    // one think in a hundred. Phase 1 uses it, phases 4 and 9 use the plain roll.
    const bool roll = against6000 ? int32_t(c.randomA.Next() % 6000) < s.chanceSway : c.RollChance(s.chanceSway);
    if (!roll) return false;
    // For a step other than 154 and 155 the function returns false with the queue untouched, so
    // the caller carries on with its think.
    const uint32_t step = c.PickStepByBearing(s, 0);
    if (step == 154) {
        c.ClearQueue();
        c.PushSequence(154);
        return true;
    }
    if (step == 155) {
        c.ClearQueue();
        if (s.targetMotionClass == 1) {
            c.PushSequence(87);
            c.urgeRepeat = 0;
            c.urgeTimer = 120;
        } else {
            c.PushSequence(155);
        }
        return true;
    }
    return false;
}

}  // namespace rival48_impl
}  // namespace

int32_t HookRival48Hold(EnemyControl& c, const EnemySituation& s);
int32_t HookRival48Hit(EnemyControl& c, const EnemySituation& s);
int32_t HookRival48Down(EnemyControl& c, const EnemySituation& s);
int32_t HookRival48Heat(EnemyControl& c, const EnemySituation& s);
int32_t ThinkRival48(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);

// Lays this kind's settings over the default ones, so InstallDefault has to run first. Without a
// fighter the control keeps the defaults, and ThinkRival48 is not installed.
void InstallRival48(EnemyControl& c) {
    using namespace rival48_impl;
    EnemyControl::InstallDefault(c);
    if (c.fighter == nullptr) return;
    Enemy* e = c.GetEnemy();
    if (e != nullptr) e->SetMovesetForHeld(0, 194);
    c.think = &ThinkRival48;
    c.thinkOffMask &= ~(0x80000000u >> 1);
    c.postureHooks[4] = &HookRival48Hold;
    c.postureHooks[6] = &HookRival48Hit;
    c.postureHooks[8] = &HookRival48Down;
    c.postureHooks[14] = &HookRival48Heat;
    c.behaviourFlags |= 1u << 14;
    const CActionFighterManager* m = GetFighterManager();
    const int32_t event = m != nullptr ? m->battleEventIndex : 0;
    const bool eventFight = event == 49 || event == 53;
    const bool npc = c.fighter->IsNpc() != 0;
    // Bits 14 to 16 end up set in an event fight and for an NPC alike; doubled health is what sets
    // the event fight apart. Without a manager the event counts as 0, so no event fight is
    // assumed.
    if (eventFight) {
        c.behaviourFlags |= 7u << 14;
        if (c.fighter->status != nullptr) {
            // Twice the max HP, held within the status record's 16-bit health fields.
            const int32_t doubled = int32_t(c.fighter->status->maxHp) * 2;
            // A maximum of 1200 becomes 2400. One of 40000 would give 80000 and is held at 65535,
            // where a plain cast would wrap to 14464.
            c.fighter->status->maxHp = uint16_t(doubled > 0xFFFF ? 0xFFFF : doubled);
            c.fighter->status->hp = c.fighter->status->maxHp;
        }
    } else if (npc) {
        c.behaviourFlags |= (1u << 15) | (1u << 16);
    }
    c.attackRange = 2.2f;
    c.engageRange = 3.2f;
    c.closeRange = 1.8f;
    c.behaviourFlags |= 1u << 12;
    if (e != nullptr) {
        e->skill63Flag = 1;
        e->grabHoldTime = 120;
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? 5 : 10;
    }
    c.weightedList = kFirst;
    c.kindScratch[kPhase] = 0;
    c.kindScratch[kRetort] = 0;
    c.kindScratch[kRetortOffered] = 0;
    c.kindScratch[kCharged] = 0;
    // These copies are the base from which phases 0, 3 and 6 compute the live chances. Scaling the
    // live values instead would compound with every cycle.
    for (int32_t k = 0; k < 4; ++k) c.kindScratch[kSavedNear + k] = c.chances[k];
    enemy_kinds::ClearHeatOffers(c);
    // An NPC outside the two event fights starts with no heat offers and kCharged at 0. That later
    // enables its stance counter in every phase, ties its taunts to the difficulty and skips the
    // wait branch of the think.
    if (eventFight || !npc) {
        OfferFull(c);
        c.kindScratch[kCharged] = 1;
    }
    // Has to follow the reset of kPhase above. Phase 8 leads to 9, which the think does not leave
    // by itself; the down and heat hooks can still send the fighter to phase 0.
    if (c.fighter->GetFighterKind() == 82) c.kindScratch[kPhase] = 8;
}

int32_t HookRival48Hold(EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr || c.fighter == nullptr || c.fighter->aiMotion.grabPhase == 1) return 0;
    // The value is raised to at least 5 and then squared, so RollEvery gets 25 at the low end and
    // 144 for a 12.
    int32_t b = EnemyControl::PercentLerp(s.chanceFar, 1, 12);
    if (b < 5) b = 5;
    if (c.RollEvery(b * b, 1, 1)) {
        // Unlike the think's own heat branch in phase 7, this one does not wait for timer 0. Timer
        // 3 also gates the answer to targetMotionFlag17, so that answer is held back afterwards.
        if (c.kindScratch[kPhase] == 7 && c.HasHeatCandidate()) {
            c.PushSequenceUnique(171);
            c.kindTimers[3] = 1200;
        } else {
            c.PushSequence(168);
        }
    }
    return 0;
}

// Offers the retort once, at 25 percent health or less. kRetortOffered stops a second offer while
// it is open, kRetort after it was played. The offer may be taken up in the same call; until 6110
// is a candidate the default class 6 handling runs.
int32_t HookRival48Hit(EnemyControl& c, const EnemySituation& s) {
    using namespace rival48_impl;
    int32_t* S = c.kindScratch;
    if (S[kRetort] == 0 && S[kRetortOffered] == 0 && c.fighter != nullptr &&
        enemy_kinds::HealthPercent(*c.fighter) <= 25) {
        enemy_kinds::OfferHeatAction(c, 6110);
        S[kRetortOffered] = 1;
    }
    if (S[kRetortOffered] == 1 && c.IsHeatCandidate(6110)) {
        c.ClearQueue();
        c.PushSequence(171);
        return 0;
    }
    return EnemyControl::HandleClass6(c, s);
}

// Runs the default handler first and passes on its result. Phases 1 to 3 survive a knockdown; from
// 4 on the aura stops and the cycle restarts, with phase 0 restoring chances and list on a later
// think.
int32_t HookRival48Down(EnemyControl& c, const EnemySituation& s) {
    const int32_t r = EnemyControl::HookDownDefault(c, s);
    if (c.kindScratch[kPhase] > 3) {
        if (c.fighter != nullptr) enemy_kinds::KindStopAura(*c.fighter, 0, 0);
        c.kindScratch[kPhase] = 0;
    }
    return r;
}

int32_t HookRival48Heat(EnemyControl& c, const EnemySituation& /*s*/) {
    using namespace rival48_impl;
    int32_t* S = c.kindScratch;
    // Any heat action but the retort ends the powered state by returning to phase 0. The retort
    // leaves the phase alone, and the kRetort test makes its bookkeeping happen once, even if the
    // hook is called again.
    if (c.GetPlayingHeatArchive() != 6110) {
        S[kPhase] = 0;
        c.kindTimers[3] = 300;
    } else if (S[kRetort] == 0) {
        S[kRetort] = 1;
        S[kRetortOffered] = 0;
        OfferFull(c);
    }
    return 0;
}

int32_t ThinkRival48(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace rival48_impl;
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    int32_t* S = c.kindScratch;
    Fighter& self = *c.fighter;
    int32_t& phase = S[kPhase];
    in.held |= kEnemyButtonRun;
    // Posture 1 is settled completely here, so the phase machine below does not advance during it.
    if (s.posture == 1) {
        if (c.IsSequencePending(83)) return 2;
        if ((phase == 4 || S[kCharged] == 0) && enemy_kinds::StanceCounter(c, s, 83, 30, 60, true, 12) == 2) return 2;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    S[12] = 0;
    S[6] = 0;
    if (s.targetMotionClass != 0 && TimerStopped(c, 5) && c.IsInFrontOfTarget(s) && EnemyControl::IsTargetClose(s)) {
        const uint32_t step = c.PickStepByBearing(s, 0);
        if (step == 154 || step == 155) {
            c.ClearQueue();
            // 87 replaces step 154 against motion class 2 and step 155 against class 1. Step 154
            // against class 1 therefore stays 154.
            c.PushSequence(s.targetMotionClass == (step == 154 ? 2 : 1) ? 87 : step);
            c.kindTimers[5] = 30;
            return 2;
        }
    }
    const int32_t gate = enemy_kinds::PickGate(c, in);
    if (gate >= 0) return gate;
    if (self.IsNeutralMode5() != 0) {
        if (InRange(s, kRange2_6) && TimerStopped(c, 2)) {
            if (c.RollChance(s.chanceNear)) {
                c.keepFrames = 0;
                c.PushSequence(122);
            }
            // Set whether or not the roll passed, so a failed roll also waits for the timer before
            // the next try.
            c.kindTimers[2] = 60;
        } else if (InRange(s, kRange1_4)) {
            c.ClearQueue();
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    if (s.targetState20) {
        c.ClearQueue();
        // Uses kPower whatever list the current phase has installed.
        enemy_kinds::PushPick(c, kPower);
        S[kPickPending] = 1;
        return 2;
    }
    if (enemy_kinds::AbsBearing(s.targetBearing) > 0x6000 && InRange(s, kRange1_8) && c.attackCooldown == 0 &&
        c.CooldownGatedRoll(0, s)) {
        c.PushSequence(70);
        S[kPickPending] = 1;
        return 2;
    }
    const bool p0 = s.posture == 0;
    switch (phase) {
        // Undoes what the later phases changed, then falls through so that phase 1 already acts in
        // this think.
        case 0:
            for (int32_t k = 0; k < 4; ++k) c.chances[k] = uint8_t(S[kSavedNear + k]);
            c.weightedList = kFirst;
            enemy_kinds::KindStopAura(self, 0, 0);
            c.aiFlags &= ~(1u << 29);
            if (S[kCharged] == 1) self.SetSpawnFlag29(0);
            c.kindTimers[0] = 1200;
            phase = 1;
            [[fallthrough]];
        case 1:
            if (c.IsTargetOpenAhead(s) && SwayStep(c, s, true)) return 2;
            // Timer 0 starts at 1200, so targetMotionFlag17 can end the calm phase once more than
            // 300 have run off; without it the phase lasts until the timer stops.
            if ((s.targetMotionFlag17 && c.kindTimers[0] < 900) || TimerStopped(c, 0)) {
                phase = 2;
                return 2;
            }
            break;
        // Both guard breaks wait for posture 0 and set behaviour bit 27, which phase 3 or 6 clears
        // again.
        case 2:
        case 5:
            if (!p0) break;
            c.ClearQueue();
            c.PushSequence(91);
            c.behaviourFlags |= 1u << 27;
            if (phase == 2) {
                enemy_kinds::KindStartAura(self, 0, 0);
                phase = 3;
            } else {
                c.aiFlags |= 1u << 29;
                // Uncharged fighters get 0 taunts at difficulty 0, one at 1 and 255 from 2 up. 255
                // is no special value: phase 7 counts it down like the others.
                S[kTaunts] = S[kCharged] == 1 ? 255 : (s.difficulty == 0 ? 0 : s.difficulty >= 2 ? 255 : 1);
                phase = 6;
            }
            c.kindTimers[1] = 120;
            return 2;
        case 3:
            if (!p0 || s.targetMotionFlag17) break;
            c.chances[0] = Cap99(S[kSavedNear] * 3 / 2);
            // Saved defense is halved, 60 giving 30; from 200 on the result is fixed at 99, which
            // keeps it within the chance range.
            c.chances[2] = S[kSavedDefense] >= 200 ? 99 : uint8_t(S[kSavedDefense] / 2);
            c.behaviourFlags &= ~(1u << 27);
            c.aiFlags |= 1u << 29;
            if (S[kCharged] == 1) self.SetSpawnFlag29(1);
            c.weightedList = kPower;
            phase = 4;
            return 2;
        case 4:
            if (SwayStep(c, s, false)) return 2;
            if (s.targetPosture == 3) {
                S[kAttacked] = 1;
                phase = 5;
            }
            break;
        case 6:
            if (!p0 || s.targetMotionFlag17) break;
            c.chances[0] = Cap99(S[kSavedNear] * 3 / 2);
            c.chances[1] = Cap99(S[kSavedFar] * 3 / 2);
            c.chances[2] = S[kSavedDefense] >= 400 ? 99 : uint8_t(S[kSavedDefense] / 4);
            c.behaviourFlags &= ~(1u << 27);
            c.weightedList = kFinal;
            phase = 7;
            // Holds back the heat action at the end of phase 7 until the timer has stopped.
            c.kindTimers[0] = 2400;
            return 2;
        case 7:
            // The roll stands before the timer and taunt tests, so it is also made when those then
            // refuse the taunt.
            if (c.IsTargetOpenAhead(s) && c.attackCooldown == 0 && c.CooldownGatedRoll(0, s) && TimerStopped(c, 6) &&
                S[kTaunts] > 0) {
                c.kindTimers[6] = 900;
                S[kTaunts] -= 1;
                c.ClearQueue();
                c.PushSequence(64);
                return 2;
            }
            // The step is queued without returning, so the heat check below may still clear it.
            // Timer 5 is shared with the step near the top of the think, which it also blocks.
            if (TimerStopped(c, 5) && c.IsTargetOpenAhead(s) && c.RollChance(s.chanceSway)) {
                const uint32_t step = c.PickStepByBearing(s, 0);
                if (step == 154 || step == 155) {
                    c.PushSequence(step);
                    c.kindTimers[5] = 120;
                }
            }
            if (s.targetPosture == 3 && c.HasHeatCandidate() && TimerStopped(c, 0)) {
                c.ClearQueue();
                c.PushSequence(171);
                return 2;
            }
            break;
        case 8:
            c.weightedList = kFinal;
            c.attackRange = 2.2f;
            c.engageRange = 3.2f;
            c.closeRange = 3.2f;
            phase = 9;
            [[fallthrough]];
        // Returns in either case, so the grab, wait and counter branches after the switch are not
        // reached in this phase.
        case 9:
            if (SwayStep(c, s, false)) return 2;
            return EnemyControl::ThinkDefault(c, s, in);
        default:
            phase = 0;
            break;
    }
    if (s.targetPosture == 1 && InRange(s, kRange2_0) && c.grabCooldown == 0 && c.CooldownGatedRoll(1, s)) {
        c.ClearQueue();
        c.PushSequence(168);
        return 2;
    }
    if (S[kCharged] == 1 && c.waitTimer != 0) {
        if (!c.IsQueueNonEmpty()) enemy_kinds::PushPick(c, nullptr);
        return 2;
    }
    // The answer needs timer 3 below zero. While it is not, each think with the flag sets it back
    // to 480, so a target that keeps the flag up postpones the answer. Within the shorter range a
    // failed roll still clears the queue and ends the think.
    if (s.targetMotionFlag17) {
        int32_t& t3 = c.kindTimers[3];
        if (t3 < 0) {
            if (InRange(s, kRange1_8)) {
                c.ClearQueue();
                if (c.RollChance(s.chanceNear)) {
                    c.PushSequence(80);
                    t3 = 480;
                }
                return 2;
            }
            if (InRange(s, kRange2_6)) {
                c.PushSequence(131);
                return 2;
            }
        } else {
            t3 = 480;
        }
    }
    // The urge is set in any phase that gets here, but urgeRepeat is cleared from phase 4 on and
    // outside easy mode.
    if (s.targetOpen && InRange(s, kRangeAttack)) {
        c.urgeTimer = 120;
        if (!c.easyMode && phase > 3) c.urgeRepeat = 0;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace enemy_rival
