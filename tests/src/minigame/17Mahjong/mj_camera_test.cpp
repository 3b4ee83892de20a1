#include "src/minigame/17Mahjong/mj_camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectView(const mng_mahjong::CMahjongCamera& c, int32_t view) {
    const auto& v = mng_mahjong::CMahjongCamera::kViews[view];
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(c.m_eye[i], v.eye[i]) << view << " eye " << i;
        EXPECT_FLOAT_EQ(c.m_target[i], v.target[i]) << view << " target " << i;
        EXPECT_FLOAT_EQ(c.m_up[i], v.up[i]) << view << " up " << i;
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
