/*
 * Checks how model data is merged, packed, measured and built, by writing small models in memory
 * and reading the results back at fixed byte offsets. The helpers describe a model as a gmd_spec,
 * gmd_build turns it into bytes, and the calls under test edit those bytes in place or build a
 * cgs_model from them. Where a call must change nothing, the test keeps a copy of the bytes first,
 * so a half-finished edit shows up as a difference. Models built here are released by the test
 * that made them, and the packed palettes are freed after their last use.
 */
#include "engine/model/model_prepare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/gpu_buffer.h"
#include "engine/model/gmd_format.h"
#include "engine/model/model_instance.h"
#include "engine/model/vertex_format.h"
#include "tests/engine/gs/gs_buffer_fixture.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"

namespace {
namespace model_prepare_test_detail {

using namespace vqd;
using zelk_test::gmd_build;
using zelk_test::gmd_mesh;
using zelk_test::gmd_spec;
using zelk_test::gmd_vertex_buffer;

constexpr uint64_t kSkinned = 3 | 0x1C0 | 0x200;  // position, four byte weights, blend indices: 20 bytes

// Laid out without padding to match the 20-byte stride of kSkinned: position at byte 0, weights at
// 12, bone indices at 16. The tests rely on this when they read or patch vertex i's first bone
// index at 20 * i + 16. A bone index is a position in the mesh's palette list, not a bone number.
struct skin_vertex {
    float p[3];
    uint8_t weights[4];
    uint8_t bones[4];
};

std::vector<uint8_t> skin_bytes(const std::vector<skin_vertex>& vs) {
    std::vector<uint8_t> out(vs.size() * 20);
    for (size_t i = 0; i < vs.size(); ++i) std::memcpy(&out[20 * i], &vs[i], 20);
    return out;
}

// 8-bit palette lists from bone lists; the offsets of each list come back.
std::vector<uint8_t> narrow_lists(const std::vector<std::vector<uint8_t>>& lists, std::vector<uint32_t>* offsets) {
    // A list is one count byte followed by its bones, so {5, 6} and {8} become 2 5 6 1 8 with
    // offsets 0 and 3. The count is cut to a byte, so a list passed here must stay at 255 bones or
    // fewer.
    std::vector<uint8_t> out;
    for (const auto& l : lists) {
        offsets->push_back(uint32_t(out.size()));
        out.push_back(uint8_t(l.size()));
        out.insert(out.end(), l.begin(), l.end());
    }
    return out;
}

// The 16-bit form of narrow_lists, low byte first: {10, 300} becomes 2 0 10 0 44 1. The offsets
// still count bytes, and they come out even because each value takes two.
std::vector<uint8_t> wide_lists(const std::vector<std::vector<uint16_t>>& lists, std::vector<uint32_t>* offsets) {
    std::vector<uint8_t> out;
    auto put = [&](uint16_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    for (const auto& l : lists) {
        offsets->push_back(uint32_t(out.size()));
        put(uint16_t(l.size()));
        for (uint16_t b : l) put(b);
    }
    return out;
}

uint32_t get32(const std::vector<uint8_t>& v, size_t at) {
    uint32_t x;
    std::memcpy(&x, &v[at], 4);
    return x;
}
uint16_t get16(const uint8_t* p) {
    uint16_t x;
    std::memcpy(&x, p, 2);
    return x;
}
// A table field holds a signed distance measured from the field itself, so the table starts at the
// field's own position plus that value.
size_t table_at(const std::vector<uint8_t>& v, uint32_t field) { return field + int32_t(get32(v, field)); }
// Reads one 32-bit value of a 64-byte mesh record; at is a byte offset. The tests use 0 for the
// material, 16 and 20 for the list's count and first index, 32 and 36 for the strip's, and 40 and
// 44 for the palette.
uint32_t mesh_field(const std::vector<uint8_t>& v, uint32_t mesh, uint32_t at) {
    return get32(v, table_at(v, kGmdMeshTable) + 64 * mesh + at);
}

class ModelPrepare : public gs_test::Graphics {};

// Meshes on one skinned buffer, each with its own strip and 8-bit palette list, one vertex per mesh.
gmd_spec skinned_meshes(const std::vector<std::vector<uint8_t>>& palettes, const std::vector<uint32_t>& strips,
                        const std::vector<uint32_t>& materials) {
    gmd_spec s;
    std::vector<uint32_t> offsets;
    s.palettes = narrow_lists(palettes, &offsets);
    std::vector<skin_vertex> vs;
    uint32_t first = 0;
    for (size_t m = 0; m < strips.size(); ++m) {
        // The full weight goes to the last bone of the mesh's own list: a two-bone list gives
        // index 1, a one-bone list index 0. A merge that moves that bone must therefore change
        // this byte.
        vs.push_back({{float(m), 0, 0}, {255, 0, 0, 0}, {uint8_t(palettes[m].size() - 1), 0, 0, 0}});
        gmd_mesh mesh;
        mesh.material = materials[m];
        mesh.vertex_count = 1;
        // Mesh m uses vertex m alone. Merging rewrites bone indices inside the vertices, which
        // works only while no vertex belongs to two meshes with different lists.
        mesh.lowest_index = uint32_t(m);
        mesh.strip_count = strips[m];
        mesh.strip_first = first;
        // The list is made five indices longer than the strip, so the strip is the shorter range
        // and gets chosen unless lists are forced.
        mesh.list_count = strips[m] + 5;
        mesh.list_first = first;
        mesh.palette = 1;
        mesh.palette_offset = offsets[m];
        s.mesh_list.push_back(mesh);
        // Strip values start at 100 * m, so an index found in merged data tells which mesh it came
        // from: 100 is the start of mesh 1 and 200 of mesh 2. They are markers and do not name
        // real vertices.
        for (uint32_t k = 0; k < strips[m]; ++k) s.indices.push_back(uint16_t(100 * m + k));
        first += strips[m];
    }
    // The list ranges start where the strips do and run five further, so the last mesh's list
    // needs these extra indices to stay inside the index data.
    for (uint32_t k = 0; k < 5; ++k) s.indices.push_back(0);
    s.vertex_buffers = {gmd_vertex_buffer{kSkinned, uint32_t(vs.size()), skin_bytes(vs)}};
    uint32_t top = 0;
    for (uint32_t m : materials) top = std::max(top, m + 1);
    s.materials.resize(top);
    for (uint32_t i = 0; i < materials.size(); ++i) {
        // A material is stored as a first mesh and a count, which describes its meshes correctly
        // only if they are consecutive. A test that repeats a material after a gap has to set the
        // ranges itself.
        if (s.materials[materials[i]].mesh_count == 0) s.materials[materials[i]].first_mesh = i;
        ++s.materials[materials[i]].mesh_count;
    }
    s.nodes = {{}};
    return s;
}

TEST_F(ModelPrepare, MeshesThatDifferInAKeyStayAsTheyAre) {
    for (uint32_t key : {0u, 1u, 2u, 3u}) {
        gmd_spec s = skinned_meshes({{1, 2}, {3}}, {4, 4}, {0, 0});
        // One property differs per pass: material, vertex buffer, base vertex, then value. For the
        // base vertex the lowest index drops from 1 to 0, so mesh 1 still lands on vertex 1 and
        // the key is the sole difference.
        if (key == 0) s.mesh_list[1].material = 1, s.materials.resize(2), s.materials[1].first_mesh = 1;
        if (key == 1) s.vertex_buffers.push_back(s.vertex_buffers[0]), s.mesh_list[1].vertex_buffer = 1;
        if (key == 2) s.mesh_list[1].base_vertex = 1, s.mesh_list[1].lowest_index = 0;
        if (key == 3) s.mesh_list[1].value = 9;
        std::vector<uint8_t> d = gmd_build(s);
        const std::vector<uint8_t> before = d;
        // A result of 1 means there was nothing to merge, as opposed to 0 for a merge done and
        // kGsFail for a refusal.
        EXPECT_EQ(gmd_merge_meshes(d.data(), d.size(), false), 1) << key;
        EXPECT_EQ(d, before) << key;
    }
}

TEST_F(ModelPrepare, ThreeEqualMeshesBecomeOneStrip) {
    gmd_spec s = skinned_meshes({{5, 6}, {6, 7}, {8}}, {10, 12, 8}, {0, 0, 0});
    s.objects = {{0, 0, 0, {}}};
    // These are 16-bit values, low byte first: a count of 3 and a zero, then three pairs whose
    // second value is the mesh, 0, 1 and 2.
    s.object_mesh_lists = {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 0, 3, 0, 2, 0};
    std::vector<uint8_t> d = gmd_build(s);
    ASSERT_EQ(gmd_merge_meshes(d.data(), d.size(), false), 0);
    EXPECT_EQ(get32(d, kGmdMeshTable + 4), 1u);
    EXPECT_EQ(mesh_field(d, 0, 32), 32u);  // 10 + 12 + 8 and two restart indices
    EXPECT_EQ(mesh_field(d, 0, 36), 0u);
    EXPECT_EQ(mesh_field(d, 0, 16), kMergedRangeCount);
    EXPECT_EQ(mesh_field(d, 0, 20), 0u);
    const size_t indices = table_at(d, kGmdIndexData);
    EXPECT_EQ(get32(d, kGmdIndexData + 4), 32u);
    // Mesh 0's ten indices fill positions 0 to 9, so the first restart is at 10. Mesh 1 takes 11
    // to 22, the second restart is at 23, and mesh 2 takes 24 to 31. No restart follows the last
    // strip.
    EXPECT_EQ(get16(&d[indices + 2 * 10]), kIndexRestart);
    EXPECT_EQ(get16(&d[indices + 2 * 11]), 100u);
    EXPECT_EQ(get16(&d[indices + 2 * 23]), kIndexRestart);
    EXPECT_EQ(get16(&d[indices + 2 * 24]), 200u);
    // The merged palette (5, 6, 7, 8) and the rewritten vertices: mesh 1's bone 1 (7) is now 2, mesh 2's 0 (8) is 3.
    const size_t palettes = table_at(d, kGmdPaletteLists);
    EXPECT_EQ(mesh_field(d, 0, 40), 4u);
    const uint32_t at = mesh_field(d, 0, 44);
    // The list is its count byte and then the bones in order of first appearance. Bone 6 is in two
    // source lists but is stored once, which is why mesh 1's bones move to positions 1 and 2.
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + palettes + at, d.begin() + palettes + at + 5), (std::vector<uint8_t>{4, 5, 6, 7, 8}));
    const size_t vertices = table_at(d, kGmdVertexData);
    EXPECT_EQ(d[vertices + 16], 1u);
    EXPECT_EQ(d[vertices + 20 + 16], 2u);
    EXPECT_EQ(d[vertices + 40 + 16], 3u);
    // The material keeps its one mesh; the object's list keeps its entry of mesh 0 only.
    const size_t material = table_at(d, kGmdMaterialTable);
    // In a material record, byte 12 is the first mesh and byte 16 the mesh count.
    EXPECT_EQ(get32(d, material + 12), 0u);
    EXPECT_EQ(get32(d, material + 16), 1u);
    const size_t lists = table_at(d, kGmdObjectMeshLists);
    EXPECT_EQ(get16(&d[lists]), 1u);
    EXPECT_EQ(get16(&d[lists + 6]), 0u);
    // The merged model builds and draws one strip.
    cgs_model* m = cgs_model_create(d.data(), d.size(), "", 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mesh_count, 1u);
    EXPECT_EQ(m->meshes[0].index_count, 32u);
    EXPECT_EQ(cgs_model_release(m), 0u);
}

TEST_F(ModelPrepare, RunsWithTheSamePaletteShareOneList) {
    // Runs (0, 1) and (3, 4) both merge to (1, 2); mesh 2 of another material stands between them.
    gmd_spec s = skinned_meshes({{1}, {2}, {9}, {1}, {2}}, {3, 3, 3, 3, 3}, {0, 0, 1, 0, 0});
    // The helper counted meshes 0, 1, 3 and 4 as one range of four for material 0. The range is
    // cut to the first two, and meshes 3 and 4 move to a new material 2, so the ranges are
    // consecutive again.
    s.materials[0].mesh_count = 2;
    s.materials.push_back({});
    s.materials[2].first_mesh = 3, s.materials[2].mesh_count = 2;
    for (int i = 3; i < 5; ++i) s.mesh_list[i].material = 2;
    s.materials[2] = s.materials[0], s.materials[2].first_mesh = 3;
    std::vector<uint8_t> d = gmd_build(s);
    ASSERT_EQ(gmd_merge_meshes(d.data(), d.size(), false), 0);
    ASSERT_EQ(get32(d, kGmdMeshTable + 4), 3u);
    // Five meshes became three. The first and last carry equal merged lists and so point at the
    // same offset, while the middle one keeps its own list of bone 9.
    EXPECT_EQ(mesh_field(d, 0, 44), mesh_field(d, 2, 44));
    EXPECT_NE(mesh_field(d, 0, 44), mesh_field(d, 1, 44));
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(mesh_field(d, i, 0), i);
    const size_t material = table_at(d, kGmdMaterialTable);
    // Material records are 128 bytes apart. Material 1's mesh moved from 2 to 1 because a mesh
    // before it vanished, and material 2's first mesh moved from 3 to 2, with its count going from
    // 2 to 1.
    EXPECT_EQ(get32(d, material + 128 + 12), 1u);
    EXPECT_EQ(get32(d, material + 256 + 12), 2u);
    EXPECT_EQ(get32(d, material + 256 + 16), 1u);
}

TEST_F(ModelPrepare, ForcedListsMergeWithoutRestartIndices) {
    gmd_spec s = skinned_meshes({{1}, {2}}, {3, 4}, {0, 0});
    // Whole triangles, 3 and 6 indices, so the two lists can be joined without a separator. The
    // helper's own counts of 8 and 9 would leave a partial triangle in the middle.
    s.mesh_list[0].list_count = 3, s.mesh_list[1].list_count = 6;
    std::vector<uint8_t> d = gmd_build(s);
    ASSERT_EQ(gmd_merge_meshes(d.data(), d.size(), true), 0);
    EXPECT_EQ(mesh_field(d, 0, 16), 3u + 6u);  // the lists back to back
    EXPECT_EQ(mesh_field(d, 0, 32), kMergedRangeCount);
}

TEST_F(ModelPrepare, MergingIsRefusedWithoutRoomOrSafeVertices) {
    struct Case {
        const char* what;
        gmd_spec spec;
    };
    std::vector<Case> cases;
    {
        // Two lists of 200 and 56 other bones: a merged palette of 256 cannot be counted in one byte.
        std::vector<uint8_t> a, b;
        // Both source lists fit a one-byte count by themselves; only their union of 200 + 56 bones
        // does not.
        for (int i = 0; i < 200; ++i) a.push_back(uint8_t(i));
        for (int i = 200; i < 256; ++i) b.push_back(uint8_t(i));
        cases.push_back({"256 bones", skinned_meshes({a, b}, {3, 3}, {0, 0})});
    }
    {
        gmd_spec s = skinned_meshes({{1}, {2}}, {3, 3}, {0, 0});
        // Index 0 means bone 1 for mesh 0 and bone 2 for mesh 1, so after a merge the one shared
        // byte would need two different values.
        s.mesh_list[1].lowest_index = 0;  // both meshes use vertex 0
        cases.push_back({"shared vertices", s});
    }
    {
        gmd_spec s = skinned_meshes({{1}, {2}}, {3, 3}, {0, 0});
        s.vertex_buffers[0].data[20 + 16] = 5;  // mesh 1's vertex names bone 5 of a one-bone list
        cases.push_back({"bone outside its list", s});
    }
    {
        gmd_spec s = skinned_meshes({{1}, {2}}, {3, 3}, {0, 0});
        // The index data holds 3 + 3 + 5 = 11 values, so a strip starting at 1000 lies wholly
        // outside it.
        s.mesh_list[1].strip_first = 1000;
        cases.push_back({"strip outside the index data", s});
    }
    {
        gmd_spec s = skinned_meshes({{1}, {2}}, {3, 3}, {0, 0});
        s.mesh_list[1].palette_offset = 4000;
        cases.push_back({"palette outside the lists", s});
    }
    {
        gmd_spec s = skinned_meshes({{1}, {2}}, {3, 3}, {0, 0});
        s.materials[0].mesh_count = 7;
        cases.push_back({"material range past the meshes", s});
    }
    {
        gmd_spec s = skinned_meshes({{1}, {2}}, {3, 3}, {0, 0});
        // A one-bone list has index 0 alone, so 1 is the smallest bad value; the earlier case with
        // 5 lies well clear of this boundary.
        s.vertex_buffers[0].data[20 + 16] = 1;  // the first index past mesh 1's one-bone list
        cases.push_back({"bone just past its list", s});
    }
    {
        gmd_spec s = skinned_meshes({{1}, {2}}, {3, 3}, {0, 0});
        s.mesh_list[1].vertex_count = 2;  // vertices 1 and 2 of a two-vertex buffer
        cases.push_back({"mesh vertices past the buffer", s});
    }
    {
        gmd_spec s = skinned_meshes({{1}, {2}}, {3, 3}, {0, 0});
        s.objects = {{0, 0, 0, {}}};
        s.object_mesh_lists = {1, 0, 0, 0, 0, 0, 2, 0};  // one entry, naming mesh 2 of two
        cases.push_back({"object list naming a missing mesh", s});
    }
    for (const Case& c : cases) {
        std::vector<uint8_t> d = gmd_build(c.spec);
        const std::vector<uint8_t> before = d;
        // A refusal has to leave the bytes untouched, so the checks must all pass before the first
        // write.
        EXPECT_EQ(gmd_merge_meshes(d.data(), d.size(), false), kGsFail) << c.what;
        EXPECT_EQ(d, before) << c.what;
    }
    {
        // Lists back to back: mesh 1's list takes the last index and one past the index data.
        gmd_spec s = skinned_meshes({{1}, {2}}, {3, 3}, {0, 0});
        s.mesh_list[0].list_count = 1;
        // The last valid index position is 10, and two indices from there reach 11. The merged
        // total of 1 + 2 would fit easily, so a check on the total alone would miss this.
        s.mesh_list[1].list_first = 10;
        s.mesh_list[1].list_count = 2;
        std::vector<uint8_t> d = gmd_build(s);
        const std::vector<uint8_t> before = d;
        EXPECT_EQ(gmd_merge_meshes(d.data(), d.size(), true), kGsFail);
        EXPECT_EQ(d, before);
    }
    // Vertices without the packed skin are never rewritten: nothing merges.
    gmd_spec s = skinned_meshes({{1}, {2}}, {3, 3}, {0, 0});
    s.vertex_buffers[0].format = 3 | 0x40 | 0x200;  // four float weights
    // The data is resized to the new stride so that the vertex count and the byte count still
    // agree, leaving the format as the reason that nothing merges.
    s.vertex_buffers[0].data.assign(size_t(2) * vertex_format_stride(s.vertex_buffers[0].format), 0);
    std::vector<uint8_t> d = gmd_build(s);
    const std::vector<uint8_t> before = d;
    EXPECT_EQ(gmd_merge_meshes(d.data(), d.size(), false), 1);
    EXPECT_EQ(d, before);
}

// Packing: three 16-bit lists, the last naming bones at first-pass positions 10 and 300.
gmd_spec packing_spec() {
    std::vector<uint16_t> a, b;
    for (uint16_t i = 0; i < 256; ++i) a.push_back(i), b.push_back(uint16_t(256 + i));
    // The one-bone lists are placeholders; they are replaced below by 16-bit lists of bones 0 to
    // 255, 256 to 511, and (10, 300).
    gmd_spec s = skinned_meshes({{0}, {0}, {0}}, {3, 3, 3}, {0, 0, 0});
    std::vector<uint32_t> offsets;
    s.palettes = wide_lists({a, b, {10, 300}}, &offsets);
    s.wide_palettes = true;
    for (int m = 0; m < 3; ++m) s.mesh_list[m].palette_offset = offsets[m];
    // Bytes behind a zero weight are filler and may lie outside the list, such as the 7s for mesh
    // 2's two-bone list. Packing must not refuse them, and must overwrite them with something
    // inside the window.
    std::vector<skin_vertex> vs = {{{0, 0, 0}, {255, 0, 0, 0}, {255, 0, 0, 0}},
                                   {{1, 0, 0}, {100, 0, 0, 0}, {3, 9, 9, 9}},
                                   {{2, 0, 0}, {200, 55, 0, 0}, {0, 1, 7, 7}}};
    s.vertex_buffers[0].data = skin_bytes(vs);
    return s;
}

TEST_F(ModelPrepare, PackingGivesEveryListAWindow) {
    std::vector<uint8_t> d = gmd_build(packing_spec());
    gmd_packed_palettes p;
    ASSERT_EQ(gmd_pack_palettes(d.data(), d.size(), &p), 0);
    ASSERT_EQ(p.list_count, 3u);
    // Bones are reached through a byte-sized index, so a list needs its bones within 256
    // consecutive palette positions. Positions 10 and 300 are too far apart, so bone 10 is
    // repeated at position 512 and the window runs from 300 to 512, which is 213 entries.
    EXPECT_EQ(p.palette_size, 513u);  // bone 10 once more after the first-pass palette of 512
    // Three 8-byte records, 10 bytes up to the first bone and 2 bytes per bone give 24 + 10 + 1026
    // = 1060, rounded up to a multiple of 16: 1072. The 25 is that 10 plus 15 for the rounding.
    EXPECT_EQ(p.table_bytes, (8u * 3 + 2 * 513 + 25) & ~15u);
    // A record is four 16-bit values. Value 1 counts the records from this one to the end of the
    // records (3 for the first, 1 for the last), value 2 is the window's first palette position
    // and value 3 its length.
    auto record = [&](uint32_t n, uint32_t k) { return get16(p.table + 8 * n + 2 * k); };
    EXPECT_EQ(record(0, 0), 0u);
    EXPECT_EQ(record(0, 1), 3u);
    EXPECT_EQ(record(0, 2), 0u);  // all positions at most 255: window 0..255
    EXPECT_EQ(record(0, 3), 256u);
    EXPECT_EQ(record(1, 2), 256u);
    EXPECT_EQ(record(2, 1), 1u);
    EXPECT_EQ(record(2, 2), 300u);
    EXPECT_EQ(record(2, 3), 213u);
    EXPECT_EQ(get16(p.table + 8 * 3 + 8), 513u);
    EXPECT_EQ(get16(p.table + 8 * 3 + 10 + 2 * 512), 10u);
    // Packing replaces the mesh's offset into the old lists with the byte offset of its record in
    // the new table.
    for (uint32_t m = 0; m < 3; ++m) EXPECT_EQ(mesh_field(d, m, 44), 8 * m);
    // Window-relative indices: mesh 2's bone 0 (10) is 212, bone 1 (300) is 0; past the first zero weight
    // the influences take the first one's new index.
    const size_t vertices = table_at(d, kGmdVertexData);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + vertices + 16, d.begin() + vertices + 20), (std::vector<uint8_t>{255, 255, 255, 255}));
    // Bone index 3 of the second list is palette position 259, and its window starts at 256, so
    // the value stays 3 and just the filler 9s change.
    EXPECT_EQ(d[vertices + 20 + 16], 3u);
    EXPECT_EQ(d[vertices + 20 + 17], 3u);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + vertices + 56, d.begin() + vertices + 60), (std::vector<uint8_t>{212, 0, 212, 212}));
    // The resolver finds each window's bones.
    const uint8_t* first;
    uint32_t count;
    // The size is given in 16-bit values, hence the halving, and 16 is the byte offset of record
    // 2. The call walks from the record to the window and returns a pointer into the table.
    ASSERT_TRUE(gmd_palette_bones(p.table, p.table_bytes / 2, 2, 16, &first, &count));
    EXPECT_EQ(count, 213u);
    EXPECT_EQ(get16(first), 300u);
    EXPECT_EQ(get16(first + 2 * 212), 10u);
    // Twenty 16-bit values cover the records but end long before the window at position 300, so
    // the lookup must fail instead of reading past the given size.
    EXPECT_FALSE(gmd_palette_bones(p.table, 20, 2, 16, &first, &count));
    // The widened copy: one offset per mesh, then the lists as 16-bit values.
    ASSERT_NE(p.widened, nullptr);
    uint32_t offset;
    // Mesh 2's offset is the third 32-bit value, at byte 8. It leads to the count, then bone 10
    // two bytes on and bone 300 four bytes on.
    std::memcpy(&offset, p.widened + 8, 4);
    EXPECT_EQ(get16(p.widened + offset), 2u);
    EXPECT_EQ(get16(p.widened + offset + 4), 300u);
    gmd_packed_palettes_free(&p);
}

