#include "src/minigame/survival_tag/tag_orders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "tests/support/scenario_tables_scope.h"

namespace {

using survival_tag::COrderManager;

class TagOrders : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pMtRandom;
        random.Seed(7u);
        g_pMtRandom = &random;
        ASSERT_EQ(orders.Setup(), 1);
    }
    void TearDown() override { g_pMtRandom = saved; }
    int32_t KindOf(uint32_t order) const { return order < 37 ? orders.entries[order].kind : -1; }
    zelk_test::ScenarioTablesScope scenario{true};
    CMtRandom random;
    CMtRandom* saved = nullptr;
    COrderManager orders;
};

TEST_F(TagOrders, TheTableHoldsEveryOrderOnceInItsKindsList) {
    EXPECT_EQ(orders.CountKind(0), 25u);
    EXPECT_EQ(orders.CountKind(1), 6u);
    EXPECT_EQ(orders.CountKind(2), 6u);
    // Rows whose message ids and flag slots are out of order in the table.
    EXPECT_EQ(orders.entries[3].messageId, 112);
    EXPECT_EQ(orders.entries[14].flagB, 1511);
    EXPECT_EQ(orders.entries[24].messageId, 145);
    EXPECT_EQ(orders.entries[36].flagA, 1526);
    for (int32_t k = 0; k < 3; ++k) {
        const auto& l = orders.lists[k];
        std::vector<uint32_t> got(l.list, l.list + l.count);
        for (uint32_t o : got) EXPECT_EQ(KindOf(o), k) << o;
        EXPECT_EQ(std::set<uint32_t>(got.begin(), got.end()).size(), got.size());
    }
    // The plain list has been shuffled away from table order.
    std::vector<uint32_t> plain(orders.lists[0].list, orders.lists[0].list + 25);
    EXPECT_FALSE(std::is_sorted(plain.begin(), plain.end()));
}

TEST_F(TagOrders, TheSlotNumberPicksTheKind) {
    // slot → kind drawn while every list is full
    const struct {
        uint32_t slot;
        int32_t kind;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 2}, {5, 0}, {6, 1}, {8, 2}, {12, 1}, {14, 2}, {19, 0}};
    for (const auto& c : cases) {
        COrderManager fresh;
        fresh.Setup();
        EXPECT_EQ(KindOf(fresh.PickNext(c.slot)), c.kind) << c.slot;
    }
    EXPECT_EQ(orders.PickNext(37), survival_tag::kNoOrderPicked);
}

TEST_F(TagOrders, ExhaustedListsFallBackToPlainThenGaugeThenNothing) {
    // Picture slots after the six picture orders are gone draw plain ones.
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(KindOf(orders.PickNext(4)), 2);
    EXPECT_EQ(KindOf(orders.PickNext(4)), 0);
    // With plain used up, a plain slot draws gauge orders.
    while (orders.lists[0].next < orders.lists[0].count) orders.PickNext(1);
    EXPECT_EQ(KindOf(orders.PickNext(1)), 1);
    while (orders.lists[1].next < orders.lists[1].count) orders.PickNext(1);
    EXPECT_EQ(orders.PickNext(1), survival_tag::kNoOrderPicked);
    EXPECT_EQ(orders.PickNext(4), survival_tag::kNoOrderPicked);
}

TEST_F(TagOrders, ClearingIsReadFromTheOrdersSecondFlagAndResetClearsBoth) {
    EXPECT_EQ(orders.IsCurrentCleared(), 0);  // no order
    orders.current = 14;
    EXPECT_EQ(orders.IsCurrentCleared(), 0);
    CScenarioState::SetNamedFlag(1511, 1);
    EXPECT_EQ(orders.IsCurrentCleared(), 1);
    CScenarioState::SetNamedFlag(1510, 1);
    orders.PickNext(0);
    orders.active = 1;
    orders.Reset();
    EXPECT_EQ(CScenarioState::TestNamedFlag(1510, 1), 0);
    EXPECT_EQ(orders.IsCurrentCleared(), 0);
    for (const auto& l : orders.lists) EXPECT_EQ(l.next, 0u);
    EXPECT_EQ(orders.current, 14u);  // kept
    EXPECT_EQ(orders.active, 1);
}

// The draw lists come from the game's generator: the same seed deals the same lists, another seed others.
TEST(TagShuffle, TheDrawListsAreDealtFromTheGamesGenerator) {
    zelk_test::ScenarioTablesScope scenario{true};
    CMtRandom* saved = g_pMtRandom;
    CMtRandom random;
    g_pMtRandom = &random;
    auto deal = [&](uint32_t seed) {
        random.Seed(seed);
        COrderManager orders;
        orders.Setup();
        std::vector<uint32_t> all;
        for (const auto& l : orders.lists) all.insert(all.end(), l.list, l.list + l.count);
        orders.Release();
        return all;
    };
    const std::vector<uint32_t> first = deal(7u);
    EXPECT_EQ(first.size(), 37u);
    EXPECT_EQ(deal(7u), first);
    EXPECT_NE(deal(8u), first);
    g_pMtRandom = saved;
}

}  // namespace
