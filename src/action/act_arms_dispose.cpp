/*
 * Owns the stage's reactive objects in one array and runs them from creation to deletion. Objects
 * come from placement records or the spawn calls, which end in SpawnObject, and leave through
 * Unlink followed by DestroyAt. A second list holds the awake objects, which get updates; the
 * current mode and the active box decide who enters it. Update sweeps removals, reads the pick-up
 * results, updates awake objects and posts the weapon panel; PostUpdate files the pick-up queries
 * that the next Update reads. The side lists hold plain pointers, ids or weak links and own
 * nothing.
 */
#include "src/action/act_arms_dispose.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/base/matrix_affine.h"
#include "engine/collision/world_queries.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/entity/wall.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_math.h"
#include "src/hud/enemy_gauge.h"
#include "src/hud/press_notice.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/placement_set.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_actor.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/scene/pickup_batch.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_names.h"
#include "src/stage/stage_range_check.h"

namespace {
namespace arms_dispose {

constexpr int32_t kStageActionId = 7;
constexpr int32_t kBattleWallActionId = 166;
constexpr int32_t kFinishBattleEffectActionId = 118;
// Indexed by mode. Mode 2, an escape or pursuit mission, gets 7; the other three get 2.
constexpr float kWakeMargins[4] = {2.0f, 2.0f, 7.0f, 2.0f};
constexpr uint32_t kIdSearchLimit = 0x10000;  // every 16-bit number once
constexpr size_t kPayloadBytes = 36;
constexpr size_t kPayloadNameOffset = 16;
constexpr size_t kPayloadNameChars = 11;  // bytes 16-27 hold the name, its terminator included

// Start and end that coincide count as not blocked; the negated test also turns away a NaN length
// before the division. From (0,0,0) to (3,0,4) the squared length is 25, so the direction is (0.6,
// 0, 0.8) and the length 5 travels in the w of the end point.
bool CastSegmentInWorld(const float from[4], const float to[4], uint32_t mask) {
    const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!(length2 > 0.0f)) return false;
    const float length = std::sqrt(length2);
    ct::segment s{};
    s.start = ct::vec4{from[0], from[1], from[2], 0.0f};
    s.direction = ct::vec4{d[0] / length, d[1] / length, d[2] / length, 0.0f};
    s.end = ct::vec4{to[0], to[1], to[2], length};
    ct::hit_result hit{};
    return ct::segment_cast(&hit, s, mask) != 0;
}

// Sight tests in this file go through this pointer, so SetArmsSegmentQuery can put another query
// in place of the world cast. It is not null as long as it is changed through that function alone.
ArmsSegmentQuery g_segmentQuery = &CastSegmentInWorld;

// Gives -1 when no stage action exists, so callers can compare the result without a null check of
// their own.
int32_t CurrentStageId() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr ? stage->GetStageId() : -1;
}

// The comparison is case-sensitive, while the spawn calls that take a name store it in capitals,
// so the prefix has to be written in capitals too. The buffer has room for 16 characters and the
// terminator.
bool BeginsWith(const reactive_object* o, const char* prefix) {
    char name[17];
    ReadNameKey16(o->params.key, name);
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// The faces belong to the box, and a NaN coordinate counts as outside. With all half extents 0
// just the centre itself is inside, which is how mode 3 closes the active box.
bool InsideBox(const EntityVec4& p, const float centre[4], const float half[4]) {
    return std::fabs(p.x - centre[0]) <= half[0] && std::fabs(p.y - centre[1]) <= half[1] &&
           std::fabs(p.z - centre[2]) <= half[2];
}

// Distance from the centre to a corner, that is the radius of the sphere around the box: half
// extents (3, 4, 12) give 13.
float HalfLength(const float half[4]) { return std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]); }


template <typename T>
bool EraseFirst(std::vector<T>& list, const T& value) {
    // Removes the first match alone and keeps the order of the rest. The index walks over the
    // awake list rely on later entries moving down by exactly one place.
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Durability is counted in tenths and shown in whole points. Rounding up keeps a weapon with
// anything left from showing 0: 40 gives 4, 41 gives 5, 1 gives 1, and zero or less gives 0.
int32_t WholePointsRoundedUp(int32_t tenths) {
    if (tenths <= 0) return 0;
    return tenths / 10 + (tenths % 10 != 0 ? 1 : 0);
}

// Payload fields are copied out byte by byte, so they need no alignment; the value is taken in the
// machine's own byte order.
int16_t ReadI16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
float ReadF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

constexpr size_t kPayloadAreaOffset = 28;
// An object of an area that is not ready (wanted and not yet loaded and set up) would land in a world still
// being built; a ready area, one nobody wants loaded, and areas the stage does not know (or no stage) do not
// hold creation back.
bool IsAreaHeldBack(int32_t areaId) {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr) return false;
    // A negative index means the stage does not know the area. The size test then guards the
    // lookup, since the index comes from outside the list.
    const int32_t index = stage->FindAreaIndex(areaId);
    if (index < 0 || size_t(index) >= stage->streaming.areas.size()) return false;
    const stage::CStageArea* area = stage->streaming.areas[size_t(index)].get();
    return area != nullptr && area->IsSettled() == 0;
}

}  // namespace arms_dispose
}  // namespace

// Null brings the world cast back. The former query is returned so that a caller can restore it
// afterwards.
ArmsSegmentQuery SetArmsSegmentQuery(ArmsSegmentQuery query) {
    const ArmsSegmentQuery before = arms_dispose::g_segmentQuery;
    arms_dispose::g_segmentQuery = query != nullptr ? query : &arms_dispose::CastSegmentInWorld;
    return before;
}

bool ArmsSegmentBlocked(const float from[4], const float to[4], uint32_t mask) {
    return arms_dispose::g_segmentQuery(from, to, mask);
}

// Null when the action does not exist or is of another type, so callers have to test the result.
CActArmsDispose* GetArmsDispose() { return dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId)); }

