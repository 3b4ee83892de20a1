// The photo monitor: the state chosen by the three story flags, the seven-frame zoom into photo 3 (counted
// in f32), hiding with no flag, the named flag groups in their code-page-932 spelling, and the screen quad.
#include <gtest/gtest.h>

#include <cstring>

#include "src/mission/scenario_state.h"
#include "src/stage_parts/stage_parts_monitor.h"
#include "tests/src/stage_parts/gima_fixture.h"

namespace {

// Drives the photo monitor through its story flags and checks state, texture, visibility and
// draws. The fixture enters three named flag groups in the scenario table before it places the
// part, because the geometry looks the names up when it is made and keeps only group and bit.
// Tests then switch flags with Photo and call Update, which turns them into a state, a texture
// index and a texture rectangle for the draws. Table and flags are static, so the destructor
// clears the flags and puts the old entries back.
class StreetMonitor : public ::testing::Test {
protected:
    StreetMonitor() {
        // Three named groups: group 40, bits 1-3.
        for (int32_t i = 0; i < 3; ++i) {
            CScenarioState::NamedGroup& g = CScenarioState::s_groupNames[kSlot + i];
            saved[i] = g;
            // Clearing the whole buffer first leaves no tail of a longer earlier name behind the
            // copied one.
            std::memset(g.name, 0, sizeof g.name);
            std::strcpy(g.name, kMonitorFlagNames[i]);
            g.group = 40;
            g.bit = i + 1;
        }
        world.AddMesh(3, parts_test::PartsTestMesh::WithMaterials({0x01, 0x22}));
        part = gima_test::FirstPartOf<CStagePartsMonitor>(gima_test::PlaceOne(world, "Monitor", 3, {}));
        // Stays null when no part or no geometry was made, which is why the tests assert it before
        // use.
        monitor = part != nullptr ? part->GetGeometry() : nullptr;
    }
    ~StreetMonitor() override {
        for (int32_t i = 0; i < 3; ++i) {
            CScenarioState::SetFlag(40, i + 1, false);
            CScenarioState::s_groupNames[kSlot + i] = saved[i];
        }
    }
    // Photos count from 1, like the bits; the monitor's arrays and texture index count from 0.
    static void Photo(int32_t n, bool on) { CScenarioState::SetFlag(40, n, on); }
    static constexpr int32_t kSlot = 29;
    CScenarioState::NamedGroup saved[3];
    parts_test::PartsWorld world;
    CStagePartsMonitor* part = nullptr;
    CStagePartsMonitorGeometry* monitor = nullptr;
};

TEST_F(StreetMonitor, FindsItsFlagGroupsByTheirJapaneseNames) {
    ASSERT_NE(monitor, nullptr);
    // 6 + 5 * 2 + 1 = 17 bytes. In UTF-8 the length would differ, and 0x8E could not begin a
    // character, so the two checks catch a source file saved in the wrong encoding.
    EXPECT_EQ(std::strlen(kMonitorFlagNames[0]), 17u);  // 6 ASCII bytes, 5 double-byte characters, 1 digit
    EXPECT_EQ(static_cast<uint8_t>(kMonitorFlagNames[0][6]), 0x8Eu);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(monitor->m_flagGroups[i], 40);
        EXPECT_EQ(monitor->m_flagBits[i], i + 1);
    }
    EXPECT_EQ(monitor->m_state, kMonitorPhoto1);  // until the first update
}

TEST_F(StreetMonitor, PhotoTexturesThatAreNotLoadedAreKeptAsHandleZero) {
    ASSERT_NE(monitor, nullptr);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(monitor->m_textures[i], 0) << i;  // never the lookup's -1
}

