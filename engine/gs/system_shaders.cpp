#include "engine/gs/system_shaders.h"

#include <cstring>

#include "engine/gs/compute_shader.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/post_process.h"
#include "engine/gs/shader_stage.h"

namespace vqd {

const char* const kPostfxPixelNames[kPostfxPixelCount] = {
    "sys_fxaa", "sys_assao_pssmartblurwide", "sys_assao_pdan", "sys_assao_pdm1", "sys_assao_psgenerateq1",
    "sys_assao_psgenerateq2", "sys_assao_psgenerateq3", "sys_assao_pssmartblur", "sys_assao_psapply",
};
const char* const kPostfxComputeNames[kPostfxComputeCount] = {
    "sys_cmaa2_edgescolor2x2", "sys_cmaa2_computedispatchargs", "sys_cmaa2_processcandidates",
    "sys_cmaa2_deferredcolorapply2x2", "sys_cas_shader", "sys_cas_shader_sharpen_only",
};

namespace {
namespace system_shaders_impl {

// The post-processing block's slot of each ASSAO pixel shader (table order: wide blur, prepare depths,
// depth mips, generate q1-q3, blur, apply).
constexpr uint32_t kAssaoSlot[8] = {0, 1, 5, 2, 3, 4, 6, 7};

uint32_t* compute_slot(uint32_t i) {
    return i < 4 ? &g_postfx.cmaa_shaders[i] : &g_postfx.cas_shaders[i - 4];
}

}  // namespace system_shaders_impl
}  // namespace

namespace ssi = system_shaders_impl;

void gs_create_postfx_shaders() {
    if (g_gs_context == nullptr) return;
    auto* scratch = static_cast<uint8_t*>(g_gs_context->current_allocator->allocate(kBuiltinUnpackBytes, 16));
    if (scratch == nullptr) return;
    for (uint32_t i = 0; i < kPostfxPixelCount; ++i) {
        size_t size = 0;
        const uint8_t* bytes = gs_builtin_image_unpack(kPostfxPixelImages[i], scratch, &size);
        const uint32_t h = bytes != nullptr ? uint32_t(gs_create_pixel_shader_locked(bytes, size, kPostfxPixelNames[i])) : 0;
        if (i == 0)
            g_postfx.fxaa_shader = h;
        else
            g_postfx.assao_shaders[ssi::kAssaoSlot[i - 1]] = h;
    }
    for (uint32_t i = 0; i < kPostfxComputeCount; ++i) {
        size_t size = 0;
        const uint8_t* bytes = gs_builtin_image_unpack(kPostfxComputeImages[i], scratch, &size);
        *ssi::compute_slot(i) = bytes != nullptr ? gs_create_compute_shader(bytes, size, kPostfxComputeNames[i]) : 0;
    }
    g_gs_context->current_allocator->free(scratch);
}

void gs_release_postfx_shaders() {
    if (g_postfx.fxaa_shader != 0) gs_release_pixel_shader(g_postfx.fxaa_shader);
    g_postfx.fxaa_shader = 0;
    for (uint32_t& h : g_postfx.assao_shaders) {
        if (h != 0) gs_release_pixel_shader(h);
        h = 0;
    }
    for (uint32_t i = 0; i < kPostfxComputeCount; ++i) {
        uint32_t* h = ssi::compute_slot(i);
        if (*h != 0) gs_release_compute_shader(*h);
        *h = 0;
    }
}

void gs_register_builtin_shader_constants() {
    if (g_gs_context == nullptr) return;
    for (uint64_t h = 1; h <= kBuiltinVertexStages; ++h) gs_register_shader_constants(h);
    for (uint64_t h = 1; h <= kBuiltinPixelStages; ++h) gs_register_shader_constants(h << 16);
    for (void* e : g_gs_context->builtin_programs)
        if (e != nullptr) gs_register_shader_constants(uint64_t(reinterpret_cast<uintptr_t>(e)));
    for (void* e : g_gs_context->simple_effects)
        if (e != nullptr) gs_register_shader_constants(uint64_t(reinterpret_cast<uintptr_t>(e)));
}

}  // namespace vqd
