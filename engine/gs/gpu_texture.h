// The GPU side of a texture: the device resource, its shader views and a packed copy of its shape, made
// for the seven texture shapes or as views that borrow another record's resource; and the format-word
// arithmetic it needs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/gs/dds_image.h"

namespace plat::gpu {
class resource;
class shader_resource_view;
class unordered_access_view;
class context;
}  // namespace plat::gpu

namespace vqd {

class csl_buffer;
class isl_allocator;

// Flags word: bits 0-2 usage, 3-4 CPU access (1 write, 2 read), 8-15 bind flags, 16-17 kind of the
// record's own view (0 shader resource, 1 render target, 3 unordered access), 18-19 dimension, 20 array,
// 21 cube, 22 borrowed; the other bits pass through.
constexpr uint32_t kGsTextureDim1d = 0x40000;
constexpr uint32_t kGsTextureDim2d = 0x80000;
constexpr uint32_t kGsTextureDim3d = 0xC0000;
constexpr uint32_t kGsTextureArray = 0x100000;
constexpr uint32_t kGsTextureCube = 0x200000;
constexpr uint32_t kGsTextureBorrowed = 0x400000;
constexpr uint32_t kGsTextureBindShaderResource = 0x800;
constexpr uint32_t kGsTextureBindUnorderedAccess = 0x8000;
// Layer word bit 30: the record views one level of its source.
constexpr uint32_t kGsTextureLevelViewBit = 1u << 30;

// Shader views: slot 0 holds the whole texture; with per-level views slots 0 to mips - 1 hold one level
// each and the whole texture moves to slot 14 (a fifteenth level then has no view of its own).
constexpr uint32_t kGsTextureViewSlots = 15;
constexpr uint32_t kGsTextureWholeViewSlot = 14;

struct cgs_gpu_texture {
    uint32_t size_word;   // width - 1 in bits 0-13, height - 1 in 14-27, mip count in 28-31
    uint32_t layer_word;  // depth - 1 in 0-10 (volumes), array count - 1 in 11-21 (cubes: the number of
                          // cubes), log2 samples 22-24, quality 25-29, level view 30, bit 31 carried
    gs_format format;
    uint32_t flags;  // see above
    uint16_t full_width, full_height;  // of the whole resource, also in level views
    uint32_t depth;                    // 1 unless a volume
    plat::gpu::resource* resource;
    plat::gpu::shader_resource_view* views[kGsTextureViewSlots];
    plat::gpu::unordered_access_view* uav;

    uint32_t width() const { return (size_word & 0x3FFF) + 1; }
    uint32_t height() const { return ((size_word >> 14) & 0x3FFF) + 1; }
    uint32_t mip_count() const { return size_word >> 28; }
    uint32_t array_count() const { return ((layer_word >> 11) & 0x7FF) + 1; }
    uint32_t sample_count() const { return 1u << ((layer_word >> 22) & 7); }
    uint32_t dimension() const { return (flags >> 18) & 3; }
    bool is_array() const { return (flags & kGsTextureArray) != 0; }
    bool is_cube() const { return (flags & kGsTextureCube) != 0; }
    bool is_borrowed() const { return (flags & kGsTextureBorrowed) != 0; }
    // Device array slices: the array count, times 6 for cubes.
    uint32_t slice_count() const { return array_count() * (is_cube() ? 6 : 1); }
    // The texture kind of the texture objects: 1, 9 (1-D, array), 2, 10 (2-D), 3, 11 (cube), 4 (volume).
    uint32_t kind() const;
    // The view of the whole texture (slot 14 when the record has per-level views, else slot 0).
    plat::gpu::shader_resource_view* shader_view() const;

    // Header writers. set_header: the shape of a texture just made (bits 22-30 of the layer word cleared,
    // bit 31 kept). copy_header: a whole-texture view of source. copy_level_header: a view of one level
    // of source, whose size and layer words give the level's size (the source's mip count kept, bit 30
    // set) while the 16- and 32-bit fields keep the source's full size.
    void set_header(uint32_t width, uint32_t height, uint32_t depth, uint32_t mips, uint32_t array_count,
                    gs_format format, uint32_t flags);
    void copy_header(const cgs_gpu_texture* source, gs_format format, uint32_t flags);
    void copy_level_header(const cgs_gpu_texture* source, uint32_t level, gs_format format, uint32_t flags);

