/*
 * Checks the bowling HUD in three layers. BuildScoreSheet is tried first as a plain function that
 * turns a score into text and mark cells. ScreenOnLayout then puts the screen on a small layout
 * project and reads back animations, frozen nodes and the shared font's prints, and the last test
 * draws through the manager in three game modes. A screen's objects are ready only after Create, a
 * Pump and repeated Setup calls until it reports loaded.
 */
#include "src/minigame/07Bowling/bowling_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/minigame/07Bowling/bowling_score.h"
#include "tests/support/bowling_layouts.h"
#include "tests/support/cse_projects.h"

namespace {

using namespace mng_bowling;

// One ball to record. standing is the mask of pins left after it, with bit 0 for pin 1, so 1023 is
// a full rack and 0 a cleared one.
struct SheetBall {
    int32_t frame, ball, pins;
    uint32_t standing;
};

// Records the balls for player 0 and then moves to currentFrame, since the sheet is built around
// the current frame. Pin counts and masks are taken as given, so the caller has to keep them in
// agreement.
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
    // A mark of 0 or more makes a picture cell and is shown here instead of the text; a negative
    // one means the cell holds text.
    std::vector<std::string> out;
    for (const ScoreSheetCell& c : cells)
        if (c.player == 0) out.push_back(std::to_string(c.cell) + ":" + (c.mark >= 0 ? "#" + std::to_string(c.mark) : c.text));
    return out;
}

TEST(BowlingScreen, MissesReadGOnAFreshRackAndDashAfterFallenPins) {
    // Frame 0: a gutter ball, then 5. Frame 1: 3, then a miss. Frame 2: a strike (the current frame).
    const CBowlingScore score =
        Sheet({{0, 0, 0, 1023}, {0, 1, 5, 0x1F}, {1, 0, 3, 0x7F}, {1, 1, 0, 0x7F}, {2, 0, 10, 0}}, 2);
    // A frame takes three cells: first ball, second ball, total. The totals are 0 + 5 = 5 and 5 +
    // 3 = 8. The strike is mark 0 in cell 7 and has no total, because its bonus balls are missing.
    const std::vector<std::string> want = {"1:G", "2:5", "3:5", "4:3", "5:-", "6:8", "7:#0"};
    EXPECT_EQ(Cells(BuildScoreSheet(score, 1)), want);

    // A spare, then a miss on the next fresh rack: "G" again; the current frame's total is shifted by one.
    const CBowlingScore spare = Sheet({{0, 0, 4, 0x3F}, {0, 1, 6, 0}, {1, 0, 0, 1023}, {1, 1, 2, 0xFF}}, 1);
    // The spare is mark 1 and counts 10 plus the gutter ball's 0, so cell 3 reads 10. The current
    // frame's total, 10 + 0 + 2 = 12, goes to cell 7 instead of 6.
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
        // An empty sheet would leave 99 and -1 standing, which matches neither expected range.
        int32_t lo = 99, hi = -1;
        for (const ScoreSheetCell& c : cells) {
            lo = std::min(lo, c.frame);
            hi = std::max(hi, c.frame);
        }
        return std::to_string(lo) + "-" + std::to_string(hi);
    };
    EXPECT_EQ(frames(BuildScoreSheet(score, 1)), "2-4");
    EXPECT_EQ(frames(BuildScoreSheet(score, 3)), "0-4");  // kind 2 shows the whole game
    // These panels list both players, and one cell of player 1 is enough to show it.
    for (int32_t panel : {2, 6, 7, 8}) {
        bool second = false;
        for (const ScoreSheetCell& c : BuildScoreSheet(score, panel)) second |= c.player == 1;
        EXPECT_TRUE(second) << panel;
    }

    // Pins 7 and 10 left by the first ball: its count and a split mark in the same cell.
    const CBowlingScore split = Sheet({{0, 0, 8, (1u << 6) | (1u << 9)}}, 0);
    // Mark 2 is the split mark. It follows the count, and with no second ball there is neither a
    // cell 2 nor a total.
    const std::vector<std::string> want = {"1:8", "1:#2"};
    EXPECT_EQ(Cells(BuildScoreSheet(split, 1)), want);
}

