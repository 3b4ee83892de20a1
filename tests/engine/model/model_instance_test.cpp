/*
 * Checks how a model instance lives: how it is found or built, what it takes hold of and what it
 * gives back. Specs become file bytes through gmd_build and then go in by cgs_model_create,
 * cgs_model_find_or_create or, from disk, cgs_model_load. Textures, effects and texture animations
 * are reference-counted and shared between users, so many tests follow the counts up to the last
 * release. Further tests cover the node tree, the callbacks around build and destruction, and
 * release through a separate thread. They work on the global context, so an instance that is not
 * released would be seen by the later checks of its tables.
 */
#include "engine/model/model_instance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/gs/texture.h"
#include "tests/engine/gs/gs_fixture.h"
#include "engine/base/half_float.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/release_queue.h"
#include "engine/gs/uv_anim.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/leak_check.h"
#include "tests/support/shader_block.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace vqd;
using zelk_test::gmd_build;
using zelk_test::gmd_spec;

// Adds a temporary folder to the graphics fixture, from which the models take their texture files.
class ModelInstance : public gs_test::Graphics {
protected:
    std::string folder() const { return dir_.path() + "/"; }
    // Without a folder argument the temporary one is used. Its string is kept in a local variable
    // so that the pointer from c_str stays valid during the call.
    cgs_model* create(const std::vector<uint8_t>& data, uint32_t flags = 0, const char* in = nullptr) {
        const std::string f = folder();
        return cgs_model_create(data.data(), data.size(), in != nullptr ? in : f.c_str(), flags);
    }
    zelk_test::TempDir dir_;
};

// A name in the texture table is looked up as a .tga file in the folder. A texture that cannot be
// found does not fail the build, its slot gets the error texture instead.
TEST_F(ModelInstance, TextureFoundAsTgaOrErrorTextureAndStillBuilds) {
    dir_.write("wall.tga", zelk_test::tga_2x2());
    gmd_spec spec;
    spec.textures = {"wall", "missing"};
    cgs_model* m = create(gmd_build(spec));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->texture_count, 2u);
    EXPECT_NE(m->texture_handles[0], 0u);
    EXPECT_NE(m->texture_handles[0], kErrorTextureHandle);
    EXPECT_EQ(m->texture_handles[1], kErrorTextureHandle);
    cgs_texture_info info;
    cgs_texture_get_info(&info, m->texture_handles[0]);
    EXPECT_EQ(info.width, 2);
    // The name in a key starts behind two leading bytes. The key keeps the name that was asked
    // for, even though the slot shows the error texture.
    EXPECT_EQ(std::memcmp(m->texture_keys[1].bytes + 2, "missing", 7), 0);
    EXPECT_NE(m->handle, 0);
    // The 16-bit handle must lead back to the same instance for as long as it is alive.
    EXPECT_EQ(gs_model_from_handle(m->handle), m);
    EXPECT_EQ(m->extension[0], 0xA0);
    EXPECT_EQ(cgs_model_release(m), 0u);
}

TEST_F(ModelInstance, TexturesAreSharedByNameBetweenModels) {
    dir_.write("skin.tga", zelk_test::tga_2x2());
    gmd_spec a, b;
    // Different names make two separate models, so equal handles can only come from sharing the
    // texture.
    a.name = "first";
    b.name = "second";
    a.textures = b.textures = {"skin"};
    cgs_model* ma = create(gmd_build(a));
    cgs_model* mb = create(gmd_build(b));
    ASSERT_NE(ma, nullptr);
    ASSERT_NE(mb, nullptr);
    EXPECT_EQ(ma->texture_handles[0], mb->texture_handles[0]);
    cgs_model_release(ma);
    cgs_model_release(mb);
}

// Thirty characters fill the whole name field, so the path has to be built without relying on a
// terminator.
TEST_F(ModelInstance, ThirtyCharacterTextureNameBuildsItsPath) {
    const std::string name(30, 'q');
    dir_.write(name + ".tga", zelk_test::tga_2x2());
    gmd_spec spec;
    spec.textures = {name};
    cgs_model* m = create(gmd_build(spec));
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->texture_handles[0], kErrorTextureHandle);
    cgs_model_release(m);
}

