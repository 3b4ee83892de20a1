/*
 * Drives the arena rules screen by hand through Setup, Step and Draw, and checks when a close is
 * accepted, what content a kind gets and what is put back when the screen goes. A local action
 * manager stands in as the global one, so that screens made by CreateAction or OpenArenaRules can
 * be found again by id. Tests mark textures as loaded themselves, which lets them place the
 * arrival of the content between two chosen frames.
 */
#include "src/colosseum/arena_rules.h"

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/file/file_texture.h"
#include "src/msg/ccc.h"

namespace {

class ArenaRulesScreen : public ::testing::Test {
protected:
    void SetUp() override { g_pActionManager = &manager; }
    // The actions are destroyed while the global pointer still names this manager, so whatever
    // they do through it on closing reaches a live object.
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    // Sets the kind and the minimum directly; OpenArenaRules works them out from its own number
    // instead, 61 giving kind 0 and 180 frames.
    CActionTougijyoInfomation* Open(int32_t kind, int32_t minimum) {
        auto* r = dynamic_cast<CActionTougijyoInfomation*>(CreateAction(kTougijyoInfomationActionId, nullptr));
        EXPECT_NE(r, nullptr);
        r->Setup(kind, minimum);
        return r;
    }
    static void Loaded(CFileTexture* t) {
        t->loaded = true;
        t->result = 1;
    }
    CActionManager manager;
};

TEST_F(ArenaRulesScreen, ThePromptFadesInAfterTheMinimumAndConfirmWaitsForIt) {
    auto* r = Open(0, 180);
    ASSERT_NE(r->picture, nullptr);
    Loaded(r->picture);
    ArenaRulesInput close;
    close.close = true;
    // Close is held down throughout and must be ignored up to and including frame 180, with the
    // prompt still invisible.
    for (int32_t frame = 1; frame <= 180; ++frame) {
        r->Step(close);
        r->Draw();
        ASSERT_FALSE(r->closed) << frame;
        ASSERT_EQ(r->promptAlpha, 0) << frame;
    }
    r->Step({});  // frame 181
    r->Draw();
    EXPECT_EQ(r->promptAlpha, 20);
    // The fade advances in Draw, without a Step. At 20 a draw these would bring it to 420, so it
    // has to stop at 255.
    for (int32_t i = 0; i < 20; ++i) r->Draw();
    EXPECT_EQ(r->promptAlpha, 255);
    r->Step(close);
    EXPECT_TRUE(r->closed);
}

TEST_F(ArenaRulesScreen, ConfirmNeedsTheScreenDrawnAndItsContentLoaded) {
    auto* r = Open(0, 0);
    ArenaRulesInput close;
    close.close = true;
    r->Step(close);  // the picture has not loaded
    // With a minimum of 0 the frame count holds nothing back; after this draw only the missing
    // picture refuses the close.
    r->Draw();
    r->Step(close);
    EXPECT_FALSE(r->closed);
    Loaded(r->picture);
    r->Step(close);
    EXPECT_TRUE(r->closed);
}

TEST_F(ArenaRulesScreen, PageKindsWaitForEveryPageAndUnknownKindsShowNothing) {
    auto* r = Open(2, 0);
    ASSERT_NE(r->pages, nullptr);
    EXPECT_EQ(GetActionById(97), r->pages);
    ArenaRulesInput close;
    close.close = true;
    r->Draw();
    r->Step(close);
    EXPECT_EQ(r->closed, r->pages->IsLoaded());  // closes only once the viewer reports its pages
    auto* none = Open(7, 0);
    EXPECT_EQ(none->picture, nullptr);
    EXPECT_EQ(none->pages, nullptr);
}

TEST_F(ArenaRulesScreen, ClosingResumesTheTalkAndPopsTheMode) {
    auto* conversation = dynamic_cast<CCCC*>(CreateAction(37, nullptr));
    ASSERT_NE(conversation, nullptr);
    OpenArenaRules(61);
    auto* r = dynamic_cast<CActionTougijyoInfomation*>(GetActionById(kTougijyoInfomationActionId));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->minimumFrames, 180);
    EXPECT_EQ(r->kind, 0);
    conversation->resumeWord = 0;
    r->DestroyNow();
    EXPECT_EQ(conversation->resumeWord, 1);
}

// The screen holds its own game mode while it is open; closing it gives the mode it found back.
TEST_F(ArenaRulesScreen, TheModeTheScreenPushesIsPoppedWhenItCloses) {
    manager.UpdateGameModes();
    const uint32_t before = manager.m_gameMode;
    const int32_t depth = manager.m_modeDepth;
    OpenArenaRules(51);
    manager.UpdateGameModes();
    EXPECT_EQ(manager.m_gameMode, 14u);
    EXPECT_EQ(manager.m_modeDepth, depth + 1);
    auto* r = dynamic_cast<CActionTougijyoInfomation*>(GetActionById(kTougijyoInfomationActionId));
    ASSERT_NE(r, nullptr);
    Loaded(r->picture);
    ArenaRulesInput close;
    close.close = true;
    r->Draw();
    r->Step(close);
    ASSERT_TRUE(r->closed);
    // Step only queues the destruction. The screen leaves the manager in this flush, and the mode
    // returns at the next UpdateGameModes.
    manager.FlushDestroyQueue();
    EXPECT_EQ(GetActionById(kTougijyoInfomationActionId), nullptr);
    manager.UpdateGameModes();
    EXPECT_EQ(manager.m_gameMode, before);
    EXPECT_EQ(manager.m_modeDepth, depth);
}

// Left and right turn the rule pages one at a time once they have arrived, and stop at the last page.
TEST_F(ArenaRulesScreen, LeftAndRightTurnThePages) {
    OpenArenaRules(59);
    auto* r = dynamic_cast<CActionTougijyoInfomation*>(GetActionById(kTougijyoInfomationActionId));
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->pages, nullptr);
    for (uint32_t i = 0; i < 8; ++i)
        if (CFileTexture* page = r->pages->Slot(i)) {
            Loaded(page);
            page->texture = 100 + int32_t(i);
        }
    ASSERT_TRUE(r->pages->IsLoaded());
    for (int32_t f = 0; f < 120; ++f) r->pages->Update();  // the pages fade in
    // Each press starts one turn; the viewer's frames finish it.
    auto press = [&](ArenaRulesInput in) {
        r->Step(in);
        // The limit of 240 frames makes a turn that never ends fail the test instead of hanging
        // it.
        for (int32_t f = 0; f < 240 && r->pages->TurnDir() != 0; ++f) r->pages->Update();
    };
    ArenaRulesInput forward, back;
    forward.forward = true;
    back.back = true;
    const struct {
        ArenaRulesInput in;
        uint32_t page;
    } kSteps[] = {{back, 0}, {forward, 1}, {back, 0}, {forward, 1}, {forward, 2}, {forward, 2}};
    // Back on page 0 stays there, and the second forward in a row from page 2 stays on 2.
    for (const auto& s : kSteps) {
        press(s.in);
        EXPECT_EQ(r->pages->PageIndex(), s.page);
    }
    EXPECT_FALSE(r->closed);
}

}  // namespace
