// The match and nearest-pin score screens: what they show is worked out from the score record, and the
// drawn objects follow it on a layout of plain objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/19Golf/golf_match_screens.h"
#include "src/msg/scenario_state.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/cabaiku_name_scope.h"
#include "tests/support/cse_projects.h"

namespace {

using mng_golf::GolfScoreView;

// The record of a match after `holes` holes, cells relative to par.
GolfScoreView Match(std::initializer_list<std::pair<int32_t, int32_t>> holes) {
    GolfScoreView v;
    int32_t hole = 0;
    for (const auto& [mine, hers] : holes) {
        // Counted up before the write, so the first pair lands in index 1. Match cells are
        // one-based, unlike the nearest-pin shots, which fill the same array from index 0.
        ++hole;
        v.holeScore[hole] = mine;
        v.opponentHoleScore[hole] = hers;
        v.total[0] += mine;
        v.total[1] += hers;
    }
    v.lastHole = hole;
    const bool tie = v.total[0] == v.total[1];
    // The lower total ranks first, and equal totals give both sides rank 1. For {1,0},{0,1} the
    // totals are 1 and 1, so neither side gets a 2.
    v.rank[0] = tie || v.total[0] < v.total[1] ? 1 : 2;
    v.rank[1] = tie || v.total[1] < v.total[0] ? 1 : 2;
    return v;
}

TEST(GolfMatchScreens, TheStandingsPutTheLeaderOnTopAndATieShowsOneOnBothRows) {
    const struct {
        const char* what;
        GolfScoreView v;
        bool versus;
        // Row numbers count from 1, while the rowRank array checked below counts from 0.
        int32_t playerRow;
        const char* secondRank;
    } cases[] = {
        {"tie", Match({{1, 0}, {0, 1}}), true, 1, "1"},
        {"hostess leads", Match({{1, 0}, {1, 0}}), true, 2, "2"},
        {"player leads", Match({{-1, 0}}), true, 1, "2"},
        {"two players tied", Match({{0, 0}}), false, 1, "1"},
        {"player two leads", Match({{2, 0}}), false, 2, "2"},
    };
    for (const auto& c : cases) {
        // The versus flag differs between the cases, yet the ordering rule is the same: the player
        // drops to row 2 only when the opponent's total is lower.
        const mng_golf::GolfMatchStandings s = mng_golf::BuildMatchStandings(c.v, c.versus);
        EXPECT_EQ(s.playerRow, c.playerRow) << c.what;
        EXPECT_STREQ(s.rowRank[0], "1") << c.what;
        EXPECT_STREQ(s.rowRank[1], c.secondRank) << c.what;
    }
}

TEST(GolfMatchScreens, TheVersusCardAfterTwoHolesShowsTwoColumnsAndTheStandingsTotals) {
    const GolfScoreView v = Match({{1, -1}, {2, 0}});
    const mng_golf::GolfMatchCard card = mng_golf::BuildMatchCard(v, true);
    EXPECT_EQ(card.columns, 2);
    // The card's columns are zero-based and the record's holes one-based, so player[1] is
    // holeScore[2], the 2 of the second pair.
    EXPECT_EQ(card.player[1], 2);
    EXPECT_EQ(card.opponent[0], -1);
    EXPECT_EQ(card.player[2], 0) << "the third hole is not played yet";
    const mng_golf::GolfMatchStandings s = mng_golf::BuildMatchStandings(v, true);
    EXPECT_EQ(card.playerTotal, s.playerTotal);
    EXPECT_EQ(card.opponentTotal, s.opponentTotal);
    // The par total covers all three holes of the course even though only two have been played.
    EXPECT_EQ(card.parTotal, card.par[0] + card.par[1] + card.par[2]);
}

TEST(GolfMatchScreens, TheResultShowsBadgesForAWinnerAndOnlyTheDrawObjectForATie) {
    const mng_golf::GolfVersusResult tie = mng_golf::BuildVersusResult(Match({{0, 0}}));
    EXPECT_TRUE(tie.draw);
    EXPECT_EQ(tie.objectAtA, -1);
    const mng_golf::GolfVersusResult won = mng_golf::BuildVersusResult(Match({{-1, 1}}));
    // Object 8 goes to the side with the lower total and object 7 to the other. At -1 against 1
    // the player's place A gets 8; at 2 against 1 the two swap.
    EXPECT_EQ(won.objectAtA, 8);
    EXPECT_EQ(won.objectAtB, 7);
    const mng_golf::GolfVersusResult lost = mng_golf::BuildVersusResult(Match({{2, 1}}));
    EXPECT_EQ(lost.objectAtA, 7);
    EXPECT_EQ(lost.objectAtB, 8);
    // The index names an object of the result layout: 0 when the first player wins, 1 when the
    // second does, 2 for a draw.
    EXPECT_EQ(mng_golf::TwoPlayerResultObject(Match({{0, 0}})), 2);
    EXPECT_EQ(mng_golf::TwoPlayerResultObject(Match({{-1, 0}})), 0);
    EXPECT_EQ(mng_golf::TwoPlayerResultObject(Match({{1, 0}})), 1);
}

TEST(GolfMatchScreens, ARaisedHostessGoesByTheNameThePlayerGaveHerCutToTheBuffer) {
    zelk_test::CabaikuNameScope names;
    // The name set in place 0 is the one that hostess index 7 resolves to below.
    names.Set(0, "Sakura");
    char out[mng_golf::kGolfMatchNameBytes];
    mng_golf::ResolveMatchHostessName(7, out, sizeof out);
    EXPECT_STREQ(out, "Sakura");
    // Five bytes hold four letters and the terminator, so "Sakura" has to come back cut to "Saku"
    // and still terminated.
    char small[5];
    mng_golf::ResolveMatchHostessName(7, small, sizeof small);
    EXPECT_STREQ(small, "Saku");
    mng_golf::ResolveMatchHostessName(10, out, sizeof out);
    EXPECT_STREQ(out, "") << "no hostess of that index";
}

TEST(GolfMatchScreens, AHoleCellShowsItsSignAndATotalAtParIsZero) {
    char out[64];
    // Cells are relative to par: over par carries an explicit plus, under par its minus, and par
    // itself has no sign.
    mng_golf::FormatHoleCell(out, sizeof out, 2);
    EXPECT_STREQ(out, "+2");
    mng_golf::FormatHoleCell(out, sizeof out, -1);
    EXPECT_STREQ(out, "-1");
    mng_golf::FormatHoleCell(out, sizeof out, 0);
    EXPECT_STREQ(out, "0");
    mng_golf::FormatTotalText(out, sizeof out, 0);
    EXPECT_STREQ(out, "0");
}

// The score layout as plain objects: every node sits at the object's own place.
class GolfScoreLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // The font is a member of the fixture, so the global pointer is set for the test and
        // cleared again before the font is destroyed.
        g_pFont = &font;
        ASSERT_TRUE(zelk_test::CseProjects::Build(layout));
        ASSERT_TRUE(zelk_test::CseProjects::Build(result));
    }
    void TearDown() override { g_pFont = nullptr; }
    // Declared ahead of the two layouts, so the projects exist before the layouts are constructed
    // and outlive them.
    zelk_test::CseProjects projects{{{"pjs_test_golf02", zelk_test::simple_csb(21)}, {"pjs_test_win", zelk_test::simple_csb(3)}}};
    CCSEObjAll layout{"pjs_test_golf02", 0};
    CCSEObjAll result{"pjs_test_win", 0};
    CFont font;
};