TEST_F(ModelInstance, FolderAndNameLongerThanAPathGetTheErrorTexture) {
    // A folder of 250 characters and a 30-character name do not fit the 260-byte path: nothing is
    // loaded from a cut path, the slot shows the error texture.
    const std::string long_folder = std::string(249, 'd') + "/";
    const std::string name(30, 'n');
    gmd_spec spec;
    spec.textures = {name};
    cgs_model* m = create(gmd_build(spec), 0, long_folder.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->texture_handles[0], kErrorTextureHandle);
    cgs_model_release(m);
    // Here the folder alone is longer than the path, so the overflow comes before the name is even
    // added.
    const std::string too_long(400, 'x');
    m = create(gmd_build(spec), 0, too_long.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->texture_handles[0], kErrorTextureHandle);
    cgs_model_release(m);
}

// The file for "wall" exists, so the error texture in its slots comes from the flag and not from a
// failed search.
TEST_F(ModelInstance, NoTexturesFlagPutsTheErrorTextureEverywhere) {
    dir_.write("wall.tga", zelk_test::tga_2x2());
    gmd_spec spec;
    spec.textures = {"wall", "wall", "other"};
    cgs_model* m = create(gmd_build(spec), kModelNoTextures);
    ASSERT_NE(m, nullptr);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(m->texture_handles[i], kErrorTextureHandle) << i;
    cgs_model_release(m);
}

// The same kind of file loads when the flag is absent. With kModelCheckTextureFile a file lying on
// disk is not enough.
TEST_F(ModelInstance, CheckedLoadUsesOnlyFilesTheFileTreeKnows) {
    dir_.write("wall.tga", zelk_test::tga_2x2());  // on disk, in no archive
    gmd_spec spec;
    spec.textures = {"wall"};
    cgs_model* m = create(gmd_build(spec), kModelCheckTextureFile);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->texture_handles[0], kErrorTextureHandle);
    cgs_model_release(m);
}

// Follows the references of two textures through the slot functions. A texture can be found by
// name only while some slot or caller still holds it.
TEST_F(ModelInstance, TextureSlotsSetAdoptAndReset) {
    dir_.write("a.tga", zelk_test::tga_2x2());
    dir_.write("b.tga", zelk_test::tga_2x2());
    gmd_spec spec;
    // Slots 0 and 3 share one texture and slot 2 has no file, so it starts with the error texture.
    spec.textures = {"a", "b", "none", "a"};
    cgs_model* m = create(gmd_build(spec));
    ASSERT_NE(m, nullptr);
    const uint32_t a = m->texture_handles[0];
    const uint32_t b = m->texture_handles[1];
    ASSERT_NE(a, b);
    m->set_texture(1, a);  // a second reference to a, b released
    EXPECT_EQ(m->texture_handles[1], a);
    EXPECT_EQ(cgs_texture_find(gs_make_name_key("b"), 0), 0u);
    m->set_texture(1, 0);
    EXPECT_EQ(m->texture_handles[1], 0u);
    // A start of -1 resets the whole table. Slots that hold a texture get the error texture, while
    // an emptied slot stays empty.
    m->reset_textures(-1);
    EXPECT_EQ(m->texture_handles[0], kErrorTextureHandle);
    EXPECT_EQ(m->texture_handles[1], 0u);  // 0 stays
    EXPECT_EQ(m->texture_handles[2], kErrorTextureHandle);
    EXPECT_EQ(m->texture_handles[3], kErrorTextureHandle);

    const uint32_t held = cgs_texture_find(gs_make_name_key("a"), 0);
    EXPECT_EQ(held, 0u);  // every reference to "a" is gone
    // adopt_texture takes over the reference that the load returned, so the test has no handle of
    // its own to release afterwards.
    m->adopt_texture(2, cgs_texture_load(dir_.file("b.tga").c_str(), 0, 0));
    EXPECT_NE(m->texture_handles[2], kErrorTextureHandle);
    // Slots from 3 on are reset and slot 2 keeps the texture it has just adopted.
    m->reset_textures(3);
    EXPECT_NE(m->texture_handles[2], kErrorTextureHandle);  // before the start slot
    cgs_model_release(m);
}

// cgs_model_find_or_create looks up name and category before it builds. A hit returns the same
// pointer with one more reference, and each caller still has to release once.
TEST_F(ModelInstance, SameDataGivesOneInstanceUntilTheLastRelease) {
    gmd_spec spec;
    const std::vector<uint8_t> data = gmd_build(spec);
    const std::string f = folder();
    cgs_model* a = cgs_model_find_or_create(data.data(), data.size(), f.c_str(), 0);
    cgs_model* b = cgs_model_find_or_create(data.data(), data.size(), f.c_str(), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->reference_count, 2);
    // The two bits at 28 and 29 are the category. The same data under another category is an
    // instance of its own.
    cgs_model* other_category = cgs_model_find_or_create(data.data(), data.size(), f.c_str(), 0x30000000);
    EXPECT_NE(other_category, a);
    const uint16_t handle = a->handle;
    // The result is the number of references left, so the instance is gone when it reaches 0.
    EXPECT_EQ(cgs_model_release(a), 1u);
    EXPECT_EQ(cgs_model_release(b), 0u);
    // The instance in the other category has the same name and is still alive, but the search in
    // category 0 must not return it.
    EXPECT_EQ(cgs_model_find(gs_make_name_key("model"), 0), nullptr);
    EXPECT_EQ(gs_model_from_handle(handle), nullptr);
    cgs_model_release(other_category);
}