    // Unordered-access textures of one level (data optional); the flag words give bits 0-15 and 24-31
    // of the flags word, unordered-access binding is added. HRESULTs; a failed view releases the record.
    int32_t create_uav_1d(const void* data, uint32_t width, gs_format format, uint32_t flags, uint32_t flags2);
    int32_t create_uav_1d_array(const void* data, uint32_t width, uint32_t count, gs_format format, uint32_t flags,
                                uint32_t flags2);
    int32_t create_uav_2d(const void* data, uint32_t width, uint32_t height, gs_format format, uint32_t flags,
                          uint32_t flags2);
    int32_t create_uav_2d_array(const void* data, uint32_t width, uint32_t height, uint32_t count, gs_format format,
                                uint32_t flags, uint32_t flags2);
    int32_t create_uav_3d(const void* data, uint32_t width, uint32_t height, uint32_t depth, gs_format format,
                          uint32_t flags, uint32_t flags2);

    // Bytes of one row (of 4x4 blocks for block-compressed formats) of a level.
    uint32_t row_pitch(uint32_t level) const;
    // Writes pixel data addressed by a subresource code (level 0-7, array index 8-23, cube face 24-31):
    // one subresource; every level of one slice when the level is past the chain (or of all six faces of
    // a cube when the face is above 5); every slice and level when the index is past the array.
    void upload(plat::gpu::context* context, uint32_t code, const void* data);
    // The Direct3D subresource number (level + mip count x slice) of a code, or kGsNoSubresource when its
    // level is past the chain or its slice past the texture.
    uint32_t subresource(uint32_t code) const;
    // Maps the subresource of a code; null with both pitches 0 when it cannot.
    void* map(plat::gpu::context* context, uint32_t code, uint32_t map_type, uint32_t* row_pitch,
              uint32_t* depth_pitch);
    // Releases the views and, unless borrowed, the resource; every slot ends null.
    static void release_objects(cgs_gpu_texture* record);
};

constexpr uint32_t kGsWholeTexture = 0xFFFFFFFFu;  // the subresource code of a whole-texture view
constexpr uint32_t kGsNoSubresource = 0xFFFFFFFFu;  // a code that addresses no subresource

// The worker of every shape: flags carries the dimension bits; with per_level_views each level gets a
// view of its own. An HRESULT; the record must be cleared beforehand and holds nothing after a failure.
int32_t cgs_gpu_texture_create(cgs_gpu_texture* record, const void* data, uint32_t width, uint32_t height,
                               uint32_t depth, uint32_t mips, uint32_t array_count, gs_format format, uint32_t flags,
                               bool per_level_views);

// Shape wrappers: flags is the flags word (usage 0-2, CPU access 3-4, bind flags 8-15); bits 16-23 are
// replaced by the shape's dimension bits. The _ex forms take bits 0-15 from flags and 24-31 from flags2.
int32_t cgs_gpu_texture_create_1d(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t mips,
                                  gs_format format, uint32_t flags);
int32_t cgs_gpu_texture_create_1d_array(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t mips,
                                        uint32_t count, gs_format format, uint32_t flags);
int32_t cgs_gpu_texture_create_2d(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height,
                                  uint32_t mips, gs_format format, uint32_t flags);
int32_t cgs_gpu_texture_create_2d_array(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height,
                                        uint32_t mips, uint32_t count, gs_format format, uint32_t flags);
int32_t cgs_gpu_texture_create_3d(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height,
                                  uint32_t depth, uint32_t mips, gs_format format, uint32_t flags);
int32_t cgs_gpu_texture_create_cube(cgs_gpu_texture* r, const void* data, uint32_t size, uint32_t mips,
                                    gs_format format, uint32_t flags);
int32_t cgs_gpu_texture_create_cube_array(cgs_gpu_texture* r, const void* data, uint32_t size, uint32_t mips,
                                          uint32_t cubes, gs_format format, uint32_t flags);
int32_t cgs_gpu_texture_create_1d_ex(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t mips,
                                     gs_format format, uint32_t flags, uint32_t flags2);
int32_t cgs_gpu_texture_create_1d_array_ex(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t mips,
                                           uint32_t count, gs_format format, uint32_t flags, uint32_t flags2);
int32_t cgs_gpu_texture_create_2d_ex(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height,
                                     uint32_t mips, gs_format format, uint32_t flags, uint32_t flags2,
                                     bool per_level_views = false);
int32_t cgs_gpu_texture_create_2d_array_ex(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height,
                                           uint32_t mips, uint32_t count, gs_format format, uint32_t flags,
                                           uint32_t flags2);
int32_t cgs_gpu_texture_create_3d_ex(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height,
                                     uint32_t depth, uint32_t mips, gs_format format, uint32_t flags, uint32_t flags2);
int32_t cgs_gpu_texture_create_cube_ex(cgs_gpu_texture* r, const void* data, uint32_t size, uint32_t mips,
                                       gs_format format, uint32_t flags, uint32_t flags2);
int32_t cgs_gpu_texture_create_cube_array_ex(cgs_gpu_texture* r, const void* data, uint32_t size, uint32_t mips,
                                             uint32_t cubes, gs_format format, uint32_t flags, uint32_t flags2);
// The shape wrapper of a texture kind (1, 2, 3, 4, 9, 10, 11; count is the depth of kinds 1-4 and the
// array count of 9-11), as the texture objects choose it. Per-level views are made for kind 2 only, as
// its wrapper is the one that takes them. E_FAIL for any other kind.
int32_t cgs_gpu_texture_create_kind(cgs_gpu_texture* r, uint32_t kind, const void* data, uint32_t width,
                                    uint32_t height, uint32_t count, uint32_t mips, gs_format format, uint32_t flags,
                                    bool per_level_views = false);

// The unordered-access view of a level over first .. first + count - 1 (count 0: every slice), stored in
// r's unordered-access slot.
int32_t cgs_gpu_texture_create_uav(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t level,
                                   uint32_t first, uint32_t count);
// An unordered-access view of one level and one slice of source (subresource code); r borrows the
// resource (with its own reference).
int32_t cgs_gpu_texture_make_uav_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code);

