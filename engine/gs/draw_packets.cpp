/*
 * Turns draw calls into packets in a render context's list and, when the list is played, turns
 * those packets into device draws. On the recording side, vertices, indices and shader constants
 * go into frame memory, and the packet keeps only their offsets. gs_fill_packet_state then adds
 * the state that changed since the context last sent it, with a bit in the header's state mask for
 * each field it wrote. The execute functions first apply that state through gs_apply_packet_state,
 * then resolve the offsets back to addresses and draw. Recording depends on order: data is copied
 * before the packet is recorded, and dirty bits are cleared only once a packet exists to carry the
 * state.
 */
#include "engine/gs/draw_packets.h"

#include <bit>
#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_surface.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/upload_ring.h"
#include "engine/gs/user_draw.h"
#include "engine/model/vertex_decl.h"
#include "engine/system/debug_output.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {
namespace draw_packets {

// Copies one constant group as a single run and returns its frame offset, or ~0u when the group is
// empty or memory is full. The run starts at the lowest set bit and is as long as the number of
// set bits, so a group's mask must be contiguous. With mask 0x30, blocks is 2 and first is 4, so
// 128 bytes are copied from bank[16]; a block is four registers, 64 bytes.
uint32_t copy_group(render_context* c, uint32_t group, const uint64_t* masks, const float4* bank) {
    const uint64_t mask = masks[group];
    if (mask == 0) return ~0u;
    const uint32_t blocks = static_cast<uint32_t>(std::popcount(mask));
    const uint32_t first = static_cast<uint32_t>(std::countr_zero(mask));
    auto* to = static_cast<uint8_t*>(gs_frame_alloc_on(c, blocks * 64));
    if (to == nullptr) return ~0u;
    std::memcpy(to, &bank[first * 4], size_t(blocks) * 64);
    return gs_frame_offset(to);
}

// Constant groups of one bank (steps 8 and 9): every group with a changed block that the shader reads.
void fill_groups(render_context* c, uint64_t* bank_dirty, uint64_t read_mask, const uint64_t* masks,
                 const uint8_t* block_group, uint32_t group_count, bool vertex, cpacket_base* p, uint64_t* r) {
    // Changed blocks that the shader does not read are left out here and keep their dirty bits,
    // unless a group copied below happens to include them.
    uint64_t d = *bank_dirty & read_mask;
    uint64_t handled = 0;
    while (d != 0) {
        const uint32_t b = static_cast<uint32_t>(std::countr_zero(d));
        const uint32_t g = block_group[b];
        if (g == 0 || g > group_count) {
            // A block outside the valid groups is dropped from the local set only, so the loop
            // moves on while its bit in bank_dirty survives.
            d &= ~(uint64_t{1} << b);
            continue;
        }
        const uint32_t offset = vertex ? gs_copy_vs_bank(c, g) : gs_copy_ps_bank(c, g);
        // One copy serves every changed block of the group, so they all leave the set together.
        // This comes before the failure test so that a full frame memory cannot make the loop
        // retry the same group forever. It also relies on masks[g] containing block b, which the
        // two tables must agree on.
        d &= ~masks[g];
        if (offset == ~0u) continue;  // frame memory full: the group stays dirty
        // Groups count from 1 and the offset arrays from 0. In the state mask, vertex groups 1 to
        // 7 take bits 33 to 39 and pixel groups 1 to 5 take bits 41 to 45.
        if (vertex)
            p->vs_bank_offsets[g - 1] = offset;
        else
            p->ps_bank_offsets[g - 1] = offset;
        *r |= uint64_t{1} << ((vertex ? 32 : 40) + g);
        // The whole group was copied, so its blocks become clean even where this shader does not
        // read them.
        handled |= masks[g];
    }
    *bank_dirty &= ~handled;
}

// Picks the vertex size: the caller's value if nonzero, else stream 0 of the selected vertex
// format, else bits 55 to 62 of the vertex shader's descriptor. Only the last is limited to one
// byte, which is why callers test the result against 0xFF.
uint32_t resolve_stride(const render_context* c, uint32_t stride) {
    if (stride != 0) return stride;
    if (c->vertex_format != nullptr) return static_cast<const cgs_vertex_decl*>(c->vertex_format)->strides[0];
    // The record of the vertex shader now selected: the one last sent may be an older shader's.
    const gs_shader_constant_record& e = g_render.vs_table[c->vs_index % kShaderTableEntries];
    return static_cast<uint32_t>(e.descriptor >> 55) & 0xFF;
}

// Records a draw packet with its snapshot; the caller fills the draw fields.
template <typename T>
T* record_draw(render_context* c, uint32_t kind, uint32_t excluded, bool write_buffers) {
    auto* p = reinterpret_cast<T*>(gs_record_packet_on(c, kind));
    // The snapshot clears dirty bits and the glow bit, so it must not run without a packet; when
    // recording fails, that state stays pending for the next draw.
    if (p != nullptr) gs_fill_packet_state(c, &p->base, excluded, write_buffers);
    return p;
}

// State bits that draws from frame memory leave pending: 7 and 8 are the two vertex buffers, 9 is
// the index buffer. These draws pass write_buffers as false, and gs_fill_packet_state clears every
// bit it was allowed to consider, so without the exclusion a buffer change would be marked as sent
// without being written.
constexpr uint32_t kFrameMemoryDrawExcluded = (1u << 7) | (1u << 8) | (1u << 9) | (1u << 11);

void* copy_to_frame(render_context* c, const void* data, uint64_t bytes) {
    // Sizes arrive as 64-bit products so that this test sees the true value. For example,
    // 0x10000000 vertices of 32 bytes make 0x200000000, which would become 0 if narrowed first.
    if (bytes > 0xFFFFFFFFull) return nullptr;
    void* to = gs_frame_alloc_on(c, static_cast<uint32_t>(bytes));
    if (to != nullptr && bytes != 0) std::memcpy(to, data, bytes);
    return to;
}

}  // namespace draw_packets
}  // namespace

