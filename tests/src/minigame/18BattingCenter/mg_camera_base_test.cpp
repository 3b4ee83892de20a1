/*
 * Checks how minigame cameras are created, registered and released, how the history turns recorded
 * positions into velocities, how a camera segment is clipped against collision, and how smoothing
 * depends on time. MGCreateCamera registers with the camera manager when there is one and gives id
 * -1 when there is not, and MGReleaseCamera follows a different path in each case. The history
 * compares its newest entry with the previous one, so a test places the eye, calls Reset, moves
 * the eye and then calls Record with the step's length.
 */
#include "src/minigame/18BattingCenter/mg_camera_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/collision/collision_world.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"
#include "tests/support/kctd_writer.h"

namespace {

// The empty Update keeps the camera where the test put it while the manager runs, so any velocity
// comes from MoveEye alone. Release is counted to show that the owner's release reaches the
// camera.
class HoldingCamera final : public MGBattingCamBase {
public:
    void Update() override {}
    void Release() override { ++releases; }
    int releases = 0;
};

class MGCameraHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(world.cameras, nullptr);
        camera = MGCreateCamera<HoldingCamera>();
        ASSERT_NE(camera, nullptr);
        ASSERT_GE(camera->camId, 0);
        world.cameras->SetCurrentCamera(camera->camId);
        // The first update after a switch raises m_cut, and Record resets the history while it is
        // set. The second update clears it, so that the tests can measure motion.
        world.cameras->Update();
        world.cameras->Update();  // the switch's cut is over
        ASSERT_EQ(world.cameras->m_cut, 0);
    }
    // The owner lets go of its camera before the manager goes, as a minigame does.
    void TearDown() override { MGReleaseCamera(camera); }
    // Only x varies and the target is left alone, so the expected y velocity and look-at velocity
    // are zero.
    void MoveEye(float x) {
        const float eye[3] = {x, 2.0f, 0.0f};
        camera->SetEye(eye);
    }
    mg_camera_test::CameraWorld world;
    HoldingCamera* camera = nullptr;
};

TEST_F(MGCameraHistoryTest, ACameraIsNamedRegisteredAndFoundUnderItsId) {
    EXPECT_EQ(world.cameras->FindCamera(camera->camId), camera);
    EXPECT_STREQ(camera->GetName(), "Class");
    MGReleaseCamera(camera);
    EXPECT_EQ(camera->releases, 1);
    // The release is merely queued here, with transition 0; the manager carries it out at its next
    // update.
    ASSERT_EQ(world.cameras->GetPendingRemovals(), 1u);
    EXPECT_EQ(world.cameras->GetPendingRemoval(0).id, camera->camId);
    EXPECT_EQ(world.cameras->GetPendingRemoval(0).transition, 0);
    // TearDown releases whatever the member still holds, so it must be cleared or the same camera
    // would be released twice.
    camera = nullptr;  // released
}

TEST_F(MGCameraHistoryTest, TheHistoryBecomesTheGlobalsRecordAndLeavesIt) {
    {
        MGCameraHistory history;
        EXPECT_EQ(g_Batting.cameraHistory, &history);
    }
    EXPECT_EQ(g_Batting.cameraHistory, nullptr);
}

