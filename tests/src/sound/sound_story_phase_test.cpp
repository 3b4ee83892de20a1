/*
 * Checks the story predicates, which take no arguments and read global state: scenario slots,
 * flags set by name and the current mission. Each test writes that state, calls a predicate and
 * compares the answer, and the fixture wipes the state afterwards. Single windows and flags come
 * from one table, which the composite test reuses as its list of slots to try.
 */
#include "src/sound/sound_story_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_event.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "tests/support/temp_dir.h"

namespace {

class StoryPhaseTest : public ::testing::Test {
protected:
    // These globals outlive a test. The mission pointer is cleared because a test aims it at a
    // local variable of its own body, and the actions are destroyed before their manager.
    void TearDown() override {
        for (uint32_t& w : CScenarioState::s_named) w = 0;
        for (auto& name : CScenarioState::s_names) name[0] = '\0';
        CurrentMissionStandIn = nullptr;
        if (manager != nullptr) {
            manager->DestroyAll();
            delete manager;
            g_pActionManager = nullptr;
        }
    }
    static void Set(std::initializer_list<int32_t> slots) {
        for (int32_t s : slots) CScenarioState::SetNamedFlag(s, 1);
    }
    CActionManager* manager = nullptr;
};

// Every window and flag with its slots: a window W(a, b) is open when a is set and b clear; a flag F(a)
// (b = -1) when a is set.
struct PredicateRow {
    const char* name;
    bool (*test)();
    int32_t a;
    int32_t b;
};
// First slots are unique, so a row can be recognised by its a. Second slots are not reserved: 1448
// closes window 1447 and opens window 1448. Nor is b simply a + 1, as 1452To1440 shows.
constexpr PredicateRow kPredicates[] = {
    {"863", IsStoryWindow863, 863, 864},
    {"913", IsStoryWindow913, 913, 914},
    {"915", IsStoryWindow915, 915, 916},
    {"917", IsStoryWindow917, 917, 918},
    {"919", IsStoryWindow919, 919, 920},
    {"921", IsStoryWindow921, 921, 922},
    {"1058", IsStoryWindow1058, 1058, 1059},
    {"F1106", IsStoryFlag1106, 1106, -1},
    {"F1107", IsStoryFlag1107, 1107, -1},
    {"1290", IsStoryWindow1290, 1290, 1291},
    {"1292", IsStoryWindow1292, 1292, 1293},
    {"1294", IsStoryWindow1294, 1294, 1295},
    {"1296", IsStoryWindow1296, 1296, 1297},
    {"1426", IsStoryWindow1426, 1426, 1427},
    {"1428", IsStoryWindow1428, 1428, 1429},
    {"1430", IsStoryWindow1430, 1430, 1431},
    {"1432To1436", IsStoryWindow1432To1436, 1432, 1436},
    {"1434", IsStoryWindow1434, 1434, 1435},
    {"1435", IsStoryWindow1435, 1435, 1436},
    {"1437", IsStoryWindow1437, 1437, 1438},
    {"1439", IsStoryWindow1439, 1439, 1440},
    {"1441", IsStoryWindow1441, 1441, 1442},
    {"1443", IsStoryWindow1443, 1443, 1444},
    {"1445", IsStoryWindow1445, 1445, 1446},
    {"1447", IsStoryWindow1447, 1447, 1448},
    {"1448", IsStoryWindow1448, 1448, 1449},
    {"1449", IsStoryWindow1449, 1449, 1450},
    {"1450", IsStoryWindow1450, 1450, 1451},
    {"1452To1440", IsStoryWindow1452To1440, 1452, 1440},
    {"1453To1446", IsStoryWindow1453To1446, 1453, 1446},
    {"F1454", IsStoryFlag1454, 1454, -1},
    {"F1455", IsStoryFlag1455, 1455, -1},
    {"F1456", IsStoryFlag1456, 1456, -1},
    {"F1631", IsStoryFlag1631, 1631, -1},
    {"F1632", IsStoryFlag1632, 1632, -1},
    {"1652", IsStoryWindow1652, 1652, 1653},
    {"1665", IsStoryWindow1665, 1665, 1666},
    {"1696", IsStoryWindow1696, 1696, 1697},
    {"1698", IsStoryWindow1698, 1698, 1699},
    {"1700", IsStoryWindow1700, 1700, 1701},
    {"F1702", IsStoryFlag1702, 1702, -1},
    {"F1703", IsStoryFlag1703, 1703, -1},
    {"F1704", IsStoryFlag1704, 1704, -1},
};

// Resets the numbered slots in the middle of a test; names and the action manager stay until
// TearDown.
void ClearSlots() {
    for (uint32_t& w : CScenarioState::s_named) w = 0;
}

// Takes each row through nothing set, b alone, a and b, a alone, then every other row's first
// slot. Window 1447 must answer false, false, false, true, false; flag 1106 skips the steps with b
// and answers false, true, false.
TEST_F(StoryPhaseTest, EveryWindowAndFlagTestsItsOwnSlots) {
    for (const PredicateRow& p : kPredicates) {
        ClearSlots();
        EXPECT_FALSE(p.test()) << p.name << ": nothing set";
        if (p.b >= 0) {
            Set({p.b});
            EXPECT_FALSE(p.test()) << p.name << ": only the second slot";
        }
        Set({p.a});
        EXPECT_EQ(p.test(), p.b < 0) << p.name << ": both slots";
        if (p.b >= 0) {
            CScenarioState::SetNamedFlag(p.b, 0);
            EXPECT_TRUE(p.test()) << p.name << ": the first slot alone";
        }
        // No other slot of the table opens it.
        ClearSlots();
        // This can also set the row's own second slot, as 1448 does for window 1447. The answer is
        // false either way because p.a stays clear.
        for (const PredicateRow& q : kPredicates)
            if (q.a != p.a) Set({q.a});
        EXPECT_FALSE(p.test()) << p.name << ": every other first slot";
    }
}

// The composites: any member opens them, and nothing else does.
struct CompositeRow {
    const char* name;
    bool (*test)();
    std::vector<int32_t> memberSlots;  // the first slots of the members (771 is a flag of its own)
};

// Tries each first slot by itself. Its window is open because the second slot is clear, so slot
// 1430 must open NoDefer and BgmHold and leave the four phases closed.
TEST_F(StoryPhaseTest, CompositesAnswerForTheirMembersOnly) {
    const CompositeRow composites[] = {
        {"Phase3", IsSoundStoryPhase3, {1426, 1428}},
        {"Phase4", IsSoundStoryPhase4, {1452, 1290, 1292, 1294, 1296, 1652, 1665, 1632}},
        {"Phase5", IsSoundStoryPhase5, {1453, 1631}},
        {"Phase6", IsSoundStoryPhase6, {913, 915, 917, 919, 921, 1107}},
        {"NoDefer", IsSoundStoryNoDefer, {1426, 1428, 1430, 863, 1432}},
        {"BgmHold", IsSoundStoryBgmHold, {771, 1426, 1428, 1430, 863, 1434}},
    };
    // 771 has no row in the table and would go untried if it were not added here.
    std::vector<int32_t> every = {771};
    for (const PredicateRow& p : kPredicates) every.push_back(p.a);
    for (const CompositeRow& c : composites) {
        for (int32_t slot : every) {
            ClearSlots();
            Set({slot});
            const bool member = std::find(c.memberSlots.begin(), c.memberSlots.end(), slot) != c.memberSlots.end();
            EXPECT_EQ(c.test(), member) << c.name << " with slot " << slot;
        }
    }
}

TEST_F(StoryPhaseTest, PhaseWindowRunsThroughTheChainUnlessAScenOverridesIt) {
    EXPECT_FALSE(IsStoryPhaseWindow());
    Set({1437});
    EXPECT_TRUE(IsStoryPhaseWindow());
    manager = new CActionManager();
    g_pActionManager = manager;
    // The scene is not passed to the predicate, which finds it through the global manager;
    // TearDown's DestroyAll disposes of it.
    auto* scene = new CActionEvent(kActionIdEvent, 2, 2, kActionNoParent);
    EXPECT_TRUE(IsStoryPhaseWindow());
    // An override of 1 closes the window although slot 1437 would still hold it open.
    scene->m_windowOverride = 1;
    EXPECT_FALSE(IsStoryPhaseWindow());
    scene->m_windowOverride = 0;
    // 1448 and 1449 set, 1450 clear: window 1449 is open although window 1448 is not.
    Set({1438, 1448, 1449});
    // Slot 1449 closes window 1448 and opens window 1449 at once. Slot 1438 has closed window
    // 1437, so the phase window now stays open through 1449 alone.
    EXPECT_FALSE(IsStoryWindow1448());
    EXPECT_TRUE(IsStoryWindow1449());
    EXPECT_TRUE(IsStoryPhaseWindow());
    // The gap between two windows is outside.
    for (uint32_t& w : CScenarioState::s_named) w = 0;
    Set({1437, 1438});
    EXPECT_FALSE(IsStoryPhaseWindow());
}

TEST_F(StoryPhaseTest, WindowsByNameAndMissionType) {
    EXPECT_FALSE(IsStoryWindowP1C3Test());
    SetScenarioFlagByName("P1C3_接客テストについて", 1);
    EXPECT_TRUE(IsStoryWindowP1C3Test());
    SetScenarioFlagByName("P1C3_条件をのむ", 1);
    EXPECT_FALSE(IsStoryWindowP1C3Test());
    CMission mission;
    mission.m_kind = 409;
    EXPECT_FALSE(IsMissionType409());
    // Setting m_kind was not enough: the predicate looks at the mission this pointer names.
    CurrentMissionStandIn = &mission;
    EXPECT_TRUE(IsMissionType409());
}

TEST_F(StoryPhaseTest, ConfiguredWindowsByName) {
    zelk_test::TempDir dir;
    EXPECT_EQ(LoadStoryWindowNames(dir.file("none.ini").c_str()), 0);
    EXPECT_FALSE(IsStoryWindowP3C4Talk());  // no names configured: never open
    const std::string path = dir.write("story_window.ini",
                                       "[StoryWindow]\n"
                                       "P1C3DateFirst=date_invited\nP1C3DateSecond=date_promised\n"
                                       "P3C4ConfrontFirst=confront\nP3C4ConfrontSecond=escaped\n"
                                       "P3C4TalkFirst=talk_begin\n");  // the talk window lacks its second name
    // Only complete pairs count. The file starts three windows, one without its second name, so
    // the result is 2.
    EXPECT_EQ(LoadStoryWindowNames(path.c_str()), 2);
    struct Row {
        bool (*test)();
        const char* first;
        const char* second;
    } rows[] = {
        {IsStoryWindowP1C3Date, "date_invited", "date_promised"},
        {IsStoryWindowP3C4Confront, "confront", "escaped"},
    };
    // The flags run through none, second alone, both, first alone, and only the last opens the
    // window. The loop leaves them so, which the check after the later load relies on.
    for (const Row& r : rows) {
        EXPECT_FALSE(r.test()) << r.first;
        SetScenarioFlagByName(r.second, 1);
        EXPECT_FALSE(r.test()) << r.first;
        SetScenarioFlagByName(r.first, 1);
        EXPECT_FALSE(r.test()) << r.first;
        SetScenarioFlagByName(r.second, 0);
        EXPECT_TRUE(r.test()) << r.first;
    }
    SetScenarioFlagByName("talk_begin", 1);
    EXPECT_FALSE(IsStoryWindowP3C4Talk());
    EXPECT_EQ(LoadStoryWindowNames(dir.file("none.ini").c_str()), 0);  // a later load without the file keeps them
    EXPECT_TRUE(IsStoryWindowP1C3Date());
    // A file without names also returns 0 but, unlike a missing file, drops the names loaded
    // before. date_invited is still set, so the window closes only because its names are gone.
    dir.write("story_window.ini", "[StoryWindow]\n");
    EXPECT_EQ(LoadStoryWindowNames(path.c_str()), 0);
    EXPECT_FALSE(IsStoryWindowP1C3Date());
}

}  // namespace
