/*
 * Checks the rows that list several goals, one per line, such as courses, opponents, songs, prizes
 * or fish. A test writes raw records at their byte offsets, fills one line of the row and compares
 * its text, complete mark and counts, then asks the row's completion routine whether the whole row
 * is done. Fill reuses one page, so a reference it returned shows the latest fill. Values read
 * through such a reference must be checked before the next call.
 */
#include <gtest/gtest.h>

#include "tests/src/pause/complete_minigame_rows/minigame_rows_fixture.h"

namespace zelk_test {
namespace {

#define HI "<Color:20>"
#define END "<Color:Default>"

class GoalListRowsTest : public MinigameRowsTest {};

TEST_F(GoalListRowsTest, MassageHighlightsBestRanksAndCountsThem) {
    Put32(57996, 0xF);
    const int32_t ranks[4] = {3, 3, 2, 3};
    for (uint32_t c = 0; c < 4; ++c) Put32(58000 + 4 * c, uint32_t(ranks[c]));
    const char* lines[4] = {HI "R3" END, HI "R3" END, "R2", HI "R3" END};
    for (int32_t line = 0; line < 4; ++line) {
        CPauseCompleteMinigame& page = Fill(0, line);
        EXPECT_STREQ(page.m_lineText, lines[line]);
        EXPECT_EQ(page.m_lineComplete, ranks[line] == 3 ? 1 : 0);
        // The count covers the whole row, so it is 3 whichever line was filled.
        EXPECT_EQ(page.m_achievedCount, 3);
        EXPECT_EQ(page.m_goalCount, 4);
    }
    EXPECT_EQ(IsMinigameCompleteMassage(), 0);
    // This is 58000 + 4 * 2, the rank of course 2 and the only one still short of 3.
    Put32(58008, 3);
    EXPECT_EQ(IsMinigameCompleteMassage(), 1);
}

TEST_F(GoalListRowsTest, MassageRankOutsideTheTableNamesNothing) {
    Put32(57996, 1);
    // Rank 7 lies past the four rank names. The line must stay empty and unreached, even though 7
    // is greater than the best rank, 3.
    Put32(58000, 7);
    CPauseCompleteMinigame& page = Fill(0, 0);
    EXPECT_STREQ(page.m_lineText, "");
    EXPECT_EQ(page.m_lineComplete, 0);
    Put32(57996, 0);
    EXPECT_STREQ(Fill(0, 0).m_lineText, "NOTPLAYED");
}

TEST_F(GoalListRowsTest, TableTennisLinesPerOpponent) {
    Put32(79500, 1);
    Put32(79504, 1);
    Put32(79508, 1);
    // Wins are words from 79512 on, one per opponent. Opponents 0 and 2 are set and the word at
    // 79516 stays 0, so two of three are beaten.
    Put32(79512, 1);
    Put32(79520, 1);
    const char* lines[3] = {HI "BEATEN" END, "UNBEATEN", HI "BEATEN" END};
    for (int32_t i = 0; i < 3; ++i) {
        CPauseCompleteMinigame& page = Fill(1, i);
        EXPECT_STREQ(page.m_lineText, lines[i]);
        EXPECT_EQ(page.m_achievedCount, 2);
    }
    EXPECT_EQ(IsMinigameCompleteTableTennis(), 0);
}

TEST_F(GoalListRowsTest, DartsLinesMapToKindAndLevel) {
    // Line 7 is kind 1 at level 2; line 14 is kind 2 at level 4.
    Put32(59020 + 276 + 4 * 2, 1u << 1);
    Put32(59020 + 32 + 4 * 2, 1u << 1);
    // Kind 2 at level 4 is marked only in the words from +276, which record play, and not in those
    // from +32, which record wins. Its line therefore reads as played but not won.
    Put32(59020 + 276 + 4 * 4, 1u << 2);
    EXPECT_STREQ(Fill(2, 7).m_lineText, HI "WON" END);
    EXPECT_EQ(Fill(2, 7).m_lineComplete, 1);
    EXPECT_STREQ(Fill(2, 14).m_lineText, "NOTWON");
    EXPECT_STREQ(Fill(2, 6).m_lineText, "NOTPLAYED");
    EXPECT_EQ(Fill(2, 0).m_achievedCount, 1);
    EXPECT_EQ(IsMinigameCompleteDarts(), 0);
    // The value 7 sets the bits of all three kinds, so five levels give 15 wins.
    for (uint32_t level = 0; level < 5; ++level) Put32(59020 + 32 + 4 * level, 7);
    EXPECT_EQ(IsMinigameCompleteDarts(), 1);
}

TEST_F(GoalListRowsTest, BilliardLineFiveIsGameOneAtLevelOne) {
    EXPECT_STREQ(Fill(3, 5).m_lineText, "NOTPLAYED");
    // The high four bits of the byte record play and the low four record wins: bit 5 is level 1
    // played, and bit 1, added below, is level 1 won.
    Put8(60160 + 18, 1u << 5);
    EXPECT_STREQ(Fill(3, 5).m_lineText, "NOTWON");
    Put8(60160 + 18, (1u << 5) | (1u << 1));
    EXPECT_STREQ(Fill(3, 5).m_lineText, HI "WON" END);
    EXPECT_EQ(IsMinigameCompleteBilliard(), 0);
    for (uint32_t g = 0; g < 4; ++g) Put8(60176 + g, 0xFF);
    // Four games with four levels each make 16 wins.
    EXPECT_EQ(Fill(3, 0).m_achievedCount, 16);
    EXPECT_EQ(IsMinigameCompleteBilliard(), 1);
}

TEST_F(GoalListRowsTest, KaraokeRanksInLineOrder) {
    auto song = [this](int32_t n, uint32_t best) { Put32(61212 + 4u * uint32_t(n), best << 20 | 1u); };
    for (int32_t n = 0; n < 11; ++n) song(n, 900);
    song(6, 899);
    CPauseCompleteMinigame& first = Fill(5, 0);  // line 0 shows song 6
    EXPECT_STREQ(first.m_lineText, "S1");
    EXPECT_EQ(first.m_lineComplete, 0);
    // The count still finds the ten songs at 900, although the line filled is the one that fails
    // at 899.
    EXPECT_EQ(first.m_achievedCount, 10);
    EXPECT_STREQ(Fill(5, 5).m_lineText, HI "S0" END);
    EXPECT_EQ(IsMinigameCompleteKaraoke(), 0);
    Put32(61212 + 4 * 3, 0);  // song 3, line 10: never sung
    EXPECT_STREQ(Fill(5, 10).m_lineText, "S5");
    // Only songs 6 and 3 were below the limit, so raising these two completes the row.
    song(6, 900);
    song(3, 950);
    EXPECT_EQ(IsMinigameCompleteKaraoke(), 1);
}

TEST_F(GoalListRowsTest, CraneCountsObtainedPrizes) {
    SetNamed(955);
    for (uint32_t i = 0; i < 23; ++i) Put32(69608 + 4 * i, 1);
    EXPECT_EQ(Fill(14, 0).m_achievedCount, 23);
    EXPECT_STREQ(Fill(14, 0).m_lineText, HI "PRIZE" END);
    EXPECT_EQ(IsMinigameCompleteCrane(), 1);
    Put32(69608 + 4 * 22, 0);
    EXPECT_STREQ(Fill(14, 22).m_lineText, "?PRIZE");
    EXPECT_EQ(IsMinigameCompleteCrane(), 0);
    EXPECT_EQ(GetCraneViewItemId(nullptr, 5), 529);
    // Prizes run from 0 to 22, so 23 is past the last one and gives no item.
    EXPECT_EQ(GetCraneViewItemId(nullptr, 23), 0);
}

TEST_F(GoalListRowsTest, BattingCourseThreeAgainstItsTarget) {
    Put32(73732, 1u << 3);
    Put32(73736 + 12, 3499);
    CPauseCompleteMinigame& below = Fill(19, 3);
    EXPECT_STREQ(below.m_lineText, "3499 / 3500pts");
    EXPECT_EQ(below.m_lineComplete, 0);
    Put32(73736 + 12, 3500);
    // At the target only the part from the slash on is highlighted; the value itself stays plain.
    EXPECT_STREQ(Fill(19, 3).m_lineText, "3500" HI " / 3500pts" END);
    // Language 3 groups the digits with commas and puts a space before the unit.
    SetLanguageIndex(3);
    EXPECT_STREQ(Fill(19, 3).m_lineText, "3,500" HI " / 3,500 pts" END);
    EXPECT_STREQ(Fill(19, 0).m_lineText, "NOTPLAYED");
    EXPECT_STREQ(Fill(19, 4).m_lineText, "NOTPLAYED");
    EXPECT_EQ(Fill(19, 4).m_lineComplete, 0);
    EXPECT_EQ(IsMinigameCompleteBattingCenter(), 0);
    const uint32_t targets[3] = {2300, 2800, 3000};
    for (uint32_t c = 0; c < 3; ++c) Put32(73736 + 4 * c, targets[c]);
    // Course 3 still holds its 3500 from above, so the other three complete the row.
    EXPECT_EQ(IsMinigameCompleteBattingCenter(), 1);
}

TEST_F(GoalListRowsTest, FishDetailNamesTheCatcherAsAProtagonist) {
    Put8(76748, 1);
    Put32(76672, 1u << 31);
    Put16(76676, 42);
    Put16(76678, 1);
    CPauseCompleteMinigame& page = Fill(21, 0);
    EXPECT_STREQ(page.m_lineText, HI "FISH" END);
    // Catcher number 1 comes out as P2, so the stored number is not a direct index into the name
    // table.
    EXPECT_STREQ(page.m_extraText, "FISH 42cm by P2");
    EXPECT_EQ(page.m_lineComplete, 1);
    // The detail is built for a fish not caught as well, from a record of zeros.
    EXPECT_STREQ(Fill(21, 1).m_extraText, "FISH 0cm by P0");
    EXPECT_STREQ(Fill(21, 1).m_lineText, "?FISH");
    EXPECT_EQ(GetFishViewItemId(nullptr, 13), 241);
}

TEST_F(GoalListRowsTest, FishDetailRefusesAnUnexpectedFormatAndAnUnknownCatcher) {
    const char* const before = FishRecordFormatText;
    // Under this format the size, a number, would be read as a string pointer, so it must not be
    // used for formatting. The detail falls back to a fixed layout, and catcher 9, who has no
    // name, leaves the end empty.
    FishRecordFormatText = "%s %s %s";
    Put16(76678, 9);
    CPauseCompleteMinigame& page = Fill(21, 0);
    EXPECT_STREQ(page.m_extraText, "FISH\xE3\x80\x80" "0cm\n\xE9\x87\xA3\xE4\xBA\xBA\xE3\x80\x80");
    FishRecordFormatText = before;
}

TEST_F(GoalListRowsTest, FishingCompleteWithAllEighteenKinds) {
    Put32(76672, 0xFFFFC000u);
    EXPECT_EQ(IsMinigameCompleteFishing(), 1);
    // Played is tracked apart from the catches, so a complete row can still count as not played.
    EXPECT_EQ(Fill(21, 0).m_played, 0);
    // One bit fewer, which leaves the last kind, 17, uncaught.
    Put32(76672, 0xFFFF8000u);
    EXPECT_EQ(IsMinigameCompleteFishing(), 0);
}

}  // namespace
}  // namespace zelk_test
