// The camera history and the view frustum the gallery rebuilds from the current camera.
#include <gtest/gtest.h>

#include "src/entity/entity.h"

#include <cmath>

#include "src/camera/camera_manager.h"
#include "src/entity/entity.h"
#include "src/minigame/26Shooting/shooting_camera.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"

using namespace MGShooting;

namespace {

// An Update that does nothing leaves the pose to the test: whatever is written to m_eye and
// m_target is exactly what the history samples, even after the manager has run its frame.
class StillCamera final : public CCameraBase {
public:
    void Update() override {}
};

// Compares one four-float row, either an axis, a point or a plane (normal, then offset). The
// tolerance of 2e-5 leaves room for expected values written to five decimals.
void ExpectRow(const float* row, float x, float y, float z, float w, const char* what) {
    EXPECT_NEAR(row[0], x, 2e-5f) << what;
    EXPECT_NEAR(row[1], y, 2e-5f) << what;
    EXPECT_NEAR(row[2], z, 2e-5f) << what;
    EXPECT_NEAR(row[3], w, 2e-5f) << what;
}

// A projection whose first two diagonal elements are 1 / a and 1 / b.
void Projection(float a, float b, float* p) {
    // Here a and b are half the width and height of the view at distance 1. With a = 0.5, p[0] is
    // 2 and the right edge passes through (0.5, 0, -1).
    for (int32_t i = 0; i < 16; ++i) p[i] = 0.0f;
    p[0] = 1.0f / a;
    p[5] = 1.0f / b;
    p[10] = -1.0f;
    p[11] = -1.0f;
}

TEST(ShootingViewFrustum, PlanesOfAnIdentityView) {
    MGShootingViewFrustum f;
    // Constructing a frustum is enough to make it the one Instance returns; no separate
    // registration call is made.
    EXPECT_EQ(MGShootingViewFrustum::Instance(), &f);
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float p[16];
    Projection(0.5f, 0.25f, p);
    f.BuildFrom(view, p);
    ExpectRow(f.m_rows[4], 1, 0, 0, 0, "x axis");
    ExpectRow(f.m_rows[6], 0, 0, 1, 0, "z axis");
    ExpectRow(f.m_rows[7], 0, 0, 0, 1, "eye");
    // Plane normals point into the view. The edge point (0.5, 0, -1) gives -0.89443 x 0.5 +
    // 0.44721 = 0, and the point straight ahead, (0, 0, -1), gives +0.44721.
    ExpectRow(f.m_rows[20], -0.89443f, 0, -0.44721f, 0, "full right");
    ExpectRow(f.m_rows[21], 0.89443f, 0, -0.44721f, 0, "full left");
    ExpectRow(f.m_rows[22], 0, -0.97014f, -0.24254f, 0, "full top");
    ExpectRow(f.m_rows[23], 0, 0.97014f, -0.24254f, 0, "full bottom");
    ExpectRow(f.m_rows[12], -1, 0, 0, 0, "inner right: the centre line");
    // The inner left, top and bottom planes lie at 0.8 of the full half extents: 0.37139 / 0.92848
    // = 0.4 = 0.8 x 0.5, and 0.19612 / 0.98058 = 0.2 = 0.8 x 0.25. The inner right plane does not
    // follow this ratio.
    ExpectRow(f.m_rows[13], 0.92848f, 0, -0.37139f, 0, "inner left");
    ExpectRow(f.m_rows[14], 0, -0.98058f, -0.19612f, 0, "inner top");
    ExpectRow(f.m_rows[15], 0, 0.98058f, -0.19612f, 0, "inner bottom");
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) {
            // Rows 8 to 11 and 16 to 19 hold the world-space planes, rows 12 to 15 and 20 to 23
            // the same planes in view space. Under an identity view the two spaces coincide, so
            // each pair must match.
            EXPECT_NEAR(f.m_rows[8 + r][c], f.m_rows[12 + r][c], 1e-6f);
            EXPECT_NEAR(f.m_rows[16 + r][c], f.m_rows[20 + r][c], 1e-6f);
        }
}

