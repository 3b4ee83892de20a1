// A test fixture for the heat-action prompts: a live input device manager over a pad-state table the test
// writes, with a frame step that polls the listeners; the press-notice and layout stand-ins are reset.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "src/cse/layout.h"
#include "src/hud/press_notice.h"
#include "src/input_device_manager.h"
#include "src/main/system_state.h"

class HactdInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = m_pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        g_PressNoticeStandIn.Reset();
        g_CseLayoutStandIn.loaded = true;
        g_CseLayoutStandIn.animationsRunning = false;
    }
    void TearDown() override {
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        ClearSystemState();
        g_PressNoticeStandIn.Reset();
        g_CseLayoutStandIn.animationsRunning = false;
    }
    // Polls the listeners with `pressed` as this frame's new presses on pad 0.
    void PadFrame(uint32_t pressed) {
        m_pads[0].pressed = pressed;
        m_pads[0].held = pressed;
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
    }

    vqd::PadState m_pads[vqd::kPadStateCount] = {};
};
