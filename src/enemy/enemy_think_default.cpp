// The default think routine (group orders into behaviour) and the default event handlers.
#include <cstdlib>

#include "src/colosseum/arena.h"
#include "src/enemy/enemy_control.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/enemy/enemy_sequences.h"
#include "src/mission/scenario_state.h"

namespace {
namespace enemy_think_default {

// Wraps to a signed 16-bit angle first, so that the short way round is measured: 65535 becomes -1
// and gives 1, 40000 becomes -25536 and gives 25536. The negation is done in 32 bits, so a half
// turn gives 32768 without overflow.
int32_t AbsAngle(int32_t angle) {
    const int32_t a = int16_t(uint16_t(uint32_t(angle) & 0xFFFF));
    return a < 0 ? -a : a;
}
// True if at least one bit of the mask is set, so a mask of several ranges means any of them.
bool Has(const EnemySituation& s, uint32_t bit) { return (s.rangeFlags & bit) != 0; }
bool IsBossFighter(const EnemyControl& c) { return c.fighter != nullptr && c.fighter->IsNamedEnemy() != 0; }
bool IsFriendly(const EnemyControl& c) { return c.fighter != nullptr && c.fighter->IsNpc() != 0; }
bool IdleTurning(const EnemyControl& c) {
    const EnemyNeighbourView& v = GetEnemyNeighbourView();
    if (c.fighter == nullptr) return false;
    // A function set in the neighbour view takes the place of the fighter's own test. The null
    // check above has to come first because both ways dereference the fighter. SubState and
    // GrabTest follow the same pattern.
    return v.idleTurning != nullptr ? v.idleTurning(*c.fighter) : c.fighter->IsTurningOnTheSpot() != 0;
}
int32_t HoldSubState(const EnemyControl& c) { return c.fighter != nullptr ? ekinds::FighterHoldSubState(*c.fighter) : 0; }
int32_t SubState(const EnemyControl& c) {
    const EnemyNeighbourView& v = GetEnemyNeighbourView();
    if (c.fighter == nullptr) return 0;
    return v.subState != nullptr ? v.subState(*c.fighter) : c.fighter->GetSubState();
}
bool GrabTest(const EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr || c.fighter == nullptr) return false;
    const EnemyNeighbourView& v = GetEnemyNeighbourView();
    return v.grabTest != nullptr ? v.grabTest(*s.target, *c.fighter) : s.target->CanBeGrabbed() != 0;
}
// A defense roll against a chance: draw mod 6000 below chance² × 3 / 5, i.e. (chance / 100)².
bool SquaredRoll(EnemyControl& c, int32_t chance) {
    // A chance of 50 gives 2500 * 3 / 5 = 1500 out of 6000, or 25 percent; 100 gives 6000 and
    // always passes. The division drops the fraction, so a chance of 1 gives 0 and never passes.
    return int32_t(c.randomA.Next() % 6000u) < chance * chance * 3 / 5;
}

}  // namespace enemy_think_default
}  // namespace

// ---- The default think routine ----

