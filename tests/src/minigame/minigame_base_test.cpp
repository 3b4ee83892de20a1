/*
 * Exercises the shared minigame base: its pause answers, what ending a game does to the two pause
 * front ends, and which live game the select pause consults about opening its menu. A scripted
 * game stands in where a test must choose the answers or count the questions, while real games
 * come from CreateAction. The fixture lends its pad array to the library context before building
 * the input device manager, and withdraws it once the actions and that manager are gone.
 */
#include "src/minigame/minigame_base.h"

#include <gtest/gtest.h>

#include "src/minigame/14Klimbo/mini14_klimbo.h"

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "src/action/action_pause.h"
#include "src/input_device_manager.h"
#include "tests/src/action/action_fixture.h"

namespace {

// A game whose pause answer and select-menu question the test sets.
class ScriptedGame final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
    int32_t QueryPauseMode() override { return answer; }
    // Counting the calls tells a game that was asked and said no from one that was not asked at
    // all.
    int32_t IsSelectMenuRequested() override {
        ++asked;
        return wantsMenu;
    }
    int32_t answer = kPauseNoOpinion;
    int32_t wantsMenu = 0;
    int32_t asked = 0;
};

class MinigameBase : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        // The pointer is not kept here because TearDown frees the manager through
        // g_pInputDeviceManager.
        new CActInputDeviceManager();
    }
    void TearDown() override {
        // Actions go first, while the input device manager still exists; the context then drops
        // its pointer to the pads, which end with the fixture.
        manager->DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        ActionManagerTest::TearDown();
    }
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(MinigameBase, CanPauseIsFalseOnlyForTheBlockedAnswer) {
    auto* game = new ScriptedGame(251, 9, 2, kActionNoParent);
    for (int32_t answer : {kPauseNoOpinion, 0, 1, 3, 12, kPauseBlocked}) {
        game->answer = answer;
        EXPECT_EQ(game->GetKind(), answer);
        EXPECT_EQ(game->CanPause(), answer != kPauseBlocked) << answer;
    }
}

TEST_F(MinigameBase, EndingAGameResetsWhicheverPauseFrontEndsExist) {
    struct Case {
        bool select, pauseMan;
    };
    // Each front end is primed with values opposite to the expected ones, so a reset that did not
    // run would show: the select pause is put in mode (0, 1) and must come back as (1, 0).
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        auto* select = c.select ? static_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr)) : nullptr;
        auto* pause = c.pauseMan ? static_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr)) : nullptr;
        if (select != nullptr) {
            select->m_menuKind = select->m_menuFlag = 0;
            select->SetMode(0, 1);
        }
        if (pause != nullptr) {
            pause->m_pauseAllowed = 0;
            pause->SetMode(0, 1);
        }
        CActionBase* game = CreateAction(kMini20RamenActionId, nullptr);
        ASSERT_NE(game, nullptr);
        game->DestroyNow();
        if (select != nullptr) {
            EXPECT_EQ(select->m_menuKind, 1);
            EXPECT_EQ(select->m_menuFlag, 1);
            EXPECT_EQ(select->m_modePair[0], 1);
            EXPECT_EQ(select->m_modePair[1], 0);
            select->DestroyNow();
        }
        if (pause != nullptr) {
            EXPECT_EQ(pause->m_pauseAllowed, 1);
            EXPECT_EQ(pause->m_mode, 1);
            EXPECT_EQ(pause->m_subMode, 0);
            pause->DestroyNow();
        }
    }
}

TEST_F(MinigameBase, TheSelectPauseAsksOnlyTheLowestLiveGame) {
    CreateAction(kSelectPauseActionId, nullptr);
    auto* low = new ScriptedGame(253, 9, 2, kActionNoParent);
    auto* high = new ScriptedGame(260, 9, 2, kActionNoParent);
    high->wantsMenu = 1;
    manager->RunFrame();
    manager->RunFrame();
    // The higher game already wants the menu, yet its counter stays at 0 and the menu stays down.
    // Only when the lower one changes its answer does the next frame bring the menu up.
    EXPECT_GT(low->asked, 0);
    EXPECT_EQ(high->asked, 0);
    EXPECT_EQ(FindRunningMinigame(), low);
    auto* select = static_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId));
    EXPECT_NE(select->m_state, CActionSelectPause::kMenuUp);
    low->wantsMenu = 1;
    manager->RunFrame();
    EXPECT_EQ(select->m_state, CActionSelectPause::kMenuUp);
}

TEST_F(MinigameBase, TheThinGamesAnswerWithTheDefaults) {
    for (int32_t id : {kMini20RamenActionId, kMinigameCabaretActionId}) {
        auto* game = dynamic_cast<CActionMinigame*>(CreateAction(id, nullptr));
        ASSERT_NE(game, nullptr) << id;
        EXPECT_EQ(game->GetPriority(), 9);
        EXPECT_TRUE(game->IsReady());
        EXPECT_EQ(game->IsSelectMenuRequested(), 0);
        EXPECT_TRUE(game->CanPause());
        EXPECT_EQ(game->GetKind(), kPauseNoOpinion);
    }
}

}  // namespace
