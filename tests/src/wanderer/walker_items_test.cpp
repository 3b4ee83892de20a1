/*
 * Checks how a drawn person is given a carried item: the model number, variant, draw flags and
 * kind bits select a category, the category's mask limits the items, and one step of the 15-bit
 * generator picks among them. The fixture supplies one draw with its info and an action stage, and
 * the tests change their fields directly. Kind bits and generator state are globals shared between
 * tests, so the kind table is cleared after each one.
 */
#include <gtest/gtest.h>

#include <set>

#include "src/human_draw.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/walker_items.h"
#include "tests/src/entity/entity_fixture.h"

namespace {

class WalkerItemsTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        stage = new CActionStage(7, 12, 4, kActionNoParent);
        stage->m_stageId = ST_HAZURO;
        // The kind is the index into g_WalkerKindTable, which is why the cases write their bits to
        // entry 40.
        info.m_kind = 40;
        draw.m_info = &info;
        draw.m_flags = 0;
    }
    void TearDown() override {
        // The table outlives the fixture, and bits left in entry 40 would change the category seen
        // by a later test.
        for (uint32_t& w : g_WalkerKindTable) w = 0;
        EntityWorldTest::TearDown();
    }
    // The items a draw receives over the generator's whole cycle.
    std::set<int32_t> ItemsOverTheCycle() {
        std::set<int32_t> items;
        // Trying each of the 32768 states makes the result exact: an item missing from the set
        // cannot be picked from any seed.
        for (uint32_t s = 0; s < 0x8000; ++s) {
            g_Random15State = s;
            items.insert(draw.PickCarriedItem());
        }
        return items;
    }
    CActionStage* stage = nullptr;
    human_draw::CHumanInfo info;
    CHumanDraw draw;
};

TEST_F(WalkerItemsTest, CategoryComesFromModelNumberVariantFlagsAndKindBits) {
    struct Case {
        int32_t model;
        int32_t variant;
        uint32_t drawFlags;
        uint32_t kindBits;
        int32_t category;
    };
    // The rows also fix which input wins. Bit 0x20000 as a draw flag gives model 41 category 11,
    // but as a kind bit it gives 6, and model 56 stays at 11 even with that kind bit.
    const Case cases[] = {
        {56, 0, 0, 0, 11},           {41, 0, 0, 0x1000, 11},  {11, 0, 0, 0, 11},     {39, 0, 0, 0, 11},
        {41, 1, 0, 0, 11},           {41, 2, 0, 0, 11},       {41, 0, 0x20000, 0, 11}, {41, 0, 0, 0x20000, 6},
        {23, 0, 0, 0x20000, 6},      {13, 0, 0, 0x4, 5},      {41, 0, 0, 0x8, 3},     {41, 0, 0, 0x20, 4},
        {13, 0, 0, 0x10, 4},         {13, 0, 0, 0, 2},        {51, 0, 0, 0x2, 10},    {23, 0, 0, 0x800, 8},
        {23, 0, 0, 0x4000, 9},       {51, 0, 0, 0x100, 9},    {23, 0, 0, 0, 7},       {30, 0, 0, 0, 11},
        {56, 0, 0, 0x20000, 11},     {55, 0, 0, 0x20000, 6},
    };
    for (const Case& c : cases) {
        draw.m_bodyClass = c.model;
        draw.m_variantValue = c.variant;
        draw.m_flags = c.drawFlags;
        g_WalkerKindTable[40] = c.kindBits;
        EXPECT_EQ(draw.GetCarryCategory(), c.category) << c.model << " bits " << std::hex << c.kindBits;
    }
    // Without an info the kind bits read clear.
    draw.m_info = nullptr;
    draw.m_bodyClass = 13;
    draw.m_flags = 0;
    draw.m_variantValue = 0;
    g_WalkerKindTable[40] = 0x20000;
    EXPECT_EQ(draw.GetCarryCategory(), 2);
}

