// Heat-action damage and situations, the heat-action and heat-partner states, the wait state and the
// scripted-motion request.
#include <algorithm>
#include <cmath>

#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/fighter/player.h"
#include "src/fighter/superstar_events.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/protagonist_record.h"
#include "src/wanderer/random15.h"

namespace {
namespace fighter_heat_state {

// Id 30 is stored in the list like any other id. CollectHeatSituations makes sure it comes last,
// so it stands beside real situations as well as alone.
constexpr int32_t kSituationNone = 30;
constexpr int32_t kWaitMotionDefault = 461;
// Set by each call of TakeHeatActionDamage and cleared by FinishHeatAction. In between it lets
// ForwardHeatHook record and marks an enemy's heat action as worth a reward.
constexpr uint32_t kHeatDamageStored = 1u << 29;
constexpr uint32_t kHeatOption28 = 1u << 28;
constexpr uint32_t kHeatOption30 = 1u << 30;

// Set on enter and cleared by the first update, so it marks a start still to be carried out, not
// the whole length of the heat action.
constexpr uint32_t kHeatRunning = 1u << 31;
constexpr uint32_t kHeatFinished = 1u << 26;
// A request that stays set until HeatPartnerUpdate can act on it, which then replaces it with
// kPartnerReacting.
constexpr uint32_t kPartnerReaction = 1u << 24;
constexpr uint32_t kPartnerRandomPair = 1u << 23;
constexpr uint32_t kPartnerReacting = 1u << 22;
constexpr uint32_t kPartnerLying = 1u << 21;
// Covers exactly kPartnerLying, kPartnerReacting, kPartnerRandomPair and kPartnerReaction.
// kPartnerWasDead at bit 19 lies outside the mask.
constexpr uint32_t kPartnerBits21To24 = 0xFu << 21;
constexpr uint32_t kPartnerWasDead = 1u << 19;
constexpr uint32_t kHeatBit18 = 1u << 18;
// Tested in the play data's own flags, not in battleFlags, so it does not clash with
// kHeatOption28, which uses the same bit number.
constexpr uint32_t kPlayDataHold = 1u << 28;  // the play data keeps the close state waiting
constexpr int32_t kHeatMotionCode = 220;
constexpr int32_t kHeatCooldownFrames = 120;
constexpr int32_t kHeatStunFrames = 120;
constexpr int32_t kKnockOutGameFlag = 307;
constexpr int32_t kResultLethal = 2;
constexpr int32_t kResult7Motion = 29;
constexpr float kResult7StartTime = 30.0f;
constexpr int32_t kLyingFaceMotion = 158;
constexpr int32_t kLyingBackMotion = 144;

// The moveset's motion for a code, 0 when the moveset has none.
int32_t HeatMotionOf(const Fighter& f, int32_t code) { return CollectMovesetMotion(f.GetMoveset(), code); }

// The heat action has reached its close or finish (or there is no manager left to wait for).
bool HeatActionEnded(const CActionHActManager* manager) {
    // A missing manager counts as ended; otherwise a fighter in state 15 or 16 would wait for a
    // close that cannot come.
    return manager == nullptr || manager->m_state == eHActClose || manager->m_state == eHActFinish;
}

// The play data holds the end back (bit 28 of its flags).
bool HeatActionHeld(const CActionHActManager* manager) {
    // Without a manager or play data nothing holds the end back, which fits HeatActionEnded
    // treating a missing manager as ended.
    const CHActPlayData* data = manager != nullptr ? manager->GetPlayData() : nullptr;
    return data != nullptr && (data->flags & kPlayDataHold) != 0;
}

// The partner's hit reaction code for what the performer holds.
int32_t PartnerReactionCode(uint32_t battleFlags, int32_t performerHeldKind) {
    // One draw serves whichever branch is taken. A return of 0 means that no reaction motion is to
    // be played, and the caller has to test for it before looking up a motion.
    const int32_t r = Random15();
    if (battleFlags & kPartnerRandomPair) return (r & 1) ? 170 : 168;
    switch (performerHeldKind) {
        case 1: case 2: case 10: case 18: return (r & 1) ? 166 : 170;
        case 3: case 4: case 7: case 8: case 17: return 0;
        case 5: return (r & 1) ? 170 : 166;
        default: break;
    }
    static constexpr int32_t kByDraw[5] = {166, 170, 167, 168, 169};
    // Dividing by 16 drops the low four bits before the choice among five. A draw of 100 gives 100
    // / 16 = 6, then 6 % 5 = 1, so code 170.
    return kByDraw[(r / 16) % 5];
}

// Holds the ids in the order they were found. The longest case below adds three ids and the
// closing 30, so four of the eight places are used; a further id past eight would be dropped
// silently.
struct SituationList {
    int32_t ids[8] = {};
    int32_t count = 0;
    void Add(int32_t id) {
        if (count < 8) ids[count++] = id;
    }
};

// Whether a motion part is on in the view that plays the fighter's motion.
bool HeatPartOn(const Fighter& f, int32_t part) {
    // The range test protects the index into bodyMotion.part, and it applies to that half of the
    // condition alone.
    return f.fightMotion.IsPartOn(part) || (part >= 0 && part < 32 && f.bodyMotion.part[part] != 0);
}

// An attack motion in its running phases (or its closing phase while the guard timer runs).
bool HeatAttackRunning(const Fighter& f) {
    if (!HeatPartOn(f, 5) && !HeatPartOn(f, 14)) return false;
    // The phase is read from fightMotion even if the part was found on in bodyMotion. Part 5 takes
    // precedence over part 14 when both are on.
    const int32_t p = f.fightMotion.IsPartOn(5) ? f.fightMotion.GetPhase(5) : f.fightMotion.GetPhase(14);
    return p == 1 || p == 2 || (p == 3 && f.guardTimer != 0);
}

}  // namespace fighter_heat_state
}  // namespace