TEST_F(StreetMonitor, StateFollowsTheHighestFlag) {
    ASSERT_NE(monitor, nullptr);
    struct Case {
        bool p1, p2;
        int32_t state, texture;
    };
    // Photo 3 stays off throughout. When both other flags are set, photo 2 wins.
    constexpr Case kCases[] = {{false, false, kMonitorBlank, kMonitorNoTexture},
                               {true, false, kMonitorPhoto1, 0},
                               {false, true, kMonitorPhoto2, 1},
                               {true, true, kMonitorPhoto2, 1}};
    for (const Case& c : kCases) {
        Photo(1, c.p1);
        Photo(2, c.p2);
        monitor->Update();
        EXPECT_EQ(monitor->m_state, c.state) << c.p1 << c.p2;
        EXPECT_EQ(monitor->m_textureIndex, c.texture) << c.p1 << c.p2;
        EXPECT_EQ(monitor->IsVisible(0), c.state != kMonitorBlank ? 1 : 0);
    }
}

TEST_F(StreetMonitor, PhotoThreeZoomsSixFramesThenStays) {
    ASSERT_NE(monitor, nullptr);
    Photo(3, true);
    // During the zoom the picture is still photo 2, index 1, seen through a shrinking texture
    // rectangle; photo 3's own texture comes only when the zoom ends.
    for (int frame = 1; frame <= 6; ++frame) {
        monitor->Update();
        EXPECT_EQ(monitor->m_state, kMonitorZooming) << frame;
        EXPECT_EQ(monitor->m_textureIndex, 1) << frame;
    }
    EXPECT_GT(monitor->m_uMin, 0.4f);
    monitor->Update();  // the seventh step ends the zoom (v-min reaches 0.475 in f32)
    EXPECT_EQ(monitor->m_state, kMonitorPhoto3);
    EXPECT_EQ(monitor->m_textureIndex, 2);
    // The rectangle must open to the full 0 to 1 again, or photo 3 would show only the corner the
    // zoom ended on.
    EXPECT_EQ(monitor->m_uMin, 0.0f);
    EXPECT_EQ(monitor->m_vMax, 1.0f);
    for (int i = 0; i < 5; ++i) monitor->Update();
    EXPECT_EQ(monitor->m_state, kMonitorPhoto3);
    // Clearing photo 3 falls back to the lower flags, and nothing hides all.
    Photo(3, false);
    Photo(1, true);
    monitor->Update();
    EXPECT_EQ(monitor->m_state, kMonitorPhoto1);
    Photo(1, false);
    monitor->Update();
    parts_test::PartsDrawRecorder rec;
    // With no flag set all three passes must stay empty, so the monitor's mesh disappears along
    // with the screen.
    monitor->DrawOpaque();
    monitor->DrawSort();
    monitor->DrawSortLuminance();
    EXPECT_TRUE(rec.Events().empty());
}

TEST_F(StreetMonitor, ScreenQuadCarriesTheTextureRectangle) {
    ASSERT_NE(monitor, nullptr);
    Photo(2, true);
    monitor->Update();
    // Set after Update, so that nothing but these values reaches BuildQuad. The two numbers differ
    // from the full rectangle and from each other, which shows a swapped u and v.
    monitor->m_uMin = 0.25f;
    monitor->m_vMax = 0.75f;
    MonitorVertex quad[4];
    monitor->BuildQuad(quad);
    EXPECT_FLOAT_EQ(quad[0].uv[0], 0.25f);
    EXPECT_FLOAT_EQ(quad[1].uv[1], 0.75f);
    EXPECT_FLOAT_EQ(quad[3].position[0], -5.17f);
    EXPECT_FLOAT_EQ(quad[2].position[2], -2.16f);
    parts_test::PartsDrawRecorder rec;
    monitor->DrawOpaque();
    EXPECT_NE(rec.Text().find("items:0"), std::string::npos);  // the mesh's opaque part
    EXPECT_NE(rec.Text().find("screen:1"), std::string::npos);
}

TEST(StreetMonitorAlone, NoMeshNoGeometry) {
    parts_test::PartsWorld world;
    // No mesh has id 77 in this world. The part itself is still made; only its geometry is left
    // out.
    auto* part = gima_test::FirstPartOf<CStagePartsMonitor>(gima_test::PlaceOne(world, "Monitor", 77, {}));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetGeometry(), nullptr);
}

}  // namespace
