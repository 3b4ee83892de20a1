#include "src/scenario_manager/scenario_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "src/action/action_common_popup.h"
#include "src/action/action_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_callback.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_val.h"
#include "src/mission/title_services.h"
#include "src/save_data/protagonist_record.h"
#include "src/file/file_caption.h"
#include "src/fighter/fighter.h"
#include "src/item_inventory.h"
#include "tests/src/scenario_manager/scenario_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/item_table_texts.h"
#include "tests/support/story_table_writer.h"
#include "tests/support/item_table_texts.h"
#include "src/item_inventory.h"
#include "src/msg/ccc.h"
#include "engine/base/heap_category.h"
#include "engine/base/text_encoding.h"

namespace {

using scenario_test::Entry;
using scenario_test::Group;
using zelk_test::scenario_item;
using zelk_test::scenario_list;
using zelk_test::ScenarioEntrySpec;
using zelk_test::ScenarioFileSpec;

// The three suites add nothing to the fixture; they only sort the test names, so set-up shared by
// all of them belongs in ScenarioManagerTest.
class ScenarioManagerQueries : public scenario_test::ScenarioManagerTest {};

// A battle entry whose condition list holds flag (7, bit) = 1.
ScenarioEntrySpec TriggeredBy(int32_t bit, int32_t missionType, const char* trigger = "F_FIGHT") {
    // The first argument is the entry's kind, the value GetScenarioKind() hands back, and the
    // second its mission type.
    ScenarioEntrySpec e = Entry(1, missionType);
    e.trigger = trigger;
    // The trigger name and the condition list are independent: entries built here share the
    // default name while each waits on its own bit. The name answers FindScenarioByFlagName(), the
    // list answers FindScenarioByFlag().
    e.conditions = scenario_item(16, {7, bit, 1});
    return e;
}

TEST_F(ScenarioManagerQueries, EveryQueryGivesItsAbsentAnswerWithoutTheScenarioTable) {
    // A well-formed id goes on the stack first, so the absent answers below come from the missing
    // table and not from an empty stack.
    CMissionStack::SetScenarioId(0x02000000);
    // Only the combination is ruled out: either half may be true by itself without a table.
    EXPECT_FALSE(manager->AreFilesReady() && manager->HasScenarioData());
    EXPECT_EQ(manager->FindScenario(0x02000000), nullptr);
    EXPECT_EQ(manager->GetMissionType(0x02000000), 0);
    EXPECT_EQ(manager->GetTriggerFlagName(0x02000000), nullptr);
    EXPECT_EQ(manager->FindScenarioByFlag(7, 3, 1), -1);
    EXPECT_EQ(manager->FindScenarioByMissionType(102), -1);
    // This query falls back to the title mission instead of 0 or -1, so a caller always has a
    // mission to run when the chain cannot be followed.
    EXPECT_EQ(manager->NextMissionType(), kTitleMissionType);
    EXPECT_EQ(manager->GetPlayerPos(0), nullptr);
    EXPECT_EQ(manager->FindPlayerPos("gate"), -1);
    EXPECT_EQ(manager->GetCaption(0), nullptr);
    EXPECT_EQ(manager->FindCaption(), -1);
    EXPECT_EQ(manager->GetLoadedFile(0), nullptr);
}

// The caption table is requested with the scenario files but under the mission category, read into a
// buffer of its own size (no flag on the boolean stack) and not blocking.
TEST_F(ScenarioManagerQueries, TheCaptionTableIsRequestedUnderTheMissionCategory) {
    manager->RequestFiles();
    // Slot 2 of the manager's files holds the caption table and slot 0 the scenario table. The
    // cast gives null if slot 2 holds another file type, and the assertion then stops the test
    // before the fields are read.
    auto* captions = dynamic_cast<CFileCaption*>(manager->files[2]);
    ASSERT_NE(captions, nullptr);
    EXPECT_EQ(captions->heapCategory, uint32_t(vqd::eHEAP_CATEGORY_MISSION));
    EXPECT_EQ(captions->loadMode, kFileLoadAlloc);
    EXPECT_FALSE(captions->blocking);
    EXPECT_NE(std::strstr(captions->path, "/caption.bin"), nullptr);
    ASSERT_NE(manager->files[0], nullptr);
    // The scenario file keeps the instance category, so the two files requested by the same call
    // end up under different heap categories.
    EXPECT_EQ(manager->files[0]->heapCategory, uint32_t(vqd::eHEAP_CATEGORY_INSTANCE));
}

TEST_F(ScenarioManagerQueries, ScenariosAreFoundOnlyInsideTheirGroup) {
    ScenarioFileSpec s;
    // Two entries give the valid ids 0x02000000 and 0x02000001; everything else asked below has to
    // be refused.
    s.groups = {Group(0x0200, 2, {Entry(0, 102), Entry(1, 103)})};
    s.groups[0].end = 0x10;  // the group claims more ids than it holds
    EXPECT_TRUE(manager->IsDataLoaded(0));  // nothing requested: the model answers
    Scenarios(s);
    EXPECT_NE(manager->GetLoadedFile(0), nullptr);
    EXPECT_TRUE(manager->AreFilesReady());
    EXPECT_TRUE(manager->IsDataLoaded(0));
    EXPECT_TRUE(manager->AreSixPartsLoaded());
    // Only the result changes while the loaded data stays in place, so the null answer shows that
    // lookups depend on the load result. Setting it back to 1 makes the same id resolve again.
    manager->files[0]->result = 0;  // a failed load
    EXPECT_FALSE(manager->IsDataLoaded(0));
    EXPECT_EQ(manager->FindScenario(0x02000001), nullptr);
    manager->files[0]->result = 1;
    EXPECT_NE(manager->FindScenario(0x02000001), nullptr);
    // Index 0xFFFF lies beyond even the claimed end of 0x10. Index 5 on the next line is within
    // the claim, so it has to be refused by the number of entries really held.
    EXPECT_EQ(manager->FindScenario(0x0200FFFF), nullptr);
    EXPECT_EQ(manager->FindScenario(0x02000005), nullptr);  // below the end but past the entries
    EXPECT_EQ(manager->FindScenario(kNoScenario), nullptr);
    EXPECT_EQ(manager->GetScenarioKind(0x02000001), 1);
    // The search by mission type returns the full id, group and index together, and -1 when no
    // entry has that type.
    EXPECT_EQ(manager->FindScenarioByMissionType(103), 0x02000001);
    EXPECT_EQ(manager->FindScenarioByMissionType(999), -1);
}

TEST_F(ScenarioManagerQueries, AFlagTriggersTheOneScenarioWhoseConditionsNameIt) {
    ScenarioFileSpec s;
    ScenarioEntrySpec both = Entry(1, 110);
    // A kind-51 item is the operator between two conditions: 0 is AND, 1 is OR, 2 is XOR. This
    // entry therefore needs flags (7, 5) and (7, 6) both set.
    both.conditions = scenario_list({scenario_item(16, {7, 5, 1}), scenario_item(51, {0}), scenario_item(16, {7, 6, 1})});
    ScenarioEntrySpec named = Entry(1, 111);
    // The numbers say flag (0, 0) but the name resolves to (7, 1), and the name wins. The case (7,
    // 1, 1) below finds this entry because of it.
    named.conditions = scenario_item(16, {0, 0, 1, "F7_1"});
    // Positions fix the ids expected below: bit 3 is entry 0, bit 4 is shared by entries 1 and 2,
    // the AND pair is entry 3 and the named condition is entry 4.
    s.groups = {Group(0x0200, 2, {TriggeredBy(3, 103), TriggeredBy(4, 104), TriggeredBy(4, 105), both, named})};
    // Only flags of the groups listed here can start a scenario, so the same bit in group 6 finds
    // nothing.
    s.triggerGroups = {7};
    Scenarios(s);
    struct Case {
        int32_t group, bit, value, want;
    };
    const Case cases[] = {
        {7, 3, 1, 0x02000000},
        {7, 4, 1, -1},  // two scenarios name it
        {7, 3, 0, -1},  // no condition expects 0
        {6, 3, 1, -1},  // not a trigger group
        {7, 5, 1, -1},  // the other term of the AND is clear
        {7, 1, 1, 0x02000004},  // named in the condition
    };
    for (const Case& c : cases) EXPECT_EQ(manager->FindScenarioByFlag(c.group, c.bit, c.value), c.want) << c.bit;
    // The other half of the AND is now set. Flag (7, 5) itself is not set by this test, so the
    // query judges the asked flag by the value passed in and the remaining terms by their stored
    // state.
    CScenarioState::SetFlag(7, 6, 1);
    EXPECT_EQ(manager->FindScenarioByFlag(7, 5, 1), 0x02000003);
    // The first three entries all carry this trigger name. Unlike the query by flag, a shared name
    // is not an ambiguity here: the first entry answers, and its mission type is 103.
    EXPECT_EQ(manager->FindScenarioByFlagName("F_FIGHT"), 0x02000000);
    EXPECT_EQ(manager->GetMissionTypeByFlagName("F_FIGHT"), 103);
    EXPECT_EQ(manager->FindTriggeredScenario(0x02000000), 0x02000000);
}

TEST_F(ScenarioManagerQueries, ConditionListsCombineInOrderAndFailWhenBroken) {
    // With only (1, 1) raised, the item {1, 1, 1} is true, {1, 2, 1} is false and {1, 2, 0} is
    // true again, since it expects the flag to be clear. The XOR row is thus 1 XOR 1 = 0.
    CScenarioState::SetFlag(1, 1, 1);
    struct Case {
        const char* what;
        std::vector<zelk_test::ScenarioWord> list;
        bool want;
    };
    // The failing rows use values that would hold by themselves, so the false comes from the
    // broken list. A name that is not found does not fall back to the numbers beside it, two true
    // conditions without an operator fail, and a kind-17 item in the place of a condition fails
    // the whole list.
    const Case cases[] = {
        {"single true", scenario_item(16, {1, 1, 1}), true},
        {"single false", scenario_item(16, {1, 2, 1}), false},
        {"or", scenario_list({scenario_item(16, {1, 2, 1}), scenario_item(51, {1}), scenario_item(16, {1, 1, 1})}), true},
        {"xor of two trues", scenario_list({scenario_item(16, {1, 1, 1}), scenario_item(51, {2}), scenario_item(16, {1, 2, 0})}), false},
        {"found by name", scenario_item(16, {0, 0, 1, "G1_1"}), true},
        {"name that names no flag", scenario_item(16, {1, 1, 1, "NO_FLAG"}), false},
        {"two conditions without an operator", scenario_list({scenario_item(16, {1, 1, 1}), scenario_item(16, {1, 1, 1})}), false},
        {"another kind", scenario_list({scenario_item(16, {1, 1, 1}), scenario_item(51, {0}), scenario_item(17, {1, 1, 1})}), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        ScenarioFileSpec s;
        ScenarioEntrySpec e = Entry(0, 110);
        // The trigger name is needed for the list to count at all: an entry without one is
        // available whatever its conditions say, and the false rows would then answer 1.
        e.trigger = "G1_1";
        e.conditions = c.list;
        s.groups = {Group(0x0200, 2, {e})};
        // The table is loaded anew for each row, so the id 0x02000000 stands for a different
        // condition list every time round.
        Scenarios(s);
        // The answer is an int32_t, not a bool, hence the explicit 1 and 0.
        EXPECT_EQ(manager->IsScenarioAvailable(0x02000000), c.want ? 1 : 0) << c.what;
    }
}

TEST_F(ScenarioManagerQueries, AvailabilityOverrideWinsOverTheConditions) {
    ScenarioFileSpec s;
    ScenarioEntrySpec always = TriggeredBy(2, 110), never = TriggeredBy(2, 111), plain = Entry(0, 112);
    // A kind-47 item overrides the conditions: 1 makes the scenario available, 2 makes it
    // unavailable.
    always.params = scenario_item(47, {1});
    never.params = scenario_item(47, {2});
    // The flag both condition lists expect is raised, so their conditions hold and the 0 for the
    // second entry can come only from its kind-47 item.
    CScenarioState::SetFlag(7, 2, 1);
    s.groups = {Group(0x0200, 2, {always, never, plain})};
    Scenarios(s);
    EXPECT_EQ(manager->IsScenarioAvailable(0x02000000), 1);
    EXPECT_EQ(manager->IsScenarioAvailable(0x02000001), 0);
    EXPECT_EQ(manager->IsScenarioAvailable(0x02000002), 1);  // no trigger name
    EXPECT_EQ(manager->IsScenarioAvailable(0x02000009), 1);  // absent
}

TEST_F(ScenarioManagerQueries, ParametersOfTheCurrentScenarioAnswerTheMissionQueries) {
    ScenarioFileSpec s;
    ScenarioEntrySpec plain = Entry(1, 110), rich = Entry(1, 111);
    // Kind 28 appears twice, with 2 and 9, to tell the first-match queries from the one that
    // collects every match. The -1 under kind 41 is an item that is present and still reads as not
    // set.
    rich.params = scenario_list({scenario_item(28, {2}), scenario_item(35, {1}), scenario_item(38, {5}),
                                 scenario_item(41, {-1}), scenario_item(48, {1}), scenario_item(49, {0x5}),
                                 scenario_item(12, {"title_12"}), scenario_item(22, {77}), scenario_item(28, {9})});
    s.groups = {Group(0x0200, 2, {plain, rich})};
    Scenarios(s);
    // The stack's scenario is the plain one without parameters, so this first block pins what each
    // query answers when its item is absent.
    CMissionStack::SetScenarioId(0x02000000);
    EXPECT_TRUE(manager->IsCurrentParam28(0));  // no kind 28 reads as 0
    EXPECT_TRUE(manager->IsCurrentParam35Off());
    EXPECT_FALSE(manager->HasCurrentParam38());
    EXPECT_TRUE(manager->IsCurrentScenarioKind1());
    EXPECT_EQ(manager->GetCurrentParamText(12), nullptr);
    // From here the stack still holds 0x02000000 while the override names 0x02000001. The
    // \"current\" queries follow the override; GetStackParam22() further down keeps reading the
    // stack.
    manager->SetCurrentScenario(0x02000001);  // the override comes first
    EXPECT_EQ(manager->GetCurrentScenario(), 0x02000001u);
    EXPECT_TRUE(manager->IsCurrentParam28(2));
    EXPECT_FALSE(manager->IsCurrentParam35Off());
    EXPECT_TRUE(manager->HasCurrentParam38());
    EXPECT_FALSE(manager->HasCurrentParam41());
    EXPECT_TRUE(manager->IsCurrentParam48On());
    EXPECT_TRUE(manager->TestCurrentParam49(0x4000));
    EXPECT_FALSE(manager->TestCurrentParam49(0x1000));
    EXPECT_TRUE(manager->TestCurrentParam49(0x8000));
    EXPECT_FALSE(manager->TestCurrentParam49(0x3000));
    EXPECT_STREQ(manager->GetCurrentParamText(12), "title_12");
    EXPECT_EQ(manager->GetCurrentParamArg(22, 0), 77);
    // The kind-22 item was written with a single argument, and asking for a second one reads as
    // -1.
    EXPECT_EQ(manager->GetCurrentParamArg(22, 1), -1);
    EXPECT_EQ(manager->GetStackParam22(), -1);  // the stack's scenario has none
    ScenarioParamItem items[4];
    // Matches are copied in list order and counted: items[0] gets the 2 and items[1] the 9. The
    // second argument is the capacity of the caller's array, so with room for 1 the count stops at
    // 1 as well.
    EXPECT_EQ(manager->GetScenarioParam(items, 4, 0x02000001, 28), 2);
    EXPECT_EQ(items[1].args[0], 9);
    EXPECT_EQ(manager->GetScenarioParam(items, 1, 0x02000001, 28), 1);  // stops at the caller's room
    // Passing -1 removes the override, and the current scenario is the stack's again.
    manager->SetCurrentScenario(-1);
    EXPECT_EQ(manager->GetCurrentScenario(), 0x02000000u);
}

TEST_F(ScenarioManagerQueries, LastOfGroupAndTheReturnScenario) {
    ScenarioFileSpec s;
    ScenarioEntrySpec side = Entry(0, 110);
    // Category 4 counts as a side category, which the last check of this test asks for.
    side.category = 4;
    s.groups = {Group(0x0200, 2, {Entry(0, 102), side})};
    Scenarios(s);
    EXPECT_EQ(manager->IsLastOfGroup(0x02000001), 1);
    EXPECT_EQ(manager->IsLastOfGroup(0x02000000), 0);
    // Being last in the group is not enough: without a second scenario id on the stack there is
    // nowhere to return to, and the effective scenario is the stacked one itself.
    CMissionStack::SetScenarioId(0x02000001);
    EXPECT_EQ(manager->IsAtGroupEndWithReturn(), 0);
    EXPECT_EQ(manager->GetEffectiveScenario(), 0x02000001u);
    // The second id is the return id. Once it is set, the effective scenario at the group's end
    // switches from 0x02000001 to the scenario returned to.
    CMissionStack::SetSecondScenarioId(0x02000000);
    EXPECT_EQ(manager->IsAtGroupEndWithReturn(), 1);
    EXPECT_EQ(manager->GetEffectiveScenario(), 0x02000000u);
    EXPECT_EQ(manager->IsSideCategory(0x02000001), 1);
}

// The mission values are the current mission's compare conditions: with fight mode 1, condition 7 holds, 8
// does not, 0 holds (its heat snapshot) and 1, 2 and 4 never do.
struct FightModeMission {
    explicit FightModeMission(int32_t mode) {
        if (GetMissionVal() == nullptr) {
            CreateMissionVal();
            made = true;
        }
        GetMissionVal()->fightMode = mode;
        CurrentMissionStandIn = &mission;
    }
    ~FightModeMission() {
        CurrentMissionStandIn = nullptr;
        if (made) DestroyMissionVal();
    }
    void Mode(int32_t mode) { GetMissionVal()->fightMode = mode; }
    CMission mission;
    // The initialiser runs before the constructor body, so the true set there is kept.
    bool made = false;
};

TEST_F(ScenarioManagerQueries, MissionValuesCombineByTheOperatorsBetweenThem) {
    ScenarioFileSpec s;
    ScenarioEntrySpec e = Entry(1, 110);
    // 1 AND 0 = 0, OR 1 = 1; the kind-28 item breaks the run, so the last kind-5 item (1 XOR 1) is not read.
    e.params = scenario_list({scenario_item(5, {7}), scenario_item(51, {0}), scenario_item(5, {8}), scenario_item(51, {1}),
                              scenario_item(5, {0}), scenario_item(28, {1}), scenario_item(51, {2}), scenario_item(5, {7})});
    // Two conditions of kind 6 joined by XOR, 7 and 0. Condition 0 holds throughout this test, so
    // the result is the opposite of condition 7.
    ScenarioEntrySpec x = Entry(1, 111);
    x.params = scenario_list({scenario_item(6, {7}), scenario_item(51, {2}), scenario_item(6, {0})});
    s.groups = {Group(0x0200, 2, {e, x})};
    Scenarios(s);
    EXPECT_EQ(manager->CombineMissionValues(0x02000000, 5), 0) << "no current mission: every value is 0";
    // Only from this point is there a current mission. Fight mode 1 makes condition 7 true, and
    // the same list that gave 0 now gives 1.
    FightModeMission fight(1);
    EXPECT_EQ(manager->CombineMissionValues(0x02000000, 5), 1);
    EXPECT_EQ(manager->CombineMissionValues(0x02000001, 6), 0) << "1 XOR 1";
    // With mode 2 condition 7 fails while condition 0 still holds, so the same two items now give
    // 1.
    fight.Mode(2);
    EXPECT_EQ(manager->CombineMissionValues(0x02000001, 6), 1) << "0 XOR 1";
    EXPECT_EQ(manager->CombineMissionValues(0x02000001, 5), 0) << "none of the kind: condition 2, never true";
    EXPECT_EQ(manager->CombineMissionValues(0x02000000, 6), 0) << "condition 4, never true";
}

// A fighter whose block the test sets.
class ConditionFighter : public Fighter {
public:
    int32_t IsBlockingHit() const override { return blocking; }
    // Changed between cases while the fighter stays the same object, so the slots need no new
    // fighter to see another block state.
    int32_t blocking = 0;
};

// The mission values of the fight and equipment conditions, each asked through a scenario whose kind-5
// condition names it.
TEST_F(ScenarioManagerQueries, MissionValuesAskTheFightersAndTheProtagonistsWeapons) {
    // One scenario is built for each condition, in this order. Index i here, scenario id
    // 0x02000000 + i and expected[i] in the cases all mean the same condition.
    constexpr int32_t kConditions[] = {0, 3, 9, 10, 11};
    ScenarioFileSpec s;
    std::vector<ScenarioEntrySpec> entries;
    for (const int32_t c : kConditions) {
        ScenarioEntrySpec e = Entry(1, 110);
        e.params = scenario_list({scenario_item(5, {c})});
        entries.push_back(e);
    }
    s.groups = {Group(0x0200, 2, entries)};
    Scenarios(s);
    FightModeMission fight(0);
    constexpr uint16_t kBat = 30;
    zelk_test::ItemTableTexts items;
    items.Item(kBat, "Tester bat", "手");
    CSaveData* save = items.Save();
    InventoryEntry* bat = AddInventoryItem(kInventoryBag, 0, kBat, 0, 0, 1, 4);
    ASSERT_NE(bat, nullptr);
    ConditionFighter player, enemy;
    zelk_test::TestFighterSlots slots;
    struct Case {
        const char* what;
        bool withPlayer;
        int32_t playerBlocks, enemyBlocks;
        int32_t batSlot;  // -1: not equipped
        uint16_t durability;
        int32_t expected[5];  // conditions 0, 3, 9, 10, 11
    };
    // Condition 0 is 1 where nobody blocks. Condition 3 is 1 where the player blocks or no player
    // is placed. Condition 11 is 1 only for the bat with durability 0 in slot 2: a whole bat in
    // slot 0 and a broken one in slot 3 both give 0. Conditions 9 and 10 stay 0 in all rows.
    const Case cases[] = {
        {"nobody blocks, a whole bat in hand", true, 0, 0, 0, 300, {1, 0, 0, 0, 0}},
        {"an enemy blocks", true, 0, 1, -1, 0, {0, 0, 0, 0, 0}},
        {"the player blocks", true, 1, 0, -1, 0, {0, 1, 0, 0, 0}},
        {"no fighters at all", false, 0, 0, -1, 0, {1, 1, 0, 0, 0}},
        {"a broken bat in the third weapon slot", true, 0, 0, 2, 0, {1, 0, 0, 0, 1}},
        {"a broken bat in the body slot", true, 0, 0, 3, 0, {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Fighter slots and equipment outlive a round of the loop, so both are emptied before each
        // case is set up; otherwise the row without fighters would still see those of the row
        // before.
        slots.Reset();
        if (c.withPlayer) {
            slots.SetPlayer(&player, 0);
            slots.Place(1, &enemy);
        }
        player.blocking = c.playerBlocks;
        enemy.blocking = c.enemyBlocks;
        for (int32_t slot = 0; slot < 6; ++slot) save->ClearEquipSlot(slot, 4);
        if (c.batSlot >= 0) save->SetEquipSlot(c.batSlot, bat, 4);
        // Durability belongs to the inventory entry, not to the equip slot, so one bat serves
        // every row.
        bat->durability = c.durability;
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ(manager->CombineMissionValues(0x02000000 + i, 5), c.expected[i])
                << c.what << ": condition " << kConditions[i];
    }
    // Empties the slots while the local fighters they refer to still exist.
    slots.Reset();
}

class ScenarioManagerChain : public scenario_test::ScenarioManagerTest {};

TEST_F(ScenarioManagerChain, MissionType103RunsTheSpecialStartOnce) {
    ScenarioFileSpec s;
    std::vector<ScenarioEntrySpec> entries;
    // Entry i gets mission type 200 + i and points to entry i + 1, so an answer shows which entry
    // it came from unless the special start supplied it. The types of entries 0, 1 and 12 are
    // replaced below.
    for (int32_t i = 0; i < 13; ++i) entries.push_back(Entry(0, 200 + i, 0x02000000 + i + 1));
    entries[0].missionType = 102;
    entries[1].missionType = 103;
    entries[11].next = 0x0200000C;
    entries[12].missionType = 120;
    s.groups = {Group(0x0200, 2, entries)};
    Scenarios(s);
    CMissionStack::SetScenarioId(0x02000000);
    struct Step {
        int32_t answer;
        uint32_t stack;
    };
    // Leaving entry 0 reaches type 103 at entry 1, which jumps the stack to entry 10 and answers
    // 150, then 151 without moving. Then comes 103 with the stack on entry 11, although that
    // entry's own type is 211. The fourth call follows the chain normally to entry 12 and its type
    // 120.
    const Step steps[] = {{150, 0x0200000A}, {151, 0x0200000A}, {103, 0x0200000B}, {120, 0x0200000C}};
    for (const Step& step : steps) {
        EXPECT_EQ(manager->NextMissionType(), step.answer);
        EXPECT_EQ(CMissionStack::GetScenarioId(), step.stack) << step.answer;
    }
    // The special start's own marker is back at 0 once its steps are done, so the chain is in its
    // ordinary state again.
    EXPECT_EQ(g_ScenarioSpecialStart, 0);
    // The loop above gave this entry the next id 0x0200000D, which no entry has, so the walk ends
    // at the title.
    CMissionStack::SetScenarioId(0x0200000C);  // the last entry: nothing follows
    EXPECT_EQ(manager->NextMissionType(), kTitleMissionType);
}

TEST_F(ScenarioManagerChain, LanguageOnlyMissionsAreSkippedElsewhere) {
    ScenarioFileSpec s;
    // The chain runs 102, 145, 146, 147, 130. The three in the middle are answered or passed over
    // depending on the language index.
    s.groups = {Group(0x0200, 2, {Entry(0, 102, 0x02000001), Entry(0, 145, 0x02000002), Entry(0, 146, 0x02000003),
                                  Entry(0, 147, 0x02000004), Entry(0, 130)})};
    Scenarios(s);
    struct Case {
        int language;
        int32_t answer;
    };
    // Language 0 stops at 145 straight away. Languages 1 and 2 pass over 145 and 146 and stop at
    // 147. Language 3 passes over all three and reaches 130.
    const Case cases[] = {{0, 145}, {1, 147}, {2, 147}, {3, 130}};
    for (const Case& c : cases) {
        SetLanguageIndex(c.language);
        // Finding the next mission can move the stack along the chain, so each language starts
        // again from the first entry.
        CMissionStack::SetScenarioId(0x02000000);
        EXPECT_EQ(manager->NextMissionType(), c.answer) << c.language;
    }
}

TEST_F(ScenarioManagerChain, ATriggeredNextScenarioIsAskedOfTheQueuedFlags) {
    ScenarioFileSpec s;
    // The second entry is both the next scenario of the first and one that waits for flag (7, 3),
    // so following the link is not enough to enter it.
    s.groups = {Group(0x0200, 2, {Entry(0, 102, 0x02000001), TriggeredBy(3, 140)})};
    s.triggerGroups = {7};
    Scenarios(s);
    CMissionStack::SetScenarioId(0x02000000);
    // The next entry waits for its trigger flag, and no queued change triggers anything: the title.
    EXPECT_EQ(manager->NextMissionType(), kTitleMissionType);
    EXPECT_EQ(CScenarioState::FindQueuedScenarioTrigger(), -1);
    // Once a queued change triggers it, the loop stops there with the override on it.
    CScenarioState::QueueFlag(7, 3, 1);
    // The queued change is only looked at, not applied, so the loop on the next line can still
    // find it in the queue.
    EXPECT_EQ(CScenarioState::FindQueuedScenarioTrigger(), 0x02000001);
    EXPECT_EQ(manager->NextMissionType(), 140);
    EXPECT_EQ(manager->GetOverride(), 0x02000001);
    // Only the override moved. The stack keeps the scenario being left, unlike a plain link in the
    // chain, where the stack itself advances.
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000000u);
}

class ScenarioManagerChanges : public scenario_test::ScenarioManagerTest {};

// No manager method is called for the move itself: setting the flag makes the story state notify
// the manager, which finds the scenario by that flag and changes the stack.
TEST_F(ScenarioManagerChanges, SettingATriggerFlagMovesTheStackToItsScenario) {
    ScenarioFileSpec s;
    ScenarioEntrySpec side = TriggeredBy(4, 150);
    // Category 11 marks the entry as a side scenario, the case in which the return id has to
    // survive a second trigger.
    side.category = 11;
    s.groups = {Group(0x0200, 2, {Entry(0, 102), TriggeredBy(3, 140), side})};
    s.triggerGroups = {7};
    Scenarios(s);
    CMissionStack::SetScenarioId(0x02000000);
    // An override is put up beforehand so that the -1 checked below shows the triggered move also
    // drops it.
    manager->SetCurrentScenario(0x02000000);
    CScenarioState::SetFlag(7, 3, 1);  // the story state tells the manager
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000001u);
    EXPECT_EQ(manager->GetOverride(), -1);
    EXPECT_EQ(CMissionStack::GetSecondScenarioId(), 0x02000000);  // the return id: the stack's previous scenario
    CScenarioState::SetFlag(7, 4, 1);  // a side scenario keeps the return id
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000002u);
    EXPECT_EQ(CMissionStack::GetSecondScenarioId(), 0x02000000);
    // The entry for bit 3 expects the value 1. Writing 0 matches no condition, so the stack stays
    // on the side scenario.
    CScenarioState::SetFlag(7, 3, 0);  // a cleared flag triggers nothing
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000002u);
}

