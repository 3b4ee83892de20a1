#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "src/minigame/31Shooting2/shooting2_ground.h"

#include <cstring>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/material_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_shared_helpers.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/target_packets.h"
#include "src/effect/effect_sky_scatter.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/minigame/31Shooting2/shooting2_shadow_mngr.h"
#include "src/render_target/render_target.h"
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
    // Tilted 45 degrees down, looking along -z, 10 above the ground. The screen's downward half-diagonal
    // is the view ray (0, -sqrt 2, -1): in the world (0, -1 - s, 1 - s), meeting y = 0 at
    // z = 10 (1 - s) / (1 + s); the centre then lies 79.19596 ahead of that along the horizontal forward.
    const float s = 0.70710677f;
    const float tilted[16] = {1, 0, 0, 0, 0, s, -s, 0, 0, s, s, 0, 0, 10, 0, 1};
    MGShooting2Ground::WindowCentre(tilted, 1.0f, 1.0f, c);
    EXPECT_NEAR(c[0], 0.0f, 1e-5f);
    EXPECT_NEAR(c[1], 0.0f, 1e-6f);
    EXPECT_NEAR(c[2], 10.0f * (1.0f - s) / (1.0f + s) - 79.19596f, 1e-4f);
    // A narrower lens (larger scales) moves the ground point under the ray, not the offset ahead.
    MGShooting2Ground::WindowCentre(tilted, 2.0f, 2.0f, c);
    const float k = std::sqrt(0.5f) / s;  // view ray (0, -k s, -1)
    const float ry = -k * s * s - s, rz = k * s * s - s;
    EXPECT_NEAR(c[2], -10.0f / ry * rz - 79.19596f, 1e-4f);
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

namespace {

using namespace MGShooting;

// A caster with a fixed light-space box, so the ground's projector has a light to use.
class GroundLightBox final : public MGShooting2Shadow {
public:
    void GetBounds(float* min, float* max, const float* m) override {
        (void)m;
        const float lo[3] = {-20.0f, -10.0f, -40.0f}, hi[3] = {30.0f, 15.0f, -5.0f};
        std::memcpy(min, lo, sizeof lo);
        std::memcpy(max, hi, sizeof hi);
    }
    void Draw() override {}
};

TEST_F(Shooting2GroundTest, TheSurfaceDrawBindsItsTexturesStateAndConstantsForTheCamera) {
    RenderTargetCreate();
    MGShooting2Resource res;
    res.m_stripeTexture = MGShooting2Resource::MakeStripeTexture();
    MGShooting2Environment env;
    env.m_sky = new EffectSkyScatterMGShooting2;
    EffectSkyScatterParams sky;
    EffectSkyScatter::FillDefaultParams(&sky);
    const float sunDir[3] = {0.0f, 2.0f, 0.0f}, sunColour[3] = {0.5f, 0.25f, 1.0f}, ambient[3] = {0.1f, 0.2f, 0.3f};
    std::memcpy(sky.SunDirection, sunDir, sizeof sunDir);
    std::memcpy(sky.SunColour, sunColour, sizeof sunColour);
    std::memcpy(sky.AmbientColour, ambient, sizeof ambient);
    sky.SunIntensity = 2.0f;
    env.m_sky->SetParams(sky);
    MGShooting2ShadowMngr shadows;
    GroundLightBox box;
    shadows.Add(&box);

    float shading[19];
    for (int32_t i = 0; i < 19; ++i) shading[i] = float(i + 1);
    ground.SetShading(shading);
    const float drift[4] = {7.0f, 0.0f, -9.0f, 0.0f};
    ground.Scroll(drift, 1.0f);  // origin (7, 0, -9)
    ground.m_patternDrawn = 1;   // the pattern's own drawing is the pattern tests' business

    // Camera to world: tilted 45 degrees down, looking along -z from (3, 10, 5).
    const float s = 0.70710677f;
    const float R[3][3] = {{1, 0, 0}, {0, s, -s}, {0, s, s}}, P[3] = {3, 10, 5};
    const float cam[16] = {1, 0, 0, 0, 0, s, -s, 0, 0, s, s, 0, 3, 10, 5, 1};
    zelk_test::recording_context recording;
    vqd::render_context* ctx = recording.context();
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) ctx->transform.view.m[i][j] = R[j][i];
    for (int32_t j = 0; j < 3; ++j)
        ctx->transform.view.m[3][j] = -(P[0] * R[j][0] + P[1] * R[j][1] + P[2] * R[j][2]);
    ctx->transform.view.m[3][3] = 1.0f;
    ctx->transform.projection.m[0][0] = ctx->transform.projection.m[1][1] = 1.0f;
    shadows.FitFromView(&ctx->transform.view.m[0][0]);
    ASSERT_EQ(shadows.m_active, 1);
    // A state the draw must replace.
    vqd::gs_set_depth_mode(3);
    vqd::gs_set_blend_mode(2);
    ctx->draw_params[2] = 7;
    vqd::gs_context_set_culling(2);
    // No water map is made here: its slot must be emptied, not left with what it held.
    vqd::gs_set_texture_unit(4, res.m_stripeTexture);

