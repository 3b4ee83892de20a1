// The companion hunter (kind 79) and the mirror fighter (kind 90).
#include "src/enemy/enemy_mirror_hunter.h"

#include <cmath>

#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/fighter/enemy.h"

namespace enemy_mirror {

namespace {
namespace mirror_impl {

using enemy_kinds::AbsBearing;
using enemy_kinds::InRange;
using enemy_kinds::kPickPending;
using enemy_kinds::TimerStopped;
// Ends a weighted list; it stands in the sequence field of an entry with weight 0.
constexpr uint32_t E = enemy_kinds::kListEnd;

// Each entry is a weight and a sequence. These weights add up to 100, so they read as percentages.
constexpr EnemyWeightedEntry k79Default[] = {{15, 0}, {30, 36}, {30, 28}, {25, 78}, {0, E}};
constexpr EnemyWeightedEntry k79Strikes[] = {{33, 70}, {33, 61}, {33, 71}, {0, E}};

bool Coin(EnemyControl& c) { return (c.randomA.Next() & 1) != 0; }

// The companion of the protagonist: the first fighter of kind 77 or 76 in the manager's slots.
struct Companion {
    // The defaults describe having no companion: posture 0 matches neither of the postures
    // ThinkKind79 asks about (3 and 8), and the distance lies far beyond its limit of about 10.24.
    Fighter* fighter = nullptr;
    int32_t posture = 0;
    float distanceSq = 10000.0f;
};

// Takes the lowest matching slot even if another match is nearer. The distance is squared and
// measured on the ground plane, so height does not count.
Companion FindCompanion(const EnemyControl& c) {
    Companion out;
    const CActionFighterManager* m = GetFighterManager();
    if (m == nullptr || c.fighter == nullptr) return out;
    for (int32_t slot = 0; slot < 32; ++slot) {
        Fighter* f = m->GetFighter(slot);
        if (f == nullptr || f == c.fighter) continue;
        const int32_t kind = f->GetFighterKind();
        if (kind != 76 && kind != 77) continue;
        out.fighter = f;
        out.posture = f->GetPosture();
        out.distanceSq = m->GetDistanceSquaredXZ(c.fighter->GetSlot(), slot);
        break;
    }
    return out;
}

// Needs a companion that was found; both callers test comp.fighter first. The slot goes into the
// Enemy and the control alike, so the two agree on the target.
void TargetCompanion(EnemyControl& c, const Companion& comp) {
    const int32_t slot = comp.fighter->GetSlot();
    if (Enemy* e = c.GetEnemy()) e->chosenTarget = int8_t(slot);
    c.targetSlot = uint8_t(slot);
}

// True when both play the same motion and the target's time leads by 1.0, within 2^-23. With the
// target at 12.0, own time 11.0 passes and 11.5 does not. A true result also proves that target
// and fighter are not null, which the hooks rely on when they write to c.fighter.
bool SameMotionOneFrameAhead(const EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr || c.fighter == nullptr || s.motion != s.targetMotion) return false;
    const float diff = s.target->aiMotion.motionTime - c.fighter->aiMotion.motionTime;
    return std::fabs(diff - 1.0f) <= 1.0f / 8388608.0f;
}

}  // namespace mirror_impl
}  // namespace

// ---- Kind 79 ----

void InstallKind79(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    if (c.fighter == nullptr) return;
    if (Enemy* e = c.GetEnemy()) {
        e->SetMovesetForHeld(10, 304);
        e->grabHoldTime = 120;
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? 5 : 10;
    }
    c.think = &ThinkKind79;
    c.thinkOffMask &= ~((1u << 30) | (1u << 25));
    // Bit 2 of behaviourFlags protects ranges that are already set; without it the kind's own
    // values are written.
    if (!(c.behaviourFlags & (1u << 2))) {
        c.attackRange = 7.0f;
        c.engageRange = 8.0f;
        c.closeRange = 7.0f;
    }
    c.aiFlags |= 1u << 29;
    c.fighter->SetSpawnFlag29(1);
    c.behaviourFlags |= (1u << 11) | (1u << 12) | (1u << 15) | (1u << 16);
    c.weightedList = mirror_impl::k79Default;
}

