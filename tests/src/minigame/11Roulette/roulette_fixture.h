// A saved game, an action manager, a mission that records its end and the story flags of the roulette
// table, for the roulette tests; the flags a test sets are cleared again afterwards. Loads are completed by
// hand: the pack as the file manager reports it, the ball path from a buffer (a recorded flight round the
// bowl for a whole table, written by the support writer).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/file/file_archive.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/11Roulette/mini11_roulette.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/minigame/11Roulette/roulette_file_locus.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/minigame/11Roulette/roulette_sound.h"
#include "src/minigame/11Roulette/roulette_task_game.h"
#include "src/minigame/11Roulette/roulette_task_main.h"
#include "src/input_device_manager.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "tests/support/recording_mission.h"
#include "tests/support/cse_projects.h"
#include "tests/support/roulette_locus_writer.h"
#include "tests/support/stake_typing.h"

namespace roulette_test {

// The pads the stake window reads through the input device manager (the board reads its own pad).
inline vqd::PadState g_windowPads[vqd::kPadStateCount] = {};

// The stake window's layout project: mounted while a stake is made through the window.
inline std::unique_ptr<zelk_test::CseProjects> g_windowLayout;

// The stake window with its layout built. A window made before its layout was there (its load failed) is
// made again once the layout is mounted.
inline CActionMinigameBet* StakeWindowWithLayout() {
    auto* window = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    if (window == nullptr || window->IsLayoutReady()) return window;
    if (g_windowLayout == nullptr)
        g_windowLayout = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{kMinigameBetLayoutName, zelk_test::simple_csb(1)}});
    window->Update();
    zelk_test::CseProjects::Pump();
    window->Update();
    if (window->IsLayoutReady()) return window;
    window->DestroyNow();
    window = dynamic_cast<CActionMinigameBet*>(CreateAction(kMinigameBetActionId, nullptr));
    for (int f = 0; window != nullptr && f < 10 && !window->IsLayoutReady(); ++f) {
        window->Update();
        zelk_test::CseProjects::Pump();
    }
    return window;
}

// One frame of the stake window with the buttons pressed on pad 0: the pads are read, the layouts load, the
// window runs and then the board (frame(0)).
template <class Frame>
void StakeWindowFrame(CActionMinigameBet& window, uint32_t pressed, Frame& frame) {
    g_windowPads[0].pressed = g_windowPads[0].held = pressed;
    g_windowPads[0].device_index = -1;
    if (g_pInputDeviceManager != nullptr) g_pInputDeviceManager->PreUpdate();
    zelk_test::CseProjects::Pump();
    window.Update();
    if (g_pInputDeviceManager != nullptr) g_pInputDeviceManager->PostUpdate();
    g_windowPads[0].pressed = g_windowPads[0].held = 0;
    frame(0u);
}

