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

constexpr int32_t kSituationNone = 30;
constexpr int32_t kWaitMotionDefault = 461;
constexpr uint32_t kHeatDamageStored = 1u << 29;
constexpr uint32_t kHeatOption28 = 1u << 28;
constexpr uint32_t kHeatOption30 = 1u << 30;

constexpr uint32_t kHeatRunning = 1u << 31;
constexpr uint32_t kHeatFinished = 1u << 26;
constexpr uint32_t kPartnerReaction = 1u << 24;
constexpr uint32_t kPartnerRandomPair = 1u << 23;
constexpr uint32_t kPartnerReacting = 1u << 22;
constexpr uint32_t kPartnerLying = 1u << 21;
constexpr uint32_t kPartnerBits21To24 = 0xFu << 21;
constexpr uint32_t kPartnerWasDead = 1u << 19;
constexpr uint32_t kHeatBit18 = 1u << 18;
constexpr uint32_t kPlayDataHold = 1u << 28;  // the play data keeps the close state waiting
constexpr int32_t kHeatMotionCode = 220;
constexpr int32_t kHeatCooldownFrames = 120;
constexpr int32_t kHeatStunFrames = 120;
constexpr int32_t kKnockOutGameFlag = 307;
constexpr int32_t kResultLethal = 2;

// The moveset's motion for a code, 0 when the moveset has none.
int32_t HeatMotionOf(const Fighter& f, int32_t code) { return CollectMovesetMotion(f.GetMoveset(), code); }

// The heat action has reached its close or finish (or there is no manager left to wait for).
bool HeatActionEnded(const CActionHActManager* manager) {
    return manager == nullptr || manager->m_state == eHActClose || manager->m_state == eHActFinish;
}

// The play data holds the end back (bit 28 of its flags).
bool HeatActionHeld(const CActionHActManager* manager) {
    const CHActPlayData* data = manager != nullptr ? manager->GetPlayData() : nullptr;
    return data != nullptr && (data->flags & kPlayDataHold) != 0;
}

// The partner's hit reaction code for what the performer holds.
int32_t PartnerReactionCode(uint32_t battleFlags, int32_t performerHeldKind) {
    const int32_t r = Random15();
    if (battleFlags & kPartnerRandomPair) return (r & 1) ? 170 : 168;
    switch (performerHeldKind) {
        case 1: case 2: case 10: case 18: return (r & 1) ? 166 : 170;
        case 3: case 4: case 7: case 8: case 17: return 0;
        case 5: return (r & 1) ? 170 : 166;
        default: break;
    }
    static constexpr int32_t kByDraw[5] = {166, 170, 167, 168, 169};
    return kByDraw[(r / 16) % 5];
}

struct SituationList {
    int32_t ids[8] = {};
    int32_t count = 0;
    void Add(int32_t id) {
        if (count < 8) ids[count++] = id;
    }
};

}  // namespace fighter_heat_state
}  // namespace

