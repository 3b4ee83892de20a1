#include "engine/gs/texture_handle.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_release_queue.h"
#include "engine/gs/render_surface.h"
#include "engine/gs/shader_stage.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/system/debug_output.h"
#include "engine/system/lock_word.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {
namespace texture_handle_detail {

// Filter index -> filter bits; address index -> address mode.
constexpr uint16_t kFilters[6] = {0, 7, 6, 7, 0, 1};
constexpr uint16_t kAddresses[4] = {3, 1, 4, 2};

cgs_texture* texture_of(int32_t id) { return id >= 0 && g_gs_context != nullptr ? cgs_texture_get(uint32_t(id) + 1) : nullptr; }

bool id_in_range(int32_t id) { return id >= 0 && uint32_t(id) < kTextureHandleCount; }

void* allocate(size_t bytes) {
    return g_gs_context != nullptr ? g_gs_context->current_allocator->allocate(bytes, 16) : nullptr;
}
void release_block(void* p) {
    if (p != nullptr && g_gs_context != nullptr) g_gs_context->current_allocator->free(p);
}

int32_t id_of(uint32_t handle) { return handle != 0 ? static_cast<int32_t>(handle) - 1 : -1; }

uint32_t reversed_flag() {
    const render_context* c = gs_current_render_context();
    return c != nullptr && c->reversed_depth ? kGsDepthFlagReversed : 0;
}

// A single-sample depth buffer of its own under a unique key; the name is not a look-up key, it names
// the GPU resource for debugging tools. The handle, 0 on failure.
uint32_t named_depth_buffer(uint32_t width, uint32_t height, uint32_t format, const char* name) {
    const uint32_t handle =
        gs_depth_texture_create(width, height, format, 1, cgs_texture_unique_key(), reversed_flag(), nullptr);
    if (const cgs_gpu_texture* g = handle != 0 ? cgs_texture_get_gpu(handle) : nullptr) gs_set_debug_name(g->resource, name);
    return handle;
}

}  // namespace texture_handle_detail
}  // namespace

bool gs_texture_is_ready(int32_t id) {
    const cgs_texture* t = texture_handle_detail::texture_of(id);
    return t != nullptr && t->reference_count != 0;
}

uint16_t gs_texture_sampler_word(int32_t id) {
    return texture_handle_detail::id_in_range(id) ? g_render.texture_sampler_word[id] : kTextureSamplerWordDefault;
}

void gs_set_texture_sampler_word(int32_t id, uint16_t word) {
    if (texture_handle_detail::id_in_range(id)) g_render.texture_sampler_word[id] = word;
}

uint16_t gs_sampler_word_from_file_hints(uint8_t byte5, uint8_t byte6) {
    using namespace texture_handle_detail;
    const uint32_t m = (byte5 >> 3) & 7, n = byte5 & 7;
    const uint32_t filter = m == 1 ? (n == 1 ? 5 : 3) : m == 2 ? 2 : n == 1 ? 0 : 1;
    const uint32_t a = byte6 & 3, b = (byte6 >> 2) & 3;
    const uint32_t uw = a == 1 ? 0 : a == 2 ? 3 : 1;
    const uint32_t v = b == 1 ? 0 : a == 2 ? 3 : 1;
    return static_cast<uint16_t>(kFilters[filter] | kAddresses[uw] << 3 | kAddresses[v] << 6 | kAddresses[uw] << 9 |
                                 1u << 12);
}

uint16_t gs_texture_file_sampler_word(int32_t id) {
    const cgs_texture* t = texture_handle_detail::texture_of(id);
    if (t == nullptr || !t->file_hints_kept) return kTextureSamplerWordDefault;
    return gs_sampler_word_from_file_hints(static_cast<uint8_t>(t->file_hints), static_cast<uint8_t>(t->file_hints >> 8));
}

void gs_texture_update_sampler(int32_t id) { gs_set_texture_sampler_word(id, gs_texture_file_sampler_word(id)); }

