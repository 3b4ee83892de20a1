// The stage effects' full-target drawing: shader-set stages found by name and set on the calling thread's
// render state, and one quad over the whole current target.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "src/shader_set/shader_set.h"

// The slot of a shader-set effect (kind 0), vertex shader (1) or pixel shader (2) by name; the table's size
// when there is none.
inline uint32_t StageShaderSlot(const char* name, int kind) {
    const uint32_t count = kind == 0 ? kShaderSetEffects : kind == 1 ? kShaderSetVertexShaders : kShaderSetPixelShaders;
    const int32_t slot = ShaderSetFindSlot(kind, name);
    return slot >= 0 ? uint32_t(slot) : count;
}

// Sets the vertex and pixel stages for the next draws of the calling thread.
inline void StageSetShaderStages(uint16_t vs, uint16_t ps) {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    c->vs_index = vs;
    c->ps_index = ps;
    c->vertex_format = nullptr;
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader) | (1u << vqd::kDirtyVertexFormat);
}

// The stages of a shader-set effect slot (none without a shader set).
inline void StageSetEffectSlot(uint32_t slot) {
    const uint64_t effect = g_pShaderSet != nullptr ? g_pShaderSet->Effect(slot) : 0;
    StageSetShaderStages(static_cast<uint16_t>(effect & 0xFFFF), static_cast<uint16_t>((effect >> 16) & 0xFFFF));
}

// One quad of 20-byte vertices (position, uv) over the whole current target.
inline void StageFullTargetQuad() {
    struct QuadVertex {
        float x, y, z, u, v;
    };
    auto* v = static_cast<QuadVertex*>(vqd::gs_begin_quads(4, sizeof(QuadVertex)));
    if (v == nullptr) return;
    v[0] = {-1, -1, 0.5f, 0, 1};
    v[1] = {1, -1, 0.5f, 1, 1};
    v[2] = {1, 1, 0.5f, 1, 0};
    v[3] = {-1, 1, 0.5f, 0, 0};
    vqd::gs_end_quads();
}
