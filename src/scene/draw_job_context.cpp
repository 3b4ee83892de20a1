// Handing the recording thread's pass state to a drawing job.
#include "src/scene/draw_job_context.h"

#include <cstring>

#include "engine/gs/draw_context.h"
#include "engine/gs/render_context.h"
#include "engine/model/material_state.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"

// What a drawing job changes in the slot of the thread that runs it: its current render context, its render
// state, and its rows of the shadow map's and the light manager's per-thread tables.
struct DrawJobContext::RunnerState {
    vqd::render_context* context = nullptr;
    uint32_t slot = 0;
    vqd::gs_render_state_block render;
    bool shadow = false;
    int32_t receive = 0, receiverVariant = 0, skinVariant = 0, pixelShader = 0;
    int32_t vertexShaders[2] = {};
    uint32_t screenShadowActive = 0;
    bool lights = false;
    int32_t lightSet = 0, boundDirSet = 0, overrideOn = 0, keyLightsOn = 0;
    uint8_t lightStateDepth = 0;
    SLightState lightStates[kLightStateEntries] = {};
    const SLightPointDesc* candidates[2] = {};
    SLightBinding lastBinding{};
    uint8_t lightKey[16] = {};
};

namespace {
namespace draw_job_context_detail {

DrawJobContext::RunnerState* KeepRunner() {
    vqd::render_context* current = vqd::gs_current_render_context();
    if (current == nullptr) return nullptr;  // a worker between jobs: nothing of its own to keep
    auto* r = new DrawJobContext::RunnerState();
    r->context = current;
    r->slot = vqd::gs_worker_slot();
    r->render = vqd::gs_render_state();
    if (CShadowMap* s = g_pShadowMap; s != nullptr && r->slot < kShadowMapSlots) {
        const uint32_t k = r->slot;
        r->shadow = true;
        r->receive = s->m_receive[k];
        r->receiverVariant = s->m_receiverVariant[k];
        r->skinVariant = s->m_skinVariant[k];
        r->pixelShader = s->m_pixelShader[k];
        std::memcpy(r->vertexShaders, s->m_vertexShaders[k], sizeof r->vertexShaders);
        r->screenShadowActive = s->m_screenShadowActive[k];
    }
    if (CActLightManager* l = GetLightManager(); l != nullptr && r->slot < kLightSlots) {
        const uint32_t k = r->slot;
        r->lights = true;
        r->lightSet = l->lightSet[k];
        r->boundDirSet = l->boundDirSet[k];
        r->overrideOn = l->overrideOn[k];
        r->keyLightsOn = l->keyLightsOn[k];
        r->lightStateDepth = l->lightStateDepth[k];
        std::memcpy(r->lightStates, l->lightStates[k], sizeof r->lightStates);
        std::memcpy(r->candidates, l->candidates[k], sizeof r->candidates);
        r->lastBinding = l->lastBinding[k];
        std::memcpy(r->lightKey, l->lightKey[k], sizeof r->lightKey);
    }
    return r;
}

void GiveBack(DrawJobContext::RunnerState* r) {
    if (r == nullptr) return;
    // The mesh draws the job logged stay in the runner's log.
    vqd::gs_render_state_block& now = vqd::gs_render_state();
    r->render.draw_count = now.draw_count;
    std::memcpy(r->render.draws, now.draws, sizeof r->render.draws);
    now = r->render;
    const uint32_t k = r->slot;
    if (CShadowMap* s = g_pShadowMap; s != nullptr && r->shadow) {
        s->m_receive[k] = r->receive;
        s->m_receiverVariant[k] = r->receiverVariant;
        s->m_skinVariant[k] = r->skinVariant;
        s->m_pixelShader[k] = r->pixelShader;
        std::memcpy(s->m_vertexShaders[k], r->vertexShaders, sizeof r->vertexShaders);
        s->m_screenShadowActive[k] = r->screenShadowActive;
    }
    if (CActLightManager* l = GetLightManager(); l != nullptr && r->lights) {
        l->lightSet[k] = r->lightSet;
        l->boundDirSet[k] = r->boundDirSet;
        l->overrideOn[k] = r->overrideOn;
        l->keyLightsOn[k] = r->keyLightsOn;
        l->lightStateDepth[k] = r->lightStateDepth;
        std::memcpy(l->lightStates[k], r->lightStates, sizeof r->lightStates);
        std::memcpy(l->candidates[k], r->candidates, sizeof r->candidates);
        l->lastBinding[k] = r->lastBinding;
        std::memcpy(l->lightKey[k], r->lightKey, sizeof r->lightKey);
    }
    vqd::gs_set_current_render_context(r->context);
    delete r;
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
