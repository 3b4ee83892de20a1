// Texture objects: reference-counted textures named by a 16-bit id (table slot + 1), interned by name in
// one registry per category, made from image data, from size and data, from a file or around an existing
// GPU resource, and released through the deferred release queue.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/avl_tree.h"
#include "engine/gs/dds_image.h"
#include "engine/gs/gs_context.h"

namespace plat::gpu {
class texture2d;
}

namespace vqd {

struct cgs_gpu_texture;
struct cgs_render_surface;

constexpr uint32_t kTextureUsageDefault = 2049;
constexpr uint32_t kTextureUsageWrapped = 10272;
constexpr uint32_t kTextureUsageStaging = 59;
constexpr uint32_t kTextureUsageSpecial = 34848;
constexpr uint32_t kTextureFlagShared = 1u << 25;
constexpr uint32_t kTextureFlagNoLookup = 1u << 24;
constexpr gs_format kFormatR8G8B8A8 = 0x8110CD9C;
constexpr gs_format kFormatB8G8R8A8 = 0x8110ED57;
constexpr gs_format kFormatR8G8B8A8Snorm = 0x81110D9F;
constexpr gs_format kFormatR32Float = 0x811093A9;
constexpr gs_format kFormatBc3 = 0xC0E64D;
constexpr gs_format kFormatBc4 = 0xA0E7D0;
constexpr gs_format kFormatBc4Snorm = 0xA127D1;
constexpr uint32_t kDdsTagVqde = 0x45445156;  // "VQDE"
constexpr uint32_t kDdsMarkXgxr = 0x52784778;  // "xGxR"

struct cgs_texture {
    cgs_texture();  // count 1, fields zero, the "<unique>" key, word -1, tag 0

    int32_t reference_count;
    uint32_t lock;
    uint32_t id;
    uint32_t usage;
    gs_format format;
    uint32_t flags;   // 28-31 category, 25 shared, 24 no lookup, 20-22 source layout, 23 and 0-1 CPU copy
    uint32_t size_a;  // width 0-14, depth 15-27, mip count 28-31
    uint32_t size_b;  // height 0-14, array size 15-27, type 28-31
    void* cpu_object;
    cgs_gpu_texture* gpu;
    avl_link link;
    gs_name_key name;
    const void* source;
    int32_t word;
    uint32_t tag;
    // Bytes 5 and 6 of the texture file the texture was made from (its filter and address hints), when
    // file_hints_kept is set; the file itself is not kept past the creation.
    uint16_t file_hints;
    uint8_t file_hints_kept;

    // Texture objects over a depth surface (which they then own; on failure the surface is released as
    // well). They read the depth in its readable view format, with usage 2080 and one level: the whole
    // two-dimensional surface, all the slices of an array surface, or (for a surface made by
    // cgs_render_surface::create_depth_view over source) the one level or slice of its code, flagged as a
    // view (0x800000). The caller holds the texture lock. Texture handles, 0 on failure.
    static uint32_t init_from_surface(cgs_render_surface* surface, const gs_name_key& key, uint32_t flags);
    static uint32_t init_from_surface_array(cgs_render_surface* surface, const gs_name_key& key, uint32_t flags);
    static uint32_t init_from_level_view(cgs_render_surface* surface, const cgs_render_surface* source,
                                         const gs_name_key& key);