CActArmsDispose::CActArmsDispose(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : EntityManagementMethod(id, priority, heapCategory, parentId) {
    for (auto& table : pickupTables)
        for (auto& e : table) e = ArmsPickupEntry{};
    // The widest half extents a float can hold: until a mode or a box is set, position alone does
    // not keep a new object asleep. The fourth lane of the centre holds the box's enclosing
    // radius, infinite here.
    for (int i = 0; i < 3; ++i) activeBoxHalfExtents[i] = FLT_MAX;
    activeBoxHalfExtents[3] = FLT_MAX;
    activeBoxCentre[3] = INFINITY;
    // An id of -1 marks an empty slot of the released list.
    for (int32_t& id2 : releasedObjectIds) id2 = -1;
    // Threads the nodes onto the free list in rising order. From here on a node sits in either the
    // free or the used list, and it is moved by an unlink followed by a push.
    for (uint32_t i = 0; i < kRemainsPoolNodes; ++i) RemainsPushBack(remainsFree, int32_t(i));
    InstallArmsDisposeHitServices(this);
}

CActArmsDispose::~CActArmsDispose() {
    RemoveArmsDisposeHitServices(this);
    // DestroyAt does not touch the side lists, so the awake and effect lists, which hold plain
    // pointers, are emptied before the objects go. Destroying from the last index down leaves
    // nothing to shift in the array.
    awakeObjects.clear();
    effectObjects.clear();
    while (objectCount > 0) DestroyAt(objectCount - 1);
    facingObjects.clear();
    chipLinks.clear();
}

// Picks which of the scenes 150 to 152 is shown for the difficulty. It first clears all three
// scene flags and then sets at most one, so it can be called again after a change without leaving
// two variants on.
void CActArmsDispose::SetDifficultySceneVariant(int32_t show) {
    static constexpr int32_t kVariantStages[] = {5, 8, 30, 34, 40, 41, 57, 61, 62, 74, 76, 77, 97};
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(arms_dispose::kStageActionId));
    if (stage == nullptr) return;
    const int32_t id = stage->GetStageId();
    // Stages outside the table keep their scene flags as they are, even when show is 0.
    if (std::find(std::begin(kVariantStages), std::end(kVariantStages), id) == std::end(kVariantStages)) return;
    const char* folder = stage::StageFolderName(id);
    // The fishing pond shows its variant only while one of its two fishing stories runs.
    if (folder != nullptr && std::strcmp(folder, "ST_FISHING") == 0) {
        const bool first = CScenarioState::TestNamedFlag(1430, 1) && CScenarioState::TestNamedFlag(1431, 0);
        const bool second = CScenarioState::TestNamedFlag(1738, 1) && CScenarioState::TestNamedFlag(1739, 0);
        if (!first && !second) show = 0;
    }
    const uint16_t group = stage->sceneFlagGroup[id];
    // Clearing comes before the early return below, so a call with show 0, or one made while the
    // conditions do not hold, hides the variants. A negative index means the stage has no flag for
    // that scene.
    for (uint32_t scene = 150; scene <= 152; ++scene) {
        const int32_t bit = stage->GetSceneFlagIndex(scene);
        if (bit >= 0) CScenarioState::SetFlag(group, bit, false);
    }
    if (!show || !IsMissionFlagBit30() || !CScenarioState::TestNamedFlag(627, 0) || !CScenarioState::TestNamedFlag(5, 0))
        return;
    const int32_t difficulty = GetGameDifficulty();
    // Difficulty 0 gives scene 150, 1 gives 151, and any other value gives 152.
    const uint32_t scene = difficulty == 0 ? 150u : difficulty == 1 ? 151u : 152u;
    const int32_t bit = stage->GetSceneFlagIndex(scene);
    if (bit >= 0) CScenarioState::SetFlag(group, bit, true);
}

// ---- The remains pool: two index lists over 320 nodes.

void CActArmsDispose::RemainsUnlink(RemainsList& list, int32_t n) {
    // The node must be in the list passed in; this is not checked, and a wrong list would get a
    // wrong head, tail and count. With 4, 7, 9 linked, taking out 7 joins 4 to 9; a missing
    // neighbour means the head or the tail moves instead.
    RemainsNode& node = remainsNodes[n];
    if (node.prev >= 0) remainsNodes[node.prev].next = node.next; else list.head = node.next;
    if (node.next >= 0) remainsNodes[node.next].prev = node.prev; else list.tail = node.prev;
    // Both links are cleared, so a walk cannot go on from a node after unlinking it: it has to
    // stop there or start again at the head.
    node.next = node.prev = -1;
    --list.count;
}

// The node must be in no list. Since entries join at the tail, the head of the used list is the
// oldest remains, the one PushRemains gives up first.
void CActArmsDispose::RemainsPushBack(RemainsList& list, int32_t n) {
    RemainsNode& node = remainsNodes[n];
    node.prev = list.tail;
    node.next = -1;
    if (list.tail >= 0) remainsNodes[list.tail].next = n; else list.head = n;
    list.tail = n;
    ++list.count;
}

// Gives the object a node of the used list, which caps how many remains lie about. A free node is
// used while there is one.
void CActArmsDispose::PushRemains(int32_t id) {
    int32_t n = remainsFree.head;
    if (n >= 0) {
        RemainsUnlink(remainsFree, n);
    } else {
        // Full: the oldest remains give their node and start vanishing.
        n = remainsUsed.head;
        // Neither list has a node, so the id goes unrecorded.
        if (n < 0) return;
        RemainsUnlink(remainsUsed, n);
        for (uint64_t i = 0; i < objectCount; ++i) {
            reactive_object* o = objects[i];
            if (int32_t(o->GetId()) != remainsNodes[n].objectId) continue;
            // A countdown already running keeps its value; one is started only where none runs.
            if (o->lifetime <= 0.0f) o->lifetime = 60.0f;
            // The node now goes to the newer remains. With the bit cleared, Unlink no longer
            // searches the pool for this object when it is removed later.
            o->state &= ~kObjFragment;
            break;
        }
    }
    remainsNodes[n].objectId = id;
    RemainsPushBack(remainsUsed, n);
}

// Hands the node back to the free list. An id without a node changes nothing, which is the case
// when its node was already taken over by newer remains.
void CActArmsDispose::DropRemains(int32_t id) {
    for (int32_t n = remainsUsed.head; n >= 0; n = remainsNodes[n].next) {
        if (remainsNodes[n].objectId != id) continue;
        RemainsUnlink(remainsUsed, n);
        remainsNodes[n].objectId = -1;
        RemainsPushBack(remainsFree, n);
        return;
    }
}

// The ids come out oldest first, the order in which PushRemains would reclaim them.
std::vector<int32_t> CActArmsDispose::RemainsIds() const {
    std::vector<int32_t> ids;
    for (int32_t n = remainsUsed.head; n >= 0; n = remainsNodes[n].next) ids.push_back(remainsNodes[n].objectId);
    return ids;
}

// ---- Creation.

uint32_t CActArmsDispose::DrawFreshId() {
    // The low 16 bits count up and wrap, so 0xFFFF is followed by 0. Whether the id is still in
    // use is not checked here; SpawnObject does that and draws again.
    const uint32_t id = kWorldObjectIdBase | (nextIdNumber & 0xFFFF);
    nextIdNumber = (nextIdNumber + 1) & 0xFFFF;
    return id;
}

// The common end of the creation calls. id is read as the wish and written back as the id really
// used, so a caller must take the result from there or from the object. Null comes back when the
// array is full, no id is free or the object cannot be made.
reactive_object* CActArmsDispose::SpawnObject(const uint8_t key[16], uint32_t* id, const EntityVec4& position,
                                              const float rotation[4], int32_t creationMode, int32_t a, int32_t b,
                                              int32_t extra) {
    if (objectCount >= kMaxWorldObjects) return nullptr;
    uint32_t wanted = id != nullptr ? *id : kEntityNoId;
    if (g_pEntityManager != nullptr && wanted != kEntityNoId) {
        uint32_t tries = 0;
        // A wished id that is taken is replaced by fresh ones until a free one turns up. A spawn
        // asking for no id at all skips the search.
        while (g_pEntityManager->FindById(wanted) != nullptr) {
            // Every id of the kind in use: nothing more can be created.
            if (++tries > arms_dispose::kIdSearchLimit) return nullptr;
            wanted = DrawFreshId();
        }
    }
    if (id != nullptr) *id = wanted;
    // The id goes in before the object's set-up runs: a body made at once reports it as its owner.
    reactive_object* object = CreateReactiveObject(key, position, rotation, creationMode, a, b, extra, wanted);
    if (object == nullptr) return nullptr;
    // Goes up on creation and in DestroyAt alike, so it tells that the set of objects changed, not
    // how many there are.
    ++changedWorldObjects;
    object->SetMissionVisibility(IsMissionFlagBit30());
    // The object must carry the id reported to the caller, whatever its set-up left in it.
    if (object->GetId() != wanted) object->SetObjectId(wanted);
    objects[objectCount++] = object;
    // Unforced: an object outside the active box goes into the array but stays asleep, unless it
    // is still loading or is a motion object.
    WakeObject(object, 0);
    // Objects of this prefix are also linked for UpdateFacingObjects, which turns their visibility
    // by the camera.
    if (arms_dispose::BeginsWith(object, "RESUD")) facingObjects.emplace_back(object);
    return object;
}

