// The seven shared enemy profiles (installers and think routines), the think routine of an enemy holding an
// object, and the kind installers built on them.
#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_control.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/enemy/enemy_profile_steps.h"
#include "src/enemy/enemy_sequences.h"
#include "src/fighter/enemy.h"

// ---- The steps of the profile frame (the per-kind routines reuse them) ----
namespace ekinds {

// Without a fighter nothing happens, so callers need no check of their own. Bits of the attribute
// word other than bit 18 are left as they are.
void SetCharging(EnemyControl& c, bool on) {
    if (c.fighter == nullptr) return;
    if (on)
        c.fighter->attributeFlags |= 1u << 18;
    else
        c.fighter->attributeFlags &= ~(1u << 18);
}

bool IsCharging(const EnemyControl& c) { return c.fighter != nullptr && (c.fighter->attributeFlags & (1u << 18)) != 0; }

int32_t ChargeStep(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in, const ChargeRule& rule) {
    // The rule names the slot of kindScratch that counts, so a routine with another charge can use
    // another slot; the reference makes the count last from one think to the next.
    int32_t& counter = c.kindScratch[rule.counter];
    // Leaving class 1 ends the charge and loses the count, so the next stay in class 1 starts from
    // 0 again.
    if (s.posture != 1) {
        SetCharging(c, false);
        counter = 0;
        return -1;
    }
    // This test stands before the count, so the counter rests while the charge is still queued.
    if (c.IsSequencePending(rule.sequence)) return 2;
    // With the default rule the 31st call in class 1 brings the counter to 31, the first value
    // above 30. It then stays ready and stops at 60, so a long stay cannot overflow it.
    if (counter < rule.upTo) ++counter;
    if (counter > rule.from && s.targetPosture == 3 && (!rule.needsSubState3 || IsSelfSubState3(c, s)) &&
        c.attackCooldown == 0) {
        // The cooldown is spent before the roll. A failed roll keeps the counter, so the next try
        // waits for the cooldown alone and not for a new count.
        SetNearCooldown(c);
        if (NearRoll(c, s)) {
            ClearSequence(c);
            if (rule.setsFlag) SetCharging(c, true);
            if (rule.lead != kNone) c.PushSequence(rule.lead);
            c.PushSequence(rule.sequence);
            counter = 0;
            return 2;
        }
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

int32_t Class2Step(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    if (s.posture != 2) return -1;
    // Answer 2 still ends the caller's think, because callers take every answer of 0 or more as
    // final. In class 2 no later step of the frame runs.
    if (s.targetHelpless || !Has(s, kRangeAttack) || c.attackCooldown != 0) return 2;
    SetNearCooldown(c);
    if (NearRoll(c, s)) {
        Hold(in, kEnemyButtonHeavy);
        return 1;
    }
    return 2;
}

int32_t PickGateStep(EnemyControl& c, FighterInputRecord& in, int32_t timer) {
    // State20Step and the quiet choice of ThinkProfile set work 1. It holds back new decisions
    // until the queued pick has played out and the control is idle, then the next line releases
    // it.
    if (c.kindScratch[1] != 0 && !c.IsIdle()) return 2;
    c.kindScratch[1] = 0;
    // A timer at 0 still counts as running; a negative value such as -1 lets the routine go on.
    if (c.kindTimers[timer] >= 0) {
        if (!c.IsIdle()) return 2;
        Hold(in, kEnemyButtonRun);
        return 1;
    }
    return -1;
}

int32_t SwayStep(EnemyControl& c, const EnemySituation& s) {
    // The roll comes after the cooldown test, and a failed roll costs no cooldown, so the sway can
    // be rolled again on the next call.
    if (!(IsThreatened(s) || s.targetMotionClass != 0) || c.swayCooldown != 0) return -1;
    if (!Roll(c, s.chanceSway)) return -1;
    SetSwayCooldown(c);
    // The cooldown is already spent here. A direction outside the two pairs below therefore
    // answers -1 but still delays the next sway.
    const uint32_t d = PickSwayAway(c, s, 1);
    // These two replace what is queued, while the pair below joins the end of the queue. Example:
    // direction 154 with motion class 2 pushes 87, with motion class 1 it pushes 154 itself.
    if (d == 154 || d == 160) {
        ClearSequence(c);
        c.PushSequence(s.targetMotionClass == 2 ? 87 : d);
        return 2;
    }
    if (d == 155 || d == 161) {
        c.PushSequence(s.targetMotionClass == 1 ? 87 : d);
        return 2;
    }
    return -1;
}

bool IdleTurnStep(EnemyControl& c, const EnemySituation& s, int32_t timer, uint32_t sequence, bool noRoll,
                  bool zeroHold) {
    if (c.fighter == nullptr || !FighterIdleTurning(*c.fighter)) return false;
    if (Has(s, kRange2_6) && s.targetMotionFlag17 == 0 && Stopped(c, timer)) {
        if (noRoll || NearRoll(c, s)) {
            if (zeroHold) c.keepFrames = 0;
            c.PushSequence(sequence);
        }
        // The timer starts whether or not the roll succeeded, so a failed try is not repeated on
        // the next think.
        c.kindTimers[timer] = 60;
    } else if (Has(s, kRange1_4)) {
        // This branch is also reached within 2.6 m when the timer still runs or the target guards;
        // it then acts within 1.4 m.
        ClearSequence(c);
    }
    return true;
}

int32_t State20Step(EnemyControl& c, const EnemySituation& s, const EnemyWeightedEntry* list, bool anyDistance) {
    // `anyDistance` drops the distance test but not the state test.
    if (!s.targetState20 || (!anyDistance && !Has(s, kRangeAttack))) return -1;
    ClearSequence(c);
    PushChoice(c, list);
    // Makes PickGateStep hold the routine until this pick has played out.
    c.kindScratch[1] = 1;
    return 2;
}

}  // namespace ekinds

namespace {
namespace enemy_profiles {

// One row of constants per profile. Each variant owns three consecutive choice lists counted from
// firstList: the weighted list, the picks against a target in state 20 and the quiet picks. The
// arrays have four places, and those past `variants` are filler that Variant keeps from being
// read.
struct Profile {
    int32_t firstList;
    int32_t variants;
    int32_t styles[4];
    float farDistance[4];
    float midDistance[4];
    uint32_t flags;
};

// Per profile (index 1-7): lists L + 3v, the motion style of entry 0, the tuning distances by variant.
constexpr Profile kProfiles[8] = {
    {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {204, 4, {134, 134, 136, 123}, {1.8f, 1.8f, 1.8f, 1.8f}, {3.2f, 3.2f, 3.2f, 3.2f}, 0x41D000u},
    {149, 3, {144, 144, 145, 0}, {1.8f, 1.8f, 1.8f, 1.8f}, {3.2f, 3.2f, 3.2f, 3.2f}, 0x41D000u},
    {194, 3, {146, 199, 323, 0}, {1.8f, 1.8f, 1.8f, 1.8f}, {3.2f, 3.2f, 3.2f, 3.2f}, 0x41D000u},
    {161, 3, {147, 321, 148, 0}, {1.8f, 1.8f, 1.8f, 1.8f}, {3.2f, 3.2f, 3.2f, 3.2f}, 0x41D000u},
    {140, 3, {149, 150, 151, 0}, {2.2f, 2.2f, 2.2f, 2.2f}, {3.2f, 3.2f, 3.2f, 3.2f}, 0xC1D000u},
    {182, 2, {152, 152, 0, 0}, {1.8f, 1.8f, 1.8f, 1.8f}, {3.6f, 3.6f, 3.6f, 3.6f}, 0x405000u | 0x100000u},
    {173, 3, {153, 204, 207, 0}, {2.2f, 1.8f, 2.2f, 2.2f}, {3.6f, 3.2f, 3.6f, 3.6f}, 0x41D000u},
};
// Profile 1 alone installs a moveset for entry 13. ThinkProfile keeps this profile in its own
// frame while object kind 13 is held, where most profiles change to ThinkWeapon.
constexpr int32_t kProfile1Entry13[4] = {135, 135, 136, 123};

// Turns work 12 into an index that fits the profile's row. `profile` must be 1 to 7, since row 0
// has no variants. Examples: style 3 stays 3 in profile 1, becomes 2 in profile 2, 0 in profile 3
// and 1 in profile 6.
int32_t Variant(const EnemyControl& c, int32_t profile) {
    const int32_t v = c.kindScratch[12];
    const int32_t n = kProfiles[profile].variants;
    if (v >= 0 && v < n) return v;
    // The arena styles past a profile's own variants play as one of them: style 3 as style 2 (as style 0 for
    // profile 3), and profile 6's styles 2 and 3 as its style 1.
    if (v == 3 || (profile == 6 && v == 2)) return profile == 3 ? 0 : n - 1;
    // Negative styles and styles above 3 play as variant 0, so the result stays inside the
    // four-place arrays.
    return 0;
}

// `offset` is 0, 1 or 2 within the variant's three lists. Example: profile 3, variant 2 starts at
// 194 + 3 * 2 = 200, so its state-20 list is 201 and its quiet list 202.
const EnemyWeightedEntry* ProfileList(const EnemyControl& c, int32_t profile, int32_t offset) {
    return GetEnemyChoiceList(kProfiles[profile].firstList + 3 * Variant(c, profile) + offset);
}

// Indexed by profile number, which starts at 1; entry 0 is a placeholder and must not be
// installed.
constexpr EnemyThinkFn kThinks[8] = {nullptr,
                                     &EnemyControl::ThinkProfile1,
                                     &EnemyControl::ThinkProfile2,
                                     &EnemyControl::ThinkProfile3,
                                     &EnemyControl::ThinkProfile4,
                                     &EnemyControl::ThinkProfile5,
                                     &EnemyControl::ThinkProfile6,
                                     &EnemyControl::ThinkProfile7};

// Reads work 12 (the style) and work 14 (the charge), so a kind installer has to fill both before
// it calls this. Values that a kind wants to differ, such as the grab counts of kind 55, must be
// written after it.
void InstallProfile(EnemyControl& c, int32_t profile) {
    const Profile& p = kProfiles[profile];
    const int32_t v = Variant(c, profile);
    Enemy* e = c.GetEnemy();
    if (e != nullptr) {
        e->SetMovesetForHeld(0, p.styles[v]);
        if (profile == 1) e->SetMovesetForHeld(13, kProfile1Entry13[v]);
    }
    c.weightedList = GetEnemyChoiceList(p.firstList + 3 * v);
    c.think = kThinks[profile];
    // The mask follows work 14, the same switch that lets ThinkProfile run the charge step, so the
    // two have to agree. The bit is written both ways because the mask may hold a value from
    // before.
    if (c.kindScratch[14] != 0) c.thinkOffMask &= ~0x40000000u;
    else c.thinkOffMask |= 0x40000000u;
    if (profile != 6) c.thinkOffMask &= ~0x20000000u;
    // Behaviour bit 0x4 means the control keeps the distances it has. SelectWeaponChoices and
    // Kind4Flags respect the same bit.
    if ((c.behaviourFlags & 0x4u) == 0) {
        c.attackRange = p.farDistance[v];
        c.engageRange = p.midDistance[v];
        c.closeRange = 1.8f;
    }
    if (e != nullptr) {
        e->grabHoldTime = 120;
        e->grabEscapeCount = int8_t(c.easyMode ? 4 : 8);
        e->grabGripCount = int8_t(c.easyMode ? 4 : 8);
    }
    if (profile == 6) {
        // Bits 0x18000 are in the flags of the other six profiles but not of this one. They are
        // cleared first because the OR alone would leave them on if they were set earlier.
        c.behaviourFlags &= ~0x18000u;
        c.behaviourFlags |= p.flags;
        if (v == 0) c.behaviourFlags |= 0xE0000000u;
    } else {
        c.behaviourFlags |= p.flags;
    }
}

using ekinds::Has;

// Sets the near cooldown from the control's near chance and rolls the situation's near chance.
bool GatedNearRoll(EnemyControl& c, const EnemySituation& s) {
    // A call spends the cooldown even when the roll fails. Callers therefore test it last, after
    // attackCooldown == 0, so that no cooldown is lost on a case that could not have acted.
    ekinds::SetNearCooldown(c);
    return ekinds::NearRoll(c, s);
}

// The frame every profile think routine shares; `profile` selects the differences.
int32_t ThinkProfile(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input, int32_t profile) {
    const int32_t v = Variant(c, profile);
    // Slots of the frame: work 1 a pending pick, work 2 the charge count, work 12 the style, work
    // 13 leave for sequence 171 against a guard, work 14 the charge. Timer 1 gates decisions,
    // timer 2 the idle turn, timer 3 the answer to a guard, and timer 6 is read for profile 7.
    int32_t* work = c.kindScratch;
    int32_t* timer = c.kindTimers;
    // 1. No target, or an object in the hands.
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, input);
    const int32_t held = c.GetHeldKind();
    const bool letsKind13Through = profile == 1 || profile == 3;
    // ThinkWeapon takes over the whole think here, so the charge, grab, sway and guard steps below
    // do not run with an object in the hands.
    if (held != 0 && !(letsKind13Through && held == 13)) return EnemyControl::ThinkWeapon(c, s, input);
    int32_t r;
    // 2. The charge (profile 3 leads in with 118).
    if (work[14] != 0) {
        // The default rule queues sequence 83. The lead-in of profile 3 goes in front of it, while
        // the pending test still looks for 83.
        ekinds::ChargeRule charge;
        if (profile == 3) charge.lead = 118;
        if ((r = ekinds::ChargeStep(c, s, input, charge)) >= 0) return r;
    }
    // 3. Running.
    if ((r = ekinds::Class2Step(c, s, input)) >= 0) return r;
    // 4-5. A pending choice, a running timer 1.
    if ((r = ekinds::PickGateStep(c, input, 1)) >= 0) return r;
    // 7 (profile 7 first): a grab of a close target.
    if (profile == 7 && Has(s, kRange2_0) && c.grabCooldown == 0) {
        // The cooldown is spent on the attempt, not on success. When the roll or the grab test
        // fails, the routine goes on with the steps below.
        ekinds::SetFarCooldown(c);
        const EnemyNeighbourView& nv = GetEnemyNeighbourView();
        // An installed grabTest replaces the target's own answer; without one the target decides.
        const bool grabOk = nv.grabTest != nullptr ? nv.grabTest(*s.target, *c.fighter) : s.target->CanBeGrabbed() != 0;
        if (c.RollChance(s.chanceFar) && grabOk) {
            c.ClearSequence();
            c.PushSequenceUnique(168);
            return 2;
        }
    }
    // 6. Turning on the spot (profile 2 keeps the hold frames).
    if (profile != 6 && ekinds::IdleTurnStep(c, s, 2, 122, false, profile != 2))
        return EnemyControl::ThinkDefault(c, s, input);
    // Profile 6: a moving target within reach.
    if (profile == 6 && !s.targetHelpless && s.targetPosture == 1 && Has(s, kRangeAttack)) {
        // The queue is emptied on each think in this situation, and both ways out answer 2, so the
        // steps below are not reached while it lasts.
        c.ClearSequence();
        if (c.grabCooldown == 0) {
            // The cooldown is stored as a byte, so the interpolated value has to stay at 255 or
            // below or it wraps round.
            c.grabCooldown = uint8_t(EnemyControl::Lerp100(c.chances[1], 1, c.cooldownCap));
            if (c.RollChance(s.chanceFar)) {
                c.PushSequence(168);
                work[1] = 1;
                return 2;
            }
        }
        // Reached when the grab cooldown runs or the grab roll failed, so a missed grab can still
        // become a near attack in the same think.
        if (c.attackCooldown == 0 && GatedNearRoll(c, s)) c.PushWeightedChoice(s);
        return 2;
    }
    // 7. A target in fighter state 20.
    if ((r = ekinds::State20Step(c, s, ProfileList(c, profile, 1), false)) >= 0) return r;
    if (profile == 7 && timer[6] >= 0 && !Has(s, kRange2_2)) c.PushSequenceUnique(121);
    // 8. The profile's moves.
    if (c.waitTimer == 0 || c.IsQueueNonEmpty()) {
        // 8.1 An opener from mid range (profile 7 has none).
        if (profile != 7 && s.targetPosture != 8 && s.targetMotionFlag17 == 0 && !Has(s, kRange2_2) && Has(s, kRange5_0) &&
            c.attackCooldown == 0 && GatedNearRoll(c, s)) {
            c.ClearSequence();
            // List 203 lies just past the three lists of profile 3, variant 2 (200 to 202) and
            // holds the openers of that variant alone.
            if (profile == 3 && v == 2) c.PushSequence(c.PickWeighted(GetEnemyChoiceList(203)));
            else c.PushSequenceUnique(61);
            return 2;
        }
        // 8.2 A sway away from a threat.
        if ((r = ekinds::SwayStep(c, s)) >= 0) return r;
        // 8.3 A guarding target.
        if (s.targetMotionFlag17 != 0 && timer[3] == -1) {
            // Timer 3 spaces out the answers to a guard. It must be back at -1 before another is
            // chosen, so each finished answer below sets its own wait, from 300 up to 1800.
            if (profile == 2 || profile == 5) {
                if (Has(s, kRange1_8)) {
                    c.ClearSequence();
                    if (work[13] != 0 && c.HasPendingHAct() && c.RollChance(s.chanceNear)) {
                        c.PushSequence(171);
                        timer[3] = 1800;
                    } else {
                        c.PushSequence(97);
                        timer[3] = 900;
                    }
                    return 2;
                }
                if (Has(s, kRange2_6)) {
                    // Between 1.8 m and 2.6 m timer 3 stays stopped on purpose of the order here:
                    // once the target is within 1.8 m, the next think can give the close answer at
                    // once.
                    c.PushSequenceUnique(133);
                    return 2;
                }
                // Beyond 2.6 m there is no answer. The wait is set and the routine goes on to step
                // 8.4.
                timer[3] = 300;
            } else if (profile == 4) {
                if (Has(s, kRange1_8)) {
                    c.ClearSequence();
                    if (c.RollChance(s.chanceNear)) {
                        c.PushSequence(67);
                        timer[3] = 480;
                    } else {
                        c.PushSequence(97);
                        timer[3] = 900;
                    }
                    return 2;
                }
                if (Has(s, kRange2_6)) {
                    c.PushSequenceUnique(131);
                    return 2;
                }
                timer[3] = 300;
            } else if (!Has(s, kRange2_6) || !c.RollChance(s.chanceNear)) {
                // Far off or unlucky: profile 6 sways in, profile 7 steps in on guard, the others break the
                // guard.
                if (profile == 6) c.PushSequenceUnique(157);
                else if (profile == 7) c.PushSequenceUnique(133);
                else c.PushSequence(97);
                timer[3] = 900;
                return 2;
            } else {
                // Close: profile 6 walks in on guard, profile 7 backs off on guard.
                if (profile == 6) {
                    c.PushSequenceUnique(131);
                } else if (profile == 7) {
                    c.PushSequenceUnique(132);
                } else if (v == 2) {
                    // Variant 2 of profiles 1 and 3 queues the same sequence twice, so it plays
                    // two times in a row.
                    c.PushSequence(156);
                    c.PushSequence(156);
                } else {
                    c.PushSequence(132);
                }
                // This branch does not return. What it queued keeps step 8.4 from acting, and
                // ThinkDefault gives the answer.
                if (timer[3] < 300) timer[3] = 300;
            }
        }
        // 8.4 An open target.
        if (!c.IsQueueNonEmpty() && s.targetOpen && Has(s, kRangeAttack)) {
            c.urgeTimer = 120;
            // Leaves variant 0 of profiles 1, 3 and 4. The other cases just keep the urge timer
            // set above and go on to ThinkDefault.
            if (v == 0 && profile != 2 && profile != 5 && profile != 6 && profile != 7) {
                if (c.RollChance(s.chanceNear)) {
                    c.PushSequence(67);
                    return 2;
                }
                c.urgeRepeat = 0;
            }
        }
        return EnemyControl::ThinkDefault(c, s, input);
    }
    // 9. A quiet moment: a choice from the quiet list.
    c.PushSequence(c.PickWeighted(ProfileList(c, profile, 2)));
    // Without this mark the next think could queue another quiet pick before this one has played;
    // PickGateStep clears it once the control is idle.
    work[1] = 1;
    return 2;
}

// ---- Heat-action handlers of the profile kinds ----

enum class ModeTest { Clear, Set, None };

// Works through the queue alone: the answer is 0 on every path. It replaces the queue with 171
// when a heat action may start and with 168 otherwise.
int32_t HeatClass4(EnemyControl& c, const EnemySituation& s, ModeTest test) {
    if (s.target == nullptr || (c.behaviourFlags & 0x80008u)) return 0;
    if (c.fighter != nullptr && ekinds::FighterHoldSubState(*c.fighter) == 1) return 0;
    int32_t a = EnemyControl::Lerp100(s.chanceFar, 1, 12);
    // The floor of 5 bounds the squared argument from below. Example: an interpolated 3 becomes 5
    // and passes 25, while 12 passes 144.
    if (a < 5) a = 5;
    if (!c.PeriodicChance(a * a, 1, 1)) return 0;
    const bool modeOk = test == ModeTest::None || (test == ModeTest::Clear ? c.modeFlag == 0 : c.modeFlag != 0);
    c.ClearSequence();
    // Timer 8 keeps 171 from coming again until it is back at -1; in that time the handler falls
    // back to 168.
    if (modeOk && c.kindTimers[8] == -1 && c.HasPendingHAct() && (c.aiFlags & 0x2000000u) == 0) {
        c.PushSequence(171);
        c.kindTimers[8] = 1800;
    } else {
        c.PushSequence(168);
    }
    return 0;
}

int32_t HeatClass4ModeClear(EnemyControl& c, const EnemySituation& s) { return HeatClass4(c, s, ModeTest::Clear); }
int32_t HeatClass4ModeSet(EnemyControl& c, const EnemySituation& s) { return HeatClass4(c, s, ModeTest::Set); }
int32_t HeatClass4NoMode(EnemyControl& c, const EnemySituation& s) { return HeatClass4(c, s, ModeTest::None); }

int32_t HeatClass5Kind105(EnemyControl& c, const EnemySituation& s) {
    if (c.HasPendingHAct() && (c.aiFlags & 0x2000000u) == 0) {
        // Motion 4692 must have run past 15 on its motion time, so the heat action does not cut
        // into the start of the motion.
        if (c.kindTimers[8] == -1 && s.motion == 4692 && c.fighter != nullptr && c.fighter->aiMotion.motionTime > 15.0f) {
            c.ClearSequence();
            c.PushSequence(171);
            c.kindTimers[8] = 1800;
            return 0;
        }
        if (c.modeFlag != 0 && s.motion == 50 && c.HasPendingHActNumbered(5120)) {
            c.ClearSequence();
            c.PushSequence(171);
            // This path starts timer 0 and leaves timer 8 alone, so it does not delay the path for
            // motion 4692.
            c.kindTimers[0] = 900;
            return 0;
        }
    }
    // Reached in motion 50 when no heat action was queued above. The queue is not cleared, so 168
    // joins behind what is already there.
    if (s.motion == 50) c.PushSequence(168);
    return 0;
}

int32_t HeatCountdownKind115(EnemyControl& c, const EnemySituation& s) {
    if (c.modeFlag == 0) return EnemyControl::HandleClass4(c, s);
    // Timer 8 serves as the state: -1 waits for the periodic chance, which starts it at 180; from
    // 59 down to 1 a pending heat action may be queued; at 0 the chance has passed and 168
    // replaces the queue. From 180 to 60 nothing is done.
    int32_t& t8 = c.kindTimers[8];
    if (t8 == 0) {
        c.ClearSequence();
        c.PushSequence(168);
    } else if (t8 == -1) {
        if (c.PeriodicChance(10, 1, 1)) t8 = 180;
    } else if (c.HasPendingHAct() && (c.aiFlags & 0x4000000u) == 0 && t8 < 60) {
        c.ClearSequence();
        c.PushSequence(171);
    }
    return 0;
}

int32_t HeatClass8Kind126(EnemyControl& c, const EnemySituation& s) {
    if (c.HasPendingHAct() && (c.aiFlags & 0x4000000u) == 0) {
        c.ClearSequence();
        c.PushSequence(171);
    }
    // The default handler runs in both cases and gives the answer, also after 171 was queued.
    return EnemyControl::HandleClass8(c, s);
}

// ---- Profile kinds ----

void SetProfileWork(EnemyControl& c, int32_t variant, int32_t w13, int32_t w14) {
    // Has to run before the profile's installer, which picks lists, moveset and distances from
    // work 12 and the think mask from work 14.
    c.kindScratch[12] = variant;
    c.kindScratch[13] = w13;
    c.kindScratch[14] = w14;
}

void InstallKind55(EnemyControl& c) {
    SetProfileWork(c, 1, 1, 1);
    EnemyControl::InstallProfile3(c);
    if (Enemy* e = c.GetEnemy()) {
        // Overrides the 8 that InstallProfile has just written, so it must follow it; easy mode
        // keeps the profile's 4.
        e->grabEscapeCount = int8_t(c.easyMode ? 4 : 9);
        e->grabGripCount = int8_t(c.easyMode ? 4 : 9);
    }
}
void InstallKind93(EnemyControl& c) { SetProfileWork(c, 1, 0, 1); EnemyControl::InstallProfile4(c); }
void InstallKind94(EnemyControl& c) {
    SetProfileWork(c, 0, 1, 1);
    EnemyControl::InstallProfile7(c);
    c.postureHooks[4] = &HeatClass4ModeClear;
}
void InstallKind96(EnemyControl& c) { SetProfileWork(c, 0, 0, 1); EnemyControl::InstallProfile4(c); }
void InstallKind97(EnemyControl& c) { SetProfileWork(c, 1, 0, 1); EnemyControl::InstallProfile2(c); }
void InstallKind98(EnemyControl& c) {
    // Work 14 at 0 switches the charge off: the installer sets the mask bit and ThinkProfile skips
    // the charge step. Kind 149 does the same.
    SetProfileWork(c, 1, 0, 0);
    c.kindScratch[10] = 1;
    EnemyControl::InstallProfile5(c);
    c.postureHooks[4] = &HeatClass4ModeSet;
}
void InstallKind105(EnemyControl& c) {
    SetProfileWork(c, 0, 1, 1);
    EnemyControl::InstallProfile6(c);
    c.postureHooks[5] = &HeatClass5Kind105;
}
void InstallKind110(EnemyControl& c) { SetProfileWork(c, 2, 1, 1); EnemyControl::InstallProfile7(c); }
void InstallKind113(EnemyControl& c) { SetProfileWork(c, 2, 0, 1); EnemyControl::InstallProfile2(c); }
void InstallKind115(EnemyControl& c) {
    SetProfileWork(c, 0, 1, 1);
    EnemyControl::InstallProfile3(c);
    c.postureHooks[4] = &HeatCountdownKind115;
}
void InstallKind119(EnemyControl& c) {
    SetProfileWork(c, 0, 1, 1);
    EnemyControl::InstallProfile3(c);
    c.postureHooks[4] = &HeatClass4ModeClear;
}
void InstallKind122(EnemyControl& c) {
    SetProfileWork(c, 1, 1, 1);
    EnemyControl::InstallProfile3(c);
    c.postureHooks[4] = &HeatClass4ModeClear;
}
// Style 3 is a variant of its own in profile 1: its lists start at 204 + 3 * 3 = 213 and entries 0
// and 13 both get moveset 123.
void InstallKind125(EnemyControl& c) { SetProfileWork(c, 3, 1, 1); EnemyControl::InstallProfile1(c); }
void InstallKind126(EnemyControl& c) {
    SetProfileWork(c, 0, 1, 1);
    EnemyControl::InstallProfile3(c);
    c.postureHooks[8] = &HeatClass8Kind126;
}
void InstallKind144(EnemyControl& c) { SetProfileWork(c, 3, 1, 1); EnemyControl::InstallProfile1(c); }
void InstallKind145(EnemyControl& c) { SetProfileWork(c, 2, 0, 1); EnemyControl::InstallProfile2(c); }
void InstallKind148(EnemyControl& c) { SetProfileWork(c, 0, 1, 1); EnemyControl::InstallProfile1(c); }
void InstallKind149(EnemyControl& c) {
    SetProfileWork(c, 1, 0, 0);
    c.kindScratch[10] = 0;
    c.kindScratch[11] = 1;
    EnemyControl::InstallProfile5(c);
    // This handler does not look at modeFlag, while kind 98 on the same profile needs it set
    // before 171 can come.
    c.postureHooks[4] = &HeatClass4NoMode;
}
void InstallKind151(EnemyControl& c) {
    SetProfileWork(c, 0, 1, 1);
    EnemyControl::InstallProfile7(c);
    c.postureHooks[4] = &HeatClass4ModeClear;
}

// The motion styles of kind 4 (index, moveset).
constexpr int32_t kKind4Styles[][2] = {{1, 165},  {2, 166},  {3, 167},  {4, 168},  {5, 169},
                                       {7, 170},  {8, 171},  {10, 172}, {11, 323}, {14, 165},
                                       {17, 174}, {18, 175}, {23, 323}, {25, 191}};

// Shared by kinds 4 and 5. It adds bits and clears none, so flags set before the install remain.
void Kind4Flags(EnemyControl& c) {
    c.behaviourFlags |= 0xC0000200u;
    if (c.difficulty <= 2) c.behaviourFlags |= 0x80u;
    // The manager may be null; the settings for battle event 35 are then left out.
    if (const CActionFighterManager* fm = GetFighterManager(); fm != nullptr && fm->battleEventIndex == 35) {
        c.behaviourFlags |= 0x20100000u;
        if ((c.behaviourFlags & 0x4u) == 0) {
            c.attackRange = 2.2f;
            c.engageRange = 3.2f;
            c.closeRange = 2.2f;
        }
    }
}

}  // namespace enemy_profiles
}  // namespace

// These seven bind a profile number to the plain installer signature, which has no room for one.
void EnemyControl::InstallProfile1(EnemyControl& c) { enemy_profiles::InstallProfile(c, 1); }
void EnemyControl::InstallProfile2(EnemyControl& c) { enemy_profiles::InstallProfile(c, 2); }
void EnemyControl::InstallProfile3(EnemyControl& c) { enemy_profiles::InstallProfile(c, 3); }
void EnemyControl::InstallProfile4(EnemyControl& c) { enemy_profiles::InstallProfile(c, 4); }
void EnemyControl::InstallProfile5(EnemyControl& c) { enemy_profiles::InstallProfile(c, 5); }
void EnemyControl::InstallProfile6(EnemyControl& c) { enemy_profiles::InstallProfile(c, 6); }
void EnemyControl::InstallProfile7(EnemyControl& c) { enemy_profiles::InstallProfile(c, 7); }

// The think pointer carries no profile number either, so each profile needs its own entry point
// into the shared frame; kThinks maps the number to it.
int32_t EnemyControl::ThinkProfile1(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return enemy_profiles::ThinkProfile(c, s, in, 1);
}
int32_t EnemyControl::ThinkProfile2(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return enemy_profiles::ThinkProfile(c, s, in, 2);
}
int32_t EnemyControl::ThinkProfile3(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return enemy_profiles::ThinkProfile(c, s, in, 3);
}
int32_t EnemyControl::ThinkProfile4(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return enemy_profiles::ThinkProfile(c, s, in, 4);
}
int32_t EnemyControl::ThinkProfile5(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return enemy_profiles::ThinkProfile(c, s, in, 5);
}
int32_t EnemyControl::ThinkProfile6(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return enemy_profiles::ThinkProfile(c, s, in, 6);
}
int32_t EnemyControl::ThinkProfile7(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    return enemy_profiles::ThinkProfile(c, s, in, 7);
}

// ---- The weapon think ----

int32_t EnemyControl::SelectWeaponChoices(int32_t heldKind, const EnemySituation& s, int32_t variant) {
    struct Row {
        int32_t list;
        float farD, midD, nearD;
    };
    // Besides choosing a list, this method can write the distances, behaviour flags and urge timer
    // and can push a sequence, so it should run once per think and not as a mere query.
    const bool keep = (behaviourFlags & 0x4u) != 0;
    const bool phaseEngage = groupPhase == 6 || groupPhase == 9 || groupPhase == 11;
    auto pauseWhenClose = [&](uint32_t bits) {
        // All the bits passed must be set, not just one. The short pause is given in group phases
        // 6, 9 and 11 while the control is not busy.
        if ((s.rangeFlags & bits) == bits && phaseEngage && busy == 0) urgeTimer = 15;
    };
    // The row for held kinds without a case, empty hands included: variant 0 gives list 2, variant
    // 1 gives list 3.
    Row row{variant + 2, 1.8f, 3.2f, 1.8f};
    switch (heldKind) {
        case 1: case 14: row = {6, 2.2f, 3.2f, 2.2f}; break;
        case 2: row = {fighter != nullptr && fighter->GetFighterKind() == 6 ? 7 : 8, 5.0f, 6.0f, 5.0f}; break;
        case 3: row = {9, 2.6f, 3.6f, 2.6f}; break;
        case 4: row = {variant == 1 ? 11 : 10, 2.6f, 3.6f, 2.6f}; break;
        case 5: row = {12, 2.2f, 3.2f, 2.2f}; break;
        case 7: row = {13, 5.0f, 6.0f, 5.0f}; break;
        case 8: row = {14, 2.2f, 3.2f, 2.2f}; break;
        case 9: case 17: row = {19, 5.0f, 6.0f, 5.0f}; break;
        case 10:
            row = {16, 17.0f, 18.0f, 17.0f};
            behaviourFlags |= 0xE0001000u;
            pauseWhenClose(kRange2_2 | kRange1_8);
            break;
        case 11: case 23: row = {2, 1.8f, 3.2f, 1.8f}; break;
        case 16:
            row = {(s.rangeFlags & kRange2_2) ? 17 : 18, 2.2f, 3.6f, 1.8f};
            if (s.targetState20 && phaseEngage) {
                // One draw in four gives 61, the other three give 67. The list then changes to 2,
                // but the distances of this row stay.
                PushSequence((randomA.Next() & 3u) == 0 ? 61 : 67);
                row.list = 2;
            }
            break;
        case 18:
            row = {20, 7.0f, 8.0f, 1.8f};
            behaviourFlags |= 0xE0001000u;
            pauseWhenClose(kRange1_8);
            break;
        case 25:
            row = {(s.rangeFlags & kRange5_0) ? 21 : 22, 5.0f, 6.0f, 1.8f};
            behaviourFlags |= 0xE0000000u;
            if (s.rangeFlags & kRange5_0) pauseWhenClose(kRange1_8);
            break;
        default: break;
    }
    // Written on each call, so the distances follow a change of object; they replace those set at
    // install unless bit 0x4 keeps them.
    if (!keep) {
        attackRange = row.farD;
        engageRange = row.midD;
        closeRange = row.nearD;
    }
    return row.list;
}

int32_t EnemyControl::ThinkWeapon(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input) {
    // Chosen anew on each think because the list depends on the held object and, for some objects,
    // on the distance. Without a target the last list stays.
    if (s.target != nullptr) c.weightedList = GetEnemyChoiceList(c.SelectWeaponChoices(c.GetHeldKind(), s, 0));
    return ThinkDefault(c, s, input);
}

// Differs from ThinkWeapon in passing variant 1: held kind 4 uses list 11 in place of 10, and the
// fallback is list 3 in place of 2.
int32_t EnemyControl::ThinkKind4(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input) {
    if (s.target != nullptr) c.weightedList = GetEnemyChoiceList(c.SelectWeaponChoices(c.GetHeldKind(), s, 1));
    return ThinkDefault(c, s, input);
}

void EnemyControl::InstallKind4(EnemyControl& c) {
    if (Enemy* e = c.GetEnemy())
        for (const auto& st : enemy_profiles::kKind4Styles) e->SetMovesetForHeld(st[0], st[1]);
    c.think = &EnemyControl::ThinkKind4;
    // A starting value until the first think with a target chooses the list.
    c.weightedList = GetEnemyChoiceList(2);
    enemy_profiles::Kind4Flags(c);
}

// Like kind 4, but it sets no movesets and thinks with variant 0.
void EnemyControl::InstallKind5(EnemyControl& c) {
    c.think = &EnemyControl::ThinkWeapon;
    c.weightedList = GetEnemyChoiceList(2);
    enemy_profiles::Kind4Flags(c);
}

void EnemyControl::InstallKind176(EnemyControl& c) {
    InstallKind4(c);
    // Entry 0 is not in kKind4Styles, so this adds to the movesets of kind 4 and overrides none.
    if (Enemy* e = c.GetEnemy()) e->SetMovesetForHeld(0, 124);
}

// The table is indexed by kind and needs at least 177 entries, since 176 is the highest written
// here. Entries of other kinds are left untouched.
void RegisterProfileInstallers(EnemyInstallFn* table) {
    using namespace enemy_profiles;
    table[4] = &EnemyControl::InstallKind4;
    table[5] = &EnemyControl::InstallKind5;
    table[175] = &EnemyControl::InstallKind4;
    table[176] = &EnemyControl::InstallKind176;
    table[55] = &InstallKind55;
    table[93] = &InstallKind93;
    table[94] = &InstallKind94;
    table[96] = &InstallKind96;
    table[97] = &InstallKind97;
    table[98] = &InstallKind98;
    table[105] = &InstallKind105;
    table[110] = &InstallKind110;
    table[113] = &InstallKind113;
    table[115] = &InstallKind115;
    table[119] = &InstallKind119;
    table[122] = &InstallKind122;
    table[125] = &InstallKind125;
    table[126] = &InstallKind126;
    table[144] = &InstallKind144;
    table[145] = &InstallKind145;
    table[148] = &InstallKind148;
    table[149] = &InstallKind149;
    table[151] = &InstallKind151;
}