TEST(ShootingViewFrustum, TurnedCameraGivesWorldPlanes) {
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    // The camera's axes in the world: right (c, 0, s), up y, back (-s, 0, c), eye (1, 2, 3).
    const float axes[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
    const float eye[3] = {1, 2, 3};
    // The view matrix is the inverse of the camera's placement: the axes go in as columns, and
    // elements 12 to 14 hold minus the eye's projection on each axis, which takes the eye itself
    // to the origin.
    float view[16] = {};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t i = 0; i < 3; ++i) view[4 * r + i] = axes[i][r];
    for (int32_t i = 0; i < 3; ++i) view[12 + i] = -(axes[i][0] * eye[0] + axes[i][1] * eye[1] + axes[i][2] * eye[2]);
    view[15] = 1.0f;
    float p[16];
    Projection(0.5f, 0.25f, p);
    MGShootingViewFrustum f;
    f.BuildFrom(view, p);
    ExpectRow(f.m_rows[7], 1, 2, 3, 1, "eye");
    // The normal is minus the camera's right axis, and the offset makes the plane pass through the
    // eye: 0.95534 x 1 + 0.29552 x 3 = 1.84190.
    ExpectRow(f.m_rows[8], -0.95534f, 0, -0.29552f, 1.84190f, "inner right in the world");
    // A point on the view axis lies on the inner right plane, one a little to the right outside it.
    const float* pl = f.m_rows[8];
    // The third axis points backward, so subtracting four times it moves four units forward from
    // the eye.
    const float ahead[3] = {eye[0] - 4 * axes[2][0], eye[1] - 4 * axes[2][1], eye[2] - 4 * axes[2][2]};
    EXPECT_NEAR(pl[0] * ahead[0] + pl[1] * ahead[1] + pl[2] * ahead[2] + pl[3], 0.0f, 1e-5f);
    // A step of 0.1 along the right axis gives a plane value of about -0.1. The sign is what
    // matters: outside is negative.
    const float right[3] = {ahead[0] + 0.1f * c, ahead[1], ahead[2] + 0.1f * s};
    EXPECT_LT(pl[0] * right[0] + pl[1] * right[1] + pl[2] * right[2] + pl[3], 0.0f);
}

// The base fixture for the camera tests, with a fresh camera world for each test. SetUp stops a
// test whose world has no camera manager, since the helpers use it without checking.
class ShootingCamHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(world.cameras, nullptr); }
    // Adds the camera and makes it current. RequestSwitch only asks for the change; the Update
    // after it carries it out, so without that call the history would sample some other camera.
    int32_t Use(StillCamera* camera) {
        const int32_t id = int32_t(world.cameras->AddCamera(camera));
        world.cameras->RequestSwitch(id, 0, 0);
        world.cameras->Update();
        return id;
    }
    mg_camera_test::CameraWorld world;
};

// Reset samples the current camera once and counts no motion, though the eye already stands at 4.
// The next sample at 6, one frame later, gives (6 - 4) / 1 = 2.
TEST_F(ShootingCamHistoryTest, ResetStartsStillAndUpdatesGiveVelocity) {
    auto* cam = new StillCamera;
    Use(cam);
    cam->m_eye[0] = 4.0f;
    MGShootingCamHistory h;
    h.Reset();
    float v[4];
    h.GetEyeVelocity(v);
    EXPECT_EQ(v[0], 0.0f);
    // Clears the cut flag after the switch made by Use. With the flag set, Update would restart
    // the history and the velocity would stay 0, as CutResetsTheHistory shows.
    world.cameras->m_cut = 0;
    cam->m_eye[0] = 6.0f;
    h.Update(1.0f);
    h.GetEyeVelocity(v);
    EXPECT_FLOAT_EQ(v[0], 2.0f);
    cam->m_eye[0] = 7.0f;
    h.Update(0.5f);
    h.GetEyeVelocity(v);
    EXPECT_FLOAT_EQ(v[0], 2.0f);  // one unit over half a frame
}

TEST_F(ShootingCamHistoryTest, StoppedClockGivesNoVelocity) {
    auto* cam = new StillCamera;
    Use(cam);
    MGShootingCamHistory h;
    h.Reset();
    world.cameras->m_cut = 0;
    cam->m_eye[1] = 9.0f;
    // The eye has moved 9 units in zero time. Dividing by the elapsed time would give infinity, so
    // a stopped clock has to yield exactly 0 in every component.
    h.Update(0.0f);
    float v[4];
    h.GetEyeVelocity(v);
    for (float x : v) EXPECT_TRUE(std::isfinite(x) && x == 0.0f);
    h.GetTargetVelocity(v);
    for (float x : v) EXPECT_EQ(x, 0.0f);
}

TEST_F(ShootingCamHistoryTest, CutResetsTheHistory) {
    auto* cam = new StillCamera;
    Use(cam);
    MGShootingCamHistory h;
    h.Reset();
    cam->m_eye[2] = 5.0f;
    world.cameras->m_cut = 1;
    // On a cut the new pose is recorded and the clock runs on, but the jump from 0 to 5 does not
    // count as motion. Otherwise a shot started next would inherit a false velocity.
    h.Update(1.0f);
    EXPECT_EQ(h.m_clock, 1.0f);
    float v[4];
    h.GetEyeVelocity(v);
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(h.Latest().eye[2], 5.0f);
}