TEST_F(ModelPrepare, PackingWithoutPalettesUsesTheObjectNodes) {
    gmd_spec s;
    s.meshes = 2;
    s.nodes = {{}, {}, {}};
    // The second value is the object's node and the third the byte offset of its mesh list. Object
    // 0 has node 2 and mesh 1; object 1 has node 1 and mesh 0. The crossed order shows whether a
    // mesh gets its own object's record.
    s.objects = {{0, 2, 0, {}}, {1, 1, 8, {}}};
    s.object_mesh_lists = {1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> d = gmd_build(s);
    gmd_packed_palettes p;
    ASSERT_EQ(gmd_pack_palettes(d.data(), d.size(), &p), 0);
    EXPECT_EQ(p.list_count, 2u);
    EXPECT_EQ(get16(p.table + 2), 2u);
    // Each object's node acts as a one-bone list, giving the palette (2, 1): object 0's window
    // starts at 0 and object 1's at 1, both of length 1.
    EXPECT_EQ(get16(p.table + 4), 0u);
    EXPECT_EQ(get16(p.table + 6), 1u);
    EXPECT_EQ(get16(p.table + 8 + 2), 1u);
    EXPECT_EQ(get16(p.table + 8 + 4), 1u);
    EXPECT_EQ(get16(p.table + 16 + 8), 2u);
    EXPECT_EQ(get16(p.table + 16 + 10), 2u);  // object 0's node
    EXPECT_EQ(get16(p.table + 16 + 12), 1u);
    EXPECT_EQ(mesh_field(d, 1, 40), 1u);
    // Mesh 1 belongs to object 0, so it points at record 0 and not at a record matching its own
    // number.
    EXPECT_EQ(mesh_field(d, 1, 44), 0u);
    gmd_packed_palettes_free(&p);
}

TEST_F(ModelPrepare, PackingRefusesWhatItCannotPlace) {
    {
        // A list of 257 distinct bones has no window.
        gmd_spec s = packing_spec();
        std::vector<uint16_t> big;
        for (uint16_t i = 0; i < 257; ++i) big.push_back(i);
        std::vector<uint32_t> offsets;
        s.palettes = wide_lists({big, {1}, {2}}, &offsets);
        for (int m = 0; m < 3; ++m) s.mesh_list[m].palette_offset = offsets[m];
        std::vector<uint8_t> d = gmd_build(s);
        const std::vector<uint8_t> before = d;
        gmd_packed_palettes p;
        EXPECT_EQ(gmd_pack_palettes(d.data(), d.size(), &p), kGsFail);
        EXPECT_EQ(d, before);
        // After a refusal the output holds no table, so there is nothing for the caller to free.
        EXPECT_EQ(p.table, nullptr);
    }
    {
        gmd_spec s = packing_spec();
        s.vertex_buffers[0].format = 3 | 0x200;  // rigid vertices: no packed skin to rewrite
        // Three vertices now take 48 bytes instead of 60, keeping count and data in step. Merging
        // passes over vertices without a packed skin, but packing has to fail, since it cannot
        // give them window-relative indices.
        s.vertex_buffers[0].data.resize(3 * 16);
        std::vector<uint8_t> d = gmd_build(s);
        const std::vector<uint8_t> before = d;
        gmd_packed_palettes p;
        EXPECT_EQ(gmd_pack_palettes(d.data(), d.size(), &p), kGsFail);
        EXPECT_EQ(d, before);
    }
    struct Case {
        const char* what;
        gmd_spec spec;
    };
    std::vector<Case> cases;
    {
        gmd_spec s = packing_spec();
        // Four vertices of 20 bytes need 80 bytes, while the buffer holds 60.
        s.vertex_buffers[0].count = 4;  // bytes for three
        cases.push_back({"vertex count past the buffer's bytes", s});
    }
    {
        gmd_spec s = packing_spec();
        // This changes the low byte of the count from 2 to 3. The list is the last one, so the
        // extra bone would be read from beyond the palette data.
        s.palettes[s.mesh_list[2].palette_offset] = 3;  // the last list counts one bone more than it holds
        cases.push_back({"list past the palette bytes", s});
    }
    {
        // 16-bit lists start on a 16-bit boundary; at byte 1 these bytes would read as the list (5).
        gmd_spec s = skinned_meshes({{0}, {0}}, {3, 3}, {0, 0});
        s.wide_palettes = true;
        s.palettes = {0, 1, 0, 5, 0, 0};
        for (gmd_mesh& m : s.mesh_list) m.palette_offset = 1;
        cases.push_back({"16-bit list at an odd offset", s});
    }
    {
        gmd_spec s;
        s.meshes = 2;
        s.nodes = {{}, {}, {}};
        s.objects = {{0, 2, 0, {}}, {1, 1, 8, {}}};
        s.object_mesh_lists = {1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 2, 0};  // object 1 names mesh 2 of two
        cases.push_back({"object list naming a missing mesh", s});
    }
    for (const Case& c : cases) {
        std::vector<uint8_t> d = gmd_build(c.spec);
        const std::vector<uint8_t> before = d;
        gmd_packed_palettes p;
        EXPECT_EQ(gmd_pack_palettes(d.data(), d.size(), &p), kGsFail) << c.what;
        EXPECT_EQ(d, before) << c.what;
        EXPECT_EQ(p.table, nullptr) << c.what;
    }
}

TEST_F(ModelPrepare, PackedModelsBuildWithTheirWindows) {
    const std::vector<uint8_t> d = gmd_build(packing_spec());
    cgs_model* m = cgs_model_create(d.data(), d.size(), "", kModelRepack);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->bone_remap_width, 2u);
    const uint8_t* first;
    uint32_t count;
    // The distance from the start of the table to the mesh's pointer is the offset that the
    // resolver expects, so this follows the same route as the check on the unbuilt data.
    ASSERT_TRUE(gmd_palette_bones(m->bone_remap, m->bone_remap_count, 2, uint32_t(m->meshes[2].bone_remap - m->bone_remap),
                                  &first, &count));
    EXPECT_EQ(count, 213u);
    EXPECT_EQ(cgs_model_release(m), 0u);
    // The caller's data is left as it was.
    EXPECT_EQ(d, gmd_build(packing_spec()));
}

