// The ultimate challenges' shared records: unlock rules over the stored ranks, the announcement of new
// unlocks, the hand-over record of the running challenge and the flag names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/action/action_ultimate.h"
#include "src/save_data/game_records.h"
#include "src/save_data/system_data.h"

namespace {

// Runs each test on its own system data and puts the previous pointer back afterwards. Hand-over
// records are cleared at both ends, so no running challenge leaks from one test into another.
class UltimateRecords : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = g_pSystemData;
        g_pSystemData = &data_;
        CreateSettingsSnapshot();
        ClearHandOverRecords();
    }
    // Undoes the set-up in reverse: the snapshot is destroyed while the test's data is still
    // installed, and the old pointer returns last.
    void TearDown() override {
        ClearHandOverRecords();
        DestroySettingsSnapshot();
        g_pSystemData = previous_;
    }
    // Static, so the captureless lambdas in the announcement table can call it and still convert
    // to plain function pointers. The default rank of 3 counts as cleared.
    static void Clear(int32_t group, int32_t index, uint8_t rank = 3) { StoreUltimateResult(group, index, rank, true, 100); }
    static void ClearGroup(int32_t group) {
        for (int32_t i = 0; i < UltimateGroupCount(group); ++i) Clear(group, i);
    }
    CSystemData data_;
    CSystemData* previous_ = nullptr;
};

// In each of the first four groups only index 0 is unlocked at the start. The fifth group stays
// shut, with nothing unlocked in it.
TEST_F(UltimateRecords, NothingClearedOpensTheFirstOfFourGroups) {
    for (int32_t g = 0; g < 4; ++g) {
        EXPECT_TRUE(IsUltimateGroupOpen(g));
        EXPECT_EQ(CountUnlockedUltimateChallenges(g), 1) << g;
        EXPECT_TRUE(IsUltimateChallengeUnlocked(g, 0));
        EXPECT_FALSE(IsUltimateChallengeUnlocked(g, 1));
    }
    EXPECT_FALSE(IsUltimateGroupOpen(4));
    EXPECT_EQ(CountUnlockedUltimateChallenges(4), 0);
    EXPECT_EQ(CountOpenUltimateGroups(), 4);
    // A failed attempt (rank 5) unlocks nothing.
    StoreUltimateResult(0, 0, kUltimateRankFailedStored, false, 0);
    EXPECT_FALSE(IsUltimateChallengeUnlocked(0, 1));
}

// Final entry n, for n from 0 to 3, belongs to group n, so clearing group 2 unlocks entry 2 alone.
// The count is then 1 while the unlocked index is 2: a count must not be used as an upper bound
// for indices here.
TEST_F(UltimateRecords, TheFinalGroupOpensOnAnyClearedGroupAndItsEntriesNeedNotBeContiguous) {
    ClearGroup(2);
    EXPECT_TRUE(IsUltimateGroupOpen(4));
    EXPECT_EQ(CountOpenUltimateGroups(), 5);
    EXPECT_FALSE(IsUltimateChallengeUnlocked(4, 0));
    EXPECT_TRUE(IsUltimateChallengeUnlocked(4, 2));
    EXPECT_FALSE(IsUltimateChallengeUnlocked(4, 4));
    EXPECT_EQ(CountUnlockedUltimateChallenges(4), 1);
}

// Finding an unlock also marks it as announced, so the same question asked again answers
// `kUltimateNone` for both group and index.
TEST_F(UltimateRecords, ClearingAGroupsLastChallengeAnnouncesItsFinalEntryOnce) {
    ClearGroup(2);
    uint8_t g = 0, i = 0;
    FindNewUltimateUnlock(2, 9, &g, &i);
    EXPECT_EQ(g, 4);
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(IsUltimateAnnounced(4, 2));
    FindNewUltimateUnlock(2, 9, &g, &i);
    EXPECT_EQ(g, kUltimateNone);
    EXPECT_EQ(i, kUltimateNone);
}

TEST_F(UltimateRecords, AnnouncementsFollowTheReturnedChallenge) {
    struct Case {
        const char* what;
        void (*prepare)();
        int32_t group, index;
        uint8_t wantGroup, wantIndex;
    };
    // Each case stores its results, then asks as if the player had just returned from the given
    // challenge. Clearing only (3, 4) announces nothing because the rest of group 3 is open, while
    // final entries 0 to 3 together bring up entry 4.
    const Case cases[] = {
        {"next in the group", [] { Clear(1, 0); }, 1, 0, 1, 1},
        {"not cleared", [] {}, 1, 0, kUltimateNone, kUltimateNone},
        {"last of an uncleared group", [] { Clear(3, 4); }, 3, 4, kUltimateNone, kUltimateNone},
        {"the last final entry after the other four",
         [] {
             for (int32_t k = 0; k < 4; ++k) Clear(4, k);
         },
         4, 3, 4, 4},
        {"a final entry before the other four", [] { Clear(4, 3); }, 4, 3, kUltimateNone, kUltimateNone},
    };
    for (const Case& c : cases) {
        // Wipes the stored results, so that what one case cleared cannot unlock anything in the
        // next.
        std::memset(data_.m_challenges, 0, sizeof data_.m_challenges);
        c.prepare();
        uint8_t g = 0, i = 0;
        FindNewUltimateUnlock(c.group, c.index, &g, &i);
        EXPECT_EQ(g, c.wantGroup) << c.what;
        EXPECT_EQ(i, c.wantIndex) << c.what;
    }
}

