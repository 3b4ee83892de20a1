/*
 * Tests that recording a completion unlock sets the scenario flag with the same id, appends the id
 * to the recorded list, updates the last item and count, and marks the matching bit in the system
 * data. The fixture points g_pSystemData at its own object and empties the two unlock globals
 * before a test, then puts the pointer back and empties them again.
 */
#include "src/pause/completion_unlock.h"

#include <gtest/gtest.h>

#include "src/msg/scenario_state.h"
#include "src/save_data/system_data.h"
#include "tests/support/scenario_tables_scope.h"

namespace {

class CompletionUnlockTest : public ::testing::Test {
protected:
    // The story flags this test sets are put back when it ends.
    zelk_test::ScenarioTablesScope tables{true};
    void SetUp() override {
        saved = g_pSystemData;
        g_pSystemData = &system;
        g_RecordedCompletionUnlocks.clear();
        g_CompletionUnlocks = {};
    }
    void TearDown() override {
        for (int32_t id : {801, 1586, 1587}) CScenarioState::SetNamedFlag(id, 0);
        g_pSystemData = saved;
        g_RecordedCompletionUnlocks.clear();
        g_CompletionUnlocks = {};
    }
    CSystemData system;
    CSystemData* saved = nullptr;
};

TEST_F(CompletionUnlockTest, RecordingSetsTheEntrysFlagAndItsMilestoneBit) {
    struct Case {
        int32_t id;
        uint32_t milestone;  // the only milestone bit set afterwards, 0 for none
        int32_t carried;     // the only carried completion bit set afterwards, -1 for none
    };
    constexpr Case kCases[] = {{801, 0, 9}, {1586, 0x8, -1}, {1587, 0x20000, -1}};
    constexpr uint32_t kMilestones[] = {0x8, 0x20000};
    for (const Case& c : kCases) {
        // A fresh record per case keeps one id's bit out of the next id's checks, while the list
        // and the count add up over all three cases.
        system = CSystemData{};
        ASSERT_EQ(CScenarioState::TestNamedFlag(c.id, 1), 0) << c.id;
        RecordCompletionUnlock(c.id);
        EXPECT_EQ(CScenarioState::TestNamedFlag(c.id, 1), 1) << c.id;
        for (uint32_t bit : kMilestones)
            EXPECT_EQ(system.TestMilestoneFlags(bit), bit == c.milestone ? 1 : 0) << c.id << " bit " << bit;
        for (int32_t n = 0; n < 32; ++n)
            EXPECT_EQ(system.TestCompletionBit(n), n == c.carried ? 1 : 0) << c.id << " carried bit " << n;
        EXPECT_EQ(g_CompletionUnlocks.lastItem, c.id);
    }
    EXPECT_EQ(g_RecordedCompletionUnlocks, (std::vector<int32_t>{801, 1586, 1587}));
    EXPECT_EQ(g_CompletionUnlocks.count, 3);
}

TEST_F(CompletionUnlockTest, WithoutSystemDataOnlyTheFlagIsSet) {
    g_pSystemData = nullptr;
    RecordCompletionUnlock(1587);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1587, 1), 1);
    // The fixture's object still exists but is no longer pointed at, so 1587 must not leave its
    // bit there.
    EXPECT_EQ(system.TestMilestoneFlags(0x20000), 0);
}

}  // namespace