// Health is not changed here: the amount is left in delayedDamage, which each call overwrites,
// while heatDamageTotal adds up over the heat action for the reward in FinishHeatAction.
void Fighter::TakeHeatActionDamage(int32_t damage, int32_t damageKind, int32_t property, int32_t option1,
                                   int32_t option2, int32_t option3, int32_t option4) {
    // Both option bits describe the latest hit, so those of an earlier hit are cleared first. The
    // chasing branch returns before setting them again and so leaves both off.
    battleFlags &= ~(fighter_heat_state::kHeatOption28 | fighter_heat_state::kHeatOption30);
    heatDamageProperty = uint8_t(property);
    heatDamageOption4 = option4 != 0 ? 1 : 0;
    // A chasing fighter stores the raw amount, clamped to 0..65535, and leaves before any scaling,
    // heat loss, credit or event. A damage of 70000 is stored as 65535.
    if (IsChasing()) {
        delayedDamage = uint16_t(damage < 0 ? 0 : damage > 0xFFFF ? 0xFFFF : damage);
        heatDamageTotal += delayedDamage;
        battleFlags |= fighter_heat_state::kHeatDamageStored;
        return;
    }
    if (option1) battleFlags |= fighter_heat_state::kHeatOption28;
    if (option2) battleFlags |= fighter_heat_state::kHeatOption30;
    Fighter* protagonist = GetPlayerFighter();
    // Kept as a double so that the factors below multiply without rounding in between; the single
    // rounding comes afterwards.
    double taken = damage < 0 ? 0 : damage;
    // A hit of 7 becomes 3, and hits of 1 and 0 both become 1. In event mode or with option1 the
    // amount passes unchanged, so there 0 stays 0.
    if (IsProtagonist()) {
        // The protagonist takes half outside story scenes, never less than 1.
        if (!IsInEventMode() && !option1) taken = std::max(1.0, std::floor(taken / 2.0));
    } else if (!option1 && protagonist != nullptr) {
        // The factors stack. With all three, 100 becomes 90, then 135, then 202.5, which rounds to
        // 203. Option1 skips the whole group.
        if (protagonist->HasAbility(44)) taken *= 0.9;
        if (option3 && protagonist->HasAbility(71)) taken *= 1.5;
        if (protagonist->HasSkill(67)) taken *= 1.5;
    }
    taken = std::round(taken);
    // The clamp comes after scaling because a factor can push a valid amount past 16 bits: 60000 *
    // 1.5 = 90000 would wrap in the cast, and is stored as 65535 instead.
    const uint16_t amount = uint16_t(taken > 0xFFFF ? 0xFFFF : taken);
    delayedDamage = amount;
    heatDamageTotal += amount;
    delayedDamageKind = uint8_t(damageKind);
    battleFlags |= fighter_heat_state::kHeatDamageStored;
    if (role == kRolePlayer) {
        // Heat is lost per point of final damage, after halving and rounding. An amount of 30
        // costs 600, or 1800 in heat mode with skill 16.
        const int32_t rate = IsInHeatMode() && HasSkill(16) ? 60 : 20;
        AddHeat(-rate * int32_t(amount));
    } else if ((role == kRoleEnemy || role == kRoleNamedEnemy) && protagonist != nullptr && protagonist != this) {
        // The protagonist is credited as the one who dealt it: it turns to this fighter first.
        protagonist->RequestLockOn(slot, 0);
        protagonist->OnDealtDamage(amount, 26, slot, 1.0f);
    }
    ReportSuperstarEvent(5, nullptr, this, amount);
}

