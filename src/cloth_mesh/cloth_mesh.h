// The cloth mesh: a grid of vertices (strands around the body by rows downwards) read from a big-endian
// cloth-mesh file into native records, with the strip and triangle lists the cloth draw uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cloth_mesh {

constexpr uint32_t kHeaderSize = 256;
constexpr uint32_t kVertexRecordSize = 192;
constexpr uint32_t kTextureKeySize = 32;
constexpr uint32_t kExtraRecordSize = 96;
constexpr uint32_t kVectorSize = 16;
constexpr uint32_t kMaxInfluences = 4;
constexpr uint32_t kMaxSkinBones = 112;
constexpr uint32_t kBoneMatrixStride = 64;
constexpr uint32_t kUvGroups = 8;
// Vertex keys hold the vertex index below bit 14 and the texture-coordinate set above it.
constexpr uint32_t kKeySetShift = 14;
constexpr uint32_t kMaxVertices = 1u << kKeySetShift;
constexpr uint32_t kStripRestart = 0xFFFFFFFFu;
constexpr uint32_t kMaterialVersion = 3;

// Load results.
enum : int32_t {
    kLoadOk = 0,
    kLoadTruncated = -1,       // the header or a section runs past the data
    kLoadBadGrid = -2,         // strand or node count out of range, or the vertex count is not their product
    kLoadBadInfluence = -3,    // more than four influences, or a bone outside the skinning palette
    kLoadBadSection = -4,      // a strand normal or tangent table shorter than the strand count
};

struct Vertex {
    float rest[4];
    uint8_t freeByte;           // 255 free, 0 tied to its skinned position
    uint32_t influenceCount;    // 0-4
    float weight[kMaxInfluences];
    uint16_t bone[kMaxInfluences];
    float uv[kUvGroups][2];     // as stored
    uint32_t uvHalf[kUvGroups]; // u and v as two half floats (u in the low half)
    // Written at run time by the simulation.
    float position[4];
    float normal[4];
    float tangent[4];
};

struct Mesh {
    uint32_t version = 0;
    uint8_t closed = 0;
    uint16_t strands = 0;
    uint16_t nodes = 0;
    std::vector<uint8_t> textureKeys;        // 32 bytes per texture
    std::vector<uint8_t> extraRecords;       // 96 bytes per record, carried along
    std::vector<Vertex> vertices;            // strand s, node n at s * nodes + n
    std::vector<float> strandNormals;        // 4 floats per strand
    std::vector<float> strandTangents;       // 4 floats per strand
    uint8_t nameKey[32] = {};
    uint16_t slotBindings[8] = {};
    uint16_t materialValues[2] = {};
    uint32_t materialWords[32] = {};
    // Draw lists.
    std::vector<uint32_t> stripIndices;      // into stripVertices; kStripRestart between strand pairs
    std::vector<uint32_t> stripVertices;     // vertex indices
    std::vector<uint32_t> triangleIndices;   // into triangleKeys, three per triangle
    std::vector<uint32_t> triangleKeys;      // vertex index | set << kKeySetShift

    uint32_t TextureCount() const { return uint32_t(textureKeys.size() / kTextureKeySize); }
    Vertex& At(uint32_t strand, uint32_t node) { return vertices[size_t(strand) * nodes + node]; }
    const Vertex& At(uint32_t strand, uint32_t node) const { return vertices[size_t(strand) * nodes + node]; }
};

// Reads a cloth-mesh file. Every count and offset is checked against the data; the grid must have at least
// two strands and two nodes, a vertex count of strands x nodes, at most kMaxVertices vertices, and every
// influence must name a bone below min(112, modelBones). kLoadOk or a negative result (out is then cleared).
int32_t Load(Mesh* out, const void* data, size_t size, uint32_t modelBones);

// Builds the strip and triangle lists of a loaded grid (Load calls it).
void BuildDrawLists(Mesh* mesh);

// One vertex of the full draw passes: position, 8 zero bytes, normal and tangent packed to bytes
// (n * 127 + 127, rounded and clamped; the tangent's fourth byte 254), the texture coordinates of the key's set.
constexpr uint32_t kDrawVertexSize = 32;
// Packs one draw vertex per triangle key into out (kDrawVertexSize bytes each, native byte order).
void PackDrawVertices(const Mesh& mesh, std::vector<uint8_t>* out);
// The positions of the unique strip vertices (3 floats each), for the position-only passes.
void PackStripPositions(const Mesh& mesh, std::vector<float>* out);

// Texture-coordinate set (0-3) of a vertex: group 0, 2, 4 or 6.
inline uint32_t SetCoords(const Vertex& v, uint32_t set) { return v.uvHalf[set * 2]; }

}  // namespace cloth_mesh
