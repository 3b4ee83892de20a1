// The weapons-in-the-world manager (action 159): owns every weapon and prop lying in the world (bottles, signs,
// swords, guns, furniture, broken remains), gives them ids, keeps them in one array of at most 1,280, decides
// which are awake (simulated each frame), chooses the object the player may pick up, offers fighters their
// pick-up candidates and removes objects that asked for disposal.
#pragma once

#include <algorithm>

#include <cstdint>
#include <vector>

#include "src/entity/entity_management_method.h"
#include "src/otl/trackable.h"

class Entity;
class reactive_object;
struct EntityVec4;

constexpr int32_t kArmsDisposeActionId = 159;
constexpr uint32_t kArmsDisposeEntityKind = 13;
constexpr uint32_t kWorldObjectIdBase = 0x37000000u;
constexpr uint32_t kMaxWorldObjects = 1280;
constexpr uint32_t kRemainsPoolNodes = 320;
constexpr uint32_t kReleasedObjectSlots = 4;
constexpr int32_t kRoofStageA = 84;
// The arena, where the "RESUD" objects show only while they face the camera.
constexpr int32_t kArenaStage = 102;
constexpr int32_t kRoofStageB = 86;

// An axis-aligned box {centre, half extents}; the oriented form adds a rotation quaternion (x, y, z, w).
struct ArmsBox {
    float centre[4] = {};
    float half[4] = {};
};
struct ArmsOrientedBox {
    float centre[4] = {};
    float half[4] = {};
    float rotation[4] = {0, 0, 0, 1};
};

// What FindPickupCandidate hands back.
struct ArmsPickupCandidate {
    int32_t code = 0;
    reactive_object* object = nullptr;
};

// One {object id, code} pair of a fighter's pick-up table (-1 ends it).
struct ArmsPickupEntry {
    int32_t objectId = -1;
    int32_t code = 0;
};

// A link from a stage part to the world object it stands for.
struct ArmsStagePartLink {
    void* stagePart = nullptr;
    int32_t objectId = -1;
};

// Whether a segment from `from` to `to` hits collision of the mask. The default asks the collision world;
// tests install their own.
using ArmsSegmentQuery = bool (*)(const float from[4], const float to[4], uint32_t mask);
ArmsSegmentQuery SetArmsSegmentQuery(ArmsSegmentQuery query);
// Asks the installed query.
bool ArmsSegmentBlocked(const float from[4], const float to[4], uint32_t mask);

