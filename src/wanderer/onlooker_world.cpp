#include "src/wanderer/onlooker_world.h"

#include "src/entity/geometry.h"

#include <cmath>
#include <cstring>

#include "engine/collision/world_queries.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/entity/geometry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/player.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/human_info.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/reactive_object.h"
#include "src/stage/stage_action.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "src/motion/motion_tables.h"
#include "src/msg/scenario_state.h"
#include "src/story/chapter_record.h"
#include "src/wanderer/bystander_onlookers.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/path_search.h"
#include "src/wanderer/team_wall.h"
#include "src/wanderer/walker_items.h"

namespace {

OnlookerWorld g_onlookerDefaultWorld;
OnlookerWorld* g_onlookerWorld = nullptr;

constexpr float kOnlookerReachableSnap = 50.0f;
constexpr uint32_t kOnlookerTimidKind = 0x1000;
// The offset at which a placement payload holds the self-relative offset of the onlooker's motion name.
constexpr size_t kOnlookerMotionNameOffset = 24;

Fighter* OnlookerFighter(Entity* entity) { return dynamic_cast<Fighter*>(entity); }

}  // namespace

OnlookerWorld& GetOnlookerWorld() { return g_onlookerWorld != nullptr ? *g_onlookerWorld : g_onlookerDefaultWorld; }
void SetOnlookerWorld(OnlookerWorld* world) { g_onlookerWorld = world; }

Entity* OnlookerWorld::Player() { return GetPlayerFighter(); }

int32_t OnlookerWorld::BattleFighters(Entity** out, int32_t capacity) {
    CActionFighterManager* manager = GetFighterManager();
    if (manager == nullptr) return 0;
    int32_t n = 0;
    for (int32_t slot = 0; slot < kOnlookerFighterSlots && n < capacity; ++slot) {
        if (slot == manager->playerSlot || (manager->activeMask & SlotBit(slot)) == 0) continue;
        if (Fighter* f = manager->GetFighter(slot)) out[n++] = f;
    }
    return n;
}

Entity* OnlookerWorld::FighterInSlot(int32_t slot) {
    CActionFighterManager* manager = GetFighterManager();
    return manager != nullptr ? manager->GetFighter(slot) : nullptr;
}

int32_t OnlookerWorld::FighterState(Entity* fighter) {
    Fighter* f = OnlookerFighter(fighter);
    return f != nullptr ? f->state : -1;
}

// The player fighter's part-state table as its motion reports it (entry n equals 2).
bool OnlookerWorld::PlayerPartState2(int32_t part) {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || part < 0 || part >= int32_t(sizeof player->motionPartState)) return false;
    return player->motionPartState[part] == 2;
}
// The player's mode word is his fighter state (8 while he picks something up); -1 without a player.
int32_t OnlookerWorld::PlayerModeWord() {
    Fighter* player = GetPlayerFighter();
    return player != nullptr ? player->state : -1;
}
// The player's touch hit at the pushing position (he takes none while already reacting to a hit).
void OnlookerWorld::PushPlayerBackFrom(const EntityVec4& position) {
    auto* player = dynamic_cast<::Player*>(GetPlayerFighter());
    if (player == nullptr) return;
    const float point[4] = {position.x, position.y, position.z, 1.0f};
    player->QueueTouchHitAt(point);
}
// An object of the arms-dispose action with state bit 0x10 between 0.01 and 3.0 across and within 4.0 in height.
bool OnlookerWorld::DangerousObjectNear(const EntityVec4& position) {
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return false;
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i) {
        reactive_object* object = arms->GetObject(i);
        if (object == nullptr || (object->state & kObjFlying) == 0) continue;
        EntityVec4 p{};
        object->GetPosition(&p);
        const float dx = p.x - position.x, dz = p.z - position.z;
        const float d2 = dx * dx + dz * dz;
        if (d2 > 0.0001f && d2 < 9.0f && std::fabs(p.y - position.y) < 4.0f) return true;
    }
    return false;
}
bool OnlookerWorld::HeatActionActive() { return IsHActActive(); }
int32_t OnlookerWorld::Difficulty() { return SPWallDifficulty(); }

bool OnlookerWorld::SphereOverlaps(const EntityVec4& centre, float radius, uint32_t mask) {
    ct::sphere s{};
    s.centre = ct::vec4{centre.x, centre.y, centre.z, radius};
    ct::hit_result hit{};
    return ct::sphere_overlap(&hit, s, mask) != 0;
}

bool OnlookerWorld::SegmentHit(const EntityVec4& from, const EntityVec4& to, uint32_t mask, EntityVec4* out) {
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len <= 0) return false;
    ct::segment s{};
    s.start = ct::vec4{from.x, from.y, from.z, 0};
    s.end = ct::vec4{to.x, to.y, to.z, len};
    s.direction = ct::vec4{dx / len, dy / len, dz / len, 0};
    ct::hit_result hit{};
    if (ct::segment_cast(&hit, s, mask) == 0) return false;
    *out = EntityVec4{hit.point.x, hit.point.y, hit.point.z, 1.0f};
    return true;
}

int32_t OnlookerWorld::ReachablePoints(const EntityVec4& position, float distance, EntityVec4* out, int32_t capacity) {
    CActWandererPathGroupManager* paths = GetPathGroupManager();
    if (paths == nullptr) return 0;
    if (paths->FindReachablePoints(position, distance, kOnlookerReachableSnap, 0, nullptr) == 0) return 0;
    int32_t n = 0;
    for (uint64_t i = 0; i < ReachablePointsCount && i < kReachablePointsCapacity && n < capacity; ++i)
        out[n++] = ::ReachablePoints[i];
    return n;
}