TEST_F(GolfScoreLayout, WithoutABuiltLayoutNoScreenDrawsAnything) {
    GolfScoreView v = Match({{0, 1}});
    EXPECT_FALSE(mng_golf::DrawVersusCard(v).drawn);
    EXPECT_FALSE(mng_golf::DrawChallengeResult(v).drawn);
    // Here the view does have a layout, but its name matches no registered project and it was not
    // built. The draw functions therefore have to look at the state of the layout, not just at
    // whether the pointer is set.
    CCSEObjAll loading{"pjs_not_there", 0};
    v.layout = &loading;
    EXPECT_FALSE(mng_golf::DrawTwoPlayerHole(v).drawn);
    EXPECT_FALSE(mng_golf::DrawChallengeCard(v).drawn);
}

TEST_F(GolfScoreLayout, TheVersusHighlightFollowsThePlayerToTheSecondRowWhenTheHostessLeads) {
    const struct {
        GolfScoreView v;
        float rowY;
    } cases[] = {{Match({{1, 0}}), 34.0f}, {Match({{0, 1}}), 0.0f}, {Match({{0, 0}}), 0.0f}};
    for (const auto& c : cases) {
        // The cases are const, so each is copied before the layout is attached to the view.
        GolfScoreView v = c.v;
        v.layout = &layout;
        // Everything starts hidden, so an object found visible afterwards was shown by this draw
        // and not by an earlier case.
        for (int32_t i = 0; i < layout.GetObjCount(); ++i) layout.GetObj(i)->SetHidden(1);
        const mng_golf::GolfScreenRequest req = mng_golf::DrawVersusHole(v);
        ASSERT_TRUE(req.drawn);
        EXPECT_EQ(req.holePanel, 1);
        // The prompt entries are a bit mask: entries 3 and 4 together make 8 + 16 = 24.
        EXPECT_EQ(req.promptEntries, (1u << 3) | (1u << 4));
        for (int32_t shown : {0, 4, 9, 10}) EXPECT_FALSE(layout.GetObj(shown)->IsHidden()) << shown;
        float nodeY = 0;
        {
            float p[4] = {};
            // The highlight is compared with the evaluated node of object 10 rather than with a
            // fixed number, so the check covers the row offset alone: 0 for the top row, 34 for
            // the second.
            layout.GetObj(10)->AttachNodePosition(10, p, 1);
            layout.GetObj(10)->Evaluate();
            nodeY = p[1];
        }
        EXPECT_FLOAT_EQ(layout.GetObj(9)->m_y, nodeY + c.rowY);
    }
}