TEST_F(ScenarioManagerChanges, AFlagSetOnAStackWithoutAScenarioLeavesNoReturnIdAndTheGroupsEndKeepsItsScenario) {
    ScenarioFileSpec s;
    s.groups = {Group(0x0200, 2, {Entry(0, 102), TriggeredBy(3, 140)})};
    s.triggerGroups = {7};
    Scenarios(s);
    CMissionStack::SetScenarioId(kNoScenario);  // as a reset stack holds it
    // Zero is the state without a return id, and it must still be there after the trigger. Were
    // kNoScenario stored as the scenario to return to, the end of the group would count as having
    // a return.
    CMissionStack::SetSecondScenarioId(0);
    CScenarioState::SetFlag(7, 3, 1);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000001u);
    EXPECT_EQ(CMissionStack::GetSecondScenarioId(), 0) << "no scenario to return to";
    // The triggered entry is its group's last: without a return id the stack keeps it.
    EXPECT_EQ(manager->IsAtGroupEndWithReturn(), 0);
    EXPECT_EQ(manager->GetEffectiveScenario(), 0x02000001u);
}

TEST_F(ScenarioManagerChanges, ThePeriodFlagsStayExclusiveAndSetThePeriodIndex) {
    // Bits 0 to 3 of group 8 are the period flags. Raising one clears the other three, so after
    // bit 2 is set bit 0 reads 0.
    CScenarioState::SetFlag(8, 0, 1);
    CScenarioState::SetFlag(8, 2, 1);  // the story state's reaction clears the other three
    EXPECT_EQ(Flag(8, 0), 0);
    EXPECT_EQ(Flag(8, 2), 1);
    uint32_t index = 0;
    // The period index is kept as four bytes at offset 76 of save section 10. The copy avoids
    // reading the byte buffer through a pointer of another type.
    std::memcpy(&index, g_pSaveData->Section(10) + 76, 4);
    EXPECT_EQ(index, 2u);
    // Setting the period through the manager has the same two effects as raising the flag: the old
    // bit falls, the new one rises and the stored index follows.
    manager->SetPeriodFlags(3);
    EXPECT_EQ(Flag(8, 2), 0);
    EXPECT_EQ(Flag(8, 3), 1);
    std::memcpy(&index, g_pSaveData->Section(10) + 76, 4);
    EXPECT_EQ(index, 3u);
}