int32_t EnemyControl::ThinkDefault(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input) {
    namespace td = enemy_think_default;
    // In these four postures the routine neither writes input nor queues anything, so the phase of
    // the group has no effect until the posture changes.
    if (s.posture == 1 || s.posture == 2 || s.posture == 4 || s.posture == 10) return 0;
    if (c.busy) return 2;
    // A missing target counts as down, which keeps the ring rules of phase 6 off and lets a weapon
    // be picked up at close range too.
    const bool down = s.target == nullptr || s.targetHelpless != 0;
    int32_t result = 1;
    bool weaponStep = false;
    bool skipToMotions = false;
    switch (c.groupPhase) {
        case 1:
            input.held |= 1u << 5;
            result = 1;
            break;
        case 2:
            // A running generalTimer only holds back a new step. The phase still returns 2, so a
            // sidestep already in the queue is left to play; phase 3 does the same with the guard
            // walk.
            if (c.generalTimer == 0) c.PushSequence(c.PickSidestep());
            result = 2;
            break;
        case 3:
            if (c.generalTimer == 0) c.PushSequence(c.PickGuardWalk());
            result = 2;
            break;
        case 4:
            if (c.behaviourFlags & 0x400u) input.held |= 1u << 5;
            else c.Steer(s, input, 0, 0.0f, -1, 0);
            result = 1;
            break;
        case 5:
            c.Steer(s, input, 1, c.attackRange, 3, 0);
            result = 1;
            break;
        case 6: {
            // Marks that this phase may break off for a weapon on the ground. It is also set in
            // phases 7 to 11 where the fighter has no reaction or attack to queue.
            weaponStep = true;
            result = 0;
            if (s.target == nullptr || s.posture == 4) {
                result = 1;
                break;
            }
            // A fighter that holds its place never steers in this phase: it returns 0 inside
            // attack range and 1 outside.
            if (c.behaviourFlags & 0x400u) {
                result = td::Has(s, kRangeAttack) ? 0 : 1;
                break;
            }
            // The ring is the band just outside the attack range, and it counts only with a
            // standing target and a fighter that is not turning on the spot. Inside it the fighter
            // chooses between stepping in and circling; elsewhere it may only raise the urge or
            // sway.
            const bool ring = !down && td::Has(s, kRangeAttackPlus1) && !td::Has(s, kRangeAttack) && !td::IdleTurning(c);
            int32_t mode = -3;
            if (!ring) {
                if (td::Has(s, kRangeClose) || td::Has(s, kRangeAttackMinus1)) {
                    if (c.attackCooldown == 0 && c.RollChance(s.chanceNear)) {
                        // A won near roll queues nothing here. It starts the urge, which
                        // HandleClass0 turns into an attack, while the steering below goes on.
                        c.urgeTimer = 120;
                    } else if ((c.behaviourFlags & 0x80000000u) == 0 && c.swayCooldown == 0 &&
                               c.RollChance(s.chanceSway)) {
                        // Loaded before the sway is picked, so the wait applies even if PickSway
                        // finds none and the fallback is used.
                        c.swayCooldown = uint8_t(Lerp100(c.chances[3], 1, c.cooldownCap));
                        const uint32_t d = c.PickSway(0);
                        // Without a usable sway, flag 0x1000000 decides: set, the fighter keeps
                        // steering with mode -1; clear, it queues 132 instead.
                        if (d != kEnemySequenceNone) {
                            c.ClearSequence();
                            c.PushSequenceUnique(d);
                            result = 2;
                            skipToMotions = true;
                        } else if (c.behaviourFlags & 0x1000000u) {
                            mode = -1;
                        } else {
                            c.PushSequenceUnique(132);
                            result = 2;
                            skipToMotions = true;
                        }
                    }
                }
            } else {
                // The near and sway rolls together give the move. Near failed and sway won: a
                // sidestep. Both won: 157 with an urge, unless flag 0x20000000 forbids it. Near
                // won alone: 131, unless flag 0x1000000 is set. If nothing was queued, the fighter
                // steers.
                const bool nearOk = c.attackCooldown == 0 && c.RollChance(s.chanceNear);
                if (!nearOk) {
                    if (c.swayCooldown == 0 && c.RollChance(s.chanceSway)) {
                        c.swayCooldown = uint8_t(Lerp100(c.chances[3], 1, c.cooldownCap));
                        c.PushSequence(c.PickSidestep());
                        result = 2;
                        skipToMotions = true;
                    }
                } else if ((c.behaviourFlags & 0x20000000u) == 0 && c.swayCooldown == 0 &&
                           c.RollChance(s.chanceSway)) {
                    c.swayCooldown = uint8_t(Lerp100(c.chances[3], 1, c.cooldownCap));
                    c.PushSequenceUnique(157);
                    c.urgeTimer = 120;
                    result = 2;
                    skipToMotions = true;
                } else if ((c.behaviourFlags & 0x1000000u) == 0) {
                    c.PushSequenceUnique(131);
                    result = 2;
                    skipToMotions = true;
                }
                mode = -3;
            }
            if (!skipToMotions) {
                // Steers to the larger of the two ranges. Street kind 7, with 2.2 for attack and
                // 3.2 for close, keeps 3.2; using the attack range alone would bring it inside its
                // close range.
                const float keep = c.attackRange > c.closeRange ? c.attackRange : c.closeRange;
                c.Steer(s, input, 1, keep, mode, 0);
                result = 0;
            }
            break;
        }
        case 7:
        case 8:
            c.SetAnchorTowards(s.target, 0, 0);
            // A return of 1 means a reaction to the new role has been queued and needs the fighter
            // to itself. With an unchanged role the phase gives 0 and a weapon may be picked up.
            if ((c.groupPhase == 7 ? c.ReactToNewRoleA() : c.ReactToNewRoleB(s)) == 1) {
                result = 2;
            } else {
                result = 0;
                weaponStep = true;
            }
            break;
        case 9:
            if (s.target != nullptr) c.SetAnchorTowards(s.target, 0, 0);
            // Returns 1 for a target in attack range as well, where it queues an attack, so the
            // steering is reached only when there is neither a new role to react to nor a target
            // in reach.
            if (c.ReactToNewRoleC(s) == 1) {
                result = 2;
            } else {
                c.Steer(s, input, 1, 0.0f, -1, 0);
                result = 0;
                weaponStep = true;
            }
            break;
        case 10:
            c.Taunt(s, 0);
            result = 2;
            break;
        case 11:
            c.SetAnchorTowards(s.target, 0, 0);
            if (s.target != nullptr && td::Has(s, kRangeAttack)) {
                c.PushWeightedChoice(s);
                result = 2;
            } else {
                c.Steer(s, input, 1, 0.0f, -1, 0);
                result = 0;
                weaponStep = true;
            }
            break;
        default: result = 1; break;
    }
    // The weapon pick-up clears the queue, so it must not run in a think that has just queued a
    // step or sway.
    if (skipToMotions) weaponStep = false;

    // Pick up a weapon lying within reach.
    if (weaponStep && c.fighter != nullptr && c.idleTimer == 0 && (c.fighter->attributeFlags & 0x4000u) == 0 &&
        !CScenarioState::TestNamedFlag(638, 1) && (c.behaviourFlags & 0x8000200u) == 0x200u &&
        c.GetHeldKind() == 0 && td::Has(s, kRange6_0) && (!td::Has(s, kRange3_2) || down)) {
        // Reached only with flag 0x200 set, 0x8000000 clear, empty hands and the target between
        // 3.2 and 6 m, or nearer if it is down. The battle record limits how many go for weapons,
        // and the reach test is made last.
        const ekinds::KindBattleRecord& battle = ekinds::GetKindBattleRecord();
        if (battle.counter < battle.limit && IsEnemyWeaponReachable(*c.fighter)) {
            c.ClearSequence();
            c.PushSequence(168);
            // HandleClass0 draws against this timer when it decides on 168 beyond 2.6 m. At 600
            // the chance is 5 in 601 per call, so a fresh weapon is usually kept for a while.
            c.class3Timer = 600;
            result = 2;
        }
    }

    // Two target motions interrupt whatever the phase did.
    if (s.target != nullptr) {
        // Replaces whatever the phase has queued. Fighters with flag 0x40000000 answer from their
        // weighted list, the others with a random sway, and the urge of 180 follows in both cases.
        if (s.targetMotion == 375) {
            c.urgeTimer = 180;
            c.ClearSequence();
            c.PushSequence((c.behaviourFlags & 0x40000000u) ? c.PickWeighted(c.weightedList) : c.PickSwayRandom(0));
            result = 2;
        } else if (s.targetMotion == 656 && IsThreatened(s)) {
            if ((c.behaviourFlags & 0x10000000u) == 0 && c.defenseCooldown == 0) {
                // Loaded before the roll, so a failed defense waits as long as a successful one
                // and the roll is not repeated on each think of the same motion.
                c.defenseCooldown = uint8_t(Lerp100(c.chances[2], 1, c.cooldownCap));
                if (c.RollChance(s.chanceDefense)) {
                    c.urgeTimer = 180;
                    c.ClearSequence();
                    c.PushSequence(86);
                    return 2;
                }
            }
            // With the defense not taken, only fighters without the weighted-list flag sway, and
            // only within 2.6 m. The others keep the result of their phase.
            if ((c.behaviourFlags & 0x40000000u) || !td::Has(s, kRange2_6)) return result;
            c.urgeTimer = 180;
            c.ClearSequence();
            c.PushSequence(c.PickSwayRandom(0));
            return 2;
        }
    }
    return result;
}

