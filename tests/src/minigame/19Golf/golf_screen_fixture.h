// The golf screens the talk scripts open, under a real action manager, input slots with pads the test
// presses, the screens' layouts loaded from in-memory projects, an item table and live save data.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/input_device_manager.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_slot.h"
#include "tests/support/cse_projects.h"
#include "tests/support/item_table_texts.h"

namespace golf_test {

class GolfScreen : public ::testing::Test {
protected:
    // The layouts of the screens: project name and object count; animations 0-7 of 10 frames each.
    virtual std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> Projects() const { return {}; }
    virtual std::vector<int32_t> Flags() const { return {}; }
    void SetUp() override {
        savedActions = g_pActionManager;
        g_pActionManager = &actions;
        items = std::make_unique<zelk_test::ItemTableTexts>();
        projects = std::make_unique<zelk_test::CseProjects>(Projects());
        for (int32_t n : Flags()) CScenarioState::SetNamedFlag(n, 0);
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        actions.DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        for (int32_t n : Flags()) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::DiscardQueuedFlags();
        projects.reset();
        items.reset();
        g_pActionManager = savedActions;
    }
    // One frame of the screen with the pad bits held and pressed (pressed: newly down this frame).
    void Frame(CActionBase* screen, uint32_t held = 0, uint32_t pressed = 0) {
        pads[0].held = held;
        pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        zelk_test::CseProjects::Frames(1);
        screen->Update();
        g_pInputDeviceManager->PostUpdate();
    }
    void Press(CActionBase* screen, uint32_t bits) { Frame(screen, bits, bits); }
    static uint32_t Confirm() { return 1u << (uint32_t(ConfirmButtonIndex) & 31); }
    static uint32_t Cancel() { return 1u << (uint32_t(CancelButtonIndex) & 31); }
    static bool Flag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
    static bool Killed(const CActionBase* a) { return (a->GetFlags() & kActionFlagKilled) != 0; }

    CActionManager actions;
    CActionManager* savedActions = nullptr;
    std::unique_ptr<zelk_test::ItemTableTexts> items;
    std::unique_ptr<zelk_test::CseProjects> projects;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

}  // namespace golf_test
