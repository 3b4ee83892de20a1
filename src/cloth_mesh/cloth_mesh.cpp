/*
 * Decodes a big-endian cloth-mesh file into a native Mesh, then derives the index lists and byte
 * buffers used to draw it. Load checks the header, grid and section bounds before it copies
 * anything, fills the vertices, and calls BuildDrawLists last because the lists depend on the grid
 * and on the packed texture coordinates. BuildDrawLists numbers unique strip vertices and unique
 * vertex/set keys in first-use order. The two pack functions walk those unique lists, so their
 * output lines up with the indices, and they read the run-time positions, so they are to be
 * repeated after the cloth moves.
 */
#include "src/cloth_mesh/cloth_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/base/half_float.h"

namespace cloth_mesh {

namespace {
namespace cloth_mesh_read {

// Big-endian reads from a buffer whose bounds the caller has checked.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
float F32(const uint8_t* p) { return std::bit_cast<float>(U32(p)); }

// A section of count records of the given size at offset: true when it lies wholly inside the data.
bool SectionFits(size_t size, uint32_t offset, uint32_t count, uint32_t recordSize) {
    // An empty section passes whatever its offset says, so callers must not use the offset of a
    // section whose count is 0.
    if (count == 0) return true;
    if (offset > size) return false;
    // The product is formed in 64 bits because a 32-bit count times a record size can exceed 32
    // bits. The offset test above keeps size - offset from wrapping.
    const uint64_t bytes = uint64_t(count) * recordSize;
    return bytes <= size - offset;
}

void ReadVectors(std::vector<float>* out, const uint8_t* p, uint32_t count) {
    out->resize(size_t(count) * 4);
    for (size_t i = 0; i < out->size(); ++i) (*out)[i] = F32(p + i * 4);
}

}  // namespace cloth_mesh_read
}  // namespace

// Decodes into a local Mesh and moves it to out at the very end, so each early error return leaves
// out as an empty Mesh.
int32_t Load(Mesh* out, const void* data, size_t size, uint32_t modelBones) {
    using namespace cloth_mesh_read;
    *out = Mesh{};
    const auto* b = static_cast<const uint8_t*>(data);
    if (b == nullptr || size < kHeaderSize) return kLoadTruncated;

    Mesh m;
    m.version = U32(b + 8);
    const uint32_t dataSize = U32(b + 12);
    m.closed = b[17];
    m.strands = U16(b + 20);
    m.nodes = U16(b + 22);
    const uint32_t textureCount = U32(b + 24), textureOffset = U32(b + 28);
    const uint32_t extraCount = U32(b + 32), extraOffset = U32(b + 36);
    const uint32_t vertexCount = U32(b + 40), vertexOffset = U32(b + 44);
    const uint32_t normalCount = U32(b + 48), normalOffset = U32(b + 52);
    const uint32_t tangentCount = U32(b + 56), tangentOffset = U32(b + 60);

    // The grid decides every fixed-size walk below: check it before anything is sized from it.
    if (m.strands < 2 || m.nodes < 2) return kLoadBadGrid;
    // Two 16-bit counts multiply to at most 4294836225, which still fits 32 bits. The kMaxVertices
    // limit keeps each vertex index below bit 14, where the set number of a triangle key starts.
    if (uint32_t(m.strands) * m.nodes != vertexCount || vertexCount > kMaxVertices) return kLoadBadGrid;
    if (uint64_t(dataSize) > size - kHeaderSize) return kLoadTruncated;
    if (!SectionFits(size, textureOffset, textureCount, kTextureKeySize) ||
        !SectionFits(size, extraOffset, extraCount, kExtraRecordSize) ||
        !SectionFits(size, vertexOffset, vertexCount, kVertexRecordSize) ||
        !SectionFits(size, normalOffset, normalCount, kVectorSize) ||
        !SectionFits(size, tangentOffset, tangentCount, kVectorSize))
        return kLoadTruncated;
    // Longer tables are accepted; ReadVectors below takes just the first m.strands entries of
    // each.
    if (normalCount < m.strands || tangentCount < m.strands) return kLoadBadSection;

    std::memcpy(m.nameKey, b + 64, 32);
    // The first two bytes of a key are a big-endian number and are rewritten in native order; the
    // other 30 bytes stay as stored. Texture keys get the same treatment below.
    const uint16_t sum = U16(b + 64);
    std::memcpy(m.nameKey, &sum, 2);
    // Only the first four bindings are stored big-endian; the last four are kept as the file holds them.
    for (int i = 0; i < 4; ++i) m.slotBindings[i] = U16(b + 96 + i * 2);
    std::memcpy(m.slotBindings + 4, b + 104, 4 * sizeof m.slotBindings[0]);
    if (m.version >= kMaterialVersion) {
        m.materialValues[0] = U16(b + 112);
        m.materialValues[1] = U16(b + 114);
        for (int i = 0; i < 32; ++i) m.materialWords[i] = U32(b + 128 + i * 4);
    }

    // With no textures the offset was not checked, so the empty range is taken from the start of
    // the data instead.
    m.textureKeys.assign(b + (textureCount ? textureOffset : 0),
                         b + (textureCount ? textureOffset : 0) + size_t(textureCount) * kTextureKeySize);
    for (uint32_t t = 0; t < textureCount; ++t) {
        uint8_t* key = m.textureKeys.data() + size_t(t) * kTextureKeySize;
        const uint16_t s = U16(key);
        std::memcpy(key, &s, 2);
    }
    if (extraCount != 0)
        m.extraRecords.assign(b + extraOffset, b + extraOffset + size_t(extraCount) * kExtraRecordSize);
    ReadVectors(&m.strandNormals, b + normalOffset, m.strands);
    ReadVectors(&m.strandTangents, b + tangentOffset, m.strands);

    const uint32_t bones = std::min(kMaxSkinBones, modelBones);
    m.vertices.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const uint8_t* r = b + vertexOffset + size_t(i) * kVertexRecordSize;
        Vertex& v = m.vertices[i];
        std::memset(&v, 0, sizeof v);
        for (int k = 0; k < 4; ++k) v.rest[k] = F32(r + k * 4);
        v.freeByte = r[24];
        v.influenceCount = U32(r + 28);
        // Must come before the loop below, which would otherwise write past the four weight and
        // bone slots.
        if (v.influenceCount > kMaxInfluences) return kLoadBadInfluence;
        for (uint32_t k = 0; k < v.influenceCount; ++k) {
            v.weight[k] = F32(r + 32 + k * 8);
            const uint32_t offset = U32(r + 36 + k * 8);
            // The file names a bone by its byte offset into a table of 64-byte matrices: 128 gives
            // bone 2, while 100 is refused because it is not a multiple of 64.
            if (offset % kBoneMatrixStride != 0 || offset / kBoneMatrixStride >= bones) return kLoadBadInfluence;
            v.bone[k] = uint16_t(offset / kBoneMatrixStride);
        }
        for (uint32_t g = 0; g < kUvGroups; ++g) {
            v.uv[g][0] = F32(r + 64 + g * 16);
            v.uv[g][1] = F32(r + 68 + g * 16);
            v.uvHalf[g] = uint32_t(vqd::float_to_half(v.uv[g][0])) | uint32_t(vqd::float_to_half(v.uv[g][1])) << 16;
        }
        // The mesh starts out in its rest shape, so it can be packed before any simulation has
        // written positions.
        std::memcpy(v.position, v.rest, sizeof v.position);
        v.position[3] = 1.0f;
    }
    BuildDrawLists(&m);
    *out = std::move(m);
    return kLoadOk;
}

