// The stage's draw nodes: small CDrawBase classes that bind one scene-pass registration to one draw
// operation of the stage action or of every stage-data block. In the city district the heavy opaque nodes
// hand their walk to a job worker that records into a worker draw context, played back at the node's place
// in the pass. Beside them: the mesh-list walkers of the block draws, the shadow-receive switch, and the
// seam through which meshes hand deferred parts to the stage draw action and the deferred mesh action.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "src/scene/draw_node.h"

namespace vqd {
struct cgs_model_mesh;
}

class CMesh;
class CStageMesh;
class CStageDataRender;
struct StageObjectRecord;

// ---- the deferred-draw seam used by the meshes (src/mesh*, a library below the stage)

using StageObjectBody = void (*)(CStageMesh* mesh, StageObjectRecord* record);

// One submission of a stage object to a depth-sorted pass, as the stage meshes make it.
struct StageDrawNode {
    uint32_t passMask;
    CStageMesh* owner;
    StageObjectRecord* record;
    StageObjectBody body;
    float depth;
    float world[4][4];
};

constexpr uint32_t kStageDrawNodes = 1024;

// The frame's log of submissions (the first 1,024), kept for inspection; the stage draw action zeroes it
// with its sort objects each frame. While a stage draw action exists each submission also becomes one of
// its sort objects (the hook below).
inline std::atomic<uint32_t> g_StageDrawNodeCount{0};
inline StageDrawNode g_StageDrawNodes[kStageDrawNodes];
inline bool g_StageDrawEnabled = true;

// Installed by the stage draw action while it lives: AddSortObject for a mesh object at its world matrix
// (the walks run on task threads, which have no render context whose world the object could take).
inline void (*g_StageSortObjectHook)(uint32_t passMask, CStageMesh* owner, StageObjectRecord* record,
                                     StageObjectBody body, float depth, const float (*world)[4]) = nullptr;

// Submits a stage object for the sorted pass of passMask; false when it was dropped (drawing off or the
// frame's 1,024 used).
inline bool StageDrawNodeAdd(uint32_t passMask, CStageMesh* owner, StageObjectRecord* record, StageObjectBody body,
                             float depth, const float (*world)[4]) {
    if (!g_StageDrawEnabled) return false;
    if (auto hook = g_StageSortObjectHook) hook(passMask, owner, record, body, depth, world);
    const uint32_t i = g_StageDrawNodeCount.fetch_add(1, std::memory_order_relaxed);
    if (i >= kStageDrawNodes) return false;
    StageDrawNode& n = g_StageDrawNodes[i];
    n.passMask = passMask;
    n.owner = owner;
    n.record = record;
    n.body = body;
    n.depth = depth;
    std::memcpy(n.world, world, sizeof n.world);
    return true;
}
inline uint32_t StageDrawNodesAdded() {
    const uint32_t n = g_StageDrawNodeCount.load(std::memory_order_relaxed);
    return n < kStageDrawNodes ? n : kStageDrawNodes;
}
inline void StageDrawNodesReset() { g_StageDrawNodeCount.store(0, std::memory_order_relaxed); }

// A mesh below full colour alpha, or its translucent groups, handed to the deferred mesh draw action
// (action id 151): at a given view depth, or at the depth of its bounds. The hook is installed by that
// action while it lives. The meshes queued since the last sorted pass ended are also logged (the first
// 256) for inspection; the action's end node starts the log again.
constexpr uint32_t kStageSortMeshes = 256;
// A mesh whose sections are not all drawn (a model that shows one part of a set, or whose sections take
// node matrices of their own) hands a filter with its context: asked for each section just before it is
// drawn, it readies what the section needs and answers false for a section that is not drawn. The context
// must live until the sorted passes of the frame are drawn.
struct StageSortFilter {
    bool (*draws)(const void* context, CMesh* mesh, const vqd::cgs_model_mesh* section) = nullptr;
    const void* context = nullptr;
};
inline bool (*g_DeferredMeshHook)(CMesh* mesh, bool atBounds, float depth, StageSortFilter filter) = nullptr;
inline std::atomic<uint32_t> g_StageSortCount{0};
inline CMesh* g_StageSortMeshes[kStageSortMeshes];
inline bool StageSortQueueMeshAt(CMesh* mesh, bool atBounds, float depth, StageSortFilter filter = {}) {
    if (auto hook = g_DeferredMeshHook) hook(mesh, atBounds, depth, filter);
    const uint32_t i = g_StageSortCount.fetch_add(1, std::memory_order_relaxed);
    if (i >= kStageSortMeshes) return false;
    g_StageSortMeshes[i] = mesh;
    return true;
}
inline bool StageSortQueueMeshAtDepth(CMesh* mesh, const float* /*matrix*/, float depth) {
    return StageSortQueueMeshAt(mesh, false, depth);
}
inline bool StageSortQueueMesh(CMesh* mesh, const float* /*matrix*/) { return StageSortQueueMeshAt(mesh, true, 0.0f); }
inline bool StageSortQueueMeshFiltered(CMesh* mesh, StageSortFilter filter) {
    return StageSortQueueMeshAt(mesh, true, 0.0f, filter);
}

