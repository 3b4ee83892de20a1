/*
 * Turns the stage's scene-pass nodes into calls on the stage action or its data blocks, made at
 * once or recorded by a job worker. A node's Draw enters NodeDraw, which chooses the way; Run
 * captures the drawing thread's state and queues the call, and RunCaptured makes it under that
 * state. The shadow-receive value belongs to the calling thread, so the job and the shadow-off
 * list walkers each save it, change it and put it back.
 */
#include "src/stage/stage_draw_nodes.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/draw_context.h"
#include "engine/gs/render_context.h"
#include "engine/system/job.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh_stage.h"
#include "src/scene/draw_job_context.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_mesh_render.h"

namespace {
namespace stage_draw_nodes_impl {

constexpr uint32_t kShadowMirrorBit = 8;  // draw-parameter word 1

// What a job-drawn node carries to its worker: the pass state of the recording thread (worker draw
// context, shadow and light state) and the stage's own shadow-receive word.
struct JobCapture {
    DrawJobContext job;
    // Carried separately because the value is kept per thread: the worker would otherwise read its
    // own.
    int32_t receive;
    CActionBase* stage;
    stage_draw_job::Call call;
    uint32_t arg;
};

// Takes the capture by value, so Attach and Close work on a copy local to this call and not on the
// one stored in the job.
void RunCaptured(JobCapture c) {
    DrawJobContext::Attach(&c.job);
    const int32_t ownReceive = StageSetShadowReceive(c.receive);
    c.call(c.stage, c.arg);
    // Puts the worker's own value back before the context closes, so this node's setting does not
    // leak into later work on the thread.
    StageSetShadowReceive(ownReceive);
    DrawJobContext::Close(&c.job);
}

// One node of the stage action's table.
template <typename Node>
Node* MakeNode(CActionBase* stage, uint32_t mask, int32_t order, uint32_t useJob) {
    auto* n = new Node(stage, nullptr, mask, 1);
    n->useJob = useJob;
    n->m_sortKeyOpaque = order;
    return n;
}
// Layers 0 to 3 get orders 3 to 6, for example layer 2 gets 5. That places the decals after the
// opaque nodes (0 and 1) and before the translucent animation (7).
template <typename Node>
Node* MakeDecal(CActionBase* stage, uint32_t mask, uint32_t layer, uint32_t useJob) {
    auto* n = new Node(stage, nullptr, mask, 1);
    n->decalLayer = layer;
    n->useJob = useJob;
    n->m_sortKeyOpaque = int32_t(3 + layer);
    return n;
}

}  // namespace stage_draw_nodes_impl
}  // namespace

// Falls back to a direct call when no job system runs or no worker context can be opened. Once a
// context is open, the call has to go through RunCaptured, which also closes it.
void stage_draw_job::Run(Call call, CActionBase* stage, uint32_t arg) {
    using namespace stage_draw_nodes_impl;
    if (vqd::job_system_running() == 0) {
        call(stage, arg);
        return;
    }
    JobCapture c{};
    if (DrawJobContext::Open(&c.job)->drawContext == nullptr) {
        call(stage, arg);
        return;
    }
    // Read here, on the recording thread, before the work is handed over.
    c.receive = StageShadowReceive();
    c.stage = stage;
    c.call = call;
    c.arg = arg;
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&ticket);
    if (slot == nullptr) {
        // The context is opened and linked already: record into it on this thread.
        RunCaptured(c);
        return;
    }
    *slot = [c] { RunCaptured(c); };
    // Follows the assignment, so the slot already holds its function. The lambda owns a copy of
    // the capture, since the local one ends with this call.
    vqd::job_add_pending_wake();
}

void stage_draw_nodes_detail::NodeDraw(CDrawBase* node, uint32_t useJob, stage_draw_job::Call call, uint32_t arg) {
    CActionBase* owner = node->GetOwner();
    // A set flag on the owner suppresses the draw before either counter is touched.
    if (owner != nullptr && owner->TestFlag3() != 0) return;
    // Looked up by id because the owner can be another action: the flex draws belong to the stage
    // draw action, yet their calls take the stage action. The result may be null and is passed on
    // as it is.
    CActionBase* stage = GetActionById(kStageActionId);
    // A job needs both the node's own flag and the city district; in any other stage even the job
    // nodes draw inline.
    if (useJob == 0 || !IsHazuroStage()) {
        g_StageNodeDrawCounts.inlineCalls.fetch_add(1, std::memory_order_relaxed);
        call(stage, arg);
        return;
    }
    // Counts the choice, not the outcome: Run may still make the call on this thread.
    g_StageNodeDrawCounts.jobCalls.fetch_add(1, std::memory_order_relaxed);
    stage_draw_job::Run(call, stage, arg);
}

