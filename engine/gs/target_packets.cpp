/*
 * Records render-target work as packets and later executes those packets on a device context. The
 * recording half works on the current render context: it looks up the depth surface attached to a
 * texture, updates the context's size and bound key, and writes clear, bind, resolve and restore
 * packets. The execution half carries them out and tracks, per execution slot, whether depth has
 * been written since the last bind. A depth resolve must be recorded ahead of the bind that
 * replaces its target, because the bind resets that flag. The attachment table and the size remap
 * list have a lock each, and the depth-copy marks are atomic bits.
 */
#include "engine/gs/target_packets.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_surface.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/system/debug_output.h"
#include "engine/system/lock_word.h"
#include "engine/system/small_container.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {
namespace target_packets {

// Texture id -> attached gs_depth_surface*, in ascending id order over a fixed room; every access holds
// the lock (the binds of several recording threads read it while a texture release or an attach writes it).
uint32_t g_lock = 0;
sorted_id_map_entry g_attachment_room[kAttachmentCapacity];
// Each non-null surface in the table counts for one reference, taken on attach and given back when
// the entry is replaced or removed.
sorted_id_map g_attachments{g_attachment_room, 0, int32_t(kAttachmentCapacity)};

// Both sizes are packed as width in the low 16 bits and height in the high 16 bits: 1280 by 720 is
// 0x02D00500.
struct remap {
    uint32_t requested, real;
};
uint32_t g_remap_lock = 0;
remap g_remaps[kTargetSizeRemapCapacity];
uint32_t g_remap_count = 0;

void record_simple(uint32_t kind) { gs_record_packet(kind); }

// Puts back the slot's default pixel samplers after a packet that may have changed them. The dirty
// bit has to go with the new list, as it is what marks the list as changed.
void restore_default_overrides(cgs_device_context* dc, uint32_t slot) {
    dc->override_list[kSamplerPixel] = g_render.sampler_overrides[slot];
    dc->dirty_draw |= kDcDirtyPixelOverrides;
}

uint32_t slot_now() {
    const uint32_t s = gs_execution_slot();
    // An out-of-range slot falls back to 0, so the result can always index the per-slot arrays.
    return s < kExecutionSlotCount ? s : 0;
}

}  // namespace target_packets
}  // namespace

// ---- depth-copy marks

void gs_mark_depth_copy(int32_t id) {
    if (id < 0 || uint32_t(id) >= kTextureHandleCount) return;
    // One bit per texture id, 64 to a word: id 130 is bit 2 of word 2. The atomic OR keeps marks
    // that other threads set in the same word; relaxed order means that it publishes no other
    // data.
    g_render.depth_copy_marks[uint32_t(id) / 64].fetch_or(uint64_t{1} << (id & 63), std::memory_order_relaxed);
}

// Tests and clears in one atomic step, so when several threads ask about one mark, only one of
// them gets true.
bool gs_take_depth_copy(int32_t id) {
    if (id < 0 || uint32_t(id) >= kTextureHandleCount) return false;
    const uint64_t bit = uint64_t{1} << (id & 63);
    return (g_render.depth_copy_marks[uint32_t(id) / 64].fetch_and(~bit, std::memory_order_relaxed) & bit) != 0;
}

// Looks without clearing, so the mark is still there for gs_take_depth_copy.
bool gs_depth_copy_marked(int32_t id) {
    if (id < 0 || uint32_t(id) >= kTextureHandleCount) return false;
    return (g_render.depth_copy_marks[uint32_t(id) / 64].load(std::memory_order_relaxed) >> (id & 63) & 1) != 0;
}

// ---- target-size remap

bool gs_add_target_size_remap(uint32_t w, uint32_t h, uint32_t rw, uint32_t rh) {
    // Duplicates are not looked for. The look-ups stop at the first match, so an earlier entry for
    // the same size wins over a later one. The message is printed after the lock is released.
    spin_lock(&target_packets::g_remap_lock);
    const bool room = target_packets::g_remap_count < kTargetSizeRemapCapacity;
    if (room)
        target_packets::g_remaps[target_packets::g_remap_count++] = {(w & 0xFFFF) | h << 16, (rw & 0xFFFF) | rh << 16};
    spin_unlock(&target_packets::g_remap_lock);
    if (!room) debug_print("render: target-size remap list full (%u), %ux%u refused\n", kTargetSizeRemapCapacity, w, h);
    return room;
}