// The entity's first module answers whether its owner is in view; an entity without a module counts as seen.
bool OnlookerWorld::InView(Entity* entity) { return entity == nullptr || entity->ForwardToModule() != 0; }
void OnlookerWorld::SetVisible(Entity* entity, int32_t shown) {
    if (entity != nullptr) entity->SetHidden(shown);
}
void OnlookerWorld::SpawnHeldObject(Human* human, const char* name, int32_t hand) {
    if (human != nullptr && name != nullptr) human->SpawnHeldObject(name, hand, 0);
}
// One hand lets go where it is; hand value 3 empties both hands.
void OnlookerWorld::DropHeldObject(Human* human, int32_t hand) {
    if (human == nullptr) return;
    if (hand == 3)
        human->DropHeldObjects();
    else
        human->DropHand(hand);
}
void OnlookerWorld::ChangeModel(Human* human, const char* name) {
    if (human != nullptr) human->ChangeModel(name, 0, 0, 0, 0);
}
// The stage character preload names the onlooker model (the district's audience set while it holds it).
const char* OnlookerWorld::DefaultAudienceModelName() { return GetDefaultAudienceModelName(); }
// The carry category of the walker's draw picks its phone.
int32_t OnlookerWorld::CarryCategory(Human* human) { return human != nullptr ? GetCarryCategory(*human->GetDraw()) : 0; }
// Bit 0x1000 of the walker kind table's word for the human-info kind of the walker's draw.
bool OnlookerWorld::IsTimid(Human* human) {
    if (human == nullptr || human->GetDraw()->m_info == nullptr) return false;
    return (ReadWalkerKindBits(human_draw::CHumanInfo::GetKindCode(human->GetDraw()->m_info)) & kOnlookerTimidKind) != 0;
}
// The heavy build of the character record (draw flag 0x20000) on the motion banks 23 and 51, the same test
// by which the motion module gives such walkers action set 14.
bool OnlookerWorld::WatchesWithSet14(Human* human) {
    if (ReactCharacterFlags(human) == 0 || human->m_motion == nullptr) return false;
    return human->m_motion->bank == 23 || human->m_motion->bank == 51;
}

void OnlookerWorld::ClearMotionCommands(Human* human) {
    if (human == nullptr) return;
    if (auto* module = dynamic_cast<MotionModule*>(human->FindModuleByName(kMotionModuleName))) module->ClearCommands();
}
void OnlookerWorld::SetActionSet(Human* human, int32_t set) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetActionSet(set);
}
int32_t OnlookerWorld::HumanKindMotionSet(Human* human) {
    return GetHumanKindMotionSet(human != nullptr ? human->m_kindByte : 0, 1);
}
int32_t OnlookerWorld::ActionSetMotions(Human* human, int32_t entry, int32_t* out, int32_t capacity) {
    if (human == nullptr || human->m_motion == nullptr || capacity <= 0) return 0;
    return int32_t(human->m_motion->CollectActionSetMotions(out, uint32_t(capacity), entry));
}

int32_t OnlookerWorld::OwnMotionId(Human* human) {
    size_t size = 0;
    const uint8_t* payload = GetPlacementPayload(human, &size);
    if (payload == nullptr || size < kOnlookerMotionNameOffset + 4) return 0;
    int32_t offset = 0;
    std::memcpy(&offset, payload + kOnlookerMotionNameOffset, 4);
    // The name is self-relative to its offset word and must end inside the payload.
    const int64_t at = int64_t(kOnlookerMotionNameOffset) + offset;
    if (offset == 0 || at < 0 || uint64_t(at) >= size) return 0;
    const char* name = reinterpret_cast<const char*>(payload + at);
    if (std::memchr(name, 0, size - size_t(at)) == nullptr || name[0] == '\0') return 0;
    return MotionIdByName(name);
}

// By name in the motion manager's property file (the manager's action-set file is not handed that file, so
// its own name look-up finds nothing).
int32_t OnlookerWorld::MotionIdByName(const char* name) {
    MotionManager* motions = MotionManager::Get();
    const CFileMotionProperty* file = motions != nullptr ? motions->GetPropertyFile() : nullptr;
    return file != nullptr && name != nullptr ? file->FindByName(name) : 0;
}

// The pending motion starts at once, without a transition, and the motion plays at its own rate again.
void OnlookerWorld::ApplyPendingMotion(Human* human) {
    if (human == nullptr || human->m_motion == nullptr) return;
    if (human->m_motion->pendingId != 0) human->m_motion->ApplyNow();
    human->m_motion->playSpeed = 1.0f;
}
// The first module's answer to its per-frame test (1 too when the human has no module).
bool OnlookerWorld::FirstModuleReady(Human* human) { return human != nullptr && human->ForwardToModule() != 0; }
void OnlookerWorld::SetSpeedScale(Human* human, float scale) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetSpeedScale(scale);
}

// The current stage's kind is its stage number (77: the prison).
int32_t OnlookerWorld::StageKind() { return GetCurrentStageId(); }
// The special wall belongs to one story battle: named flag 5 (the group and bit in words 10 and 11 of the
// scenario state's named-flag table) holds 1 while the chapter record reads kind 0, value 1.
bool OnlookerWorld::BattleWallCondition() {
    return CScenarioState::TestNamedFlag(kSPWallerNamedFlag, 1) != 0 && GetChapterRecordKind() == 0 &&
           GetChapterRecordValue() == 1;
}
