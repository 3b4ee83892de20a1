/*
 * Checks the fishing HUD's numbers first and its drawn parts after. The number tests set fields
 * such as tension, meter value or indicator positions, call one step and compare. The HUD takes
 * its input from the rod's pending tension change, the lure's position and the fish control's
 * slots and chosen kind. Sound and vibration are observed through the real sound core and the
 * global pad state. The layout tests have to pump the project loader and repeat Setup until the
 * HUD is ready.
 */
#include "src/minigame/27Fishing/fishing_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "src/action/action_frame_double_step.h"
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"
#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/fishing_rod.h"
#include "src/snd_sys_cue/voice.h"
#include "src/util/pad_vibration.h"
#include "tests/support/sound_core_fixture.h"

namespace {

TEST(FishingHud, SchoolIndicatorsComeFromClustersOfOccupiedSlots) {
    const struct {
        const char* what;
        std::vector<int32_t> fish;
        std::vector<int32_t> indicators;
    } cases[] = {
        {"one fish", {30}, {30}},
        {"eight apart", {30, 38}, {30, 38}},
        {"nine after the last closes the cluster", {30, 39}, {30}},
        {"three in a row", {10, 18, 26}, {18, 10, 26}},
        {"two clusters", {10, 40, 48}, {10, 40, 48}},
        {"an open cluster closes at the last slot", {140, 148}, {140, 148}},
    };
    for (const auto& c : cases) {
        int32_t slots[kFishingSlotCount];
        for (int32_t& s : slots) s = -1;
        for (int32_t f : c.fish) slots[f] = 0;
        int32_t out[kFishingIndicatorLimit] = {};
        const uint32_t n = FishingClusterIndicators(slots, kFishingSlotCount, out, kFishingIndicatorLimit);
        EXPECT_EQ(std::vector<int32_t>(out, out + n), c.indicators) << c.what;
    }
    // A school along the whole meter would give 19; the HUD holds 18.
    int32_t slots[kFishingSlotCount];
    for (int32_t& s : slots) s = -1;
    // Fish on every eighth slot from 0 to 144 make 144 / 8 + 1 = 19 in one unbroken cluster, one
    // more than the limit.
    for (int32_t f = 0; f <= 144; f += 8) slots[f] = 0;
    int32_t out[kFishingIndicatorLimit + 4] = {};
    EXPECT_EQ(FishingClusterIndicators(slots, kFishingSlotCount, out, kFishingIndicatorLimit), 18u);
}

TEST(FishingHud, MeterBouncesExactlyOffBothEndsAndRunsTwiceAsFastOnDoubleSteps) {
    const uint8_t saved = FrameDoubleStep;
    for (const uint8_t doubled : {uint8_t(0), uint8_t(1)}) {
        FrameDoubleStep = doubled;
        CFishingLayout hud;
        hud.meterMax = 150.0f;
        const float step = doubled != 0 ? 3.0f : 1.5f;
        // 100 steps of 1.5 or 50 steps of 3 land exactly on 150. Reaching the end does not yet
        // turn the meter; the step after it does.
        const int32_t toTop = int32_t(150.0f / step);
        for (int32_t i = 0; i < toTop; ++i) hud.StepMeter();
        EXPECT_FLOAT_EQ(hud.meterValue, 150.0f);
        EXPECT_EQ(hud.meterFalling, 0);
        hud.StepMeter();
        EXPECT_FLOAT_EQ(hud.meterValue, 150.0f - step);
        EXPECT_EQ(hud.meterFalling, 1);
        // The turning step already came down once, so one step fewer than on the way up reaches 0:
        // 148.5 - 99 × 1.5.
        for (int32_t i = 0; i < toTop - 1; ++i) hud.StepMeter();
        EXPECT_NEAR(hud.meterValue, 0.0f, 1e-4f);
        hud.StepMeter();
        EXPECT_NEAR(hud.meterValue, step, 1e-4f);
        EXPECT_EQ(hud.meterFalling, 0);
    }
    FrameDoubleStep = saved;
}

TEST(FishingHud, TensionGrowsSlowerInTheTopZonesAndIgnoresAValueOutOfRange) {
    CFishingTackle tackle;
    // Only a rise is slowed, and only in zones 3 and 4: a change of 4 adds 3.5 at 70 and 2.5 at
    // 90, while -4 is taken whole in both. Results stop at 0 and 100. A tension that starts
    // outside that range is left alone and reports zone 0.
    const struct {
        float before, change, after;
        int32_t zone;
    } cases[] = {
        {10.0f, 5.0f, 15.0f, 0},   {30.0f, -5.0f, 25.0f, 1}, {50.0f, 5.0f, 55.0f, 2},
        {70.0f, 4.0f, 73.5f, 3},   {70.0f, -4.0f, 66.0f, 3}, {90.0f, 4.0f, 92.5f, 4},
        {90.0f, -4.0f, 86.0f, 4},  {100.0f, 4.0f, 100.0f, 4}, {5.0f, -9.0f, 0.0f, 0},
        {-1.0f, 5.0f, -1.0f, 0},   {101.0f, -5.0f, 101.0f, 0},
    };
    for (const auto& c : cases) {
        CFishingLayout hud;
        hud.tackle = &tackle;
        hud.tension = c.before;
        // The rod's change is a message for one step: the HUD takes it and sets it back to zero,
        // so that the same change is not added again on the next frame.
        tackle.rod->tensionDelta = c.change;
        EXPECT_EQ(hud.StepTension(), c.zone) << c.before << " " << c.change;
        EXPECT_FLOAT_EQ(hud.tension, c.after) << c.before << " " << c.change;
        EXPECT_EQ(tackle.rod->tensionDelta, 0.0f);  // taken, or lost with a value out of range
    }
}

// The HUD's cue sheet loaded, so that the overload's warning is heard, and the pads' vibration at rest.
class FishingHudSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        // Sixteen cues reach past number 13, the one the overload plays.
        WriteSheet("fishing_hud", zelk_test::numbered_cues(16, 0, 0));
        InstallTable({{kFishingHudSheet, "fishing_hud"}});
        ASSERT_EQ(snd_cue::LoadSheet(kFishingHudSheet, nullptr, 0, 0), 1);
        // The sheet is not ready when LoadSheet returns, so the sound core is stepped until it is.
        ASSERT_TRUE(StepUntilReady(kFishingHudSheet));
        // The vibration state is global, so it is cleared on both sides of a test to keep a shake
        // from leaking into the next one.
        Brix::reset_pad_vibration();
    }
    void TearDown() override {
        Brix::reset_pad_vibration();
        SoundCoreTest::TearDown();
    }
    // The cues started since the last call.
    std::vector<uint32_t> Heard() {
        std::vector<uint32_t> out;
        // A voice stays in the active list for as long as it plays. Remembering the handles
        // reports it once, at the first call that sees it, however many frames it lasts.
        for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
            if (seen.insert(v->m_handle).second) out.push_back(v->m_cueId);
        return out;
    }
    static constexpr uint32_t kFishingHudSheet = 713;
    std::set<uint32_t> seen;
};