// The player stakes an amount on the cursor's spot as the game takes it: the confirm button opens the stake
// window, the player brings its amount down to 0 and types the amount on its digits, presses the decide
// button, and the board takes the window's decision. frame(buttons) runs one frame with those buttons on the
// board's pad. False when the window did not open or the board did not take the decision (as for 0, which
// the window does not confirm; it is then still open).
template <class Frame>
bool StakeThroughWindow(mng_roulette::CRouletteTaskLayout& board, int32_t amount, Frame frame) {
    for (int f = 0; f < 30 && !board.IsInState(&mng_roulette::CRouletteTaskLayout::BettingInput); ++f) frame(0u);
    if (!board.IsInState(&mng_roulette::CRouletteTaskLayout::BettingInput)) return false;
    if (StakeWindowWithLayout() == nullptr) return false;
    frame(mng_billiard::BilliardDecideMask());
    for (int f = 0; f < 5 && !board.IsInState(&mng_roulette::CRouletteTaskLayout::StakeWait); ++f) frame(0u);
    auto* window = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    if (window == nullptr || !board.IsInState(&mng_roulette::CRouletteTaskLayout::StakeWait) ||
        (window->m_betFlags & kMinigameBetOpen) == 0)
        return false;
    EXPECT_TRUE(window->IsLayoutReady());
    auto tap = [&](uint32_t button) {
        StakeWindowFrame(*window, button, frame);
        StakeWindowFrame(*window, 0u, frame);
    };
    // The window opens on the spot's bet or the last stake: each place is taken down to 0 first.
    for (int guard = 0; guard < 60 && window->m_value > 0; ++guard) {
        int32_t place = 1;
        while (place * 10 <= window->m_value) place *= 10;
        for (int i = 0; i < 10 && window->m_cursor < place; ++i) tap(kPadMenuLeft);
        for (int i = 0; i < 10 && window->m_cursor > place; ++i) tap(kPadMenuRight);
        tap(kPadMenuDown);
    }
    if (amount > 0) zelk_test::TypeStakeAmount(*window, amount, tap);
    if (::testing::Test::HasFailure() || window->m_value != amount) return false;
    // The board opens the window without leave to confirm 0, so a 0 is not taken: the window stays open.
    StakeWindowFrame(*window, 1u << ConfirmButtonIndex, frame);
    for (int f = 0; f < 60 && !board.IsInState(&mng_roulette::CRouletteTaskLayout::BettingInput); ++f)
        StakeWindowFrame(*window, 0u, frame);
    // The table's own loads are completed by hand: the file manager that brought the layout goes again.
    g_windowLayout.reset();
    return board.IsInState(&mng_roulette::CRouletteTaskLayout::BettingInput);
}

using zelk_test::RecordingMission;

// A ball-path file of `records` records (big-endian count at byte 8); `held` records really follow the
// header (all of them unless given).
inline std::vector<uint8_t> LocusImage(uint32_t records, int64_t held = -1) {
    const uint64_t n = held < 0 ? records : uint64_t(held);
    std::vector<uint8_t> image(16 + 32 * n, 0);
    image[8] = uint8_t(records >> 24), image[9] = uint8_t(records >> 16), image[10] = uint8_t(records >> 8),
    image[11] = uint8_t(records);
    return image;
}

