#include "src/msg/scenario_state.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/mission/mission_flags.h"
#include "src/menu/completion_record.h"
#include "src/item_inventory.h"
#include "src/map/action_map.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/save_data/achievements.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/scenario_manager/scenario_manager.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/msg_script_writer.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/msg/msg_play_script.h"

namespace {

using zelk_test::ScenarioStateDesc;

// "SUB_A01_" and the Shift-JIS word the side-story completion flags end with.
std::string SideStoryFlag(char list, int n) {
    char name[32];
    std::snprintf(name, sizeof(name), "SUB_%c%02d_\x8A\xAE\x97\xB9", list, n);
    return name;
}

// Group 0 holds ordinary flags; group 1 opens side-story list A, groups 2-6 are its five side stories, group
// 7 closes it. Named flag 0 is (0, 0); named flags 52/53 bound list A; the other lists are empty.
ScenarioStateDesc BaseDesc() {
    ScenarioStateDesc d;
    d.groups.push_back({"MAIN", {"START", "F_ONE", "F_TWO", "F_THREE"}});
    d.groups.push_back({"SUB_A_BEGIN", {"X"}});
    for (int k = 1; k <= 5; ++k) d.groups.push_back({"SUB_A" + std::to_string(k), {"STEP", SideStoryFlag('A', k)}});
    d.groups.push_back({"SUB_A_END", {"X"}});
    d.namedFlags.assign(60, {0, 0});
    d.namedFlags[1] = {0, 1};
    d.namedFlags[52] = {1, 0};
    d.namedFlags[53] = {7, 0};
    d.conditions = {{{0, 1, 1}, {0, 2, 0}}, {}};
    d.timers = {{"T0"}, {"T1"}};
    d.counters = {{"C_PLAIN", -100, 100}, {"C_MIN", 5, 50}, {"C_MAX", -10, -3}};
    d.namedCounters = {{1, 0}};
    return d;
}

class ScenarioStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pSaveData;
        save = std::make_unique<CSaveData>();
        g_pSaveData = save.get();
        g_UnlockedTrophies = 0;
    }
    void TearDown() override {
        CScenarioState::Destroy();
        g_pSaveData = saved;
    }
    CScenarioState* Load(const ScenarioStateDesc& d) {
        image = zelk_test::write_scenario_state(d);
        return CScenarioState::CreateFromImage(image.data(), uint32_t(image.size()));
    }
    bool Unlocked(int n) const { return (g_UnlockedTrophies >> n) & 1u; }

    CSaveData* saved = nullptr;
    std::unique_ptr<CSaveData> save;
    std::vector<uint8_t> image;
};

TEST_F(ScenarioStateTest, ResetAppliesCounterLimitsAndSetsNamedFlagZero) {
    ASSERT_NE(Load(BaseDesc()), nullptr);
    ASSERT_TRUE(CScenarioState::IsReady());
    EXPECT_EQ(CScenarioState::GetCounter(0), 0);
    EXPECT_EQ(CScenarioState::GetCounter(1), 5);
    EXPECT_EQ(CScenarioState::GetCounter(2), -3);
    EXPECT_EQ(CScenarioState::TestFlag(0, 0, 1), 1);
    // The flag lives in the game data record: bit 0 of the word at 156.
    EXPECT_EQ(save->m_image[156] & 1, 1);
    CScenarioState::AddCounter(1, 1000);
    EXPECT_EQ(CScenarioState::GetCounter(1), 50);
    CScenarioState::AddCounter(0, -1000);
    EXPECT_EQ(CScenarioState::GetCounter(0), -100);
    EXPECT_EQ(CScenarioState::GetNamedCounter(0), 50);
    EXPECT_EQ(CScenarioState::IsCounterAtLeast(1, 50), 1);
}

// A counter's sum, by name or by number, is formed in 32 bits and clamped there: adding past 32,767 lands on
// the maximum.
TEST_F(ScenarioStateTest, ACounterAddedPastItsMaximumStaysAtTheMaximum) {
    ScenarioStateDesc d = BaseDesc();
    d.counters.push_back({"C_WIDE", 0, 30000});
    d.namedCounters.push_back({3, 0});
    ASSERT_NE(Load(d), nullptr);
    struct Case {
        int32_t start, amount, expected;
    };
    for (const Case c : {Case{20000, 20000, 30000}, Case{29999, 65535, 30000}, Case{100, 200, 300}}) {
        CScenarioState::SetCounter(3, c.start);
        CScenarioState::AddNamedCounter(1, c.amount);
        EXPECT_EQ(CScenarioState::GetCounter(3), c.expected) << c.start << " + " << c.amount;
        CScenarioState::SetCounter(3, c.start);
        CScenarioState::AddCounter(3, c.amount);
        EXPECT_EQ(CScenarioState::GetCounter(3), c.expected) << "by number: " << c.start << " + " << c.amount;
    }
    CScenarioState::SetCounter(3, 40000);
    EXPECT_EQ(CScenarioState::GetCounter(3), 30000);
}

TEST_F(ScenarioStateTest, OnlyGroup334Bit182TurnsThePictureSwitchOnAndAnyOtherChangeTurnsItOff) {
    ScenarioStateDesc d = BaseDesc();
    while (d.groups.size() < 334) d.groups.push_back({"G" + std::to_string(d.groups.size()), {"A"}});
    d.groups.push_back({"PICTURE", std::vector<std::string>(183, "")});
    for (int b = 0; b < 183; ++b) d.groups.back().flags[size_t(b)] = "P" + std::to_string(b);
    ASSERT_NE(Load(d), nullptr);
    ClearScreenEffectSwitch();
    CScenarioState::SetFlag(334, 181, 1);
    EXPECT_EQ(GetScreenEffectSwitch(), 0);
    CScenarioState::SetFlag(334, 182, 1);
    EXPECT_EQ(GetScreenEffectSwitch(), 1);
    CScenarioState::SetFlag(334, 182, 1);
    EXPECT_EQ(GetScreenEffectSwitch(), 1) << "no change, no step";
    CScenarioState::SetFlag(0, 2, 1);
    EXPECT_EQ(GetScreenEffectSwitch(), 0);
}