reactive_object* CActArmsDispose::SpawnObjectAt(const uint8_t key[16], const EntityVec4& position,
                                                const float rotation[4], int32_t creationMode, int32_t a, int32_t b,
                                                uint32_t* id) {
    // A full array refuses before a fresh id is drawn, so the counter stays where it was.
    if (objectCount >= kMaxWorldObjects) return nullptr;
    // A caller that does not care for the id still gets one drawn. One that passes kEntityNoId in
    // its variable finds the drawn id there, and any other value is taken as the wish.
    uint32_t local = kEntityNoId;
    uint32_t* target = id != nullptr ? id : &local;
    if (*target == kEntityNoId) *target = DrawFreshId();
    return SpawnObject(key, target, position, rotation, creationMode, a, b, 0);
}

reactive_object* CActArmsDispose::SpawnObjectDefault(const uint8_t key[16], int32_t creationMode, int32_t a,
                                                     int32_t b, uint32_t* id) {
    // The rotation is a quaternion with w last, so this means no turn.
    const float identity[4] = {0, 0, 0, 1};
    return SpawnObjectAt(key, EntityVec4{}, identity, creationMode, a, b, id);
}

reactive_object* CActArmsDispose::SpawnObjectByName(const char* name, int32_t creationMode, int32_t a, int32_t b,
                                                    uint32_t* id) {
    uint8_t key[16];
    MakeUpperNameKey16(name, key);
    return SpawnObjectDefault(key, creationMode, a, b, id);
}

// Makes an object that counts as remains: it carries the fragment bit and takes a pool node. With
// the pool full, the oldest remains begin to vanish in exchange.
reactive_object* CActArmsDispose::SpawnReplacement(const uint8_t key[16], const EntityVec4& position,
                                                   const float rotation[4], int32_t creationMode) {
    if (objectCount >= kMaxWorldObjects) return nullptr;
    uint32_t id = DrawFreshId();
    reactive_object* object = SpawnObject(key, &id, position, rotation, creationMode, 1, 1, 1);
    if (object == nullptr) return nullptr;
    object->state |= kObjFragment;
    // The id is read from the object and not from the local variable's first value, since
    // SpawnObject may have had to draw another.
    PushRemains(int32_t(object->GetId()));
    return object;
}

// Builds an object from a placement payload: position in bytes 0 to 11, heading at 12, name from
// 16, area at 28 and the two tilts at 32 and 34, which makes the 36 bytes asked for. Null means
// nothing was made.
Entity* CActArmsDispose::CreateEntity(PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* p = GetRecordPayload(record, &size);
    if (p == nullptr || size < arms_dispose::kPayloadBytes) return nullptr;  // a short payload makes nothing
    EntityVec4 position;
    position.x = arms_dispose::ReadF32(p);
    position.y = arms_dispose::ReadF32(p + 4);
    position.z = arms_dispose::ReadF32(p + 8);
    const int16_t heading = arms_dispose::ReadI16(p + 12);
    const int16_t tiltX = arms_dispose::ReadI16(p + 32);
    const int16_t tiltZ = arms_dispose::ReadI16(p + 34);
    // Position and area are tested before anything is created, so a refused record leaves neither
    // an object nor a used id behind.
    if (!arms_dispose::InsideBox(position, activeBoxCentre, activeBoxHalfExtents)) return nullptr;
    if (arms_dispose::IsAreaHeldBack(arms_dispose::ReadI32(p + arms_dispose::kPayloadAreaOffset))) return nullptr;
    // The array starts zeroed and has one more place than the loop fills, so a name using all 11
    // characters is still terminated.
    char name[arms_dispose::kPayloadNameChars + 1] = {};
    for (size_t i = 0; i < arms_dispose::kPayloadNameChars; ++i) {
        const char c = char(p[arms_dispose::kPayloadNameOffset + i]);
        if (c == '\0') break;
        name[i] = c;
    }
    const Vec4f q = QuatFromAngles16(tiltZ, tiltX, heading);
    const float rotation[4] = {q.x, q.y, q.z, q.w};
    uint8_t key[16];
    MakeUpperNameKey16(name, key);
    // The record's id is the first wish; if another entity already has it, the object gets a fresh
    // one.
    uint32_t id = record->Id();
    reactive_object* object = SpawnObject(key, &id, position, rotation, 2, 1, 1, 0);
    if (object == nullptr) return nullptr;
    object->state2 |= kObj2FromRecord;
    object->RefreshRestrictFlag();
    object->SetPlacementRecord(record);
    // It fades in from clear: at once when its model is already made, else when the model is made.
    object->state2 |= kObj2FadingIn;
    object->SetAlpha(0.0f);
    return object;
}

// Puts an existing object back to the position and rotation in its payload. The fields sit at the
// same offsets as in CreateEntity, so both have to change together; name and area are not read
// here. A short payload leaves the object as it is.
void CActArmsDispose::ApplyState(Entity* entity) {
    auto* object = dynamic_cast<reactive_object*>(entity);
    if (object == nullptr) return;
    size_t size = 0;
    const uint8_t* p = GetPlacementPayload(object, &size);
    if (p == nullptr || size < arms_dispose::kPayloadBytes) return;
    EntityVec4 position;
    position.x = arms_dispose::ReadF32(p);
    position.y = arms_dispose::ReadF32(p + 4);
    position.z = arms_dispose::ReadF32(p + 8);
    object->SetPosition(position);
    const Vec4f q =
        QuatFromAngles16(arms_dispose::ReadI16(p + 34), arms_dispose::ReadI16(p + 32), arms_dispose::ReadI16(p + 12));
    object->rotation[0] = q.x;
    object->rotation[1] = q.y;
    object->rotation[2] = q.z;
    object->rotation[3] = q.w;
}

// ---- Awake list.

bool CActArmsDispose::IsAwake(const reactive_object* object) const {
    return std::find(awakeObjects.begin(), awakeObjects.end(), object) != awakeObjects.end();
}

// True only when the object really joins the list. The listed bit stands for membership and keeps
// an object from entering twice.
bool CActArmsDispose::AddToAwake(reactive_object* object) {
    if (object->state & kObjListed) return false;
    // A restricted object may still enter while it loads, because Update finishes the set-up of
    // listed objects only. Once set up, Update may put it to sleep.
    if (object->IsRestricted() && !object->IsLoading()) return false;
    if (object->state & (kObjRetired | kObjDisposeRequested)) return false;
    awakeObjects.push_back(object);
    // PostUpdate looks here to skip objects that joined during its own walk.
    if (inPostUpdateWalk) wokenInWalk.push_back(object);
    object->state |= kObjListed;
    object->OnListed();
    return true;
}

// Clears the listed bit only if the object was found. OnUnlisted is left to the caller, and the
// callers here run it after the entry is gone.
void CActArmsDispose::RemoveFromAwake(reactive_object* object) {
    if (arms_dispose::EraseFirst(awakeObjects, object)) object->state &= ~kObjListed;
}

bool CActArmsDispose::IsInActiveBox(reactive_object* object) const {
    // Tests the object's reference point in the world, not its extent: a large object whose point
    // lies just outside counts as outside.
    return arms_dispose::InsideBox(object->LocalPointToWorld(), activeBoxCentre, activeBoxHalfExtents);
}

// force skips the position test alone; the refusals in AddToAwake still hold, so a retired object
// is not woken this way.
void CActArmsDispose::WakeObject(reactive_object* object, int32_t force) {
    if (object == nullptr) return;
    if (!force && !object->IsLoading() && !IsInActiveBox(object) &&
        object->params.category != kKindCategoryMotionObject)
        return;
    AddToAwake(object);
}

