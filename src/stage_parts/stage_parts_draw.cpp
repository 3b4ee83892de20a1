#include "src/stage_parts/stage_parts_draw.h"

#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/shadow_map.h"

namespace {
namespace stage_parts_draw_state {

struct ThreadState {
    StagePartsDrawTrace trace = nullptr;
    void* user = nullptr;
};

ThreadState& State() {
    thread_local ThreadState state;
    return state;
}

}  // namespace stage_parts_draw_state
}  // namespace

void SetStagePartsDrawTrace(StagePartsDrawTrace trace, void* user) {
    stage_parts_draw_state::State().trace = trace;
    stage_parts_draw_state::State().user = user;
}

void StagePartsTraceEvent(const char* event, int32_t value) {
    stage_parts_draw_state::ThreadState& s = stage_parts_draw_state::State();
    if (s.trace != nullptr) s.trace(s.user, event, value);
}

void StagePartsSetWorldMatrix(const float matrix[4][4]) {
    vqd::gs_set_world_matrix(&matrix[0][0]);
    StagePartsTraceEvent("world", 0);
}

void StagePartsSetBlendMode(int32_t mode) {
    vqd::gs_set_blend_mode(mode);
    StagePartsTraceEvent("blend", mode);
}

void StagePartsSetColorWriteMode(int32_t mode) {
    // The mode field of the thread's render state (the low nibble of its depth-stencil control byte).
    vqd::gs_mesh_set_depth(mode);
    StagePartsTraceEvent("colorwrite", mode);
}

// The pair lives in the drawing thread's render context, shared with the stage mesh's draws, so a part's
// draw is compared with whatever the last draw of any kind left there.
void StagePartsSetShadowValues(int32_t a, int32_t b) {
    int32_t ca = 0, cb = 0;
    StagePartsGetShadowValues(&ca, &cb);
    if (ca == a && cb == b) return;
    vqd::gs_mesh_shadow_state(uint8_t(a), uint8_t(b));
    CShadowMap::ApplyState();
    StagePartsTraceEvent("shadow", a * 2 + b);
}

void StagePartsGetShadowValues(int32_t* a, int32_t* b) {
    const vqd::gs_render_state_block& s = vqd::gs_render_state();
    const uint32_t set = s.light_set % vqd::kGsLightSets;
    if (a != nullptr) *a = s.shadow_mode[set];
    if (b != nullptr) *b = s.shadow_sub[set];
}

int32_t StagePartsSelectedLightSet() {
    CActLightManager* lights = GetLightManager();
    const uint32_t slot = vqd::gs_worker_slot();
    if (lights == nullptr || slot >= kLightSlots) return 0;
    return lights->lightSet[slot];
}

void StagePartsBindLights(const float position[4], const uint16_t ids[2], int32_t count) {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr || StagePartsSelectedLightSet() == 0) return;
    // The context's directional-light mode: 1 once the stage's directional light is bound; selecting a light
    // set or loading light files marks it stale again.
    const uint32_t slot = vqd::gs_worker_slot();
    if (lights->boundDirSet[slot] != 1) {
        lights->boundDirSet[slot] = 1;
        lights->BindStageDirLight();
        StagePartsTraceEvent("dirlight", 1);
    }
    if (count != 0) {
        lights->BindStageLightsForModel(position, ids, count);
        StagePartsTraceEvent("lights", count);
    } else {
        lights->UnbindStageLights();
        StagePartsTraceEvent("lights", 0);
    }
}

int32_t StagePartsLightsOff() {
    const int32_t saved = StagePartsSelectedLightSet();
    if (saved != 0) {
        if (CActLightManager* lights = GetLightManager()) lights->SetLightSet(0);
        StagePartsTraceEvent("lightset", 0);
    }
    return saved;
}

void StagePartsLightsBack(int32_t saved) {
    if (StagePartsSelectedLightSet() == saved) return;
    if (CActLightManager* lights = GetLightManager()) lights->SetLightSet(saved);
    StagePartsTraceEvent("lightset", saved);
}