TEST(BowlingScreen, PanelsMapToTheirObjects) {
    struct Case {
        int32_t type, index, object;
    };
    // Objects are numbered 0 to 39, so 40 means no object. Types 5 and 6 give it, and so does
    // index 3 of type 3, which is out of range.
    const Case cases[] = {{0, 0, 11}, {1, 2, 1}, {2, 0, 2}, {3, 0, 4}, {3, 1, 5}, {3, 2, 3},
                          {4, 0, 7},  {4, 1, 8}, {4, 2, 6}, {5, 0, 40}, {6, 0, 40}, {3, 3, 40}};
    for (const Case& c : cases) EXPECT_EQ(CBowlingScreen::PanelObject(c.type, c.index), c.object) << c.type << c.index;
}

// The frame a node of an object is frozen at, -1 when it is not frozen.
float FrozenAt(CSEObj* o, uint32_t node) {
    // A null object, a missing node and a node that isn't frozen all give -1, so a test expecting
    // -1 can't tell them apart.
    const CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
    return r != nullptr && (r->flags & kCseNodeFrozen) != 0 ? r->frame : -1.0f;
}

// The screen on a small "pjs_mg_bowling" project: 40 objects with the nodes it addresses and animations
// 0-15 of 10 frames each, checked through the objects' play states and the shared font's prints.
class ScreenOnLayout : public ::testing::Test {
protected:
    void SetUp() override {
        layouts = std::make_unique<zelk_test::CseProjects>(zelk_test::bowling_screen_projects(10));
        ASSERT_EQ(screen.Create(), 1);
        zelk_test::CseProjects::Pump();
        // Loading may take more than one Setup call. The limit of three lets a project that never
        // loads fail the assertion below instead of looping forever.
        for (int i = 0; i < 3 && !screen.IsLoaded(); ++i) screen.Setup();
        ASSERT_TRUE(screen.IsLoaded());
        ASSERT_FALSE(screen.HasFailed());
    }
    void TearDown() override {
        // The screen goes first, because its objects come from the layout projects.
        screen.Destroy();
        layouts.reset();
    }
    CSEObj* O(int32_t n) { return screen.GetObject(n); }
    // The frame a node is frozen at, -1 when it is not frozen.
    static float Frozen(CSEObj* o, uint32_t node) { return FrozenAt(o, node); }
    static bool NodeHidden(CSEObj* o, uint32_t node) {
        const CSENodeRecord* r = o->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
    }
    static bool Visible(const CSEObj* o) { return o != nullptr && !o->IsHidden(); }
    // The texts printed while f runs (at most the last eight) and their number.
    std::vector<std::string> Prints(const std::function<void()>& f, int32_t* count = nullptr) {
        const int32_t before = g_pFont->m_prints;
        f();
        const int32_t n = g_pFont->m_prints - before;
        if (count != nullptr) *count = n;
        std::vector<std::string> texts;
        // The font keeps its last eight prints in a ring indexed by print number modulo 8. With 3
        // prints before and 13 after, i runs from 5 to 12, so texts holds eight entries while
        // count is 10.
        for (int32_t i = std::max(before, g_pFont->m_prints - 8); i < g_pFont->m_prints; ++i)
            texts.push_back(g_pFont->m_recent[i % 8].text);
        return texts;
    }
    static void NodeAt(CSEObj* o, uint32_t node, float* xy) {
        // Evaluate follows at once so that xy is filled on return and not at some later frame.
        o->AttachNodePosition(node, xy, 1);
        o->Evaluate();
    }

    // Members are destroyed in reverse order, so the font outlasts both the layouts and the
    // screen.
    zelk_test::BowlingScreenFont font;
    std::unique_ptr<zelk_test::CseProjects> layouts;
    CBowlingScreen screen;
};