// In the top zone the warning comes sooner the higher the tension: the cue plays and the first pad shakes
// (harder for a big fish) on that step and on no step before it.
TEST_F(FishingHudSound, OverloadWarnsSoonerTheHigherTheTension) {
    // Every two points of tension bring the warning one step forward: 12 steps at 80, 12 - 5 = 7
    // at 90 and 12 - 10 = 2 at 100. Kind 0 is a big fish and shakes with pattern 3; kind 5, or no
    // fish control, gives pattern 1.
    const struct {
        float tension;
        int32_t chosen;  // the fish control's chosen kind; -1 without a fish control
        int32_t warnedOnStep;
        int32_t pattern;
    } cases[] = {{80.0f, -1, 12, 1}, {90.0f, 5, 7, 1}, {100.0f, 0, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tension);
        Brix::reset_pad_vibration();
        // Throws away what is still sounding from the case before, so that only new cues are
        // counted.
        Heard();
        CFishingFishCtrl fish;
        fish.chosen = c.chosen;
        CFishingLayout hud;
        hud.fish = c.chosen >= 0 ? &fish : nullptr;
        hud.tension = c.tension;
        int32_t warned = 0;
        for (int32_t step = 1; step <= 20 && warned == 0; ++step) {
            hud.StepTension();
            Frames(1);
            const std::vector<uint32_t> cues = Heard();
            // The counter returns to zero on the step that warns and is above zero while it builds
            // up, which is how the loop recognises the step.
            if (hud.overloadCounter == 0) {
                warned = step;
                // The upper 16 bits are the sheet, 0x2C9 = 713, and the lower 16 the cue, 0x0D =
                // 13.
                EXPECT_EQ(cues, std::vector<uint32_t>{0x2C9000Du});
                EXPECT_EQ(Brix::vibration_state.slots[0].state, c.pattern);
                EXPECT_EQ(Brix::vibration_state.slots[0].precedence, 0);
            } else {
                EXPECT_TRUE(cues.empty()) << "step " << step;
                EXPECT_EQ(Brix::vibration_state.slots[0].state, Brix::kVibrationIdle) << "step " << step;
            }
        }
        EXPECT_EQ(warned, c.warnedOnStep);
        for (int32_t s = 1; s < Brix::kVibrationSlotCount; ++s) EXPECT_EQ(Brix::vibration_state.slots[s].state, Brix::kVibrationIdle) << s;
    }
}