    ground.Draw();

    // Window start: centre (3, 0, 5 + 10 (1 - s) / (1 + s) - 79.19596) less 112 and the origin, wrapped
    // into 0..256 and snapped down to 4 units: (140, 80).
    const float water = ground.m_waterLevel;
    float tex[16];
    shadows.GetTextureMatrix(tex, cam);
    const float a = 0.1f + 0.5f * 2.0f, b = 0.2f + 0.25f * 2.0f, c = 0.3f + 1.0f * 2.0f;  // ambient + sun
    const float want[17][4] = {
        {0.875f, 0.875f, 140.0f / 256.0f, 80.0f / 256.0f},
        {1, 0, 0, 3 - 7},  // view to ground space, transposed
        {0, s, s, 10},
        {0, -s, s, 5 + 9},
        {0, s, s, 0},  // the sun straight up, seen from the camera
        {(0.1f + a) / 2, (0.2f + b) / 2, (0.3f + c) / 2, 0},
        {a, b, c, 0},
        {tex[0], tex[4], tex[8], tex[12]},
        {tex[1], tex[5], tex[9], tex[13]},
        {1, 2, 3, 0},
        {16, 20, 6, 13},
        {0, s, s, 10},  // y = 0 in view space
        {7, 8, 9, 0},
        {10, 11, 12, 0},
        {0, s, s, 10 - water},  // y = water level in view space
        {56, 60, 16, 0},
        {17, 18, 19, 0},
    };
    for (int32_t r = 0; r < 17; ++r)
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(ctx->ps_registers[effect_draw::kEffectConstantRegister + r].v[k], want[r][k], 1e-4f)
                << "row " << r << " lane " << k;

    const vqd::gs_model_draw_record& rec = vqd::gs_thread_draw_record();
    EXPECT_FLOAT_EQ(rec.last_world[0], 224.0f);
    EXPECT_FLOAT_EQ(rec.last_world[10], 224.0f);
    EXPECT_FLOAT_EQ(rec.last_world[12], 140.0f + 7.0f);
    EXPECT_FLOAT_EQ(rec.last_world[14], 80.0f - 9.0f);

    const int32_t shadowTexture = CRenderTarget::GetTextureId(15);
    const int32_t slots[5] = {ground.m_filteredTexture, res.m_stripeTexture, ground.m_patternTexture, shadowTexture,
                              res.GetWaterMapId()};
    for (int32_t i = 0; i < 5; ++i) {
        if (i < 4) { EXPECT_NE(slots[i], -1) << i; }
        EXPECT_EQ(ctx->ps_textures[i], uint32_t(slots[i])) << "slot " << i;
    }
    int32_t borders = 0;
    for (const vqd::cpacket* p : recording.packets()) {
        if (vqd::gs_packet_kind_of(p) != vqd::kPacketSamplerBorderColor) continue;
        const auto* border = reinterpret_cast<const vqd::cpacket_cmd_tex_sampler_border_color*>(p);
        EXPECT_EQ(border->slot, 3u);
        EXPECT_EQ(border->color, 0x00FFFFFFu);
        ++borders;
    }
    EXPECT_EQ(borders, 1) << "the shadow target's border reads as unshadowed";
    EXPECT_EQ(vqd::gs_get_depth_mode(), 0u);
    EXPECT_EQ(ctx->blend_key & 0xF, 0u);
    EXPECT_EQ(ctx->draw_params[2], 0u);
    EXPECT_EQ(ctx->raster_extra[0], 0u);
    EXPECT_EQ(CountGroundPackets(recording, vqd::kPacketDrawIndexedVb), 1);
    RenderTargetDestroy();
}

TEST_F(Shooting2GroundTest, DestroyReleasesEveryTextureAndAGroundMadeAgainDrawsItsPatternAgain) {
    EXPECT_EQ(ground.Create(), &ground);  // made already: the same ground
    const int32_t textures[3] = {ground.m_planeTexture, ground.m_filteredTexture, ground.m_patternTexture};
    for (int32_t t : textures) EXPECT_TRUE(vqd::gs_texture_is_ready(t)) << t;
    {
        zelk_test::recording_context recording;
        ground.Update();
    }
    ASSERT_EQ(ground.m_patternDrawn, 1);
    ground.Destroy();
    EXPECT_FALSE(ground.Exists());
    EXPECT_EQ(ground.m_patternTexture, -1);
    EXPECT_EQ(ground.m_patternDrawn, 0);
    for (int32_t t : textures) EXPECT_FALSE(vqd::gs_texture_is_ready(t)) << t;
    Pin();
    ASSERT_EQ(ground.Create(), &ground);
    EXPECT_NE(ground.m_patternTexture, -1);
    {
        zelk_test::recording_context recording;
        ground.Update();
        EXPECT_FALSE(recording.draws().empty()) << "the new pattern texture is drawn";
    }
    EXPECT_EQ(ground.m_patternDrawn, 1);
}

}  // namespace