TEST_F(ScreenOnLayout, SetupParksEveryObjectOutOfSightAndMakesTheCopies) {
    for (int32_t n = 0; n < 40; ++n) {
        ASSERT_NE(O(n), nullptr) << n;
        EXPECT_FALSE(screen.IsPlaying(n)) << n;  // at the end of its out animation
        EXPECT_TRUE(screen.CheckAnimation(n, 0)) << n;
    }
    for (int32_t t : {12, 21, 22, 23}) EXPECT_TRUE(O(t)->IsHidden()) << t;
    for (int32_t i = 0; i < CBowlingScreen::kSelectorSize; ++i) {
        ASSERT_NE(screen.selectorItems[i], nullptr);
        EXPECT_FALSE(screen.selectorItems[i]->IsHidden());
        EXPECT_TRUE(screen.selectorMarks[i]->IsHidden());
        // Marks wait at x = -1000, the same parking place the sheet's mark cells use.
        EXPECT_EQ(screen.selectorMarks[i]->m_x, -1000.0f);
    }
    for (CSEObj* c : screen.sheetCells) ASSERT_NE(c, nullptr);
    ASSERT_EQ(screen.toggleList.size(), 8u);
    EXPECT_EQ(screen.toggleList[0], O(38));
    EXPECT_EQ(screen.toggleList[7], O(9));
    // Numbers of 40 or more are ignored.
    EXPECT_EQ(O(40), nullptr);
    screen.Show(40, 1);
    screen.Play(41, 0);
    screen.Stop(40, 1);
    EXPECT_FALSE(screen.IsPlaying(40));
    EXPECT_FALSE(screen.CheckAnimation(40, 0));
}

TEST_F(ScreenOnLayout, BannersComeBackAfterTheHudWasClearedAndGoOutWhenStopped) {
    screen.Show(24, 0);
    EXPECT_TRUE(screen.IsShowing(24));
    // HideAll hides the banner and also holds its animation. Show has to lift both, or the banner
    // would be visible but stand still at time 0.
    screen.HideAll();
    EXPECT_FALSE(screen.IsShowing(24));
    EXPECT_TRUE(O(24)->IsHidden());
    screen.Show(24, 0);  // the next strike
    EXPECT_TRUE(Visible(O(24)));
    EXPECT_TRUE(screen.IsInAnimation(24, 0));
    zelk_test::CseProjects::Frames(3);
    EXPECT_GT(O(24)->m_time, 0.0f);  // it plays: the clear's mark is gone
    // Mode 0 ends a banner through its out animation, number 2. That lasts 10 frames, so the 12
    // stepped below outlast it.
    screen.Stop(24, 0);
    EXPECT_TRUE(screen.IsInAnimation(24, 2));
    EXPECT_TRUE(screen.IsPlaying(24));  // still going out
    zelk_test::CseProjects::Frames(12);
    EXPECT_FALSE(screen.IsPlaying(24));
    EXPECT_TRUE(screen.TestFlag4(24));
    screen.Stop(24, 0);  // no longer playing: left alone
    EXPECT_TRUE(screen.TestFlag4(24));

    screen.Show(38, 1);  // mode 1 reveals a hidden object and plays animation 6
    EXPECT_TRUE(Visible(O(38)));
    EXPECT_TRUE(screen.IsInAnimation(38, 6));
    // Mode 1 has no way out to play: the object is hidden and stopped at once.
    screen.Stop(38, 1);
    EXPECT_TRUE(O(38)->IsHidden());
    EXPECT_FALSE(O(38)->IsPlaying());
}