TEST_F(ScenarioManagerChanges, FlagItemsApplyAtOnceOrQueued) {
    ScenarioFileSpec s;
    ScenarioEntrySpec e = Entry(0, 110);
    // Each item holds group, bit and value, with an optional flag name as the fourth argument. The
    // last one names an unknown flag next to the numbers (0, 0), so a wrong fallback would show up
    // as flag (0, 0) being set.
    e.params = scenario_list({scenario_item(17, {2, 1, 1}),
                              scenario_item(18, {0, 0, 1, "G2_5"}), scenario_item(23, {3, 3, 0}),
                              scenario_item(18, {0, 0, 1, "NO_SUCH_FLAG"})});
    s.groups = {Group(0x0200, 2, {e})};
    Scenarios(s);
    // The last argument picks the way of applying: true writes the flags of the given kind at
    // once, false puts them in the queue until the next flush.
    manager->ApplyFlagParams(0x02000000, 17, true);
    EXPECT_EQ(Flag(2, 1), 1);
    manager->ApplyFlagParams(0x02000000, 18, false);
    EXPECT_EQ(Flag(2, 5), 0);  // queued by its name
    CScenarioState::FlushQueuedFlags();
    EXPECT_EQ(Flag(2, 5), 1);
    EXPECT_EQ(Flag(0, 0), 0);  // a name that is not found sets nothing
    // The kind-23 item itself carries 0, yet the flag ends up 1 because the second argument is the
    // value written.
    manager->SetKind23Flags(0x02000000, 1);  // the caller's value replaces the item's
    EXPECT_EQ(Flag(3, 3), 1);
}

