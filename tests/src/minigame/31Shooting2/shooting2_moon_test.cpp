// The second gallery's moon: its screen rectangle ahead, off axis and unbounded, the turn of its axes, the
// draw constants, the one-time surface render that waits for the water map, and its texture's life.
#include "src/minigame/31Shooting2/shooting2_moon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/gs/render_context.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/render_target/render_target.h"
#include "src/stage/cloud_sea.h"
#include "src/stage/water_map.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/random15_pin.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

// The view looks down -z from the origin; the projection scales x by 2 and y by 4, w = -z.
void AheadCamera(zelk_test::recording_context& rec) {
    // Vectors multiply these matrices from the left, so row 3 holds the translation. With the
    // identity view a point goes to clip x = 2x, y = 4y, z = -z - 0.2 and w = -z, so a point one
    // unit ahead gets depth 0.8.
    vqd::render_context* ctx = rec.context();
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) {
            ctx->transform.view.m[r][c] = r == c ? 1.0f : 0.0f;
            ctx->transform.projection.m[r][c] = 0.0f;
        }
    ctx->transform.projection.m[0][0] = 2.0f;
    ctx->transform.projection.m[1][1] = 4.0f;
    ctx->transform.projection.m[2][2] = -1.0f;
    ctx->transform.projection.m[2][3] = -1.0f;
    ctx->transform.projection.m[3][2] = -0.2f;
}

// Normalises x, y, z before handing them over, so tests can write plain ratios such as 0.3, 0.1,
// -1. The vector must not be zero, since its length is the divisor. The fourth element stays 1.
void Aim(MGShooting2Moon& moon, float x, float y, float z) {
    const float l = std::sqrt(x * x + y * y + z * z);
    const float d[4] = {x / l, y / l, z / l, 1.0f};
    moon.SetPositionDirection(d);
}

TEST(Shooting2Moon, ScreenRectangleAheadOffAxisAndUnbounded) {
    zelk_test::recording_context rec;
    AheadCamera(rec);
    const struct {
        float size;
        float dir[3];
        int32_t visible;
        float rect[4];
    } cases[] = {
        {0.2f, {0.0f, 0.0f, -1.0f}, 1, {-0.20412f, -0.20412f, 0.20412f, 0.20412f}},
        {0.2f, {0.3f, 0.1f, -1.0f}, 1, {0.08940f, -0.11105f, 0.53821f, 0.32026f}},
        {0.2f, {1.0f, 0.0f, -0.2f}, 0, {}},  // far to the right: off the screen
        {1.5f, {0.0f, 0.0f, -1.0f}, 0, {}},  // the viewer inside the sphere
    };
    for (const auto& c : cases) {
        MGShooting2Moon moon;
        moon.m_size = c.size;
        Aim(moon, c.dir[0], c.dir[1], c.dir[2]);
        moon.UpdateScreenRect();
        EXPECT_EQ(moon.m_visible, c.visible) << c.dir[0] << " " << c.dir[2];
        // A hidden moon has no expected rectangle; its zeros would be divisors in the ratio below.
        if (c.visible == 0) continue;
        for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(moon.m_rect[i] / c.rect[i], 1.0f, 2e-4f) << i;
    }
    // A size at least the horizontal distance: the width is unbounded, the moon still shows through its
    // height.
    MGShooting2Moon wide;
    // The normalised direction has length 0.585 in the xz plane, less than the size 0.7, so no
    // horizontal tangent exists. In the yz plane it is 0.946, so the lower edge still does: about
    // 0.2, which the projection turns into 0.8, inside the screen's limit of 1.
    wide.m_size = 0.7f;
    Aim(wide, 0.2f, 0.5f, -0.3f);
    wide.UpdateScreenRect();
    EXPECT_EQ(wide.m_visible, 1);
    EXPECT_LE(wide.m_rect[0], -1e37f);
    EXPECT_GE(wide.m_rect[2], 1e37f);
    EXPECT_LT(wide.m_rect[1] * 4.0f, 1.0f);
}

TEST(Shooting2Moon, SpinTurnsTheFirstTwoAxesAboutTheThird) {
    MGShooting2Moon moon;
    // Spin turns the axes already stored, so they need a known starting frame; the identity lets
    // the results be read off directly.
    moon.m_axes[0][0] = 1.0f, moon.m_axes[1][1] = 1.0f, moon.m_axes[2][2] = 1.0f;
    moon.Spin(450.0f);  // 90 degrees
    EXPECT_NEAR(moon.m_axes[0][1], 1.0f, 1e-5f);
    EXPECT_NEAR(moon.m_axes[0][0], 0.0f, 1e-5f);
    EXPECT_NEAR(moon.m_axes[1][0], -1.0f, 1e-5f);
    // Compared exactly, unlike the other axes: the turn must leave the third one untouched, not
    // merely close.
    EXPECT_EQ(moon.m_axes[2][2], 1.0f);
}