int32_t gs_create_texture_2d(uint32_t width, uint32_t height, uint32_t format, uint32_t mip_count, const void* data,
                             int32_t, uint32_t flags, const char*) {
    if (g_gs_context == nullptr) return -1;
    const uint32_t handle = cgs_texture_create(2, width, height, 0, mip_count, format, 0x820, cgs_texture_unique_key(),
                                               flags, data, nullptr);
    return texture_handle_detail::id_of(handle);
}

int32_t gs_create_texture_from_file_buffer(const void* data, size_t size, int32_t, uint32_t registry) {
    if (g_gs_context == nullptr || data == nullptr || size == 0) return -1;
    const uint32_t handle = cgs_texture_create_from_memory(cgs_texture_unique_key(), data, size, (registry & 0xFu) << 28);
    const int32_t id = texture_handle_detail::id_of(handle);
    gs_set_texture_sampler_word(id, gs_texture_file_sampler_word(id));
    return id;
}

int32_t gs_create_texture_from_file_buffer(const char* path, uint32_t registry) {
    if (g_gs_context == nullptr || path == nullptr || path[0] == '\0') return -1;
    const uint32_t flags = (registry & 0xFu) << 28;
    // A texture another holder made keeps the sampler word its holders gave it.
    if (const uint32_t found = cgs_texture_find(cgs_texture_path_key(path), flags)) return texture_handle_detail::id_of(found);
    const int32_t id = texture_handle_detail::id_of(cgs_texture_load(path, flags, 0));
    gs_set_texture_sampler_word(id, gs_texture_file_sampler_word(id));
    return id;
}

int32_t gs_create_texture_from_memory(const void* data, size_t size, const char* name, int32_t, uint32_t registry) {
    if (g_gs_context == nullptr || data == nullptr || size == 0) return -1;
    // Keyed by the name's base name, as textures loaded by path are.
    const gs_name_key key = name != nullptr ? cgs_texture_path_key(name) : cgs_texture_unique_key();
    // Texture files are read with 4-byte loads: data that is not 4-byte aligned is copied first.
    void* copy = nullptr;
    if (reinterpret_cast<uintptr_t>(data) & 3) {
        copy = texture_handle_detail::allocate(size);
        if (copy == nullptr) return -1;
        std::memcpy(copy, data, size);
        data = copy;
    }
    const uint32_t handle = cgs_texture_create_from_memory(key, data, size, (registry & 0xFu) << 28);
    texture_handle_detail::release_block(copy);
    const int32_t id = texture_handle_detail::id_of(handle);
    gs_set_texture_sampler_word(id, gs_texture_file_sampler_word(id));
    return id;
}

int32_t gs_find_resource_by_key(const void* key, uint32_t registry) {
    if (g_gs_context == nullptr || key == nullptr) return -1;
    gs_name_key k;
    std::memcpy(k.bytes, key, sizeof k.bytes);
    const uint32_t handle = cgs_texture_find(k, (registry & 0xFu) << 28);
    if (handle == 0) return -1;
    cgs_texture_release(handle);  // the look-up's own reference: the texture stays with its holders
    return texture_handle_detail::id_of(handle);
}

void gs_addref_texture(int32_t id) {
    if (id >= 0 && g_gs_context != nullptr) cgs_texture_add_ref(uint32_t(id) + 1);
}

void gs_texture_add_ref(int32_t id) { gs_addref_texture(id); }

uint32_t gs_get_texture_width(int32_t id) {
    const cgs_texture* t = texture_handle_detail::texture_of(id);
    if (t == nullptr) return 0;
    return gs_unmap_target_size(t->width() | t->height() << 16) & 0xFFFF;
}

uint32_t gs_get_texture_height(int32_t id) {
    const cgs_texture* t = texture_handle_detail::texture_of(id);
    if (t == nullptr) return 0;
    return gs_unmap_target_size(t->width() | t->height() << 16) >> 16;
}

void gs_set_texture_filter(int32_t id, int32_t filter) {
    if (!texture_handle_detail::id_in_range(id) || filter < 0 || filter > 5) return;
    uint16_t& w = g_render.texture_sampler_word[id];
    w = static_cast<uint16_t>((w & ~7u) | texture_handle_detail::kFilters[filter]);
}