TEST_F(ScenarioManagerChanges, ReplayingAGroupAppliesTheScenariosBefore) {
    ScenarioFileSpec s;
    std::vector<ScenarioEntrySpec> entries(4, Entry(0, 110));
    // Each entry marks itself in three flag groups under its own index: group 4 through kind 16,
    // group 5 through kind 56 and group 6 through kind 18. The flags that end up set tell which
    // entries were replayed and by which kind.
    for (int32_t i = 0; i < 4; ++i) {
        entries[i].params =
            scenario_list({scenario_item(16, {4, i, 1}), scenario_item(56, {5, i, 1}), scenario_item(18, {6, i, 1})});
    }
    s.groups = {Group(0x0200, 2, entries), Group(0x0300, 3, {entries[0]})};
    Scenarios(s);
    // Starting at entry 2 replays entries 0 and 1 and puts entry 2 on the stack. Its own kind-16
    // and kind-56 flags stay clear, which is why the loop expects 1 only for i below 2.
    manager->ApplyScenarioStart(0x02000002);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000002u);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Flag(4, i), i < 2 ? 1 : 0) << i;  // kind 16 set as flags
        EXPECT_EQ(Flag(5, i), i < 2 ? 1 : 0) << i;  // kind 56
    }
    // Kind 18 comes from the stack's scenario, the one just entered.
    EXPECT_EQ(Flag(6, 0), 1);
    EXPECT_EQ(Flag(6, 1), 1);
    EXPECT_EQ(Flag(6, 2), 0);
    // Advancing from 2 to 3 replays the scenario being left and enters the new one. The left entry
    // gets its kind-56 flag, while the entered one gets its kind-16 flag but not yet its kind-56
    // flag.
    manager->AdvanceTo(0x02000002, 0x02000003);
    EXPECT_EQ(Flag(5, 2), 1);  // replayed
    EXPECT_EQ(Flag(4, 3), 1);  // entered
    EXPECT_EQ(Flag(5, 3), 0);  // entered only
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000003u);
}

TEST_F(ScenarioManagerChanges, ScenarioFlagsApplyInTheApplyModeWithoutMovingTheStack) {
    ScenarioFileSpec s;
    ScenarioEntrySpec next = Entry(0, 110);
    // The first item raises (7, 3), the very flag that triggers the third entry, so applying this
    // list would move the stack if the reactions were running.
    next.params = scenario_list({scenario_item(16, {7, 3, 1}), scenario_item(16, {2, 4, 1}), scenario_item(17, {2, 6, 1})});
    s.groups = {Group(0x0200, 2, {Entry(0, 102), next, TriggeredBy(3, 140)})};
    s.triggerGroups = {7};
    Scenarios(s);
    CMissionStack::SetScenarioId(0x02000000);
    manager->ApplyScenarioFlags(0x02000001);
    EXPECT_EQ(Flag(7, 3), 1);
    EXPECT_EQ(Flag(2, 4), 1);
    EXPECT_EQ(Flag(2, 6), 0) << "only kind 16";
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000000u) << "the trigger flag's reaction stays quiet";
    // The flag is already set, so it is lowered and raised again to make the same change once
    // more, this time with the reaction allowed.
    CScenarioState::SetFlag(7, 3, 0);
    CScenarioState::SetFlag(7, 3, 1);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000002u) << "outside the apply mode the flag triggers";
    manager->ApplyScenarioFlags(-1);  // nothing
}

TEST_F(ScenarioManagerChanges, PreparingAReplayRebuildsTheFlagsBeforeItsScenarioWithoutReactions) {
    ScenarioFileSpec s;
    std::vector<ScenarioEntrySpec> entries(3, Entry(0, 110));
    for (int32_t i = 0; i < 3; ++i) entries[i].params = scenario_list({scenario_item(16, {4, i, 1}), scenario_item(56, {5, i, 1})});
    // Entry 0's kind-56 flag is a period flag: with the reactions on it would clear the other three.
    entries[0].params = scenario_list({scenario_item(16, {4, 0, 1}), scenario_item(56, {8, 1, 1})});
    s.groups = {Group(0x0200, 2, entries)};
    Scenarios(s);
    CScenarioState::SetFlag(8, 0, 1);
    // Replays entries 0 and 1 with the change reactions switched off. Period flag (8, 1) then
    // rises without clearing (8, 0), so both are set at once, which the ordinary path does not
    // allow.
    manager->PrepareReplayFlags(0x02000002);
    EXPECT_EQ(Flag(4, 0), 1);
    EXPECT_EQ(Flag(4, 1), 1);
    EXPECT_EQ(Flag(5, 1), 1);
    EXPECT_EQ(Flag(4, 2), 0) << "the replayed scenario itself is not entered yet";
    EXPECT_EQ(Flag(8, 1), 1);
    EXPECT_EQ(Flag(8, 0), 1) << "no change reaction ran";
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000002u);
    // The reactions are only suspended during the rebuild. Left off, later flag changes would no
    // longer move the stack or keep the period flags exclusive.
    EXPECT_EQ(CScenarioState::Get()->hooksEnabled, 1u) << "the reactions are on again";
}

TEST_F(ScenarioManagerChanges, TheStartedScenarioIsTheFirstRaisedTriggerFlagThatResolves) {
    ScenarioFileSpec s;
    // Entry 1 waits for bit 3 and entry 2 for bit 5, so the order in which the bits are raised
    // below is the reverse of their order in the group.
    s.groups = {Group(0x0200, 2, {Entry(0, 102), TriggeredBy(3, 140), TriggeredBy(5, 141)})};
    s.triggerGroups = {7};
    EXPECT_EQ(FindStartedScenario(), -1) << "no tables";
    Scenarios(s);
    EXPECT_EQ(FindStartedScenario(), -1) << "no flag raised";
    CScenarioState::SetFlag(2, 1, 1);  // not a trigger group
    // Bit 0 is raised and stays raised, but no scenario names it. The search has to pass over it
    // to reach bit 5 below, not stop at the first raised flag.
    CScenarioState::SetFlag(7, 0, 1);  // a trigger group's flag that starts nothing
    EXPECT_EQ(FindStartedScenario(), -1);
    CScenarioState::SetFlag(7, 5, 1);
    EXPECT_EQ(FindStartedScenario(), 0x02000002);
    // Bits 3 and 5 are now both set. Bit 3 comes first in the scan although it was raised later,
    // so entry 1 is the answer.
    CScenarioState::SetFlag(7, 3, 1);
    EXPECT_EQ(FindStartedScenario(), 0x02000001) << "the first raised flag wins";
}

