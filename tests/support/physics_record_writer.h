// Builds the physics layer's two record formats in memory for tests, in either byte order: cooked convex
// data (order bytes 3: header, centred vertices, faces, edges) and the 80-byte prepared compound record
// (order bytes 1).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zelk_test {

struct CookedFace {
    std::array<float, 3> normal{};
    std::array<uint8_t, 4> corners{0, 0, 0, 255};
};

struct CookedEdge {
    uint8_t a = 0, b = 0;
    uint16_t links = 0;
};

struct CookedConvex {
    uint32_t flags = 0;       // body flag bits 8-23 (e.g. 0x8000)
    uint8_t high_order_byte = 0xFF;
    uint8_t vertex_offset_words = 18;  // blocks right after the 72-byte header
    float radius = 0.0f;
    std::array<float, 3> box_half{}, box_centre{};
    float volume = 0.0f;
    std::array<float, 6> inertia{};  // xx, yy, zz, xy, yz, xz
    float thickness = 0.0f;
    float equal_radius = 0.0f;
    std::vector<std::array<float, 3>> vertices;
    std::vector<CookedFace> faces;
    std::vector<CookedEdge> edges;
    bool big_endian = false;  // the order opposite to this machine's
    // Counts written to the header when set (to corrupt a record on purpose); else the vector sizes.
    int vertex_count_override = -1, face_count_override = -1, edge_count_override = -1;
};

std::vector<uint8_t> write_cooked_convex(const CookedConvex& c);

// The cooked form of a unit cube of half extent h centred on the origin: 8 vertices, 6 quads, 12 edges with
// both face links, each face's real-edge mask 15.
CookedConvex cooked_cube(float h);

struct PreparedCompound {
    uint32_t flags = 0;  // body flag bits 8-23
    uint8_t high_order_byte = 0xFF;
    std::array<float, 3> centre_offset{};
    float radius = 0.0f;
    std::array<float, 3> box_half{}, box_centre{};
    std::array<float, 6> inverse_inertia{};  // xx, yy, zz, xy, yz, xz
    float volume = 0.0f, thickness = 0.0f, equal_radius = 0.0f;
    bool big_endian = false;
    uint8_t version = 1;
};

std::vector<uint8_t> write_prepared_compound(const PreparedCompound& p);

}  // namespace zelk_test