    uint32_t width() const { return size_a & 0x7FFF; }
    uint32_t height() const { return size_b & 0x7FFF; }
    uint32_t depth() const { return (size_a >> 15) & 0x1FFF; }
    uint32_t mip_count() const { return size_a >> 28; }
    uint32_t array_size() const { return (size_b >> 15) & 0x1FFF; }
    uint32_t type() const { return size_b >> 28; }
};

struct cgs_texture_info {
    uint32_t id;
    gs_format format;
    uint32_t usage;
    uint32_t flags;
    uint16_t width, height, mip_count, depth;
    uint32_t word;  // array size 0-12, ready bit 16, type 17-20
    uint32_t cpu_size;
    gs_name_key name;
};

struct cgs_texture_map_record {
    void* data;
    uint32_t row_pitch;
    uint32_t depth_pitch;
    uint32_t width;
    uint32_t height;
};

// The key of "<unique>": a texture under it is in no registry.
const gs_name_key& cgs_texture_unique_key();
// The name key of a path: its base name, first 30 bytes ASCII-lower-cased, their 16-bit sum in front.
gs_name_key cgs_texture_path_key(const char* path);

// With per_level_views a two-dimensional texture also gets one shader view per level (the whole
// texture's view then sits in the last view slot).
uint32_t cgs_texture_create(uint32_t type, uint32_t width, uint32_t height, uint32_t count, uint32_t mip_count,
                            gs_format format, uint32_t usage, const gs_name_key& key, uint32_t flags, const void* data,
                            const void* source, bool per_level_views = false);
uint32_t cgs_texture_load(const char* path, uint32_t flags, uint32_t notification);
uint32_t cgs_texture_create_from_memory(const gs_name_key& key, const void* data, size_t size, uint32_t flags);
int32_t cgs_texture_init_from_dds(cgs_texture* texture, const cgs_dds_image* image, uint32_t flag);
uint32_t cgs_texture_wrap_resource(const gs_name_key& key, uint32_t flags, plat::gpu::texture2d* resource);
uint32_t cgs_texture_wrap_resource_array(const gs_name_key& key, uint32_t flags, plat::gpu::texture2d* resource);
// Textures around a view of an existing GPU record: a shader view of the whole source (kGsWholeTexture)
// or of one level and slice (subresource code), a view of exactly one level, or an unordered-access view
// of one level and slice. Two-dimensional, usage 10272, one mip, size and format of the record made.
uint32_t cgs_texture_wrap_view(const gs_name_key& key, uint32_t flags, const cgs_gpu_texture* source, uint32_t code,
                               gs_format format, bool as_array);
uint32_t cgs_texture_wrap_level_view(const gs_name_key& key, uint32_t flags, const cgs_gpu_texture* source,
                                     uint32_t code, gs_format format);
uint32_t cgs_texture_wrap_uav_view(const gs_name_key& key, uint32_t flags, const cgs_gpu_texture* source,
                                   uint32_t code);

// The steps of creation, each for a caller holding the texture lock exclusively.
// Fills a new texture object (GPU record, table slot, sizes, registry entry): its id, or 0.
uint32_t cgs_texture_init(cgs_texture* texture, uint32_t type, uint32_t width, uint32_t height, uint32_t count,
                          uint32_t mip_count, gs_format format, uint32_t usage, const gs_name_key& key, uint32_t flags,
                          const void* data, const void* source, bool per_level_views);
// Makes the texture's GPU record by usage and type; on failure (a negative result) no record is left.
int32_t cgs_texture_create_gpu(cgs_texture* texture, uint32_t type, uint32_t width, uint32_t height, uint32_t count,
                               uint32_t mip_count, gs_format format, uint32_t usage, const void* data,
                               bool per_level_views = false);
int32_t cgs_texture_table_alloc();
// Fills a shared texture that shows the second default texture's GPU record until the background loader
// (started here with path, flags and notification) fills its own: its id, or 0 when no slot or no default
// texture is there.
uint32_t cgs_texture_init_placeholder(cgs_texture* texture, const gs_name_key& key, const char* path, uint32_t flags,
                                      uint32_t notification);

// The texture loader as the rest of the graphics code calls it: a texture from a file image of any kind
// cgs_image_kind knows (a handle with one reference for the caller, 0 on failure), and the release of a
// handle (1 while the release waits for the frame end, else the references left).
uint32_t gs_texture_create_from_image(const void* data, size_t size, uint32_t flags, const gs_name_key& key);
int32_t gs_texture_release(uint32_t id);

uint32_t cgs_texture_find(const gs_name_key& key, uint32_t flags);
uint32_t cgs_texture_find_unlocked(const gs_name_key& key, uint32_t flags);
// Takes the texture out of its registry (the caller holds the texture lock), so that the next load of its
// name makes a new texture; its id stays valid until its last release.
void cgs_texture_leave_registry(cgs_texture* texture);
int32_t cgs_texture_add_ref(uint32_t id);
int32_t cgs_texture_add_ref_unlocked(uint32_t id);
int32_t cgs_texture_release(uint32_t id);
int32_t cgs_texture_release_object(cgs_texture* texture);
void cgs_texture_destroy(cgs_texture* texture);
// Destroys and frees the texture that handle id names (nothing when none), whatever its count: the end of
// a texture whose last release waited for its frame.
void gs_destroy_texture_object(uint32_t id);
int32_t cgs_texture_get_info(cgs_texture_info* out, uint32_t id);
cgs_gpu_texture* cgs_texture_get_gpu(uint32_t id);
cgs_texture* cgs_texture_get(uint32_t id);
uint32_t cgs_texture_cpu_size(const cgs_texture* texture);

// Subresource code: mip level in bits 0-7, array index in 8-23, cube face in 24-31.
void* cgs_texture_map(cgs_texture_map_record* out, uint32_t id, uint32_t map_mode, uint32_t subresource_code);
void cgs_texture_unmap(uint32_t id, uint32_t subresource_code);
void cgs_texture_update(uint32_t id, const void* data);
// Writes the part of the texture a subresource code addresses (as cgs_gpu_texture::upload).
void cgs_texture_update_subresource(uint32_t id, uint32_t subresource_code, const void* data);

gs_image_kind cgs_image_kind(const void* data, size_t size);
uint32_t cgs_texture_vqde_value(const cgs_dds_image* image);
void cgs_texture_set_tag(cgs_texture* texture, uint32_t value);
// Keeps bytes 5 and 6 of the file a texture is made from (files shorter than 7 bytes keep nothing).
void cgs_texture_keep_file_hints(cgs_texture* texture, const void* file, size_t size);
uint32_t gs_get_multisample_desc(uint32_t code);
uint32_t cgs_texture_source_format(const cgs_gpu_texture* record);
uint64_t cgs_texture_gpu_size(const cgs_gpu_texture* record);
uint32_t cgs_texture_cpu_param(const cgs_texture* texture, uint32_t fallback);
bool cgs_texture_format_supported(uint32_t type, uint32_t width, uint32_t height, uint32_t mip_count, gs_format format,
                                  uint32_t usage);

// What a parsed DDS image becomes: the texel data to create from (the image's own, or a converted copy
// owned by the record) and the source layout code.
struct cgs_texture_dds_desc {
    uint32_t type, width, height, mip_count, depth;
    gs_format format;
    uint32_t layout;
    const void* data;
    void* copy;  // converted texels, freed with cgs_texture_dds_desc_free
};
// 0, or E_FAIL when the texel data does not fit the file image.
int32_t cgs_texture_dds_describe(const cgs_dds_image* image, cgs_texture_dds_desc* out);
void cgs_texture_dds_desc_free(cgs_texture_dds_desc* desc);

// Platform memory estimator installed by the optional graphics-interface library.
struct gs_platform_interface {
    virtual ~gs_platform_interface() = default;
    virtual uint64_t texture_size(gs_format format, uint32_t width, uint32_t height, uint32_t depth,
                                  uint32_t array_size, uint32_t mip_count, bool cube) = 0;
    virtual void set_option(uint8_t on) = 0;
};

}  // namespace vqd
