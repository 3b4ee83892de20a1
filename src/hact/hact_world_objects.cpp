// The loose props and bystanders around a heat action: the area its chosen camera films is the camera's
// collision box, widened; fighters inside it are marked, props inside it are hidden or faded out, every other
// prop is parked, and all of them are put back when the heat action ends. Props are kept by entity id and
// looked up again, so one that went away meanwhile is skipped.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/matrix_affine.h"
#include "src/menu/action_item.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/msg/ccc.h"
#include "src/hact/hact_collision_box.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_range.h"
#include "src/action/action_fighter_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_set_human.h"
#include "src/hact/hact_set_arms.h"
#include "src/hact/hact_table.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"
#include "src/entity/wall.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/human_gather.h"
#include "src/wanderer/human_list.h"

namespace {
namespace hact_world_objects {

// The filmed area is the camera's box made 1.4 wider and deeper and twice as tall.
constexpr float kAreaScale[4] = {1.4f, 2.0f, 1.4f, 0.0f};
constexpr float kPlainScale[4] = {1.0f, 1.0f, 1.0f, 0.0f};
constexpr int32_t kBattleWallActionId = 166;

CActBattleAreaLimitWall* BattleWalls() {
    return g_pActionManager != nullptr
               ? dynamic_cast<CActBattleAreaLimitWall*>(g_pActionManager->GetById(kBattleWallActionId))
               : nullptr;
}

CActArmsDispose* Props() {
    return g_pActionManager != nullptr ? dynamic_cast<CActArmsDispose*>(g_pActionManager->GetById(kArmsDisposeActionId))
                                       : nullptr;
}

Entity* EntityById(uint32_t id) { return g_pEntityManager != nullptr && id != 0 ? g_pEntityManager->FindById(id) : nullptr; }

reactive_object* PropById(uint32_t id) { return dynamic_cast<reactive_object*>(EntityById(id)); }


bool InsideBox(const ArmsOrientedBox& box, float x, float y, float z) {
    const float d[3] = {x - box.centre[0], y - box.centre[1], z - box.centre[2]};
    float local[3];
    vqd::RotateByInverseQuat(local, box.rotation, d);
    return std::fabs(local[0]) <= box.half[0] && std::fabs(local[1]) <= box.half[1] && std::fabs(local[2]) <= box.half[2];
}

}  // namespace hact_world_objects
}  // namespace

bool CHActPlayData::GetFilmedArea(ArmsOrientedBox* out) const { return GetCameraBox(out, hact_world_objects::kAreaScale); }

bool CHActPlayData::GetCameraBox(ArmsOrientedBox* out, const float scale[4]) const {
    if (cameraIndex < 0) return false;
    uint32_t boxCount = 0;
    const uint8_t* boxData = m_tev.CollisionBoxes(&boxCount);
    if (boxData == nullptr || (reinterpret_cast<uintptr_t>(boxData) & 3u) != 0 || uint32_t(cameraIndex) >= boxCount)
        return false;
    float origin[4][4];
    std::memcpy(origin, originMatrix, sizeof origin);
    const CHActCollisionBoxSet boxes(origin, reinterpret_cast<const HActBoxRecord*>(boxData), boxCount, scale);
    const ct::orbox* frame = boxes.GetBoxFrame(cameraIndex);
    if (frame == nullptr) return false;
    for (int k = 0; k < 4; ++k) {
        out->centre[k] = frame->centre[k];
        out->half[k] = frame->half[k];
        out->rotation[k] = frame->rotation[k];
    }
    return true;
}

void CHActPlayData::FlagBystandersInArea() {
    ArmsOrientedBox area;
    if (m_manager == nullptr || !GetFilmedArea(&area)) return;
    for (CHActInterface* m = m_manager->GetFirstInterface(); m != nullptr; m = m->next) {
        auto* module = dynamic_cast<CHActInterfaceFighter*>(m);
        Fighter* f = module != nullptr ? module->GetFighter() : nullptr;
        if (f == nullptr || module->setup == nullptr) continue;
        if (hact_world_objects::InsideBox(area, f->m_position.x, f->m_position.y, f->m_position.z))
            module->setup->flags |= CHActFighterSetup::kFlagFilmed;
    }
}

