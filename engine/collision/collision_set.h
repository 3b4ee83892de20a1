// The collision set block ("KCTD"): the static collision geometry of one stage area, polygons sorted into
// an octree of cubic cells whose leaves link to their face neighbours. The block is used in place; before
// registration it is checked against its size, turned little-endian and brought to the current version.
#pragma once

#include <cstdint>

namespace ct {

constexpr uint32_t kSetTag = 0x4454434B;          // "KCTD" read as a little-endian word
constexpr int32_t kSetFail = int32_t(0x80004005);  // E_FAIL
constexpr uint32_t kSetVersionOld = 0x40002;       // every version below 0x50000 after preparation
constexpr uint32_t kSetVersionCurrent = 0x50000;   // every version from 0x50000 on after preparation
// Written into the header's unread word at 0x0C once a block is prepared, so a second preparation
// leaves it alone.
constexpr uint32_t kSetPreparedMark = 0x50455250;  // "PREP"
// Cells of a valid set lie at most this many levels below the root; walkers bound their descents by it.
constexpr int kSetMaxDepth = 32;
// The most cells a set may have: the flood walks keep one visited byte and one 16-bit stack entry per
// cell on the calling thread's stack, and this keeps the two within 48 KB.
constexpr uint32_t kSetMaxCells = 16383;

// Header, 64 bytes at offset 0.
struct set_header {
    uint32_t tag;
    uint8_t unused_04;
    uint8_t byte_order;  // 0 little-endian; nonzero: the words from 0x10 on are big-endian
    uint16_t unused_06;
    uint32_t version;  // major << 16 | minor, little-endian in both byte orders
    uint32_t prepared;
    uint32_t cell_count;  // cells are numbered 1 to cell_count
    uint32_t triangle_count;
    uint32_t vertex_count;
    uint32_t cell_offset;  // cell n at cell_offset + 64 n
    uint32_t polygon_offset;
    uint32_t vertex_offset;
    uint32_t quad_count;
    uint32_t unused_2c;
    uint32_t unused_30;
    uint32_t sphere_offset;
    uint32_t extra_offset;  // a second per-polygon array of 16-byte entries that no query reads
    uint32_t attribute_offset;
};

// A cubic cell, 64 bytes.
struct set_cell {
    float centre[4];  // w: in the root cell the radius of a sphere enclosing the root cube
    float half;
    uint32_t first_triangle;
    uint32_t triangle_count;
    uint32_t first_quad;
    uint32_t quad_count;
    uint16_t neighbour[6];  // across -X, +X, -Y, +Y, +Z, -Z; 0 none
    uint16_t child[8];      // by octant (x >= c) + 2 (y >= c) + 4 (z >= c); first 0: a leaf
};

// A triangle or quadrangle, 32 bytes. A quadrangle keeps its indices in bits 0-23 and the fourth index's
// bytes in the top bytes of the three words (bits 16-23 in the first).
struct set_polygon {
    float normal[3];
    uint32_t flags;  // bits 28-31 one bit per edge
    uint32_t index[3];
    uint32_t mask;
};

static_assert(sizeof(set_header) == 64 && sizeof(set_cell) == 64 && sizeof(set_polygon) == 32);

// The vertex indices of polygon record p (3 for a triangle, 4 for a quadrangle).
inline uint32_t set_quad_index3(const set_polygon& p) {
    return (p.index[0] >> 24) << 16 | (p.index[1] >> 24) << 8 | (p.index[2] >> 24);
}
inline uint32_t set_quad_index(const set_polygon& p, int i) {
    return i == 3 ? set_quad_index3(p) : (p.index[i] & 0xFFFFFFu);
}

// Checks the block against its size (every offset and count, the cell array and the body, every cell's
// child and neighbour number, the cell count against kSetMaxCells, triangle runs within the triangles and
// quadrangle runs within the quadrangles, vertex indices, the tree's depth), swaps a big-endian block in
// place, applies the version upgrades and stores the normalised version. 0 when the block was
// little-endian, 1 when it was swapped, kSetFail when it is not a valid set (a big-endian block may then
// be left partly swapped). A block prepared before is checked again but not changed.
int32_t prepare_set(void* block, uint32_t size);

// Typed views of a prepared block.
inline const set_header* set_header_of(const void* set) { return static_cast<const set_header*>(set); }
inline const set_cell* set_cell_at(const void* set, uint32_t n) {
    return reinterpret_cast<const set_cell*>(static_cast<const uint8_t*>(set) + set_header_of(set)->cell_offset +
                                             64u * n);
}
inline const set_polygon* set_polygon_at(const void* set, uint32_t n) {
    return reinterpret_cast<const set_polygon*>(static_cast<const uint8_t*>(set) +
                                                set_header_of(set)->polygon_offset) + n;
}
inline const float* set_vertex_at(const void* set, uint32_t n) {
    return reinterpret_cast<const float*>(static_cast<const uint8_t*>(set) + set_header_of(set)->vertex_offset) +
           3u * n;
}
inline const float* set_sphere_at(const void* set, uint32_t n) {
    return reinterpret_cast<const float*>(static_cast<const uint8_t*>(set) + set_header_of(set)->sphere_offset) +
           4u * n;
}
inline uint32_t set_attribute_at(const void* set, uint32_t n) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(set) +
                                             set_header_of(set)->attribute_offset)[n];
}

}  // namespace ct