TEST_F(ShootingCamHistoryTest, NewShotStartsFromTheRecordedPoseAndMotion) {
    auto* cam = new StillCamera;
    Use(cam);
    MGShootingCamHistory h;
    h.Reset();
    world.cameras->m_cut = 0;
    cam->m_eye[0] = 1.0f;
    h.Update(1.0f);
    MGShootingCamEnemyParams params;
    params.motionMode = 1;
    params.rollRate = 0.01f;
    // Start is given only the parameters and finds the history by itself, so h must stay alive
    // until here. The shot takes over the last recorded eye, 1, and its velocity of one unit a
    // frame.
    MGShootingCamEnemy* shot = MGShootingCamEnemy::Start(&params);
    ASSERT_NE(shot, nullptr);
    EXPECT_GE(shot->m_id, 0);
    EXPECT_EQ(shot->m_eye[0], 1.0f);
    EXPECT_FLOAT_EQ(shot->m_eyeVelocity[0], 1.0f);
    EXPECT_EQ(shot->m_eyeOffset[0], -0.5f);
    EXPECT_EQ(shot->m_eyeOffset[2], -2.0f);
    // Start has only requested the switch; the shot becomes the current camera in the manager's
    // next update.
    world.cameras->Update();
    EXPECT_EQ(world.cameras->GetCurrentCamera(), shot);
}

// With every camera id taken, no shot starts, and the camera the manager refused is destroyed at once (an
// entity's destruction lowers the lifecycle counter by one).
TEST_F(ShootingCamHistoryTest, AShotTheManagerRefusesIsDestroyed) {
    // Adds cameras until the manager reports failure. The filler it refuses still belongs to the
    // test and is deleted here, before the count and the lifecycle counter are read.
    for (;;) {
        auto* filler = new StillCamera;
        if (world.cameras->AddCamera(filler) != kCameraIdFailure) continue;
        delete filler;
        break;
    }
    const uint32_t cameraCount = world.cameras->GetCameraCount();
    const MGShootingCamEnemyParams params;
    struct Case {
        const char* shot;
        // The five Start functions take different arguments. Wrapping each in a lambda without
        // captures gives them one signature, so a single loop can check them all.
        CCameraBase* (*start)(const MGShootingCamEnemyParams*);
    };
    const Case cases[] = {
        {"enemy", [](const MGShootingCamEnemyParams* p) -> CCameraBase* { return MGShootingCamEnemy::Start(p); }},
        {"blend", [](const MGShootingCamEnemyParams*) -> CCameraBase* { return MGShootingCamLerp::Start(nullptr, 30.0f); }},
        {"play", [](const MGShootingCamEnemyParams*) -> CCameraBase* { return MGShootingCamGame::Start(nullptr); }},
        {"end", [](const MGShootingCamEnemyParams*) -> CCameraBase* { return MGShootingCamPlayer::Start(0); }},
        {"title", [](const MGShootingCamEnemyParams*) -> CCameraBase* { return MGShootingCamTitle::Start(); }},
    };
    for (const Case& c : cases) {
        // Creating a camera leaves the counter unchanged overall, and destroying it lowers it by
        // one. A refused camera that was leaked would therefore show the same count instead of one
        // less.
        const int32_t counter = EntityLifecycleCounter();
        EXPECT_EQ(c.start(&params), nullptr) << c.shot;
        EXPECT_EQ(EntityLifecycleCounter(), counter - 1) << c.shot << ": the refused camera is still alive";
        EXPECT_EQ(world.cameras->GetCameraCount(), cameraCount) << c.shot;
    }
}

// A quarter turn about y takes x to -z and z to x (right-handed); any turn keeps the axis itself.
TEST(ShootingAxisRotation, QuarterTurnsFollowTheRightHandRule) {
    float m[16];
    const float y[3] = {0.0f, 1.0f, 0.0f};
    MGShooting::MakeAxisRotation(y, 1.5707963f, m);
    // Vectors are rows here: row 0 is the image of x, (0, 0, -1), and row 2 the image of z, (1, 0,
    // 0). A transposed matrix would turn the other way and fail.
    const float expected[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-5f) << i;
    // The axis has length 1 (0.36 + 0.64), and multiplying it by the matrix as a row vector must
    // give it back unchanged.
    const float d[3] = {0.6f, 0.0f, 0.8f};
    MGShooting::MakeAxisRotation(d, 0.7f, m);
    for (int32_t j = 0; j < 3; ++j) EXPECT_NEAR(d[0] * m[j] + d[1] * m[4 + j] + d[2] * m[8 + j], d[j], 1e-5f) << j;
}