TEST_F(ScenarioManagerChanges, StartingANamedFlagsScenarioReplaysItsGroupAndRequestsItsMission) {
    // Named flag 20 is (0, 7); its scenario is the second of its group, the first is replayed before it.
    ScenarioFileSpec s;
    ScenarioEntrySpec before = Entry(0, 102);
    before.params = scenario_list({scenario_item(56, {2, 6, 1})});
    ScenarioEntrySpec first = Entry(1, 300);
    first.trigger = "G0_7";
    first.conditions = scenario_item(16, {0, 7, 1});
    s.groups = {Group(0x0200, 2, {before, first})};
    // Named flag 20 lies in group 0, so that group must be a trigger group for the flag to resolve
    // to a scenario.
    s.triggerGroups = {0};
    Scenarios(s);
    CMission mission;
    CMission* saved = CurrentMissionStandIn;
    CurrentMissionStandIn = &mission;
    CScenarioState::SetNamedFlag(20, 1);
    // Takes the named flag's number, not a scenario id. It resolves the flag to entry 1, replays
    // entry 0, makes entry 1 current and hands mission type 300 to the current mission.
    StartScenarioSlot(20);
    EXPECT_EQ(manager->GetCurrentScenario(), 0x02000001u);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000001u);
    EXPECT_EQ(Flag(2, 6), 1) << "the scenario before it was replayed";
    EXPECT_EQ(mission.m_param, 300) << "the scenario's mission is requested";
    CurrentMissionStandIn = saved;
}

TEST_F(ScenarioManagerChanges, TheDemoStartQueuesTheStackedScenariosSuccessRules) {
    ScenarioFileSpec s;
    ScenarioEntrySpec e = Entry(0, 110);
    e.params = scenario_list({scenario_item(18, {2, 3, 1}), scenario_item(17, {2, 4, 1})});
    s.groups = {Group(0x0200, 2, {e})};
    Scenarios(s);
    CMissionStack::SetScenarioId(0x02000000);
    // Works on whatever scenario the stack holds, so the stack has to be set first. The kind-18
    // flag is only queued, and it becomes visible after the flush.
    ApplyScenarioParam18(0);
    EXPECT_EQ(Flag(2, 3), 0) << "queued";
    CScenarioState::FlushQueuedFlags();
    EXPECT_EQ(Flag(2, 3), 1);
    EXPECT_EQ(Flag(2, 4), 0) << "only kind 18";
}

TEST_F(ScenarioManagerChanges, JumpingByNamesReplaysUpToTheNamedScenario) {
    ScenarioFileSpec s;
    std::vector<ScenarioEntrySpec> entries(3, Entry(0, 110));
    for (int32_t i = 0; i < 3; ++i) {
        // The names S0, S1 and S2 line up with flags (4, 0) to (4, 2), so the flags show how far
        // the jump replayed.
        entries[i].name = "S" + std::to_string(i);
        entries[i].category = 2;
        entries[i].params = scenario_item(16, {4, i, 1});
    }
    s.groups = {Group(0x0200, 2, entries, "CHAPTER")};
    Scenarios(s);
    // An unknown group gives the title mission type in place of a scenario id, so a caller has to
    // compare against that value before using the result as an id.
    EXPECT_EQ(manager->JumpToScenario("NO_GROUP", "S1"), kTitleMissionType);
    EXPECT_EQ(manager->JumpToScenario("CHAPTER", "S1"), 0x02000001);
    EXPECT_EQ(Flag(4, 0), 1);
    // The target's own kind-16 flag is set too, since a jump enters the named scenario. Entry 2
    // lies past the target and stays untouched.
    EXPECT_EQ(Flag(4, 1), 1);
    EXPECT_EQ(Flag(4, 2), 0);
    EXPECT_EQ(manager->GetOverride(), 0x02000001);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000001u);
}

// The movie window names the ending in the program's own UTF-8 text; scenario.bin spells its names in
// Shift-JIS, and the jump must still find them.
TEST_F(ScenarioManagerChanges, TheMovieWindowsJumpFindsShiftJisNames) {
    auto sjis = [](const char* utf8) {
        // The buffer starts zeroed and its full size is passed along, so the text copied into the
        // string ends at a terminator.
        char out[256] = {};
        vqd::utf8_to_sjis(out, int(sizeof out), utf8);
        return std::string(out);
    };
    ScenarioFileSpec s;
    std::vector<ScenarioEntrySpec> entries(3, Entry(0, 110));
    const char* names[3] = {"始まり", "エンディング１", "エンディング２"};
    for (int32_t i = 0; i < 3; ++i) {
        entries[i].name = sjis(names[i]);
        entries[i].category = 2;
        entries[i].params = scenario_item(16, {4, i, 1});
    }
    // Kept in a named string because the group spec is given a bare pointer to its characters.
    const std::string chapter = sjis("最終章");
    s.groups = {Group(0x0200, 2, entries, chapter.c_str())};
    Scenarios(s);
    // Both names are passed as UTF-8 while the table holds the Shift-JIS bytes. The jump lands
    // only if each is converted before the second comparison.
    manager->AdvanceToScenario("最終章", "エンディング２");
    EXPECT_EQ(manager->GetOverride(), 0x02000002);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000002u);
    EXPECT_EQ(Flag(4, 1), 1);  // the scenarios before the ending were replayed
    // Names already in Shift-JIS work as well, so a caller does not need to know which of the two
    // spellings it holds.
    EXPECT_EQ(manager->JumpToScenario(sjis("最終章").c_str(), sjis("エンディング１").c_str()), 0x02000001);
}

// "\xE3\x81\xB1" is a Shift-JIS kanji followed by a half-width kana, and also the UTF-8 of a hiragana whose
// Shift-JIS is "\x82\xCF". A name scenario.bin hands back as it spells it must be found as it is; a UTF-8 name
// of the program is found through its conversion.
TEST_F(ScenarioManagerChanges, AJumpTriesTheNameAsGivenBeforeItsShiftJisConversion) {
    ScenarioFileSpec s;
    std::vector<ScenarioEntrySpec> entries(4, Entry(0, 110));
    // The leading letter tells the situations apart: S is listed only in the three-byte spelling,
    // T only in the two-byte one and U in both, at entries 2 and 3.
    const char* names[4] = {"S\xE3\x81\xB1", "T\x82\xCF", "U\x82\xCF", "U\xE3\x81\xB1"};
    for (int32_t i = 0; i < 4; ++i) {
        entries[i].name = names[i];
        entries[i].category = 2;
    }
    std::vector<ScenarioEntrySpec> other(1, Entry(0, 111));
    // The same scenario name also stands in the second group, so the id returned shows which group
    // was matched: 0x02000000 or 0x03000000.
    other[0].name = "S\xE3\x81\xB1";
    other[0].category = 2;
    s.groups = {Group(0x0200, 2, entries, "G\xE3\x81\xB1"), Group(0x0300, 2, other, "H\x82\xCF")};
    Scenarios(s);
    struct Case {
        const char* group;
        const char* scenario;
        int32_t id;
    };
    // Conversion goes one way, from UTF-8 to Shift-JIS. The last row asks with the already
    // converted bytes for a group listed only in the other spelling, and nothing is found.
    const Case kCases[] = {
        {"G\xE3\x81\xB1", "S\xE3\x81\xB1", 0x02000000},  // both as the file spells them
        {"G\xE3\x81\xB1", "T\xE3\x81\xB1", 0x02000001},  // the scenario only in its converted spelling
        {"G\xE3\x81\xB1", "U\xE3\x81\xB1", 0x02000003},  // both spellings listed: the given one wins
        {"H\xE3\x81\xB1", "S\xE3\x81\xB1", 0x03000000},  // the group only in its converted spelling
        {"G\x82\xCF", "S\xE3\x81\xB1", kTitleMissionType},  // no such group either way
    };
    for (const Case& c : kCases) EXPECT_EQ(manager->JumpToScenario(c.group, c.scenario), c.id) << c.group << " " << c.scenario;
}

// The gallery, the movie window, the stage warp, the title and the continue screen ask in their own words;
// once scenario.bin has loaded every one of them reaches the scenarios.
TEST_F(ScenarioManagerChanges, TheOtherSubsystemsRequestsActOnTheLoadedScenarios) {
    ScenarioFileSpec s;
    std::vector<ScenarioEntrySpec> entries(4, Entry(0, 110));
    for (int32_t i = 0; i < 4; ++i) {
        entries[i].name = "S" + std::to_string(i);
        entries[i].missionType = 120 + i;
        entries[i].params = scenario_list({scenario_item(16, {4, i, 1}), scenario_item(56, {5, i, 1})});
    }
    // This entry has a trigger name, a condition on (7, 2) and the kind-47 value 2, so it is
    // closed whatever its flag says. The entry after it has none of these and is open.
    ScenarioEntrySpec closed = TriggeredBy(2, 130);
    closed.params = scenario_item(47, {2});
    s.groups = {Group(0x0200, 2, entries, "CHAPTER"), Group(0x0300, 3, {closed, Entry(0, 131)}, "SIDE")};
    Scenarios(s);

    // The word read is the mission type: entry 2 was given 120 + 2 = 122. An id past the entries
    // reads as 0.
    EXPECT_EQ(manager->GetScenarioWord2(0x02000002), 122u);  // the entry's third word
    EXPECT_EQ(manager->GetScenarioWord2(0x02000009), 0u);
    EXPECT_EQ(manager->IsScenarioOpen(0x03000000), 0);
    EXPECT_EQ(manager->IsScenarioOpen(0x03000001), 1);

    // The first id is included in the replay, the last is entered. Entries 1 and 2 get their
    // kind-56 flags, entry 3 only its kind-16 flag, and entry 0 lies before the range and is left
    // alone.
    manager->CompleteUpTo(0x02000001, 0x02000003);  // the gallery's rebuild of a scene
    EXPECT_EQ(Flag(5, 0), 0);
    EXPECT_EQ(Flag(5, 1), 1);  // replayed
    EXPECT_EQ(Flag(5, 2), 1);
    EXPECT_EQ(Flag(4, 3), 1);  // entered
    EXPECT_EQ(Flag(5, 3), 0);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000003u);

    // This jump goes backwards, from entry 3 to entry 1: the target may lie before the scenario
    // the stack holds.
    manager->AdvanceToScenario("CHAPTER", "S1");  // the movie window's jump
    EXPECT_EQ(manager->GetOverride(), 0x02000001);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000001u);

    manager->StartScenario(0x02000002);  // the stage warp's and the show pub's start
    EXPECT_EQ(manager->GetOverride(), 0x02000002);
    EXPECT_EQ(manager->GetCurrentScenario(), 0x02000002u);
}

