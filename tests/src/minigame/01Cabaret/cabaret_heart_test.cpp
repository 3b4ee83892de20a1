/*
 * Checks the heart gauge on three levels: the action that changes a hostess's saved affection, the
 * plain CabaretHeartGauge that animates the level, and the drawing of its hearts. A heart stands
 * for four points of affection, so a level of 6 is one full heart and two quarters. The action
 * tests need save data and story flags, which the fixture installs and removes. The gauge tests
 * set the fields directly and step frame by frame, with a fake row of hearts standing in for the
 * layout's animations.
 */
#include "src/minigame/01Cabaret/cabaret_heart.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/drawn_quads.h"

namespace {

// Gives every test fresh save data with no named flag set, so no hostess is current until the test
// marks one with SetHostessStory.
class CabaretHeart : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        for (int32_t n = 0; n < 2000; ++n) CScenarioState::SetNamedFlag(n, 0);
    }
    void TearDown() override {
        // The base teardown runs first, while the test's save data is still installed; the old
        // pointer comes back last, after the flags are cleared.
        ActionManagerTest::TearDown();
        for (int32_t n = 0; n < 2000; ++n) CScenarioState::SetNamedFlag(n, 0);
        g_pSaveData = savedData;
    }
    // The returned object is a view that writes through to the save bytes: a value set through one
    // Record(6) is read back through the next.
    HostessSaveRecord Record(int32_t h) { return HostessSaveRecord(GetHostessRecordBytes(h)); }
    CActCabaretHeart* Gauge() {
        return dynamic_cast<CActCabaretHeart*>(CreateAction(144, nullptr));
    }
    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
};

}  // namespace

// The cases build on each other from a level of 10: -20 stops at 0, 100 stops at the maximum of
// 40, -3 gives 37 and 0 keeps it.
TEST_F(CabaretHeart, ChangesClampToZeroAndTheMaximumAndSlot107FreezesThem) {
    SetHostessStory(6, kStoryCurrent, 1);
    Record(6).SetAffection(10);
    CActCabaretHeart* heart = Gauge();
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->hostess, 6);
    EXPECT_EQ(heart->gauge.display, 10);
    EXPECT_EQ(heart->gauge.hearts, 10);
    struct Case {
        int32_t step, want;
    };
    for (const Case& c : {Case{-20, 0}, Case{100, 40}, Case{-3, 37}, Case{0, 37}}) {
        heart->ChangeAffection(c.step);
        EXPECT_EQ(Record(6).Affection(), c.want) << c.step;
        EXPECT_EQ(heart->gauge.target, c.want) << c.step;
    }
    CScenarioState::SetNamedFlag(kClubFlagFreeVisit, 1);
    heart->ChangeAffection(2);
    EXPECT_EQ(Record(6).Affection(), 37);
    CScenarioState::SetNamedFlag(kClubFlagFreeVisit, 0);
    // The free visit flag is off again here, so it is the final story state alone that keeps the
    // level at 37.
    SetHostessStory(6, kStoryFinalReached, 1);
    heart->ChangeAffection(2);
    EXPECT_EQ(Record(6).Affection(), 37);
}

// Hostess 0 has a saved level but no story flag, so the gauge has no one to change and her 5
// stays.
TEST_F(CabaretHeart, WithoutAFlaggedHostessNothingChangesAndSavedCountsAreClamped) {
    Record(0).SetAffection(5);
    CActCabaretHeart* heart = Gauge();
    heart->ChangeAffection(4);
    EXPECT_EQ(Record(0).Affection(), 5);
    // The hostess and her maximum are read when a gauge is created, so a new one is needed after
    // the flags and the record change.
    heart->DestroyNow();
    SetHostessStory(2, kStoryCurrent, 1);
    Record(2).SetMaxAffection(127);  // a damaged save: more than twenty hearts
    heart = Gauge();
    EXPECT_EQ(heart->gauge.hearts, kCabaretHeartMaxHearts);
    heart->SetMaxAffection(127);
    EXPECT_EQ(heart->gauge.hearts, kCabaretHeartMaxHearts);
    // The row already stood at twenty hearts, so a maximum of 127 adds none and there is nothing
    // to fade in.
    EXPECT_EQ(heart->gauge.addedHearts, 0);
}