TEST_F(ScenarioStateTest, ConditionsFollowTheirTerms) {
    Load(BaseDesc());
    EXPECT_EQ(CScenarioState::GetCondition(0), 0);
    EXPECT_EQ(CScenarioState::GetCondition(1), 1);  // an empty condition holds
    CScenarioState::SetFlag(0, 1, 1);
    EXPECT_EQ(CScenarioState::GetCondition(0), 1);
    CScenarioState::SetFlag(0, 2, 1);
    EXPECT_EQ(CScenarioState::GetCondition(0), 0);
}

TEST_F(ScenarioStateTest, QueuedOppositeChangesCancelAndAFullQueueFlushesFirst) {
    ScenarioStateDesc d = BaseDesc();
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back("Q" + std::to_string(i));
    d.groups.push_back({"MANY", many});
    Load(d);
    const int32_t g = 8;
    CScenarioState::QueueFlag(g, 0, 1);
    CScenarioState::QueueFlag(g, 0, 0);
    EXPECT_EQ(CScenarioState::QueuedCount(), 0);
    EXPECT_EQ(CScenarioState::TestFlag(g, 0, 0), 1);
    CScenarioState::QueueFlag(g, 0, 1);
    CScenarioState::QueueFlag(g, 0, 1);
    EXPECT_EQ(CScenarioState::QueuedCount(), 1);
    CScenarioState::QueueFlag(0, 0, 1);  // already set: nothing to queue
    EXPECT_EQ(CScenarioState::QueuedCount(), 1);
    for (int b = 1; b < 31; ++b) CScenarioState::QueueFlag(g, b, 1);
    EXPECT_EQ(CScenarioState::QueuedCount(), 31);
    EXPECT_EQ(CScenarioState::TestFlag(g, 0, 1), 0);
    CScenarioState::QueueFlag(g, 31, 1);
    EXPECT_EQ(CScenarioState::QueuedCount(), 1);
    for (int b = 0; b < 31; ++b) EXPECT_EQ(CScenarioState::TestFlag(g, b, 1), 1) << b;
    EXPECT_EQ(CScenarioState::TestFlag(g, 31, 1), 0);
    EXPECT_EQ(CScenarioState::IsGroupQueued(g), 1);
    CScenarioState::RemoveQueuedGroup(g);
    EXPECT_EQ(CScenarioState::QueuedCount(), 0);
}