TEST_F(ScenarioManagerChanges, Kind23FlagsTakeTheCallersValueAndRefreshTheTalks) {
    ScenarioFileSpec s;
    ScenarioEntrySpec e = Entry(0, 110);
    e.params = scenario_list({scenario_item(23, {6, 1, 0}), scenario_item(23, {6, 2, 0}), scenario_item(17, {6, 3, 1})});
    s.groups = {Group(0x0200, 2, {e})};
    Scenarios(s);
    // Swaps in a private action manager for the length of the test. The old pointer is stored by
    // the member initialiser before the constructor body replaces it, and the destructor destroys
    // the actions before putting the old one back.
    struct Actions {
        CActionManager manager;
        CActionManager* saved = g_pActionManager;
        Actions() { g_pActionManager = &manager; }
        ~Actions() {
            manager.DestroyAll();
            g_pActionManager = saved;
        }
    } actions;
    // Needs the swapped-in manager, so it has to come after the struct above. The talk is created
    // as an action so that the manager's refresh can reach it.
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    // The flags already hold the caller's value: nothing changes, and the talks are looked at again all the same.
    CScenarioState::SetFlag(6, 1, 1);
    CScenarioState::SetFlag(6, 2, 1);
    // Cleared after the flags were set, so a mark found later can come only from SetKind23Flags().
    talk->talkDbDirty = 0;
    manager->SetKind23Flags(0x02000000, 1);
    EXPECT_EQ(Flag(6, 1), 1);
    EXPECT_EQ(Flag(6, 2), 1);
    EXPECT_EQ(Flag(6, 3), 0) << "only kind 23";
    EXPECT_NE(talk->talkDbDirty, 0u);
}

TEST_F(ScenarioManagerChanges, RetriggeringSetsTheOppositeAndQueuesTheExpectedValue) {
    ScenarioFileSpec s;
    ScenarioEntrySpec e = Entry(0, 110);
    e.conditions = scenario_list({scenario_item(16, {3, 1, 1}), scenario_item(51, {0}), scenario_item(16, {3, 2, 0})});
    s.groups = {Group(0x0200, 2, {e})};
    Scenarios(s);
    CScenarioState::SetFlag(3, 1, 1);
    // The first condition expects 1 and the second 0. Each flag is first written with the
    // opposite, giving 0 and 1, and the expected values wait in the queue. After the flush both
    // conditions hold again, each having gone through a change.
    manager->RetriggerConditions(0x02000000);
    EXPECT_EQ(Flag(3, 1), 0);
    EXPECT_EQ(Flag(3, 2), 1);
    CScenarioState::FlushQueuedFlags();
    EXPECT_EQ(Flag(3, 1), 1);
    EXPECT_EQ(Flag(3, 2), 0);
}

TEST_F(ScenarioManagerChanges, ItemItemsGiveToOneOrAllFourAndTake) {
    ScenarioFileSpec s;
    ScenarioEntrySpec give = Entry(0, 110), take = Entry(0, 111);
    // An item entry holds the item, 1 to give or 0 to take, and the protagonist: 0 to 3 for one of
    // them, 4 for all four. Kinds 15 and 57 are both applied by the same call.
    give.params = scenario_list({scenario_item(15, {300, 1, 4}), scenario_item(57, {301, 1, 2}), scenario_item(15, {302, 1, 9})});
    take.params = scenario_item(57, {300, 0, 1});
    s.groups = {Group(0x0200, 2, {give, take})};
    Scenarios(s);
    // Counts over the first 20 bag entries of one protagonist. An entry may come back null, so
    // that is checked before its item is read.
    auto count = [this](int32_t protagonist, uint16_t item) {
        int32_t n = 0;
        for (uint32_t i = 0; i < 20; ++i)
            if (const InventoryEntry* e = g_pSaveData->GetInventoryEntry(kInventoryBag, i, 0, protagonist); e != nullptr && e->item == item) ++n;
        return n;
    };
    manager->ApplyItemParams(0x02000000);
    for (int32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(count(p, 300), 1) << p;
        EXPECT_EQ(count(p, 301), p == 2 ? 1 : 0) << p;
        EXPECT_EQ(count(p, 302), 0) << p;  // protagonist 9 is no one
    }
    // The take names protagonist 1 only, so item 300 leaves that bag and stays in the others.
    manager->ApplyItemParams(0x02000001);
    EXPECT_EQ(count(1, 300), 0);
    EXPECT_EQ(count(0, 300), 1);
}

// The replay of a scenario hands out and takes back its items as the story state stands: an item named by its
// fourth argument is that item, a valuable goes to the item-kind list, and a take leaves nobody wearing the
// emptied entry.
TEST_F(ScenarioManagerChanges, ItemItemsFindNamedItemsValuablesAndUnequipOnTake) {
    zelk_test::ItemTableTexts items;
    items.Item(400, "Tester Blade", "手");
    items.Item(401, "Tester Token");
    // Marks item 401 as a valuable, which sends it to the shared item-kind list and not to any
    // protagonist's bag.
    items.Valuable(401);
    ScenarioFileSpec s;
    ScenarioEntrySpec give = Entry(0, 110), take = Entry(0, 111);
    // The number 7 stands beside a name that belongs to item 400, so the name decides and no bag
    // may hold item 7. The last item's name is unknown, and it gives nothing instead of falling
    // back to 7.
    give.params = scenario_list({scenario_item(15, {7, 1, 4, "Tester Blade"}), scenario_item(15, {401, 1, 4}),
                                 scenario_item(15, {7, 1, 2, "No Such Item"})});
    take.params = scenario_item(57, {7, 0, 4, "Tester Blade"});
    s.groups = {Group(0x0200, 2, {give, take, Entry(0, 112)})};
    Scenarios(s);
    CSaveData* data = g_pSaveData;
    struct Played {
        Played() { ProtagonistStandIn = 1; }
        ~Played() { ProtagonistStandIn = 0; }
    } played;
    // Starting at entry 1 replays entry 0, whose items are the gifts. The take in entry 1 itself
    // waits until that entry is replayed in turn.
    manager->ApplyScenarioStart(0x02000001);  // a load replays the scenarios before the saved one
    for (int32_t p = 0; p < 4; ++p) {
        EXPECT_NE(FindInventoryItem(kInventoryBag, 400, p), nullptr) << p;
        EXPECT_EQ(FindInventoryItem(kInventoryBag, 7, p), nullptr) << p;
        EXPECT_EQ(FindInventoryItem(kInventoryBag, 401, p), nullptr) << p;
    }
    // The gift is addressed to all four protagonists, yet the list they share receives it once.
    EXPECT_EQ(CountItemInList(kInventoryKindList, 401), 1) << "one shared list, one token";
    // The one being played and another protagonist both wear the blade.
    for (int32_t p : {1, 3}) data->SetEquipSlot(0, FindInventoryItem(kInventoryBag, 400, p), p);
    // Confirms that the blade is really worn before the take, as the empty slot found afterwards
    // would otherwise prove nothing.
    ASSERT_EQ(data->GetProtagonistEquip(0, 3)->item, 400);
    // Replays entry 1 and with it the take. Each equip slot must then refer to the shared empty
    // entry, since the bag entry it pointed at no longer holds the blade.
    manager->AdvanceTo(0x02000001, 0x02000002);
    for (int32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(FindInventoryItem(kInventoryBag, 400, p), nullptr) << p;
        EXPECT_EQ(data->GetProtagonistEquip(0, p), data->Bag(game_data::kEmptySlotEntry)) << p;
    }
}

TEST_F(ScenarioManagerChanges, StartParamsRefillHealthAndClearHeatAndMeter) {
    ScenarioFileSpec s;
    ScenarioEntrySpec e = Entry(0, 110);
    // The three items together refill health and clear heat and meter; each is set to a non-zero
    // value other than its target further down so that the change is visible.
    e.params = scenario_list({scenario_item(24, {1}), scenario_item(25, {0}), scenario_item(26, {0})});
    s.groups = {Group(0x0200, 2, {e, Entry(0, 111)})};
    Scenarios(s);
    CProtagonistRecord* r = g_pSaveData->GetProtagonistRecord(4);
    ASSERT_NE(r, nullptr);
    r->maxHealth = 1000;
    r->health = 300;
    r->heat = 50.0f;
    r->meter = 400;
    // Entry 1 has no parameters, so the record must keep its 300 health. This shows that the start
    // values are applied only when the scenario asks for them.
    manager->ApplyStartParams(0x02000001);  // nothing to apply
    EXPECT_EQ(r->health, 300);
    manager->ApplyStartParams(0x02000000);
    EXPECT_EQ(r->health, 1000);  // capped at the maximum
    EXPECT_EQ(r->heat, 0.0f);
    EXPECT_EQ(r->meter, 0);
}