TEST_F(ModelPrepare, IndexRangeSelection) {
    struct Case {
        uint32_t list_count, strip_count;
        bool lists, forced;
        uint32_t count, first, topology;
    };
    // List at 100, strip at 200.
    constexpr Case kCases[] = {
        {6, 8, false, false, 6, 100, 4}, {9, 8, false, false, 8, 200, 5}, {8, 8, false, false, 8, 200, 5},
        {9, 8, true, false, 9, 100, 4},  {9, 8, false, true, 9, 100, 4},
    };
    for (const Case& c : kCases) {
        uint32_t mesh[16] = {};
        // These are 32-bit positions in a mesh record: 4 and 5 are bytes 16 and 20, the list, and
        // 8 and 9 are bytes 32 and 36, the strip.
        mesh[4] = c.list_count, mesh[5] = 100, mesh[8] = c.strip_count, mesh[9] = 200;
        const auto* p = reinterpret_cast<const uint8_t*>(mesh);
        EXPECT_EQ(gmd_mesh_index_count(p, c.lists, c.forced), c.count);
        EXPECT_EQ(gmd_mesh_first_index(p, c.lists, c.forced), c.first);
        EXPECT_EQ(gmd_mesh_topology(p, c.lists, c.forced), c.topology);
    }
    uint32_t mesh[16] = {};
    mesh[4] = 6, mesh[5] = 100, mesh[8] = 8, mesh[9] = 200;
    const auto* p = reinterpret_cast<const uint8_t*>(mesh);
    // The strip functions ignore which range is shorter: the strip of 8 is used although the list
    // has 6. The room is one larger, for a restart index. Forced lists use the list range and need
    // no extra room.
    EXPECT_EQ(gmd_mesh_strip_index_count(p, false), 8u);
    EXPECT_EQ(gmd_mesh_strip_room(p, false), 9u);
    EXPECT_EQ(gmd_mesh_strip_first_index(p, false), 200u);
    EXPECT_EQ(gmd_mesh_strip_room(p, true), 6u);
    EXPECT_EQ(gmd_mesh_strip_first_index(p, true), 100u);
}