TEST_F(ScreenOnLayout, GaugesFreezeTheirCells) {
    struct Power {
        float x;
        std::vector<uint32_t> lit;
        float digits[3];  // units, tens, hundreds
    };
    // The digits are the power in percent: 0.25 is 25, so units 5, tens 2, hundreds 0. The cells
    // don't follow in proportion: two are lit even at 0, five at 0.5 and all nine at 1.
    const Power powers[] = {{0.0f, {0xd0008, 0xd0009}, {0, 0, 0}},
                            {0.25f, {0xd0008, 0xd0009}, {5, 2, 0}},
                            {0.5f, {0xd0007, 0xd0008, 0xd0009, 0xd000a, 0xd000b}, {0, 5, 0}},
                            {1.0f, {0xd0006, 0xd0007, 0xd0008, 0xd0009, 0xd000a, 0xd000b, 0xd000c, 0xd000d, 0xd000e}, {0, 0, 1}}};
    for (const Power& c : powers) {
        screen.ShowPower(c.x);
        // All nine cells are checked each time, so one left lit by the previous power would show
        // up.
        for (uint32_t node = 0xd0006; node <= 0xd000e; ++node) {
            const bool lit = std::find(c.lit.begin(), c.lit.end(), node) != c.lit.end();
            EXPECT_EQ(Frozen(O(13), node), lit ? 1.0f : 0.0f) << c.x << " " << std::hex << node;
        }
        EXPECT_EQ(Frozen(O(15), 4), c.digits[0]) << c.x;
        EXPECT_EQ(Frozen(O(15), 3), c.digits[1]) << c.x;
        EXPECT_EQ(Frozen(O(15), 2), c.digits[2]) << c.x;
        // The bar is scaled to the power plus 0.005, so it keeps a sliver of height at 0.
        EXPECT_FLOAT_EQ(O(13)->FindNode(5)->scaleY, c.x + 0.005f);
        float at[2];
        NodeAt(O(13), 15, at);
        // The pointer rides on the bar's end: at 0.5 it stands 0.505 x 400 = 202 units above node
        // 15, with y growing downwards.
        EXPECT_FLOAT_EQ(O(14)->m_y, at[1] - (c.x + 0.005f) * 400.0f) << c.x;
    }

    struct Spin {
        float s;
        std::vector<uint32_t> full, half;
        uint32_t endHidden;  // 0 none
    };
    // Nodes 1 to 5 serve positive spin and 6 to 10 negative. The size times 5 gives the lit nodes:
    // 0.5 makes 2.5, so two are at frame 2 and the third at frame 1. Only a full spin hides an end
    // node of object 17.
    const Spin spins[] = {{0.0f, {}, {}, 0},
                          {0.5f, {1, 2}, {3}, 0},
                          {-0.5f, {6, 7}, {8}, 0},
                          {1.0f, {1, 2, 3, 4, 5}, {}, 1},
                          {-1.0f, {6, 7, 8, 9, 10}, {}, 2}};
    for (const Spin& c : spins) {
        screen.ShowSpin(c.s);
        for (uint32_t node = 1; node <= 10; ++node) {
            float want = 0.0f;
            if (std::find(c.full.begin(), c.full.end(), node) != c.full.end()) want = 2.0f;
            if (std::find(c.half.begin(), c.half.end(), node) != c.half.end()) want = 1.0f;
            EXPECT_EQ(Frozen(O(14), node), want) << c.s << " node " << node;
        }
        EXPECT_EQ(NodeHidden(O(17), 1), c.endHidden == 1) << c.s;
        EXPECT_EQ(NodeHidden(O(17), 2), c.endHidden == 2) << c.s;
    }
}

TEST_F(ScreenOnLayout, TheSpinIconTurnsWithTheSquareOfTheSpin) {
    screen.ShowSpin(0.0f);
    EXPECT_EQ(screen.spinIconAngle, 0);
    // 65536 angle units make 360 degrees, so one degree is 182.04445 units and the cast gives
    // -21845.
    const int32_t turn = int32_t(-120.0f * 182.04445f);  // -120 degrees
    screen.ShowSpin(1.0f);
    EXPECT_EQ(screen.spinIconAngle, turn);
    screen.ShowSpin(1.0f);
    EXPECT_EQ(screen.spinIconAngle, 2 * turn);
    // The running angle is a wider signed number, while the node keeps 16 bits: -43690 becomes
    // 21846, that is -240 degrees shown as 120.
    EXPECT_EQ(O(16)->FindNode(0)->rotation, uint16_t((2 * turn) & 0xFFFF));
    screen.ShowSpin(-1.0f);  // the other way
    EXPECT_EQ(screen.spinIconAngle, turn);
    screen.ShowSpin(0.5f);
    // Half the spin turns a quarter as far, -30 degrees, and keeps the sign of the spin.
    EXPECT_EQ(screen.spinIconAngle, turn + int32_t(-30.0f * 182.04445f));
}

