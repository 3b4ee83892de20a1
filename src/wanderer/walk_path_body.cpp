#include "src/wanderer/walk_path_body.h"

#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/action/action_signal_manager.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ambient_voice.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "src/motion/motion_tables.h"
#include "src/onigokko/chase_event.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/area_wall.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/path_detour.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/walker_items.h"

namespace {

// The motion system defines no maximum speed for a walking human; the share is taken against this.
constexpr float kWalkMotionMaximumSpeed = 1.0f;

WalkBody g_walkDefaultBody;
WalkBody* g_walkBody = nullptr;

MotionModule* WalkBodyModuleOf(Human* human) {
    if (human == nullptr) return nullptr;
    static const NameKey kModuleKey = NameKeyOf(kMotionModuleName);
    return dynamic_cast<MotionModule*>(human->FindModule(kModuleKey));
}

}  // namespace

WalkBody& GetWalkBody() { return g_walkBody != nullptr ? *g_walkBody : g_walkDefaultBody; }
void SetWalkBody(WalkBody* body) { g_walkBody = body; }

void WalkBody::SteerByHeading(Human* human, int32_t heading, float height) {
    if (MotionModule* module = WalkBodyModuleOf(human)) module->SetTargetHeadingWithHeight(heading, height);
}
void WalkBody::SetMoveSpeed(Human* human, float speed) {
    if (MotionModule* module = WalkBodyModuleOf(human)) module->SetMoveSpeed(speed);
}
void WalkBody::ForceMoveSpeed(Human* human, float speed) {
    if (MotionModule* module = WalkBodyModuleOf(human)) module->SetMoveSpeedForced(speed);
}
// The motion's current speed as a share of a maximum: what it moves by in a frame (the forward travel of its
// locomotion layer while that runs, else its velocity), times its speed scale, taken per second at 30 frames.
// The motion keeps no maximum speed of its own, so the share is that speed against a maximum of 1.0.
// Without a motion the walker counts as moving, so it keeps steering.
float WalkBody::MotionSpeedShare(Human* human) {
    if (human == nullptr || human->m_motion == nullptr) return 1.0f;
    const Motion::HumanMotion* m = human->m_motion;
    float length = 0.0f;
    if (m->IsSecondLayerActive()) {
        length = m->GetSpeedBlendTravel();
    } else {
        const float* v = m->GetMoveVector();
        length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
    return length * m->GetSpeedScale() * 30.0f / kWalkMotionMaximumSpeed;
}
// The sub-target goes into the human's steering point slot; the motion module takes no steer point of its
// own, so the walking chips steer it by heading.
void WalkBody::SetSteeringPoint(Human* human, const EntityVec4& point) {
    if (human != nullptr) human->m_steeringPoint = point;
}
void WalkBody::ChooseWalkActionSet(Human* human, bool staggering) {
    if (MotionModule* module = WalkBodyModuleOf(human)) module->ApplyStanceActionSet(staggering);
}
void WalkBody::SetWanderingMotionBit(Human* human, bool on) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetWanderingFlag(on);
}
// The human kind is the info class of the human's draw (10 without info); a kind without that set keeps its own.
void WalkBody::ApplyKindActionSet(Human* human, int32_t entry) {
    if (human == nullptr || human->m_motion == nullptr) return;
    const int32_t set = GetHumanKindMotionSet(human->GetDraw()->GetInfoClass(), entry);
    if (set != Motion::kActionSetNone) human->m_motion->SetActionSet(set);
}
void WalkBody::OverrideActionSetEntry(Human* human, int32_t entry, int32_t fromEntry) {
    if (human == nullptr || human->m_motion == nullptr) return;
    const int32_t motion = human->m_motion->GetActionSetMotion(fromEntry);
    if (motion > 0) human->m_motion->SetActionSetOverride(entry, motion);
}
// A human without a motion never holds a chip back.
bool WalkBody::MotionMayBeLeft(Human* human) {
    return human == nullptr || human->m_motion == nullptr || human->m_motion->MayBeLeft();
}

// The avoidance fields the proximity step writes on the human every frame.
Entity* WalkBody::AvoidPartner(Human* human) { return human != nullptr ? human->avoidPartner.get() : nullptr; }
EntityVec4 WalkBody::PassPoint(Human* human) { return human != nullptr ? human->passPoint : EntityVec4{}; }
bool WalkBody::PartnerHasRightOfWay(Human* human) { return human != nullptr && human->partnerHasRightOfWay != 0; }