TEST_F(ScenarioManagerChanges, PlayerStartComesFromTheNamedPositions) {
    zelk_test::PlayerPosSpec a;
    a.name = "gate";
    a.position[0] = 5.0f;
    a.valueA = 3;
    a.valueB = 12;
    a.second[2] = 8.0f;
    a.useSecond = 1;
    // Both entries have the name \"gate\", so a lookup by name has to settle on the first. The
    // comparison ignores case, as the search for \"GATE\" further down relies on.
    PlayerPositions({a, a});
    ScenarioFileSpec s;
    ScenarioEntrySpec e = Entry(0, 110);
    // The position is named in the item, here under kind 42, and the kind is passed again when the
    // parameter is applied.
    e.params = scenario_item(42, {0, "gate"});
    s.groups = {Group(0x0200, 2, {e, Entry(0, 111)})};
    Scenarios(s);
    EXPECT_EQ(manager->GetPlayerPosByName("GATE"), manager->GetPlayerPos(0));
    const float origin[4] = {0, 0, 0, 0};
    // Puts the saved place at the origin and marks the camera as unset, so every value read later
    // must have been written by the calls under test.
    CMissionStack::SetSavedPlace(origin, 0, 0);
    CMissionStack::SetSavedCameraValid(0);
    float at[4] = {};
    // Entry 1 has no such item: the call answers 0 and leaves the saved place as it was.
    EXPECT_EQ(manager->ApplyPlayerStartParam(0x02000001, 0), 0);
    CMissionStack::GetSavedPosition(at);
    EXPECT_FLOAT_EQ(at[0], 0.0f);
    EXPECT_EQ(manager->ApplyPlayerStartParam(0x02000000, 42), 1);
    CMissionStack::GetSavedPosition(at);
    EXPECT_FLOAT_EQ(at[0], 5.0f);
    EXPECT_EQ(CMissionStack::GetSavedHeading(), 3) << "the entry's first value";
    EXPECT_EQ(CMissionStack::GetStageId(), 12) << "its second value";
    EXPECT_EQ(CMissionStack::GetSavedCameraValid(), 1) << "the second point is used";
    CMissionStack::GetSavedCamera(at);
    EXPECT_FLOAT_EQ(at[2], 8.0f);
    CMissionStack::SetSavedPlace(origin, 0, 0);
    // The table has two entries, so index 7 is refused and the origin set on the line before is
    // still there.
    manager->SetPlayerStart(7);  // no such entry
    CMissionStack::GetSavedPosition(at);
    EXPECT_FLOAT_EQ(at[0], 0.0f);
    CMission mission;
    // The mission is put in its running state first, so the state checked at the end can come only
    // from placing the player again.
    mission.m_state = eMissionRunning;
    CMission* saved = CurrentMissionStandIn;
    CurrentMissionStandIn = &mission;
    const float stands[4] = {-4.0f, 0.0f, 2.0f, 0.0f};
    const float savedStandIn[4] = {PlayerPositionStandIn[0], PlayerPositionStandIn[1], PlayerPositionStandIn[2],
                                   PlayerPositionStandIn[3]};
    for (int i = 0; i < 4; ++i) PlayerPositionStandIn[i] = stands[i];  // the player's position without a world
    CMissionStack::SetStageId(12);
    manager->PlacePlayerStart(1);  // where the player stands
    for (int i = 0; i < 4; ++i) PlayerPositionStandIn[i] = savedStandIn[i];
    CurrentMissionStandIn = saved;
    CMissionStack::GetSavedPosition(at);
    EXPECT_FLOAT_EQ(at[0], -4.0f);
    EXPECT_EQ(CMissionStack::GetStageId(), 12) << "without a stage action the stack's stage stays";
    EXPECT_EQ(mission.m_state, 5) << "the mission runs its start sequence again";
    EXPECT_NE(mission.m_stateFlags & kMissionSequenceRunning, 0u);
}

TEST_F(ScenarioManagerChanges, TheMissionLayersQueriesAnswerFromTheLoadedTables) {
    zelk_test::PlayerPosSpec gate;
    gate.name = "gate";
    gate.position[0] = 5.0f;
    gate.position[2] = -2.0f;
    PlayerPositions({gate});
    ScenarioFileSpec s;
    ScenarioEntrySpec story = Entry(0, 140, 0x02000000);
    // The list mixes kinds so that each query below must pick out its own: three kind-17 items of
    // which one has an unknown name, one each of kinds 18 and 16, and mission condition 7 under
    // kind 5.
    story.params = scenario_list({scenario_item(17, {2, 1, 1}), scenario_item(17, {0, 0, 0, "G2_5"}),
                                  scenario_item(17, {0, 0, 1, "NO_SUCH_FLAG"}), scenario_item(18, {3, 3, 1}),
                                  scenario_item(16, {4, 2, 1}), scenario_item(5, {7})});
    s.groups = {Group(0x0200, 2, {Entry(0, 104), story})};
    Scenarios(s);

    const auto* rules = manager->GetRules(0x02000001, 17);
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->size(), 2u) << "a name that is not found gives no rule";
    EXPECT_EQ((*rules)[0].group, 2);
    EXPECT_EQ((*rules)[0].bit, 1);
    EXPECT_EQ((*rules)[0].value, 1);
    EXPECT_EQ((*rules)[1].group, 2) << "a named flag is resolved";
    EXPECT_EQ((*rules)[1].bit, 5);
    EXPECT_EQ((*rules)[1].value, 0);
    // An unknown scenario gives null, while a known one without items of that kind gives an empty
    // list. A caller has to tell the two apart before using the pointer.
    EXPECT_EQ(manager->GetRules(0x02000005, 17), nullptr);
    EXPECT_TRUE(manager->GetRules(0x02000000, 17)->empty());

    // The win block combines the mission values its items name.
    {
        FightModeMission fight(1);
        EXPECT_TRUE(manager->EvaluateConditions(0x02000001, 5));
        fight.Mode(0);
        EXPECT_FALSE(manager->EvaluateConditions(0x02000001, 5));
    }
    EXPECT_FALSE(manager->EvaluateConditions(0x02000005, 5)) << "an unknown scenario";

    // Entry 1 was built with entry 0 as its next scenario, so the follow-up may point backwards.
    // Entry 0 was given none and answers -1.
    EXPECT_EQ(manager->GetFollowUpScenario(0x02000001), 0x02000000);
    EXPECT_EQ(manager->GetFollowUpScenario(0x02000000), -1);
    const float* at = manager->FindPlayerPositionByLabel("GATE");
    ASSERT_NE(at, nullptr);
    EXPECT_FLOAT_EQ(at[0], 5.0f);
    EXPECT_FLOAT_EQ(at[2], -2.0f);
    EXPECT_EQ(manager->FindPlayerPositionByLabel("nowhere"), nullptr);

    // Entering the stacked scenario again sets its entry conditions, then its kind-17 rules, at once.
    CMissionStack::SetScenarioId(0x02000001);
    // Applies the kind-16 and kind-17 items of the stacked scenario straight away. The kind-18
    // item is left out, so (3, 3) stays clear.
    manager->ReenterStackedScenario();
    EXPECT_EQ(Flag(4, 2), 1);
    EXPECT_EQ(Flag(2, 1), 1);
    EXPECT_EQ(Flag(3, 3), 0) << "the success rules wait";

    CMission mission;
    CMission* saved = CurrentMissionStandIn;
    CurrentMissionStandIn = &mission;
    // Despite the two names, the number matched here and in the next selection is the entry's
    // mission type: 104 is entry 0 and 140 is entry 1. Both calls set the stack and the current
    // scenario together.
    manager->SetCurrentScenarioByIndex(104);
    EXPECT_EQ(manager->GetCurrentScenario(), 0x02000000u);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000000u);
    manager->SelectScenarioByKind(140);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000001u);
    EXPECT_EQ(manager->GetCurrentScenario(), 0x02000001u);
    EXPECT_EQ(mission.m_param, 140) << "the entry's mission is handed to the mission parameters";
    manager->SelectScenarioByKind(999);  // no such entry: nothing changes
    manager->SetCurrentScenarioByIndex(999);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000001u);
    // Restored before the local mission goes out of scope.
    CurrentMissionStandIn = saved;
}

TEST_F(ScenarioManagerChanges, TheTitleGoesBackToTheFirstScenario) {
    ScenarioFileSpec s;
    // The first group also holds an entry of type 102 but is of kind 5, so it must not be chosen.
    // The match is entry 1 of the second group, which shows that the search goes by mission type
    // and not by position.
    s.groups = {Group(0x0500, 5, {Entry(0, 102)}), Group(0x0200, 2, {Entry(0, 140), Entry(0, 102)})};
    Scenarios(s);
    manager->SetCurrentScenario(0x02000000);
    manager->StartFromFirstScenario(kTitleMissionType);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x02000001u);  // kind 5 groups are passed over
    EXPECT_EQ(CMissionStack::GetMissionType(), kFirstMissionType);
    // The override set before the call is gone, so the current scenario is the one the stack now
    // holds.
    EXPECT_EQ(manager->GetOverride(), -1);
}

TEST_F(ScenarioManagerChanges, ReturningToTheTitleFromThePauseStartsOverOnlyOnYes) {
    ScenarioFileSpec s;
    s.groups = {Group(0x0200, 2, {Entry(0, 140), Entry(0, 102)})};
    Scenarios(s);
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    // The same popup is answered with 0 and then with 1, and only the second may move the stack.
    for (int32_t answer : {0, 1}) {
        // Back to entry 0 for each answer, so that a move to entry 1 can be seen.
        CMissionStack::SetScenarioId(0x02000000);
        auto* popup = dynamic_cast<CActionCommonPopup*>(PushMenuAction(kCommonPopupId, nullptr, 1));
        ASSERT_NE(popup, nullptr);
        popup->Open(19, 1, 0);
        popup->Answer(answer);
        // The answer is only recorded by Answer(); the updates let the popup act on it and finish.
        for (int i = 0; i < 3; ++i) popup->Update();
        // Clears away the finished popup before the next one is pushed.
        actions.FlushDestroyQueue();
        EXPECT_EQ(CMissionStack::GetScenarioId(), answer == 1 ? 0x02000001u : 0x02000000u) << answer;
    }
    // The actions are destroyed while this manager is still the global one, and only then is the
    // earlier pointer put back.
    actions.DestroyAll();
    g_pActionManager = saved;
}