TEST(CabaretHeartGauge, RaisingTheMaximumAddsFiveHeartsThatAppearInTurn) {
    CabaretHeartGauge g;
    // 40 points are ten hearts; raising the maximum to 60 makes fifteen, the five new ones fading
    // in after the gauge itself is fully shown.
    g.Reset(40, 40);
    g.alpha = 255.0f;
    g.SetMaximum(60);
    EXPECT_EQ(g.hearts, 15);
    EXPECT_EQ(g.addedHearts, 5);
    int frames = 0, cues = 0;
    float firstWhenSecondStarts = -1.0f;
    while (g.addedHearts != 0 && frames < 1000) {
        cues += g.StepFadeIn() ? 1 : 0;
        ++frames;
        // Keeps the first new heart's alpha from the frame in which the second one begins to show.
        // It must be 64 or more, so the hearts overlap but do not start together.
        if (firstWhenSecondStarts < 0.0f && g.newHeartAlpha[1] > 0.0f) firstWhenSecondStarts = g.newHeartAlpha[0];
    }
    // StepFadeIn returns true once for the whole group of five, not once per heart.
    EXPECT_EQ(cues, 1);
    EXPECT_GE(firstWhenSecondStarts, 64.0f);
    for (float a : g.newHeartAlpha) EXPECT_EQ(a, 255.0f);
}

TEST(CabaretHeartGauge, LevelMovesOneQuarterAtATimeAndMarksACompletedHeart) {
    CabaretHeartGauge g;
    g.Reset(3, 40);
    g.alpha = 255.0f;
    g.fill = 255.0f;
    g.target = 5;
    int frames = 0;
    while (g.display != 4) {
        g.StepLevel();
        ++frames;
    }
    // Level 4 fills the first heart, which sets the mark. Its new quarter starts from a fill of 0
    // and fades in from there.
    EXPECT_EQ(g.heartCompleted, 1);
    EXPECT_EQ(g.fill, 0.0f);
    // StepLevel sets the mark but does not clear it; in play StepBeats does that. Cleared by hand,
    // it must stay 0 at level 5, which only begins the second heart.
    g.heartCompleted = 0;
    while (g.display != 5) g.StepLevel();
    EXPECT_EQ(g.heartCompleted, 0);
    while (g.fill < 255.0f) g.StepLevel();
    // The level counts as settled once the newest quarter has faded in completely, not when
    // display reaches the target.
    EXPECT_EQ(g.settled, 5);
    // A fall takes the quarter out as slowly as a rise puts it in.
    g.target = 4;
    frames = 0;
    while (g.display != 4) {
        g.StepLevel();
        ++frames;
    }
    EXPECT_EQ(frames, 35);
    // After the fall the newest quarter is the fourth, which was already fully visible, so fill
    // returns to 255.
    EXPECT_EQ(g.fill, 255.0f);
}

TEST(CabaretHeartGauge, OutsideAClubItClosesThirtyFramesAfterSettlingAndFadesOutOver34) {
    for (bool doubled : {false, true}) {
        CabaretHeartGauge g;
        g.Reset(8, 40);
        g.fill = 255.0f;
        int frames = 0;
        // Until fadedIn is set, StepClosing must neither finish nor use up any of the wait; the
        // count below starts from the fully shown gauge.
        while (g.fadedIn == 0) {
            ASSERT_FALSE(g.StepClosing(doubled));
            g.StepFadeIn();
            ++frames;
        }
        int closing = 0;
        bool gone = false;
        while (!gone && closing < 200) {
            gone = g.StepClosing(doubled);
            ++closing;
        }
        // Doubled speed halves the wait but not the fade: 30 + 34 = 64 frames normally, 15 + 34 =
        // 49 when doubled.
        EXPECT_EQ(closing, (doubled ? 15 : 30) + 34) << doubled;
        EXPECT_EQ(g.alpha, 0.0f);
    }
}