TEST(FishingHud, StrikeRaisesTheFloorUpToTheCapOfTheKind) {
    const struct {
        int32_t kind;
        float cap;
    } cases[] = {{2, 50.0f}, {5, 33.3f}};
    for (const auto& c : cases) {
        CFishingFishCtrl fish;
        fish.chosen = c.kind;
        CFishingLayout hud;
        hud.fish = &fish;
        // Sixty calls are enough to reach either cap, and the calls after that must not pass it:
        // 50 for the big kind 2, 33.3 for kind 5.
        for (int32_t i = 0; i < 60; ++i) hud.RaiseTensionFloor();
        EXPECT_FLOAT_EQ(hud.tension, c.cap) << c.kind;
    }
}

TEST(FishingHud, DistanceIsMeasuredFromThePierEdgeAndShownUpTo160) {
    CFishingTackle tackle;
    // Fractions are cut off, 42.6 to 42. At 200 the measured distance stops at 150 and the shown
    // one at 160. Behind the edge, at -5.5, the measure gives the size, 5, while the display stays
    // at 0.
    const struct {
        float z;
        int32_t measured, shown;
    } cases[] = {{67.137f + 42.6f, 42, 42}, {67.137f + 200.0f, 150, 160}, {67.137f - 5.5f, 5, 0}};
    for (const auto& c : cases) {
        CFishingLayout hud;
        hud.tackle = &tackle;
        tackle.line->endNode->position[2] = c.z;
        EXPECT_EQ(hud.UpdateDepthDisplay(), c.shown) << c.z;
        EXPECT_EQ(hud.MeasureLureDistance(), c.measured) << c.z;
        EXPECT_FLOAT_EQ(hud.meterValue, float(c.measured));
    }
}

TEST(FishingHud, IndicatorsAreFoundWithinFourOfTheMeterAndTheBaitBand) {
    CFishingLayout hud;
    hud.indicatorCount = 2;
    hud.indicatorPositions[0] = 30;
    hud.indicatorPositions[1] = 90;
    // Four away still counts, so 26 and 34 both find the indicator at 30 and 34.5 finds none. At
    // 88 the indicator at 90 is near the meter but outside the band 0 to 80, so the band search
    // fails and the plain one succeeds.
    const struct {
        float meter;
        int32_t low, high;
        int32_t atMeter, inBand, found;
    } cases[] = {
        {26.0f, 0, 150, 1, 1, 0}, {34.0f, 0, 150, 1, 1, 0}, {34.5f, 0, 150, 0, 0, -1},
        {88.0f, 0, 80, 1, 0, 1},  {92.0f, 85, 95, 1, 1, 1},
    };
    for (const auto& c : cases) {
        hud.meterValue = c.meter;
        hud.currentIndicator = -1;
        EXPECT_EQ(hud.FindIndicatorInBaitRange(c.low, c.high), c.inBand) << c.meter;
        EXPECT_EQ(hud.FindIndicatorAtMeter(), c.atMeter) << c.meter;
        EXPECT_EQ(hud.currentIndicator, c.found) << c.meter;
    }
}

}  // namespace