void CActArmsDispose::SleepAll() {
    // The walk uses iterators, so OnUnlisted must not add to or take from the awake list; the list
    // is emptied after the walk.
    for (reactive_object* o : awakeObjects) {
        o->OnUnlisted();
    }
    awakeObjects.clear();
}

// Retires the object without deleting it: it stays in the array and keeps its id. Null when no
// object has the id.
reactive_object* CActArmsDispose::SleepObjectById(uint32_t id) {
    for (uint64_t i = 0; i < objectCount; ++i) {
        reactive_object* o = objects[i];
        if (o->GetId() != id) continue;
        if (o->state & kObjListed) {
            RemoveFromAwake(o);
            o->OnUnlisted();
        }
        o->Retire();
        return o;
    }
    return nullptr;
}

// An escape or pursuit mission wins over mission flag 31, and 3 is what remains. The result is
// never 0, so the 0 left by DeleteAllEntities makes the next Update call SetMode again.
int32_t CActArmsDispose::ComputeMode() {
    const bool chaseMission = IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0;
    if (chaseMission) return 2;
    if (IsMissionFlagBit31() != 0) return 1;
    return 3;
}

float CActArmsDispose::WakeMarginOfMode(int32_t m) { return m >= 0 && m < 4 ? arms_dispose::kWakeMargins[m] : 2.0f; }

// Applies a mode to the whole set. Mode 3 closes the active box and freezes the manager until
// SetActiveBox or another mode lifts it; the other modes open the box to its widest.
void CActArmsDispose::SetMode(int32_t newMode) {
    mode = newMode;
    if (newMode == 3) {
        for (int i = 0; i < 4; ++i) activeBoxCentre[i] = activeBoxHalfExtents[i] = 0.0f;
        frozen = 1;
    } else {
        for (int i = 0; i < 3; ++i) {
            activeBoxCentre[i] = 0.0f;
            activeBoxHalfExtents[i] = FLT_MAX;
        }
        activeBoxHalfExtents[3] = FLT_MAX;
        activeBoxCentre[3] = INFINITY;
        frozen = 0;
    }
    wakeMargin = WakeMarginOfMode(newMode);
    SleepAll();
    const int32_t bit30 = IsMissionFlagBit30();
    for (uint64_t i = 0; i < objectCount; ++i) objects[i]->SetMissionVisibility(bit30);
    // While mission flag 30 is set nothing is woken here, and the list starts empty; SetActiveBox
    // picks the objects then.
    if (bit30) return;
    for (uint64_t i = 0; i < objectCount; ++i) {
        objects[i]->RefreshRestrictFlag();
        // Goes past WakeObject on purpose of position: in mode 3 the closed box would turn nearly
        // all of them away.
        AddToAwake(objects[i]);
    }
}

// Sets the box and rebuilds the awake list from it. Loading and held objects are taken wherever
// they are, others when they are not retired and either lie inside or are motion objects.
void CActArmsDispose::SetActiveBox(const float centre[4], const float halfExtents[4]) {
    SleepAll();
    for (int i = 0; i < 3; ++i) {
        activeBoxCentre[i] = centre[i];
        activeBoxHalfExtents[i] = halfExtents[i];
    }
    activeBoxHalfExtents[3] = halfExtents[3];
    activeBoxCentre[3] = arms_dispose::HalfLength(activeBoxHalfExtents);
    const int32_t stage = arms_dispose::CurrentStageId();
    // Only the three spatial extents count: the battle box of a stage without a wall leaves its fourth lane 0.
    const bool unbounded = halfExtents[0] > 1000.0f && halfExtents[1] > 1000.0f && halfExtents[2] > 1000.0f;
    if (unbounded && (stage == kRoofStageA || stage == kRoofStageB)) {
        // The rooftops: the fight stays between the roof and the sky.
        activeBoxCentre[1] = 54.0f;
        // The height now runs from 54 - 46 = 8 to 54 + 46 = 100. The enclosing radius has to be
        // worked out again, since one extent changed.
        activeBoxHalfExtents[1] = 46.0f;
        activeBoxCentre[3] = arms_dispose::HalfLength(activeBoxHalfExtents);
    }
    for (uint64_t i = 0; i < objectCount; ++i) {
        reactive_object* o = objects[i];
        const bool take = o->IsLoading() || (o->state & kObjHeld) ||
                          (!(o->state & kObjRetired) &&
                           (IsInActiveBox(o) || o->params.category == kKindCategoryMotionObject));
        if (!take) continue;
        o->RefreshRestrictFlag();
        // Forced, because the test above already decided; without it a held object outside the box
        // would be refused.
        WakeObject(o, 1);
    }
    frozen = 0;
}

// ---- Removal.

void CActArmsDispose::Unlink(reactive_object* object) {
    // Takes the object out of what refers to it, while it is still alive. DestroyAt does none of
    // this, so a single removal calls Unlink first.
    const int32_t id = int32_t(object->GetId());
    if (object->state & kObjBroken) {
        // The stage part that the object stood for learns it is gone (stage parts are not built yet) and the
        // link entry goes.
        for (auto it = stagePartLinks.begin(); it != stagePartLinks.end(); ++it) {
            if (it->objectId != id) continue;
            // Erasing ends the use of the iterator, and one entry per object is dropped, so the
            // loop stops here.
            stagePartLinks.erase(it);
            break;
        }
    }
    if (object->state & kObjFragment) DropRemains(id);
    // A spawn range bound to this object brings its objects back now that it is gone.
    if (stage::CStageRangeCheckMan* ranges = stage::GetStageRangeCheckMan()) ranges->OnSpawnObjectRemoved(uint32_t(id));
    // A hand that still holds the object lets go before the object is destroyed.
    if (CActionFighterManager* fighters = GetFighterManager())
        for (int32_t s = 0; s < kFighterSlots; ++s)
            if (Fighter* f = fighters->GetFighter(s))
                for (int32_t h = 0; h < 2; ++h)
                    if (f->m_arms.GetObjectInHand(h) == object) f->m_arms.Drop(h, 1);
    // The entry goes first and the notice follows. OnUnlisted runs here even for an object that
    // was asleep.
    if (object->state & kObjListed) RemoveFromAwake(object);
    object->OnUnlisted();
    // The side lists keep no pointer to an object about to be destroyed.
    arms_dispose::EraseFirst(placedObjects, object);
    arms_dispose::EraseFirst(effectObjects, object);
}

// Gives the stage's spawn ranges the id and position of each object so that they can bind to them.
// Without a range manager or without objects nothing is bound.
void CActArmsDispose::BindStageSpawnRanges() {
    stage::CStageRangeCheckMan* ranges = stage::GetStageRangeCheckMan();
    if (ranges == nullptr || objectCount == 0) return;
    // The candidate array lives only until the end of this call.
    std::vector<stage::StageSpawnCandidate> candidates(objectCount);
    for (uint64_t i = 0; i < objectCount; ++i) {
        EntityVec4 at{};
        objects[i]->GetPosition(&at);
        candidates[i].id = objects[i]->GetId();
        candidates[i].position[0] = at.x;
        candidates[i].position[1] = at.y;
        candidates[i].position[2] = at.z;
        candidates[i].position[3] = at.w;
    }
    ranges->BindSpawnRanges(candidates.data(), uint32_t(candidates.size()));
}

// Deletes the object and closes the gap, keeping the order of the others: with 5 objects and index
// 2, two pointers move down and slot 4 becomes null. Index walks must therefore look at the same
// index again.
void CActArmsDispose::DestroyAt(uint64_t index) {
    reactive_object* object = objects[index];
    std::memmove(&objects[index], &objects[index + 1], (objectCount - index - 1) * sizeof objects[0]);
    // The array is already consistent before the object releases anything, so code run by the
    // release no longer finds it there.
    objects[--objectCount] = nullptr;
    object->ReleaseAttachments();
    // The entity manager has to forget the object before the memory goes.
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(object);
    ++changedWorldObjects;
    delete object;
}

