// The action framework's doubled-step flag lasts one frame: the manager clears it as each frame starts, and a
// value set during a frame is seen by the later steps of that frame.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gs/display_manager.h"
#include "port/graphics_settings.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/scene/scene_frame.h"
#include "tests/src/action/action_fixture.h"

namespace {
namespace action_frame_double_step {

class FrameDoubleStepTest : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        Brix::graphics_settings::instance().set_fps_mode(1, false);
        get_display_info().set_slow_frame(0);
        get_display_info().set_skip_frame(0);
        g_ScreenSizes.forceRedraw = 0;
        ScreenFadeReset();
        FrameDoubleStep = 0;
    }
    void TearDown() override {
        FrameDoubleStep = 0;
        ActionManagerTest::TearDown();
    }
};

}  // namespace action_frame_double_step
}  // namespace

using namespace action_frame_double_step;

TEST_F(FrameDoubleStepTest, LastsFromWhereItIsSetToTheEndOfThatFrame) {
    std::vector<int> seen;
    auto* setter = new ProbeAction(1, 0);
    auto* reader = new ProbeAction(2, 5);
    bool set = false;
    setter->onUpdate = [&] {
        seen.push_back(FrameDoubleStep);
        if (set) FrameDoubleStep = 1;
    };
    reader->onUpdate = [&] { seen.push_back(FrameDoubleStep); };

    FrameDoubleStep = 1;  // left over from before the frame
    manager->RunFrame();
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
    seen.clear();
    set = true;
    manager->RunFrame();
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    seen.clear();
    set = false;
    manager->RunFrame();
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
}
