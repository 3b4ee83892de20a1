// Handing the recording thread's pass state to a drawing job.
#include "src/scene/draw_job_context.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

#include "engine/gs/draw_context.h"
#include "engine/gs/render_context.h"
#include "engine/model/material_state.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"

// What a drawing job changes in the slot of the thread that runs it: its current render context, its render
// state (all but the mesh draws it logs, which stay with the thread that ran them), and its rows of the
// shadow map's and the light manager's per-thread tables.
struct DrawJobContext::RunnerState {
    vqd::render_context* context = nullptr;
    uint32_t slot = 0;
    bool shadow = false, lights = false;
    bool onHeap = false;
    alignas(vqd::gs_render_state_block) unsigned char render[offsetof(vqd::gs_render_state_block, draw_count)];
    CShadowMap::SlotRows shadowRows;
    CActLightManager::SlotRows lightRows;
};

namespace {
namespace draw_job_context_detail {

static_assert(std::is_standard_layout_v<vqd::gs_render_state_block> &&
                  std::is_trivially_copyable_v<vqd::gs_render_state_block>,
              "the render state is kept as the bytes before its draws log");
constexpr size_t kRenderKept = offsetof(vqd::gs_render_state_block, draw_count);

// Jobs nest (a job that waits runs others), each level keeping its runner's state in its own row of the
// thread's table, made once on the thread's first job taken up while recording. Nesting deeper than the
// table is rare: those levels keep their state on the heap.
constexpr uint32_t kRunnerDepth = 4;
struct RunnerStack {
    std::unique_ptr<DrawJobContext::RunnerState[]> rows;
    uint32_t depth = 0;
};
thread_local RunnerStack t_runners;

DrawJobContext::RunnerState* KeepRunner() {
    vqd::render_context* current = vqd::gs_current_render_context();
    if (current == nullptr) return nullptr;  // a worker between jobs: nothing of its own to keep
    RunnerStack& stack = t_runners;
    DrawJobContext::RunnerState* r;
    if (stack.depth < kRunnerDepth) {
        if (!stack.rows) stack.rows = std::make_unique<DrawJobContext::RunnerState[]>(kRunnerDepth);
        r = &stack.rows[stack.depth];
        r->onHeap = false;
    } else {
        r = new DrawJobContext::RunnerState();
        r->onHeap = true;
    }
    ++stack.depth;
    r->context = current;
    r->slot = vqd::gs_worker_slot();
    std::memcpy(r->render, &vqd::gs_render_state(), kRenderKept);
    r->shadow = g_pShadowMap != nullptr && r->slot < kShadowMapSlots;
    if (r->shadow) g_pShadowMap->SaveSlotRows(r->slot, &r->shadowRows);
    CActLightManager* l = GetLightManager();
    r->lights = l != nullptr && r->slot < kLightSlots;
    if (r->lights) l->SaveSlotRows(r->slot, &r->lightRows);
    return r;
}

void GiveBack(DrawJobContext::RunnerState* r) {
    if (r == nullptr) return;
    std::memcpy(static_cast<void*>(&vqd::gs_render_state()), r->render, kRenderKept);
    if (CShadowMap* s = g_pShadowMap; s != nullptr && r->shadow) s->RestoreSlotRows(r->slot, r->shadowRows);
    if (CActLightManager* l = GetLightManager(); l != nullptr && r->lights) l->RestoreSlotRows(r->slot, r->lightRows);
    vqd::gs_set_current_render_context(r->context);
    --t_runners.depth;
    if (r->onHeap) delete r;
}

}  // namespace draw_job_context_detail
}  // namespace

DrawJobContext* DrawJobContext::Open(DrawJobContext* record) {
    if (record == nullptr) return nullptr;
    record->drawContext = vqd::gs_begin_draw_context(0);
    record->pass = SceneCameras.currentPass;
    record->shadowState = CShadowMap::SaveJobState();
    record->hasLightState = 0;
    if (CActLightManager* lights = GetLightManager()) {
        lights->SaveLightState(&record->lightState);
        record->hasLightState = 1;
    }
    return record;
}

void DrawJobContext::Attach(DrawJobContext* record) {
    if (record == nullptr) return;
    record->runner = draw_job_context_detail::KeepRunner();
    if (record->drawContext != nullptr) vqd::gs_attach_draw_context(record->drawContext);
    CShadowMap::AttachJobState(record->shadowState);
    if (CActLightManager* lights = GetLightManager(); lights != nullptr && record->hasLightState != 0)
        lights->RestoreLightState(&record->lightState);
}

void DrawJobContext::Close(DrawJobContext* record) {
    if (record == nullptr) return;
    if (CActLightManager* lights = GetLightManager(); lights != nullptr && record->hasLightState != 0)
        lights->ApplySavedLightStateMode(&record->lightState);
    CShadowMap::CloseJobState();
    if (record->drawContext != nullptr) vqd::gs_detach_draw_context(record->drawContext);
    record->drawContext = nullptr;
    draw_job_context_detail::GiveBack(record->runner);
    record->runner = nullptr;
}