TEST_F(ModelPrepare, ForcedListsWithStripFlagHaveNoRestartIndices) {
    gmd_spec s;
    s.indices = {0, 1, 2, 0, 1, 2, 2};
    s.mesh_list = {gmd_mesh{}, gmd_mesh{}};
    // Both meshes read the list at indices 0 to 2 by default. Their strips start at 3 and have 3
    // and 4 indices, so the two settings give visibly different results: 6 indices, or 3 + 1 + 4 +
    // 1 = 9.
    s.mesh_list[0].list_count = 3, s.mesh_list[0].strip_count = 3, s.mesh_list[0].strip_first = 3;
    s.mesh_list[1].list_count = 3, s.mesh_list[1].strip_count = 4, s.mesh_list[1].strip_first = 3;
    const std::vector<uint8_t> d = gmd_build(s);
    // The setting is the graphics configuration's mesh variant, kept in the graphics context.
    for (bool forced : {false, true}) {
        // The setting is taken in when the graphics start, so the context is shut down and started
        // again before the model is built.
        gs_shutdown();
        config_.mesh_variant = forced ? 1 : 0;
        ASSERT_GE(gs_init(&config_), 0);
        cgs_model* m = cgs_model_create(d.data(), d.size(), "", kModelStripIndices);
        ASSERT_NE(m, nullptr);
        const std::vector<uint8_t> bytes = gs_test::read_buffer(m->index_buffer->inner.buffer);
        std::vector<uint16_t> got(m->index_count);
        std::memcpy(got.data(), bytes.data(), got.size() * 2);
        if (forced)
            EXPECT_EQ(got, (std::vector<uint16_t>{0, 1, 2, 0, 1, 2}));
        else
            EXPECT_EQ(got, (std::vector<uint16_t>{0, 1, 2, 0xFFFF, 0, 1, 2, 2, 0xFFFF}));
        EXPECT_EQ(m->meshes[1].topology, forced ? 4u : 5u);
        EXPECT_EQ(cgs_model_release(m), 0u);
    }
}

