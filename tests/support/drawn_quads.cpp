/*
 * Brings two sources of 2-D drawing into one DrawnQuad form: the sprite records of the global
 * batch list and the raw vertices a recording context kept. The values are copied out, so the
 * quads outlive the list, but batched_quads has to run before the list is reset or destroyed.
 */
#include "tests/support/drawn_quads.h"

#include <algorithm>
#include <cstring>

#include "engine/gs/draw_packets.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/sprite_list.h"

namespace zelk_test {

// The edges are taken over all four corners, so a mirrored or turned quad still gives left <=
// right and top <= bottom.
float DrawnQuad::left() const { return std::min(std::min(x[0], x[1]), std::min(x[2], x[3])); }
float DrawnQuad::right() const { return std::max(std::max(x[0], x[1]), std::max(x[2], x[3])); }
float DrawnQuad::top() const { return std::min(std::min(y[0], y[1]), std::min(y[2], y[3])); }
float DrawnQuad::bottom() const { return std::max(std::max(y[0], y[1]), std::max(y[2], y[3])); }

std::vector<DrawnQuad> batched_quads() {
    const vqd::cgs_sprite_list* list = vqd::gs_batch_list();
    std::vector<DrawnQuad> out;
    if (list == nullptr || list->count == 0) return out;
    std::vector<const vqd::gs_sprite_record*> records(list->count);
    const uint32_t n = vqd::cgs_sprite_list_collect(records.data(), list->last, list->count, 1);
    for (uint32_t i = 0; i < n; ++i) {
        const vqd::gs_sprite_record* r = records[i];
        DrawnQuad q{};
        vqd::gs_sprite_corner c[4];
        if ((r->flags & vqd::kSpriteFourCorners) != 0) {
            std::memcpy(c, r->corners(), sizeof c);
        } else {
            // Two stored corners span a rectangle: (10,20) and (30,50) give (10,20), (10,50),
            // (30,50), (30,20). Each added corner takes the colour of the stored corner whose y it
            // shares.
            vqd::gs_sprite_corner two[2];
            std::memcpy(two, r->corners(), sizeof two);
            c[0] = two[0];
            c[1] = {two[0].x, two[1].y, two[1].colour};
            c[2] = two[1];
            c[3] = {two[1].x, two[0].y, two[0].colour};
        }
        for (int k = 0; k < 4; ++k) {
            q.x[k] = c[k].x;
            q.y[k] = c[k].y;
            q.colour[k] = c[k].colour;
        }
        // The record counts textures from 1, so a stored 0 becomes -1, no texture.
        q.texture = static_cast<int32_t>(r->texture) - 1;
        std::memcpy(q.uv, r->uvs(), sizeof q.uv);
        q.priority = static_cast<uint16_t>(r->key_high >> 16);
        q.blendSelector = (r->flags >> vqd::kSpriteBlendShift) & 3;
        q.fourCorners = (r->flags & vqd::kSpriteFourCorners) != 0;
        out.push_back(q);
    }
    return out;
}

std::vector<DrawnQuad> immediate_quads(const recording_context& context) {
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    std::vector<DrawnQuad> out;
    for (const recorded_draw& d : context.draws()) {
        // Draws with another vertex size are skipped, since their bytes would be misread as this
        // layout.
        if (d.kind != vqd::kPrimitiveQuads || d.stride != sizeof(Vertex)) continue;
        // Only whole quads count: 10 vertices give two quads and the last two are left out.
        for (uint32_t first = 0; first + 4 <= d.count; first += 4) {
            Vertex v[4];
            std::memcpy(v, d.vertices.data() + first * sizeof(Vertex), sizeof v);
            DrawnQuad q{};
            for (int k = 0; k < 4; ++k) {
                q.x[k] = v[k].x;
                q.y[k] = v[k].y;
                q.colour[k] = v[k].colour;
            }
            q.texture = -1;
            // Opposite corners 0 and 2 give the texture rectangle; the priority and blend selector
            // stay 0.
            q.uv[0] = v[0].u;
            q.uv[1] = v[0].v;
            q.uv[2] = v[2].u;
            q.uv[3] = v[2].v;
            out.push_back(q);
        }
    }
    return out;
}

}  // namespace zelk_test
