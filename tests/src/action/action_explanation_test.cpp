/*
 * Drives the mission explanation one page at a time through AdvanceMissionExplanation and
 * FinishMissionExplanation, and checks its state after each step. The first advance creates the
 * action, later ones turn the page, and one past page 12 sets kEnd. The action leaves the lookup
 * only at the Update after that. While a page plays, the talk's CMsgPlay has active and visible at
 * 0; both return to 1 when the page or the explanation ends. The fixture supplies the action
 * manager, the layout project and the conversation that all of this needs.
 */
#include "src/action/action_explanation.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/cse_projects.h"

namespace {

// Object 0 with the thirteen page animations, each three frames long.
zelk_test::CsbProjectSpec ExplanationLayout() {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    p.objects.push_back(zelk_test::csb_tree({1}));
    // Animation a belongs to page a, so the tests can compare m_animId directly with the page
    // number.
    for (uint8_t a = 0; a < 13; ++a) p.objects.back().anims.push_back(zelk_test::CsbAnimSpec{a, 0, 3, {}});
    return p;
}

class ExplanationTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        conversation = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // the pointer again.
        ASSERT_NE(conversation, nullptr);
        conversation->talkPlayer = &player;
    }
    void TearDown() override {
        // Detached first, so that destroying the actions cannot reach the fixture's player through
        // the conversation.
        if (conversation != nullptr) conversation->talkPlayer = nullptr;
        manager.DestroyAll();
        manager.FlushDestroyQueue();
        g_pActionManager = nullptr;
    }
    CActionMissionExplanation* Live() const {
        // The cast passes a null lookup through, so null means that no explanation is registered
        // under the id.
        return dynamic_cast<CActionMissionExplanation*>(GetActionById(kMissionExplanationActionId));
    }
    // Frames of the explanation and the layouts until it rests (idle) or is gone.
    void RunPage() {
        // The limit turns a page that never rests into a failed check in the caller instead of an
        // endless loop.
        for (int i = 0; i < 40; ++i) {
            zelk_test::CseProjects::Pump();
            // Looked up again on each pass, because the Update of the pass before may have ended
            // the action.
            CActionMissionExplanation* e = Live();
            if (e == nullptr) return;
            e->Update();
            zelk_test::CseProjects::Frames(1);
            if (e->GetState() == CActionMissionExplanation::kIdle) return;
        }
    }
    // Declared before the manager and therefore destroyed after it.
    zelk_test::CseProjects projects{{{kMissionExplanationLayout, ExplanationLayout()}}};
    CActionManager manager;
    CCCC* conversation = nullptr;
    CMsgPlay player;
};

TEST_F(ExplanationTest, EachAdvanceShowsTheNextPageAndTheFourteenthEnds) {
    AdvanceMissionExplanation(0);
    CActionMissionExplanation* e = Live();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetPage(), 0);
    ASSERT_NE(e->GetLayout(), nullptr);
    EXPECT_STREQ(e->GetLayout()->GetName(), kMissionExplanationLayout);
    e->Update();  // the talk waits with its text hidden
    EXPECT_EQ(player.active, 0);
    EXPECT_EQ(player.visible, 0);
    RunPage();
    EXPECT_EQ(e->GetLayout()->GetObj(0)->m_animId, 0);
    EXPECT_EQ(player.active, 1);  // the page ended: the talk goes on
    EXPECT_EQ(player.visible, 1);
    for (int page = 1; page < 13; ++page) {
        AdvanceMissionExplanation(0);
        EXPECT_EQ(Live(), e);
        EXPECT_EQ(e->GetPage(), page);
        RunPage();
        EXPECT_EQ(e->GetLayout()->GetObj(0)->m_animId, page);
    }
    AdvanceMissionExplanation(0);
    EXPECT_EQ(e->GetState(), CActionMissionExplanation::kEnd);
    e->Update();
    EXPECT_EQ(Live(), nullptr);
    // This read relies on the object staying allocated after Live() has lost it; TearDown flushes
    // the destroy queue.
    EXPECT_EQ(e->GetLayout()->GetObj(0)->m_animId, 12);  // nothing more was played
}

TEST_F(ExplanationTest, TwoAdvancesInOneFrameNeverIndexPastTheLastPage) {
    AdvanceMissionExplanation(0);
    CActionMissionExplanation* e = Live();
    ASSERT_NE(e, nullptr);
    // Fifteen advances in all with no Update between them, though only pages 0 to 12 have an
    // animation. The state must stay kEnd however far the count runs.
    for (int i = 0; i < 14; ++i) AdvanceMissionExplanation(0);
    EXPECT_GE(e->GetPage(), 13);
    EXPECT_EQ(e->GetState(), CActionMissionExplanation::kEnd);
    e->Update();
    EXPECT_EQ(Live(), nullptr);
}

TEST_F(ExplanationTest, EndingInTheMiddleOfAPageReleasesTheTalk) {
    AdvanceMissionExplanation(0);
    CActionMissionExplanation* e = Live();
    ASSERT_NE(e, nullptr);
    e->Update();
    ASSERT_EQ(player.active, 0);
    FinishMissionExplanation();
    e->Update();
    EXPECT_EQ(Live(), nullptr);
    EXPECT_EQ(player.active, 1);
    EXPECT_EQ(player.visible, 1);

    // Destroyed by its parent while it holds the talk: the same.
    AdvanceMissionExplanation(0);
    ASSERT_NE(Live(), nullptr);
    Live()->Update();
    ASSERT_EQ(player.active, 0);
    // No finish request and no further Update come before this, so the destruction itself has to
    // give the talk back.
    Live()->DestroyNow();
    EXPECT_EQ(player.active, 1);
}

TEST_F(ExplanationTest, AnotherKindMakesNoLayoutAndEnds) {
    // The action is still created for kind 3; it is the first Update that ends it, as there is no
    // layout to play.
    AdvanceMissionExplanation(3);
    CActionMissionExplanation* e = Live();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetLayout(), nullptr);
    e->Update();
    EXPECT_EQ(Live(), nullptr);
    FinishMissionExplanation();  // none runs: nothing
    EXPECT_EQ(Live(), nullptr);
}

TEST_F(ExplanationTest, WithoutATalkThePagesStillPlay) {
    conversation->talkPlayer = nullptr;
    AdvanceMissionExplanation(0);
    // Update runs here with a null talkPlayer, so hiding and releasing the talk must both cope
    // with that.
    RunPage();
    ASSERT_NE(Live(), nullptr);
    EXPECT_EQ(Live()->GetLayout()->GetObj(0)->m_animId, 0);
    EXPECT_EQ(Live()->GetState(), CActionMissionExplanation::kIdle);
}

}  // namespace