TEST(Shooting2Moon, DrawConstantsAndQuadOnTheViewPlane) {
    zelk_test::recording_context rec;
    AheadCamera(rec);
    MGShooting2Moon moon;
    moon.m_size = 0.2f;
    moon.m_axes[0][0] = 1.0f, moon.m_axes[1][1] = 1.0f, moon.m_axes[2][2] = 1.0f;
    moon.m_lightDirection[1] = 1.0f;
    Aim(moon, 0.0f, 0.0f, -1.0f);
    moon.UpdateScreenRect();
    // Drops anything recorded so far, so that the draw count below belongs to Draw alone.
    rec.clear();
    moon.Draw(0.25f);
    const vqd::float4* k = rec.context()->vs_registers + effect_draw::kDrawConstantRegister;
    EXPECT_EQ(k[2].v[3], 1.0f);
    EXPECT_EQ(k[0].v[3], 0.0f);
    EXPECT_NEAR(k[3].v[2], -1.0f, 1e-6f);
    // For a unit direction and size 0.2 this is 1 - 0.04 = 0.96. It is positive exactly when the
    // viewer is outside the sphere.
    EXPECT_NEAR(k[3].v[3], 1.0f - 0.04f, 1e-6f) << "|m|^2 - size^2";
    EXPECT_EQ(k[4].v[1], 1.0f) << "light along the second axis";
    // The argument of Draw scales both colour constants: 3 * 0.25 = 0.75 here and 0.02 * 0.25 =
    // 0.005 in the next register.
    EXPECT_FLOAT_EQ(k[5].v[0], 3.0f * 0.25f) << "white light without a sun model";
    EXPECT_FLOAT_EQ(k[6].v[2], 0.02f * 0.25f);
    const auto draws = rec.draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].count, 4u);
    ASSERT_EQ(draws[0].stride, 12u);
    const float* v = reinterpret_cast<const float*>(draws[0].vertices.data());
    // A vertex is three floats, so v[0] is the first vertex's x, v[4] the second's y, and v[6] and
    // v[7] the third's x and y. Together they cover the left, bottom, right and top edges.
    EXPECT_FLOAT_EQ(v[0], moon.m_rect[0]);
    EXPECT_FLOAT_EQ(v[4], moon.m_rect[1]);
    EXPECT_FLOAT_EQ(v[6], moon.m_rect[2]);
    EXPECT_FLOAT_EQ(v[7], moon.m_rect[3]);
    EXPECT_EQ(v[2], -1.0f);
}

class RenderedWaterMap final : public WaterMapRender {
public:
    // Sets the texture and the rendered flag directly, which is enough for the moon to treat the
    // map as ready without a water pass being run.
    explicit RenderedWaterMap(int32_t texture) {
        m_mapTexture = texture;
        m_rendered = 1;
    }
};

TEST(Shooting2Moon, SurfaceWaitsForTheWaterMapThenRendersOnceWithItsThirteenConstants) {
    zelk_test::ScopedGraphics graphics;
    MGShooting2MoonDesc desc;
    desc.size = 0.2f;
    MGShooting2Moon* moon = MGShooting2Moon::Create(desc);
    ASSERT_NE(moon, nullptr);
    ASSERT_NE(moon->m_texture, -1);
    EXPECT_EQ(moon->m_size, 0.2f);
    EXPECT_EQ(moon->m_positionDirection[3], 1.0f);
    {
        MGShooting2Resource res;
        zelk_test::recording_context rec;
        moon->RenderSurfaceOnce();
        // The early call must leave the flag clear, or the later call with a map would do nothing.
        EXPECT_EQ(moon->m_surfaceReady, 0) << "no water map yet";
        EXPECT_TRUE(rec.draws().empty());
        res.m_waterMap = new RenderedWaterMap(7);
        // Read after the refused call, so the count below covers the successful render alone.
        const uint32_t seed = g_Random15State;
        moon->RenderSurfaceOnce();
        EXPECT_EQ(moon->m_surfaceReady, 1);
        const vqd::float4* k = rec.context()->ps_registers + effect_draw::kEffectConstantRegister;
        EXPECT_FLOAT_EQ(k[12].v[0], 3.0f);
        EXPECT_FLOAT_EQ(k[12].v[1], 5.0f);
        EXPECT_FLOAT_EQ(k[12].v[2], 0.2f);
        EXPECT_EQ(k[12].v[3], 0.0f);
        // Frame 1 looks along -x: its direction's x is the third element of both rows, negative.
        EXPECT_LT(k[0].v[2], -0.8f);
        uint32_t x = seed;
        // Replays the generator's step 18 times: six frames with three draws each. An extra or
        // missing draw would leave a different state.
        for (int32_t i = 0; i < 18; ++i) x = (x * 85u + 127u) & 0x7FFFu;
        EXPECT_EQ(g_Random15State, x) << "eighteen draws";
        const auto draws = rec.draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].count, 4u);
        EXPECT_EQ(draws[0].stride, 24u);
        moon->RenderSurfaceOnce();
        EXPECT_EQ(rec.draws().size(), 1u) << "only once";
    }
    moon->Release();
    EXPECT_EQ(moon->m_texture, -1);
    delete moon;
}