// Writes the situation ids that hold now and returns how many were written. The tests run by
// precedence: knocked out, lying, attacking, then the state. A grabbing fighter skips the lying
// and attacking tests, so that its state decides.
int32_t Fighter::CollectHeatSituations(int32_t* ids, int32_t capacity) {
    fighter_heat_state::SituationList list;
    const bool out = (stateFlags & (kStateFlagKnockedOut | (1u << 2))) || GetHealth() == 0;
    const Fighter* attacker = manager != nullptr && attackerSlot != kNoSlot ? manager->GetFighter(attackerSlot) : nullptr;
    const bool byProtagonist = attacker != nullptr && attacker->IsProtagonist();
    const bool grabbing = IsGrabbing() != 0;
    if (out) {
        // Knocked out (or down to no health): nothing but none.
    } else if (fighter_heat_state::HeatPartOn(*this, 17) && !grabbing) {
        // Lying: face down or face up, and getting up from a down.
        if (heatCooldown == 0) {
            // While heatCooldown is not 0 a lying fighter gets neither id and the list closes with
            // 30 alone. FinishHeatAction sets that counter to 120.
            list.Add(TestLyingPose() ? 5 : 6);
            if (state == kStateDown && phase >= 5 && phase <= 7) list.Add(36);
        }
    } else if (!grabbing && fighter_heat_state::HeatAttackRunning(*this)) {
        list.Add(3);  // attacking
    } else {
        switch (state) {
            case kStateNeutral:
                if (IsNeutralMode5()) list.Add(26);
                if (IsNeutralMode7()) list.Add(27);
                list.Add(0);
                break;
            case kStateRun: list.Add(1); break;
            case kStateDamage:
                list.Add(byProtagonist ? 28 : 4);
                // Needs the top digit 0xA with something below it: 0xA003 adds 35, plain 0xA000
                // does not. Both are at least 0x7000, so the next line adds 22 for either.
                if ((reactionWord & 0xF000) == 0xA000 && reactionWord != 0xA000) list.Add(35);
                list.Add(reactionWord < 0x7000 ? 30 : 22);
                break;
            case kStateDown:
                if (byProtagonist) list.Add(28);
                list.Add(phase == 2 && downKind == 9                      ? 31
                         : phase == 2 && downKind >= 23 && downKind <= 25 ? 32
                                                                          : 30);
                break;
            case kStateStep:
                if (stepKind == 1 && stepSide == 0) list.Add(24);
                list.Add(8);
                break;
            case kStateGetUp: list.Add(phase == 2 || heatCooldown != 0 ? 30 : 7); break;
            // Phase 1 is the stance loop; the start, end and turn phases yield none.
            case kStateStance: list.Add(phase == 1 ? 9 : 30); break;
            case 9:
            case 10: list.Add(HeatGrabSituation(state == 9 ? 12 : 17)); break;
            case 11:
                // Leaving with an empty list is fine here, as it is for the other phases of kind
                // 60: the step after the switch supplies the 30.
                if (!(stateFlags & kStateFlagGrab19)) break;
                if (grabKind == 60) {
                    const bool finish = grabPhase == 11 || (grabPhase >= 55 && grabPhase <= 58) ||
                                        (grabPhase >= 68 && grabPhase <= 70);
                    if (finish) list.Add(25);
                } else if (grabKind == 5) {
                    // Both bounds are exclusive, so frame 23.0 still gives 30 and frame 23.5 gives
                    // 33.
                    list.Add(bodyMotion.frame > 23.0f && bodyMotion.frame < 34.0f ? 33 : 30);
                } else {
                    list.Add(20);
                }
                break;
            case 12: list.Add(34); break;
            case kStateFall: list.Add(fallVariant == 1 && phase != 1 ? 21 : 30); break;
            case 19: {
                static constexpr int32_t kGuardBreakMotions[] = {207, 210, 211, 230, 2865, 2866, 2870, 2871, 2872};
                bool breaking = false;
                for (const int32_t m : kGuardBreakMotions) breaking = breaking || bodyMotion.code == m;
                list.Add(breaking ? 29 : 2);
                break;
            }
            case 20: list.Add(stunFlag != 0 ? 23 : 22); break;
            default: break;
        }
    }
    // Adds the closing 30 unless a case has just put it last, so it is not listed twice.
    if (list.count == 0 || list.ids[list.count - 1] != fighter_heat_state::kSituationNone)
        list.Add(fighter_heat_state::kSituationNone);
    // A short buffer loses ids from the end, the closing 30 first. A negative capacity counts as 0
    // and writes nothing.
    const int32_t n = capacity < list.count ? (capacity < 0 ? 0 : capacity) : list.count;
    for (int32_t i = 0; i < n; ++i) ids[i] = list.ids[i];
    return n;
}