void CHActPlayData::CollectAreaObjects() {
    CActArmsDispose* props = hact_world_objects::Props();
    ArmsOrientedBox area;
    if (props == nullptr || !GetFilmedArea(&area)) return;
    if (m_entry != nullptr && (m_entry->flags & kHActEntryKeepProps) != 0) return;
    std::vector<reactive_object*> inside;
    props->CollectInOrientedBox(&inside, area, 1);
    for (reactive_object* o : inside) {
        const uint32_t id = o->GetId();
        // Props of a kind that asks to stay, and those already out of play, are left alone.
        if ((o->state & kHActPropKeepMask) == 0 && (o->params.flags & kHActPropKindStays) == 0)
            if (std::find(hiddenObjects.begin(), hiddenObjects.end(), id) == hiddenObjects.end()) hiddenObjects.push_back(id);
        if ((o->state & kHActPropFaded) == 0) fadedObjects.push_back(id);
    }
}

void CHActPlayData::HideListedObjects() {
    // Props in the filmed area are switched off with their effects and bodies until the heat action ends.
    for (uint32_t id : hiddenObjects)
        if (reactive_object* o = hact_world_objects::PropById(id)) o->SuspendForHeatAction();
    for (uint32_t i = 0; i < trackedEntityCount; ++i)
        if (Entity* e = hact_world_objects::EntityById(trackedEntities[i])) e->SetHidden(0);
}

void CHActPlayData::ParkOtherObjects() {
    CActArmsDispose* props = hact_world_objects::Props();
    if (props == nullptr) return;
    for (uint32_t i = 0; i < props->GetObjectCount(); ++i) {
        reactive_object* o = props->GetObject(i);
        if (o == nullptr || (o->state & (kHActPropKeepAwake | kHActPropParked)) != 0) continue;
        o->state |= kHActPropParked;
        o->renderFlags |= kHActPropParkedRender;
        parkedObjects.push_back(o->GetId());
    }
}

void CHActPlayData::KeepAreaObjectsHidden() {
    for (uint32_t id : fadedObjects)
        if (reactive_object* o = hact_world_objects::PropById(id)) {
            o->state |= kHActPropFaded;
            o->renderFlags |= kHActPropFadedRender;
        }
}

void CHActPlayData::UnparkObjects() {
    for (uint32_t id : parkedObjects)
        if (reactive_object* o = hact_world_objects::PropById(id)) {
            o->state &= ~kHActPropParked;
            o->renderFlags &= ~kHActPropParkedRender;
        }
    parkedObjects.clear();
    parkedObjects.shrink_to_fit();
}

void CHActPlayData::RestoreListedObjects() {
    for (uint32_t id : hiddenObjects)
        if (reactive_object* o = hact_world_objects::PropById(id)) o->ResumeAfterHeatAction();
    hiddenObjects.clear();
    hiddenObjects.shrink_to_fit();
    // The tracked entities come back on and their links go; one that went away meanwhile is skipped.
    for (uint32_t i = 0; i < trackedEntityCount; ++i)
        if (Entity* e = hact_world_objects::EntityById(trackedEntities[i])) e->SetHidden(1);
    std::fill(std::begin(trackedEntities), std::end(trackedEntities), 0u);
    trackedEntityCount = 0;
}

void CHActPlayData::TrackEntity(uint32_t id) {
    if (id == 0 || trackedEntityCount >= uint32_t(kHActTrackedEntities)) return;
    if (std::find(trackedEntities, trackedEntities + trackedEntityCount, id) != trackedEntities + trackedEntityCount) return;
    trackedEntities[trackedEntityCount++] = id;
}