// The path on disk gives both the model and, with a null folder argument, the place to look for
// its textures.
TEST_F(ModelInstance, TwoLoadsOfOnePathShareTheInstance) {
    gmd_spec spec;
    spec.textures = {"wall"};
    dir_.write("wall.tga", zelk_test::tga_2x2());
    const std::vector<uint8_t> data = gmd_build(spec);
    const std::string path = dir_.write("m.gmd", std::string(data.begin(), data.end()));
    cgs_model* a = cgs_model_load(path.c_str(), nullptr, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->texture_handles[0], kErrorTextureHandle);  // the folder of the path
    cgs_model* b = cgs_model_load(path.c_str(), nullptr, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->reference_count, 2);
    cgs_model_release(a);
    cgs_model_release(b);
}

// Shutting down while a model is still alive must leave no root in the static context. A later
// start uses the same context and would otherwise follow the old pointers.
TEST_F(ModelInstance, ShutdownForgetsModelsStillResident) {
    gmd_spec spec;
    spec.name = "left_at_exit";
    const std::vector<uint8_t> data = gmd_build(spec);
    {
        // The model is left to the shutdown on purpose, as a release still queued would leave it.
        ZELK_LEAK_CHECK_OFF_IN_SCOPE;
        ASSERT_NE(create(data), nullptr);
    }
    vqd::gs_shutdown();
    const gs_context& c = gs_static_context();
    for (uint64_t root : c.model_roots) EXPECT_EQ(root, 0u);
    for (uint64_t root : {c.model_data1_root, c.model_data2_root, c.model_data3_root, c.model_data4_root,
                          c.motion_clip_root, c.motion_resource_root})
        EXPECT_EQ(root, 0u);
    // A second start builds the model afresh instead of finding the old one in freed memory.
    ASSERT_GE(vqd::gs_init(&config_), 0);
    cgs_model* again = create(data);
    ASSERT_NE(again, nullptr);
    // A count of 1 shows that this instance was newly built, because a hit on an old one would
    // have raised an existing count.
    EXPECT_EQ(again->reference_count, 1);
    cgs_model_release(again);
}

// Without meshes there is nothing to prepare or repack, so both requests are removed from the
// flags. The extra blocks asked for in the flags are still made.
TEST_F(ModelInstance, ModelWithoutMeshesIsGeometryLess) {
    gmd_spec spec;
    spec.meshes = 0;
    cgs_model* m = create(gmd_build(spec), kModelPrepare | kModelRepack | (2u << 20));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flags & (kModelGeometryLess | kModelPrepare | kModelRepack), kModelGeometryLess);
    // With 2 in the bits from 20 up, blocks 0 and 1 are the valid numbers and 2 gives null.
    ASSERT_NE(m->extra_block(1), nullptr);
    EXPECT_EQ(m->extra_block(2), nullptr);
    // Reading byte 127 expects a block of at least 128 bytes that has been cleared to its end.
    EXPECT_EQ(static_cast<uint8_t*>(m->extra_block(1))[127], 0);
    cgs_model_release(m);
}

// Each case overwrites four bytes of a good file at the given offset, so the rest of the data
// stays valid.
TEST_F(ModelInstance, BadModelDataIsRefused) {
    gmd_spec spec;
    spec.textures = {"a", "b"};
    struct bad_case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Table offsets must be checked on both sides, as -200 points before the data. The large
    // counts would pass 32 bits when multiplied: 0x08000000 x 32 and 0x40000000 x 4 are both 2^32,
    // which wraps to 0.
    const bad_case cases[] = {
        {"magic", 0, 0x4D475358},
        {"old version", 8, 0x10007},
        {"texture table past the end", 112, 0x7FFFFFF0},
        {"texture table before the start", 112, uint32_t(-200)},
        {"texture count too large", 116, 0x08000000},
        {"mesh count too large", 68, 0x40000000},
    };
    for (const bad_case& c : cases) {
        std::vector<uint8_t> data = gmd_build(spec);
        std::memcpy(&data[c.at], &c.value, 4);
        EXPECT_EQ(create(data), nullptr) << c.what;
    }
    std::vector<uint8_t> unprepared = gmd_build(spec);
    // A file whose byte 7 is zero counts as not prepared for loading and is refused.
    unprepared[7] = 0;
    EXPECT_EQ(create(unprepared), nullptr);
    std::vector<uint8_t> short_data = gmd_build(spec);
    // The size passed in decides how much may be read, not the amount of memory behind the
    // pointer.
    EXPECT_EQ(cgs_model_create(short_data.data(), 200, "", 0), nullptr);
    EXPECT_EQ(g_gs_context->tables[kGsTableModel].entries[0], 0u);  // no slot kept
}

}  // namespace