// Group numbers past the table give ~0u, the same result as an empty group or full frame memory,
// so callers have a single value to test.
uint32_t gs_copy_vs_bank(render_context* c, uint32_t group) {
    return group <= 7 ? draw_packets::copy_group(c, group, g_render.vs_group_mask, c->vs_registers) : ~0u;
}

uint32_t gs_copy_ps_bank(render_context* c, uint32_t group) {
    return group <= 5 ? draw_packets::copy_group(c, group, g_render.ps_group_mask, c->ps_registers) : ~0u;
}

// Moves pending state from the context into the packet. A dirty bit only says that a value may
// have changed: keys, shaders and draw parameters are also compared with the last sent copy, so a
// value set and then set back is not sent again. The order matters, because the texture and
// constant steps use the shader records refreshed in the middle.
void gs_fill_packet_state(render_context* c, cpacket_base* p, uint32_t excluded, bool write_buffers) {
    // The glow bit belongs to this one draw; the additive state stays until it is set back.
    p->draw_flags = uint8_t((c->glow_bit != 0 ? kDrawFlagGlow : 0) | (c->additive_state != 0 ? kDrawFlagAdditive : 0));
    c->glow_bit = 0;
    uint32_t m = static_cast<uint32_t>(c->dirty) & ~excluded;
    uint64_t r = 0;
    if (m != 0) {
        // Keys.
        if ((m & 1) && c->raster_key != c->sent_raster_key) {
            c->sent_raster_key = c->raster_key;
            c->sent_raster_extra[0] = c->raster_extra[0];
            c->sent_raster_extra[1] = c->raster_extra[1];
            p->raster_key = c->raster_key;
            r |= 1;
        }
        if ((m & 2) && c->blend_key != c->sent_blend_key) {
            c->sent_blend_key = c->blend_key;
            p->blend_key = c->blend_key;
            r |= 2;
        }
        if ((m & 4) && c->depth_stencil_key != c->sent_depth_stencil_key) {
            c->sent_depth_stencil_key = c->depth_stencil_key;
            c->sent_depth_mode = c->depth_mode;
            p->depth_stencil_key = c->depth_stencil_key;
            r |= 4;
        }
        if ((m & 8) && c->stencil_ref != c->sent_stencil_ref) {
            p->stencil_ref = static_cast<uint8_t>(c->stencil_ref);
            r |= 8;
        }
        // Shaders.
        if ((m & 0x10) && c->vs_index != c->sent_vs_index) {
            c->sent_vs_index = c->vs_index;
            const gs_shader_constant_record& e = g_render.vs_table[c->vs_index % kShaderTableEntries];
            // The selected shader's record is cached in the context because the texture step reads
            // its descriptor and the constant step its block mask, on this draw and on later ones
            // that keep the shader.
            c->vs_entry[0] = e.descriptor;
            c->vs_entry[1] = e.block_mask;
            p->vs_index = c->vs_index;
            p->vertex_format = reinterpret_cast<uintptr_t>(c->vertex_format);
            c->sent_vertex_format = c->vertex_format;
            // A new vertex shader takes its vertex format along even if the format is unchanged,
            // hence both bits.
            r |= 0x10 | 0x40;
        } else if ((m & 0x40) && c->vertex_format != c->sent_vertex_format) {
            p->vertex_format = reinterpret_cast<uintptr_t>(c->vertex_format);
            c->sent_vertex_format = c->vertex_format;
            r |= 0x40;
        }
        if ((m & 0x20) && c->ps_index != c->sent_ps_index) {
            c->sent_ps_index = c->ps_index;
            const gs_shader_constant_record& e = g_render.ps_table[c->ps_index % kShaderTableEntries];
            c->ps_entry[0] = e.descriptor;
            c->ps_entry[1] = e.block_mask;
            p->ps_index = c->ps_index;
            r |= 0x20;
        }
        // Textures of the slots the shaders read; changes in other slots stay pending.
        const uint32_t vt = (static_cast<uint32_t>(c->vs_entry[0] & 0xF) << 28) & m;
        // Narrows m to the slots being sent, because m decides at the end which dirty bits are
        // cleared. If the descriptor's low four bits are 0101, slots 0 and 2 map to bits 28 and
        // 30, and a change in slot 1 keeps bit 29 set in the context.
        m = (m & ~0xF0000000u) | vt;
        // Texture indices are stored plus one, so an index of -1 travels as 0.
        for (uint32_t s = 0; s < 4; ++s)
            if (vt & (1u << (28 + s))) p->vs_textures[s] = static_cast<uint16_t>(c->vs_textures[s] + 1);
        r |= vt;
        const uint32_t pt = (static_cast<uint32_t>(c->ps_entry[0] & 0xFFFF) << 12) & m;
        // The same narrowing for the sixteen pixel shader slots, which sit at bits 12 to 27; a
        // slot's sampler word travels with its texture under the same bit.
        m = (m & ~0x0FFFF000u) | pt;
        for (uint32_t s = 0; s < 16; ++s)
            if (pt & (1u << (12 + s))) {
                p->ps_textures[s] = static_cast<uint16_t>(c->ps_textures[s] + 1);
                p->ps_sampler_words[s] = c->ps_sampler_words[s];
            }
        r |= pt;
        // Per-draw parameters: the block sits at the start of 256 bytes of frame memory, the rest zero,
        // since the execution side uploads 16 rows.
        if ((m & 0x400) && std::memcmp(c->draw_params, c->sent_draw_params, sizeof c->sent_draw_params) != 0) {
            auto* block = static_cast<uint8_t*>(gs_frame_alloc_on(c, kDrawParamsBlockBytes));
            if (block != nullptr) {
                // The sent copy is updated only once memory is in hand. Updating it before a
                // failed allocation would make the next comparison find no difference, and the
                // parameters would never reach a packet.
                std::memcpy(c->sent_draw_params, c->draw_params, sizeof c->sent_draw_params);
                std::memcpy(block, c->draw_params, sizeof c->draw_params);
                std::memset(block + sizeof c->draw_params, 0, kDrawParamsBlockBytes - sizeof c->draw_params);
                p->draw_params_offset = gs_frame_offset(block);
                r |= 0x400;
            } else {
                m &= ~0x400u;  // stays pending
            }
        }
        // Bound buffers, as the draw asks.
        if (write_buffers) {
            // A null buffer is written like any other and its bit is set, so unbinding a buffer
            // also reaches the packet.
            if (m & 0x80) {
                p->vertex_buffer0 = reinterpret_cast<uintptr_t>(c->vertex_buffers[0]);
                p->vertex_buffer0_offset = c->vertex_buffer_offsets[0];
                r |= 0x80;
            }
            if (m & 0x100) {
                p->vertex_buffer1 = reinterpret_cast<uintptr_t>(c->vertex_buffers[1]);
                p->vertex_buffer1_offset = c->vertex_buffer_offsets[1];
                r |= 0x100;
            }
            if (m & 0x200) {
                p->index_buffer = reinterpret_cast<uintptr_t>(c->index_buffer);
                p->index_buffer_offset = c->index_buffer_offset;
                r |= 0x200;
            }
        }
        // Clears every bit that was considered, including those whose value matched the sent copy.
        // Excluded bits, unread texture slots and a parameter block without memory were taken out
        // of m and stay set. The widening comes before the inversion; otherwise the upper half of
        // dirty would be cleared as well.
        c->dirty &= ~uint64_t{m};
    }
    // Constants have their own dirty masks, so they are handled even when m is zero. This must
    // follow the shader step, which may have just replaced the block masks used here.
    draw_packets::fill_groups(c, &c->vs_bank_dirty, c->vs_entry[1], g_render.vs_group_mask, g_render.vs_block_group, 7,
                              true, p, &r);
    draw_packets::fill_groups(c, &c->ps_bank_dirty, c->ps_entry[1], g_render.ps_group_mask, g_render.ps_block_group, 5,
                              false, p, &r);
    p->header.state_mask |= r;
}

