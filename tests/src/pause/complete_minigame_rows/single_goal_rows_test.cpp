/*
 * Checks the rows with a single goal, where one stored number is measured against a target, and
 * then the row switch and the text copying behind the lines. A test writes the number into the
 * record or the story state, fills the row and compares the line, the counts and the row's
 * completion routine. The played mark is separate from the goal, so several tests reach the goal
 * on a row that was never played. Reading a shooting row can also rewrite its record, so there the
 * stored words are checked as well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/minigame/shooting_record.h"
#include "tests/src/pause/complete_minigame_rows/minigame_rows_fixture.h"

namespace zelk_test {
namespace {

#define HI "<Color:20>"
#define END "<Color:Default>"

class SingleGoalRowsTest : public MinigameRowsTest {};

// One value to write at valueAt, with the line and the achieved count that the row must then show
// for it in the given language.
struct ValueCase {
    const char* what;
    int32_t row;
    uint32_t valueAt;
    uint32_t value;
    int32_t language;
    const char* line;
    int achieved;
};

TEST_F(SingleGoalRowsTest, ValueRowsShowTheValueAgainstTheTargetAndPassAtTheTarget) {
    // A value at its display cap is highlighted along with the target, and a larger one is shown
    // as the cap: 123456789 appears as 99999999.
    const ValueCase cases[] = {
        {"tintiro below", 6, 63376, 19999, 0, "19999 / 20000pt", 0},
        {"tintiro at target", 6, 63376, 20000, 0, "20000" HI " / 20000pt" END, 1},
        {"hanafuda at target", 8, 65468, 20000, 0, "20000" HI " / 20000pt" END, 1},
        {"roulette chips, western", 10, 66504, 20000, 3, "20,000" HI " / 20,000 ch" END, 1},
        {"oichokabu western below", 9, 74848, 9999, 3, "9,999 / 10,000 pt", 0},
        {"mahjong cap", 18, 72692, 99999999, 0, HI "99999999" END HI " / 50000pt" END, 1},
        {"mahjong past cap", 18, 72692, 123456789, 0, HI "99999999" END HI " / 50000pt" END, 1},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetLanguageIndex(c.language);
        Put32(c.valueAt, c.value);
        CPauseCompleteMinigame& page = Fill(c.row);
        EXPECT_STREQ(page.m_lineText, c.line);
        EXPECT_EQ(page.m_achievedCount, c.achieved);
        EXPECT_EQ(page.m_lineComplete, c.achieved);
        EXPECT_EQ(page.m_goalCount, 1);
        EXPECT_EQ(page.m_lineCount, 1);
        // The row switch must agree with the page, since both judge the same record.
        EXPECT_EQ(TestMinigameRow(c.row), c.achieved);
        // Zeroed again so that no value carries over into a later case. The language needs no
        // reset, as each case sets its own.
        Put32(c.valueAt, 0);
    }
}

TEST_F(SingleGoalRowsTest, BowlingCapsAtAPerfectGameAndShowsNotPlayedUntilPlayed) {
    // One more than a perfect game of 300, to show the cap at work below.
    Put32(62336, 301);
    CPauseCompleteMinigame& unplayed = Fill(4);
    EXPECT_STREQ(unplayed.m_lineText, "NOTPLAYED");
    EXPECT_EQ(unplayed.m_played, 0);
    // The goal counts as reached although the line says not played.
    EXPECT_EQ(unplayed.m_achievedCount, 1);

    // This word is what turns the row to played; the score stays as it was.
    Put32(62340, 3);
    CPauseCompleteMinigame& page = Fill(4);
    EXPECT_STREQ(page.m_lineText, HI "300" END HI " / 200pt" END);
    EXPECT_EQ(page.m_played, 1);
    EXPECT_EQ(IsMinigameCompleteBowling(), 1);
}

TEST_F(SingleGoalRowsTest, PokerFollowsTheHoldingWhileItsLineSaysNotPlayed) {
    Put32(67532, 10000);
    CPauseCompleteMinigame& page = Fill(11);
    EXPECT_STREQ(page.m_lineText, "NOTPLAYED");
    EXPECT_EQ(page.m_played, 0);
    // The goal is judged by the amount alone, and the missing play mark changes only the text and
    // the played flag.
    EXPECT_EQ(page.m_achievedCount, 1);
    EXPECT_EQ(page.m_lineComplete, 1);
    EXPECT_EQ(IsMinigameCompletePoker(), 1);
}

TEST_F(SingleGoalRowsTest, UnplayedNamedFlagRowStillShowsItsValue) {
    Put32(64416, 5);
    CPauseCompleteMinigame& page = Fill(7);
    // Unlike the poker row, this one shows its value before it counts as played; flag 573 below
    // changes only the mark.
    EXPECT_STREQ(page.m_lineText, "5 / 20000pt");
    EXPECT_EQ(page.m_played, 0);
    SetNamed(573);
    EXPECT_EQ(Fill(7).m_played, 1);
}

TEST_F(SingleGoalRowsTest, ShogiCountsSignedSoANegativeCounterReachesNothing) {
    SetNamed(580);
    SetShogi(5);
    EXPECT_STREQ(Fill(17).m_lineText, "5" HI " / 5x" END);
    EXPECT_EQ(IsMinigameCompleteShogi(), 1);
    SetShogi(1000);
    EXPECT_STREQ(Fill(17).m_lineText, HI "1000" END HI " / 5x" END);
    // Read as unsigned, -2 would be 4294967294 and would pass the target of 5.
    SetShogi(-2);
    CPauseCompleteMinigame& page = Fill(17);
    EXPECT_STREQ(page.m_lineText, "-2 / 5x");
    EXPECT_EQ(page.m_achievedCount, 0);
    EXPECT_EQ(IsMinigameCompleteShogi(), 0);
}

TEST_F(SingleGoalRowsTest, ShootingLevelAtFiftyInLanguageThree) {
    SetLanguageIndex(3);
    // The record has to carry the current version, or reading the row would reset it and lose the
    // level written next.
    Put32(75880, 2);
    Put32(76664, 50);
    CPauseCompleteMinigame& page = Fill(15);
    EXPECT_STREQ(page.m_lineText, "50" HI " / 50 LV" END);
    EXPECT_EQ(page.m_played, 1);
    EXPECT_EQ(page.m_lineCount, 1);
    EXPECT_EQ(IsMinigameCompleteShooting(), 1);
    Put32(76664, 49);
    EXPECT_STREQ(Fill(15).m_lineText, "49 / 50 LV");
    EXPECT_EQ(IsMinigameCompleteShooting(), 0);
}

TEST_F(SingleGoalRowsTest, ReadingAShootingRowBringsAnOutdatedRecordUpToDate) {
    // Version words 0 and 1 are the first gallery's outdated layouts: reading its row resets the record to a
    // fresh one (version 2, preset ranking), which holds level 0.
    for (uint32_t version : {0u, 1u}) {
        SCOPED_TRACE(version);
        Put32(75880, version);
        // Level 60 would pass the goal of 50, so a line showing 0 proves that the reset came
        // before the level was read.
        Put32(76664, 60);
        CPauseCompleteMinigame& page = Fill(15);
        EXPECT_STREQ(page.m_lineText, "0 / 50LV");
        EXPECT_EQ(page.m_played, 0);
        EXPECT_EQ(page.m_achievedCount, 0);
        EXPECT_EQ(Get32(75880), 2u);
        EXPECT_EQ(Get32(76664), 0u);
        EXPECT_EQ(Get32(75880 + 4 + 4), 36u);  // the preset ranking's first place, level 36
        EXPECT_EQ(IsMinigameCompleteShooting(), 0);
    }
    // The second gallery is asked to bring its record up to date; one not of its layout is reset to the
    // preset ranking, which holds no level.
    const int32_t asked = g_ShootingRecord2Updates;
    // Here 1 is the current layout and 2 is not, the other way round from the first gallery.
    Put32(78728, 2);
    Put32(79256, 60);
    EXPECT_EQ(Fill(16).m_played, 0);
    EXPECT_GT(g_ShootingRecord2Updates, asked);
    EXPECT_EQ(Get32(78728), 1u);
    EXPECT_EQ(Get32(79256), 0u);
    EXPECT_EQ(IsMinigameCompleteShooting2(), 0);
    // The reset left the version word at 1, so this time level 60 is kept and passes.
    Put32(79256, 60);
    EXPECT_EQ(IsMinigameCompleteShooting2(), 1);
    EXPECT_EQ(Fill(16).m_played, 1);
}

TEST_F(SingleGoalRowsTest, GolfShowsNoRecordAndReachesAtFiveUnderPar) {
    // Lower is better here, so 3 must fail although it is greater than -5, and 99 stands for no
    // record at all.
    const struct {
        int32_t best;
        const char* line;
        int reached;
    } cases[] = {{99, "NOGOLF", 0}, {-5, "-5" HI " / -5" END, 1}, {-4, "-4 / -5", 0}, {3, "3 / -5", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best);
        Put32(73760, uint32_t(c.best));
        CPauseCompleteMinigame& page = Fill(20);
        EXPECT_STREQ(page.m_lineText, c.line);
        EXPECT_EQ(page.m_achievedCount, c.reached);
        EXPECT_EQ(IsMinigameCompleteGolf(), c.reached);
    }
}

TEST_F(SingleGoalRowsTest, RowSwitchGivesZeroOutsideTheRowsAndRecordsPassingRows) {
    // Valid rows are 0 to 21, so these are the nearest numbers outside on either side.
    EXPECT_EQ(TestMinigameRow(-1), 0);
    EXPECT_EQ(TestMinigameRow(22), 0);
    EXPECT_EQ(IsMinigameRowComplete(22), 0);
    Put32(63376, 20000);
    EXPECT_EQ(IsMinigameRowComplete(6), 1);
    EXPECT_EQ(IsMinigameRowComplete(7), 0);
    // Row 6 passed and set bit 25, while row 7 failed and left its bit clear, so the word holds
    // exactly one bit.
    EXPECT_EQ(Get32(40236), 1u << (31 - 6));
}

TEST_F(SingleGoalRowsTest, LongTextsAreCutAtACharacterBoundary) {
    std::string unit;
    for (int i = 0; i < 100; ++i) unit += "\xE7\x82\xB9";  // three bytes each
    CPauseCompleteMinigame page;
    // The unit alone is 300 bytes, which is what makes the line too long. The value 1 and target 5
    // begin it as "1 / 5".
    page.SetValueRow(1, unit.c_str(), 1, 5, 10);
    const std::string line = page.m_lineText;
    EXPECT_LT(line.size(), kCompleteTextBytes);
    // Cutting at a boundary gives up at most two bytes of a three-byte character, and one more
    // byte goes to the NUL.
    EXPECT_GE(line.size(), kCompleteTextBytes - 3);
    // What follows the five bytes of "1 / 5" must be whole units of three bytes.
    EXPECT_EQ((line.size() - std::string("1 / 5").size()) % 3, 0u);
}

TEST(CompleteTextCopy, FitsTheBufferWithItsNulAndNeverSplitsACharacter) {
    struct Case {
        const char* text;
        size_t size;
        const char* want;
    };
    // A size of 8 leaves 7 bytes for text. Five letters and a three-byte character need 8, so the
    // character is dropped whole; with four letters the total is 7 and it fits.
    const Case cases[] = {
        {"abcdefg", 8, "abcdefg"},              // fits with its NUL
        {"abcdefgh", 8, "abcdefg"},             // one byte too long
        {"abcde\xE7\x82\xB9", 8, "abcde"},     // the three-byte character would lose its last byte
        {"abcd\xE7\x82\xB9", 8, "abcd\xE7\x82\xB9"},
        {nullptr, 8, ""},
        {"abc", 1, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        // The marker bytes past the given size reveal any write beyond it, as the array is larger
        // than every size used.
        std::memset(out, '#', sizeof out);
        CopyCompleteText(out, c.size, c.text);
        EXPECT_STREQ(out, c.want) << (c.text ? c.text : "null") << " into " << c.size;
        for (size_t i = c.size; i < sizeof out; ++i) EXPECT_EQ(out[i], '#') << "byte " << i << " past the buffer is written";
    }
    char untouched = '#';
    // With size 0 there is no room even for the NUL, so nothing may be written.
    CopyCompleteText(&untouched, 0, "abc");
    EXPECT_EQ(untouched, '#') << "a buffer of no bytes is left alone";
}

}  // namespace
}  // namespace zelk_test