TEST_F(ScreenOnLayout, PinsArrowsAndTheStrikeCounter) {
    screen.ShowPinIndicator(0x201);  // pins 1 and 10 standing
    for (uint32_t i = 0; i < 10; ++i) {
        // A standing pin is frozen at frame 0 and a fallen one at frame 1. The second set of
        // nodes, from 13, belongs to the target pin and stays at 0 here.
        EXPECT_EQ(Frozen(O(0), 3 + i), i == 0 || i == 9 ? 0.0f : 1.0f) << i;
        EXPECT_EQ(Frozen(O(0), 13 + i), 0.0f) << i;
    }
    // The target is an index from 0, so 4 means nodes 3 + 4 and 13 + 4. The value 10 is one past
    // the last index and clears the target.
    screen.ShowPinIndicatorFor(4);
    EXPECT_EQ(Frozen(O(0), 7), 2.0f);
    EXPECT_EQ(Frozen(O(0), 17), 2.0f);
    screen.ShowPinIndicatorFor(10);  // no target pin
    EXPECT_EQ(Frozen(O(0), 13), 0.0f);

    struct Turn {
        int32_t a, b;
        bool hide2, hide3;
    };
    // An arrow disappears only when the first number reaches an end: 7 of 7 hides node 3, -7 hides
    // node 2, and 0 or 3 leaves both.
    const Turn turns[] = {{7, 7, false, true}, {-7, 7, true, false}, {0, 7, false, false}, {3, 7, false, false}};
    for (const Turn& c : turns) {
        screen.ShowPlayerTurn(c.a, c.b);
        EXPECT_EQ(NodeHidden(O(18), 2), c.hide2) << c.a;
        EXPECT_EQ(NodeHidden(O(18), 3), c.hide3) << c.a;
    }

    // Counts of 1 and 12 must leave the counter alone. They come before the valid count, so that
    // -1 still shows a node nobody has frozen.
    screen.ShowStrikeCount(1);
    screen.ShowStrikeCount(12);
    EXPECT_FALSE(screen.IsPlaying(37));
    EXPECT_EQ(Frozen(O(37), 1), -1.0f);
    screen.ShowStrikeCount(5);
    // The frame is the count minus one, the same on all three nodes.
    for (uint32_t node = 1; node <= 3; ++node) EXPECT_EQ(Frozen(O(37), node), 4.0f);
    EXPECT_TRUE(screen.IsInAnimation(37, 6));
    EXPECT_TRUE(Visible(O(37)));
}

