// Handing the recording thread's pass state to a drawing job.
#include "src/scene/draw_job_context.h"

#include "engine/gs/draw_context.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"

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
}
