#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "port/button_assignment.h"
#include "src/minigame/31Shooting2/shooting2_bullet.h"
#include "src/minigame/31Shooting2/shooting2_cube_world.h"
#include "src/minigame/31Shooting2/shooting2_player.h"
#include "src/minigame/31Shooting2/shooting2_view_frustum.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"
#include "tests/support/shooting2_cube_block.h"

namespace {

using namespace MGShooting;

constexpr float kS = 0.70710677f;

// A camera at (0, 10, 10) looking 45 degrees down toward -z; the gun at the given point.
class Shooting2PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const float view[16] = {1, 0, 0, 0, 0, kS, kS, 0, 0, -kS, kS, 0, 0, 0, -14.142136f, 1};
        float p[16] = {};
        p[0] = p[5] = 1.0f, p[10] = -1.0f, p[11] = -1.0f;
        frustum.BuildFrom(view, p);
        pad = std::make_unique<CSIXAXISListener>();
        pad->m_slot = &slot;
        MGShooting2Player::s_pad = pad.get();
        player = new MGShooting2Player;
        ASSERT_TRUE(MGShooting2Obj::Register(player));
        player->m_rollAngle = player->m_rollRate = 0.0f;
        Place(-3.0f, 2.0f, -2.0f);
    }
    void TearDown() override {
        objects.DestroyAll();
        MGShooting2Player::s_pad = nullptr;
    }
    void Place(float x, float y, float z) {
        player->m_frame[3][0] = x, player->m_frame[3][1] = y, player->m_frame[3][2] = z;
    }
    void Hold(uint32_t bits, float x = 0.0f, float y = 0.0f) {
        slot.m_state.held = bits;
        slot.m_state.left_x = x;
        slot.m_state.left_y = y;
    }
    void Frame() {
        MGShooting2UpdateContext context;
        context.dt = 1.0f;
        player->Update(context);
    }
    int32_t Count(bool sparks) {
        int32_t n = 0;
        for (MGShooting2Obj* o = objects.First(); o != nullptr; o = o->m_link.nextOwner)
            n += sparks ? dynamic_cast<MGShooting2PlayerBulletSpark*>(o) != nullptr
                        : dynamic_cast<MGShooting2PlayerBullet*>(o) != nullptr;
        return n;
    }
    const float* At() const { return player->m_frame[3]; }

    MGShooting2ObjList objects;
    MGShooting2ViewFrustum frustum;
    CSIXAXISSlot slot;
    std::unique_ptr<CSIXAXISListener> pad;
    MGShooting2Player* player = nullptr;
};

TEST_F(Shooting2PlayerTest, SmallAndFullDeflectionsMoveAtTheSameSpeedAndNeverVertically) {
    const float deflections[] = {0.05f, 0.5f, 1.0f};
    for (float d : deflections) {
        Place(-3.0f, 2.0f, -2.0f);
        player->m_state = 4;
        Hold(0, 0.0f, -d);  // stick up: away from the camera
        const float before[3] = {At()[0], At()[1], At()[2]};
        Frame();
        const float dx = At()[0] - before[0], dz = At()[2] - before[2];
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 0.2f, 1e-5f) << d;
        EXPECT_LT(dz, 0.0f);
        EXPECT_FLOAT_EQ(At()[1], 2.0f) << d;
    }
}