TEST(ShootingRollRate, FallsWithTheLevelThenStays) {
    EXPECT_FLOAT_EQ(ShootingRollRate(0), 0.06f);
    // The factor 0.019607844 is 1/51, so level 50 gives 0.06 - 0.05 x 50/51, about 0.01098. At
    // level 51 the slope arrives at 0.01, so the rate does not jump where it becomes constant.
    EXPECT_NEAR(ShootingRollRate(50), 0.06f - 50.0f * 0.019607844f * 0.05f, 1e-9f);
    EXPECT_NEAR(ShootingRollRate(50), 0.011f, 1e-4f);
    EXPECT_EQ(ShootingRollRate(51), 0.01f);
}

}  // namespace

namespace {

class ShootingCamLerpTest : public ShootingCamHistoryTest {};

TEST_F(ShootingCamLerpTest, ThirtyFrameBlendLandsOnThe31stUpdate) {
    auto* from = new StillCamera;
    Use(from);
    MGShootingCamHistory h;
    h.Reset();
    auto* to = new StillCamera;
    world.cameras->AddCamera(to);
    to->m_eye[0] = 10.0f;
    to->m_target[2] = -5.0f;
    MGShootingCamLerp* blend = MGShootingCamLerp::Start(to, 30.0f);
    ASSERT_NE(blend, nullptr);
    // Calls the blend directly, so the count of steps is exact. After 30 steps m_framesLeft is 0
    // but the pose is still short of the goal; the next step, finding 0 frames left, sets the goal
    // pose exactly.
    for (int32_t i = 0; i < 30; ++i) blend->Update();
    EXPECT_NE(blend->m_eye[0], 10.0f);
    EXPECT_EQ(blend->m_framesLeft, 0.0f);
    blend->Update();
    EXPECT_EQ(blend->m_eye[0], 10.0f);
    EXPECT_EQ(blend->m_target[2], -5.0f);
}

TEST_F(ShootingCamLerpTest, FirstStepTakesASixteenthAndModeNineteenFreezes) {
    auto* from = new StillCamera;
    Use(from);
    MGShootingCamHistory h;
    h.Reset();
    auto* to = new StillCamera;
    world.cameras->AddCamera(to);
    const float start = from->m_eye[0];
    // A distance of 16 makes the first step easy to read: the divisor is 30 / 2 + 1 = 16, so the
    // eye moves exactly one unit.
    to->m_eye[0] = start + 16.0f;
    MGShootingCamLerp* blend = MGShootingCamLerp::Start(to, 30.0f);
    ASSERT_NE(blend, nullptr);
    const uint32_t mode = world.Manager().m_gameMode;
    world.Manager().m_gameMode = kShootingFrozenGameMode;
    // In the frozen mode both the pose and the countdown must hold. If only the pose held, the
    // blend would have fewer frames left on resuming and the step below would no longer be a
    // sixteenth.
    blend->Update();
    EXPECT_EQ(blend->m_eye[0], start);
    EXPECT_EQ(blend->m_framesLeft, 30.0f);
    world.Manager().m_gameMode = mode;
    blend->Update();
    EXPECT_FLOAT_EQ(blend->m_eye[0], start + 1.0f);  // k = 1 / (30 / 2 + 1)
}

}  // namespace

#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_player.h"
#include "src/wanderer/random15.h"

