#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "src/minigame/31Shooting2/shooting2_ground.h"
#include "src/mission/mt_random.h"
#include "src/wanderer/random15.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {

using namespace MGShooting;

// A ground made with the generators pinned, so its terrain is the same every run.
class Shooting2GroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_Random15State;
        savedMt = g_pMtRandom;
        g_pMtRandom = &mt;
        Pin();
        ASSERT_TRUE(ground.Create());
    }
    void TearDown() override {
        g_Random15State = saved;
        g_pMtRandom = savedMt;
    }
    void Pin() {
        g_Random15State = 11;
        mt.Seed(5);
    }
    bool Query(float x, float y, float z, MGShooting2GroundHit* hit) {
        const float p[4] = {x, y, z, 1.0f};
        return ground.QueryHeight(hit, p);
    }

    zelk_test::ScopedGraphics graphics;
    MGShooting2Ground ground;
    uint32_t saved = 0;
    CMtRandom mt;
    CMtRandom* savedMt = nullptr;
};

TEST(Shooting2GroundMesh, GridIsOneStripOf6494IndicesOver57By57Vertices) {
    std::vector<uint16_t> indices(MGShooting2Ground::kGridIndices + 16, 0xEEEE);
    EXPECT_EQ(MGShooting2Ground::BuildGridIndices(indices.data()), 6494);
    EXPECT_EQ(indices[6494], 0xEEEE);
    const uint16_t head[6] = {0, 57, 1, 58, 2, 59};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(indices[i], head[i]);
    // Rows join through two repeated indices: the last of one row, the first of the next.
    EXPECT_EQ(indices[114], 113);
    EXPECT_EQ(indices[115], 57);
    EXPECT_EQ(indices[116], 57);
    for (int32_t i = 0; i < 6494; ++i) EXPECT_LT(indices[i], 57 * 57);
    std::vector<float> v(57 * 57 * 3);
    MGShooting2Ground::BuildGridVertices(v.data());
    EXPECT_FLOAT_EQ(v[3 * (57 * 57 - 1) + 0], 1.0f);
    EXPECT_FLOAT_EQ(v[3 * (57 * 57 - 1) + 2], 1.0f);
    EXPECT_FLOAT_EQ(v[3 * 28 + 0], 0.5f);
}

TEST_F(Shooting2GroundTest, HeightsStayInTheTerrainRangeAndTheHitIsUnderThePoint) {
    ground.m_waterLevel = -100.0f;
    for (float x = 0.5f; x < 256.0f; x += 13.7f)
        for (float z = 0.25f; z < 256.0f; z += 17.3f) {
            MGShooting2GroundHit hit;
            ASSERT_TRUE(Query(x, 50.0f, z, &hit)) << x << "," << z;
            EXPECT_NEAR(hit.point[0], x, 1e-4f);
            EXPECT_NEAR(hit.point[2], z, 1e-4f);
            EXPECT_GE(hit.point[1], -7.1f);
            EXPECT_LE(hit.point[1], 9.1f);
            EXPECT_GT(hit.normal[1], 0.0f);  // the triangles face up
            // Measured from the start moved 0.01 down along the face normal, to the hit moved 0.01 back up.
            EXPECT_NEAR(std::sqrt(hit.distanceSq), 50.0f - hit.point[1] - 0.01f, 2e-3f);
        }
}

TEST_F(Shooting2GroundTest, PointsAtThePeriodWrapAndBordersBelongToTheCellTheyTruncateTo) {
    ground.m_waterLevel = -100.0f;
    const struct {
        float x, z;
    } cases[] = {{0.0f, 0.0f}, {16.0f, 40.0f}, {100.0f, 32.0f}, {255.5f, 8.0f}};
    for (const auto& c : cases) {
        MGShooting2GroundHit a, b, m;
        ASSERT_TRUE(Query(c.x, 30.0f, c.z, &a));
        ASSERT_TRUE(Query(c.x + 256.0f, 30.0f, c.z - 512.0f, &b));
        EXPECT_NEAR(b.point[1], a.point[1], 1e-3f) << c.x;
        EXPECT_NEAR(b.point[0], c.x + 256.0f, 1e-3f);
        EXPECT_NEAR(b.point[2], c.z - 512.0f, 1e-3f);
        ASSERT_TRUE(Query(c.x - 256.0f, 30.0f, c.z, &m));
        EXPECT_NEAR(m.point[1], a.point[1], 1e-3f);
    }
    // On the border x = 16 the query uses cell 1: the same triangle as just inside it.
    MGShooting2GroundHit border, inside;
    ASSERT_TRUE(Query(16.0f, 30.0f, 3.0f, &border));
    ASSERT_TRUE(Query(16.001f, 30.0f, 3.0f, &inside));
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(border.normal[i], inside.normal[i]);
    // 256 itself is 0 again.
    MGShooting2GroundHit zero, period;
    ASSERT_TRUE(Query(0.0f, 30.0f, 0.0f, &zero));
    ASSERT_TRUE(Query(256.0f, 30.0f, 256.0f, &period));
    EXPECT_NEAR(period.point[1], zero.point[1], 1e-4f);
}

