// The match's result screens: the result board's columns, statistic rows and names; the round
// introduction's cards, banner and cues; the round-end mark; the total result's marks.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_name_plate_2d.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "src/minigame/15Quelbo/quelbo_result_2d.h"
#include "src/minigame/15Quelbo/quelbo_round_end_2d.h"
#include "src/minigame/15Quelbo/quelbo_tennai_vs_round_2d.h"
#include "src/minigame/15Quelbo/quelbo_total_result_2d.h"
#include "src/save_data/save_data.h"
#include "tests/src/minigame/15Quelbo/quelbo_multi_fixture.h"
#include "tests/src/minigame/15Quelbo/quelbo_screen_fixture.h"

using namespace mng_quelbo;
using quelbo_test::AnimOf;
using quelbo_test::ShownNow;
using quelbo_test::StampOf;

namespace {

// Loads the quiz's result screens from test layouts and checks, through the animation, visibility
// and stamp of their parts, what each one shows for given scores, outcomes and rounds. A test
// feeds a loaded screen through its setters, shows or starts it, then reads the parts back.
// Screens that play over time are driven by Run, which pumps files and then updates once per
// frame. The font, save data, app and root screen are reached through globals, so the fixture or
// the test installs them before the screen runs and clears or restores them afterwards.
class QuelboResultScreens : public quelbo_test::QuelboScreens {
protected:
    void SetUp() override {
        QuelboScreens::SetUp();
        saved = g_pFont;
        g_pFont = &font;
    }
    // The old font pointer goes back first, because the font it replaces is a member that dies
    // with the fixture.
    void TearDown() override {
        g_pFont = saved;
        QuelboScreens::TearDown();
    }
    // Frames of a screen's own update.
    template <class Screen>
    void Run(Screen& s, int frames) {
        // Run does not check readiness, so a screen must have passed Load first. At 60 frames a
        // second, Run(s, 60) is one second of play.
        for (int i = 0; i < frames; ++i) {
            PumpFiles();
            s.Update();
        }
    }
    CFont font;
    CFont* saved = nullptr;
};

}  // namespace

// Equal scores are both drawn ahead; a negative score shows one digit with its sign.
TEST_F(QuelboResultScreens, ScoreColumnsChooseTheirDigitsSignAndAnimationSet) {
    // Animation 14 marks a column that is ahead or level, 17 one that is behind. For -5 against
    // 10, column 0 gets 17 with one digit and the sign, and column 1 gets 14.
    struct Case { int32_t s0, s1; int anim0, anim1; uint8_t digits0; bool sign0; };
    const Case cases[] = {{40, 40, 14, 14, 2, false}, {-5, 10, 17, 14, 1, true}, {120, 7, 14, 17, 3, false},
                          {0, 0, 14, 14, 1, false}};
    // Each row gets a newly loaded board, so digits or signs left by one score cannot pass for the
    // next one's.
    for (const Case& c : cases) {
        CResult2D board;
        ASSERT_TRUE(Load(board));
        board.SetScores(c.s0, c.s1);
        board.Show(false);
        CResult2D::ResultColumn& col = *board.Columns[0];
        EXPECT_EQ(col.Digits->Digits, c.digits0) << c.s0;
        // Part 3 is shown for every score in the table, so its animation can stand for the set the
        // whole column uses.
        EXPECT_EQ(AnimOf(col.Digits->Parts[3]), c.anim0) << c.s0;
        EXPECT_EQ(AnimOf(board.Columns[1]->Digits->Parts[3]), c.anim1) << c.s1;
        EXPECT_EQ(ShownNow(col.Digits->Parts[0]), c.sign0) << "the sign";
        EXPECT_EQ(ShownNow(col.Digits->Parts[1]), c.digits0 >= 3) << "hundreds";
        EXPECT_EQ(ShownNow(col.Digits->Parts[2]), c.digits0 >= 2) << "tens";
        EXPECT_TRUE(ShownNow(col.Digits->Parts[3]));
        EXPECT_TRUE(ShownNow(col.Digits->Parts[4]));
        board.Hide();
        // Hide has to leave the entire column dark, including the parts this score never showed.
        for (CSEObj* p : col.Digits->Parts) EXPECT_FALSE(ShownNow(p));
    }
}

