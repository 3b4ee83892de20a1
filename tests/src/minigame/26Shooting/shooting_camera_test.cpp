// The camera history and the view frustum the gallery rebuilds from the current camera.
#include <gtest/gtest.h>

#include <cmath>

#include "src/camera/camera_manager.h"
#include "src/minigame/26Shooting/shooting_camera.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"

using namespace MGShooting;

namespace {

class StillCamera final : public CCameraBase {
public:
    void Update() override {}
};

void ExpectRow(const float* row, float x, float y, float z, float w, const char* what) {
    EXPECT_NEAR(row[0], x, 2e-5f) << what;
    EXPECT_NEAR(row[1], y, 2e-5f) << what;
    EXPECT_NEAR(row[2], z, 2e-5f) << what;
    EXPECT_NEAR(row[3], w, 2e-5f) << what;
}

// A projection whose first two diagonal elements are 1 / a and 1 / b.
void Projection(float a, float b, float* p) {
    for (int32_t i = 0; i < 16; ++i) p[i] = 0.0f;
    p[0] = 1.0f / a;
    p[5] = 1.0f / b;
    p[10] = -1.0f;
    p[11] = -1.0f;
}

TEST(ShootingViewFrustum, PlanesOfAnIdentityView) {
    MGShootingViewFrustum f;
    EXPECT_EQ(MGShootingViewFrustum::Instance(), &f);
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float p[16];
    Projection(0.5f, 0.25f, p);
    f.BuildFrom(view, p);
    ExpectRow(f.m_rows[4], 1, 0, 0, 0, "x axis");
    ExpectRow(f.m_rows[6], 0, 0, 1, 0, "z axis");
    ExpectRow(f.m_rows[7], 0, 0, 0, 1, "eye");
    ExpectRow(f.m_rows[20], -0.89443f, 0, -0.44721f, 0, "full right");
    ExpectRow(f.m_rows[21], 0.89443f, 0, -0.44721f, 0, "full left");
    ExpectRow(f.m_rows[22], 0, -0.97014f, -0.24254f, 0, "full top");
    ExpectRow(f.m_rows[23], 0, 0.97014f, -0.24254f, 0, "full bottom");
    ExpectRow(f.m_rows[12], -1, 0, 0, 0, "inner right: the centre line");
    ExpectRow(f.m_rows[13], 0.92848f, 0, -0.37139f, 0, "inner left");
    ExpectRow(f.m_rows[14], 0, -0.98058f, -0.19612f, 0, "inner top");
    ExpectRow(f.m_rows[15], 0, 0.98058f, -0.19612f, 0, "inner bottom");
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) {
            EXPECT_NEAR(f.m_rows[8 + r][c], f.m_rows[12 + r][c], 1e-6f);
            EXPECT_NEAR(f.m_rows[16 + r][c], f.m_rows[20 + r][c], 1e-6f);
        }
}

TEST(ShootingViewFrustum, TurnedCameraGivesWorldPlanes) {
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    // The camera's axes in the world: right (c, 0, s), up y, back (-s, 0, c), eye (1, 2, 3).
    const float axes[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
    const float eye[3] = {1, 2, 3};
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
    ExpectRow(f.m_rows[8], -0.95534f, 0, -0.29552f, 1.84190f, "inner right in the world");
    // A point on the view axis lies on the inner right plane, one a little to the right outside it.
    const float* pl = f.m_rows[8];
    const float ahead[3] = {eye[0] - 4 * axes[2][0], eye[1] - 4 * axes[2][1], eye[2] - 4 * axes[2][2]};
    EXPECT_NEAR(pl[0] * ahead[0] + pl[1] * ahead[1] + pl[2] * ahead[2] + pl[3], 0.0f, 1e-5f);
    const float right[3] = {ahead[0] + 0.1f * c, ahead[1], ahead[2] + 0.1f * s};
    EXPECT_LT(pl[0] * right[0] + pl[1] * right[1] + pl[2] * right[2] + pl[3], 0.0f);
}

class ShootingCamHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(world.cameras, nullptr); }
    int32_t Use(StillCamera* camera) {
        const int32_t id = int32_t(world.cameras->AddCamera(camera));
        world.cameras->RequestSwitch(id, 0, 0);
        world.cameras->Update();
        return id;
    }
    mg_camera_test::CameraWorld world;
};

TEST_F(ShootingCamHistoryTest, ResetStartsStillAndUpdatesGiveVelocity) {
    auto* cam = new StillCamera;
    Use(cam);
    cam->m_eye[0] = 4.0f;
    MGShootingCamHistory h;
    h.Reset();
    float v[4];
    h.GetEyeVelocity(v);
    EXPECT_EQ(v[0], 0.0f);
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
    MGShootingCamEnemy* shot = MGShootingCamEnemy::Start(&params);
    ASSERT_NE(shot, nullptr);
    EXPECT_GE(shot->m_id, 0);
    EXPECT_EQ(shot->m_eye[0], 1.0f);
    EXPECT_FLOAT_EQ(shot->m_eyeVelocity[0], 1.0f);
    EXPECT_EQ(shot->m_eyeOffset[0], -0.5f);
    EXPECT_EQ(shot->m_eyeOffset[2], -2.0f);
    world.cameras->Update();
    EXPECT_EQ(world.cameras->GetCurrentCamera(), shot);
}

TEST(ShootingRollRate, FallsWithTheLevelThenStays) {
    EXPECT_FLOAT_EQ(ShootingRollRate(0), 0.06f);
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
    to->m_eye[0] = start + 16.0f;
    MGShootingCamLerp* blend = MGShootingCamLerp::Start(to, 30.0f);
    ASSERT_NE(blend, nullptr);
    const uint32_t mode = world.Manager().m_gameMode;
    world.Manager().m_gameMode = kShootingFrozenGameMode;
    blend->Update();
    EXPECT_EQ(blend->m_eye[0], start);
    EXPECT_EQ(blend->m_framesLeft, 30.0f);
    world.Manager().m_gameMode = mode;
    blend->Update();
    EXPECT_FLOAT_EQ(blend->m_eye[0], start + 1.0f);  // k = 1 / (30 / 2 + 1)
}

}  // namespace
