/*
 * Draws textured quads in two ways and wraps frame-memory drawing for each primitive kind. The
 * immediate path binds a texture, expands the corners and records one quad. The batched path
 * appends records to a global list, which is later sorted and drawn in runs of equal state, each
 * run changing only the state that differs from the run before. Both paths write to the calling
 * thread's render context and mark what changed in its dirty bits. The batch list must be created
 * before quads are added, and its record buffer and sort scratch share one block of memory.
 */
#include "engine/gs/immediate_draw.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_allocator.h"
#include "engine/gs/render_context.h"
#include "engine/gs/sprite_list.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/texture_handle.h"

namespace vqd {

namespace {
namespace immediate_draw {

// The uv1 vertex writers must produce exactly this size, since it is both the stride handed to the
// draw and the step between quads.
constexpr uint32_t kVertexBytes = 24;

cgs_sprite_list g_list = {};
// Remembers which heap the list's block came from, so that it is returned to the same one.
bool g_list_from_allocator = false;
// Drawing the global list orders its records here: room for as many records as its buffer can hold, then
// as many again for the sort. It follows the list's buffer in the same block.
const gs_sprite_record** g_order = nullptr;
// Counted in records; the array at g_order holds twice as many pointers.
uint32_t g_order_room = 0;

// Texture slot 0 of the context takes a texture id with its sampler word.
void bind_texture0(render_context* c, int32_t id) {
    // A texture already bound leaves the sampler word and the dirty bits alone. Id -1, no texture,
    // is compared and stored as 0xFFFFFFFF.
    if (static_cast<uint32_t>(id) == c->ps_textures[0]) return;
    c->ps_textures[0] = static_cast<uint32_t>(id);
    c->ps_sampler_words[0] = gs_texture_sampler_word(id);
    c->dirty |= 1u << kDirtyPixelTexture0;
}

void set_blend_mode(render_context* c, uint32_t mode) {
    uint8_t* key = reinterpret_cast<uint8_t*>(&c->blend_key);
    // The low four bits of byte 0 are the mode. Leaving mode 14 first resets bytes 1 to 6 to 0xF0.
    // For example, byte 0 of 0x2E with new mode 3 becomes 0x23, its upper half kept, and the six
    // bytes after it are reset.
    if ((key[0] & 0xF) == 14)
        for (int i = 1; i <= 6; ++i) key[i] = 0xF0;
    key[0] = static_cast<uint8_t>((key[0] & 0xF0) | (mode & 0xF));
    c->dirty |= 1u << kDirtyBlend;
}

// A 2-D primitive as a quad: the description (texture id 0-based, -1 none) and its corners, each with the
// descriptor's colour; returns the quad's flags (the vertex count's bits, pivot, blend selector, rotation).
uint32_t quad_from_2d(const void* descriptor, const float* vertices, uint32_t flags, gs_sprite_desc* sprite,
                      gs_sprite_corner* corners) {
    gs_2d_desc in;
    std::memcpy(&in, descriptor, sizeof in);
    *sprite = {};
    // The descriptor counts textures from 1, so 0 wraps to 0xFFFFFFFF, which is -1 as a signed id.
    sprite->texture = static_cast<uint32_t>(in.texture - 1);
    sprite->width = in.width;
    sprite->height = in.height;
    std::memcpy(sprite->uv, in.uv, sizeof sprite->uv);
    // Four corners win over two when both flags are set, and neither means one. The caller must
    // supply three floats per corner; the third is ignored, so corner 1 reads floats 3 and 4.
    const uint32_t n = (flags & kSpriteFourCorners) != 0 ? 4 : ((flags & kSpriteTwoCorners) != 0 ? 2 : 1);
    for (uint32_t i = 0; i < n; ++i)
        corners[i] = {vertices[3 * i], vertices[3 * i + 1], static_cast<uint32_t>(in.colour)};
    // Only the bits the quad code uses pass through; other caller flags are dropped here.
    constexpr uint32_t kQuadBits = kSpritePivotMask | (3u << kSpriteBlendShift) | kSpriteTwoCorners |
                                   kSpriteFourCorners | (0xFFFFu << kSpriteAngleShift);
    return flags & kQuadBits;
}

}  // namespace immediate_draw
}  // namespace

void gs_draw_2d_now(const void* descriptor, const float* vertices, float depth, uint32_t flags) {
    if (descriptor == nullptr || vertices == nullptr) return;
    gs_sprite_desc sprite;
    gs_sprite_corner corners[4] = {};
    const uint32_t f = immediate_draw::quad_from_2d(descriptor, vertices, flags, &sprite, corners);
    gs_draw_quad_immediate(&sprite, corners, depth, f);
}

void gs_queue_2d(int32_t /*layer*/, const void* descriptor, const float* vertices, int32_t sort, uint32_t flags) {
    if (descriptor == nullptr || vertices == nullptr) return;
    gs_sprite_desc sprite;
    gs_sprite_corner corners[4] = {};
    const uint32_t f = immediate_draw::quad_from_2d(descriptor, vertices, flags, &sprite, corners);
    // The sort value is cut to 16 bits, so -1 ranks as 65535 and 65537 as 1. The shader word is 0,
    // and the layer has no effect.
    gs_batch_add_quad(0, &sprite, corners, static_cast<uint16_t>(sort), f);
}

// The begin calls are identical; the primitive kind is given only by the end call, so each begin
// has to be closed by the end of its own kind.
void* gs_begin_lines(uint32_t n, uint32_t s) { return gs_draw_up_begin(n, s); }
void* gs_begin_line_strip(uint32_t n, uint32_t s) { return gs_draw_up_begin(n, s); }
void* gs_begin_triangles(uint32_t n, uint32_t s) { return gs_draw_up_begin(n, s); }
void* gs_begin_triangle_strip(uint32_t n, uint32_t s) { return gs_draw_up_begin(n, s); }
void* gs_begin_triangle_fan(uint32_t n, uint32_t s) { return gs_draw_up_begin(n, s); }
void* gs_begin_quads(uint32_t n, uint32_t s) { return gs_draw_up_begin(n, s); }
void gs_end_lines() { gs_draw_up_end(2); }
void gs_end_line_strip() { gs_draw_up_end(3); }
void gs_end_triangles() { gs_draw_up_end(4); }
void gs_end_triangle_strip() { gs_draw_up_end(5); }
void gs_end_triangle_fan() { gs_draw_up_end(kPrimitiveFan); }
void gs_end_quads() { gs_draw_up_end(kPrimitiveQuads); }

void gs_draw_quad_immediate(const gs_sprite_desc* sprite, const void* position, float z, uint32_t flags) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || sprite == nullptr || position == nullptr) return;
    // The texture goes into the context before the draw is recorded, and stays bound even when no
    // vertex memory is obtained.
    immediate_draw::bind_texture0(c, static_cast<int32_t>(sprite->texture));
    gs_sprite_corner corners[4] = {};
    const uint32_t built = gs_sprite_corners(sprite, position, flags, corners);
    void* v = gs_begin_quads(4, immediate_draw::kVertexBytes);
    if (v == nullptr) return;
    gs_sprite_vertices_uv1(v, sprite, corners, z, built);
    gs_end_quads();
}

