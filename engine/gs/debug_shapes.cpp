/*
 * Records single debug shapes as packets and later replays them on the executing device context.
 * The public draw calls differ just in shape index and transform and all go through one recorder,
 * which copies camera, transform and parameters into frame memory and stores the block's offset in
 * the packet. Execution finds the block again, sets colour and camera constants, and calls the
 * shape drawer with a table of callbacks. Those callbacks reach the device context through a
 * context pointer, so the drawer's shaders, buffers and constants end up on that context. Recorder
 * and executor must agree on the block layout: view at 0, projection at 64, transform at 128,
 * parameters at 192.
 */
#include "engine/gs/debug_shapes.h"

#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_bank.h"
#include "engine/gs/gs_constant_bank.h"
#include "engine/gs/debug_draw.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/input_layout.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/shader_stage.h"
#include "engine/gs/user_draw.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {
namespace debug_shapes {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Only the fixed-function state travels with a shape; shaders, textures and buffers are its drawer's.
constexpr uint32_t kShapeExcluded = ~0xFu;

// Null comes back when there is no render context, no parameters, or no room. The block is
// allocated before the packet, so a failed allocation leaves no packet pointing at nothing. The
// size depends on the shape: a capsule takes 192 + 48 = 240 bytes, a sphere 192 + 16 = 208.
cpacket_primitive_draw* record(uint32_t shape, const void* parameters, const float* transform) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || parameters == nullptr) return nullptr;
    const uint32_t bytes = kDebugShapeCameraBytes + kDebugShapeParameterBytes[shape];
    auto* block = static_cast<uint8_t*>(gs_frame_alloc_on(c, bytes));
    if (block == nullptr) return nullptr;
    auto* p = reinterpret_cast<cpacket_primitive_draw*>(gs_record_packet_on(c, kPacketDebugShapeFirst + shape));
    if (p == nullptr) return nullptr;
    gs_fill_packet_state(c, &p->base, kShapeExcluded, false);
    // The colour is copied now, so a later gs_set_draw_color does not alter shapes already
    // recorded.
    p->color = c->draw_colours[kDrawColourIndex];
    std::memcpy(block, &c->transform.view, 64);
    std::memcpy(block + 64, &c->transform.projection, 64);
    std::memcpy(block + 128, transform != nullptr ? transform : kIdentity, 64);
    std::memcpy(block + kDebugShapeCameraBytes, parameters, kDebugShapeParameterBytes[shape]);
    // An offset is stored, not a pointer; gs_execute_debug_shape turns it back into an address
    // with gs_frame_span and the same size sum.
    p->data_offset = gs_frame_offset(block);
    // Executing the shape leaves its own shaders and vertex buffer bound: the next draw sends its own.
    c->dirty |= 0xF0;
    c->sent_vs_index = c->sent_ps_index = 0xFFFF;
    gs_flush_immediate(0);
    return p;
}

// The executing device context and the drawer's state, which the calls below are given as context.
struct shape_target {
    // Lives on the stack of gs_execute_debug_shape, so the drawer may use the context pointer just
    // for the length of that call.
    cgs_device_context* dc;
    gs_debug_draw_state* state;
};

cgs_device_context* wrapper_of(void* context) { return static_cast<shape_target*>(context)->dc; }

constexpr uint64_t kGeometryFlagsLocation = kBankKeyGeometryFlags << 16;

// The first word of the geometry stage's flag row: bits 0 and 1 tell a line effect which faces to cull.
uint32_t geometry_flags(cgs_device_context* dc) {
    // Without a constant bank the flags read as 0. The word is copied as raw bits because the bank
    // row is made of floats.
    if (dc->constant_bank == nullptr) return 0;
    uint32_t word;
    std::memcpy(&word, gs_bank_slot_address(dc->constant_bank, kGeometryFlagsLocation), 4);
    return word;
}

// A flag word the drawer changed goes into the bank before the draw that needs it.
void send_geometry_flags(shape_target& t) {
    gs_debug_draw_state* s = t.state;
    // With no bank the dirty mark stays set and nothing is written.
    if (s->constants_dirty == 0 || t.dc->constant_bank == nullptr) return;
    s->constants_dirty = 0;
    float row[4];
    // The bank is written a whole row at a time, so the current row is read first and just its
    // first word is replaced; the other three lanes keep their values.
    std::memcpy(row, gs_bank_slot_address(t.dc->constant_bank, kGeometryFlagsLocation), sizeof row);
    std::memcpy(&row[0], &s->stage_flags, 4);
    gs_write_bank_constants(t.dc->constant_bank, kGeometryFlagsLocation, row, 1);
}