void gs_set_texture_address(int32_t id, int32_t u, int32_t v, int32_t w) {
    if (!texture_handle_detail::id_in_range(id) || u < 0 || u > 3) return;
    if (v < 0 || v > 3) v = u;
    if (w < 0 || w > 3) w = u;
    uint16_t& word = g_render.texture_sampler_word[id];
    word = static_cast<uint16_t>((word & ~0xFF8u) | texture_handle_detail::kAddresses[u] << 3 |
                                 texture_handle_detail::kAddresses[v] << 6 | texture_handle_detail::kAddresses[w] << 9);
}

void* gs_texture_lock_level(cgs_texture_map_record* out, int32_t id, uint32_t level) {
    cgs_texture* t = texture_handle_detail::texture_of(id);
    render_context* c = gs_current_render_context();
    if (t == nullptr || c == nullptr || level > 15) return nullptr;
    const uint32_t w = std::max(t->width() >> level, 1u), h = std::max(t->height() >> level, 1u);
    const size_t slice = cgs_format_level_size(t->format, w, h);
    // A volume's level is uploaded whole, so every depth slice of it is reserved, one after another.
    const uint32_t d = t->gpu != nullptr ? std::max(std::max(t->gpu->depth, 1u) >> level, 1u) : 1u;
    const size_t bytes = slice * d;
    if (slice == 0 || bytes > 0xFFFFFFFFu) return nullptr;
    // A level already locked keeps its first reservation; a full table of pending uploads refuses.
    void* p = nullptr;
    for (uint32_t i = 0; i < c->pending_upload_count; ++i)
        if (c->pending_uploads[i].object == t) p = c->pending_uploads[i].data;
    if (p == nullptr) {
        if (c->pending_upload_count >= kPendingUploadCapacity) {
            gs_pending_upload_insert(c, t, nullptr);  // reports the refusal
            return nullptr;
        }
        p = gs_frame_alloc_on(c, static_cast<uint32_t>(bytes));
        if (p == nullptr || !gs_pending_upload_insert(c, t, p)) return nullptr;
    }
    if (out != nullptr) {
        out->data = p;
        out->row_pitch = static_cast<uint32_t>(slice / h);
        out->depth_pitch = static_cast<uint32_t>(slice);
        out->width = w;
        out->height = h;
    }
    return p;
}

void gs_texture_unlock_level(int32_t id, uint32_t level) {
    cgs_texture* t = texture_handle_detail::texture_of(id);
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    void* p = gs_pending_upload_take(c, t);
    if (p == nullptr) return;
    auto* u = gs_record<cpacket_cmd_tex_update>(kPacketTexUpdate);
    if (u == nullptr) return;
    u->handle = uint32_t(id) + 1;
    u->level = level;
    u->data_offset = gs_frame_offset(p);
}

int32_t gs_execute_tex_update(cgs_device_context* dc, cpacket* packet) {
    auto* u = reinterpret_cast<cpacket_cmd_tex_update*>(packet);
    cgs_texture* t = g_gs_context != nullptr ? cgs_texture_get(u->handle) : nullptr;
    // One level of slice 0 is written; a level past the chain names nothing (the record would take it
    // for every level, more than the frame holds for one).
    if (t == nullptr || t->gpu == nullptr || dc->immediate == nullptr || u->level >= std::max(t->gpu->mip_count(), 1u))
        return 0;
    const uint32_t w = std::max(t->width() >> u->level, 1u), h = std::max(t->height() >> u->level, 1u);
    // A volume's level is read whole: every depth slice of it must lie in the frame's data.
    const uint32_t d = std::max(std::max(t->gpu->depth, 1u) >> u->level, 1u);
    const uint8_t* data = gs_frame_span(u->data_offset, cgs_format_level_size(t->format, w, h) * d);
    if (data == nullptr) return -1;
    spin_lock_recursive(&t->lock);
    t->gpu->upload(dc->immediate, u->level, data);
    spin_unlock_recursive(&t->lock);
    return 0;
}

