// The handlers of the stance, grab-pair, heat-action, scripted and grab-attempt states. Minimal for now: they
// need the fighter's motion, the input commands and the heat-action manager, which have no code yet.
// The heat-action and heat-partner entries are real.
#include "src/fighter/fighter.h"
#include "src/fighter/superstar_events.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"

namespace {
namespace fighter_heat_entry {

constexpr uint32_t kHeatRunning = 1u << 31;
constexpr uint32_t kPartnerBits21To24 = 0xFu << 21;
constexpr uint32_t kPartnerWasDead = 1u << 19;

}  // namespace fighter_heat_entry
}  // namespace

void Fighter::StanceThink() {}
void Fighter::StanceEnter() {}
void Fighter::StanceUpdate() {}
void Fighter::StanceLateUpdate() {}
void Fighter::HoldThink() {}
void Fighter::HoldEnter() {}
void Fighter::HoldUpdate() {}
void Fighter::HoldLateUpdate() {}
void Fighter::HeldThink() {}
void Fighter::HeldEnter() {}
void Fighter::HeldUpdate() {}
void Fighter::HeldLateUpdate() {}
void Fighter::ThrowThink() {}
void Fighter::ThrowEnter() {}
void Fighter::ThrowUpdate() {}
void Fighter::ThrowLateUpdate() {}
void Fighter::ThrownThink() {}
void Fighter::ThrownEnter() {}
void Fighter::ThrownUpdate() {}
void Fighter::ThrownLateUpdate() {}
void Fighter::HeatActionThink() {}
void Fighter::HeatActionEnter() {
    battleFlags |= fighter_heat_entry::kHeatRunning;
    ClearInputHistory();
    if (CActionHActManager* manager = GetHActManager())
        if (CHActInterfaceFighter* module = GetHActInterfaceFighter(this)) manager->RegisterInterface(module);
    SavePlacement();
    ReportSuperstarEvent(0, this, nullptr, 0);
}
void Fighter::HeatActionUpdate() {}
void Fighter::HeatActionLateUpdate() {}
void Fighter::HeatPartnerThink() {}
void Fighter::HeatPartnerEnter() {
    battleFlags |= fighter_heat_entry::kHeatRunning;
    SavePlacement();
    battleFlags &= ~fighter_heat_entry::kPartnerBits21To24;
    if (IsDead()) battleFlags |= fighter_heat_entry::kPartnerWasDead;
}
void Fighter::HeatPartnerUpdate() {}
void Fighter::HeatPartnerLateUpdate() {}
void Fighter::GrabHoldPostThink() {}
void Fighter::GrabHoldPostEnter() {}
void Fighter::GrabHoldPostUpdate() {}
void Fighter::GrabHoldPostLateUpdate() {}
void Fighter::GrabHeldPostThink() {}
void Fighter::GrabHeldPostEnter() {}
void Fighter::GrabHeldPostUpdate() {}
void Fighter::GrabHeldPostLateUpdate() {}
void Fighter::ScriptedThink() {}
void Fighter::ScriptedEnter() {}
void Fighter::ScriptedUpdate() {}
void Fighter::ScriptedLateUpdate() {}
void Fighter::GrabAttemptThink() {}
void Fighter::GrabAttemptEnter() {}
void Fighter::GrabAttemptUpdate() {}
void Fighter::GrabAttemptLateUpdate() {}