// Requested size to real size. A size that is not in the list comes back unchanged.
uint32_t gs_map_target_size(uint32_t packed) {
    spin_lock(&target_packets::g_remap_lock);
    uint32_t r = packed;
    for (uint32_t i = 0; i < target_packets::g_remap_count; ++i)
        if (target_packets::g_remaps[i].requested == packed) {
            r = target_packets::g_remaps[i].real;
            break;
        }
    spin_unlock(&target_packets::g_remap_lock);
    return r;
}

// The reverse look-up, from real to requested. If two requested sizes share one real size, the
// entry added first is returned for both.
uint32_t gs_unmap_target_size(uint32_t packed) {
    spin_lock(&target_packets::g_remap_lock);
    uint32_t r = packed;
    for (uint32_t i = 0; i < target_packets::g_remap_count; ++i)
        if (target_packets::g_remaps[i].real == packed) {
            r = target_packets::g_remaps[i].requested;
            break;
        }
    spin_unlock(&target_packets::g_remap_lock);
    return r;
}

void gs_clear_target_size_remaps() {
    spin_lock(&target_packets::g_remap_lock);
    // Resetting the count is enough, since entries at or past it are not read.
    target_packets::g_remap_count = 0;
    spin_unlock(&target_packets::g_remap_lock);
}

// ---- attachments

int32_t gs_attach_depth_surface(int32_t texture, gs_depth_surface* surface) {
    // texture is a zero-based id, while handles are one higher and keep 0 for none; hence the + 1
    // here and in the calls below.
    if (texture < 0 || g_gs_context == nullptr || gs_render_texture_view_set(uint32_t(texture) + 1) == nullptr)
        return kGsFail;
    gs_depth_surface* old = nullptr;
    spin_lock(&target_packets::g_lock);
    void** value = sorted_id_map_get(&target_packets::g_attachments, uint32_t(texture));
    const bool stored = value != nullptr;
    if (stored) {
        old = static_cast<gs_depth_surface*>(*value);
        *value = surface;
    }
    // Counted while the lock is still held: once it is free, another thread could replace this
    // entry and give back a reference that had not been taken yet.
    if (stored && surface != nullptr) std::atomic_ref<int32_t>(surface->reference_count).fetch_add(1, std::memory_order_relaxed);
    spin_unlock(&target_packets::g_lock);
    if (!stored) {
        debug_print("render: attachment table full (%u), texture %d refused\n", kAttachmentCapacity, texture);
        return kGsFail;
    }
    // The old surface is released after the new one was counted, so attaching the same surface
    // again cannot drop its count to zero on the way. It also happens outside the lock, which is
    // then held only briefly.
    gs_depth_surface_release(old);
    return 0;
}

// found tells an entry with a null surface, a colour-only target, from a texture with no entry at
// all. No reference is added for the caller, so the surface lives only as long as its other
// references do.
gs_depth_surface* gs_attached_depth_surface(int32_t texture, bool* found) {
    spin_lock(&target_packets::g_lock);
    const int32_t at = sorted_id_map_find(&target_packets::g_attachments, uint32_t(texture));
    gs_depth_surface* s = at >= 0 ? static_cast<gs_depth_surface*>(target_packets::g_attachments.entries[at].value) : nullptr;
    spin_unlock(&target_packets::g_lock);
    if (found != nullptr) *found = at >= 0;
    return s;
}

const sorted_id_map* gs_attachment_table() { return &target_packets::g_attachments; }

