// The stage's range checks: volumes of the stage (box, rotated box, vertical cylinder, convex region) loaded
// from the areas' range files, each with a number, a precedence, group bits and up to 32 (kind, value) items.
// Every frame the manager follows its watchers (the player and the camera's look-at point) through the ranges
// and, per item kind (slot), calls the slot's leave and enter operations when the bound item changes. Other
// systems ask what a point lies in, read bindings, find ranges by number and walk the mesh-range items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Entity;

namespace stage {

class CFileStageRange;
class CStageRangeCamIntrMan;
class CStageRangeCheckMan;

constexpr uint32_t kRangeSlotCount = 19;
constexpr uint32_t kMaxStageRanges = 256;
constexpr uint32_t kMaxRangeItems = 32;
constexpr uint32_t kMaxMeshRangeItems = 32;
constexpr uint32_t kMaxSpawnRanges = 20;
constexpr uint32_t kMaxSpawnRecords = 64;

// Range shapes.
constexpr uint32_t kRangeShapeBox = 0, kRangeShapeRotatedBox = 1, kRangeShapeCylinder = 2, kRangeShapePlanes = 3,
                   kRangeShapeSkipped = 5, kRangeShapeUnloaded = 99;
// Watcher kinds; kind 4 is "no watcher".
constexpr int32_t kRangeWatcherPlayer = 0, kRangeWatcherCamera = 1, kRangeWatcherNone = 4;
// Item kinds with their own meaning here.
constexpr uint32_t kRangeKindCamera = 0, kRangeKindSound = 5, kRangeKindRainCover = 8, kRangeKindMesh = 10,
                   kRangeKindCameraAlt = 13, kRangeKindSpawnObject = 14, kRangeKindSpawnFlag = 18;
constexpr uint32_t kRangeSoundCue = 0x30005;
constexpr int32_t kRangeSpawnFlagSlotBase = 627;
constexpr int32_t kArmsDisposeActionId = 159;
constexpr int32_t kRangePlayerFrameLimit = 6000;

// The watcher kind that follows each slot (kRangeWatcherNone: no watcher binds it).
extern const int32_t kRangeSlotWatcher[kRangeSlotCount];

struct SStageRangeItem {
    uint32_t rangeId = 0;
    uint32_t kind = 0;
    int32_t value = 0;
    int32_t precedence = 0;
};

// The planes (normal x, y, z and offset d) and outline points of a convex range, copied from the range file
// so the range does not depend on the file staying loaded.
struct SStageRangePlanes {
    uint32_t count = 0;
    std::vector<float> planes;  // count x 4
    std::vector<float> points;  // count x 4
    float extra[2] = {};
};

struct SStageRange {
    float centre[4] = {};
    float extents[4] = {};
    float rotation[4] = {0, 0, 0, 1};
    uint32_t shape = kRangeShapeUnloaded;
    int32_t precedence = 0;
    uint32_t spare = 0;
    uint32_t groupBits = 1;  // bits 0-2 groups, bit 3 small margin
    uint32_t insideBits = 0;
    std::unique_ptr<SStageRangePlanes> planes;
    int32_t id = -1;
    int32_t enabled = 1;
    int32_t enableFlag = -1;
    int32_t soundFlag = -1;
    SStageRangeItem* items[kMaxRangeItems] = {};
    uint32_t itemCount = 0;
    const void* source = nullptr;  // who loaded it (a stage-data block), so it can go with that block

    SStageRange() = default;
    ~SStageRange();
    SStageRange(const SStageRange&) = delete;
    SStageRange& operator=(const SStageRange&) = delete;

    // Appends an item the range then owns; false (and the item freed) beyond 32.
    bool AddItem(SStageRangeItem* item);
    int32_t Contains(const float* p) const;
    // The same test with the border pushed out by 0.1 (group bit 3) or 0.5.
    int32_t ContainsWithMargin(const float* p) const;
    // Margin test while the tester's inside bit is set, plain test otherwise; the bit takes the result.
    int32_t TestWatcher(const float* p, int32_t testerIndex);
    void RefreshEnabled();
    void ResolveFlags();
    int32_t IsEnabled() const { return enabled; }
    const SStageRangeItem* GetItem(uint32_t n) const { return n < itemCount ? items[n] : nullptr; }
    int32_t GetItemKind(uint32_t n) const { return n < itemCount ? int32_t(items[n]->kind) : -1; }
    // What a removed spawn object leaves behind: kind-14 items respawn an object at the centre, kind-18
    // items set a named scenario flag.
    void RunSpawnActions() const;

private:
    int32_t ContainsBy(const float* p, float margin) const;
};

// An intrusive two-way link between watchers of one manager; unlinking joins the neighbours.
template <class Owner>
class link {
public:
    virtual ~link() { Unlink(); }
    void InsertAfter(link* at) {
        Unlink();
        prev = at;
        next = at->next;
        if (next != nullptr) next->prev = this;
        at->next = this;
    }
    void Unlink() {
        if (prev != nullptr) prev->next = next;
        if (next != nullptr) next->prev = prev;
        prev = next = nullptr;
    }
    Owner* owner = nullptr;
    void* holder = nullptr;  // the object the link is embedded in
    link* prev = nullptr;
    link* next = nullptr;
};

struct SStageRangeWatcher {
    int32_t kind = kRangeWatcherPlayer;
    Entity* entity = nullptr;
    const SStageRangeItem* bindings[kRangeSlotCount] = {};
    link<CStageRangeCheckMan> chain;
    int32_t testerIndex = 0;
    uint8_t slotEnabled[kRangeSlotCount] = {};
    void EnableSlotsOfKind(int32_t watcherKind);
    void ClearBindings();
};

// An object the arms-dispose manager holds, as the spawn ranges are bound to it.
struct StageSpawnCandidate {
    uint32_t id = 0;
    float position[4] = {};
};

class CStageRangeCheckMan {
public:
    using EnterOp = void (*)(const SStageRangeItem* item, int32_t watcherKind);
    using LeaveOp = void (*)(const SStageRangeItem* item, int32_t watcherKind, int32_t replaced);