// Rebuilds all four lists from scratch. A grid that is too small or does not match the vertex
// array leaves them empty.
void BuildDrawLists(Mesh* mesh) {
    Mesh& m = *mesh;
    m.stripIndices.clear();
    m.stripVertices.clear();
    m.triangleIndices.clear();
    m.triangleKeys.clear();
    const uint32_t S = m.strands, N = m.nodes;
    if (S < 2 || N < 2 || m.vertices.size() != size_t(S) * N) return;

    // Strips: one per pair of neighbouring strands, each vertex once in the unique list.
    std::unordered_map<uint32_t, uint32_t> stripSlot;
    auto stripVertex = [&](uint32_t vertex) {
        auto [it, added] = stripSlot.emplace(vertex, uint32_t(m.stripVertices.size()));
        if (added) m.stripVertices.push_back(vertex);
        return it->second;
    };
    // A closed grid has one more pair, joining the last strand to strand 0: 4 strands give 4
    // strips when closed and 3 when open.
    const uint32_t pairs = m.closed ? S : S - 1;
    for (uint32_t i = 0; i < pairs; ++i) {
        if (i != 0) m.stripIndices.push_back(kStripRestart);
        const uint32_t next = (i + 1) % S;
        for (uint32_t j = 0; j < N; ++j) {
            m.stripIndices.push_back(stripVertex(next * N + j));
            m.stripIndices.push_back(stripVertex(i * N + j));
        }
    }

    // Triangles: keys carry the texture-coordinate set each corner uses, so a vertex on a texture seam
    // appears once per set.
    std::unordered_map<uint32_t, uint32_t> keySlot;
    auto keyIndex = [&](uint32_t key) {
        auto [it, added] = keySlot.emplace(key, uint32_t(m.triangleKeys.size()));
        if (added) m.triangleKeys.push_back(key);
        return it->second;
    };
    // Finds the lowest set with the same packed coordinates, so corners whose sets coincide share
    // one key instead of duplicating the vertex. The comparison is on half floats, so finer
    // differences count as equal.
    auto firstSetEqual = [&](const Vertex& v, uint32_t set) {
        for (uint32_t k = 0; k < 4; ++k)
            if (SetCoords(v, k) == SetCoords(v, set)) return k;
        return set;
    };
    const uint32_t last = m.closed ? S : S - 1;
    for (uint32_t i = 1; i <= last; ++i) {
        const uint32_t cur = i % S, prev = i - 1;
        for (uint32_t j = 0; j + 1 < N; ++j) {
            // Corners of one grid cell: a and c on the current strand, b and d on the previous
            // one. With 3 open strands of 3 nodes, i = 1 and j = 0 give a = 3, b = 0, c = 4, d =
            // 1, hence triangles (3, 0, 4) and (0, 1, 4).
            const uint32_t a = cur * N + j, b = prev * N + j, c = cur * N + j + 1, d = prev * N + j + 1;
            const Vertex& va = m.vertices[a];
            const uint32_t setA = SetCoords(va, 1) != SetCoords(va, 0) ? 1 : 0;
            const uint32_t setB = firstSetEqual(m.vertices[b], 3);
            const uint32_t setD = firstSetEqual(m.vertices[d], 2);
            // Vertex 5 with set 3 becomes 3 * 16384 + 5 = 49157.
            const uint32_t ka = keyIndex(a | setA << kKeySetShift), kb = keyIndex(b | setB << kKeySetShift);
            const uint32_t kc = keyIndex(c), kd = keyIndex(d | setD << kKeySetShift);
            m.triangleIndices.insert(m.triangleIndices.end(), {ka, kb, kc, kb, kd, kc});
        }
    }
}