void CHActPlayData::UseRangeObject() {
    if (m_entry == nullptr || (m_entry->flags & kHActEntryReactiveRange14) == 0 || actorSlots == nullptr) return;
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return;
    for (int32_t i = 0; i < kHActPlayActorSlots; ++i) {
        const HActActorSlot& slot = actorSlots[i];
        if (slot.requirement == nullptr || slot.fighterSlot != player->GetSlot()) continue;
        if (slot.range == nullptr || slot.range->GetKind() != kHActRangeObjectKind) continue;
        reactive_object* object = hact_world_objects::PropById(slot.range->GetLinkedObjectId());
        if (object == nullptr) return;
        object->SetPosition(object->ReferencePoint());
        // The object that belongs with it (its partner) has its restriction refreshed and is hidden for the
        // heat action.
        if (reactive_object* partner = object->partner.get()) {
            partner->RefreshRestrictFlag();
            const uint32_t id = partner->GetId();
            if (std::find(hiddenObjects.begin(), hiddenObjects.end(), id) == hiddenObjects.end()) hiddenObjects.push_back(id);
        }
        return;
    }
}

void CHActPlayData::RestoreAreaObjects() {
    for (uint32_t id : fadedObjects)
        if (reactive_object* o = hact_world_objects::PropById(id)) {
            // A prop hidden for a reason of its own stays faded out.
            if ((o->state & kHActPropOwnHidden) != 0) {
                o->state |= kHActPropFaded;
                o->renderFlags |= kHActPropFadedRender;
            } else {
                o->state &= ~kHActPropFaded;
                o->renderFlags &= ~kHActPropFadedRender;
            }
        }
    fadedObjects.clear();
    fadedObjects.shrink_to_fit();
}

void CHActPlayData::PrepareActorWeapons() {
    constexpr uint32_t kPutAway = 1u << 30, kHideHeld = 1u << 31;
    for (int32_t i = 0; actorSlots != nullptr && i < kHActPlayActorSlots; ++i) {
        const HActActorReq* req = actorSlots[i].requirement;
        Fighter* f = req != nullptr && actorSlots[i].fighterSlot >= 0 ? GetFighterBySlot(actorSlots[i].fighterSlot) : nullptr;
        HumanArmsSlots* hands = f != nullptr ? HActActorHands(f) : nullptr;
        if (hands == nullptr) continue;
        if ((req->actorFlags & kPutAway) != 0) {
            for (int32_t hand = 1; hand >= 0; --hand) {
                reactive_object* o = hands->GetObjectInHand(hand);
                if (o == nullptr) continue;
                if ((o->state & kHActPropKeptWeapon) != 0) {
                    // The player keeps its weapon but fights without it: the style is given back afterwards.
                    if (f == GetPlayerFighter() && !battleStyleSaved) {
                        savedBattleStyle = GetPlayerBattleStyle();
                        battleStyleSaved = true;
                        SetPlayerBattleStyle(kHActWeaponStyle);
                    }
                } else {
                    // Any other weapon is let go of and leaves the weapons lying in the world.
                    f->HoldObject(nullptr, 3, 1);
                    if (CActArmsDispose* arms = hact_world_objects::Props()) arms->RemovePlacedObject(o);
                    break;
                }
            }
        }
        if ((req->actorFlags & kHideHeld) != 0)
            for (int32_t hand = 1; hand >= 0; --hand)
                if (reactive_object* o = hands->GetObjectInHand(hand); o != nullptr && (o->state & kHActPropKeepAwake) == 0)
                    hiddenObjects.push_back(o->GetId());
        if (f->GetHActStance() == 1)
            if (auto* item = dynamic_cast<CActionItem*>(GetActionById(kItemActionId)))
                item->m_flags |= CActionItem::kFlagHeatActionHud;
        if (reactive_object* linked = f->GetCarriedObject()) TrackEntity(linked->GetId());
    }
}

void CHActPlayData::RestoreActorWeapons() {
    if (!battleStyleSaved) return;
    battleStyleSaved = false;
    SetPlayerBattleStyle(savedBattleStyle);
}