// The situation of the two grab states: the state's base id moved by the grab phase and kind (30: none).
int32_t Fighter::HeatGrabSituation(int32_t base) const {
    // The callers pass 12 for state 9 and 17 for state 10. Offsets run from -2 to +2, so the
    // states fill the separate ranges 10..14 and 15..19; a wider offset would make them overlap.
    if (grabPhase == 1) return base - 2;
    if (grabPhase != 2 && grabPhase != 5) return fighter_heat_state::kSituationNone;
    const int32_t k = grabKind;
    // Rejects kinds 4 to 6 and those outside 1..59 before the lookup, so the plain base returned
    // at the end stands for a valid grab kind.
    if (k <= 0 || k >= 60 || (k >= 4 && k <= 6)) return fighter_heat_state::kSituationNone;
    switch (k) {
        case 1: case 7: case 9: case 12: case 16: case 20: case 22: case 24: case 26: case 28: case 29: case 30:
            return base - 1;
        case 3: return base + 2;
        case 11: case 14: return base + 1;
        default: break;
    }
    // Even kinds from 32 to 58 move down by one: kind 34 in state 9 gives 11, while kind 33 falls
    // through to the base, 12.
    if (k >= 32 && k <= 58 && (k % 2) == 0) return base - 1;
    return base;
}

// Turns the ids into a 64-bit set over two words, counted from the highest bit down. Id 0 is
// 0x80000000 of the first word, id 30 is 0x00000002 of the same word, and id 33 is 0x40000000 of
// the second.
void Fighter::FillHActSituation(uint32_t bits[2]) {
    int32_t ids[8] = {};
    const int32_t n = CollectHeatSituations(ids, 8);
    bits[0] = bits[1] = 0;
    for (int32_t i = 0; i < n; ++i)
        if (ids[i] >= 0 && ids[i] < 64) bits[ids[i] / 32] |= 0x80000000u >> (ids[i] % 32);
}

// An entry is recorded once, and not before damage has been stored. FinishHeatAction clears that
// flag, so a call after it records nothing until new damage arrives.
void Fighter::ForwardHeatHook(int32_t entry) {
    if ((battleFlags & fighter_heat_state::kHeatDamageStored) && !WasHeatActionUsed(entry)) RecordHeatAction(entry);
}

void Fighter::WaitThink() {}
void Fighter::WaitEnter() {}
void Fighter::WaitUpdate() {}
void Fighter::WaitLateUpdate() {
    const int32_t wait = GetWaitMotion() != 0 ? GetWaitMotion() : fighter_heat_state::kWaitMotionDefault;
    // Another motion is left to play to its end before the wait motion replaces it; code 0 means
    // none is playing. Once the wait motion is current, nothing is restarted.
    if (bodyMotion.code != wait && (bodyMotion.done || bodyMotion.code == 0)) {
        PlayBodyMotion(wait);
        fightMotion.layerMotion = GetWaitLayerMotion();
    }
}

// ---- Heat action (state 15) and heat partner (state 16).

void Fighter::HeatActionThink() {}