TEST_F(Shooting2GroundTest, WaterAboveTheTerrainAnswersTheWaterLevelWithAnUpwardNormal) {
    ground.m_waterLevel = 20.0f;
    MGShooting2GroundHit hit;
    ASSERT_TRUE(Query(37.0f, 60.0f, 91.0f, &hit));
    EXPECT_FLOAT_EQ(hit.point[1], 20.0f);
    EXPECT_EQ(hit.normal[0], 0.0f);
    EXPECT_EQ(hit.normal[1], 1.0f);
    EXPECT_EQ(hit.normal[2], 0.0f);
}

TEST_F(Shooting2GroundTest, MissesBadPointsAndOnesBelowOrFarAboveTheTerrain) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float x, y, z;
    } cases[] = {{nan, 10, 10}, {10, inf, 10}, {10, 10, -inf}, {20, -100, 20}, {20, 2000, 20}};
    for (const auto& c : cases) {
        MGShooting2GroundHit hit;
        hit.distanceSq = 0.0f;
        EXPECT_FALSE(Query(c.x, c.y, c.z, &hit)) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(hit.distanceSq, FLT_MAX);
    }
    // Huge but finite coordinates wrap into the field rather than index outside it.
    MGShooting2GroundHit hit;
    EXPECT_TRUE(Query(3.0e7f, 50.0f, -3.0e7f, &hit));
}

TEST_F(Shooting2GroundTest, TheOriginScrollsTheTerrainAndTheWaterEasesTowardItsTarget) {
    MGShooting2GroundHit before, after;
    ground.m_waterLevel = -100.0f;
    ground.m_waterTarget = -100.0f;
    ASSERT_TRUE(Query(40.0f, 30.0f, 40.0f, &before));
    const float v[4] = {1.5f, 0.0f, -2.0f, 0.0f};
    ground.Scroll(v, 2.0f);
    EXPECT_FLOAT_EQ(ground.m_origin[0], 3.0f);
    EXPECT_FLOAT_EQ(ground.m_origin[2], -4.0f);
    ASSERT_TRUE(Query(43.0f, 30.0f, 36.0f, &after));
    EXPECT_NEAR(after.point[1], before.point[1], 1e-4f);

    ground.SetWaterTarget(0.0f);
    EXPECT_FLOAT_EQ(ground.m_waterTarget, 2.5f);
    ground.SetWaterTarget(0.5f);
    EXPECT_NEAR(ground.m_waterTarget, -0.5f, 1e-4f);
    ground.m_waterTarget = 1.0f;
    ground.m_waterLevel = 2.0f;
    ground.Scroll(nullptr, 1.0f);
    EXPECT_EQ(ground.m_waterLevel, (2.0f - 1.0f) * 0.98f + 1.0f);  // exactly 0.98 for one frame
    ground.m_waterLevel = 2.0f;
    ground.Scroll(nullptr, 2.0f);
    EXPECT_NEAR(ground.m_waterLevel, 0.9604f + 1.0f, 1e-4f);
}

