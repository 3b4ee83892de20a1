/*
 * Builds a small scenario table and checks how CScenarioTypeSelect lists it as groups holding
 * scenarios, cut down by a group mask, a type filter and an exclude flag. The fixture loads the
 * table before each test, and a test that needs other data calls Scenarios again before it
 * constructs a selector. Instance queries take a group index and a position in the filtered list,
 * while the static look-ups take a scenario id or a kind and need no selector.
 */
#include "src/scenario_type_select/scenario_type_select.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/src/scenario_manager/scenario_fixture.h"

namespace {

using scenario_test::Entry;
using scenario_test::Group;
using zelk_test::scenario_item;
using zelk_test::ScenarioFileSpec;

class ScenarioTypeSelectTest : public scenario_test::ScenarioManagerTest {
protected:
    // Kind 10 groups 0x0A00 (battles and an adventure) and 0x0A01 (no battle), a kind 5 group of battles.
    void SetUp() override {
        ScenarioManagerTest::SetUp();
        ScenarioFileSpec s;
        // The kind is what the type filter selects on; the fixed 110 is what GetMissionType is
        // expected to return later.
        auto named = [](int32_t kind, const char* name) {
            zelk_test::ScenarioEntrySpec e = Entry(kind, 110);
            e.name = name;
            return e;
        };
        zelk_test::ScenarioEntrySpec titled = named(1, "B2");
        // Kind 27 is placed first, so a title look-up that simply took the first item would give
        // t27 and fail the t12 check.
        titled.params = zelk_test::scenario_list({scenario_item(27, {"t27"}), scenario_item(12, {"t12"})});
        // An entry's position in its group is the low half of its id: titled is third in 0x0A00,
        // hence 0x0A000002, and B6 is 0x05000001.
        s.groups = {Group(0x0A00, 10, {named(1, "B1"), named(0, "A1"), titled, named(-1, "U1")}, "ULT_A"),
                    Group(0x0A01, 10, {named(0, "A2")}, "ULT_B"), Group(0x0500, 5, {named(1, "B5"), named(1, "B6")}, "SUB")};
        Scenarios(s);
    }
};

TEST_F(ScenarioTypeSelectTest, BattlesOfTheKindTenGroupsAreListedUnderTheirGroups) {
    // Mask bits count down from the top, 0x80000000 >> kind: kind 10 gives 0x00200000 and kind 1
    // gives 0x40000000.
    CScenarioTypeSelect select(0x00200000, 0x40000000, 0);
    ASSERT_EQ(select.GroupItemCount(), 2u);  // the kind 5 group is outside the mask
    EXPECT_STREQ(select.GetGroupName(0), "ULT_A");
    EXPECT_EQ(select.GetScenarioCount(0), 2u);
    EXPECT_EQ(select.GetScenarioCount(1), 0u);  // listed with no battle
    EXPECT_EQ(select.GetScenarioCount(2), 0u);
    EXPECT_EQ(select.GetGroupName(2), nullptr);
    EXPECT_EQ(select.GetScenarioId(0, 0), 0x0A000000u);
    // List position 1 is not id ...01: the adventure A1 holds that id and is filtered out, so B2
    // moves up.
    EXPECT_EQ(select.GetScenarioId(0, 1), 0x0A000002u);
    EXPECT_EQ(select.GetScenarioId(0, 2), kNoScenario);  // n equal to the count
    EXPECT_EQ(select.GetScenarioId(5, 0), kNoScenario);
    EXPECT_STREQ(select.GetListedName(0, 1), "B2");
    EXPECT_EQ(select.GetListedName(0, 2), nullptr);
    EXPECT_STREQ(select.GetScenarioTitle(0, 1), "t12");  // kind 12 before kind 27
    EXPECT_EQ(select.GetScenarioTitle(0, 0), nullptr);
    // Changing the filter relists the same object: group 0 now holds A1 and U1, and the group that
    // was empty gains A2.
    select.SetTypeFilter(0x80000000);  // adventures (and the unset kind)
    EXPECT_EQ(select.GetScenarioCount(0), 2u);
    EXPECT_STREQ(select.GetListedName(0, 1), "U1");
    EXPECT_EQ(select.GetScenarioCount(1), 1u);
}

TEST_F(ScenarioTypeSelectTest, TheUnsetKindIsListedByTheTopOrTheBottomBitUnlessExcluded) {
    struct Case {
        uint32_t filter;
        int32_t exclude;
        uint32_t count;
    };
    // Group 0 holds one adventure and one unset entry: the top bit lists both, the bottom bit only
    // U1, and exclude removes U1 from either. 0x20000000 stands for kind 2, which no entry has.
    const Case cases[] = {{0x80000000, 0, 2}, {0x00000001, 0, 1}, {0x80000000, 1, 1}, {0x00000001, 1, 0}, {0x20000000, 0, 0}};
    for (const Case& c : cases) {
        CScenarioTypeSelect select(0x00200000, c.filter, c.exclude);
        EXPECT_EQ(select.GetScenarioCount(0), c.count) << std::hex << c.filter << " " << c.exclude;
    }
}

TEST_F(ScenarioTypeSelectTest, LabelsAndLookUpsById) {
    struct Case {
        uint32_t id;
        const char* label;
    };
    const Case cases[] = {{0x0A000000, "(BTL) "}, {0x0A000001, "(ADV) "}, {0x0A000003, "(---) "}, {0x0A000009, nullptr}};
    for (const Case& c : cases) {
        const char* got = CScenarioTypeSelect::GetKindLabel(c.id);
        // A std::string must not be built from a null pointer, so both sides turn null into the
        // same text first.
        EXPECT_EQ(got != nullptr ? std::string(got) : "<null>", c.label != nullptr ? c.label : "<null>") << std::hex << c.id;
    }
    EXPECT_EQ(CScenarioTypeSelect::KindLabel(6), nullptr);
    EXPECT_STREQ(CScenarioTypeSelect::KindLabel(5), "(---) ");
    EXPECT_STREQ(CScenarioTypeSelect::GetNameById(0x05000001), "B6");
    EXPECT_EQ(CScenarioTypeSelect::GetMissionType(0x05000001), 110);
    EXPECT_EQ(CScenarioTypeSelect::GetScenarioKind(0x0A000001), 0);
}

TEST_F(ScenarioTypeSelectTest, BuiltBeforeTheTableLoadsItListsNothing) {
    delete manager->files[0];
    // Without this the manager would keep a pointer to the deleted table.
    manager->files[0] = nullptr;
    CScenarioTypeSelect select(0xFFFFFFFF, 0xFFFFFFFF, 0);
    EXPECT_EQ(select.GroupItemCount(), 0u);
    EXPECT_EQ(select.ScenarioItemCount(), 0u);
    EXPECT_EQ(select.GetScenarioId(0, 0), kNoScenario);
    EXPECT_EQ(select.GetListedName(0, 0), nullptr);
    EXPECT_EQ(select.GetScenarioTitle(0, 0), nullptr);
    EXPECT_EQ(CScenarioTypeSelect::GetKindLabel(0x0A000000), nullptr);
    select.SetTypeFilter(0x40000000);
    EXPECT_EQ(select.GroupItemCount(), 0u);
}

TEST_F(ScenarioTypeSelectTest, ListingStopsAtTheHeaderScenarioCount) {
    ScenarioFileSpec s;
    s.groups = {Group(0x0A00, 10, {Entry(1, 1), Entry(1, 2), Entry(1, 3)})};
    // The header count caps the listing, so the third battle is left out of both the total and the
    // group's count.
    s.scenarioCount = 2;  // fewer than the battles it holds
    Scenarios(s);
    CScenarioTypeSelect select(0x00200000, 0x40000000, 0);
    EXPECT_EQ(select.ScenarioItemCount(), 2u);
    EXPECT_EQ(select.GetScenarioCount(0), 2u);
    // A header asking for far more room than the file holds gets room for the file's entries only.
    s.scenarioCount = 0xFFFFFFFFu;
    Scenarios(s);
    CScenarioTypeSelect all(0x00200000, 0x40000000, 0);
    EXPECT_EQ(all.ScenarioItemCount(), 3u);
}

}  // namespace