// ---- the stage's shadow casters, as the shadow map takes them

// The stage's two null-terminated lists of shadow mesh groups (0: the groups drawn into the shadow-map
// layers, 1: those whose stencil volumes darken the screen shadow); installed by the stage action while it
// lives (null: no lists).
inline void* const* (*g_StageShadowGroupList)(int32_t which) = nullptr;
// How far in front of the camera (a view depth, negative) the groups keep their casters while they prepare
// themselves; the shadow map sets it around the preparation. The lowest float: no limit.
inline float g_StageCasterDepthLimit = -3.4028235e38f;

// What the shadow map asks of one group: preparation for the layers or for the volumes, the update before
// drawing, its meshes (count, bounds as centre with radius in w and half extents, draw flag), the per-mesh
// draw with a flag and the plain rigid draw. The stage action installs the mesh side's operations
// (MeshInstallStageShadowGroupOps); a null operation does nothing and a null count means no meshes.
struct StageShadowGroupOps {
    void (*prepareLayers)(void* group);
    void (*prepareVolumes)(void* group);
    void (*update)(void* group);
    uint32_t (*meshCount)(void* group);
    void (*meshBounds)(void* group, uint32_t mesh, float* centre, float* half);
    uint32_t (*meshDrawFlag)(void* group, uint32_t mesh);
    void (*drawMesh)(void* group, uint32_t mesh, uint32_t flag);
    void (*drawRigid)(void* group, uint32_t mesh);
};
inline StageShadowGroupOps g_StageShadowGroupOps = {};

// ---- what the nodes need of the stage action

constexpr int32_t kStageActionId = 7;
constexpr int32_t kStageDrawActionId = 8;

// The walk over every stage-data block of every area (CActionStage::ForEachStageData and
// CActionStage::ForEachStageDataDecal: the decal form passes the layer as arg). Installed by the stage
// action; null (no stage action) walks nothing.
using StageBlockVisit = void (*)(CStageDataRender* block, uint32_t arg);
inline void (*g_StageForEachBlock)(StageBlockVisit visit, uint32_t arg) = nullptr;
inline void StageForEachBlock(StageBlockVisit visit, uint32_t arg) {
    if (auto walk = g_StageForEachBlock) walk(visit, arg);
}

// The stage action's own draw operations that nodes bind (ClipSetup, Draw, DrawReflection, DrawWater,
// DrawWaterLuminanceMap). The stage action installs its members here; an operation not installed (no
// stage action) draws nothing.
enum StageActionDrawOp : uint32_t {
    kStageOpClipSetup,
    kStageOpDraw,
    kStageOpDrawReflection,
    kStageOpDrawWater,
    kStageOpDrawWaterLuminanceMap,
    kStageOpCount
};
inline void (*g_StageActionDraws[kStageOpCount])(CActionBase* stage) = {};
template <StageActionDrawOp Op>
void StageActionDraw(CActionBase* stage) {
    if (auto f = g_StageActionDraws[Op]) f(stage);
}
inline void StageClipSetup(CActionBase* s) { StageActionDraw<kStageOpClipSetup>(s); }
inline void StageDraw(CActionBase* s) { StageActionDraw<kStageOpDraw>(s); }
inline void StageDrawReflection(CActionBase* s) { StageActionDraw<kStageOpDrawReflection>(s); }
inline void StageDrawWater(CActionBase* s) { StageActionDraw<kStageOpDrawWater>(s); }
inline void StageDrawWaterLuminanceMap(CActionBase* s) { StageActionDraw<kStageOpDrawWaterLuminanceMap>(s); }

