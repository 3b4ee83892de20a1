#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using namespace mng_billiard;

// The hall's scene over a data tree the page viewer can load its pictures from.
class BilliardRuleBook : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        StartActions();
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        scene = std::make_unique<CBilliardScene>(0);
        scene->m_matchSettings.isCpu[1] = 0;  // both players at pads: each reads their own
    }
    void TearDown() override {
        scene.reset();
        g_pSaveData = savedData;
        SoundCoreTest::TearDown();
    }
    void Press(int32_t player, uint32_t mask) {
        scene->m_pads[player]->Record(0, 0.0f, 0.0f, 0.0f, 0.0f);
        scene->m_pads[player]->Record(mask, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Writes the four-ball book's two pages and the button picture as small textures.
    void WritePages() {
        dir_.write("data/2d/picture/rule_billiards10.dds", zelk_test::small_dds(1));
        dir_.write("data/2d/picture/rule_billiards11.dds", zelk_test::small_dds(2));
        dir_.write("data/2d/picture/rule_button.dds", zelk_test::small_dds(3));
    }
    // One frame. Every read asked for before it completes first, however busy the machine is: the tests
    // count frames, not time.
    void Step(CBilliardTaskRule& rule) {
        files_->WaitAll();
        files_->Update();
        if (CActionTurnPage* v = rule.m_viewer) v->Update();
        rule.Update();
    }

    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    std::unique_ptr<CBilliardScene> scene;
};

TEST_F(BilliardRuleBook, OpensTheSetsPagesTurnsByTheStoredPlayerAndClosesOnCancel) {
    WritePages();
    CBilliardTaskRule rule;
    rule.Start(1, 1);
    EXPECT_FALSE(rule.IsIdle());
    rule.Update();
    ASSERT_NE(rule.m_viewer, nullptr);
    CActionTurnPage* viewer = rule.m_viewer;
    EXPECT_TRUE(viewer->IsSetUp());
    Press(1, BilliardCancelMask());
    for (int i = 0; i < 5; ++i) rule.Update();  // the files are not read meanwhile: the pages are still loading
    EXPECT_TRUE(rule.IsInState(&CBilliardTaskRule::Close)) << "cancel while the pages load: the book waits for them";
    EXPECT_EQ(rule.m_viewer, viewer);
    for (int i = 0; i < 100 && !rule.IsIdle(); ++i) Step(rule);
    EXPECT_TRUE(rule.IsIdle());
    EXPECT_EQ(rule.m_viewer, nullptr);
    manager_->FlushDestroyQueue();
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << "the viewer was killed";
}

TEST_F(BilliardRuleBook, OnlyTheStoredPlayersCancelClosesTheLoadedBook) {
    WritePages();
    CBilliardTaskRule rule;
    rule.Start(1, 1);
    rule.Update();
    ASSERT_NE(rule.m_viewer, nullptr);
    CActionTurnPage* viewer = rule.m_viewer;
    for (int i = 0; i < 60 && !viewer->IsLoaded(); ++i) Step(rule);
    ASSERT_TRUE(viewer->IsLoaded());
    EXPECT_TRUE(rule.IsInState(&CBilliardTaskRule::Browse));
    Press(0, BilliardCancelMask());
    rule.Update();
    EXPECT_TRUE(rule.IsInState(&CBilliardTaskRule::Browse)) << "player 0's cancel does not close player 1's book";
    Press(1, BilliardCancelMask());
    rule.Update();
    EXPECT_TRUE(rule.IsIdle()) << "loaded pages close at once";
    EXPECT_EQ(rule.m_viewer, nullptr);
    manager_->FlushDestroyQueue();
    EXPECT_NE(GetActionById(kTurnPageActionId), viewer);
    EXPECT_TRUE(rule.TryClose()) << "no viewer: nothing to close";
}

// In versus play without a second pad both players share the first pad, so its cancel closes player 1's book.
TEST_F(BilliardRuleBook, InVersusWithoutASecondPadTheFirstPadClosesPlayerOnesBook) {
    WritePages();
    CScenarioState::SetNamedFlag(622, 1);
    scene->m_matchSettings.twoPads = 1;
    ASSERT_FALSE(scene->m_pads[1]->IsConnected());
    CBilliardTaskRule rule;
    rule.Start(1, 1);
    rule.Update();
    ASSERT_NE(rule.m_viewer, nullptr);
    for (int i = 0; i < 60 && !rule.m_viewer->IsLoaded(); ++i) Step(rule);
    ASSERT_TRUE(rule.m_viewer->IsLoaded());
    Press(0, BilliardCancelMask());
    rule.Update();
    EXPECT_TRUE(rule.IsIdle()) << "the book listened to the absent second pad";
    CScenarioState::SetNamedFlag(622, 0);
}

TEST_F(BilliardRuleBook, AnUnknownSetShowsNothingAndEndsAtOnce) {
    CBilliardTaskRule rule;
    rule.Start(0, 2);
    rule.Update();
    EXPECT_TRUE(rule.IsIdle());
    EXPECT_EQ(rule.m_viewer, nullptr);
}

TEST_F(BilliardRuleBook, TheDestructorClosesAnOpenViewerOnce) {
    CActionTurnPage* viewer = nullptr;
    {
        CBilliardTaskRule rule;
        rule.Start(0, 0);
        rule.Update();
        viewer = rule.m_viewer;
        ASSERT_NE(viewer, nullptr);
    }
    manager_->FlushDestroyQueue();
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr);
}

// A viewer destroyed by something else while the book is open is let go: turning a page or closing the book
// afterwards touches nothing freed.
TEST_F(BilliardRuleBook, AViewerDestroyedElsewhereIsLetGoBeforeTheNextPageTurn) {
    WritePages();
    CBilliardTaskRule rule;
    rule.Start(1, 1);
    rule.Update();
    CActionTurnPage* viewer = rule.m_viewer;
    ASSERT_NE(viewer, nullptr);
    viewer->Kill();
    manager_->FlushDestroyQueue();
    ASSERT_EQ(GetActionById(kTurnPageActionId), nullptr);
    Press(1, 1u << 31);  // page forward
    files_->WaitAll();
    files_->Update();
    rule.Update();
    EXPECT_EQ(rule.m_viewer, nullptr);
    Press(1, BilliardCancelMask());
    for (int i = 0; i < 5 && !rule.IsIdle(); ++i) rule.Update();
    EXPECT_TRUE(rule.IsIdle()) << "a book whose viewer is gone closes at once";
}

}  // namespace