void gs_render_texture_release_hook(void* object) {
    auto* t = static_cast<cgs_texture*>(object);
    // The texture's own id is one-based, and 0 means that it never had one.
    if (t == nullptr || t->id == 0) return;
    const uint32_t id = t->id - 1;
    gs_depth_surface* old = nullptr;
    spin_lock(&target_packets::g_lock);
    sorted_id_map& map = target_packets::g_attachments;
    const int32_t at = sorted_id_map_find(&map, id);
    if (at >= 0) {
        // The map has no erase: the entries above move down one place.
        old = static_cast<gs_depth_surface*>(map.entries[at].value);
        // With 5 entries and the match at index 1, the 3 entries above it move down; a match at
        // the end moves nothing. Ascending id order is kept, which the search relies on.
        std::memmove(&map.entries[at], &map.entries[at + 1], sizeof(sorted_id_map_entry) * size_t(map.count - at - 1));
        --map.count;
    }
    spin_unlock(&target_packets::g_lock);
    gs_depth_surface_release(old);
}

void gs_attachments_reset() {
    spin_lock(&target_packets::g_lock);
    const int32_t n = target_packets::g_attachments.count;
    target_packets::g_attachments.count = 0;
    spin_unlock(&target_packets::g_lock);
    for (int32_t i = 0; i < n; ++i)
        gs_depth_surface_release(static_cast<gs_depth_surface*>(target_packets::g_attachment_room[i].value));
}

// ---- recording

void gs_clear(uint32_t flags, uint32_t colour) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    // gs_record can return null, in which case the clear is dropped.
    if (auto* p = gs_record<cpacket_cmd_clear>(kPacketClear)) {
        p->flags = flags;
        p->colour = colour;
    }
    gs_context_invalidate_sent(c);
}

void gs_bind_render_target(int32_t target, int32_t sub) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    // Target in the high half, sub in the low half: target 5 with sub 2 is 0x0000000500000002.
    // gs_resolve_render_target takes the target back out of the high half.
    const uint64_t key = uint64_t{static_cast<uint32_t>(target)} << 32 | static_cast<uint32_t>(sub);
    // Binding what is already bound records no bind packet, but the viewport, screen rectangle and
    // 2D size below are still reset.
    if (key != c->bound_target_key) {
        // Runs before the bind is recorded, so anything it records still belongs to the old
        // target.
        gs_flush_immediate(0);
        if (c->bound_depth_surface != nullptr) {
            const gs_depth_surface* bound = c->bound_depth_surface;
            if (bound->depth_texture != -1) {
                // Recorded ahead of the new bind so that it executes while the old depth target is
                // bound and its written flag is still set. A depth_texture of -1 means that the
                // surface has no texture to copy into.
                if (auto* p = gs_record<cpacket_cmd_depth_resolve>(kPacketDepthResolve)) p->depth_texture = bound->depth_texture;
            }
        }
        if (target == 0) {
            // Target 0 is the main output, so its size is the render size and it has no depth
            // surface.
            std::memcpy(&c->transform.target_size, g_render.render_size, sizeof c->transform.target_size);
            target_packets::record_simple(kPacketRtBind);
            c->bound_depth_surface = nullptr;
        } else {
            bool found = false;
            gs_depth_surface* surface = gs_attached_depth_surface(target, &found);
            // Only textures with an entry in the attachment table can be bound as targets, even
            // when the surface in that entry is null.
            const cgs_texture* t = found && g_gs_context != nullptr ? cgs_texture_get(uint32_t(target) + 1) : nullptr;
            if (t != nullptr) {
                // The texture may have a remapped real size; going back to the requested one keeps
                // drawing coordinates in the units the caller asked for. The vector holds width,
                // height and their reciprocals, with 0 in place of a division by zero.
                const uint32_t size = gs_unmap_target_size(t->width() | t->height() << 16);
                const float w = float(size & 0xFFFF), h = float(size >> 16);
                c->transform.target_size = float4{{w, h, w != 0 ? 1.0f / w : 0.0f, h != 0 ? 1.0f / h : 0.0f}};
                gs_set_depth_mode(surface != nullptr ? 0 : 3);
                c->bound_depth_surface = surface;
                int32_t load_back = -1;
                // The take comes last in the condition because it clears the mark: it must not be
                // used up when there is no depth texture to load from. The load-back thus happens
                // on one bind per mark.
                if (surface != nullptr && surface->depth_texture >= 0 && gs_take_depth_copy(surface->depth_texture))
                    load_back = surface->depth_texture;
                if (auto* p = gs_record<cpacket_cmd_rt_bind_tex>(kPacketRtBindTex)) {
                    p->target = static_cast<uint32_t>(target);
                    p->sub = static_cast<uint32_t>(sub);
                    // The surface travels as a bare address with no reference added, so it has to
                    // stay alive until the packet has been executed.
                    p->surface = reinterpret_cast<uintptr_t>(surface);
                    p->load_back = load_back;
                }
            }
        }
    }
    c->bound_target_key = key;
    gs_reload_cull_mode(c);
    gs_set_viewport(nullptr, 0.0f, 0.0f);
    gs_set_screen_rect(nullptr, 7);
    gs_set_2d_screen_size(c->transform.target_size.v[0], c->transform.target_size.v[1]);
    gs_context_invalidate_sent(c);
}