// Prefers the companion over its present target: it keeps striking a kind 76 or 77, switches to
// one that comes near, and otherwise fights the current target through strikes, sidesteps and,
// last, plain movement. The order of the branches is their priority.
int32_t ThinkKind79(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace mirror_impl;
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    const Companion comp = FindCompanion(c);
    if (s.posture == 1) {
        if (enemy_kinds::StanceCounter(c, s, 61, 30, 60) == 2) return 2;
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Starts the stance count over outside posture 1, so a new stance does not inherit frames from
    // the last.
    c.kindScratch[enemy_kinds::kStanceFrames] = 0;
    const int32_t gate = enemy_kinds::PickGate(c, in);
    if (gate >= 0) return gate;
    if (comp.fighter != nullptr && comp.posture != 8) {
        const int32_t targetKind = s.target->GetFighterKind();
        if (targetKind == 76 || targetKind == 77) {
            // A new strike waits until the fighter is idle, so the strikes on the companion do not
            // stack up in the queue.
            if (!c.IsIdle()) return 2;
            if (InRange(s, kRangeAttack))
                enemy_kinds::PushPick(c, k79Strikes);
            else
                c.PushSequence(64);
            return 2;
        }
        // The limit is 3.2 squared, matching the squared distance. The queue is emptied after the
        // switch because its entries were picked against the former target.
        if (comp.distanceSq < 10.240001f && TimerStopped(c, kCompanionLock)) {
            TargetCompanion(c, comp);
            c.ClearQueue();
            return 2;
        }
    }
    if (InRange(s, kRange1_8) && c.attackCooldown == 0 && c.CooldownGatedRoll(0, s)) {
        enemy_kinds::PushPick(c, k79Strikes);
        c.kindScratch[kPickPending] = 1;
        return 2;
    }
    if (c.waitTimer != 0) {
        if (!c.IsQueueNonEmpty()) enemy_kinds::PushPick(c, nullptr);
        return 2;
    }
    // Any of three cues will do: the companion in posture 3, an open target ahead, or a nonzero
    // motion class.
    if ((comp.posture == 3 || c.IsTargetOpenAhead(s) || s.targetMotionClass != 0) && c.swayCooldown == 0) {
        // Set before the roll, so a lost roll, or a step other than 154 and 155, still costs the
        // cooldown.
        c.swayCooldown = uint8_t(EnemyControl::PercentLerp(c.chances[3], 1, c.cooldownCap));
        if (c.RollChance(s.chanceSway)) {
            const uint32_t step = c.PickStepByBearing(s, 0);
            if (step == 154 || step == 155) {
                c.ClearQueue();
                // Class 2 pairs with step 154 and class 1 with 155; a pair is answered with 87
                // instead of an attack. Step 154 against class 2 gives 87, but against class 1 it
                // gives 28; step 155 without its pair gives 36.
                const uint8_t matching = step == 154 ? 2 : 1;
                if (s.targetMotionClass == matching) {
                    c.PushSequence(87);
                } else {
                    c.PushSequence(step == 154 ? 28 : 36);
                    c.kindScratch[kPickPending] = 1;
                }
                return 2;
            }
        }
    }
    // A helpless protagonist is left alone. The hunter turns to the companion, here even one in
    // posture 8, or without one raises its attack cooldown by 1 per call, stopping at 255 so that
    // the count stays within a byte.
    if (s.target->IsProtagonist() != 0 && s.targetHelpless) {
        if (comp.fighter != nullptr) {
            TargetCompanion(c, comp);
            c.ClearQueue();
            c.PushSequence(64);
        } else if (c.attackCooldown < 255) {
            ++c.attackCooldown;
        }
        return 2;
    }
    if (!c.IsQueueNonEmpty() && s.targetOpen && InRange(s, kRangeAttack)) c.urgeTimer = 120;
    // The larger of the two ranges is the stopping distance, so the approach ends as soon as
    // either is met.
    const float stop = c.attackRange > c.closeRange ? c.attackRange : c.closeRange;
    const float goal[4] = {s.target->m_position.x, s.target->m_position.y, s.target->m_position.z, 0.0f};
    c.SetGoal(goal);
    c.MoveToGoal(s, in, 0, stop, 0, 0);
    // As with the sidestep, the cooldown is paid before the roll. A won roll adds the heavy button
    // to the movement input already in the record.
    if (!s.targetHelpless && c.attackCooldown == 0) {
        c.attackCooldown = uint8_t(EnemyControl::PercentLerp(c.chances[0], 1, c.cooldownCap));
        if (c.RollChance(s.chanceNear)) in.held |= kEnemyButtonHeavy;
    }
    return 1;
}

// ---- Kind 90 ----

}  // namespace enemy_mirror