TEST_F(Shooting2GroundTest, TheSameSeedBuildsTheSameTerrainAndBoundsSpanIt) {
    MGShooting2GroundHit a;
    ground.m_waterLevel = -100.0f;
    ASSERT_TRUE(Query(77.0f, 30.0f, 5.0f, &a));
    float lo[4], hi[4];
    ground.GetBounds(lo, hi);
    EXPECT_NEAR(lo[0], -0.01f, 0.02f);
    EXPECT_NEAR(hi[0], 16.01f, 0.02f);
    EXPECT_LE(lo[1], a.point[1]);
    EXPECT_GE(hi[1], a.point[1]);
    Pin();
    MGShooting2Ground again;
    ASSERT_TRUE(again.Create());
    again.m_waterLevel = -100.0f;
    MGShooting2GroundHit b;
    const float p[4] = {77.0f, 30.0f, 5.0f, 1.0f};
    ASSERT_TRUE(again.QueryHeight(&b, p));
    EXPECT_EQ(a.point[1], b.point[1]);
    MGShooting2Ground none;
    EXPECT_FALSE(none.QueryHeight(&b, p));
    none.GetBounds(lo, hi);
    EXPECT_EQ(lo[1], 0.0f);
    EXPECT_EQ(hi[1], 0.0f);
}

int32_t CountGroundPackets(const zelk_test::recording_context& rec, uint32_t kind) {
    int32_t n = 0;
    for (const vqd::cpacket* p : rec.packets()) n += vqd::gs_packet_kind_of(p) == kind;
    return n;
}

TEST_F(Shooting2GroundTest, DirtyCellsAreRedrawnOnceAndTheSurfaceIsOneStripDrawAfterThePattern) {
    {
        zelk_test::recording_context recording;
        ground.Draw();
        EXPECT_TRUE(recording.packets().empty()) << "nothing before the cell pattern is drawn";
    }
    ground.m_patternDrawn = 1;  // the pattern's own drawing is the pattern tests' business
    {
        zelk_test::recording_context recording;
        ground.Update();
        // One quad per dirty cell into the plane texture, one over their union for the filter pass.
        EXPECT_EQ(recording.draws().size(), 257u);
        EXPECT_EQ(ground.Field()->dirty, 0);
        EXPECT_EQ(ground.Field()->dirtyCount, 256);
    }
    {
        zelk_test::recording_context recording;
        ground.Update();
        EXPECT_TRUE(recording.draws().empty()) << "nothing is dirty any more";
    }
    {
        zelk_test::recording_context recording;
        vqd::render_context* ctx = recording.context();
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c) ctx->transform.view.m[r][c] = r == c ? 1.0f : 0.0f;
        ctx->transform.view.m[3][1] = -20.0f;  // 20 above the ground, looking along -z
        ctx->transform.projection.m[0][0] = ctx->transform.projection.m[1][1] = 1.0f;
        ground.Draw();
        EXPECT_EQ(CountGroundPackets(recording, vqd::kPacketDrawIndexedVb), 1);
        for (float w : ground.m_windowStart) {
            EXPECT_GE(w, 0.0f);
            EXPECT_LT(w, 256.0f);
            EXPECT_EQ(std::fmod(w, 4.0f), 0.0f);
        }
    }
}

TEST(Shooting2GroundWindow, CentresUnderACameraLookingStraightDownAndAheadOtherwise) {
    // Camera to world: axes R0, R1, R2 (the camera looks along -R2) and the position.
    const float down[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 30, 50, -20, 1};
    float c[4];
    MGShooting2Ground::WindowCentre(down, 1.0f, 1.0f, c);
    EXPECT_FLOAT_EQ(c[0], 30.0f);
    EXPECT_FLOAT_EQ(c[2], -20.0f);
    // Tilted 45 degrees down, looking along -z: the window lies ahead of the camera.
    const float s = 0.70710677f;
    const float tilted[16] = {1, 0, 0, 0, 0, s, -s, 0, 0, s, s, 0, 0, 10, 0, 1};
    MGShooting2Ground::WindowCentre(tilted, 1.0f, 1.0f, c);
    EXPECT_TRUE(std::isfinite(c[0]) && std::isfinite(c[2]));
    EXPECT_NEAR(c[0], 0.0f, 1e-4f);
    EXPECT_LT(c[2], -10.0f);
}

}  // namespace

namespace {

TEST(Shooting2GroundCreate, WithoutTheGraphicsDeviceNothingIsMadeAndQueriesMiss) {
    MGShooting::MGShooting2Ground ground;
    EXPECT_FALSE(ground.Create());
    EXPECT_FALSE(ground.Exists());
    EXPECT_EQ(ground.m_planeTexture, -1);
    EXPECT_EQ(ground.m_gridVertices, nullptr);
    MGShooting::MGShooting2GroundHit hit;
    const float p[4] = {1.0f, 50.0f, 1.0f, 1.0f};
    EXPECT_FALSE(ground.QueryHeight(&hit, p));
}

}  // namespace