class CActArmsDispose : public EntityManagementMethod {
public:
    CActArmsDispose(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActArmsDispose() override;
    CActArmsDispose(const CActArmsDispose&) = delete;
    CActArmsDispose& operator=(const CActArmsDispose&) = delete;

    void Update() override;
    void PostUpdate() override;
    // On the arena: each "RESUD" object is shown while its front faces the current camera and hidden while
    // it faces away (shown when there is no camera).
    void UpdateFacingObjects();
    uint32_t GetEntityKind() override { return kArmsDisposeEntityKind; }
    Entity* CreateEntity(PlacementRecord* record) override;
    int32_t DeleteEntity(Entity* entity) override;
    // One reactive object taken off the list and destroyed.
    int32_t RemoveObject(Entity* entity) { return DeleteEntity(entity); }
    // The difficulty's scene variant of the story stages that have one (scenes 150-152): the three scene
    // flags cleared, and the difficulty's set when shown in a mission battle.
    void SetDifficultySceneVariant(int32_t show);
    int32_t DeleteAllEntities() override;
    void ApplyState(Entity* entity) override;

    // Creation. The kind key is the 16-byte upper-case model name (MakeUpperNameKey16).
    reactive_object* SpawnObject(const uint8_t key[16], uint32_t* id, const EntityVec4& position,
                                 const float rotation[4], int32_t mode, int32_t a, int32_t b, int32_t extra);
    reactive_object* SpawnObjectAt(const uint8_t key[16], const EntityVec4& position, const float rotation[4],
                                   int32_t mode, int32_t a, int32_t b, uint32_t* id);
    reactive_object* SpawnObjectDefault(const uint8_t key[16], int32_t mode, int32_t a, int32_t b, uint32_t* id);
    reactive_object* SpawnObjectByName(const char* name, int32_t mode, int32_t a, int32_t b, uint32_t* id);
    reactive_object* SpawnReplacement(const uint8_t key[16], const EntityVec4& position, const float rotation[4],
                                      int32_t mode);
    // The next fresh id (0x37000000 | counter; the counter wraps in 16 bits).
    uint32_t DrawFreshId();

    // Hands every held object, with its position, to the stage's spawn ranges (the macro-battle mission does
    // it when it restarts); an object bound so respawns its range's objects when it is removed.
    void BindStageSpawnRanges();

    // Waking and sleeping.
    void WakeObject(reactive_object* object, int32_t force);
    reactive_object* SleepObjectById(uint32_t id);
    void SetActiveBox(const float centre[4], const float halfExtents[4]);
    // The stage's lights change. Nothing says which of the objects' lists the lights make stale, and the
    // lists hold live objects together with their membership flags (bit 21 for the awake list), so emptying
    // one would strand those flags: the call leaves every list as it is.
    void ResetLists() {}
    void SetMode(int32_t mode);
    // The mode the current mission asks for (1, 2 or 3).
    static int32_t ComputeMode();
    static float WakeMarginOfMode(int32_t mode);

    // Queries.
    reactive_object* FindFocusObject();
    bool FindPickupCandidate(ArmsPickupCandidate* out, int32_t fighterSlot, int32_t byPlayer, int32_t ignoreLimit,
                             int32_t highlight);
    void KnockObjectsBetween(Entity* a, Entity* b);
    void KnockObjectsInRadius(const float centre[4], float radius);
    void ClearObjectsInArea(int32_t removeHomeObjects);
    int32_t CollectInBox(std::vector<reactive_object*>* out, const ArmsBox& box, int32_t all);
    int32_t CollectInOrientedBox(std::vector<reactive_object*>* out, const ArmsOrientedBox& box, int32_t all);
    // Every object whose bounding sphere (its world centre, the model's bounding radius) touches the sphere
    // (boundary included), in array order, into the caller's emptied list; the number found. Unless all is
    // set, retired objects and objects to be deleted are left out; fixed objects count, since they are what
    // stands in a way.
    int32_t CollectObjectsInSphere(std::vector<reactive_object*>* out, const float centre[3], float radius,
                                   int32_t all);
    reactive_object* FindEffectObject(int32_t effectId);
    int32_t CountObjectsOfCategory5() const;
    int32_t CountObjectsOfCategory(int32_t category) const;
    bool IsInActiveBox(reactive_object* object) const;

    // Released objects (at most four ids): 0 when refused.
    int32_t AddReleasedObject(reactive_object* object);
    bool IsReleasedObject(reactive_object* object) const;

    // Side lists the objects and stage parts keep themselves.
    void AddEffectObject(reactive_object* object);
    void RemoveEffectObject(reactive_object* object);
    void AddPlacedObject(reactive_object* object);
    void RemovePlacedObject(reactive_object* object);
    void AddMotionObjectId(int32_t id);
    void RemoveMotionObjectId(int32_t id);
    void AddChipLink(reactive_object* object);
    void RemoveChipLink(reactive_object* object);
    void AddStagePartLink(void* stagePart, int32_t objectId);
    void RemoveStagePartLink(void* stagePart);
    void ChangeStagePartLinkId(int32_t oldId, int32_t newId);
    reactive_object* GetPlacedObject(uint32_t i) const { return i < placedObjects.size() ? placedObjects[i] : nullptr; }
    uint32_t GetPlacedObjectCount() const { return uint32_t(placedObjects.size()); }
    reactive_object* GetChipLink(uint32_t i) const;
    uint32_t GetChipLinkCount() const { return uint32_t(chipLinks.size()); }
    // The tracked entities: the world objects the scenario's AI chips keep an eye on (the chip links), whose
    // positions keep the objects near them awake; an entry whose entity is gone reads null.
    uint32_t GetTrackedCount() const { return GetChipLinkCount(); }
    // The humans near which lying objects stay awake (a random encounter's members while they approach):
    // entered once into the tracked entities, and taken out again.
    void AddKeepAliveHuman(Entity* human);
    void RemoveKeepAliveHuman(Entity* human);
    bool IsTracked(const Entity* entity) const;
    Entity* GetTrackedEntity(uint32_t i) const { return i < chipLinks.size() ? chipLinks[i].get() : nullptr; }
    int32_t GetMotionObjectId(uint32_t i) const { return i < motionObjectIds.size() ? motionObjectIds[i] : 0; }
    uint32_t GetMotionObjectIdCount() const { return uint32_t(motionObjectIds.size()); }

    // Array access.
    uint32_t GetObjectCount() const { return objectCount; }
    reactive_object* GetObject(uint32_t i) const { return i < objectCount ? objects[i] : nullptr; }
    bool IsAwake(const reactive_object* object) const;
    uint32_t GetAwakeCount() const { return uint32_t(awakeObjects.size()); }
    // The remains pool: ids of the used nodes, oldest first.
    std::vector<int32_t> RemainsIds() const;
    uint32_t GetFreeRemainsNodes() const { return remainsFree.count; }

    // Enters an object into the update list (the list's own rules apply); the fighters that hold an
    // object, one bit per slot.
    void Enlist(reactive_object* object) { AddToAwake(object); }
    uint32_t holderMask = 0;
    int32_t battleFlag = 0;  // set by the battle mission
    // The fighters whose strikes broke an object, one bit per slot.
    uint32_t breakerMask = 0;
    // The awake objects in update order (what fighters' strikes and catches look through).
    uint32_t GetAwakeObjectCount() const { return uint32_t(awakeObjects.size()); }
    reactive_object* GetAwakeObject(uint32_t i) const { return i < awakeObjects.size() ? awakeObjects[i] : nullptr; }
    // The objects fixed in place by static collision of their own boxes.
    void AddFixedObject(reactive_object* object) {
        if (std::find(fixedObjects.begin(), fixedObjects.end(), object) == fixedObjects.end()) fixedObjects.push_back(object);
    }
    void RemoveFixedObject(reactive_object* object) {
        auto it = std::find(fixedObjects.begin(), fixedObjects.end(), object);
        if (it != fixedObjects.end()) fixedObjects.erase(it);
    }
    std::vector<reactive_object*> fixedObjects;
    // The objects created with request mode 2, which the fighters walk for their contact tests.
    void AddModeTwoObject(reactive_object* object) { modeTwoObjects.push_back(object); }
    void RemoveModeTwoObject(reactive_object* object) {
        auto it = std::find(modeTwoObjects.begin(), modeTwoObjects.end(), object);
        if (it != modeTwoObjects.end()) modeTwoObjects.erase(it);
    }
    std::vector<reactive_object*> modeTwoObjects;

    // A fighter's pick-up table (eight pairs, -1 ends it), filled by the fighter's own collision step.
    ArmsPickupEntry pickupTables[32][8];

    // Fields, in order.
    int32_t focusedObjectId = 0;
    float activeBoxCentre[4] = {};
    float activeBoxHalfExtents[4] = {};
    reactive_object* objects[kMaxWorldObjects] = {};
    uint64_t objectCount = 0;
    uint32_t nextIdNumber = 0;
    int32_t frozen = 0;
    uint32_t suppressFlags = 0;
    uint32_t wakeFighterMask = 0;
    std::vector<ArmsStagePartLink> stagePartLinks;
    int32_t mode = 0;
    std::vector<reactive_object*> awakeObjects;
    // While the post-update walks the list: the objects woken during the walk, which it leaves for next frame.
    bool inPostUpdateWalk = false;
    std::vector<reactive_object*> wokenInWalk;
    std::vector<reactive_object*> effectObjects;
    std::vector<reactive_object*> placedObjects;
    std::vector<int32_t> motionObjectIds;
    std::vector<otl::weak_ref<Entity>> chipLinks;
    std::vector<otl::weak_ref<Entity>> facingObjects;
    int32_t releasedObjectIds[kReleasedObjectSlots] = {};
    uint32_t releasedCount = 0;
    float wakeMargin = 2.0f;
    uint32_t changedWorldObjects = 0;

private:
    struct RemainsNode {
        int32_t next = -1, prev = -1;
        int32_t objectId = -1;
    };
    struct RemainsList {
        int32_t head = -1, tail = -1;
        uint32_t count = 0;
    };
    RemainsNode remainsNodes[kRemainsPoolNodes];
    RemainsList remainsFree, remainsUsed;

    void RemainsUnlink(RemainsList& list, int32_t node);
    void RemainsPushBack(RemainsList& list, int32_t node);
    void PushRemains(int32_t id);
    void DropRemains(int32_t id);
    void Unlink(reactive_object* object);
    void DestroyAt(uint64_t index);
    void RemoveFromAwake(reactive_object* object);
    void SleepAll();
    bool AddToAwake(reactive_object* object);
    // Whether a fighter (the player or another) may take the object now.
    bool PassesPickupTests(reactive_object* object, int32_t byPlayer, int32_t ignoreLimit);
};

// The live weapons-in-the-world manager, or null.
CActArmsDispose* GetArmsDispose();
// The fighters' hit-object services answered by a weapons-in-the-world manager (installed while it lives;
// removing it clears them only when it is the one installed).
void InstallArmsDisposeHitServices(CActArmsDispose* owner);
void RemoveArmsDisposeHitServices(CActArmsDispose* owner);