// Switches timer, moveset, the hooks of postures 2, 3 and 6 and step speed together, so they
// should not be changed singly. Phase 3 has no case: just its number is stored, and timer and
// hooks stay those of the phase before. Coming from phase 2, for example, MirrorOpenCounter is
// still in place.
void EnemyControl::SetMirrorPhase(EnemyControl& c, int32_t phase) {
    using namespace enemy_mirror;
    using namespace enemy_mirror::mirror_impl;
    Enemy* e = c.GetEnemy();
    switch (phase) {
        case 0:
            c.kindTimers[0] = 120;
            if (e != nullptr) e->SetMovesetForHeld(0, 257);
            c.postureHooks[3] = &MirrorMatchTiming;
            c.postureHooks[2] = &MirrorStepAnswer;
            c.postureHooks[6] = &MirrorResume;
            if (c.fighter != nullptr) c.fighter->SetStepSpeedPercent(550);
            break;
        case 1:
            c.kindTimers[0] = 300;
            if (e != nullptr) e->SetMovesetForHeld(0, c.kindScratch[kVariant] != 0 ? 227 : 256);
            c.postureHooks[3] = &MirrorCooldownRandom;
            // Must be cleared, or MirrorStepAnswer from phase 0 would go on emptying the queue in
            // posture 2.
            c.postureHooks[2] = nullptr;
            c.postureHooks[6] = &MirrorResume;
            if (c.fighter != nullptr) c.fighter->SetStepSpeedPercent(1100);
            break;
        case 2:
            c.kindTimers[0] = 120;
            if (e != nullptr) e->SetMovesetForHeld(0, 256);
            c.postureHooks[3] = &MirrorCooldownRandom;
            c.postureHooks[2] = nullptr;
            c.postureHooks[6] = &MirrorOpenCounter;
            if (c.fighter != nullptr) c.fighter->SetStepSpeedPercent(1100);
            break;
        default:
            break;
    }
    c.kindScratch[kPhase] = phase;
}