#include "src/cse/layout.h"
#include "tests/support/cse_projects.h"

namespace {

TEST(FishingHudLayout, BuildsOnItsProjectWithOneIndicatorPerSchoolAndShowsThePartsAsked) {
    zelk_test::CseProjects projects({{"pjs_mg_fishing", zelk_test::simple_csb(12, 1, 150)}});
    CFishingFishCtrl fish;
    // Slots 20 and 90 lie far more than eight apart and so form two schools.
    fish.slots[20] = 0;
    fish.slots[90] = 1;
    CFishingLayout hud;
    hud.fish = &fish;
    // The indicators are counted before Setup, which clones one part for each of them.
    hud.BuildSchoolIndicators(nullptr);
    ASSERT_EQ(hud.indicatorCount, 2u);
    // Loading takes several rounds: the pump moves the projects on and Setup picks up what has
    // arrived. The limit of four keeps a failure from looping for ever.
    for (int32_t i = 0; i < 4 && !hud.IsReady(); ++i) {
        zelk_test::CseProjects::Pump();
        hud.Setup();
    }
    ASSERT_TRUE(hud.IsReady());
    for (int32_t i = 0; i < CFishingLayout::kParts; ++i) EXPECT_NE(hud.parts[i], nullptr) << i;
    ASSERT_NE(hud.indicatorClones[0], nullptr);
    ASSERT_NE(hud.indicatorClones[1], nullptr);
    EXPECT_TRUE(hud.indicatorClones[0]->IsHidden());
    hud.Arrange();
    EXPECT_FLOAT_EQ(hud.meterMax, 150.0f);  // the needle's frame count
    // The indicator found by the meter plays alone; hiding part 2 hides every indicator.
    hud.meterValue = 92.0f;
    ASSERT_EQ(hud.FindIndicatorAtMeter(), 1);
    // Showing part 2 uses up the indicator found and sets it back to -1, so a search has to come
    // before each showing.
    hud.ShowPart(2, 0, 0);
    EXPECT_FALSE(hud.indicatorClones[1]->IsHidden());
    EXPECT_TRUE(hud.indicatorClones[0]->IsHidden());
    EXPECT_EQ(hud.currentIndicator, -1);
    hud.HidePart(2);
    EXPECT_TRUE(hud.indicatorClones[1]->IsHidden());
    hud.ShowPart(11);
    EXPECT_TRUE(hud.parts[11]->IsPlaying());
    EXPECT_FALSE(hud.parts[11]->IsHidden());
    hud.HoldPart(11);
    EXPECT_NE(hud.parts[11]->m_flags & kCseHeld, 0u);
    hud.HidePart(11);
    EXPECT_TRUE(hud.parts[11]->IsHidden());
}

TEST(FishingHudLayout, AProjectThatCannotBeReadLeavesTheHudReadyWithNothingToShow) {
    zelk_test::CseProjects projects({{"pjs_other", zelk_test::simple_csb(1)}});
    CFishingLayout hud;
    for (int32_t i = 0; i < 4 && !hud.IsReady(); ++i) {
        zelk_test::CseProjects::Pump();
        hud.Setup();
    }
    // A failed load must still count as ready, or a caller that waits for the HUD would wait
    // without end.
    EXPECT_TRUE(hud.IsReady());
    EXPECT_EQ(hud.parts[0], nullptr);
    hud.ShowPart(3);  // nothing to show, nothing breaks
    // The request is recorded even though there is no part to show.
    EXPECT_EQ(hud.partShown[3], 1);
}

}  // namespace