// ---- Reactions ----

namespace {
namespace think_default_roles {

// The sequence ids of one role reaction: a one-handed weapon (held kinds 1, 2, 10, 18) and held kind 5 pick
// one of two by a random bit, empty hands one of five; heavy weapons always 138.
struct RoleReactionIds {
    // The first four ids are chosen in pairs by a random bit. The last is the start of a run of
    // five: 101 stands for 101 to 105.
    uint32_t lightSet, lightClear, fiveSet, fiveClear, first;
};

// Always returns 1, so a caller that gets this far reports a reaction and its phase queues nothing
// more.
int32_t PushRoleReaction(EnemyControl& c, int32_t held, const RoleReactionIds& ids) {
    c.ClearSequence();
    uint32_t id;
    switch (held) {
        case 1: case 2: case 10: case 18: id = (c.randomA.Next() & 1u) ? ids.lightSet : ids.lightClear; break;
        case 3: case 4: case 7: case 8: case 17:
            id = 138;
            c.generalTimer -= 10;
            break;
        case 5: id = (c.randomA.Next() & 1u) ? ids.fiveSet : ids.fiveClear; break;
        default: id = ids.first + c.randomA.Next() % 5u; break;
    }
    c.PushSequence(id);
    const int32_t kind = c.fighter != nullptr ? c.fighter->GetFighterKind() : 0;
    // HandleClass1 reads this flag: with it set, these two kinds may defend even when the target
    // is not active, where others only start their wait timer.
    if (kind == 5 || kind == 6) c.behaviourFlags |= 0x200000u;
    return 1;
}

}  // namespace think_default_roles
}  // namespace

