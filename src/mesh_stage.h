// CStageMesh: the mesh of a stage's scenery. A stage model (model kind 2) groups its objects in a node
// tree; each object has a draw distance, optional distance fading, local lights and a translucent draw
// group, and instances are placed by one of four orientation rules with two distance variants. Each frame
// the walk skips culled subtrees, fades objects by view depth, sorts the sections of the survivors into
// per-material bins and per-purpose lists, places the instances and hands the blended, fading and
// instanced objects to the stage's draw nodes.
#pragma once

#include <cstdint>
#include <vector>

#include "src/mesh.h"
#include "src/stage/stage_draw_nodes.h"

class CStageMesh;
namespace vqd {
struct cgs_model_volume;
}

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
constexpr uint16_t kStageMeshRenderTexturesSet = 0x4000;  // the render-texture slots have been found
constexpr uint16_t kStageMeshWalkDue = 0x8000;

constexpr uint8_t kStageNone8 = 255;
constexpr uint16_t kStageNotInstance = 0xFFFF;
constexpr uint32_t kStageModelKind = 2;
constexpr uint32_t kStageAttributeBytes = 12;
constexpr uint32_t kStageMaxVariantGroups = 255;

// The stage update's switches and settings the walks read. The stage's clip set-up writes them from their
// owners on the thread that runs the walks, before it starts them (CActionStage::PublishWalkSettings), and
// clears the immediate fade after them; the stage's Load and Unload write the stage id.
inline float g_StageFrameStep = 1.0f / 60.0f;   // the action manager's frame time step
inline bool g_StageFadingOn = true;             // the global fading switch
inline bool g_StageImmediateFade = false;       // fades jump to their end this frame (a camera cut)
inline bool g_StageFarSwitch = false;           // far objects are not marked far (a far-shadow element)
inline bool g_StageFadesFrozen = false;         // the action manager's mode 19: no fade transition runs
inline bool g_StageDrawOn = true;               // stage drawing is on for this frame
inline int32_t g_StageGeometryQuality = 0;      // the applied geometry-quality setting (0-3)
inline bool g_StageHighDetail = false;          // the cut-scene's full-detail switch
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

// A bounded list of 16 bytes: front entries grow up from 0, back entries down from the capacity; a full list
// drops what is added. Emptying it (count 0, back = capacity) is the draw-slot reset of the scene's small
// jobs, which empties the bins of a stage mesh beside its culling job.
constexpr uint32_t kStageListCapacityLimit = 0xFFFF;
template <typename T>
struct StageList {
    uint16_t count = 0;
    uint16_t back = 0;
    uint16_t capacity = 0;
    uint16_t unused = 0;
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
    uint32_t Size() const { return uint32_t(count) + (uint32_t(capacity) - back); }
    // Entry i in list order: the front entries, then the back ones.
    const T& At(uint32_t i) const { return i < count ? items[i] : items[back + (i - count)]; }
};

// ---- the prepared draw data that the pass routines walk (stage_mesh_render_passes.cpp)

// Item and instance flags.
constexpr uint16_t kStageDrawLightType0 = 0x0002;  // drawn with lighting type 0
constexpr uint16_t kStageDrawTwoSided = 0x0020;    // drawn without face culling
constexpr uint32_t kStageMaterialGroups = 7;       // 0 opaque, 1 kind A, 2 kind C, 3 kind B, 4-6 glare
constexpr uint32_t kStageTranslLayers = 4;
constexpr uint32_t kStageMaxNodeSections = 1024;  // sections of one node the draws look at

// Where an item or instance is and which stage point lights (up to two) are nearest to it.
struct StageDrawRecord {
    float position[4] = {};
    uint16_t flags = 0;
    uint16_t lightCount = 0;
    uint16_t lights[2] = {};
};

// One section to draw with its record.
struct StageDrawItem {
    StageDrawRecord record;
    uint32_t section = 0;  // the model's section index
};

// One entry per material: the first staticCount items draw with the point lights unbound, the items of
// [start, end) each with their own point lights.
struct StageDrawEntry {
    uint32_t staticCount = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    std::vector<StageDrawItem> items;
};
struct StageDrawTable {
    std::vector<StageDrawEntry> entries;  // indexed by material
};

// One group of the material index table: a run of material indices and the run that follows it.
struct StageMaterialRuns {
    std::vector<uint16_t> a, b;
};

