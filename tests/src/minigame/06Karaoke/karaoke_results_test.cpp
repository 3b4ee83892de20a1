// The judges' split of a score and the result sheet's shares and badge, and how the scoring and result
// states use them.
#include "src/minigame/06Karaoke/karaoke_results.h"

#include <gtest/gtest.h>

#include <numeric>

#include "src/wanderer/random15.h"
#include "tests/src/minigame/06Karaoke/karaoke_fixture.h"

namespace {

using namespace mng_karaoke;

TEST(KaraokeJudges, TheSplitGivesTensUpTo200AndDropsTheRest) {
    struct Case {
        int32_t score;
        int32_t judges[5];
        uint32_t draws;  // draws of the shared generator the split makes
    } cases[] = {
        {0, {0, 0, 0, 0, 0}, 0},
        {15, {10, 0, 0, 0, 0}, 0},
        {60, {20, 10, 10, 10, 10}, 0},  // the last 10 goes to judge 1 without a draw
        {1000, {200, 200, 200, 200, 200}, ~0u},
        {1200, {200, 200, 200, 200, 200}, ~0u},  // taken as 1000
        {-30, {0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        g_Random15State = 1234;
        int32_t judges[5];
        KaraokeSplitScore(c.score, judges);
        for (int j = 0; j < 5; ++j) EXPECT_EQ(judges[j], c.judges[j]) << c.score << " judge " << j;
        if (c.draws == 0) EXPECT_EQ(g_Random15State, 1234u) << c.score;
    }
}

TEST(KaraokeJudges, AnyScoreSplitsIntoItsTensWithNoJudgeAbove200) {
    for (int32_t score : {55, 61, 333, 754, 999}) {
        for (uint32_t seed : {0u, 7u, 32767u}) {
            g_Random15State = seed;
            int32_t judges[5];
            KaraokeSplitScore(score, judges);
            for (int32_t v : judges) {
                EXPECT_LE(v, 200);
                EXPECT_EQ(v % 10, 0);
            }
            EXPECT_EQ(std::accumulate(judges, judges + 5, 0), score / 10 * 10) << score << " seed " << seed;
        }
    }
}

TEST(KaraokeResultSheet, SharesRoundAndTheMissShareTakesTheRest) {
    struct Case {
        int32_t counts[4];
        int32_t notes;
        int32_t shares[4];
    } cases[] = {
        {{3, 0, 0, 0}, 3, {100, 0, 0, 0}},
        {{1, 0, 0, 2}, 3, {33, 0, 0, 67}},
        {{1, 1, 1, 0}, 3, {33, 33, 33, 1}},
        {{0, 0, 0, 0}, 0, {0, 0, 0, 0}},
        {{1, 0, 0, 0}, 1000, {1, 0, 0, 99}},  // an occurring grade shows at least 1
        {{2, 1, 0, 0}, 0, {0, 0, 0, 0}},     // no notes judged: nothing is divided
    };
    for (const Case& c : cases) {
        int32_t shares[4];
        KaraokeGradeShares(c.counts, c.notes, shares);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(shares[k], c.shares[k]) << c.counts[0] << c.counts[1] << c.counts[2] << c.counts[3] << " share " << k;
    }
}

TEST(KaraokeResultSheet, BadgeAndRankUpSign) {
    struct Case {
        int32_t oldBest, score;
        bool badge, rankUp;
    } cases[] = {{640, 910, true, true}, {905, 950, true, false}, {750, 750, false, false}, {0, 640, true, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.score > c.oldBest && KaraokeRankUp(c.score, c.oldBest), c.rankUp) << c.oldBest << "->" << c.score;
    }
    EXPECT_EQ(KaraokeRankOf(900), 0);
    EXPECT_EQ(KaraokeRankOf(899), 1);
    EXPECT_EQ(KaraokeRankOf(649), 4);
}

class KaraokeAfterSong : public zelk_test::KaraokeTest {};

TEST_F(KaraokeAfterSong, ScoringSplitsTheFinalScoreAndTheResultShowsTheBadgeForANewBest) {
    MakeGame();
    game->finalScore = 910;
    game->previousBest = 640;
    game->noteCount = 3;
    game->gradeCounts[0] = 1;
    game->gradeCounts[3] = 2;
    g_Random15State = 99;
    game->ScoringEnter();
    EXPECT_EQ(std::accumulate(game->judgeScores, game->judgeScores + 5, 0), 910);
    game->requested = eKaraokeScoring;
    for (int i = 0; i < 30; ++i) game->ScoringUpdate();
    EXPECT_EQ(game->requested, eKaraokeScoring);
    game->ScoringUpdate();
    EXPECT_EQ(game->requested, eKaraokeResult);
    game->ResultEnter();
    EXPECT_EQ(game->resultShares[0], 33);
    EXPECT_EQ(game->resultShares[3], 67);
    EXPECT_TRUE(game->newBest);
    EXPECT_TRUE(game->rankUp);
    game->previousBest = 910;
    game->ResultEnter();
    EXPECT_FALSE(game->newBest);  // equal to the old best: no badge
    EXPECT_FALSE(game->rankUp);
}

}  // namespace
