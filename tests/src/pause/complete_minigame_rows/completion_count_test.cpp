/*
 * Checks the final tally, which records complete rows as bits in the save data and grants an
 * unlock only when no row is missing. One test meets the goal of every row, and the other then
 * spoils a single one. Unlocks land in a global list, so the fixture empties it before a test and
 * puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "src/map/action_map_manager.h"
#include "src/menu/completion_record.h"
#include "tests/src/pause/complete_minigame_rows/minigame_rows_fixture.h"

namespace zelk_test {
namespace {

class CompletionCountTest : public MinigameRowsTest {
protected:
    void SetUp() override {
        MinigameRowsTest::SetUp();
        m_unlocks = g_RecordedCompletionUnlocks;
        g_RecordedCompletionUnlocks.clear();
    }
    void TearDown() override {
        g_RecordedCompletionUnlocks = m_unlocks;
        MinigameRowsTest::TearDown();
    }
    // Records that meet every row's goal.
    void CompleteEverything() {
        for (uint32_t c = 0; c < 4; ++c) Put32(58000 + 4 * c, 3);
        for (uint32_t i = 0; i < 3; ++i) Put32(79512 + 4 * i, 1);
        for (uint32_t level = 0; level < 5; ++level) Put32(59020 + 32 + 4 * level, 7);
        for (uint32_t g = 0; g < 4; ++g) Put8(60176 + g, 0x0F);
        Put32(62336, 200);
        // The best score sits from bit 20 up, and 900 is the lowest that passes.
        for (uint32_t n = 0; n < 11; ++n) Put32(61212 + 4 * n, 900u << 20 | 1u);
        for (uint32_t at : {63376u, 64416u, 65468u, 66504u, 79528u}) Put32(at, 20000);
        for (uint32_t at : {74848u, 67532u, 68568u}) Put32(at, 10000);
        for (uint32_t i = 0; i < 23; ++i) Put32(69608 + 4 * i, 1);
        Put32(75880, 2);
        Put32(76664, 50);
        Put32(78728, 1);
        Put32(79256, 50);
        SetShogi(5);
        Put32(72692, 50000);
        const uint32_t targets[4] = {2300, 2800, 3000, 3500};
        for (uint32_t c = 0; c < 4; ++c) Put32(73736 + 4 * c, targets[c]);
        Put32(73760, uint32_t(-5));
        // The top 18 bits are set, one for each kind of fish.
        Put32(76672, 0xFFFFC000u);
    }

private:
    std::vector<int32_t> m_unlocks;
};

TEST_F(CompletionCountTest, AllRowsCompleteRecordsEveryRowAndGrantsTheUnlock) {
    CompleteEverything();
    for (int32_t row = 0; row < kMinigameRows; ++row) EXPECT_EQ(TestMinigameRow(row), 1) << "row " << row;
    // The run counter is global and keeps counting across tests, so only its increase is checked.
    const int32_t runs = g_completedCategoryCounts;
    CountCompletedCategories();
    EXPECT_EQ(g_completedCategoryCounts, runs + 1);
    // The 22 rows fill bits 31 down to 10, which makes 0xFFFFFC00.
    EXPECT_EQ(Get32(40236), 0xFFFFFC00u);
    EXPECT_EQ(std::count(g_RecordedCompletionUnlocks.begin(), g_RecordedCompletionUnlocks.end(), 802), 1);
}

TEST_F(CompletionCountTest, OneIncompleteRowWithholdsTheUnlockButRecordsTheOthers) {
    CompleteEverything();
    // Lower is better in golf, so -4 just misses the goal of -5.
    Put32(73760, uint32_t(-4));  // golf, row 20
    CountCompletedCategories();
    // Row 20 is bit 11, so the word becomes 0xFFFFF400.
    EXPECT_EQ(Get32(40236), 0xFFFFFC00u & ~(1u << (31 - 20)));
    EXPECT_EQ(std::count(g_RecordedCompletionUnlocks.begin(), g_RecordedCompletionUnlocks.end(), 802), 0);
}

}  // namespace
}  // namespace zelk_test