int32_t gs_resolve_render_target(uint32_t destination, uint32_t flags) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return 0;
    if (auto* p = gs_record<cpacket_cmd_rt_resolve>(kPacketRtResolve)) {
        p->bound_target = static_cast<uint32_t>(c->bound_target_key >> 32);
        p->destination = destination;
        p->flags = flags;
    }
    gs_context_invalidate_sent(c);
    return 0;
}

int32_t gs_restore_render_target(uint32_t source, uint32_t flags) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return 0;
    if (auto* p = gs_record<cpacket_cmd_rt_restore>(kPacketRtRestore)) {
        p->source = source;
        p->flags = flags;
    }
    gs_reset_drawing_state(c);
    return 0;
}

namespace {
namespace target_packets {

uint32_t render_format(uint32_t format) {
    if (format == 0) return 0x8110ED57;         // B8G8R8A8_UNORM
    if (format == 0x0008EAD5) return 0x0104E0C1;  // B5G6R5 becomes A8
    return format;
}

int32_t finish_render_texture(uint32_t handle, gs_depth_surface* surface) {
    // A zero handle means that the texture was not made; callers get -1 in place of an id.
    if (handle == 0) return -1;
    const int32_t id = static_cast<int32_t>(handle) - 1;
    gs_set_texture_filter(id, 1);
    // Read after the filter is set, so a change the filter makes to the word is kept. The mask
    // keeps bits 0-2 and 6-11, and the fields at bits 3-5 and 12-15 are both set to 1: 0xFFFF
    // would become 0x1FCF.
    const uint16_t word = gs_texture_sampler_word(id);
    // Address mode 1 (wrap) on u, v and w as they were, comparison 1.
    gs_set_texture_sampler_word(id, static_cast<uint16_t>((word & 0x0FC7u) | 1u << 3 | 1u << 12));
    // Attached even when surface is null, since gs_bind_render_target accepts only textures that
    // have an entry.
    gs_attach_depth_surface(id, surface);
    return id;
}

}  // namespace target_packets
}  // namespace

int32_t gs_create_render_texture(uint32_t width, uint32_t height, gs_depth_surface* surface, uint32_t format,
                                 uint32_t mip_count, const char* name) {
    if (g_gs_context == nullptr) return -1;
    // The texture is made at the real size, while the caller goes on thinking in the requested
    // one; gs_bind_render_target maps it back. Both sides are limited to 16 bits by the packing.
    const uint32_t real = gs_map_target_size((width & 0xFFFF) | height << 16);
    // Each call makes a texture of its own, so the name is not a look-up key: it names the GPU resource
    // for debugging tools.
    const uint32_t handle = gs_render_texture_create(real & 0xFFFF, real >> 16, std::max(mip_count, 1u),
                                                     target_packets::render_format(format), 1, cgs_texture_unique_key(), 0,
                                                     nullptr, 0);
    if (const cgs_gpu_texture* g = handle != 0 ? cgs_texture_get_gpu(handle) : nullptr)
        gs_set_debug_name(g->resource, name);
    return target_packets::finish_render_texture(handle, surface);
}