// A world where story time runs: the action manager with the conversation action, a running adventure.
class ScenarioTimerTest : public ScenarioStateTest {
protected:
    void SetUp() override {
        ScenarioStateTest::SetUp();
        manager = new CActionManager();
        g_pActionManager = manager;
        cccc = zelk_test::BareConversation([&] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
        mission.m_state = eMissionRunning;
        CurrentMissionStandIn = &mission;
        savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 1u << 31;
    }
    void TearDown() override {
        MissionAttributeStandIn = savedAttributes;
        CurrentMissionStandIn = nullptr;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        ScenarioStateTest::TearDown();
    }
    CActionManager* manager = nullptr;
    CCCC* cccc = nullptr;
    CMission mission;
    uint32_t savedAttributes = 0;
};

TEST_F(ScenarioTimerTest, TimersCountFromStartAndWaitOutTheGraceAfterRelink) {
    Load(BaseDesc());
    CScenarioState::StartCounting(0);
    EXPECT_EQ(CScenarioState::GetValue32(0), 1u);
    CScenarioState::StartCounting(0);
    EXPECT_EQ(CScenarioState::GetValue32(0), 1u);
    for (int i = 0; i < 9; ++i) CScenarioState::UpdateTimers(1.0f);
    EXPECT_EQ(CScenarioState::GetValue32(0), 10u);
    EXPECT_EQ(CScenarioState::IsTimerAtLeast(0, 5), 1);
    EXPECT_EQ(CScenarioState::IsTimerAtLeast(0, 6), 0);
    CScenarioState::RelinkCounting();
    EXPECT_EQ(CScenarioState::GetValue32(0), 11u);
    for (int i = 0; i < 179; ++i) CScenarioState::UpdateTimers(1.0f);
    EXPECT_EQ(CScenarioState::IsTimerAtLeast(0, 0), 0);
    CScenarioState::UpdateTimers(1.0f);
    EXPECT_EQ(CScenarioState::IsTimerAtLeast(0, 5), 1);
    CScenarioState::InvalidateCounting(1);
    CScenarioState::UpdateTimers(1.0f);
    EXPECT_EQ(CScenarioState::GetValue32(1), 0xFFFFFFFFu);
    EXPECT_EQ(CScenarioState::IsTimerAtLeast(1, 1000000), 1);
    CScenarioState::ResetCounting(0);
    CScenarioState::UpdateTimers(1.0f);
    EXPECT_EQ(CScenarioState::GetValue32(0), 0u);
}

// Timers stand still outside story time, in battles unless the timer says otherwise, and during talks
// unless the timer says otherwise. The conversation action's frame is what advances them.
TEST_F(ScenarioTimerTest, TimersHoldOutsideStoryTimeAndFollowTheirOptions) {
    ScenarioStateDesc d = BaseDesc();
    d.timers = {{"PLAIN", 0, 0}, {"BATTLE", 1, 0}, {"TALK", 0, 1}};
    Load(d);
    for (int n = 0; n < 3; ++n) CScenarioState::StartCounting(n);
    bool direct = false;  // the talk's own frames would end a talk that has no script: the timers' step alone
    auto step = [&](uint32_t plain, uint32_t battle, uint32_t talk) {
        if (direct)
            CScenarioState::UpdateTimers(1.0f);
        else
            cccc->Update();
        EXPECT_EQ(CScenarioState::GetValue32(0), plain);
        EXPECT_EQ(CScenarioState::GetValue32(1), battle);
        EXPECT_EQ(CScenarioState::GetValue32(2), talk);
    };
    step(2, 2, 2);
    MissionAttributeStandIn = 1u << 30;
    step(2, 3, 2);
    MissionAttributeStandIn = 1u << 29;  // an event
    step(2, 3, 2);
    MissionAttributeStandIn = 1u << 31;
    // A talk opened with a person holds the timers that do not count during talks; a smoking talk holds none.
    {
        CActEntityManager registry;
        g_pEntityManager = &registry;
        Human person;
        person.SetIdFromValue(0x501);
        registry.RegisterId(&person);
        const std::string image = zelk_test::write_msg_image(zelk_test::one_talk_image({{"hi", -1, {}, false}}));
        std::vector<uint8_t> bytes(image.begin(), image.end());
        ASSERT_TRUE(ConvertMsgImage(bytes.data(), bytes.size(), true));
        SMsgTalk* talk = reinterpret_cast<SMsgHeader*>(bytes.data())->Message(0)->Talk(0);
        direct = true;
        ASSERT_EQ(cccc->OpenTalk(nullptr, 0x501, 0, talk, 0), 1);
        step(2, 3, 3);
        cccc->EndTalk();
        cccc->OpenSmokingTalk();
        ASSERT_NE(cccc->talkPlayer, nullptr);
        step(3, 4, 4);
        cccc->EndTalk();
        direct = false;
        g_pEntityManager = nullptr;
    }
    // A coin-locker key hunt holds story time.
    CActionBase* hunt = CreateAction(84, nullptr);
    ASSERT_NE(hunt, nullptr);
    step(3, 4, 4);
    hunt->DestroyNow();
    step(4, 5, 5);
    mission.m_state = eMissionRunning + 1;
    step(4, 5, 5);
    mission.m_state = eMissionRunning;
    manager->m_gameMode = 1;
    step(4, 5, 5);
    manager->m_gameMode = 0;
    step(5, 6, 6);
}

// After a flag change with the reactions on, the refresh step lets the map screens refresh and brings the
// coin-locker keys in line with their flags; a change made with the reactions off does neither.
TEST_F(ScenarioTimerTest, TheRefreshStepSyncsTheLockerKeysAndTheMapOnlyWithTheReactionsOn) {
    ScenarioStateDesc d = BaseDesc();
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i) keys.push_back("KEY" + std::to_string(i));
    d.groups.push_back({"KEYS", keys});  // group 8
    d.namedFlags.resize(300, {0, 0});
    d.namedFlags[291] = {8, 0};
    CScenarioState* s = Load(d);
    auto* map = dynamic_cast<CActionMap*>(CreateAction(kActionMapId, nullptr));
    ASSERT_NE(map, nullptr);
    map->EnterStage(1);
    s->hooksEnabled = 0;
    CScenarioState::SetFlag(8, 5, 1);
    EXPECT_EQ(save->TestProtagonistFlag(5, 4), 0) << "no reactions, no key";
    EXPECT_EQ(map->dataRefreshes, 0);
    s->hooksEnabled = 1;
    CScenarioState::SetFlag(8, 6, 1);
    EXPECT_EQ(save->TestProtagonistFlag(6, 4), 1);
    EXPECT_EQ(save->TestProtagonistFlag(5, 4), 1) << "the sync covers every key flag";
    EXPECT_EQ(map->dataRefreshes, 1);
    CScenarioState::SetFlag(8, 6, 1);
    EXPECT_EQ(map->dataRefreshes, 1) << "an unchanged flag refreshes nothing";
    CScenarioState::SetFlag(8, 6, 0);
    EXPECT_EQ(save->TestProtagonistFlag(6, 4), 0) << "a cleared key flag takes the key back";
    EXPECT_EQ(map->dataRefreshes, 2);
}

// The stage groups: from "STID_ST_HAZURO" on, one group per stage, a following "(RNG)" group being its range
// flags. The stage action that exists at the first reset takes the table, and so does one made later; the
// range groups start with every flag set.
TEST_F(ScenarioTimerTest, TheStageTableReachesTheStageAction) {
    ScenarioStateDesc d = BaseDesc();
    d.groups.push_back({"STID_ST_HAZURO", {"A"}});      // 8: stage 0
    d.groups.push_back({"STID_ST_HAZURO(RNG)", {"R0", "R1"}});  // 9: its ranges
    for (int i = 1; i < CScenarioState::kStageGroups; ++i) d.groups.push_back({"STID_" + std::to_string(i), {"A"}});
    auto* before = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(before, nullptr);
    Load(d);
    for (CActionStage* stage : {before, dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr))}) {
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->sceneFlagGroup[0], 8);
        EXPECT_EQ(stage->rangeFlagGroup[0], 9);
        EXPECT_EQ(stage->sceneFlagGroup[1], 10);
        EXPECT_EQ(stage->rangeFlagGroup[1], CActionStage::kNoFlagGroup);
        EXPECT_EQ(stage->sceneFlagGroup[151], 160);
        stage->DestroyNow();
    }
    EXPECT_EQ(CScenarioState::TestFlag(9, 1, 1), 1);
}

