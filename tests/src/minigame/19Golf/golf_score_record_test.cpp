/*
 * Checks how golf scores are kept: points for single shots, a running total for each golfer, and
 * the ranks worked out from those totals. Recording a hole books the player's result, lets the
 * eight computer golfers draw theirs from a table of chances and then ranks all nine rows. Row 0
 * of the standings is the player, and lower totals rank better. The draws come from one shared
 * generator, so the tests set its state beforehand and can work out each draw exactly.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/wanderer/random15.h"

namespace {

using mng_golf::CGolfScore;

class GolfScoreRecord : public ::testing::Test {
protected:
    // The generator state is global and the tests overwrite it, so it is put back afterwards to
    // keep other tests independent of the order in which they run.
    void SetUp() override { saved = g_Random15State; }
    void TearDown() override { g_Random15State = saved; }
    uint32_t saved = 0;
};

TEST_F(GolfScoreRecord, StartsWithNoShotNoRecordsAndThePrizeList) {
    CGolfScore score(nullptr);
    // 100 stands for no shot yet. The longest distances start at -1 for the same reason: a true
    // 0.0 is then still greater and counts as a record.
    EXPECT_EQ(score.m_lastShot, 100);
    EXPECT_EQ(score.GetChallengeTotal(), 0);
    EXPECT_FLOAT_EQ(score.m_longestDrive, -1.0f);
    EXPECT_FLOAT_EQ(score.m_longestPutt, -1.0f);
    EXPECT_FLOAT_EQ(score.m_longestChipIn, -1.0f);
    // The order is that of the prize flags counted down: entry 0 is 842, the item of flag 498 in
    // the prize screen's tests, and entry 5 is 11, the item of flag 493.
    const int32_t prizes[6] = {842, 83, 682, 680, 681, 11};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(score.m_prizeItems[i], prizes[i]);
    EXPECT_EQ(score.m_updateHandler, &CGolfScore::UpdateInPlayCard);
    EXPECT_EQ(score.m_drawHandler, &CGolfScore::DrawCompetitionCard);
    score.UpdateLongestPutt(0.0f);
    EXPECT_FLOAT_EQ(score.m_longestPutt, 0.0f) << "a report of 0.0 raises none to 0.0";
    score.UpdateLongestPutt(-0.5f);
    EXPECT_FLOAT_EQ(score.m_longestPutt, 0.0f);
}

TEST_F(GolfScoreRecord, ShotPointsExcludeEachBound) {
    const struct {
        float distance;
        // A distance equal to a bound still belongs to the better band: 2.0 gives 150 and 2.01
        // gives 100. Only an exact 0.0 gives 300, and beyond 10.0 there is nothing.
        int32_t points;
    } cases[] = {{0.0f, 300}, {0.01f, 150}, {2.0f, 150}, {2.01f, 100}, {4.0f, 100}, {6.0f, 70},
                 {8.0f, 50},  {8.5f, 30},   {10.0f, 30}, {10.01f, 0},  {120.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(CGolfScore::GetShotPoints(c.distance), c.points) << c.distance;
}

TEST_F(GolfScoreRecord, TheChallengeTotalSumsTheShotsOnlyOnceAShotIsRecorded) {
    CGolfScore score(nullptr);
    score.RecordShot(0, 0.0f);
    score.RecordShot(1, 7.0f);
    score.RecordShot(9, 1.0f);
    // Ten shots have the indices 0 to 9. Both 10 and -1 must be dropped without writing past the
    // array, and the sum of 500 below shows that they added nothing.
    score.RecordShot(10, 1.0f);  // outside the ten shots: nothing
    score.RecordShot(-1, 1.0f);
    EXPECT_EQ(score.m_holeScore[0], 300);
    EXPECT_FLOAT_EQ(score.m_shotDistance[1], 7.0f);
    EXPECT_EQ(score.GetChallengeTotal(), 0) << "no shot recorded while m_lastShot is 100";
    // RecordShot does not move m_lastShot, so it is set by hand. 49 is the last value that lets
    // the total through; 50 already gives 0.
    score.m_lastShot = 49;
    EXPECT_EQ(score.GetChallengeTotal(), 300 + 50 + 150);
    score.m_lastShot = 50;
    EXPECT_EQ(score.GetChallengeTotal(), 0);
}

TEST_F(GolfScoreRecord, EqualTotalsShareARankAndTheNextRankIsSkipped) {
    CGolfScore score(nullptr);
    const int32_t totals[9] = {-3, 5, -3, 8, -3, 1, 9, 9, 2};
    for (int32_t i = 0; i < 9; ++i) score.m_standings[i].total = totals[i];
    score.UpdateRanks();
    // A rank is one more than the number of lower totals. Three golfers at -3 share rank 1, the
    // total 1 then gets 4, and the two at 9 share 8.
    const int32_t ranks[9] = {1, 6, 1, 7, 1, 4, 8, 8, 5};
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(score.m_standings[i].rank, ranks[i]) << i;
    // Golfer 5 drops from 1 to -3 and joins the first place. His old rank 4 must move to
    // previousRank before the new one is written.
    score.m_standings[5].total = -3;
    score.UpdateRanks();
    EXPECT_EQ(score.m_standings[5].rank, 1);
    EXPECT_EQ(score.m_standings[5].previousRank, 4);
    EXPECT_EQ(score.m_standings[8].rank, 5) << "four share first place";
}

TEST_F(GolfScoreRecord, AMatchHoleRanksOnlyTheTwoSidesAndTiesGiveBothFirst) {
    CGolfScore score(nullptr);
    const struct {
        int32_t hole, mine, hers;
        // The running totals decide, not the single hole: 0 to 1, then 1 to 1, then 3 to 0. The
        // second hole is a tie only because of the first.
        int32_t myRank, herRank;
    } holes[] = {{1, 0, 1, 1, 2}, {2, 1, 0, 1, 1}, {3, 2, -1, 2, 1}};
    // Ranks are 0 before a hole has been recorded, so that is the previous rank expected after
    // hole 1.
    int32_t lastMine = 0, lastHers = 0;
    for (const auto& h : holes) {
        score.RecordMatchHole(h.hole, h.mine, h.hers);
        EXPECT_EQ(score.m_holeScore[h.hole], h.mine);
        EXPECT_EQ(score.m_opponentHoleScore[h.hole], h.hers);
        EXPECT_EQ(score.m_standings[0].rank, h.myRank) << h.hole;
        EXPECT_EQ(score.m_standings[1].rank, h.herRank) << h.hole;
        EXPECT_EQ(score.m_standings[0].previousRank, lastMine);
        EXPECT_EQ(score.m_standings[1].previousRank, lastHers);
        EXPECT_EQ(score.m_standings[1].lastHoleScore, h.hers);
        lastMine = h.myRank;
        lastHers = h.herRank;
    }
    EXPECT_EQ(score.m_standings[0].total, 3);
    EXPECT_EQ(score.m_standings[1].total, 0);
    for (int32_t i = 2; i < 9; ++i) EXPECT_EQ(score.m_standings[i].rank, 0) << "the other rows are not touched";
}

// Each computer entry draws once from the shared generator and walks its row of the table for the row
// number m_lastHole; the first column whose running sum passes the draw gives +3 down to -3.
TEST_F(GolfScoreRecord, TheComputerGolfersDrawTheirHoleFromTheirTableRow) {
    // Draw 16 on the first row runs 0, 2, 17; 17 is the first sum above 16, and the third column
    // means +1. Draw 67 is not passed by the sum 67, so it goes on to 92 and gives -1.
    const struct {
        int32_t entry, row, draw;
        int32_t result;  // 99: no result
    } cases[] = {
        {1, 0, 0, 2},    // 0, 2, 15, 50, 25, 8, 0: the first column never qualifies
        {1, 0, 16, 1},   {1, 0, 67, -1},
        {1, 4, 99, -3},  // rows 4 and 8 of entry 1 reach -3
        {1, 1, 98, -2},  // the par-3 row 0, 2, 15, 50, 31, 2, 0
        {2, 0, 99, -1},  // adds up to more than 100
        {2, 6, 89, -1},  {2, 6, 90, 99},  // adds up to 90: a draw in the gap keeps the total
        {6, 3, 99, -1},  // 10, 20, 25, 38, 10 already pass 100
        {8, 6, 0, 2},    {8, 6, 99, -1},
    };
    for (const auto& c : cases) {
        // A state whose draw for this entry (after one draw per earlier entry) is c.draw.
        uint32_t start = 0;
        // Tries the 32768 possible states until one gives the wanted draw. The step is one-to-one
        // on 15 bits, so each draw from 0 to 99 can be reached. Entry n uses the nth draw, hence
        // c.entry steps.
        for (uint32_t s = 0; s < 0x8000u; ++s) {
            uint32_t x = s;
            for (int32_t e = 0; e < c.entry; ++e) x = (x * 85u + 127u) & 0x7FFFu;
            if (x % 100u == uint32_t(c.draw)) {
                start = s;
                break;
            }
        }
        CGolfScore score(nullptr);
        score.m_lastHole = c.row;
        // Start values that are not 0, so that a case without a result can be told from a result
        // of 0: both fields must then keep 5 and 7.
        score.m_standings[c.entry].total = 5;
        score.m_standings[c.entry].lastHoleScore = 7;
        g_Random15State = start;
        score.SimulateOpponentHoles();
        EXPECT_EQ(score.m_standings[c.entry].total, c.result == 99 ? 5 : 5 + c.result) << c.entry << "/" << c.row << "/" << c.draw;
        EXPECT_EQ(score.m_standings[c.entry].lastHoleScore, c.result == 99 ? 7 : c.result) << c.entry << "/" << c.row;
    }
}

TEST_F(GolfScoreRecord, AHoleRecordsThePlayerSimulatesTheFieldFromThePreviousHolesRowAndRanks) {
    g_Random15State = 1234;
    CGolfScore seeded(nullptr);
    seeded.m_lastHole = 3;  // the doubles' hole 4 follows hole 3: row 3 serves it
    seeded.RecordHole(4, -1, mng_golf::kGolfModeDoubles);
    EXPECT_EQ(seeded.m_holeScore[4], -1);
    EXPECT_EQ(seeded.m_mode, mng_golf::kGolfModeDoubles);
    EXPECT_EQ(seeded.m_standings[0].total, -1);
    EXPECT_EQ(seeded.m_standings[0].lastHoleScore, -1);
    // Repeats the generator's step eight times by hand. A ninth draw, or one skipped for some
    // golfer, would end in a different state.
    uint32_t x = 1234;
    for (int32_t entry = 1; entry <= 8; ++entry) x = (x * 85u + 127u) & 0x7FFFu;
    EXPECT_EQ(g_Random15State, x) << "one draw per computer entry";
    for (const auto& s : seeded.m_standings) EXPECT_GE(s.rank, 1);
    // The same start state as before, so the totals can differ only if the mode had an influence
    // on the draw.
    g_Random15State = 1234;
    CGolfScore competition(nullptr);
    competition.m_lastHole = 3;
    competition.RecordHole(4, -1, mng_golf::kGolfModeCompetition);
    // The mode does not change the draw.
    for (int32_t entry = 1; entry <= 8; ++entry)
        EXPECT_EQ(competition.m_standings[entry].total, seeded.m_standings[entry].total) << entry;
}

TEST_F(GolfScoreRecord, OnlyTheTableRowsOfTheNineHolesExist) {
    // Entry 0 is the player, who has no table row. Rows run from 0 to 8, so 9 and -1 both give
    // null instead of reading outside the table.
    EXPECT_EQ(mng_golf::GolfComputerGolferRow(0, 0), nullptr);
    EXPECT_EQ(mng_golf::GolfComputerGolferRow(9, 0), nullptr);
    EXPECT_EQ(mng_golf::GolfComputerGolferRow(1, 9), nullptr);
    EXPECT_EQ(mng_golf::GolfComputerGolferRow(1, -1), nullptr);
    // A practice that restarts hole 9 records with m_lastHole 9: the field keeps its totals.
    CGolfScore score(nullptr);
    // Row 9 does not exist, so no computer golfer gets a result for this hole.
    score.m_lastHole = 9;
    score.RecordHole(9, 1, mng_golf::kGolfModePractice);
    for (int32_t entry = 1; entry <= 8; ++entry) EXPECT_EQ(score.m_standings[entry].total, 0);
    // The player has 1 and the eight others still have 0. They share first place, which leaves
    // rank 1 + 8 = 9 for him.
    EXPECT_EQ(score.m_standings[0].rank, 9);
}

}  // namespace
