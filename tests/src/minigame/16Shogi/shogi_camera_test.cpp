/*
 * Updates the shogi camera under two game modes and checks that it takes its fixed view over the
 * board in mode 0 but not in mode 19, the photo mode. The mode comes from the global action
 * manager, so the test installs its own and restores the old pointer at the end.
 */
#include "src/minigame/16Shogi/camera_shogi.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/action/action_manager.h"

using mng_shogi::CCameraShogi;

TEST(ShogiCamera, LooksStraightDownOnTheBoardUnlessThePhotoModeHasIt) {
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    struct Case { uint32_t mode; bool fixed; };
    for (const Case c : {Case{0, true}, Case{19, false}}) {
        CCameraShogi camera;
        actions.m_gameMode = c.mode;
        camera.Update();
        const float* eye = camera.GetEye();
        const float* target = camera.GetTarget();
        if (c.fixed) {
            EXPECT_FLOAT_EQ(eye[0], -0.5f);
            EXPECT_FLOAT_EQ(eye[1], 52.5f);
            EXPECT_FLOAT_EQ(eye[2], 0.54f);
            EXPECT_FLOAT_EQ(target[1], 0.0f);
            // The view runs down the y axis, so the up vector has to lie along another one.
            EXPECT_FLOAT_EQ(camera.m_up[2], -1.0f);
            // 236 of the 65,536 16-bit units of a turn: about 1.3 degrees.
            EXPECT_NEAR(camera.GetFov(), 236.0f / 65536.0f * 2.0f * float(M_PI), 1e-3f);
        } else {
            EXPECT_NE(eye[1], 52.5f) << "the photo mode keeps its own view";
        }
    }
    g_pActionManager = saved;
}
