#include <gtest/gtest.h>

#include <string>

#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/13BlackJack/blackjack_game_menu.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/sound_core_fixture.h"

namespace {

namespace bj = mng_blackjack;

TEST(BlackjackGameMenu, EachKindSitsAtItsPlaceWithItsHeightAndItems) {
    struct Case {
        int32_t kind;
        uint32_t items;
        float height;
        float firstY;
        const char* lastText;
    };
    const Case cases[] = {
        {bj::kMenuChallenge, 3, 160.0f, -40.0f, "やめる"},
        {bj::kMenuContinue, 2, 116.0f, -20.0f, "やめる"},  // two items x 40 + 36
        {bj::kMenuCourses, 4, 200.0f, -60.0f, "J/Q/Kのカード無し"},
    };
    for (const Case& c : cases) {
        bj::CBJGameMenu menu;
        ASSERT_EQ(menu.CreateWindows(), 1);
        menu.Open(c.kind);
        EXPECT_EQ(menu.itemCount, c.items) << c.kind;
        EXPECT_EQ(menu.select->m_height, c.height) << c.kind;
        EXPECT_EQ(menu.select->m_x, 650.0f);
        EXPECT_EQ(menu.select->m_y, 300.0f);
        EXPECT_EQ(menu.select->m_items[0].y, c.firstY) << c.kind;
        EXPECT_STREQ(menu.select->m_items[c.items - 1].text, c.lastText);
        EXPECT_FALSE(menu.select->m_items[c.items].used);
    }
}

TEST(BlackjackGameMenu, OpeningPutsTheCursorBackOnTheFirstItemAndClearsTheDecision) {
    bj::CBJGameMenu menu;
    ASSERT_EQ(menu.CreateWindows(), 1);
    menu.Open(bj::kMenuContinue);
    menu.cursor = 1;
    menu.Decide();
    EXPECT_EQ(menu.decided, 1u);
    EXPECT_TRUE(menu.IsBlinking());
    EXPECT_FALSE(menu.HasClosed()) << "drawn until its blink has ended";
    for (int i = 0; i < 30; ++i) menu.Draw();
    EXPECT_TRUE(menu.HasClosed());
    menu.Open(bj::kMenuContinue);
    EXPECT_EQ(menu.cursor, 0u);
    EXPECT_EQ(menu.decided, 0u);
    EXPECT_EQ(menu.select->m_cursor, 0);
}

class BlackjackRulePages : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        StartActions();
    }
    void Frame(CActionTurnPage* v) {
        files_->WaitAll();
        files_->Update();
        v->Update();
    }
};

TEST_F(BlackjackRulePages, TheFourRulePicturesLoadBeforeThePagesMayCloseAndCloseDestroysTheViewer) {
    for (uint32_t i = 0; i < 4; ++i)
        dir_.write("data/2d/picture/rule_blackjack" + std::to_string(i) + ".dds", zelk_test::small_dds(i + 1));
    bj::RulePages pages;
    EXPECT_FALSE(pages.CanClose()) << "no viewer yet";
    pages.Open();
    EXPECT_NE(pages.handle, 0);
    CActionTurnPage* viewer = bj::RulePages::Viewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->IsSetUp());
    char name[260] = {};
    ASSERT_TRUE(viewer->FormatPageName(3, name, sizeof name));
    EXPECT_NE(std::string(name).find("data/2d/picture/rule_blackjack"), std::string::npos) << name;
    EXPECT_FALSE(pages.CanClose()) << "nothing has arrived before a frame";
    for (int i = 0; i < 40 && !pages.CanClose(); ++i) Frame(viewer);
    EXPECT_TRUE(pages.CanClose());
    pages.Open();
    EXPECT_EQ(bj::RulePages::Viewer(), viewer) << "a second open keeps the one viewer";
    pages.Close();
    EXPECT_EQ(pages.handle, 0);
    EXPECT_EQ(bj::RulePages::Viewer(), nullptr);
    pages.Next();  // nothing without a viewer
    EXPECT_FALSE(pages.CanClose());
}

}  // namespace
