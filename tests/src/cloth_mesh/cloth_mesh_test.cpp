/*
 * Builds cloth mesh files in memory, loads them and checks the parsed fields, the error codes and
 * the draw data derived from the grid. Most tests edit a few fields of a default spec and go
 * through LoadSpec, while two keep the file bytes themselves and call Load directly. A successful
 * load already leaves the strip and triangle lists filled. A triangle index selects a key, and the
 * key holds the vertex number in its low bits and the texture set above them. Each test owns its
 * Mesh, so the tests can run in any order.
 */
#include "src/cloth_mesh/cloth_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "tests/support/cloth_mesh_writer.h"

namespace {

using zelk_test::ClothMeshSpec;
using zelk_test::cloth_mesh_file;

// The file bytes die when this returns, yet callers go on reading the mesh, so a loaded Mesh must
// not point into its input. The default of 200 bones lies above the fixed limit of 112, so the
// model's bone count only matters in tests that pass a smaller one.
int32_t LoadSpec(cloth_mesh::Mesh* m, const ClothMeshSpec& spec, uint32_t bones = 200) {
    const std::vector<uint8_t> file = cloth_mesh_file(spec);
    return cloth_mesh::Load(m, file.data(), file.size(), bones);
}

TEST(ClothMeshFile, ReadsHeaderVerticesAndStrandVectors) {
    ClothMeshSpec spec;
    spec.strands = 3;
    spec.nodes = 4;
    spec.freeByte = 40;
    spec.bone = 5;
    cloth_mesh::Mesh m;
    ASSERT_EQ(LoadSpec(&m, spec), cloth_mesh::kLoadOk);
    EXPECT_EQ(m.version, 3u);
    EXPECT_EQ(m.strands, 3);
    EXPECT_EQ(m.nodes, 4);
    ASSERT_EQ(m.vertices.size(), 12u);
    EXPECT_EQ(m.TextureCount(), 1u);
    EXPECT_EQ(m.slotBindings[1], 1);
    EXPECT_EQ(m.slotBindings[7], 7);
    EXPECT_EQ(m.materialValues[1], 9);
    EXPECT_EQ(m.materialWords[31], 31u);
    // At takes the strand first, then the node. Strand 2, node 3 rests at x = 0.2 and y = -0.3, so
    // swapped arguments would show up here.
    const cloth_mesh::Vertex& v = m.At(2, 3);
    EXPECT_FLOAT_EQ(v.rest[0], 0.2f);
    EXPECT_FLOAT_EQ(v.rest[1], -0.3f);
    EXPECT_EQ(v.freeByte, 40);
    EXPECT_EQ(v.influenceCount, 1u);
    EXPECT_EQ(v.bone[0], 5);
    EXPECT_FLOAT_EQ(v.weight[0], 1.0f);
    // Strand vectors take four floats per strand: this is z of strand 2's normal, and the next
    // line reads x of strand 1's tangent.
    EXPECT_FLOAT_EQ(m.strandNormals[2 * 4 + 2], 1.0f);
    EXPECT_FLOAT_EQ(m.strandTangents[1 * 4 + 0], 1.0f);
    // The name key's sum is read big-endian into native order.
    uint16_t sum;
    std::memcpy(&sum, m.nameKey, 2);
    EXPECT_EQ(sum, uint16_t('c' + '_' + 't' + 'e' + 's' + 't' + '_' + 's' + 'k' + 'i' + 'r' + 't'));
}

// The texture-slot bindings: the first four are read big-endian, the last four are kept as stored.
TEST(ClothMeshFile, OnlyTheFirstFourSlotBindingsAreByteSwapped) {
    std::vector<uint8_t> file = cloth_mesh_file(ClothMeshSpec{});
    // Pairs whose two bytes differ reveal the byte order: 01 00 in the first half must load as
    // 0x0100, while 34 12 in the second half must keep its bytes. FF FF reads the same either way.
    const uint8_t bindings[16] = {0x00, 0x01, 0x00, 0x03, 0x01, 0x00, 0xFF, 0xFF,
                                  0x02, 0x00, 0x00, 0x05, 0x34, 0x12, 0xFF, 0xFF};
    std::memcpy(file.data() + 96, bindings, sizeof bindings);
    cloth_mesh::Mesh m;
    ASSERT_EQ(cloth_mesh::Load(&m, file.data(), file.size(), 200), cloth_mesh::kLoadOk);
    const uint16_t swapped[4] = {0x0001, 0x0003, 0x0100, 0xFFFF};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.slotBindings[i], swapped[i]) << i;
    for (int i = 4; i < 8; ++i) {
        uint16_t stored;
        // Copying the raw bytes gives the expected value in the host's own order, which is what an
        // unswapped field holds.
        std::memcpy(&stored, bindings + i * 2, sizeof stored);
        EXPECT_EQ(m.slotBindings[i], stored) << i;
    }
}

