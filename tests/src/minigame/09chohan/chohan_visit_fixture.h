// A chohan visit: the table's action made through the factory with its layout mounted, a save with money,
// a mission that records how it was finished, and frames that run the action's own update. The stake window
// and the choice window are answered as the player would: the test says which entry and amount.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/minigame/09chohan/chohan_game.h"
#include "src/minigame/09chohan/mini09_chohan.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/stage/stage_state.h"
#include "src/wanderer/random15.h"
#include "tests/support/cse_projects.h"

namespace chohan_test {

using namespace NameChohan;

class RecordingMission : public CMission {
public:
    void Finish(bool success) override {
        ++finishes;
        lastSuccess = success;
    }
    int32_t finishes = 0;
    bool lastSuccess = false;
};

class ChohanVisit : public ::testing::Test {
protected:
    void SetUp() override {
        savedFade = g_ScreenFade;
        g_pActionManager = &manager;
        save->ResetGameData();
        g_pSaveData = save.get();
        ClearFlags();
        g_Random15State = 1;
        CurrentMissionStandIn = &mission;
        StageLoadedStandIn = true;
        projects = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_mg_chouhan", zelk_test::simple_csb(8)}});
        action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        ASSERT_NE(action, nullptr);
    }
    void TearDown() override {
        manager.DestroyAll();
        projects.reset();
        CurrentMissionStandIn = nullptr;
        CScenarioState::DiscardQueuedFlags();
        ClearFlags();
        StageLoadedStandIn = true;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        g_ScreenFade = savedFade;
    }
    static void ClearFlags() {
        for (int32_t n = 0; n < 1800; ++n) CScenarioState::SetNamedFlag(n, 0);
    }
    void SetMoney(int32_t m) { save->SetCounterFor(kMoneyCounter, m, 4); }
    int32_t Money() const { return save->GetCounter(kMoneyCounter); }
    CChohanGame* Game() const { return action->game; }

    void Frame() {
        zelk_test::CseProjects::Pump();
        action->Update();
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
    // The player confirms this amount on the stake window, as the window itself does: the amount leaves the
    // money counter and the window reports the decision.
    void ConfirmStake(int32_t amount) {
        auto* w = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->m_betFlags & kMinigameBetOpen, 0u);
        if (amount > 0) {
            save->AddCounter(kMoneyCounter, -amount, 0xF0000000u, 0, 4);
            w->m_holdings -= amount;
        }
        w->m_value = amount;
        w->m_betFlags |= kMinigameBetDecided;
    }
    // Plays the bet state until the choice window offers the bet kinds.
    bool RunToBetChoice() {
        return RunUntil([&] { return Game() != nullptr && Game()->state == kStateBet && Game()->choiceWindow->active; });
    }
    bool RunToStakeWindow() {
        return RunUntil([&] { return Game()->stakeOpened != 0; }, 100);
    }

    CActionManager manager;
    std::unique_ptr<CSaveData> save = std::make_unique<CSaveData>();
    std::unique_ptr<zelk_test::CseProjects> projects;
    ScreenFadeState savedFade{};
    RecordingMission mission;
    CActionMini09Chohan* action = nullptr;
};

}  // namespace chohan_test
