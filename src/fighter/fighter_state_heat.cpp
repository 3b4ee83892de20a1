// Heat-action damage and situations, the wait state and the scripted-motion state.
#include <algorithm>
#include <cmath>

#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/superstar_events.h"

namespace {
namespace fighter_heat_state {

constexpr int32_t kSituationNone = 30;
constexpr int32_t kWaitMotionDefault = 461;
constexpr uint32_t kHeatDamageStored = 1u << 29;
constexpr uint32_t kHeatOption28 = 1u << 28;
constexpr uint32_t kHeatOption30 = 1u << 30;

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
                                   int32_t option2, int32_t option3) {
    battleFlags &= ~(fighter_heat_state::kHeatOption28 | fighter_heat_state::kHeatOption30);
    heatDamageProperty = uint8_t(property);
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
