/*
 * Lays out both record formats at fixed byte offsets in a zeroed buffer, swapping each multi-byte
 * value when the other byte order is asked for. Both begin with the same kind of order word, but
 * their fields then follow in different orders. The cube builder fills in a CookedConvex that can
 * be altered before it is passed to the convex writer.
 */
#include "tests/support/physics_record_writer.h"

#include <algorithm>
#include <cstring>

namespace zelk_test {

namespace {
namespace physics_record_out {

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v, bool swap) {
    if (swap) v = __builtin_bswap32(v);
    std::memcpy(out.data() + at, &v, 4);
}
void put_f32(std::vector<uint8_t>& out, size_t at, float f, bool swap) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put_u32(out, at, v, swap);
}
// Version 3, flags 0x8000 and high byte 0xFF give 0xFF008003; flag bits outside 8-23 are masked
// off so they cannot disturb the other two bytes.
uint32_t order_word(uint8_t version, uint32_t flags, uint8_t high) {
    return uint32_t(version) | (flags & 0x00FFFF00u) | (uint32_t(high) << 24);
}

}  // namespace physics_record_out
}  // namespace

std::vector<uint8_t> write_cooked_convex(const CookedConvex& c) {
    using namespace physics_record_out;
    const bool sw = c.big_endian;
    const size_t offset = size_t(c.vertex_offset_words) * 4;
    // The blocks follow each other without gaps. For the cube, with the default offset of 18
    // words, vertices start at 72, faces at 168 and edges at 264, and the record ends at 312.
    const size_t faces_at = offset + c.vertices.size() * 12;
    const size_t edges_at = faces_at + c.faces.size() * 16;
    // At least 72 bytes, because the header fields are written up to there even when the blocks
    // are empty or start earlier.
    std::vector<uint8_t> out(std::max<size_t>(edges_at + c.edges.size() * 4, 72), 0);
    put_u32(out, 0, order_word(3, c.flags, c.high_order_byte), sw);
    // Overrides change only these count bytes; the blocks keep the places and sizes of the
    // vectors. Each count is cut to one byte, so 256 becomes 0.
    out[4] = uint8_t(c.vertex_count_override >= 0 ? c.vertex_count_override : int(c.vertices.size()));
    out[5] = uint8_t(c.face_count_override >= 0 ? c.face_count_override : int(c.faces.size()));
    out[6] = uint8_t(c.edge_count_override >= 0 ? c.edge_count_override : int(c.edges.size()));
    out[7] = c.vertex_offset_words;
    put_f32(out, 8, c.radius, sw);
    for (int i = 0; i < 3; ++i) put_f32(out, 12 + 4 * i, c.box_half[i], sw);
    for (int i = 0; i < 3; ++i) put_f32(out, 24 + 4 * i, c.box_centre[i], sw);
    put_f32(out, 36, c.volume, sw);
    for (int i = 0; i < 6; ++i) put_f32(out, 40 + 4 * i, c.inertia[i], sw);
    put_f32(out, 64, c.thickness, sw);
    put_f32(out, 68, c.equal_radius, sw);
    for (size_t v = 0; v < c.vertices.size(); ++v)
        for (int k = 0; k < 3; ++k) put_f32(out, offset + 12 * v + 4 * k, c.vertices[v][k], sw);
    for (size_t f = 0; f < c.faces.size(); ++f) {
        for (int k = 0; k < 3; ++k) put_f32(out, faces_at + 16 * f + 4 * k, c.faces[f].normal[k], sw);
        // Corner indices are single bytes and need no swap.
        std::memcpy(out.data() + faces_at + 16 * f + 12, c.faces[f].corners.data(), 4);
    }
    for (size_t e = 0; e < c.edges.size(); ++e) {
        uint8_t* r = out.data() + edges_at + 4 * e;
        r[0] = c.edges[e].a;
        r[1] = c.edges[e].b;
        uint16_t l = c.edges[e].links;
        // Only the links are 16 bits wide, so they are swapped apart from the two vertex bytes.
        if (sw) l = uint16_t((l >> 8) | (l << 8));
        std::memcpy(r + 2, &l, 2);
    }
    return out;
}

CookedConvex cooked_cube(float h) {
    CookedConvex c;
    c.vertices = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                  {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    // Counter-clockwise seen from outside.
    const std::array<std::array<uint8_t, 4>, 6> quads = {{{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                          {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}}};
    // Same order as the quads: the two are paired by index.
    const std::array<std::array<float, 3>, 6> normals = {{{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}}};
    for (int f = 0; f < 6; ++f) c.faces.push_back(CookedFace{normals[f], quads[f]});
    // Edges with their two faces (lower in bits 10-15, higher in bits 4-9) and face masks in bits 0-3.
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k) {
            const uint8_t p = quads[f][k], q = quads[f][(k + 1) % 4];
            // Two faces share every edge and walk it in opposite directions, so keeping only the
            // rising one turns 24 sides into 12 edges.
            if (p > q) continue;
            int other = -1;
            // The neighbour is the face that walks the edge from q to p, which relies on all quads
            // winding the same way. Edge 0-3 of face 0 is found as 3-0 in face 5, giving links 5
            // << 4 = 0x50.
            for (int g = 0; g < 6 && other < 0; ++g)
                for (int m = 0; m < 4; ++m)
                    if (g != f && quads[g][m] == q && quads[g][(m + 1) % 4] == p) other = g;
            const int lo = std::min(f, other), hi = std::max(f, other);
            c.edges.push_back(CookedEdge{p, q, uint16_t((lo << 10) | (hi << 4))});
        }
    // The mask of face f sits in edge record f, whether or not that edge borders the face; record
    // 0 goes from 0x50 to 0x5F.
    for (int f = 0; f < 6; ++f) c.edges[size_t(f)].links |= 15;
    // The distance from the centre to a corner, h times the square root of 3.
    c.radius = h * 1.7320508f;
    c.box_half = {h, h, h};
    c.volume = 8 * h * h * h;
    c.thickness = h;
    c.equal_radius = h * 1.2407010f;
    c.inertia = {1, 1, 1, 0, 0, 0};
    return c;
}

std::vector<uint8_t> write_prepared_compound(const PreparedCompound& p) {
    using namespace physics_record_out;
    const bool sw = p.big_endian;
    // The fields fill all 80 bytes. Unlike the convex header, the centre offset comes before the
    // radius, and the volume after the inertia terms.
    std::vector<uint8_t> out(80, 0);
    put_u32(out, 0, order_word(p.version, p.flags, p.high_order_byte), sw);
    for (int i = 0; i < 3; ++i) put_f32(out, 4 + 4 * i, p.centre_offset[i], sw);
    put_f32(out, 16, p.radius, sw);
    for (int i = 0; i < 3; ++i) put_f32(out, 20 + 4 * i, p.box_half[i], sw);
    for (int i = 0; i < 3; ++i) put_f32(out, 32 + 4 * i, p.box_centre[i], sw);
    for (int i = 0; i < 6; ++i) put_f32(out, 44 + 4 * i, p.inverse_inertia[i], sw);
    put_f32(out, 68, p.volume, sw);
    put_f32(out, 72, p.thickness, sw);
    put_f32(out, 76, p.equal_radius, sw);
    return out;
}

}  // namespace zelk_test
