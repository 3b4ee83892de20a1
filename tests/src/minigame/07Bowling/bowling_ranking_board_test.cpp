// The ranking board over a small "pjs_mg_net_ranking" project, checked through its objects' play states
// and the shared font's count of what it printed.
#include "src/minigame/07Bowling/bowling_ranking_board.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "tests/support/bowling_layouts.h"
#include "tests/support/csb_writer.h"
#include "tests/support/cse_projects.h"

namespace {

class RankingBoard : public ::testing::Test {
protected:
    void SetUp() override {
        // Three objects with animations 0-11 of 10 frames each.
        layouts = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{kNetRankingLayout, zelk_test::simple_csb(3, 12, 10)}});
        ASSERT_EQ(board.Create(), 1);
        zelk_test::CseProjects::Pump();
        ASSERT_TRUE(board.Bind());
    }
    void TearDown() override {
        board.Release();
        layouts.reset();
    }
    int32_t PrintsAfterShow() {
        const int32_t before = g_pFont->m_prints;
        board.ShowValue();
        return g_pFont->m_prints - before;
    }

    zelk_test::BowlingScreenFont font;
    std::unique_ptr<zelk_test::CseProjects> layouts;
    CNetRankingBoard board;
};

TEST_F(RankingBoard, BoundPanelsWaitHiddenAtTheEndOfTheirOutAnimation) {
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(board.objects[i], nullptr);
        EXPECT_TRUE(board.objects[i]->IsHidden());
        EXPECT_TRUE(board.IsAnim(i, 2));
        EXPECT_FALSE(board.IsOnScreen(i));
        EXPECT_TRUE(board.TestAnim(i, 1));
    }
    board.value = 37;
    EXPECT_EQ(PrintsAfterShow(), 0);

    board.SetAnim(0, 5);
    EXPECT_TRUE(board.Bind());  // already built: the objects are left as they are
    EXPECT_TRUE(board.IsAnim(0, 5));
}

TEST_F(RankingBoard, TheValueShowsWhileAPanelIsOnScreenAndNotOnceItHasGoneOut) {
    board.value = 12;
    board.Appear(0, 0);
    board.Unhide(0);
    EXPECT_TRUE(board.IsOnScreen(0));
    EXPECT_EQ(PrintsAfterShow(), 1);
    EXPECT_STREQ(g_pFont->m_lastText, "12");

    board.Appear(1, 1);  // from hidden: animation 3 is not one of the on-screen animations
    EXPECT_FALSE(board.objects[1]->IsHidden());
    EXPECT_TRUE(board.IsAnim(1, 3));
    EXPECT_FALSE(board.IsOnScreen(1));

    board.Disappear(0, 0);
    EXPECT_TRUE(board.TestAnim(0, 0));
    EXPECT_TRUE(board.IsOnScreen(0));  // still going out
    zelk_test::CseProjects::Frames(12);
    EXPECT_FALSE(board.IsOnScreen(0));
    EXPECT_EQ(PrintsAfterShow(), 0);

    board.Disappear(1, 1);
    EXPECT_TRUE(board.objects[1]->IsHidden());
    EXPECT_FALSE(board.IsOnScreen(3));
    board.Appear(3, 0);  // out of range: nothing
}

TEST_F(RankingBoard, PanelsArePlacedAtTheAnchorNode) {
    board.PlaceAt(0);
    EXPECT_FLOAT_EQ(board.objects[0]->m_x, board.objects[1]->m_x);
    EXPECT_NE(board.objects[0]->m_x, 0.0f);
}

}  // namespace