namespace {

// Adds a prepared history and an environment for the shot cameras. Their Start functions receive
// neither as an argument, so both live in the fixture for the whole test.
class ShootingShotCameraTest : public ShootingCamHistoryTest {
protected:
    // A still camera at `eye` looking at `target`, sampled so that the history holds the given eye velocity.
    void History(const float* eye, const float* target, const float* velocity) {
        auto* cam = new StillCamera;
        // The first sample is placed one frame back along the velocity. With the second at `eye`
        // after a time of 1, the history holds (eye - (eye - velocity)) / 1 = velocity. The target
        // is the same in both samples, so it has no motion.
        for (int32_t i = 0; i < 3; ++i) cam->m_eye[i] = eye[i] - velocity[i], cam->m_target[i] = target[i];
        Use(cam);
        history.Reset();
        world.cameras->m_cut = 0;
        for (int32_t i = 0; i < 3; ++i) cam->m_eye[i] = eye[i];
        history.Update(1.0f);
    }
    MGShootingCamHistory history;
    MGShootingEnvironment env;
};

TEST_F(ShootingShotCameraTest, TitleViewWidensFrom5To50DegreesAndSinksToTheMirroredSun) {
    env.m_dayOfYear = 100.0f;
    env.m_hour = 9.0f;
    const float eye[3] = {0, 2, 10}, at[3] = {0, 0, 0}, still[3] = {};
    History(eye, at, still);
    MGShootingCamTitle* title = MGShootingCamTitle::Start();
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->GetFov(), 0.0872664675f, 1e-7f);
    EXPECT_GE(title->m_eye[1], 2.0f);
    EXPECT_LE(title->m_eye[1], 4.0f);
    float sun[4];
    // The sun cycle takes fractions of a year and of a day: day 100 becomes 100/365 and hour 9
    // becomes 9/24. The title must derive the same direction from the environment's day and hour.
    env.m_sunCycle.SunDirection(sun, 100.0f / 365.0f, 9.0f / 24.0f);
    float gaze[4];
    title->GetGazeDirection(gaze);
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(gaze[i], sun[i], 1e-6f) << i;
    const float dir[3] = {title->m_target[0] - title->m_eye[0], title->m_target[1] - title->m_eye[1],
                          title->m_target[2] - title->m_eye[2]};
    // The up axis must be perpendicular to the view direction. The direction is not normalised,
    // but a zero dot product does not depend on its length.
    EXPECT_NEAR(dir[0] * title->m_up[0] + dir[1] * title->m_up[1] + dir[2] * title->m_up[2], 0.0f, 1e-5f);
    // The manager updates the current camera once a frame.
    world.cameras->Update();
    ASSERT_EQ(world.cameras->GetCurrentCamera(), title);
    // The update that makes the title current also counts it down, so fewer than 180 frames remain
    // already.
    const uint32_t afterSwitch = title->m_framesLeft;
    EXPECT_LT(afterSwitch, 180u);
    while (title->m_framesLeft > 1) world.cameras->Update();
    EXPECT_EQ(title->GetFov(), 0.87266463f) << "50 degrees on the 179th update";
    world.cameras->Update();
    EXPECT_EQ(title->m_framesLeft, 0u);
    title->GetGazeDirection(gaze);
    // At the end of the move only the height is mirrored, and at half size: a sun direction with y
    // = 0.6 gives a gaze y of -0.3, while x stays as it was.
    EXPECT_NEAR(gaze[1], -0.5f * sun[1], 1e-6f);
    EXPECT_NEAR(gaze[0], sun[0], 1e-6f);
    // Further updates must leave the finished shot alone: the counter stays at 0 instead of
    // passing below it, and the view angle keeps its final value.
    for (int32_t i = 0; i < 20; ++i) world.cameras->Update();
    EXPECT_EQ(title->m_framesLeft, 0u);
    EXPECT_EQ(title->GetFov(), 0.87266463f);
}

TEST_F(ShootingShotCameraTest, EnemyCameraDriftingEyeSlowsAndBouncesOffHeightOne) {
    const struct {
        float y, vx, vy;
        float eyeX, eyeY, velY;
    } cases[] = {
        {5.0f, 1.0f, 0.0f, 1.92f, 5.0f, 0.0f},     // 2 x 0.96
        {2.0f, 0.0f, -3.0f, 0.0f, 1.0f, 1.44f},    // 2 - 5.76 floors at 1; -0.5 x -2.88
        {2.0f, 0.0f, 0.25f, 0.0f, 2.48f, 0.24f},
    };
    for (const auto& c : cases) {
        const float eye[3] = {0, c.y, 0}, at[3] = {0, 0, -10}, v[3] = {c.vx, c.vy, 0};
        History(eye, at, v);
        MGShootingCamEnemyParams params;
        params.motionMode = 0;
        params.rollRate = 0.01f;
        MGShootingCamEnemy* shot = MGShootingCamEnemy::Start(&params);
        ASSERT_NE(shot, nullptr);
        // One step first scales the velocity by 0.96, then moves the eye by twice the result. In
        // the last case 0.25 becomes 0.24 and the height goes from 2 to 2.48. At the floor of 1
        // the vertical velocity is reversed and halved.
        shot->Update();
        EXPECT_NEAR(shot->m_eye[0], c.eyeX, 1e-5f) << c.y << " " << c.vy;
        EXPECT_NEAR(shot->m_eye[1], c.eyeY, 1e-5f) << c.y << " " << c.vy;
        EXPECT_NEAR(shot->m_eyeVelocity[1], c.velY, 1e-5f) << c.y << " " << c.vy;
        // Removes the shot and lets the manager run once, so that the next case does not begin
        // with this one still registered.
        RemoveShootingCamera(shot);
        world.cameras->Update();
    }
}

