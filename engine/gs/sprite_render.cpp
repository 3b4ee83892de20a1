// The execution side of the sprite quads: a sprite list, or one quad, drawn straight on a device-context
// wrapper through its vertex ring and the shared quad index buffer.
#include <cstring>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/sprite_list.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/user_draw.h"

namespace vqd {
namespace {
namespace sprite_render {

// By the record's format (key bits 40-41: two colours, two UV sets).
constexpr uint32_t kStrides[4] = {24, 28, 32, 36};
// Indexed like kStrides, with bit 0 for two colours and bit 1 for two UV sets. Format 2 gives 3,
// or 11 when render adds 8 for the second shader set.
constexpr uint16_t kVertexShaders[4] = {1, 4, 3, 5};
constexpr uint32_t kSecondShaderSet = 0x400;
constexpr uint32_t kChunkQuads = kGsQuadChunkVertices / 4;
constexpr uint64_t kRunMask = 0xFFFFFFFFFFFFull;  // texture, pixel shader, flags: the sort rank is ignored

// The corners must have the size the format implies: 12 bytes for formats 0 and 2, 16 bytes for 1
// and 3.
void Vertices(uint32_t format, void* out, const gs_sprite_desc* d, const void* corners, float z, uint32_t flags) {
    switch (format & 3) {
        case 0: gs_sprite_vertices_uv1(out, d, corners, z, flags); break;
        case 1: gs_sprite_vertices_uv1_c2(out, d, corners, z, flags); break;
        case 2: gs_sprite_vertices_uv2(out, d, corners, z, flags); break;
        default: gs_sprite_vertices_uv2_c2(out, d, corners, z, flags); break;
    }
}

// The record's quad as four vertices of its format at depth 0.
void RecordVertices(void* out, const gs_sprite_record* r, uint32_t format) {
    // The vertex writers read only the UV sets from the description. Width and height can stay
    // zero because the record already holds finished corners.
    gs_sprite_desc d{};
    d.texture = r->texture;
    const float* uv = r->uvs();
    std::memcpy(d.uv, uv, sizeof d.uv);
    if (format & 2) std::memcpy(d.uv2, uv + 4, sizeof d.uv2);
    Vertices(format, out, &d, r->corners(), 0.0f, r->flags);
}

// Pixel slot 0 takes the handle unless it holds it (the wrapper sets the slot's sampler bit when the
// handle names a texture and binds a null view when it does not).
void BindTexture0(cgs_device_context* w, uint32_t handle) { w->bind_texture(kBindPixel, 0, handle & 0xFFFF); }

void SetBlend(cgs_device_context* w, uint32_t mode) {
    uint8_t key[8];
    std::memcpy(key, &w->blend_key, 8);
    // The old mode has to be tested before its nibble is overwritten. Leaving mode 0xE resets
    // bytes 1-6 to 0xF0; for other modes they stay as they are. The high nibble of byte 0
    // survives, so 0xFE with mode 2 becomes 0xF2.
    if ((key[0] & 0xF) == 0xE)
        for (int i = 1; i <= 6; ++i) key[i] = 0xF0;
    key[0] = uint8_t((key[0] & 0xF0) | (mode & 0xF));
    std::memcpy(&w->blend_key, key, 8);
    w->dirty_draw |= kDcDirtyBlend;
}

void SetDepthMode(cgs_device_context* w, uint32_t mode) {
    w->depth_mode = mode;
    // Only the low six bits come from the table; the rest of the key is kept.
    w->depth_key = (w->depth_key & ~uint64_t{0x3F}) | kDcDepthModeTable[mode & 3];
    w->dirty_draw |= kDcDirtyDepth;
}

// One quad in one format, as the four immediate entry points share it.
template <typename Corner>
void DrawOne(cgs_device_context* w, const gs_sprite_desc* d, const void* position, float z, uint32_t flags,
             uint32_t format) {
    if (d == nullptr) return;
    if ((d->texture & 0xFFFF) != w->texture_handle[kBindPixel][0]) BindTexture0(w, d->texture);
    Corner corners[4];
    std::memset(corners, 0, sizeof corners);
    uint32_t built;
    if constexpr (sizeof(Corner) == sizeof(gs_sprite_corner))
        built = gs_sprite_corners(d, position, flags, corners);
    else
        built = gs_sprite_corners_c2(d, position, flags, corners);
    // On null nothing is drawn and gs_dc_end_quads is not called, though the texture may already
    // have been bound.
    void* v = gs_dc_begin_triangles(w, 4, kStrides[format]);
    if (v == nullptr) return;
    // Takes the builder's flags, not the caller's: an angle of 0x4000 without bits 6 and 7 comes
    // back with bit 7 set, and only then are four corners read.
    Vertices(format, v, d, corners, z, built);
    gs_dc_end_quads(w);
}

}  // namespace sprite_render
}  // namespace

void cgs_sprite_list::render(cgs_device_context* w, uint32_t flags) const {
    using namespace sprite_render;
    if (w == nullptr || count == 0 || last == nullptr) return;
    const bool depthTarget = (w->depth_flags & kGsDepthFlagsBound) != 0;
    SetDepthMode(w, (flags & 4) != 0 && depthTarget ? 1 : 3);
    // Bit 3 wins over bit 4. The column picks the cull value that replaces bits 2-3 of the raster
    // key.
    const uint32_t column = (flags & 8) ? 0 : ((flags & 0x10) ? 1 : 2);
    w->raster_extra[0] = column;
    w->raster_key = (w->raster_key & ~uint64_t{0xC}) | uint64_t{kCullTable[w->raster_extra[1] & 1][column] & 3} << 2;
    w->dirty_draw |= kDcDirtyRaster;

    // Sorting happens on this array of pointers, which is how the list keeps its links and can be
    // const.
    std::vector<const gs_sprite_record*> records(count);
    const uint32_t n = cgs_sprite_list_collect(records.data(), last, count, flags);
    // No blend mode or shader index equals 0xFFFFFFFF, so the first run sets both.
    uint32_t previousTexture = 0, previousPs = 0, previousBlend = 0xFFFFFFFFu, previousVs = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < n;) {
        // Only neighbours are merged into a run, so the draw order is kept. Two adjacent records
        // with ranks 5 and 7 but equal low 48 bits share a run, since the rank is masked off.
        const uint64_t key = records[i]->key() & kRunMask;
        uint32_t end = i + 1;
        while (end < n && (records[end]->key() & kRunMask) == key) ++end;

        const uint32_t texture = uint32_t(key & 0xFFFF);
        if (texture != previousTexture && texture != w->texture_handle[kBindPixel][0]) BindTexture0(w, texture);
        previousTexture = texture;
        const uint32_t ps = uint32_t(key >> 16) & 0xFFFF;
        if (ps != previousPs) {
            w->ps_index = uint16_t(ps);
            w->dirty_draw |= kDcDirtyPixelShader;
            previousPs = ps;
        }
        // Flag bits 4-5 sit at key bits 36-37: flags 0x20 give selector 2 and blend mode 5.
        const uint32_t blend = kSpriteBlendModes[(key >> 36) & 3];
        if (blend != previousBlend) {
            SetBlend(w, blend);
            previousBlend = blend;
        }
        const uint32_t format = uint32_t(key >> 40) & 3;
        const uint32_t vs = kVertexShaders[format] + ((flags & kSecondShaderSet) ? 8u : 0u);
        if (vs != previousVs) {
            w->vs_index = uint16_t(vs);
            w->applied_vs_index = 0;
            w->vertex_format = nullptr;
            w->dirty_draw |= kDcDirtyVertexShader | kDcDirtyStageProgram | kDcDirtyVertexFormat;
            previousVs = vs;
        }
        const uint32_t stride = kStrides[format];
        // A long run is split into chunks: if a chunk held 1000 quads, 2500 would go out as 1000,
        // 1000 and 500.
        for (uint32_t at = i; at < end;) {
            const uint32_t quads = end - at < kChunkQuads ? end - at : kChunkQuads;
            auto* v = static_cast<uint8_t*>(gs_dc_begin_triangles(w, quads * 4, stride));
            // Gives up the rest of this run only; the outer loop goes on with the next one.
            if (v == nullptr) break;
            for (uint32_t q = 0; q < quads; ++q) RecordVertices(v + size_t(q) * 4 * stride, records[at + q], format);
            gs_dc_end_quads(w);
            at += quads;
        }
        i = end;
    }
}

// In these four functions the corner type and the format number must agree, as the format decides
// how the corners are read back.
void cgs_device_context::draw_sprite_uv1(const gs_sprite_desc* d, const void* position, float z, uint32_t flags) {
    sprite_render::DrawOne<gs_sprite_corner>(this, d, position, z, flags, 0);
}

void cgs_device_context::draw_sprite_uv1_c2(const gs_sprite_desc* d, const void* position, float z, uint32_t flags) {
    sprite_render::DrawOne<gs_sprite_corner_c2>(this, d, position, z, flags, 1);
}

void cgs_device_context::draw_sprite_uv2(const gs_sprite_desc* d, const void* position, float z, uint32_t flags) {
    sprite_render::DrawOne<gs_sprite_corner>(this, d, position, z, flags, 2);
}

void cgs_device_context::draw_sprite_uv2_c2(const gs_sprite_desc* d, const void* position, float z, uint32_t flags) {
    sprite_render::DrawOne<gs_sprite_corner_c2>(this, d, position, z, flags, 3);
}

}  // namespace vqd