namespace {

using namespace vqd;

// 0 { 1 { 2, 3 }, 4 }, all five bones.
zelk_test::gmd_spec tree_spec() {
    // Links are stored as first child and next sibling. Nodes 1 and 3 get kind 2, nodes 0 and 2
    // get flags, and the tests below count both.
    zelk_test::gmd_spec spec;
    spec.nodes.resize(5);
    for (int i = 0; i < 5; ++i) spec.nodes[i].name = "n" + std::to_string(i);
    spec.nodes[0].first_child = 1;
    spec.nodes[1].first_child = 2;
    spec.nodes[1].next_sibling = 4;
    spec.nodes[2].next_sibling = 3;
    spec.nodes[1].kind = 2;
    spec.nodes[3].kind = 2;
    spec.nodes[0].flags = 1;
    spec.nodes[2].flags = 3;
    spec.bones = 5;
    return spec;
}

using ModelNodes = gs_test::Graphics;

// Plain helper for the tests that need no folder. The bytes are freed on return, while a non-null
// model belongs to the caller.
cgs_model* make(const zelk_test::gmd_spec& spec, uint32_t flags = 0) {
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
    return cgs_model_create(data.data(), data.size(), "", flags);
}

// Parents, depths and subtree sizes are not in the file's links as such and are worked out during
// the build.
TEST_F(ModelNodes, ParentsDepthsAndSubtrees) {
    cgs_model* m = make(tree_spec());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->node_count, 5u);
    const uint16_t parents[5] = {kNodeNone, 0, 1, 1, 0};
    const uint16_t depths[5] = {0, 1, 2, 2, 1};
    // Nodes stand in depth-first order, so a subtree is a run of indices: node 1 with 2 and 3 is
    // the run of three from index 1.
    const uint32_t subtrees[5] = {5, 3, 1, 1, 1};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(m->nodes[i].parent, parents[i]) << i;
        EXPECT_EQ(m->nodes[i].depth, depths[i]) << i;
        EXPECT_EQ(m->subtree_size(i), subtrees[i]) << i;
        EXPECT_EQ(m->nodes[i].model, m);
        EXPECT_EQ(m->nodes[i].vectors[0][0], float(i));
    }
    EXPECT_EQ(m->kind2_nodes, 2u);
    EXPECT_EQ(m->bone_flags[2], 3);
    // Nodes 0 and 2 are the two with flags that are not zero.
    EXPECT_EQ(m->nodes[3].flagged_bones, 2u);
    ASSERT_NE(m->bone_vectors, nullptr);
    EXPECT_EQ(m->bone_vectors[4][0][0], 4.0f);
    EXPECT_EQ(m->bone_vectors[4][1][3], 7.0f);
    cgs_model_info info;
    m->get_info(&info);
    EXPECT_EQ(info.bone_count, 5u);

    uint32_t index = 0, size = 0;
    // On success the result is 0 or 1, and 1 means that the subtree reaches the end of the bones.
    // For n1 the run ends at 1 + 3 = 4 of five bones, for n4 at 4 + 1 = 5.
    EXPECT_EQ(cgs_model_find_node(m, &index, &size, gs_make_name_key("n1")), 0);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(cgs_model_find_node(m, &index, &size, gs_make_name_key("n4")), 1);  // runs to the last bone
    EXPECT_EQ(cgs_model_find_node(m, &index, &size, gs_make_name_key("n9")), kGsFail);
    cgs_model_release(m);

    m = make(tree_spec(), kModelNoNodeNames | kModelNoBoneVectors);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bone_vectors, nullptr);
    // The node exists, but without the stored names there is nothing to compare the key with.
    EXPECT_EQ(cgs_model_find_node(m, &index, &size, gs_make_name_key("n1")), kGsFail);
    cgs_model_release(m);
}

