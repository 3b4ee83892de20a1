/*
 * Builds model files in memory from a gmd_spec, turns them into cgs_model instances and checks the
 * geometry and material data that come out. A test edits a spec, gmd_build turns it into bytes,
 * make passes these to cgs_model_create, and the test then reads the model's tables or reads its
 * GPU buffers back. The tests share the global graphics context with its model slot table,
 * material block cache and live object counter. A model therefore has to be released before the
 * counter or the cache root is compared with its earlier state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/gs/gpu_buffer.h"
#include "engine/model/mesh_attribute.h"
#include "engine/model/model_instance.h"
#include "tests/engine/gs/gs_buffer_fixture.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"

namespace {

using namespace vqd;
using zelk_test::gmd_build;
using zelk_test::gmd_mesh;
using zelk_test::gmd_spec;
using zelk_test::gmd_vertex_buffer;

constexpr uint64_t kPlain = 3;                  // three float positions: 12 bytes
constexpr uint64_t kRigid = 3 | 0x200;          // position, blend indices: 16 bytes
constexpr uint64_t kSkinned = 3 | 0x1C0 | 0x200;  // position, four byte weights, blend indices: 20 bytes

// Gives the tests a running graphics context and a short way to build a model. A non-null result
// of make carries one reference, which the test gives back with cgs_model_release.
class ModelGeometry : public gs_test::Graphics {
protected:
    // The file bytes live only until this returns, so a test sees just the model and must not
    // compare its pointers with the input. A refused file comes back as null.
    cgs_model* make(const gmd_spec& spec, uint32_t flags = 0) {
        const std::vector<uint8_t> data = gmd_build(spec);
        return cgs_model_create(data.data(), data.size(), "", flags);
    }
    // Nothing of a refused model is left: no slot, no GPU object, no shared material block.
    void expect_nothing_left(int64_t live_before, const char* what) {
        // The whole slot table has to be empty, so this can be called only while the test holds no
        // other model.
        const gs_slot_table& table = g_gs_context->tables[kGsTableModel];
        for (uint32_t i = 0; i < table.capacity; ++i) EXPECT_EQ(table.entries[i], 0u) << what;
        EXPECT_EQ(plat::gpu::control().live_objects(), live_before) << what;
        // A root of 0 means the tree of shared material blocks is empty. A block whose reference
        // count was not given back would keep it non-zero.
        EXPECT_EQ(g_gs_context->model_data1_root, 0u) << what;
    }
};

// The members fill 12 + 4 + 4 = 20 bytes without padding, which lets the two writers below copy a
// vertex byte for byte. A new or wider member breaks the fixed sizes they use.
struct vertex {
    float p[3];
    uint8_t weights[4];
    uint8_t bones[4];
};

std::vector<uint8_t> skinned_data(const std::vector<vertex>& vs) {
    std::vector<uint8_t> out;
    for (const vertex& v : vs) {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        // The struct already has the kSkinned layout, so its 20 bytes go out unchanged.
        out.insert(out.end(), b, b + 20);
    }
    return out;
}

std::vector<uint8_t> rigid_data(const std::vector<vertex>& vs) {
    std::vector<uint8_t> out;
    for (const vertex& v : vs) {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        // kRigid has no weights: the 12 position bytes are followed directly by the four blend
        // indices, giving 16 bytes per vertex. The weights member is skipped.
        out.insert(out.end(), b, b + 12);
        out.insert(out.end(), v.bones, v.bones + 4);
    }
    return out;
}

std::vector<uint16_t> read_indices(const cgs_index_buffer* b) {
    const std::vector<uint8_t> bytes = gs_test::read_buffer(b->inner.buffer);
    // The length comes from the buffer's own count and not from the bytes read back, which can be
    // longer: three indices take 6 bytes, but the device buffer is made in 4-byte units.
    std::vector<uint16_t> out(b->count);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// Follows two meshes through the choice between list and strip and the packing of the chosen
// ranges into one index buffer.
TEST_F(ModelGeometry, VertexBuffersMeshesAndOneIndexBuffer) {
    gmd_spec spec;
    spec.vertex_buffers = {gmd_vertex_buffer{kPlain, 4, {}}, gmd_vertex_buffer{kSkinned, 3, {}}};
    spec.vertex_buffers[0].data.resize(48);
    // Each byte holds its own position, so reading 47 at the last place shows that the upload
    // reached the end of the 48 bytes.
    for (size_t i = 0; i < 48; ++i) spec.vertex_buffers[0].data[i] = uint8_t(i);
    spec.indices = {0, 1, 2, 0, 1, 2, 3, 2, 1, 0};
    gmd_mesh a;
    // With 3 list indices against 4 strip indices the list wins, so mesh 0 takes the file's
    // indices 0, 1, 2 and gets topology 4.
    a.list_count = 3, a.list_first = 0, a.strip_count = 4, a.strip_first = 3;  // the list is shorter
    a.value = 77, a.base_vertex = 5, a.lowest_index = 1, a.vertex_count = 4;
    gmd_mesh b;
    // At equal counts the strip wins and mesh 1 gets topology 5. Its strip starts at 0 in the
    // file, so it takes 0, 1, 2 as well.
    b.vertex_buffer = 1, b.list_count = 3, b.list_first = 7, b.strip_count = 3, b.strip_first = 0;  // tie: strip
    spec.mesh_list = {a, b};
    cgs_model* m = make(spec);
    ASSERT_NE(m, nullptr);

    ASSERT_EQ(m->vertex_buffer_count, 2u);
    EXPECT_EQ(m->vertex_buffers[0]->count, 4u);
    EXPECT_EQ(m->vertex_buffers[0]->stride, 12u);
    EXPECT_EQ(m->vertex_buffers[0]->format, kPlain);
    EXPECT_EQ(gs_test::read_buffer(m->vertex_buffers[0]->inner.buffer)[47], 47);
    EXPECT_EQ(m->vertex_buffers[1]->stride, 20u);

    ASSERT_EQ(m->mesh_count, 2u);
    EXPECT_EQ(m->meshes[0].topology, 4);
    EXPECT_EQ(m->meshes[0].first_index, 0u);
    EXPECT_EQ(m->meshes[0].index_count, 3u);
    EXPECT_EQ(m->meshes[0].value, 77u);
    EXPECT_EQ(m->meshes[0].base_vertex, 5u);
    EXPECT_EQ(m->meshes[0].lowest_index, 1u);
    EXPECT_EQ(m->meshes[0].model, m);
    EXPECT_EQ(m->meshes[0].bone_remap, nullptr);
    EXPECT_EQ(m->meshes[1].topology, 5);
    EXPECT_EQ(m->meshes[1].vertex_buffer, 1);
    // first_index counts within the packed buffer, not within the file: mesh 0 used three indices,
    // so mesh 1 starts at 3 although its strip_first was 0.
    EXPECT_EQ(m->meshes[1].first_index, 3u);

    ASSERT_NE(m->index_buffer, nullptr);
    // Ten indices are in the file but only the chosen ranges are kept, 3 for each mesh.
    EXPECT_EQ(m->index_count, 6u);
    EXPECT_EQ(read_indices(m->index_buffer), (std::vector<uint16_t>{0, 1, 2, 0, 1, 2}));

    // Two vertex buffers, the index buffer and the material's constant buffer go with the instance.
    const int64_t live = plat::gpu::control().live_objects();
    EXPECT_EQ(cgs_model_release(m), 0u);
    EXPECT_EQ(plat::gpu::control().live_objects(), live - 4);
}

// Reads the names back from the buffers. The vertex buffer's name is the model name with the
// buffer's number after it, and the constant buffer's name does not depend on the model.
TEST_F(ModelGeometry, BuffersCarryTheirDebugNamesAndVertexBuffersTheirModel) {
    struct Case {
        const char* model;
        const char* first;  // the name of vertex buffer 1
    };
    const Case kCases[] = {
        {"crate", "crate<VB:1>"},
        // A name filling all 30 bytes has no terminator in the file.
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxyz0123<VB:1>"},
    };
    for (const Case& c : kCases) {
        gmd_spec spec;
        spec.name = c.model;
        spec.vertex_buffers = {gmd_vertex_buffer{kPlain, 4, {}}, gmd_vertex_buffer{kPlain, 3, {}}};
        spec.mesh_list = {gmd_mesh{}};
        cgs_model* m = make(spec);
        ASSERT_NE(m, nullptr) << c.model;
        // The longest name here is 30 characters plus the six of "<VB:1>", so 64 bytes hold it
        // with its terminator.
        char name[64];
        gs_buffer_debug_name(&m->vertex_buffers[1]->inner, name, sizeof name);
        EXPECT_STREQ(name, c.first);
        EXPECT_EQ(m->vertex_buffers[0]->model, m);
        EXPECT_EQ(m->vertex_buffers[1]->model, m);
        ASSERT_GE(m->part_count, 1u);
        gs_buffer_debug_name(&m->parts[0].attribute->constant_buffer->inner, name, sizeof name);
        EXPECT_STREQ(name, "<vqd::mesh_attribute>");
        cgs_model_release(m);
    }
}

// Each row gives the two counts and the flags, then the topology and the indices expected for one
// mesh. Without flags the list is taken only when it is strictly shorter than the strip.
TEST_F(ModelGeometry, IndexRangeSelection) {
    struct row {
        uint32_t list_count, strip_count, flags;
        uint8_t topology;
        std::vector<uint16_t> buffer;
    };
    // The list is 10..13, the strip 20..23 in the index data.
    const row rows[] = {
        {3, 4, 0, 4, {10, 11, 12}},
        {4, 4, 0, 5, {20, 21, 22, 23}},
        {4, 3, 0, 5, {20, 21, 22}},
        {4, 3, kModelAlwaysLists, 4, {10, 11, 12, 13}},
        {3, 4, kModelStripIndices, 5, {20, 21, 22, 23, 0xFFFF}},
        {0x7FFFFFFF, 2, 0, 5, {20, 21}},  // a merged mesh has no list
    };
    for (const row& r : rows) {
        gmd_spec spec;
        spec.indices = {10, 11, 12, 13, 20, 21, 22, 23};
        gmd_mesh mesh;
        mesh.list_count = r.list_count, mesh.list_first = 0;
        mesh.strip_count = r.strip_count, mesh.strip_first = 4;
        // The same mesh goes in twice, so the second one's first_index must equal the length of
        // the first one's run. This also counts the 0xFFFF: the strip of four puts the second mesh
        // at 5.
        spec.mesh_list = {mesh, mesh};
        cgs_model* m = make(spec, r.flags);
        ASSERT_NE(m, nullptr) << r.list_count << " " << r.strip_count;
        EXPECT_EQ(m->meshes[0].topology, r.topology);
        EXPECT_EQ(m->meshes[1].first_index, uint32_t(r.buffer.size()));
        std::vector<uint16_t> both = r.buffer;
        both.insert(both.end(), r.buffer.begin(), r.buffer.end());
        ASSERT_NE(m->index_buffer, nullptr);
        EXPECT_EQ(read_indices(m->index_buffer), both) << r.list_count << " " << r.strip_count << " " << r.flags;
        cgs_model_release(m);
    }

    // An odd number of indices in all (the device buffer is made in whole 4-byte units).
    gmd_spec spec;
    spec.indices = {7, 8, 9};
    spec.mesh_list.resize(1);
    // Three indices cannot hold the strip of 4, yet the model has to build, because the shorter
    // list is the range in use.
    spec.mesh_list[0].list_count = 3, spec.mesh_list[0].strip_count = 4;
    cgs_model* m = make(spec);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(read_indices(m->index_buffer), (std::vector<uint16_t>{7, 8, 9}));
    cgs_model_release(m);
}

// Four bones: bone 1 moves positions by -10 in x; the others are the identity.
gmd_spec skinned_spec() {
    gmd_spec spec;
    spec.nodes.resize(4);
    // Node 0 is the parent of 1, 2 and 3, which are linked as siblings.
    spec.nodes[0].first_child = 1;
    spec.nodes[1].next_sibling = 2;
    spec.nodes[2].next_sibling = 3;
    spec.bones = 4;
    const std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 16> moved = identity;
    // Element 12 is the x of the fourth row, where these matrices keep their translation. The
    // model shows it as bone_matrices[1][3][0].
    moved[12] = -10;
    spec.bone_matrices = {identity, moved, identity, identity};
    // The leading 2 is the number of entries and the last 0 only fills up the four bytes.
    spec.palettes = {2, 1, 0, 0};  // one list: local 0 is bone 1, local 1 is bone 0
    // Vertex 0 belongs to local 0 alone, which is bone 1. Vertex 1 has weights for local 0 and
    // local 1, so it counts for bones 1 and 0. Vertex 2 lies far out at 100, so a wrong use of it
    // would show clearly in the bounds.
    const std::vector<vertex> skinned = {
        {{1, 2, 3}, {255, 0, 0, 0}, {0, 0, 0, 0}},
        {{3, 4, 5}, {128, 127, 0, 0}, {0, 1, 0, 0}},
        {{100, 100, 100}, {0, 255, 0, 0}, {1, 1, 0, 0}},  // stops at the zero weight: no bone
    };
    const std::vector<vertex> rigid = {{{0, 0, 0}, {}, {2, 0, 0, 0}}, {{2, 2, 2}, {}, {2, 0, 0, 0}}};
    spec.vertex_buffers = {gmd_vertex_buffer{kSkinned, 3, skinned_data(skinned)},
                           gmd_vertex_buffer{kRigid, 2, rigid_data(rigid)}};
    // The first three indices belong to mesh a and the last two to mesh b. Both count from 0
    // because each mesh has its own vertex buffer.
    spec.indices = {0, 1, 2, 0, 1};
    gmd_mesh a;
    // A strip_count of 9 is larger than the list and larger than the whole index data, so the list
    // must be chosen for the model to build.
    a.list_count = 3, a.strip_count = 9, a.palette = 1, a.palette_offset = 0;
    gmd_mesh b;
    // No palette is set here, so the blend indices in the vertices are bone numbers themselves.
    b.vertex_buffer = 1, b.list_count = 2, b.list_first = 3, b.strip_count = 9;
    spec.mesh_list = {a, b};
    return spec;
}

// Checks the box and radius of the vertices that each bone moves, measured after the bone's matrix
// has been applied.
TEST_F(ModelGeometry, PerBoneBoundsInEachBonesSpace) {
    const float r3 = std::sqrt(3.0f);
    // The first vector is the centre with the radius in w, the second the half extents with w 1
    // for a bone that has vertices. For bone 1 the points (1, 2, 3) and (3, 4, 5) move by -10 in
    // x, which gives the centre (-8, 3, 4), half extents of 1 and a radius of the square root of
    // 3.
    const float want[4][2][4] = {
        {{3, 4, 5, 0}, {0, 0, 0, 1}},    // one point
        {{-8, 3, 4, r3}, {1, 1, 1, 1}},  // (-9, 2, 3) .. (-7, 4, 5)
        {{1, 1, 1, r3}, {1, 1, 1, 1}},   // the rigid vertices name bone 2 themselves
        {{0, 0, 0, 0}, {0, 0, 0, 0}},    // untouched
    };
    // The same palette stored as bytes and as 16-bit entries.
    for (bool wide : {false, true}) {
        gmd_spec spec = skinned_spec();
        if (wide) {
            spec.wide_palettes = true;
            // These are the 16-bit values 2, 1, 0 with the low byte first: the same count and the
            // same two bones as in the byte form.
            spec.palettes = {2, 0, 1, 0, 0, 0};
        }
        cgs_model* m = make(spec, kModelBoneBounds);
        ASSERT_NE(m, nullptr) << wide;
        ASSERT_NE(m->bone_bounds, nullptr);
        ASSERT_EQ(m->bone_matrix_count, 4u);
        EXPECT_EQ(m->bone_matrices[1][3][0], -10.0f);
        EXPECT_EQ(m->bone_remap_width, wide ? 2u : 1u);
        // The count is in entries of the stored width and includes the leading length: four bytes,
        // or six bytes as three 16-bit values.
        EXPECT_EQ(m->bone_remap_count, wide ? 3u : 4u);
        EXPECT_EQ(m->meshes[0].bone_remap, m->bone_remap);
        for (int b = 0; b < 4; ++b)
            for (int v = 0; v < 2; ++v)
                for (int c = 0; c < 4; ++c)
                    EXPECT_FLOAT_EQ(m->bone_bounds[b][v][c], want[b][v][c]) << wide << b << v << c;
        cgs_model_release(m);
    }

    // Without kModelBoneBounds the bounds are left out, but the bone matrices they would be made
    // from are still kept.
    cgs_model* m = make(skinned_spec());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bone_bounds, nullptr);
    EXPECT_NE(m->bone_matrices, nullptr);
    cgs_model_release(m);
}

// Checks the object records, which become volumes, along with their mesh lists and the group
// table, first with geometry and then for a bare skeleton.
TEST_F(ModelGeometry, VolumesUserDataAndGroupTable) {
    gmd_spec spec = skinned_spec();
    spec.nodes[2].object_params = {5, 6, 7, 8};
    spec.object_mesh_lists = {1, 0, 0, 0, 0, 0, 1, 0};  // one entry: mesh 1
    spec.object_mesh_lists.resize(16, 0);
    zelk_test::gmd_object o;
    o.id = 9, o.node = 2, o.list_offset = 0;
    // The values 1 to 12 name their own place, so a wrong row or column is visible at once.
    for (int i = 0; i < 12; ++i) o.bounds[i] = float(i + 1);
    spec.objects = {o};
    spec.values = {4, 5, 6};

    struct row {
        uint32_t version;
        float centre_x, half_x, fourth_w;
    };
    // From 0x30002 on the three vectors are taken as stored: 1, 5 and 12 at the places tested. For
    // 0x30001 the centre and half extents come from one vector further on, 5 and 9, and the last
    // vector gets 1 in w instead of a stored value.
    const row rows[] = {{0x30002, 1, 5, 12}, {0x30001, 5, 9, 1}};
    for (const row& r : rows) {
        spec.version = r.version;
        cgs_model* m = make(spec, kModelVolumeExtra);
        ASSERT_NE(m, nullptr) << r.version;
        ASSERT_EQ(m->volume_count, 1u);
        EXPECT_EQ(m->volumes[0].id, 9);
        EXPECT_EQ(m->volumes[0].node, 2);
        // The object's list_offset is 0, so its pointer is the start of the model's user data.
        EXPECT_EQ(m->volumes[0].user_data, m->user_data);
        EXPECT_EQ(m->volumes[0].bounds[0][0], r.centre_x);
        EXPECT_EQ(m->volumes[0].bounds[1][0], r.half_x);
        EXPECT_EQ(m->volumes[0].bounds[2][3], r.fourth_w);
        // This is the fourth object parameter of node 2, the node the volume refers to. It is
        // there because kModelVolumeExtra was passed.
        EXPECT_EQ(m->volume_extra[0][3], 8.0f);
        ASSERT_EQ(m->user_data_size, 16u);
        ASSERT_EQ(m->group_count, 3u);
        EXPECT_EQ(m->group_table[2], 6);
        cgs_model_release(m);
    }

    // A skeleton without meshes keeps volumes, bone matrices and the group table, but no geometry.
    spec.mesh_list.clear();
    // The spec keeps its mesh count apart from the mesh list, so both are emptied.
    spec.meshes = 0;
    cgs_model* m = make(spec);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->flags & kModelGeometryLess);
    EXPECT_EQ(m->volume_count, 1u);
    EXPECT_EQ(m->volume_extra, nullptr);
    EXPECT_EQ(m->bone_matrix_count, 4u);
    EXPECT_EQ(m->group_count, 3u);
    // The spec still holds two vertex buffers and five indices. A model without meshes takes none
    // of them.
    EXPECT_EQ(m->vertex_buffer_count, 0u);
    EXPECT_EQ(m->index_buffer, nullptr);
    EXPECT_EQ(m->part_count, 0u);
    EXPECT_EQ(m->draw_lists, nullptr);
    cgs_model_release(m);
}

// Each case breaks one value of a spec that otherwise builds, so a refusal can be put down to that
// value. Afterwards the slot, the GPU objects and the shared blocks must all be back.
TEST_F(ModelGeometry, BadGeometryIsRefusedWithNothingLeft) {
    struct bad_case {
        const char* what;
        std::function<void(gmd_spec&)> change;
        // The last three cases need kModelBoneBounds, since they break the path the bounds follow
        // from index to vertex, then to palette entry and bone.
        uint32_t flags;
    };
    // Most values are just past their limit: buffer 2 of two, node 4 of four, 31 bytes where two
    // rigid vertices need 32. The index range starts at 4 and takes 2 of five indices, and a
    // palette count of 4 needs five bytes where four are stored.
    const bad_case cases[] = {
        {"vertex buffer index", [](gmd_spec& s) { s.mesh_list[0].vertex_buffer = 2; }, 0},
        {"material index", [](gmd_spec& s) { s.mesh_list[0].material = 1; }, 0},
        {"node of a mesh without palette", [](gmd_spec& s) { s.mesh_list[1].node = 4; }, 0},
        {"index range", [](gmd_spec& s) { s.mesh_list[1].list_first = 4; }, 0},
        {"vertex data shorter than its count", [](gmd_spec& s) { s.vertex_buffers[1].data.resize(31); }, 0},
        {"vertex format", [](gmd_spec& s) { s.vertex_buffers[1].format = 5; }, 0},
        {"palette offset", [](gmd_spec& s) { s.mesh_list[0].palette_offset = 4; }, 0},
        {"palette count", [](gmd_spec& s) { s.palettes[0] = 4; }, 0},
        {"palette without palette lists", [](gmd_spec& s) { s.palettes.clear(); }, 0},
        {"odd offset into 16-bit palettes", [](gmd_spec& s) {
             s.wide_palettes = true;
             // Read from offset 0 this is a proper list with one entry, bone 1, so the odd offset
             // is what has to be refused.
             s.palettes = {1, 0, 1, 0, 0, 0};
             s.mesh_list[0].palette_offset = 1;
         }, 0},
        {"object node", [](gmd_spec& s) { s.objects = {zelk_test::gmd_object{0, 4, 0, {}}}; }, 0},
        {"object mesh list offset", [](gmd_spec& s) {
             s.object_mesh_lists = {0, 0, 0, 0};
             // The list data is four bytes long and the offset of 2 leaves just two of them.
             s.objects = {zelk_test::gmd_object{0, 1, 2, {}}};
         }, 0},
        {"object mesh list entries", [](gmd_spec& s) {
             // The count says two entries, but the four bytes behind it hold one.
             s.object_mesh_lists = {2, 0, 0, 0, 0, 0, 0, 0};
             s.objects = {zelk_test::gmd_object{0, 1, 0, {}}};
         }, 0},
        {"colour index", [](gmd_spec& s) {
             s.colours.resize(1);
             s.materials.resize(1);
             // One colour is stored, so index 0 is the last good one.
             s.materials[0].colour = 1;
         }, 0},
        {"material mesh range", [](gmd_spec& s) {
             s.materials.resize(1);
             // Meshes 1 and 2 are asked for, while the model has meshes 0 and 1.
             s.materials[0].first_mesh = 1, s.materials[0].mesh_count = 2;
         }, 0},
        {"texture slot", [](gmd_spec& s) {
             s.textures = {"a"};
             s.materials.resize(1);
             s.materials[0].texture_slots = 2;
             // Slot 1 names texture 1, but the table ends with texture 0. The index must be
             // refused even under kModelNoTextures, when no texture file is used.
             s.materials[0].textures[1] = 1;
         }, kModelNoTextures},
        {"vertex past its buffer", [](gmd_spec& s) { s.indices[1] = 3; }, kModelBoneBounds},
        {"bone past the palette list", [](gmd_spec& s) { s.palettes[0] = 1; }, kModelBoneBounds},
        {"bone past the bones", [](gmd_spec& s) { s.palettes[1] = 4; }, kModelBoneBounds},
    };
    // Taken once before the loop, so an object left behind by one case also fails the cases after
    // it.
    const int64_t live = plat::gpu::control().live_objects();
    for (const bad_case& c : cases) {
        // A fresh spec for each case keeps the changes from adding up.
        gmd_spec spec = skinned_spec();
        c.change(spec);
        EXPECT_EQ(make(spec, c.flags), nullptr) << c.what;
        expect_nothing_left(live, c.what);
    }
    // The unchanged data builds with every check passed.
    cgs_model* m = make(skinned_spec(), kModelBoneBounds);
    ASSERT_NE(m, nullptr);
    cgs_model_release(m);
    expect_nothing_left(live, "released");
}

// A list number is made of pass x 8 + group x 2 + second list. Part 1 with group 1 in the second
// list goes to 3, and the extra pass of part 2 to 8 + 4 = 12.
TEST_F(ModelGeometry, DrawListsByBlendGroupAndPass) {
    gmd_spec spec;
    spec.materials.resize(4);
    spec.materials[1].p[1] = 1, spec.materials[1].flags = 1u << 27;  // group 1, second list
    spec.materials[2].p[1] = 2, spec.materials[2].p[0] = 1;          // group 2, extra pass
    spec.materials[3].p[1] = 3, spec.materials[3].flags = 1u << 26;  // group 3, pass bit
    spec.materials[3].p[2] = 5;                                      // secondary value
    struct row {
        uint32_t flags;
        std::vector<std::vector<uint16_t>> lists;  // parts of lists 0-15
    };
    // Builds the 16 expected lists from the few that have parts. Lists not named stay empty and
    // are compared too, so a part in a wrong list is noticed.
    auto lists = [](std::initializer_list<std::pair<int, std::vector<uint16_t>>> entries) {
        std::vector<std::vector<uint16_t>> out(16);
        for (const auto& e : entries) out[e.first] = e.second;
        return out;
    };
    // With kModelDrawPassBit the flag bit alone picks the pass: part 3 moves from 6 to 14 and part
    // 2 loses its entry in 12. With kModelDrawSecondary the value p[2] picks the second list in
    // place of bit 27, so part 1 moves from 3 to 2 and part 3 from 6 to 7.
    const row rows[] = {
        {0, lists({{0, {0}}, {3, {1}}, {4, {2}}, {12, {2}}, {6, {3}}})},
        {kModelDrawPassBit, lists({{0, {0}}, {3, {1}}, {4, {2}}, {14, {3}}})},
        {kModelDrawSecondary, lists({{0, {0}}, {2, {1}}, {4, {2}}, {12, {2}}, {7, {3}}})},
    };
    for (const row& r : rows) {
        cgs_model* m = make(spec, r.flags);
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->draw_lists, nullptr);
        for (uint32_t l = 0; l < 16; ++l) {
            const cgs_model_draw_list& h = m->draw_lists[l];
            EXPECT_EQ(std::vector<uint16_t>(h.parts(), h.parts() + h.count), r.lists[l]) << r.flags << " list " << l;
            EXPECT_EQ(h.model(), m);
            EXPECT_EQ(h.info[0], (l >> 1) & 3);
            EXPECT_EQ(h.info[1], l & 1);
            // The pass number is stored in info[3] when the pass bit is in use and in info[2]
            // otherwise.
            EXPECT_EQ(h.info[(r.flags & kModelDrawPassBit) ? 3 : 2], l >> 3);
        }
        cgs_model_release(m);
    }
}

// Materials with equal content point to one reference-counted block, within a model and between
// models. The block's GPU buffer is then read back float by float.
TEST_F(ModelGeometry, MaterialsShareTheirParameterBlocks) {
    gmd_spec spec;
    spec.version = 0x40002;
    // Two half floats come first, 0x3C00 for 1.0 and 0x4000 for 2.0 with the low byte in front.
    // Behind them are the colour bytes 4-7 (C0), 8-11 (C1) and the single bytes 12-15, named B12
    // to B15 below.
    spec.colours = {{0x00, 0x3C, 0x00, 0x40, 51, 102, 255, 0, 255, 0, 51, 0, 255, 51, 0, 255}};
    spec.materials.resize(3);
    for (auto& mat : spec.materials) {
        mat.p[0] = 255, mat.p[2] = 7, mat.p3 = 0.5f;
        mat.constants[0] = 1;
        mat.factors[2] = 3.0f;
    }
    spec.materials[2].constants[63] = 9;  // differs only in its last constant byte
    cgs_model* m = make(spec);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->part_count, 3u);
    EXPECT_EQ(m->parts[0].attribute, m->parts[1].attribute);
    EXPECT_NE(m->parts[0].attribute, m->parts[2].attribute);
    EXPECT_EQ(m->parts[0].attribute->reference_count, 2u);

    const std::vector<uint8_t> bytes = gs_test::read_buffer(m->parts[0].attribute->constant_buffer->inner.buffer);
    ASSERT_GE(bytes.size(), 192u);
    // 48 floats are 192 bytes: the 64 constant bytes fill floats 0-15, the factors start at 16,
    // the parameters at 32 and the colours at 36.
    float r[48];
    std::memcpy(r, bytes.data(), sizeof r);
    EXPECT_EQ(bytes[0], 1);                   // material constants first
    EXPECT_EQ(r[16], 1.0f);                   // a zero factor reads as 1
    EXPECT_EQ(r[18], 3.0f);
    EXPECT_EQ(r[32], 1.0f);                   // P0 / 255
    EXPECT_EQ(r[33], 7.0f);                   // P2
    EXPECT_FLOAT_EQ(r[34], 1.0f);             // B15 / 255
    EXPECT_EQ(r[35], 0.5f);                   // P3
    EXPECT_FLOAT_EQ(r[36], 1.0f);             // C1 bytes / 255
    EXPECT_FLOAT_EQ(r[38], 0.2f);
    EXPECT_FLOAT_EQ(r[40], 0.4f);             // C0 / 255 x H1 (2.0)
    EXPECT_FLOAT_EQ(r[42], 2.0f);
    EXPECT_EQ(r[43], 1.0f);                   // H0
    EXPECT_FLOAT_EQ(r[44], 51.0f * 8 / 255);  // B13
    EXPECT_FLOAT_EQ(r[47], 8.0f);             // B12

    // A second model with the same materials shares the blocks; they last until the last user goes.
    spec.name = "other";
    cgs_model* other = make(spec);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->parts[2].attribute, m->parts[2].attribute);
    cgs_model_release(m);
    // While both models live the count is 4. The first release takes away two and leaves the two
    // parts of the second model.
    EXPECT_EQ(other->parts[0].attribute->reference_count, 2u);
    cgs_model_release(other);
    EXPECT_EQ(g_gs_context->model_data1_root, 0u);
}

TEST_F(ModelGeometry, BlocksWithTheSameKeyButOtherContentGetTheirOwnAttributes) {
    // Materials 0 and 2 are equal; material 1 differs from them in its first constant and in four more
    // constant bytes chosen so that its block has the same CRC-32C, and so the same cache key.
    gmd_spec spec;
    spec.version = 0x40002;
    spec.materials.resize(3);
    for (auto& mat : spec.materials) mat.p[0] = 255, mat.constants[0] = 1;
    spec.materials[1].constants[0] = 2;
    // The material constants start at byte 16 of the block, so this is where their last four bytes
    // lie. The same four are changed again through the spec further down.
    constexpr size_t kPatch = 16 + 60;  // constants 60-63 in the block

    cgs_model* first = make(spec);
    ASSERT_NE(first, nullptr);
    // The blocks are copied out because the model that owns them is released before the search
    // starts.
    uint8_t equal[kMaterialBlockBytes], other[kMaterialBlockBytes];
    std::memcpy(equal, first->parts[0].attribute->block, sizeof equal);
    std::memcpy(other, first->parts[1].attribute->block, sizeof other);
    cgs_model_release(first);
    ASSERT_EQ(std::memcmp(other + kPatch, equal + kPatch, 4), 0);

    // The CRC is affine in the block's bits: flipping bit b of the four bytes changes the CRC by column[b]
    // whatever else the block holds. Solve column x flips = the CRC difference over GF(2).
    uint32_t column[32];
    const uint32_t base = gs_crc32c(other, sizeof other);
    for (int b = 0; b < 32; ++b) {
        uint8_t flipped[kMaterialBlockBytes];
        std::memcpy(flipped, other, sizeof flipped);
        // Bit b is bit b % 8 of byte b / 8. The loop that later applies the flips cuts them into
        // bytes in the same order.
        flipped[kPatch + b / 8] ^= uint8_t(1u << (b % 8));
        column[b] = gs_crc32c(flipped, sizeof flipped) ^ base;
    }
    // row_bits[n] has n as its highest set bit, and row_flips[n] is the set of flips that changes
    // the CRC by exactly that pattern. Both must be updated together to keep this true.
    uint32_t row_bits[32] = {}, row_flips[32] = {};  // reduced rows: a CRC bit pattern and the flips giving it
    bool have[32] = {};
    for (int b = 0; b < 32; ++b) {
        uint32_t v = column[b], f = 1u << b;
        // Clears the highest bit with the row stored for it until a bit without a row is found,
        // which then takes what is left. With a row 100 at bit 2, the column 110 becomes 010 and
        // is stored at bit 1.
        for (int bit = 31; bit >= 0 && v != 0; --bit) {
            if (!(v >> bit & 1)) continue;
            if (!have[bit]) {
                have[bit] = true, row_bits[bit] = v, row_flips[bit] = f;
                break;
            }
            v ^= row_bits[bit], f ^= row_flips[bit];
        }
    }
    // Takes the wanted CRC change apart from the top bit down. Each row used clears its bit in
    // need and adds its flips, so need ends at 0 and flips holds the answer.
    uint32_t need = base ^ gs_crc32c(equal, sizeof equal), flips = 0;
    for (int bit = 31; bit >= 0; --bit)
        if (need >> bit & 1) {
            // Four adjacent bytes can produce any 32-bit CRC change, so each of the 32 bits is
            // expected to have its row.
            ASSERT_TRUE(have[bit]);
            need ^= row_bits[bit], flips ^= row_flips[bit];
        }
    for (int i = 0; i < 4; ++i) spec.materials[1].constants[60 + i] ^= uint8_t(flips >> (8 * i));

    cgs_model* m = make(spec);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->part_count, 3u);
    const mesh_attribute* a = m->parts[0].attribute;
    const mesh_attribute* b = m->parts[1].attribute;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->key, b->key);                                 // the keys collide
    ASSERT_NE(std::memcmp(a->block, b->block, sizeof a->block), 0);  // the contents do not
    // The cache has to compare the whole block as well as the key. With the key alone, material 1
    // would be drawn with the constants of material 0.
    EXPECT_NE(a, b);
    EXPECT_EQ(b->reference_count, 1u);
    // The search must go on past the entry with the same key but other content to find this one.
    EXPECT_EQ(m->parts[2].attribute, a);  // the equal block still shares
    EXPECT_EQ(a->reference_count, 2u);
    // Each keeps its own constants: the first constant byte reads back as its material wrote it.
    EXPECT_EQ(gs_test::read_buffer(a->constant_buffer->inner.buffer)[0], 1);
    EXPECT_EQ(gs_test::read_buffer(b->constant_buffer->inner.buffer)[0], 2);
    cgs_model_release(m);
    EXPECT_EQ(g_gs_context->model_data1_root, 0u);
}

// Builds one material per case in a single model, so part i carries the result of case i.
TEST_F(ModelGeometry, MaterialRecordsKeepTheirFlagsAndParameters) {
    // Bit 30 marks factor vectors that are not all 1.0 (a zero reads as 1.0); a one-by-one sheet is no sheet.
    struct Case {
        float factor;        // the first component of the first vector; the rest stay 0
        uint32_t flags;      // material flags in the file
        uint16_t sheet[2];   // columns and rows of slot 0's group
        uint32_t want;
    };
    // A factor of 0 counts as 1 and sets nothing, while 2 or -1 adds the bit and leaves other
    // flags such as 0x10 in place. The sheet flag is dropped for 1 x 1 and kept for 2 x 1.
    constexpr Case kCases[] = {
        {0.0f, 0, {0, 0}, 0},
        {1.0f, 0, {0, 0}, 0},
        {2.0f, 0, {0, 0}, kMaterialScaledFactors},
        {-1.0f, 0x10, {0, 0}, 0x10 | kMaterialScaledFactors},
        {0.0f, kMaterialSheetSlot0, {1, 1}, 0},
        {0.0f, kMaterialSheetSlot0, {2, 1}, kMaterialSheetSlot0},
    };
    gmd_spec spec;
    spec.version = 0x40002;
    for (const Case& c : kCases) {
        zelk_test::gmd_material mat;
        mat.factors[0] = c.factor;
        mat.flags = c.flags;
        mat.groups[0][0] = c.sheet[0];
        mat.groups[0][1] = c.sheet[1];
        mat.p[2] = 8;
        mat.p4 = 0.25f;
        spec.materials.push_back(mat);
    }
    cgs_model* m = make(spec);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->part_count, std::size(kCases));
    for (size_t i = 0; i < std::size(kCases); ++i) {
        EXPECT_EQ(m->parts[i].material_flags, kCases[i].want) << i;
        // The stored p[2] of 8 must come out as 0.25. The value is exact in binary, so a plain
        // comparison works.
        EXPECT_EQ(m->parts[i].p2_scaled, 0.25f) << i;
        EXPECT_EQ(m->parts[i].p4, 0.25f) << i;
    }
    cgs_model_release(m);
    // Files older than the parameters read them as 0.
    spec.version = 0x1000D;
    spec.name = "old";
    m = make(spec);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->parts[0].p2_scaled, 0.0f);
    EXPECT_EQ(m->parts[0].p4, 0.0f);
    cgs_model_release(m);
}

// Several threads create and release models with common blocks at the same time, which makes them
// race for the same cache entries.
TEST_F(ModelGeometry, ThreadsBuildModelsWithSharedMaterials) {
    std::vector<std::vector<uint8_t>> data;
    for (int k = 0; k < 8; ++k) {
        gmd_spec spec = skinned_spec();
        spec.name = "model" + std::to_string(k);
        spec.materials.resize(2);
        // Even and odd models differ only in which of the two materials has the 3, so all eight
        // need the same two blocks.
        spec.materials[k % 2].p[0] = 3;
        data.push_back(gmd_build(spec));
    }
    constexpr int kThreads = 4, kRounds = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // The offset by t puts threads in the same round on different models, so they meet
                // in the shared blocks.
                const std::vector<uint8_t>& d = data[(i + t) % 8];
                cgs_model* a = cgs_model_create(d.data(), d.size(), "", kModelBoneBounds);
                ASSERT_NE(a, nullptr);
                // Releasing at once lets the block counts fall to zero again and again while
                // another thread may be looking the same block up.
                cgs_model_release(a);
            }
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(g_gs_context->model_data1_root, 0u);
}

}  // namespace