// Named flags 849, 851 and 853 copy the kept item stock into the empty entries of the item-kind list.
TEST_F(ScenarioStateTest, TheStockFlagsBringTheKeptStockBack) {
    ScenarioStateDesc d = BaseDesc();
    d.namedFlags.resize(860, {0, 0});
    d.namedFlags[2] = d.namedFlags[4] = {0, 3};  // storage not shared
    d.namedFlags[849] = {0, 2};
    Load(d);
    save->ResetGameData();
    InventoryEntry* stock = reinterpret_cast<InventoryEntry*>(save->Section(45) + 4);
    stock[0] = InventoryEntry{100, 0xFFFF, 0xFFFF, 3};
    const InventoryEntry* own = save->GetInventoryEntry(kInventoryKindList, 0, 0, 4);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->item, 0);
    CScenarioState::SetFlag(0, 2, 1);
    EXPECT_EQ(own->item, 100);
    EXPECT_EQ(own->count, 3);
    EXPECT_TRUE(save->IsItemObtained(100));
}

// Named flag 4 makes the four protagonists' counters one set and then brings the kept item stock back into
// the now shared item-kind list; with named flag 2 (the stock already given back) only the counters merge.
TEST_F(ScenarioStateTest, TheSharedCountersFlagMergesTheCountersAndThenRestoresTheKeptStock) {
    for (const bool stockKept : {false, true}) {
        ScenarioStateDesc d = BaseDesc();
        d.namedFlags.resize(860, {0, 0});
        d.groups.push_back({"SHARED", {"ONE_SET"}});  // group 8
        d.namedFlags[2] = {0, 3};
        d.namedFlags[4] = {8, 0};
        Load(d);
        save->ResetGameData();
        if (stockKept) CScenarioState::SetFlag(0, 3, 1);
        for (int32_t p = 0; p < 4; ++p) save->SetCounterFor(1, p + 1, p);
        InventoryEntry* stock = reinterpret_cast<InventoryEntry*>(save->Section(45) + 4);
        stock[0] = InventoryEntry{100, 0xFFFF, 0xFFFF, 3};
        ASSERT_EQ(FindInventoryItem(kInventoryKindList, 100, 4), nullptr);
        CScenarioState::SetFlag(8, 0, 1);
        EXPECT_EQ(save->GetCounterFor(1, 0), 10) << stockKept;
        const InventoryEntry* back = FindInventoryItem(kInventoryKindList, 100, 4);
        EXPECT_EQ(back != nullptr, !stockKept);
        if (back != nullptr) { EXPECT_EQ(back->count, 3); }
    }
}

TEST_F(ScenarioStateTest, TheFourthSideStoryUnlocksItsAchievementAndAllOfThemTheLast) {
    CScenarioState* s = Load(BaseDesc());
    EXPECT_EQ(s->sideStoryTotal, 5u);
    EXPECT_EQ(s->sideStoryCount[0], 5);
    EXPECT_EQ(s->sideStoryBit[0][0], 1);
    for (int k = 0; k < 3; ++k) CScenarioState::SetFlag(2 + k, 1, 1);
    EXPECT_FALSE(Unlocked(10));
    CScenarioState::SetFlag(5, 1, 1);
    EXPECT_TRUE(Unlocked(10));
    EXPECT_FALSE(Unlocked(13));
    EXPECT_TRUE(g_RecordedCompletionUnlocks.empty());
    CScenarioState::SetFlag(6, 1, 1);
    EXPECT_TRUE(Unlocked(13));
    // The whole of list A and every side story are recorded as completion entries.
    EXPECT_EQ(g_RecordedCompletionUnlocks, (std::vector<int32_t>{1560, 1556}));
    g_RecordedCompletionUnlocks.clear();
}

// Beside BaseDesc's groups: one group of heat-bonus flags per protagonist (9-12), the completion entries' own
// flags (13), one trigger group each for named flags 1586, 1422 and 1740 (14-16) and the four period flags
// (17). Every other named flag points at the idle group 8, which no row sets.
constexpr int32_t kHeatBonusFlags[4] = {1175, 1160, 1165, 1170};
constexpr int32_t kEntryFlags[] = {1560, 1564, 1565, 1566, 1567, 1568, 1569, 1570, 795, 1562, 1563, 801, 1561};
ScenarioStateDesc ReactionDesc() {
    ScenarioStateDesc d = BaseDesc();
    d.groups.push_back({"IDLE", {"X"}});
    for (int p = 0; p < 4; ++p) d.groups.push_back({"HEAT" + std::to_string(p), {"B0", "B1", "B2", "B3", "B4"}});
    std::vector<std::string> entries;
    for (int32_t id : kEntryFlags) entries.push_back("E" + std::to_string(id));
    d.groups.push_back({"ENTRIES", entries});
    for (const char* g : {"G1586", "G1422", "G1740"}) d.groups.push_back({g, {"A", "B"}});
    d.groups.push_back({"PERIOD", {"P0", "P1", "P2", "P3"}});
    const auto keep = d.namedFlags;
    d.namedFlags.assign(1800, {8, 0});
    for (int n : {0, 1, 52, 53}) d.namedFlags[size_t(n)] = keep[size_t(n)];
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 5; ++i) d.namedFlags[size_t(kHeatBonusFlags[p] + i)] = {uint16_t(9 + p), uint16_t(i)};
    for (size_t k = 0; k < std::size(kEntryFlags); ++k) d.namedFlags[size_t(kEntryFlags[k])] = {13, uint16_t(k)};
    d.namedFlags[1586] = {14, 0};
    d.namedFlags[1422] = {15, 0};
    d.namedFlags[1740] = {16, 0};
    for (int i = 0; i < 4; ++i) d.namedFlags[size_t(15 + i)] = {17, uint16_t(i)};
    return d;
}