// The bit number is the bone's index: n0 and n3 turn 0x100 into 0x109. Names that are not found
// are passed over, and bits that belong to no named bone stay as they were.
TEST_F(ModelNodes, NodeMaskSetsOrClearsTheNamedBones) {
    cgs_model* m = make(tree_spec());
    ASSERT_NE(m, nullptr);
    const gs_name_key names[3] = {gs_make_name_key("n0"), gs_make_name_key("n3"), gs_make_name_key("none")};
    uint32_t mask = 0x100;
    EXPECT_EQ(m->node_mask(&mask, 4, names, 3, false), 0);
    EXPECT_EQ(mask, 0x109u);
    // Only the first name is given and the last argument asks for clearing, so bit 0 goes and bit
    // 3 stays.
    EXPECT_EQ(m->node_mask(&mask, 4, names, 1, true), 0);
    EXPECT_EQ(mask, 0x108u);
    // The size of the mask is in bytes. Three are refused even though 24 bits would be enough for
    // five bones.
    EXPECT_EQ(m->node_mask(&mask, 3, names, 3, false), kGsFail);
    cgs_model_release(m);
}

// Node links come straight from the file, and a walk along a loop would never end. Each case
// starts again from the good tree and breaks one thing.
TEST_F(ModelNodes, BrokenNodeLinksAreRefused) {
    zelk_test::gmd_spec spec = tree_spec();
    spec.nodes[4].next_sibling = 9;  // past the table
    EXPECT_EQ(make(spec), nullptr);
    spec = tree_spec();
    spec.nodes[3].next_sibling = 2;  // a sibling list that loops
    EXPECT_EQ(make(spec), nullptr);
    spec = tree_spec();
    // This closes the ring 0, 1, 2, 0.
    spec.nodes[2].first_child = 0;  // a parent chain that loops
    EXPECT_EQ(make(spec), nullptr);
    spec = tree_spec();
    spec.bones = 6;  // more bones than nodes
    EXPECT_EQ(make(spec), nullptr);
    EXPECT_EQ(g_gs_context->tables[kGsTableModel].entries[0], 0u);
}

}  // namespace

namespace {

// The bounds are three vectors of four floats whose place in the file depends on the version.
TEST_F(ModelNodes, BoundsByDataVersion) {
    zelk_test::gmd_spec spec;
    const float stored[12] = {1, 2, 3, 4, 10, 20, 30, 40, 3, 4, 12, 0};
    std::memcpy(spec.bounds, stored, sizeof stored);
    vqd::cgs_model* m = make(spec);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::memcmp(m->bounds, stored, sizeof stored), 0);
    vqd::cgs_model_release(m);

    spec.version = 0x30001;  // centre at 176, extent at 192
    m = make(spec);
    ASSERT_NE(m, nullptr);
    // The centre is 10, 20, 30 and the half extents are 3, 4, 12. The radius is worked out as the
    // square root of 9 + 16 + 144 = 169, so 13 replaces the stored 40. The last vector becomes 0,
    // 0, 0, 1.
    const float want[12] = {10, 20, 30, 13, 3, 4, 12, 0, 0, 0, 0, 1};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ((&m->bounds[0][0])[i], want[i]) << i;
    vqd::cgs_model_release(m);
}

}  // namespace

namespace {

// Builds the smallest effect these tests need, one vertex and one pixel stage under the given
// name. Just the name matters for binding.
std::vector<uint8_t> effect_image(const std::string& name) {
    zelk_test::StageBlockSpec v, p;
    v.kind = 'V';
    v.container = zelk_test::VertexContainer();
    v.elements = {1, 33 | 1 << 16};
    p.kind = 'P';
    p.container = zelk_test::PixelContainer();
    zelk_test::EffectSpec e;
    e.name = name;
    e.vertex = zelk_test::BuildStageBlock(v);
    e.pixel = zelk_test::BuildStageBlock(p);
    return zelk_test::BuildEffect(e);
}

TEST_F(ModelNodes, EffectsAreBoundByNameAndHeldUntilRelease) {
    const std::vector<uint8_t> image = effect_image("model_rigid");
    const uint64_t effect = vqd::gs_create_effect(image.data(), image.size());
    ASSERT_NE(effect, 0u);
    zelk_test::gmd_spec spec;
    // The two spellings must find the same effect, so case is ignored in the lookup.
    spec.effects = {"model_rigid", "MODEL_RIGID"};
    vqd::cgs_model* m = make(spec);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->effect_count, 2u);
    EXPECT_EQ(m->effect_handles[0], effect);
    EXPECT_EQ(m->effect_handles[1], effect);
    EXPECT_NE(m->effect_objects[0], nullptr);
    // The creator holds one reference and each of the model's two slots another, which makes 3,
    // and this call raises it to 4.
    EXPECT_EQ(vqd::gs_add_effect_ref(effect), 4u);
    vqd::gs_release_effect(effect);
    vqd::cgs_model_release(m);
    // Releasing the model took away two references and left the creator's, so this release brings
    // the count to 0.
    EXPECT_EQ(vqd::gs_release_effect(effect), 0u);  // the model gave its references back
}

