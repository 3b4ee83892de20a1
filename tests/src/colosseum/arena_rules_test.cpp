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
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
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
    for (int32_t frame = 1; frame <= 180; ++frame) {
        r->Step(close);
        r->Draw();
        ASSERT_FALSE(r->closed) << frame;
        ASSERT_EQ(r->promptAlpha, 0) << frame;
    }
    r->Step({});  // frame 181
    r->Draw();
    EXPECT_EQ(r->promptAlpha, 20);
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

}  // namespace