// A change made through SetFlag runs the reaction of the group or flag it belongs to.
TEST_F(ScenarioStateTest, SetFlagRunsTheReactionOfTheChangedFlagsGroup) {
    struct Trigger { uint16_t group, bit; uint32_t value; };
    struct Case {
        const char* what;
        int32_t protagonist;
        std::vector<int32_t> preset;  // named flags set beforehand, without reactions
        bool listTenDone, listThreeDone;
        Trigger trigger;
        uint32_t heatBits;  // bonus bits of the protagonist's record afterwards
        std::vector<int32_t> recorded;
        int32_t period;  // period index afterwards, -1: untouched
    };
    const Case kCases[] = {
        {"protagonist 0: its set bonus flags grant once each", 0, {1175, 1177}, false, false, {9, 4, 1}, 0b10101, {}, -1},
        {"protagonist 1 uses named flags 1160-1164", 1, {1161}, false, false, {10, 3, 1}, 0b01010, {}, -1},
        {"protagonist 2 uses named flags 1165-1169", 2, {}, false, false, {11, 0, 1}, 0b00001, {}, -1},
        {"protagonist 3 uses named flags 1170-1174", 3, {1174}, false, false, {12, 2, 1}, 0b10100, {}, -1},
        {"another protagonist's bonus group grants nothing", 1, {1175}, false, false, {9, 4, 1}, 0, {}, -1},
        {"a cleared bonus flag grants nothing", 0, {1175, 1176}, false, false, {9, 1, 0}, 0b00000, {}, -1},
        {"group of 1586: set entries recorded in list order", 0, {795, 1562, 1564, 1563}, false, false, {14, 1, 1}, 0,
         {1564, 795, 1562, 1563}, -1},
        {"group of 1586: the first entry too", 0, {1560, 1570}, false, false, {14, 0, 1}, 0, {1560, 1570}, -1},
        {"group of 1586 cleared records nothing", 0, {1560, 1586}, false, false, {14, 0, 0}, 0, {}, -1},
        {"group of 1422 with list 10 complete records 801", 0, {}, true, false, {15, 1, 1}, 0, {801}, -1},
        {"group of 1422: 801 already set", 0, {801}, true, false, {15, 1, 1}, 0, {}, -1},
        {"group of 1422: list 10 not complete", 0, {}, false, true, {15, 1, 1}, 0, {}, -1},
        {"group of 1740 with list 3 complete records 1561", 0, {}, false, true, {16, 0, 1}, 0, {1561}, -1},
        {"group of 1740: 1561 already set", 0, {1561}, false, true, {16, 0, 1}, 0, {}, -1},
        {"group of 1740: list 3 not complete", 0, {}, true, false, {16, 0, 1}, 0, {}, -1},
        {"period flag 17 becomes the only period and the index", 0, {15}, false, false, {17, 2, 1}, 0, {}, 2},
        {"period flag 18", 0, {16, 17}, false, false, {17, 3, 1}, 0, {}, 3},
    };
    CScenarioManager scenarios;
    CScenarioManager* kept = g_pScenarioManager;
    g_pScenarioManager = &scenarios;
    const int32_t keptProtagonist = ProtagonistStandIn;
    for (const Case& c : kCases) {
        CScenarioState* s = Load(ReactionDesc());
        ASSERT_NE(s, nullptr) << c.what;
        ProtagonistStandIn = c.protagonist;
        save->ResetGameData();
        CProtagonistRecord* record = save->GetProtagonistRecord(4);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->index, c.protagonist) << c.what;
        const float heat = record->maxHeat;
        s->hooksEnabled = 0;
        for (int32_t n : c.preset) CScenarioState::SetNamedFlag(n, 1);
        s->hooksEnabled = 1;
        ASSERT_EQ(record->heatBonusBits, 0u) << c.what;
        uint32_t period = 0xA5A5A5A5;
        std::memcpy(save->Section(10) + 76, &period, 4);
        CompletionListDoneStandIn = c.listTenDone;
        CompletionListDoneByIdStandIn[3] = c.listThreeDone;
        CompletionListDoneByIdStandIn[2] = !c.listThreeDone;  // another list's answer is never read
        g_RecordedCompletionUnlocks.clear();

        CScenarioState::SetFlag(c.trigger.group, c.trigger.bit, c.trigger.value);

        EXPECT_EQ(record->heatBonusBits, c.heatBits) << c.what;
        EXPECT_EQ(record->maxHeat, heat + CProtagonistRecord::kHeatBonus * float(std::popcount(c.heatBits))) << c.what;
        EXPECT_EQ(g_RecordedCompletionUnlocks, c.recorded) << c.what;
        for (int32_t id : c.recorded) EXPECT_EQ(CScenarioState::TestNamedFlag(id, 1), 1) << c.what << " " << id;
        std::memcpy(&period, save->Section(10) + 76, 4);
        if (c.period < 0) {
            EXPECT_EQ(period, 0xA5A5A5A5u) << c.what;
        } else {
            EXPECT_EQ(period, uint32_t(c.period)) << c.what;
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(CScenarioState::TestNamedFlag(15 + i, 1), i == c.period ? 1 : 0) << c.what << " " << i;
        }
        // A second time the flag no longer changes: no reaction runs.
        g_RecordedCompletionUnlocks.clear();
        CScenarioState::SetFlag(c.trigger.group, c.trigger.bit, c.trigger.value);
        EXPECT_TRUE(g_RecordedCompletionUnlocks.empty()) << c.what;
        CScenarioState::Destroy();
    }
    // Granted once per bonus: a bonus bit already held adds no heat when its group changes again.
    Load(ReactionDesc());
    ProtagonistStandIn = 0;
    save->ResetGameData();
    CProtagonistRecord* record = save->GetProtagonistRecord(4);
    CScenarioState::SetFlag(9, 0, 1);
    const float once = record->maxHeat;
    CScenarioState::SetFlag(9, 1, 1);
    EXPECT_EQ(record->heatBonusBits, 0b11u);
    EXPECT_EQ(record->maxHeat, once + CProtagonistRecord::kHeatBonus);
    CompletionListDoneStandIn = false;
    for (bool& b : CompletionListDoneByIdStandIn) b = false;
    g_RecordedCompletionUnlocks.clear();
    ProtagonistStandIn = keptProtagonist;
    g_pScenarioManager = kept;
}

