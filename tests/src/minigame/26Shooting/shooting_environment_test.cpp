// The first gallery's environment: the drift's direction and speed, the time of day against the clock, the
// cube-map faces, and the sea, sky and clouds it creates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_resource.h"
#include "src/render_target/render_target.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/packet.h"
#include "src/effect/effect_sky_scatter.h"

using namespace MGShooting;

namespace {

TEST(ShootingEnvironment, ADriftDirectionWithNoHorizontalPartDriftsAlongMinusX) {
    MGShootingEnvironment env;
    env.m_driftDir[0] = 0.0f, env.m_driftDir[1] = 1.0f, env.m_driftDir[2] = 0.0f;
    env.m_driftSpeed = 60.0f;
    env.Update(1.0f);
    EXPECT_FLOAT_EQ(env.m_driftVelocity[0], -0.1f);
    EXPECT_EQ(env.m_driftVelocity[1], 0.0f);
    EXPECT_EQ(env.m_driftVelocity[2], 0.0f);
}

TEST(ShootingEnvironment, FromStandstillTheDriftPointsAlongTheDirectionThenTurnsTwoPercent) {
    MGShootingEnvironment env;
    env.m_driftDir[0] = 0.0f, env.m_driftDir[1] = 0.5f, env.m_driftDir[2] = 2.0f;
    env.m_driftSpeed = 30.0f;
    env.Update(1.0f);
    EXPECT_EQ(env.m_driftVelocity[0], 0.0f);
    EXPECT_FLOAT_EQ(env.m_driftVelocity[2], 0.05f);  // a tenth of the way to half a unit a frame
    env.m_driftDir[0] = 1.0f, env.m_driftDir[2] = 0.0f;
    env.Update(1.0f);
    const float speed = 0.05f + (0.5f - 0.05f) * 0.1f;
    const float l = std::sqrt(0.02f * 0.02f + 0.98f * 0.98f);
    EXPECT_NEAR(env.m_driftVelocity[0], 0.02f / l * speed, 1e-6f);
    EXPECT_NEAR(env.m_driftVelocity[2], 0.98f / l * speed, 1e-6f);
}

TEST(ShootingEnvironment, TheHourEasesFromSixAndAHalfToSevenPointOne) {
    const struct {
        float shown;
        float hour;
    } cases[] = {{9000.0f, 6.5f}, {0.0f, 7.1f}, {4500.0f, 6.8f}};
    for (const auto& c : cases) {
        MGShootingEnvironment env;
        env.m_timeOfDayRate = 1.0f / 9000.0f;
        for (int32_t i = 0; i < 400; ++i) env.UpdateTimeOfDay(c.shown);
        EXPECT_NEAR(env.m_hour, c.hour, 1e-4f) << c.shown;
    }
}

TEST(ShootingEnvironment, EveryCubeFaceIsDrawnOnceInSixFrames) {
    MGShootingEnvironment env;
    int32_t seen[6] = {};
    for (int32_t i = 0; i < 6; ++i) {
        env.PrepareDraw();
        ASSERT_GE(env.m_faceIndex, 0);
        ASSERT_LE(env.m_faceIndex, 5);
        ++seen[env.m_faceIndex];
        // The face view looks down its negative depth axis along the face's direction.
        const float* d = kShootingCubeFaces[env.m_faceIndex].direction;
        for (int32_t r = 0; r < 3; ++r) EXPECT_NEAR(env.m_faceView[4 * r + 2], -d[r], 1e-6f) << env.m_faceIndex;
    }
    for (int32_t n : seen) EXPECT_EQ(n, 1);
    EXPECT_EQ(env.m_faceIndex, 0);
}

TEST(ShootingEnvironment, EffectsAreCreatedOnceAndTheSeaTakesItsWords) {
    zelk_test::ScopedGraphics graphics;
    mg_camera_test::CameraWorld world;
    RenderTargetCreate();
    {
        MGShootingEnvironment env;
        int32_t done = 0;
        for (int32_t i = 0; i < 3 && done == 0; ++i) done = env.CreateEffects();
        ASSERT_EQ(done, 1) << (env.m_sea != nullptr) << (env.m_sky != nullptr) << (env.m_clouds != nullptr);
        ASSERT_NE(env.m_sea, nullptr);
        EXPECT_EQ(env.m_sea->m_luminance[3], 4.0f);
        EXPECT_EQ(env.m_sea->m_luminance[0], 0.0f);
        EXPECT_EQ(env.m_sea->m_current.W(35), 2.0f);
        EXPECT_EQ(env.m_sea->m_current.W(41), 1.5f);
        EXPECT_GE(env.m_sea->m_current.W(14), 0.03f);
        EXPECT_LE(env.m_sea->m_current.W(14), 0.07f);
        EffectSeaMGShooting* sea = env.m_sea;
        EXPECT_EQ(env.CreateEffects(), 1);
        EXPECT_EQ(env.m_sea, sea);
        EXPECT_EQ(env.m_cloudThresholdTarget, env.m_clouds->Params().ThresholdLow);
        // The sea's patterns and origin go with the drift.
        env.m_driftVelocity[0] = 0.25f, env.m_driftVelocity[2] = -0.5f;
        const float w11 = sea->m_current.W(11), w13 = sea->m_current.W(13), w21 = sea->m_current.W(21);
        sea->Update();
        EXPECT_FLOAT_EQ(sea->m_current.W(11), w11 + 0.25f);
        EXPECT_FLOAT_EQ(sea->m_current.W(13), w13 - 0.5f);
        EXPECT_FLOAT_EQ(sea->m_current.W(21), w21 - 0.5f);
        EXPECT_FLOAT_EQ(sea->m_worldOffset[0], -0.25f);
        // The clouds' lower threshold eases toward its target.
        env.m_cloudThresholdTarget = env.m_clouds->Params().ThresholdLow + 1.0f;
        const float low = env.m_clouds->Params().ThresholdLow;
        env.Update(1.0f);
        EXPECT_FLOAT_EQ(env.m_clouds->Params().ThresholdLow, low + 0.05f);
    }
    RenderTargetDestroy();
}

TEST(ShootingEnvironment, TheSkyDrawsIntoTheCubeMapAtAQuarterOfItsScatterColourOnly) {
    zelk_test::ScopedGraphics graphics;
    mg_camera_test::CameraWorld world;
    RenderTargetCreate();
    {
        MGShootingEnvironment env;
        MGShootingResource res;
        res.m_cubeTexture = vqd::gs_create_render_cube_texture(64, nullptr, 0x8110ED57u, 1);
        ASSERT_NE(res.m_cubeTexture, -1);
        int32_t done = 0;
        for (int32_t i = 0; i < 3 && done == 0; ++i) done = env.CreateEffects();
        ASSERT_EQ(done, 1);
        env.PrepareDraw();  // hands the sun to the sky and picks the face
        const EffectSkyScatterParams& p = env.m_sky->Params();
        const EffectSkyScatterParams before = p;
        ASSERT_GT(before.ScatterColour[0], 0.0f);
        ASSERT_GT(before.SunIntensity * before.SunColour[0], 0.0f);
        zelk_test::recording_context rec;
        // The sky's colour is scatter colour times sun light (registers 3 and 1 of the sky's draw block):
        // a quarter of the one and all of the other is a quarter of the sky.
        const vqd::float4* vs = &rec.context()->vs_registers[224];
        env.m_sky->DrawToCubeFace();
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(vs[3].v[i], before.ScatterColour[i] * 0.25f) << i;
            EXPECT_FLOAT_EQ(vs[1].v[i], before.SunIntensity * before.SunColour[i]) << i;
        }
        EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);  // every word is given back after the face
        env.m_sky->Draw();
        for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(vs[3].v[i], before.ScatterColour[i]) << i;  // the scene's draw
        EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
        vqd::gs_release_texture(res.m_cubeTexture);
        res.m_cubeTexture = -1;
    }
    RenderTargetDestroy();
}