// The eye moves 3 units in a step of 1.5, which gives 3 / 1.5 = 2 per unit of time.
TEST_F(MGCameraHistoryTest, AMovingCameraGivesItsVelocityPerStep) {
    MGCameraHistory history;
    MoveEye(0.0f);
    history.Reset();
    MoveEye(3.0f);
    history.Record(1.5f);
    float v[4];
    history.GetEyeVelocity(v);
    EXPECT_FLOAT_EQ(v[0], 2.0f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);
    history.GetLookAtVelocity(v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
}

TEST_F(MGCameraHistoryTest, ASwitchInAFrameResetsTheHistorySoTheNextCameraInheritsNoMotion) {
    MGCameraHistory history;
    MoveEye(0.0f);
    history.Reset();
    MoveEye(4.0f);
    // Gives the first camera a velocity of 4, so that the zero found after the switch can come
    // from nothing but the reset.
    history.Record(1.0f);
    HoldingCamera* next = MGCreateCamera<HoldingCamera>();
    ASSERT_NE(next, nullptr);
    world.cameras->RequestSwitch(next->camId, 0, 0);  // a cut
    world.cameras->Update();
    ASSERT_NE(world.cameras->m_cut, 0);
    history.Record(1.0f);
    float v[4];
    history.GetEyeVelocity(v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    // The clock had already reached 1. A value of 1 again, and not 2, shows that it restarted at 0
    // and then took this step, with both entries now holding the new camera.
    EXPECT_FLOAT_EQ(history.clock, 1.0f);
    EXPECT_EQ(history.current, 1u);
    EXPECT_FLOAT_EQ(history.Previous().time, 0.0f);
    MGReleaseCamera(next);
}

// 107999 + 0.5 stays as it is, while the next step would give 108000.5 and is rebased to 0. The
// older entry moves by the same amount, from 107999.5 to -1, so the difference stays 1 and the
// eye's move from 0 to 1 still reads as velocity 1.
TEST_F(MGCameraHistoryTest, TheHourRebaseKeepsTheTimeBetweenTheEntries) {
    MGCameraHistory history;
    history.Reset();
    history.clock = 107999.0f;
    history.entries[0].time = 107998.0f;
    history.entries[1].time = 107999.0f;
    history.current = 1;
    MoveEye(0.0f);
    history.Record(0.5f);  // not yet past the hour
    EXPECT_FLOAT_EQ(history.clock, 107999.5f);
    MoveEye(1.0f);
    history.Record(1.0f);
    EXPECT_FLOAT_EQ(history.clock, 0.0f);
    EXPECT_FLOAT_EQ(history.Newest().time, 0.0f);
    EXPECT_FLOAT_EQ(history.Newest().time - history.Previous().time, 1.0f);
    float v[4];
    history.GetEyeVelocity(v);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
}

// The eye jumps 5 units in no time. An unguarded 5 / 0 would give infinity and the unmoved
// components 0 / 0, which is NaN and equals nothing, so the exact comparison catches both.
TEST_F(MGCameraHistoryTest, AZeroStepGivesZeroVelocityNotADivisionByZero) {
    MGCameraHistory history;
    MoveEye(0.0f);
    history.Reset();
    MoveEye(5.0f);
    history.Record(0.0f);
    float eye[4], look[4];
    history.GetEyeVelocity(eye);
    history.GetLookAtVelocity(look);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(eye[i], 0.0f) << i;
        EXPECT_EQ(look[i], 0.0f) << i;
    }
}

TEST_F(MGCameraHistoryTest, TheCaptureCopiesFieldOfViewPointsAndMatrices) {
    camera->SetFov(0.5f);
    const float target[3] = {1.0f, 2.0f, 3.0f};
    camera->SetTarget(target);
    // The matrices are written directly and no update runs before the capture, so these values can
    // only arrive by copying.
    camera->m_view[13] = 7.0f;
    camera->m_projection[0] = 3.0f;
    MGCameraHistoryEntry entry;
    MGCameraHistory::Capture(entry, camera, 4.0f);
    EXPECT_FLOAT_EQ(entry.time, 4.0f);
    EXPECT_FLOAT_EQ(entry.fov, 0.5f);
    EXPECT_FLOAT_EQ(entry.lookAt[2], 3.0f);
    EXPECT_FLOAT_EQ(entry.eye[1], camera->m_eye[1]);
    EXPECT_FLOAT_EQ(entry.view[13], 7.0f);
    EXPECT_FLOAT_EQ(entry.projection[0], 3.0f);
}

// The counter is shared by all objects of the class and outlives each test, so a test must zero it
// before the destruction it wants to count.
class CountedCamera final : public MGBattingCamBase {
public:
    ~CountedCamera() override { ++destroyed; }
    void Update() override {}
    static inline int destroyed = 0;
};

TEST(MGCameraCreation, WithoutAManagerACameraHasNoIdAndItsReleaseDestroysIt) {
    CActionCameraManager* saved = g_pActionCameraManager;
    g_pActionCameraManager = nullptr;
    CountedCamera::destroyed = 0;
    CountedCamera* camera = MGCreateCamera<CountedCamera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->camId, -1);
    MGReleaseCamera(camera);
    EXPECT_EQ(CountedCamera::destroyed, 1);
    g_pActionCameraManager = saved;
}