// Counters moved through SetCounter and AddCounter unlock achievement 20 when named counter 30 first reaches
// 10 and achievement 45 when named counter 26 first reaches 20.
TEST_F(ScenarioStateTest, CountersCrossingTheirMarksUnlockTheirAchievements) {
    ScenarioStateDesc d = BaseDesc();
    d.counters.push_back({"C_THIRTY", -100, 100});  // counter 3
    d.counters.push_back({"C_TWENTY_SIX", -100, 100});  // counter 4
    d.namedCounters.assign(31, {0, 0});
    d.namedCounters[30] = {3, 0};
    d.namedCounters[26] = {4, 0};
    struct Case { uint32_t counter; int32_t before; bool add; int32_t value; bool hooks; int trophy; };
    constexpr Case kCases[] = {
        {3, 9, false, 10, true, 20},   {3, 0, true, 50, true, 20},   {3, 10, false, 15, true, -1},
        {3, 5, true, 4, true, -1},     {3, 9, false, 10, false, -1}, {4, 19, false, 20, true, 45},
        {4, -5, true, 30, true, 45},   {4, 20, true, 1, true, -1},   {4, 0, false, 19, true, -1},
        {0, 0, false, 50, true, -1},  // counter 0 is neither
    };
    for (const Case& c : kCases) {
        CScenarioState* s = Load(d);
        s->hooksEnabled = 0;
        CScenarioState::SetCounter(c.counter, c.before);
        s->hooksEnabled = c.hooks ? 1 : 0;
        g_UnlockedTrophies = 0;
        if (c.add) {
            CScenarioState::AddCounter(c.counter, c.value);
        } else {
            CScenarioState::SetCounter(c.counter, c.value);
        }
        for (int t : {20, 45})
            EXPECT_EQ(Unlocked(t), t == c.trophy) << c.counter << ": " << c.before << " -> " << c.value << " #" << t;
        CScenarioState::Destroy();
    }
}

// "\xE3\x81\xB1" is a Shift-JIS kanji followed by a half-width kana, and also the UTF-8 of a hiragana whose
// Shift-JIS is "\x82\xCF". The scenario manager passes such names straight from scenario.bin: the name as
// given is tried first, its conversion second.
TEST_F(ScenarioStateTest, AFlagNameIsTriedAsGivenBeforeItsShiftJisConversion) {
    ScenarioStateDesc d = BaseDesc();
    d.groups.push_back({"AMBIGUOUS", {"AMB_K\xE3\x81\xB1", "AMB_L\x82\xCF", "AMB_M\x82\xCF", "AMB_M\xE3\x81\xB1"}});
    Load(d);
    struct Case {
        const char* name;
        bool found;
        int32_t bit;
    };
    const Case kCases[] = {
        {"AMB_K\xE3\x81\xB1", true, 0},  // only the file's own spelling is listed
        {"AMB_L\xE3\x81\xB1", true, 1},  // only the converted spelling is listed
        {"AMB_M\xE3\x81\xB1", true, 3},  // both are listed: the given spelling wins
        {"AMB_K\x82\xCF", false, 0},      // Shift-JIS that is no UTF-8 is never converted
    };
    for (const Case& c : kCases) {
        int32_t g = -1, b = -1;
        EXPECT_EQ(CScenarioState::FindFlagByName(c.name, &g, &b), c.found) << c.name;
        EXPECT_EQ(g, c.found ? 8 : 0) << c.name;
        EXPECT_EQ(b, c.bit) << c.name;
    }
    CScenarioState::SetFlag(8, 0, 1);
    EXPECT_EQ(CScenarioState::IsFlagSetByName("AMB_K\xE3\x81\xB1"), 1);
}

TEST_F(ScenarioStateTest, NamesAreFoundInUtf8AndShiftJis) {
    Load(BaseDesc());
    int32_t g = -1, b = -1;
    ASSERT_TRUE(CScenarioState::FindFlagByName(SideStoryFlag('A', 3).c_str(), &g, &b));
    EXPECT_EQ(g, 4);
    EXPECT_EQ(b, 1);
    g = b = -1;
    ASSERT_TRUE(CScenarioState::FindFlagByName("SUB_A03_\xE5\xAE\x8C\xE4\xBA\x86", &g, &b));  // UTF-8
    EXPECT_EQ(g, 4);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(CScenarioState::FindFlagByName("NO_SUCH_FLAG", &g, &b));
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    // A name that names nothing is not set, although flag (0, 0) is.
    EXPECT_EQ(CScenarioState::IsFlagSetByName("NO_SUCH_FLAG"), 0);
    EXPECT_EQ(CScenarioState::IsFlagSetByName("START"), 1);
    EXPECT_EQ(CScenarioState::FindGroupIndexByName("SUB_A_END"), 7);
    EXPECT_EQ(CScenarioState::FindBitByName(0, "F_TWO"), 2);
    EXPECT_EQ(CScenarioState::FindBitByName(0, "STEP"), -1);
    EXPECT_EQ(CScenarioState::FindCounterByName("C_MAX"), 2);
    EXPECT_EQ(CScenarioState::FindCounterByName("C_NONE"), -1);
}

