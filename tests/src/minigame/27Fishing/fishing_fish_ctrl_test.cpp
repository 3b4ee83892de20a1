/*
 * Drives the fish control by writing its public fields and reading them back, with no game loop
 * around it. Fish are put by hand into the entries and the distance slots, or set up from a
 * written table, and then the choice of the biter, the bite's state or the hooked fish's swimming
 * is run. The choice draws from the global 15-bit generator, which the fixture starts at 0, so its
 * draws repeat from run to run. Tests that change the frame step or the save data put the old
 * value back at their end.
 */
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/action/action_frame_double_step.h"
#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/mission/mt_random.h"
#include "src/wanderer/random15.h"
#include "tests/support/fishing_tables.h"
#include "tests/support/scenario_state_writer.h"

namespace {

// Both generators are globals, so the old values are saved before a test and put back after it; a
// global left pointing at the fixture's own generator would dangle once the fixture is gone.
class FishControl : public ::testing::Test {
protected:
    void SetUp() override {
        savedRandom = g_pMtRandom;
        savedRandom15 = g_Random15State;
        g_pMtRandom = &random;
        g_Random15State = 0;
    }
    void TearDown() override {
        g_pMtRandom = savedRandom;
        g_Random15State = savedRandom15;
    }
    // A fish of the given weight at a slot (entries and slots set as Setup leaves them).
    static void PutFish(CFishingFishCtrl& f, int32_t entry, int32_t slot, float weight) {
        // Entry and slot must name each other: the entry stores its slot and the slot stores the
        // entry's index.
        f.entries[entry].weight = weight;
        f.entries[entry].slot = slot;
        f.entries[entry].biteHalf = 10;
        // The count only grows and reaches just past the highest entry used: entry 3 put in alone
        // gives 4, with entries 0 to 2 counted but standing in no slot.
        if (f.entryCount <= uint32_t(entry)) f.entryCount = uint32_t(entry) + 1;
        f.slots[slot] = entry;
    }
    // Runs the choice once for every state of the 15-bit generator and counts the fish chosen (-1 none).
    static std::vector<int32_t> Sweep(CFishingFishCtrl& f, uint32_t distance, uint32_t low, uint32_t high,
                                      const int32_t flags[18]) {
        // Index 0 counts the casts without a fish and index k + 1 those that chose entry k, so 19
        // counters serve -1 and the entries 0 to 17.
        std::vector<int32_t> counts(19, 0);
        // Exact counts rest on one draw per call: 32768 calls in a row then meet each 15-bit value
        // once. A second draw inside the choice would upset the numbers expected below.
        for (int32_t i = 0; i < 32768; ++i) {
            f.ChooseBiter(distance, low, high, flags);
            ++counts[size_t(f.chosen + 1)];
        }
        return counts;
    }
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    uint32_t savedRandom15 = 0;
    const int32_t noFlags[18] = {};
};

TEST_F(FishControl, BiteStatesFollowTheWaitingCounter) {
    CFishingFishCtrl f;
    PutFish(f, 0, 40, 1.0f);
    f.entries[0].behaviourCount = 0;  // a fish without behaviours keeps pattern 0 and draws none
    f.lureLanded = 1;
    f.chosen = 0;
    f.biteStart = 240;
    f.biteEnd = 260;
    // The window is 240 to 260 and state 2 starts 30 frames ahead of it. The bounds compare
    // strictly: 210 and 240 still belong to the earlier state, 211 and 241 to the next. 260 is the
    // last frame with a hooked fish, and 261 clears it again.
    const struct {
        uint32_t n;
        int32_t state;
        int32_t hooked;
    } cases[] = {{0, 1, 0}, {210, 1, 0}, {211, 2, 0}, {240, 2, 0}, {241, 3, 1}, {260, 3, 1}, {261, 4, 0}};
    // The same control runs through the rows in rising order, so hooked is seen to be set at 241
    // and cleared at 261, as it would be in play.
    for (const auto& c : cases) {
        uint32_t counter = c.n;
        f.UpdateBite(counter);
        EXPECT_EQ(f.biteState, c.state) << c.n;
        EXPECT_EQ(f.hooked, c.hooked) << c.n;
        EXPECT_EQ(counter, c.n + 1) << c.n;
    }
    EXPECT_EQ(f.swimPattern, 0);
    // The flag outlives the bite: hooked is back to 0 after the last row, but this still tells
    // that a fish has bitten.
    EXPECT_EQ(f.bitFlag, 1);
    // Nothing runs before the lure is in the water.
    f.lureLanded = 0;
    uint32_t counter = 100;
    f.UpdateBite(counter);
    EXPECT_EQ(counter, 100u);
    // Without a fish, nothing has bitten once frame 1140 is past.
    f.lureLanded = 1;
    f.chosen = -1;
    f.biteState = 1;
    counter = 1140;
    f.UpdateBite(counter);
    EXPECT_EQ(f.biteState, 1);
    // The first call judged 1140 and raised the counter to 1141, so this second call is the first
    // one past the limit.
    f.UpdateBite(counter);
    EXPECT_EQ(f.biteState, kFishingBiteNothing);
}

TEST_F(FishControl, TheBiteLoadsTheRowsOfTheFishsClass) {
    const struct {
        int32_t cls;
        float reel0, tension3, heavy0;
    } cases[] = {{0, 0.3f, 0.0f, 0.08f}, {1, 0.09f, 0.5f, 0.08f}, {3, 0.03f, 1.0f, 0.04f}};
    for (const auto& c : cases) {
        CFishingFishCtrl f;
        PutFish(f, 0, 40, 1.0f);
        f.entries[0].fishClass = c.cls;
        // With a single behaviour the draw has one outcome, swim pattern 2, which makes the speed
        // checked below certain.
        f.entries[0].behaviourCount = 1;
        f.entries[0].behaviours[0][1] = 2;
        f.lureLanded = 1;
        f.chosen = 0;
        f.biteStart = 10;
        f.biteEnd = 30;
        // 11 is the first counter past the start at 10, so this one update enters the bite and
        // loads the rows.
        uint32_t counter = 11;
        f.UpdateBite(counter);
        EXPECT_FLOAT_EQ(f.reelRow[0], c.reel0) << c.cls;
        EXPECT_FLOAT_EQ(f.tensionRow[3], c.tension3) << c.cls;
        EXPECT_FLOAT_EQ(f.heavyRow[0], c.heavy0) << c.cls;
        EXPECT_FLOAT_EQ(f.lateralSpeed, 15.0f) << c.cls;  // swim pattern 2's top speed
        // The reset ignores the class and returns to class 0's value: for classes 1 and 3 the
        // first reel value goes from 0.09 or 0.03 back to 0.3.
        f.ResetReelRow();
        EXPECT_FLOAT_EQ(f.reelRow[0], 0.3f);
    }
}

TEST_F(FishControl, WeightsBelowOneLeaveTheRestOfTheChancesToNoFish) {
    CFishingFishCtrl f;
    // A total weight below one is not scaled up. The missing 0.6 stays as the chance of no bite:
    // 19661 of the 32768 draws.
    PutFish(f, 0, 50, 0.4f);
    const std::vector<int32_t> counts = Sweep(f, 50, 0, 150, noFlags);
    // r = x / 32767 below 0.4 for x up to 13106.
    EXPECT_EQ(counts[1], 13107);
    EXPECT_EQ(counts[0], 32768 - 13107);
}

TEST_F(FishControl, TheStoryHandsTheCaseToTheSecondAnglerWhateverBites) {
    // Named flag 1099 and named counter 43 of the story state.
    zelk_test::ScenarioStateDesc d;
    d.groups.push_back({"MAIN", {"START", "CASE"}});
    d.namedFlags.assign(1100, {0, 0});
    d.namedFlags[1099] = {0, 1};
    d.counters = {{"C_OTHER", 0, 32767}, {"C_CHAPTER", 0, 32767}};
    d.namedCounters.assign(44, {0, 0});
    // Named counter 43 refers to index 1 of the counters above, which is why the loop sets it
    // through SetCounter(1, ...).
    d.namedCounters[43] = {1, 0};
    std::vector<uint8_t> image = zelk_test::write_scenario_state(d);
    CSaveData save;
    CSaveData* savedSave = g_pSaveData;
    g_pSaveData = &save;
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    // Each row after the first changes one of the three conditions, so the case needs the flag
    // set, the counter at exactly 2 and protagonist 1 together. Otherwise the ordinary choice
    // gives fish 3, put at the lure's own distance.
    const struct {
        int32_t flag, counter, protagonist;
        int32_t chosen;
    } cases[] = {
        {1, 2, 1, kFishingCaseKind}, {0, 2, 1, 3}, {1, 1, 1, 3}, {1, 3, 1, 3}, {1, 2, 0, 3}, {1, 2, 2, 3},
    };
    for (const auto& c : cases) {
        CScenarioState::SetNamedFlag(1099, c.flag);
        CScenarioState::SetCounter(1, c.counter);
        CFishingFishCtrl f;
        PutFish(f, 3, 50, 1.0f);
        f.protagonist = c.protagonist;
        f.ChooseBiter(50, 0, 150, noFlags);
        EXPECT_EQ(f.chosen, c.chosen) << c.flag << " " << c.counter << " " << c.protagonist;
    }
    CScenarioState::Destroy();
    g_pSaveData = savedSave;
}

TEST_F(FishControl, CandidatesAreTheNearestFishBelowAndAboveTheLure) {
    // A fish at the lure's own slot counts as the one below, so 50 and 52 compete and 49 is shut
    // out. When one side is empty, the two nearest on the other side are taken instead: 20 and 10
    // for a lure at 100, leaving out 5.
    const struct {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> fish;  // (entry, slot)
        uint32_t distance;
        std::vector<int32_t> picked;  // entries that must be picked at least once
        std::vector<int32_t> never;
    } cases[] = {
        {"lure on a fish", {{0, 50}, {1, 49}, {2, 52}}, 50, {0, 2}, {1}},
        {"only fish below", {{0, 20}, {1, 10}, {2, 5}}, 100, {0, 1}, {2}},
        {"only fish above", {{0, 60}, {1, 70}, {2, 80}}, 30, {0, 1}, {2}},
    };
    for (const auto& c : cases) {
        CFishingFishCtrl f;
        for (const auto& [entry, slot] : c.fish) PutFish(f, entry, slot, 1.0f);
        const std::vector<int32_t> counts = Sweep(f, c.distance, 0, 150, noFlags);
        for (int32_t e : c.picked) EXPECT_GT(counts[size_t(e + 1)], 0) << c.what << " " << e;
        for (int32_t e : c.never) EXPECT_EQ(counts[size_t(e + 1)], 0) << c.what << " " << e;
    }
}

TEST_F(FishControl, BaitFlagTriplesAFishAndTheBandCutsOthersToATenth) {
    CFishingFishCtrl f;
    PutFish(f, 0, 40, 1.0f);
    PutFish(f, 1, 60, 1.0f);
    int32_t flags[18] = {};
    // The bait flag is indexed by the entry: entry 1 weighs 3 against 1. The total of 4 is above
    // one and is scaled down, giving shares of 0.75 and 0.25.
    flags[1] = 1;
    std::vector<int32_t> counts = Sweep(f, 50, 0, 150, flags);
    EXPECT_NEAR(double(counts[2]) / counts[1], 3.0, 0.01);
    EXPECT_EQ(counts[0], 1);  // r = 1 exactly (x = 32767) lies past the last half-open share
    // Outside the bait band both weigh a tenth: most casts then draw nothing.
    counts = Sweep(f, 50, 100, 150, noFlags);
    EXPECT_NEAR(counts[0] / 32768.0, 0.8, 0.001);
    // The choice sets the bite window from the chosen fish's half window.
    f.biteStart = 300;
    f.ChooseBiter(50, 0, 150, flags);
    ASSERT_GE(f.chosen, 0);
    // The end is the start plus twice the half window: 300 + 2 × 10.
    EXPECT_EQ(f.biteEnd, 320u);
}

TEST_F(FishControl, SetupPlacesEarlierRowsFirstAndOnlyFishOfTheTimeOfDay) {
    // Rows claim slots in table order. A taken home sends the fish upwards, 148 to 149 to 150, and
    // once the top is full it searches downwards. A row left out for its time band does not shift
    // the others: row 1 still appears in the slots as 1.
    const struct {
        const char* what;
        std::vector<uint32_t> homes;
        std::vector<uint32_t> bands;
        std::vector<int32_t> slots;  // where each row ends up, -1 not placed
    } cases[] = {
        {"same home", {148, 148, 148}, {3, 3, 3}, {148, 149, 150}},
        {"full above", {150, 150, 150}, {3, 3, 3}, {150, 149, 148}},
        {"home 0", {0, 0}, {3, 3}, {0, 1}},
        {"night fish by day", {30, 31}, {0, 2}, {-1, 31}},
    };
    for (const auto& c : cases) {
        std::vector<zelk_test::FishingFishRowSpec> rows;
        for (size_t i = 0; i < c.homes.size(); ++i) {
            zelk_test::FishingFishRowSpec r;
            // Equal bounds leave one possible home, so the placing does not depend on a draw.
            r.slotMin = r.slotMax = c.homes[i];
            r.timeBand = c.bands[i];
            rows.push_back(r);
        }
        const std::string text = zelk_test::WriteFishingFishTable(rows);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        CFishingFishFile file("fish.bin", 2, kFileLoadAlloc);
        // The bytes belong to the vector, not to the file object. The vector is declared first and
        // so outlives the file that points into it.
        file.externalBuffer = true;
        file.buffer = bytes.data();
        CFileBase::OnLoadComplete(&file, uint32_t(bytes.size()), 1, 0);
        CFishingFishCtrl f;
        // The time band has to stand before Setup, which uses it to decide which rows get a slot.
        f.timeBand = 2;
        f.Setup(&file);
        for (size_t i = 0; i < c.slots.size(); ++i) {
            int32_t found = -1;
            for (int32_t s = 0; s < kFishingSlotCount; ++s)
                if (f.slots[s] == int32_t(i)) found = s;
            EXPECT_EQ(found, c.slots[i]) << c.what << " row " << i;
        }
    }
}

TEST_F(FishControl, TheHookedFishSwimsByTheHalfStepExceptWhileTurningBack) {
    const uint8_t saved = FrameDoubleStep;
    // A doubled frame moves the fish by a full 1/60 s and a single one by half of it: 5/60 against
    // 2.5/60. In state 3 the speed falls to 5 - 20/60 = 4.667 and the move is 4.667/60, with no
    // halving although the frame is single.
    const struct {
        uint8_t doubled;
        int32_t swimState;
        float speedAfter;
        float moved;  // along the lateral axis (x on the pier)
    } cases[] = {
        {1, 2, 5.0f, 5.0f / 60.0f},
        {0, 2, 5.0f, 2.5f / 60.0f},
        // Turning back at the high turn point the speed drops by dt × a and the step takes no factor.
        {0, 3, 5.0f - 20.0f / 60.0f, (5.0f - 20.0f / 60.0f) / 60.0f},
    };
    for (const auto& c : cases) {
        FrameDoubleStep = c.doubled;
        CFishingTackle tackle;
        CFishingFishCtrl f;
        PutFish(f, 0, 40, 1.0f);
        f.entries[0].behaviourCount = 0;
        f.entries[0].swimRows[0][0] = 1000;  // no new behaviour this frame
        f.tackle = &tackle;
        f.chosen = 0;
        f.biteState = kFishingBiteStruck;
        f.swimState = c.swimState;
        f.swimPatternRow[0] = 5.0f;
        f.swimPatternRow[1] = 20.0f;
        f.lateralSpeed = 5.0f;
        float* p = tackle.line->endNode->position;
        p[0] = -17.239f;
        p[2] = 117.137f;
        f.savedPos[0] = -100.0f;  // the turn back is not over
        f.UpdateHookedFish();
        EXPECT_NEAR(f.lateralSpeed, c.speedAfter, 1e-5f) << int(c.doubled) << " " << c.swimState;
        EXPECT_NEAR(p[0] + 17.239f, c.moved, 1e-4f) << int(c.doubled) << " " << c.swimState;
    }
    FrameDoubleStep = saved;
}

TEST_F(FishControl, BigFishAreTheKindsOfTheBigHit) {
    CFishingFishCtrl f;
    // The range runs one past both ends of the kinds, so no fish (-1) and 18 are checked to be not
    // big.
    for (int32_t kind = -1; kind <= 18; ++kind) {
        f.chosen = kind;
        const bool big = kind == 0 || kind == 1 || kind == 2 || kind == 11 || kind == 14 || kind == 15 || kind == 16;
        EXPECT_EQ(f.IsBigFish(), big) << kind;
    }
}

}  // namespace