int32_t gs_release_texture(int32_t id) {
    cgs_texture* t = texture_handle_detail::texture_of(id);
    if (t == nullptr) return 0;
    // The render side may still sample the texture in the frame being recorded: with the backend running,
    // the last reference goes after that frame has executed. Its name goes at once, so that a load of the
    // same name in this frame makes a new texture instead of finding the one on its way out.
    // Its count goes to 0 with it, so that it no longer counts as ready while it waits.
    if (t->reference_count <= 1 && gs_render_started()) {
        uint32_t* lock = g_gs_context->lock(kGsLockTexture);
        spin_lock_recursive(lock);
        const bool last = t->reference_count == 1;
        if (last) {
            cgs_texture_leave_registry(t);
            t->reference_count = 0;
        }
        spin_unlock_recursive(lock);
        if (!last) return 0;  // already waiting for its frame: a second release must not end it twice
        // With no room in the queue the texture is left alive rather than freed under a frame that may
        // still sample it, as every other kind of release does.
        render_release_queue_push_value(kRenderReleaseTexture, uint64_t(id) + 1);
        return 0;
    }
    cgs_texture_release(uint32_t(id) + 1);
    return 0;
}

// ---- depth surfaces

gs_depth_surface* gs_create_depth_surface(uint32_t width, uint32_t height, uint32_t format, int32_t, const void*) {
    auto* s = static_cast<gs_depth_surface*>(texture_handle_detail::allocate(sizeof(gs_depth_surface)));
    if (s == nullptr) return nullptr;
    *s = gs_depth_surface{1, -1, 0, nullptr};
    const uint32_t real = gs_map_target_size(width | height << 16);
    s->depth_target = gs_render_surface_create_depth(real & 0xFFFF, real >> 16, format != 0 ? format : kDepthFormatDefault, 1,
                                                     texture_handle_detail::reversed_flag());
    if (s->depth_target == nullptr) {
        texture_handle_detail::release_block(s);
        return nullptr;
    }
    return s;
}

gs_depth_surface* gs_create_depth_surface_for_texture(int32_t texture, const char* name) {
    const cgs_texture* t = texture_handle_detail::texture_of(texture);
    if (t == nullptr) return nullptr;
    auto* s = static_cast<gs_depth_surface*>(texture_handle_detail::allocate(sizeof(gs_depth_surface)));
    if (s == nullptr) return nullptr;
    *s = gs_depth_surface{1, -1, 0, nullptr};
    uint32_t format = 0;
    switch (t->format) {
        case 0x8108DAB8: format = 0x208DAB7; break;
        case 0x811093A9: format = 0x21093A8; break;
        case 0x12562E: format = 0x612162D; break;
        case 0x218995: format = 0x6214994; break;
        default: format = 0; break;
    }
    const uint32_t handle = format != 0 ? texture_handle_detail::named_depth_buffer(t->width(), t->height(), format, name) : 0;
    if (handle != 0) {
        s->depth_target = gs_render_surface_get(handle);
        if (s->depth_target != nullptr) {
            s->buffer_handle = handle;
            s->depth_texture = texture;
        } else {
            cgs_texture_release(handle);
        }
    }
    return s;
}

int32_t gs_create_depth_texture(uint32_t width, uint32_t height, int32_t, int32_t, const char* name) {
    const uint32_t real = gs_map_target_size(width | height << 16);
    const uint32_t handle = texture_handle_detail::named_depth_buffer(real & 0xFFFF, real >> 16, kDepthFormatDefault, name);
    const int32_t id = texture_handle_detail::id_of(handle);
    if (id >= 0) gs_set_texture_sampler_word(id, kTextureSamplerWordDepth);
    return id;
}

void gs_depth_surface_release(gs_depth_surface* s) {
    // Attachments on several recording threads take and drop references: the count changes atomically.
    if (s == nullptr || std::atomic_ref<int32_t>(s->reference_count).fetch_sub(1, std::memory_order_acq_rel) > 1) return;
    if (s->depth_target != nullptr) s->depth_target->release();
    if (s->buffer_handle != 0) cgs_texture_release(s->buffer_handle);
    s->depth_target = nullptr;
    s->buffer_handle = 0;
    gs_depth_surface_free(s);
}