TEST_F(ScreenOnLayout, TheSheetPrintsOnItsPanelWhileThePanelShows) {
    // Frame 0: 4 and a spare; frame 1: a gutter ball and 2.
    const CBowlingScore score = Sheet({{0, 0, 4, 0x3F}, {0, 1, 6, 0}, {1, 0, 0, 1023}, {1, 1, 2, 0xFF}}, 1);
    // Type 3 with index 0 is object 4. It has no sub-panel, so subPanel holds 40, the number for
    // no object.
    screen.SetPanel(3, 0, 0);  // a three-frame game: panel 4
    EXPECT_EQ(screen.currentPanel, 4);
    EXPECT_EQ(screen.subPanel, 40);
    EXPECT_TRUE(screen.IsShowing(4));
    int32_t n = 0;
    const std::vector<std::string> texts = Prints([&] { screen.ShowScoreSheet(score); }, &n);
    // The spare is missing from the texts because it is drawn as a mark object. Five prints fit in
    // the font's ring of eight, so none is lost.
    const std::vector<std::string> want = {"4", "10", "G", "2", "12"};
    EXPECT_EQ(texts, want);
    // The spare is a mark cell placed on its ball's node of row 0.
    EXPECT_EQ(screen.sheetCellsUsed, 1);
    float at[2];
    NodeAt(O(4), ScoreSheetNode(0, 0, 2), at);
    EXPECT_FLOAT_EQ(screen.sheetCells[0]->m_x, at[0]);
    EXPECT_FLOAT_EQ(screen.sheetCells[0]->m_y, at[1]);
    // Frame 1 is the spare, matching the mark number BuildScoreSheet gives it.
    EXPECT_EQ(Frozen(screen.sheetCells[0], CBowlingScreen::kSheetMarkNode), 1.0f);
    EXPECT_TRUE(Visible(screen.sheetCells[0]));
    EXPECT_FALSE(Visible(screen.sheetCells[1]));
    // The last print was the current frame's total, on the node shifted by one (cell 7).
    NodeAt(O(4), ScoreSheetNode(0, 0, 7), at);
    // The font takes whole coordinates, so the node's position is rounded to the nearest one.
    EXPECT_EQ(g_pFont->m_lastX, int32_t(std::lround(at[0])));
    EXPECT_EQ(texts.size(), size_t(n));
    EXPECT_EQ(Prints([&] { screen.ShowScoreMessage("Alice", 0); }).back(), "Alice");

    // The panel goes out: once it has, nothing is printed and the marks are parked.
    screen.SetPanel(3, 0, 2);
    zelk_test::CseProjects::Frames(12);
    Prints([&] {
        screen.ShowScoreSheet(score);
        screen.ShowScoreMessage("Alice", 0);
    }, &n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(screen.sheetCells[0]->m_x, -1000.0f);

    // Two-player panels reach their sub-panel; the ranking board has no panel object.
    struct Panel {
        int32_t type, index, panel, sub;
    };
    const Panel panels[] = {{4, 0, 7, 9}, {2, 0, 2, 10}, {3, 1, 5, 10}, {4, 1, 8, 10}, {5, 0, 40, 40}};
    for (const Panel& c : panels) {
        screen.SetPanel(c.type, c.index, 1);
        EXPECT_EQ(screen.currentPanel, c.panel) << c.type;
        EXPECT_EQ(screen.subPanel, c.sub) << c.type;
        // 40 has no object whose animation could be asked for.
        if (c.sub != 40) { EXPECT_TRUE(screen.IsInAnimation(c.sub, 1)) << c.type; }
        // Objects 1 to 11 are the panels. Those not in use must be hidden, so a switch leaves
        // nothing of the panel before; for type 5 that means all eleven.
        for (int32_t k = 1; k <= 11; ++k)
            if (k != c.panel && k != c.sub) { EXPECT_TRUE(O(k)->IsHidden()) << c.type << " " << k; }
    }
    screen.SetPanel(4, 0, 3);  // the sub-panel is revealed but keeps its animation for 3-5
    EXPECT_TRUE(screen.IsInAnimation(9, 1));
}

TEST_F(ScreenOnLayout, TheSplitPanelShowsOnlyItsCaption) {
    screen.SetPanel(0, 0, 0);
    int32_t n = 0;
    const std::vector<std::string> texts = Prints([&] { screen.ShowScoreSheet(Sheet({{0, 0, 3, 0x3F8}}, 0)); }, &n);
    // The ball recorded in the score prints nothing here; the one print is the caption.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(screen.sheetCellsUsed, 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FALSE(texts[0].empty());
}

TEST_F(ScreenOnLayout, TheChallengeSelectorShowsFiveLayoutsAroundTheCursor) {
    screen.ShowChallengeList(10, kSplitLayouts);
    // Nodes 25 and 26 are the tens and units of the layout's number, so item 9 shows 1 and 0, and
    // item 0 has 1 in the units.
    EXPECT_EQ(Frozen(screen.selectorItems[9], 25), 1.0f);  // "10"
    EXPECT_EQ(Frozen(screen.selectorItems[9], 26), 0.0f);
    EXPECT_EQ(Frozen(screen.selectorItems[0], 26), 1.0f);
    for (uint32_t j = 0; j < 10; ++j)  // layout 1 leaves pins 2 and 7 (mask 66)
        EXPECT_EQ(Frozen(screen.selectorItems[0], 3 + j), j == 1 || j == 6 ? 0.0f : 1.0f) << j;

    screen.ShowFrameSelector(0, 10, nullptr);  // object 20 not up yet: everything hidden
    for (CSEObj* item : screen.selectorItems) EXPECT_TRUE(item->IsHidden());

    screen.ResetChallengeSelector();
    EXPECT_TRUE(screen.IsShowing(20));
    EXPECT_TRUE(screen.IsInAnimation(31, 0));
    float at[2];
    NodeAt(O(32), 256, at);
    EXPECT_FLOAT_EQ(O(31)->m_x, at[0]);
    // Animation 1 is the state in which object 20 counts as up. Without this step the selector
    // would keep its items hidden, as above.
    screen.Play(20, 1);
    int32_t states[12] = {};
    states[9] = 1;
    states[3] = 1;  // outside the window
    screen.ShowFrameSelector(0, 10, states);
    // The cursor is on 0 and sits in the middle. The window reaches two to each side and wraps at
    // 10, so -2 and -1 become 8 and 9.
    const int32_t window[5] = {8, 9, 0, 1, 2};
    for (int32_t k = 0; k < 5; ++k) {
        CSEObj* item = screen.selectorItems[window[k]];
        EXPECT_TRUE(Visible(item)) << k;
        NodeAt(O(20), uint32_t(27 + k), at);
        EXPECT_FLOAT_EQ(item->m_x, at[0]) << k;
        EXPECT_TRUE(screen.IsInAnimation(20, 1));
        // The item under the cursor plays animation 4 and its four neighbours animation 1.
        EXPECT_EQ(item->m_animId, k == 2 ? 4 : 1) << k;
    }
    for (int32_t i : {3, 4, 5, 6, 7}) EXPECT_TRUE(screen.selectorItems[i]->IsHidden()) << i;
    // A highlight needs both a set state and a place in the window: 3 is set but outside, 0 is
    // inside but not set.
    EXPECT_TRUE(Visible(screen.selectorHighlights[9]));
    EXPECT_FALSE(Visible(screen.selectorHighlights[3]));
    EXPECT_FALSE(Visible(screen.selectorHighlights[0]));

    screen.CloseChallengeSelector();
    EXPECT_TRUE(screen.IsInAnimation(20, 2));
    EXPECT_TRUE(screen.IsInAnimation(31, 2));
    // Item 5 was outside the window and hidden, yet closing gives it the out animation too.
    EXPECT_EQ(screen.selectorItems[5]->m_animId, 2);
}

TEST_F(ScreenOnLayout, ChallengeResultAndSelectionMarks) {
    struct Case {
        int32_t made, object;
    };
    // Fewer than the full ten brings up object 29 and all ten object 30. HideAll in each round
    // holds the objects again, so showing the result has to release them.
    for (const Case& c : {Case{4, 29}, Case{10, 30}}) {
        screen.HideAll();
        screen.ShowChallengeResult(c.made, 10);
        EXPECT_TRUE(Visible(O(c.object))) << c.made;
        EXPECT_TRUE(screen.IsInAnimation(c.object, 6)) << c.made;
        zelk_test::CseProjects::Frames(2);
        EXPECT_GT(O(c.object)->m_time, 0.0f) << c.made;  // no longer held by the clear
    }
    // Both nodes still read 4 from the first round, because the second one used object 30.
    EXPECT_EQ(Frozen(O(29), 3), 4.0f);
    EXPECT_EQ(Frozen(O(29), 6), 4.0f);

    screen.SetPanel(0, 0, 0);
    CBowlingScore score;
    int32_t selected[12] = {};
    selected[2] = 1;
    // Mark 5 is put up first, so that the sheet call has something to take down.
    screen.ShowSelectorMark(5, 0);
    screen.ShowSheetWithSelection(score, selected, 7, 4);
    EXPECT_TRUE(Visible(screen.selectorMarks[2]));
    EXPECT_TRUE(screen.selectorMarks[5]->IsHidden());  // neither selected nor the layout in play
    float at[2];
    // The anchor node is 47 plus the frame index: 49 for mark 2, and 51 for the cursor at 4.
    NodeAt(O(11), 49, at);
    EXPECT_FLOAT_EQ(screen.selectorMarks[2]->m_x, at[0]);
    EXPECT_TRUE(Visible(O(39)));
    NodeAt(O(11), 51, at);  // the cursor over frame 4
    EXPECT_FLOAT_EQ(O(39)->m_x, at[0]);
    EXPECT_TRUE(screen.IsInAnimation(39, 1));
}

TEST_F(ScreenOnLayout, TheToggleListHoldsItsObjectsWhileTheFrameStateAsks) {
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    // The manager is a local, so the earlier pointer must be put back before the test ends, or the
    // global would point at a dead object.
    g_pActionManager = &actions;
    screen.Show(24, 0);
    screen.Show(31, 0);
    screen.HideAll();  // 24 is marked and hidden again; 31 is not one of the cleared objects
    for (int32_t state : {3, 4}) {
        actions.m_frameState = state;
        screen.UpdateToggleList();
        for (CSEObj* o : screen.toggleList) EXPECT_NE(o->m_flags & kCseHeld, 0u) << state;
    }
    const float t = O(31)->m_time;
    zelk_test::CseProjects::Frames(3);
    EXPECT_EQ(O(31)->m_time, t);  // held
    actions.m_frameState = 0;
    screen.UpdateToggleList();
    EXPECT_EQ(O(31)->m_flags & kCseHeld, 0u);
    // The same flag serves two purposes. Releasing the list must not free an object that HideAll
    // has held, or a cleared banner would start to move.
    EXPECT_NE(O(24)->m_flags & kCseHeld, 0u);  // the clear's mark stays
    zelk_test::CseProjects::Frames(2);
    EXPECT_GT(O(31)->m_time, t);
    g_pActionManager = saved;
}

TEST(BowlingScreen, AProjectThatCannotBeReadSettlesTheScreenWithoutObjects) {
    // Only the ranking board's project is there.
    zelk_test::CseProjects layouts({{kNetRankingLayout, zelk_test::simple_csb(3, 12, 10)}});
    CBowlingScreen screen;
    screen.Create();
    zelk_test::CseProjects::Pump();
    for (int i = 0; i < 3 && !screen.IsLoaded(); ++i) screen.Setup();
    // Loaded only means that loading has settled, with or without success, so a loop waiting for
    // it ends here as well. HasFailed tells the two apart.
    EXPECT_TRUE(screen.IsLoaded());
    EXPECT_TRUE(screen.HasFailed());
    EXPECT_FALSE(screen.HasObject(0));
    // With no objects behind them these calls must simply return, and asking for a flag gives
    // false.
    screen.ShowPower(0.5f);
    screen.ShowFrameSelector(0, 10, nullptr);
    screen.HideAll();
    EXPECT_FALSE(screen.TestFlag4(20));
}

}  // namespace