// Makes eight plain nodes, two decal nodes for each of four layers and four animation nodes, 20 in
// all. Each mask bit is a pass: 0x680 is passes 7, 9 and 10, 0x10 is pass 4 and 0x400 is pass 10.
// The heap category is pushed and popped around the whole table, so an early return in between
// would leave it pushed.
uint32_t CreateStageDrawNodes(CActionBase* stage) {
    using namespace stage_draw_nodes_impl;
    using R = CStageDataRender;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    uint32_t made = 0;
    MakeNode<CDrawStage<&StageClipSetup>>(stage, 0x2, 0, 0), ++made;
    MakeNode<CDrawStageData<&R::DrawLuminanceMap>>(stage, 0x10, 0, 1), ++made;
    MakeNode<CDrawStage<&StageDraw>>(stage, 0x680, 0, 1), ++made;
    MakeNode<CDrawStageData<&R::DrawGnd>>(stage, 0x680, 1, 1), ++made;
    MakeNode<CDrawStageData<&R::DrawFarOpaque>>(stage, 0x400, 1, 0), ++made;
    MakeNode<CDrawStageData<&R::DrawSkyOpaque>>(stage, 0x400, 1, 0), ++made;
    MakeNode<CDrawStageData<&R::DrawSkyTransl>>(stage, 0x400, 2, 0), ++made;
    MakeNode<CDrawStageData<&R::DrawFarTransl>>(stage, 0x400, 2, 0), ++made;
    for (uint32_t layer = 0; layer < 4; ++layer) {
        MakeDecal<CDrawStageDataDecal<&R::DrawDecalLuminanceMap>>(stage, 0x10, layer, 1), ++made;
        MakeDecal<CDrawStageDataDecal<&R::DrawDecal>>(stage, 0x680, layer, 1), ++made;
    }
    // Orders 0 and 7 put the opaque and translucent animation on either side of the decals.
    MakeNode<CDrawStageData<&R::DrawAnimationOpaque>>(stage, 0x680, 0, 0), ++made;
    MakeNode<CDrawStageData<&R::DrawAnimationTransl>>(stage, 0x680, 7, 0), ++made;
    MakeNode<CDrawStageData<&R::DrawAnimationOpaqueLuminanceMap>>(stage, 0x10, 0, 0), ++made;
    MakeNode<CDrawStageData<&R::DrawAnimationTranslLuminanceMap>>(stage, 0x10, 7, 0), ++made;
    vqd::heap_pop_category();
    return made;
}

// ---- mesh-list walkers

void ForEachCreatedMesh(IStageMeshLoader* const* list, int32_t count, void (*routine)(CStageMesh*)) {
    // A null list, a null loader and a mesh that is not created yet are all skipped, so the draws
    // can run while loading is still going on.
    if (list == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        if (list[i] == nullptr) continue;
        if (CStageMesh* mesh = list[i]->GetStageMesh()) routine(mesh);
    }
}

void ForEachCreatedMeshShadowOff(IStageMeshLoader* const* list, int32_t count, void (*routine)(CStageMesh*, uint32_t),
                                 uint32_t value) {
    // Returns before touching the switch, so an empty list does not mark the draw parameters
    // dirty.
    if (count == 0) return;
    const int32_t saved = StageSetShadowReceive(0);
    if (list != nullptr)
        for (int32_t i = 0; i < count; ++i)
            if (list[i] != nullptr)
                if (CStageMesh* mesh = list[i]->GetStageMesh()) routine(mesh, value);
    // Reached with a null list as well, so the caller's value is restored on every path that
    // changed it.
    StageSetShadowReceive(saved);
}

// Works like the walker above, but hands the routine the whole list instead of a fixed value.
void ForEachCreatedMeshShadowOffList(IStageMeshLoader* const* list, int32_t count,
                                     void (*routine)(CStageMesh*, IStageMeshLoader* const*)) {
    if (count == 0) return;
    const int32_t saved = StageSetShadowReceive(0);
    if (list != nullptr)
        for (int32_t i = 0; i < count; ++i)
            if (list[i] != nullptr)
                if (CStageMesh* mesh = list[i]->GetStageMesh()) routine(mesh, list);
    StageSetShadowReceive(saved);
}

// ---- shadow-receive switch

int32_t StageShadowReceive() {
    using namespace stage_draw_nodes_impl;
    // The slot is checked against the array size before it indexes the shadow map; a thread
    // outside that range uses the render state instead.
    const uint32_t slot = vqd::gs_worker_slot();
    if (g_pShadowMap != nullptr && slot < kShadowMapSlots) return g_pShadowMap->m_receive[slot];
    // Without the shadow map's value the render state's mirror bit is the thread's switch.
    const vqd::render_context* c = vqd::gs_current_render_context();
    return c != nullptr && (c->draw_params[1] & kShadowMirrorBit) != 0 ? 1 : 0;
}

int32_t StageSetShadowReceive(int32_t value) {
    using namespace stage_draw_nodes_impl;
    const uint32_t slot = vqd::gs_worker_slot();
    // Must be read before either store changes, as it is what the caller later passes back to
    // restore.
    const int32_t previous = StageShadowReceive();
    if (g_pShadowMap != nullptr && slot < kShadowMapSlots) g_pShadowMap->m_receive[slot] = value;
    if (vqd::render_context* c = vqd::gs_current_render_context()) {
        // The bit keeps only zero or non-zero. Without a shadow map, a value of 2 sets the bit and
        // is read back as 1.
        if (value != 0) c->draw_params[1] |= kShadowMirrorBit;
        else c->draw_params[1] &= ~kShadowMirrorBit;
        c->dirty |= uint64_t{1} << vqd::kDirtyDrawParams;
    }
    return previous;
}