int32_t EnemyControl::ReactToNewRoleA() {
    // An unchanged role returns 0 with the queue untouched, so the reaction plays once per change
    // and not on every think of phase 7.
    if (groupRole == previousGroupRole) return 0;
    return think_default_roles::PushRoleReaction(*this, GetHeldKind(), {103, 102, 101, 102, 101});
}

int32_t EnemyControl::ReactToNewRoleB(const EnemySituation& s) {
    // Unlike the first reaction, an unchanged role is enough to skip it only in posture 12. In any
    // other posture the reaction is queued again.
    if (groupRole == previousGroupRole && s.posture == 12) return 0;
    return think_default_roles::PushRoleReaction(*this, GetHeldKind(), {107, 106, 106, 107, 106});
}

int32_t EnemyControl::ReactToNewRoleC(const EnemySituation& s) {
    // The entrance pair below is for a new role with empty hands. An armed fighter, or one whose
    // role has not changed, attacks if the target is in range and otherwise returns 0 so that the
    // caller steers.
    if (groupRole == previousGroupRole || GetHeldKind() != 0) {
        if (s.target != nullptr && (s.rangeFlags & kRangeAttack)) {
            PushWeightedChoice(s);
            return 1;
        }
        return 0;
    }
    ClearSequence();
    const int32_t slot = fighter != nullptr ? fighter->GetSlot() : 0;
    static constexpr uint32_t kStill[4] = {114, 119, 118, 117};
    static constexpr uint32_t kGuard[3] = {111, 112, 113};
    // The slot spreads the ids over the group so that neighbours do not move alike: slot 5 gets
    // kStill[1], 119, and kGuard[2], 113. The unsigned casts keep both indexes in range even for a
    // negative slot.
    PushSequence(kStill[uint32_t(slot) & 3u]);
    PushSequence(kGuard[uint32_t(slot) % 3u]);
    return 1;
}

