/*
 * Tests the quiz's 2D panels: the common screen with points, gauge, banners and press times, the
 * timer panel with its row of items, and the question result screen. Each test loads a panel from
 * the test layouts, calls its methods and reads the layout objects back. StampOf gives the last
 * frame stamped, AnimOf the animation playing and QueuedOf the one waiting behind it; a stamp
 * leaves the other two alone, so digits can change during an entry animation. Cues collect in a
 * recorder through the whole test. Time passes only where a test steps a frame, mostly by calling
 * Update.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/15Quelbo/quelbo_screen_fixture.h"
#include "tests/support/drawn_quads.h"

namespace {

using namespace mng_quelbo;
using quelbo_test::AnimOf;
using quelbo_test::QueuedOf;
using quelbo_test::ShownNow;
using quelbo_test::StampOf;

// Each stamp evaluates its object: node 0 of the test layouts then reads 1000 a + frame of the last stamp.
class QuelboPanels : public quelbo_test::QuelboScreens {};

// ---- the common screen

TEST_F(QuelboPanels, PointsShowTheirDigitsUnderTheSign) {
    CQuizCommon2D common;
    ASSERT_TRUE(Load(common));
    CSEObj* o = common.GetObj(17);
    common.ShowPoints(10);
    EXPECT_EQ(common.PointsShown, 1);
    EXPECT_TRUE(ShownNow(o));
    // Digits are stamped from the ones up, animation 33 for the ones and 34 for the tens, so 10
    // ends on 34000 + 1. The object still plays its entry 0 with 2 queued, untouched by the
    // stamps.
    EXPECT_EQ(StampOf(o), 34001.0f) << "the tens digit last: 1";
    EXPECT_EQ(AnimOf(o), 0);
    EXPECT_EQ(QueuedOf(o), 2);
    common.HidePoints();
    EXPECT_TRUE(o->IsHidden());
    common.ShowPoints(-10);
    EXPECT_EQ(StampOf(o), 34001.0f);
    common.ShowPoints(7);
    EXPECT_EQ(StampOf(o), 33007.0f) << "one digit";
    common.ClosePoints();
    EXPECT_EQ(AnimOf(o), 1);
    EXPECT_EQ(common.PointsShown, 0);
}

// The sign comes before the digits: animation 29 for points taken away, 31 otherwise. The test layout's points
// object has no digit animations, so the sign stays playing and each digit's stamp lands on it.
TEST_F(QuelboPanels, PointsPlayTheSignOfTheirValueBeforeTheDigits) {
    auto projects = quelbo_test::QuizLayouts();
    for (auto& [name, spec] : projects) {
        if (name != CQuizCommon2D::kProject) continue;
        auto& anims = spec.objects[17].anims;
        std::erase_if(anims, [](const zelk_test::CsbAnimSpec& a) { return a.id >= 33 && a.id <= 35; });
    }
    // Reset first, so the old projects are destroyed before the new ones are built; assigning
    // directly would construct the second set while the first still exists.
    layouts.reset();
    layouts = std::make_unique<zelk_test::CseProjects>(projects);
    CQuizCommon2D common;
    ASSERT_TRUE(Load(common));
    CSEObj* o = common.GetObj(17);
    struct Case {
        int32_t points;
        float stamp;  // the sign's animation with the last digit as its frame
    };
    // For -10 the ones digit 0 lands on sign 29 first and the tens digit 1 after it, giving 29001.
    // Zero counts as not negative and takes sign 31.
    for (const Case& c : {Case{-10, 29001.0f}, Case{10, 31001.0f}, Case{-3, 29003.0f}, Case{0, 31000.0f}}) {
        common.ShowPoints(c.points);
        EXPECT_EQ(StampOf(o), c.stamp) << c.points;
    }
}

TEST_F(QuelboPanels, TheGaugeTimeShowsSecondsAndHundredthsUpTo99) {
    struct Case {
        float frames;
        int32_t digits[4];
    };
    // Frames run at 60 a second and a started hundredth counts in full: 59 frames are 98.33
    // hundredths and show as 99. The cap holds the seconds alone, so 7000 frames, 116.67 s, give
    // 99 and 67.
    const Case cases[] = {
        {3600.0f, {6, 0, 0, 0}},  // 60.00
        {90.0f, {0, 1, 5, 0}},    // 01.50
        {59.0f, {0, 0, 9, 9}},    // 00.99
        {7000.0f, {9, 9, 6, 7}},  // the seconds stop at 99
        {0.0f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        int32_t d[4];
        GaugeTimeDigits(c.frames, d);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(d[i], c.digits[i]) << c.frames << " digit " << i;
    }
    CQuizCommon2D common;
    ASSERT_TRUE(Load(common));
    const float before = StampOf(common.GetObj(5));
    common.SetGaugeTime(59.0f);
    EXPECT_EQ(StampOf(common.GetObj(5)), before) << "closed: nothing stamped";
    common.OpenGauge();
    common.SetGaugeTime(59.0f);
    EXPECT_EQ(StampOf(common.GetObj(5)), 6009.0f) << "the hundredths' ones digit is stamped last";
}

TEST_F(QuelboPanels, TheGaugeTurnsUrgentBelowAQuarter) {
    CQuizCommon2D common;
    ASSERT_TRUE(Load(common));
    common.OpenGauge();
    CSEObj* bar = common.GetObj(4);
    // The first argument fills object 4 and the second object 3, each as a percentage frame of
    // animation 3, so 1.0 reads 3100. Since 0.2 is below a quarter the colour is stamped too, but
    // the fill comes later and is what node 0 keeps.
    common.SetGauge(0.2f, 1.0f);
    // Object 4 takes frame 1 of animation 4, then the fill at 20 % of animation 3.
    EXPECT_EQ(StampOf(bar), 3020.0f);
    EXPECT_EQ(StampOf(common.GetObj(3)), 3100.0f);
    common.ShutGauge();
    EXPECT_EQ(AnimOf(bar), 1);
    EXPECT_EQ(common.GaugeOpen, 0);
    // GaugeOpen drops at once, while the closing animation 1 is still playing, so this value is
    // refused and the old 20 % can still be read.
    common.SetGauge(0.9f, 1.0f);
    EXPECT_EQ(StampOf(bar), 3020.0f) << "a shut gauge takes nothing";
}

TEST_F(QuelboPanels, TheQuestionNumberAndTheLastQuestion) {
    CQuizCommon2D common;
    ASSERT_TRUE(Load(common));
    common.ShowQuestionNumber(4);
    EXPECT_EQ(StampOf(common.GetObj(9)), 22004.0f);
    // -1 stands for the last question, which has animation 23 to itself instead of a frame of 22.
    common.ShowQuestionNumber(-1);
    EXPECT_EQ(StampOf(common.GetObj(9)), 23000.0f);
    EXPECT_TRUE(ShownNow(common.GetObj(9)));
    EXPECT_EQ(sound.Count(QuelboCue(858, 0)), 2u);
}

TEST_F(QuelboPanels, TheWinnerBannersAndTheirCues) {
    CQuizCommon2D common;
    ASSERT_TRUE(Load(common));
    // The arguments choose the object as well as the cue: (2, 1) uses object 13 and sounds, (1, 0)
    // uses object 27 in silence. CloseWinnerBanner takes no argument, so Banner has to record
    // which one is open.
    common.ShowWinnerBanner(2, 1);
    EXPECT_EQ(common.Banner, common.GetObj(13));
    EXPECT_EQ(StampOf(common.GetObj(13)), 26000.0f);
    EXPECT_EQ(sound.cues, std::vector<uint32_t>{QuelboCue(862, 3)});
    common.CloseWinnerBanner();
    EXPECT_EQ(AnimOf(common.GetObj(13)), 1);
    common.ShowWinnerBanner(1, 0);
    EXPECT_EQ(common.Banner, common.GetObj(27));
    EXPECT_EQ(sound.cues.size(), 1u) << "the two-player banners are silent";
}

TEST_F(QuelboPanels, TwoPressesInTheSameHundredthShowTheSecondAsSlowerAndDimmed) {
    CQuizCommon2D common;
    ASSERT_TRUE(Load(common));
    CQuizCommon2D::CPressTiming& t = *common.Timing;
    t.Begin();
    // Times are in frames: 30.0 are exactly 50 hundredths, while 30.2 are 50.33 and show as 51, so
    // the panels differ although the presses lie a fifth of a frame apart. The third argument is
    // the closing delay in frames, -1 for none.
    t.SetPressTime(1, 30.0f, 180);
    t.SetPressTime(0, 30.2f, -1);
    EXPECT_EQ(t.Panels[1].Time, 50);
    EXPECT_EQ(t.Panels[0].Time, 51);
    EXPECT_EQ(t.Panels[0].Slots[1]->m_alpha, 0.25f);
    EXPECT_EQ(t.Panels[1].Slots[1]->m_alpha, 1.0f);
    // Contestant 1 pressed first, so its panel closes after the delay; the later one never does.
    EXPECT_EQ(t.Panels[1].CloseCountdown, 180);
    EXPECT_EQ(t.Panels[0].CloseCountdown, -1);
    // Finish leads to the compare step, which Update runs, so the results are read after one more
    // frame.
    t.Finish();
    common.Update(0);
    EXPECT_EQ(AnimOf(t.Panels[1].Slots[0]), 27) << "the faster panel is the winner";
    EXPECT_EQ(sound.Count(QuelboCue(605, 4)), 1u) << "the computer was faster in the one-player quiz";
    EXPECT_EQ(t.Diff.IsOpen, 1);
    // The difference shows 51 - 50: one hundredth, its sign positive.
    EXPECT_EQ(StampOf(t.Diff.Slots[5]), 11000.0f);
    EXPECT_EQ(StampOf(t.Diff.Slots[7]), 36000.0f);
    // The Update above opened the difference; these 78 still find it open and the one after them
    // closes it.
    for (int i = 0; i < 78; ++i) common.Update(0);
    EXPECT_EQ(t.Diff.IsOpen, 1);
    common.Update(0);
    EXPECT_EQ(t.Diff.IsOpen, 0) << "the difference closes 1.3 s (78 frames) later";
}

TEST_F(QuelboPanels, FinishingWithNoPressLeavesTheCompareWaiting) {
    CQuizCommon2D common;
    ASSERT_TRUE(Load(common));
    CQuizCommon2D::CPressTiming& t = *common.Timing;
    t.Begin();
    t.Finish();
    // With no time to compare, the step stays current over these frames. A time set after Finish
    // still counts and lets the chain go on.
    for (int i = 0; i < 5; ++i) common.Update(0);
    EXPECT_EQ(t.Steps.current, &CQuizCommon2D::CPressTiming::StepCompare);
    t.SetPressTime(0, 60.0f, -1);
    common.Update(0);
    common.Update(0);
    EXPECT_TRUE(t.Steps.IsIdle()) << "a lone press ends the chain";
    EXPECT_EQ(AnimOf(t.Panels[0].Slots[0]), 27);
}

TEST_F(QuelboPanels, WhileRunningThePressedPanelsShuffleAndSlideIn) {
    CQuizCommon2D common;
    ASSERT_TRUE(Load(common));
    CQuizCommon2D::CPressTiming& t = *common.Timing;
    t.Begin();
    t.SetPressTime(0, 12.0f, -1);
    // Seeded after the press and right before the first Update, so that frame's draw is known:
    // state 1 gives 85 + 127 = 212, whose last digit 2 picks animation 12, read as 12000.
    g_Random15State = 1;
    common.Update(0);
    const uint32_t x = (1u * 85u + 127u) & 0x7FFFu;
    EXPECT_EQ(StampOf(t.Panels[0].Slots[5]), float(10000 + 1000 * ((x % 10000) % 10)));
    // Eleven updates in all, one more than the ten frames in a sixth of a second. By then x must
    // equal the resting place exactly.
    for (int i = 0; i < 10; ++i) common.Update(0);
    EXPECT_EQ(t.Panels[0].Moving, 0) << "in within a sixth of a second";
    EXPECT_EQ(t.Panels[0].Slots[0]->m_x, DesignToScreenX(262.0f));
}

// ---- the timer panel

class QuelboTimer : public quelbo_test::QuelboScreens {
protected:
    void SetUp() override {
        QuelboScreens::SetUp();
        made = std::make_unique<CMainTimer2D>();  // once the layouts are there to load
    }
    void TearDown() override {
        // The panel has to go before the base class takes the layouts down. Left to the member's
        // destructor it would outlive them, since the test framework calls TearDown before it
        // destroys the fixture.
        made.reset();
        QuelboScreens::TearDown();
    }
    std::unique_ptr<CMainTimer2D> made;
};

TEST_F(QuelboTimer, TheCountdownStampsItsDigitsUpToThree) {
    CMainTimer2D& timer = *made;
    ASSERT_TRUE(Load(timer));
    timer.Open();
    CSEObj* digits = timer.Layout->GetObj(1);
    struct Case {
        int32_t t;
        float last;  // the last stamp: the highest digit written
    };
    // Ones, tens and hundreds use animations 8, 9 and 10. 1000 keeps its three lowest digits and
    // ends on a 0 in the hundreds, 10000; held at 999 it would read 10009.
    const Case cases[] = {{7, 8007.0f}, {120, 10001.0f}, {1000, 10000.0f}, {0, 8000.0f}, {45, 9004.0f}};
    for (const Case& c : cases) {
        timer.SetTime(c.t);
        EXPECT_EQ(StampOf(digits), c.last) << c.t;
    }
}

TEST_F(QuelboTimer, TheCountdownColourFollowsTheTimeLeft) {
    CMainTimer2D& timer = *made;
    ASSERT_TRUE(Load(timer));
    timer.Open();
    CSEObj* frame = timer.Layout->GetObj(0);
    CSEObj* digits = timer.Layout->GetObj(1);
    frame->SetAnim(2, 0);
    digits->SetAnim(2, 0);
    struct Case {
        int32_t t;
        int anim;
    };
    // The first change lies between 50 and 49, the second between 30 and 24. Going from 24 back to
    // 31 shows that the colour also returns when the time rises.
    for (const Case& c : {Case{50, 2}, Case{49, 3}, Case{24, 4}, Case{31, 3}}) {
        timer.SetTime(c.t);
        EXPECT_EQ(AnimOf(frame), c.anim) << c.t;
        EXPECT_EQ(AnimOf(digits), c.anim) << c.t;
    }
    // A restart would set the animation's time back, so the 9 survives only if SetTime finds
    // animation 3 already playing and leaves it.
    digits->m_time = 9.0f;
    timer.SetTime(30);
    EXPECT_EQ(digits->m_time, 9.0f) << "the same colour starts nothing new";
}

TEST_F(QuelboTimer, AHiddenCountdownIgnoresTheTimeAndShowsTheSecondRoundFrames) {
    CMainTimer2D& timer = *made;
    ASSERT_TRUE(Load(timer));
    // Both settings are made before Open. With the countdown hidden, round 2 reads frame 5 of
    // animation 12; with it shown, round 3 in the next test reads frame 2.
    timer.SetCountdownHidden(true);
    timer.SetRound(2);
    timer.Open();
    EXPECT_EQ(StampOf(timer.Layout->GetObj(2)), 12005.0f);
    EXPECT_EQ(QueuedOf(timer.Layout->GetObj(0)), 6);
    EXPECT_TRUE(timer.Layout->GetObj(1)->IsHidden());
    const float before = StampOf(timer.Layout->GetObj(1));
    timer.SetTime(30);
    EXPECT_EQ(StampOf(timer.Layout->GetObj(1)), before) << "no digits stamped";
}

TEST_F(QuelboTimer, RoundsOutsideOneToThreeShowNothing) {
    CMainTimer2D& timer = *made;
    ASSERT_TRUE(Load(timer));
    timer.Open();
    CSEObj* round = timer.Layout->GetObj(2);
    for (int32_t r : {0, 4}) {
        timer.SetRound(r);
        EXPECT_TRUE(round->IsHidden()) << r;
    }
    // A valid round after an invalid one must show the object again, not just stamp it.
    timer.SetRound(3);
    EXPECT_EQ(StampOf(round), 12002.0f);
    EXPECT_TRUE(ShownNow(round));
}

// One frame of the 2-D step and draw, with `update` run in the frame's update first: the quads it drew.
size_t QuadsOfFrame(const std::function<void()>& update) {
    // The list must be in place before the update runs, so that quads added by an evaluation
    // inside it are counted with those of the draw. The size is read while the list still exists.
    zelk_test::ScopedBatchList batch;
    update();
    CseUpdatePlayStates();
    CSEQueueLayouts(0);
    return zelk_test::batched_quads().size();
}

TEST_F(QuelboTimer, StampingTheMarksOfHiddenItemsDrawsNothing) {
    CMainTimer2D& timer = *made;
    ASSERT_TRUE(Load(timer));
    QuadsOfFrame([] {});  // whatever the loading frames left on the frame's list
    const size_t idle = QuadsOfFrame([] {});
    // The game makes the ten items and stamps their marks while the panel is still closed.
    EXPECT_EQ(QuadsOfFrame([&] { timer.CreateItems(10); }), idle);
    EXPECT_EQ(QuadsOfFrame([&] {
                  for (int32_t i = 0; i < 10; ++i) timer.SetItemIcon(i, 2, i);
              }),
              idle);
    EXPECT_TRUE(timer.Items[3]->Object->IsHidden());
    // Icon 2 with number 3 reads as frame 23 of animation 16, so the stamp took effect although
    // nothing was drawn.
    EXPECT_EQ(StampOf(timer.Items[3]->Object), 16023.0f);
    // A shown item is drawn in its frame as before, two picture nodes.
    ReleaseAndShow(timer.Items[0]->Object);
    // Stamp and normal draw share this frame; a stamp that drew as well would raise the count
    // above two.
    EXPECT_EQ(QuadsOfFrame([&] { timer.SetItemIcon(0, 2, 5); }), idle + 2);
}

TEST_F(QuelboTimer, ItemsSlideOnePlaceInHalfASecondAndTheLastClosesTheNextIcon) {
    CMainTimer2D& timer = *made;
    ASSERT_TRUE(Load(timer));
    timer.CreateItems(10);
    timer.Open();
    for (int i = 0; i < 120; ++i) timer.Update();  // the items show
    ASSERT_EQ(timer.ItemCount, 10);
    EXPECT_EQ(timer.NextIcon->IsOpen, 1);
    for (int32_t q = 0; q < 10; ++q) {
        timer.AdvanceItems();
        if (q + 1 < 10) {
            CMainTimer2D::SItem& next = *timer.Items[q + 1];
            const float from = next.X;
            int moving = 0;
            // 45 updates leave room beyond the 30 that half a second takes. Counting the frames in
            // which X changes allows one more or less for rounding, but the end position must be
            // exactly 54 to the left of the start.
            for (int i = 0; i < 45; ++i) {
                const float x = next.X;
                timer.Update();
                if (next.X != x) ++moving;
            }
            EXPECT_NEAR(moving, 30, 1) << q;
            EXPECT_EQ(next.X, from - 54.0f) << q;
        }
        // The current item is finished after the next one has arrived. The tenth has no successor,
        // so its turn skips the slide, and once it is done the next icon has closed.
        timer.FinishItem();
        for (int i = 0; i < 10; ++i) timer.Update();
        EXPECT_EQ(timer.CurrentItem, q + 1);
        EXPECT_TRUE(timer.Items[q]->Object->IsHidden());
    }
    EXPECT_EQ(timer.NextIcon->IsOpen, 0);
    EXPECT_EQ(AnimOf(timer.NextIcon->Icon), 1);
}

TEST_F(QuelboTimer, CreatingNoItemsLeavesNone) {
    CMainTimer2D& timer = *made;
    ASSERT_TRUE(Load(timer));
    timer.CreateItems(3);
    // Asking for zero drops the three items made before and leaves a null array.
    timer.CreateItems(0);
    EXPECT_EQ(timer.ItemCount, 0);
    EXPECT_EQ(timer.Items, nullptr);
    timer.Open();
    // These calls have no item to work on. They need only return without reaching into the null
    // array, so no expectations follow them.
    timer.AdvanceItems();
    timer.FinishItem();
    timer.Update();
    timer.SetItemIcon(0, 1, 1);
}

TEST_F(QuelboTimer, ClosingTakesEveryPartOut) {
    CMainTimer2D& timer = *made;
    ASSERT_TRUE(Load(timer));
    timer.CreateItems(2);
    timer.Open();
    timer.Close();
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(AnimOf(timer.Layout->GetObj(i)), 1);
    EXPECT_EQ(AnimOf(timer.Items[1]->Object), 1);
    EXPECT_EQ(timer.NextIcon->IsOpen, 0);
    // Animation 5 is a marker set by hand: a second Close that acted again would put 1 back.
    timer.Layout->GetObj(0)->SetAnim(5, 0);
    timer.Close();
    EXPECT_EQ(AnimOf(timer.Layout->GetObj(0)), 5) << "closed once";
}

// ---- the question result screen

class QuelboQuizResult : public quelbo_test::QuelboScreens {
protected:
    void SetUp() override {
        QuelboScreens::SetUp();
        made = std::make_unique<CQuizResult2D>();
    }
    void TearDown() override {
        made.reset();
        QuelboScreens::TearDown();
    }
    std::unique_ptr<CQuizResult2D> made;
};

TEST_F(QuelboQuizResult, ScoresDrawTheirDigitsUnderTheSign) {
    CQuizResult2D& result = *made;
    ASSERT_TRUE(Load(result));
    CSEObj* counter = result.Obj(14);
    // The expected value names only the highest place stamped, 8 for ones and 10 for hundreds: -5
    // ends on 8000, not 8005, and 123 on 10000, not 10001. The digits go to nodes of their own,
    // read in ScoresSetTheirDigitsOnTheCountersDigitNodes.
    struct Case {
        int32_t value;
        float last;
    };
    // 0: one digit; -5: the digit 5; 123: hundreds last; 1234: only the three lowest digits.
    for (const Case& c : {Case{0, 8000.0f}, Case{-5, 8000.0f}, Case{123, 10000.0f}, Case{1234, 10000.0f}}) {
        result.SetScore(0, c.value);
        EXPECT_EQ(StampOf(counter), c.last) << c.value;
    }
}

TEST_F(QuelboQuizResult, NeededPointsStampOneDigitPerPlace) {
    CQuizResult2D& result = *made;
    ASSERT_TRUE(Load(result));
    result.SetNeeded(1, 0);
    EXPECT_EQ(StampOf(result.Obj(19)), 8000.0f);
    // Node 0 of this object does carry the digit: 40 stamps 0 in the ones, then 4 in the tens,
    // which reads 9004.
    result.SetNeeded(1, 40);
    EXPECT_EQ(StampOf(result.Obj(19)), 9004.0f);
    EXPECT_TRUE(result.Obj(19)->IsHidden()) << "stamps leave a hidden object hidden";
}

TEST_F(QuelboQuizResult, AReachIndicatorSwitchedOnTwiceStartsOnce) {
    CQuizResult2D& result = *made;
    ASSERT_TRUE(Load(result));
    result.ShowReachIndicator(1, 1);
    CSEObj* o = result.Obj(23);
    EXPECT_EQ(AnimOf(o), 1);
    EXPECT_EQ(QueuedOf(o), 3);
    // A changed time marks the running animation; if the second call started it again, the 4 would
    // be lost.
    o->m_time = 4.0f;
    result.ShowReachIndicator(1, 1);
    EXPECT_EQ(o->m_time, 4.0f);
    result.ShowReachIndicator(1, 0);
    EXPECT_EQ(AnimOf(o), 2);
    EXPECT_EQ(result.ReachShown[1], 0);
}

TEST_F(QuelboQuizResult, HideAllBeforeTheLayoutHasLoadedDoesNothing) {
    CQuizResult2D& result = *made;
    // No layout objects exist yet, so this call must return without using them.
    result.HideAll();
    ASSERT_TRUE(Load(result));
    EXPECT_EQ(result.Obj(0)->m_priority, 0x9000);
    EXPECT_EQ(result.Obj(9)->m_priority, 0xA000);
    EXPECT_EQ(result.NoAnswerCopy->m_priority, 0x8000);
    result.ShowCorrect();
    EXPECT_TRUE(ShownNow(result.Obj(0)));
    EXPECT_EQ(sound.cues, (std::vector<uint32_t>{QuelboCue(858, 3), QuelboCue(858, 5)}));
    result.HideAll();
    EXPECT_TRUE(result.Obj(0)->IsHidden());
}

TEST_F(QuelboQuizResult, ScoringBringsTheNeededPointsInAndOut) {
    CQuizResult2D& result = *made;
    ASSERT_TRUE(Load(result));
    result.EnterScoreCounters();
    EXPECT_EQ(AnimOf(result.Obj(14)), 1);
    EXPECT_EQ(QueuedOf(result.Obj(15)), 4);
    // Switched on beforehand so that BeginScoring has an indicator to take away, as the
    // announcement below gives EndScoring one to end.
    result.ShowReachIndicator(0, 1);
    result.BeginScoring();
    EXPECT_EQ(result.NeededShown, 1);
    EXPECT_EQ(result.ReachShown[0], 0) << "the indicator leaves while the counters score";
    EXPECT_EQ(AnimOf(result.Obj(14)), 6);
    result.ShowReachAnnounce(1, 1);
    result.EndScoring();
    EXPECT_EQ(result.NeededShown, 0);
    EXPECT_EQ(result.ReachAnnounced[1], 0);
    EXPECT_EQ(AnimOf(result.Obj(18)), 2);
    // The list covers the whole run from EnterScoreCounters on: two cues, in this order.
    EXPECT_EQ(sound.cues, (std::vector<uint32_t>{QuelboCue(858, 39), QuelboCue(858, 50)}));
}

TEST_F(QuelboQuizResult, TheTargetAndTheEndMarks) {
    CQuizResult2D& result = *made;
    ASSERT_TRUE(Load(result));
    result.SetTarget(40);
    EXPECT_EQ(StampOf(result.Obj(16)), 18001.0f) << "the target's frame comes last";
    result.ShowWinMark(100.0f, 50.0f);
    CSEObj* mark = result.Obj(9);
    // Frame 0 of animation 3 is stamped once, while animation 1 plays and 3 waits behind it. The
    // position is passed in design units and converted to the screen.
    EXPECT_EQ(StampOf(mark), 3000.0f);
    EXPECT_EQ(AnimOf(mark), 1);
    EXPECT_EQ(QueuedOf(mark), 3);
    EXPECT_EQ(mark->m_x, DesignToScreenX(100.0f));
    EXPECT_EQ(mark->m_scaleX, kDesignScale);
}

// A score's digits land on the counter's digit nodes (ones 8 and 14, tens 9 and 15, hundreds 10 and 16), the
// absolute value's: up to its highest non-zero digit, three at most; the places above are left as they were.
TEST_F(QuelboQuizResult, ScoresSetTheirDigitsOnTheCountersDigitNodes) {
    CQuizResult2D& result = *made;
    ASSERT_TRUE(Load(result));
    // Reads what a node shows: the state is attached to it and Evaluate fills it in. The -1 put in
    // first is no digit, so a node left unwritten fails the comparison.
    const auto pattern = [](CSEObj* o, uint32_t node) {
        CSENodeState state{};
        state.pattern = -1.0f;
        o->AttachNodeState(node, &state, 1);
        o->Evaluate();
        return state.pattern;
    };
    struct Case {
        int32_t contestant, value;
        float digits[3];  // ones, tens, hundreds as the counter shows them afterwards
    };
    // The cases build on each other and can't be reordered: 1234 leaves 4, 3, 2 on the counter, -5
    // replaces just the ones, and the 2 in the hundreds still stands after 70.
    const Case cases[] = {
        {0, 1234, {4, 3, 2}},  // only the three lowest digits
        {0, -5, {5, 3, 2}},    // the digit without its sign; tens and hundreds untouched
        {0, 0, {0, 3, 2}},     // zero draws one digit
        {0, 70, {0, 7, 2}},    // a zero below a higher digit is drawn
        {1, 908, {8, 0, 9}},   // the other contestant's counter, the first one's left alone
    };
    for (const Case& c : cases) {
        result.SetScore(c.contestant, c.value);
        CSEObj* counter = result.Obj(14 + c.contestant);
        for (int d = 0; d < 3; ++d)
            for (uint32_t node : {uint32_t(8 + d), uint32_t(14 + d)})
                EXPECT_FLOAT_EQ(pattern(counter, node), c.digits[d]) << c.value << " node " << node;
    }
    // Case 3 is the last for contestant 0, so its digits must outlast contestant 1's 908.
    for (int d = 0; d < 3; ++d) EXPECT_FLOAT_EQ(pattern(result.Obj(14), uint32_t(8 + d)), cases[3].digits[d]) << d;
}

// The gauge follows the time left smoothly: a fraction between two hundredths is stamped as it is.
TEST_F(QuelboPanels, TheGaugeFillTakesTheFractionUnrounded) {
    CQuizCommon2D common;
    ASSERT_TRUE(Load(common));
    common.OpenGauge();
    struct Case { float a, b; };
    // 0.755 must read 3075.5, half a frame from either whole number, so rounding would show. Near
    // 3000 a float moves in steps of about 0.00024, which the tolerance allows for.
    for (const Case& c : {Case{0.755f, 0.5f}, Case{0.1234f, 0.9999f}, Case{0.0f, 0.005f}}) {
        common.SetGauge(c.a, c.b);
        EXPECT_NEAR(StampOf(common.GetObj(4)), 3000.0f + c.a * 100.0f, 1e-3f) << c.a;
        EXPECT_NEAR(StampOf(common.GetObj(3)), 3000.0f + c.b * 100.0f, 1e-3f) << c.b;
    }
}

}  // namespace