TEST_F(ScenarioStateTest, TheAlternateRecordTakesEveryReadAndWrite) {
    CScenarioState* s = Load(BaseDesc());
    std::vector<uint8_t> other(game_data::kRecordSize, 0);
    s->SetAlternateRecord(other.data());
    s->useAlternate = 1;
    EXPECT_EQ(CScenarioState::TestFlag(0, 0, 1), 0);
    CScenarioState::SetFlag(0, 3, 1);
    EXPECT_EQ(other[156] & 8, 8);
    s->useAlternate = 0;
    EXPECT_EQ(CScenarioState::TestFlag(0, 3, 1), 0);
}

// Every damaged image is refused whole: the state is not ready and the bytes stay as they were.
TEST_F(ScenarioStateTest, DamagedImagesAreRefused) {
    using zelk_test::put_scenario_state_word;
    using zelk_test::scenario_state_word;
    // Each case damages the description before writing, or the written bytes.
    struct Case {
        const char* what;
        void (*desc)(ScenarioStateDesc&);
        void (*bytes)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"version 2", [](ScenarioStateDesc& d) { d.version = 2; }, nullptr},
        {"group count past the image",
         nullptr, [](std::vector<uint8_t>& i) { put_scenario_state_word(i, 8, 0x10000000u); }},
        {"group table past the end",
         nullptr, [](std::vector<uint8_t>& i) { put_scenario_state_word(i, 12, uint32_t(i.size())); }},
        {"group table misaligned",
         nullptr, [](std::vector<uint8_t>& i) {
             put_scenario_state_word(i, 12, scenario_state_word(i, 12) + 2);
         }},
        {"flags past the bit array", [](ScenarioStateDesc& d) { d.groups[3].firstBit = 163839; }, nullptr},
        {"too many counters",
         [](ScenarioStateDesc& d) { d.counters.resize(513, {"C", 0, 1}); }, nullptr},
        {"too many timers", [](ScenarioStateDesc& d) { d.timers.resize(129, {"T"}); }, nullptr},
        {"named flag past its group", [](ScenarioStateDesc& d) { d.namedFlags[3] = {0, 4}; }, nullptr},
        {"named flag past the groups", [](ScenarioStateDesc& d) { d.namedFlags[3] = {99, 0}; }, nullptr},
        {"condition term past the groups",
         [](ScenarioStateDesc& d) { d.conditions[0][0].group = 99; }, nullptr},
        {"named counter past the counters", [](ScenarioStateDesc& d) { d.namedCounters[0] = {3, 0}; }, nullptr},
        {"unterminated last name",
         nullptr, [](std::vector<uint8_t>& i) {
             while (!i.empty() && i.back() == 0) i.pop_back();
         }},
        {"short header", nullptr, [](std::vector<uint8_t>& i) { i.resize(40); }},
        {"claims to be converted", nullptr, [](std::vector<uint8_t>& i) { i[7] = 1; }},
        {"counter table over the group table",
         nullptr, [](std::vector<uint8_t>& i) { put_scenario_state_word(i, 36, scenario_state_word(i, 12)); }},
        {"condition term naming the group past the last",
         [](ScenarioStateDesc& d) { d.conditions[0][0].group = uint16_t(d.groups.size()); }, nullptr},
        {"named timer past the timers", [](ScenarioStateDesc& d) { d.namedTimers = {{2, 0}}; }, nullptr},
        {"named counter table on the named timer table",
         [](ScenarioStateDesc& d) { d.namedTimers = {{0, 0}}; },
         [](std::vector<uint8_t>& i) { put_scenario_state_word(i, 60, scenario_state_word(i, 52)); }},
        {"named flag table off its alignment",
         nullptr, [](std::vector<uint8_t>& i) {
             const uint32_t at = scenario_state_word(i, zelk_test::kScenarioStateNamedFlagTableAt);
             const std::vector<uint8_t> table(i.begin() + at, i.begin() + at + 60 * 4);
             i.resize((i.size() + 3) / 4 * 4 + 2, 0);
             put_scenario_state_word(i, zelk_test::kScenarioStateNamedFlagTableAt, uint32_t(i.size()));
             i.insert(i.end(), table.begin(), table.end());
         }},
        {"a name inside a table",
         nullptr, [](std::vector<uint8_t>& i) {
             // The first group's name moved onto the timer table.
             const uint32_t groups = scenario_state_word(i, 12);
             put_scenario_state_word(i, groups, scenario_state_word(i, 28));
         }},
    };
    for (const Case& c : cases) {
        ScenarioStateDesc d = BaseDesc();
        if (c.desc != nullptr) c.desc(d);
        std::vector<uint8_t> bytes = zelk_test::write_scenario_state(d);
        if (c.bytes != nullptr) c.bytes(bytes);
        const std::vector<uint8_t> before = bytes;
        EXPECT_FALSE(PrepareScenarioStateImage(bytes.data(), uint32_t(bytes.size()))) << c.what;
        EXPECT_EQ(bytes, before) << c.what;
        image = before;
        CScenarioState::CreateFromImage(image.data(), uint32_t(image.size()));
        EXPECT_FALSE(CScenarioState::IsReady()) << c.what;
        CScenarioState::Destroy();
    }
}