// View records: r (cleared) shows the whole source (kGsWholeTexture) or one level and slice of it through
// one shader view in slot 0, in the view format of the given word, and holds its own reference to the
// source's resource (borrowed). A cube can be viewed as a 2-D array. HRESULTs.
int32_t cgs_gpu_texture_make_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code, gs_format format,
                                  bool as_array);
// Exactly one level (level 0 of all slices for kGsWholeTexture) of a one- or two-dimensional source,
// multisampled ones included.
int32_t cgs_gpu_texture_make_level_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code,
                                        gs_format format);

// Format words: DXGI view format in bits 0-6, bytes per texel or 4x4 block in 18-22, block-compressed 23.
inline uint32_t gs_format_dxgi(gs_format word) { return word & 0x7F; }
inline uint32_t gs_format_bytes_per_element(gs_format word) { return (word >> 18) & 0x1F; }
inline bool gs_format_is_block_compressed(gs_format word) { return (word >> 23) & 1; }
size_t cgs_format_level_size(gs_format word, uint32_t width, uint32_t height);
size_t cgs_format_chain_size(gs_format word, uint32_t width, uint32_t height, uint32_t mip_count);
// Whether the device supports the format for a texture of that type and use.
bool cgs_format_supported(uint32_t type, uint32_t width, uint32_t height, uint32_t mip_count, gs_format format,
                          uint32_t usage);

// The mip count used for a texture: the requested count when it is non-zero and below the full chain
// (floor(log2(largest side)) + 1), else the full chain; 0 when every side is 0.
uint32_t gs_texture_mip_count(uint32_t requested, uint32_t width, uint32_t height, uint32_t depth);

// One initial-data entry per slice and level of packed pixel data (slices one after another, each with
// its whole chain): pointer, row pitch and slice pitch (0 for both in one-dimensional textures, 0 slice
// pitch in two-dimensional ones; dimension 3 is a volume). Returns the bytes the data must hold.
struct gs_subresource_entry {
    const void* data;
    uint32_t row_pitch;
    uint32_t slice_pitch;
};
size_t gs_fill_subresource_table(gs_subresource_entry* table, const void* data, uint32_t width, uint32_t height,
                                 uint32_t depth, uint32_t slices, uint32_t mips, gs_format format, uint32_t dimension);

// The mip chain of a decoded 32-bit image in one new buffer (flags 0x80000010, the given allocator):
// level 0 copied, each further level the 2 x 2 average of the one above with the remainder dropped (a
// side that is already 1 averages the two texels along the other side). Null when it cannot allocate.
csl_buffer* gs_build_rgba8_mip_chain(uint32_t* levels, const uint8_t* pixels, uint32_t width, uint32_t height,
                                     isl_allocator* allocator);

// Whether the device supports the view format for a two-dimensional texture of that mip count and the
// bind flags in bits 8-15 of flags (render target 0x20, unordered access 0x80; none for staging usage).
bool gs_check_uav_texture_format(uint32_t width, uint32_t height, uint32_t mips, gs_format format, uint32_t flags);

void cgs_gpu_texture_destroy(cgs_gpu_texture* record);
// Ends a map, by Direct3D subresource number (level + mip count x slice).
void cgs_gpu_texture_unmap(cgs_gpu_texture* record, plat::gpu::context* context, uint32_t subresource);

}  // namespace vqd
