// Builds collision set blocks ("KCTD") in memory for tests: cells, triangles, quadrangles and vertices
// laid out as the loader reads them, in either byte order and in any version's polygon layout (quadrangles
// of versions below 0x20002 keep four 24-bit indices with the mask bytes on top).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk_test {

struct KctdCell {
    std::array<float, 4> centre{};  // w: the root's enclosing radius
    float half = 1.0f;
    uint32_t first_triangle = 0, triangle_count = 0;
    uint32_t first_quad = 0, quad_count = 0;
    std::array<uint16_t, 6> neighbour{};
    std::array<uint16_t, 8> child{};
};

struct KctdPolygon {
    std::array<float, 3> normal{0, 1, 0};
    uint32_t flags = 0;
    std::array<uint32_t, 4> index{};  // three used by a triangle
    uint32_t mask = 0xFFFFFFFF;
    uint32_t attribute = 0;
    std::array<float, 4> sphere{};  // bounding sphere; filled from the vertices when all zero
};

struct KctdSet {
    uint32_t version = 0x50000;
    bool big_endian = false;
    std::vector<KctdCell> cells;  // cell 1 first
    std::vector<KctdPolygon> triangles;
    std::vector<KctdPolygon> quads;
    std::vector<std::array<float, 3>> vertices;  // from version 0x50000: the last two are min and max
};

// Byte offsets the writer chose, for tests that corrupt a block on purpose.
struct KctdLayout {
    uint32_t cell_offset = 0;  // cell n at cell_offset + 64 n
    uint32_t polygon_offset = 0, sphere_offset = 0, extra_offset = 0, attribute_offset = 0, vertex_offset = 0;
    uint32_t size = 0;
};

// The block's bytes (the buffer's start is 16-byte aligned as an engine buffer's would be).
std::vector<uint8_t> write_kctd(const KctdSet& set, KctdLayout* layout = nullptr);

// A set of one leaf cell around the given polygons; for version 0x50000 and later the vertices' bounding
// box is appended as the last two vertices. Polygon normals are computed from the corners.
KctdSet kctd_single_leaf(const std::vector<std::array<float, 3>>& vertices,
                         const std::vector<std::array<uint32_t, 3>>& triangles,
                         const std::vector<std::array<uint32_t, 4>>& quads, uint32_t version = 0x50000);

// A root split into eight leaves (cells 2-9 by octant), each leaf holding every polygon, with the leaves'
// face neighbours linked; the root's own neighbours are 0.
KctdSet kctd_two_levels(const std::vector<std::array<float, 3>>& vertices,
                        const std::vector<std::array<uint32_t, 3>>& triangles,
                        const std::vector<std::array<uint32_t, 4>>& quads, uint32_t version = 0x50000);

// An octree over the polygons: a cell is split into eight while it lists more than `leaf_limit`
// polygons and lies above `max_depth`; a leaf lists every polygon whose box meets its cube (each leaf's
// polygons are written as their own records, so a polygon crossing several leaves is stored once per
// leaf, with its attribute). Every leaf links each face to the smallest cell at least its size across
// that face (0 outside the root).
KctdSet kctd_octree(const std::vector<std::array<float, 3>>& vertices,
                    const std::vector<std::array<uint32_t, 3>>& triangles,
                    const std::vector<std::array<uint32_t, 4>>& quads, int max_depth, uint32_t leaf_limit,
                    uint32_t version = 0x50000);

// Little-endian word and half-word access to a block.
uint32_t kctd_word(const std::vector<uint8_t>& block, size_t offset);
void kctd_set_word(std::vector<uint8_t>& block, size_t offset, uint32_t value);
void kctd_set_half(std::vector<uint8_t>& block, size_t offset, uint16_t value);

}  // namespace zelk_test