// Looks up a reply to the target's state and motion. It returns 2 when the call is settled and 0
// when ThinkKind90 should carry on. States 1 and 5 settle it even if no motion matches, with an
// empty queue; states 0 and 2 also need the bearing to be below 4096.
int32_t EnemyControl::MirrorAnswer(EnemyControl& c, const EnemySituation& s) {
    using namespace enemy_mirror::mirror_impl;
    if (s.target == nullptr) return 0;
    const int32_t m = s.targetMotion;
    const bool facing = enemy_kinds::AbsBearing(s.selfBearing) < 4096;
    switch (s.target->GetState()) {
        case 0: {
            // Emptied before the motion and bearing are checked, so a return of 0 from here still
            // drops what was queued.
            c.ClearQueue();
            uint32_t id = kEnemySequenceNone;
            if (m == 381 || m == 432) id = 121;
            if (m == 474) id = 127;
            if (id == kEnemySequenceNone || !facing) return 0;
            c.PushSequence(id);
            return 2;
        }
        case 1:
            c.ClearQueue();
            if (m == 458 || m == 460) c.PushSequence(128);
            else if (m >= 477 && m <= 479) c.PushSequence(146);
            else if (m == 480) c.PushSequence(145);
            else if (m == 481 || m == 483) c.PushSequence(144);
            else if (m == 482 || m == 484) c.PushSequence(143);
            return 2;
        case 2: {
            c.ClearQueue();
            uint32_t id = kEnemySequenceNone;
            if (m == 618) id = 0;
            if (m == 656) id = 64;
            if (m == 695) id = 61;
            if (m == 2783) id = 67;
            if (!facing || id == kEnemySequenceNone) return 0;
            c.PushSequence(id);
            return 2;
        }
        case 5:
            c.ClearQueue();
            // Four motions map to four steps. MirrorStepAnswer gives the same steps, in the same
            // order, for motions 413 to 416.
            if (m == 463) c.PushSequence(156);
            else if (m == 464) c.PushSequence(157);
            else if (m == 465) c.PushSequence(155);
            else if (m == 466) c.PushSequence(154);
            return 2;
        case 7:
            c.ClearQueue();
            c.PushSequence(87);
            return 2;
        case 19:
            // Tested before the queue is touched, so other motions in this state leave it as it
            // was.
            if (m != 428) return 0;
            c.ClearQueue();
            c.PushSequence(91);
            return 2;
        default:
            return 0;
    }
}