// True when the stage action exists and its stage is the city district (stage id 0).
bool IsHazuroStage();

// ---- the nodes

// The job form of a node: a worker records the call into a draw context opened here, at the node's place
// in the pass; without a context, job slot or running job system the call is made at once.
namespace stage_draw_job {
using Call = void (*)(CActionBase* stage, uint32_t arg);
void Run(Call call, CActionBase* stage, uint32_t arg);
}  // namespace stage_draw_job

// Counts of how node calls were made (for the frame's diagnostics and tests).
struct StageNodeDrawCounts {
    std::atomic<uint32_t> inlineCalls{0};
    std::atomic<uint32_t> jobCalls{0};
};
inline StageNodeDrawCounts g_StageNodeDrawCounts;

namespace stage_draw_nodes_detail {
template <auto Fn>
void CallStage(CActionBase* stage, uint32_t) { Fn(stage); }
// The per-block visits the walks run (one per bound member).
template <auto Member>
void VisitBlock(CStageDataRender* b, uint32_t) { (b->*Member)(); }
template <auto Member>
void VisitBlockDecal(CStageDataRender* b, uint32_t layer) { (b->*Member)(layer); }
template <auto Member>
void CallBlocks(CActionBase*, uint32_t) { StageForEachBlock(&VisitBlock<Member>, 0); }
template <auto Member>
void CallBlocksDecal(CActionBase*, uint32_t layer) { StageForEachBlock(&VisitBlockDecal<Member>, layer); }
// Steps 1-4 of every node's draw: hidden owner, the stage action, inline or job.
void NodeDraw(CDrawBase* node, uint32_t useJob, stage_draw_job::Call call, uint32_t arg);
}  // namespace stage_draw_nodes_detail

// A node bound to a draw operation of the stage action.
template <auto Fn>
class CDrawStage : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override { stage_draw_nodes_detail::NodeDraw(this, useJob, &stage_draw_nodes_detail::CallStage<Fn>, 0); }
    uint32_t useJob = 0;
};

// A node bound to a draw operation of every stage-data block.
template <auto Member>
class CDrawStageData : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
    void Draw() override {
        stage_draw_nodes_detail::NodeDraw(this, useJob, &stage_draw_nodes_detail::CallBlocks<Member>, 0);
    }
    uint32_t useJob = 0;
};

class CDrawStageDecalBase : public CDrawBase {
public:
    using CDrawBase::CDrawBase;
};

// A node bound to a layered (decal) draw operation of every stage-data block.
template <auto Member>
class CDrawStageDataDecal : public CDrawStageDecalBase {
public:
    using CDrawStageDecalBase::CDrawStageDecalBase;
    void Draw() override {
        stage_draw_nodes_detail::NodeDraw(this, useJob, &stage_draw_nodes_detail::CallBlocksDecal<Member>, decalLayer);
    }
    uint32_t decalLayer = 0;
    uint32_t useJob = 0;
};

// The stage action's twenty nodes (its CreateDrawNode): created under heap category INSTANCE, registered,
// owned through the stage's node list. Returns the number created.
constexpr uint32_t kStageDrawNodeCount = 20;
uint32_t CreateStageDrawNodes(CActionBase* stage);

// ---- mesh-list walkers of the block draws

// A mesh list: loaders whose created mesh is null until creation has finished.
class IStageMeshLoader {
public:
    virtual ~IStageMeshLoader() = default;
    virtual CStageMesh* GetStageMesh() const = 0;
};

void ForEachCreatedMesh(IStageMeshLoader* const* list, int32_t count, void (*routine)(CStageMesh* mesh));
void ForEachCreatedMeshShadowOff(IStageMeshLoader* const* list, int32_t count,
                                 void (*routine)(CStageMesh* mesh, uint32_t value), uint32_t value);
void ForEachCreatedMeshShadowOffList(IStageMeshLoader* const* list, int32_t count,
                                     void (*routine)(CStageMesh* mesh, IStageMeshLoader* const* list));

// The calling drawing thread's shadow-receive value (one per drawing slot in the shadow map, mirrored by
// bit value 8 of the render state's draw parameters). Set returns the previous value.
int32_t StageShadowReceive();
int32_t StageSetShadowReceive(int32_t value);
