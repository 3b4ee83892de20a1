// The GPU side of a texture: the device resource and its shader view, made from the engine's texture
// type, sizes, format word and usage code, and the format-word arithmetic it needs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::gpu {
class resource;
class shader_resource_view;
class context;
}  // namespace plat::gpu

namespace vqd {

struct cgs_gpu_texture {
    plat::gpu::resource* resource;
    plat::gpu::shader_resource_view* view;
    uint32_t size_word;  // width - 1 in bits 0-13, height - 1 in bits 14-27
    uint32_t format;
    uint32_t flags;      // layout code of the source in bits 29-31
    uint32_t mip_count;
    uint32_t type;
    uint32_t array_size;
    uint32_t width() const { return (size_word & 0x3FFF) + 1; }
    uint32_t height() const { return ((size_word >> 14) & 0x3FFF) + 1; }
};

// Format words: DXGI view format in bits 0-6, bytes per texel or 4x4 block in 18-22, block-compressed 23.
inline uint32_t gs_format_dxgi(uint32_t word) { return word & 0x7F; }
inline uint32_t gs_format_bytes_per_element(uint32_t word) { return (word >> 18) & 0x1F; }
inline bool gs_format_is_block_compressed(uint32_t word) { return (word >> 23) & 1; }
size_t cgs_format_level_size(uint32_t word, uint32_t width, uint32_t height);
size_t cgs_format_chain_size(uint32_t word, uint32_t width, uint32_t height, uint32_t mip_count);
// Whether the device supports the format for a texture of that type and use.
bool cgs_format_supported(uint32_t type, uint32_t width, uint32_t height, uint32_t mip_count, uint32_t format,
                          uint32_t usage);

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
