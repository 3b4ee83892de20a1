// The second gallery's object list drawing into its targets: pass 0 and 4 into the frame, passes 1 and 5
// through the offscreen target, then the glow chain; the smoke composite's sun turned into the view of the
// current camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_obj.h"
#include "src/render_target/render_target.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

std::vector<std::string> g_drawTargets;

class TargetProbe final : public MGShooting2Obj {
public:
    explicit TargetProbe(const char* name) : m_name(name) {}
    void Draw(int32_t pass) override {
        g_drawTargets.push_back(m_name + " " + std::to_string(pass) + " @" + std::to_string(CRenderTarget::GetCurrent()));
    }
    std::string m_name;
};

TargetProbe* SpawnDrawing(const char* name, int32_t pass) {
    auto* o = new TargetProbe(name);
    EXPECT_TRUE(MGShooting2Obj::Register(o));
    o->AddPass(pass);
    return o;
}

class Shooting2ObjDraw : public ::testing::Test {
protected:
    void SetUp() override {
        g_drawTargets.clear();
        RenderTargetCreate();
        ASSERT_TRUE(CRenderTarget::Exists());
        CRenderTarget::Select(frame);
    }
    void TearDown() override { RenderTargetDestroy(); }
    zelk_test::ScopedGraphics graphics;
    const int32_t frame = 2;
};

TEST_F(Shooting2ObjDraw, PassesLandInTheirTargetsAndTheFrameIsCurrentAfter) {
    MGShooting2ObjList list;
    SpawnDrawing("glow", 3);
    SpawnDrawing("shot", 5);
    SpawnDrawing("smoke", 1);
    SpawnDrawing("mask", 4);
    SpawnDrawing("core", 0);
    list.UpdatePassMask();
    zelk_test::recording_context recording;
    list.Draw();
    const std::string f = "@" + std::to_string(frame);
    EXPECT_EQ(g_drawTargets, (std::vector<std::string>{"core 0 " + f, "mask 4 " + f, "smoke 1 @42", "shot 5 @42",
                                                       "glow 3 @4"}));
    EXPECT_EQ(CRenderTarget::GetCurrent(), frame);
    // Two composites of the offscreen target, then the frame copy, the two blur halves, the softening and
    // the glow composite.
    EXPECT_EQ(recording.draws().size(), 7u);
}

TEST_F(Shooting2ObjDraw, SmokeSunIsTurnedIntoTheCurrentCamerasView) {
    CActionManager manager;
    g_pActionManager = &manager;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    CCameraBase* camera = cameras->GetCurrentCamera();
    ASSERT_NE(camera, nullptr);
    // A quarter turn about z: the world's x turns into the view's y, the world's y into the view's -x.
    const float view[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int32_t i = 0; i < 16; ++i) camera->m_view[i] = view[i];
    {
        MGShooting2Environment env;
        env.m_hour = 9.0f;
        MGShooting2ObjList list;
        SpawnDrawing("smoke", 1);
        list.UpdatePassMask();
        zelk_test::recording_context recording;
        list.Draw();
        float dir[4];
        env.m_sunCycle.SunDirection(dir, 0.0f, 9.0f / 24.0f);
        const vqd::render_context* ctx = vqd::gs_current_render_context();
        ASSERT_NE(ctx, nullptr);
        const float* sun = ctx->ps_registers[208].v;
        EXPECT_NEAR(sun[0], -dir[1], 1e-6f);
        EXPECT_NEAR(sun[1], dir[0], 1e-6f);
        EXPECT_NEAR(sun[2], dir[2], 1e-6f);
        EXPECT_FLOAT_EQ(sun[3], 0.0f);
        EXPECT_FLOAT_EQ(ctx->ps_registers[209].v[2], 0.1f);
    }
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

}  // namespace