void Fighter::HeatActionEnter() {
    battleFlags |= fighter_heat_state::kHeatRunning;
    // Must be reset on enter, since TakeHeatActionDamage only ever adds to it.
    heatDamageTotal = 0;  // the reward counts this heat action's damage only
    ClearInputHistory();
    // The start takes effect: the manager reserves this fighter's pending heat action and loads it next.
    if (CActionHActManager* manager = GetHActManager())
        if (CHActInterfaceFighter* module = GetHActInterfaceFighter(this)) manager->Reserve(module);
    SavePlacement();
    ReportSuperstarEvent(0, this, nullptr, 0);
}

// The motion starts on the first update after enter, and clearing the flag keeps later updates
// from restarting it.
void Fighter::HeatActionUpdate() {
    if (!(battleFlags & fighter_heat_state::kHeatRunning)) return;
    StartHeatActionMotion(0);
    battleFlags &= ~fighter_heat_state::kHeatRunning;
}

// Polled on every late update; FinishHeatAction returns early until the manager closes and the
// play data lets go.
void Fighter::HeatActionLateUpdate() { FinishHeatAction(); }

void Fighter::HeatPartnerThink() {}

// Unlike the performer's enter, this reserves nothing with the manager. It clears the reaction
// bits so that a request left from before is not played in this heat action.
void Fighter::HeatPartnerEnter() {
    battleFlags |= fighter_heat_state::kHeatRunning;
    heatDamageTotal = 0;
    SavePlacement();
    battleFlags &= ~fighter_heat_state::kPartnerBits21To24;
    // Noted at entry because FinishHeatAction needs to know whether the partner was dead before
    // the heat action, not whether it died during it.
    if (IsDead()) battleFlags |= fighter_heat_state::kPartnerWasDead;
}

void Fighter::HeatPartnerUpdate() {
    using namespace fighter_heat_state;
    if (battleFlags & kHeatRunning) {
        // A partner that is dead or was lying stays down through the heat action.
        const bool lies = IsDead() || previousState == kStateDown;
        StartHeatActionMotion(lies ? 1 : 0);
        battleFlags &= ~kHeatRunning;
    }
    CActionHActManager* manager = GetHActManager();
    // The request stays pending until the manager is active. A lying partner is left out, as a
    // standing reaction would replace the pose set by StartHeatActionMotion.
    if (manager != nullptr && manager->IsActive() && (battleFlags & kPartnerReaction) && !(battleFlags & kPartnerLying)) {
        // The local manager is the heat-action one and hides the member of the same name, so the
        // fighter manager has to be reached through this->. The performer's held kind counts as 0
        // if it cannot be found.
        const Fighter* performer = this->manager != nullptr ? this->manager->GetFighter(manager->GetLeader()) : nullptr;
        const int32_t code = PartnerReactionCode(battleFlags, performer != nullptr ? performer->GetHeldKind() : 0);
        if (code != 0) {
            int32_t motion = HeatMotionOf(*this, code);
            // Code 166 is the fallback for a moveset that lacks the drawn reaction; if that is
            // missing too, the current motion goes on.
            if (motion == 0) motion = HeatMotionOf(*this, 166);
            if (motion != 0) PlayBodyMotion(motion);
        }
        // Set even when no reaction was played, so the return to the heat motion below then
        // follows the end of whatever motion is running.
        battleFlags |= kPartnerReacting;
        battleFlags &= ~(kPartnerReaction | kPartnerRandomPair);
    }
    if ((battleFlags & kPartnerReacting) && bodyMotion.done) {
        if (const int32_t motion = HeatMotionOf(*this, kHeatMotionCode)) PlayBodyMotion(motion);
        battleFlags &= ~kPartnerReacting;
    }
}

void Fighter::HeatPartnerLateUpdate() { FinishHeatAction(); }

// Shared by performer and partner. Any grab is released first, then the archive number is kept for
// FinishHeatAction to hand to the tutorial at the end.
void Fighter::StartHeatActionMotion(int32_t lying) {
    using namespace fighter_heat_state;
    ReleaseGrab(0);
    CActionHActManager* manager = GetHActManager();
    heatResultId = manager != nullptr ? float(manager->GetPlayingArchiveNo()) : 0.0f;
    if (lying) {
        // The lying pose's own motion, cut in at once: the partner is already on the ground.
        battleFlags |= kPartnerLying;
        fightMotion.Play(TestLyingPose() ? kLyingFaceMotion : kLyingBackMotion);
        fightMotion.applyNow = 1;
        return;
    }
    if (const int32_t motion = HeatMotionOf(*this, kHeatMotionCode)) PlayBodyMotion(motion);
    fightMotion.layerMotion = 0;
}