// Returns 1 only when the entity is one of this manager's objects; anything else is left alone and
// gives 0.
int32_t CActArmsDispose::DeleteEntity(Entity* entity) {
    auto* object = dynamic_cast<reactive_object*>(entity);
    if (object == nullptr) return 0;
    for (auto it = facingObjects.begin(); it != facingObjects.end(); ++it) {
        if (it->get() != object) continue;
        facingObjects.erase(it);
        break;
    }
    for (uint64_t i = 0; i < objectCount; ++i) {
        if (objects[i] != object) continue;
        Unlink(object);
        DestroyAt(i);
        return 1;
    }
    return 0;
}

int32_t CActArmsDispose::DeleteAllEntities() {
    stagePartLinks.clear();
    // No computed mode equals 0, so the next Update sets mode, box and margin anew.
    mode = 0;
    for (reactive_object* o : awakeObjects) o->state &= ~kObjListed;
    awakeObjects.clear();
    effectObjects.clear();
    placedObjects.clear();
    while (remainsUsed.head >= 0) {
        // The head is read again each round, because unlinking clears the node's own link to the
        // next.
        const int32_t n = remainsUsed.head;
        RemainsUnlink(remainsUsed, n);
        remainsNodes[n].objectId = -1;
        RemainsPushBack(remainsFree, n);
    }
    // Taken before the loop, which counts objectCount down to 0.
    const int32_t count = int32_t(objectCount);
    while (objectCount > 0) DestroyAt(objectCount - 1);
    facingObjects.clear();
    return count;
}

// ---- Per frame.

void CActArmsDispose::Update() {
    // Entity recording sees this manager's kind first, except while the world stands still (mode 3).
    if (frozen == 0) DispatchRecorded(GetEntityKind());
    // Removal sweep.
    for (uint64_t i = 0; i < objectCount;) {
        // The index moves on only when nothing was destroyed, as DestroyAt puts the next object
        // into the same slot.
        reactive_object* o = objects[i];
        o->FadeInStep();
        bool remove = false;
        // An object whose removal has begun waits here while its sound status is 1 or 2. The bit
        // also keeps Unlink from running a second time for it.
        if (o->state & kObjRemovalStarted) {
            remove = o->soundStatus != 1 && o->soundStatus != 2;
        } else if (o->state & kObjDisposeRequested) {
            Unlink(o);
            o->state |= kObjRemovalStarted;
            o->Deactivate();
            // An object that is not broken goes in the same frame. A broken one goes now only if
            // its sound status is neither 1 nor 2, else in a later sweep.
            remove = !(o->state & kObjBroken) || (o->soundStatus != 1 && o->soundStatus != 2);
        }
        if (remove)
            DestroyAt(i);
        else
            ++i;
    }
    // Kind files released while still loading are deleted once the file manager has let go of them; the
    // collision sets of kinds in use join the world once they have arrived.
    PurgeDeferredLoaders();
    AddArrivedReactiveObjectCollisionSets();
    const int32_t wantedMode = ComputeMode();
    if (wantedMode != mode) SetMode(wantedMode);

    // Last frame's pick-up queries: the fighters that could reach or stand near each object, and each
    // fighter's best candidates (entity id, kind 1 reachable or 2 near as the code) for the pick-up search.
    for (uint64_t i = 0; i < objectCount; ++i) {
        // The handle was filed by PostUpdate, so these results describe the positions of the
        // previous frame.
        const PickupResult* found = GetPickupResult(uint32_t(objects[i]->queryHandle));
        objects[i]->proximityFighters = uint32_t(found->reach);
        objects[i]->proximityFighters2 = uint32_t(found->nearMask);
    }
    for (int32_t slot = 0; slot < 32; ++slot) {
        // Copies the candidates in the order given; FindPickupCandidate takes the first usable
        // one, so the order is the priority.
        const PickupCandidate* c = GetPickupCandidates(slot);
        for (int32_t k = 0; k < 8; ++k) pickupTables[slot][k] = {c[k].entityId, c[k].kind};
    }

    // Awake objects: set-up, then proximity and update.
    for (size_t i = 0; i < awakeObjects.size();) {
        // The size is read at each step, since an update may wake more objects and lengthen the
        // list.
        reactive_object* o = awakeObjects[i];
        if (o->IsLoading()) {
            const bool done = o->TryFinishSetup() != 0;
            // A finished object that wants no updates leaves the list when it is restricted or, in
            // mode 3, outside the box. A motion object is spared the box test.
            const bool sleepNow = done && !(o->state & kObjWantsUpdates) &&
                                  (o->IsRestricted() || (mode == 3 && !IsInActiveBox(o) &&
                                                         o->params.category != kKindCategoryMotionObject));
            if (sleepNow) {
                awakeObjects.erase(awakeObjects.begin() + ptrdiff_t(i));
                o->state &= ~kObjListed;
                o->OnUnlisted();
                // The next object has moved into this place, so the index stays.
                continue;
            }
        }
        // Its proximity step (a dormant one gets its body back once someone is near, a fixed one nobody
        // is near sleeps) comes before its update.
        if (!(o->state & kObjSuspended)) {
            // While frozen, bodies are not refreshed, but listed objects still get their update.
            if (!frozen) o->RefreshBody();
            o->Update();
        }
        ++i;
    }

    if (IsMissionFlagBit30()) {
        if (wakeFighterMask != 0) {
            for (uint64_t i = 0; i < objectCount; ++i) {
                reactive_object* o = objects[i];
                if (o->state & (kObjSwitchedOff | kObjRetired)) continue;
                // Both masks hold one bit per fighter slot: a wake mask of 4 wakes the objects
                // that slot 2 can reach.
                if (o->proximityFighters & wakeFighterMask) o->WakePhysics();
            }
        }
        // Called even if no panel is shown, because it also sets the highlights.
        reactive_object* focus = FindFocusObject();
        const bool show = focus != nullptr && !(focus->params.flags & kKindNoPanel) && !(suppressFlags & 1u) &&
                          GetActionById(arms_dispose::kFinishBattleEffectActionId) == nullptr &&
                          !IsFighterManagerLocked();
        if (show) {
            char name[17];
            ReadNameKey16(focus->params.key, name);
            // The panel's present value is in whole points, so a durability of 41 shows as 5.
            PostBattleGauge(kBattleGaugeWeapon, focus->GetId(), name,
                            arms_dispose::WholePointsRoundedUp(focus->durability), focus->params.durability, 0);
            focusedObjectId = int32_t(focus->GetId());
        } else {
            // The id is set back to 0 below, so the empty panel is posted for one frame only. An
            // object already deleted is not found and posts nothing.
            if (focus == nullptr && focusedObjectId != 0) {
                // The last focused object broke: its panel shows 0 once more.
                for (uint64_t i = 0; i < objectCount; ++i) {
                    reactive_object* o = objects[i];
                    if (int32_t(o->GetId()) != focusedObjectId || o->durability > 0) continue;
                    char name[17];
                    ReadNameKey16(o->params.key, name);
                    PostBattleGauge(kBattleGaugeWeapon, o->GetId(), name, 0, o->params.durability, 0);
                    break;
                }
            }
            focusedObjectId = 0;
        }
    } else {
        focusedObjectId = 0;
    }
    // The mask counts for one update; whoever wants objects woken again has to set it again.
    wakeFighterMask = 0;
    if (arms_dispose::CurrentStageId() == kArenaStage) UpdateFacingObjects();

    // At most one stale released id leaves a frame.
    for (uint32_t r = 0; r < releasedCount; ++r) {
        reactive_object* found = nullptr;
        for (uint64_t i = 0; i < objectCount; ++i)
            if (int32_t(objects[i]->GetId()) == releasedObjectIds[r]) found = objects[i];
        // A released object keeps its entry while it exists and is flying. The first entry that
        // fails this is dropped and the others move up in order.
        if (found != nullptr && (found->state & kObjFlying)) continue;
        for (uint32_t k = r; k + 1 < releasedCount; ++k) releasedObjectIds[k] = releasedObjectIds[k + 1];
        releasedObjectIds[--releasedCount] = -1;
        break;
    }
}

