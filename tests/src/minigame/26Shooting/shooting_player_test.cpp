// The player's gun in play: the beam range without a target, the press that fires a zero-width beam, the
// push on the hit edge by distance, the boundary planes, the d-pad against the stick, and the state table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/light_constants.h"
#include "engine/gs/model_palette.h"
#include "engine/model/model_instance.h"
#include "port/button_assignment.h"
#include "src/minigame/26Shooting/shooting_camera.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_player.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/random15.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

// A camera at the origin looking down -z, 90 degrees each way; the gun in play at the given point.
class ShootingPlayerPlay : public ::testing::Test {
protected:
    void SetUp() override {
        const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        float p[16] = {};
        p[0] = p[5] = 1.0f, p[10] = -1.0f, p[11] = -1.0f;
        frustum.BuildFrom(view, p);
        pad = new CSIXAXISListener;
        pad->m_slot = &slot;
        MGShootingPlayer::s_pad = pad;
        player = new MGShootingPlayer;
        ASSERT_TRUE(MGShootingObj::Register(player));
        player->m_state = MGShootingPlayer::kStatePlay;
        player->m_rollAngle = player->m_rollRate = 0.0f;
        Place(0.0f, 0.0f, -5.0f);
    }
    void TearDown() override {
        objects.DestroyAll();
        MGShootingPlayer::s_pad = nullptr;
        delete pad;
    }
    void Place(float x, float y, float z) {
        player->m_frame[3][0] = x, player->m_frame[3][1] = y, player->m_frame[3][2] = z;
    }
    void Hold(uint32_t bits, float x = 0.0f, float y = 0.0f) {
        slot.m_state.held = bits;
        slot.m_state.left_x = x;
        slot.m_state.left_y = y;
    }
    uint32_t Fire() const { return 1u << ConfirmButtonIndex; }
    void Frame() {
        MGShootingUpdateContext context;
        context.dt = 1.0f;
        player->Update(context);
    }
    std::vector<MGShootingPlayerBullet*> Bullets() {
        std::vector<MGShootingPlayerBullet*> out;
        for (MGShootingObj* o = objects.First(); o != nullptr; o = o->m_link.nextOwner)
            if (auto* b = dynamic_cast<MGShootingPlayerBullet*>(o)) out.push_back(b);
        return out;
    }
    int32_t Sparks() {
        int32_t n = 0;
        for (MGShootingObj* o = objects.First(); o != nullptr; o = o->m_link.nextOwner)
            n += dynamic_cast<MGShootingPlayerBulletSpark*>(o) != nullptr;
        return n;
    }

    MGShootingObjList objects;
    MGShootingViewFrustum frustum;
    CSIXAXISSlot slot;
    CSIXAXISListener* pad = nullptr;
    MGShootingPlayer* player = nullptr;
};

TEST_F(ShootingPlayerPlay, FireWithoutATargetReachesTheViewEdgeAtMostSixteenUnits) {
    // Far away the beam stops at 16 units; near the camera at the right edge of the view (x = -z).
    const struct {
        float z;
        float reach;
        float edgeX;
    } cases[] = {{-40.0f, 16.0f, 0.0f}, {-5.0f, 0.0f, 5.0f}};
    for (const auto& c : cases) {
        objects.DestroyAll();
        player = new MGShootingPlayer;
        ASSERT_TRUE(MGShootingObj::Register(player));
        player->m_state = MGShootingPlayer::kStatePlay;
        player->m_rollAngle = player->m_rollRate = 0.0f;
        Place(0.0f, 0.0f, c.z);
        Hold(Fire());
        Frame();
        Frame();
        const auto bullets = Bullets();
        ASSERT_EQ(bullets.size(), 2u) << c.z;
        const MGShootingPlayerBullet* b = bullets[1];
        if (c.reach > 0.0f) {
            EXPECT_NEAR(b->m_end[0] - b->m_start[0], c.reach, 1e-4f) << c.z;
        }
        else EXPECT_NEAR(b->m_end[0], c.edgeX, 1e-4f) << c.z;
        EXPECT_NEAR(b->m_end[1], b->m_start[1], 1e-5f);
        EXPECT_EQ(player->m_hitDistance, 2.0f);
        EXPECT_EQ(Sparks(), 0);
    }
}

