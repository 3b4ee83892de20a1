// A koi-koi action in a fresh action manager, with save data, story flags and pad 0 driven by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/library_context.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/input_device_manager.h"
#include "src/minigame/10Hanafuda/hanafuda_agent.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/mini10_hanafuda.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_slot.h"

namespace hanafuda_test {

using namespace mngHanafuda;

class HanafudaGame : public ::testing::Test {
protected:
    void SetUp() override {
        savedFade = g_ScreenFade;
        // Each test starts from a clear screen, whatever fade an earlier test left.
        ScreenFadeReset();
        g_pActionManager = &manager;
        g_pSaveData = save.get();
        vqd::library_context* context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        for (int32_t n = 0; n < 1600; ++n) CScenarioState::SetNamedFlag(n, 0);
        action = dynamic_cast<CActionMini10Hanafuda*>(CreateAction(kHanafudaActionId, nullptr));
        ASSERT_NE(action, nullptr);
        ASSERT_NE(action->game, nullptr);
        game = action->game;
    }
    void TearDown() override {
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        vqd::library_context* context = vqd::g_library_context;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        for (int32_t n = 0; n < 1600; ++n) CScenarioState::SetNamedFlag(n, 0);
        // A mission made by a test queues flags of its own; later tests must not find them waiting.
        CScenarioState::DiscardQueuedFlags();
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        g_ScreenFade = savedFade;
    }
    void SetHeld(int32_t points) { save->SetCounterFor(2, points, 4); }
    int32_t Held() const { return save->GetCounter(2); }
    // A match of the given difficulty and stake has ended with these scores.
    void EndMatch(int32_t difficulty, int32_t stake, int32_t score0, int32_t score1) {
        game->difficulty = difficulty;
        game->stakePerPoint = stake;
        game->players[0] = new CHanafudaAgent(0, 0, 0);
        game->players[1] = new CHanafudaAgent(1, difficulty, 0);
        game->players[0]->score = score0;
        game->players[1]->score = score1;
        game->state = kStateMatchResult;
        game->step = 6;
    }
    static uint32_t Confirm() { return 1u << (ConfirmButtonIndex & 31); }
    static uint32_t Cancel() { return 1u << (CancelButtonIndex & 31); }
    // One game frame with these buttons just pressed: the input pre-update, the action's update, its
    // screens' pass and the input post-update.
    void Frame(uint32_t pressed = 0) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        action->PostUpdate();
        SceneCameras.currentPass = 22;
        action->Draw();
        SceneCameras.currentPass = 0;
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    // Frames without input until the state changes (at most limit frames); the frames taken.
    int32_t FramesUntilStateLeaves(int32_t from, int32_t limit = 400) {
        int32_t frames = 0;
        while (game->state == from && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }

    CActionManager manager;
    std::unique_ptr<CSaveData> save = std::make_unique<CSaveData>();
    ScreenFadeState savedFade{};
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionMini10Hanafuda* action = nullptr;
    CHanafudaGame* game = nullptr;
};

// A keyboard and mouse put in place of the machine's for one test, the mouse the active device once `Activate`
// is called; whatever was there before comes back however the test ends.
struct PointerInput {
    PointerInput() {
        g_pInputKeyboard.store(keyboard.get());
        g_pInputMouse.store(mouse.get());
        g_InputShellView.display_mode = [] { return int32_t(0); };
    }
    ~PointerInput() {
        g_InputShellView.display_mode = savedMode;
        g_pInputMouse.store(savedMouse);
        g_pInputKeyboard.store(savedKeyboard);
    }
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;
    void Activate(bool on = true) { keyboard->m_activeDevice = on ? kInputDeviceKeyboardMouse : 0; }
    void PointAt(int32_t x, int32_t y) {
        mouse->m_cursorX = x;
        mouse->m_cursorY = y;
        mouse->m_changed = 1;
    }
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    InputMouse* savedMouse = g_pInputMouse.load();
    decltype(g_InputShellView.display_mode) savedMode = g_InputShellView.display_mode;
    std::unique_ptr<InputKeyboard> keyboard = std::make_unique<InputKeyboard>(0);
    std::unique_ptr<InputMouse> mouse = std::make_unique<InputMouse>();
};

}  // namespace hanafuda_test
