// The second gallery's environment: the drift turning 4 % a frame, the set-up hour, the cube-map faces,
// the ground queries without a ground, and the sky and clouds it creates with the moon the sky keeps.
#include "src/minigame/31Shooting2/shooting2_environment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/gs/gs_context.h"
#include "src/render_target/render_target.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"
#include "tests/support/graphics_fixture.h"

using namespace MGShooting;

namespace {

TEST(Shooting2Environment, DriftStartsAlongTheDirectionThenTurnsFourPercent) {
    MGShooting2Environment env;
    env.m_driftDir[0] = 0.0f, env.m_driftDir[1] = 1.0f, env.m_driftDir[2] = 0.0f;
    env.m_driftSpeed = 60.0f;
    env.Update(1.0f);
    EXPECT_FLOAT_EQ(env.m_driftVelocity[0], -0.1f) << "no horizontal part: along -x";
    env.m_driftVelocity[0] = 0.0f;
    env.m_driftDir[0] = 0.0f, env.m_driftDir[1] = 0.5f, env.m_driftDir[2] = 2.0f;
    env.m_driftSpeed = 30.0f;
    env.Update(1.0f);
    EXPECT_FLOAT_EQ(env.m_driftVelocity[2], 0.05f);
    env.m_driftDir[0] = 1.0f, env.m_driftDir[2] = 0.0f;
    env.Update(1.0f);
    const float speed = 0.05f + (0.5f - 0.05f) * 0.1f;
    const float l = std::sqrt(0.04f * 0.04f + 0.96f * 0.96f);
    EXPECT_NEAR(env.m_driftVelocity[0], 0.04f / l * speed, 1e-6f);
    EXPECT_NEAR(env.m_driftVelocity[2], 0.96f / l * speed, 1e-6f);
    env.SetUp();
    EXPECT_EQ(env.m_driftVelocity[0], 0.0f);
    EXPECT_EQ(env.m_driftSpeed, 0.0f);
    EXPECT_EQ(env.m_hour, 5.5f);
}

TEST(Shooting2Environment, EveryCubeFaceOnceInSixFramesAndFlatGroundWithoutAGround) {
    MGShooting2Environment env;
    int32_t seen[6] = {};
    for (int32_t i = 0; i < 6; ++i) {
        env.PrepareDraw();
        ASSERT_GE(env.m_faceIndex, 0);
        ASSERT_LE(env.m_faceIndex, 5);
        ++seen[env.m_faceIndex];
        const float* d = kShootingCubeFaces[env.m_faceIndex].direction;
        for (int32_t r = 0; r < 3; ++r) EXPECT_NEAR(env.m_faceView[4 * r + 2], -d[r], 1e-6f);
    }
    for (int32_t n : seen) EXPECT_EQ(n, 1);
    const float p[4] = {3.0f, 9.0f, -2.0f, 1.0f};
    float n[4], w = 5.0f;
    env.GetGroundPlane(p, n, &w);
    EXPECT_EQ(n[1], 1.0f);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(env.GetGroundHeight(p), 0.0f);
}

TEST(Shooting2Environment, SkyAndCloudsAreMadeOnceAndTheMoonGoesWithTheSky) {
    zelk_test::ScopedGraphics graphics;
    mg_camera_test::CameraWorld world;
    RenderTargetCreate();
    {
        MGShooting2Environment env;
        int32_t done = 0;
        for (int32_t i = 0; i < 3 && done == 0; ++i) done = env.CreateEffects();
        ASSERT_EQ(done, 1);
        EffectSkyScatterMGShooting2* sky = env.m_sky;
        ASSERT_NE(sky, nullptr);
        ASSERT_NE(env.m_clouds, nullptr);
        EXPECT_EQ(env.CreateEffects(), 1);
        EXPECT_EQ(env.m_sky, sky);
        EXPECT_EQ(sky->m_moon, nullptr);
        // With a moon the environment places it where the sun cycle puts its body each frame.
        sky->SetMoon(new MGShooting2Moon);
        env.m_hour = 20.0f;
        env.Update(1.0f);
        float want[4];
        env.m_sunCycle.SunDirection(want, 0.0f, 20.0f / 24.0f);
        for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(sky->m_moon->m_positionDirection[i], want[i]);
        EXPECT_EQ(sky->m_moon->m_positionDirection[3], 1.0f);
    }
    RenderTargetDestroy();
}

}  // namespace

namespace {

TEST(Shooting2Environment, AGroundThatCannotBeMadeYetIsTriedAgainUntilItExists) {
    zelk_test::ScopedGraphics graphics;
    mg_camera_test::CameraWorld world;
    RenderTargetCreate();
    {
        MGShooting2Environment env;
        ASSERT_FALSE(env.m_ground.Exists()) << "nothing is made before loading";
        int32_t done = 0;
        for (int32_t i = 0; i < 3 && done == 0; ++i) done = env.CreateEffects();
        ASSERT_EQ(done, 1);
        EXPECT_TRUE(env.m_ground.Exists()) << "ready means the ground is there too";
        EffectSkyScatterMGShooting2* sky = env.m_sky;
        EffectCloudMGShooting2* clouds = env.m_clouds;
        // The ground gone and no texture to be had: not ready, and sky and clouds are left as they were.
        env.m_ground.Destroy();
        vqd::gs_context* device = vqd::g_gs_context;
        vqd::g_gs_context = nullptr;
        EXPECT_EQ(env.CreateEffects(), 0);
        EXPECT_EQ(env.CreateEffects(), 0);
        vqd::g_gs_context = device;
        EXPECT_FALSE(env.m_ground.Exists());
        EXPECT_EQ(env.m_sky, sky);
        EXPECT_EQ(env.m_clouds, clouds);
        // Textures again: the next call makes the ground and reports ready.
        EXPECT_EQ(env.CreateEffects(), 1);
        EXPECT_TRUE(env.m_ground.Exists());
        EXPECT_EQ(env.m_sky, sky);
        env.m_ground.Destroy();  // its buffers go back while the device lives
    }
    RenderTargetDestroy();
}

}  // namespace
