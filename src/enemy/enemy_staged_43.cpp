// Kind 43: a staged fight that asks for its story heat action once below 20 % health, doubles its chances in
// a timed power stage, then drifts around its target before it resets.
#include <bit>
#include <cmath>

#include "engine/system/debug_output.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/fighter/enemy.h"
#include "src/mission/scenario_state.h"

namespace {
namespace staged43_impl {

// These are slots of kindScratch, so what the stages remember lasts from one think to the next.
// kHeatRequest is 0 for no request, 1 for asked, and 2 once the heat action was queued while the
// story flag stood at 1; kHeatSpent turns 1 when a request at 2 is cleared. kDriftX and kDriftZ
// hold float bits and must go through WorkF and SetWorkF.
constexpr int32_t kStage = 0, kPending = 1, kNear = 2, kDefense = 3, kSway = 4, kStartHealth = 5;
constexpr int32_t kHeatRequest = 6, kHeatSpent = 7, kMoving = 8, kDriftX = 16, kDriftZ = 17;
constexpr int32_t kStoryFlag = 628;
constexpr int32_t kStoryHAct = 6020;
// The longest run of stages within one think is 4, 5, 6, which takes three passes, so this cap is
// met only if a change to the stages makes them loop.
constexpr int32_t kMaxStagePasses = 16;

// The story flag is the fight's own bookkeeping: its writes must not run the story state's change reactions.
void WriteStoryFlag(int32_t value) {
    CScenarioState* state = CScenarioState::Get();
    // The old value is kept and put back, not replaced by 1, so hooks that were already off stay
    // off afterwards. With no state object the flag write still goes ahead.
    const uint32_t hooks = state != nullptr ? state->hooksEnabled : 0;
    if (state != nullptr) state->hooksEnabled = 0;
    CScenarioState::SetNamedFlag(kStoryFlag, value);
    if (state != nullptr) state->hooksEnabled = hooks;
}

// The clamp must come before the narrowing to 8 bits: a doubled 60 gives 120 and becomes 99, while
// a doubled 130 would be 260 and wrap to 4.
uint8_t Cap99(int32_t v) { return uint8_t(v > 99 ? 99 : (v < 0 ? 0 : v)); }

bool Held(const EnemyControl& c) { return c.fighter != nullptr && ekinds::FighterHoldSubState(*c.fighter) == 1; }

void Tuning(EnemyControl& c, int32_t x, int32_t y) {
    if (c.fighter == nullptr) return;
    ekinds::Extras(*c.fighter).tuningA = x;
    ekinds::Extras(*c.fighter).tuningB = y;
}

void AttackHold(EnemyControl& c, bool on) {
    if (c.fighter != nullptr) c.fighter->SetAttackHold(on ? 1 : 0);
}

// The slot is an int32_t, so the float's bits are stored unchanged; a plain conversion would cut a
// drift step such as 0.036 to 0.
float WorkF(const EnemyControl& c, int32_t i) { return std::bit_cast<float>(c.kindScratch[i]); }
void SetWorkF(EnemyControl& c, int32_t i, float v) { c.kindScratch[i] = std::bit_cast<int32_t>(v); }

// The drift of stage 7: towards the target in steps of at most 4 cm, damped by 0.9; pushed back to 0.5 m away
// from a target that lies down right next to the enemy.
void Drift(EnemyControl& c, const EnemySituation& s) {
    if (c.fighter == nullptr || s.target == nullptr) return;
    const float ox = WorkF(c, kDriftX), oz = WorkF(c, kDriftZ);
    float vx = s.target->m_position.x - c.fighter->m_position.x;
    float vz = s.target->m_position.z - c.fighter->m_position.z;
    const float len = std::sqrt(vx * vx + vz * vz);
    // The 0.04 limits what one call adds, not the whole move. From rest with a distant target the
    // steps are 0.036, then 0.9 * (0.036 + 0.04) = 0.0684, and they approach 0.36. A gap of 0.04
    // or less is used as it is, which also avoids dividing by a zero length.
    if (len > 0.04f) {
        vx = vx / len * 0.04f;
        vz = vz / len * 0.04f;
    }
    bool halved = false;
    // A negative dot product means the carried step points away from the target, so the pull is
    // halved and the turn back is softer.
    if (ox * vx + oz * vz < 0.0f) {
        vx *= 0.5f;
        vz *= 0.5f;
        halved = true;
    }
    float nx = 0.9f * (ox + vx), nz = 0.9f * (oz + vz);
    // The push replaces the damped step and is stored as the new carry. The next call then finds
    // the carry pointing away, sets halved and cannot push again at once: -0.5 becomes 0.9 * (-0.5
    // + 0.02) = -0.432. The squared limit of 0.64 stands for a distance of 0.8.
    if (s.targetPosture == 6 && s.distanceSq < 0.64000005f && !halved && len > 0.0f) {
        nx = -(s.target->m_position.x - c.fighter->m_position.x) / len * 0.5f;
        nz = -(s.target->m_position.z - c.fighter->m_position.z) / len * 0.5f;
    }
    EntityVec4 p = c.fighter->m_position;
    p.x += nx;
    p.z += nz;
    c.fighter->SetPositionRaw(p);
    SetWorkF(c, kDriftX, nx);
    SetWorkF(c, kDriftZ, nz);
}

// Posture hook 4. It starts timer 9 each time it runs with a target and no hold; while that timer
// runs, stage 4 and the step after the stages do not pick sequence 168 and ThinkKind43 keeps
// behaviour bit 0x2000 off.
int32_t Class4(EnemyControl& c, const EnemySituation& s) {
    using namespace ekinds;
    if (s.target == nullptr || Held(c)) return 0;
    c.kindTimers[9] = 1200;
    int32_t b = Lerp100(s.chanceFar, 1, 12);
    // The chance handed on is the square of b, so the floor of 5 means at least 25, and the 40
    // used when both modeFlag and storyFlag are set means 1600.
    if (b < 5) b = 5;
    if (c.modeFlag != 0 && c.storyFlag != 0) b = 40;
    const int32_t motion = c.fighter != nullptr ? c.fighter->aiMotion.motionId : s.motion;
    if (PeriodicChance(c, b * b, 1, 1) && (motion == 50 || motion == 443 || motion == 2931)) {
        c.kindTimers[3] = 480;
        ClearSequence(c);
        // Bit 0x2000000 is set by stage 0 and removed by stage 3, so until the power stage starts
        // a pending heat action is passed over here and 168 is pushed.
        if (c.modeFlag == 0 && HasPendingHAct(c) && (c.aiFlags & 0x2000000u) == 0)
            c.PushSequence(171);
        else
            c.PushSequence(168);
    }
    return 0;
}

// Posture hook 14, which closes a heat request. Once the archive number is no longer the story
// one, a request at 2 counts as spent, while one still at 1 is dropped without being spent and can
// be raised again.
int32_t Class14(EnemyControl& c, const EnemySituation& /*s*/) {
    if (ekinds::GetHActArchiveNo(c) != kStoryHAct) {
        if (c.kindScratch[kHeatRequest] == 2) c.kindScratch[kHeatSpent] = 1;
        c.kindScratch[kHeatRequest] = 0;
    }
    return 0;
}

// Next runs the new stage in the same think, Leave goes on to the steps after the stages, and
// Answer ends the think with the value in *answer, which is read in that case alone.
enum class Flow { Next, Leave, Answer };

Flow RunStage(EnemyControl& c, const EnemySituation& s, int32_t a, int32_t* answer) {
    using namespace ekinds;
    int32_t* w = c.kindScratch;
    switch (w[kStage]) {
    default:  // 0 and any value outside 1-8
        // The health at entry is the mark stage 1 measures the loss from, so every cycle needs a
        // fresh loss of more than 10.
        w[kStartHealth] = a;
        c.chances[0] = Cap99(w[kNear]);
        c.chances[2] = Cap99(w[kDefense]);
        c.chances[3] = Cap99(w[kSway]);
        Tuning(c, 550, 40);
        c.aiFlags |= 0x2000000u;
        SetChoiceList(c, 71);
        w[kStage] = 1;
        return Flow::Next;
    case 1:
        // From a start of 100 the power stage opens at 89 down to 31. A start of 41 or less can no
        // longer open it, because a would have to be below 31 and at least 31 at once.
        if (a < w[kStartHealth] - 10 && a >= 31) {
            if (w[kHeatSpent] == 0) w[kHeatRequest] = 1;
            w[kStage] = 3;
            return Flow::Next;
        }
        return Flow::Leave;
    case 2:
        w[kStage] = 3;
        return Flow::Next;
    case 3:
        *answer = 2;
        // The power stage waits here until Class14 has cleared the request, so its 1800 timer does
        // not run down during the heat action.
        if (w[kHeatRequest] != 0) return Flow::Answer;
        // The values are worked out from the saved chances, not the current ones, so repeated
        // cycles do not pile up. Near and sway double, but defense is halved.
        c.chances[0] = Cap99(2 * w[kNear]);
        c.chances[3] = Cap99(2 * w[kSway]);
        c.chances[2] = Cap99(w[kDefense] / 2);
        if (c.fighter != nullptr) enemy_kinds::KindStartAura(*c.fighter, 18, 0);
        AttackHold(c, true);
        Tuning(c, 1100, 20);
        c.aiFlags = (c.aiFlags & ~0x2000000u) | 0x20000000u;
        c.kindTimers[7] = 1800;
        w[kStage] = 4;
        return Flow::Answer;
    case 4:
        // The power stage outlasts its timer while a heat request is open or the target is in
        // posture 8.
        if (!Stopped(c, 7) || w[kHeatRequest] != 0 || s.targetPosture == 8) {
            if (!Has(s, kRange5_0)) return Flow::Leave;
            const uint32_t d = PickSwayAway(c, s, 0);
            if (d != kNone) {
                ClearSequence(c);
                c.PushSequence(d);
                *answer = 2;
                return Flow::Answer;
            }
            if (s.targetHelpless) return Flow::Leave;
            if (NearRoll(c, s)) {
                ClearSequence(c);
                PushChoice(c);
            } else if (Stopped(c, 9) && FarRoll(c, s)) {
                ClearSequence(c);
                c.PushSequence(Has(s, kRange2_0) ? 168 : 157);
            } else {
                // Unlike the branches above, this one leaves the queue alone and adds to it.
                c.PushSequence(162);
            }
            c.kindTimers[1] = 60;
            *answer = 2;
            return Flow::Answer;
        }
        w[kStage] = 5;
        return Flow::Next;
    case 5:
        if (s.posture != 0 || w[kHeatRequest] != 0) return Flow::Leave;
        w[kStage] = 6;
        return Flow::Next;
    case 6: {
        const int32_t motion = c.fighter != nullptr ? c.fighter->aiMotion.motionId : s.motion;
        if (motion == 6274) {
            c.behaviourFlags |= 0x8000000u;
            w[kStage] = 7;
            c.kindTimers[8] = 300;
            c.kindTimers[1] = 60;
        } else {
            // This branch repeats each time the stage runs until motion 6274 plays, so the home
            // position is the last one before the drift and the drift starts from rest.
            SetCharging(c, true);
            ClearSequence(c);
            c.PushSequence(106);
            if (c.fighter != nullptr) {
                c.homePosition[0] = c.fighter->m_position.x;
                c.homePosition[1] = c.fighter->m_position.y;
                c.homePosition[2] = c.fighter->m_position.z;
            }
            SetWorkF(c, kDriftX, 0.0f);
            SetWorkF(c, kDriftZ, 0.0f);
        }
        *answer = 2;
        return Flow::Answer;
    }
    case 7:
        // Timer 8 serves twice: 300 for the drift, then 360 for the pause of stage 8.
        if (Stopped(c, 8)) {
            ClearSequence(c);
            c.PushSequence(0);
            if (c.fighter != nullptr) enemy_kinds::KindStopAura(*c.fighter, 18, 0);
            w[kStage] = 8;
            c.kindTimers[8] = 360;
            *answer = 2;
            return Flow::Answer;
        }
        Drift(c, s);
        *answer = 1;
        return Flow::Answer;
    case 8:
        *answer = 2;
        if (!Stopped(c, 8)) return Flow::Answer;
        // Undoes what stages 3, 6 and 7 switched on. The chances and the tuning pair stay raised
        // until stage 0 runs again and restores them.
        SetCharging(c, false);
        AttackHold(c, false);
        c.behaviourFlags &= ~0x8000000u;
        c.aiFlags &= ~0x20000000u;
        ClearSequence(c);
        c.PushSequence(61);
        w[kStage] = 0;
        c.kindTimers[1] = 60;
        return Flow::Answer;
    }
}

}  // namespace staged43_impl
}  // namespace

