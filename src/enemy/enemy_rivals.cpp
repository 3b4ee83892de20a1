// The rival pair's routines and installers.
#include "src/enemy/enemy_rivals.h"

#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/fighter/enemy.h"
#include "src/fighter/enemy_manager.h"

namespace enemy_rival {

namespace {
namespace rival_impl {

using enemy_kinds::AbsBearing;
using enemy_kinds::InRange;
using enemy_kinds::kPickPending;
using enemy_kinds::TimerStopped;
constexpr uint32_t E = enemy_kinds::kListEnd;

// The weights of k49First add up to 60, those of the other four lists to 100, so an entry's weight
// is a share of its own list's total. Each list has to end with {0, E}.
constexpr EnemyWeightedEntry k49First[] = {{20, 221}, {20, 222}, {15, 216}, {5, 217}, {0, E}};
constexpr EnemyWeightedEntry k49Second[] = {{20, 221}, {20, 223}, {15, 216}, {5, 217}, {5, 218}, {10, 219}, {25, 220}, {0, E}};
constexpr EnemyWeightedEntry k51First[] = {{20, 224}, {20, 225}, {20, 226}, {20, 228}, {20, 230}, {0, E}};
constexpr EnemyWeightedEntry k51Power[] = {{10, 224}, {15, 225}, {20, 227}, {25, 229}, {30, 231}, {0, E}};
constexpr EnemyWeightedEntry k51Hold[] = {{17, 232}, {17, 234}, {17, 233}, {17, 235}, {16, 236}, {16, 237}, {0, E}};

uint8_t Cap99(int32_t v) { return uint8_t(v > 99 ? 99 : (v < 0 ? 0 : v)); }

// 83 counts as 49. The callers treat every other kind as 51, which holds because InstallRival is
// registered for 49, 51, 83 and 85.
bool Is49(int32_t kind) { return kind == 49 || kind == 83; }

void SetRanges(EnemyControl& c, float a, float e, float cl) {
    c.attackRange = a;
    c.engageRange = e;
    c.closeRange = cl;
}

// Brings back the installed values after the halving in the heat hook or the phase changes; they
// come from the saved copies, so repeated calls give the same result.
void RestoreChances(EnemyControl& c) {
    for (int32_t k = 0; k < 4; ++k) c.chances[k] = uint8_t(c.kindScratch[kSavedNear + k]);
}

// The defaults describe a missing partner as healthy and in posture 0, so the tests for low health
// and for postures 3, 8 and 11 need no separate null check.
struct Partner {
    Fighter* fighter = nullptr;
    int32_t posture = 0;
    int32_t healthPercent = 100;
};

// Takes the first fighter of the opposite side in slot order and skips the caller itself. The
// result is a snapshot, so ThinkRivalPair fetches it anew on each think.
Partner FindPartner(const EnemyControl& c, bool self49) {
    Partner out;
    const CActionFighterManager* m = GetFighterManager();
    if (m == nullptr) return out;
    for (int32_t slot = 0; slot < 32; ++slot) {
        Fighter* f = m->GetFighter(slot);
        if (f == nullptr || f == c.fighter) continue;
        const int32_t kind = f->GetFighterKind();
        const bool match = self49 ? (kind == 51 || kind == 85) : (kind == 49 || kind == 83);
        if (!match) continue;
        out.fighter = f;
        out.posture = f->GetPosture();
        out.healthPercent = enemy_kinds::HealthPercent(*f);
        break;
    }
    return out;
}

// Turns the step chosen by bearing into its running form and marks a pick as pending. The queue is
// not cleared here; callers that need that do it first.
void PushRunStep(EnemyControl& c, const EnemySituation& s) {
    c.PushSequence(EnemyControl::StepToRun(c.PickStepByBearing(s, 0)));
    c.kindScratch[kPickPending] = 1;
}

// The open-ahead test comes first, so no roll is spent on a target that fails it. The queue is
// cleared once a usable step is known, so a false result leaves it as it was.
bool SwayDodge(EnemyControl& c, const EnemySituation& s) {
    if (!c.IsTargetOpenAhead(s) || !c.RollChance(s.chanceSway)) return false;
    const uint32_t step = c.PickStepByBearing(s, 0);
    if (step != 154 && step != 155) return false;
    c.ClearQueue();
    c.PushSequence(step);
    return true;
}

}  // namespace rival_impl
}  // namespace

// Without a manager the result stays 0, which keeps phases 1, 4, 7 and 10 from ever reaching their
// frame limits.
int32_t GetRivalBattleFrames() {
    const CActionFighterManager* m = GetFighterManager();
    return m != nullptr && m->enemyManager != nullptr ? m->enemyManager->battleFrames : 0;
}

// One installer serves both fighters, with the side chosen by kind. InstallDefault has to come
// first because the flags, hooks, ranges and lists set here replace its values.
void InstallRival(EnemyControl& c) {
    using namespace rival_impl;
    EnemyControl::InstallDefault(c);
    if (c.fighter == nullptr) return;
    const int32_t kind = c.fighter->GetFighterKind();
    const bool k49 = Is49(kind);
    Enemy* e = c.GetEnemy();
    if (e != nullptr) {
        e->SetMovesetForHeld(0, k49 ? 193 : 196);
        e->skill63Flag = 1;
        e->grabHoldTime = 120;
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? 4 : 8;
    }
    c.think = &ThinkRivalPair;
    c.thinkOffMask &= ~((0x80000000u >> 1) | (0x80000000u >> 2));
    SetRanges(c, 2.2f, 3.6f, 1.8f);
    enemy_kinds::ClearHeatOffers(c);
    const bool npc = c.fighter->IsNpc() != 0;
    if (k49) {
        // 0x19000 is bits 12, 15 and 16. The other side gets 12 and 16 but has bit 15 cleared.
        c.behaviourFlags |= 0x19000u;
        // Behaviour bit 5 keeps kind 49 out of heat actions: no hook and no offers here, and the
        // think tests the bit again before queueing 171.
        if (!(c.behaviourFlags & (1u << 5))) c.postureHooks[14] = &HookRivalHeat;
        c.weightedList = k49First;
        if (!npc && !(c.behaviourFlags & (1u << 5))) {
            enemy_kinds::AddHeatOffer(c, 1630);
            enemy_kinds::AddHeatOffer(c, 1030);
        }
        // Makes the first think restart the shared battle frames; kind 51 leaves that to its
        // partner.
        c.kindScratch[kFramesReset] = 0;
    } else {
        c.behaviourFlags &= ~(1u << 15);
        c.behaviourFlags |= (1u << 12) | (1u << 16);
        c.postureHooks[3] = &HookRival51Attack;
        c.postureHooks[4] = &HookRival51Hold;
        c.postureHooks[14] = &HookRivalHeat;
        c.weightedList = k51First;
        if (!npc)
            for (int32_t id : {1450, 1455, 1395}) enemy_kinds::AddHeatOffer(c, id);
    }
    c.kindScratch[kPhase] = 0;
    c.kindScratch[kPickPending] = 0;
    // Phases and the heat hook derive the live chances from these copies, so they have to be taken
    // before the first think changes anything.
    for (int32_t k = 0; k < 4; ++k) c.kindScratch[kSavedNear + k] = c.chances[k];
    // The same fighters in non-hostile encounters start later in the cycle.
    if (kind == 83 || kind == 85) c.kindScratch[kPhase] = 14;
}

int32_t HookRivalHeat(EnemyControl& c, const EnemySituation& /*s*/) {
    const int32_t played = c.GetPlayingHeatArchive();
    int32_t* S = c.kindScratch;
    const int32_t kind = c.fighter != nullptr ? c.fighter->GetFighterKind() : 0;
    // The finisher is handled apart: state 2 prevents another offer, and the early return leaves
    // kLastHeat, the aura and the chances alone.
    if (!rival_impl::Is49(kind) && played == 6360 && S[kFinisher] == 1) {
        S[kFinisher] = 2;
        enemy_kinds::RemoveHeatOffer(c, 6360);
        return 0;
    }
    S[kFinisher] = rival_impl::Is49(kind) ? 0 : S[kFinisher];
    // -1 means that a heat action is awaited, so the first one after it is recorded and costs the
    // aura, half of each installed chance (60 becomes 30) and readiness. Further calls do nothing
    // until a phase sets -1 again.
    if (S[kLastHeat] == -1) {
        S[kLastHeat] = played;
        if (c.fighter != nullptr) enemy_kinds::KindStopAura(*c.fighter, 0, 0);
        for (int32_t k = 0; k < 4; ++k) c.chances[k] = uint8_t(S[kSavedNear + k] / 2);
        S[kHeatReady] = 0;
    }
    return 0;
}

// Kind 51 turns an attack into a heat action in its two powered phases, provided readiness is set,
// timer 6 has stopped and one of its three regular offers is a candidate. Otherwise the default
// class 3 handling runs.
int32_t HookRival51Attack(EnemyControl& c, const EnemySituation& s) {
    const int32_t phase = c.kindScratch[kPhase];
    if ((phase == 4 || phase == 13) && c.kindScratch[kHeatReady] == 1 && enemy_kinds::TimerStopped(c, 6) &&
        (c.IsHeatCandidate(1450) || c.IsHeatCandidate(1455) || c.IsHeatCandidate(1395))) {
        c.ClearQueue();
        c.PushSequence(171);
        c.kindScratch[enemy_kinds::kPickPending] = 1;
        return 0;
    }
    return EnemyControl::HandleClass3(c, s);
}

int32_t HookRival51Hold(EnemyControl& c, const EnemySituation& s) {
    if (c.behaviourFlags & (1u << 19)) return 0;
    int32_t b = EnemyControl::PercentLerp(s.chanceFar, 1, 12);
    if (b < 5) b = 5;
    // The roll comes before the idle test, so it is made even while the fighter is busy. The
    // argument is a square of at least 25.
    if (c.RollEvery(b * b, 1, 1) && c.IsIdle()) {
        c.ClearQueue();
        enemy_kinds::PushPick(c, rival_impl::k51Hold);
    }
    return 0;
}

int32_t ThinkRivalPair(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace rival_impl;
    if (c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    int32_t* S = c.kindScratch;
    Fighter& self = *c.fighter;
    const bool k49 = Is49(s.kind);
    const bool bit5 = (c.behaviourFlags & (1u << 5)) != 0;
    // Runs before the target check, so the frames restart even if there is no target yet. The
    // counter belongs to the enemy manager, so this resets the clock for both rivals.
    if (k49 && S[kFramesReset] == 0) {
        S[kFramesReset] = 1;
        CActionFighterManager* m = GetFighterManager();
        if (m != nullptr && m->enemyManager != nullptr) m->enemyManager->battleFrames = 0;
    }
    if (s.target == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    const Partner partner = FindPartner(c, k49);
    const int32_t b = GetRivalBattleFrames();
    int32_t& phase = S[kPhase];

    // 1. Kind 51's partner-finishing heat action.
    if (!k49) {
        // Either rival falling below 30 percent opens the finisher. State 0 is required, so it is
        // offered once; the action is queued when 6360 is a candidate and the partner is in
        // neither posture 8 nor 11.
        if (S[kFinisher] == 0 && (enemy_kinds::HealthPercent(self) < 30 ||
                                  (partner.fighter != nullptr && partner.healthPercent < 30))) {
            enemy_kinds::AddHeatOffer(c, 6360);
            S[kFinisher] = 1;
        }
        if (S[kFinisher] == 1 && c.IsHeatCandidate(6360) && partner.posture != 8 && partner.posture != 11) {
            c.ClearQueue();
            c.PushSequence(171);
            return 2;
        }
    }
    // 2. Waits.
    const bool active = s.difficulty > 2 || phase == 13 || (!k49 && phase == 4) || (k49 && phase == 7);
    // Kind 49 leaves out motion 129 here because its own branch further down deals with it.
    const bool heldTarget = s.targetPosture == 10 && !(k49 && s.targetMotion == 129);
    if ((c.waitTimer != 0 || heldTarget) && active && c.IsIdle()) {
        if (!InRange(s, kRangeAttack)) {
            c.PushSequence(131);
        } else if (c.RollChance(s.chanceNear)) {
            if (k49 && s.targetPosture == 3 && s.target->GetLockOnSlot() == self.GetSlot())
                c.PushSequenceUnique(64);
            else
                enemy_kinds::PushPick(c, nullptr);
        }
        return 2;
    }
    // 3. Stance and quickstep.
    if (s.posture == 1) return EnemyControl::ThinkDefault(c, s, in);
    // Posture 2 ends here in both cases. The assignment replaces all held buttons, so heavy is the
    // one left, and 1 is returned in place of 2.
    if (s.posture == 2) {
        if (active && !s.targetHelpless && InRange(s, kRange1_8) && c.RollChance(s.chanceNear)) {
            in.held = kEnemyButtonHeavy;
            return 1;
        }
        return 2;
    }
    // 4. Running.
    if (self.IsNeutralMode5() != 0) {
        // Timer 2 is set when the roll passes, so a failed roll can be repeated on the next think.
        if (InRange(s, kRange3_6) && TimerStopped(c, 2) && c.RollChance(s.chanceNear)) {
            c.keepFrames = 0;
            c.PushSequence(k49 ? 123 : 122);
            S[kPickPending] = 1;
            c.kindTimers[2] = 120;
            return 2;
        }
        if (InRange(s, kRange1_4) && !c.IsSequencePending(151)) {
            c.ClearQueue();
            c.PushSequenceUnique(151);
            return 2;
        }
        return EnemyControl::ThinkDefault(c, s, in);
    }
    // 5. Kind 49 against a held target.
    if (k49 && active && s.targetPosture == 10 && s.targetMotion == 129) {
        // S[11] marks that the wait for this hold has begun, so the queue is cleared and timer 7
        // set to 45 once. The heat action below needs that timer stopped, which delays it; leaving
        // the situation resets the mark.
        if (TimerStopped(c, 7) && S[11] == 0) {
            S[11] = 1;
            c.kindTimers[7] = 45;
            c.ClearQueue();
        }
        if (AbsBearing(s.targetBearing) > 0x4000) {
            PushRunStep(c, s);
            return 2;
        }
        if (TimerStopped(c, 7) && TimerStopped(c, 6) && !bit5 && c.HasHeatCandidate() && S[kHeatReady] == 1) {
            c.ClearQueue();
            c.PushSequence(171);
            return 2;
        }
    } else {
        S[11] = 0;
    }
    // 6. The gate and the partner's attack.
    const int32_t gate = enemy_kinds::PickGate(c, in);
    if (gate >= 0) return gate;
    if (partner.posture == 3) {
        c.behaviourFlags |= 1u << 27;
        c.closeRange = 5.0f;
        c.waitTimer = 0;
        // Gives 180, 120 and 60 for difficulties 0, 1 and 2. Higher ones count as active and skip
        // this line, so the result does not reach 0.
        if (!active) c.kindTimers[1] = 180 - 60 * int32_t(s.difficulty);
        if (c.CooldownGatedRoll(3, s)) {
            PushRunStep(c, s);
            return 2;
        }
    } else {
        // Runs on each think that gets here without an attacking partner, so a closeRange or bit
        // 27 set by a phase holds until then.
        c.behaviourFlags &= ~(1u << 27);
        c.closeRange = 1.8f;
    }
    // 7. A stunned or an attacking target.
    if (s.targetState20 && InRange(s, kRange2_2)) {
        enemy_kinds::PushPick(c, nullptr);
        S[kPickPending] = 1;
        return 2;
    }
    if (s.targetMotionFlag17) {
        int32_t& t3 = c.kindTimers[3];
        // An active rival closes in or answers; a failed roll gives a running step in place of the
        // counter. While timer 3 is not below zero it is set back to 480, and kind 51 ends its
        // think with 0, so its phases pause meanwhile.
        if (t3 < 0 && active) {
            if (!InRange(s, kRange1_8)) {
                c.PushSequenceUnique(131);
                return 2;
            }
            c.ClearQueue();
            if (c.RollChance(s.chanceNear)) {
                const bool heat = k49 && c.HasHeatCandidate() && S[kHeatReady] == 1 && !bit5 && TimerStopped(c, 6);
                c.PushSequence(heat ? 171 : 67);
                t3 = 360;
            } else {
                PushRunStep(c, s);
            }
            return 2;
        }
        if (t3 >= 0) {
            t3 = 480;
            if (!k49) return 0;
        }
    }
    // 8. Phases.
    const bool p0 = s.posture == 0;
    bool urge = false;
    // The battle frames drive the cycle: phase 1 ends past frame 1800, 4 past 3600, 7 past 5400
    // and 10 past 7200. The phases between wait for posture 0 or pass straight on. 13 has no exit.
    switch (phase) {
        case 1:
            if (b > 1800) phase = 2;
            urge = true;
            break;
        case 10:
            if (b > 7200) phase = 11;
            urge = true;
            break;
        // Both power-ups share this code, and adding 1 leads from 2 to 3 or from 11 to 12. Those
        // phases clear behaviour bit 27 and attribute bit 18 again.
        case 2:
        case 11:
            if (!p0) break;
            c.ClearQueue();
            c.PushSequence(91);
            c.behaviourFlags |= 1u << 27;
            enemy_kinds::KindStartAura(self, 0, 0);
            self.attributeFlags |= 1u << 18;
            phase += 1;
            c.kindTimers[1] = 120;
            return 2;
        case 3:
            if (!p0) break;
            // The sides part for kind 51's turn. Kind 49 drops its near chance to 1 and its aura;
            // kind 51 raises near and sway by half, up to 99, and halves far and defense, so 60
            // becomes 90 or 30.
            if (k49) {
                c.chances[0] = 1;
                c.chances[1] = uint8_t(S[kSavedFar]);
                c.chances[2] = uint8_t(S[kSavedDefense]);
                c.chances[3] = uint8_t(S[kSavedSway]);
                enemy_kinds::KindStopAura(self, 0, 0);
                SetRanges(c, 1.8f, 2.8f, 1.8f);
                c.behaviourFlags |= 1u << 7;
            } else {
                c.chances[0] = Cap99(S[kSavedNear] * 3 / 2);
                c.chances[3] = Cap99(S[kSavedSway] * 3 / 2);
                c.chances[1] = uint8_t(S[kSavedFar] / 2);
                c.chances[2] = uint8_t(S[kSavedDefense] / 2);
                c.weightedList = k51Power;
                SetRanges(c, 2.2f, 3.2f, 3.2f);
                c.behaviourFlags &= ~(1u << 7);
            }
            c.behaviourFlags &= ~(1u << 27);
            self.attributeFlags &= ~(1u << 18);
            S[kHeatReady] = 1;
            phase = 4;
            // Arms the heat hook to record the next action. Timer 6 then delays the first heat
            // action of this phase by 300, while phase 12 sets it to -1 and asks for no such wait.
            S[kLastHeat] = -1;
            c.kindTimers[6] = 300;
            break;
        case 4:
            // Kind 51 dodges in this phase, kind 49 takes its grab window here.
            if (b <= 3600) {
                if (k49) {
                    // The roll comes last, so it is not spent on a target that is out of range or
                    // cannot be grabbed.
                    if (InRange(s, kRange2_0) && s.target->CanBeGrabbed() != 0 &&
                        c.CooldownGatedRoll(1, s)) {
                        c.PushSequence(168);
                        return 2;
                    }
                } else if (SwayDodge(c, s)) {
                    return 2;
                }
            } else {
                phase = 5;
            }
            break;
        case 5:
        case 8:
        case 9:
            // Phase 9 ends like 5 and 8: nothing else would lead on to phases 10 to 13.
            if (p0) phase = phase == 9 ? 10 : phase + 1;
            break;
        // Levels both rivals again: same low near chance, installed values for the rest, no aura
        // and the first lists. In phase 7 they then swap roles, kind 49 dodging and kind 51
        // grabbing.
        case 6:
            c.chances[0] = 1;
            c.chances[1] = uint8_t(S[kSavedFar]);
            c.chances[2] = uint8_t(S[kSavedDefense]);
            c.chances[3] = uint8_t(S[kSavedSway]);
            enemy_kinds::KindStopAura(self, 0, 0);
            c.weightedList = k49 ? k49First : k51First;
            SetRanges(c, 1.8f, 2.8f, 1.8f);
            c.behaviourFlags |= 1u << 7;
            phase = 7;
            break;
        case 7:
            if (b < 5401) {
                if (k49) {
                    if (SwayDodge(c, s)) return 2;
                } else if (InRange(s, kRange2_0) && s.target->CanBeGrabbed() != 0 &&
                           c.CooldownGatedRoll(1, s)) {
                    c.PushSequence(168);
                    return 2;
                }
            } else {
                phase = 8;
            }
            break;
        case 12:
            if (!p0) break;
            RestoreChances(c);
            c.behaviourFlags &= ~(1u << 27);
            self.attributeFlags &= ~(1u << 18);
            c.weightedList = k49 ? k49Second : k51Power;
            SetRanges(c, 2.2f, 3.6f, 1.8f);
            c.behaviourFlags &= ~(1u << 7);
            S[kHeatReady] = 1;
            phase = 13;
            S[kLastHeat] = -1;
            c.kindTimers[6] = -1;
            break;
        case 13:
            // Kind 51's recharge: after 1450, for instance, timer 6 is set to 600 and the hook is
            // armed again. Once it has stopped and the posture is 0, the next branch restores
            // readiness, the chances and the aura that the hook took away.
            if (S[kLastHeat] == 1395 || S[kLastHeat] == 1450 || S[kLastHeat] == 1455) {
                c.kindTimers[6] = 600;
                S[kLastHeat] = -1;
            } else if (S[kHeatReady] == 0 && TimerStopped(c, 6) && p0) {
                S[kHeatReady] = 1;
                RestoreChances(c);
                // The branches exclude each other, so no grab is tried in the think that
                // recharges. This grab has no cooldown roll, unlike those of phases 4 and 7.
                enemy_kinds::KindStartAura(self, 0, 0);
            } else if (InRange(s, kRange2_0) && s.target->CanBeGrabbed() != 0 &&
                       AbsBearing(s.targetBearing) < 8192 && AbsBearing(s.selfBearing) > 0x4000) {
                c.PushSequence(168);
                return 2;
            }
            break;
        // Entry for kinds 83 and 85: it leads to phase 15, which returns on its own and stays, so
        // these two do not depend on the battle frames.
        case 14:
            c.weightedList = k49 ? k49Second : k51Power;
            SetRanges(c, 2.2f, 3.2f, 3.2f);
            phase = 15;
            break;
        case 15:
            if (SwayDodge(c, s)) return 2;
            return EnemyControl::ThinkDefault(c, s, in);
        // Phase 0 lands here and starts the cycle with halved chances, 60 becoming 30, and without
        // heat readiness until phase 3.
        default:
            for (int32_t k = 0; k < 4; ++k) c.chances[k] = uint8_t(S[kSavedNear + k] / 2);
            c.weightedList = k49 ? k49First : k51First;
            SetRanges(c, 2.2f, 3.6f, 1.8f);
            c.behaviourFlags &= ~(1u << 7);
            S[kHeatReady] = 0;
            phase = 1;
            break;
    }
    // Set in the waiting phases 1 and 10. The step is added to the queue without clearing it, and
    // the default think still follows.
    if (urge) {
        if (s.targetOpen && InRange(s, kRangeAttack)) {
            c.urgeTimer = 120;
            if (s.difficulty > 1) c.urgeRepeat = 0;
        }
        if (AbsBearing(s.selfBearing) <= 0x6000) c.PushSequence(c.PickStepByBearing(s, 0));
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

// Writes by kind number without a bounds check, so the table needs at least 86 entries.
void RegisterRivalInstallers(EnemyInstallFn* table) {
    for (int32_t kind : {49, 51, 83, 85}) table[kind] = &InstallRival;
    table[48] = &InstallRival48;
    table[82] = &InstallRival48;
}

}  // namespace enemy_rival