    CStageRangeCheckMan();
    ~CStageRangeCheckMan();
    CStageRangeCheckMan(const CStageRangeCheckMan&) = delete;
    CStageRangeCheckMan& operator=(const CStageRangeCheckMan&) = delete;

    // Builds the ranges of one area's range files, highest precedence first, and appends them; the number of
    // the first range built, -1 when none.
    int32_t LoadRanges(CFileStageRange* const* files, uint32_t count, const void* source = nullptr);
    void UnloadRanges();
    // Takes out the ranges loaded for this source (an area's block that is released), with their bindings,
    // query results, mesh range items and spawn-list entries; a watcher bound to one of them leaves it.
    void UnloadRangesOf(const void* source);
    void InstallCallbacks();
    void Update();
    void Draw() {}

    void QueryAt(const float* p);
    int32_t GetQueryResult(uint32_t slot, const SStageRangeItem** out) const;
    const SStageRangeItem* FindEntryByKind(uint32_t slot) const;
    void ReleaseSlotCallbacks(uint32_t slot, int32_t argument, int32_t call);
    SStageRange* FindRangeById(int32_t id) const;
    SStageRange* GetRange(uint32_t index) const { return index < rangeCount ? ranges[index] : nullptr; }
    uint32_t GetRangeCount() const { return rangeCount; }
    void RefreshRangeFlags();
    SStageRangeWatcher* AddWatcher(Entity* entity, int32_t kind);
    void AddMeshRangeItem(const SStageRangeItem* item);
    const SStageRangeItem* GetMeshRangeItem(uint32_t n) const { return n < meshItemCount ? meshItems[n] : nullptr; }
    uint32_t GetMeshRangeItemCount() const { return meshItemCount; }

    // Spawn ranges: binds every candidate object standing in a spawn range to that range (kept by range id,
    // so an unloaded range leaves nothing behind); when a bound object is removed, its range's spawn actions
    // run once and the pair is forgotten.
    void BindSpawnRanges(const StageSpawnCandidate* objects, uint32_t count);
    int32_t OnSpawnObjectRemoved(uint32_t objectId);
    uint32_t GetSpawnRangeCount() const { return spawnCount; }
    uint32_t GetSpawnRecordCount() const { return spawnRecordCount; }

    SStageRangeWatcher& PlayerWatcher() { return first; }
    SStageRangeWatcher* CameraWatcher() const { return cameraWatcher; }
    CStageRangeCamIntrMan* CameraEntity() const { return cameraEntity; }

    SStageRange* ranges[kMaxStageRanges] = {};
    uint32_t rangeCount = 0;
    uint32_t activeGroupMask = 0;
    SStageRangeWatcher first;
    const SStageRangeItem* queryResults[kRangeSlotCount] = {};
    CStageRangeCamIntrMan* cameraEntity = nullptr;
    SStageRangeWatcher* cameraWatcher = nullptr;
    EnterOp enter[kRangeSlotCount] = {};
    LeaveOp leave[kRangeSlotCount] = {};
    const SStageRangeItem* meshItems[kMaxMeshRangeItems] = {};
    uint32_t meshItemCount = 0;
    int32_t watcherCounter = 0;
    int32_t playerFrameCounter = 0;
    // Held while a scripted camera owns the view so the camera areas do not switch under it; the camera
    // action clears it when its pre-battle camera ends.
    int32_t cameraSuppression = 0;
    SStageRange* spawnRanges[kMaxSpawnRanges] = {};
    uint32_t spawnCount = 0;

private:
    void StepWatcher(SStageRangeWatcher& w);
    void FreeRanges();
    struct SpawnRecord {
        int32_t rangeId;
        uint32_t objectId;
    };
    SpawnRecord spawnRecords[kMaxSpawnRecords] = {};
    uint32_t spawnRecordCount = 0;
};

// The stage's load test as the stage action asks it: created with the stage, reset at load and unload and
// updated every frame. What it tests besides the screen movie (which the stage asks itself) is not given,
// so it is ready unless told otherwise.
class StageLoadTest {
public:
    void Reset() { ++resets; }
    void Update() { ++updates; }
    bool IsReady() const { return ready; }
    bool ready = true;
    int32_t resets = 0, updates = 0;
};

// The slot-5 enter operation: plays the range's sound once each time its sound flag has been set.
void OnEnterSoundRange(const SStageRangeItem* item, int32_t watcherKind);

// v rotated by the inverse of the unit quaternion q (x, y, z, w): what a rotated box tests against.
void StageRangeRotateInverse(float* out, const float* q, const float* v);

// The stage action's range-check manager, or null (no stage action).
CStageRangeCheckMan* GetStageRangeCheckMan();
// The stage action's manager re-reads its ranges' enabled states (none without a stage).
void RefreshStageRangeFlags();

}  // namespace stage

#include "src/stage/stage_camera_watch.h"
