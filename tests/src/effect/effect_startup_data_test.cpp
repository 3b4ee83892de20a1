/*
 * Pins the values that the effect start-up tables hand out: file names, sea boundary segments, sea
 * cube textures, water colours, tints, shading and bone keys. Most tests call a lookup function
 * and compare its answer with literal rows, including the inputs that must find nothing. The cube
 * search is tested twice, first with a recording callback that exposes the order of its lookups,
 * then through a real sea and real textures. That last test replaces the global action manager and
 * must put it back.
 */
#include "src/effect/effect_startup_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/gs/texture.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/effect_sea.h"
#include "src/fighter/name_key.h"
#include "tests/support/graphics_fixture.h"

namespace {
namespace effect_startup_data_test {

TEST(EffectStartupDataTest, EffectFileRowsNameTheirColumnsByTheirFormats) {
    struct Row {
        int32_t row, column;
        const char* name;
    };
    const Row rows[] = {{0, 7, "trc07"}, {16, 15, "blood_param15"}, {19, 3, "shockwave03"}, {13, 0, "lens_flare1_64"}};
    for (const Row& r : rows) {
        char buffer[256] = {};
        const char* name = GetEffectFileName(buffer, r.row, r.column);
        // Stops here on null, because building a std::string from a null pointer is undefined
        // behaviour.
        ASSERT_NE(name, nullptr) << r.row;
        EXPECT_EQ(std::string(name), r.name) << r.row;
    }
}

TEST(EffectStartupDataTest, SeaBoundarySetsHoldTheirSegmentsWithComputedLengths) {
    struct Row {
        int32_t stage, area;
        std::vector<float> lengths;  // empty: no set
    };
    // Area -1 is a key of its own, not a wildcard: stage 5 has a set under -1, yet asking for its
    // area 0 finds none.
    const Row rows[] = {
        {5, -1, {165.0757f, 166.5195f, 168.8255f, 171.0605f, 174.1637f, 185.9894f}},
        {34, 0, {218.9582f, 207.3682f, 207.3682f}},
        {34, 1, {218.9582f}},
        {34, 2, {}},
        {34, 10, {}},
        {74, 12, {}},
        {5, 0, {}},
    };
    for (const Row& r : rows) {
        const SeaBoundarySet* set = FindSeaBoundarySet(r.stage, r.area);
        if (r.lengths.empty()) {
            EXPECT_EQ(set, nullptr) << r.stage << "/" << r.area;
            continue;
        }
        ASSERT_NE(set, nullptr) << r.stage << "/" << r.area;
        EXPECT_EQ(set->appliedLevelKey, -1);
        // Must stop the test on a mismatch, since the loop below indexes r.lengths by set->count.
        ASSERT_EQ(set->count, int32_t(r.lengths.size()));
        for (int32_t i = 0; i < set->count; ++i) {
            EXPECT_NEAR(set->segments[i].start[3], r.lengths[size_t(i)], 1e-3f) << r.stage << "/" << r.area << " " << i;
            EXPECT_EQ(set->segments[i].start[1], 0.0f);
            EXPECT_EQ(set->segments[i].direction[1], 0.0f);
        }
    }
    // Set A ends on z = 400; its second direction keeps the stored 2.5499992.
    const SeaBoundarySet* a = FindSeaBoundarySet(5, -1);
    // The direction is not normalised: added to the start it gives the segment's end point.
    for (int32_t i = 0; i < a->count; ++i) EXPECT_FLOAT_EQ(a->segments[i].start[2] + a->segments[i].direction[2], 400.0f);
    // Compared exactly on purpose: 2.55f is only three float steps away, and EXPECT_FLOAT_EQ
    // accepts four.
    EXPECT_EQ(a->segments[1].direction[0], 2.5499992f);
}

// The finder is passed as a plain function pointer and cannot capture, so its log and its one
// findable name live in globals that each use must reset.
std::vector<std::string> g_looked;
const char* g_present = nullptr;
int32_t RecordingFinder(const void* key, uint32_t registry) {
    EXPECT_EQ(registry, 1u);
    // The key's text begins after two leading bytes and is read up to its terminator.
    const std::string name(static_cast<const char*>(key) + 2);
    g_looked.push_back(name);
    return g_present != nullptr && name == g_present ? 77 : -1;
}

TEST(EffectStartupDataTest, TheSeaCubeLookupTriesTheSlotsEntriesInTableOrder) {
    g_looked.clear();
    g_present = nullptr;
    EXPECT_EQ(FindSeaCubeTexture(2, &RecordingFinder), kSeaCubeFallbackTexture);
    // With nothing found the whole list is walked; a name that occurs twice is looked up twice.
    EXPECT_EQ(g_looked, (std::vector<std::string>{"sea_cube_e_always", "sea_cube_always", "sea_cube_d_always",
                                                  "sea_cube_e_always", "sea_cube_n_always"}));
    g_looked.clear();
    g_present = "sea_cube_always";
    EXPECT_EQ(FindSeaCubeTexture(0, &RecordingFinder), 77);
    // The search ends at the first hit, so no later entry is asked for.
    EXPECT_EQ(g_looked, (std::vector<std::string>{"sea_cube_n_always", "sea_cube_always"}));
}

// A sea made without a cube texture of its own takes the first cube of the start-up table found in the
// texture registry of the resident textures.
TEST(EffectStartupDataTest, ASeaWithoutItsOwnCubeFindsTheTablesCubeInRegistryOne) {
    zelk_test::ScopedGraphics graphics;
    CActionManager actions;
    CActionManager* previous = g_pActionManager;
    g_pActionManager = &actions;
    static const uint8_t texel[4] = {1, 2, 3, 4};
    auto make = [](const char* name, uint32_t registry) {
        // The registry number goes into the top four bits of this argument: registry 1 becomes
        // 0x10000000.
        return vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049, vqd::gs_make_name_key(name),
                                       registry << 28, texel, nullptr);
    };
    // Without a stage the slot is daytime: entry 0 ("sea_cube_d_always") is tried first, then the any-slot
    // entries. The daytime cube exists only outside registry 1; the any-slot cube is in it.
    const uint32_t elsewhere = make("sea_cube_d_always", 0);
    const uint32_t resident = make("sea_cube_always", 1);
    ASSERT_NE(elsewhere, 0u);
    ASSERT_NE(resident, 0u);
    {
        EffectSea sea;
        SeaCreateDesc desc;
        sea.Init(desc);  // what follows the cube (the sea's own target) may be missing here
        // The sea stores the texture's index, one less than its handle: handle 5 would be stored
        // as 4.
        EXPECT_EQ(sea.m_cubeTexture, int32_t(resident) - 1);
        sea.ReleaseResources();
    }
    vqd::cgs_texture_release(resident);
    vqd::cgs_texture_release(elsewhere);
    // Runs while the global still points at this manager; the previous one is restored afterwards.
    actions.DestroyAll();
    g_pActionManager = previous;
}

TEST(EffectStartupDataTest, WaterColoursAnswerOnlyWaterGroundAndTintRecordZeroStartsWhite) {
    for (int32_t kind = 0; kind < 40; ++kind) {
        const float (*colours)[4] = WaterSurfaceColours(kind);
        if (kind == 16 || kind == 27) {
            ASSERT_NE(colours, nullptr) << kind;
            EXPECT_FLOAT_EQ(colours[0][2], 0.6f);
            EXPECT_FLOAT_EQ(colours[1][0], 0.04f);
        } else {
            EXPECT_EQ(colours, nullptr) << kind;
        }
    }
    const MaterialTintRecord* tints = MaterialTintRecords();
    EXPECT_EQ(tints[0].active, 0);
    EXPECT_EQ(tints[0].tint[3], 1.0f);
    EXPECT_EQ(tints[0].vector[0], 1.0f);
    EXPECT_EQ(tints[11].tint[0], 0.0f);
    uint8_t kosi[32];
    MakeNameKey(kosi, "kosi_n");
    // Compares all 32 bytes, so whatever follows the text in the key must match too.
    EXPECT_EQ(std::memcmp(WaterSurfaceParticleBoneKeys()[4], kosi, sizeof kosi), 0);
    EXPECT_FLOAT_EQ(WaterSurfaceShading()[1][3][1], 0.8f);
}

}  // namespace effect_startup_data_test
}  // namespace