TEST_F(QuelboResultScreens, StatisticValuesStampTheirDigits) {
    // Digits come out lowest first. The long format pads to at least three, so 7 gives 7, 0, 0
    // while 1234 gives all four. The short format does not pad and stops at two, so 123 gives 3, 2
    // and loses its hundreds.
    struct Case { int32_t v; bool longDigits; std::vector<int32_t> digits; };
    const Case cases[] = {{7, true, {7, 0, 0}}, {1234, true, {4, 3, 2, 1}}, {125, true, {5, 2, 1}},
                          {0, false, {0}},      {42, false, {2, 4}},        {123, false, {3, 2}}};
    for (const Case& c : cases) {
        // Four slots hold the longest result in the table, the one for 1234.
        int32_t out[4] = {-1, -1, -1, -1};
        const int32_t n = ResultValueDigits(c.v, c.longDigits, out);
        // The vector is built from the returned count, so a wrong count fails here as well as a
        // wrong digit.
        EXPECT_EQ(std::vector<int32_t>(out, out + n), c.digits) << c.v;
    }
}

// The better side: equal values leave the highlight hidden; a missing value (the largest int) loses where
// lower is better.
TEST_F(QuelboResultScreens, StatisticRowsHighlightTheBetterSide) {
    // Better is the winning side, 0 or 1, or 2 for neither. For statistic 0 the higher value wins,
    // so 5 against 3 gives side 0. For 1, 2 and 5 the lower one wins, so 90 against 7500 gives
    // side 0. The highlight plays 23 for side 0 and 24 for side 1; -1 means there is no animation
    // to check.
    struct Case { int32_t statistic, a, b; int32_t better; int highlightAnim; };
    const Case cases[] = {
        {0, 3, 3, 2, -1},              {0, 5, 3, 0, 23},  {0, 3, 5, 1, 24},  {1, 2, 4, 0, 23},
        {2, INT_MAX, 125, 1, 24},      {2, INT_MAX, INT_MAX, 2, -1},        {5, 90, 7500, 0, 23},
    };
    for (const Case& c : cases) {
        CResult2D board;
        ASSERT_TRUE(Load(board));
        // Only row 1 is filled, so the board must also cope with being shown while its other rows
        // are not set.
        board.SetRow(1, c.statistic, c.a, c.b);
        board.Show(true);
        CResult2D::CDetailsPlate& row = *board.Plates[1];
        EXPECT_EQ(row.Better, c.better) << c.statistic << " " << c.a << " " << c.b;
        EXPECT_EQ(ShownNow(row.Highlight), c.better != 2);
        if (c.highlightAnim >= 0) { EXPECT_EQ(AnimOf(row.Highlight), c.highlightAnim); }
        EXPECT_TRUE(ShownNow(row.Values[0]));
        EXPECT_TRUE(ShownNow(row.Values[1]));
        // The label follows the statistic's number, not the row it was placed in.
        EXPECT_STREQ(row.GetLabel(), ResultStatisticLabel(c.statistic));
    }
}