TEST_F(ScenarioManagerChanges, GoingToTheNextScenarioAsksForMissionCommand11) {
    ScenarioFileSpec s;
    s.groups = {Group(0x0200, 2, {Entry(0, 102, 0x02000001), Entry(0, 103)})};
    Scenarios(s);
    CMissionStack::SetScenarioId(0x02000000);
    manager->GoToNextScenario();
    // The next scenario is kept as an override and the stack is left to the mission command, which
    // is only asked for here.
    EXPECT_EQ(manager->GetOverride(), 0x02000001);
    manager->GoToScenario(0x02000000);
    EXPECT_EQ(manager->GetOverride(), 0x02000000);
    manager->RequestMissionCommand12();
    // Requests are recorded in the order made: one 11 for each of the two moves and one 12 for the
    // last call.
    EXPECT_EQ(g_MissionCommandRequests, (std::vector<int32_t>{11, 11, 12}));
}

TEST_F(ScenarioManagerChanges, TheFirstCaptionWhoseConditionHoldsIsFoundAndItsFlagsApplied) {
    zelk_test::CaptionRecordSpec closed, open;
    // The low bits of the first word are the item kind, 0x10 = 16, followed by group, bit and
    // expected value. The action words follow the same layout with 0x11 = 17 and 0x12 = 18.
    closed.condition = {0x80000010u, 1, 4, 1};  // flag (1, 4) set: it is not
    open.condition = {0x80000010u, 1, 4, 0};
    open.action = {0x80000011u, 2, 6, 1, 0x80000012u, 2, 7, 1};  // kind 17 applies, kind 18 does not
    const std::string bytes = zelk_test::write_captions({closed, open});
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    auto* captions = new CFileCaption("caption.bin", 2u, 1u, 0);
    // The file reads from the bytes of the local vector, which frees them itself, so the buffer is
    // marked as not belonging to the file.
    captions->externalBuffer = true;
    captions->buffer = image.data();
    captions->size = uint32_t(image.size());
    // Takes the place of a finished read: the buffer, size and result are filled in by hand before
    // OnLoaded() goes through the records.
    captions->result = 1;
    captions->OnLoaded(captions->size, 1, 0);
    manager->files[2] = captions;
    ASSERT_EQ(captions->GetCount(), 2u);
    // Flag (1, 4) is clear, so the first record, which expects 1, is passed over and the second,
    // which expects 0, is found.
    EXPECT_EQ(manager->FindCaption(), 1);
    EXPECT_NE(manager->GetCaption(1), nullptr);
    EXPECT_EQ(manager->GetCaption(2), nullptr);
    manager->ApplyCaptionFlags(1);
    EXPECT_EQ(Flag(2, 6), 1);
    EXPECT_EQ(Flag(2, 7), 0);
    // Raising the flag turns both conditions round, and the first record is found now.
    CScenarioState::SetFlag(1, 4, 1);
    EXPECT_EQ(manager->FindCaption(), 0);
}

// The manager listens to the mission broadcasts from its construction: any event the mission layer posts
// (its own commands 11 and 12 apart) drops a picked scenario; a gone manager no longer hears.
TEST_F(ScenarioManagerChanges, EveryMissionBroadcastDropsTheOverrideAndAGoneManagerNoLongerListens) {
    // Bound by reference, so the size checks further down see the live list and not a copy.
    const auto& listeners = MissionCallbackListeners();
    ASSERT_NE(manager->GetListener(), nullptr);
    EXPECT_TRUE(manager->GetListener()->IsRegistered());
    EXPECT_EQ(manager->GetListener()->GetPriority(), 0);
    EXPECT_NE(std::find(listeners.begin(), listeners.end(), manager->GetListener()), listeners.end());
    CMissionCallBack queue;
    for (int32_t event = 0; event < CScenarioManager::kAdvanceToOverrideEvent; ++event) {
        // Each dispatch drops the override, so it is set again for every event. No scenario table
        // is loaded here, which shows that an override is stored without being looked up.
        manager->SetCurrentScenario(0x00030004);
        ASSERT_EQ(manager->GetOverride(), 0x00030004);
        // Posting only queues the event; the listeners hear it when the queue is dispatched.
        queue.Post(event);
        queue.Dispatch(nullptr);
        EXPECT_EQ(manager->GetOverride(), -1) << "event " << event;
    }
    const size_t before = listeners.size();
    {
        // Construction adds one listener and the end of this scope removes it again, so the list
        // must return to the earlier size.
        CScenarioManager other;
        EXPECT_EQ(listeners.size(), before + 1);
    }
    EXPECT_EQ(listeners.size(), before);
    queue.Post(2);
    queue.Dispatch(nullptr);  // would reach the gone manager's handler
}

// The stacked scenario's start places the mission start, except for the first mission after a load, which
// begins where the save was made.
TEST_F(ScenarioManagerChanges, TheStackedPlaceIsTheScenarioStartUnlessTheGameWasJustResumedFromASave) {
    zelk_test::PlayerPosSpec start;
    start.name = "start";
    start.position[0] = 5.0f;
    start.valueB = 150;
    PlayerPositions({start});
    ScenarioFileSpec s;
    ScenarioEntrySpec e = Entry(0, 300);
    // A kind-0 item names the start position by its index, here entry 0 with x = 5.0 and stage
    // 150.
    e.params = scenario_item(0, {0});
    s.groups = {Group(0x0100, 0, {e})};
    Scenarios(s);
    CMissionStack::SetScenarioId(0x01000000);
    const float saved[4] = {-2.5f, 0.0f, 7.0f, 0.0f};
    struct Case {
        int32_t resumed;
        float wantX;
    };
    for (const Case& c : {Case{1, -2.5f}, Case{0, 5.0f}}) {
        // The saved place is written anew for each case, as applying the scenario's start
        // overwrites it. The stage is 150 in both places, so only the position tells them apart.
        CMissionStack::SetSavedPlace(saved, 0x100, 150);
        g_resumedFromSave = c.resumed;
        // With the resumed mark set the saved x of -2.5 stays; without it the scenario's 5.0
        // replaces it.
        manager->ApplyStackedPlace();
        float at[4] = {};
        CMissionStack::GetSavedPosition(at);
        EXPECT_FLOAT_EQ(at[0], c.wantX) << "resumed " << c.resumed;
        EXPECT_EQ(CMissionStack::GetStageId(), 150);
    }
    // The mark is a global and is cleared so that later tests start from the ordinary state.
    g_resumedFromSave = 0;
}

}  // namespace

namespace {
// Kept at namespace scope because the hooks below are lambdas without captures and can reach only
// such variables.
int32_t g_overrideStartHooks = 0, g_overrideEndHooks = 0;
uint32_t g_overrideAtStart = kNoScenario;
}  // namespace

// A talk sends the manager to the scenario it leads to ahead of the scene (mission command 11): the scenario
// stays current when the command comes back, and an encounter scenario starts its preparations then; command
// 12 gives it up, undoing them, and the mission stack's scenario is current again.
TEST_F(ScenarioManagerChanges, TheScenarioGoneToStaysCurrentThroughCommand11AndCommand12GivesItUp) {
    ScenarioFileSpec s;
    ScenarioEntrySpec street = Entry(1, 401);
    // These two items make the scenario an encounter. The third entry shares its kind and mission
    // type but has no parameters, so it must not start the preparations.
    street.params = scenario_list({scenario_item(28, {1}), scenario_item(35, {1})});
    s.groups = {Group(0x0200, 2, {Entry(0, 102), street, Entry(1, 401)})};
    Scenarios(s);
    CMissionStack::SetScenarioId(0x02000000);
    g_overrideStartHooks = g_overrideEndHooks = 0;
    // The start hook also records which scenario is current at the moment it runs, which shows
    // that the override is in force before the preparations begin.
    manager->SetEncounterHooks([] { ++g_overrideStartHooks; g_overrideAtStart = g_pScenarioManager->GetCurrentScenario(); },
                               [] { ++g_overrideEndHooks; });
    CMissionCallBack queue;
    // Posts and dispatches in one go, as if the mission layer had come back with the command.
    auto command = [&](int32_t n) {
        queue.Post(n);
        queue.Dispatch(nullptr);
    };
    struct Case {
        uint32_t scenario;
        int32_t starts;
    };
    // The expected count of 1 or 0 serves for both hooks: what was started is undone once, and a
    // scenario that started nothing has nothing to undo.
    for (const Case c : {Case{0x02000001, 1}, Case{0x02000002, 0}}) {
        g_overrideStartHooks = g_overrideEndHooks = 0;
        g_MissionCommandRequests.clear();
        manager->GoToScenario(c.scenario);
        ASSERT_EQ(g_MissionCommandRequests, (std::vector<int32_t>{11}));
        EXPECT_EQ(g_overrideStartHooks, 0) << "nothing starts before the command comes back";
        command(11);
        EXPECT_EQ(manager->GetOverride(), int32_t(c.scenario)) << std::hex << c.scenario;
        EXPECT_EQ(manager->GetCurrentScenario(), c.scenario);
        EXPECT_EQ(g_overrideStartHooks, c.starts);
        // Checked only when the hook ran, as the recorded scenario would otherwise be left over
        // from the round before.
        if (c.starts != 0) { EXPECT_EQ(g_overrideAtStart, c.scenario) << "the hook prepares the scenario gone to"; }
        command(11);
        EXPECT_EQ(g_overrideStartHooks, c.starts) << "an encounter already started does not start again";
        // Giving the scenario up clears the override, so the current scenario is again 0x02000000,
        // which the stack held all along.
        command(12);
        EXPECT_EQ(manager->GetOverride(), -1);
        EXPECT_EQ(manager->GetCurrentScenario(), 0x02000000u);
        EXPECT_EQ(g_overrideEndHooks, c.starts);
        EXPECT_EQ(manager->GetStartedEncounter(), -1);
    }
    // A switch that drops the override before command 11 arrives leaves nothing to advance to.
    g_overrideStartHooks = 0;
    manager->GoToScenario(0x02000001);
    // Both events wait in the queue and are delivered in order by one dispatch. Event 2 drops the
    // override first, so command 11 finds none and the start hook stays silent.
    queue.Post(2);
    queue.Post(11);
    queue.Dispatch(nullptr);
    EXPECT_EQ(manager->GetOverride(), -1);
    EXPECT_EQ(g_overrideStartHooks, 0);
}