TEST(CabaretHeartDraw, TwentyContainersFillTwoRowsOfTwoGroupsAndQuartersFollowTheirHeart) {
    zelk_test::ScopedBatchList batch;
    CabaretHeartGauge g;
    g.Reset(6, 80);
    g.alpha = 255.0f;
    g.fill = 51.0f;
    // In order: the x and y of the first heart, the step between hearts, the extra gap between
    // groups of five, and the step between rows. Heart 5 thus stands at 100 + 5 * 34 + 10 = 280.
    const CabaretHeartPlacement at{100.0f, 200.0f, 34.0f, 10.0f, 40.0f};
    batch.clear();
    CabaretDrawHearts(g, at, 7, 8, 1.0f);
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
    // Twenty containers for a maximum of 80 come first, then six quarters for the level of 6, so
    // quad 20 is the first quarter.
    ASSERT_EQ(quads.size(), 26u);
    struct Case {
        size_t quad;
        float x, y;
    };
    // Hearts 4 and 5 straddle the group gap, heart 10 starts the second row.
    for (const Case& c : {Case{0, 100, 200}, Case{4, 236, 200}, Case{5, 280, 200}, Case{9, 416, 200},
                          Case{10, 100, 240}, Case{19, 416, 240}}) {
        EXPECT_FLOAT_EQ(quads[c.quad].centreX(), c.x) << c.quad;
        EXPECT_FLOAT_EQ(quads[c.quad].centreY(), c.y) << c.quad;
        EXPECT_EQ(quads[c.quad].texture, 8);
        EXPECT_FLOAT_EQ(quads[c.quad].width(), kCabaretHeartSize);
    }
    // Six quarters: heart 0's four, then the upper-left and lower-left of heart 1.
    const zelk_test::DrawnQuad& ul = quads[20];
    EXPECT_EQ(ul.texture, 7);
    EXPECT_FLOAT_EQ(ul.uv[0], 0.0f);
    EXPECT_FLOAT_EQ(ul.uv[2], 0.5f);
    EXPECT_LT(ul.centreX(), 100.0f);
    EXPECT_LT(ul.centreY(), 200.0f);
    // The quarters of a heart run upper left, lower left, upper right, lower right, which makes
    // quad 23 the last one of heart 0.
    const zelk_test::DrawnQuad& lr = quads[23];
    EXPECT_FLOAT_EQ(lr.uv[1], 0.5f);
    EXPECT_GT(lr.centreX(), 100.0f);
    EXPECT_GT(lr.centreY(), 200.0f);
    EXPECT_LT(quads[25].centreY(), 200.0f + 16.0f);
    EXPECT_GT(quads[25].centreX(), 120.0f);
    // The newest quarter fades with the fill; the others take the gauge alpha.
    EXPECT_EQ(quads[24].colour[0] >> 24, 255u);
    // The top byte of the colour is its alpha. The newest quarter shows the fill of 51, while the
    // gauge alpha is 255.
    EXPECT_EQ(quads[25].colour[0] >> 24, 51u);
}

namespace {

// Hearts that play an animation for 20 frames, advanced by the test.
class FakeHeartRow final : public CabaretHeartRow {
public:
    bool AtRest(int32_t i) const override { return time[i] < 0.0f; }
    bool PlayingPast(int32_t i, float frame) const override { return time[i] > frame; }
    void Play(int32_t i, int32_t anim) override {
        played.push_back({i, anim});
        time[i] = 0.0f;
    }
    void Advance() {
        // Resting hearts are skipped, as the increment is reached only for times of 0 or more. A
        // heart started at 0 returns to rest on the 21st call.
        for (float& t : time)
            if (t >= 0.0f && ++t > 20.0f) t = -1.0f;
    }
    // Every entry must start at -1; a default of 0 would count as a heart already playing.
    float time[kCabaretHeartMaxHearts] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<std::pair<int32_t, int32_t>> played;
};

}  // namespace