TEST_F(QuelboResultScreens, AMissingValueShowsTheFormatsNoValuePicture) {
    // A stamp reads as the picture times 1000 plus the frame: 36003 is picture 36 at frame 3.
    struct Case { int32_t statistic; bool longDigits; float stamp; };
    // The last stamp of a value: the no-value picture (36) at the row's frame, else the unit picture.
    const Case cases[] = {{0, false, 36001.0f}, {2, true, 36000.0f}, {5, true, 36003.0f}, {6, false, 36000.0f}};
    for (const Case& c : cases) {
        CResult2D board;
        ASSERT_TRUE(Load(board));
        // One side is missing and the other is 4, so a single row checks both the no-value picture
        // and the ordinary unit picture.
        board.SetRow(0, c.statistic, INT_MAX, 4);
        CResult2D::CDetailsPlate& row = *board.Plates[0];
        // Values[0] is no object of its own but points at the long or the short set, whichever the
        // statistic's format uses.
        EXPECT_EQ(row.Values[0], c.longDigits ? row.LongValues[0] : row.ShortValues[0]);
        EXPECT_FLOAT_EQ(StampOf(row.Values[0]), c.stamp) << c.statistic;
        const float unit[] = {27000.0f, 34000.0f, 35000.0f, 28000.0f};
        // Maps statistics 2, 5 and 6 to entries 1, 2 and 3, and the remaining one, 0, to entry 0.
        // Statistic 5 therefore expects 35000 as its unit stamp.
        const int formatRow = c.statistic == 2 ? 1 : (c.statistic == 5 ? 2 : (c.statistic == 6 ? 3 : 0));
        EXPECT_FLOAT_EQ(StampOf(row.Values[1]), unit[formatRow]) << c.statistic;
    }
}

// A hidden board drops its statistic rows; the next run makes them anew.
TEST_F(QuelboResultScreens, HidingTheBoardDestroysItsRowsAndTheRoundPlateComesBack) {
    CResult2D board;
    ASSERT_TRUE(Load(board));
    board.SetRoundWins(1, 0, 3);
    for (int32_t r = 0; r < 3; ++r) board.SetRow(r, r, 1, 2);
    board.Show(false);
    EXPECT_TRUE(ShownNow(board.RoundPlate->Plate));
    EXPECT_TRUE(ShownNow(board.RoundPlate->Counters[0]));
    EXPECT_STREQ(board.RoundPlate->GetLabel(), "\xef\xbc\xb2\xef\xbc\xaf\xef\xbc\xb5\xef\xbc\xae\xef\xbc\xa4");
    board.Hide();
    // The pointers are cleared, not just hidden, so a row must be set again before anything reads
    // its plate.
    for (CResult2D::CDetailsPlate* p : board.Plates) EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(ShownNow(board.RoundPlate->Plate));
    EXPECT_FALSE(ShownNow(board.RoundPlate->Counters[1]));
    EXPECT_EQ(board.MatchHeader, -1);
    // Only row 2 is set again and the round wins are not, yet the round plate below must return
    // with the second Show.
    board.SetRow(2, 0, 1, 1);
    board.Show(false);
    ASSERT_NE(board.Plates[2], nullptr);
    EXPECT_TRUE(ShownNow(board.RoundPlate->Plate));
}

namespace {

// The board with the match's contestants, whose records carry the names it prints.
class QuelboResultBoard : public quelbo_test::QuelboKinds {
protected:
    void SetUp() override {
        QuelboKinds::SetUp();
        saved = g_pFont;
        g_pFont = &font;
    }
    void TearDown() override {
        g_pFont = saved;
        QuelboKinds::TearDown();
    }
    CFont font;
    CFont* saved = nullptr;
};

}  // namespace

// A contestant's name is printed as it is, even when it looks like a format.
TEST_F(QuelboResultBoard, TheBoardPrintsTheContestantsNamesAsTextAndTheLabels) {
    CResult2D board;
    ASSERT_TRUE(Load(board));
    // Used as a format, this name would make the printer look for arguments that were never
    // passed, and %n would even write through one.
    app->Players[0]->SetName("%s%s%n");
    app->Players[1]->SetName("Bob");
    board.SetScores(1, 2);
    board.Show(false);
    // Counting from here leaves out whatever was printed before Draw.
    const int32_t before = font.m_prints;
    board.Draw();
    std::vector<std::string> printed;
    // The font keeps its latest prints in a ring of eight, so print n sits in slot n % 8. This
    // reads back correctly only while one Draw prints no more than eight texts.
    for (int32_t n = before; n < font.m_prints; ++n) printed.emplace_back(font.m_recent[n % 8].text);
    // This has to stop the test on failure, since the lines below index the vector. No statistic
    // row was set, so no row labels join the three texts.
    ASSERT_EQ(printed.size(), 3u) << "two names and the round plate's label";
    EXPECT_EQ(printed[0], "%s%s%n");
    EXPECT_EQ(printed[1], "Bob");
}