int32_t EnemyControl::Taunt(const EnemySituation& /*s*/, int32_t force) {
    // Timer 15 must have run out to -1. Each taunt loads 1200, so this slot has to be left free by
    // the kind routines, which share the same array. The result is 0 on every path and says
    // nothing about whether a taunt was queued.
    if (kindTimers[15] != -1) return 0;
    if (force == 0 && fighter != nullptr && fighter->IsNamedEnemy()) return 0;
    ClearSequence();
    const int32_t held = GetHeldKind();
    uint32_t id;
    if (held == 5) {
        id = (randomA.Next() & 1u) ? 91 : 97;
    } else if (held != 0) {
        return 0;
    } else if (fighter != nullptr && fighter->GetFighterKind() == 6) {
        static constexpr uint32_t kIds[4] = {97, 98, 99, 100};
        id = kIds[randomA.Next() & 3u];
    } else {
        static constexpr uint32_t kIds[3] = {91, 97, 98};
        id = kIds[randomA.Next() % 3u];
    }
    PushSequence(id);
    kindTimers[15] = 1200;
    return 0;
}

void EnemyControl::DefendOrSway(const EnemySituation& s) {
    // Flag 0x800 skips the roll, so such fighters always defend. A sway is then preferred if its
    // own roll passes and the target is not active; otherwise 87 is queued.
    if ((behaviourFlags & 0x800u) == 0 && !RollChance(s.chanceDefense)) return;
    if (RollChance(s.chanceSway) && (s.target == nullptr || !IsTargetActive(s.target))) {
        ClearSequence();
        PushSequence(PickSwayAway(s, 0));
        return;
    }
    PushSequenceUnique(87);
}

// ---- Default event handlers ----