// Unlike a missing texture, a missing effect makes the build fail. By then the first effect is
// already held, and that reference has to be given back too.
TEST_F(ModelNodes, MissingEffectFailsTheBuildAndGivesEverythingBack) {
    const std::vector<uint8_t> image = effect_image("present");
    const uint64_t effect = vqd::gs_create_effect(image.data(), image.size());
    zelk_test::gmd_spec spec;
    spec.effects = {"present", "absent"};
    spec.textures = {"anything"};
    spec.nodes = tree_spec().nodes;
    spec.bones = 5;
    EXPECT_EQ(make(spec), nullptr);
    // A result of 0 proves that the failed model left no reference, because the test's own is then
    // the last one.
    EXPECT_EQ(vqd::gs_release_effect(effect), 0u);
    EXPECT_EQ(vqd::g_gs_context->tables[vqd::kGsTableModel].entries[0], 0u);
}

}  // namespace

namespace {

// Four threads ask for the same four names at once. For each name one instance may exist, and no
// reference may be lost in the race between finding and building.
TEST_F(ModelNodes, ManyThreadsShareInstancesByName) {
    std::vector<std::vector<uint8_t>> data;
    for (int k = 0; k < 4; ++k) {
        zelk_test::gmd_spec spec;
        spec.name = "shared" + std::to_string(k);
        spec.textures = {"nowhere"};
        data.push_back(zelk_test::gmd_build(spec));
    }
    constexpr int kThreads = 4, kRounds = 300;
    // The outer vector gets its full size before the threads start. Each thread then adds to its
    // own inner list, which needs no lock.
    std::vector<std::vector<vqd::cgs_model*>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                const std::vector<uint8_t>& d = data[(i + t) % 4];
                vqd::cgs_model* m = vqd::cgs_model_find_or_create(d.data(), d.size(), "", 0);
                ASSERT_NE(m, nullptr);
                got[t].push_back(m);
            }
        });
    for (std::thread& th : threads) th.join();
    for (int k = 0; k < 4; ++k) {
        vqd::cgs_model* m = vqd::cgs_model_find(vqd::gs_make_name_key(("shared" + std::to_string(k)).c_str()), 0);
        ASSERT_NE(m, nullptr);
        // Each thread asks for each name 300 / 4 = 75 times, which makes 300 over four threads.
        // The search just above adds one more for 301, and that one is released at once.
        EXPECT_EQ(m->reference_count, kThreads * kRounds / 4 + 1);
        vqd::cgs_model_release(m);
    }
    for (auto& list : got)
        for (vqd::cgs_model* m : list) vqd::cgs_model_release(m);  // on the device thread: not deferred
    const vqd::gs_slot_table& table = vqd::g_gs_context->tables[vqd::kGsTableModel];
    for (uint32_t i = 0; i < table.capacity; ++i) EXPECT_EQ(table.entries[i], 0u) << i;
}

}  // namespace