TEST_F(QuelboResultScreens, TheRoundEndMarkNamesTheTargetReached) {
    // Object 0 is the mark for a reached target, here 30 points and up, and object 1 the one for
    // 25 or 0. A score between two targets still counts as reached: 55 shows object 0.
    struct Case { int32_t points; int object; float stamp; };
    const Case cases[] = {{40, 0, 4000.0f}, {60, 0, 6000.0f}, {55, 0, 5000.0f}, {30, 0, 3000.0f}, {25, 1, -1.0f}, {0, 1, -1.0f}};
    for (const Case& c : cases) {
        CStoreFightingRoundEnd2D mark;
        ASSERT_TRUE(Load(mark));
        CSEObj* target = mark.Layout->GetObj(0);
        const float before = StampOf(target);
        mark.Show(c.points);
        EXPECT_EQ(mark.ShownObject, mark.Layout->GetObj(c.object)) << c.points;
        EXPECT_TRUE(ShownNow(mark.ShownObject));
        EXPECT_EQ(quelbo_test::QueuedOf(mark.ShownObject), 2);
        // The target's animation is stamped before the shared entrance (2); only a reached target stamps it.
        if (c.object == 0) { EXPECT_NE(StampOf(target), before); }
        mark.Show(10);  // once shown, a second show changes nothing
        EXPECT_EQ(mark.Shown, c.points);
        mark.Hide();
        EXPECT_EQ(AnimOf(mark.Layout->GetObj(c.object)), 1);
        // -1 stands for nothing shown, because 0 is a real score. With it back in place the next
        // Show takes effect again.
        EXPECT_EQ(mark.Shown, -1);
    }
}

TEST_F(QuelboResultScreens, TheBannerFrameFollowsTheRoundWins) {
    // In round 1 the frame tells who leads: 1 after 1-0, 2 after 0-1, 0 when level. In round 2 a
    // level match gives 1, whether at 1-1 or 0-0, and 1-0 gives 3. With two set, that same 1-0
    // gives 0.
    struct Case { int32_t round, w0, w1; bool two; int32_t frame; };
    const Case cases[] = {{0, 0, 0, false, 0}, {1, 1, 0, false, 1}, {2, 1, 0, false, 3}, {2, 1, 1, false, 1},
                          {1, 0, 1, false, 2}, {1, 0, 0, false, 0}, {2, 0, 0, false, 1}, {2, 1, 0, true, 0}};
    for (const Case& c : cases) EXPECT_EQ(TennaiBannerFrame(c.round, c.w0, c.w1, c.two), c.frame) << c.round << c.w0 << c.w1;
}

// Repeated kinds need copies of their cards; three different kinds use the layout's own cards.
TEST_F(QuelboResultScreens, RepeatedKindsGetCardCopies) {
    // Kinds are not card numbers: kind 7 uses card 2, kind 9 card 3 and kind 11 card 9. In the
    // first row kind 0 comes twice, and one layout object cannot stand in two places at once.
    struct Case { int32_t kinds[3]; bool copies; int cards[3]; };
    const Case cases[] = {{{0, 7, 0}, true, {0, 2, 0}}, {{0, 7, 9}, false, {0, 2, 3}}, {{11, 6, 1}, false, {9, 8, 1}}};
    for (const Case& c : cases) {
        CQuizTennaiVsRound2D intro(c.kinds);
        ASSERT_TRUE(Load(intro));
        EXPECT_EQ(intro.CopiesNeeded != 0, c.copies);
        for (int32_t j = 0; j < 3; ++j) {
            if (c.copies) {
                // Once one kind repeats, all three rounds use copies, even kind 7, which appears
                // only once.
                EXPECT_EQ(intro.KindObjects[j], intro.KindCopies[j]) << j;
            }
            else EXPECT_EQ(intro.KindObjects[j], intro.Obj(c.cards[j])) << j;
        }
    }
}