TEST_F(GolfScoreLayout, TheTwoPlayerResultShowsOneObjectOfTheResultLayout) {
    const struct {
        GolfScoreView v;
        int32_t shown;
    } cases[] = {{Match({{0, 0}}), 2}, {Match({{-2, 0}}), 0}, {Match({{0, -1}}), 1}};
    for (const auto& c : cases) {
        GolfScoreView v = c.v;
        v.layout = &layout;
        v.resultLayout = &result;
        // The result layout is shared by the cases, so what the previous one showed has to be
        // hidden first.
        for (int32_t i = 0; i < 3; ++i) result.GetObj(i)->SetHidden(1);
        ASSERT_TRUE(mng_golf::DrawTwoPlayerResult(v).drawn);
        // Checks the three objects both ways: the expected one is visible and the other two stay
        // hidden.
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(result.GetObj(i)->IsHidden(), i != c.shown) << c.shown << " " << i;
    }
}

TEST_F(GolfScoreLayout, ATiedVersusShowsOnlyTheDrawObjectAndAWinnerBothBadges) {
    const struct {
        GolfScoreView v;
        bool badges;
    } cases[] = {{Match({{0, 0}}), false}, {Match({{-1, 0}}), true}, {Match({{1, 0}}), true}};
    // A decided match uses the badges 7 and 8 of the score layout; a draw uses object 2 of the
    // result layout instead. The two layouts are hidden separately because the screen draws from
    // both.
    for (const auto& c : cases) {
        GolfScoreView v = c.v;
        v.layout = &layout;
        v.resultLayout = &result;
        for (int32_t i = 0; i < layout.GetObjCount(); ++i) layout.GetObj(i)->SetHidden(1);
        for (int32_t i = 0; i < 3; ++i) result.GetObj(i)->SetHidden(1);
        ASSERT_TRUE(mng_golf::DrawVersusResult(v).drawn);
        EXPECT_EQ(!layout.GetObj(7)->IsHidden(), c.badges);
        EXPECT_EQ(!layout.GetObj(8)->IsHidden(), c.badges);
        EXPECT_EQ(!result.GetObj(2)->IsHidden(), !c.badges) << "the draw object";
        // Object 0 is what the two-player screen shows for a win by the first player, so the
        // versus screen must leave it alone.
        EXPECT_TRUE(result.GetObj(0)->IsHidden());
        EXPECT_FALSE(layout.GetObj(16)->IsHidden()) << "the closing prompt";
        if (!c.badges) {
            // Only a draw moves this object, so its place is checked only when there are no
            // badges.
            EXPECT_FLOAT_EQ(result.GetObj(2)->m_x, 150.0f);
            EXPECT_FLOAT_EQ(result.GetObj(2)->m_y, -100.0f);
        }
    }
}