// The drawer's calls on the executing device context.
// The effect's stages are selected on the wrapper, whose state application binds them (with the vertex
// stage's own declaration and input layout) at the draw.
void set_effect(void* context, uint64_t effect) {
    // The effect packs both stages: bits 0-15 the vertex shader index, bits 16-31 the pixel shader
    // index. For example 0x00050003 selects vertex shader 3 and pixel shader 5.
    auto* w = wrapper_of(context);
    w->vs_index = static_cast<uint16_t>(effect & 0xFFFF);
    w->ps_index = static_cast<uint16_t>((effect >> 16) & 0xFFFF);
    w->vertex_format = nullptr;
    w->dirty_draw |= kDcDirtyVertexShader | kDcDirtyPixelShader | kDcDirtyVertexFormat;
}
void set_topology(void* context, uint32_t topology) {
    auto* w = wrapper_of(context);
    // The topology goes to the immediate context at once, and the wrapper's copy is updated with
    // it so that the two stay in step.
    w->immediate->ia_set_primitive_topology(plat::gpu::primitive_topology(topology));
    w->topology = topology;
}
void set_vertex_buffer(void* context, const void* buffer, uint32_t stride) {
    gs_bind_debug_vertex_buffer(wrapper_of(context), buffer, stride);
}
void draw_up(void* context, const void* vertices, uint32_t count, uint32_t stride) {
    send_geometry_flags(*static_cast<shape_target*>(context));
    gs_dc_draw_up(wrapper_of(context), vertices, count, stride);
}
// The callback takes vertices per instance before the instance data, while gs_dc_draw_instanced_up
// takes the instance data first; keep the swap when changing either side.
void draw_instanced_up(void* context, uint32_t vertices, const void* instances, uint32_t count, uint32_t stride) {
    send_geometry_flags(*static_cast<shape_target*>(context));
    gs_dc_draw_instanced_up(wrapper_of(context), instances, vertices, count, 0, stride);
}
void set_ps_texture(void* context, uint32_t slot, uint32_t texture) { wrapper_of(context)->bind_ps_texture(slot, texture); }
// Into the per-draw block of the wrapper's constant bank, uploaded with the draw.
void set_draw_constants(void* context, const void* data, uint32_t bytes) {
    wrapper_of(context)->set_user_block_vs(data, bytes);
}

// Filled by position, so the order has to follow the members of gs_debug_draw_ops.
constexpr gs_debug_draw_ops kOps = {set_effect, set_topology, set_vertex_buffer, draw_up, draw_instanced_up,
                                    set_ps_texture, set_draw_constants};

}  // namespace debug_shapes
}  // namespace

// Without a render context nothing is set and 0 is returned, which a caller can't tell from a
// previous colour of 0.
uint32_t gs_set_draw_color(uint32_t color) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return 0;
    const uint32_t previous = c->draw_colours[kDrawColourIndex];
    c->draw_colours[kDrawColourIndex] = color;
    return previous;
}

cpacket_primitive_draw* gs_draw_debug_aabox(const void* p) { return debug_shapes::record(kShapeAabox, p, nullptr); }
cpacket_primitive_draw* gs_draw_debug_aabox_transformed(const void* p, const float* m) {
    return debug_shapes::record(kShapeAabox, p, m);
}
cpacket_primitive_draw* gs_draw_debug_capsule(const void* p) { return debug_shapes::record(kShapeCapsule, p, nullptr); }
cpacket_primitive_draw* gs_draw_debug_capsule_transformed(const void* p, const float* m) {
    return debug_shapes::record(kShapeCapsule, p, m);
}
cpacket_primitive_draw* gs_draw_debug_orbox(const void* p) { return debug_shapes::record(kShapeOrbox, p, nullptr); }
cpacket_primitive_draw* gs_draw_debug_orbox_transformed(const void* p, const float* m) {
    return debug_shapes::record(kShapeOrbox, p, m);
}
cpacket_primitive_draw* gs_draw_debug_quadrangle(const void* p) {
    return debug_shapes::record(kShapeQuadrangle, p, nullptr);
}
cpacket_primitive_draw* gs_draw_debug_quadrangle_transformed(const void* p, const float* m) {
    return debug_shapes::record(kShapeQuadrangle, p, m);
}
cpacket_primitive_draw* gs_draw_debug_segment(const void* p) { return debug_shapes::record(kShapeSegment, p, nullptr); }
cpacket_primitive_draw* gs_draw_debug_segment_transformed(const void* p, const float* m) {
    return debug_shapes::record(kShapeSegment, p, m);
}
cpacket_primitive_draw* gs_draw_debug_sphere(const void* p) { return debug_shapes::record(kShapeSphere, p, nullptr); }
// Unlike the other transformed forms, this one takes the matrix first and the parameters second.
cpacket_primitive_draw* gs_draw_debug_sphere_transformed(const float* m, const void* p) {
    return debug_shapes::record(kShapeSphere, p, m);
}
cpacket_primitive_draw* gs_draw_debug_triangle(const void* p) {
    return debug_shapes::record(kShapeTriangle, p, nullptr);
}
cpacket_primitive_draw* gs_draw_debug_triangle_transformed(const void* p, const float* m) {
    return debug_shapes::record(kShapeTriangle, p, m);
}