void gs_depth_surface_free(gs_depth_surface* s) { texture_handle_detail::release_block(s); }

// ---- instanced meshes

gs_instanced_mesh* gs_instanced_mesh_create(uint32_t shader_index) {
    auto* m = static_cast<gs_instanced_mesh*>(texture_handle_detail::allocate(sizeof(gs_instanced_mesh)));
    if (m == nullptr) return nullptr;
    *m = gs_instanced_mesh{1, 0, nullptr, 0x7FFFFFFF, 0, nullptr, nullptr};
    if (gs_instanced_mesh_set_shader(m, shader_index) < 0) {
        texture_handle_detail::release_block(m);
        return nullptr;
    }
    return m;
}

int32_t gs_instanced_mesh_set_shader(gs_instanced_mesh* m, uint32_t shader_index) {
    cgs_shader_stage* s = gs_shader_stage_get(kGsStageVertex, shader_index);
    if (m == nullptr || s == nullptr) return kGsFail;
    gs_add_vertex_shader_ref(s->handle);
    m->vs_index = shader_index;
    m->shader_entry = s;
    return 0;
}

void gs_instanced_mesh_set_vertices(gs_instanced_mesh* m, void* vb, uint32_t count, uint32_t quads) {
    if (m == nullptr) return;
    // The buffer it replaces gives back the mesh's reference, as new instance data does.
    if (m->vertex_buffer0 != nullptr) render_release_queue_push(kRenderReleaseVertexBuffer, m->vertex_buffer0);
    // Under the buffer lock: the render thread's releases lower the same count.
    cgs_vertex_buffer_addref(static_cast<cgs_vertex_buffer*>(vb));
    m->vertex_buffer0 = vb;
    m->vertex_count = count;
    m->quads = quads;
}

void gs_instanced_mesh_set_instances(gs_instanced_mesh* m, void* vb) {
    if (m == nullptr) return;
    if (m->vertex_buffer1 != nullptr) render_release_queue_push(kRenderReleaseVertexBuffer, m->vertex_buffer1);
    cgs_vertex_buffer_addref(static_cast<cgs_vertex_buffer*>(vb));
    m->vertex_buffer1 = vb;
}

void gs_instanced_mesh_release(gs_instanced_mesh* m) {
    if (m == nullptr || --m->reference_count > 0) return;
    if (m->vertex_buffer0 != nullptr) render_release_queue_push(kRenderReleaseVertexBuffer, m->vertex_buffer0);
    if (m->vertex_buffer1 != nullptr) render_release_queue_push(kRenderReleaseVertexBuffer, m->vertex_buffer1);
    if (m->shader_entry != nullptr) gs_release_vertex_shader(static_cast<const cgs_shader_stage*>(m->shader_entry)->handle);
    texture_handle_detail::release_block(m);
}

void gs_draw_instanced_mesh(gs_instanced_mesh* m, uint32_t instances) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || m == nullptr) return;
    c->vs_index = static_cast<uint16_t>(m->vs_index);
    c->vertex_format = nullptr;
    c->dirty |= (1u << 4) | (1u << 6);
    if (m->vertex_buffer0 != c->vertex_buffers[0] || c->vertex_buffer_offsets[0] != 0) {
        c->vertex_buffers[0] = m->vertex_buffer0;
        c->vertex_buffer_offsets[0] = 0;
        c->dirty |= 1u << 7;
    }
    if (m->vertex_buffer1 != c->vertex_buffers[1] || c->vertex_buffer_offsets[1] != 0) {
        c->vertex_buffers[1] = m->vertex_buffer1;
        c->vertex_buffer_offsets[1] = 0;
        c->dirty |= 1u << 8;
    }
    gs_draw_instanced(m->quads != 0 ? kPrimitiveQuads : 4, m->vertex_count, instances);
}

}  // namespace vqd