TEST_F(ShootingPlayerPlay, APressFiresAZeroWidthBeamThenTheFullPush) {
    Hold(Fire());
    Frame();
    EXPECT_EQ(player->m_trigger, 1);
    EXPECT_EQ(player->m_glowSize, 2.0f + (1.0f - 2.0f) * 0.2f);
    Frame();
    auto bullets = Bullets();
    ASSERT_EQ(bullets.size(), 2u);
    // The first has aged one frame: 0 stays 0; the second is new.
    EXPECT_EQ(bullets[0]->m_width, 0.0f);
    EXPECT_FLOAT_EQ(bullets[1]->m_width, std::sqrt(2.0f) * 0.4f);
    Hold(0);
    Frame();
    EXPECT_EQ(player->m_trigger, 0);
    EXPECT_EQ(Bullets().size(), 2u);
}

TEST_F(ShootingPlayerPlay, AHitPushesTheEdgeByItsDistanceFromTheGun) {
    const struct {
        float distance;
        float push;
    } cases[] = {{0.0f, 24.0f}, {1.0f, 24.0f / 14.75f}};
    for (const auto& c : cases) {
        auto world = std::make_unique<MGShootingCubeWorld>();
        MGShootingCubeVertex* a = world->CreateVertex({});
        MGShootingCubeVertex* b = world->CreateVertex({});
        // Where the gun stands after this frame's recoil, in the projected space of the shot.
        const float gunX = (0.0f - 1.45f / (2.0f * 2.5f + 1.0f) * 0.2f) / -5.0f;
        a->projected = {gunX - c.distance, -1.0f, -5.0f, 1.0f};
        b->projected = {gunX - c.distance, 1.0f, -5.0f, 1.0f};
        a->view = {0, -1, -5, 1};
        b->view = {0, 1, -5, 1};
        MGShootingCubeEdge* e = world->CreateEdge(1, 1.0f, a, b);
        e->hittable = 1;
        player->m_trigger = 1;
        player->m_hitDistance = 2.0f;
        Place(0.0f, 0.0f, -5.0f);
        Hold(Fire());
        Frame();
        EXPECT_NEAR(player->m_hitDistance, c.distance, 1e-5f) << c.distance;
        EXPECT_NEAR(a->shade.x, c.push, 1e-4f) << c.distance;
        EXPECT_NEAR(b->shade.x, c.push, 1e-4f) << c.distance;
        EXPECT_EQ(Sparks(), 1) << c.distance;
        objects.DestroyAll();
        player = new MGShootingPlayer;
        ASSERT_TRUE(MGShootingObj::Register(player));
        player->m_state = MGShootingPlayer::kStatePlay;
        player->m_rollAngle = player->m_rollRate = 0.0f;
    }
}

TEST_F(ShootingPlayerPlay, TheGunStaysInsideTheBoundaryPlanes) {
    const float sticks[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    for (const auto& s : sticks) {
        Place(0.0f, 0.0f, -5.0f);
        Hold(0, s[0], s[1]);
        for (int32_t i = 0; i < 200; ++i) Frame();
        const float* p = player->Position();
        for (int32_t k = 8; k < 12; ++k) {
            const float* plane = frustum.m_rows[k];
            EXPECT_GE(plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3], -1e-4f) << k;
        }
    }
}