void Fighter::TakeHeatActionDamage(int32_t damage, int32_t damageKind, int32_t property, int32_t option1,
                                   int32_t option2, int32_t option3, int32_t option4) {
    battleFlags &= ~(fighter_heat_state::kHeatOption28 | fighter_heat_state::kHeatOption30);
    heatDamageProperty = uint8_t(property);
    heatDamageOption4 = option4 != 0 ? 1 : 0;
    if (IsChasing()) {
        delayedDamage = uint16_t(damage < 0 ? 0 : damage > 0xFFFF ? 0xFFFF : damage);
        battleFlags |= fighter_heat_state::kHeatDamageStored;
        return;
    }
    if (option1) battleFlags |= fighter_heat_state::kHeatOption28;
    if (option2) battleFlags |= fighter_heat_state::kHeatOption30;
    Fighter* protagonist = GetPlayerFighter();
    double taken = damage < 0 ? 0 : damage;
    if (IsProtagonist()) {
        // The protagonist takes half outside story scenes, never less than 1.
        if (!IsInEventMode() && !option1) taken = std::max(1.0, std::floor(taken / 2.0));
    } else if (!option1 && protagonist != nullptr) {
        if (protagonist->HasAbility(44)) taken *= 0.9;
        if (option3 && protagonist->HasAbility(71)) taken *= 1.5;
        if (protagonist->HasSkill(67)) taken *= 1.5;
    }
    taken = std::round(taken);
    const uint16_t amount = uint16_t(taken > 0xFFFF ? 0xFFFF : taken);
    delayedDamage = amount;
    delayedDamageKind = uint8_t(damageKind);
    battleFlags |= fighter_heat_state::kHeatDamageStored;
    if (role == kRolePlayer) {
        const int32_t rate = IsInHeatMode() && HasSkill(16) ? 60 : 20;
        AddHeat(-rate * int32_t(amount));
    } else if ((role == kRoleEnemy || role == kRoleNamedEnemy) && protagonist != nullptr && protagonist != this) {
        protagonist->OnDealtDamage(amount, 26, slot);
    }
    ReportSuperstarEvent(5, nullptr, this, amount);
}

int32_t Fighter::CollectHeatSituations(int32_t* ids, int32_t capacity) {
    fighter_heat_state::SituationList list;
    const bool out = (stateFlags & (kStateFlagKnockedOut | (1u << 2))) || GetHealth() == 0;
    if (!out) {
        switch (state) {
            case kStateNeutral:
                if (IsNeutralMode5()) list.Add(26);
                if (IsNeutralMode7()) list.Add(27);
                list.Add(0);
                break;
            case kStateRun: list.Add(1); break;
            case kStateStep:
                if (stepKind == 1 && stepSide == 0) list.Add(24);
                list.Add(8);
                break;
            case kStateGetUp: list.Add(phase == 2 || heatCooldown != 0 ? 30 : 7); break;
            case kStateStance: list.Add(phase == 1 ? 9 : 30); break;
            case 12: list.Add(34); break;
            default: break;
        }
    }
    if (list.count == 0 || list.ids[list.count - 1] != fighter_heat_state::kSituationNone)
        list.Add(fighter_heat_state::kSituationNone);
    const int32_t n = capacity < list.count ? (capacity < 0 ? 0 : capacity) : list.count;
    for (int32_t i = 0; i < n; ++i) ids[i] = list.ids[i];
    return n;
}

void Fighter::RequestScriptedMotion(int32_t duration, int32_t motion) {
    stateFlags &= ~kStateFlagDeferred23;
    RequestReenter();
    requestedState = kStateScripted;
    phaseB = uint8_t(duration < 0 ? 0 : duration > 255 ? 255 : duration);
    if (bodyMotion.code != motion) PlayBodyMotion(motion);
}

void Fighter::WaitThink() {}
void Fighter::WaitEnter() {}
void Fighter::WaitUpdate() {}
void Fighter::WaitLateUpdate() {
    const int32_t wait = GetWaitMotion() != 0 ? GetWaitMotion() : fighter_heat_state::kWaitMotionDefault;
    if (bodyMotion.code != wait && (bodyMotion.done || bodyMotion.code == 0)) PlayBodyMotion(wait);
}

// ---- Heat action (state 15) and heat partner (state 16).

void Fighter::HeatActionThink() {}

void Fighter::HeatActionEnter() {
    battleFlags |= fighter_heat_state::kHeatRunning;
    ClearInputHistory();
    if (CActionHActManager* manager = GetHActManager())
        if (CHActInterfaceFighter* module = GetHActInterfaceFighter(this)) manager->RegisterInterface(module);
    SavePlacement();
    ReportSuperstarEvent(0, this, nullptr, 0);
}

void Fighter::HeatActionUpdate() {
    if (!(battleFlags & fighter_heat_state::kHeatRunning)) return;
    StartHeatActionMotion(0);
    battleFlags &= ~fighter_heat_state::kHeatRunning;
}