// Cube targets are made at exactly the size given, without the size remap, and take no debug name.
int32_t gs_create_render_cube_texture(uint32_t size, gs_depth_surface* surface, uint32_t format, uint32_t mip_count) {
    if (g_gs_context == nullptr) return -1;
    const uint32_t handle = gs_render_texture_create_cube(size, std::max(mip_count, 1u), target_packets::render_format(format),
                                                          cgs_texture_unique_key(), 0, nullptr, 0);
    return target_packets::finish_render_texture(handle, surface);
}

// ---- execution

int32_t gs_execute_clear(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_clear*>(packet);
    const uint32_t slot = target_packets::slot_now();
    dc->clear(p->flags & 0xF, p->colour, 0);
    // Bit 1 of the flags counts as a depth write, so the next depth resolve in this slot copies
    // the depth out.
    if (p->flags & 2) g_render.depth_written[slot] = 1;
    target_packets::restore_default_overrides(dc, slot);
    return 0;
}

int32_t gs_execute_depth_resolve(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_depth_resolve*>(packet);
    const uint32_t slot = target_packets::slot_now();
    // Skips the copy when no depth was written since the last bind or resolve. The flag is cleared
    // either way, so a second resolve in a row copies nothing.
    if (g_render.depth_written[slot] != 0 && p->depth_texture >= 0)
        gs_copy_depth_to_texture(dc, static_cast<uint32_t>(p->depth_texture) + 1);
    g_render.depth_written[slot] = 0;
    return 0;
}

int32_t gs_execute_rt_bind(cgs_device_context* dc, cpacket*) {
    const uint32_t slot = target_packets::slot_now();
    // The display texture when there is one, else the back buffer; no depth target either way.
    const cgs_target_binding t{g_render.display_texture, 0};
    dc->set_render_targets(&t, 1, nullptr, 0);
    target_packets::restore_default_overrides(dc, slot);
    g_render.depth_written[slot] = 0;
    return 0;
}

int32_t gs_execute_rt_bind_tex(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_rt_bind_tex*>(packet);
    const uint32_t slot = target_packets::slot_now();
    const auto* surface = reinterpret_cast<const gs_depth_surface*>(static_cast<uintptr_t>(p->surface));
    // The low byte of sub goes to bits 24-31, where subresource codes hold the cube face: sub 3
    // becomes 0x03000000.
    const cgs_target_binding t{p->target + 1, (p->sub & 0xFF) << 24};
    dc->set_render_targets(&t, 1, surface != nullptr ? surface->depth_target : nullptr, 0);
    // The load-back draws into the target just bound, so it must follow set_render_targets. Its
    // sampler override has to be in place before the draw and is undone by the restore below.
    if (p->load_back != -1 && g_gs_context != nullptr) {
        dc->override_list[kSamplerPixel] = g_gs_context->sampler_sets[1];  // point sampling
        dc->dirty_draw |= kDcDirtyPixelOverrides;
        gs_draw_texture_scaled(dc, static_cast<uint32_t>(p->load_back) + 1, 0);
    }
    target_packets::restore_default_overrides(dc, slot);
    // Cleared after the load-back, so that only what is drawn later counts as new depth.
    g_render.depth_written[slot] = 0;
    return 0;
}

int32_t gs_execute_rt_resolve(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_rt_resolve*>(packet);
    // Packets carry zero-based ids and the copy takes handles, hence the + 1. Bit 0 of the flags
    // is set whatever the caller passed.
    gs_copy_bound_target_to_texture(dc, p->destination + 1, p->flags | 1, 0);
    return 0;
}

int32_t gs_execute_rt_restore(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_rt_restore*>(packet);
    // The opposite direction to the resolve, from a texture into the bound target, with the flags
    // passed on unchanged.
    gs_copy_texture_to_bound_target(dc, p->source + 1, p->flags, 0);
    return 0;
}

}  // namespace vqd