// A separately placed copy of one mesh node (the model object it shows).
struct StageNodeInstance {
    StageDrawRecord record;  // position, nearest lights, flags (0x2 lighting type 0, 0x20 two-sided)
    uint32_t node = 0;
    float world[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float depth = 0.0f;
    float fade = 1.0f;  // 0 gone .. 1 fully shown
};

// A list of node instances: the first staticCount, then [start, end).
struct StageNodeInstanceList {
    uint32_t staticCount = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    std::vector<StageNodeInstance> items;
};

// Instances that all show the same node: the first staticCount drawn without point lights, [start, end)
// each with its own.
struct StageInstanceGroup {
    uint32_t node = 0;
    uint32_t staticCount = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    std::vector<StageNodeInstance> instances;
};

struct StageTranslLayer {
    StageDrawTable a, b;
};

struct StageMeshDrawData {
    StageMaterialRuns groups[kStageMaterialGroups];
    StageDrawTable tableA, tableB;                 // present with stage-mesh flag 0x8
    std::vector<StageTranslLayer> layers;          // stage-mesh flag 0x10; at most four are drawn
    std::vector<StageInstanceGroup> groupsA, groupsB;  // stage-mesh flag 0x80 (and 0x800 for glare)
    StageNodeInstanceList mainList;                // opaque and glare node instances
    StageNodeInstanceList extraList;               // instances with translucent parts
    // (The depth-sorted passes of stage-mesh flag 0x20 take the walk's fading objects, listA, and its
    // casters, listB.)
    StageNodeInstanceList luminanceList;           // the luminance-map pass's own lists
    StageNodeInstanceList extraLuminanceList;
    // The build made the group tables and lists of a mesh that places instances; the walk fills them.
    bool placesInstances = false;
    bool HasInstanceGroups() const { return placesInstances || !groupsA.empty() || !groupsB.empty(); }
};

class CStageMesh : public CMesh {
public:
    explicit CStageMesh(int32_t modelHandle);
    ~CStageMesh() override;

    // True when the model was a stage model and its set-up was accepted.
    bool IsStage() const { return setUp; }
    // The per-frame walk (flag 0x8000 must be set for the node and instance walks to run).
    void Walk();
    // The instance walk's collection from node `first`: the node walk without the draw-distance test; every
    // leaf with an object lands in the collected list with its view depth and far bit.
    void CollectInstances(uint32_t first);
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
    // The stage renderer's preparation of this frame's walk: the camera's view (null keeps V) and the
    // world matrix (null keeps M) are kept, and the bin-reset job and the object culling against the view
    // through M are submitted; the walk waits for both. Without the job system the bins are emptied at once.
    void PrepareWalk(const float (*view)[4], const float (*world)[4]);
    void SubmitBinReset();
    void WaitBinReset();

    // ---- the pass routines (one per scene pass family; defined with the stage renderer)
    // The mesh flags: the union of the material pass bits plus the class bits.
    uint32_t StageMeshWord() const;
    void DrawOpaque();
    void DrawTransl();
    void DrawTranslLayer(uint32_t layer);
    // DrawTransl whose table-A kind-B and kind-C materials also set their texel sizes (the water pass).
    void DrawTranslWithTexelSize();
    void DrawMain();
    void DrawInstanceOpaque(const StageNodeInstance& instance);
    void DrawInstanceOpaqueNoSort(const StageNodeInstance& instance);
    void DrawLuminanceMap();
    // Translucent layer n into the luminance map: the layer's first table, its kind-A plain materials (0x02)
    // item by item without material, then those with luminance (0x20) with their materials; no lights.
    void DrawLayerLuminance(uint32_t layer);
    void DrawOpaqueGlare();
    void DrawTranslGlare();
    void DrawInstanceLuminance(const StageNodeInstance& instance);
    void DrawInstanceLuminanceNoSort(const StageNodeInstance& instance);
    void DrawInstanceOpaqueGlare(const StageNodeInstance& instance);
    void DrawInstanceTranslGlare(const StageNodeInstance& instance);
    // Prepares the draw data from the model once the mesh is made: the material index table from the
    // material bits; per material its sections as items (far objects in table B, translucent parts of
    // grouped objects in the layer of their draw group, the rest in table A), two-sided and lit as their
    // object says. Instanced objects are left to their instances: for a mesh that places them, one instance
    // group per variant of every variant group in tables A (near) and B (far), and the node-instance lists,
    // which each walk fills with the instances it placed.
    void PrepareDrawTables();

