// CStageMesh: the mesh of a stage's scenery. A stage model (model kind 2) groups its objects in a node
// tree; each object has a draw distance, optional distance fading, local lights and a translucent draw
// group, and instances are placed by one of four orientation rules with two distance variants. Each frame
// the walk skips culled subtrees, fades objects by view depth, sorts the sections of the survivors into
// per-material bins and per-purpose lists, places the instances and hands the blended, fading and
// instanced objects to the stage's draw nodes.
#pragma once

#include <cstdint>

#include "src/mesh.h"
#include "src/stage/stage_draw_nodes.h"

class CStageMesh;

// Object flags.
constexpr uint16_t kStageObjReduced = 1u << 0;   // hidden in the reduced mode, and limited by its draw distance
constexpr uint16_t kStageObjOverride = 1u << 1;  // its world transform follows the stage's override
constexpr uint16_t kStageObjFadeNear = 1u << 3;
constexpr uint16_t kStageObjTwoSided = 1u << 5;
constexpr uint16_t kStageObjFadeFar = 1u << 7;
constexpr uint16_t kStageObjInstance = 1u << 13;
constexpr uint16_t kStageObjHidden = 1u << 14;
constexpr uint16_t kStageObjFar = 1u << 15;

// Mesh flags.
constexpr uint16_t kStageMeshOverride = 0x0002;
constexpr uint16_t kStageMeshOpaque = 0x0008;
constexpr uint16_t kStageMeshTranslucent = 0x0010;
constexpr uint16_t kStageMeshFading = 0x0020;
constexpr uint16_t kStageMeshTextureTable = 0x0040;
constexpr uint16_t kStageMeshInstances = 0x0080;
constexpr uint16_t kStageMeshHighOpaque = 0x0100;
constexpr uint16_t kStageMeshHighTranslucent = 0x0200;
constexpr uint16_t kStageMeshHighFading = 0x0400;
constexpr uint16_t kStageMeshHighListed = 0x0800;
constexpr uint16_t kStageMeshReduced = 0x1000;
constexpr uint16_t kStageMeshImmediate = 0x2000;
constexpr uint16_t kStageMeshWalkDue = 0x8000;

constexpr uint8_t kStageNone8 = 255;
constexpr uint16_t kStageNotInstance = 0xFFFF;
constexpr uint32_t kStageModelKind = 2;
constexpr uint32_t kStageAttributeBytes = 12;
constexpr uint32_t kStageMaxVariantGroups = 255;

// The stage update's switches and settings the walks read (written on the main thread before the walks).
inline float g_StageFrameStep = 1.0f / 60.0f;   // the action manager's frame time step
inline bool g_StageFadingOn = true;             // the global fading switch
inline bool g_StageImmediateFade = false;       // fades jump to their end this frame
inline bool g_StageFarSwitch = false;           // far objects are not marked far
inline bool g_StageFadesFrozen = false;         // the action manager's mode 19: no fade transition runs
inline bool g_StageDrawOn = true;               // stage drawing is on for this frame
inline int32_t g_StageGeometryQuality = 0;
inline bool g_StageHighDetail = false;
inline float g_StageLodScale = 1.0f;            // the stage level-of-detail distance scale
inline int32_t g_StageId = 0;

struct StageInstanceRecord;

// One per model object.
struct StageObjectRecord {
    float sphere[4];
    float half[3][4];                 // each half extent replicated
    int32_t object;                   // the model object drawn (an instance's variant of this frame)
    float drawDistance;               // negative; -10000 without a limit
    StageInstanceRecord* instance;    // instances (flag bit 13)
    uint32_t boundsValue;
    float depth;                      // view depth of the last walk (negative in front)
    float alpha;
    uint16_t lights[2];               // attribute bytes 10 and 8
    uint16_t flags;
    uint16_t index;                   // the object's index in the visibility bytes and depth array
    uint8_t lightCount;
    uint8_t drawGroup;
    uint8_t fadeState;
    uint8_t variantGroup;
    uint16_t instanceIndex;
};

struct StageVariantGroup {
    int32_t variant[2];     // model object indexes; -1 none
    float switchDistance;
    uint16_t members;
    uint8_t index;
};

struct StageInstanceRecord {
    float L[4][4];
    float W[4][4];
    int32_t object;               // without variants: the model object; -1 with variants
    StageVariantGroup* group;     // with variants
    uint8_t hasVariants;
};

struct StageBinEntry {
    StageObjectRecord* record;
    uint16_t section;
};

// A bounded list: front entries grow up from 0, back entries down from the capacity; a full list drops
// what is added.
template <typename T>
struct StageList {
    uint32_t count = 0;
    uint32_t back = 0;
    uint32_t capacity = 0;
    T* items = nullptr;

