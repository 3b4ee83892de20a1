/*
 * Checks the record that GetTextureDescription fills for a texture id: its size, mip count, format
 * and name. A helper builds a DXT5 image in memory and registers it under a path, so the tests can
 * compare the record's name with that path. Failure shows as a negative id from creation and a
 * nonzero result from the query.
 */
#include "engine/gs/texture_description.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "gs_fixture.h"

namespace {

using gs_test::bytes;
using gs_test::dds_header;
using gs_test::fourcc;
using TextureDescriptionTest = gs_test::Graphics;

int32_t load_named(const char* path, uint32_t width, uint32_t height) {
    bytes b = dds_header(width, height, 1, fourcc("DXT5"));
    // DXT5 stores 16 bytes per 4 x 4 block and partial blocks count as whole ones: 8 x 4 gives 2 *
    // 1 * 16 = 32 bytes.
    b.zeros(((width + 3) / 4) * ((height + 3) / 4) * 16);
    return vqd::gs_create_texture_from_memory(b.v.data(), b.v.size(), path, 0, 0);
}

TEST_F(TextureDescriptionTest, DescribesALoadedTextureByItsKeyName) {
    const int32_t id = load_named("data/2d/PT07_Caption.dds", 8, 4);
    ASSERT_GE(id, 0);
    vqd::TextureDescription d;
    ASSERT_EQ(vqd::GetTextureDescription(id, &d), 0);
    EXPECT_EQ(d.width, 8u);
    EXPECT_EQ(d.height, 4u);
    EXPECT_EQ(d.mipCount, 1u);
    vqd::cgs_texture_info info{};
    // The two interfaces number textures differently: the same texture is id here and id + 1
    // there, where 0 means none.
    ASSERT_EQ(vqd::cgs_texture_get_info(&info, uint32_t(id) + 1), 0);
    EXPECT_EQ(d.format, info.format);
    // The key's own form of the name: the base name without its extension, lower-cased.
    EXPECT_EQ(std::string(d.name), "pt07_caption");
    vqd::gs_release_texture(id);
}

TEST_F(TextureDescriptionTest, AFullThirtyByteNameIsTerminated) {
    const int32_t id = load_named("abcdefghijklmnopqrstuvwxyz0123456789.dds", 4, 4);
    ASSERT_GE(id, 0);
    vqd::TextureDescription d;
    ASSERT_EQ(vqd::GetTextureDescription(id, &d), 0);
    // The base name has 36 characters; the record keeps the first 30, the 26 letters and "0123".
    EXPECT_EQ(std::string(d.name), "abcdefghijklmnopqrstuvwxyz0123");
    vqd::gs_release_texture(id);
}

TEST_F(TextureDescriptionTest, AnUnnamedTextureHasAnEmptyName) {
    const int32_t id = vqd::gs_create_texture_2d(16, 8, vqd::kFormatB8G8R8A8, 1, nullptr, 0, 0, "ignored");
    ASSERT_GE(id, 0);
    vqd::TextureDescription d;
    ASSERT_EQ(vqd::GetTextureDescription(id, &d), 0);
    EXPECT_EQ(d.width, 16u);
    EXPECT_EQ(d.height, 8u);
    EXPECT_EQ(d.name[0], '\0');
    vqd::gs_release_texture(id);
}

TEST_F(TextureDescriptionTest, AnIdThatNamesNoTextureFailsAndClearsTheRecord) {
    const int32_t id = load_named("kept.dds", 4, 4);
    ASSERT_GE(id, 0);
    for (const int32_t bad : {-1, id + 200, 0x7FFFFFFF}) {
        vqd::TextureDescription d;
        // Filled beforehand, so that a query which fails without touching the record is noticed.
        d.width = 99;
        d.name[0] = 'x';
        EXPECT_NE(vqd::GetTextureDescription(bad, &d), 0) << bad;
        EXPECT_EQ(d.width, 0u) << bad;
        EXPECT_EQ(d.name[0], '\0') << bad;
    }
    EXPECT_NE(vqd::GetTextureDescription(id, nullptr), 0);
    vqd::gs_release_texture(id);
}

}  // namespace
