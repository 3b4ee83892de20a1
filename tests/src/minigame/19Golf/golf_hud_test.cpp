/*
 * Draws the golf HUD onto a small layout built for the tests and reads back which objects and
 * nodes are shown, and on which frame the digits and needles stand. The fixture links a play, its
 * manager, the layout and a font; a test then sets the state on the play, its golfer or its ball,
 * calls a draw method and inspects the numbered objects. Several draw methods also look at the
 * current update handler, so that is set before drawing. Objects stay shown from one draw to the
 * next, so tests that check for absence either call HideHud first or rely on the draw itself to
 * clear them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/cse_projects.h"
#include "tests/support/golf_layouts.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;
using zelk_test::golf_node_frame;
using zelk_test::golf_node_hidden;

// The play object on a built HUD layout shaped like the play layout.
class GolfHud : public ::testing::Test {
protected:
    // The layout is built before the play is given it, and a failed build stops the test there.
    // The font goes in through a global, which TearDown has to clear again.
    void SetUp() override {
        ASSERT_TRUE(zelk_test::CseProjects::Build(layout));
        g_pFont = &font;
        play = new CGolfPlay(nullptr);
        manager.m_play = play;
        play->m_manager = &manager;
        play->m_layout = &layout;
        manager.m_hole = 1;
    }
    // Both pointers lead to members of the fixture, so they are dropped before those members are
    // destroyed.
    void TearDown() override {
        play->m_layout = nullptr;
        g_pFont = nullptr;
    }
    CSEObj* Obj(int32_t n) const { return layout.GetObj(n); }
    // An object with the held flag counts as not shown even when its hidden state is off, so both
    // have to be checked.
    bool Shown(int32_t n) const { return !Obj(n)->IsHidden() && (Obj(n)->m_flags & kCseHeld) == 0; }
    mng_golf::CGolfBall* Ball() const { return play->m_golfer1->m_ball; }

    // Members are constructed in the order they are declared, so the project exists under its name
    // before the layout asks for that name. Keep projects above layout.
    zelk_test::CseProjects projects{{{"pjs_golf_hud_panels_test", zelk_test::golf_hud_project()}}};
    CCSEObjAll layout{"pjs_golf_hud_panels_test", 0};
    CFont font;
    CGolfManager manager;
    CGolfPlay* play = nullptr;
};

TEST_F(GolfHud, TheShotDistanceShowsOnlyTheDigitsItNeedsWithTheFractionInTheOnes) {
    // A digit's value is the frame of its node, and the lower digits keep their remainder. 123.4
    // gives 1, 2, then 3.4 in the ones and 4.0 in the tenths; 45.25 gives 4, 5.25 and 2.5, the
    // last being 0.25 times ten.
    const struct {
        float x;
        bool tens, hundreds;
        float h, t, ones, tenths;
    } cases[] = {{9.5f, false, false, 0, 0, 9.5f, 5.0f}, {123.4f, true, true, 1, 2, 3.4f, 4.0f}, {45.25f, true, false, 0, 4, 5.25f, 2.5f}};
    for (const auto& c : cases) {
        // Clears what the previous case left, so a shown object 7 comes from this draw.
        play->HideHud();
        play->DrawShotDistancePanel(c.x, 5);
        CSEObj* o = Obj(7);
        EXPECT_TRUE(Shown(7));
        EXPECT_EQ(o->m_priority, 0xE000);
        EXPECT_EQ(golf_node_hidden(o, 9), !c.tens) << c.x;
        EXPECT_EQ(golf_node_hidden(o, 10), !c.hundreds) << c.x;
        // The frame of a hidden digit is not part of the rule, so it is compared only where the
        // digit is expected.
        if (c.hundreds) {
            EXPECT_FLOAT_EQ(golf_node_frame(o, 10), c.h);
        }
        if (c.tens) {
            EXPECT_FLOAT_EQ(golf_node_frame(o, 9), c.t);
        }
        EXPECT_NEAR(golf_node_frame(o, 8), c.ones, 1e-4f) << c.x;
        EXPECT_NEAR(golf_node_frame(o, 7), c.tenths, 1e-3f) << c.x;
        EXPECT_FALSE(golf_node_hidden(o, 2)) << "a club other than the putter";
        EXPECT_TRUE(golf_node_hidden(o, 3));
    }
    // The putter swaps the pair: node 2 goes away and node 3 takes its place.
    play->DrawShotDistancePanel(3.0f, mng_golf::kGolfPutter);
    EXPECT_TRUE(golf_node_hidden(Obj(7), 2));
    EXPECT_FALSE(golf_node_hidden(Obj(7), 3));
}

TEST_F(GolfHud, TheClubPanelShowsTheRangeTimesTheFactorAndTheClubFamily) {
    // The number is the range times the factor, or times m_lieFactor when the factor is 0: 300
    // with a lie of 0.5 gives 150, so the hundreds show, the tens stand at 5 and the ones at 0.
    // The mode does not scale it; 0.59 only brings up the half-shot label. Clubs 2, 7 and 13 each
    // light a different family node.
    const struct {
        int32_t club;
        float range, mode, factor, lie;
        bool hundreds;
        float t, ones;
        uint32_t family;
        bool half;
    } cases[] = {
        {2, 95.0f, 1.0f, 1.0f, 1.0f, false, 9, 5, 13, false},
        {7, 300.0f, 0.59f, 0.0f, 0.5f, true, 5, 0, 14, true},  // factor 0 takes the lie factor
        {13, 30.0f, 1.0f, 0.0f, 1.0f, false, 3, 0, 15, false},
    };
    for (const auto& c : cases) {
        play->HideHud();
        play->m_lieFactor = c.lie;
        play->DrawClubPanel(c.club, c.range, c.mode, c.factor);
        CSEObj* o = Obj(3);
        EXPECT_EQ(golf_node_hidden(o, 9), !c.hundreds) << c.club;
        EXPECT_FLOAT_EQ(golf_node_frame(o, 8), c.t) << c.club;
        EXPECT_FLOAT_EQ(golf_node_frame(o, 7), c.ones) << c.club;
        EXPECT_FLOAT_EQ(golf_node_frame(o, 11), float(c.club));
        for (uint32_t n : {13u, 14u, 15u}) EXPECT_EQ(golf_node_hidden(o, n), n != c.family) << c.club << " node " << n;
        EXPECT_EQ(Shown(40), c.half) << "the half-shot label";
    }
}

TEST_F(GolfHud, TheSpinLevelShowsTheReachableAreaAndTheGroundPicksItsPair) {
    // Nodes below first are hidden and the rest up to 30 are shown. Each level up to 4 hides four
    // more, so level 2 starts at 14 + 8 = 22. Level 5 starts past the last node and shows none.
    const struct {
        uint32_t level;
        uint32_t first;  // first node shown, 31: none
    } cases[] = {{0, 14}, {1, 18}, {2, 22}, {3, 26}, {4, 30}, {5, 31}};
    for (const auto& c : cases) {
        play->m_spinLevel = c.level;
        play->DrawLieSpinPanel(36, {0.2f, -0.1f, 0, 0}, 1.0f, 2);
        for (uint32_t n = 14; n <= 30; ++n) EXPECT_EQ(golf_node_hidden(Obj(5), n), n < c.first) << c.level << " node " << n;
    }
    // The spot moves by minus ten times the spin on both axes: 0.2 becomes -2 and -0.1 becomes 1.
    const CSENodeRecord* spot = zelk_test::golf_node(Obj(5), 32);
    EXPECT_FLOAT_EQ(spot->offsetX, -2.0f);
    EXPECT_FLOAT_EQ(spot->offsetY, 1.0f);
    EXPECT_FLOAT_EQ(golf_node_frame(Obj(5), 36), 1.0f) << "spin kind 2";
    EXPECT_FLOAT_EQ(golf_node_frame(Obj(5), 35), 0.0f);
    for (uint32_t n : {7u, 43u}) EXPECT_FALSE(golf_node_hidden(Obj(5), n)) << "the green's pair";
    play->DrawLieSpinPanel(40, {}, 1.0f, 0);
    for (uint32_t n = 2; n <= 7; ++n) EXPECT_TRUE(golf_node_hidden(Obj(5), n)) << "water has no pair";
    // Of nodes 5 to 11 a ground panel shows exactly one; kind 8 picks node 10.
    play->DrawGroundPanel(8);
    for (uint32_t n = 5; n <= 11; ++n) EXPECT_EQ(golf_node_hidden(Obj(6), n), n != 10) << n;
}

TEST_F(GolfHud, TheSwingGaugeClampsThePowerWrapsANegativeImpactAndMarksTheCupWithinReach) {
    play->SetUpdateHandler(&CGolfPlay::UpdateAddress);
    play->m_golfer1->m_club = mng_golf::kGolfPutter;  // the putter carries 30 at every level
    play->m_addressPos = {0, 0, 0, 0};
    // The panels multiply world distance by 0.9144, so dividing by it here makes the cup read as a
    // round 12.
    Ball()->m_holePos = {0, 0, -12.0f / 0.9144f, 0};
    // A full gauge is 50 frames. The gauge of 1.4 is cut to 1 and stands at 50; the impact of -0.2
    // would be frame -10, which wraps by 100 to 90.
    play->DrawSwingGauge(1.4f, 0.0f, -0.2f, 0, 1);
    CSEObj* needles = Obj(21);
    EXPECT_FLOAT_EQ(golf_node_frame(needles, 3), 50.0f) << "a gauge above 1 draws as 1";
    EXPECT_NEAR(golf_node_frame(needles, 7), 90.0f, 1e-4f) << "an impact of -0.2 wraps to 90";
    EXPECT_FLOAT_EQ(golf_node_frame(needles, 1), 50.0f);
    EXPECT_FLOAT_EQ(golf_node_frame(needles, 5), 0.0f);
    EXPECT_TRUE(golf_node_hidden(Obj(20), 4));
    EXPECT_FLOAT_EQ(Obj(20)->m_alpha, 0.8f);
    EXPECT_FLOAT_EQ(Obj(41)->m_x, 30.0f);
    ASSERT_TRUE(Shown(41));
    // The mark sits at the cup's share of the reach on the same 50 frames: 12 / 30 × 50 = 20.
    EXPECT_NEAR(golf_node_frame(Obj(41), 1), 20.0f, 1e-3f) << "12 of a reach of 30";
    play->HideHud();
    // With a power of 0.6 already taken, its needle stands at 30. The other needle follows the
    // running gauge, 0.3 × 50 = 15, and not the impact value of 0.1.
    play->DrawSwingGauge(0.3f, 0.6f, 0.1f, 0, 0);
    EXPECT_FLOAT_EQ(golf_node_frame(needles, 4), 30.0f) << "the power once taken";
    EXPECT_NEAR(golf_node_frame(needles, 8), 15.0f, 1e-4f) << "before the impact press the gauge";
    // 31 is just past the putter's reach of 30. The earlier mark is hidden first, so it cannot be
    // mistaken for a new one.
    Ball()->m_holePos = {0, 0, -31.0f / 0.9144f, 0};
    play->HideHud();
    play->DrawSwingGauge(0.3f, 0.0f, 0.0f, 0, 0);
    EXPECT_FALSE(Shown(41)) << "the cup beyond the club's reach";
}

TEST_F(GolfHud, ThePuttGaugeAndItsCupIndicator) {
    play->SetUpdateHandler(&CGolfPlay::UpdateAddress);
    play->m_golfer1->m_club = mng_golf::kGolfPutter;
    Ball()->m_pos = {0, 0, 0, 0};
    Ball()->m_holePos = {0, 0, -12.0f / 0.9144f, 0};
    play->DrawPuttGauge(0.5f, 0.0f);
    EXPECT_NEAR(golf_node_frame(Obj(37), 1), 87.65f, 1e-4f);
    EXPECT_NEAR(golf_node_frame(Obj(37), 2), 87.65f, 1e-4f);
    ASSERT_TRUE(Shown(43));
    EXPECT_NEAR(golf_node_frame(Obj(43), 4), 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Obj(36)->m_x, -60.0f);
    // The same limit holds here: a cup at 31 is beyond the reach of 30 and gets no indicator.
    Ball()->m_holePos = {0, 0, -31.0f / 0.9144f, 0};
    play->HideHud();
    play->DrawPuttGauge(0.5f, 0.0f);
    EXPECT_FALSE(Shown(43));
    // The cup is now well within reach, so the changed update handler is what keeps the indicator
    // away.
    play->SetUpdateHandler(&CGolfPlay::UpdatePartnerTurn);
    Ball()->m_holePos = {0, 0, -1.0f, 0};
    play->HideHud();
    play->DrawPuttGauge(0.5f, 0.0f);
    EXPECT_FALSE(Shown(43)) << "not on a computer golfer's turn";
}

TEST_F(GolfHud, StrokeWindAndNearestPinDigits) {
    // One-digit strokes use a node of their own, 7. From 10 on that node is hidden and the number
    // is split over node 6 for the tens and node 5 for the ones.
    play->DrawStrokeNumber(9);
    EXPECT_TRUE(golf_node_hidden(Obj(9), 6));
    EXPECT_FALSE(golf_node_hidden(Obj(9), 7));
    EXPECT_FLOAT_EQ(golf_node_frame(Obj(9), 7), 9.0f);
    play->DrawStrokeNumber(10);
    EXPECT_TRUE(golf_node_hidden(Obj(9), 7));
    EXPECT_FLOAT_EQ(golf_node_frame(Obj(9), 6), 1.0f);
    EXPECT_FLOAT_EQ(golf_node_frame(Obj(9), 5), 0.0f);

    // The wind digits keep the remainder as the shot distance does: 4.2 stands in the ones and 2.0
    // in the tenths.
    play->m_wind = {4.2f, 0, 0, 0};
    play->DrawWindPanel();
    EXPECT_NEAR(golf_node_frame(Obj(2), 9), 4.2f, 1e-5f);
    EXPECT_NEAR(golf_node_frame(Obj(2), 8), 2.0f, 1e-5f);
    for (uint32_t n : {11u, 12u, 13u}) EXPECT_TRUE(golf_node_hidden(Obj(2), n));

    Ball()->m_pos = {0, 0, 0, 0};
    Ball()->m_holePos = {0, 0, -7.25f / 0.9144f, 0};
    play->DrawNearestPinPanel();
    CSEObj* o = Obj(39);
    // Ordered from hundreds to tenths. 7.25 leaves the first two at 0, puts 7.25 in the ones and
    // 2.5 in the tenths.
    const float d[4] = {golf_node_frame(o, 24), golf_node_frame(o, 23), golf_node_frame(o, 22), golf_node_frame(o, 21)};
    EXPECT_FLOAT_EQ(d[0], 0.0f);
    EXPECT_FLOAT_EQ(d[1], 0.0f);
    EXPECT_NEAR(d[2], 7.25f, 1e-4f);
    EXPECT_NEAR(d[3], 2.5f, 1e-3f);
    EXPECT_FLOAT_EQ(golf_node_frame(o, 16), 0.0f) << "7.25 away scores 50";
    EXPECT_FLOAT_EQ(golf_node_frame(o, 15), 5.0f);
    EXPECT_FLOAT_EQ(golf_node_frame(o, 14), 0.0f);
    // A holed ball scores 300 instead of a distance score, so the four distance digits are hidden
    // and node 12 is shown.
    Ball()->m_holeState = 1;
    play->DrawNearestPinPanel();
    EXPECT_FLOAT_EQ(golf_node_frame(o, 16), 3.0f);
    EXPECT_FLOAT_EQ(golf_node_frame(o, 15), 0.0f);
    EXPECT_FLOAT_EQ(golf_node_frame(o, 14), 0.0f);
    for (uint32_t n : {21u, 22u, 23u, 24u}) EXPECT_TRUE(golf_node_hidden(o, n));
    EXPECT_FALSE(golf_node_hidden(o, 12));
}

TEST_F(GolfHud, TheHoleIntroPanelPromptsFromTheSixtyFirstFrame) {
    // Frames 60 and 61 sit on either side of the limit, so moving it by one frame in either
    // direction fails the test.
    play->m_stateFrames = 60;
    play->DrawHolePanel();
    EXPECT_EQ(play->m_overlayTag, CGolfPlay::Handler(&CGolfPlay::DrawHolePanel));
    EXPECT_TRUE(Shown(44));
    EXPECT_FALSE(Shown(45));
    play->m_stateFrames = 61;
    play->DrawHolePanel();
    EXPECT_TRUE(Shown(45));
    EXPECT_EQ(std::string(font.m_lastText), "<Action:Button_Cross,Golf>");
    // The intro has the screen to itself: the objects below 44, which hold the other panels, have
    // to be hidden after the draw.
    for (int32_t i = 0; i < 44; ++i) EXPECT_TRUE(Obj(i)->IsHidden()) << i;
}

TEST_F(GolfHud, TheAimBlockedCursorEasesTowardTheBlockAndTheLabelFollowsIt) {
    play->SetUpdateHandler(&CGolfPlay::UpdateAddress);
    play->m_aimBlocked = 2;
    // The value closes three tenths of the gap to 2 on each draw: 0 + 0.3 × 2 = 0.6, then 0.6 +
    // 0.3 × 1.4 = 1.02, then 1.02 + 0.3 × 0.98 = 1.314. It depends on the number of draws, so an
    // extra DrawPlay here would shift the later figures.
    const float alphas[] = {0.6f, 1.02f, 1.314f};
    for (float a : alphas) {
        play->DrawPlay();
        EXPECT_NEAR(play->m_cursorAlpha, a, 1e-5f);
    }
    EXPECT_FALSE(Shown(42)) << "only blocks 1 and 5 show the label";
    play->m_aimBlocked = 1;
    play->DrawPlay();
    EXPECT_TRUE(Shown(42));
    EXPECT_FALSE(golf_node_hidden(Obj(20), 4));
}

// Either of two conditions draws the indicator: the camera's heading is close enough to the cup's,
// or its target lies within m_distance of the cup. m_dir runs against the view, so +z counts as
// facing a cup at -z. 45 degrees off still passes and 90 does not.
TEST_F(GolfHud, ThePinIndicatorFollowsTheCameraLookingAtTheCupOrATargetNearIt) {
    ASSERT_NE(play->m_camera, nullptr);
    play->SetUpdateHandler(&CGolfPlay::UpdateAddress);
    Ball()->m_pos = {0, 0, 0, 0};
    Ball()->m_holePos = {0, 0, -100, 0};
    const struct {
        mng_golf::GolfVec dir, target;
        bool drawn;
        float cupZ = -100.0f;
    } cases[] = {
        {{0, 0, 1, 0}, {0, 0, 50, 0}, true},     // facing the cup
        {{1, 0, 0, 0}, {0, 0, 50, 0}, false},    // 90 degrees off
        {{1, 0, 0, 0}, {0, 0, -95, 0}, true},    // the target within the camera distance of the cup
        {{0.7f, 0, 0.7f, 0}, {0, 0, 50, 0}, true},  // 45 degrees off
        // The cup on the other side: both headings are taken in 0 to 360 degrees before they are compared.
        {{0, 0, -1, 0}, {0, 0, -50, 0}, true, 100.0f},
        {{-0.7f, 0, -0.7f, 0}, {0, 0, -50, 0}, true, 100.0f},
    };
    // With a distance of 10, a target at z = -95 is 5 from the cup and counts as near, while one
    // at z = 50 is 150 away and leaves the decision to the heading.
    play->m_camera->m_distance = 10.0f;
    for (const auto& c : cases) {
        Ball()->m_holePos = {0, 0, c.cupZ, 0};
        play->m_camera->m_dir = c.dir;
        play->m_camera->m_target = c.target;
        play->DrawPlay();
        EXPECT_EQ(Shown(8), c.drawn) << c.dir.x << "," << c.dir.z << " target " << c.target.z;
    }
}

// The table's format is used when it holds exactly one %s and no other conversion; a doubled
// percent sign is plain text and does not count. An empty format, a %d, two names or no name at
// all fall back to the built-in sentence, so a wrong table text never reaches the formatter with
// arguments that do not match.
TEST_F(GolfHud, TheTurnBannerUsesTheTableFormatOnlyWhenItTakesOneName) {
    // The text table is shared by the whole program, so the entry is kept and put back after the
    // loop.
    const char* saved = GolfPracticeMenuTexts[6];  // the banner format of the practice-menu texts
    const struct {
        const char* format;
        std::string printed;
    } cases[] = {{"", "１Ｐの番です"}, {"%s turn", "１Ｐ turn"}, {"%d %s", "１Ｐの番です"}, {"%s %s", "１Ｐの番です"},
                 {"100%% %s", "100% １Ｐ"}, {"no name", "１Ｐの番です"}};
    play->SetUpdateHandler(&CGolfPlay::UpdateAddress);
    for (const auto& c : cases) {
        GolfPracticeMenuTexts[6] = c.format;
        // A landing hold above zero would suppress the banner, and the font would still hold the
        // previous case's text.
        play->m_landingHoldFrames = 0;
        play->DrawTurnBanner();
        EXPECT_EQ(std::string(font.m_lastText), c.printed) << c.format;
    }
    GolfPracticeMenuTexts[6] = saved;
    play->m_landingHoldFrames = 2;
    // The print count is compared because the last text would look the same whether or not the
    // banner was printed again.
    const int32_t prints = font.m_prints;
    play->DrawTurnBanner();
    EXPECT_EQ(play->m_landingHoldFrames, 1u);
    EXPECT_EQ(font.m_prints, prints) << "no banner while the landing hold counts down";
}

TEST_F(GolfHud, ThePracticeWindowOffersTheRestartOnceTheBallIsHoled) {
    play->DrawSelect();
    EXPECT_STREQ(play->m_selectWindow->m_items[0].text, "次のショット");
    EXPECT_STREQ(play->m_selectWindow->m_items[1].text, "打ち直す");
    EXPECT_STREQ(play->m_selectWindow->m_items[2].text, "練習をやめる");
    EXPECT_FLOAT_EQ(play->m_selectWindow->m_items[0].y, -40.0f);
    // The same window is drawn again with the ball holed. Its first entry has to change, which
    // shows that the draw refills the texts and does not keep those from its first use.
    Ball()->m_holeState = 1;
    play->DrawSelect();
    EXPECT_STREQ(play->m_selectWindow->m_items[0].text, "はじめから練習");
    EXPECT_EQ(play->m_selectWindow->m_selectedColour, 0xFFFFFFFFu);
}

// On a par 4 the strokes run from a hole in one to five over. Nothing is hidden between the cases,
// so DrawHoleOut itself has to clear the previous result; all of 25 to 33 are checked to catch one
// left behind. Nine strokes use the general object 33, which prints the difference, 9 - 4 = 5.
TEST_F(GolfHud, TheHoleOutShowsTheResultOrTheGiveUp) {
    const struct {
        int32_t stroke;
        int32_t object;
    } cases[] = {{1, 25}, {2, 27}, {3, 26}, {4, 29}, {5, 30}, {7, 32}, {9, 33}};
    play->SetUpdateHandler(&CGolfPlay::UpdateHoleOver);
    manager.m_hole = 1;  // par 4
    for (const auto& c : cases) {
        play->m_golfer1->m_stroke = c.stroke;
        play->DrawHoleOut();
        EXPECT_TRUE(Shown(22));
        for (int32_t n = 25; n <= 33; ++n) EXPECT_EQ(Shown(n), n == c.object) << c.stroke << " object " << n;
    }
    EXPECT_FLOAT_EQ(golf_node_frame(Obj(33), 3), 5.0f) << "five over par";
    EXPECT_TRUE(golf_node_hidden(Obj(33), 4));
    // Giving up replaces the result: object 33 from the last case must be gone, although the
    // stroke count is unchanged.
    play->SetUpdateHandler(&CGolfPlay::UpdateGiveUp);
    play->DrawHoleOut();
    EXPECT_TRUE(Shown(24));
    EXPECT_FALSE(Shown(33));
}

// The map object is 9 plus the hole number, so hole 3 shows object 12. The dots are placed between
// two map nodes: the ball on the tee lands on node 256's position and the target reaches the
// height of node 512.
TEST_F(GolfHud, TheCourseMapPlacesTheDotsAtOneScaleAlongTheHole) {
    manager.m_hole = 3;
    play->m_targetPos = {21.6951f, 0, -183.283f, 0};  // the cup of hole 3
    Ball()->m_pos = {15.1674f, 3.1063f, 184.941f, 0};  // its tee
    play->DrawCourseMap();
    EXPECT_TRUE(Shown(12));
    EXPECT_TRUE(Shown(19));
    // The test layout's map nodes: 512 at (200, 100), 256 at (100, 50).
    const CSENodeRecord* target = zelk_test::golf_node(Obj(19), 256);
    const CSENodeRecord* ball = zelk_test::golf_node(Obj(19), 0);
    EXPECT_NEAR(ball->offsetX, 100.0f, 1e-3f);
    EXPECT_NEAR(ball->offsetY, 50.0f, 1e-3f);
    EXPECT_NEAR(target->offsetY, 100.0f, 1e-2f) << "the cup end";
    // Hole 0 has no map, but object 19 with the dots is still shown.
    manager.m_hole = 0;
    play->HideHud();
    play->DrawCourseMap();
    for (int32_t n = 10; n <= 18; ++n) EXPECT_FALSE(Shown(n)) << "no map outside holes 1-9";
    EXPECT_TRUE(Shown(19));
}

}  // namespace

#include "src/scene/culling.h"

namespace {

// The three cups lie straight ahead, behind the eye, and far to the side at a shallow depth (500
// across at a depth of 10). Only the first is inside the volume.
TEST_F(GolfHud, ThePinIndicatorIsNotDrawnWhileTheCupIsOutsideTheViewVolume) {
    CCullingFOV fov;
    fov.SetPerspective(0x2000, 0.1f, 1000.0f, 16.0f / 9.0f);
    // The culling volume is a global and fov is local to this test, so the old pointer must be
    // back in place before the test returns.
    CCullingFOV* saved = g_pCullingFOV;
    g_pCullingFOV = &fov;  // without a render context the view is the identity: the eye looks along -z
    const struct {
        mng_golf::GolfVec cup;
        bool drawn;
    } cases[] = {{{0, 0, -100, 0}, true}, {{0, 0, 100, 0}, false}, {{500, 0, -10, 0}, false}};
    for (const auto& c : cases) {
        play->HideHud();
        play->DrawPinIndicator(123.4f, c.cup);
        EXPECT_EQ(Shown(8), c.drawn) << c.cup.x << "," << c.cup.z;
    }
    // The distance passed is 123.4 in all three cases, so the hundreds stand at 1 and the tens at
    // 2.
    EXPECT_FLOAT_EQ(golf_node_frame(Obj(8), 8), 1.0f);
    EXPECT_FLOAT_EQ(golf_node_frame(Obj(8), 7), 2.0f);
    EXPECT_EQ(Obj(8)->m_priority, 0xF000);
    g_pCullingFOV = saved;
}

}  // namespace

namespace {

// One draw handler serves several states, so both handlers are set: DrawFlight shows label 34 out
// of bounds and 35 for a water drop. In mode 1 the shot result gives up its usual panels for
// object 39. HideHud is not called between cases, so Draw itself must clear the last one, such as
// 34 before the water drop.
TEST_F(GolfHud, TheFlightAndResultStatesShowTheirPanelsAndLabels) {
    const struct {
        CGolfPlay::Handler draw, state;
        int32_t mode;
        std::vector<int32_t> shown;
        std::vector<int32_t> hidden;
    } cases[] = {
        {&CGolfPlay::DrawFlight, &CGolfPlay::UpdateBallFlight, 0, {2, 3, 5, 7, 9, 11, 19}, {1, 22, 34, 35, 39}},
        {&CGolfPlay::DrawFlight, &CGolfPlay::UpdateOutOfBounds, 0, {22, 34}, {35}},
        {&CGolfPlay::DrawFlight, &CGolfPlay::UpdateWaterDrop, 0, {22, 35}, {34}},
        {&CGolfPlay::DrawShotResult, &CGolfPlay::UpdateShotResult, 0, {3, 5, 6, 7, 9, 19}, {2, 39}},
        {&CGolfPlay::DrawShotResult, &CGolfPlay::UpdateShotResult, 1, {39}, {3, 5, 6, 7, 9}},
    };
    // Hole 2 makes the map object 11, which the first case expects.
    manager.m_hole = 2;
    for (const auto& c : cases) {
        play->m_mode = c.mode;
        play->SetUpdateHandler(c.state);
        play->SetDrawHandler(c.draw);
        play->Draw();
        for (int32_t n : c.shown) EXPECT_TRUE(Shown(n)) << "object " << n << " mode " << c.mode;
        for (int32_t n : c.hidden) EXPECT_FALSE(Shown(n)) << "object " << n << " mode " << c.mode;
    }
}

}  // namespace

namespace {

TEST_F(GolfHud, TheMaxPowerAnimationAndTheClubChangeFlashRunOnceEachAsked) {
    play->SetUpdateHandler(&CGolfPlay::UpdateSwing);
    play->m_golfer1->m_club = 3;
    play->m_maxPowerFlag = 1;
    play->DrawPlay();
    EXPECT_EQ(play->m_maxPowerFlag, 0u) << "the gauge takes the flag";
    EXPECT_EQ(Obj(20)->m_animIndex, 3);
    EXPECT_TRUE(Obj(20)->IsPlaying());

    // 1 asks for the flash. The first draw takes it through 2, the rewind, to 3, the first shown
    // frame; later draws add one each while it plays.
    play->m_clubChanged = 1;
    play->DrawPlay();
    EXPECT_EQ(play->m_clubChanged, 3u) << "rewound, then shown and counted on the same frame";
    EXPECT_TRUE(Shown(4));
    EXPECT_EQ(Obj(4)->m_time, 0.0f);
    play->DrawPlay();
    EXPECT_EQ(play->m_clubChanged, 4u);
}

}  // namespace

namespace {

// A club press at the ball starts the club-change flash; the frames at the ball that follow let it play
// out, and once it has it is put away until the next change.
TEST_F(GolfHud, AClubChangeAtTheBallFlashesUntilTheFlashHasPlayedOut) {
    // The listener and its slot are local, so m_activeListener is cleared at the end of the test
    // before they go out of scope.
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    listener.m_slot = &slot;
    play->m_activeListener = &listener;
    play->m_golfer1->m_club = 5;
    play->SetUpdateHandler(&CGolfPlay::UpdateAddress);
    play->SetDrawHandler(&CGolfPlay::DrawPlay);
    // The press is set as the first frame of button 6, both pressed and held, so the update moves
    // the club from 5 to 6.
    slot.m_state.pressed = slot.m_state.held = 1u << 6;  // next club
    slot.m_state.frames[6] = 1;
    play->Update();
    ASSERT_EQ(play->m_golfer1->m_club, 6);
    play->Draw();
    EXPECT_TRUE(Shown(4));
    // The button is released so that the following updates do not change the club again and
    // restart the flash.
    slot.m_state = {};
    for (int frame = 1; frame <= 3; ++frame) {
        play->Update();
        play->Draw();
        EXPECT_TRUE(Shown(4)) << "frame " << frame << " after the press";
        // The draw on the press frame left the count at 3, so the next three frames read 4, 5 and
        // 6.
        EXPECT_EQ(play->m_clubChanged, uint32_t(3 + frame)) << frame;
    }
    // The flash's own animation runs to its end.
    Obj(4)->m_flags &= ~kCsePlaying;
    // With the playing flag cleared, the next update and draw take the animation as finished and
    // set the count back to 0.
    play->Update();
    play->Draw();
    EXPECT_EQ(play->m_clubChanged, 0u) << "put away once played out";
    EXPECT_FALSE(Shown(4));
    // A further frame shows that a count of 0 stays at rest and does not count up into a new
    // flash.
    play->Update();
    play->Draw();
    EXPECT_FALSE(Shown(4)) << "it does not start again without a change";
    play->m_activeListener = nullptr;
}

}  // namespace