namespace ekinds {

void InstallKind43(EnemyControl& c) {
    using namespace staged43_impl;
    EnemyControl::InstallDefault(c);
    SetMotionStyle(c, 0, 264);
    SetMotionStyle(c, 2, 266);
    c.postureHooks[4] = &Class4;
    c.postureHooks[14] = &Class14;
    c.think = &ThinkKind43;
    ThinkInClass(c, 1, true);
    ThinkInClass(c, 13, true);
    c.behaviourFlags |= 0x4000u | 0x3000u;
    if (c.easyMode != 0)
        c.behaviourFlags &= ~0x18000u;
    else
        c.behaviourFlags |= 0x18000u;
    SetDistances(c, 2.6f, 3.6f, 1.8f);
    SetAbility63(c);
    SetGrab(c, 120, 5, 10);
    SetChoiceList(c, 71);
    c.kindScratch[kStage] = 0;
    c.kindScratch[kStartHealth] = 100;
    c.kindScratch[kHeatSpent] = 0;
    // The base chances are taken after InstallDefault and before any stage changes them; stages 0
    // and 3 both calculate from these copies.
    c.kindScratch[kNear] = c.chances[0];
    c.kindScratch[kDefense] = c.chances[2];
    c.kindScratch[kSway] = c.chances[3];
    // A flag left at 1 would let ThinkKind43 lift a request made by stage 1 to 2, and the story
    // heat action would count as spent too early.
    WriteStoryFlag(0);
}

int32_t ThinkKind43(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace staged43_impl;
    int32_t* w = c.kindScratch;
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    const int32_t a = HealthA(c);
    SetChoiceList(c, Has(s, kRange2_6) ? 71 : 73);
    if (Stopped(c, 9))
        c.behaviourFlags |= 0x2000u;
    else
        c.behaviourFlags &= ~0x2000u;

    // 3-4. The story heat action below 20 %, asked for once.
    if (w[kStage] < 6) {
        if (c.fighter != nullptr && c.fighter->GetState() == 23) return 0;
        // This repeats at each think before stage 6 until Class14 marks the action spent. Stage 1
        // can also raise a request, but without writing the flag.
        if (w[kHeatSpent] == 0 && a < 20) {
            WriteStoryFlag(1);
            w[kHeatRequest] = 1;
        }
    }
    if (w[kHeatRequest] == 1 && HasPendingHAct(c)) {
        if (CScenarioState::TestNamedFlag(kStoryFlag, 1)) w[kHeatRequest] = 2;
        ClearSequence(c);
        c.PushSequence(171);
        return 2;
    }

    // 5-6. The charge while moving: the profile frame's, counted in its own work value.
    ChargeRule charge;
    charge.counter = kMoving;
    if (const int32_t r = ChargeStep(c, s, in, charge); r >= 0) return r;

    // 7. The timed sway against a tagged target motion.
    if (s.targetMotionClass != 0 && Stopped(c, 4) && IsTargetFacing(s) && IsWithinReach(s)) {
        const uint32_t d = PickSwayAway(c, s, 1);
        if (d == 154 || d == 155) {
            ClearSequence(c);
            c.kindTimers[4] = 30;
            // Sequence 156 replaces the sway when the motion class fits its side: 154 with class 2
            // becomes 156, 154 with class 1 stays 154.
            const uint8_t matching = d == 154 ? 2 : 1;
            c.PushSequence(s.targetMotionClass == matching ? 156 : d);
            return 2;
        }
    }
    // 8. Idle turn close in.
    if (c.fighter != nullptr && ekinds::FighterIdleTurning(*c.fighter) && Has(s, kRange2_2)) {
        ClearSequence(c);
        if (!s.targetMotionFlag17) PushChoice(c);
        return 2;
    }
    // 9. Behind the target.
    if (Stopped(c, 5) && Abs16(s.targetBearing) > 0x6000 && Has(s, kRange1_8) && NearRoll(c, s)) {
        ClearSequence(c);
        c.PushSequence(70);
        c.kindTimers[5] = 300;
        return 2;
    }
    // 10-11. Quiet frames and the pick gate.
    if (c.waitTimer != 0) {
        if (c.IsQueueNonEmpty()) return 2;
        PushChoice(c, ChoiceList(72));
        return 2;
    }
    int32_t r = PickGateStep(c, in, 1);
    if (r >= 0) return r;

    // 12. The stages.
    int32_t pass = 0;
    for (; pass < kMaxStagePasses; ++pass) {
        int32_t answer = 0;
        const Flow f = RunStage(c, s, a, &answer);
        if (f == Flow::Answer) return answer;
        if (f == Flow::Leave) break;
    }
    if (pass == kMaxStagePasses) vqd::debug_print("kind 43: stage %d did not settle in one frame\n", w[kStage]);

    // 13. After the stages.
    if (!c.IsQueueNonEmpty() && s.targetState20) {
        ClearSequence(c);
        const bool grab = Has(s, kRange2_0) && (c.fighter != nullptr && ekinds::TargetGrabTest(*s.target, *c.fighter)) && FarRoll(c, s) && Stopped(c, 9);
        if (grab)
            c.PushSequence(168);
        else
            PushChoice(c);
        w[kPending] = 1;
        return 2;
    }
    if (!c.IsQueueNonEmpty() && s.targetOpen && Has(s, kRangeAttack)) Pause120(c, c.easyMode == 0);
    if (s.targetMotionFlag17) {
        // A running timer 3 is wound up to 480 again whenever this is reached with the flag up, so
        // the reaction comes back only after the flag has been away long enough for the timer to
        // stop.
        if (!Stopped(c, 3)) {
            c.kindTimers[3] = 480;
        } else if (Has(s, kRange2_6)) {
            ClearSequence(c);
            const bool idleTurn = c.fighter != nullptr && ekinds::FighterIdleTurning(*c.fighter);
            if (idleTurn || NearRoll(c, s)) {
                c.PushSequence(28);
                c.kindTimers[3] = 480;
                return 2;
            }
            if (Stopped(c, 6) && w[kStage] < 6) {
                c.PushSequence(97);
                c.kindTimers[3] = 480;
                c.kindTimers[6] = 900;
                return 2;
            }
        } else {
            if (w[kStage] >= 6 || (!s.targetHelpless && NearRoll(c, s))) {
                c.PushSequence(121);
                w[kPending] = 1;
                return 2;
            }
            if (Stopped(c, 6)) {
                c.PushSequence(97);
                c.kindTimers[3] = 480;
                c.kindTimers[6] = 900;
                return 2;
            }
        }
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace ekinds