TEST_F(GolfScoreLayout, TheChallengeResultShowsOnlyItsPanelsAndStartsTheGradeOnce) {
    GolfScoreView v;
    v.layout = &layout;
    // The last shot is a zero-based index, so 9 means all ten shots are done. Their points are
    // left at zero.
    v.lastShot = 9;
    v.frameCount = 2;
    ASSERT_TRUE(mng_golf::DrawChallengeResult(v).drawn);
    EXPECT_FALSE(layout.GetObj(5)->IsHidden()) << "the intros start";
    v.frameCount = 40;
    // State 1 is what StepChallengeResult leaves when the grade is due. The draw starts the
    // animation and moves the state to 2, so a second draw finds nothing left to start.
    v.gradeAnimState = 1;
    // The reverse of the other screens' setup: with everything visible, the draw has to hide
    // whatever is not its own, leaving only objects 5 and 6.
    for (int32_t i = 0; i < layout.GetObjCount(); ++i) layout.GetObj(i)->SetHidden(0);
    const mng_golf::GolfScreenRequest req = mng_golf::DrawChallengeResult(v);
    EXPECT_EQ(req.promptEntries, 1u << 6);
    EXPECT_EQ(v.gradeAnimState, 2);
    for (int32_t i = 0; i < layout.GetObjCount(); ++i)
        EXPECT_EQ(layout.GetObj(i)->IsHidden(), i != 5 && i != 6) << i;
    mng_golf::DrawChallengeResult(v);
    EXPECT_EQ(v.gradeAnimState, 2);
}

// ---- nearest-pin challenge

TEST(GolfChallengeScreens, ATotalOnAGradeBoundBelongsToTheHigherGrade) {
    // The lower bounds 300, 400, 550, 750 and 1000 are inclusive: 299 is still grade 1 and 300
    // already grade 2. Grade g owns the flags 486 + g and 492 + g, so grade 6 has 492 and 498.
    const struct {
        int32_t total, grade;
        uint32_t wait;
        int32_t flag;
    } cases[] = {{0, 1, 40, 487},   {299, 1, 40, 487}, {300, 2, 40, 488},  {400, 3, 60, 489},
                 {549, 3, 60, 489}, {550, 4, 70, 490}, {750, 5, 85, 491}, {1000, 6, 100, 492}};
    for (const auto& c : cases) {
        const mng_golf::GolfChallengeGrade g = mng_golf::ChallengeGradeOf(c.total);
        EXPECT_EQ(g.grade, c.grade) << c.total;
        EXPECT_EQ(g.wait, c.wait) << c.total;
        EXPECT_EQ(g.flags[0], c.flag) << c.total;
        EXPECT_EQ(g.flags[1], c.flag + 6) << c.total;
    }
}

TEST(GolfChallengeScreens, AShotTenFromTheCupScoresThirtyAndOneBeyondIsAMiss) {
    const struct {
        float d;
        int32_t points;
        const char* text;
    } cases[] = {{10.0f, 30, "10.0"}, {10.1f, 0, "×"}, {0.0f, 300, "0.0"}, {2.0f, 150, "2.0"}, {8.0f, 50, "8.0"}};
    char out[32];
    for (const auto& c : cases) {
        EXPECT_EQ(mng_golf::ChallengeShotPoints(c.d), c.points) << c.d;
        mng_golf::FormatShotDistance(out, sizeof out, c.d);
        EXPECT_STREQ(out, c.text) << c.d;
    }
    // The string table's distance text is used only when it takes exactly one number.
    const char* saved[2] = {GolfSlopeFormatTexts[6], GolfSlopeFormatTexts[8]};
    // Each of these would misuse the single number passed: a wrong conversion, a second argument
    // that is not there, a write through a pointer, no conversion at all, or two of them. They
    // must be turned down before formatting.
    for (const char* bad : {"%s", "%.1f %d", "%n", "no value", "%.1f%.1f"}) {
        GolfSlopeFormatTexts[8] = bad;
        mng_golf::FormatShotDistance(out, sizeof out, 3.25f);
        // The built-in fallback has one decimal. 3.25 is exact in binary and lies halfway, so it
        // rounds to the even digit and gives 3.2.
        EXPECT_STREQ(out, "3.2") << bad;
    }
    // One floating-point conversion is accepted whatever its precision or the text around it.
    GolfSlopeFormatTexts[8] = "%.2fm";
    mng_golf::FormatShotDistance(out, sizeof out, 3.25f);
    EXPECT_STREQ(out, "3.25m");
    GolfSlopeFormatTexts[6] = "miss";
    mng_golf::FormatShotDistance(out, sizeof out, 10.1f);
    EXPECT_STREQ(out, "miss") << "the string table's miss text";
    // The text table is global, so the saved entries go back for the tests that follow.
    GolfSlopeFormatTexts[6] = saved[0];
    GolfSlopeFormatTexts[8] = saved[1];
}

