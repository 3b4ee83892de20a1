// The world around a heat action: what is remembered, flagged and held while it plays, and put back after.
#include <cmath>
#include <cstring>

#include "src/menu/action_item.h"
#include "src/hud/enemy_gauge.h"
#include "src/hud/gauge.h"
#include "src/action/action_manager.h"
#include "src/ptc/ptc_manager.h"

#include "src/action/act_arms_dispose.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/light_manager/light_manager.h"
#include "src/msg/ccc.h"
#include "src/stage/stage_range_check.h"
#include "src/util/collision_query.h"

namespace {
namespace hact_world {

constexpr float kGroundProbeDepth = 100.0f;
constexpr uint32_t kGroundMask = 0xFFFF;
constexpr uint32_t kWallMask = 19;
constexpr float kWallTestLift = 0.3f;
constexpr int32_t kFinalBone = 10;

// The ground below p (a segment 100 down, every collision kind); false when the segment hits nothing.
bool ProbeGround(const Brix::vec4& p, Brix::vec4* out) {
    uint8_t hit = 0;
    const Brix::vec4 down{p.x, p.y - kGroundProbeDepth, p.z, 1.0f};
    *out = CheckLineCollision(&hit, p, down, kGroundMask, nullptr);
    return hit != 0;
}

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

// The talk picks up again after the heat action: its prompt list starts over (the prompts listed before
// the heat action are dropped and the prompt bit cleared), so the callers that offer talk prompts list them
// afresh for the world as it now stands; its window starts over and is drawn afresh.
void CHActPlayData::RefreshTalk() {
    CCCC* talk = GetCCCC();
    if (talk == nullptr) return;
    talk->UpdateTalk();
    talk->ResetTalkWindow();
}

namespace {
namespace hact_world {

// The particle groups a heat action keeps from spawning while it plays, the group of its own live particles
// and the owner group of the particle sources its archive loaded.
constexpr uint32_t kSuppressedParticles = (4u << 0) | (4u << 18) | (4u << 17);
constexpr int32_t kHActParticleGroup = 19;
constexpr int32_t kHActSourceGroup = 15;

CActionPtcMan* Particles() {
    return g_pActionManager != nullptr ? dynamic_cast<CActionPtcMan*>(g_pActionManager->GetById(kActionIdPtcMan))
                                       : nullptr;
}

}  // namespace hact_world
}  // namespace

void CHActPlayData::SuppressParticles() {
    if (CActionPtcMan* particles = hact_world::Particles()) particles->m_suppression |= hact_world::kSuppressedParticles;
}

void CHActPlayData::RestoreParticles() {
    CActionPtcMan* particles = hact_world::Particles();
    if (particles == nullptr) return;
    particles->m_suppression &= ~hact_world::kSuppressedParticles;
    particles->KillGroup(hact_world::kHActParticleGroup);
    particles->UnloadSourceGroup(hact_world::kHActSourceGroup);
}

void CHActPlayData::RememberFighterPlaces() {
    hact_world::ForEachRegistered(m_manager, [](CHActInterfaceFighter* module, CHActFighterSetup* setup) {
        Fighter* f = module->GetFighter();
        if (f == nullptr) return;
        setup->startPosition[0] = f->m_position.x;
        setup->startPosition[1] = f->m_position.y;
        setup->startPosition[2] = f->m_position.z;
        setup->startPosition[3] = f->m_position.w;
        // The motion carries the fighter's heading; a heading written to the entity and not yet handed on
        // counts as the motion's.
        setup->startHeading = f->CurrentHeading();
    });
}

void CHActPlayData::SetMotionEffectFlags() {
    // Every registered fighter loses its heat-action flag; the actors that play their own motion effects
    // (requirement flag 26, or added during the set-up) get it back.
    hact_world::ForEachRegistered(m_manager, [](CHActInterfaceFighter* module, CHActFighterSetup*) {
        if (Fighter* f = module->GetFighter()) f->SetHActFlag(0);
    });
    constexpr uint32_t kOwnMotionEffects = 1u << 26;
    for (int32_t i = 0; actorSlots != nullptr && i < kHActPlayActorSlots; ++i) {
        const HActActorReq* req = actorSlots[i].requirement;
        if (req == nullptr || actorSlots[i].fighterSlot < 0) continue;
        if ((req->actorFlags & kOwnMotionEffects) == 0 && req->selector != 3) continue;
        if (Fighter* f = GetFighterBySlot(actorSlots[i].fighterSlot)) f->SetHActFlag(1);
    }
}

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
    const float* origin = &originMatrix[12];
    hact_world::ForEachRegistered(m_manager, [origin](CHActInterfaceFighter* module, CHActFighterSetup* setup) {
        const uint32_t f = setup->flags;
        if ((f & (CHActFighterSetup::kFlagActor | CHActFighterSetup::kFlagFilmed)) != 0) return;
        if (Fighter* fighter = module->GetFighter()) fighter->FaceHActPoint(origin);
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
        // Where the heat action left the actor's body: bone 10's world matrix.
        float bone[4][4];
        f->GetBodyBoneMatrix(hact_world::kFinalBone, bone);
        std::memcpy(setup->finalMatrix, bone, sizeof setup->finalMatrix);
        if ((req->actorFlags & (1u << 29)) != 0) {
            setup->flags |= CHActFighterSetup::kFlagFinalHeading;
            setup->finalHeading = f->CurrentHeading();
        }
        if ((req->actorFlags & (1u << 28)) == 0) {
            answer = false;
            continue;
        }
        // The ground under the actor's root bone (where the motion left the body, which the entity's own
        // position does not follow during a heat action); unless the requirement allows passing walls, a wall between its start
        // and that ground stops it at 90% of the way, on the ground there. A probe that finds no ground
        // records nothing, so the actor is never put 100 below its feet.
        float root[4];
        f->GetRootPosition(root);
        const Brix::vec4 feet{root[0], root[1], root[2], 1.0f};
        Brix::vec4 ground{};
        if (!hact_world::ProbeGround(feet, &ground)) continue;
        if ((req->actorFlags & (1u << 27)) == 0) {
            const float* s0 = setup->startPosition;
            const Brix::vec4 from{s0[0], s0[1] + hact_world::kWallTestLift, s0[2], 1.0f};
            const Brix::vec4 to{ground.x, ground.y + hact_world::kWallTestLift, ground.z, 1.0f};
            uint8_t hit = 0;
            const Brix::vec4 h = CheckLineCollision(&hit, from, to, hact_world::kWallMask, nullptr);
            if (hit != 0) {
                const Brix::vec4 q{s0[0] + (h.x - s0[0]) * 0.9f, s0[1] + (h.y - s0[1]) * 0.9f,
                                   s0[2] + (h.z - s0[2]) * 0.9f, 1.0f};
                if (!hact_world::ProbeGround(q, &ground)) continue;
            }
        }
        setup->flags |= CHActFighterSetup::kFlagFinalPosition;
        setup->finalPosition[0] = ground.x;
        setup->finalPosition[1] = ground.y;
        setup->finalPosition[2] = ground.z;
        setup->finalPosition[3] = 1.0f;
    }
    return answer;
}

void CHActPlayData::RestoreStageLights() {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    if (const stage::CStageRangeCheckMan* ranges = stage::GetStageRangeCheckMan()) {
        const stage::SStageRangeItem* setA = ranges->FindEntryByKind(1);
        const stage::SStageRangeItem* file = ranges->FindEntryByKind(2);
        const stage::SStageRangeItem* setB = ranges->FindEntryByKind(3);
        const stage::SStageRangeItem* params = ranges->FindEntryByKind(4);
        const int32_t switched = lights->SwitchLightFiles(setA != nullptr ? setA->value : kLightSwitchUnchanged,
                                                          setB != nullptr ? setB->value : kLightSwitchUnchanged, 1);
        if (switched == 1) lights->StartLightBlend();
        // Loading (not only switching) records the set, so its files still apply when they arrive later.
        if (file != nullptr) lights->LoadLightFiles(file->value);
        if (params != nullptr) lights->SwitchScatterFile(params->value);
    }
    lights->eventLighting = 0;
}

void CHActPlayData::HideHud() {
    const uint32_t flags = m_entry != nullptr ? m_entry->flags : 0;
    if ((flags & kHActEntryGaugeHidden) != 0) ShowGaugeManager(0, 0);
    if ((flags & kHActEntryEnemyGaugesOff) != 0)
        if (CActionEnemyGauge* g = CActionEnemyGauge::Live()) g->SetOn(0);
    // The weapons in the world stop offering their pick-up panel.
    if (CActArmsDispose* arms = GetArmsDispose()) arms->suppressFlags |= kHActArmsPanelOff;
}

void CHActPlayData::ShowHud() {
    const uint32_t flags = m_entry != nullptr ? m_entry->flags : 0;
    if ((flags & kHActEntryGaugeHidden) != 0) ShowGaugeManager(1, 0);
    if ((flags & kHActEntryEnemyGaugesOff) != 0)
        if (CActionEnemyGauge* g = CActionEnemyGauge::Live()) g->SetOn(1);
    if (CActArmsDispose* arms = GetArmsDispose()) arms->suppressFlags &= ~kHActArmsPanelOff;
    if (auto* item = dynamic_cast<CActionItem*>(GetActionById(kItemActionId))) item->m_flags &= ~CActionItem::kFlagHeatActionHud;
}
