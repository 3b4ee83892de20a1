// Fade shutters: the fade distances from the record, the alpha of a view depth, the sorted geometries every
// shutter gets and what each pass draws at full, partial and no alpha.
#include <gtest/gtest.h>

#include "src/stage_parts/stage_parts_shutter.h"
#include "tests/src/stage_parts/gima_fixture.h"
#include "tests/src/stage_parts/pop_fixture.h"

namespace {

struct GimaShutterCase {
    std::vector<uint32_t> params;
    float nearEdge;
    float width;
    float depth;
    float alpha;
};

TEST(GimaShutter, FadeDistancesAndAlphaFollowTheRecord) {
    const GimaShutterCase cases[] = {
        {{30, 10}, 10.0f, 20.0f, -20.0f, 0.5f},
        {{30, 10}, 10.0f, 20.0f, -35.0f, 1.0f},
        {{30, 10}, 10.0f, 20.0f, -5.0f, 0.0f},
        {{10, 10}, 9.0f, 1.0f, -9.5f, 0.5f},  // no fade width: one unit
        {{}, 62.0f, 8.0f, -66.0f, 0.5f},       // no parameters: opaque from 70, gone within 62
        {{30}, 22.0f, 8.0f, -30.0f, 1.0f},     // far edge only: the default width
        {{5, 30}, 30.0f, -25.0f, -10.0f, 0.8f},  // near beyond far: the record fades the other way
    };
    for (const GimaShutterCase& c : cases) {
        parts_test::PartsWorld world;
        world.AddMesh(2, parts_test::PartsTestMesh::WithMaterials({0x01}));
        CFileStagePgl* layout = gima_test::PlaceOne(world, "FadeShutter", 2, {gima_test::PointAt(0, 0, 0)}, c.params);
        auto* part = gima_test::FirstPartOf<CStagePartsFadeShutter>(layout);
        ASSERT_NE(part, nullptr);
        CStagePartsFadeShutterModel& m = part->GetGeometry()->Models()[0];
        EXPECT_FLOAT_EQ(m.m_nearEdge, c.nearEdge) << c.params.size();
        EXPECT_FLOAT_EQ(m.m_fadeWidth, c.width) << c.params.size();
        EXPECT_FLOAT_EQ(m.m_alpha, 1.0f);
        EXPECT_FLOAT_EQ(m.AlphaAtDepth(c.depth), c.alpha) << c.depth;
    }
}

TEST(GimaShutter, TheClipSetUpFadesEachShutterByItsViewDepth) {
    pop_test::ViewVolume view;  // a box's view depth is the z of its centre
    parts_test::PartsWorld world;
    world.AddMesh(2, parts_test::PartsTestMesh::WithMaterials({0x01}));
    // Far 30, near 10: gone within 10, opaque from 30.
    CFileStagePgl* layout = gima_test::PlaceOne(
        world, "FadeShutter", 2,
        {gima_test::PointAt(0, 0, -20), gima_test::PointAt(0, 0, -35), gima_test::PointAt(0, 0, -5),
         gima_test::PointAt(0, 0, -14)},
        {30, 10});
    auto* part = gima_test::FirstPartOf<CStagePartsFadeShutter>(layout);
    ASSERT_NE(part, nullptr);
    const float want[] = {0.5f, 1.0f, 0.0f, 0.2f};
    for (uint32_t i = 0; i < 4; ++i) {
        CStagePartsFadeShutterModel& m = part->GetGeometry()->Models()[i];
        m.ClipSetup();
        EXPECT_EQ(m.m_visible, 1) << i;
        EXPECT_NEAR(m.m_alpha, want[i], 1e-5f) << i;
    }
    // A fading shutter is drawn only in the sorted pass, under its alpha.
    CStagePartsFadeShutterModel& fading = part->GetGeometry()->Models()[0];
    parts_test::PartsDrawRecorder draws;
    fading.DrawOpaque();
    EXPECT_EQ(draws.Text(), "");
    fading.DrawSort();
    EXPECT_NE(draws.Text().find("alpha:500"), std::string::npos) << draws.Text();
}

TEST(GimaShutter, AnOpaqueMeshStillGetsItsSortedGeometries) {
    parts_test::PartsWorld world;
    world.AddMesh(2, parts_test::PartsTestMesh::WithMaterials({0x01}));
    CFileStagePgl* layout = gima_test::PlaceOne(world, "FadeShutter", 2,
                                                {gima_test::PointAt(0, 0, 0), gima_test::PointAt(5, 0, 0)});
    auto* part = gima_test::FirstPartOf<CStagePartsFadeShutter>(layout);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part->GetName(), "CStagePartsFadeShutter");
    EXPECT_EQ(part->GetAttributeWord() & 0xEE, 0xEEu);
    // The model array, then one sorted geometry per model.
    EXPECT_EQ(part->Geometries().count(), 3u);
    EXPECT_NE(part->GetGeometry()->Models()[1].GetSortGeometry(), nullptr);
}

TEST(GimaShutter, EachPassDrawsByAlpha) {
    parts_test::PartsWorld world;
    world.AddMesh(2, parts_test::PartsTestMesh::WithMaterials({0x01, 0x22, 0x04, 0x100, 0x08}));
    CFileStagePgl* layout = gima_test::PlaceOne(world, "FadeShutter", 2, {gima_test::PointAt(0, 0, 0)});
    CStagePartsFadeShutterModel& m = gima_test::FirstPartOf<CStagePartsFadeShutter>(layout)->GetGeometry()->Models()[0];
    m.ClipSetup();
    struct Case {
        float alpha;
        const char* opaque;
        const char* sort;
    };
    const Case cases[] = {
        // Fully shown: opaque in its pass, only the translucent materials in the sorted pass.
        {1.0f, "world:0 blend:0 colorwrite:0 material:0 items:0",
         "world:0 blend:0 colorwrite:1 material:1 items:1 blend:1 colorwrite:3 material:2 items:2 "
         "blend:1 colorwrite:2 material:4 items:4"},
        // Fading: everything in the sorted pass, the opaque materials first, under the alpha.
        {0.25f, "",
         "world:0 alpha:250 blend:0 colorwrite:1 material:0 items:0 blend:0 colorwrite:1 material:1 items:1 "
         "blend:1 colorwrite:3 material:2 items:2 blend:1 colorwrite:2 material:4 items:4 alpha:1000"},
        {0.0f, "", ""},
    };
    for (const Case& c : cases) {
        m.m_alpha = c.alpha;
        parts_test::PartsDrawRecorder opaque;
        m.DrawOpaque();
        EXPECT_EQ(opaque.Text(), c.opaque) << c.alpha;
        opaque.Clear();
        m.DrawSort();
        EXPECT_EQ(opaque.Text(), c.sort) << c.alpha;
        opaque.Clear();
        // Glare ignores the fade; the luminance passes draw nothing.
        m.DrawGlare();
        EXPECT_EQ(opaque.Text(), "world:0 blend:0 colorwrite:0 material:3 items:3") << c.alpha;
        opaque.Clear();
        m.DrawLuminance();
        m.DrawSortLuminance();
        EXPECT_EQ(opaque.Text(), "");
    }
}

}  // namespace