// Each surface frame from its three draws: the main axis and its sign, which component the second and
// the third draw offset, and which component of the up hint the first draw tilts (the other hint being 1).
struct MoonFrameCase {
    int32_t main;
    float sign;
    int32_t second, third;
    int32_t tilted, up;
};
// The first row gives direction (-1, (r3 - 0.5) / 2, (r2 - 0.5) / 2) and up hint (0, 1, r1 - 0.5).
// In each row the up component differs from the main axis, so hint and direction cannot become
// parallel.
constexpr MoonFrameCase kMoonFrames[6] = {
    {0, -1.0f, 2, 1, 2, 1}, {0, 1.0f, 2, 1, 2, 1}, {1, -1.0f, 2, 0, 0, 2},
    {1, 1.0f, 2, 0, 0, 2},  {2, -1.0f, 1, 0, 0, 1}, {2, 1.0f, 1, 0, 0, 1},
};

void MoonNorm(float* v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int32_t i = 0; i < 3; ++i) v[i] /= l;
}

TEST(Shooting2Moon, EachSurfaceFrameTakesItsThreeDrawsInTheirPlaces) {
    zelk_test::ScopedGraphics graphics;
    MGShooting2MoonDesc desc;
    desc.size = 0.2f;
    MGShooting2Moon* moon = MGShooting2Moon::Create(desc);
    ASSERT_NE(moon, nullptr);
    {
        MGShooting2Resource res;
        res.m_waterMap = new RenderedWaterMap(7);
        zelk_test::recording_context rec;
        zelk_test::Random15Pin pin(1234);
        uint32_t x = g_Random15State;
        // Steps a private copy of the state, so predicting values does not disturb the shared
        // generator. From 1234 the first step gives 105017 & 0x7FFF = 6713, or about 0.205.
        auto next = [&x] {
            x = (x * 85u + 127u) & 0x7FFFu;
            return float(x) / 32767.0f;
        };
        moon->RenderSurfaceOnce();
        ASSERT_EQ(moon->m_surfaceReady, 1);
        const vqd::float4* k = rec.context()->ps_registers + effect_draw::kEffectConstantRegister;
        for (int32_t f = 0; f < 6; ++f) {
            const MoonFrameCase& c = kMoonFrames[f];
            // Declarators in one declaration are initialised left to right, which fixes the draw
            // order. As arguments of a single call they would have no such guarantee.
            const float r1 = next(), r2 = next(), r3 = next();
            // The direction needs no initial value because main, second and third name all three
            // components in each row. The hint sets two, so its third must start at zero.
            float d[3], u[3] = {};
            d[c.main] = c.sign;
            d[c.second] = (r2 - 0.5f) / 2.0f;
            d[c.third] = (r3 - 0.5f) / 2.0f;
            MoonNorm(d);
            u[c.tilted] = r1 - 0.5f;
            u[c.up] = 1.0f;
            float a[3] = {u[1] * d[2] - u[2] * d[1], u[2] * d[0] - u[0] * d[2], u[0] * d[1] - u[1] * d[0]};
            MoonNorm(a);
            // Needs no normalising: d and a are perpendicular unit vectors, so their cross product
            // already has length 1.
            const float b[3] = {d[1] * a[2] - d[2] * a[1], d[2] * a[0] - d[0] * a[2], d[0] * a[1] - d[1] * a[0]};
            for (int32_t row = 0; row < 2; ++row) {
                // Each frame fills two registers, for the x and y components of a, b and d; the z
                // components are not sent. Frame 3's second row, for example, is k[5].
                const vqd::float4& got = k[2 * f + row];
                EXPECT_NEAR(got.v[0], a[row], 1e-5f) << "frame " << f + 1 << " row " << row;
                EXPECT_NEAR(got.v[1], b[row], 1e-5f) << "frame " << f + 1 << " row " << row;
                EXPECT_NEAR(got.v[2], d[row], 1e-5f) << "frame " << f + 1 << " row " << row;
                EXPECT_EQ(got.v[3], 0.0f);
            }
        }
    }
    moon->Release();
    delete moon;
}

}  // namespace

