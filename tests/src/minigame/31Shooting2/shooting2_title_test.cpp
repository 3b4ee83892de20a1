// The second gallery's title scene: the title player above the ground, the circling camera at a random
// side and size, the record's frame without a player, and a title that cannot get its camera.
#include "src/minigame/31Shooting2/shooting2_title.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/random15_pin.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

float Distance(const float* a, const float* b) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

TEST(Shooting2Title, TwoTitlesCircleFromDifferentSidesAndNeverBelowTheGun) {
    mg_camera_test::CameraWorld world;
    zelk_test::Random15Pin pin(5);
    MGShooting2ObjList list;
    float eyes[2][3] = {}, sizes[2] = {};
    for (int32_t t = 0; t < 2; ++t) {
        MGShooting2Title* title = MGShooting2Title::Create();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->m_phase, 1);
        EXPECT_EQ(title->m_request, 1);
        ASSERT_NE(title->m_player, nullptr);
        MGShooting2CamTitlePlayer* cam = title->m_camera;
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->m_player, title->m_player);
        const float* q = title->m_player->m_frame + 12;
        EXPECT_EQ(q[1], 2.0f) << "two above the ground's top";
        EXPECT_NEAR(Distance(cam->m_eye, q), 1.0f, 1e-5f);
        EXPECT_GT(cam->m_eye[1], q[1]);
        EXPECT_GE(cam->m_size, 0.15f);
        EXPECT_LE(cam->m_size, 0.6f);
        EXPECT_NEAR(cam->m_target[2], q[2] - 0.2f, 1e-6f) << "a fifth of a unit against the back row";
        EXPECT_NEAR(cam->GetFov(), std::atan2(cam->m_size, Distance(cam->m_target, cam->m_eye)), 1e-4f);
        for (int32_t i = 0; i < 3; ++i) eyes[t][i] = cam->m_eye[i];
        sizes[t] = cam->m_size;
        MGShooting2Title::Destroy(title);
        EXPECT_TRUE(list.IsEmpty());
    }
    EXPECT_GT(Distance(eyes[0], eyes[1]), 1e-3f);
    EXPECT_NE(sizes[0], sizes[1]);
}

TEST(Shooting2Title, TheCameraKeepsCirclingAfterTheConfirm) {
    mg_camera_test::CameraWorld world;
    zelk_test::Random15Pin pin(11);
    MGShooting2ObjList list;
    MGShooting2Title* title = MGShooting2Title::Create();
    ASSERT_NE(title, nullptr);
    title->m_phase = 2;
    MGShooting2CamTitlePlayer* cam = title->m_camera;
    const float* q = title->m_player->m_frame + 12;
    const float target[3] = {cam->m_target[0], cam->m_target[1], cam->m_target[2]};
    float start[3] = {cam->m_eye[0], cam->m_eye[1], cam->m_eye[2]};
    for (int32_t i = 0; i < 60; ++i) cam->Update();
    EXPECT_NEAR(Distance(cam->m_eye, q), 1.0f, 1e-4f) << "on the unit sphere around the gun";
    // About a radian every 600 frames: 60 frames move the eye about a tenth of a unit.
    EXPECT_NEAR(Distance(cam->m_eye, start), 0.1f, 0.02f);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(cam->m_target[i], target[i]) << "the look-at stays";
    EXPECT_NEAR(cam->GetFov(), std::atan2(cam->m_size, Distance(cam->m_target, cam->m_eye)), 1e-3f);
    MGShooting2Title::Destroy(title);
}

TEST(Shooting2Title, WithoutAPlayerTheFrameIsTheIdentityAndWithoutACameraNoTitle) {
    MGShooting2Title bare;
    float frame[16];
    bare.GetPlayerMatrix(frame);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(frame[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    MGShooting2Title::Destroy(nullptr);
    // No camera manager: the record is not made and its title player goes with it.
    MGShooting2ObjList list;
    EXPECT_EQ(MGShooting2Title::Create(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
    // A title player without a gun model draws nothing.
    MGShooting2TitlePlayer* player = MGShooting2TitlePlayer::Create();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->m_passMask, 1u << 6);
    zelk_test::recording_context rec;
    player->Draw(6);
    EXPECT_TRUE(rec.packets().empty());
    player->Destroy(1);
}

}  // namespace
