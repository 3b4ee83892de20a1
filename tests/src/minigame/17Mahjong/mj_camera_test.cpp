#include "src/minigame/17Mahjong/mj_camera.h"
#include "src/minigame/17Mahjong/mj_constants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectView(const mng_mahjong::CMahjongCamera& c, int32_t view) {
    // The start-up tables' views, not a copy of them.
    const mng_mahjong::MjVector4& e = mng_mahjong::g_MjCameraEye[view];
    const mng_mahjong::MjVector4& t = mng_mahjong::g_MjCameraLookAt[view];
    const mng_mahjong::MjVector4& u = mng_mahjong::g_MjCameraUp[view];
    const float eye[3] = {e.x, e.y, e.z}, target[3] = {t.x, t.y, t.z}, up[3] = {u.x, u.y, u.z};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(c.m_eye[i], eye[i]) << view << " eye " << i;
        EXPECT_FLOAT_EQ(c.m_target[i], target[i]) << view << " target " << i;
        EXPECT_FLOAT_EQ(c.m_up[i], up[i]) << view << " up " << i;
    }
    EXPECT_NEAR(c.GetFovDegrees(), 40.82f, 0.01f);
}

TEST(MjCamera, TheViewFollowsItsIndexInTheSameUpdateWithoutABlend) {
    auto* camera = new mng_mahjong::CMahjongCamera;
    ExpectView(*camera, 0);  // seated from the start
    EXPECT_FLOAT_EQ(camera->m_eye[1], 0.70294118f);
    camera->viewIndex = 1;
    camera->Update();
    ExpectView(*camera, 1);
    EXPECT_FLOAT_EQ(camera->m_up[2], -1.0f);  // looking straight down, the far side of the table up
    camera->viewIndex = 0;
    camera->Update();
    ExpectView(*camera, 0);  // back at once on the next update
    camera->viewIndex = 7;   // no such view: the seated one
    camera->Update();
    ExpectView(*camera, 0);
    delete camera;
}

}  // namespace