TEST_F(ShootingShotCameraTest, EndCameraOrbitsAtADistanceEasingTo8) {
    const uint32_t savedRandom = g_Random15State;
    const struct {
        int32_t variant;
        bool still;  // orbit rate 0: only the distance eases
    } cases[] = {{0, true}, {1, true}, {0, false}, {1, false}};
    for (const auto& c : cases) {
        // The seed makes the run repeatable. The orbit rate is compared by size only, so the test
        // accepts either direction of travel.
        g_Random15State = 7;
        const float eye[3] = {0, 3, 12}, at[3] = {0, 3, 0}, still[3] = {};
        History(eye, at, still);
        const int32_t lifecycle = EntityLifecycleCounter();
        MGShootingCamPlayer* end = MGShootingCamPlayer::Start(c.variant);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(EntityLifecycleCounter(), lifecycle) << "raised for the new camera, lowered by its constructor";
        EXPECT_FLOAT_EQ(end->m_rollRate, c.variant != 0 ? 0.01f : 0.04f);
        EXPECT_FLOAT_EQ(std::fabs(end->m_orbitRate), 1.6755161f);
        // The look-at point starts one unit ahead of the eye.
        EXPECT_NEAR(end->m_target[2], 11.0f, 1e-5f);
        // Stopping the orbit after Start separates the two motions: what remains is the distance
        // easing from 1, where the look-at point starts, to 8.
        if (c.still) end->m_orbitRate = 0.0f;
        world.cameras->Update();
        ASSERT_EQ(world.cameras->GetCurrentCamera(), end);
        const float start[3] = {end->m_eye[0], end->m_eye[1], end->m_eye[2]};
        // Six hundred frames give the easing time to settle before the distance is measured.
        for (int32_t i = 0; i < 600; ++i) world.cameras->Update();
        const float d[3] = {end->m_eye[0] - end->m_target[0], end->m_eye[1] - end->m_target[1],
                            end->m_eye[2] - end->m_target[2]};
        const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float moved = std::fabs(end->m_eye[0] - start[0]) + std::fabs(end->m_eye[2] - start[2]);
        if (c.still) {
            EXPECT_NEAR(dist, 8.0f, 0.05f) << c.variant;
        } else {
            // Going round, the eye trails its turning goal a little inside the circle.
            EXPECT_GT(dist, 5.0f) << c.variant;
            EXPECT_LT(dist, 8.5f) << c.variant;
            EXPECT_GT(moved, 1.0f) << "it goes round, variant " << c.variant;
        }
        EXPECT_GE(end->m_eye[1], 0.9f) << c.variant;
        RemoveShootingCamera(end);
        world.cameras->Update();
    }
    g_Random15State = savedRandom;
}

TEST_F(ShootingShotCameraTest, PlaceBehindStandsTwoRightAndEightBackAtLeastAtHeightOne) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Looking straight up from (0, 5, 0): right x, up z, back -y.
    const float upward[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 5, 1};
    // The expected eye is the object plus 2 to the right and 8 backward. Only the eye is lifted to
    // height 1; in the second case the look-at point stays at 0. With a vertical view, going 8
    // back would put the eye at 5 - 8 = -3, so the camera backs off along -z and keeps the height.
    const struct {
        const char* what;
        const float* view;
        float y;
        float eye[3], at[3];
    } cases[] = {
        {"high enough", identity, 3.0f, {2, 3, 8}, {2, 3, 0}},
        {"lifted to 1", identity, 0.0f, {2, 1, 8}, {2, 0, 0}},
        {"straight below: behind along -z", upward, 5.0f, {2, 5, -8}, {2, 5, 0}},
    };
    const float still[3] = {};
    History(still, still, still);
    MGShootingCamGame* play = MGShootingCamGame::Start(nullptr);
    ASSERT_NE(play, nullptr);
    for (const auto& c : cases) {
        const float object[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, c.y, 0, 1};
        play->PlaceBehind(object, c.view);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(play->m_eye[i], c.eye[i], 1e-5f) << c.what << " " << i;
            EXPECT_NEAR(play->m_target[i], c.at[i], 1e-5f) << c.what << " " << i;
        }
    }
}