// On any test base (a plain test, or one that also runs the sound kit and the stream system).
template <class Base = ::testing::Test>
class RouletteTestOn : public Base {
public:
    static constexpr int32_t kTableFlags[] = {575, 596, 607, 1371, 1372, 1393, 1394};

protected:
    void SetUp() override {
        Base::SetUp();
        savedFade = g_ScreenFade;
        ScreenFadeReset();
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        savedManager = g_pActionManager;
        g_pActionManager = &manager;
        savedMission = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
        for (int32_t n : kTableFlags) CScenarioState::SetNamedFlag(n, 0);
        // The stake window reads the pads through the device manager and draws its own layout.
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = g_windowPads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        if (action != nullptr) action->DestroyNow();
        action = nullptr;
        for (int32_t n : kTableFlags) CScenarioState::SetNamedFlag(n, 0);
        manager.DestroyAll();
        g_windowLayout.reset();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        CScenarioState::DiscardQueuedFlags();  // what the test's mission queued when it was built
        CurrentMissionStandIn = savedMission;
        g_pActionManager = savedManager;
        g_pSaveData = savedData;
        g_ScreenFade = savedFade;
        Base::TearDown();
    }
    static void Flag(int32_t n, int32_t v = 1) { CScenarioState::SetNamedFlag(n, v); }
    static bool IsSet(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

    CActionMini11Roulette* Create() {
        action = dynamic_cast<CActionMini11Roulette*>(CreateAction(kRouletteActionId, nullptr));
        if (action != nullptr) {
            scene = action->GetScene();
            main = action->GetMainTask();
        }
        return action;
    }
    void Destroy() {
        if (action != nullptr) action->DestroyNow();
        action = nullptr;
        scene = nullptr;
        main = nullptr;
    }
    // The pack arrives (1) or fails (0), and then the ball path with the given bytes (none: a missing file).
    void ArriveFiles(int32_t packResult, std::vector<uint8_t>* locusImage) {
        scene->archive->result = packResult;
        mng_roulette::CRouletteFileLocus* locus = scene->locus;
        if (locusImage == nullptr) {
            CFileBase::OnLoadComplete(locus, 0, 0, 0);
            return;
        }
        locus->buffer = locusImage->data();
        locus->externalBuffer = true;
        CFileBase::OnLoadComplete(locus, uint32_t(locusImage->size()), 1, 0);
    }
    // The table's files arrive whole: the ball path is a flight round the bowl that the wheel can play and
    // let fall into a pocket.
    void ArriveGoodFiles() {
        const std::string image =
            zelk_test::write_roulette_locus(zelk_test::roulette_track_flight(mng_roulette::kRouletteLocusRecordsNeeded));
        goodLocus.assign(image.begin(), image.end());
        ArriveFiles(1, &goodLocus);
    }
    void Frame() {
        action->Update();
        action->PostUpdate();
    }
    // Frames until the main task is in the state (at most n); -1 when it never gets there.
    int RunUntil(mng_roulette::CRouletteTaskMain::Handler state, int n = 300) {
        for (int f = 1; f <= n; ++f) {
            Frame();
            if (main->IsInState(state)) return f;
        }
        return -1;
    }
    // Frames until the mission has ended (at most n); -1 when it never does.
    int RunToFinish(int n = 300) {
        for (int f = 1; f <= n; ++f) {
            Frame();
            if (mission.finishes != 0) return f;
        }
        return -1;
    }

    CActionManager manager;
    RecordingMission mission;
    CActionMini11Roulette* action = nullptr;
    mng_roulette::CRouletteScene* scene = nullptr;
    mng_roulette::CRouletteTaskMain* main = nullptr;
    std::vector<uint8_t> goodLocus;
    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    CActionManager* savedManager = nullptr;
    CMission* savedMission = nullptr;
    ScreenFadeState savedFade{};
};

using RouletteTest = RouletteTestOn<>;

// The keyboard and mouse as the active device, with a mouse the test moves.
class ScriptedMouse {
public:
    ScriptedMouse() : keyboard(0), savedKeyboard(g_pInputKeyboard.load()), savedMouse(g_pInputMouse.load()) {
        g_pInputKeyboard.store(&keyboard);
        keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
        g_pInputMouse.store(&mouse);
    }
    ~ScriptedMouse() {
        g_pInputMouse.store(savedMouse);
        g_pInputKeyboard.store(savedKeyboard);
    }
    ScriptedMouse(const ScriptedMouse&) = delete;
    ScriptedMouse& operator=(const ScriptedMouse&) = delete;
    void At(int32_t x, int32_t y) { mouse.m_cursorX = x, mouse.m_cursorY = y; }
    // Button n clicked this frame (0 the click, 1 the second button), or no longer.
    void Click(int32_t button, bool down) { mouse.m_clicks[button] = down ? 1 : 0; }

    InputKeyboard keyboard;
    InputMouse mouse;

private:
    InputKeyboard* savedKeyboard;
    InputMouse* savedMouse;
};

// The requests the table's sound sets pass on while it lives, in order.
class CueLog {
public:
    CueLog() { mng_roulette::SetRouletteCueObserver(&CueLog::Seen, this); }
    ~CueLog() { mng_roulette::SetRouletteCueObserver(nullptr, nullptr); }
    CueLog(const CueLog&) = delete;
    CueLog& operator=(const CueLog&) = delete;
    void Clear() { seen_.clear(); }
    // What one set was asked for.
    std::vector<mng_roulette::RouletteCueRequest> Of(const mng_billiard::CBilliardSEBase* set) const {
        std::vector<mng_roulette::RouletteCueRequest> out;
        for (const auto& [from, request] : seen_)
            if (from == set) out.push_back(request);
        return out;
    }

private:
    static void Seen(void* user, const mng_billiard::CBilliardSEBase* set, const mng_roulette::RouletteCueRequest& request) {
        static_cast<CueLog*>(user)->seen_.emplace_back(set, request);
    }
    std::vector<std::pair<const mng_billiard::CBilliardSEBase*, mng_roulette::RouletteCueRequest>> seen_;
};

}  // namespace roulette_test
