// Builds big-endian cloth-mesh files for tests: a grid of strands x nodes with rest positions on a cylinder or
// a flat sheet, one skinning influence per vertex, and header fields that can be set to anything to make
// broken files.
#pragma once

#include <cstdint>
#include <vector>

namespace zelk_test {

struct ClothMeshSpec {
    uint32_t version = 3;
    uint8_t closed = 0;
    uint16_t strands = 4;
    uint16_t nodes = 3;
    float crossSpacing = 0.1f;   // x step between strands (flat sheet)
    float alongSpacing = 0.1f;   // y step down a strand
    uint32_t textures = 1;
    uint32_t extraRecords = 0;
    uint8_t freeByte = 255;      // every vertex
    uint32_t bone = 0;           // the one influence of every vertex (bone index)
    uint32_t influences = 1;
    const char* name = nullptr;  // the mesh's name (lower case); null: "c_test_skirt"
    // Overrides (-1: the consistent value).
    int64_t vertexCount = -1;
    int64_t normalCount = -1;
    int64_t tangentCount = -1;
    int64_t vertexOffset = -1;
    int64_t dataSize = -1;
    uint32_t truncateTo = 0;     // non-zero: cut the file to this many bytes
};

// The file; vertex s * nodes + n rests at (s * crossSpacing, -n * alongSpacing, 0).
std::vector<uint8_t> cloth_mesh_file(const ClothMeshSpec& spec);

}  // namespace zelk_test