TEST_F(QuelboResultScreens, TheFirstRoundsIntroductionRevealsItsCardAndTwoHiddenOnesAndAnnouncesTheKind) {
    const int32_t kinds[3] = {7, 9, 0};
    CQuizTennaiVsRound2D intro(kinds);
    ASSERT_TRUE(Load(intro));
    intro.SetRound(0);
    for (int32_t r = 0; r < 3; ++r) intro.SetRoundOutcome(r, kResultNotPlayed);
    intro.SetTarget(40);
    // Clearing the list makes the counts below cover only what the introduction plays from Start
    // on.
    sound.cues.clear();
    intro.Start();
    Run(intro, 60);
    EXPECT_EQ(intro.RevealStep, 3);
    EXPECT_EQ(intro.BannerFrame, 0);
    EXPECT_EQ(sound.Count(QuelboCue(862, 16)), 1u);
    EXPECT_TRUE(ShownNow(intro.KindObjects[0]));
    EXPECT_EQ(intro.KindObjects[0]->m_order, 7);
    // These two cards stand in for the later rounds, whose real cards must not give their kinds
    // away yet.
    for (CSEObj* card : intro.HiddenCards) EXPECT_TRUE(ShownNow(card));
    EXPECT_FALSE(ShownNow(intro.KindObjects[1])) << "later rounds stay hidden";
    EXPECT_FALSE(intro.IsFinished());
    // The rest: banner, close, the round's cue, the kind's cue, done.
    int frames = 0;
    while (!intro.IsFinished() && frames < 2000) Run(intro, 1), ++frames;
    // The cap of 2000 frames turns an introduction that never ends into a failure here instead of
    // a hang.
    ASSERT_TRUE(intro.IsFinished());
    EXPECT_EQ(sound.Count(QuelboCue(862, 13)), 1u);
    EXPECT_EQ(sound.Count(QuelboCue(862, 5)), 1u) << "kind 7's announcement";
    EXPECT_EQ(AnimOf(intro.KindObjects[0]), 2);
}

// A past round's card shows its outcome: contestant 0's win, a draw; the score pair comes in.
TEST_F(QuelboResultScreens, PastRoundsShowTheirOutcomeMarksAndScores) {
    CSaveData save;
    save.ResetGameData();
    // The save data is installed before the app is constructed, and the inner block ends the app's
    // life before this pointer is cleared.
    g_pSaveData = &save;
    {
        CQuelboApp app;
        // With SetRound(2) below, this one win is what gives banner frame 3, as in the banner
        // table's row for round 2 at 1-0.
        app.Wins[0] = 1;
        g_pQuelboApp = &app;
        const int32_t kinds[3] = {0, 1, 6};
        CQuizTennaiVsRound2D intro(kinds);
        ASSERT_TRUE(Load(intro));
        intro.SetRound(2);
        intro.SetRoundOutcome(0, kResultWon0);
        intro.SetRoundOutcome(1, kResultDraw);
        // The arguments are round, contestant and score.
        intro.SetRoundScore(0, 0, -5);
        intro.SetRoundScore(0, 1, 30);
        EXPECT_FLOAT_EQ(StampOf(intro.Versus->Pairs[0]->Numbers), 7003.0f) << "30: the last stamp is contestant 1s tens";
        intro.SetRoundScore(1, 0, -5);
        // A negative score uses frames ten further on: the digit 5 of -5 is stamped as frame 15.
        EXPECT_FLOAT_EQ(StampOf(intro.Versus->Pairs[1]->Numbers), 3015.0f) << "-5: frame 15 of the ones";
        intro.Start();
        Run(intro, 60);
        EXPECT_EQ(intro.BannerFrame, 3);
        EXPECT_EQ(AnimOf(intro.KindObjects[0]), 5);
        EXPECT_EQ(AnimOf(intro.KindObjects[1]), 6);
        EXPECT_EQ(intro.ResultPairs[0]->Chosen, intro.ResultPairs[0]->Candidates[0]);
        EXPECT_EQ(intro.ResultPairs[1]->Chosen, intro.ResultPairs[1]->Candidates[0]);
        EXPECT_TRUE(ShownNow(intro.ResultPairs[1]->Chosen));
        EXPECT_TRUE(ShownNow(intro.Versus->Pairs[0]->Frame));
        EXPECT_TRUE(ShownNow(intro.Versus->Pairs[1]->Numbers));
        // Round 2 is the one about to be played, so it has no score pair to show.
        EXPECT_FALSE(ShownNow(intro.Versus->Pairs[2]->Frame));
        // The app is a local of this block, so the global must let go of it before the block ends.
        g_pQuelboApp = nullptr;
    }
    g_pSaveData = nullptr;
}