void Fighter::HeatActionLateUpdate() { FinishHeatAction(); }

void Fighter::HeatPartnerThink() {}

void Fighter::HeatPartnerEnter() {
    battleFlags |= fighter_heat_state::kHeatRunning;
    SavePlacement();
    battleFlags &= ~fighter_heat_state::kPartnerBits21To24;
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
    if (manager != nullptr && manager->IsActive() && (battleFlags & kPartnerReaction) && !(battleFlags & kPartnerLying)) {
        const Fighter* performer = this->manager != nullptr ? this->manager->GetFighter(manager->GetLeader()) : nullptr;
        const int32_t code = PartnerReactionCode(battleFlags, performer != nullptr ? performer->GetHeldKind() : 0);
        if (code != 0) {
            int32_t motion = HeatMotionOf(*this, code);
            if (motion == 0) motion = HeatMotionOf(*this, 166);
            if (motion != 0) PlayBodyMotion(motion);
        }
        battleFlags |= kPartnerReacting;
        battleFlags &= ~(kPartnerReaction | kPartnerRandomPair);
    }
    if ((battleFlags & kPartnerReacting) && bodyMotion.done) {
        if (const int32_t motion = HeatMotionOf(*this, kHeatMotionCode)) PlayBodyMotion(motion);
        battleFlags &= ~kPartnerReacting;
    }
}

void Fighter::HeatPartnerLateUpdate() { FinishHeatAction(); }

void Fighter::StartHeatActionMotion(int32_t lying) {
    using namespace fighter_heat_state;
    ReleaseGrab(0);
    CActionHActManager* manager = GetHActManager();
    heatResultId = manager != nullptr ? float(manager->GetPlayingArchiveNo()) : 0.0f;
    if (lying) {
        battleFlags |= kPartnerLying;
        if (const int32_t motion = HeatMotionOf(*this, TestLyingPose() ? 158 : 144)) PlayBodyMotion(motion);
        return;
    }
    if (const int32_t motion = HeatMotionOf(*this, kHeatMotionCode)) PlayBodyMotion(motion);
}

void Fighter::FinishHeatAction() {
    using namespace fighter_heat_state;
    CActionHActManager* hact = GetHActManager();
    if (!HeatActionEnded(hact)) return;
    battleFlags &= ~kHeatBit18;
    if (HeatActionHeld(hact)) return;
    CHActInterfaceFighter* module = GetHActInterfaceFighter(this);
    const CHActFighterSetup* setup = module != nullptr ? module->GetSetup() : nullptr;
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
                if (IsChasing()) ReturnToNeutral(3);
                else if (previousState == kStateDown) RequestDownAt(kNoSlot, 0, 1);
                else ReturnToNeutral(neutralEntry);
                break;
            case 6: RequestStun(0, kHeatStunFrames, 0); break;
            case 7:
                PlayBodyMotion(29);
                bodyMotion.frame = 30.0f;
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
        if (Player* protagonist = dynamic_cast<Player*>(GetPlayerFighter())) {
            protagonist->OnMotionTutorial(int32_t(heatResultId));
            protagonist->ReportTutorialEvent(9);
            double gain = double(delayedDamage) / 10.0;
            if (IsNamedEnemy()) gain /= 10.0;
            if (protagonist->HasAbility(44)) gain *= 1.2;
            gain = std::min(std::max(gain, 0.0), 10000.0);
            AddProtagonistCounter(0, int32_t(std::lround(gain)), 0xC0000000u, kProtagonistCurrent);
        }
    }
    RequestReenter();
    battleFlags &= ~(kHeatDamageStored | kHeatRunning);
    heatResultId = 0.0f;
    heatCooldown = kHeatCooldownFrames;
    SavePlacement();
    battleFlags |= kHeatFinished;
}
