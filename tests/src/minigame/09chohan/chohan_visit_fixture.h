// A chohan visit: the table's action made through the factory with its layout mounted, a save with money,
// a mission that records how it was finished, and frames that run the action's own update and the shared stake
// window's. The choice window is answered as the player would; the stake window is the real one, on which the
// test types its amount and presses decide on pad 0.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"

#include <cstring>
#include <functional>
#include <memory>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/cse/sprite_window.h"
#include "src/hud/hud_layouts.h"
#include "src/input_device_manager.h"
#include "src/minigame/09chohan/chohan_game.h"
#include "src/minigame/09chohan/mini09_chohan.h"
#include "src/minigame/minigame_bet.h"
#include "src/sixaxis_slot.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/stage/stage_state.h"
#include "src/minigame/09chohan/chohan_gambler.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/09chohan/chohan_gambler_table.h"
#include "tests/support/cse_projects.h"
#include "tests/support/par_writer.h"
#include "tests/support/recording_mission.h"
#include "tests/support/stake_typing.h"

namespace chohan_test {

using namespace NameChohan;

// On any test base (the stream tests' one starts the sound side the ambience plays on).
template <class Base>
class ChohanVisitOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        savedFade = g_ScreenFade;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        g_pActionManager = &manager;
        save->ResetGameData();
        g_pSaveData = save.get();
        ClearFlags();
        g_Random15State = 1;
        // The gamblers' orders carry over from visit to visit: every test starts from the first visit's.
        GamblerOrder() = GamblerOrders{};
        CurrentMissionStandIn = &mission;
        StageLoadedStandIn = true;
        projects = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_mg_chouhan", zelk_test::simple_csb(8)},
             {kMinigameBetLayoutName, zelk_test::simple_csb(1)},
             {kHudButtonLayout, zelk_test::simple_csb(12)}});
        MountGamblerFile(GamblerTable());
        action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        ASSERT_NE(action, nullptr);
    }
    // Before the file system the layouts started goes down.
    void UnmountGamblerFile() {
        if (gamblerMount != 0) vqd::archive_unmount(gamblerMount);
        gamblerMount = 0;
    }
    // Mounts the gambler file where the table loads it from (replacing one mounted before).
    void MountGamblerFile(const std::string& table) {
        UnmountGamblerFile();
        gamblerPack = zelk_test::write_par({{std::string("bakuto") + GetLanguageSuffix() + ".bin", table, 0, -1}});
        gamblerMount = vqd::archive_mount("data/minigame/chohan", gamblerPack.data(), gamblerPack.size(), 0,
                                          vqd::kArchiveOnMemory);
        ASSERT_NE(gamblerMount, 0u);
    }
    void TearDown() override {
        manager.DestroyAll();
        UnmountGamblerFile();
        projects.reset();
        CurrentMissionStandIn = nullptr;
        CScenarioState::DiscardQueuedFlags();
        ClearFlags();
        StageLoadedStandIn = true;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        g_ScreenFade = savedFade;
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        Base::TearDown();
    }
    static void ClearFlags() {
        for (int32_t n = 0; n < 1800; ++n) CScenarioState::SetNamedFlag(n, 0);
    }
    void SetMoney(int32_t m) { save->SetCounterFor(kMoneyCounter, m, 4); }
    int32_t Money() const { return save->GetCounter(kMoneyCounter); }
    CChohanGame* Game() const { return action->game; }
    // A uint32 of the game data at its byte position, as other screens of the game read it.
    uint32_t GameDataWord(uint32_t at) const {
        uint32_t v = 0;
        std::memcpy(&v, save->Record() + at, sizeof v);
        return v;
    }
    void SetGameDataWord(uint32_t at, uint32_t v) { std::memcpy(save->Record() + at, &v, sizeof v); }
    static constexpr uint32_t kThrowsByte = 64408, kLeavesByte = 64412, kWinningsByte = 64416;

    CActionMinigameBet* StakeWindow() const {
        return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    }
    // The people's models have loaded (nothing here streams them in).
    void ModelsLoaded() const {
        CChohanGame* g = action != nullptr ? action->game : nullptr;
        if (g == nullptr) return;
        auto Loaded = [](Human* h) {
            if (h != nullptr && h->m_humanDraw != nullptr) h->m_humanDraw->m_state = CHumanDraw::kReady;
        };
        for (Human* h : {static_cast<Human*>(g->protagonist), static_cast<Human*>(g->shaker),
                         static_cast<Human*>(g->lookout), static_cast<Human*>(g->companion)})
            Loaded(h);
        for (CMngChohanNPC* n : g->gamblers) Loaded(n);
    }
    // One frame: the pads are read, the table runs, then the stake window it opened.
    void Frame(uint32_t pressed = 0) {
        pads[0].pressed = pads[0].held = pressed;
        pads[0].device_index = -1;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        ModelsLoaded();
        action->Update();
        if (CActionMinigameBet* w = StakeWindow()) w->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].pressed = pads[0].held = 0;
    }
    // Runs frames until the predicate holds; false when it never did within the frames given.
    bool RunUntil(const std::function<bool()>& done, int32_t frames = 3000) {
        for (int32_t f = 0; f < frames; ++f) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    bool RunToState(int32_t s, int32_t frames = 3000) {
        return RunUntil([&] { return Game() != nullptr && Game()->state == s && Game()->entry == 0; }, frames);
    }
    // A press of the buttons on pad 0, then a frame with them let go.
    void Tap(uint32_t buttons) {
        Frame(buttons);
        Frame();
    }
    // The player answers the table's open list on pad 0: down until the cursor stands on the entry, then
    // decide. The table takes the answer once the decision's blink has played out.
    void Choose(int32_t entryIndex) {
        CChoiceWindow* w = Game()->choiceWindow;
        ASSERT_TRUE(RunUntil([&] { return w->active && !w->picking && !w->blinking; }, 300));
        ASSERT_LT(entryIndex, w->count);
        for (int32_t n = 0; n <= w->count && w->cursor != entryIndex; ++n) Tap(kPadMenuDown);
        ASSERT_EQ(w->cursor, entryIndex);
        Frame(1u << ConfirmButtonIndex);
        ASSERT_TRUE(w->blinking);
        ASSERT_TRUE(RunUntil([&] { return !w->blinking; }, 30));
        Frame();
    }
    // The player picks the numbers of a special bet on pad 0 (0 for a slot the bet does not have): up on each
    // slot until it shows its number, right to the next slot, then decide.
    void PickNumbers(int32_t first, int32_t second = 0) {
        CChoiceWindow* w = Game()->choiceWindow;
        ASSERT_TRUE(RunUntil([&] { return w->active && w->picking && !w->blinking; }, 300));
        const int32_t want[2] = {first, second};
        for (int32_t slot = 0; slot < w->numberCount; ++slot) {
            if (w->cursor != slot) Tap(kPadMenuRight);
            ASSERT_EQ(w->cursor, slot);
            for (int32_t n = 0; n < 6 && w->numbers[slot] != want[slot]; ++n) Tap(kPadMenuUp);
            ASSERT_EQ(w->numbers[slot], want[slot]);
        }
        Frame(1u << ConfirmButtonIndex);
        ASSERT_TRUE(w->blinking);
        ASSERT_TRUE(RunUntil([&] { return !w->blinking; }, 30));
        Frame();
    }
    // The player types this amount on the stake window, a decimal place at a time under its digit cursor
    // (a locked window already holds its amount), and presses the decide button. The window takes the amount
    // from the money and, after its close delay, reports the decision; while the delay runs the table's money
    // window has counted down.
    void ConfirmStake(int32_t amount) {
        CActionMinigameBet* w = StakeWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->m_betFlags & kMinigameBetOpen, 0u);
        ASSERT_TRUE(w->IsLayoutReady());
        if ((w->m_betFlags & kMinigameBetLocked) == 0) {
            zelk_test::TypeStakeAmount(*w, amount, [&](uint32_t button) { Tap(button); });
            if (::testing::Test::HasFailure()) return;
        }
        ASSERT_EQ(w->m_value, amount);
        const int32_t shownBefore = Game()->moneyShown;
        Frame(1u << ConfirmButtonIndex);
        ASSERT_NE(w->m_betFlags & (kMinigameBetConfirmed | kMinigameBetDecided), 0u);
        ASSERT_TRUE(RunUntil([&] { return Game()->amountTaken != 0 || Game()->stakeOpened == 0; }, 5));
        EXPECT_EQ(Game()->moneyWindow->target, shownBefore - amount);
        ASSERT_TRUE(RunUntil([&] { return Game()->stakeOpened == 0; }, 120));
    }
    // Plays the bet state until the choice window offers the bet kinds.
    bool RunToBetChoice() {
        return RunUntil([&] { return Game() != nullptr && Game()->state == kStateBet && Game()->choiceWindow->active; });
    }
    // Whether the table's balloons show a message on the screen now.
    bool ShowsLoadFailure() const {
        if (Game() == nullptr || Game()->balloons == nullptr) return false;
        for (const CSprPopupTextList::Entry& e : Game()->balloons->m_entries)
            if (e.active && e.text[0] != '\0') return true;
        return false;
    }
    bool RunToStakeWindow() {
        return RunUntil([&] { return Game()->stakeOpened != 0; }, 100);
    }

    CActionManager manager;
    std::unique_ptr<CSaveData> save = std::make_unique<CSaveData>();
    std::unique_ptr<zelk_test::CseProjects> projects;
    ScreenFadeState savedFade{};
    vqd::PadState pads[vqd::kPadStateCount] = {};
    zelk_test::RecordingMission mission;
    CActionMini09Chohan* action = nullptr;
    std::string gamblerPack;
    uint32_t gamblerMount = 0;
};

using ChohanVisit = ChohanVisitOn<::testing::Test>;

}  // namespace chohan_test