// ---- recording

void gs_draw_up(uint32_t kind, const void* vertices, uint32_t count, uint32_t stride) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    stride = draw_packets::resolve_stride(c, stride);
    // The packet holds the stride in one byte: a wider vertex is refused before anything is copied.
    if (stride > 0xFF) return;
    // The caller's vertices are copied now, so its buffer may be reused as soon as this returns.
    // Copying before recording means that a failed allocation leaves no packet pointing at missing
    // data.
    void* data = draw_packets::copy_to_frame(c, vertices, uint64_t(count) * stride);
    if (data == nullptr) return;
    auto* p = draw_packets::record_draw<cpacket_draw_up>(c, kPacketDrawUp, draw_packets::kFrameMemoryDrawExcluded, false);
    if (p == nullptr) return;
    p->base.vertex_stride = static_cast<uint8_t>(stride);
    p->base.primitive_kind = static_cast<uint8_t>(kind);
    p->vertex_offset = gs_frame_offset(data);
    p->vertex_count = count;
    // Marks vertex buffer 0 and the index buffer as changed, so the next draw that uses bound
    // buffers sends them again even if nobody rebinds them.
    c->dirty |= (1u << 7) | (1u << 9);
    gs_flush_immediate(0);
}

// Kinds 2 to 5 reach the device unchanged as its topology values; fans and quads have kinds of
// their own that the execution side expands into triangles.
void gs_draw_lines_up(const void* v, uint32_t n, uint32_t s) { gs_draw_up(2, v, n, s); }
void gs_draw_line_strip_up(const void* v, uint32_t n, uint32_t s) { gs_draw_up(3, v, n, s); }
void gs_draw_triangles_up(const void* v, uint32_t n, uint32_t s) { gs_draw_up(4, v, n, s); }
void gs_draw_strip_up(const void* v, uint32_t n, uint32_t s) { gs_draw_up(5, v, n, s); }
void gs_draw_fan_up(const void* v, uint32_t n, uint32_t s) { gs_draw_up(kPrimitiveFan, v, n, s); }
void gs_draw_quads_up(const void* v, uint32_t n, uint32_t s) { gs_draw_up(kPrimitiveQuads, v, n, s); }