namespace {
namespace cloth_mesh_pack {

// Maps -1 to 0, 0 to 127 and 1 to 254; larger inputs are clamped at 255 before the narrowing cast.
uint8_t PackUnit(float v) {
    const float b = std::nearbyint(v * 127.0f + 127.0f);
    return uint8_t(b < 0.0f ? 0.0f : (b > 255.0f ? 255.0f : b));
}

}  // namespace cloth_mesh_pack
}  // namespace

void PackDrawVertices(const Mesh& mesh, std::vector<uint8_t>* out) {
    using namespace cloth_mesh_pack;
    // Starting from zeros supplies the 8 zero bytes after the position, and a key skipped below
    // still keeps its record, so triangleIndices stay aligned.
    out->assign(mesh.triangleKeys.size() * kDrawVertexSize, 0);
    for (size_t i = 0; i < mesh.triangleKeys.size(); ++i) {
        const uint32_t key = mesh.triangleKeys[i];
        const uint32_t index = key & (kMaxVertices - 1), set = key >> kKeySetShift;
        if (index >= mesh.vertices.size()) continue;
        const Vertex& v = mesh.vertices[index];
        uint8_t* d = out->data() + i * kDrawVertexSize;
        std::memcpy(d, v.position, 12);
        for (int k = 0; k < 3; ++k) d[20 + k] = PackUnit(v.normal[k]);
        d[23] = PackUnit(v.normal[3]);
        for (int k = 0; k < 3; ++k) d[24 + k] = PackUnit(v.tangent[k]);
        d[27] = 254;
        const uint32_t uv = SetCoords(v, set & 3);
        std::memcpy(d + 28, &uv, 4);
    }
}

// Positions follow the order of stripVertices, which is what lets stripIndices address them
// directly.
void PackStripPositions(const Mesh& mesh, std::vector<float>* out) {
    out->clear();
    out->reserve(mesh.stripVertices.size() * 3);
    for (uint32_t index : mesh.stripVertices) {
        if (index >= mesh.vertices.size()) continue;
        out->insert(out->end(), mesh.vertices[index].position, mesh.vertices[index].position + 3);
    }
}

}  // namespace cloth_mesh
