// The start-up tables: the tile face keys and the camera and placement constants.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/fighter/name_key.h"
#include "src/minigame/17Mahjong/mj_constants.h"
#include "src/minigame/17Mahjong/mj_tile_keys.h"

using namespace mng_mahjong;

namespace {

MjNameKey KeyOf(const char* name) {
    MjNameKey k{};
    MakeNameKey(k.bytes, name);
    return k;
}

}  // namespace

TEST(MjTileKeys, EntriesNameTheFaceTexturesInTableOrder) {
    struct Case { int32_t entry; const char* name; };
    const Case cases[] = {
        {0, "o_mn_majan_pai_1M_d"},  {1, "o_mn_majan_pai_1M_n"},   {17, "o_mn_majan_pai_9M_n"},
        {18, "o_mn_majan_pai_1S_d"}, {36, "o_mn_majan_pai_1P_d"},  {54, "o_mn_majan_pai_ton_d"},
        {58, "o_mn_majan_pai_sya_d"}, {61, "o_mn_majan_pai_pe_n"}, {66, "o_mn_majan_pai_tyun_d"},
        {70, "o_mn_majan_pai_aka5M_d"}, {75, "o_mn_majan_pai_aka5P_n"},
    };
    for (const Case& c : cases) EXPECT_TRUE(g_MjFaceKeys[size_t(c.entry)] == KeyOf(c.name)) << c.entry;
    // No two faces other than the two white dragons share a key.
    for (int32_t a = 0; a < kMjFaceKeys; ++a)
        for (int32_t b = a + 1; b < kMjFaceKeys; ++b) {
            const bool whiteDragons = a / 2 == 31 && b / 2 == 34 && a % 2 == b % 2;
            EXPECT_EQ(g_MjFaceKeys[size_t(a)] == g_MjFaceKeys[size_t(b)], whiteDragons) << a << " " << b;
        }
}

TEST(MjTileKeys, TheSecondWhiteDragonAndLetterCaseResolveToTheSameTextures) {
    EXPECT_TRUE(g_MjFaceKeys[62] == g_MjFaceKeys[68]);
    EXPECT_TRUE(g_MjFaceKeys[63] == g_MjFaceKeys[69]);
    // Keys hold lower-cased bytes: a name in other letter case finds the same texture.
    EXPECT_TRUE(KeyOf("O_MN_MAJAN_PAI_1m_D") == g_MjFaceKeys[0]);
    EXPECT_TRUE(KeyOf("o_mn_majan_pai_AKA5p_N") == g_MjFaceKeys[75]);
    EXPECT_FALSE(KeyOf("o_mn_majan_pai_1M_d") == g_MjFaceKeys[1]);
    // The model's own placeholders are the west wind's names.
    EXPECT_TRUE(g_MjPlaceholderDiffuseKey == g_MjFaceKeys[58]);
    EXPECT_TRUE(g_MjPlaceholderNormalKey == g_MjFaceKeys[59]);
    char name[16];
    EXPECT_FALSE(MjFaceTextureName(5, false, name, sizeof(name))) << "a name that does not fit is refused";
    EXPECT_FALSE(MjFaceTextureName(38, false, name, sizeof(name)));
    EXPECT_EQ(MjFaceCode(-1), nullptr);
}

TEST(MjConstants, CameraViewsLookDownOnTheTable) {
    // View 0 drops 0.195 while moving 0.067 toward -z; view 1 looks straight down with -z at the top.
    EXPECT_NEAR(g_MjCameraEye[0].y - g_MjCameraLookAt[0].y, 0.195f, 1e-6f);
    EXPECT_NEAR(g_MjCameraEye[0].z - g_MjCameraLookAt[0].z, 0.067f, 1e-6f);
    EXPECT_FLOAT_EQ(g_MjCameraEye[1].y, 0.65f);
    EXPECT_FLOAT_EQ(g_MjCameraEye[1].x - g_MjCameraLookAt[1].x, 0.0f);
    EXPECT_FLOAT_EQ(g_MjCameraEye[1].z - g_MjCameraLookAt[1].z, 0.0f);
    EXPECT_FLOAT_EQ(g_MjCameraUp[1].z, -1.0f);
    EXPECT_FLOAT_EQ(g_MjCameraUp[0].y, 1.0f);
    for (const MjVector4* t : {g_MjCameraEye, g_MjCameraLookAt, g_MjCameraUp})
        for (int32_t v = 0; v < 2; ++v) EXPECT_EQ(t[v].w, 0.0f);
}

TEST(MjConstants, PlacementTemplates) {
    struct Case { const MjTileDrawRecord* t; float x, y, z; int32_t rx, rz; int32_t flags; };
    const Case cases[] = {
        {&g_MjHandTemplates[0], -12.0f, -15.99f, 5.0f, 16384, 32768, 1},
        {&g_MjHandTemplates[1], 20.1f, -13.0f, 0.0f, 16384, -16384, 1},
        {&g_MjHandTemplates[2], 12.0f, 15.9f, 0.0f, 16384, 0, 1},
        {&g_MjHandTemplates[3], -20.1f, 13.0f, 0.0f, 16384, 16384, 1},
        {&g_MjDiscardTemplates[0], -5.01f, -5.9f, 0.0f, 16384, 32768, 1},
        {&g_MjDiscardTemplates[1], 10.1f, -6.01f, 0.0f, 16384, -16384, 1},
        {&g_MjDiscardTemplates[2], 5.01f, 5.9f, 0.0f, 16384, 0, 1},
        {&g_MjDiscardTemplates[3], -10.1f, 6.01f, 0.0f, 16384, 16384, 1},
        {&g_MjDoraTemplate, -2.355f, -2.0f, 1.4f, -16384, 32768, 5},
    };
    for (const Case& c : cases) {
        const MjTileDrawRecord& t = *c.t;
        EXPECT_EQ(t.flags, c.flags);
        EXPECT_FLOAT_EQ(t.position[0], c.x);
        EXPECT_FLOAT_EQ(t.position[1], c.y);
        EXPECT_FLOAT_EQ(t.position[2], c.z);
        EXPECT_EQ(t.rotation[0], c.rx);
        EXPECT_EQ(t.rotation[1], 0);
        EXPECT_EQ(t.rotation[2], c.rz);
        for (float s : t.scale) EXPECT_FLOAT_EQ(s, 1.0f);
        EXPECT_FLOAT_EQ(t.colour[0], 1.0f);
        for (int32_t i = 1; i < 4; ++i) EXPECT_FLOAT_EQ(t.colour[i], 0.75f);
        EXPECT_FALSE(t.prepared);
        // Drawn straight from the template the tile is opaque and untinted: neither flag carries bit 8.
        MjTileDrawRecord copy = t;
        MjPrepareTileRecord(copy);
        EXPECT_TRUE(copy.untinted);
        EXPECT_FALSE(copy.translucent);
        EXPECT_TRUE(copy.prepared);
    }
    // The first dora stack lies one and a half steps toward -x.
    EXPECT_FLOAT_EQ(g_MjDoraTemplate.position[0], -1.5f * kMjTileStep);
    MjTileDrawRecord tinted = g_MjHandTemplates[0];
    tinted.flags = 2 | 8;
    MjPrepareTileRecord(tinted);
    EXPECT_TRUE(tinted.translucent);
    EXPECT_FALSE(tinted.untinted);
}