bool gs_create_batch_list(uint32_t records) {
    // The old list goes first, so after any failure below there is no list at all.
    gs_destroy_batch_list();
    const uint64_t bytes = uint64_t(records) * kBatchListRecordBytes;
    // Records vary in size, so the count is taken from the smallest kind to cover the most the
    // buffer could hold.
    const uint64_t room = bytes / kSpriteRecordMinBytes;
    // The pointer array starts at the next multiple of 16 after the records. At 112 bytes a record
    // the offset is already one: 3 records take 336 bytes and the array starts at 336.
    const uint64_t order_at = (bytes + 15) & ~uint64_t{15};
    const uint64_t total = order_at + 2 * room * sizeof(const gs_sprite_record*);
    // The list keeps its size in 32 bits, so a larger block is refused.
    if (total > 0xFFFFFFFFu) return false;
    void* block = nullptr;
    if (g_gs_context != nullptr && g_gs_context->current_allocator != nullptr) {
        block = g_gs_context->current_allocator->allocate(size_t(total), 16);
        immediate_draw::g_list_from_allocator = true;
    } else {
        // aligned_alloc expects a size that is a multiple of the alignment, hence the rounding.
        block = std::aligned_alloc(16, size_t((total + 15) & ~uint64_t{15}));
        immediate_draw::g_list_from_allocator = false;
    }
    if (block == nullptr) return false;
    immediate_draw::g_list = {static_cast<uint8_t*>(block), nullptr, uint32_t(bytes), 0, 0};
    immediate_draw::g_order = reinterpret_cast<const gs_sprite_record**>(static_cast<uint8_t*>(block) + order_at);
    immediate_draw::g_order_room = uint32_t(room);
    return true;
}

