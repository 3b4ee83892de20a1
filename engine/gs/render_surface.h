// Render surfaces (a depth-stencil record of its own, possibly without a texture handle) and view sets
// (one render-target record per level, array slice and cube face of a colour texture, each with its
// clear colour).
#pragma once

#include <cstdint>

#include "engine/gs/dds_image.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_target.h"

namespace plat::gpu {
class context;
}

namespace vqd {

constexpr uint32_t kGsSurfaceOwned = 0x10000;       // belongs to a texture object
constexpr uint32_t kGsSurfaceStandalone = 0x20000;  // a depth surface of its own
constexpr uint32_t kGsSurfaceStencil = 0x80000;     // the format has stencil
constexpr uint32_t kGsSurfaceView = 0x100000;       // views another surface
constexpr uint32_t kGsSurfaceLevelView = 0x800000;

struct cgs_render_surface {
    uint32_t reference_count;
    uint32_t texture;  // handle of the texture object it belongs to, 0 when none
    gs_format format;
    uint32_t flags;  // see above; bits 28-31 the creator's category
    uint16_t width, height;
    uint32_t sample_word;  // count in bits 0-7, quality in 8-15
    uint32_t count;        // depth or array count
    uint32_t code;         // subresource code of level views
    cgs_render_target target;

    uint32_t add_ref();
    // At zero the record is released and the surface freed. The remaining count.
    uint32_t release();
    // Releases the depth-stencil record (its resource and view); the surface itself stays.
    void release_target();
    // A surface owned by a level-view texture, holding a depth-stencil view of one level or slice
    // (subresource code) of the source surface's resource: flags the source's category nibble + 0x810000
    // (and its stencil bit). Null on failure.
    static cgs_render_surface* create_depth_view(const cgs_render_surface* source, uint32_t code);
    // A surface sharing the source's depth resource through a read-only view (of depth and, when asked
    // and the format has it, stencil): flags 0x300000 or 0x100000, the stencil bit and category nibble
    // of the source. Null on failure.
    static cgs_render_surface* create_read_only_view(const cgs_render_surface* source, uint32_t read_only_stencil);
    static uint32_t memory_size(const cgs_render_surface*) { return 0; }
};

// A depth surface of its own: flags + 0x20000 (0xA0000 with a stencil format); null on failure.
cgs_render_surface* gs_render_surface_create_depth(uint32_t width, uint32_t height, gs_format format,
                                                   uint32_t sample_word, uint32_t flags);
// One sample has quality 0: counts below 2 become 1.
uint32_t gs_render_sample_word(uint32_t sample_word);

struct cgs_render_view_set {
    gs_format format;
    uint32_t flags;  // bit 23: the records are borrowed
    uint32_t width, height;
    uint32_t texture;
    uint32_t faces, levels, array_count;
    uint32_t record_count;
    uint32_t sample_count;
    uint32_t clear_colour;  // red in bits 0-7 ... alpha in 24-31
    cgs_render_target* records;
    uint32_t code;    // a level view's subresource code in its source
    uint32_t source;  // a level view's source texture, referenced while the view lives