namespace enemy_mirror {

int32_t MirrorCooldownRandom(EnemyControl& c, const EnemySituation& s) {
    // Gives 60 to 119: a remainder of 0 makes 60, one of 59 makes 119.
    if (s.motion == 2854) c.thinkCooldown = 60 + int32_t(c.randomA.Next() % 60);
    return 0;
}

// Posture 3 hook of phase 0. Being one frame behind in the same motion is made up by playing at
// double speed: while the target goes from 12 to 13, this fighter goes from 11 to 13.
int32_t MirrorMatchTiming(EnemyControl& c, const EnemySituation& s) {
    c.ClearQueue();
    if (mirror_impl::SameMotionOneFrameAhead(c, s)) {
        c.fighter->aiMotion.speedFactor = 2.0f;
    } else if (s.target != nullptr && s.target->GetState() == 2 &&
               (s.targetMotion == 619 || s.targetMotion == 620 || s.targetMotion == 621)) {
        c.PushSequence(0);
    } else if (s.target != nullptr && s.target->GetState() == 3) {
        // The mask picks one of sequences 0 to 3. The phase change then replaces this very hook,
        // so the matching ends with this call.
        c.PushSequence(c.randomA.Next() & 3);
        EnemyControl::SetMirrorPhase(c, 2);
    }
    return 0;
}

// Posture 2 hook of phase 0, with the same catch-up as MirrorMatchTiming. In the first branch m is
// also this fighter's own motion, since the check demands that they be equal.
int32_t MirrorStepAnswer(EnemyControl& c, const EnemySituation& s) {
    c.ClearQueue();
    const int32_t m = s.targetMotion;
    if (mirror_impl::SameMotionOneFrameAhead(c, s)) {
        if (m == 656 || m == 663) c.fighter->aiMotion.speedFactor = 1.99f;
        if (m == 662 || m == 664 || m == 665 || m == 2783) c.fighter->aiMotion.speedFactor = 2.0f;
    } else if (s.target != nullptr && s.target->GetState() == 5) {
        if (m == 413) c.PushSequence(156);
        if (m == 414) c.PushSequence(157);
        if (m == 415) c.PushSequence(155);
        if (m == 416) c.PushSequence(154);
        if (m >= 662 && m <= 665) c.PushSequence(61);
    }
    return 0;
}

// Posture 6 hook of phases 0 and 1: it waits for the target to leave posture 6 before moving to
// phase 2, which puts MirrorOpenCounter in its place.
int32_t MirrorResume(EnemyControl& c, const EnemySituation& s) {
    if (s.targetPosture != 6) EnemyControl::SetMirrorPhase(c, 2);
    return 0;
}

int32_t MirrorOpenCounter(EnemyControl& c, const EnemySituation& s) {
    if (c.IsTargetOpenAhead(s)) {
        c.ClearQueue();
        c.PushSequence(88);
    }
    return 0;
}

int32_t MirrorHoldGrab(EnemyControl& c, const EnemySituation& /*s*/) {
    c.ClearQueue();
    c.PushSequence(168);
    return 0;
}

int32_t HookHeldTurnOrBreak(EnemyControl& c, const EnemySituation& s) {
    // The motion's heading toward its target is not wired; the bearing to the target stands for the difference.
    if (enemy_kinds::AbsBearing(s.targetBearing) < 4097) return EnemyControl::HookHeldDefault(c, s);
    // Bearings up to and including 4096 went to the default hook above; wider ones end up here
    // with 173 as the sole entry.
    c.ClearQueue();
    c.PushSequence(173);
    return 0;
}

void InstallKind90(EnemyControl& c) {
    EnemyControl::InstallDefault(c);
    if (Enemy* e = c.GetEnemy()) e->SetMovesetForHeld(0, 256);
    c.think = &ThinkKind90;
    EnemyControl::SetMirrorPhase(c, 0);
    // Must follow SetMirrorPhase, which writes 120 to this timer; the first phase thus lasts twice
    // as long as later returns to phase 0.
    c.kindTimers[0] = 240;
    // SetMirrorPhase does not touch hooks 4 and 10, so these two hold through all phases.
    c.postureHooks[4] = &MirrorHoldGrab;
    c.postureHooks[10] = &HookHeldTurnOrBreak;
    c.behaviourFlags |= (1u << 14) | (1u << 16);
}

// A phase machine whose blocks read the phase anew from top to bottom. A change made in one block
// can therefore take effect further down in the same call: leaving phase 3 for 1, with no reply
// returned, runs the phase 1 block at once.
int32_t ThinkKind90(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace mirror_impl;
    if (c.fighter == nullptr) return 1;
    int32_t* S = c.kindScratch;
    if (S[kVariant] != 0) {
        // Without the variant, health at or below 30 percent sets bit 20 of battleFlags; 29 of 100
        // qualifies. The test for a positive maximum comes first to keep the division from a zero.
        c.behaviourFlags |= 1u << 26;
    } else if (c.arenaSpecial == 0 && c.fighter->GetMaxHealth() > 0 &&
               float(c.fighter->GetHealth()) / float(c.fighter->GetMaxHealth()) <= 0.3f) {
        c.fighter->battleFlags |= 1u << 20;
    }
    if (s.target == nullptr) return 1;
    // A run-out timer leads from phase 0 to 1 and from any other phase to 0, but waits for posture
    // 0 or 1.
    if (c.kindTimers[0] <= 0 && (s.posture == 0 || s.posture == 1)) EnemyControl::SetMirrorPhase(c, S[kPhase] == 0 ? 1 : 0);
    const int32_t tm = s.targetMotion;
    // Comes after the timer check so that these target motions override its choice of phase.
    if (tm == 729 || tm == 733 || tm == 734 || tm == 758 || tm == 145 || tm == 146) EnemyControl::SetMirrorPhase(c, 3);

    if (S[kPhase] == 3) {
        const int32_t tp = s.targetPosture;
        // Even when the phase goes back to 1 here, the replies below still run in this call.
        if (tp != 6 && tp != 7 && tp != 8) EnemyControl::SetMirrorPhase(c, 1);
        if (s.posture != 3) {
            c.ClearQueue();
            if (tm == 100 || tm == 103 || tm == 107 || tm == 111) {
                // Three times in four 91, otherwise 67.
                c.PushSequence((c.randomA.Next() & 3) != 0 ? 91 : 67);
                return 2;
            }
            if (tm == 145 || tm == 146 || tm == 733) {
                c.PushSequence(Coin(c) ? 4 : 13);
                return 2;
            }
            if (tm == 729 || tm == 758) {
                c.PushSequence(13);
                return 2;
            }
            // No return here: with the phase now 1, control goes on to that block, and with it
            // still 3 the call ends at the phase 2 test.
            if (tm == 734) c.PushSequence(Coin(c) ? 10 : 13);
        }
    }
    if (S[kPhase] == 0) {
        // Mirroring is kept for the protagonist; against another target the fighter drops to phase
        // 1 and thinks as usual in the same call.
        if (s.target->IsProtagonist() != 0) {
            const int32_t r = EnemyControl::MirrorAnswer(c, s);
            if (r == 1 || r == 2) return r;
            if (c.IsTargetOpenAhead(s)) EnemyControl::SetMirrorPhase(c, 2);
        } else {
            EnemyControl::SetMirrorPhase(c, 1);
        }
    }
    if (S[kPhase] == 1) {
        // A chance of 1 in 32 per call in posture 2. The rest of this block still runs, so the new
        // phase counts from the next call.
        if (s.posture == 2 && (c.randomA.Next() & 31) == 0) EnemyControl::SetMirrorPhase(c, 0);
        if (s.posture == 6 || s.posture == 8 || s.posture == 10) EnemyControl::SetMirrorPhase(c, 2);
        // The draw is 0 to 99, so a chanceDefense of 30 passes for 0 to 29, and 0 never passes.
        if (c.IsTargetOpenAhead(s) && int32_t(c.randomA.Next() % 100) < s.chanceDefense) {
            c.PushSequence(c.PickStepTriple(s));
            EnemyControl::SetMirrorPhase(c, 2);
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // Phase 3 ends here; everything below belongs to phase 2.
    if (S[kPhase] != 2) return 1;

    // Squared distance below 1.0 also means a distance below 1.0, so no root is needed.
    const bool close = s.distanceSq < 1.0f;
    const bool ahead = AbsBearing(s.targetBearing) < 4096;
    if (s.targetPosture == 1) {
        if (ahead && close) {
            c.ClearQueue();
            // The variant strikes and enters phase 3, where the ordinary form queues 168 and stays
            // in phase 2.
            if (S[kVariant] != 0) {
                c.PushSequence(Coin(c) ? 61 : 4);
                EnemyControl::SetMirrorPhase(c, 3);
            } else {
                c.PushSequence(168);
            }
            return 2;
        }
    } else if (s.targetPosture == 8) {
        // The coin decides just whether 91 is queued; the move to phase 1 happens either way.
        if (Coin(c)) {
            c.ClearQueue();
            c.PushSequence(91);
        }
        EnemyControl::SetMirrorPhase(c, 1);
        return 2;
    } else if (close && ahead && !c.IsTargetOpenAhead(s)) {
        c.ClearQueue();
        c.PushSequence(Coin(c) ? 61 : 4);
        EnemyControl::SetMirrorPhase(c, 3);
        return 2;
    }
    // None of the openings applied, so the queue gets one defensive entry instead. Both bearing
    // cases queue something before the return.
    c.ClearQueue();
    if (AbsBearing(s.selfBearing) < 4096) {
        if (c.fighter->IsStanceTurning() != 0 || c.IsTargetOpenAheadLate(s)) {
            c.PushSequence(88);
        } else {
            static constexpr uint32_t kSideStep[4] = {157, 155, 156, 154};
            // Gathers the sides whose probe succeeds and draws one of them. With sides 1 and 3
            // free, n is 2 and a draw of 5 picks index 1, side 3, step 154. With none free,
            // sequence 0 is used, which also avoids a remainder by zero.
            int32_t free[4];
            int32_t n = 0;
            for (int32_t side = 0; side < 4; ++side)
                if (ProbeEnemySide(*c.fighter, side)) free[n++] = side;
            c.PushSequence(n == 0 ? 0 : kSideStep[free[enemy_kinds::NextShared15() % uint32_t(n)]]);
        }
    } else {
        c.PushSequence(157);
    }
    return 2;
}

// Writes without a range check, so the table needs at least 91 entries.
void RegisterMirrorHunterInstallers(EnemyInstallFn* table) {
    table[79] = &InstallKind79;
    table[90] = &InstallKind90;
}

}  // namespace enemy_mirror
