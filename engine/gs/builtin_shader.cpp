/*
 * Turns the embedded shader images into live stages and effects, and takes them back. Each image
 * passes through the unpacker, which hands back either the image itself or one shared scratch
 * buffer, and then goes to the matching create call. Stages have to be registered before the three
 * simple effects, because those refer to stages by fixed handle. Handles and slots end up in the
 * graphics context, where the release finds them.
 */
#include "engine/gs/builtin_shader.h"

#include <vector>

#include "engine/gs/effect_file.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/shader_stage.h"
#include "engine/system/kvlz.h"

namespace vqd {

// The order is part of the contract: entry i gets vertex handle i + 1, so inserting a name in the
// middle would shift the fixed handles 8, 19 and 20 used for the simple effects.
const char* const kBuiltinVertexStageNames[kBuiltinVertexStages] = {
    "sys_2d", "sys_2d0", "sys_2d2", "sys_2d_specular", "sys_2d_specular2", "sys_2d_no_color", "sys_2d0_no_color",
    "sys_nvtx", "sys_dvtx", "sys_dvtx0", "sys_dvtx2", "sys_dsvtx", "sys_dsvtx2", "sys_vtx", "sys_vtx0",
    "sys_nvtx0", "sys_ndvtx", "sys_ndvtx0", "sys_simple_skin", "sys_simple_stitch", "sys_wivtx",
    "sys_nvtx0_pass_through",
};

const char* const kBuiltinPixelStageNames[kBuiltinPixelStages] = {
    "sys_modulatealpha", "sys_modulatealpha_point", "sys_diffuse", "sys_material_diffuse", "sys_decal",
    "sys_decal_point", "sys_modulatealpha_specular", "sys_compositealpha", "sys_compositealpha_specular",
    "sys_diffuse_zb", "sys_none", "sys_depth_resolve", "sys_depth_to_depth", "sys_depth_to_depth_max_x2",
    "sys_depth_to_depth_max_x3", "sys_depth_to_depth_max_x4", "sys_depth_to_depth_min_x2",
    "sys_depth_to_depth_min_x3", "sys_depth_to_depth_min_x4", "sys_modulatealpha_repeat",
    "sys_modulatealpha_point_repeat", "sys_axis_color", "sys_depth_to_color",
};

const char* const kBuiltinEffectNames[kBuiltinEffects] = {
    "default", "fx_sys_font", "fx_sys_line_aabox", "fx_sys_line_orbox", "fx_sys_line_quadrangle",
    "fx_sys_prim_aabox", "fx_sys_prim_capsule", "fx_sys_prim_orbox", "fx_sys_prim_quadrangle",
    "fx_sys_prim_segment", "fx_sys_prim_sphere", "fx_sys_prim_triangle",
};

const uint8_t* gs_builtin_image_unpack(const gs_builtin_image& image, uint8_t* scratch, size_t* size) {
    // The KVLZ calls take a 32-bit length, so a larger size is clamped rather than truncated.
    const uint32_t length = image.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(image.size);
    kvlz_header header;
    if (!kvlz_header_check(image.data, length) || !kvlz_header_read(image.data, length, &header)) {
        *size = image.size;
        return image.data;
    }
    // Output is bounded by the scratch capacity, not by the size the header claims. On failure
    // *size is left as it was, so test the pointer first.
    if (kvlz_decompress(scratch, kBuiltinUnpackBytes, image.data, length) < 0) return nullptr;
    *size = header.unpacked_size;
    return scratch;
}

int32_t gs_register_builtin_shaders(bool skip_default) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return kGsFail;
    // One buffer serves every image: the next unpack overwrites it and it is freed on return, so
    // unpacked bytes are good only for the create call that follows.
    std::vector<uint8_t> scratch(kBuiltinUnpackBytes);
    // A failure is remembered but does not stop the loops, so the remaining images still get
    // registered.
    int32_t result = 0;
    size_t size = 0;
    for (uint32_t i = 0; i < kBuiltinVertexStages; ++i) {
        const uint8_t* data = gs_builtin_image_unpack(kBuiltinVertexImages[i], scratch.data(), &size);
        if (data == nullptr || gs_create_vertex_shader(data, size, kBuiltinVertexStageNames[i]) == 0) result = kGsFail;
    }
    for (uint32_t i = 0; i < kBuiltinPixelStages; ++i) {
        const uint8_t* data = gs_builtin_image_unpack(kBuiltinPixelImages[i], scratch.data(), &size);
        if (data == nullptr || gs_create_pixel_shader(data, size, kBuiltinPixelStageNames[i]) == 0) result = kGsFail;
    }
    for (uint32_t i = skip_default ? 1 : 0; i < kBuiltinEffects; ++i) {
        const uint8_t* data = gs_builtin_image_unpack(kBuiltinEffectImages[i], scratch.data(), &size);
        const uint64_t handle = data != nullptr ? gs_create_effect(data, size) : 0;
        if (handle == 0) result = kGsFail;
        // A failed effect stores null here, which the release skips.
        c->builtin_programs[i] = reinterpret_cast<void*>(uintptr_t(handle));
    }
    for (uint32_t i = 0; i < 3; ++i) {
        // Vertex handles 8, 19 and 20 are "sys_nvtx", "sys_simple_skin" and "sys_simple_stitch";
        // pixel handle 0x140000 is number 20, "sys_modulatealpha_repeat".
        const uint64_t handle = gs_create_effect_from_stages(c->simple_effect_names[i], kBuiltinSimpleVertexHandles[i],
                                                             kBuiltinSimplePixelHandle);
        if (handle == 0) result = kGsFail;
        c->simple_effects[i] = reinterpret_cast<void*>(uintptr_t(handle));
    }
    return result;
}

void gs_release_builtin_shaders() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    for (void*& e : c->simple_effects) {
        if (e != nullptr) gs_release_effect(uint64_t(reinterpret_cast<uintptr_t>(e)));
        e = nullptr;
    }
    for (void*& e : c->builtin_programs) {
        if (e != nullptr) gs_release_effect(uint64_t(reinterpret_cast<uintptr_t>(e)));
        e = nullptr;
    }
    for (uint64_t h = 1; h <= kBuiltinVertexStages; ++h) gs_release_vertex_shader(h);
    // Pixel handles carry the stage number from bit 16 up, so number 23 is 0x170000.
    for (uint64_t h = 1; h <= kBuiltinPixelStages; ++h) gs_release_pixel_shader(h << 16);
}

}  // namespace vqd