void gs_destroy_batch_list() {
    cgs_sprite_list& l = immediate_draw::g_list;
    if (l.buffer != nullptr) {
        if (immediate_draw::g_list_from_allocator && g_gs_context != nullptr)
            g_gs_context->current_allocator->free(l.buffer);
        else if (!immediate_draw::g_list_from_allocator)
            std::free(l.buffer);
    }
    // The order array lies in the block just given up, so its pointer and room are cleared along
    // with the list.
    l = {};
    immediate_draw::g_order = nullptr;
    immediate_draw::g_order_room = 0;
}

void gs_reset_batch_list() { immediate_draw::g_list.reset(); }

cgs_sprite_list* gs_batch_list() { return &immediate_draw::g_list; }

void gs_batch_add_quad(uint32_t shader_word, const gs_sprite_desc* sprite, const void* position, uint16_t rank,
                       uint32_t flags) {
    if (sprite == nullptr) return;
    gs_sprite_desc d;
    std::memcpy(&d, sprite, 32);  // the one-UV description
    // Stored from 1 so that 0 can mean no texture: id 5 is kept as 6 and -1 as 0, and draw_all
    // subtracts the 1 again. The field has 16 bits, so 0xFFFE is the highest id that survives.
    d.texture = (sprite->texture + 1) & 0xFFFF;
    d.word1 = 0;
    immediate_draw::g_list.add_uv1(shader_word, &d, position, rank, flags);
}

// Mode 1 sorts descending, sets depth mode 3 and uses cull column 2.
void gs_draw_batch_list() { immediate_draw::g_list.draw_all(1); }