TEST_F(QuelboResultScreens, TheTotalResultRevealsTheRoundsThenTheWinnersMarks) {
    CSaveData save;
    save.ResetGameData();
    g_pSaveData = &save;
    struct Case { int32_t winner; int winObject; };
    // Winners 0 and 1 both show object 9 together with the loss mark, object 10. Winner 2 is
    // neither contestant: it shows object 11 and no loss mark.
    for (const Case c : {Case{0, 9}, Case{1, 9}, Case{2, 11}}) {
        CQuelboApp app;
        app.FinalWinner = c.winner;
        g_pQuelboApp = &app;
        // The winner's marks belong to the root screen's QuizResult, not to the total result, so
        // the root must be installed and loaded before the total result runs.
        g_pQuelbo2D = new CQuelbo2D;
        ASSERT_TRUE(Load(*g_pQuelbo2D));
        CTotalResult2D total;
        ASSERT_TRUE(Load(total));
        total.SetRoundOutcome(0, 0);
        total.SetRoundOutcome(1, 1);
        total.SetRoundOutcome(2, 3);
        EXPECT_FLOAT_EQ(StampOf(total.Marks[2]), 6000.0f);
        total.Start();
        // The checks sample the reveal at 20, 50 and 110 frames: no first mark yet, then the first
        // but not the third, then all marks settled in animation 2.
        Run(total, 20);
        EXPECT_FALSE(ShownNow(total.Marks[0])) << "the frame comes in first";
        Run(total, 30);
        EXPECT_TRUE(ShownNow(total.Marks[0]));
        EXPECT_FALSE(ShownNow(total.Marks[2]));
        Run(total, 60);
        for (CSEObj* m : total.Marks) EXPECT_EQ(AnimOf(m), 2);
        EXPECT_EQ(total.Winner, c.winner);
        EXPECT_TRUE(ShownNow(g_pQuelbo2D->QuizResult->Obj(c.winObject)));
        EXPECT_EQ(ShownNow(g_pQuelbo2D->QuizResult->Obj(10)), c.winner != 2) << "the loss mark";
        // The root screen is deleted while the app is still installed, and only then are both
        // globals cleared. The next case builds its own pair.
        delete g_pQuelbo2D;
        g_pQuelbo2D = nullptr;
        g_pQuelboApp = nullptr;
    }
    g_pSaveData = nullptr;
}

// The name plates come in with the introduction: from -170 to -7 in a third of a second, then stay.
TEST_F(QuelboResultScreens, TheIntroductionSlidesTheNamePlatesIn) {
    CSaveData save;
    save.ResetGameData();
    g_pSaveData = &save;
    {
        CQuelboApp app;
        g_pQuelboApp = &app;
        // The name plates belong to the root screen; the introduction only moves them, so the root
        // has to be there before it starts.
        g_pQuelbo2D = new CQuelbo2D;
        ASSERT_TRUE(Load(*g_pQuelbo2D));
        const int32_t kinds[3] = {0, 7, 9};
        CQuizTennaiVsRound2D intro(kinds);
        ASSERT_TRUE(Load(intro));
        intro.SetRound(1);
        intro.Start();
        Run(intro, 2);
        // The way from -170 to -7 is 163 units, and a third of a second is 20 frames, so each
        // frame moves 8.15 units.
        EXPECT_FLOAT_EQ(intro.SlideSpeed, 163.0f / (60.0f * 0.33333334f));
        for (CNamePlateB2D* plate : g_pQuelbo2D->NamePlates) EXPECT_TRUE(plate->IsOpen);
        // Taken after two frames, when the plate has already made one step. The distance checked
        // at the end is therefore one step short of 163.
        const float start = g_pQuelbo2D->NamePlates[0]->X;
        Run(intro, 8);
        const float mid = g_pQuelbo2D->NamePlates[0]->X;
        EXPECT_GT(mid, start);
        EXPECT_GT(intro.SlideX, -170.0f);
        EXPECT_LT(intro.SlideX, -7.0f);
        // That makes 22 frames, more than the 20 steps need, so the slide must stop exactly at -7
        // and not run past it.
        Run(intro, 12);
        EXPECT_FLOAT_EQ(intro.SlideX, -7.0f);
        const float end = g_pQuelbo2D->NamePlates[0]->X;
        Run(intro, 5);
        EXPECT_FLOAT_EQ(g_pQuelbo2D->NamePlates[0]->X, end) << "it stays at the target";
        // 163 less the first step of 8.15 leaves 154.85.
        EXPECT_NEAR(end - start, 163.0f - intro.SlideSpeed, 1e-3f);
        delete g_pQuelbo2D;
        g_pQuelbo2D = nullptr;
        g_pQuelboApp = nullptr;
    }
    g_pSaveData = nullptr;
}