TEST_F(ShootingPlayerPlay, TheDpadOverridesTheStickOnItsOwnAxis) {
    const struct {
        uint32_t held;
        float sx, sy;
        float dx, dy;
    } cases[] = {
        {0, 0.5f, -0.25f, 0.5f, 0.25f},           // the stick, y pointing down
        {0x1000u, 0.5f, 0.0f, 0.5f, 1.0f},        // up wins the y axis only
        {0x2000u | 0x8000u, -0.5f, 0.5f, 1.0f, -1.0f},
        {0x1000u | 0x2000u, 0.0f, 0.0f, 0.0f, 1.0f},  // up before down
        {0x4000u | 0x8000u, 0.0f, 0.0f, -1.0f, 0.0f},  // left before right
    };
    // Left of the inner right plane (x = 0 here), clear of the others.
    for (const auto& c : cases) {
        Place(-1.0f, 0.0f, -5.0f);
        Hold(c.held, c.sx, c.sy);
        Frame();
        const float* p = player->Position();
        EXPECT_NEAR(p[0], -1.0f + 0.2f * c.dx, 1e-6f) << c.held;
        // Below height 2 the gun is raised by a tenth of what is missing after the move.
        const float moved = 0.2f * c.dy;
        EXPECT_NEAR(p[1], moved + (2.0f - moved) * 0.1f, 1e-6f) << c.held;
    }
}

TEST_F(ShootingPlayerPlay, PushingUpSpinsTheGunAndTheSpinSettlesInTenFrames) {
    Place(-1.0f, 3.0f, -5.0f);
    Hold(0, 0.0f, -1.0f);  // stick up
    Frame();
    EXPECT_NEAR(player->m_rollRate, 0.41887903f * 0.1f, 1e-7f);
    EXPECT_GT(player->Position()[1], 3.0f);
    for (int32_t i = 0; i < 99; ++i) Frame();
    EXPECT_NEAR(player->m_rollRate, 0.41887903f, 1e-4f);  // 0.9^100 of the gap is left
    Hold(0);
    for (int32_t i = 0; i < 10; ++i) Frame();
    // Ten frames at a tenth a frame: 0.9^10 of the spin is left.
    EXPECT_NEAR(player->m_rollRate, 0.41887903f * std::pow(0.9f, 10.0f), 1e-4f);
    // The frame stays orthonormal while it rolls.
    const float* r = player->m_frame[0];
    const float* u = player->m_frame[1];
    EXPECT_NEAR(r[0] * u[0] + r[1] * u[1] + r[2] * u[2], 0.0f, 1e-5f);
    EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 1.0f, 1e-5f);
}

TEST(ShootingPlayer, EntryStatesHandOverInTheSameFrame) {
    MGShootingObjList objects;
    auto* player = new MGShootingPlayer;
    ASSERT_TRUE(MGShootingObj::Register(player));
    EXPECT_EQ(MGShootingPlayer::Instance(), player);
    player->m_rollAngle = 0.0f;
    player->m_rollRate = 0.1f;
    MGShootingUpdateContext context;
    context.drift[2] = 0.5f;
    const struct {
        int32_t enter, running;
    } cases[] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
    for (const auto& c : cases) {
        player->m_state = c.enter;
        player->Update(context);
        EXPECT_EQ(player->m_state, c.running) << c.enter;
    }
    // Finishing kicks the roll 12 degrees further the way it turns and lets go of the trigger.
    player->m_trigger = 1;
    const float rate = player->m_rollRate;
    player->m_state = 6;
    player->Update(context);
    EXPECT_EQ(player->m_trigger, 0);
    EXPECT_GT(std::fabs(player->m_rollRate), std::fabs(rate));
    objects.DestroyAll();
    EXPECT_EQ(MGShootingPlayer::Instance(), nullptr);
}

TEST(ShootingPlayer, SunLightWithoutAnyChannelLeavesTheLightsBlack) {
    // No environment: white light, largest channel 1.
    const float down[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    uint8_t rgb[3] = {1, 2, 3};
    float largest = -1.0f;
    ShootingSunLightColour(down, rgb, &largest);
    EXPECT_EQ(largest, 1.0f);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[2], 255);
    // A colour with no channel above the smallest step gives black lights, never a division by it.
    const struct {
        float colour[3];
        float largest;
        uint8_t rgb[3];
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0.0f, {0, 0, 0}},
        {{1e-9f, 0.0f, 0.0f}, 0.0f, {0, 0, 0}},
        {{0.5f, 0.25f, 0.0f}, 0.5f, {255, 128, 0}},
    };
    for (const auto& c : cases) {
        ShootingPackLightColour(c.colour, rgb, &largest);
        EXPECT_EQ(largest, c.largest);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(rgb[i], c.rgb[i]) << i;
    }
}

}  // namespace

