/*
 * Validates a cooked convex block, converts it to native byte order in place and copies it into a
 * hull record. Loading goes through the check first and touches the hull only once that succeeds,
 * so the copying code can rely on the counts and offsets it reads. Conversion also moves the order
 * bytes, so a block that has been prepared once is recognised as native and is not swapped again.
 */
#include <cstring>

#include "engine/physics/convex_hull.h"

namespace phys {

namespace {
namespace cooked_convex_io {

uint32_t bswap32(uint32_t v) { return __builtin_bswap32(v); }

uint32_t get_u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace cooked_convex_io
}  // namespace

// Each word is read whole before it is written, so src and dst may be identical. A dst that starts
// partway into src would overwrite words not yet read.
void swap_words(void* dst, const void* src, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(src) + 4 * i, 4);
        v = cooked_convex_io::bswap32(v);
        std::memcpy(static_cast<uint8_t*>(dst) + 4 * i, &v, 4);
    }
}

void swap_words_in_place(void* data, size_t count) { swap_words(data, data, count); }

uint32_t read_swapped_word(const void* data, size_t byte_offset) {
    return cooked_convex_io::bswap32(cooked_convex_io::get_u32(static_cast<const uint8_t*>(data) + byte_offset));
}

int32_t cooked_prepare(void* data, size_t size, cooked_info* info) {
    using namespace cooked_convex_io;
    if (data == nullptr) return vqd::kPhysInvalidArg;
    if (size < kCookedHeaderSize) return vqd::kPhysAbort;
    auto* b = static_cast<uint8_t*>(data);
    const uint8_t low = b[0], high = b[3];
    // The smaller order byte carries the version; equal bytes leave the order undecidable.
    if (low == high || std::min(low, high) != kCookedConvexVersion) return vqd::kPhysAbort;
    // The version byte sits first in native data; finding it last means that every multi-byte
    // value is reversed.
    const bool swap = !(low < high);

    // These are single bytes, so they read the same in either order and can be checked before
    // anything is swapped.
    const uint32_t nv = b[4], nf = b[5], ne = b[6];
    const size_t offset = size_t(b[7]) * 4;
    if (nv == 0 || nv > kHullMaxVertices || nf > kHullMaxFaces || ne > kHullMaxEdges) return vqd::kPhysAbort;
    if (offset < kCookedHeaderSize) return vqd::kPhysAbort;
    // The blocks follow one another without gaps. With 8 vertices, 6 faces, 12 edges and offset
    // 72, faces start at 168, edges at 264 and the data ends at 312.
    const size_t faces_at = offset + size_t(nv) * 12;
    const size_t edges_at = faces_at + size_t(nf) * 16;
    const size_t end = edges_at + size_t(ne) * 4;
    if (end > size) return vqd::kPhysAbort;

    // Swapping starts only after the size check, so it stays inside the block. Word 1 is left out
    // because it holds the byte counts.
    if (swap) {
        swap_words_in_place(b, 1);
        swap_words_in_place(b + 8, 8);
        // The body's words too, whoever reads first: the record is then wholly native for every later reader.
        swap_words_in_place(b + 40, 8);
        swap_words_in_place(b + offset, size_t(nv) * 3);
        // Only the three normal floats are swapped; the corner bytes after them have no byte
        // order.
        for (uint32_t f = 0; f < nf; ++f) swap_words_in_place(b + faces_at + 16 * f, 3);
        for (uint32_t e = 0; e < ne; ++e) {
            uint8_t* l = b + edges_at + 4 * e + 2;
            std::swap(l[0], l[1]);
        }
    }

    // These checks need native values, so a failure from here on can leave the block already
    // converted. Its order bytes moved too, so a repeated call still reads it correctly.
    for (uint32_t f = 0; f < nf; ++f) {
        const uint8_t* c = b + faces_at + 16 * f + 12;
        if (c[0] >= nv || c[1] >= nv || c[2] >= nv || (c[3] != kNoCorner && c[3] >= nv)) return vqd::kPhysAbort;
    }
    for (uint32_t e = 0; e < ne; ++e) {
        const uint8_t* r = b + edges_at + 4 * e;
        uint16_t links;
        std::memcpy(&links, r + 2, 2);
        const uint32_t first = links >> 10, second = (links >> 4) & 63;
        if (r[0] >= nv || r[1] >= nv) return vqd::kPhysAbort;
        // At most 60 faces exist, so 63 can never be a real face index.
        if ((first != kNoFace && first >= nf) || (second != kNoFace && second >= nf)) return vqd::kPhysAbort;
    }
    if (info) {
        // The mask removes the two order bytes, leaving just the flag bits.
        info->flags = get_u32(b) & 0x00FFFF00u;
        info->vertex_count = nv;
        info->face_count = nf;
        info->edge_count = ne;
        info->vertex_offset = offset;
    }
    return vqd::kPhysOk;
}

int32_t load_cooked(cswconvex& hull, void* data, size_t size, vec4* centroid) {
    // Set before any exit, so a caller gets a zero centroid on failure as well.
    if (centroid) *centroid = vec4{0, 0, 0, 0};
    if (data == nullptr) return vqd::kPhysOk;
    const int32_t checked = cooked_prepare(data, size, nullptr);
    if (checked != vqd::kPhysOk) return checked;
    const auto* b = static_cast<const uint8_t*>(data);
    float f[7];
    std::memcpy(f, b + 8, sizeof(f));
    hull.centre = vec4{0.0f, 0.0f, 0.0f, f[0]};
    hull.vertex_count = b[4];
    hull.face_count = b[5];
    hull.edge_count = b[6];
    const size_t offset = size_t(b[7]) * 4;
    vec4 sum{0, 0, 0, 0};
    for (uint32_t i = 0; i < hull.vertex_count; ++i) {
        float v[3];
        std::memcpy(v, b + offset + 12 * i, sizeof(v));
        const vec4 p{v[0], v[1], v[2], 0.0f};
        hull.vertices[i] = p;
        // The stored positions serve as the local copy unchanged; unlike build_from_mesh, this
        // does not shift them by the mean.
        hull.local_vertices[i] = p;
        sum = sum + p;
    }
    const size_t faces_at = offset + size_t(hull.vertex_count) * 12;
    // Faces and edges can be copied whole because their records have the same 16 and 4 byte layout
    // in the block.
    std::memcpy(hull.faces, b + faces_at, size_t(hull.face_count) * sizeof(convex_face));
    std::memcpy(hull.edges, b + faces_at + size_t(hull.face_count) * 16, size_t(hull.edge_count) * sizeof(convex_edge));
    hull.box_half = vec4{f[1], f[2], f[3], 0.0f};
    hull.box_centre = vec4{f[4], f[5], f[6], 0.0f};
    // The division is defined because cooked_prepare rejects a vertex count of zero.
    if (centroid) *centroid = sum * (1.0f / float(hull.vertex_count));
    return vqd::kPhysOk;
}

}  // namespace phys