TEST_F(ShootingShotCameraTest, PlayCameraStartsBehindThePlayerAndFollowsIt) {
    const float still[3] = {};
    History(still, still, still);
    // Right x, up y, forward z, at (0, 2, 10).
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 10, 1};
    MGShootingCamGame* play = MGShootingCamGame::Start(m);
    ASSERT_NE(play, nullptr);
    // Both points start two units behind the player along its forward axis, at z = 10 - 2 = 8,
    // with the eye 8 to the side.
    EXPECT_FLOAT_EQ(play->m_target[2], 8.0f);
    EXPECT_FLOAT_EQ(play->m_eye[0], 8.0f);
    EXPECT_FLOAT_EQ(play->m_eye[2], 8.0f);
    // Without a player the camera holds still.
    const float before = play->m_eye[0];
    play->Follow();
    EXPECT_EQ(play->m_eye[0], before);
    // The camera is not handed the player; constructing one is enough for Follow to find it. That
    // is why the check without a player has to come before this line.
    MGShootingPlayer player;
    player.m_frame[3][0] = 0.0f, player.m_frame[3][1] = 2.0f, player.m_frame[3][2] = 10.0f;
    world.cameras->Update();
    ASSERT_EQ(world.cameras->GetCurrentCamera(), play);
    // The player stands still, so after 300 frames the camera has closed in. The bounds on the
    // distance are wide because the test checks that it follows, not the exact path.
    for (int32_t i = 0; i < 300; ++i) world.cameras->Update();
    const float* p = player.Position();
    const float d[3] = {play->m_eye[0] - p[0], play->m_eye[1] - p[1], play->m_eye[2] - p[2]};
    const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    EXPECT_GT(dist, 4.0f);
    EXPECT_LT(dist, 12.0f);
    EXPECT_GE(play->m_eye[1], 1.0f);
}

}  // namespace

#include "src/minigame/26Shooting/shooting_cube_form_grid.h"
#include "src/minigame/26Shooting/shooting_enemy.h"
#include "src/minigame/26Shooting/shooting_obj.h"

TEST_F(ShootingShotCameraTest, EnemyCameraAimsBetweenTheCoreAndTheEnemies) {
    struct Case {
        int32_t aimMode;
        float blend;
    };
    constexpr Case kCases[] = {{1, 1.0f}, {1, 0.0f}, {1, 0.5f}, {0, 1.0f}, {0, 0.0f}};
    for (const Case& c : kCases) {
        // Each case gets its own cubes and object list. The list is declared second and so is
        // destroyed first, while the cubes its enemies refer to still exist.
        MGShootingCubeWorld cubes;
        MGShootingObjList list;
        {
            MGShootingCubeFormGrid grid;
            MGShootingCubeFormDesc desc;
            desc.width = 3, desc.height = 2;
            ASSERT_EQ(grid.BuildBlock(desc), 1);
            MGShootingCube* out[MGShootingCubeWorld::kCubes] = {};
            // The 3 x 2 block yields six cubes: out[0] becomes the core and the other five plain
            // enemies, which makes the box of all enemies differ from the core's own box.
            ASSERT_EQ(grid.CreateCubes(out), 6);
            MGShootingEnemySpawn spawn;
            spawn.cube = out[0];
            spawn.rows[0] = {1, 0, 0, 0}, spawn.rows[1] = {0, 1, 0, 0}, spawn.rows[2] = {0, 0, 1, 0};
            spawn.position = {3.0f, 6.0f, -12.0f, 1.0f};
            ASSERT_EQ(SpawnEnemyCore(spawn), 1);
            for (int32_t i = 1; i < 6; ++i) ASSERT_EQ(SpawnEnemyCube({out[i], 0}), 1);
        }
        // Steps the world before any bounds are read. Nothing steps it again before the shot's
        // update, so the expected aim and the camera work from the same cube positions.
        cubes.Step();
        ShootingVec4 lo = {}, hi = {};
        ASSERT_EQ(GetAliveEnemyBounds(&lo, &hi), 1);
        MGShootingCube* core = MGShootingEnemyCore::First()->GetCube();
        const MGShootingCubeBounds own = core->GetBounds();
        // With a nonzero aimMode the box spans the living enemies, otherwise only the core's cube.
        // The blend then runs from the core's centre (0) to the middle of that box (1), so at 0
        // both modes aim at the same point.
        const ShootingVec4 box = c.aimMode != 0 ? ShootingVec4{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2}
                                                : ShootingVec4{(own.min.x + own.max.x) / 2, (own.min.y + own.max.y) / 2,
                                                               (own.min.z + own.max.z) / 2};
        const float aim[3] = {core->centre.x + (box.x - core->centre.x) * c.blend,
                              core->centre.y + (box.y - core->centre.y) * c.blend,
                              core->centre.z + (box.z - core->centre.z) * c.blend};
        const float eye[3] = {0, 5, 10}, at[3] = {0, 5, 0}, still[3] = {};
        History(eye, at, still);
        MGShootingCamEnemyParams params;
        params.aimMode = c.aimMode;
        params.aimBlend = c.blend;
        MGShootingCamEnemy* shot = MGShootingCamEnemy::Start(&params);
        ASSERT_NE(shot, nullptr);
        // The factor is 0.01 x 0.98 = 0.0098: an aim 12 units away on one axis moves the look-at
        // point by 0.1176 in this step.
        shot->Update();
        // One step of the look-at spring: a hundredth of the way, then 0.98 of that kept.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(shot->m_target[i], at[i] + (aim[i] - at[i]) * 0.0098f, 1e-4f) << c.aimMode << " " << c.blend << " " << i;
        RemoveShootingCamera(shot);
        world.cameras->Update();
    }
}