namespace {

// A gun model made in code: it remembers the order its parts are drawn in.
class GunTestMesh final : public IStagePartMesh {
public:
    explicit GunTestMesh(std::vector<uint16_t> materials) : materials_(std::move(materials)) {}
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return uint32_t(materials_.size()); }
    uint16_t PartMaterialAttribute(uint32_t part) const override { return materials_[part]; }
    void DrawPartItems(uint32_t part) override { drawn.push_back(int32_t(part)); }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float halfExtents[4]) const override {
        for (int32_t i = 0; i < 4; ++i) centre[i] = halfExtents[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    std::vector<int32_t> drawn;

private:
    std::vector<uint16_t> materials_;
};

struct FxSeenVertex {
    float x, y, z, a, b, c, d;
};

FxSeenVertex FxVertex(const zelk_test::recorded_draw& d, size_t i) {
    FxSeenVertex v{};
    if (d.stride == sizeof v && (i + 1) * sizeof v <= d.vertices.size())
        std::memcpy(&v, d.vertices.data() + i * sizeof v, sizeof v);
    return v;
}

TEST(ShootingPlayerDraw, TheModelDrawsItsSectionGroupsInOrderUnderTheSunLights) {
    MGShootingObjList objects;
    MGShootingViewFrustum frustum;
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float p[16] = {};
    p[0] = p[5] = 1.0f, p[10] = -1.0f, p[11] = -1.0f;
    frustum.BuildFrom(view, p);
    GunTestMesh mesh({0x08, 0x04, 0x02, 0x10, 0x80});
    auto* player = new MGShootingPlayer;
    ASSERT_TRUE(MGShootingObj::Register(player));
    player->m_model = &mesh;
    player->m_frame[3][2] = -4.0f;
    zelk_test::recording_context recording;
    const vqd::gs_light_call_log before = vqd::gs_thread_light_log();
    player->Draw(5);
    const vqd::gs_light_call_log& log = vqd::gs_thread_light_log();
    // 0x11, 0x22, 0x44, then 0x08; a section of no group is not drawn.
    EXPECT_EQ(mesh.drawn, (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_EQ(log.dir_sets[0], before.dir_sets[0] + 1);
    EXPECT_EQ(log.clears[3], before.clears[3] + 1);
    EXPECT_EQ(log.clears[2], before.clears[2] + 1);  // no explosion lights the gun
    // Without an environment the sun is straight up and white: light 0 shines down with the base intensity
    // (the gun is level with the camera, dot(s, g) = 0).
    EXPECT_EQ(log.last[0].colour[0], 255);
    EXPECT_FLOAT_EQ(log.last[0].position[1], -1.0f);
    EXPECT_FLOAT_EQ(log.last[0].intensity, 1.0f);
    objects.DestroyAll();
}

TEST(ShootingPlayerDraw, ABeamIsAStripOfFourPairsFromTheGunToTheHit) {
    MGShootingObjList objects;
    MGShootingViewFrustum frustum;
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float p[16] = {};
    p[0] = p[5] = 1.0f, p[10] = -1.0f, p[11] = -1.0f;
    frustum.BuildFrom(view, p);
    MGShootingBulletSpawn spawn;
    spawn.width = 0.5f;
    spawn.start[2] = spawn.end[2] = -5.0f;
    spawn.end[0] = 3.0f;
    MGShootingPlayerBullet* bullet = MGShootingPlayerBullet::Spawn(spawn);
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->m_passMask, 0x10u);
    EXPECT_FLOAT_EQ(bullet->m_length, 3.0f);
    zelk_test::recording_context recording;
    bullet->Draw(4);
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].count, 8u);
    const float pi = 3.14159265f;
    EXPECT_FLOAT_EQ(FxVertex(draws[0], 0).d, -pi / 2.0f);
    EXPECT_FLOAT_EQ(FxVertex(draws[0], 2).d, 0.0f * 1.2566371f);  // intensity 1 at birth
    EXPECT_FLOAT_EQ(FxVertex(draws[0], 7).d, pi / 2.0f);
    EXPECT_FLOAT_EQ(FxVertex(draws[0], 6).a, bullet->m_texturePhase + 3.0f / 3.0f);
    // The side is perpendicular to the beam in view space, the width long.
    EXPECT_FLOAT_EQ(FxVertex(draws[0], 0).y, -0.5f);
    EXPECT_FLOAT_EQ(FxVertex(draws[0], 1).y, 0.5f);
    EXPECT_FLOAT_EQ(FxVertex(draws[0], 0).b, bullet->m_lateralA);
    EXPECT_FLOAT_EQ(FxVertex(draws[0], 1).b, bullet->m_lateralB);
    EXPECT_FLOAT_EQ(FxVertex(draws[0], 6).x, 3.0f);
    // The beam fades out over its 30 frames.
    MGShootingUpdateContext context;
    for (int32_t i = 0; i < 29; ++i) ASSERT_EQ(bullet->Update(context), 1);
    EXPECT_NEAR(bullet->m_intensity, 1.0f / 30.0f, 1e-6f);
    EXPECT_EQ(bullet->Update(context), 0);
    objects.DestroyAll();
}

}  // namespace

