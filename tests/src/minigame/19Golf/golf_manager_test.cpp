/*
 * Exercises the manager's hand-over of work to the round and the score record hung on its public
 * fields. The dispatch tests attach a heap-made round, set a handler or counter by hand, call one
 * manager method and read what reached the round. The records test does the same with a score
 * object. The hole area flags are global scenario state, so the fixture clears them after each of
 * its tests.
 */
#include "src/minigame/19Golf/golf_manager.h"

#include <gtest/gtest.h>

#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/msg/scenario_state.h"

namespace {

using mng_golf::CGolfManager;

class GolfManagerDispatch : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
    }
};

TEST_F(GolfManagerDispatch, TheLatePassDrawsTheRoundsScreensOnlyInTheRoundAndWithoutACardDelay) {
    struct Case {
        CGolfManager::Handler draw;
        uint32_t delay;
        int32_t lateDraws;
    } cases[] = {{&CGolfManager::DrawRound, 0, 1},
                 {&CGolfManager::DrawRound, 1, 0},
                 {&CGolfManager::DrawRound, 2, 0},
                 {&CGolfManager::DrawCard, 0, 0},
                 {&CGolfManager::DrawBlank, 0, 0}};
    for (const Case& c : cases) {
        CGolfManager manager;
        // A fresh manager and round for each case, so the draw counters start from zero.
        manager.m_play = new mng_golf::CGolfPlay(nullptr);
        manager.m_drawHandler = c.draw;
        manager.m_cardDelay = c.delay;
        manager.Draw2D();
        EXPECT_EQ(manager.m_play->m_lateDraws, c.lateDraws) << c.delay;
        EXPECT_EQ(manager.m_play->m_draws, 0) << "the late pass never runs the pass-12 draw";
    }
}

TEST_F(GolfManagerDispatch, ThePauseAnswerIsTheRoundsAndNoOpinionWithoutARound) {
    CGolfManager manager;
    EXPECT_EQ(manager.GetPauseAnswer(), mng_golf::kGolfPauseAllowed);
    manager.PreUpdate();  // nothing to pose
    manager.m_play = new mng_golf::CGolfPlay(nullptr);
    manager.m_play->m_pauseAnswer = &mng_golf::CGolfPlay::PauseBlocked;
    EXPECT_EQ(manager.GetPauseAnswer(), mng_golf::kGolfPauseBlocked);
    manager.PreUpdate();
    EXPECT_EQ(manager.m_play->m_poseUpdates, 1);
}

TEST_F(GolfManagerDispatch, TheRoundShowsTheStartAreaUntilItGoes) {
    {
        CGolfManager manager;
        manager.m_play = new mng_golf::CGolfPlay(nullptr);
        // Constructing the round is enough to raise the first area flag; no update runs here.
        EXPECT_EQ(CScenarioState::IsFlagSetByName(mng_golf::kHoleAreaFlags[0]), 1);
    }
    EXPECT_EQ(CScenarioState::IsFlagSetByName(mng_golf::kHoleAreaFlags[0]), 0) << "the manager's teardown clears it";
}

}  // namespace

namespace {

TEST(GolfManagerRecords, DistanceRecordsKeepTheirOwnMaximaAndTheTenthPinShotStaysLast) {
    CGolfManager manager;
    manager.m_score = new mng_golf::CGolfScore(nullptr);
    manager.RecordLongestDrive(210.5f);
    // The shorter drive comes second, so a plain overwrite would leave 180 instead of 210.5.
    manager.RecordLongestDrive(180.0f);
    manager.RecordLongestPutt(3.0f);
    EXPECT_FLOAT_EQ(manager.m_score->m_longestDrive, 210.5f);
    EXPECT_FLOAT_EQ(manager.m_score->m_longestPutt, 3.0f);
    EXPECT_FLOAT_EQ(manager.m_score->m_longestChipIn, -1.0f) << "untouched records stay at none";
    // Distances 1 to 12 go to places 0, 1, 2 and so on. The index stops at 9, so shots 10, 11 and
    // 12 share place 9 and the 12 remains, while place 8 keeps the ninth shot's 9.
    for (int32_t shot = 0; shot < 12; ++shot) manager.RecordNearestPinShot(float(shot + 1));
    EXPECT_EQ(manager.m_shotIndex, 9u);
    EXPECT_EQ(manager.m_score->m_lastShot, 9);
    EXPECT_FLOAT_EQ(manager.m_score->m_shotDistance[8], 9.0f);
    EXPECT_FLOAT_EQ(manager.m_score->m_shotDistance[9], 12.0f) << "later shots overwrite the last place";
}

}  // namespace
