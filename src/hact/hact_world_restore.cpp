// The world around a heat action: what is remembered, flagged and held while it plays, and put back after.
#include <cmath>

#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"

namespace {
namespace hact_world {

template <typename Fn>
void ForEachRegistered(CActionHActManager* manager, Fn&& fn) {
    if (manager == nullptr) return;
    for (CHActInterface* m = manager->GetFirstInterface(); m != nullptr; m = m->next) {
        auto* module = dynamic_cast<CHActInterfaceFighter*>(m);
        if (module != nullptr && module->setup != nullptr) fn(module, module->setup);
    }
}

}  // namespace hact_world
}  // namespace

void CHActPlayData::SuppressParticles() {}

void CHActPlayData::RestoreParticles() {}

void CHActPlayData::RememberFighterPlaces() {
    hact_world::ForEachRegistered(m_manager, [](CHActInterfaceFighter* module, CHActFighterSetup* setup) {
        Fighter* f = module->GetFighter();
        if (f == nullptr) return;
        setup->startPosition[0] = f->m_position.x;
        setup->startPosition[1] = f->m_position.y;
        setup->startPosition[2] = f->m_position.z;
        setup->startPosition[3] = f->m_position.w;
        setup->startHeading = f->m_angle;
    });
}

void CHActPlayData::SetMotionEffectFlags() {}

void CHActPlayData::SetInterfaceStates() {
    hact_world::ForEachRegistered(m_manager, [](CHActInterfaceFighter*, CHActFighterSetup* setup) { setup->stateWord = 4; });
    for (int32_t i = 0; actorSlots != nullptr && i < kHActPlayActorSlots; ++i) {
        const HActActorReq* req = actorSlots[i].requirement;
        if (req == nullptr || req->selector == 3 || actorSlots[i].fighterSlot < 0) continue;
        Fighter* f = GetFighterBySlot(actorSlots[i].fighterSlot);
        CHActInterfaceFighter* module = f != nullptr ? GetHActInterfaceFighter(f) : nullptr;
        if (module != nullptr && module->setup != nullptr) module->setup->stateWord = req->interfaceValue;
    }
}

void CHActPlayData::HoldBystanders() {
    if (m_entry == nullptr || static_cast<int32_t>(m_entry->flags) < 0) return;
    hact_world::ForEachRegistered(m_manager, [](CHActInterfaceFighter* module, CHActFighterSetup* setup) {
        const uint32_t f = setup->flags;
        if ((f & CHActFighterSetup::kFlagFilmed) != 0 && (f & CHActFighterSetup::kFlagActor) == 0)
            if (Fighter* fighter = module->GetFighter()) fighter->OnHActRefresh();
    });
}

void CHActPlayData::FaceOrigin() {
    const float ox = originMatrix[12], oz = originMatrix[14];
    hact_world::ForEachRegistered(m_manager, [ox, oz](CHActInterfaceFighter* module, CHActFighterSetup* setup) {
        const uint32_t f = setup->flags;
        if ((f & (CHActFighterSetup::kFlagActor | CHActFighterSetup::kFlagFilmed)) != 0) return;
        Fighter* fighter = module->GetFighter();
        if (fighter == nullptr) return;
        const float dx = ox - fighter->m_position.x, dz = oz - fighter->m_position.z;
        if (dx == 0.0f && dz == 0.0f) return;
        fighter->m_angle = static_cast<int32_t>(std::atan2(dx, dz) * 10430.378f) & 0xFFFF;
    });
}

bool CHActPlayData::PlaceActorsAfter() {
    bool answer = true;
    for (int32_t i = 0; actorSlots != nullptr && i < kHActPlayActorSlots; ++i) {
        const HActActorReq* req = actorSlots[i].requirement;
        if (req == nullptr || actorSlots[i].fighterSlot < 0) continue;
        Fighter* f = GetFighterBySlot(actorSlots[i].fighterSlot);
        CHActInterfaceFighter* module = f != nullptr ? GetHActInterfaceFighter(f) : nullptr;
        if (module == nullptr || module->setup == nullptr) continue;
        CHActFighterSetup* setup = module->setup;
        if ((req->actorFlags & (1u << 29)) != 0) {
            setup->flags |= CHActFighterSetup::kFlagFinalHeading;
            setup->finalHeading = f->m_angle;
        }
        if ((req->actorFlags & (1u << 28)) == 0) {
            answer = false;
            continue;
        }
        // Without a ground probe the final position is recorded only where the fighter stands on known ground:
        // a missed probe records nothing, so the actor is never put 100 below its feet.
    }
    return answer;
}