// Without a camera the linked objects are all shown. Links whose object is gone are passed over.
void CActArmsDispose::UpdateFacingObjects() {
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
    for (const otl::weak_ref<Entity>& link : facingObjects) {
        auto* o = dynamic_cast<reactive_object*>(link.get());
        if (o == nullptr) continue;
        bool shown = true;
        if (camera != nullptr) {
            // In camera space (a point is a row vector on the left of the view): an object whose front
            // points back towards the eye is shown, one turned away is hidden.
            const float* v = camera->m_view;
            static const float kFront[3] = {0.0f, 0.0f, 1.0f};
            float axis[3];
            robj_actor::RotateByQuat(o->rotation, kFront, axis);
            EntityVec4 p;
            o->GetPosition(&p);
            const float world[3] = {p.x, p.y, p.z};
            float forward[3], at[3];
            for (int j = 0; j < 3; ++j) {
                // The front is a direction and takes the rotation rows only; the position also
                // gets the translation row.
                forward[j] = axis[0] * v[0 * 4 + j] + axis[1] * v[1 * 4 + j] + axis[2] * v[2 * 4 + j];
                at[j] = world[0] * v[0 * 4 + j] + world[1] * v[1 * 4 + j] + world[2] * v[2 * 4 + j] + v[3 * 4 + j];
            }
            const float length = std::sqrt(at[0] * at[0] + at[1] * at[1] + at[2] * at[2]);
            const float dot = forward[0] * at[0] + forward[1] * at[1] + forward[2] * at[2];
            // The eye is the origin of camera space, so a negative product means the front points
            // back at it. With the object at (0, 0, -5) and front (0, 0, 1) the result is -1 and
            // it is shown. An object exactly at the eye is hidden.
            shown = length > 0.0f && dot / length < 0.0f;
        }
        o->SetVisible(shown);
    }
}

void CActArmsDispose::PostUpdate() {
    if (IsMissionFlagBit30()) {
        for (uint64_t i = 0; i < objectCount; ++i) {
            reactive_object* o = objects[i];
            // Each object that can be picked up files its proximity query; the frame's jobs run it.
            if ((o->state & kObjSwitchedOff) || !o->IsVisible()) {
                // Clears the old handle, so the next Update does not read a result filed for an
                // earlier position.
                o->queryHandle = 0;
                continue;
            }
            const EntityVec4 p = o->LocalPointToWorld();
            const float at[3] = {p.x, p.y, p.z};
            // The search radius is the object's own plus 0.4: a bounding radius of 0.5 searches
            // 0.9 around the reference point.
            o->queryHandle = int32_t(AddPickupQuery(at, int32_t(o->GetId()), o->BoundingRadius() + 0.4f));
        }
    }
    // A post-update can change the list under the walk: a landing break wakes the pieces and broken forms it
    // leaves (the list grows, and may move), and an object taken out of it closes the gap, wherever it stood.
    // The walk goes by index and reads the list afresh at every step; the objects woken during it have had no
    // update yet, so their first post-update waits for the next frame.
    inPostUpdateWalk = true;
    wokenInWalk.clear();
    for (size_t i = 0; i < awakeObjects.size();) {
        reactive_object* o = awakeObjects[i];
        // An object in both lists joined during this walk and is stepped over without a
        // post-update.
        const bool woken = std::find(wokenInWalk.begin(), wokenInWalk.end(), o) != wokenInWalk.end();
        if (!woken && !(o->state & kObjSuspended)) o->PostUpdate();
        // Still in its place: on to the next; gone (or an earlier one gone): the next one moved into place i.
        if (i < awakeObjects.size() && awakeObjects[i] == o) ++i;
    }
    inPostUpdateWalk = false;
    wokenInWalk.clear();
}

// ---- Queries.

reactive_object* CActArmsDispose::FindFocusObject() {
    const auto isCandidate = [](reactive_object* o) {
        return !o->IsRestricted() && !(o->state & (kObjSwitchedOff | kObjPinned)) && (o->params.flags & kKindCanPickUp);
    };
    // In this state of the story the first candidate in the array is the focus, with no test of
    // distance, direction or sight and no change of highlights.
    if (CScenarioState::TestNamedFlag(915, 1) && CScenarioState::TestNamedFlag(916, 0)) {
        for (uint64_t i = 0; i < objectCount; ++i)
            if (isCandidate(objects[i])) return objects[i];
        return nullptr;
    }
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return nullptr;
    EntityVec4 pos;
    player->GetPosition(&pos);
    const float head[4] = {pos.x, pos.y + 1.6f, pos.z, 0.0f};
    const Vec4f forward = RotateVectorY16(Vec4f{0.0f, 0.0f, 1.0f, 0.0f}, player->GetAngle());
    // Highlights depend on which object wins, so those that pass are gathered first and marked
    // after the search.
    std::vector<reactive_object*> collected;
    reactive_object* focus = nullptr;
    float best = 0.0f;
    for (uint64_t i = 0; i < objectCount; ++i) {
        reactive_object* o = objects[i];
        if (!isCandidate(o)) continue;
        const EntityVec4 p = o->LocalPointToWorld();
        const float dx = p.x - head[0], dz = p.z - head[2];
        const float d2 = dx * dx + dz * dz;
        // Within 12 units on the ground plane, compared as squares; exactly 12 is already too far,
        // and height does not count.
        if (!(d2 < 144.0f)) continue;
        float hx = p.x - pos.x, hz = p.z - pos.z;
        const float hl = std::sqrt(hx * hx + hz * hz);
        if (hl > 0.0f) {
            hx /= hl;
            hz /= hl;
        } else {
            // An object straight above or below the player has no ground direction, so a fixed one
            // stands in for the division by zero.
            hx = 0.0f;
            hz = 1.0f;
        }
        // A positive product means less than 90 degrees from where the player faces; an object
        // exactly to the side is left out.
        if (!(hx * forward.x + hz * forward.z > 0.0f)) continue;
        const float to[4] = {p.x, p.y, p.z, 0.0f};
        // Sight is tested last, from 1.6 above the player's position, so the cast runs only for
        // objects that pass the cheaper tests.
        if (arms_dispose::g_segmentQuery(head, to, 0x400)) continue;
        collected.push_back(o);
        // The nearest wins, and at equal distance the one earlier in the array stays.
        if (focus == nullptr || d2 < best) {
            focus = o;
            best = d2;
        }
    }
    for (reactive_object* o : collected) {
        if (o->params.flags & kKindNoPanel) continue;
        // Bit 1 of suppressFlags takes the highlights away, while bit 0 hides the weapon panel in
        // Update.
        if (suppressFlags & 2u) {
            o->SetHighlight(kHighlightNone);
        } else if (o != focus) {
            o->SetHighlight(3);
        } else if ((o->state & (kObjBroken | kObjRemovalStarted)) == (kObjBroken | kObjRemovalStarted)) {
            // broken and deactivated: left alone
        } else {
            // The focus gets 2 and the other visible candidates 3; a broken focus gets none.
            o->SetHighlight((o->state & kObjBroken) ? kHighlightNone : 2);
        }
    }
    return focus;
}