TEST_F(UltimateRecords, TheRewardIsDueOnceEveryChallengeIsClearedAndTheBitIsClear) {
    for (int32_t g = 0; g < kUltimateGroups; ++g) ClearGroup(g);
    // Storing rank 0 over the rank 3 just written takes the clear back: a store overwrites and
    // does not keep the better rank. One missing challenge out of 35 is enough to withhold the
    // reward.
    StoreUltimateResult(4, 4, 0, false, 0);
    EXPECT_FALSE(IsUltimateRewardDue());
    Clear(4, 4);
    EXPECT_TRUE(IsUltimateRewardDue());
    data_.SetMilestoneFlags(kUltimateAllClearBit, true);
    EXPECT_FALSE(IsUltimateRewardDue());
    // The records live at system-data offset 116 + 8 n.
    uint8_t image[CSystemData::kImageSize];
    data_.WriteImage(image);
    // Entry 34 is (4, 4), the last one. Its rank is the second byte of its eight, at 116 + 272 + 1
    // = 389, and holds the 3 that `Clear` stores.
    EXPECT_EQ(image[116 + 8 * 34 + 1], 3);
}

// With no challenge running the index reads 0, which is also a valid index, so only the group
// tells whether there is one. Setting a value then returns null and stores nothing to take.
TEST_F(UltimateRecords, TheHandOverRecordNamesTheRunningChallengeAndCarriesItsValue) {
    EXPECT_EQ(GetUltimateChallengeGroup(), kUltimateNone);
    EXPECT_EQ(GetUltimateChallengeIndex(), 0);
    EXPECT_EQ(SetUltimateResultValue(5), nullptr);
    PutUltimateHandOver(3, 2);
    EXPECT_EQ(GetUltimateChallengeGroup(), 3);
    EXPECT_EQ(GetUltimateChallengeIndex(), 2);
    ASSERT_NE(SetUltimateResultValue(-1), nullptr);
    UltimateHandOver r{};
    ASSERT_TRUE(TakeUltimateHandOver(&r));
    EXPECT_EQ(r.group, 3);
    EXPECT_EQ(r.index, 2);
    EXPECT_EQ(r.started, 1);
    EXPECT_EQ(r.value, -1);
    // Taken once: a result is processed once.
    EXPECT_FALSE(TakeUltimateHandOver(&r));
    EXPECT_EQ(GetUltimateChallengeGroup(), kUltimateNone);
}

// The flat number adds the sizes of the earlier groups, 10, 5, 10 and 5, to the index: (3, 4) is
// 25 + 4 = 29. Names count from one, so index 1 prints as 2, and the last argument adds its suffix
// in the final group but not in group 0.
TEST(UltimateCatalogue, FlatNumbersAndFlagNames) {
    EXPECT_EQ(GetUltimateChallengeNumber(0, 9), 9);
    EXPECT_EQ(GetUltimateChallengeNumber(1, 0), 10);
    EXPECT_EQ(GetUltimateChallengeNumber(3, 4), 29);
    EXPECT_EQ(GetUltimateChallengeNumber(4, 4), 34);
    char name[64];
    ASSERT_TRUE(FormatUltimateFlagName(name, sizeof name, 4, 1, true));
    EXPECT_EQ(std::string(name), "ULTIMATE_究極闘技2_1");
    ASSERT_TRUE(FormatUltimateFlagName(name, sizeof name, 4, 1, false));
    EXPECT_EQ(std::string(name), "ULTIMATE_究極闘技2");
    ASSERT_TRUE(FormatUltimateFlagName(name, sizeof name, 0, 9, true));
    EXPECT_EQ(std::string(name), "ULTIMATE_乱戦闘技10");
    // Twelve bytes cannot hold the nine of the prefix, the group's name, a digit and the
    // terminator, so the call reports failure.
    EXPECT_FALSE(FormatUltimateFlagName(name, 12, 0, 0, false));
    EXPECT_FALSE(FormatUltimateFlagName(name, sizeof name, 5, 0, false));
    EXPECT_EQ(UltimateSkillFlagId(1, 4), 0);
    EXPECT_EQ(UltimateSkillFlagId(2, 4), 1686);
}

// Ranks 1 to 4 clear a challenge and open the next one; never attempted (0) and failed (5) do not.
TEST_F(UltimateRecords, EveryRankFromOneToFourClearsAChallenge) {
    // The same entry is overwritten each time and the fourth argument stays true, so the rank
    // alone decides. Rank 5 after rank 4 locks the next challenge again: unlocking is worked out
    // from the stored rank and not remembered.
    for (uint8_t rank = 0; rank <= 5; ++rank) {
        StoreUltimateResult(0, 0, rank, true, 100);
        const bool cleared = rank >= 1 && rank <= 4;
        EXPECT_EQ(IsUltimateChallengeCleared(0, 0), cleared) << int(rank);
        EXPECT_EQ(IsUltimateChallengeUnlocked(0, 1), cleared) << int(rank);
    }
}

// An index outside its group reaches no entry: nothing is stored for it and it reads as never attempted.
TEST_F(UltimateRecords, IndicesOutsideAGroupReachNoEntry) {
    // Flat numbers make these indices dangerous: without a range check (0, 10) would land on the
    // entry of (1, 0), and (1, -1) on that of (0, 9).
    for (int32_t g = 0; g < 5; ++g)
        for (const int32_t i : {-1, UltimateGroupCount(g)}) {
            StoreUltimateResult(g, i, 3, true, 7);
            EXPECT_EQ(GetUltimateRank(g, i), kUltimateRankNever) << g << " " << i;
        }
    // A second sweep over the valid entries, after all the stores, catches a value that landed in
    // a neighbouring group.
    for (int32_t g = 0; g < 5; ++g)
        for (int32_t i = 0; i < UltimateGroupCount(g); ++i) {
            EXPECT_EQ(GetUltimateRank(g, i), kUltimateRankNever) << g << " " << i;
            EXPECT_EQ(GetUltimateBest(g, i), 0) << g << " " << i;
        }
}

}  // namespace
