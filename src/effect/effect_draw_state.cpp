/*
 * Turns the effect passes' state requests into writes on the current render context. Shader names
 * are looked up as shader-set slots, the slots give backend shader indices, and SetIndices stores
 * those and marks them for rebinding. Constants go to the vertex or pixel registers directly.
 * Binding by name needs a non-null g_pShaderSet; without one those calls answer false and the
 * bound shaders stay.
 */
#include "src/effect/effect_draw_state.h"

#include <cstring>

#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/model/material_state.h"
#include "src/shader_set/shader_set.h"

namespace effect_draw {
namespace {

// A negative index leaves that stage's shader as it is, which is how SetVertexProgram changes one
// stage alone. Without a current context nothing is stored. Both dirty bits are set even when only
// one index changed.
void SetIndices(int32_t vertex, int32_t pixel) {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    if (vertex >= 0) c->vs_index = uint16_t(vertex);
    if (pixel >= 0) c->ps_index = uint16_t(pixel);
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader);
}

}  // namespace

int32_t FindEffectSlot(const char* name) { return ShaderSetFindSlot(0, name); }
int32_t FindVertexSlot(const char* name) { return ShaderSetFindSlot(1, name); }
int32_t FindPixelSlot(const char* name) { return ShaderSetFindSlot(2, name); }

void SetShadingType(uint32_t type) {
    if (vqd::render_context* c = vqd::gs_current_render_context()) c->draw_params[2] = type;
}

void SetCullMode(uint32_t mode) { vqd::gs_context_set_culling(mode); }

void SetBlendPreset(uint32_t preset) { vqd::gs_set_blend_mode(int32_t(preset & 0xF)); }

void SetDepthMode(uint32_t mode) { vqd::gs_set_depth_mode(mode); }

bool SetShaderPair(const char* effect) {
    const int32_t slot = FindEffectSlot(effect);
    if (slot < 0 || g_pShaderSet == nullptr) return false;
    // One word packs both indices, vertex in the low half and pixel in the high: 0x00050003 gives
    // vertex 3 and pixel 5. Neither half can come out negative, so both stages are replaced.
    const uint32_t entry = uint32_t(g_pShaderSet->Effect(uint32_t(slot)));
    SetIndices(int32_t(entry & 0xFFFFu), int32_t(entry >> 16));
    return true;
}

bool SetPrograms(const char* vertexProgram, const char* pixelProgram) {
    // Both slots are resolved before anything is stored, so a missing program never leaves half a
    // pair bound.
    const int32_t vs = FindVertexSlot(vertexProgram);
    const int32_t ps = FindPixelSlot(pixelProgram);
    if (vs < 0 || ps < 0 || g_pShaderSet == nullptr) return false;
    SetIndices(g_pShaderSet->VertexShader(uint32_t(vs)), g_pShaderSet->PixelShader(uint32_t(ps)));
    return true;
}

bool SetVertexProgram(const char* vertexProgram) {
    const int32_t vs = FindVertexSlot(vertexProgram);
    if (vs < 0 || g_pShaderSet == nullptr) return false;
    SetIndices(g_pShaderSet->VertexShader(uint32_t(vs)), -1);
    return true;
}

bool SetScreenCopyPixelProgram(const char* pixelProgram) {
    const int32_t ps = FindPixelSlot(pixelProgram);
    if (ps < 0 || g_pShaderSet == nullptr) return false;
    SetIndices(vqd::kSys2dVertexShader, g_pShaderSet->PixelShader(uint32_t(ps)));
    return true;
}

void SetScreenColourShaders() { SetIndices(vqd::kSys2dVertexShader, kScreenColourPixelStage); }
void SetScreenTextureShaders() { SetIndices(vqd::kSys2dVertexShader, kScreenTexturePixelStage); }

void SetTexture(uint32_t slot, int32_t texture) { vqd::gs_set_texture_unit(slot, texture); }

void SetDrawConstants(const float (*rows)[4], uint32_t count) {
    vqd::gs_write_vs_registers(vqd::gs_current_render_context(), kDrawConstantRegister, &rows[0][0], count);
}

void SetEffectConstants(const float (*rows)[4], uint32_t count) {
    vqd::gs_write_ps_registers(vqd::gs_current_render_context(), kEffectConstantRegister, &rows[0][0], count);
}

void SetMaskValue(uint32_t value) {
    // The bits are copied, not converted: 1 reaches the register as the word 0x00000001, not as
    // 1.0f.
    const uint32_t lanes[4] = {value, value, value, value};
    float row[4];
    std::memcpy(row, lanes, sizeof row);
    vqd::gs_write_ps_registers(vqd::gs_current_render_context(), kMaskValueRegister, row, 1);
}

}  // namespace effect_draw

void SetBlurPassState(const float (*rows)[4]) {
    effect_draw::SetDrawConstants(rows, 3);
    effect_draw::SetShaderPair("fx_wblur5");
}