TEST(ClothMeshFile, OlderVersionsHaveNoMaterialBlock) {
    ClothMeshSpec spec;
    spec.version = 2;
    cloth_mesh::Mesh m;
    ASSERT_EQ(LoadSpec(&m, spec), cloth_mesh::kLoadOk);
    EXPECT_EQ(m.materialWords[5], 0u);
}

TEST(ClothMeshFile, RefusesBrokenFiles) {
    struct Case {
        const char* what;
        ClothMeshSpec spec;
        uint32_t bones;
        int32_t want;
    };
    std::vector<Case> cases;
    // Each case starts from a fresh default spec, so the edit is its only difference from a file
    // that loads.
    auto add = [&](const char* what, auto edit, uint32_t bones, int32_t want) {
        ClothMeshSpec s;
        edit(s);
        cases.push_back({what, s, bones, want});
    };
    add("vertex count not strands x nodes", [](ClothMeshSpec& s) { s.vertexCount = 11; }, 200, cloth_mesh::kLoadBadGrid);
    add("one strand", [](ClothMeshSpec& s) { s.strands = 1; }, 200, cloth_mesh::kLoadBadGrid);
    add("one node", [](ClothMeshSpec& s) { s.nodes = 1; }, 200, cloth_mesh::kLoadBadGrid);
    // 200 x 100 asks for 20000 vertices from a file cut to 300 bytes. The expected code is the
    // grid error, so the grid limit has to be tested before the vertex data is measured against
    // the file size.
    add("too many vertices", [](ClothMeshSpec& s) { s.strands = 200; s.nodes = 100; s.truncateTo = 300; }, 200,
        cloth_mesh::kLoadBadGrid);
    // Bone indices start at zero, so 30 is already one past the end of a 30-bone model. The next
    // case has 200 bones and still fails at 112, which shows that the fixed limit applies on its
    // own.
    add("bone at the model's bone count", [](ClothMeshSpec& s) { s.bone = 30; }, 30, cloth_mesh::kLoadBadInfluence);
    add("bone at 112", [](ClothMeshSpec& s) { s.bone = 112; }, 200, cloth_mesh::kLoadBadInfluence);
    add("five influences", [](ClothMeshSpec& s) { s.influences = 5; }, 200, cloth_mesh::kLoadBadInfluence);
    add("truncated vertices", [](ClothMeshSpec& s) { s.truncateTo = 256 + 32 + 192 * 5; }, 200,
        cloth_mesh::kLoadTruncated);
    add("header only", [](ClothMeshSpec& s) { s.truncateTo = 200; }, 200, cloth_mesh::kLoadTruncated);
    // Adding 16 or more to this offset wraps around in 32 bits, so a bounds check on such a sum
    // would wrongly pass.
    add("vertex offset past the end", [](ClothMeshSpec& s) { s.vertexOffset = 0xFFFFFFF0; }, 200,
        cloth_mesh::kLoadTruncated);
    add("data size past the end", [](ClothMeshSpec& s) { s.dataSize = 0x7FFFFFFF; }, 200, cloth_mesh::kLoadTruncated);
    add("too few strand normals", [](ClothMeshSpec& s) { s.normalCount = 2; }, 200, cloth_mesh::kLoadBadSection);
    add("too few strand tangents", [](ClothMeshSpec& s) { s.tangentCount = 0; }, 200, cloth_mesh::kLoadBadSection);
    for (const Case& c : cases) {
        cloth_mesh::Mesh m;
        EXPECT_EQ(LoadSpec(&m, c.spec, c.bones), c.want) << c.what;
        // A refused file must leave no vertices behind, even when the error is found after the
        // header was read.
        EXPECT_TRUE(m.vertices.empty()) << c.what;
    }
    // The last bone below min(112, model bones) is accepted.
    ClothMeshSpec ok;
    ok.bone = 29;
    cloth_mesh::Mesh m;
    EXPECT_EQ(LoadSpec(&m, ok, 30), cloth_mesh::kLoadOk);
}

TEST(ClothMeshFile, OpenGridStripsAndTrianglesSkipTheSeam) {
    ClothMeshSpec spec;
    spec.strands = 3;
    spec.nodes = 2;
    cloth_mesh::Mesh m;
    ASSERT_EQ(LoadSpec(&m, spec), cloth_mesh::kLoadOk);
    // Two strand pairs: (1,0) and (2,1), each 2 rows x 2 vertices, one restart between.
    ASSERT_EQ(m.stripIndices.size(), 9u);
    EXPECT_EQ(m.stripIndices[4], cloth_mesh::kStripRestart);
    // Strand 1 belongs to both strips, but its vertices are stored once: 3 strands x 2 nodes.
    EXPECT_EQ(m.stripVertices.size(), 6u);
    EXPECT_EQ(m.stripVertices[m.stripIndices[0]], 1u * 2 + 0);  // strand 1 first
    EXPECT_EQ(m.stripVertices[m.stripIndices[1]], 0u);
    // Two quads, two triangles each.
    EXPECT_EQ(m.triangleIndices.size(), 12u);
    for (uint32_t k : m.triangleKeys) {
        // The mask keeps the vertex number and drops the texture set; it relies on kMaxVertices
        // being a power of two.
        const uint32_t vertex = k & (cloth_mesh::kMaxVertices - 1);
        EXPECT_LT(vertex, 6u);
    }
}