namespace {

TEST(Shooting2Moon, TheSkyDrawsItsMoonAfterTheSkyPassAndDropsItWithTheNextOne) {
    zelk_test::ScopedGraphics graphics;
    mg_camera_test::CameraWorld world;
    RenderTargetCreate();
    {
        MGShooting2Environment env;
        int32_t done = 0;
        // Creation may take several calls, so it is repeated until it reports a nonzero result,
        // with three tries as the limit.
        for (int32_t i = 0; i < 3 && done == 0; ++i) done = env.CreateEffects();
        ASSERT_EQ(done, 1);
        MGShooting2MoonDesc desc;
        desc.size = 0.2f;
        MGShooting2Moon* moon = MGShooting2Moon::Create(desc);
        ASSERT_NE(moon, nullptr);
        env.m_sky->SetMoon(moon);
        zelk_test::recording_context rec;
        AheadCamera(rec);
        Aim(*moon, 0.0f, 0.0f, -1.0f);
        env.m_sky->Draw();
        // The test does not call UpdateScreenRect itself, so a set flag shows that the sky's draw
        // updated the rectangle before drawing the quad.
        EXPECT_EQ(moon->m_visible, 1);
        const auto draws = rec.draws();
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws.back().stride, 12u) << "the moon's quad comes last";
        EXPECT_EQ(draws.back().count, 4u);
        EXPECT_FLOAT_EQ((rec.context()->vs_registers + effect_draw::kDrawConstantRegister)[6].v[0], 0.02f) << "full scale";
        // The quad above was drawn although the surface is still unrendered: drawing the moon does
        // not wait for the water map.
        EXPECT_EQ(moon->m_surfaceReady, 0) << "no water map yet";
        env.m_sky->SetMoon(nullptr);
        EXPECT_EQ(env.m_sky->m_moon, nullptr);
    }
    RenderTargetDestroy();
}

// The frame reaches the moon only through the cloud action's draw, which draws whichever sky is the current
// one: the gallery's sky must be that one, and with it its moon.
TEST(Shooting2Moon, TheCloudActionsDrawReachesTheGallerySkyAndItsMoon) {
    zelk_test::ScopedGraphics graphics;
    mg_camera_test::CameraWorld world;
    RenderTargetCreate();
    {
        MGShooting2Environment env;
        int32_t done = 0;
        for (int32_t i = 0; i < 3 && done == 0; ++i) done = env.CreateEffects();
        ASSERT_EQ(done, 1);
        // Checked before drawing, because the cloud action finds its sky through this instance and
        // not through the environment.
        ASSERT_EQ(EffectSkyScatter::Instance(), env.m_sky);
        ASSERT_NE(CActEffectCloud::Instance(), nullptr);
        MGShooting2MoonDesc desc;
        desc.size = 0.2f;
        MGShooting2Moon* moon = MGShooting2Moon::Create(desc);
        ASSERT_NE(moon, nullptr);
        env.m_sky->SetMoon(moon);
        zelk_test::recording_context rec;
        AheadCamera(rec);
        Aim(*moon, 0.0f, 0.0f, -1.0f);
        CActEffectCloud::Instance()->Draw();
        EXPECT_EQ(moon->m_visible, 1);
        int32_t quads = 0;
        // Counts by vertex size and count instead of position in the list, so other draws of the
        // action do not matter, while a moon drawn twice would fail.
        for (const auto& d : rec.draws()) quads += d.stride == 12u && d.count == 4u;
        EXPECT_EQ(quads, 1) << "the moon over the sky in the scene (no cube texture here, so no face pass)";
    }
    // Runs after the inner scope has closed, so the environment and the recording are destroyed
    // while the render targets still exist.
    RenderTargetDestroy();
}

}  // namespace