// Returns -1 for a packet that can't be executed and 0 otherwise, including when there is no
// immediate context to draw on. The block is looked up before the packet state is applied, so a
// bad offset leaves the device context as it was.
int32_t gs_execute_debug_shape(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_primitive_draw*>(packet);
    // Unsigned arithmetic: a packet kind below the first shape wraps to a huge number and fails
    // the range check too.
    const uint32_t shape = gs_packet_kind_of(packet) - kPacketDebugShapeFirst;
    if (shape >= kShapeCount) return -1;
    const uint8_t* block = gs_frame_span(p->data_offset, kDebugShapeCameraBytes + kDebugShapeParameterBytes[shape]);
    if (block == nullptr || !gs_apply_packet_state(dc, &p->base)) return -1;
    if (dc->immediate == nullptr) return 0;
    // The bytes are taken from the lowest up, so b0 is blue and b3 alpha. For 0x80FF0040 they are
    // 0.251, 0, 1 and 0.502. Alpha goes into the last lane of the first row, the other three into
    // the third row in blue, green, red order.
    const uint32_t c = p->color;
    const float b0 = float(c & 0xFF) / 255.0f, b1 = float((c >> 8) & 0xFF) / 255.0f;
    const float b2 = float((c >> 16) & 0xFF) / 255.0f, b3 = float(c >> 24) / 255.0f;
    const float rows[12] = {0, 0, 0, b3, 0, 0, 0, 0, b0, b1, b2, 0};
    dc->set_color_rows(rows);
    float camera[48];
    std::memcpy(camera, block, sizeof camera);
    // The 48 floats are three matrices in the order they were recorded: view from 0, projection
    // from 16, transform from 32.
    dc->set_view_projection(camera, camera + 16);
    dc->set_world(camera + 32);
    dc->apply_draw_state();
    gs_debug_draw_state state{};
    debug_shapes::shape_target target{dc, &state};
    state.context = &target;
    state.ops = &debug_shapes::kOps;
    // The drawer starts from the state words the context holds after the packet state has been
    // applied, so they must be read after apply_draw_state.
    state.rasterizer_word = dc->raster_key;
    state.stage_flags = debug_shapes::geometry_flags(dc);
    state.topology = dc->topology;
    state.depth_stencil_word = dc->depth_key;
    state.depth_mode = dc->depth_mode;
    const uint8_t* params = block + kDebugShapeCameraBytes;
    switch (shape) {
        case kShapeAabox: gs_draw_debug_aaboxes(&state, params, 1); break;
        case kShapeCapsule: gs_draw_debug_capsules(&state, params, 1, 0); break;
        case kShapeOrbox: gs_draw_debug_orboxes(&state, params, 1); break;
        case kShapeQuadrangle: gs_draw_debug_quadrangles(&state, params, 1); break;
        case kShapeSegment: gs_draw_debug_segments(&state, params, 1); break;
        case kShapeSphere: gs_draw_debug_spheres(&state, params, 1, 0); break;
        // The range check above leaves just the triangle for this case.
        default: gs_draw_debug_triangles(&state, params, 1); break;
    }
    // The drawer bound its own shaders and buffers behind the cache's back.
    dc->forget_shaders();
    dc->vb_id[0] = 0;
    return 0;
}

}  // namespace vqd