// Item i is stored in bit 31 - i. In 0x00380000 bits 21, 20 and 19 are set, which are items 10, 11
// and 12.
TEST_F(WalkerItemsTest, MasksSetOneHighBitPerAllowedItem) {
    BuildCarryItemMasks();
    EXPECT_EQ(CarryItemMask(0), 0xFEBF0000u);  // items 7 and 9 off
    EXPECT_EQ(CarryItemMask(6), 0x00380000u);  // items 10, 11 and 12
    EXPECT_EQ(CarryItemMask(11), 0u);
    for (int32_t c = 0; c < kCarryCategoryCount; ++c) EXPECT_EQ(CarryItemMask(c) & 0xFFFFu, 0u) << c;
}

TEST_F(WalkerItemsTest, PicksOnlyItemsAllowedForTheCategoryAndByCategoryZero) {
    struct Case {
        int32_t model;
        uint32_t kindBits;
        std::set<int32_t> items;
    };
    const Case cases[] = {
        {41, 0x20000, {10, 11, 12}},                      // category 6
        {23, 0, {0, 1, 3, 6, 8, 10, 11, 12, 13, 14}},      // category 7: its 7 and 9 are masked by category 0
        {13, 0, {2, 4, 5, 6, 8, 10, 13, 15}},              // category 2
    };
    for (const Case& c : cases) {
        draw.m_bodyClass = c.model;
        g_WalkerKindTable[40] = c.kindBits;
        // Equality fails both when a forbidden item turns up and when an allowed one is never
        // reached.
        EXPECT_EQ(ItemsOverTheCycle(), c.items) << c.model;
    }
}

TEST_F(WalkerItemsTest, NothingOutsideTheStreetStageOrForCategoryNone) {
    draw.m_bodyClass = 23;
    stage->m_stageId = 5;
    g_Random15State = 77;
    EXPECT_EQ(draw.PickCarriedItem(), kCarriedItemNone);
    EXPECT_EQ(g_Random15State, 77u);  // no draw spent
    EXPECT_EQ(GetDefaultCarryCategory(), kCarryCategoryNone);
    stage->m_stageId = ST_HAZURO;
    EXPECT_EQ(GetDefaultCarryCategory(), 0);
    // Back on the street stage, model 11 falls in category 11, whose mask is empty, so the
    // generator must still stand at 77.
    draw.m_bodyClass = 11;
    EXPECT_EQ(draw.PickCarriedItem(), kCarriedItemNone);
    EXPECT_EQ(g_Random15State, 77u);
    draw.m_bodyClass = 23;
    draw.PickCarriedItem();
    // From 77 the step gives 6545 + 127 = 6672, which is below 0x8000, so the mask does not alter
    // it here.
    EXPECT_EQ(g_Random15State, (77u * 85 + 127) & 0x7FFF);  // one draw for a pick
}

// Item numbers run from 0 to 15, and a number on either side of that range gives a null name. The
// first group ends at 12 and the second covers 13 to 15.
TEST_F(WalkerItemsTest, ModelNamesAndGroups) {
    EXPECT_STREQ(GetCarriedItemModelName(0), "ACOKA0135");
    EXPECT_STREQ(GetCarriedItemModelName(12), "ACOKA0175");
    EXPECT_STREQ(GetCarriedItemModelName(14), "ACQEB0101");
    EXPECT_EQ(GetCarriedItemModelName(16), nullptr);
    EXPECT_EQ(GetCarriedItemModelName(-1), nullptr);
    EXPECT_TRUE(IsFirstGroupCarriedItem(12));
    EXPECT_FALSE(IsFirstGroupCarriedItem(13));
    EXPECT_TRUE(IsSecondGroupCarriedItem(13));
    EXPECT_TRUE(IsSecondGroupCarriedItem(15));
    EXPECT_FALSE(IsSecondGroupCarriedItem(16));
}

}  // namespace
