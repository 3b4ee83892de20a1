// The free camera's turns around walls, its height limits, the lock-on framing and the crowd lean.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "src/camera/camera_collision.h"
#include "src/camera/camera_free.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/camera/camera_fixture.h"
#include "tests/support/kctd_writer.h"

namespace {

// A quad of two triangles with the mask, facing the side given by the winding.
std::vector<uint8_t> FreeAvoidQuad(std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c,
                                   std::array<float, 3> d, uint32_t mask) {
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf({a, b, c, d}, {{0, 1, 2}, {1, 3, 2}, {0, 2, 1}, {1, 2, 3}}, {});
    for (auto& t : set.triangles) t.mask = mask;
    return zelk_test::write_kctd(set);
}

class FreeAvoid : public camtest::CameraTest {
protected:
    void SetUp() override {
        ctt::empty_collision_world();
        camtest::CameraTest::SetUp();
        fighterSlots.SetPlayer(&player);
        free = new CCameraFree();
        freeId = Add(free);
    }
    void TearDown() override {
        camtest::CameraTest::TearDown();
        ctt::empty_collision_world();
    }
    void AddQuad(const std::vector<uint8_t>& bytes) {
        blocks.push_back(bytes);
        ct::register_set(blocks.back().data(), uint32_t(blocks.back().size()));
    }
    // Eye and pivot (the look-at) placed directly; the orbit follows the eye.
    void Place(const float* eye, const float* look) {
        for (int i = 0; i < 4; ++i) {
            free->m_eye[i] = eye[i];
            free->m_target[i] = free->m_pivot[i] = free->m_carriedLookAt[i] = look[i];
            free->m_frameStartEye[i] = eye[i];
        }
        free->SyncOrbitFromEye();
    }