// The play camera's frame with a known view: the eye at the origin looking down -z with a 90-degree view,
// the player at (0, 2, -10). The goals are fixed by the view; the up axis leans toward the plane through
// the eye goal, the player and a point ahead and to the left only while an enemy core with a cube exists.
TEST_F(ShootingShotCameraTest, PlayCameraFollowsThePlayerAndBanksTowardAnEnemyCore) {
    const struct {
        bool core;
        float eye[3], target[3], up[3];
    } cases[] = {
        // B = (0.05, 0.1 -> 1, -2), T = (0, 0.332954, -10); e' = 0.2 B, t' = -1 + 0.5 (T + 1) on z.
        {false, {0.01f, 0.2f, -0.4f}, {0.0f, 0.166477f, -5.5f}, {0.0f, 1.0f, 0.0f}},
        // n = cross(F - B, F - P) with F = (-2, 0, -1): (-7, 16.45, 2.1) / 18.00035.
        {true, {0.01f, 0.2f, -0.4f}, {0.0f, 0.166477f, -5.5f}, {-0.0077776f, 0.9982774f, 0.0023333f}},
    };
    const float still[3] = {};
    History(still, still, still);
    MGShootingPlayer player;
    player.m_frame[3][0] = 0.0f, player.m_frame[3][1] = 2.0f, player.m_frame[3][2] = -10.0f;
    for (const auto& c : cases) {
        MGShootingCubeWorld cubes;
        MGShootingObjList list;
        if (c.core) {
            MGShootingCubeFormGrid grid;
            MGShootingCubeFormDesc desc;
            ASSERT_EQ(grid.BuildBlock(desc), 1);
            MGShootingCube* out[MGShootingCubeWorld::kCubes] = {};
            ASSERT_EQ(grid.CreateCubes(out), 1);
            MGShootingEnemySpawn spawn;
            spawn.cube = out[0];
            spawn.rows[0] = {1, 0, 0, 0}, spawn.rows[1] = {0, 1, 0, 0}, spawn.rows[2] = {0, 0, 1, 0};
            spawn.position = {30.0f, 6.0f, -40.0f, 1.0f};  // where it is does not matter
            ASSERT_EQ(SpawnEnemyCore(spawn), 1);
        }
        ASSERT_EQ(MGShootingEnemyCore::First() != nullptr, c.core);
        MGShootingCamGame* play = MGShootingCamGame::Start(nullptr);
        ASSERT_NE(play, nullptr);
        const float eye[3] = {0, 0, 0}, target[3] = {0, 0, -1}, up[3] = {0, 1, 0};
        // Overwrites the pose Start took from the history, so the expected numbers follow from a
        // simple view: at the origin, looking down -z, with y up.
        for (int32_t i = 0; i < 3; ++i) play->m_eye[i] = eye[i], play->m_target[i] = target[i], play->m_up[i] = up[i];
        // The pose fields were written directly, so the look-at has to be stored again before the
        // update that works from this view.
        play->StoreLookAt();
        // The multiples of 5 from 0 to 15 are the diagonal, so this writes an identity matrix. Its
        // first two elements of 1 mean a half extent of 1 at distance 1, which is the 90-degree
        // view.
        for (int32_t i = 0; i < 16; ++i) play->m_projection[i] = i % 5 == 0 ? 1.0f : 0.0f;
        // This one call both switches to the camera and runs a single follow step, so the expected
        // values are one step from the start pose and not the settled one.
        world.cameras->Update();
        ASSERT_EQ(world.cameras->GetCurrentCamera(), play);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(play->m_eye[i], c.eye[i], 1e-5f) << c.core << " eye " << i;
            EXPECT_NEAR(play->m_target[i], c.target[i], 1e-5f) << c.core << " target " << i;
            // The up axis moves a fiftieth of the way to the unit normal and is not normalised
            // again: n is about (-0.38888, 0.91387, 0.11667), so x is 0.02 x -0.38888 = -0.0077776
            // and y is 1 - 0.02 x 0.08613 = 0.9982774.
            EXPECT_NEAR(play->m_up[i], c.up[i], 1e-6f) << c.core << " up " << i;
        }
        RemoveShootingCamera(play);
        world.cameras->Update();
    }
}