// A manager that goes while an owner holds its registered camera destroys the camera but leaves the block
// to the owner's release: a camera made meanwhile without a manager cannot take that address, so each
// release does what its own camera needs (the old owner's frees the block and destroys nothing twice).
TEST(MGCameraCreation, AManagersDestroyedCameraKeepsItsAddressUntilItsOwnerReleasesIt) {
    // Records may remain from elsewhere in the process, so the test compares with this starting
    // count and does not expect zero.
    const size_t recordsBefore = MGRegisteredCameraCount();
    CountedCamera* registered = nullptr;
    {
        mg_camera_test::CameraWorld world;
        ASSERT_NE(world.cameras, nullptr);
        registered = MGCreateCamera<CountedCamera>();
        ASSERT_NE(registered, nullptr);
        ASSERT_GE(registered->camId, 0);
        CountedCamera::destroyed = 0;
    }  // the manager destroys it
    ASSERT_EQ(CountedCamera::destroyed, 1);
    EXPECT_EQ(MGRegisteredCameraCount(), recordsBefore + 1);
    CActionCameraManager* saved = g_pActionCameraManager;
    g_pActionCameraManager = nullptr;
    std::vector<CountedCamera*> made;
    // Eight cameras are kept alive together, so each takes a block of its own and a freed address
    // would have several chances to come back.
    for (int i = 0; i < 8; ++i) {
        made.push_back(MGCreateCamera<CountedCamera>());
        ASSERT_NE(made.back(), nullptr);
        EXPECT_NE(made.back(), registered) << i;
    }
    for (CountedCamera* camera : made) MGReleaseCamera(camera);
    EXPECT_EQ(CountedCamera::destroyed, 1 + 8);
    MGReleaseCamera(registered);  // the old owner's late release
    // The total stays at 1 + 8: the late release gives up the block and its record without running
    // the destructor again.
    EXPECT_EQ(CountedCamera::destroyed, 1 + 8);
    EXPECT_EQ(MGRegisteredCameraCount(), recordsBefore);
    g_pActionCameraManager = saved;
}

// Released while its manager lives, a registered camera is removed by the manager's next camera update and
// its block freed then: no record is left behind.
TEST(MGCameraCreation, AReleasedRegisteredCameraGoesAtTheManagersNextUpdate) {
    const size_t recordsBefore = MGRegisteredCameraCount();
    mg_camera_test::CameraWorld world;
    ASSERT_NE(world.cameras, nullptr);
    CountedCamera* camera = MGCreateCamera<CountedCamera>();
    ASSERT_NE(camera, nullptr);
    ASSERT_GE(camera->camId, 0);
    const int32_t id = camera->camId;
    CountedCamera::destroyed = 0;
    MGReleaseCamera(camera);
    // The destructor must not have run yet, because the manager still has the camera registered
    // until its update.
    EXPECT_EQ(CountedCamera::destroyed, 0);
    world.cameras->Update();
    EXPECT_EQ(CountedCamera::destroyed, 1);
    EXPECT_EQ(world.cameras->FindCamera(id), nullptr);
    EXPECT_EQ(MGRegisteredCameraCount(), recordsBefore);
}

// With nothing in the way the end at y -3 comes back as it is. With the floor in place the segment
// from y 3 to -3 meets it at (1, 0, 1), and the answer is lifted by 0.1 to keep the camera off the
// surface.
TEST(MGCameraClip, AFreeSegmentAnswersItsEndUnchangedAndAHitIsRaised) {
    float out[3];
    const float from[3] = {1.0f, 3.0f, 1.0f}, to[3] = {1.0f, -3.0f, 1.0f};
    ClipCameraPoint(out, from, to);
    EXPECT_FLOAT_EQ(out[1], -3.0f);  // not raised
    // A floor at height 0 over [0, 4] x [0, 4].
    zelk_test::KctdSet set =
        zelk_test::kctd_single_leaf({{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {4, 0, 4}}, {{0, 1, 2}, {2, 1, 3}}, {});
    std::vector<uint8_t> block = zelk_test::write_kctd(set);
    const uint32_t handle = ct::register_set(block.data(), uint32_t(block.size()));
    ASSERT_NE(handle, ct::kInvalidHandle);
    ClipCameraPoint(out, from, to);
    // The set is removed before the checks, so the floor cannot stay behind for later tests, and
    // the block's bytes are still alive at that moment.
    ct::remove(handle);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_NEAR(out[1], 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
}

// The share of the distance left after time t is 0.8 to the power t. From 0 towards 10, one step
// of 2 leaves 0.64 and lands on 3.6; two steps of 1 go to 2 and then 2 + 8 * 0.2 = 3.6.
TEST(MGCameraSmoothing, TheSmoothingIsTheSameOverAnySplitOfTheTime) {
    const float once = MGSmooth(0.0f, 10.0f, 0.8f, 2.0f);
    const float twice = MGSmooth(MGSmooth(0.0f, 10.0f, 0.8f, 1.0f), 10.0f, 0.8f, 1.0f);
    EXPECT_NEAR(once, twice, 1e-4f);
    EXPECT_NEAR(once, 10.0f * (1.0f - 0.64f), 1e-4f);
    float p[3] = {0, 0, 0}, v[3] = {1, 0, 0};
    MGDecayVelocity(p, v, 1.0f);
    EXPECT_NEAR(v[0], 0.9f, 1e-5f);
    // The position advances by the velocity already decayed: 0.9, where moving first would give
    // 1.0.
    EXPECT_NEAR(p[0], 0.9f, 1e-5f);
}

}  // namespace
