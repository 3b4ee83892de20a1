// A test fixture for the heat-action prompts: a live input device manager over a pad-state table the test
// writes, with a frame step that polls the listeners; a press-button notice of its own, and the prompts'
// layout projects are there to load.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "src/cse/layout.h"
#include "src/hud/press_notice.h"
#include "tests/support/hud_actions.h"
#include "src/input_device_manager.h"
#include "src/main/system_state.h"
#include "tests/support/cse_projects.h"

// The prompt layout "pjs_test" (four objects with animations 0-5, each ending at once), the tutorial
// "pjs_tutorial_btl_ex" (the glyph node 18 at (100, 200), the text nodes 19 and 20 at (10, 20) and (30, 40))
// and the counter's "pjs_shouki".
inline std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> HactdLayouts() {
    zelk_test::CsbProjectSpec tutorial = zelk_test::simple_csb(3, 4, 0);
    tutorial.objects[0] = zelk_test::csb_tree({18, 19, 20});
    const float at[3][2] = {{100.0f, 200.0f}, {10.0f, 20.0f}, {30.0f, 40.0f}};
    for (int i = 0; i < 3; ++i) {
        tutorial.objects[0].nodes[static_cast<size_t>(i + 1)].x = at[i][0];
        tutorial.objects[0].nodes[static_cast<size_t>(i + 1)].y = at[i][1];
        if (i > 0) tutorial.objects[0].nodes[static_cast<size_t>(i + 1)].kind = kCsbNodeText;
    }
    for (uint8_t id = 1; id < 4; ++id) tutorial.objects[0].anims.push_back(zelk_test::CsbAnimSpec{id, 0, 0, {}});
    return {{"pjs_test", zelk_test::simple_csb(4, 6, 0)},
            {"pjs_tutorial_btl_ex", tutorial},
            {"pjs_shouki", zelk_test::simple_csb(2, 4, 0)}};
}

class HactdInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = m_pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        m_press.Reset();
    }
    void TearDown() override {
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        ClearSystemState();
    }
    // Polls the listeners with `pressed` as this frame's new presses on pad 0.
    void PadFrame(uint32_t pressed) {
        m_pads[0].pressed = pressed;
        m_pads[0].held = pressed;
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
    }

    // The layouts' frame: what was asked to load arrives, and every play state takes one step.
    static void LayoutFrame() {
        zelk_test::CseProjects::Pump();
        zelk_test::CseProjects::Frames(1);
    }

    vqd::PadState m_pads[vqd::kPadStateCount] = {};
    zelk_test::CseProjects m_layouts{HactdLayouts()};
    zelk_test::TestPressNotice m_press;  // the press-button notice the prompts post to
};