// Works like gs_draw_up with a second copy for the 16-bit indices: 4 vertices of 32 bytes and 6
// indices take 128 and 12 bytes of frame memory.
void gs_draw_indexed_up(uint32_t kind, const void* vertices, uint32_t vertex_count, const uint16_t* indices,
                        uint32_t index_count, uint32_t stride) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    stride = draw_packets::resolve_stride(c, stride);
    if (stride > 0xFF) return;
    void* data = draw_packets::copy_to_frame(c, vertices, uint64_t(vertex_count) * stride);
    // The index copy is tried only after the vertex copy succeeded, so the one null test below
    // covers both.
    void* index_data = data != nullptr ? draw_packets::copy_to_frame(c, indices, uint64_t(index_count) * 2) : nullptr;
    if (index_data == nullptr) return;
    auto* p = draw_packets::record_draw<cpacket_draw_indexed_up>(c, kPacketDrawIndexedUp,
                                                                 draw_packets::kFrameMemoryDrawExcluded, false);
    if (p == nullptr) return;
    p->base.vertex_stride = static_cast<uint8_t>(stride);
    p->base.primitive_kind = static_cast<uint8_t>(kind);
    p->vertex_offset = gs_frame_offset(data);
    p->vertex_count = vertex_count;
    p->index_offset = gs_frame_offset(index_data);
    p->index_count = index_count;
    c->dirty |= (1u << 7) | (1u << 9);
    gs_flush_immediate(0);
}