// Closes both heat states: it waits for the end, requests the follow-up state by the setup's
// result, pays the reward and resets the counters. The reward reads heatDamageTotal, heatResultId
// and kHeatDamageStored, so the resets have to stay after it.
void Fighter::FinishHeatAction() {
    using namespace fighter_heat_state;
    CActionHActManager* hact = GetHActManager();
    if (!HeatActionEnded(hact)) return;
    // Cleared before the hold test, so this bit goes off as soon as the action has ended, even
    // while the play data still keeps the fighter waiting.
    battleFlags &= ~kHeatBit18;
    if (HeatActionHeld(hact)) return;
    CHActInterfaceFighter* module = GetHActInterfaceFighter(this);
    const CHActFighterSetup* setup = module != nullptr ? module->GetSetup() : nullptr;
    // A missing module or setup gives result 0, which falls to the default case and returns the
    // fighter to neutral.
    const int32_t result = setup != nullptr ? setup->stateWord : 0;
    const int32_t neutralEntry = IsMissionFlagBit30() ? 6 : 0;
    if (battleFlags & kPartnerWasDead) {
        // A partner that was already dead only has its knock-out told.
        if (CScenarioState::TestNamedFlag(kKnockOutGameFlag, 1) || result == kResultLethal) RequestKill();
    } else {
        switch (result) {
            case 1: RequestDownAt(kNoSlot, 0, 1); break;
            case 2:
                DropHeldObjects();
                pendingDamage = 0xFFFF;
                RequestKill();
                battleFlags |= 1u << 28;
                break;
            case 3: RequestScriptedMotion(0, 0); break;
            case 4:
                if (previousState == kStateDown) RequestDownAt(kNoSlot, 0, 1);
                else ReturnToNeutral(neutralEntry);
                break;
            case 5:
                // Chasing is tested before the previous state, so a chasing fighter goes to
                // neutral with entry 3 even if it had been down.
                if (IsChasing()) ReturnToNeutral(3);
                else if (previousState == kStateDown) RequestDownAt(kNoSlot, 0, 1);
                else ReturnToNeutral(neutralEntry);
                break;
            case 6: RequestStun(0, kHeatStunFrames, 0); break;
            case 7:
                // The motion picks up part-way through: the start time goes with the play request, since the
                // frame read back from the motion is overwritten by the next motion pass.
                fightMotion.startTime = kResult7StartTime;
                fightMotion.Play(kResult7Motion);
                ReturnToNeutral(1);
                break;
            case 8:
                ReturnToNeutral(neutralEntry);
                RequestGrabPhase(11, 2, lastGrabPartner);
                break;
            case 9: RequestKnockOutDown(); break;
            case 10: RequestGetUp(0, 1); break;
            default: ReturnToNeutral(neutralEntry); break;
        }
    }
    if ((role == kRoleEnemy || role == kRoleNamedEnemy) && (battleFlags & kHeatDamageStored)) {
        // The cast yields null both for a missing player fighter and for one that is not a Player,
        // and the reward is then skipped.
        if (Player* protagonist = dynamic_cast<Player*>(GetPlayerFighter())) {
            protagonist->OnMotionTutorial(int32_t(heatResultId));
            protagonist->ReportTutorialEvent(9);
            // The record gains nothing while the battle is held (the fighter manager locked).
            const bool held = manager != nullptr && (manager->managerFlags & kManagerLocked) != 0;
            if (!held) {
                // A total of 1000 gives 100; a named enemy cuts that to 10, and ability 44 raises
                // it to 12. The cap applies last, so a total of 500000 from an ordinary enemy
                // gives 10000 instead of 50000.
                double gain = double(heatDamageTotal) / 10.0;
                if (IsNamedEnemy()) gain /= 10.0;
                if (protagonist->HasAbility(44)) gain *= 1.2;
                gain = std::min(std::max(gain, 0.0), 10000.0);
                AddProtagonistCounter(0, int32_t(std::lround(gain)), 0xC0000000u, kProtagonistCurrent);
            }
        }
    }
    RequestReenter();
    battleFlags &= ~(kHeatDamageStored | kHeatRunning);
    heatDamageTotal = 0;
    heatResultId = 0.0f;
    // Until this counter is back to 0, CollectHeatSituations withholds the lying and get-up
    // situations.
    heatCooldown = kHeatCooldownFrames;
    SavePlacement();
    battleFlags |= kHeatFinished;
}