TEST(ClothMeshFile, ClosedRingJoinsLastStrandToFirst) {
    ClothMeshSpec spec;
    spec.strands = 3;
    spec.nodes = 2;
    spec.closed = 1;
    cloth_mesh::Mesh m;
    ASSERT_EQ(LoadSpec(&m, spec), cloth_mesh::kLoadOk);
    // Closing the ring adds a third strand pair: three strips of four indices with two restarts
    // between them, and three quads of six triangle indices.
    EXPECT_EQ(m.stripIndices.size(), 3u * 4 + 2);
    EXPECT_EQ(m.triangleIndices.size(), 18u);
    // The closing quad uses strand 0 (vertex 0) and strand 2 (vertex 4).
    std::set<uint32_t> used;
    // Triangle indices refer to keys, not vertices, so the vertex number takes two lookups.
    for (uint32_t i : m.triangleIndices) used.insert(m.triangleKeys[i] & (cloth_mesh::kMaxVertices - 1));
    EXPECT_EQ(used.size(), 6u);
}

TEST(ClothMeshFile, SeamVerticesGetOneKeyPerTextureSet) {
    ClothMeshSpec spec;
    spec.strands = 2;
    spec.nodes = 2;
    std::vector<uint8_t> file = cloth_mesh_file(spec);
    cloth_mesh::Mesh m;
    ASSERT_EQ(cloth_mesh::Load(&m, file.data(), file.size(), 200), cloth_mesh::kLoadOk);
    // Give vertex (1, 0) a set 1 that differs from set 0: its key then selects set 1.
    m.At(1, 0).uvHalf[2] = 0x12345678;
    // Load built the lists from the old coordinates, so they must be rebuilt before the edit can
    // show up in the keys.
    cloth_mesh::BuildDrawLists(&m);
    const uint32_t vertex = 1u * 2 + 0;
    const bool hasSet1 = std::any_of(m.triangleKeys.begin(), m.triangleKeys.end(), [&](uint32_t k) {
        return k == (vertex | 1u << cloth_mesh::kKeySetShift);
    });
    EXPECT_TRUE(hasSet1);
}

TEST(ClothMeshFile, PacksDrawVerticesWithBytePackedFrames) {
    ClothMeshSpec spec;
    spec.strands = 2;
    spec.nodes = 2;
    cloth_mesh::Mesh m;
    ASSERT_EQ(LoadSpec(&m, spec), cloth_mesh::kLoadOk);
    for (cloth_mesh::Vertex& v : m.vertices) {
        // The inputs cover the range of the byte packing v * 127 + 127: -1 gives 0, 0 gives 127
        // and 1 gives 254.
        const float n[4] = {0, 1, 0, 0}, t[4] = {-1, 0, 0.5f, 0};
        std::memcpy(v.normal, n, 16);
        std::memcpy(v.tangent, t, 16);
    }
    std::vector<uint8_t> out;
    cloth_mesh::PackDrawVertices(m, &out);
    // One draw vertex is written per key rather than per mesh vertex, so a vertex with two texture
    // sets appears twice.
    ASSERT_EQ(out.size(), m.triangleKeys.size() * cloth_mesh::kDrawVertexSize);
    const uint8_t* first = out.data();
    const uint32_t vertex = m.triangleKeys[0] & (cloth_mesh::kMaxVertices - 1);
    float pos[3];
    std::memcpy(pos, first, 12);
    EXPECT_FLOAT_EQ(pos[1], m.vertices[vertex].position[1]);
    for (int i = 12; i < 20; ++i) EXPECT_EQ(first[i], 0) << i;
    EXPECT_EQ(first[20], 127);
    EXPECT_EQ(first[21], 254);
    EXPECT_EQ(first[24], 0);
    EXPECT_EQ(first[26], 190);  // 0.5 * 127 + 127 = 190.5, rounded to nearest even
    // The tangent's w went in as 0, which would pack to 127; 254 means the packer writes 1 there
    // whatever the input.
    EXPECT_EQ(first[27], 254);
    uint32_t uv;
    std::memcpy(&uv, first + 28, 4);
    // The key's upper bits choose which texture set supplies the coordinates at byte 28, the last
    // four bytes checked in the vertex.
    EXPECT_EQ(uv, cloth_mesh::SetCoords(m.vertices[vertex], m.triangleKeys[0] >> cloth_mesh::kKeySetShift));
    std::vector<float> strip;
    cloth_mesh::PackStripPositions(m, &strip);
    EXPECT_EQ(strip.size(), m.stripVertices.size() * 3);
}

}  // namespace