int32_t EnemyControl::HandleClass0(EnemyControl& c, const EnemySituation& s) {
    namespace td = enemy_think_default;
    // The choices below are tried in a fixed order: weapon, far attack, near attack, defense,
    // sidestep. The first that queues something returns, so a later one gets its turn only when
    // those before it have passed.
    if (s.target == nullptr || td::IdleTurning(c) || c.fighter == nullptr) return 0;
    const EnemyNeighbourView& v = GetEnemyNeighbourView();
    const int32_t held = c.GetHeldKind();
    const bool down = s.targetHelpless != 0;
    const int32_t dir = td::AbsAngle(s.targetBearing);
    // Weapons first.
    const bool mayUse = v.mayUseWeapons == nullptr || v.mayUseWeapons(*c.fighter);
    // The held weapon is used only with the target within about 11 degrees of straight ahead,
    // since 2048 is a thirty-second of a full turn. The forced case below asks for half that
    // angle.
    if (mayUse && held != 0 && !down && dir < 2048) {
        if (CScenarioState::TestNamedFlag(1231, 1) && c.IsIdle() && dir < 1024) {
            c.ClearSequence();
            c.PushSequence(168);
            c.class3Timer = 0;
            // ThinkDefault picks up weapons only when this timer is 0, so the fighter does not go
            // straight for another one after 168.
            c.idleTimer = 300;
            return 0;
        }
        // The chance grows as the timer runs down: at 600 it is 5 in 601, and from 4 downward it
        // is certain. Adding 1 avoids a division by zero when the timer is 0.
        if (!td::Has(s, kRange2_6) && int32_t(c.randomA.Next() % (uint32_t(c.class3Timer) + 1u)) < 5) {
            c.ClearSequence();
            c.PushSequence(168);
            c.class3Timer = 0;
            c.idleTimer = 300;
            return 0;
        }
        if (td::Has(s, kRangeAttack) && c.IsIdle()) {
            c.PushSequence(c.PickWeighted(GetEnemyChoiceList(c.SelectWeaponChoices(held, s, 0))));
            // The attack is queued in any case; this draw only decides whether both timers are
            // pushed back, which makes 168 less likely for a while.
            if (int32_t(c.randomA.Next() % (uint32_t(c.class3Timer) + 1u)) < 30) {
                c.class3Timer = 180;
                c.idleTimer = 480;
            }
            return 0;
        }
    }
    // Urge.
    const bool friendly = td::IsFriendly(c);
    // An NPC fighter takes an open target as an urge only in the arena kinds named here; the other
    // reasons for an urge apply to it everywhere.
    const bool openCounts = !friendly || IsArenaKind4Or5() || IsArenaKind13To28();
    const bool urge = (c.behaviourFlags & 0x100u) || (s.targetOpen && openCounts) || c.recoverTimer != 0 ||
                      c.urgeTimer != 0 || (td::IsBossFighter(c) && td::Has(s, kRange1_4));
    int32_t mode = 0;
    if (urge) {
        // An urge attacks first and defends afterwards. With the repeat at 0 it gives mode 1 and
        // loads 180; while that runs, further urges give mode 2 and set it to 60, so a lasting
        // urge stays defensive. A target of kind 177 always gets mode 1.
        if (c.urgeRepeat != 0 && s.target->GetFighterKind() != 177) {
            mode = 2;
            c.urgeRepeat = 60;
        } else {
            mode = 1;
            c.urgeRepeat = 180;
        }
    }
    if (s.targetMotion == 3) {
        c.urgeTimer = 180;
        mode = 1;
    }
    // Stands after all the rules that set the mode, so flag 0x80 overrides even the target motion
    // above.
    if (c.behaviourFlags & 0x80u) mode = 0;
    // Far attack: a grab of a target within 2 m.
    if (!down && s.chanceFar != 0 && (c.behaviourFlags & 0x4000000u) == 0 &&
        (held == 0 || (c.behaviourFlags & 0x2000u))) {
        const bool quick = s.targetPosture == 1 || (c.behaviourFlags & 0x80000u);
        const int32_t delay = quick ? 5 : Lerp100(s.chanceFar, 20, 140);
        const int32_t divisor = Lerp100(s.chanceFar, s.targetPosture == 1 ? 1 : 15, 120);
        // The periodic draw comes first and is made whether or not the target is in reach; range
        // and grab tests only decide if a due draw is used. Slot 1 is cleared only after a grab,
        // so a missed chance does not reset it.
        if (c.PeriodicChance(delay, divisor, 1) && td::Has(s, kRange2_0) && td::GrabTest(c, s)) {
            c.PushSequence(168);
            c.ClearChanceSlot(1);
            return 0;
        }
    }
    // Near attack.
    if (s.chanceNear != 0 && (c.behaviourFlags & 0x8080000u) == 0) {
        // Drawn into a variable so that the call is made in mode 1 too, where its result is not
        // needed. Mode 1 replaces only the draw: the target's motion flag and postures 9 and 11
        // still hold the attack back.
        const bool due = c.PeriodicChance(Lerp100(s.chanceNear, 1, 60), Lerp100(s.chanceNear, 15, 60), 0) != 0;
        if ((due || mode == 1) && s.targetMotionFlag17 == 0 && s.targetPosture != 9 && s.targetPosture != 11) {
            c.ClearChanceSlot(0);
            // One urge pays for one attack. Left running, it would raise the mode again on the
            // next call.
            c.urgeTimer = 0;
            c.PushWeightedChoice(s);
            return 0;
        }
    }
    // Defense.
    if (s.chanceDefense != 0 && (c.behaviourFlags & 0x10000000u) == 0 && IsThreatened(s) &&
        (mode == 2 || (c.behaviourFlags & 0x800u) || td::SquaredRoll(c, s.chanceDefense))) {
        // Mode 2 and flag 0x800 come here without a roll. Otherwise the squared roll applies, so a
        // defense chance of 50 answers a threat only a quarter of the time.
        c.ClearSequence();
        c.PushSequence(87);
        return 0;
    }
    // A sidestep on average once in 120 calls, and only at close range. It is added behind the
    // queue, unlike the defense above, which clears it.
    if ((c.behaviourFlags & 0x2000000u) == 0 && td::Has(s, kRangeClose) && c.randomA.Next() % 120u == 0)
        c.PushSequence(c.PickSidestep());
    return 0;
}

