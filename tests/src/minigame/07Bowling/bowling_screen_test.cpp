#include "src/minigame/07Bowling/bowling_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/minigame/07Bowling/bowling_score.h"

namespace {

using namespace mng_bowling;

struct SheetBall {
    int32_t frame, ball, pins;
    uint32_t standing;
};

CBowlingScore Sheet(const std::vector<SheetBall>& balls, int32_t currentFrame) {
    CBowlingScore score;
    score.SetFramesPerGame(10);
    for (const SheetBall& b : balls) {
        score.SetCurrentFrame(b.frame);
        score.SetCurrentThrow(b.ball);
        score.RecordThrow(b.pins, b.standing);
    }
    score.SetCurrentFrame(currentFrame);
    return score;
}

// "cell:text" or "cell:#mark" for player 0, in sheet order.
std::vector<std::string> Cells(const std::vector<ScoreSheetCell>& cells) {
    std::vector<std::string> out;
    for (const ScoreSheetCell& c : cells)
        if (c.player == 0) out.push_back(std::to_string(c.cell) + ":" + (c.mark >= 0 ? "#" + std::to_string(c.mark) : c.text));
    return out;
}

TEST(BowlingScreen, MissesReadGOnAFreshRackAndDashAfterFallenPins) {
    // Frame 0: a gutter ball, then 5. Frame 1: 3, then a miss. Frame 2: a strike (the current frame).
    const CBowlingScore score =
        Sheet({{0, 0, 0, 1023}, {0, 1, 5, 0x1F}, {1, 0, 3, 0x7F}, {1, 1, 0, 0x7F}, {2, 0, 10, 0}}, 2);
    const std::vector<std::string> want = {"1:G", "2:5", "3:5", "4:3", "5:-", "6:8", "7:#0"};
    EXPECT_EQ(Cells(BuildScoreSheet(score, 1)), want);

    // A spare, then a miss on the next fresh rack: "G" again; the current frame's total is shifted by one.
    const CBowlingScore spare = Sheet({{0, 0, 4, 0x3F}, {0, 1, 6, 0}, {1, 0, 0, 1023}, {1, 1, 2, 0xFF}}, 1);
    const std::vector<std::string> want2 = {"1:4", "2:#1", "3:10", "4:G", "5:2", "7:12"};
    EXPECT_EQ(Cells(BuildScoreSheet(spare, 1)), want2);
}

TEST(BowlingScreen, SheetShowsTheLastThreeFramesOrAllAndASplitMark) {
    std::vector<SheetBall> balls;
    for (int32_t f = 0; f < 5; ++f) {
        balls.push_back({f, 0, 1, 0x3FE});
        balls.push_back({f, 1, 1, 0x3FC});
    }
    CBowlingScore score = Sheet(balls, 4);
    score.SetCurrentPlayer(1);
    score.SetCurrentThrow(0);
    score.RecordThrow(2, 0x3FC);  // the second player's first ball of the current frame
    const auto frames = [](const std::vector<ScoreSheetCell>& cells) {
        int32_t lo = 99, hi = -1;
        for (const ScoreSheetCell& c : cells) {
            lo = std::min(lo, c.frame);
            hi = std::max(hi, c.frame);
        }
        return std::to_string(lo) + "-" + std::to_string(hi);
    };
    EXPECT_EQ(frames(BuildScoreSheet(score, 1)), "2-4");
    EXPECT_EQ(frames(BuildScoreSheet(score, 3)), "0-4");  // kind 2 shows the whole game
    for (int32_t panel : {2, 6, 7, 8}) {
        bool second = false;
        for (const ScoreSheetCell& c : BuildScoreSheet(score, panel)) second |= c.player == 1;
        EXPECT_TRUE(second) << panel;
    }

    // Pins 7 and 10 left by the first ball: its count and a split mark in the same cell.
    const CBowlingScore split = Sheet({{0, 0, 8, (1u << 6) | (1u << 9)}}, 0);
    const std::vector<std::string> want = {"1:8", "1:#2"};
    EXPECT_EQ(Cells(BuildScoreSheet(split, 1)), want);
}

TEST(BowlingScreen, PanelsMapToTheirObjectsAndTheSplitPanelShowsOnlyItsCaption) {
    struct Case {
        int32_t type, index, object;
    };
    const Case cases[] = {{0, 0, 11}, {1, 2, 1}, {2, 0, 2}, {3, 0, 4}, {3, 1, 5}, {3, 2, 3},
                          {4, 0, 7},  {4, 1, 8}, {4, 2, 6}, {5, 0, 40}, {6, 0, 40}, {3, 3, 40}};
    for (const Case& c : cases) EXPECT_EQ(CBowlingScreen::PanelObject(c.type, c.index), c.object) << c.type << c.index;
    CBowlingScreen screen;
    screen.SetPanel(0, 0, 0);
    screen.ShowScoreSheet(Sheet({{0, 0, 3, 0x3F8}}, 0));
    EXPECT_TRUE(screen.sheet.empty());
    ASSERT_EQ(screen.texts.size(), 1u);
}

}  // namespace

namespace {

using namespace mng_bowling;

TEST(BowlingScreen, HudDrawingShowsWhatTheGameModeNeeds) {
    struct Case {
        int32_t mode;
        int32_t expectedOp;
        int32_t absentOp;
    };
    const Case cases[] = {{0, CBowlingScreen::kScoreSheet, CBowlingScreen::kBallStock},
                          {2, CBowlingScreen::kBallStock, CBowlingScreen::kRankingValue},
                          {4, CBowlingScreen::kRankingValue, CBowlingScreen::kScoreSheet}};
    for (const Case& c : cases) {
        CBowlingManager m;
        m.Setup();
        m.gameMode = c.mode;
        m.splitAttemptsLeft = 7;
        m.rankingRun = 42;
        CBowlingScreen* hud = m.Hud();
        hud->calls.clear();
        m.DrawHud();
        bool found = false, absent = true;
        for (const CBowlingScreen::Call& call : hud->calls) {
            found |= call.op == c.expectedOp;
            absent &= call.op != c.absentOp;
        }
        EXPECT_TRUE(found) << c.mode;
        EXPECT_TRUE(absent) << c.mode;
        EXPECT_EQ(hud->calls.front().op, CBowlingScreen::kToggleList) << c.mode;
        if (c.mode == 4) EXPECT_EQ(hud->ranking.value, 42);
        hud->loaded = 0;  // nothing is shown before the screen has loaded
        hud->calls.clear();
        m.DrawHud();
        EXPECT_TRUE(hud->calls.empty()) << c.mode;
        m.Shutdown();
    }
}

}  // namespace