    StageMeshDrawData draw;
    uint32_t classBits = 0;  // 0x10000 / 0x20000 of the mesh flags

    // ---- render-texture slots (screens, mirrors), only for a mesh with flag 0x0040
    // Once the mesh is built (StageMeshFileNotify) it makes its per-texture table a copy of its model's
    // table, has the model draw from the copy, and finds its four slots in it by the slot textures' name
    // keys; a texture given to a slot before then goes into the copy at the slot's place.
    void SetupRenderTextures(const uint8_t (*slotKeys)[32]);
    // Puts a texture into slot 0-3 (a slot the model does not have is ignored); before the set-up the slot
    // keeps it for the set-up.
    void SetRenderTexture(uint32_t slot, uint32_t texture);
    // Gives every texture back the one the mesh was built with (before the set-up: empties the slots).
    void RestoreRenderTextures();
    // The texture-table index of a slot, -1 when the model has none or the slots are not set up.
    int32_t RenderTextureIndex(uint32_t slot) const {
        return slot < 4 && (meshFlags & kStageMeshRenderTexturesSet) != 0 ? minusOne[slot] : -1;
    }
    uint32_t* modelTextures = nullptr;  // the model's own table while it draws from textureTable

    float V[4][4] = {};
    float M[4][4] = {};
    uint16_t meshFlags = 0;
    StageList<StageObjectRecord*> listA, listB, collected;
    StageList<StageObjectRecord*> instTranslucent, instCaster, instIndividual, instNearPlain;
    int32_t binResetTicket = 0;
    // Mesh flag 0x0040: the per-texture table, and the four render-texture slots (a held texture before the
    // set-up, the table index after; -1 for none).
    uint32_t* textureTable = nullptr;
    int32_t minusOne[4] = {-1, -1, -1, -1};

private:
    bool Setup();
    void Teardown();
    bool BuildRecords();
    bool BuildBins();
    bool BuildInstances();
    bool BuildInstanceMatrices(uint32_t node, uint32_t depth);
    // The node walk from node `first` over its siblings and their subtrees: culled, hidden, reduced and
    // (for WalkNodes) too distant objects skip their subtree; leaves are faded and binned.
    void WalkNodes(uint32_t first);
    bool PassNode(StageObjectRecord& r, bool distanceTest);
    template <typename Leaf>
    void VisitNodes(uint32_t first, bool distanceTest, Leaf&& leaf);
    void Fade(StageObjectRecord& r);
    void Bin(StageObjectRecord& r);
    void WalkInstances();
    void PlaceInstances(uint32_t kind, uint32_t node);
    int32_t ChooseVariant(const StageObjectRecord& r) const;
    void BinInstance(StageObjectRecord& r);
    // Empties the instance groups and node-instance lists, and fills them from this walk's instance bins
    // and lists (world matrix, fade, depth and lights of each placed instance).
    void ClearInstanceDraws();
    void FillInstanceDraws();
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

// One object record from the model object's bounds and its attribute bytes (index: the object's own index;
// mesh flag 0x0002 gives every object flag bit 1).
void StageObjectRecordInit(StageObjectRecord& record, const vqd::cgs_model_volume& volume, const uint8_t* attributes,
                           uint32_t index, uint16_t meshFlags);

// Sets the four fade thresholds from the stage id; returns stage id - 84 (0 on the city stage).
int32_t StageFadeThresholds(float thresholds[4]);

// The stage mesh file's hook once its mesh is built (null: nothing): makes the name keys of the four
// render-texture slots ("rendertex00" to "rendertex03") and sets the slots up with them.
void StageMeshFileNotify(CStageMesh* mesh);

// Per-object draw bodies.
void StageObjDrawBlended(CStageMesh* mesh, StageObjectRecord* record);
void StageObjDrawBlendedVisible(CStageMesh* mesh, StageObjectRecord* record);
void StageObjDrawCaster(CStageMesh* mesh, StageObjectRecord* record);
void StageObjDrawCasterVisible(CStageMesh* mesh, StageObjectRecord* record);
void StageObjDrawShadow(CStageMesh* mesh, StageObjectRecord* record);
void StageObjDrawShadowVisible(CStageMesh* mesh, StageObjectRecord* record);