bool CActArmsDispose::PassesPickupTests(reactive_object* o, int32_t byPlayer, int32_t ignoreLimit) {
    // Held, flying, pinned, broken or spent objects are not free; the kind's row may refuse this taker.
    return !(o->state & (kObjRetired | kObjSwitchedOff)) && o->IsFreeToTake() != 0 &&
           o->IsAllowedFor(byPlayer, ignoreLimit) != 0;
}

bool CActArmsDispose::FindPickupCandidate(ArmsPickupCandidate* out, int32_t fighterSlot, int32_t byPlayer,
                                          int32_t ignoreLimit, int32_t highlight) {
    // Finds what the fighter would pick up and, if asked, marks the objects around him. A false
    // return for a bad slot or null out leaves everything untouched.
    if (out == nullptr || fighterSlot < 0 || fighterSlot >= kFighterSlots) return false;
    *out = ArmsPickupCandidate{};
    bool found = false;
    for (const ArmsPickupEntry& e : pickupTables[fighterSlot]) {
        // An id of -1 ends the filled part of the table.
        if (e.objectId == -1) break;
        for (uint64_t i = 0; i < objectCount && !found; ++i) {
            reactive_object* o = objects[i];
            // Objects are looked up by id because the table comes from an earlier query and its
            // object may be gone by now; such an entry is simply passed over.
            if (int32_t(o->GetId()) != e.objectId || !PassesPickupTests(o, byPlayer, ignoreLimit)) continue;
            out->code = e.code;
            out->object = o;
            found = true;
        }
        if (found) break;
    }
    if (highlight) {
        const uint32_t bit = 1u << fighterSlot;
        // The guide arrows go up once a frame for all fighters together; the flag is the arrow action's.
        CActionArrow* arrow = CActionArrow::Live();
        const bool drawArrows = arrow != nullptr && !arrow->GuideArrowsShownThisFrame();
        // The marking covers all objects that pass the tests, not just those in the table, so an
        // object the fighter has moved away from loses its highlight here.
        for (uint64_t i = 0; i < objectCount; ++i) {
            reactive_object* o = objects[i];
            if (!PassesPickupTests(o, byPlayer, ignoreLimit)) continue;
            if (((o->proximityFighters | o->proximityFighters2) & bit) && !(suppressFlags & 2u)) {
                o->SetHighlight(o == out->object ? 2 : kHighlightNone);
                if (drawArrows) {
                    // Above the object: its reference point raised by its bounding radius.
                    const EntityVec4 p = o->LocalPointToWorld();
                    const float above[3] = {p.x, p.y + o->BoundingRadius(), p.z};
                    // The strong arrow needs both: the object is the chosen one and the fighter's
                    // bit is in the near mask.
                    const bool strong = o == out->object && (o->proximityFighters2 & bit) != 0;
                    arrow->ShowArrow(kGuideArrowKind, above, strong, 1.0f);
                }
            } else {
                o->SetHighlight(kHighlightNone);
            }
        }
        if (arrow != nullptr) arrow->MarkGuideArrowsShown();
    }
    // With code 0 the answer is false although out already names the object, so callers should go
    // by the return value.
    return found && out->code != 0;
}

void CActArmsDispose::KnockObjectsBetween(Entity* a, Entity* b) {
    if (a == nullptr || b == nullptr) return;
    EntityVec4 pa, pb;
    a->GetRootPoint(&pa);
    b->GetRootPoint(&pb);
    const float centre[4] = {(pa.x + pb.x) * 0.5f, (pa.y + pb.y) * 0.5f, (pa.z + pb.z) * 0.5f, 0.0f};
    const float dx = pa.x - pb.x, dy = pa.y - pb.y, dz = pa.z - pb.z;
    // The circle has the line between the two as its diameter and reaches 0.35 further: entities 2
    // apart give a radius of 1.35. The height difference counts towards the distance.
    KnockObjectsInRadius(centre, std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f + 0.35f);
}

void CActArmsDispose::KnockObjectsInRadius(const float centre[4], float radius) {
    for (reactive_object* o : awakeObjects) {
        const EntityVec4 p = o->LocalPointToWorld();
        // The region is an upright cylinder, up to 1.5 above and below the centre, with the radius
        // measured on the ground. Sleeping objects are not reached, as only the awake list is
        // walked.
        if (std::fabs(p.y - centre[1]) > 1.5f) continue;
        const float dx = p.x - centre[0], dz = p.z - centre[2];
        if (dx * dx + dz * dz > radius * radius) continue;
        o->Knock();
    }
}

// Clears weapons that meet a wall of the battle area. Without the wall action nothing is changed.
void CActArmsDispose::ClearObjectsInArea(int32_t removeHomeObjects) {
    auto* walls = dynamic_cast<CActBattleAreaLimitWall*>(GetActionById(arms_dispose::kBattleWallActionId));
    if (walls == nullptr) return;
    const EntityVec4& c = walls->AreaCentre();
    const EntityVec4& h = walls->AreaHalfExtents();
    const float centre[4] = {c.x, c.y, c.z, 0.0f};
    // The area is widened by 3 on each side on the ground, so weapons lying just beyond it are
    // tested against the walls as well; the height stays.
    const float half[4] = {h.x + 3.0f, h.y, h.z + 3.0f, 0.0f};
    const bool district = arms_dispose::CurrentStageId() == ST_HAZURO;
    struct Home {
        const char* name;
        float x, y, z;
    };
    static constexpr Home kHomes[] = {{"WEPEZ0047", 113.93f, 3.14f, -91.11f}, {"WEQEB6010", -102.29f, 0.0f, 13.69f}};
    for (uint64_t i = 0; i < objectCount;) {
        reactive_object* o = objects[i];
        const EntityVec4 p = o->LocalPointToWorld();
        // Held weapons, kinds with a restrict flag and weapons with a countdown already running
        // are left out.
        const bool candidate = arms_dispose::InsideBox(p, centre, half) && (o->state & kObjWeapon) &&
                               !(o->state & kObjHeld) && !(o->params.flags2 & kKindRestrictFlags2) &&
                               o->lifetime == 0.0f;
        if (!candidate) {
            ++i;
            continue;
        }
        bool atHome = false;
        if (district) {
            EntityVec4 at;
            o->GetPosition(&at);
            char name[17];
            ReadNameKey16(o->params.key, name);
            for (const Home& home : kHomes) {
                const float dx = at.x - home.x, dy = at.y - home.y, dz = at.z - home.z;
                // The name must match and the weapon must lie within 0.5 of its home, since 0.25
                // is the square of that.
                if (std::strcmp(name, home.name) == 0 && dx * dx + dy * dy + dz * dz <= 0.25f) atHome = true;
            }
        }
        bool meetsWall = false;
        if (!atHome)
            for (uint64_t w = 0; w < walls->WallCount() && !meetsWall; ++w)
                meetsWall = walls->WallAt(w) != nullptr && o->OverlapsWall(walls->WallAt(w));
        if (meetsWall || (atHome && removeHomeObjects)) {
            // The slot is looked at again after the removal, which is why the index does not move.
            Unlink(o);
            DestroyAt(i);
            continue;
        }
        if (atHome) {
            // A weapon at home is restricted and given a countdown of 60 instead of being removed.
            // With its lifetime no longer 0, a further call passes it over.
            o->state |= kObjRestricted;
            o->lifetime = 60.0f;
        }
        ++i;
    }
}

