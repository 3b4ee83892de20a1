// The GPU side of a texture: the device resource and its shader view, made from the engine's texture
// type, sizes, format word and usage code, and the format-word arithmetic it needs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::gpu {
class resource;
class shader_resource_view;
class unordered_access_view;
class context;
}  // namespace plat::gpu

namespace vqd {

class csl_buffer;
class isl_allocator;

struct cgs_gpu_texture {
    plat::gpu::resource* resource;
    plat::gpu::shader_resource_view* view;
    uint32_t size_word;  // width - 1 in bits 0-13, height - 1 in bits 14-27
    uint32_t format;
    uint32_t flags;      // layout code of the source in bits 29-31
    uint32_t mip_count;
    uint32_t type;
    uint32_t array_size;  // slices: the array count, times 6 for cubes
    uint32_t depth;       // volume textures (0 or 1 otherwise)
    uint32_t level_view;  // the level a view record shows plus one; 0 for whole-texture records
    plat::gpu::unordered_access_view* uav;

    // Unordered-access textures of one level (data optional); the flag words give bits 0-15 and 24-31
    // of the flags word, unordered-access binding is added. HRESULTs; a failed view releases the record.
    int32_t create_uav_1d(const void* data, uint32_t width, uint32_t format, uint32_t flags, uint32_t flags2);
    int32_t create_uav_1d_array(const void* data, uint32_t width, uint32_t count, uint32_t format, uint32_t flags,
                                uint32_t flags2);
    int32_t create_uav_2d(const void* data, uint32_t width, uint32_t height, uint32_t format, uint32_t flags,
                          uint32_t flags2);
    int32_t create_uav_2d_array(const void* data, uint32_t width, uint32_t height, uint32_t count, uint32_t format,
                                uint32_t flags, uint32_t flags2);
    int32_t create_uav_3d(const void* data, uint32_t width, uint32_t height, uint32_t depth, uint32_t format,
                          uint32_t flags, uint32_t flags2);

    uint32_t width() const { return (size_word & 0x3FFF) + 1; }
    uint32_t height() const { return ((size_word >> 14) & 0x3FFF) + 1; }
    // Bytes of one row (of 4x4 blocks for block-compressed formats) of a level.
    uint32_t row_pitch(uint32_t level) const;
    // Writes pixel data addressed by a subresource code (level 0-7, array index 8-23, cube face 24-31):
    // one subresource; every level of one slice when the level is past the chain (or of all six faces of
    // a cube when the face is above 5); every slice and level when the index is past the array.
    void upload(plat::gpu::context* context, uint32_t code, const void* data);
    // Maps the subresource of a code; null with both pitches 0 when it cannot.
    void* map(plat::gpu::context* context, uint32_t code, uint32_t map_type, uint32_t* row_pitch,
              uint32_t* depth_pitch);
};

constexpr uint32_t kGsWholeTexture = 0xFFFFFFFFu;  // the subresource code of a whole-texture view

// Shape wrappers: flags is the flags word (usage 0-2, CPU access 3-4, bind flags 8-15); bits 16-23 are
// replaced by the shape's dimension bits. The _ex forms take bits 0-15 from flags and 24-31 from flags2.
int32_t cgs_gpu_texture_create_1d(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t mips,
                                  uint32_t format, uint32_t flags);
int32_t cgs_gpu_texture_create_1d_array(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t mips,
                                        uint32_t count, uint32_t format, uint32_t flags);
int32_t cgs_gpu_texture_create_2d(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height,
                                  uint32_t mips, uint32_t format, uint32_t flags);
int32_t cgs_gpu_texture_create_2d_array(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height,
                                        uint32_t mips, uint32_t count, uint32_t format, uint32_t flags);
int32_t cgs_gpu_texture_create_3d(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height,
                                  uint32_t depth, uint32_t mips, uint32_t format, uint32_t flags);
int32_t cgs_gpu_texture_create_cube(cgs_gpu_texture* r, const void* data, uint32_t size, uint32_t mips,
                                    uint32_t format, uint32_t flags);
int32_t cgs_gpu_texture_create_cube_array(cgs_gpu_texture* r, const void* data, uint32_t size, uint32_t mips,
                                          uint32_t cubes, uint32_t format, uint32_t flags);
int32_t cgs_gpu_texture_create_1d_ex(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t mips,
                                     uint32_t format, uint32_t flags, uint32_t flags2);
int32_t cgs_gpu_texture_create_1d_array_ex(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t mips,
                                           uint32_t count, uint32_t format, uint32_t flags, uint32_t flags2);
int32_t cgs_gpu_texture_create_2d_ex(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height,
                                     uint32_t mips, uint32_t format, uint32_t flags, uint32_t flags2);
int32_t cgs_gpu_texture_create_2d_array_ex(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height,
                                           uint32_t mips, uint32_t count, uint32_t format, uint32_t flags,
                                           uint32_t flags2);
int32_t cgs_gpu_texture_create_3d_ex(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height,
                                     uint32_t depth, uint32_t mips, uint32_t format, uint32_t flags, uint32_t flags2);
int32_t cgs_gpu_texture_create_cube_ex(cgs_gpu_texture* r, const void* data, uint32_t size, uint32_t mips,
                                       uint32_t format, uint32_t flags, uint32_t flags2);
int32_t cgs_gpu_texture_create_cube_array_ex(cgs_gpu_texture* r, const void* data, uint32_t size, uint32_t mips,
                                             uint32_t cubes, uint32_t format, uint32_t flags, uint32_t flags2);

// An unordered-access view of one level and one slice of source (subresource code); r borrows the
// resource (with its own reference).
int32_t cgs_gpu_texture_make_uav_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code);