// Every piece of the versus part comes in with its entrance each time it is shown, not only the first time:
// hidden (animation 1), then shown again, it plays animation 0 from its start.
TEST_F(QuelboResultScreens, TheVersusPiecesPlayTheirEntranceEachTimeTheyAreShown) {
    CTennaiVs2D versus;
    ASSERT_TRUE(Load(versus));
    // The caller owns the pair that MakeResultPair returns. Being declared after versus, it is
    // also destroyed before it.
    std::unique_ptr<TennaiResultPair> pair(versus.MakeResultPair());
    // Choose must come before the table is built, because the table copies the pair's Chosen
    // pointer.
    pair->Choose(3);
    struct Case {
        const char* name;
        std::function<void()> show, hide;
        std::vector<CSEPlayState*> objects;
    };
    const Case cases[] = {
        {"banner", [&] { versus.ShowBanner(2); }, [&] { versus.HideBanner(); }, {versus.Obj(1)}},
        {"panel", [&] { versus.ShowPanel(); }, [&] { versus.HidePanel(); }, {versus.Obj(3)}},
        {"score pair", [&] { versus.ShowRoundScores(1); }, [&] { versus.HideRoundScores(1); },
         {versus.Pairs[1]->Frame, versus.Pairs[1]->Numbers}},
        {"result pair", [&] { pair->Show(true); }, [&] { pair->Hide(); }, {pair->Chosen}},
    };
    // Five updates move each object's time away from 0; without them a restarted entrance would
    // look the same as one that never ran.
    const auto play = [](const std::vector<CSEPlayState*>& objects) {
        for (int i = 0; i < 5; ++i)
            for (CSEPlayState* o : objects) o->Update();
    };
    for (const Case& c : cases) {
        c.show();
        play(c.objects);
        c.hide();
        play(c.objects);
        // This proves the piece really left animation 0, so finding 0 after the next show means
        // the entrance was started again.
        for (CSEPlayState* o : c.objects) ASSERT_EQ(AnimOf(o), 1) << c.name;
        c.show();
        for (CSEPlayState* o : c.objects) {
            EXPECT_TRUE(ShownNow(o)) << c.name;
            EXPECT_EQ(AnimOf(o), 0) << c.name;
            EXPECT_FLOAT_EQ(o->m_time, 0.0f) << c.name;
        }
    }
    // The banner's picture is still the stamped one, and a settled result mark starts at frame 30 of its entrance.
    EXPECT_FLOAT_EQ(StampOf(versus.Obj(1)), 2002.0f);
    pair->Hide();
    pair->Show(false);
    EXPECT_EQ(AnimOf(pair->Chosen), 0);
    EXPECT_FLOAT_EQ(pair->Chosen->m_time, 30.0f);
}