int32_t CActArmsDispose::CollectInBox(std::vector<reactive_object*>* out, const ArmsBox& box, int32_t all) {
    if (out == nullptr) return 0;
    // The result is emptied first, so it never mixes with earlier finds. A non-zero all also takes
    // restricted and retired objects and those waiting for disposal.
    out->clear();
    for (uint64_t i = 0; i < objectCount; ++i) {
        reactive_object* o = objects[i];
        if (!all && (o->IsRestricted() || (o->state & (kObjRetired | kObjDisposeRequested)))) continue;
        if (arms_dispose::InsideBox(o->LocalPointToWorld(), box.centre, box.half)) out->push_back(o);
    }
    return int32_t(out->size());
}

int32_t CActArmsDispose::CollectObjectsInSphere(std::vector<reactive_object*>* out, const float centre[3],
                                                float radius, int32_t all) {
    if (out == nullptr) return 0;
    out->clear();
    // A null centre or a negative or NaN radius finds nothing, and the caller gets an empty list.
    if (centre == nullptr || !(radius >= 0.0f)) return 0;
    for (uint64_t i = 0; i < objectCount; ++i) {
        reactive_object* o = objects[i];
        // Unlike the two box searches, restricted objects are taken here even when all is 0.
        if (o == nullptr || (!all && (o->state & (kObjRetired | kObjDisposeRequested)))) continue;
        const EntityVec4 c = o->LocalPointToWorld();
        const float d[3] = {c.x - centre[0], c.y - centre[1], c.z - centre[2]};
        // The object's bounding sphere only has to touch: radius 2 and a bounding radius of 0.5
        // reach a centre 2.5 away. The box searches go by the reference point alone.
        const float reach = radius + o->BoundingRadius();
        if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= reach * reach) out->push_back(o);
    }
    return int32_t(out->size());
}

int32_t CActArmsDispose::CollectInOrientedBox(std::vector<reactive_object*>* out, const ArmsOrientedBox& box,
                                              int32_t all) {
    if (out == nullptr) return 0;
    out->clear();
    for (uint64_t i = 0; i < objectCount; ++i) {
        reactive_object* o = objects[i];
        if (!all && (o->IsRestricted() || (o->state & (kObjRetired | kObjDisposeRequested)))) continue;
        const EntityVec4 p = o->LocalPointToWorld();
        const float d[3] = {p.x - box.centre[0], p.y - box.centre[1], p.z - box.centre[2]};
        float local[3];
        // The offset is turned into the box's own axes, where each axis can be compared by itself.
        // With half extents (1, 1, 3) turned 90 degrees about y, a point 2 along world x lies 2
        // along local z and is inside.
        vqd::RotateByInverseQuat(local, box.rotation, d);
        if (std::fabs(local[0]) <= box.half[0] && std::fabs(local[1]) <= box.half[1] &&
            std::fabs(local[2]) <= box.half[2])
            out->push_back(o);
    }
    return int32_t(out->size());
}

// Searches the registered effect objects only; one that was not added with AddEffectObject is not
// found.
reactive_object* CActArmsDispose::FindEffectObject(int32_t effectId) {
    for (reactive_object* o : effectObjects)
        if (o->OwnsEffect(effectId)) return o;
    return nullptr;
}

int32_t CActArmsDispose::CountObjectsOfCategory(int32_t category) const {
    int32_t n = 0;
    for (uint64_t i = 0; i < objectCount; ++i)
        if (objects[i]->params.category == category) ++n;
    return n;
}

int32_t CActArmsDispose::CountObjectsOfCategory5() const { return CountObjectsOfCategory(5); }

// ---- Released objects and side lists.

int32_t CActArmsDispose::AddReleasedObject(reactive_object* object) {
    // A full list refuses before the search for an older entry, so an id already in it keeps its
    // place then.
    if (object == nullptr || releasedCount >= kReleasedObjectSlots) return 0;
    const int32_t id = int32_t(object->GetId());
    // An id released again moves to the end instead of standing twice: 5, 6, 7 with 5 added
    // becomes 6, 7, 5.
    for (uint32_t r = 0; r < releasedCount; ++r) {
        if (releasedObjectIds[r] != id) continue;
        for (uint32_t k = r; k + 1 < releasedCount; ++k) releasedObjectIds[k] = releasedObjectIds[k + 1];
        --releasedCount;
        break;
    }
    releasedObjectIds[releasedCount++] = id;
    return 1;
}

bool CActArmsDispose::IsReleasedObject(reactive_object* object) const {
    if (object == nullptr) return false;
    for (uint32_t r = 0; r < releasedCount; ++r)
        if (releasedObjectIds[r] == int32_t(object->GetId())) return true;
    return false;
}

// Duplicates are not checked. Unlink erases one entry per list, so an object added twice would
// leave a pointer behind after its deletion; the same holds for the placed list.
void CActArmsDispose::AddEffectObject(reactive_object* object) { effectObjects.push_back(object); }
void CActArmsDispose::RemoveEffectObject(reactive_object* object) { arms_dispose::EraseFirst(effectObjects, object); }
void CActArmsDispose::AddPlacedObject(reactive_object* object) { placedObjects.push_back(object); }
void CActArmsDispose::RemovePlacedObject(reactive_object* object) { arms_dispose::EraseFirst(placedObjects, object); }
void CActArmsDispose::AddMotionObjectId(int32_t id) { motionObjectIds.push_back(id); }
void CActArmsDispose::RemoveMotionObjectId(int32_t id) { arms_dispose::EraseFirst(motionObjectIds, id); }
// The link is weak and does not keep the object alive. The list is shared with the humans of
// AddKeepAliveHuman, so positions in it count both.
void CActArmsDispose::AddChipLink(reactive_object* object) { chipLinks.emplace_back(object); }
void CActArmsDispose::RemoveChipLink(reactive_object* object) {
    for (auto it = chipLinks.begin(); it != chipLinks.end(); ++it) {
        if (it->get() != object) continue;
        chipLinks.erase(it);
        return;
    }
}
void CActArmsDispose::AddKeepAliveHuman(Entity* human) {
    // A human already linked is not added again, so one removal is enough.
    if (human != nullptr && !IsTracked(human)) chipLinks.emplace_back(human);
}
void CActArmsDispose::RemoveKeepAliveHuman(Entity* human) {
    for (auto it = chipLinks.begin(); it != chipLinks.end(); ++it) {
        if (it->get() != human) continue;
        chipLinks.erase(it);
        return;
    }
}
bool CActArmsDispose::IsTracked(const Entity* entity) const {
    for (const otl::weak_ref<Entity>& link : chipLinks)
        if (link.get() == entity) return true;
    return false;
}
// Null for an index past the end and also when the entry is a human, so a null does not mean the
// end of the list.
reactive_object* CActArmsDispose::GetChipLink(uint32_t i) const {
    return i < chipLinks.size() ? dynamic_cast<reactive_object*>(chipLinks[i].get()) : nullptr;
}
// Ties a stage part to an object by id. Unlink looks the entry up by that id and removes it when
// the object is broken.
void CActArmsDispose::AddStagePartLink(void* stagePart, int32_t objectId) {
    stagePartLinks.push_back(ArmsStagePartLink{stagePart, objectId});
}
void CActArmsDispose::RemoveStagePartLink(void* stagePart) {
    for (auto it = stagePartLinks.begin(); it != stagePartLinks.end(); ++it) {
        if (it->stagePart != stagePart) continue;
        stagePartLinks.erase(it);
        return;
    }
}
// Needed when an object's id changes, as Unlink would otherwise no longer find the entry. All
// links with the old id are changed.
void CActArmsDispose::ChangeStagePartLinkId(int32_t oldId, int32_t newId) {
    for (ArmsStagePartLink& link : stagePartLinks)
        if (link.objectId == oldId) link.objectId = newId;
}