    // The view set of a colour texture of kind 2, 3, 10 or 11: a render-target record for every array
    // index, level and face. Null with *result set on failure (E_FAIL for any other kind).
    static cgs_render_view_set* create_for_texture(uint32_t texture, uint32_t clear_colour, int32_t* result);
    // Fills a set over its one record (already made) for a texture of one level: one face, level and
    // slice, the record's sample count, the clear colour also in the record's clear value.
    void init_single(uint32_t texture, gs_format format, uint32_t width, uint32_t height, uint32_t sample_count,
                     uint32_t clear_colour);
    // The set of a render-target array of that many slices (one level, one sample): slices + 1 records,
    // the last owning the array and drawing into every slice at once, the others viewing one slice each.
    // Everything but the texture handle is filled; null on failure, with nothing left.
    static cgs_render_view_set* create_for_array(uint32_t width, uint32_t height, uint32_t slices, gs_format format,
                                                 uint32_t clear_colour);
    // Element (index x levels + level) x faces + face of a subresource code; null outside the set.
    cgs_render_target* record_at(uint32_t code);
    cgs_render_target* last_record();
    // Copies (resolving) the set's record into the texture unless the set has one sample.
    void resolve(plat::gpu::context* context);
    // Releases the records (unless borrowed, when the reference on the source texture goes instead)
    // and frees the set.
    void release_records();
    static uint32_t memory_size(const cgs_render_view_set*) { return 0; }
};

struct cgs_texture;
class cgs_device_context;

constexpr uint32_t kGsSurfaceTextureUsage = 2080;
constexpr uint32_t kGsTextureHasSurface = 0x1;  // texture flags: cpu_object is a render surface
constexpr uint32_t kGsTextureHasViewSet = 0x2;  // ... or a view set

// Depth textures: a surface owned by a texture object whose view reads the depth (D16 as R16, D32 as
// R32, D24S8 as R24_X8, D32S8X24 as R32_X8X24). Texture handles, 0 on failure.
uint32_t gs_depth_texture_create(uint32_t width, uint32_t height, gs_format format, uint32_t sample_word,
                                 const gs_name_key& key, uint32_t flags, const void* data);
uint32_t gs_depth_texture_create_array(uint32_t width, uint32_t height, uint32_t count, gs_format format,
                                       const gs_name_key& key, uint32_t flags);
// The readable view format of a depth format (others read as themselves).
gs_format gs_depth_read_format(gs_format format);
// A texture object over one level or slice (subresource code) of a depth texture, with a surface of its
// own holding a depth-stencil view of that level; 0 when the handle is no depth texture or is itself one.
uint32_t gs_depth_texture_create_level_view(uint32_t texture, uint32_t code, const gs_name_key& key);
// A surface sharing the depth resource of a texture's surface through a read-only view (of depth and,
// when asked and the format has it, stencil); null when the texture has no surface.
cgs_render_surface* gs_render_surface_create_read_only(uint32_t texture, uint32_t read_only_stencil,
                                                       uint32_t allocator_tag);
// The surface of a texture with one reference added, or null.
cgs_render_surface* gs_render_surface_get(uint32_t texture);

// Colour render textures: a texture with render-target and shader-resource binding and a view set over
// it; the flags gain bit 1. Texture handles, 0 on failure; a name already taken by a render texture gives
// that texture with a reference added.
// One level without initial data draws into a render-target record of its own, made with the sample
// word: single-sample, the texture reads that record's resource; multisampled, the record is drawn into
// and the view set's resolve() moves it into a single-sample texture of the same size that shaders read.
// Otherwise the texture has its levels (sample word unused) and one record per level; per_level asks
// for one shader view per level as well. The allocator tag is accepted for callers; every object comes
// from the graphics context's allocator.
uint32_t gs_render_texture_create(uint32_t width, uint32_t height, uint32_t levels, gs_format format,
                                  uint32_t sample_word, const gs_name_key& key, uint32_t flags, const void* data,
                                  uint32_t clear_colour, uint32_t per_level = 0, uint32_t allocator_tag = 0);
uint32_t gs_render_texture_create_cube(uint32_t size, uint32_t levels, gs_format format, const gs_name_key& key,
                                       uint32_t flags, const void* data, uint32_t clear_colour);
uint32_t gs_render_texture_create_cube_array(uint32_t size, uint32_t levels, uint32_t cubes, gs_format format,
                                             const gs_name_key& key, uint32_t flags, const void* data,
                                             uint32_t clear_colour);
uint32_t gs_render_texture_create_array(uint32_t width, uint32_t height, uint32_t slices, gs_format format,
                                        const gs_name_key& key, uint32_t flags, uint32_t clear_colour);
// The view set of a render texture, or null.
cgs_render_view_set* gs_render_texture_view_set(uint32_t texture);
// A texture object over one record of a render texture (subresource code), read in the view format
// (0: the record's own): a slice view for one level, a level view for several, a face view of a cube.
// Its view set borrows that one record (flags: category nibble + 0x800000) and remembers the code.
uint32_t gs_render_texture_create_level_view(uint32_t texture, uint32_t code, uint32_t view_format,
                                             const gs_name_key& key);

// Copies the view-set record of a render texture's source code (resolving a multisampled one) into the
// addressed subresource of a staging texture (usage 59): 0, or E_FAIL when either is missing.
int32_t gs_copy_render_level_to_staging(plat::gpu::context* context, uint32_t staging, uint32_t render,
                                        uint32_t destination_code, uint32_t source_code);

// Draws a texture into the bound colour target over the whole target. Mode bits 0-3: 1-3 and 9-11 take
// a texture 2, 3 or 4 times the target's size (E_FAIL otherwise) and sample it with a texel offset of
// -0.5, -1 or -1.5; any other mode draws any size unshifted. E_FAIL for an invalid handle, 1 without
// drawing when the texture's surface is the bound depth surface, else 0.
int32_t gs_draw_texture_scaled(cgs_device_context* context, uint32_t texture, uint32_t mode);
// Copies the bound depth buffer into a depth texture of the same size and sample word by drawing it as
// depth: E_FAIL without a bound depth surface or a matching one, 1 when the texture's is the bound one.
int32_t gs_copy_depth_to_texture(cgs_device_context* context, uint32_t texture);
// Copies between the texture bound as render target n (bits 8-10 of slot_flags) and another texture at
// a subresource code: E_FAIL when slot n holds no texture, 1 when texture and code are the bound ones.
// A copy out of the bound target waits until it is no longer bound.
int32_t gs_copy_bound_target_to_texture(cgs_device_context* context, uint32_t texture, uint32_t slot_flags,
                                        uint32_t code);
int32_t gs_copy_texture_to_bound_target(cgs_device_context* context, uint32_t texture, uint32_t slot_flags,
                                        uint32_t code);

// Releases the surface or view set a texture object holds (called as the texture goes).
void gs_texture_storage_release(cgs_texture* texture);

}  // namespace vqd