namespace {

TEST(ShootingPlayerDraw, TheGlowIsTwoFansTurningOppositeWays) {
    MGShootingObjList objects;
    auto* player = new MGShootingPlayer;
    ASSERT_TRUE(MGShootingObj::Register(player));
    player->m_glowSize = 1.0f;
    player->m_glowPhase = 0.5f;
    player->m_viewPosition[0] = 2.0f, player->m_viewPosition[2] = -4.0f;
    zelk_test::recording_context recording;
    player->Draw(4);
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 2u);
    const float pi = 3.14159265f;
    for (size_t f = 0; f < 2; ++f) {
        ASSERT_EQ(draws[f].count, 9u);
        const float radius = f == 0 ? 1.0f : 0.8f;
        const float turn = f == 0 ? 0.5f : -0.5f;
        EXPECT_EQ(FxVertex(draws[f], 0).x, 2.0f);
        EXPECT_EQ(FxVertex(draws[f], 0).a, 0.0f);
        const float a = 2.0f * pi * 8.0f / 7.0f;  // the first rim vertex, k = 8
        EXPECT_NEAR(FxVertex(draws[f], 1).x, 2.0f + std::cos(a) * radius, 1e-5f);
        EXPECT_NEAR(FxVertex(draws[f], 1).a, std::cos(a + turn) * radius, 1e-5f);
        EXPECT_NEAR(FxVertex(draws[f], 1).c, pi / 2.0f, 1e-6f);
        EXPECT_EQ(FxVertex(draws[f], 8).x, FxVertex(draws[f], 1).x);  // the fan closes on its first rim vertex
    }
    objects.DestroyAll();
}

TEST(ShootingPlayerDraw, ASparkBouncesOffWithTheDriftAndShrinksAsItDies) {
    MGShootingObjList objects;
    MGShootingSparkSpawn spawn;
    spawn.scale = 1.0f;
    spawn.velocity[0] = 0.1f;
    const uint32_t savedRandom = g_Random15State;
    g_Random15State = 1;
    MGShootingPlayerBulletSpark* spark = MGShootingPlayerBulletSpark::Spawn(spawn);
    ASSERT_NE(spark, nullptr);
    EXPECT_GE(spark->m_life, 15.0f);
    EXPECT_LE(spark->m_life, 45.0f);
    MGShootingUpdateContext context;
    context.drift[2] = 0.2f;
    const float life = spark->m_life;
    ASSERT_EQ(spark->Update(context), 1);
    EXPECT_FLOAT_EQ(spark->m_velocity[0], 0.1f * 0.92f);
    EXPECT_FLOAT_EQ(spark->m_velocity[2], 0.2f - 0.2f * 0.92f);
    EXPECT_FLOAT_EQ(spark->m_position[0], 0.1f * 0.92f);
    EXPECT_FLOAT_EQ(spark->m_scale, (life - 1.0f) / life);
    // Drawn as a four-vertex strip in the camera history's views.
    MGShootingCamHistory history;
    zelk_test::recording_context recording;
    spark->Draw(4);
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 4u);
    objects.DestroyAll();
    g_Random15State = savedRandom;
}

}  // namespace

