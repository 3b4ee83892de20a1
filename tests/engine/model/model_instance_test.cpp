#include "engine/model/model_instance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/texture.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace vqd;
using zelk_test::gmd_build;
using zelk_test::gmd_spec;

class ModelInstance : public gs_test::Graphics {
protected:
    std::string folder() const { return dir_.path() + "/"; }
    cgs_model* create(const std::vector<uint8_t>& data, uint32_t flags = 0, const char* in = nullptr) {
        const std::string f = folder();
        return cgs_model_create(data.data(), data.size(), in != nullptr ? in : f.c_str(), flags);
    }
    zelk_test::TempDir dir_;
};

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
    EXPECT_EQ(std::memcmp(m->texture_keys[1].bytes + 2, "missing", 7), 0);
    EXPECT_NE(m->handle, 0);
    EXPECT_EQ(gs_model_from_handle(m->handle), m);
    EXPECT_EQ(m->extension[0], 0xA0);
    EXPECT_EQ(cgs_model_release(m), 0u);
}

TEST_F(ModelInstance, TexturesAreSharedByNameBetweenModels) {
    dir_.write("skin.tga", zelk_test::tga_2x2());
    gmd_spec a, b;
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
    const std::string too_long(400, 'x');
    m = create(gmd_build(spec), 0, too_long.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->texture_handles[0], kErrorTextureHandle);
    cgs_model_release(m);
}

TEST_F(ModelInstance, NoTexturesFlagPutsTheErrorTextureEverywhere) {
    dir_.write("wall.tga", zelk_test::tga_2x2());
    gmd_spec spec;
    spec.textures = {"wall", "wall", "other"};
    cgs_model* m = create(gmd_build(spec), kModelNoTextures);
    ASSERT_NE(m, nullptr);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(m->texture_handles[i], kErrorTextureHandle) << i;
    cgs_model_release(m);
}

TEST_F(ModelInstance, CheckedLoadUsesOnlyFilesTheFileTreeKnows) {
    dir_.write("wall.tga", zelk_test::tga_2x2());  // on disk, in no archive
    gmd_spec spec;
    spec.textures = {"wall"};
    cgs_model* m = create(gmd_build(spec), kModelCheckTextureFile);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->texture_handles[0], kErrorTextureHandle);
    cgs_model_release(m);
}

TEST_F(ModelInstance, TextureSlotsSetAdoptAndReset) {
    dir_.write("a.tga", zelk_test::tga_2x2());
    dir_.write("b.tga", zelk_test::tga_2x2());
    gmd_spec spec;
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
    m->reset_textures(-1);
    EXPECT_EQ(m->texture_handles[0], kErrorTextureHandle);
    EXPECT_EQ(m->texture_handles[1], 0u);  // 0 stays
    EXPECT_EQ(m->texture_handles[2], kErrorTextureHandle);
    EXPECT_EQ(m->texture_handles[3], kErrorTextureHandle);

    const uint32_t held = cgs_texture_find(gs_make_name_key("a"), 0);
    EXPECT_EQ(held, 0u);  // every reference to "a" is gone
    m->adopt_texture(2, cgs_texture_load(dir_.file("b.tga").c_str(), 0, 0));
    EXPECT_NE(m->texture_handles[2], kErrorTextureHandle);
    m->reset_textures(3);
    EXPECT_NE(m->texture_handles[2], kErrorTextureHandle);  // before the start slot
    cgs_model_release(m);
}

TEST_F(ModelInstance, SameDataGivesOneInstanceUntilTheLastRelease) {
    gmd_spec spec;
    const std::vector<uint8_t> data = gmd_build(spec);
    const std::string f = folder();
    cgs_model* a = cgs_model_find_or_create(data.data(), data.size(), f.c_str(), 0);
    cgs_model* b = cgs_model_find_or_create(data.data(), data.size(), f.c_str(), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->reference_count, 2);
    cgs_model* other_category = cgs_model_find_or_create(data.data(), data.size(), f.c_str(), 0x30000000);
    EXPECT_NE(other_category, a);
    const uint16_t handle = a->handle;
    EXPECT_EQ(cgs_model_release(a), 1u);
    EXPECT_EQ(cgs_model_release(b), 0u);
    EXPECT_EQ(cgs_model_find(gs_make_name_key("model"), 0), nullptr);
    EXPECT_EQ(gs_model_from_handle(handle), nullptr);
    cgs_model_release(other_category);
}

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

TEST_F(ModelInstance, ModelWithoutMeshesIsGeometryLess) {
    gmd_spec spec;
    spec.meshes = 0;
    cgs_model* m = create(gmd_build(spec), kModelPrepare | kModelRepack | (2u << 20));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flags & (kModelGeometryLess | kModelPrepare | kModelRepack), kModelGeometryLess);
    ASSERT_NE(m->extra_block(1), nullptr);
    EXPECT_EQ(m->extra_block(2), nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(m->extra_block(1))[127], 0);
    cgs_model_release(m);
}

TEST_F(ModelInstance, BadModelDataIsRefused) {
    gmd_spec spec;
    spec.textures = {"a", "b"};
    struct bad_case {
        const char* what;
        size_t at;
        uint32_t value;
    };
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
    unprepared[7] = 0;
    EXPECT_EQ(create(unprepared), nullptr);
    std::vector<uint8_t> short_data = gmd_build(spec);
    EXPECT_EQ(cgs_model_create(short_data.data(), 200, "", 0), nullptr);
    EXPECT_EQ(g_gs_context->tables[kGsTableModel].entries[0], 0u);  // no slot kept
}

}  // namespace