void CHActPlayData::SetBystandersActive(int32_t flag) {
    if (m_entry == nullptr) return;
    // Switched back on while a conversation runs: the people of that conversation come back, nothing else.
    if (flag == 1)
        if (const CCCC* talk = GetCCCC(); talk != nullptr && talk->talkPlayer != nullptr) {
            for (int32_t i = 0; i < talk->participantCount && i < kTalkParticipantSlots; ++i)
                if (Entity* e = FindTalkEntity(talk->participants[i].entityId)) e->SetHidden(1);
            return;
        }
    // Without a wanderer manager only its steps are left out; the other fighters are still switched.
    auto* wanderers = g_pActionManager != nullptr
                          ? dynamic_cast<CActionWandererManager*>(g_pActionManager->GetById(kWandererManagerActionId))
                          : nullptr;
    if (wanderers != nullptr) SwitchWanderers(wanderers, flag);
    SwitchOtherFighters(flag);
}

void CHActPlayData::SwitchWanderers(CActionWandererManager* wanderers, int32_t flag) {
    // All wanderers: every one switched, then the placed ones the heat action may not keep, and spawning
    // with them. The second group only stops spawning (switching it on again is left to the finish).
    if ((m_entry->flags & kHActEntryWanderersOff) != 0) {
        wanderers->SetAllActive(flag);
        wanderers->SetAllVisibleForHAct(flag);
        wanderers->SetSpawning(flag, 0);
    }
    if ((m_entry->flags & kHActEntryWanderGroup2Off) != 0) {
        wanderers->SetAllVisibleForHAct(flag);
        wanderers->SetSpawning(flag, 1);
        if (m_manager != nullptr) m_manager->m_wandererRestore = 1;
    }
}

void CHActPlayData::SwitchOtherFighters(int32_t flag) {
    // Row flag 26: every other fighter but the one performing goes off for the heat action, and on again.
    // "Alive" is the fighter manager's alive mask, the set GetFighterBySlot answers, not the fighter's dead
    // state flag: a beaten body keeps its slot until the manager removes it, so it counts as alive here and
    // goes off and on again with the others.
    if (m_entry == nullptr || (m_entry->flags & kHActEntryOthersOff) == 0) return;
    Fighter* player = GetPlayerFighter();
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        Fighter* f = GetFighterBySlot(slot);
        if (f == nullptr || f == player || f->state == kStateHeatAction) continue;
        f->SetHidden(flag);
    }
}

void CHActPlayData::DisableWanderersInArea() {
    ArmsOrientedBox box;
    if (!GetCameraBox(&box, hact_world_objects::kPlainScale)) return;
    if (CActBattleAreaLimitWall* walls = hact_world_objects::BattleWalls()) {
        ct::orbox shape{};
        for (int k = 0; k < 4; ++k) {
            shape.centre[k] = box.centre[k];
            shape.half[k] = box.half[k];
            shape.rotation[k] = box.rotation[k];
        }
        walls->TestShapeAgainstWalls(shape);
    }
    if (m_entry != nullptr && (m_entry->flags & kHActEntryKeepPassersBy) != 0) return;
    const float radius = std::sqrt(box.half[0] * box.half[0] + box.half[1] * box.half[1] + box.half[2] * box.half[2]);
    HumanList found;
    CHActHumanSet::CollectHumansInRadius(&found, box.centre, radius);
    for (HumanListLink* l = found.first; l != found.Head(); l = l->next) {
        Human* h = l->owner;
        // Fighters take part in the fight (or the heat action itself); only the passers-by go.
        if (h == nullptr || dynamic_cast<Fighter*>(h) != nullptr) continue;
        h->SetHidden(0);
        disabledWanderers.push_back(h->GetId());
    }
    found.Empty();
}

void CHActPlayData::ReleaseWanderers() {
    if (m_entry == nullptr || (m_entry->flags & kHActEntryKeepPassersBy) == 0) {
        for (uint32_t id : disabledWanderers) {
            Entity* e = g_pEntityManager != nullptr ? g_pEntityManager->FindById(id) : nullptr;
            if (e != nullptr) e->SetHidden(1);
        }
    }
    disabledWanderers.clear();
    disabledWanderers.shrink_to_fit();
    if (CActBattleAreaLimitWall* walls = hact_world_objects::BattleWalls()) walls->ResetWallTeamStates();
}