void gs_draw_indexed_lines_up(const void* v, uint32_t n, const uint16_t* i, uint32_t k, uint32_t s) {
    gs_draw_indexed_up(2, v, n, i, k, s);
}
void gs_draw_indexed_line_strip_up(const void* v, uint32_t n, const uint16_t* i, uint32_t k, uint32_t s) {
    gs_draw_indexed_up(3, v, n, i, k, s);
}
void gs_draw_indexed_triangles_up(const void* v, uint32_t n, const uint16_t* i, uint32_t k, uint32_t s) {
    gs_draw_indexed_up(4, v, n, i, k, s);
}
void gs_draw_indexed_strip_up(const void* v, uint32_t n, const uint16_t* i, uint32_t k, uint32_t s) {
    gs_draw_indexed_up(5, v, n, i, k, s);
}
void gs_draw_indexed_fan_up(const void* v, uint32_t n, const uint16_t* i, uint32_t k, uint32_t s) {
    gs_draw_indexed_up(kPrimitiveFan, v, n, i, k, s);
}

// Reserves frame memory for the caller to write vertices into directly; gs_draw_up_end then
// records the draw on the same context. The reservation lives in the context's up_ fields, so
// there is one at a time, and a second begin replaces the first, whose vertices are then not
// drawn. Null means nothing was reserved, and the matching end does nothing.
void* gs_draw_up_begin(uint32_t count, uint32_t stride) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return nullptr;
    stride = draw_packets::resolve_stride(c, stride);
    if (stride > 0xFF) {
        // Forgets any earlier reservation too, so that an end after this refusal cannot draw old
        // vertices.
        c->up_vertices = nullptr;
        c->up_stride = c->up_count = 0;
        return nullptr;
    }
    if (c->vertex_buffers[0] != nullptr) {
        c->vertex_buffers[0] = nullptr;
        c->dirty |= 1u << 7;
    }
    const uint64_t bytes = uint64_t(count) * stride;
    void* at = bytes <= 0xFFFFFFFFull ? gs_frame_alloc_on(c, static_cast<uint32_t>(bytes)) : nullptr;
    c->up_vertices = at;
    c->up_stride = at != nullptr ? stride : 0;
    c->up_count = at != nullptr ? count : 0;
    return at;
}

// State is captured here and not at the begin, so changes made while the vertices were being
// written apply to this draw.
void gs_draw_up_end(uint32_t kind) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || c->up_vertices == nullptr) return;
    auto* p = draw_packets::record_draw<cpacket_draw_up>(c, kPacketDrawUp, draw_packets::kFrameMemoryDrawExcluded, false);
    if (p != nullptr) {
        p->base.vertex_stride = static_cast<uint8_t>(c->up_stride);
        p->base.primitive_kind = static_cast<uint8_t>(kind);
        p->vertex_offset = gs_frame_offset(c->up_vertices);
        p->vertex_count = c->up_count;
    }
    // Cleared even when no packet could be recorded, so a repeated end draws nothing.
    c->up_vertices = nullptr;
    c->up_stride = c->up_count = 0;
    c->dirty |= (1u << 7) | (1u << 9);
    gs_flush_immediate(0);
}

void gs_draw_instanced(uint32_t kind, uint32_t vertex_count, uint32_t instance_count) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    // Vertex buffers travel without a comparison with a sent copy; the index buffer is not drawn from.
    auto* p = draw_packets::record_draw<cpacket_draw_instanced>(c, kPacketDrawInstanced, (1u << 9) | (1u << 11), true);
    if (p == nullptr) return;
    p->base.primitive_kind = static_cast<uint8_t>(kind);
    p->vertex_count = vertex_count;
    p->instance_count = instance_count;
    // Quads are played through an index buffer that the execution side binds, so the context's own
    // index buffer is marked for sending again.
    if (kind == kPrimitiveQuads) c->dirty |= 1u << 9;
    gs_flush_immediate(0);
}

// The copy happens when playback reaches this packet, so the texture receives the depth left by
// the draws recorded ahead of it.
void gs_resolve_depth(int32_t id, uint32_t flags) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    auto* p = gs_record<cpacket_cmd_resolve_depth>(kPacketResolveDepth);
    if (p != nullptr) {
        p->depth_texture = id;
        p->flags = flags;
    }
    gs_mark_depth_copy(id);
    gs_reset_drawing_state(c);
}

// ---- execution

namespace {
namespace draw_packets {

void set_topology(cgs_device_context* dc, uint32_t kind) {
    // Skips the device call when the topology is already set. Without a device context the cached
    // value is left alone, so it does not claim a topology that was never set.
    if (dc->topology == kind || dc->immediate == nullptr) return;
    dc->immediate->ia_set_primitive_topology(static_cast<plat::gpu::primitive_topology>(kind));
    dc->topology = kind;
}

}  // namespace draw_packets
}  // namespace