    void Reset() {
        count = 0;
        back = capacity;
    }
    bool AddFront(const T& v) {
        if (count >= back) return false;
        items[count++] = v;
        return true;
    }
    bool AddBack(const T& v) {
        if (back <= count) return false;
        items[--back] = v;
        return true;
    }
    uint32_t Size() const { return count + (capacity - back); }
    // Entry i in list order: the front entries, then the back ones.
    const T& At(uint32_t i) const { return i < count ? items[i] : items[back + (i - count)]; }
};

class CStageMesh : public CMesh {
public:
    explicit CStageMesh(int32_t modelHandle);
    ~CStageMesh() override;

    // True when the model was a stage model and its set-up was accepted.
    bool IsStage() const { return setUp; }
    // The per-frame walk (flag 0x8000 must be set for the node and instance walks to run).
    void Walk();
    void DrawFadingLists(StageObjectBody fading, StageObjectBody steady);
    void DrawCasterList(StageObjectBody body);

    uint32_t ObjectRecordCount() const { return objectCount; }
    StageObjectRecord* Record(uint32_t i) { return i < objectCount ? &records[i] : nullptr; }
    uint32_t InstanceCount() const { return instanceCount; }
    StageInstanceRecord* Instance(uint32_t i) { return i < instanceCount ? &instances[i] : nullptr; }
    uint32_t VariantGroupCount() const { return groupCount; }
    const StageVariantGroup* VariantGroup(uint32_t i) const { return i < groupCount ? &groups[i] : nullptr; }
    uint32_t DrawGroups() const { return drawGroups; }
    // Opaque bin of material m (far or near), translucent bin of group g and material m; null when absent.
    const StageList<StageBinEntry>* OpaqueBin(uint32_t m, bool far) const;
    const StageList<StageBinEntry>* TranslucentBin(uint32_t g, uint32_t m, bool far) const;
    // Instance bin of (variant, group), near or far; null when absent.
    const StageList<StageObjectRecord*>* InstanceBin(uint32_t variant, uint32_t group, bool far) const;
    // Empties every bin (the bin-reset job's work).
    void ResetBins();

    float V[4][4] = {};
    float M[4][4] = {};
    uint16_t meshFlags = 0;
    StageList<StageObjectRecord*> listA, listB, collected;
    StageList<StageObjectRecord*> instTranslucent, instCaster, instIndividual, instNearPlain;
    int32_t binResetTicket = 0;
    uint32_t* textureTable = nullptr;  // mesh flag 0x0040
    int32_t minusOne[4] = {-1, -1, -1, -1};

private:
    bool Setup();
    void Teardown();
    bool BuildRecords();
    bool BuildBins();
    bool BuildInstances();
    bool BuildInstanceMatrices(uint32_t node, uint32_t depth);
    void WalkNodes(uint32_t first, bool collect);
    void Fade(StageObjectRecord& r);
    void Bin(StageObjectRecord& r);
    void WalkInstances();
    void PlaceInstances(uint32_t kind, uint32_t node);
    int32_t ChooseVariant(const StageObjectRecord& r) const;
    void BinInstance(StageObjectRecord& r);
    int32_t ObjectOfNode(uint32_t node) const;
    const uint8_t* Attributes(uint32_t object) const;

    bool setUp = false;
    uint32_t objectCount = 0;
    uint32_t instanceCount = 0;
    uint32_t groupCount = 0;
    uint32_t drawGroups = 1;
    bool hasTranslucent = false;
    int32_t rootChildren[5] = {-1, -1, -1, -1, -1};
    bool instancesBuilt = false;
    StageObjectRecord* records = nullptr;
    StageInstanceRecord* instances = nullptr;
    StageVariantGroup* groups = nullptr;
    int32_t* nodeObject = nullptr;     // model object of each node, -1 none
    uint32_t* nodeStack = nullptr;     // the walk's explicit stack (one entry per node)
    StageList<StageBinEntry>* bins = nullptr;
    uint32_t binCount = 0;
    StageBinEntry* binPool = nullptr;
    StageList<StageObjectRecord*>* instanceBins = nullptr;  // near then far: 2 variants x groups each
    StageObjectRecord** instanceBinStorage = nullptr;
    StageObjectRecord** listStorage = nullptr;
};

// Sets the four fade thresholds from the stage id; returns stage id - 84 (0 on the city stage).
int32_t StageFadeThresholds(float thresholds[4]);

// Per-object draw bodies.
void StageObjDrawBlended(CStageMesh* mesh, StageObjectRecord* record);
void StageObjDrawBlendedVisible(CStageMesh* mesh, StageObjectRecord* record);
void StageObjDrawCaster(CStageMesh* mesh, StageObjectRecord* record);
void StageObjDrawCasterVisible(CStageMesh* mesh, StageObjectRecord* record);
void StageObjDrawShadow(CStageMesh* mesh, StageObjectRecord* record);
void StageObjDrawShadowVisible(CStageMesh* mesh, StageObjectRecord* record);
