/*
 * Fills two sets of shader handles, the post-processing block's and the system shader table, and
 * releases them again. Images are unpacked one at a time into a shared scratch buffer and turned
 * into shaders; the system table first looks each name up in the built-in set and takes a
 * reference there instead when it finds one. Handle 0 means nothing is held, and the release
 * functions rely on that. The name tables run parallel to image tables or decide which image is
 * used, so their order matters.
 */
#include "engine/gs/system_shaders.h"

#include <cstring>

#include "engine/gs/compute_shader.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/post_process.h"
#include "engine/gs/shader_stage.h"

namespace vqd {

// Index i names the image at index i of kPostfxPixelImages, and the position also picks the
// destination slot, so reordering here means reordering the images and kAssaoSlot too.
const char* const kPostfxPixelNames[kPostfxPixelCount] = {
    "sys_fxaa", "sys_assao_pssmartblurwide", "sys_assao_pdan", "sys_assao_pdm1", "sys_assao_psgenerateq1",
    "sys_assao_psgenerateq2", "sys_assao_psgenerateq3", "sys_assao_pssmartblur", "sys_assao_psapply",
};
const char* const kPostfxComputeNames[kPostfxComputeCount] = {
    "sys_cmaa2_edgescolor2x2", "sys_cmaa2_computedispatchargs", "sys_cmaa2_processcandidates",
    "sys_cmaa2_deferredcolorapply2x2", "sys_cas_shader", "sys_cas_shader_sharpen_only",
};

// The names are lookup keys as well as labels: one that matches no built-in stage takes the next
// extra image, so changing a spelling or the order can change which image a shader is made from.
const char* const kSystemVertexShaderNames[kSystemVertexShaderCount] = {
    "sys_2d", "sys_2d0", "sys_nvtx", "sys_dvtx", "sys_dvtx0", "sys_nvtx0", "sys_vtx0", "sys_wivtx0",
    "sys_2d_no_color", "sys_vtx", "sys_wivtx",
};
const char* const kSystemPixelShaderNames[kSystemPixelShaderCount] = {
    "sys_modulatealpha", "sys_diffuse", "sys_material_diffuse", "sys_none", "depth24_to_color_fp32_",
    "depth_to_image_fp32_", "sys_decal", "sys_depth_to_rgb", "sys_modulatealpha_lanczos",
};
gs_system_shader_set g_system_shaders = {};

namespace {
namespace system_shaders_impl {

// The built-in stage of that name (its 1-based slot), or 0 when the built-in set has none.
uint32_t builtin_slot(const char* const* names, uint32_t count, const char* name) {
    // The 1-based result leaves 0 free for "not found" and is itself the handle of a built-in
    // vertex stage; pixel stages carry it shifted up 16 bits.
    for (uint32_t i = 0; i < count; ++i)
        if (std::strcmp(names[i], name) == 0) return i + 1;
    return 0;
}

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
    // One buffer serves every image, so each shader has to be created before the next unpack
    // reuses the memory. If the allocation fails, the handles are left as they were.
    auto* scratch = static_cast<uint8_t*>(g_gs_context->current_allocator->allocate(kBuiltinUnpackBytes, 16));
    if (scratch == nullptr) return;
    for (uint32_t i = 0; i < kPostfxPixelCount; ++i) {
        size_t size = 0;
        const uint8_t* bytes = gs_builtin_image_unpack(kPostfxPixelImages[i], scratch, &size);
        const uint32_t h = bytes != nullptr ? uint32_t(gs_create_pixel_shader_locked(bytes, size, kPostfxPixelNames[i])) : 0;
        // Entry 0 is the FXAA shader; the rest shift down by one to index the slot map. For i = 3,
        // "sys_assao_pdm1", kAssaoSlot[2] sends the handle to slot 5.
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

void gs_create_system_shader_table() {
    using namespace system_shaders_impl;
    // Drops the references of an earlier call before the table is refilled. It also leaves every
    // handle 0, which the early returns below and the effect branch count on.
    gs_release_system_shader_table();
    if (g_gs_context == nullptr) return;
    auto* scratch = static_cast<uint8_t*>(g_gs_context->current_allocator->allocate(kBuiltinUnpackBytes, 16));
    if (scratch == nullptr) return;
    // Counts the extra images used so far. It advances only for names the built-in set lacks, also
    // when the unpack then fails, so later names keep their own image. Once the images run out, a
    // missing name gets handle 0.
    uint32_t extra = 0;
    for (uint32_t i = 0; i < kSystemVertexShaderCount; ++i) {
        const char* name = kSystemVertexShaderNames[i];
        uint64_t h = builtin_slot(kBuiltinVertexStageNames, kBuiltinVertexStages, name);
        if (h != 0) {
            // A refused reference is stored as 0, so the release does not give back one that was
            // never taken.
            h = gs_add_vertex_shader_ref(h) != 0 ? h : 0;
        } else if (extra < 1) {
            size_t size = 0;
            const uint8_t* bytes = gs_builtin_image_unpack(kSystemExtraVertexImages[extra++], scratch, &size);
            h = bytes != nullptr ? gs_create_vertex_shader(bytes, size, name) : 0;
            // Only shaders made here are registered; shared stages get their constant groups from
            // gs_register_builtin_shader_constants.
            if (h != 0) gs_register_shader_constants(h);
        }
        g_system_shaders.vertex[i] = h;
    }
    extra = 0;
    for (uint32_t i = 0; i < kSystemPixelShaderCount; ++i) {
        const char* name = kSystemPixelShaderNames[i];
        // Built-in pixel handles keep the slot in bits 16 and up: slot 3 becomes 0x30000. Not
        // found stays 0 after the shift, so the test below still works.
        uint64_t h = uint64_t(builtin_slot(kBuiltinPixelStageNames, kBuiltinPixelStages, name)) << 16;
        if (h != 0) {
            h = gs_add_pixel_shader_ref(h) != 0 ? h : 0;
        } else if (extra < 4) {
            size_t size = 0;
            const uint8_t* bytes = gs_builtin_image_unpack(kSystemExtraPixelImages[extra++], scratch, &size);
            h = bytes != nullptr ? gs_create_pixel_shader(bytes, size, name) : 0;
            if (h != 0) gs_register_shader_constants(h);
        }
        g_system_shaders.pixel[i] = h;
    }
    // The table's effect is the built-in default effect: shared when the built-in set carries it, else
    // (the render start-up asks the set to leave that slot empty) made here from its own image.
    if (void* e = g_gs_context->builtin_programs[0]) {
        // An effect's handle is its address, unlike the slot-based stage handles.
        const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(e));
        if (gs_add_effect_ref(h) != 0) g_system_shaders.effect = h;
    } else {
        size_t size = 0;
        const uint8_t* bytes = gs_builtin_image_unpack(kBuiltinEffectImages[0], scratch, &size);
        const uint64_t h = bytes != nullptr ? gs_create_effect(bytes, size) : 0;
        if (h != 0) gs_register_shader_constants(h);
        g_system_shaders.effect = h;
    }
    g_gs_context->current_allocator->free(scratch);
}

void gs_release_system_shader_table() {
    if (g_system_shaders.effect != 0) gs_release_effect(g_system_shaders.effect);
    for (uint64_t h : g_system_shaders.vertex)
        if (h != 0) gs_release_vertex_shader(h);
    for (uint64_t h : g_system_shaders.pixel)
        if (h != 0) gs_release_pixel_shader(h);
    // Clearing the table makes a repeated call find only zeros and release nothing.
    g_system_shaders = {};
}

void gs_release_postfx_shaders() {
    if (g_postfx.fxaa_shader != 0) gs_release_pixel_shader(g_postfx.fxaa_shader);
    g_postfx.fxaa_shader = 0;
    // Taken by reference so that the zero is written back to the block.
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
    // Handles start at 1, so the count itself is the last valid slot and the loops include it.
    for (uint64_t h = 1; h <= kBuiltinVertexStages; ++h) gs_register_shader_constants(h);
    for (uint64_t h = 1; h <= kBuiltinPixelStages; ++h) gs_register_shader_constants(h << 16);
    // Effect slots can be null, for instance when the default effect was left out of the set and
    // made for the system table instead.
    for (void* e : g_gs_context->builtin_programs)
        if (e != nullptr) gs_register_shader_constants(uint64_t(reinterpret_cast<uintptr_t>(e)));
    for (void* e : g_gs_context->simple_effects)
        if (e != nullptr) gs_register_shader_constants(uint64_t(reinterpret_cast<uintptr_t>(e)));
}

}  // namespace vqd