TEST(GolfChallengeScreens, TheNextShotNumberReadsZeroOneBeforeTheFirstShotAndElevenAfterTheTenth) {
    const struct {
        int32_t lastShot, tens, ones;
    } cases[] = {{100, 0, 1}, {0, 0, 2}, {8, 1, 0}, {9, 1, 1}};
    for (const auto& c : cases) {
        // Starts at -1 so that a digit left unwritten cannot pass for a zero.
        int32_t tens = -1, ones = -1;
        mng_golf::NextShotDigits(c.lastShot, &tens, &ones);
        EXPECT_EQ(tens, c.tens) << c.lastShot;
        EXPECT_EQ(ones, c.ones) << c.lastShot;
    }
}

class GolfChallengeCount : public ::testing::Test {
protected:
    void TearDown() override {
        // Covers both flags of all six grades, 487 to 492 and 493 to 498.
        for (int32_t n = 487; n <= 498; ++n) CScenarioState::SetNamedFlag(n, 0);
    }
};

TEST_F(GolfChallengeCount, TenMissesStartTheGradeOnFrameThirtyOneAndSetItsFlagsOnFrameFortyOne) {
    GolfScoreView v;
    v.lastShot = 9;  // ten shots, all misses
    int32_t gradeFrame = -1, flagFrame = -1;
    // The loop ends on the frame that raises the flag, so the checks after it see the state of
    // exactly that frame. The limit of 60 keeps a missing flag from looping on.
    for (int32_t frame = 1; frame <= 60 && flagFrame < 0; ++frame) {
        mng_golf::StepChallengeResult(v);
        EXPECT_EQ(v.displayedPoints, 0u);
        // Keeps only the first frame in state 1. A total of 0 is grade 1, whose wait is 40, which
        // fits the flags arriving on frame 41.
        if (v.gradeAnimState == 1 && gradeFrame < 0) gradeFrame = frame;
        if (CScenarioState::TestNamedFlag(487, 1) != 0) flagFrame = frame;
    }
    EXPECT_EQ(gradeFrame, 31);
    EXPECT_EQ(flagFrame, 41);
    EXPECT_EQ(CScenarioState::TestNamedFlag(493, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(488, 1), 0) << "only the grade's own flags";
    EXPECT_EQ(v.frameCount, 1500u) << "confirm is accepted from now on";
}

TEST_F(GolfChallengeCount, TheCountUpAcceleratesAndNeverShowsMoreThanTheTotal) {
    GolfScoreView v;
    v.lastShot = 9;
    for (int32_t i = 0; i < 10; ++i) v.holeScore[i] = i < 4 ? 300 : 150;  // 2,100: grade 6
    uint32_t last = 0;
    for (uint32_t frame = 1; frame <= 200; ++frame) {
        mng_golf::StepChallengeResult(v);
        // A frame count this high marks the end of the sequence, when the flags have been set, so
        // the count-up checks no longer apply.
        if (v.frameCount >= 1000) break;
        EXPECT_LE(v.displayedPoints, 2100u);
        // The step grows by one each frame: 3, 4, 5 and so on. After 62 frames the sum is 2077;
        // the 63rd step of 65 would give 2142, so the display has to be held at 2100. The last
        // step is left out of this check for that reason.
        if (v.displayedPoints < 2100u) { EXPECT_EQ(v.displayedPoints - last, frame + 2) << frame; }
        if (v.displayedPoints < 2100u) { EXPECT_EQ(v.gradeAnimState, 0); }
        last = v.displayedPoints;
    }
    EXPECT_EQ(v.displayedPoints, 2100u);
    EXPECT_EQ(v.gradeAnimState, 1);
    // Four shots of 300 and six of 150 make 2100, above the bound of 1000, so both flags of grade
    // 6 are expected.
    EXPECT_EQ(CScenarioState::TestNamedFlag(492, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(498, 1), 1);
}

TEST(GolfChallengeScreens, BeforeTheFirstShotTheTotalIsZeroWhateverTheWordsHold) {
    GolfScoreView v;
    v.holeScore[0] = 300;
    EXPECT_EQ(mng_golf::ChallengeTotal(v), 0);
    // Index 0 as the last shot means one shot has been played, so its points now count.
    v.lastShot = 0;
    EXPECT_EQ(mng_golf::ChallengeTotal(v), 300);
}

}  // namespace