    Fighter player;
    CCameraFree* free = nullptr;
    int32_t freeId = -1;
    std::vector<std::vector<uint8_t>> blocks;
};

TEST_F(FreeAvoid, TheLookAtLeansTowardAWatchedOpponentAndIgnoresOnesFarAboveOrInMissions) {
    Fighter enemy, high;
    fighterSlots.Place(1, &enemy);
    fighterSlots.Place(2, &high);
    fighterSlots.Manager()->opponentMask = SlotBit(1) | SlotBit(2);
    enemy.m_position = {2, 0, 0, 1};
    high.m_position = {-2, 2.5f, 0, 1};  // 2.0 or more above the player: skipped
    const float eye[4] = {0, 2, -5, 0}, look[4] = {0, 1, 0, 0};
    Place(eye, look);
    float at[4] = {};
    for (int frame = 0; frame < 40; ++frame) {
        for (int i = 0; i < 4; ++i) at[i] = look[i];
        free->AvoidCrowd(at);
    }
    EXPECT_EQ(enemy.GetCameraAttention(), 40);  // the player may target it: the counter rose every frame
    EXPECT_GT(at[0], 0.05f);                    // toward the one that counts
    EXPECT_LT(at[0], 2.0f);
    EXPECT_EQ(at[3], 0.0f);

    MissionAttributeStandIn = 1u << 31;  // inside such missions the lean is dropped at once
    for (int i = 0; i < 4; ++i) at[i] = look[i];
    free->AvoidCrowd(at);
    EXPECT_EQ(at[0], look[0]);
    EXPECT_EQ(free->m_crowdOffset[0], 0.0f);
    EXPECT_EQ(free->m_crowdGoal[0], 0.0f);
}

TEST_F(FreeAvoid, TheLockOnFramingTurnsTowardTheOpponentWithARampOfEightFrames) {
    Fighter enemy;
    fighterSlots.Place(1, &enemy);
    CActionFighterManager* m = fighterSlots.Manager();
    m->activeOpponentMask = SlotBit(1);
    player.m_position = {0, 0, 0, 1};
    enemy.m_position = {4, 0, 0, 1};  // well to the side of a view along +z
    const float eye[4] = {0, 1, -4, 0}, look[4] = {0, 1, 0, 0};
    Place(eye, look);
    free->m_lockOnCounter = 0;
    const int32_t still = free->m_yaw;
    free->FrameLockOnTarget();
    EXPECT_EQ(free->m_yaw, still);  // no lock-on: nothing
    free->m_lockOnCounter = 10;
    int32_t steps[3];
    for (int32_t& step : steps) {
        Place(eye, look);
        const int32_t before = free->m_yaw;
        free->FrameLockOnTarget();
        step = free->m_yaw - before;
    }
    EXPECT_NE(steps[0], 0);
    EXPECT_EQ(free->m_framingRamp, 3);
    EXPECT_NEAR(double(steps[1]), 2.0 * steps[0], 2.0);  // the same correction at twice the ramp
    EXPECT_NEAR(double(steps[2]), 3.0 * steps[0], 3.0);
    m->activeOpponentMask = SlotBit(1) | SlotBit(2);  // two engaged: no framing
    Place(eye, look);
    const int32_t before = free->m_yaw;
    free->FrameLockOnTarget();
    EXPECT_EQ(free->m_yaw, before);
}

TEST_F(FreeAvoid, TurningIntoAWallSetsTheSlideBitAndPullsTheEyeInByAtMostAStep) {
    // A wall beside the eye's half of the view, at x = -0.25: clear of the view itself, but in the way of
    // the eye turned by a positive yaw (toward -x here).
    AddQuad(FreeAvoidQuad({-0.25f, -4, -8}, {-0.25f, 4, -8}, {-0.25f, -4, -2}, {-0.25f, 4, -2}, ~0u));
    const float eye[4] = {0, 1, -4, 0}, look[4] = {0, 1, 0, 0};
    Place(eye, look);
    ASSERT_LT(RotateVectorY16(CameraVec{0, 0, -4, 0}, 512).x, 0.0f) << "the turn must head for the wall";
    free->m_yawSpeed = 300;
    const float before = free->m_orbitDistance;
    free->SlideAlongWall();
    EXPECT_TRUE(free->m_stateFlags & kFreeSlidePositive);
    EXPECT_LT(free->m_orbitDistance, before);
    EXPECT_GE(free->m_orbitDistance, before - 0.18f - 1e-4f);
    EXPECT_FLOAT_EQ(free->m_targetDistance, free->m_orbitDistance);

    // No wall on the turning side: the slide bits clear once nothing else holds them.
    ctt::empty_collision_world();
    blocks.clear();
    Place(eye, look);
    free->m_stateFlags = kFreeSlidePositive;
    free->SlideAlongWall();
    EXPECT_EQ(free->m_stateFlags & (kFreeSlidePositive | kFreeSlideNegative), 0u);
}

TEST_F(FreeAvoid, OpenSpaceAroundThePivotEndsAtTheFirstWallWithinThree) {
    const float eye[4] = {0, 1, -4, 0}, look[4] = {0, 1, 0, 0};
    Place(eye, look);
    EXPECT_TRUE(free->IsOpenAroundPivot());
    AddQuad(FreeAvoidQuad({-4, -4, 2.5f}, {-4, 4, 2.5f}, {4, -4, 2.5f}, {4, 4, 2.5f}, kCameraMaskEye));
    EXPECT_FALSE(free->IsOpenAroundPivot());
    ctt::empty_collision_world();
    blocks.clear();
    AddQuad(FreeAvoidQuad({-4, -4, 3.5f}, {-4, 4, 3.5f}, {4, -4, 3.5f}, {4, 4, 3.5f}, kCameraMaskEye));
    EXPECT_TRUE(free->IsOpenAroundPivot());
}

TEST_F(FreeAvoid, AnObstacleUnderTheViewNearTheEyeLimitsTheHeightFromAbove) {
    // A raised block under the eye's end of the view: its lifted edge seen from the pivot caps the height.
    AddQuad(FreeAvoidQuad({-2, 1.5f, -3}, {2, 1.5f, -3}, {-2, 1.5f, -8}, {2, 1.5f, -8}, kCameraMaskTarget));
    const float eye[4] = {0, 3, -5, 0}, look[4] = {0, 1, 0, 0};
    Place(eye, look);
    free->m_targetHeight = free->m_orbitHeight;
    const float before = free->m_orbitHeight;
    free->LimitHeightByGeometry();
    EXPECT_LT(free->m_lowerClearance, kFreeNoClearance);
    EXPECT_TRUE(free->m_stateFlags & kFreeHeightLimitedAbove);
    EXPECT_LT(free->m_orbitHeight, before);
    EXPECT_LE(free->m_targetHeight, free->m_orbitHeight + 1e-6f);
    EXPECT_GE(free->m_orbitHeight, -1.0f);
}

TEST_F(FreeAvoid, ACentringHalfTurnGoesRoundTheSideWithMoreRoom) {
    cameras->SwitchNow(freeId, 0);
    player.SetInputMode(2);
    player.cameraCentreRequest = 1;
    player.SetAngle(0xF000);  // the camera must turn 0x7000 one way or 0x9000 the other
    const float eye[4] = {0, 2.0f, 4.1f, 0}, look[4] = {0, 1.4f, 0, 0};
    auto remainderWithWallAt = [&](float x) {
        ctt::empty_collision_world();
        blocks.clear();
        if (x != 0.0f) AddQuad(FreeAvoidQuad({x, -4, -8}, {x, 8, -8}, {x, -4, 8}, {x, 8, 8}, kCameraMaskEye));
        free->SetTarget(look);
        free->SetEye(eye);
        free->Update();
        return free->m_centreRemainder;
    };
    // The side the -90 degree probe sweeps toward, seen from the look-at toward the eye (+z).
    const float minusSide = RotateVectorY16(CameraVec{0, 0, 1, 0}, -0x4000).x > 0.0f ? 1.0f : -1.0f;
    EXPECT_GT(remainderWithWallAt(0.0f), 0x6000 - 1792 - 1);      // open: the short way
    EXPECT_GT(remainderWithWallAt(-2.0f * minusSide), 0);         // room on the -90 side: still the short way
    EXPECT_EQ(remainderWithWallAt(2.0f * minusSide), -0x8000);    // walled: round the other side, clamped
}

}  // namespace
