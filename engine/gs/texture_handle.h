// Texture handles on the render side. Textures are objects of the graphics context addressed by a
// handle (table index + 1, 0 = none); the render backend's interface uses the texture id, the handle
// minus one (-1 = none). Each texture id carries a 16-bit sampler word in the render globals (filter in
// bits 0-2, address modes U, V, W in 3-5, 6-8, 9-11, comparison in 12-15) that draws carry to the
// execution side. Also here: texture level uploads through frame memory, the depth surfaces that render
// textures attach, and instanced meshes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/gs/packet.h"

namespace vqd {

struct cgs_render_surface;
struct cgs_texture_map_record;

constexpr uint16_t kTextureSamplerWordDefault = 0x124F;  // trilinear, wrap, wrap, wrap, comparison 1
constexpr uint16_t kTextureSamplerWordDepth = 0x46DF;    // trilinear, clamp, comparison less-equal
constexpr uint32_t kDepthFormatDefault = 0x6214994;

struct cpacket_cmd_tex_update {
    cpacket header;
    uint32_t handle;
    uint32_t level;
    uint32_t data_offset;
    uint32_t reserved;
};
static_assert(sizeof(cpacket_cmd_tex_update) == 40);

// A depth surface: reference count, the depth texture id that receives copies of its buffer (-1 none),
// the texture handle of its own depth buffer, and the depth target handed to the state cache.
struct gs_depth_surface {
    int32_t reference_count;
    int32_t depth_texture;
    uint32_t buffer_handle;
    cgs_render_surface* depth_target;
};

struct gs_instanced_mesh {
    uint32_t reference_count;
    uint32_t vs_index;
    const void* shader_entry;
    uint32_t quads;  // non-zero: quads
    uint32_t vertex_count;
    void* vertex_buffer0;
    void* vertex_buffer1;
};

bool gs_texture_is_ready(int32_t id);
int32_t gs_create_texture_2d(uint32_t width, uint32_t height, uint32_t format, uint32_t mip_count,
                             const void* data, int32_t ignored, uint32_t flags, const char* name);
// From a loaded texture file (or found by its name key in registry 0-15); the sampler word follows the
// file's hints.
int32_t gs_create_texture_from_file_buffer(const void* data, size_t size, int32_t ignored, uint32_t registry);
// The texture of a file path (a path buffer): the one registered under the path's name key in the registry
// (0-15) when there is one, else made from the file read through the virtual file tree and registered
// there. The caller holds a reference either way; -1 when the file cannot be read or made a texture.
int32_t gs_create_texture_from_file_buffer(const char* path, uint32_t registry);
int32_t gs_create_texture_from_memory(const void* data, size_t size, const char* name, int32_t ignored,
                                      uint32_t registry);
// The id of the texture registered under the 32-byte name key, or -1; no reference is taken for the caller.
int32_t gs_find_resource_by_key(const void* key, uint32_t registry);
void gs_addref_texture(int32_t id);
// The name the game's loaders use for gs_addref_texture.
void gs_texture_add_ref(int32_t id);
uint32_t gs_get_texture_width(int32_t id);
uint32_t gs_get_texture_height(int32_t id);
void gs_set_texture_filter(int32_t id, int32_t filter);
// Address modes u, v, w (-1 for v or w: as u); a handle of -1 does nothing.
void gs_set_texture_address(int32_t id, int32_t u, int32_t v, int32_t w);
uint16_t gs_texture_sampler_word(int32_t id);
void gs_set_texture_sampler_word(int32_t id, uint16_t word);
// The sampler word a texture takes from the file it was made from: bytes 5 and 6 of the file carry filter
// and address hints (see gs_sampler_word_from_file_hints). A texture not made from a file gets the
// header-less word: filter 1, address 1 (0x124F).
uint16_t gs_texture_file_sampler_word(int32_t id);
// Gives the texture the sampler word of its file again (a setter may have changed a shared texture's word).
void gs_texture_update_sampler(int32_t id);
// Byte 5: m = bits 3-5, n = bits 0-2 give the filter index (5 for m = 1 and n = 1, 3 for m = 1 else, 2 for
// m = 2, 0 for n = 1, else 1). Byte 6: a = bits 0-1 gives the U and W index (0 for a = 1, 3 for a = 2, else
// 1); b = bits 2-3 the V index (0 for b = 1, else 3 for a = 2, else 1). Comparison 1.
uint16_t gs_sampler_word_from_file_hints(uint8_t byte5, uint8_t byte6);
// Reserves frame memory for one mip level and returns where to write it (null for an invalid id, a full
// frame memory or a full pending-upload table, which is reported); the unlock records the upload.
void* gs_texture_lock_level(cgs_texture_map_record* out, int32_t id, uint32_t level);
void gs_texture_unlock_level(int32_t id, uint32_t level);
// Drops a reference; with the render backend running the last one is dropped after the frame.
int32_t gs_release_texture(int32_t id);

gs_depth_surface* gs_create_depth_surface(uint32_t width, uint32_t height, uint32_t format, int32_t ignored,
                                          const void* data);
gs_depth_surface* gs_create_depth_surface_for_texture(int32_t texture, const char* name);
int32_t gs_create_depth_texture(uint32_t width, uint32_t height, int32_t ignored, int32_t ignored2, const char* name);
// Drops a reference; the last releases the depth target and the buffer and frees the record.
void gs_depth_surface_release(gs_depth_surface* surface);
void gs_depth_surface_free(gs_depth_surface* surface);

gs_instanced_mesh* gs_instanced_mesh_create(uint32_t shader_index);
int32_t gs_instanced_mesh_set_shader(gs_instanced_mesh* mesh, uint32_t shader_index);
void gs_instanced_mesh_set_vertices(gs_instanced_mesh* mesh, void* vertex_buffer, uint32_t vertex_count, uint32_t quads);
void gs_instanced_mesh_set_instances(gs_instanced_mesh* mesh, void* vertex_buffer);
void gs_instanced_mesh_release(gs_instanced_mesh* mesh);
// Binds an instanced mesh on the calling thread's context and records its instanced draw.
void gs_draw_instanced_mesh(gs_instanced_mesh* mesh, uint32_t instance_count);

int32_t gs_execute_tex_update(cgs_device_context* context, cpacket* packet);

}  // namespace vqd
