// The free camera's turns around walls, its height limits, the lock-on framing and the crowd lean.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cmath>
#include <vector>

#include "engine/base/angle.h"
#include "src/camera/camera_collision.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_math.h"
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

// The same two-sided quad with a surface attribute on both its faces.
std::vector<uint8_t> FreeAvoidGround(std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c,
                                     std::array<float, 3> d, uint32_t attribute) {
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf({a, b, c, d}, {{0, 1, 2}, {1, 3, 2}, {0, 2, 1}, {1, 2, 3}}, {});
    for (auto& t : set.triangles) t.attribute = attribute;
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

// Without a clear view the obstacle turn keeps the way the assist already turned, else heads for the side
// where the pivot was last seen, easing in by at most 384 a frame.
TEST_F(FreeAvoid, ABlockedViewTurnsTowardTheLastClearPivotOrKeepsTheAssistsWay) {
    struct Case {
        int32_t previousAssist;
        float clearPivotX;  // the sideways direction of a view along +z is +x
        int32_t turn;
    } cases[] = {{0, 1.0f, 384}, {0, -1.0f, -384}, {-50, 1.0f, -384}, {50, -1.0f, 384}};
    const float eye[4] = {0, 1, -4, 0}, look[4] = {0, 1, 0, 0};
    for (const Case& c : cases) {
        Place(eye, look);
        free->m_lineBlocked = 1;
        free->m_yawSpeed = free->m_assistSpeed = 0;
        free->m_prevAssistSpeed = c.previousAssist;
        free->m_stateFlags = 0;
        const float clear[4] = {c.clearPivotX, 1, 0, 0};
        std::memcpy(free->m_lastClearPivot, clear, sizeof clear);
        const int32_t before = free->m_yaw;
        free->AutoTurnAroundObstacles();
        EXPECT_EQ(free->m_yaw - before, c.turn) << c.previousAssist << " " << c.clearPivotX;
        EXPECT_EQ(free->m_assistSpeed, c.turn);
        EXPECT_EQ(free->m_leftClearance, 0.0f);
        EXPECT_EQ(free->m_rightClearance, 0.0f);
        EXPECT_NE(free->m_stateFlags & kFreeTurnFromFreeSide, 0u);
    }
}

// With a clear view a yaw speed that would swing the eye into a wall on the side it turns to stops short
// of it (the squeeze bit of that side); a wall on the other side leaves the turn whole.
TEST_F(FreeAvoid, ATurnTowardAWallBesideTheViewStopsShortOfIt) {
    // A positive yaw speed moves an eye behind a +z view toward -x, the side of the right-hand probe.
    ASSERT_LT(vqd::angle16_sin(0x8000 + 256), 0.0f);
    // The wall slants in toward the eye, so that the probes first touch it beside the eye.
    struct Case {
        float wallX;  // side of the wall (-x: the right-hand probe, +x: the left-hand one, 0: none)
        int32_t speed;
        bool squeezed;
    } cases[] = {{-1.0f, 4000, true}, {1.0f, 4000, false}, {0.0f, 4000, false}};
    const float eye[4] = {0, 1, -4, 0}, look[4] = {0, 1, 0, 0};
    for (const Case& c : cases) {
        ctt::empty_collision_world();
        blocks.clear();
        const float nearX = 0.267f * c.wallX, farX = 2.0f * c.wallX;
        if (c.wallX != 0.0f)
            AddQuad(FreeAvoidQuad({nearX, -4, -4.5f}, {nearX, 4, -4.5f}, {farX, -4, 2}, {farX, 4, 2}, ~0u));
        Place(eye, look);
        free->m_lineBlocked = 0;
        free->m_stateFlags = 0;
        free->m_assistSpeed = free->m_prevAssistSpeed = 0;
        free->m_yawSpeed = c.speed;
        const int32_t before = free->m_yaw;
        free->AutoTurnAroundObstacles();
        const int32_t turned = free->m_yaw - before;
        EXPECT_EQ((free->m_stateFlags & kFreeSqueezedPositive) != 0, c.squeezed) << c.wallX;
        if (c.squeezed) {
            EXPECT_GT(free->m_yawSpeed, 0) << c.wallX;
            EXPECT_LT(free->m_yawSpeed, c.speed) << c.wallX;
            EXPECT_LT(turned, c.speed) << c.wallX;
        } else {
            EXPECT_EQ(free->m_yawSpeed, c.speed) << c.wallX;
            EXPECT_EQ(turned, c.speed) << c.wallX;
        }
        if (c.wallX < 0.0f) {
            EXPECT_LT(free->m_rightClearance, kFreeNoClearance);
        }
        if (c.wallX > 0.0f) {
            EXPECT_LT(free->m_leftClearance, kFreeNoClearance);
        }
    }
}

// Standing with the back to a wall: the close-wall turn starts below 0.95 between eye and pivot, grows with
// the closeness and reaches the full turn assist speed at about 0.28; it turns away from the nearer side.
TEST_F(FreeAvoid, TheCloseWallTurnGrowsAsTheEyeNearsThePivot) {
    struct Case {
        float distance;
        float left, right;  // clearances of the side probes
        int32_t speed;
    } cases[] = {
        {1.2f, 5.0f, 1.0f, 0},      {0.95f, 5.0f, 1.0f, 0},   {0.8f, 5.0f, 1.0f, -115},
        {0.5f, 5.0f, 1.0f, -345},   {0.5f, 1.0f, 5.0f, 345},  {0.28f, 1.0f, 5.0f, 512},
        {0.1f, 1.0f, 5.0f, 512},
    };
    const float look[4] = {0, 1, 0, 0};
    for (const Case& c : cases) {
        const float eye[4] = {0, 1, -c.distance, 0};
        Place(eye, look);
        free->m_stateFlags = 0;
        free->m_yawSpeed = 0;
        free->m_leftClearance = c.left;
        free->m_rightClearance = c.right;
        free->TurnFromCloseWall();
        EXPECT_EQ(free->m_yawSpeed, c.speed) << c.distance << " " << c.left;
        if (c.speed == 0) {
            EXPECT_EQ(free->m_stateFlags & (kFreeCloseWallNegative | kFreeCloseWallPositive), 0u);
        }
    }
    // The direction is chosen once: swapped clearances keep the turn going the same way, and a faster
    // manual turn the same way is kept.
    const float eye[4] = {0, 1, -0.5f, 0};
    Place(eye, look);
    free->m_stateFlags = 0;
    free->m_yawSpeed = 0;
    free->m_leftClearance = 5.0f;
    free->m_rightClearance = 1.0f;
    free->TurnFromCloseWall();
    free->m_leftClearance = 1.0f;
    free->m_rightClearance = 5.0f;
    free->m_yawSpeed = -600;
    free->TurnFromCloseWall();
    EXPECT_EQ(free->m_yawSpeed, -600);
    EXPECT_NE(free->m_stateFlags & kFreeCloseWallNegative, 0u);
}

// Through the frame: an eye standing close to the pivot turns on its own, starting at the pad turn's
// acceleration of 96 a frame.
TEST_F(FreeAvoid, TheFrameTurnsAnEyeThatStandsCloseToThePlayer) {
    cameras->SwitchNow(freeId, 0);
    player.SetInputMode(2);
    const float look[4] = {0, 1.4f, 0, 0}, near[4] = {0, 2.0f, 0.5f, 0}, far[4] = {0, 2.0f, 3.0f, 0};
    free->SetTarget(look);
    free->SetEye(far);
    free->m_leftClearance = 5.0f;
    free->m_rightClearance = 1.0f;
    free->Update();
    EXPECT_EQ(free->m_yawSpeed, 0);
    free->SetTarget(look);
    free->SetEye(near);
    free->m_leftClearance = 5.0f;
    free->m_rightClearance = 1.0f;
    free->Update();
    EXPECT_EQ(free->m_yawSpeed, -96);
}

// A camera that has not seen the player for more than three frames while its yaw hardly moves is put back
// at its base framing, 33.75 degrees around the look-at away from the side whose probe hit nearer.
TEST_F(FreeAvoid, AStuckCameraIsPutBackAwayFromTheNearerWall) {
    cameras->SwitchNow(freeId, 0);
    const float plusX = RotateVectorY16(CameraVec{0, 0, 1, 0}, 6144).x > 0.0f ? 1.0f : -1.0f;
    struct Case {
        float wallFrom, wallTo;  // x extent of a wall at z = 2 between look-at and eye
        float eyeSide;           // the side the eye is put on (0: not stuck)
    } cases[] = {{-1.0f, 4.0f, -1.0f}, {-4.0f, 1.0f, 1.0f}, {3.0f, 4.0f, 0.0f}};
    const float look[4] = {0, 1.4f, 0, 0}, eye[4] = {0, 2.0f, 4.1f, 0};
    for (const Case& c : cases) {
        ctt::empty_collision_world();
        blocks.clear();
        const float a = c.wallFrom * plusX, b = c.wallTo * plusX;
        AddQuad(FreeAvoidQuad({a, -4, 2}, {a, 8, 2}, {b, -4, 2}, {b, 8, 2}, kCameraMaskTarget | kCameraMaskEye));
        free->SetTarget(look);
        free->SetEye(eye);
        free->SetHeadingControl(0);
        free->m_blockedFrames = 3;  // blind for three frames already
        free->Update();
        if (c.eyeSide == 0.0f) {
            EXPECT_EQ(free->m_blockedFrames, 0) << c.wallFrom;
            EXPECT_EQ(free->m_headingControl, 0) << c.wallFrom;
            continue;
        }
        EXPECT_EQ(free->m_headingControl, 1) << c.wallFrom;
        const float side = (free->m_eye[0] - free->m_target[0]) * plusX;
        EXPECT_GT(side * c.eyeSide, 1.0f) << c.wallFrom;
        // 33.75 degrees from the heading, which this frame's obstacle turn (at most 384) had already moved.
        EXPECT_NEAR(std::abs(static_cast<int16_t>(free->m_yaw)), 0x1800, 384) << c.wallFrom;
        EXPECT_NEAR(free->m_orbitDistance, free->m_baseDistance, 1e-3f) << c.wallFrom;
    }
}

// On a slope rising toward the eye the target height lifts by a fifth of the ground's rise (at most 0.3),
// but only when both grounds are one surface and the ground under the look-at is not flat.
TEST_F(FreeAvoid, TheGroundRisingBehindOnOneSurfaceLiftsTheTargetHeight) {
    struct Case {
        float slope;  // rise of the look-at's ground per metre toward the eye
        float eyeGround;
        uint32_t eyeAttribute;
        float lift;
    } cases[] = {
        {0.2f, 1.0f, 7, 0.2f}, {0.2f, 3.0f, 7, 0.3f}, {0.2f, 1.0f, 8, 0.0f}, {0.0f, 1.0f, 7, 0.0f}, {0.2f, -1.0f, 7, 0.0f},
    };
    const float eye[4] = {0, 4.5f, 4, 0}, look[4] = {0, 1.4f, 0, 0};
    for (const Case& c : cases) {
        ctt::empty_collision_world();
        blocks.clear();
        AddQuad(FreeAvoidGround({-2, -c.slope, -1}, {2, -c.slope, -1}, {-2, c.slope, 1}, {2, c.slope, 1}, 7));
        AddQuad(FreeAvoidGround({-2, c.eyeGround, 3}, {2, c.eyeGround, 3}, {-2, c.eyeGround, 5}, {2, c.eyeGround, 5},
                                c.eyeAttribute));
        Place(eye, look);
        free->m_targetHeight = 1.0f;
        free->ProbeGround();
        EXPECT_NEAR(free->m_targetHeight, 1.0f + c.lift, 1e-4f) << c.slope << " " << c.eyeGround << " " << c.eyeAttribute;
    }
}

}  // namespace