TEST_F(Shooting2PlayerTest, FireWithNothingInRangeDrawsFullBeamsWithoutSparks) {
    player->m_state = 4;
    Hold(1u << ConfirmButtonIndex);
    for (int32_t i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(player->m_trigger, 1);
    EXPECT_EQ(player->m_hitDistance, 32.0f);
    EXPECT_EQ(Count(false), 3);
    EXPECT_EQ(Count(true), 0);
    for (MGShooting2Obj* o = objects.First(); o != nullptr; o = o->m_link.nextOwner)
        if (auto* b = dynamic_cast<MGShooting2PlayerBullet*>(o)) { EXPECT_LE(b->m_length, 32.0f + 1e-3f); }
    // Without the fire mode a raised trigger is released and no shot is made.
    player->m_state = 2;
    Frame();
    EXPECT_EQ(player->m_trigger, 0);
    EXPECT_EQ(Count(false), 3);
}

// What one shot leaves behind: the glow and z impulse it added to the cube's corners, and the new beam's width.
struct ShotMarks {
    float glow = 0.0f, impulseZ = 0.0f, width = -1.0f;
};

ShotMarks SumCorners(const MGShooting2CubeWorld& world) {
    ShotMarks m;
    for (const MGShooting2CubeVertex* v = world.m_liveVertices.nextOwner; v != nullptr; v = v->link.nextOwner)
        m.glow += v->shade.x, m.impulseZ += v->impulse.z;
    return m;
}

TEST_F(Shooting2PlayerTest, AShotOneUnitAwayPushesTwentySixTimesHarderThanOneEightAway) {
    MGShooting2CubeWorld world;
    // A cube whose +z face lies at z = 0, from x, y = -0.5 to 0.5.
    shooting2_fixture::BuildCubeRow(world, 1, {-0.5f, -0.5f, -1.0f, 1.0f}, 1.0f);
    const float aim[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    // Fires from the given gun point and returns what the push did: each of the face's four corners glows
    // by the push and is driven into the cube by 2 push / 15 (a head-on hit), and the beam is sqrt(push) / 5 wide.
    auto shoot = [&](float distance) {
        std::vector<const MGShooting2Obj*> before;
        for (MGShooting2Obj* o = objects.First(); o != nullptr; o = o->m_link.nextOwner) before.push_back(o);
        const ShotMarks was = SumCorners(world);
        const float g[4] = {0.0f, 0.0f, distance, 1.0f};
        player->Shoot(true, g, aim, 2.0f);
        ShotMarks now = SumCorners(world);
        now.glow -= was.glow, now.impulseZ -= was.impulseZ;
        for (MGShooting2Obj* o = objects.First(); o != nullptr; o = o->m_link.nextOwner)
            if (auto* b = dynamic_cast<MGShooting2PlayerBullet*>(o);
                b != nullptr && std::find(before.begin(), before.end(), o) == before.end())
                now.width = b->m_width;
        return now;
    };
    auto expectPush = [](const ShotMarks& m, float push, float distance) {
        EXPECT_NEAR(m.glow, 4.0f * push, 1e-3f) << distance;
        EXPECT_NEAR(m.impulseZ, -4.0f * 2.0f * push / 15.0f, 1e-3f) << distance;
        EXPECT_NEAR(m.width, std::sqrt(push) * 0.2f, 1e-5f) << distance;
    };
    // The gun's distance from the face; the hit lies where the swept sphere first meets it.
    const struct {
        float distance, factor;
    } cases[] = {{1.5f, 26.0f}, {9.5f, 1.0f}, {20.0f, 1.0f}};
    for (const auto& c : cases) {
        const ShotMarks m = shoot(c.distance);
        EXPECT_LT(player->m_hitDistance, c.distance) << c.distance;
        expectPush(m, 2.0f * c.factor, c.distance);
    }
    // Between one and eight units the factor is 25 l^2 + 1 with l = (d - 1) / 7 - 1.
    const ShotMarks m = shoot(5.0f);
    const float l = (player->m_hitDistance - 1.0f) / 7.0f - 1.0f;
    expectPush(m, 2.0f * (25.0f * l * l + 1.0f), 5.0f);
    EXPECT_EQ(Count(true), 4);  // a spark for every hit
}

TEST_F(Shooting2PlayerTest, AMissDrawsABeamAsWideAsTheUnscaledPush) {
    const float g[4] = {0.0f, 0.0f, 1.5f, 1.0f}, aim[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    player->Shoot(true, g, aim, 4.0f);
    int32_t beams = 0;
    for (MGShooting2Obj* o = objects.First(); o != nullptr; o = o->m_link.nextOwner)
        if (auto* b = dynamic_cast<MGShooting2PlayerBullet*>(o)) {
            ++beams;
            EXPECT_NEAR(b->m_width, 0.4f, 1e-6f);
        }
    EXPECT_EQ(beams, 1);
    EXPECT_EQ(Count(true), 0);
}

TEST_F(Shooting2PlayerTest, FlyingIntoACubeStopsHalfAUnitOutAndBouncesBack) {
    MGShooting2CubeWorld world;
    shooting2_fixture::BuildCubeRow(world, 1, {-0.5f, -0.5f, -1.0f, 1.0f}, 1.0f);
    const float p0[4] = {0.0f, 0.0f, 2.0f, 1.0f};
    float candidate[4] = {0.0f, 0.0f, -0.2f, 1.0f};
    for (float& v : player->m_push) v = 0.0f;
    player->CollideCubes(candidate, p0);
    EXPECT_GE(candidate[2], 0.5f);  // at least 0.5 in front of the contact plane, which is ahead of the face
    // The cube stands still: the push is the displacement reflected in the contact normal (+z head on).
    EXPECT_NEAR(player->m_push[2], 2.2f, 1e-3f);
    EXPECT_NEAR(player->m_push[0], 0.0f, 1e-4f);
    // It decays by 0.9 a frame.
    Place(10.0f, 2.0f, 30.0f);
    player->m_state = 3;
    Frame();
    EXPECT_NEAR(player->m_push[2], 2.2f * 0.9f, 1e-4f);
}

TEST_F(Shooting2PlayerTest, AutopilotWandersOutsideTheBoundaryPlanesThatHoldThePlayer) {
    player->m_state = 6;
    g_Random15State = 4;
    float worst = 0.0f;
    for (int32_t i = 0; i < 900; ++i) {
        Frame();
        for (int32_t k = 8; k < 12; ++k) {
            const float* r = frustum.m_rows[k];
            worst = std::fmin(worst, r[0] * At()[0] + r[1] * At()[1] + r[2] * At()[2] + r[3]);
        }
    }
    EXPECT_EQ(player->m_state, 7);
    EXPECT_LT(worst, -1.0f);
    // In play the same planes hold it.
    player->m_state = 4;
    Place(-3.0f, 2.0f, -2.0f);
    Hold(0, 1.0f, 0.0f);  // steer right, toward the inner right plane
    for (int32_t i = 0; i < 200; ++i) Frame();
    for (int32_t k = 8; k < 12; ++k) {
        const float* r = frustum.m_rows[k];
        EXPECT_GE(r[0] * At()[0] + r[1] * At()[1] + r[2] * At()[2] + r[3], -1e-3f) << k;
    }
}

TEST_F(Shooting2PlayerTest, HoversTwoUnitsAboveWhereThereIsNoGround) {
    Place(-3.0f, 9.0f, -2.0f);
    player->m_state = 2;
    for (int32_t i = 0; i < 200; ++i) Frame();
    EXPECT_NEAR(At()[1], 2.0f, 1e-3f);
    // Gravity mode falls from above the rest height.
    Place(-3.0f, 9.0f, -2.0f);
    player->m_state = 0;
    Frame();
    Frame();
    EXPECT_LT(player->m_push[1], 0.0f);
}

TEST_F(Shooting2PlayerTest, TheGunBanksIntoATurnAndLevelsOutWhenTheStickIsReleased) {
    // The gun starts facing -z; k = 0.41887903 (24 degrees) per unit of sideways steering.
    const struct {
        float x, y, rate;
    } cases[] = {
        {1.0f, 0.0f, -0.041887903f},  // right: the right side dips
        {-1.0f, 0.0f, 0.041887903f},  // left
        {0.0f, -1.0f, 0.0f},          // straight ahead: no bank
    };
    for (const auto& c : cases) {
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t i = 0; i < 4; ++i) player->m_frame[r][i] = r == i ? 1.0f : 0.0f;
        player->m_rollAngle = player->m_rollRate = 0.0f;
        Place(-3.0f, 2.0f, -2.0f);
        player->m_state = 4;
        Hold(0, c.x, c.y);
        Frame();
        EXPECT_NEAR(player->m_rollRate, c.rate, 1e-6f) << c.x;
        EXPECT_NEAR(player->m_rollAngle, c.rate, 1e-6f) << c.x;
        EXPECT_NEAR(player->m_frame[0][1], std::sin(c.rate), 1e-5f) << "the right axis tilts with the roll " << c.x;
        // Let go: nothing more to bank into, so the roll rate eases back by a tenth a frame.
        Hold(0);
        Frame();
        EXPECT_NEAR(player->m_rollRate, c.rate * 0.9f, 1e-6f) << c.x;
        EXPECT_NEAR(player->m_rollAngle, c.rate * 1.9f, 1e-6f) << c.x;
    }
}

TEST_F(Shooting2PlayerTest, WhileFiringTheAimFollowsTheSteeringByTwoPercentAFrame) {
    const struct {
        bool fire;
        float aim[3];
    } cases[] = {
        {false, {1.0f, 0.0f, 0.0f}},                 // free: the aim is the new heading at once
        {true, {0.020404081f, 0.0f, -0.99979184f}},  // firing: 0.98 of the old aim and 0.02 of the new
    };
    for (const auto& c : cases) {
        player->m_state = 4;
        const uint32_t fire = c.fire ? 1u << ConfirmButtonIndex : 0u;
        Hold(fire, 0.0f, -1.0f);  // ahead, along -z
        Frame();
        Frame();
        ASSERT_EQ(player->m_trigger, c.fire ? 1 : 0);
        EXPECT_NEAR(player->m_aim[2], -1.0f, 1e-5f);
        Hold(fire, 1.0f, 0.0f);  // hard right, along +x
        Frame();
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(player->m_aim[i], c.aim[i], 1e-5f) << c.fire << " " << i;
    }
}

TEST(Shooting2PlayerShadow, BoundsAreTheUnitBoxAroundTheGun) {
    MGShooting2Player player;
    player.m_frame[3][0] = 4.0f, player.m_frame[3][1] = 2.0f, player.m_frame[3][2] = -6.0f;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float lo[4], hi[4];
    player.m_shadow.GetBounds(lo, hi, identity);
    EXPECT_FLOAT_EQ(lo[0], 3.5f);
    EXPECT_FLOAT_EQ(hi[1], 2.5f);
    EXPECT_FLOAT_EQ(lo[2], -6.5f);
    EXPECT_EQ(player.m_shadow.IsActive(), 1);
    // The constructor's identity frame: the aim Init would read is (0, 0, 1).
    EXPECT_EQ(player.m_frame[2][2], 1.0f);
}

TEST_F(Shooting2PlayerTest, SteeredRightTheGunCrossesTheCentreLineAndStopsAtTheInnerRightEdge) {
    // The camera looks down the world's -z from x = 0: the view's centre line is x = 0.
    player->m_state = 4;
    Place(-3.0f, 2.0f, -2.0f);
    Hold(0, 1.0f, 0.0f);
    for (int32_t i = 0; i < 400; ++i) Frame();
    EXPECT_GT(At()[0], 1.0f);
    const float* r = frustum.m_rows[8];
    EXPECT_NEAR(r[0] * At()[0] + r[1] * At()[1] + r[2] * At()[2] + r[3], 0.0f, 1e-2f);
}

}  // namespace