namespace {

using namespace MGShooting;

TEST_F(Shooting2GroundTest, GridPointsStandAtTheFractalHeightAndThePlanePassCarriesTheirPlanes) {
    // The noise table the ground was built from, made again from the same generator states.
    Pin();
    EffectNoiseField noise(8, 3);
    if (!noise.FillThresholdRamp()) noise.FillRandom();
    auto height = [&](float u, float v) { return 16.0f * MGShooting2Ground::FractalNoise(noise.values, u, v) - 7.0f; };
    ground.m_waterLevel = -100.0f;
    ground.m_patternDrawn = 1;  // straight to the plane pass
    zelk_test::recording_context recording;
    ground.Update();
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 257u);  // one quad per cell in cell order, then the filter quad
    const struct {
        int32_t c, r;
    } corners[] = {{0, 0}, {3, 5}, {8, 1}, {15, 15}, {11, 6}};
    for (const auto& k : corners) {
        const float u = float(k.c) / 16.0f, v = float(k.r) / 16.0f;
        const float h = height(u, v);
        // The difference across one cell each way, the far sample wrapping round.
        const float dx = height(u + 1.0f / 32.0f, v) - height(u + 31.0f / 32.0f, v);
        const float dz = height(u, v + 1.0f / 32.0f) - height(u, v + 31.0f / 32.0f);
        const float len = std::sqrt(256.0f * dx * dx + 65536.0f + 256.0f * dz * dz);
        const float n[3] = {-16.0f * dx / len, 256.0f / len, -16.0f * dz / len};
        MGShooting2GroundHit hit;
        ASSERT_TRUE(Query(16.0f * float(k.c), 30.0f, 16.0f * float(k.r), &hit)) << k.c << "," << k.r;
        // The hit stands 0.01 off the face along its normal, which lifts it a little over 0.01 here.
        EXPECT_NEAR(hit.point[1] - 0.01f, h, 0.005f) << k.c << "," << k.r;
        // The cell whose first corner this point is: its quad's first vertex carries the point's plane.
        const auto& quad = draws[size_t(k.r * 16 + k.c)];
        ASSERT_EQ(quad.count, 4u);
        float vertex[8];
        std::memcpy(vertex, quad.vertices.data(), sizeof vertex);
        EXPECT_EQ(vertex[0], float(4 * k.c));
        EXPECT_EQ(vertex[1], float(4 * k.r));
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(vertex[4 + i], n[i], 1e-5f) << k.c << "," << k.r << " " << i;
        const float offset = -(n[0] * 16.0f * float(k.c) + n[1] * h + n[2] * 16.0f * float(k.r));
        EXPECT_NEAR(vertex[7], offset, 1e-3f) << k.c << "," << k.r;
    }
}

TEST_F(Shooting2GroundTest, ThePatternFilterSamplesTheCellTargetWithItsTexelAndEightTexelSteps) {
    RenderTargetCreate();
    const int32_t cells = CRenderTarget::GetTextureId(20);
    ASSERT_NE(cells, -1);
    const float w = float(vqd::gs_get_texture_width(cells)), h = float(vqd::gs_get_texture_height(cells));
    ASSERT_GT(w, 0.0f);
    ASSERT_GT(h, 0.0f);
    {
        zelk_test::recording_context recording;
        ASSERT_TRUE(ground.DrawCellPattern());
        const vqd::render_context* ctx = recording.context();
        const float want[4] = {1.0f / w, 1.0f / h, 8.0f / w, 8.0f / h};
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(ctx->ps_registers[effect_draw::kEffectConstantRegister].v[k], want[k]) << k;
        // The target is cleared to the border colour before the cells go in.
        uint32_t clears = 0;
        for (const vqd::cpacket* p : recording.packets())
            if (vqd::gs_packet_kind_of(p) == vqd::kPacketClear) {
                ++clears;
                EXPECT_EQ(reinterpret_cast<const vqd::cpacket_cmd_clear*>(p)->colour, 0xFF202020u);
            }
        EXPECT_EQ(clears, 1u);
    }
    RenderTargetDestroy();
}

TEST_F(Shooting2GroundTest, APatternThatCannotBeDrawnHoldsBackThePlanesAndIsTriedOnTheNextUpdate) {
    // No pattern texture, and none to be had while the device is away.
    vqd::gs_release_texture(ground.m_patternTexture);
    ground.m_patternTexture = -1;
    vqd::gs_context* device = vqd::g_gs_context;
    {
        zelk_test::recording_context recording;
        vqd::g_gs_context = nullptr;
        ground.Update();
        vqd::g_gs_context = device;
        EXPECT_EQ(ground.m_patternDrawn, 0);
        EXPECT_TRUE(recording.draws().empty()) << "no plane pass before the pattern";
        EXPECT_EQ(ground.Field()->dirty, 1);
    }
    {
        zelk_test::recording_context recording;
        ground.Update();
        EXPECT_EQ(ground.m_patternDrawn, 1);
        EXPECT_NE(ground.m_patternTexture, -1);
        EXPECT_EQ(ground.Field()->dirty, 0);
        EXPECT_GT(recording.draws().size(), 257u) << "the cells, the filter quad, then the planes";
    }
}

}  // namespace
