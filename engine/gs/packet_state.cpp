// Folding a draw packet's snapshot into the executing thread's state cache: buffers, textures and constant
// groups are bound at once; keys and shader indices are written with their dirty bits for
// apply_draw_state. Requested values are fitted to what is bound here: the multisample bit to the render
// target, the blend key's target count to the bound colour targets, the depth-stencil key to the depth
// target.
#include <bit>
#include <cstring>

#include "engine/gs/cb_pool.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_bank.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/system/debug_output.h"

namespace vqd {

namespace {
namespace packet_state {

// The range is looked up before the row count is tested, so an offset without a span fails even
// for an empty group. An empty group with a valid offset succeeds and leaves the register's
// binding as it was.
bool upload_group(cgs_device_context* dc, uint32_t slot_key, uint32_t rows, uint32_t offset, uint32_t bind_stage,
                  uint32_t reg) {
    const uint8_t* data = gs_frame_span(offset, uint64_t(rows) * 16);
    if (data == nullptr) return false;
    if (rows == 0) return true;
    cgs_constant_buffer* b = cgs_constant_buffer_fill(dc, slot_key, rows, data);
    dc->bind_constant_buffer(bind_stage, reg, b);
    return true;
}

// Works on the caller's copies of key and mode. Without a depth target the low six bits give way
// to table entry 3 and the mode becomes 3; with one the mode is 0 and those bits pass through,
// apart from the read-only case.
void fit_depth_key(const cgs_device_context* dc, uint64_t* key, uint32_t* mode) {
    if (!(dc->depth_flags & kGsDepthFlagsBound)) {
        *key = (*key & ~uint64_t{0x3F}) | kDcDepthModeTable[3];
        *mode = 3;
    } else {
        *mode = 0;
        // Bits 0 and 1 together count as a depth write in gs_apply_packet_state; dropping bit 1
        // turns a low pair of 3 into 1.
        if (dc->depth_flags & kGsDepthTargetReadOnly) *key &= ~uint64_t{2};
    }
    // The stencil fields are forced to fixed values rather than left alone, so two requests that
    // differ only in them end as the same key.
    if (!(dc->depth_flags & kGsDepthFlagStencil)) {
        *key &= ~(uint64_t{0x80} | 0xFFFF00ull | 0xFFFFFFFF00000000ull);
        *key |= 0xFFFF00ull | 0x8111811100000000ull;
    }
}

// Entry bits 4-19 take the sampler word; bits 20-26 the slot's border colour when U or V borders.
bool refresh_override_entry(uint32_t* entry, uint16_t word, uint32_t slot, bool stale) {
    // The comparison covers the sampler word but not the border colour index, so a stale slot is
    // rewritten even when its word is the same.
    if (!stale && ((*entry >> 4) & 0xFFFF) == word) return false;
    // Bits 3-5 and 6-8 hold the U and V addressing, where 4 means border. Word 0x20 in slot 3 with
    // colour index 5 borders in U and gives entry 0x500203.
    const bool border = ((word >> 3) & 7) == 4 || ((word >> 6) & 7) == 4;
    const uint32_t index = border ? (g_render.border_color_index[slot] & 0x7F) : 0;
    *entry = (*entry & 0xF) | uint32_t{word} << 4 | index << 20;
    return true;
}

}  // namespace packet_state
}  // namespace

bool gs_apply_vs_constant_block(cgs_device_context* dc, uint32_t g, uint32_t offset) {
    if (g == 0 || g > 7) return false;
    // A mask bit stands for four rows of 16 bytes: mask 0b101 gives 8 rows, 128 bytes.
    const uint32_t rows = 4 * static_cast<uint32_t>(std::popcount(g_render.vs_group_mask[g]));
    return packet_state::upload_group(dc, g, rows, offset, kBindVertex, g);
}

bool gs_apply_ps_constant_block(cgs_device_context* dc, uint32_t g, uint32_t offset) {
    if (g == 0 || g > 5) return false;
    const uint32_t rows = 4 * static_cast<uint32_t>(std::popcount(g_render.ps_group_mask[g]));
    // Slot keys 17 to 21 keep the pixel groups apart from the vertex groups' 1 to 7 and the draw
    // parameters' 11, while the register is still the plain group number.
    return packet_state::upload_group(dc, 16 + g, rows, offset, kBindPixel, g);
}

// Returns false as soon as a frame range cannot be resolved. What was bound or written before that
// point stays in the cache, and the later steps, the depth-written mark included, are not reached.
bool gs_apply_packet_state(cgs_device_context* dc, const cpacket_base* p) {
    const uint64_t m = p->header.state_mask;
    if (m == 0) return true;
    const uint32_t slot = gs_execution_slot() < kExecutionSlotCount ? gs_execution_slot() : 0;
    // 1-2. Vertex streams and the index buffer, by id and offset.
    if (m & 0x80) {
        // The packet carries the buffer object's address, not its contents, so the object is read
        // now and must still exist when the packet runs. Address zero becomes id 0, no buffer and
        // stride 0.
        const auto* vb = reinterpret_cast<const cgs_vertex_buffer*>(static_cast<uintptr_t>(p->vertex_buffer0));
        dc->bind_vertex_stream(0, vb != nullptr ? vb->self : 0, vb != nullptr ? vb->inner.buffer : nullptr,
                               vb != nullptr ? vb->stride : 0, p->vertex_buffer0_offset);
    }
    if (m & 0x100) {
        const auto* vb = reinterpret_cast<const cgs_vertex_buffer*>(static_cast<uintptr_t>(p->vertex_buffer1));
        dc->bind_vertex_stream(1, vb != nullptr ? vb->self : 0, vb != nullptr ? vb->inner.buffer : nullptr,
                               vb != nullptr ? vb->stride : 0, p->vertex_buffer1_offset);
    }
    if (m & 0x200) {
        const auto* ib = reinterpret_cast<const cgs_index_buffer*>(static_cast<uintptr_t>(p->index_buffer));
        dc->bind_index_buffer(ib != nullptr ? ib->self : 0, ib != nullptr ? ib->inner.buffer : nullptr,
                              p->index_buffer_offset);
    }
    // 3. The per-draw parameter block: 16 rows to register 11 of the vertex and pixel stages.
    if (m & 0x400) {
        const uint8_t* block = gs_frame_span(p->draw_params_offset, kDrawParamsBlockBytes);
        if (block == nullptr) return false;
        cgs_constant_buffer* b = cgs_constant_buffer_fill(dc, 11, kDrawParamsBlockBytes / 16, block);
        dc->bind_constant_buffer(kBindVertex, 11, b);
        dc->bind_constant_buffer(kBindPixel, 11, b);
    }
    // 4-7. Keys.
    if (m & 1) {
        // Bit 5 is the multisample bit and keeps its cached value: a request of 0x21 over a cached
        // key with the bit clear is stored as 0x01.
        dc->raster_key = (p->raster_key & ~uint64_t{0x20}) | (dc->raster_key & 0x20);
        dc->raster_extra[0] = dc->raster_extra[1] = 0;
        dc->dirty_draw |= kDcDirtyRaster;
    }
    if (m & 2) {
        dc->blend_key = (p->blend_key & ~(uint64_t{7} << 59)) | uint64_t{dc->blend_target_count & 7} << 59;
        dc->dirty_draw |= kDcDirtyBlend;
    }
    if (m & 4) {
        uint64_t key = p->depth_stencil_key;
        uint32_t mode = 0;
        packet_state::fit_depth_key(dc, &key, &mode);
        dc->depth_key = key;
        dc->depth_mode = mode;
        dc->dirty_draw |= kDcDirtyDepth;
        // The flag outlives the packet: one without a depth key reuses the value last stored for
        // this slot when step 14 adds it to depth_written.
        g_render.draw_writes_depth[slot] = (p->depth_stencil_key & 3) == 3 ? 1 : 0;
    }
    if (m & 8) {
        dc->stencil_ref = p->stencil_ref;
        dc->dirty_draw |= kDcDirtyStencilRef;
    }
    // 8. Shaders.
    if (m & 0x10) {
        // A new vertex shader brings its vertex format along and resets the stage program, which
        // is why the format-only bit 0x40 is looked at just when 0x10 is clear.
        dc->vs_index = p->vs_index;
        dc->vertex_format = reinterpret_cast<const cgs_vertex_decl*>(static_cast<uintptr_t>(p->vertex_format));
        dc->stage_program_index = 0;
        dc->dirty_draw |= kDcDirtyVertexShader | kDcDirtyStageProgram | kDcDirtyVertexFormat;
    } else if (m & 0x40) {
        dc->vertex_format = reinterpret_cast<const cgs_vertex_decl*>(static_cast<uintptr_t>(p->vertex_format));
        dc->dirty_draw |= kDcDirtyVertexFormat;
    }
    if (m & 0x20) {
        dc->ps_index = p->ps_index;
        dc->dirty_draw |= kDcDirtyPixelShader;
    }
    // 9. Vertex textures.
    for (uint32_t s = 0; s < 4; ++s)
        if (m & (uint64_t{1} << (28 + s))) dc->bind_texture(kBindVertex, s, p->vs_textures[s]);
    // 10-11. Pixel textures, and their sampler words through the thread's override list.
    gs_sampler_set& list = g_render.sampler_overrides[slot];
    const uint32_t stale = g_render.override_stale[slot];
    bool changed = false;
    for (uint32_t s = 0; s < 16; ++s) {
        if (!(m & (uint64_t{1} << (12 + s)))) continue;
        dc->bind_texture(kBindPixel, s, p->ps_textures[s]);
        changed |= packet_state::refresh_override_entry(&list.words[s], p->ps_sampler_words[s], s,
                                                        (stale & (1u << s)) != 0);
        // Slots absent from the mask keep their stale bit for a later packet.
        g_render.override_stale[slot] &= ~(1u << s);
    }
    if (changed) {
        // The list belongs to the execution slot and persists between packets. The cache gets a
        // copy, so the hash is refreshed first.
        list.rehash();
        dc->override_list[kSamplerPixel] = list;
        dc->dirty_draw |= kDcDirtyPixelOverrides;
    }
    // 12-13. Constant groups, uploaded and bound at once; the bank's default slots need not go again.
    if (m & 0xFE00000000ull) {
        // Groups 1 to 7 sit at mask bits 33 to 39, and their offsets are stored from index 0,
        // hence g - 1.
        for (uint32_t g = 1; g <= 7; ++g)
            if ((m & (uint64_t{1} << (32 + g))) && !gs_apply_vs_constant_block(dc, g, p->vs_bank_offsets[g - 1]))
                return false;
        if (dc->constant_bank != nullptr) {
            cgs_constant_bank_clear_pending(dc->constant_bank, 5);
            cgs_constant_bank_clear_pending(dc->constant_bank, 6);
        }
    }
    if (m & 0x3E0000000000ull) {
        for (uint32_t g = 1; g <= 5; ++g)
            if ((m & (uint64_t{1} << (40 + g))) && !gs_apply_ps_constant_block(dc, g, p->ps_bank_offsets[g - 1]))
                return false;
        if (dc->constant_bank != nullptr) {
            cgs_constant_bank_clear_pending(dc->constant_bank, 5);
            cgs_constant_bank_clear_pending(dc->constant_bank, 6);
        }
    }
    // 14.
    g_render.depth_written[slot] |= g_render.draw_writes_depth[slot];
    return true;
}

}  // namespace vqd