int32_t EnemyControl::HandleClass1(EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr) return 0;
    c.urgeTimer = 60;
    // The defense is considered only with an empty queue, so it never cuts off a sequence already
    // under way. If the target is not active and the flag is missing, the fighter waits for 60
    // instead.
    if ((c.behaviourFlags & 0x200000u) || IsTargetActiveInSituation(s)) {
        if (!c.IsQueueNonEmpty() && s.chanceDefense > 0 && (c.behaviourFlags & 0x10000040u) == 0 && IsThreatened(s))
            c.DefendOrSway(s);
    } else {
        c.waitTimer = 60;
    }
    return 0;
}

int32_t EnemyControl::HandleClass2(EnemyControl& /*c*/, const EnemySituation& /*s*/) { return 0; }

int32_t EnemyControl::HandleClass3(EnemyControl& c, const EnemySituation& s) {
    namespace td = enemy_think_default;
    if (c.fighter == nullptr) return 0;
    EnemyNeighbourView& v = GetEnemyNeighbourView();
    if (c.GetHeldKind() == 18 && s.target != nullptr) {
        // Turns by the whole bearing in one call, wrapped to 16 bits so that it goes the short
        // way: 40000 becomes -25536.
        enemy_kinds::KindTurnBy(*c.fighter, int16_t(uint16_t(uint32_t(s.targetBearing) & 0xFFFF)));
        EnemyLookAtFighter(*c.fighter, *s.target, kEnemyHeldLookMask);
    }
    // The guard stays up only while the target's motion flag is off, the target is in engage range
    // or flag 0x40000 lifts that limit, and the bearing is at most 24576, which is 135 degrees to
    // either side.
    if (s.target != nullptr && s.targetMotionFlag17 == 0 &&
        (td::Has(s, kRangeEngage) || (c.behaviourFlags & 0x40000u)) && td::AbsAngle(s.targetBearing) <= 24576)
        return 0;  // keep the guard
    // Dropping the guard clears the input history as well as the queue, because either could still
    // hold the button press. Flag 0x2 keeps both.
    if ((c.behaviourFlags & 0x2u) == 0) {
        ++v.inputBufferClears;
        c.fighter->ClearInputHistory();
        c.ClearSequence();
    }
    return 0;
}

int32_t EnemyControl::HandleClass4(EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr || enemy_think_default::HoldSubState(c) == 1 || (c.behaviourFlags & 0x80008u)) return 0;
    int32_t a = Lerp100(s.chanceFar, 1, 12);
    // The value is squared in the next step, so this floor makes 25 the smallest delay passed on,
    // and 12 gives the largest, 144. Even the best fighter does not act at once.
    if (a < 5) a = 5;
    if (c.PeriodicChance(a * a, 1, 1)) {
        c.ClearSequence();
        c.PushSequence(168);
    }
    return 0;
}

int32_t EnemyControl::HandleClass6(EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr || s.chanceDefense == 0 || (c.behaviourFlags & 0x10000000u) || !IsThreatened(s)) return 0;
    // Above 98 the defense is certain; at 98 the squared roll still fails now and then, passing
    // 5762 times out of 6000. The certain answers are 90 or 87, the rolled one 88.
    if (s.chanceDefense > 98 || (c.behaviourFlags & 0x800u)) {
        if (s.motion == 3 && !c.IsSequenceQueued(90)) {
            c.ClearSequence();
            c.PushSequenceUnique(90);
        } else {
            c.ClearSequence();
            c.PushSequence(87);
        }
    } else if (enemy_think_default::SquaredRoll(c, s.chanceDefense)) {
        c.ClearSequence();
        c.PushSequence(88);
    }
    return 0;
}