TEST(CabaretHeartGauge, AfterSixHundredIdleFramesTheFirstHeartBeatsAndTheBeatRunsAlongTheRow) {
    for (bool doubled : {false, true}) {
        CabaretHeartGauge g;
        g.Reset(12, 40);  // three full hearts, below the maximum
        g.fill = 255.0f;
        FakeHeartRow row;
        int frames = 0;
        while (row.played.empty() && frames < 1000) {
            g.StepBeats(40, doubled, row);
            row.Advance();
            ++frames;
        }
        // The idle count takes 600 frames, or 300 when doubled, and the beat starts in the frame
        // after it.
        EXPECT_EQ(frames, doubled ? 301 : 601) << doubled;
        ASSERT_EQ(row.played.size(), 1u);
        EXPECT_EQ(row.played[0], std::make_pair(0, kCabaretHeartBeatAnim));
        for (int f = 0; f < 40; ++f) {
            g.StepBeats(40, doubled, row);
            row.Advance();
        }
        // Forty more frames are enough for hearts 1 and 2 to follow. The row ends at the three
        // full hearts, and the first does not start again.
        ASSERT_EQ(row.played.size(), 3u);
        EXPECT_EQ(row.played[1].first, 1);
        EXPECT_EQ(row.played[2].first, 2);
        EXPECT_EQ(g.pulseFlag, 0u);
    }
}

TEST(CabaretHeartGauge, AtTheMaximumTheRowPulsesAndEveryHeartBeatsOncePerTurn) {
    CabaretHeartGauge g;
    g.Reset(8, 8);
    g.fill = 255.0f;
    FakeHeartRow row;
    g.StepBeats(8, false, row);
    EXPECT_EQ(g.pulseFlag, 1u);
    // The angle grows by 5 per step, so it first passes 279 at 280, on the 56th step.
    EXPECT_EQ(g.pulseAngle, 5);
    EXPECT_GT(g.PulseScale(), 1.0f);
    while (g.pulseAngle <= 279) g.StepBeats(8, false, row);
    ASSERT_EQ(row.played.size(), 2u);  // both hearts, in the frame the turn passed 279
    EXPECT_EQ(row.played[0].first, 0);
    EXPECT_EQ(row.played[1].first, 1);
    // A closing gauge no longer beats; a level below the maximum lets the pulse stop at the end of its turn.
    g.closeCounter = 60;
    g.StepBeats(8, false, row);
    EXPECT_EQ(row.played.size(), 2u);
    g.display = 7;
    // The bound keeps a pulse that fails to stop from hanging the test; the check after the loop
    // then reports it.
    for (int f = 0; f < 400 && g.pulseFlag != 0; ++f) {
        g.StepBeats(8, false, row);
        row.Advance();
    }
    EXPECT_EQ(g.pulseFlag, 0u);
    EXPECT_EQ(g.pulseAngle, 0);
    EXPECT_FLOAT_EQ(g.PulseScale(), 1.0f);
}

TEST(CabaretHeartGauge, AJustCompletedHeartPopsInsteadOfBeating) {
    CabaretHeartGauge g;
    g.Reset(8, 40);
    g.heartCompleted = 1;
    FakeHeartRow row;
    row.time[1] = 5.0f;  // still playing: the pop waits for none and the flag clears anyway
    g.StepBeats(40, false, row);
    EXPECT_TRUE(row.played.empty());
    EXPECT_EQ(g.heartCompleted, 0);
    row.time[1] = -1.0f;
    g.heartCompleted = 1;
    g.StepBeats(40, false, row);
    // At level 8 the heart just completed is the second, index 1. It plays its own animation once,
    // and no beat is added in that frame.
    ASSERT_EQ(row.played.size(), 1u);
    EXPECT_EQ(row.played[0], std::make_pair(1, kCabaretHeartCompleteAnim));
}