namespace {

uint16_t half(float f) { return vqd::float_to_half(f); }

// Texture animation is described by the material's flags, group values and pulses. Materials with
// the same description share one counted set, and a material that does not move gets none.
TEST_F(ModelNodes, AnimatedMaterialsShareTheirUvAnimationSets) {
    zelk_test::gmd_spec spec;
    zelk_test::gmd_material scroll;
    scroll.flags = 0x1;  // layer 0 scrolls
    scroll.groups[0][0] = half(0.25f);
    scroll.groups[0][2] = half(0.5f);  // u wobble
    zelk_test::gmd_material sheet;
    sheet.flags = 0x10;  // layer 1 steps through a sheet
    // The first four values are columns, rows, first and last frame. A cell is therefore 1/4 wide
    // and 1/2 high, and frames 0 to 7 make 8.
    const uint16_t sheet_group[8] = {4, 2, 0, 7, half(2.0f), 0, 0, 0};
    std::memcpy(sheet.groups[1], sheet_group, sizeof sheet_group);
    zelk_test::gmd_material pulsing;
    pulsing.pulse_b[0] = half(1.0f);
    zelk_test::gmd_material still;
    zelk_test::gmd_material single_cell;
    single_cell.flags = 0x8;
    single_cell.groups[0][0] = 1, single_cell.groups[0][1] = 1;
    spec.materials = {scroll, sheet, scroll, still, pulsing, single_cell};
    vqd::cgs_model* m = make(spec);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->part_count, 6u);
    const vqd::cgs_uv_anim* a = m->parts[0].uv_anim;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m->parts[2].uv_anim, a);
    // Materials 0 and 2 are equal, so two parts hold the same set.
    EXPECT_EQ(a->reference_count, 2u);
    EXPECT_EQ(a->desc.flags(), 0x1u | vqd::kUvAnimWobbleU);
    EXPECT_EQ(a->desc.layers[0][0], 0.25f);
    const vqd::cgs_uv_anim* s = m->parts[1].uv_anim;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->desc.layers[1][0], 0.25f);  // a quarter of the width per column
    EXPECT_EQ(s->desc.layers[1][1], 0.5f);
    EXPECT_EQ(s->desc.layers[1][2], 8.0f);   // frames 0-7
    EXPECT_EQ(s->desc.layers[1][6], 2.0f);
    EXPECT_EQ(m->parts[3].uv_anim, nullptr);
    ASSERT_NE(m->parts[4].uv_anim, nullptr);
    // A pulse is enough to create a set even though this material's flags are 0.
    EXPECT_EQ(m->parts[4].uv_anim->desc.flags(), vqd::kUvAnimPulseB);
    EXPECT_EQ(m->parts[5].uv_anim, nullptr);  // one cell is no sheet
    // The description is copied because the set is freed with the model, and the pointer a must
    // not be used after that.
    vqd::cgs_uv_anim_desc key = a->desc;
    vqd::cgs_model_release(m);
    EXPECT_EQ(vqd::gs_uv_anim_find(key), nullptr);
}

// The four half floats at extension A's offset 112 are the pulse of the texture animation.
TEST_F(ModelNodes, ExtensionAPulseJoinsTheUvAnimation) {
    zelk_test::gmd_spec spec;
    zelk_test::gmd_material pulsing;
    // Four different values show whether their order is kept.
    const uint16_t pulse[4] = {half(1.0f), half(2.0f), half(3.0f), half(4.0f)};
    std::memcpy(pulsing.pulse_a, pulse, sizeof pulse);
    spec.materials = {pulsing};
    vqd::cgs_model* m = make(spec);
    ASSERT_NE(m, nullptr);
    const vqd::cgs_uv_anim* a = m->parts[0].uv_anim;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->desc.flags(), vqd::kUvAnimPulseA);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a->desc.pulse_a[i], float(i + 1)) << i;
    vqd::cgs_model_release(m);
}

// A file with materials but without extension A is refused. The second half uses an old version
// that is still accepted.
TEST_F(ModelNodes, MaterialsNeedTheirExtensionRecords) {
    zelk_test::gmd_spec spec;
    spec.materials.resize(2);
    spec.extension_a = false;
    EXPECT_EQ(make(spec), nullptr);
    spec.extension_a = true;
    spec.version = 0x10008;  // before texture animation: nothing animates
    // In newer files this flag and value make layer 0 scroll. Here they must have no effect.
    spec.materials[0].flags = 0x1;
    spec.materials[0].groups[0][0] = half(1.0f);
    vqd::cgs_model* m = make(spec);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->parts[0].uv_anim, nullptr);
    vqd::cgs_model_release(m);
}

}  // namespace