int32_t gs_execute_draw_up(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_draw_up*>(packet);
    // State comes first, as the draw depends on it; -1 reports that the state could not be applied
    // or that the vertex range did not resolve.
    if (!gs_apply_packet_state(dc, &p->base)) return -1;
    const uint32_t stride = p->base.vertex_stride;
    const uint8_t* v = gs_frame_span(p->vertex_offset, uint64_t(p->vertex_count) * stride);
    if (v == nullptr) return -1;
    switch (p->base.primitive_kind) {
        case kPrimitiveQuads: gs_dc_draw_quads_up(dc, v, p->vertex_count, stride); break;
        case kPrimitiveFan: gs_dc_draw_fan_up(dc, v, p->vertex_count, stride); break;
        default:
            draw_packets::set_topology(dc, p->base.primitive_kind);
            gs_dc_draw_up(dc, v, p->vertex_count, stride);
            break;
    }
    return 0;
}

int32_t gs_execute_draw_indexed_up(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_draw_indexed_up*>(packet);
    if (!gs_apply_packet_state(dc, &p->base)) return -1;
    const uint32_t stride = p->base.vertex_stride;
    const uint8_t* v = gs_frame_span(p->vertex_offset, uint64_t(p->vertex_count) * stride);
    const auto* i = reinterpret_cast<const uint16_t*>(gs_frame_span(p->index_offset, uint64_t(p->index_count) * 2));
    if (v == nullptr || i == nullptr) return -1;
    const uint32_t kind = p->base.primitive_kind;
    if (kind != kPrimitiveFan && kind != kPrimitiveQuads) {
        draw_packets::set_topology(dc, kind);
        gs_dc_draw_indexed_up(dc, v, p->vertex_count, i, p->index_count, stride);
        return 0;
    }
    // Fans and quads are expanded here: reserved vertex n is the packet's vertex named by index n.
    for (uint32_t n = 0; n < p->index_count; ++n)
        if (i[n] >= p->vertex_count) {
            // The CPU copies vertices by index below, so an index past the end would read beyond
            // the packet's vertices. The whole list is checked before anything is reserved, so a
            // refused draw leaves no half-filled reservation.
            debug_print("render: an indexed draw names vertex %u of %u; draw refused\n", i[n], p->vertex_count);
            return 0;
        }
    auto* out = static_cast<uint8_t*>(gs_dc_begin_triangles(dc, p->index_count, stride));
    if (out == nullptr) return 0;
    // One vertex is written per index, so shared vertices are repeated. With a stride of 32 and
    // i[4] equal to 2, the bytes at v + 64 go to out + 128.
    for (uint32_t n = 0; n < p->index_count; ++n) std::memcpy(out + size_t(n) * stride, v + size_t(i[n]) * stride, stride);
    if (kind == kPrimitiveQuads)
        gs_dc_end_quads(dc);
    else
        gs_dc_end_fan(dc);
    return 0;
}

int32_t gs_execute_draw_instanced(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_draw_instanced*>(packet);
    if (!gs_apply_packet_state(dc, &p->base)) return -1;
    if (dc->immediate == nullptr) return 0;
    const uint32_t n = p->vertex_count;
    if (p->base.primitive_kind == kPrimitiveQuads) {
        // Quads are drawn as a triangle list, kind 4, through shared quad indices.
        draw_packets::set_topology(dc, 4);
        if (!gs_dc_bind_quad_indices(dc)) return 0;
        dc->apply_draw_state();
        // Each quad has 4 vertices and 6 indices, so the index count is one and a half times the
        // vertex count: 8 vertices give 12 indices. This holds for multiples of four.
        dc->immediate->draw_indexed_instanced(n + n / 2, p->instance_count, 0, 0, 0);
    } else {
        draw_packets::set_topology(dc, p->base.primitive_kind);
        dc->apply_draw_state();
        dc->immediate->draw_instanced(n, p->instance_count, 0, 0);
    }
    return 0;
}

int32_t gs_execute_resolve_depth(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_resolve_depth*>(packet);
    // The id is passed plus one, the same form in which packets carry texture indices, so -1
    // becomes 0.
    gs_copy_depth_to_texture(dc, static_cast<uint32_t>(p->depth_texture + 1));
    return 0;
}

}  // namespace vqd