// The round-end mark is kept for the whole quiz: from the second round on it still comes in with its entrance.
TEST_F(QuelboResultScreens, TheRoundEndMarkPlaysItsEntranceAgainInALaterRound) {
    CStoreFightingRoundEnd2D mark;
    ASSERT_TRUE(Load(mark));
    // 40 and 60 share the reached mark and 0 uses the other one, so the third pass replays an
    // object that has already come in and gone out.
    for (int32_t points : {40, 0, 60}) {
        mark.Show(points);
        EXPECT_EQ(AnimOf(mark.ShownObject), 0) << points;
        EXPECT_FLOAT_EQ(mark.ShownObject->m_time, 0.0f) << points;
        EXPECT_EQ(quelbo_test::QueuedOf(mark.ShownObject), 2) << points;
        for (int i = 0; i < 5; ++i) mark.ShownObject->Update();
        mark.Hide();
        // Hide keeps ShownObject pointing at the mark, so its closing animation can still be
        // advanced here.
        for (int i = 0; i < 5; ++i) mark.ShownObject->Update();
    }
}

// A layout short of the objects its screen reads is reported once, naming the screen, and the screen stays
// unready rather than read past the layout; the root screen waits on its result board the same way.
TEST_F(QuelboResultScreens, AScreenWhoseLayoutIsShortIsReportedOnceAndStaysUnready) {
    const int32_t kinds[3] = {7, 9, 0};
    struct Case {
        const char* project;
        int objects;  // one fewer than the screen reads
        // A factory rather than a screen, because each case builds its screen twice, each time
        // after the layouts have been replaced.
        std::function<std::unique_ptr<CQuelbo2DBase>()> make;
        const char* report;  // the report names the screen short of objects, not the one that owns it
    };
    const Case cases[] = {
        {"q2_result", 9, [] { return std::make_unique<CQuelbo2D>(); },
         "quiz: the layout of the result board has 9 objects of the 10 it needs; the match waits\n"},
        {"q2_tennaivs", 10, [&] { return std::make_unique<CQuizTennaiVsRound2D>(kinds); },
         "quiz: the layout of the round score screen has 10 objects of the 11 it needs; the match waits\n"},
        {"q2_tennaivs_round", 9, [&] { return std::make_unique<CQuizTennaiVsRound2D>(kinds); },
         "quiz: the layout of the round screen has 9 objects of the 10 it needs; the match waits\n"},
        {"q2_tennai_total_result", 1, [] { return std::make_unique<CTotalResult2D>(); },
         "quiz: the layout of the total-result screen has 1 objects of the 2 it needs; the match waits\n"},
    };
    // The report goes out as debug text, so debug output is switched on for the test and its old
    // setting put back at the end.
    const uint32_t debugWas = vqd::g_library_context->debug_flag;
    vqd::debug_set_enabled(1);
    for (const Case& c : cases) {
        auto projects = quelbo_test::QuizLayouts();
        // Only the named project is cut short; the others keep their full layouts, so the report
        // can come from just one place.
        for (auto& [name, spec] : projects)
            if (name == c.project) spec = quelbo_test::QuizLayout(c.objects);
        // The old projects are released first. A plain assignment would build the new set while
        // the old one was still alive.
        layouts.reset();
        layouts = std::make_unique<zelk_test::CseProjects>(projects);
        std::unique_ptr<CQuelbo2DBase> screen = c.make();
        const uint64_t before = vqd::debug_texts_written();
        testing::internal::CaptureStderr();
        // Load asks a screen that never gets ready 200 times, so the single text counted below
        // shows that the report is not repeated every frame.
        const bool loaded = Load(*screen);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded) << c.project;
        EXPECT_EQ(vqd::debug_texts_written() - before, 1u) << c.project;
        EXPECT_EQ(report, c.report) << c.project;
        // The screen goes before the layouts it was loaded from are replaced.
        screen.reset();
        // With the objects it reads, the same screen comes up.
        layouts.reset();
        layouts = std::make_unique<zelk_test::CseProjects>(quelbo_test::QuizLayouts());
        screen = c.make();
        EXPECT_TRUE(Load(*screen)) << c.project;
    }
    vqd::debug_set_enabled(debugWas);
}