namespace {

using namespace vqd;

// What the model hooks saw, in order.
struct hook_log {
    // The hooks write in here and the tests read it. The order of the calls matters as much as
    // their contents.
    std::vector<std::string> calls;
    const void* data = nullptr;
    uint32_t flags = 0;
    std::string folder;
    uint32_t buffers_at_create = 0;
    uint32_t textures_at_destroy = 0;
};
// The hooks are plain functions without a user pointer, so they reach the log of the running test
// through this global. It must be set for as long as they are registered.
hook_log* g_hooks = nullptr;

// Runs before the model's tables are filled, which is why the vertex buffer count must still be 0.
// The folder is copied into the log, so it can be read after the build has returned.
void pre_build(cgs_model* m, const void* data, uint32_t flags, const char* folder) {
    g_hooks->calls.push_back("pre");
    g_hooks->data = data;
    g_hooks->flags = flags;
    g_hooks->folder = folder;
    EXPECT_EQ(m->vertex_buffer_count, 0u);
}
void created(cgs_model* m, const void* data, uint32_t) {
    g_hooks->calls.push_back("created");
    // Relies on the earlier hook having stored the pointer, and checks that both hooks get the
    // same data.
    EXPECT_EQ(data, g_hooks->data);
    g_hooks->buffers_at_create = m->vertex_buffer_count;
}
void destroyed(cgs_model* m) {
    g_hooks->calls.push_back("destroy");
    g_hooks->textures_at_destroy = m->texture_count;
}

class ModelHooks : public gs_test::Graphics {
protected:
    void SetUp() override {
        // The base fixture has to bring up the graphics context before callbacks can be set in it.
        gs_test::Graphics::SetUp();
        g_hooks = &log_;
        gs_set_callback(kGsHookModelPreBuild, gs_model_hook_entry(&pre_build));
        gs_set_callback(kGsHookModelCreated, gs_model_hook_entry(&created));
        gs_set_callback(kGsHookModelDestroy, gs_model_hook_entry(&destroyed));
    }
    void TearDown() override {
        // The callbacks come off before the log pointer is cleared, because the hooks use that
        // pointer without checking it. Only then is the context taken down.
        for (uint32_t i = 0; i < 3; ++i) gs_set_callback(i, nullptr);
        g_hooks = nullptr;
        gs_test::Graphics::TearDown();
    }
    hook_log log_;
};

// A good build gives pre, then created, and the last release adds destroy.
TEST_F(ModelHooks, BuildAndDestructionCallTheContextHooks) {
    zelk_test::gmd_spec spec;
    spec.textures = {"t"};
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
    cgs_model* m = cgs_model_create(data.data(), data.size(), "folder/", kModelNoTextures | (3u << 28));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(log_.calls, (std::vector<std::string>{"pre", "created"}));
    EXPECT_EQ(log_.data, data.data());
    // The hook receives the caller's flags unchanged, including the category bits at 28 and 29.
    EXPECT_EQ(log_.flags, kModelNoTextures | (3u << 28));
    EXPECT_EQ(log_.folder, "folder/");
    EXPECT_EQ(log_.buffers_at_create, 1u);  // after the tables are built
    cgs_model_release(m);
    EXPECT_EQ(log_.calls, (std::vector<std::string>{"pre", "created", "destroy"}));
    EXPECT_EQ(log_.textures_at_destroy, 1u);  // before anything is released

    // A failed build runs the pre-build and destruction hooks only.
    log_.calls.clear();
    std::vector<uint8_t> bad = data;
    const uint32_t far = 0x7FFFFFF0;
    std::memcpy(&bad[96], &far, 4);  // the vertex-buffer table points past the data
    EXPECT_EQ(cgs_model_create(bad.data(), bad.size(), "", 0), nullptr);
    // The destruction hook also runs for a model that was never reported as created, so a hook
    // must be able to deal with one that is only partly built.
    EXPECT_EQ(log_.calls, (std::vector<std::string>{"pre", "destroy"}));
}

// Turns on the release thread in the configuration and makes sure it has started. Without it a
// release would free the model directly and the test would show nothing.
class DeferredModelRelease : public gs_test::Graphics {
protected:
    void configure(gs_config& c) override { c.deferred_release_thread = 1; }
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_NE(g_gs_context->release.thread, 0u);
    }
};

// Releasing the last reference only queues the model here. It is freed after the frame has ended
// and the queue has been flushed.
TEST_F(DeferredModelRelease, TheReleaseThreadFreesTheModel) {
    zelk_test::gmd_spec spec;
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
    const int64_t live = plat::gpu::control().live_objects();
    cgs_model* m = cgs_model_create(data.data(), data.size(), "", 0);
    ASSERT_NE(m, nullptr);
    // Copied out now, because the model may not be read once it has been freed.
    const uint16_t handle = m->handle;
    EXPECT_EQ(cgs_model_release(m), 1u);  // queued for the release thread
    // The queue still holds the model, so its handle must keep working until then.
    EXPECT_EQ(gs_model_from_handle(handle), m);
    gs_frame_end();
    gs_deferred_release_flush();
    EXPECT_EQ(gs_model_from_handle(handle), nullptr);
    EXPECT_EQ(cgs_model_find(gs_make_name_key("model"), 0), nullptr);
    // The GPU objects must be gone as well, so the count is back to what it was before the model
    // was built.
    EXPECT_EQ(plat::gpu::control().live_objects(), live);
}

}  // namespace