int32_t WalkBody::StageNumber() { return GetCurrentStageId(); }
void WalkBody::PlayAmbientVoice(uint32_t id, int32_t kind, int32_t category, int32_t variant) {
    ::PlayAmbientVoice(id, kind, category, variant);
}
bool WalkBody::InCutAreaLoose(Human* human) {
    CActWandererPathGroupManager* manager = GetPathGroupManager();
    if (human == nullptr || manager == nullptr || manager->m_areaWallTestsOff != 0) return false;
    EntityVec4 p;
    human->GetPosition(&p);
    return GetAreaWalls().IsInsideCore(p, false) != 0;
}
PathEdge* WalkBody::DetourEdgeNear(PathEdge* suspended, const EntityVec4& point) {
    const PathEdgeDetour* detour = suspended != nullptr ? DetourOf(suspended) : nullptr;
    if (detour == nullptr) return nullptr;
    EntityVec4 on;
    return detour->FindNearestEdge(&on, point);
}
PathEdge* WalkBody::CutEdgeHolding(PathEdge* suspended) {
    CActWandererPathGroupManager* manager = GetPathGroupManager();
    return manager != nullptr && suspended != nullptr ? manager->FindDetourOwner(suspended) : nullptr;
}
// The traffic-signal action's pedestrian light (0 walk, 1 blinking, 2 and 3 stop); walk without signals.
int32_t WalkBody::PedestrianSignalState() { return PedestrianSignalColour; }
int32_t WalkBody::CarryCategory(Human* human) { return human != nullptr ? GetCarryCategory(*human->GetDraw()) : 0; }
// Walkers take and drop their props through their own hands (the flag skips the kind's resource check).
void WalkBody::SpawnHeldObject(Human* human, const char* model, int32_t hand, int32_t flag) {
    if (human != nullptr && model != nullptr) human->SpawnHeldObject(model, hand, flag);
}
// Empties both hands, whichever hand value is given.
void WalkBody::HoldNothing(Human* human, int32_t hand) {
    if (human != nullptr) human->HoldObject(nullptr, hand, 1);
}
// The walker's interest level is its look-around chance.
int32_t WalkBody::LookAroundChance(Human* human) { return human != nullptr ? human->m_interestLevel : 0; }
int32_t WalkBody::Weather() { return g_GameWeather; }
uint32_t WalkBody::HumanRecordFlags(Human* human) { return ReactCharacterFlags(human); }
int32_t WalkBody::HumanKind(Human* human) { return human != nullptr ? human->m_kindByte : 0; }
// The motion named as the human's model (its draw's model key), looked up by name in the motion manager's
// property file as the motion sets name their motions.
int32_t WalkBody::ModelIdleMotion(Human* human) {
    MotionManager* motions = MotionManager::Get();
    const CFileMotionProperty* file = motions != nullptr ? motions->GetPropertyFile() : nullptr;
    if (human == nullptr || file == nullptr) return 0;
    char name[33] = {};
    std::memcpy(name, human->GetDraw()->m_modelKey, 32);
    return name[0] != '\0' ? file->FindByName(name) : 0;
}
int32_t WalkBody::HeadHeading(Human* human) { return LookBoneHeading(human); }

// The control lives as long as its chip's human: it is made under the instance category.
IChaserControl* WalkBody::CreateChaserControl(Human* runner, uint32_t chaseRecord) {
    CActionChase* chase = GetChaseAction();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    IChaserControl* control = ::CreateChaserControl(0, dynamic_cast<Fighter*>(runner), chaseRecord,
                                                    chase != nullptr ? &chase->sharedRecord : nullptr);
    vqd::heap_pop_category();
    return control;
}
void WalkBody::SetHeatNameSlot(const char* name, int32_t slot) {
    if (CActionHActManager* manager = GetHActManager()) manager->SetNameSlot(name, slot);
}

bool WalkBody::ChaseGaugeActive() {
    CActionChase* chase = GetChaseAction();
    return chase != nullptr && chase->IsHudActive();
}
int32_t WalkBody::ChaseKind() {
    CActionChase* chase = GetChaseAction();
    return chase != nullptr ? chase->chaseKind : 0;
}
// No conversation, no heat action, and a game mode the chase lets the gauge show in.
bool WalkBody::ChaseMayShowGauge() {
    CActionChase* chase = GetChaseAction();
    return chase != nullptr && !GetReactBody().ConversationActive() && !IsHActActive() && chase->gaugeModeSuitable;
}
int32_t WalkBody::ChaseGaugeAlloc() {
    CActionChase* chase = GetChaseAction();
    return chase != nullptr ? chase->GetHud()->AllocMarker() : -1;
}
void WalkBody::ChaseGaugeFree(int32_t slot) {
    if (CActionChase* chase = GetChaseAction()) chase->GetHud()->FreeMarker(slot);
}
void WalkBody::ChaseGaugeHide(int32_t slot) {
    if (CActionChase* chase = GetChaseAction()) chase->GetHud()->HideMarker(slot);
}
void WalkBody::ChaseGaugeSend(int32_t slot, float value, bool idle, int32_t mode) {
    if (CActionChase* chase = GetChaseAction()) {
        ChaseHud* hud = chase->GetHud();
        // Shown once: showing again would restart the badge's entrance every frame.
        if (!hud->IsBadgeShown(slot)) hud->ShowMarker(slot);
        hud->SetBadgeMode(slot, mode);
        hud->SetMarkerLevel(slot, value, false, idle ? 1 : 0);
    }
}