namespace {

// A gun model of two nodes whose second node sits one unit along x from its bind pose: it keeps the node
// palette in force when each of its sections draws.
class PosedGunMesh final : public IStagePartMesh {
public:
    PosedGunMesh() {
        model_.nodes = nodes_;
        model_.node_count = 2;
        for (int32_t b = 0; b < 2; ++b)
            for (int32_t i = 0; i < 4; ++i) bones_[b][i][i] = 1.0f;
        bones_[1][3][0] = 1.0f;
        model_.bone_matrices = bones_;
        model_.bone_matrix_count = 2;
    }
    uint32_t AttributeWord() const override { return 0x11; }
    uint32_t PartCount() const override { return 2; }
    uint16_t PartMaterialAttribute(uint32_t part) const override { return part == 0 ? 0x11 : 0x08; }
    void DrawPartItems(uint32_t) override {
        const vqd::gs_matrix44* nodes = vqd::gs_node_scratch();
        palettes.emplace_back(&nodes[0][0], &nodes[0][0] + 32);
    }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float halfExtents[4]) const override {
        for (int32_t i = 0; i < 4; ++i) centre[i] = halfExtents[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    vqd::cgs_model* Model() const override { return const_cast<vqd::cgs_model*>(&model_); }
    std::vector<std::vector<float>> palettes;  // both nodes' matrices at each section draw

private:
    vqd::cgs_model model_{};
    vqd::cgs_model_node nodes_[2]{};
    float bones_[2][4][4]{};
};

TEST(ShootingPlayerDraw, TheGunsNodesArePosedUnderItsWorldBeforeItsSectionsDraw) {
    MGShootingObjList objects;
    MGShootingViewFrustum frustum;
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float p[16] = {};
    p[0] = p[5] = 1.0f, p[10] = -1.0f, p[11] = -1.0f;
    frustum.BuildFrom(view, p);
    PosedGunMesh mesh;
    auto* player = new MGShootingPlayer;
    ASSERT_TRUE(MGShootingObj::Register(player));
    player->m_model = &mesh;
    // A gun turned a quarter about y, away from the origin.
    const float frame[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {3, 5, -4, 1}};
    std::memcpy(player->m_frame, frame, sizeof frame);
    zelk_test::recording_context recording;
    vqd::gs_matrix44* scratch = vqd::gs_node_scratch();
    ASSERT_NE(scratch, nullptr);
    for (int32_t n = 0; n < 2; ++n)
        for (float& f : scratch[n]) f = 9.0f;  // whatever another model left
    player->Draw(5);
    ASSERT_EQ(mesh.palettes.size(), 2u);  // the 0x11 section, then the 0x08 one
    // The world is the frame at a fifth of its size; node 1 stands one unit along the gun's x axis from
    // node 0. Each palette entry is transposed, as the section uploads read it.
    float world[4][4];
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) world[r][c] = frame[r][c] * (r < 3 ? 0.2f : 1.0f);
    for (int32_t n = 0; n < 2; ++n)
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c) {
                const float want = world[c][r] + (n == 1 && c == 3 ? world[0][r] : 0.0f);
                EXPECT_FLOAT_EQ(mesh.palettes[0][size_t(16 * n + 4 * r + c)], want) << n << ":" << r << "," << c;
            }
    objects.DestroyAll();
}

}  // namespace