// The clouds' preparation passes draw into targets of their own; the cube-map face and then the scene pass
// must go back to the target the scene had chosen, or the clouds would never reach the scene.
TEST(ShootingEnvironment, TheCloudsDrawTheFaceThenTheSceneIntoTheTargetChosenBeforeThem) {
    zelk_test::ScopedGraphics graphics;
    mg_camera_test::CameraWorld world;
    RenderTargetCreate();
    {
        MGShootingEnvironment env;
        MGShootingResource res;
        res.m_cubeTexture = vqd::gs_create_render_cube_texture(64, nullptr, 0x8110ED57u, 1);
        ASSERT_NE(res.m_cubeTexture, -1);
        int32_t done = 0;
        for (int32_t i = 0; i < 3 && done == 0; ++i) done = env.CreateEffects();
        ASSERT_EQ(done, 1);
        env.PrepareDraw();
        const EffectCloudParams& p = env.m_clouds->Params();
        const EffectCloudParams before = p;
        ASSERT_GT(before.SunIntensity * before.SunColour[0], 0.0f);
        zelk_test::recording_context rec;
        CRenderTarget::SelectMain();
        const uint32_t scene = uint32_t(CRenderTarget::GetTextureId(kRenderTargetMain));
        rec.clear();
        env.m_clouds->Draw();
        // What was recorded, reduced to "the bound target" and "a sphere draw" events.
        std::vector<std::string> events;
        for (const vqd::cpacket* packet : rec.packets()) {
            const uint32_t kind = uint32_t(packet->class_word & 0xFFFFFFFFu);
            if (kind == vqd::kPacketRtBindTex) {
                const uint32_t target = reinterpret_cast<const vqd::cpacket_cmd_rt_bind_tex*>(packet)->target;
                events.push_back(target == scene                           ? "scene"
                                 : target == uint32_t(res.m_cubeTexture) ? "face"
                                                                           : "work");
            } else if (kind == vqd::kPacketDrawIndexedVb) {
                events.push_back("draw");
            }
        }
        ASSERT_GE(events.size(), 4u);
        const std::vector<std::string> tail(events.end() - 4, events.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"face", "draw", "scene", "draw"})) << ::testing::PrintToString(events);
        // The scene pass draws at full colour and every word is given back after the face.
        const vqd::float4& sun = rec.context()->ps_registers[effect_draw::kEffectConstantRegister + 1];
        for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(sun.v[i], before.SunIntensity * before.SunColour[i]) << i;
        EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
        // The face alone: the layer goes into the cube texture with its colour and brightness words at a
        // quarter each, and gets them back afterwards.
        rec.clear();
        env.m_clouds->DrawToCubeFace();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(sun.v[i], before.SunIntensity * 0.25f * before.SunColour[i] * 0.25f) << i;
        bool faceDrawn = false, faceBound = false;
        for (const vqd::cpacket* packet : rec.packets()) {
            const uint32_t kind = uint32_t(packet->class_word & 0xFFFFFFFFu);
            if (kind == vqd::kPacketRtBindTex)
                faceBound = reinterpret_cast<const vqd::cpacket_cmd_rt_bind_tex*>(packet)->target ==
                            uint32_t(res.m_cubeTexture);
            else if (kind == vqd::kPacketDrawIndexedVb && faceBound)
                faceDrawn = true;
        }
        EXPECT_TRUE(faceDrawn);
        EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
        vqd::gs_release_texture(res.m_cubeTexture);
        res.m_cubeTexture = -1;
    }
    RenderTargetDestroy();
}

}  // namespace