namespace {

using namespace mng_bowling;

// The game's HUD drawing on the real screen: what each game mode prints.
TEST(BowlingScreen, HudDrawingShowsWhatTheGameModeNeeds) {
    zelk_test::BowlingScreenFont font;
    zelk_test::CseProjects layouts(zelk_test::bowling_screen_projects(10));
    struct Case {
        int32_t mode;
        int32_t prints;  // with the panel up
    };
    // Mode 0: the sheet's frame-0 ball and the bowler's name; mode 2: the split caption, the ball stock and
    // the frame prompt; mode 4: the ranking value.
    const Case cases[] = {{0, 2}, {2, 3}, {4, 1}};
    for (const Case& c : cases) {
        CBowlingManager m;
        m.Setup();
        // The manager's own HUD needs the same pump and Setup loop as a screen made directly.
        zelk_test::CseProjects::Pump();
        CBowlingScreen* hud = m.Hud();
        for (int i = 0; i < 3 && !hud->IsLoaded(); ++i) hud->Setup();
        ASSERT_TRUE(hud->IsLoaded()) << c.mode;
        ASSERT_FALSE(hud->HasFailed()) << c.mode;
        m.gameMode = c.mode;
        m.framesPerGame = 3;
        m.splitAttemptsLeft = 7;
        m.rankingRun = 42;
        m.resources->bowlers.AddBowler(0);
        m.Score().SetCurrentThrow(0);
        // Five pins down and pins 6 to 10 left. One ball makes no total, so the sheet prints a
        // single number in mode 0.
        m.Score().RecordThrow(5, 0x3E0);
        m.ShowScorePanel(0, false);
        if (c.mode == 2) {
            // The ball stock and the frame prompt hang on the challenge selector, so it is brought
            // up and object 31 moved on to animation 1 before drawing.
            hud->ResetChallengeSelector();
            hud->Play(31, 1);
        }
        // The font's counter runs on through all cases, so only the difference counts.
        const int32_t before = g_pFont->m_prints;
        m.DrawHud();
        EXPECT_EQ(g_pFont->m_prints - before, c.prints) << c.mode;
        if (c.mode == 2) {
            // Nodes 10 and 11 are the tens and units of the 7 attempts left.
            EXPECT_EQ(FrozenAt(hud->GetObject(31), 10), 0.0f);
            EXPECT_EQ(FrozenAt(hud->GetObject(31), 11), 7.0f);
        }
        if (c.mode == 4) { EXPECT_STREQ(g_pFont->m_lastText, "42"); }
        // Cleared by hand while the objects still exist, so it is the loaded flag alone that stops
        // the drawing.
        hud->loaded = 0;  // nothing is shown before the screen has loaded
        const int32_t idle = g_pFont->m_prints;
        m.DrawHud();
        EXPECT_EQ(g_pFont->m_prints, idle) << c.mode;
        m.Shutdown();
    }
}

}  // namespace