// The tables may fill the store to its limits: 128 timers, 512 counters, and flags up to the bit array's
// last bit.
TEST_F(ScenarioStateTest, TablesFilledToTheStoresLimitsAreAccepted) {
    ScenarioStateDesc d = BaseDesc();
    d.timers.resize(128, {"T"});
    d.counters.resize(512, {"C", 0, 1});
    d.groups.back().firstBit = 163840 - int64_t(d.groups.back().flags.size());
    std::vector<uint8_t> bytes = zelk_test::write_scenario_state(d);
    EXPECT_TRUE(PrepareScenarioStateImage(bytes.data(), uint32_t(bytes.size())));
}

// A table that runs past the end of the image is refused, even when only its last bytes are missing. The
// image is handed over shorter than its buffer, so nothing outside the test's memory is read either way.
TEST_F(ScenarioStateTest, ATableCutByTheEndOfTheImageIsRefused) {
    using zelk_test::put_scenario_state_word;
    using zelk_test::scenario_state_word;
    std::vector<uint8_t> bytes = zelk_test::write_scenario_state(BaseDesc());
    // The two conditions' table copied to the end.
    const uint32_t at = scenario_state_word(bytes, 20);
    const std::vector<uint8_t> table(bytes.begin() + at, bytes.begin() + at + 2 * 8);
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    put_scenario_state_word(bytes, 20, uint32_t(bytes.size()));
    bytes.insert(bytes.end(), table.begin(), table.end());
    std::vector<uint8_t> cut = bytes;
    EXPECT_FALSE(PrepareScenarioStateImage(cut.data(), uint32_t(cut.size() - 4)));
    EXPECT_EQ(cut, bytes);
    EXPECT_TRUE(PrepareScenarioStateImage(bytes.data(), uint32_t(bytes.size())));
}

// Without a prepared state object the detached store keeps working, as tools and older callers use it.
// A flag set or cleared by its full name is the flag of the game data that the name search finds, in
// UTF-8 as in Shift-JIS; a name that names no flag changes nothing.
TEST_F(ScenarioStateTest, AFlagSetByItsNameIsTheGameDatasFlag) {
    Load(BaseDesc());
    const std::string sjis = SideStoryFlag('A', 3);
    const char* utf8 = "SUB_A03_\xE5\xAE\x8C\xE4\xBA\x86";
    struct Case {
        const char* name;
        int32_t value;
        int32_t after;
    };
    for (const Case& c : {Case{utf8, 1, 1}, Case{sjis.c_str(), 0, 0}, Case{sjis.c_str(), 1, 1}, Case{utf8, 0, 0}}) {
        SetScenarioFlagByName(c.name, c.value);
        EXPECT_EQ(CScenarioState::TestFlag(4, 1, 1), c.after) << c.value;
        EXPECT_EQ(CScenarioState::IsFlagSetByName(utf8), c.after) << c.value;
        EXPECT_EQ(CScenarioState::IsFlagSetByName(sjis.c_str()), c.after) << c.value;
    }
    const uint8_t* flags = save->m_image + 156;
    const std::vector<uint8_t> before(flags, flags + 64);
    SetScenarioFlagByName("NO_SUCH_FLAG", 1);
    EXPECT_EQ(std::vector<uint8_t>(flags, flags + 64), before) << "no flag of the game data changes";
    EXPECT_EQ(CScenarioState::IsFlagSetByName("NO_SUCH_FLAG"), 0);
}

// The pending scenario is the one that the first queued change setting a flag starts, with a state and
// without one (the detached queue); a queued clear starts nothing.
TEST_F(ScenarioStateTest, ThePendingScenarioIsTheOneAQueuedFlagStarts) {
    CScenarioManager scenarios;
    CScenarioManager* kept = g_pScenarioManager;
    g_pScenarioManager = &scenarios;
    scenarios.m_flagScenarios[{0, 2}] = 0x30004;
    scenarios.m_flagScenarios[{0, 3}] = 0x30005;
    for (const bool live : {true, false}) {
        if (live) Load(BaseDesc());
        CScenarioState::DiscardQueuedFlags();
        EXPECT_EQ(CScenarioState::GetPendingScenario(), -1) << live;
        CScenarioState::QueueFlag(0, 1, 1);  // starts nothing
        EXPECT_EQ(CScenarioState::GetPendingScenario(), -1) << live;
        CScenarioState::SetFlag(0, 2, 1);
        CScenarioState::QueueFlag(0, 2, 0);  // a clear starts nothing
        CScenarioState::QueueFlag(0, 3, 1);
        EXPECT_EQ(CScenarioState::GetPendingScenario(), 0x30005) << live;
        CScenarioState::DiscardQueuedFlags();
        EXPECT_EQ(CScenarioState::GetPendingScenario(), -1) << live;
        CScenarioState::SetFlag(0, 2, 0);
        if (live) CScenarioState::Destroy();
    }
    g_pScenarioManager = kept;
}

TEST_F(ScenarioStateTest, WithoutAStateTheDetachedStoreAnswers) {
    CScenarioState::s_flags[3] = 0;
    CScenarioState::SetFlag(3, 4, 1);
    EXPECT_EQ(CScenarioState::TestFlag(3, 4, 1), 1);
    CScenarioState::s_flags[3] = 0;
}

}  // namespace