TEST_F(ModelPrepare, MemoryEstimate) {
    gmd_spec s;
    s.vertex_buffers = {gmd_vertex_buffer{3, 400, {}}, gmd_vertex_buffer{3, 3, {}}};  // 4,800 and 36 bytes
    s.mesh_list = {gmd_mesh{}, gmd_mesh{}};
    s.mesh_list[0].list_count = 3000, s.mesh_list[0].strip_count = 10;
    s.mesh_list[1].strip_count = 7;
    s.indices.resize(3000);
    const std::vector<uint8_t> d = gmd_build(s);
    // Sizes round up to steps of 4,096 separately: 4,800 gives 8,192 and 36 gives 4,096. The last
    // term matches 3,000 indices of two bytes, 6,000 bytes rounded up to 8,192.
    EXPECT_EQ(gmd_memory_estimate(cgs_gmd_view{d.data(), d.size()}), 8192u + 4096 + 8192);
}

TEST_F(ModelPrepare, BigEndianFilesBuildTheSameModel) {
    // The two meshes have different materials, so they stay two meshes and both palette lists take
    // part in the comparison.
    gmd_spec s = skinned_meshes({{1, 2}, {3}}, {4, 4}, {0, 1});
    s.version = 0x40002;
    s.textures = {"t"};
    const std::vector<uint8_t> file = zelk_test::gmd_build_file_big(s);
    const std::vector<uint8_t> prepared = gmd_build(s);
    for (uint32_t flags : {0u, kModelPrepare | kModelRepack}) {
        cgs_model* a = cgs_model_create(file.data(), file.size(), "", flags | kModelNoTextures);
        cgs_model* b = cgs_model_create(prepared.data(), prepared.size(), "", flags | kModelNoTextures);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->mesh_count, b->mesh_count);
        EXPECT_EQ(a->index_count, b->index_count);
        EXPECT_EQ(a->bone_remap_count, b->bone_remap_count);
        EXPECT_EQ(std::memcmp(a->bone_remap, b->bone_remap, a->bone_remap_count * a->bone_remap_width), 0);
        // Reading the vertices back from the GPU buffers covers the byte-order conversion: floats
        // must be swapped while the single-byte weights and bone indices must not be.
        EXPECT_EQ(gs_test::read_buffer(a->vertex_buffers[0]->inner.buffer), gs_test::read_buffer(b->vertex_buffers[0]->inner.buffer));
        EXPECT_EQ(a->name == b->name, true);
        cgs_model_release(a);
        cgs_model_release(b);
    }
}

TEST_F(ModelPrepare, BoneFlagsKeepBothPushAndPop) {
    gmd_spec s;
    // The fourth value of a node is its flags, here 1, 3 and 2. The middle node is the one that
    // matters, because treating the two bits as alternatives would lose one of them.
    s.nodes = {{1, 0xFFFF, 0, 1, "a", {}}, {0xFFFF, 2, 0, 3, "b", {}}, {0xFFFF, 0xFFFF, 0, 2, "c", {}}};
    s.bones = 3;
    for (bool big : {false, true}) {
        const std::vector<uint8_t> d = zelk_test::gmd_build_file(s, {big, 0});
        cgs_model* m = cgs_model_create(d.data(), d.size(), "", 0);
        ASSERT_NE(m, nullptr);
        // Both bits set: the node pushes, then pops.
        EXPECT_EQ(m->bone_flags[0], 1u);
        EXPECT_EQ(m->bone_flags[1], 3u);
        EXPECT_EQ(m->bone_flags[2], 2u);
        cgs_model_release(m);
    }
}

}  // namespace model_prepare_test_detail
}  // namespace