int32_t EnemyControl::HandleClass8(EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr || c.fighter == nullptr || c.fighter->GetState() != 4) return 0;
    const int32_t b = Lerp100(s.chanceNear, 1, 4);
    // The squared step gives a first argument between 2 and 17. The draw comes before the flag
    // tests, so fighters without any of the flags below make it too.
    if (!c.PeriodicChance(b * b + 1, 1, 0)) return 0;
    // Sub-state 3 has a single answer, sequence 0, and returns whether or not it was queued. The
    // two moves below belong to the other sub-states.
    if (enemy_think_default::SubState(c) == 3) {
        if ((c.behaviourFlags & 0x4000u) && c.RollChance(s.chanceNear)) {
            c.ClearChanceSlot(0);
            c.PushSequence(0);
        }
        return 0;
    }
    // Flag 0x8000 allows both moves and 0x10000 only the first. A fighter with 0x8000 that fails
    // the sway roll still gets a near roll for 61.
    if ((c.behaviourFlags & 0x18000u) && c.RollChance(s.chanceSway)) {
        c.ClearChanceSlot(0);
        c.PushSequence(157);
    } else if ((c.behaviourFlags & 0x8000u) && c.RollChance(s.chanceNear)) {
        c.ClearChanceSlot(0);
        c.PushSequence(61);
    }
    return 0;
}

int32_t EnemyControl::HandleClass10(EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr || c.fighter == nullptr || enemy_think_default::HoldSubState(c) == 1) return 0;
    const int32_t cc = Lerp100(s.chanceDefense, 1, 16);
    const int32_t facingGap = enemy_think_default::AbsAngle(s.target->GetAngle() - c.fighter->GetAngle());
    // Facing directions less than 4096 apart, which is 22.5 degrees, double the delay below.
    const int32_t e = facingGap > 4095 ? 1 : 2;
    int32_t f = 0;
    if (enemy_think_default::IsBossFighter(c)) f = int32_t(c.randomA.Next() & 3u);
    else if (enemy_think_default::IsFriendly(c)) f = int32_t(c.randomA.Next() & 15u);
    if ((c.aiFlags & 0x20000000u) == 0 && c.recoverTimer == 0) {
        // With cc 8, f 3 and e 2 the delay is 8 * 5 * 2 = 80. The random f shortens it for named
        // enemies and, by up to 15, for NPCs; limiting it to cc makes the smallest delay 0 instead
        // of a negative number.
        const int32_t delay = cc * (cc - (f < cc ? f : cc)) * e;
        if (!c.PeriodicChance(delay, Lerp100(s.chanceDefense, 1, 32), 1)) return 0;
    }
    // Queued only once, since the handler can come round again before 172 has played; clearing
    // each time would start it over. The urge is renewed regardless.
    if (!c.IsSequenceQueued(172)) {
        c.ClearSequence();
        c.PushSequence(172);
    }
    c.urgeTimer = 120;
    return 0;
}

int32_t EnemyControl::HandleClass12(EnemyControl& c, const EnemySituation& s) {
    // No roll is made: any chance above 0 is enough once the fighter is threatened. 87 goes behind
    // what is already queued.
    if (s.target != nullptr && s.chanceDefense > 0 && (c.behaviourFlags & 0x10000000u) == 0 && IsThreatened(s))
        c.PushSequence(87);
    return 0;
}

// ---- Older names ----

int32_t EnemyControl::ThinkByHeldWeapon(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input) {
    return ThinkWeapon(c, s, input);
}
// These hooks forward to the numbered handlers, so a change there also reaches kind routines that
// end in a hook, such as HookStreetDown with HandleClass8.
int32_t EnemyControl::HookHoldDefault(EnemyControl& c, const EnemySituation& s) { return HandleClass4(c, s); }
int32_t EnemyControl::HookDownDefault(EnemyControl& c, const EnemySituation& s) { return HandleClass8(c, s); }
int32_t EnemyControl::HookHeldDefault(EnemyControl& c, const EnemySituation& s) { return HandleClass10(c, s); }
