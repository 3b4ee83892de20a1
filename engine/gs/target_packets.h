// Choosing where a thread draws, on the recording side: the display target or a render texture (with the
// depth surface attached to it), clears, copies of the bound colour target into a texture and back, and
// the creation of render textures. Each operation works on the calling thread's render context and
// records packets that the executing thread runs on its state cache.
#pragma once

#include <cstdint>

#include "engine/gs/packet.h"

namespace vqd {

struct gs_depth_surface;
struct cgs_texture;
struct sorted_id_map;

struct cpacket_cmd_clear {
    cpacket header;
    uint32_t flags;   // bit 0 colour, 1 depth, 2 stencil, 3 each target's own colour
    uint32_t colour;  // R, G, B, A from the lowest byte up
};
static_assert(sizeof(cpacket_cmd_clear) == 32);

struct cpacket_cmd_depth_resolve {
    cpacket header;
    int32_t depth_texture;
    uint32_t zero;
};
static_assert(sizeof(cpacket_cmd_depth_resolve) == 32);

struct cpacket_cmd_rt_bind_tex {
    cpacket header;
    uint32_t target;
    uint32_t sub;  // the low byte is used
    uint64_t surface;
    int32_t load_back;  // depth texture to load into the surface, -1 none
    uint32_t zero;
};
static_assert(sizeof(cpacket_cmd_rt_bind_tex) == 48);

struct cpacket_cmd_rt_resolve {
    cpacket header;
    uint32_t bound_target;  // the target bound when recorded (not used by the execution)
    uint32_t destination;
    uint32_t flags;  // bits 8-10 the colour slot; bit 0 an immediate copy
    uint32_t padding;
};
static_assert(sizeof(cpacket_cmd_rt_resolve) == 40);

struct cpacket_cmd_rt_restore {
    cpacket header;
    uint32_t source;
    uint32_t flags;
};
static_assert(sizeof(cpacket_cmd_rt_restore) == 32);

constexpr uint32_t kAttachmentCapacity = 4096;
constexpr uint32_t kTargetSizeRemapCapacity = 64;

// Recording side.
void gs_clear(uint32_t flags, uint32_t colour);
void gs_bind_render_target(int32_t target, int32_t sub);
int32_t gs_resolve_render_target(uint32_t destination, uint32_t flags);
int32_t gs_restore_render_target(uint32_t source, uint32_t flags);
// Render textures: the texture id, or -1 when creation failed (nothing is attached then).
int32_t gs_create_render_texture(uint32_t width, uint32_t height, gs_depth_surface* surface, uint32_t format,
                                 uint32_t mip_count, const char* name);
int32_t gs_create_render_cube_texture(uint32_t size, gs_depth_surface* surface, uint32_t format, uint32_t mip_count);
// Attaches a depth surface (null allowed) to a render texture: 0, or E_FAIL when the id names no render
// texture, or the attachment table is full (reported).
int32_t gs_attach_depth_surface(int32_t texture, gs_depth_surface* surface);
// The attached surface of a texture id (null when none), read under the attachment lock; `found` tells
// whether the id has an entry at all.
gs_depth_surface* gs_attached_depth_surface(int32_t texture, bool* found);
// The attachment table itself (texture id -> gs_depth_surface*), for inspection; read it under no
// concurrent attach or release.
const sorted_id_map* gs_attachment_table();
// The texture release hook: the released render texture leaves the attachment table.
void gs_render_texture_release_hook(void* texture);
// Forgets every attachment (render start-up and shutdown), dropping the references held.
void gs_attachments_reset();

// Target-size remap: requested -> real sizes (packed width | height << 16); false when the list is full.
bool gs_add_target_size_remap(uint32_t width, uint32_t height, uint32_t real_width, uint32_t real_height);
uint32_t gs_map_target_size(uint32_t packed);
uint32_t gs_unmap_target_size(uint32_t packed);
void gs_clear_target_size_remaps();

// Depth-copy marks, one per texture id (atomic: recording threads set, test and clear them).
void gs_mark_depth_copy(int32_t texture);
bool gs_take_depth_copy(int32_t texture);
bool gs_depth_copy_marked(int32_t texture);

// Execute operations.
int32_t gs_execute_clear(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_depth_resolve(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_rt_bind(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_rt_bind_tex(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_rt_resolve(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_rt_restore(cgs_device_context* context, cpacket* packet);

}  // namespace vqd
