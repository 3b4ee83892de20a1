// Render-target and depth-stencil records: a texture made for rendering and its one render-target or
// depth-stencil view, records that view one level, slice or face of another record, and their shapes.
#pragma once

#include <cstdint>

namespace plat::gpu {
class resource;
class view;
}  // namespace plat::gpu

namespace vqd {

struct cgs_gpu_texture;

// Flags word: bits 0-2 usage, 3-4 CPU access, 8-15 bind flags, 16-17 own view kind (1 render target,
// 2 depth stencil), 18-19 dimension, 20 array, 21 cube, 22 borrowed, 24-25 depth view flags
// (1 read-only depth, 2 read-only stencil).
constexpr uint32_t kGsTargetKindColour = 0x10000;
constexpr uint32_t kGsTargetKindDepth = 0x20000;
constexpr uint32_t kGsTargetArray = 0x100000;
constexpr uint32_t kGsTargetCube = 0x200000;
constexpr uint32_t kGsTargetBorrowed = 0x400000;
constexpr uint32_t kGsFormatHasStencil = 1u << 26;
constexpr uint32_t kGsFormatBlockCompressed = 1u << 23;

struct cgs_render_target {
    uint32_t size_word;   // width - 1 in bits 0-13, height - 1 in 14-27, mip count in 28-31
    uint32_t layer_word;  // depth - 1 in 0-10, array count - 1 in 11-21, log2 samples 22-24, quality 25-29
    uint32_t format;      // format word: view format 0-6, resource format 7-13, stencil bit 26
    uint32_t flags;
    uint16_t width;
    uint16_t height;
    uint16_t depth;
    uint16_t reserved;
    plat::gpu::resource* resource;
    plat::gpu::view* view;  // render-target or depth-stencil view
    float clear_value[4];

    uint32_t sample_count() const { return 1u << ((layer_word >> 22) & 7); }
    uint32_t array_count() const { return ((layer_word >> 11) & 0x7FF) + 1; }
    uint32_t mip_count() const { return size_word >> 28; }

    // Each returns an HRESULT; the record must be cleared beforehand. The two caller flag words give
    // bits 0-15 and 24-31 of the flags word.
    static int32_t create_1d(cgs_render_target* r, uint32_t width, uint32_t format, uint32_t flags, uint32_t flags2);
    static int32_t create_1d_array(cgs_render_target* r, uint32_t width, uint32_t count, uint32_t format,
                                   uint32_t flags, uint32_t flags2);
    static int32_t create_2d(cgs_render_target* r, uint32_t width, uint32_t height, uint32_t format,
                             uint32_t sample_word, uint32_t flags, uint32_t flags2);
    static int32_t create_2d_array(cgs_render_target* r, uint32_t width, uint32_t height, uint32_t count,
                                   uint32_t format, uint32_t sample_word, uint32_t flags, uint32_t flags2);
    static int32_t create_depth_1d(cgs_render_target* r, uint32_t width, uint32_t format, uint32_t flags,
                                   uint32_t flags2);
    static int32_t create_depth_1d_array(cgs_render_target* r, uint32_t width, uint32_t count, uint32_t format,
                                         uint32_t flags, uint32_t flags2);
    static int32_t create_depth_2d(cgs_render_target* r, uint32_t width, uint32_t height, uint32_t format,
                                   uint32_t sample_word, uint32_t flags, uint32_t flags2);
    static int32_t create_depth_2d_array(cgs_render_target* r, uint32_t width, uint32_t height, uint32_t count,
                                         uint32_t format, uint32_t sample_word, uint32_t flags, uint32_t flags2);
    static int32_t create(cgs_render_target* r, uint32_t width, uint32_t height, uint32_t count, uint32_t format,
                          uint32_t sample_word, uint32_t flags);
    static int32_t create_depth(cgs_render_target* r, uint32_t width, uint32_t height, uint32_t count,
                                uint32_t format, uint32_t sample_word, uint32_t flags);

    // Views over another record's resource (the new record borrows it). Subresource code: level in bits
    // 0-7, array index in 8-23, cube face in 24-31.
    static int32_t create_level_view(cgs_render_target* r, const cgs_render_target* source, uint32_t code);
    static int32_t create_subresource_view(cgs_render_target* r, const cgs_gpu_texture* source, uint32_t code);
    static int32_t create_depth_level_view(cgs_render_target* r, const cgs_render_target* source, uint32_t code);
    static int32_t create_read_only_depth_view(cgs_render_target* r, const cgs_render_target* source,
                                               uint32_t read_only_stencil);
    static void copy_shape(cgs_render_target* r, const cgs_render_target* source, uint32_t flags);
    // Releases the view and, unless borrowed, the resource.
    static void release_resources(cgs_render_target* r);
};

}  // namespace vqd