// View records: r (cleared) shows the whole source (kGsWholeTexture) or one level and slice of it through
// one shader view in the view format of the given word, and holds its own reference to the source's
// resource. A cube can be viewed as a 2-D array. HRESULTs.
int32_t cgs_gpu_texture_make_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code, uint32_t format,
                                  bool as_array);
// Exactly one level (level 0 of all slices for kGsWholeTexture) of a one- or two-dimensional source.
int32_t cgs_gpu_texture_make_level_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code,
                                        uint32_t format);

// Format words: DXGI view format in bits 0-6, bytes per texel or 4x4 block in 18-22, block-compressed 23.
inline uint32_t gs_format_dxgi(uint32_t word) { return word & 0x7F; }
inline uint32_t gs_format_bytes_per_element(uint32_t word) { return (word >> 18) & 0x1F; }
inline bool gs_format_is_block_compressed(uint32_t word) { return (word >> 23) & 1; }
size_t cgs_format_level_size(uint32_t word, uint32_t width, uint32_t height);
size_t cgs_format_chain_size(uint32_t word, uint32_t width, uint32_t height, uint32_t mip_count);
// Whether the device supports the format for a texture of that type and use.
bool cgs_format_supported(uint32_t type, uint32_t width, uint32_t height, uint32_t mip_count, uint32_t format,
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
                                 uint32_t depth, uint32_t slices, uint32_t mips, uint32_t format, uint32_t dimension);

// The mip chain of a decoded 32-bit image in one new buffer (flags 0x80000010, the given allocator):
// level 0 copied, each further level the 2 x 2 average of the one above with the remainder dropped (a
// side that is already 1 averages the two texels along the other side). Null when it cannot allocate.
csl_buffer* gs_build_rgba8_mip_chain(uint32_t* levels, const uint8_t* pixels, uint32_t width, uint32_t height,
                                     isl_allocator* allocator);

// Whether the device supports the view format for a two-dimensional texture of that mip count and the
// bind flags in bits 8-15 of flags (render target 0x20, unordered access 0x80; none for staging usage).
bool gs_check_uav_texture_format(uint32_t width, uint32_t height, uint32_t mips, uint32_t format, uint32_t flags);

// Makes the record for texture type 1, 2, 3, 4, 9, 10 or 11: data holds every slice's (or face's) whole
// mip chain in turn; count is the depth (types 1-4) or array size (9-11). An HRESULT.
int32_t cgs_gpu_texture_create(cgs_gpu_texture* record, uint32_t type, const void* data, uint32_t width,
                               uint32_t height, uint32_t count, uint32_t mip_count, uint32_t format,
                               uint32_t usage, uint32_t flags);
void cgs_gpu_texture_destroy(cgs_gpu_texture* record);
void* cgs_gpu_texture_map(cgs_gpu_texture* record, plat::gpu::context* context, uint32_t subresource,
                          uint32_t map_mode, uint32_t* row_pitch, uint32_t* depth_pitch);
void cgs_gpu_texture_unmap(cgs_gpu_texture* record, plat::gpu::context* context, uint32_t subresource);
void cgs_gpu_texture_update(cgs_gpu_texture* record, plat::gpu::context* context, int32_t subresource,
                            const void* data);

}  // namespace vqd