#include "src/minigame/26Shooting/shooting_water_ring.h"
#include "src/stage/water_map.h"

namespace {

// A water map that has rendered its texture, so that the sea draws.
class ShootingReadyWaterMap : public WaterMapRender {
public:
    ShootingReadyWaterMap() {
        m_rendered = 1;
        m_mapTexture = 3;
    }
};

}  // namespace

// The gallery's sea, drawn by the engine's sea pass, adds the wakes and the water rings after its surface.
TEST(ShootingEnvironment, TheSeaPassDrawsTheWakesAndTheRings) {
    zelk_test::ScopedGraphics graphics;
    mg_camera_test::CameraWorld world;
    RenderTargetCreate();
    {
        MGShootingEnvironment env;
        int32_t done = 0;
        for (int32_t i = 0; i < 3 && done == 0; ++i) done = env.CreateEffects();
        ASSERT_EQ(done, 1);
        EffectSeaMGShooting* sea = env.m_sea;
        ASSERT_TRUE(sea->CreateGeometry());
        if (sea->m_waterMap != nullptr) sea->m_waterMap->Release();
        sea->m_waterMap = new ShootingReadyWaterMap;
        sea->m_state = kSeaStateReady;
        // A wake with nodes, and one ring on the water.
        ASSERT_EQ(env.m_tracks.AddCubeGen(nullptr), 1);
        MGShootingBGTrack::Gen* gen = env.m_tracks.FirstGen();
        const float still[4] = {};
        gen->m_sample[1] = 1.0f;
        env.m_tracks.Update(still);
        for (int32_t i = 0; i < 5; ++i) {
            gen->m_sample[2] += 2.0f;
            env.m_tracks.Update(still);
        }
        const uint32_t wakeVertices = 2u + 2u * uint32_t(gen->m_track->NodeCount());
        MGShootingWaterRingSpawn ring;
        ring.life = 10.0f;
        ring.radius = 2.0f;
        ring.centre = {1.0f, 0.0f, -5.0f, 1.0f};
        MGShootingWaterRing::Spawn(&env.m_rings, ring);
        // The eye 3 above the water looking level along -z.
        const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -3.0f, 0, 1}};
        const float projection[4][4] = {{1.5f, 0, 0, 0}, {0, 2.0f, 0, 0}, {0, 0, -1.0f, -1}, {0, 0, 0.2f, 0}};
        zelk_test::recording_context recording;
        vqd::gs_set_view_matrix(&view[0][0]);
        vqd::gs_set_projection_matrix(&projection[0][0]);
        recording.clear();
        sea->RenderScene();
        int32_t wakes = 0, rings = 0;
        for (const zelk_test::recorded_draw& d : recording.draws()) {
            wakes += d.count == wakeVertices ? 1 : 0;
            rings += d.count == 48u ? 1 : 0;
        }
        EXPECT_EQ(wakes, 1);
        EXPECT_EQ(rings, 1);
    }
    RenderTargetDestroy();
}
