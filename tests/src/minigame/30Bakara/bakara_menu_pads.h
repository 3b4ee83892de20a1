// Pad 0 through the real input device manager, read by one listener at the table's priority row.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace bakara_menu_test {

class PadListener : public ::testing::Test {
protected:
    void SetUp() override {
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        COwnedSIXAXISListener::Attach(&listener, 0, 7);
        ASSERT_NE(listener, nullptr);
    }
    void TearDown() override {
        COwnedSIXAXISListener::Release(&listener);
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
    }
    // One frame with these buttons held (pressed on the first frame they are held); body reads the listener.
    template <typename F>
    void Frame(uint32_t held, F&& body) {
        pads[0].pressed = held & ~pads[0].held;
        pads[0].held = held;
        g_pInputDeviceManager->PreUpdate();
        body();
        g_pInputDeviceManager->PostUpdate();
    }

    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CSIXAXISListener* listener = nullptr;
};

}  // namespace bakara_menu_test