// Mode bits: 1 sorts descending, 2 ascending, 4 selects depth mode 1 instead of 3, and 8 or 0x10
// choose the cull column. The list itself is not emptied, so it must be reset before it is filled
// anew.
void cgs_sprite_list::draw_all(uint32_t mode) {
    using namespace immediate_draw;
    render_context* c = gs_current_render_context();
    if (c == nullptr || count == 0 || last == nullptr) return;
    gs_set_depth_mode((mode & 4) == 0 ? 3 : 1);
    const uint32_t column = (mode & 8) ? 0 : ((mode & 0x10) ? 1 : 2);
    c->raster_extra[0] = column;
    const uint32_t row = c->raster_extra[1] & 1;
    // Replaces only bits 2 and 3 of the raster key, the cull mode; the rest of the key stays as
    // set elsewhere.
    c->raster_key = (c->raster_key & ~uint64_t{0xC}) | uint64_t{kCullTable[row][column] & 3} << 2;
    // A key equal to the one last sent also clears the dirty bit, so a change that was undone
    // before a draw costs nothing.
    if (c->raster_key != c->sent_raster_key)
        c->dirty |= 1;
    else
        c->dirty &= ~uint64_t{1};
    // The global list is drawn on the main thread only and orders its records in its own scratch; a list
    // a caller built elsewhere gets a temporary.
    std::vector<const gs_sprite_record*> temporary;
    const gs_sprite_record** records = g_order;
    // Twice the record count is needed: the first half takes the collected pointers, the second is
    // scratch for the sort.
    if (this != &g_list || count > g_order_room) {
        temporary.resize(size_t(count) * 2);
        records = temporary.data();
    }
    const uint32_t n = cgs_sprite_list_collect(records, last, count, 0);
    // Descending wins when both sort bits are set; with neither, records are drawn in the order
    // they were collected.
    if (mode & 1)
        gs_sort_records_desc(records, n, records + count);
    else if (mode & 2)
        gs_sort_records_asc(records, n, records + count);
    // The low 48 bits decide which records share a run; records that differ only in the upper 16
    // still draw together.
    constexpr uint64_t kRunMask = 0xFFFFFFFFFFFFull;
    // The texture start value cannot occur in a 16-bit field, so the first run always binds its
    // texture. The shader starts at 0, so leading runs with shader bits of 0 keep the pixel shader
    // the context already has.
    uint32_t previous_texture = 0xFFFFFFFFu, previous_ps = 0, previous_blend = 15, previous_vs = 0;
    for (uint32_t i = 0; i < n;) {
        const uint64_t key = records[i]->key() & kRunMask;
        uint32_t end = i + 1;
        while (end < n && (records[end]->key() & kRunMask) == key) ++end;
        // Bits 0-15 hold the texture plus one, 16-31 the pixel shader, 36-37 the blend selector. A
        // key with 6, 2 and 1 there binds texture 5, shader 2 and kSpriteBlendModes[1].
        const uint32_t texture = static_cast<uint32_t>(key & 0xFFFF);
        if (texture != previous_texture) {
            bind_texture0(c, static_cast<int32_t>(texture) - 1);
            previous_texture = texture;
        }
        const uint32_t ps = static_cast<uint32_t>(key >> 16) & 0xFFFF;
        if (ps != previous_ps) {
            c->ps_index = static_cast<uint16_t>(ps);
            c->dirty |= 1u << kDirtyPixelShader;
            previous_ps = ps;
        }
        const uint32_t blend = kSpriteBlendModes[(key >> 36) & 3];
        if (blend != previous_blend) {
            set_blend_mode(c, blend);
            previous_blend = blend;
        }
        // True only for the first run, as the shader is the same constant for all of them.
        if (kSys2dVertexShader != previous_vs) {
            c->vs_index = kSys2dVertexShader;
            c->vertex_format = nullptr;
            c->dirty |= (1u << kDirtyVertexShader) | (1u << kDirtyVertexFormat);
            previous_vs = kSys2dVertexShader;
        }
        // This path writes one UV set and one colour per corner; other records change state but draw nothing.
        if ((key & (uint64_t{3} << 40)) == 0) {
            for (uint32_t at = i; at < end;) {
                // One draw covers at most 768 / 4 = 192 quads, so a run of 500 is split into 192,
                // 192 and 116.
                const uint32_t quads = end - at < kQuadBatchVertices / 4 ? end - at : kQuadBatchVertices / 4;
                auto* v = static_cast<uint8_t*>(gs_begin_quads(quads * 4, kVertexBytes));
                // Running out of frame memory drops the rest of this run only; the loop goes on
                // with the next one.
                if (v == nullptr) break;
                for (uint32_t q = 0; q < quads; ++q) gs_sprite_record_vertices_uv1(v + q * 4 * kVertexBytes, records[at + q], 0.0f);
                gs_end_quads();
                at += quads;
            }
        }
        i = end;
    }
}

}  // namespace vqd
