/*
 * Checks the dojo summary screen: the rank letter, the totals over the five disciples and the
 * screen's life from loading to its end. The screen stays in kLoad until its layout is built and
 * all five portraits have arrived, then goes to kShown, and a button press takes it to kClosing,
 * after which it is flagged as killed. The tests play the file system by setting each portrait's
 * loaded and result fields, and move the screen on with single steps or Update.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/colosseum/ft_summary.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "src/msg/language_index.h"
#include "src/save_data/game_records.h"
#include "tests/src/colosseum/dojo_fixture.h"
#include "tests/support/cse_projects.h"

namespace {

using FtSummary = DojoTest;

TEST_F(FtSummary, TheDojoRankLetterFollowsTheRating) {
    // Each boundary belongs to the lower rank: 500 is still F and 501 is E, 12000 is still A and
    // 12001 is S.
    struct Case { int32_t rating; const char* letter; } cases[] = {
        {0, "F"}, {500, "F"}, {501, "E"}, {2000, "E"}, {2001, "D"}, {9001, "A"}, {12000, "A"}, {12001, "S"},
    };
    for (const Case& c : cases) {
        uint8_t* s = Section();
        // Stores the rating in the raw save section, low byte first: 501 is 0x1F5 and becomes F5
        // 01 00 00.
        for (int32_t b = 0; b < 4; ++b) s[farm_block::kFarmRatingAt + uint32_t(b)] = uint8_t(uint32_t(c.rating) >> (8 * b));
        EXPECT_STREQ(FtFarmRankLetter(Block().GetFarmRank()), c.letter) << c.rating;
    }
    // A rank without a letter gives an empty string, not null.
    EXPECT_STREQ(FtFarmRankLetter(7), "");
}

TEST_F(FtSummary, TotalsAndTheConquestShareSumAllDisciples) {
    for (int32_t d = 0; d < 5; ++d) {
        Block().SetWord(d, kFdSkillMask, 0);
        // Moves count from the top bit, so disciple d knows only move d and the five together give
        // a total of 5.
        Block().SetWord(d, kFdSpecialMoveMask, int32_t(0x80000000u >> d));
    }
    Block().SetWord(0, kFdPrizeMoney, 1000);
    Block().SetWord(3, kFdPrizeMoney, 500);
    Block().SetWord(2, kFdWins, 4);
    Block().SetWord(4, kFdLosses, 2);
    Block().SetSkillBit(1, 0);
    Block().SetSkillBit(2, 9);
    Block().SetWord(2, kFdOpponentWins0 + 4, 1);
    // The totals are read with no step in between, so the constructor computes them and the block
    // must be filled before this line.
    CActionFT_DiscripleInfo screen(kFtDiscipleInfoActionId, 8, 2, kActionNoParent);
    EXPECT_EQ(screen.totalPrize, 1500u);
    EXPECT_EQ(screen.totalWins, 4u);
    EXPECT_EQ(screen.totalLosses, 2u);
    EXPECT_EQ(screen.totalSkills, 2u);
    EXPECT_EQ(screen.totalSpecials, 5u);
    // One of 15 is 6.67 percent, and the cast compares the whole part.
    EXPECT_EQ(int32_t(screen.conquestRate), 6);  // one kind of 15
}

TEST_F(FtSummary, TheScreenWaitsForThePortraitsAndClosesAfterSixtyFrames) {
    zelk_test::CseProjects projects({{"pjs_t_ikusei_result", zelk_test::simple_csb(5, 3, 4)}});
    CFont font;
    g_pFont = &font;
    auto* screen = dynamic_cast<CActionFT_DiscripleInfo*>(CreateAction(kFtDiscipleInfoActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    zelk_test::CseProjects::Pump();
    // Four portraits in, the last still loading.
    for (CFileTexture* t : screen->portraits) {
        t->loaded = t != screen->portraits[4];
        t->result = t != screen->portraits[4] ? 1 : 0;
    }
    screen->StepLoad();
    // The layout is built without waiting for the portraits; a portrait still on its way holds the
    // state back but does not end the screen.
    EXPECT_EQ(screen->built, 1);
    EXPECT_EQ(screen->state, CActionFT_DiscripleInfo::kLoad);
    EXPECT_EQ(screen->GetFlags() & kActionFlagKilled, 0u);
    screen->portraits[4]->loaded = true;
    screen->portraits[4]->result = 1;
    screen->StepLoad();
    ASSERT_EQ(screen->state, CActionFT_DiscripleInfo::kShown);
    font.m_prints = 0;
    screen->Draw();
    // Seven labels and seven values, then the prompt; the rank letter is the last value.
    ASSERT_GE(font.m_prints, 15);
    // The font keeps its last eight prints in a ring. With 15 prints the rank letter is print 13,
    // at index 5, and the prompt is print 14, at index 6.
    EXPECT_EQ(std::string(font.m_recent[(font.m_prints - 2) % 8].text), "F");
    EXPECT_EQ(std::string(font.m_recent[(font.m_prints - 1) % 8].text), "<Action:Button_Cross@UI>");
    screen->StepShow(true);
    ASSERT_EQ(screen->state, CActionFT_DiscripleInfo::kClosing);
    // The full count of closing frames leaves the screen alive; only the step after it sets the
    // flag.
    for (int32_t f = 0; f < CActionFT_DiscripleInfo::kCloseFrames; ++f) screen->StepClose();
    EXPECT_EQ(screen->GetFlags() & kActionFlagKilled, 0u);
    screen->StepClose();
    EXPECT_NE(screen->GetFlags() & kActionFlagKilled, 0u);
    // The font is a local of this test, so the global must not keep pointing at it.
    g_pFont = nullptr;
}

// Each badge sits at its anchor node of the panel from the frame it is made, while the portraits are still
// loading, and stays there once the screen shows.
TEST_F(FtSummary, EachBadgeSitsAtItsAnchorFromTheFrameItIsMade) {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(5, 3, 4);
    spec.objects[1] = zelk_test::csb_tree({0xB2, 0xB3, 0xB4, 0xB5, 0xB6});  // node n at (10 n, 5 n)
    zelk_test::CseProjects projects({{"pjs_t_ikusei_result", spec}});
    auto* screen = dynamic_cast<CActionFT_DiscripleInfo*>(CreateAction(kFtDiscipleInfoActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    zelk_test::CseProjects::Pump();
    // Anchor 0xB2 is 178, so badge 0 belongs at (1780, 890), and badge 4 on 0xB6 at (1820, 910). A
    // failed assert leaves only this lambda, not the test.
    auto expectAtAnchors = [&](const char* when) {
        for (int32_t i = 0; i < 5; ++i) {
            ASSERT_NE(screen->badges[i], nullptr) << when;
            EXPECT_FLOAT_EQ(screen->badges[i]->m_x, 10.0f * float(0xB2 + i)) << when << " " << i;
            EXPECT_FLOAT_EQ(screen->badges[i]->m_y, 5.0f * float(0xB2 + i)) << when << " " << i;
        }
    };
    for (CFileTexture* t : screen->portraits) t->loaded = false;
    screen->Update();  // built; the portraits have not arrived
    ASSERT_EQ(screen->built, 1);
    ASSERT_EQ(screen->state, CActionFT_DiscripleInfo::kLoad);
    expectAtAnchors("loading");
    for (CFileTexture* t : screen->portraits) {
        t->loaded = true;
        t->result = 1;
    }
    // One Update is enough to go from loading to shown once the last portrait is in.
    screen->Update();
    ASSERT_EQ(screen->state, CActionFT_DiscripleInfo::kShown);
    expectAtAnchors("shown");
}

TEST_F(FtSummary, AFailedPortraitEndsTheScreen) {
    auto* screen = dynamic_cast<CActionFT_DiscripleInfo*>(CreateAction(kFtDiscipleInfoActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    // One failed portrait out of five is enough: the next load step flags the screen at once, with
    // no closing phase.
    zelk_test::FailLoad(*screen->portraits[2]);
    screen->StepLoad();
    EXPECT_NE(screen->GetFlags() & kActionFlagKilled, 0u);
}

}  // namespace
