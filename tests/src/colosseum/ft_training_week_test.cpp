#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ikusei_tables.h"
#include "src/colosseum/ikusei_week_tables.h"
#include "src/cse/cse_services.h"
#include "src/msg/scenario_state.h"
#include "src/wanderer/random15.h"
#include "tests/src/colosseum/dojo_fixture.h"
#include "tests/support/ikusei_table_writer.h"
#include "tests/support/scenario_state_writer.h"

namespace {

using zelk_test::DeliverTable;

int32_t FlagOn(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0 ? 1 : 0; }

// A table of `rows` x `columns` cells, each the number the function gives.
template <typename F>
std::string NumberTable(int32_t rows, int32_t columns, F cell, bool bigEndian = true) {
    zelk_test::IkuseiRows out;
    for (int32_t r = 0; r < rows; ++r) {
        out.emplace_back();
        for (int32_t c = 0; c < columns; ++c) out.back().push_back(std::to_string(cell(r, c)));
    }
    return zelk_test::write_ikusei_table(out, uint32_t(columns), bigEndian);
}

TEST(IkuseiWeekTables, SignedCellsInBothByteOrders) {
    for (bool be : {true, false}) {
        std::string bytes = zelk_test::write_ikusei_table({{"-12", "+7", "abc", "99999999999", "", "2147483647", "-2147483648", "-"}}, 8, be);
        CFileIkuseiTrainingParam t("t", 2, 0);
        DeliverTable(t, bytes);
        ASSERT_TRUE(t.IsReady()) << be;
        const int32_t want[] = {-12, 7, 0, 0, 0, 2147483647, INT32_MIN, 0};
        for (uint32_t c = 0; c < 8; ++c) EXPECT_EQ(IkuseiCellInt(&t, c, 0), want[c]) << c << " " << be;
        EXPECT_EQ(IkuseiCellInt(&t, 0, 1), 0);   // past the last row
        EXPECT_EQ(IkuseiCellInt(&t, 99, 0), 0);  // past the last column
    }
    // One past the largest value overflows like any longer number.
    std::string edge = zelk_test::write_ikusei_table({{"2147483648", "-2147483649"}}, 2);
    CFileIkuseiTrainingParam e("e", 2, 0);
    DeliverTable(e, edge);
    EXPECT_EQ(IkuseiCellInt(&e, 0, 0), 0);
    EXPECT_EQ(IkuseiCellInt(&e, 1, 0), 0);
    std::string cut = zelk_test::write_ikusei_table({{"1", "2"}}, 2);
    cut.resize(cut.size() / 2);
    CFileIkuseiHurtParam refused("h", 2, 0);
    DeliverTable(refused, cut);
    EXPECT_EQ(IkuseiCellInt(&refused, 0, 0), 0);
    EXPECT_EQ(IkuseiCellInt(nullptr, 0, 0), 0);
}

TEST(IkuseiWeekTables, TrainingRowsFollowTheMenuCodes) {
    struct Case { int32_t menu, level, row; } cases[] = {
        {0, 0, 0}, {4, 0, 4}, {8, 0, 8}, {0, 1, 9}, {4, 2, 22}, {8, 2, 26}, {3, 3, 0}, {9, 0, -1}, {-1, 0, -1}, {10, 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(IkuseiTrainingRow(c.menu, c.level), c.row) << c.menu << " " << c.level;
}

// ---- the schedule

class FtWeek : public DojoTest {
protected:
    void SetUp() override {
        DojoTest::SetUp();
        for (int32_t n : {1219, 1220, 1221, 1222, 1223, 1269, 1270, 1271, 1272, 1273, 1274, 1323, 1355, 1356, 1459})
            touchedFlags.push_back(n);
        for (int32_t n = 1294 + 13; n <= 1294 + 27; ++n) touchedFlags.push_back(n);
        // Disciple 1 past the scripted weeks, everything mid-range.
        Block().SetCurrentDisciple(1);
        Block().SetWord(0, kFdTurnsUsed, 10);
        Block().SetWord(1, kFdTurnsUsed, 10);
        for (auto [w, v] : {std::pair{kFdHpMaxCap, 100}, {kFdHpMax, 100}, {kFdHp, 30}, {kFdCondition, 60}, {kFdMorale, 50},
                            {kFdStatACap, 999}, {kFdStatBCap, 999}, {kFdStatCCap, 999}, {kFdStatA, 0}, {kFdStatB, 0}, {kFdStatC, 0}})
            Block().SetWord(1, w, v);
        for (int32_t f = 0; f < 9; ++f) Block().SetFacilityLevel(f, 0);
        g_Random15State = 1;
        main = dynamic_cast<CActionFighterTrainingMain*>(CreateAction(kFighterTrainingMainActionId, nullptr));
        ASSERT_NE(main, nullptr);
        schedule = main->Child<CActionFT_Schedule>(300);
        ASSERT_NE(schedule, nullptr);
    }
    void Plan(std::vector<int32_t> slots, int32_t special) {
        for (int32_t i = 0; i < 4; ++i) schedule->m_slots[i] = slots[size_t(i)];
        schedule->m_special = special;
        schedule->StoreSchedule();
    }
    // Starts the week and hands it its tables: training rows give StatA +1, row 27 (injured) StatB +1 and
    // row 28 (skipped) StatC +1; no skips; the injury chance is `hurt` everywhere.
    CActionFT_ScheduleExecWindow* Start(int32_t hurt) {
        return StartWith([](int32_t, int32_t) { return 0; }, [hurt](int32_t, int32_t) { return hurt; },
                         [](int32_t r, int32_t) { return r == 1 ? 1 : 0; });
    }
    // The same with the skip, injury and self-training cells the functions give (row, column).
    // `train` gives the training table's cells (row, column) in place of the rows above.
    CActionFT_ScheduleExecWindow* StartWith(const std::function<int32_t(int32_t, int32_t)>& skip,
                                            const std::function<int32_t(int32_t, int32_t)>& hurt,
                                            const std::function<int32_t(int32_t, int32_t)>& self,
                                            const std::function<int32_t(int32_t, int32_t)>& train = nullptr) {
        auto* week = dynamic_cast<CActionFT_ScheduleExecWindow*>(CreateAction(kFtScheduleExecActionId, main));
        EXPECT_NE(week, nullptr);
        if (week == nullptr) return nullptr;
        CCSEObjAll* none[kFtBoundLayouts] = {};
        week->BindLayouts(none);
        week->LoadParams();
        EXPECT_EQ(std::string(week->m_training->path), "data/ikusei/ikusei_param/02_vel_n_menu_lv" + std::to_string(week->m_tableLevel) + ".bin");
        bytes[0] = train ? NumberTable(29, 7, train)
                         : NumberTable(29, 7, [](int32_t r, int32_t c) { return c == (r == 27 ? 3 : r == 28 ? 4 : 2) ? 1 : 0; });
        bytes[1] = NumberTable(6, 5, skip, false);
        bytes[2] = NumberTable(3, 5, self);
        bytes[3] = NumberTable(5, 6, hurt, false);
        DeliverTable(*week->m_training, bytes[0]);
        DeliverTable(*week->m_sabori, bytes[1]);
        DeliverTable(*week->m_selfTraining, bytes[2]);
        DeliverTable(*week->m_hurt, bytes[3]);
        EXPECT_TRUE(week->m_training->IsReady());
        EXPECT_TRUE(week->m_sabori->IsReady());
        EXPECT_TRUE(week->m_selfTraining->IsReady());
        EXPECT_TRUE(week->m_hurt->IsReady());
        week->LoadParams();
        EXPECT_EQ(week->m_phase, 1);
        return week;
    }
    // One frame of the running week with the slot's movie on screen (no movie files play here).
    static void StepPlaying(CActionFT_ScheduleExecWindow* week, bool decide) {
        week->m_moviePlaying = 1;
        week->StepSlots(decide);
    }
    void RunOut(CActionFT_ScheduleExecWindow* week) {
        for (int32_t f = 0; f < 400 && week->m_phase == 1; ++f) StepPlaying(week, f % 8 == 7);
        EXPECT_EQ(week->m_phase, 2);
    }
    CActionFighterTrainingMain* main = nullptr;
    CActionFT_Schedule* schedule = nullptr;
    std::string bytes[4];
};

TEST_F(FtWeek, RoadWorkKeepsItsContinuation) {
    struct Case { std::vector<int32_t> before; int32_t cursor, menu; std::vector<int32_t> after; int32_t cursorAfter; } cases[] = {
        {{0, 4, 11, 3}, 3, 4, {0, 10, 4, 11}, 2},   // on slot 3: lands on 2-3 and empties slot 1's road work
        {{0, 4, 11, 3}, 0, 4, {4, 11, 10, 3}, 0},   // on slot 0 over slot 1's road work
        {{4, 11, 2, 3}, 0, 6, {6, 10, 2, 3}, 0},    // a normal menu on road work empties its continuation
        {{10, 10, 10, 10}, 1, 4, {10, 4, 11, 10}, 1},
        {{0, 1, 2, 3}, 2, 11, {0, 1, 2, 3}, 2},     // a continuation is never a menu
    };
    for (const Case& c : cases) {
        Plan(c.before, 0);
        schedule->m_choice = c.cursor;
        schedule->SetSlotMenu(c.menu);
        EXPECT_EQ(std::vector<int32_t>(schedule->m_slots, schedule->m_slots + 4), c.after) << c.cursor << " " << c.menu;
        EXPECT_EQ(schedule->m_choice, c.cursorAfter);
    }
    Plan({0, 1, 4, 11}, 0);
    schedule->SetCursor(3);
    EXPECT_EQ(schedule->m_choice, 2);
}

TEST_F(FtWeek, TheStartButtonNeedsAFullPlanAndTheTournamentInTheFinalWeek) {
    schedule->m_inactive = 0;
    struct Case { int32_t turns, slot3, special; bool starts; int32_t help; } cases[] = {
        {10, 3, 0, true, 9}, {10, 10, 0, false, 10}, {10, 3, 10, false, 10}, {49, 3, 0, false, 17}, {49, 3, 8, true, 9},
    };
    for (const Case& c : cases) {
        Block().SetWord(1, kFdTurnsUsed, c.turns);
        Plan({0, 1, 2, c.slot3}, c.special);
        Block().SetRegularSlot(0, 7);
        schedule->m_choice = 5;
        schedule->m_decided = 0;
        FtInput decide;
        decide.decide = true;
        schedule->Step(decide);
        EXPECT_EQ(schedule->m_decided != 0, c.starts) << c.turns << " " << c.slot3 << " " << c.special;
        EXPECT_EQ(schedule->m_helpType, c.help);
        // Starting stores the plan.
        EXPECT_EQ(Block().GetRegularSlot(0), c.starts ? 0 : 7);
    }
}

// Start on a full plan hands the week over from the dojo's frame: the week window is made as the dojo's child,
// takes the planned slots and special item from the schedule, and the dojo waits in its week state.
TEST_F(FtWeek, StartingThePlanHandsTheWeekItsSlots) {
    struct Case {
        std::vector<int32_t> slots;
        int32_t special;
    } cases[] = {{{0, 1, 2, 3}, kFarmSpecialRest}, {{4, 11, 8, 5}, kFarmSpecialMatchA}, {{6, 7, 4, 11}, kFarmSpecialSparring}};
    for (const Case& c : cases) {
        schedule->m_inactive = 0;
        Plan(c.slots, c.special);
        main->SwitchState(kFtStateSchedule);
        schedule->m_choice = 5;
        schedule->m_decided = 0;
        FtInput decide;
        decide.decide = true;
        schedule->Step(decide);
        ASSERT_NE(schedule->m_decided, 0) << c.special;
        main->Step(FtInput{});
        auto* week = dynamic_cast<CActionFT_ScheduleExecWindow*>(GetActionById(kFtScheduleExecActionId));
        ASSERT_NE(week, nullptr) << c.special;
        EXPECT_EQ(week->GetParent(), main) << c.special;
        EXPECT_EQ(main->m_state, kFtStateScheduleExec) << c.special;
        EXPECT_EQ(schedule->m_decided, 0) << c.special;
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(week->m_slots[i], c.slots[size_t(i)]) << c.special << " slot " << i;
        EXPECT_EQ(week->m_special, c.special) << c.special;
        week->DestroyNow();
        Flush();
    }
}

TEST_F(FtWeek, TheCursorSkipsContinuationsStopsOnRepeatAndWrapsOnAPress) {
    schedule->m_inactive = 0;
    Plan({4, 11, 2, 3}, 0);
    schedule->m_choice = 0;
    FtInput repeatRight;
    repeatRight.repeat = 0x80000000u;
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 6; ++i) {
        schedule->Step(repeatRight);
        seen.push_back(schedule->m_choice);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 4, 5, 5, 5}));
    FtInput pressRight;
    pressRight.pressed = 0x80000000u;
    schedule->Step(pressRight);
    EXPECT_EQ(schedule->m_choice, 0);
    FtInput pressLeft;
    pressLeft.pressed = 0x40000000u;
    schedule->Step(pressLeft);
    EXPECT_EQ(schedule->m_choice, 5);
    schedule->m_choice = 2;
    schedule->Step(pressLeft);
    EXPECT_EQ(schedule->m_choice, 0);
}

TEST_F(FtWeek, SavedWordsOutsideTheCodesLoadAsEmpty) {
    for (int32_t i = 0; i < 4; ++i) Block().SetRegularSlot(i, std::vector<int32_t>{-1, 9, 11, 1000}[size_t(i)]);
    Block().SetSpecialScheduleKind(9);
    schedule->LoadSchedule();
    EXPECT_EQ(std::vector<int32_t>(schedule->m_slots, schedule->m_slots + 4), (std::vector<int32_t>{10, 10, 10, 10}));
    EXPECT_EQ(schedule->m_special, 10);
    // A lone road work (no continuation after it) is not kept either.
    Block().SetRegularSlot(0, 4);
    Block().SetRegularSlot(1, 4);
    Block().SetRegularSlot(2, 11);
    Block().SetRegularSlot(3, 4);
    schedule->LoadSchedule();
    EXPECT_EQ(std::vector<int32_t>(schedule->m_slots, schedule->m_slots + 4), (std::vector<int32_t>{10, 4, 11, 10}));
}

// ---- the status window's changes

TEST_F(FtWeek, StatusChangesClampToTheirRanges) {
    auto* human = main->Child<CActionFT_HumanWindow>(295);
    ASSERT_NE(human, nullptr);
    human->ChangeHpMax(-1000);
    EXPECT_EQ(Block().GetWord(1, kFdHpMax), 1);
    human->ChangeHp(50);
    EXPECT_EQ(Block().GetWord(1, kFdHp), 1);  // Hp follows the new HpMax
    struct Case { int32_t condition, delta, after; } cases[] = {{0, 200, 119}, {25, -10, 15}, {10, -30, 0}, {40, -10, 30}, {119, 5, 119}};
    for (const Case& c : cases) {
        Block().SetWord(1, kFdCondition, c.condition);
        human->ChangeCondition(c.delta);
        EXPECT_EQ(Block().GetWord(1, kFdCondition), c.after) << c.condition << " " << c.delta;
    }
    CScenarioState::SetNamedFlag(1270, 1);
    Block().SetWord(1, kFdCondition, 15);
    human->ChangeCondition(10);
    EXPECT_EQ(FlagOn(1270), 0);
    human->ChangeMorale(-500);
    EXPECT_EQ(Block().GetWord(1, kFdMorale), 0);
    human->ChangeStatA(5000);
    EXPECT_EQ(Block().GetWord(1, kFdStatA), 999);
}

// ---- the week

TEST_F(FtWeek, AnInjuredDiscipleRestsOnTheInjuredRowAllWeek) {
    Block().SetWord(1, kFdCondition, 10);
    Plan({0, 1, 2, 3}, 3);
    CActionFT_ScheduleExecWindow* week = Start(100);
    ASSERT_NE(week, nullptr);
    EXPECT_EQ(std::string(week->m_training->path), "data/ikusei/ikusei_param/02_vel_n_menu_lv1.bin");  // band 0 reads level 1
    RunOut(week);
    EXPECT_EQ(Block().GetWord(1, kFdStatB), 4);
    EXPECT_EQ(Block().GetWord(1, kFdStatA), 0);
    EXPECT_EQ(Block().GetMenuCount(1, 0), 0);
    EXPECT_EQ(Block().GetSpecialCount(1, 3), 0);
    // Still hurt at the end: next week is all rest.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Block().GetRegularSlot(i), 8);
    EXPECT_EQ(Block().GetSpecialScheduleKind(), 4);
}

TEST_F(FtWeek, AHealthyWeekTrainsCountsAndSetsTheSpecialFlag) {
    Block().SetWord(1, kFdHp, 41);  // above 40 percent: never rolled
    Plan({0, 4, 11, 3}, 3);
    CActionFT_ScheduleExecWindow* week = Start(100);
    ASSERT_NE(week, nullptr);
    RunOut(week);
    EXPECT_EQ(week->m_injured, 0);
    EXPECT_EQ(Block().GetWord(1, kFdStatA), 3);  // the continuation is no slot of its own
    EXPECT_EQ(Block().GetMenuCount(1, 4), 1);
    EXPECT_EQ(Block().GetSpecialCount(1, 3), 1);
    EXPECT_EQ(FlagOn(1222), 1);
    for (int32_t f = 0; f < 20 && !week->IsFinished(); ++f) week->Update();
    EXPECT_TRUE(week->IsFinished());
    week->DestroyNow();
    Flush();
    EXPECT_EQ(Block().GetWord(1, kFdTurnsUsed), 11);
}

TEST_F(FtWeek, AnInjuryTurnsTheRestOfTheWeekIntoRest) {
    Plan({7, 0, 1, 2}, 0);  // slot 0 is conditioning: never rolled
    CActionFT_ScheduleExecWindow* week = Start(100);
    ASSERT_NE(week, nullptr);
    EXPECT_EQ(week->m_injured, 0);
    for (int32_t f = 0; f < 7; ++f) StepPlaying(week, f == 6);
    EXPECT_EQ(week->m_slot, 1);
    EXPECT_EQ(week->m_injured, 1);
    EXPECT_LE(Block().GetWord(1, kFdCondition), 10);
    for (int32_t i : {2, 3}) {
        EXPECT_EQ(week->m_slots[i], 8);
        EXPECT_EQ(Block().GetRegularSlot(i), 8);
    }
    EXPECT_EQ(week->m_slots[1], 0);
    EXPECT_EQ(week->m_special, 4);
    EXPECT_EQ(Block().GetSpecialScheduleKind(), 4);
}

// The skip chance is read at column = morale band, row = condition band: a certain skip in that one cell skips
// every slot of the week (each on the skipped row), one in the mirrored cell skips none.
TEST_F(FtWeek, TheSkipChanceIsTheCellOfTheMoraleAndConditionBands) {
    struct Case { int32_t morale, condition, column, row, skipped; } cases[] = {
        {50, 60, 2, 3, 1}, {50, 60, 3, 2, 0}, {90, 20, 4, 1, 1}, {90, 20, 1, 4, 0}, {10, 119, 0, 5, 1},
    };
    for (const Case& c : cases) {
        Block().SetWord(1, kFdMorale, c.morale);
        Block().SetWord(1, kFdCondition, c.condition);
        Block().SetWord(1, kFdStatA, 0);
        Block().SetWord(1, kFdStatC, 0);
        Block().SetByte(1, int32_t(farm_block::kMenuCountAt), 0);
        Plan({0, 1, 2, 3}, 3);
        CActionFT_ScheduleExecWindow* week = StartWith(
            [&c](int32_t r, int32_t col) { return r == c.row && col == c.column ? 100 : 0; }, [](int32_t, int32_t) { return 0; },
            [](int32_t, int32_t) { return 0; });
        ASSERT_NE(week, nullptr);
        RunOut(week);
        EXPECT_EQ(Block().GetWord(1, kFdStatC), 4 * c.skipped) << c.morale << " " << c.condition;
        EXPECT_EQ(Block().GetWord(1, kFdStatA), 4 * (1 - c.skipped)) << c.morale << " " << c.condition;
        EXPECT_EQ(Block().GetMenuCount(1, 0), 1 - c.skipped) << c.morale << " " << c.condition;
        week->DestroyNow();
        Flush();
    }
}

// The injury chance is read at column = condition band, row = Hp band (0 for no Hp left, then 1-5, 6-10,
// 11-20 and 21-40 percent).
TEST_F(FtWeek, TheInjuryChanceIsTheCellOfTheConditionAndHpBands) {
    struct Case { int32_t hp, condition, column, row, injured; } cases[] = {
        {0, 60, 3, 0, 1}, {0, 60, 0, 3, 0}, {3, 60, 3, 1, 1}, {30, 60, 3, 4, 1}, {30, 60, 4, 3, 0}, {15, 100, 5, 3, 1},
        {8, 40, 2, 2, 1}, {5, 60, 3, 1, 1}, {6, 60, 3, 2, 1}, {40, 60, 3, 4, 1}, {41, 60, 3, 4, 0},
    };
    for (const Case& c : cases) {
        Block().SetWord(1, kFdHp, c.hp);
        Block().SetWord(1, kFdCondition, c.condition);
        Plan({0, 1, 2, 3}, 3);
        CActionFT_ScheduleExecWindow* week = StartWith(
            [](int32_t, int32_t) { return 0; }, [&c](int32_t r, int32_t col) { return r == c.row && col == c.column ? 100 : 0; },
            [](int32_t, int32_t) { return 0; });
        ASSERT_NE(week, nullptr);
        // The first slot is rolled as the tables arrive.
        EXPECT_EQ(week->m_injured, c.injured) << c.hp << " " << c.condition;
        week->DestroyNow();
        Flush();
    }
}

// A self-training week sets one of the three outcome flags from the weights of the morale band's column,
// clearing the others; weights of 0 set none.
TEST_F(FtWeek, SelfTrainingPicksItsOutcomeFromTheMoraleBandsWeights) {
    struct Case { int32_t morale; int32_t weights[3]; int32_t flag; } cases[] = {
        {50, {3, 0, 0}, 1272}, {50, {0, 5, 0}, 1273}, {10, {0, 0, 7}, 1274}, {99, {0, 9, 0}, 1273}, {50, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        Block().SetWord(1, kFdMorale, c.morale);
        for (int32_t f : {1272, 1273, 1274}) Flag(f, 1);
        Plan({0, 1, 2, 3}, 1);
        const int32_t band = c.morale / 20;
        // Every other column holds a single weight on another outcome's row.
        int32_t other = 0;
        for (int32_t r = 0; r < 3; ++r)
            if (c.weights[r] != 0) other = (r + 1) % 3;
        CActionFT_ScheduleExecWindow* week = StartWith(
            [](int32_t, int32_t) { return 0; }, [](int32_t, int32_t) { return 0; },
            [&c, band, other](int32_t r, int32_t col) { return col == band ? c.weights[r] : r == other ? 5 : 0; });
        ASSERT_NE(week, nullptr);
        RunOut(week);
        for (int32_t f : {1272, 1273, 1274}) EXPECT_EQ(FlagOn(f), f == c.flag ? 1 : 0) << c.morale << " " << f;
        EXPECT_EQ(FlagOn(1220), 1);
        week->DestroyNow();
        Flush();
    }
}

TEST_F(FtWeek, NoInjuryRollInTheFinalWeek) {
    Block().SetWord(1, kFdTurnsUsed, 49);
    Plan({0, 1, 2, 3}, 8);
    CActionFT_ScheduleExecWindow* week = Start(100);
    ASSERT_NE(week, nullptr);
    RunOut(week);
    EXPECT_EQ(week->m_injured, 0);
    EXPECT_EQ(FlagOn(1323), 1);
    EXPECT_EQ(FlagOn(1356), 1);
}

// The skip and injury chances are percentages the draw must fall below: from seed 1 the skip draw is 12 and
// the injury draw 47, so chances of exactly those values do not trigger and one more does. The third draw
// sets the injury's severity: 26 (seed 1) gives Condition 5, 60 (seed 3) 10, 0 (seed 547) 0.
TEST_F(FtWeek, ChancesMustExceedTheDrawAndTheSeverityFollowsTheNextDraw) {
    struct Chance {
        int32_t skip, hurt, skipped, injured;
    } chances[] = {{12, 0, 0, 0}, {13, 0, 1, 0}, {0, 47, 0, 0}, {0, 48, 0, 1}};
    for (const Chance& c : chances) {
        Block().SetWord(1, kFdCondition, 60);
        Plan({0, 1, 2, 3}, 3);
        g_Random15State = 1;
        CActionFT_ScheduleExecWindow* week = StartWith([&c](int32_t, int32_t) { return c.skip; }, [&c](int32_t, int32_t) { return c.hurt; },
                                                       [](int32_t, int32_t) { return 0; });
        ASSERT_NE(week, nullptr);
        EXPECT_EQ(week->m_skipped, c.skipped) << c.skip << " " << c.hurt;
        EXPECT_EQ(week->m_injured, c.injured) << c.skip << " " << c.hurt;
        week->DestroyNow();
        Flush();
    }
    struct Severity {
        uint32_t seed;
        int32_t condition, flag;
    } severities[] = {{1, 5, 1270}, {3, 10, 1271}, {547, 0, 1269}};
    for (const Severity& c : severities) {
        for (int32_t f : {1269, 1270, 1271}) Flag(f, 0);
        Block().SetWord(1, kFdCondition, 60);
        Plan({0, 1, 2, 3}, 3);
        g_Random15State = c.seed;
        CActionFT_ScheduleExecWindow* week = Start(100);
        ASSERT_NE(week, nullptr);
        ASSERT_EQ(week->m_injured, 1) << c.seed;
        EXPECT_EQ(Block().GetWord(1, kFdCondition), c.condition) << c.seed;
        for (int32_t f : {1269, 1270, 1271}) EXPECT_EQ(FlagOn(f), f == c.flag ? 1 : 0) << c.seed << " " << f;
        week->DestroyNow();
        Flush();
    }
}

// A break slot is never skipped, whatever the skip chance.
TEST_F(FtWeek, ABreakSlotIsNeverSkipped) {
    Plan({8, 8, 8, 8}, 3);
    CActionFT_ScheduleExecWindow* week = StartWith([](int32_t, int32_t) { return 100; }, [](int32_t, int32_t) { return 0; },
                                                   [](int32_t, int32_t) { return 0; });
    ASSERT_NE(week, nullptr);
    RunOut(week);
    EXPECT_EQ(Block().GetWord(1, kFdStatC), 0);  // no slot on the skipped row
    EXPECT_EQ(Block().GetMenuCount(1, 8), 4);
}

// An injury in a road-work slot keeps its continuation: the rest of the week after it becomes rest.
TEST_F(FtWeek, AnInjuryInRoadWorkKeepsItsContinuation) {
    Plan({4, 11, 0, 1}, 3);
    CActionFT_ScheduleExecWindow* week = Start(100);
    ASSERT_NE(week, nullptr);
    ASSERT_EQ(week->m_injured, 1);
    const int32_t want[4] = {4, 11, 8, 8};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(week->m_slots[i], want[i]) << i;
        EXPECT_EQ(Block().GetRegularSlot(i), want[i]) << i;
    }
}

// A disciple who starts the week injured and recovers to a healthy condition on the injured row sees the
// healed badge once, and the saved week's regular slots are emptied.
TEST_F(FtWeek, RecoveringDuringTheWeekEmptiesTheSavedSlots) {
    Block().SetWord(1, kFdCondition, 10);
    Plan({0, 1, 2, 3}, 3);
    CActionFT_ScheduleExecWindow* week = StartWith([](int32_t, int32_t) { return 0; }, [](int32_t, int32_t) { return 0; },
                                                   [](int32_t, int32_t) { return 0; },
                                                   [](int32_t r, int32_t c) { return r == 27 && c == 5 ? 15 : 0; });
    ASSERT_NE(week, nullptr);
    EXPECT_EQ(Block().GetWord(1, kFdCondition), 25);
    EXPECT_EQ(week->m_healedShown, 1);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Block().GetRegularSlot(i), kFtSlotEmpty) << i;
}

// A match week sets the flag of the match kind its stage gives; a week of equal self-training weights can end
// either way.
TEST_F(FtWeek, AMatchWeekSetsItsKindsFlagAndEqualWeightsReachBothOutcomes) {
    Plan({0, 1, 2, 3}, kFarmSpecialMatchA);
    CActionFT_ScheduleExecWindow* week = Start(0);
    ASSERT_NE(week, nullptr);
    RunOut(week);
    const int32_t kind = GetMatchKindA(10);
    for (int32_t k = 13; k <= 27; ++k) EXPECT_EQ(FlagOn(1294 + k), k == kind ? 1 : 0) << k;
    week->DestroyNow();
    Flush();
    std::set<int32_t> outcomes;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        for (int32_t f : {1272, 1273, 1274}) Flag(f, 0);
        Plan({0, 1, 2, 3}, 1);
        g_Random15State = seed;
        CActionFT_ScheduleExecWindow* self = StartWith([](int32_t, int32_t) { return 0; }, [](int32_t, int32_t) { return 0; },
                                                       [](int32_t r, int32_t) { return r < 2 ? 1 : 0; });
        ASSERT_NE(self, nullptr);
        RunOut(self);
        for (int32_t f : {1272, 1273, 1274})
            if (FlagOn(f) != 0) outcomes.insert(f);
        self->DestroyNow();
        Flush();
    }
    EXPECT_EQ(outcomes, (std::set<int32_t>{1272, 1273}));
}

// The week's bookkeeping when it is destroyed: a tournament week marks the disciple entered, the disciple's
// week counter (named counter 45 + disciple) goes up by one, and the turns used stop at 999.
TEST_F(FtWeek, TheFinishedWeekMarksTheTournamentAndCountsTheTurn) {
    Block().SetWord(1, kFdTurnsUsed, 999);
    Block().SetPerDiscipleWord(1, 0);
    Plan({0, 1, 2, 3}, kFarmSpecialTournament);
    CActionFT_ScheduleExecWindow* week = Start(0);
    ASSERT_NE(week, nullptr);
    RunOut(week);
    // The story's counters: named counter n is counter n.
    zelk_test::ScenarioStateDesc desc;
    desc.groups.push_back({"MAIN", {"START"}});
    for (uint16_t n = 0; n < 50; ++n) {
        desc.counters.push_back({"C" + std::to_string(n), 0, 999});
        desc.namedCounters.push_back({n, 0});
    }
    std::vector<uint8_t> image = zelk_test::write_scenario_state(desc);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    week->DestroyNow();
    Flush();
    EXPECT_EQ(CScenarioState::GetNamedCounter(46), 1);
    EXPECT_EQ(CScenarioState::GetNamedCounter(45), 0);
    CScenarioState::Destroy();
    EXPECT_EQ(Block().GetPerDiscipleWord(1), 1);
    EXPECT_EQ(Block().GetWord(1, kFdTurnsUsed), 999);
}

// A sparring week prepares the disciple's battle values for the sparring match from its record.
TEST_F(FtWeek, SparringPreparesTheDisciplesBattleValues) {
    Block().SetWord(1, kFdStatA, 100);
    Block().SetWord(1, kFdStatB, 50);
    Block().SetWord(1, kFdHpMax, 77);
    Block().SetWord(1, kFdHp, 20);  // what is left of it: the battle values take the full vitality
    ArenaTrainedBlock = ArenaTrainedFighter{};
    Plan({0, 1, 2, 3}, kFarmSpecialSparring);
    CActionFT_ScheduleExecWindow* week = Start(0);
    ASSERT_NE(week, nullptr);
    RunOut(week);
    EXPECT_FLOAT_EQ(ArenaTrainedBlock.speedFactor, 1.2f);  // 0.007 x StatA + 0.5, capped
    EXPECT_EQ(ArenaTrainedBlock.hp, 77);
    EXPECT_EQ(int32_t(ArenaOpponentParams[1][3]), int32_t((0.5f * float(Block().GetWord(1, kFdStatA)) + 0.2f * 50.0f) * 1.0f));
}

// A week whose tables failed did not run: the mode ends without handing a match to the arena; a week that
// ran hands over the planned match.
TEST_F(FtWeek, AWeekThatDidNotRunStartsNoMatch) {
    for (bool failed : {true, false}) {
        Plan({0, 1, 2, 3}, kFarmSpecialMatchA);
        auto* week = dynamic_cast<CActionFT_ScheduleExecWindow*>(CreateAction(kFtScheduleExecActionId, main));
        ASSERT_NE(week, nullptr);
        week->m_loadFailed = failed ? 1 : 0;
        week->m_done = 1;
        ArenaModeFlag = 1;
        main->m_state = kFtStateScheduleExec;
        main->Step(FtInput{});
        EXPECT_EQ((main->GetFlags() & kActionFlagKilled) != 0, !failed) << failed;
        EXPECT_EQ(ArenaModeFlag, failed ? 0 : 1) << failed;
        week->DestroyNow();
    }
}

TEST_F(FtWeek, AFailedTableEndsTheWeekWithoutCountingIt) {
    Plan({0, 1, 2, 3}, 3);
    auto* week = dynamic_cast<CActionFT_ScheduleExecWindow*>(CreateAction(kFtScheduleExecActionId, main));
    ASSERT_NE(week, nullptr);
    week->LoadParams();
    zelk_test::FailLoad(*week->m_hurt);
    for (int32_t f = 0; f < 40 && !week->IsFinished(); ++f) week->Update();
    EXPECT_TRUE(week->IsFinished());
    week->DestroyNow();
    Flush();
    EXPECT_EQ(Block().GetWord(1, kFdTurnsUsed), 10);
    EXPECT_EQ(Block().GetWord(1, kFdStatA), 0);
}

}  // namespace

namespace {

// ---- the menu lists

TEST_F(FtWeek, TheMenusRefuseWhatTheDiscipleCannotDo) {
    auto* regular = main->Child<CActionFT_RegularMenu>(298);
    auto* special = main->Child<CActionFT_SpecialMenu>(302);
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(special, nullptr);
    struct Case { int32_t condition, turns, unlock; bool regular; int32_t entry, refusal; } cases[] = {
        {10, 10, 1, true, 0, 15}, {10, 10, 1, true, 8, 0}, {60, 49, 1, true, 0, 0},
        {10, 10, 1, false, 0, 15}, {10, 10, 1, false, 4, 0}, {10, 49, 1, false, 8, 15},
        {60, 49, 1, false, 4, 16}, {60, 49, 1, false, 8, 0}, {60, 10, 0, false, 2, 20}, {60, 10, 1, false, 2, 0}, {60, 10, 0, false, 5, 0},
    };
    FtInput decide;
    decide.decide = true;
    for (const Case& c : cases) {
        Block().SetWord(1, kFdCondition, c.condition);
        Block().SetWord(1, kFdTurnsUsed, c.turns);
        main->m_specialUnlock = c.unlock;
        CFtMenuList* list = c.regular ? static_cast<CFtMenuList*>(regular) : special;
        list->m_inactive = 0;
        list->m_decided = 0;
        list->m_refusalHeld = 0;
        list->m_choice = c.entry;
        list->Step(decide);
        EXPECT_EQ(list->m_decided != 0, c.refusal == 0) << c.regular << " " << c.entry << " " << c.condition << " " << c.turns;
        if (c.refusal != 0) {
            EXPECT_EQ(list->m_helpType, c.refusal);
            EXPECT_EQ(list->m_refusalHeld, 1);
            // The refusal stays until the cursor moves.
            list->Step({});
            EXPECT_EQ(list->m_helpType, c.refusal);
        }
    }
}

TEST_F(FtWeek, TheListStopsOnRepeatWrapsOnAPressAndOpensOnTheSlotsMenu) {
    auto* regular = main->Child<CActionFT_RegularMenu>(298);
    ASSERT_NE(regular, nullptr);
    regular->m_inactive = 0;
    FtInput repeatDown;
    repeatDown.repeat = 0x20000000u;
    for (int32_t i = 0; i < 12; ++i) regular->Step(repeatDown);
    EXPECT_EQ(regular->m_choice, 8);
    EXPECT_EQ(regular->m_top, 2);
    EXPECT_EQ(regular->m_end, 8);
    FtInput pressDown;
    pressDown.pressed = 0x20000000u;
    regular->Step(pressDown);
    EXPECT_EQ(regular->m_choice, 0);
    EXPECT_EQ(regular->m_top, 0);
    EXPECT_EQ(regular->m_end, 6);
    FtInput pressUp;
    pressUp.pressed = 0x10000000u;
    regular->Step(pressUp);
    EXPECT_EQ(regular->m_choice, 8);
    EXPECT_EQ(regular->m_top, 2);
    // Opening on a slot that holds the break shows entries 2-8; an empty slot opens at the head.
    Plan({8, 10, 10, 10}, 10);
    schedule->m_choice = 0;
    regular->m_top = 0;
    regular->m_end = 6;
    regular->OnVisibilityChanged(0, 0);
    EXPECT_EQ(regular->m_choice, 8);
    EXPECT_EQ(regular->m_top, 2);
    EXPECT_EQ(regular->m_end, 8);
    schedule->m_choice = 1;
    regular->OnVisibilityChanged(0, 0);
    EXPECT_EQ(regular->m_choice, 0);
    EXPECT_EQ(regular->m_top, 0);
    EXPECT_EQ(regular->m_end, 6);
}

}  // namespace

namespace {

// ---- the facility upgrades

TEST_F(FtWeek, UpgradesAreBoughtOnlyWhenAllowedAndPaidFor) {
    touchedFlags.insert(touchedFlags.end(), {1469, 1470, 1471, 1472, 1473, 1602, 1688, 1705, 1706});
    auto* shop = main->Child<CActionFT_FarmUpdate>(304);
    ASSERT_NE(shop, nullptr);
    // Prices: level 1 costs 100 x (facility + 1), level 2 1000 x (facility + 1).
    std::string prices = NumberTable(9, 4, [](int32_t r, int32_t c) { return c == 2 ? 100 * (r + 1) : c == 3 ? 1000 * (r + 1) : 0; }, false);
    shop->m_choice = 3;
    // Not loaded yet: nothing for sale.
    g_pSaveData->SetCounterFor(7, 100000, 4);
    EXPECT_FALSE(shop->BuyUpgrade());
    DeliverTable(*shop->m_prices, prices);
    struct Refusal { int32_t level, funds, lockOpen; } refusals[] = {{1, 100000, 0}, {2, 100000, 1}, {0, 399, 1}, {1, 3999, 1}};
    for (const Refusal& r : refusals) {
        shop->m_helpType = -1;
        Block().SetFacilityLevel(3, r.level);
        g_pSaveData->SetCounterFor(7, r.funds, 4);
        CScenarioState::SetNamedFlag(1602, r.lockOpen);
        EXPECT_FALSE(shop->BuyUpgrade()) << r.level << " " << r.funds;
        EXPECT_EQ(Block().GetFacilityLevel(3), r.level);
        EXPECT_EQ(g_pSaveData->GetCounter(7), r.funds);
        // The locked level says why; the other refusals only sound.
        EXPECT_EQ(shop->m_helpType, r.lockOpen == 0 ? 22 : -1);
    }
    Block().SetFacilityLevel(3, 1);
    g_pSaveData->SetCounterFor(7, 5000, 4);
    CScenarioState::SetNamedFlag(1602, 1);
    EXPECT_TRUE(shop->BuyUpgrade());
    EXPECT_EQ(Block().GetFacilityLevel(3), 2);
    EXPECT_EQ(g_pSaveData->GetCounter(7), 1000);
    EXPECT_EQ(FlagOn(1472), 1);
    EXPECT_EQ(FlagOn(1469), 1);
    EXPECT_EQ(FlagOn(1473), 0);
}

TEST_F(FtWeek, TheUpgradeListScrollsWithoutWrapping) {
    auto* shop = main->Child<CActionFT_FarmUpdate>(304);
    ASSERT_NE(shop, nullptr);
    shop->m_inactive = 0;
    shop->m_choice = 8;
    shop->m_top = 2;
    shop->m_bottom = 8;
    FtInput down;
    down.pressed = 0x20000000u;
    shop->Step(down);
    EXPECT_EQ(shop->m_choice, 8);
    FtInput up;
    up.pressed = 0x10000000u;
    for (int32_t i = 0; i < 7; ++i) shop->Step(up);
    EXPECT_EQ(shop->m_choice, 1);
    EXPECT_EQ(shop->m_top, 1);
    EXPECT_EQ(shop->m_bottom, 7);
}

}  // namespace

namespace {

// ---- the equipment window

TEST_F(FtWeek, EquipmentTakesOnlyLearnedUnequippedEntries) {
    // The visit started with disciple 1: skills 0, 2 and 5 learned, move 3; slot 1 holds a stray word.
    main->m_startDisciple = 1;
    Block().SetWord(1, kFdSkillMask, int32_t((1u << 31) | (1u << 29) | (1u << 26)));
    Block().SetWord(1, kFdSpecialMoveMask, int32_t(1u << 28));
    Block().SetWord(1, kFdEquippedSkill0, 0);
    Block().SetWord(1, kFdEquippedSkill0 + 1, 77);
    Block().SetWord(1, kFdEquippedSkill0 + 2, kFarmEmptySlot);
    Block().SetWord(1, kFdEquippedSpecialMove, -5);
    auto* window = main->Child<CActionFT_SkillWindow>(301);
    ASSERT_NE(window, nullptr);
    window->m_inactive = 0;
    window->OnVisibilityChanged(0, 0);
    EXPECT_EQ(window->m_skills[1], kFarmEmptySlot);
    EXPECT_EQ(window->m_move, kFarmEmptySlot);
    FtInput decide;
    decide.decide = true;
    FtInput down;
    down.repeat = 0x20000000u;
    // Slot 1, the list: entry 0 is worn in slot 0 (refused), entry 1 not learned (refused), entry 2 taken.
    window->m_slot = 1;
    window->Step(decide, false);
    ASSERT_EQ(window->m_mode, 1);
    EXPECT_EQ(window->m_list, 0);
    struct Try { int32_t entry; bool taken; } tries[] = {{0, false}, {1, false}, {2, true}};
    for (const Try& t : tries) {
        while (window->m_list < t.entry) window->Step(down, false);
        window->Step(decide, false);
        EXPECT_EQ(window->m_refused != 0, !t.taken) << t.entry;
    }
    EXPECT_EQ(window->m_mode, 0);
    EXPECT_EQ(Block().GetWord(1, kFdEquippedSkill0 + 1), 2);
    // Removing from the empty slot 2 is refused; from slot 1 it empties the record's word.
    window->m_slot = 2;
    window->Step(decide, false);
    window->Step({}, true);
    EXPECT_EQ(window->m_refused, 1);
    window->Step(FtInput{0, 0, false, true}, false);
    EXPECT_EQ(window->m_mode, 0);
    window->m_slot = 1;
    window->Step(decide, false);
    while (window->m_list < 2) window->Step(down, false);
    window->Step({}, true);
    EXPECT_EQ(window->m_refused, 0);
    EXPECT_EQ(Block().GetWord(1, kFdEquippedSkill0 + 1), kFarmEmptySlot);
}

TEST_F(FtWeek, CrossingToTheMoveSlotHoldsDecideForFourFrames) {
    auto* window = main->Child<CActionFT_SkillWindow>(301);
    ASSERT_NE(window, nullptr);
    window->m_inactive = 0;
    window->m_slot = 2;
    FtInput down;
    down.pressed = 0x20000000u;
    window->Step(down, false);
    EXPECT_EQ(window->m_slot, 3);
    FtInput decide;
    decide.decide = true;
    int32_t blocked = 0;
    for (; blocked < 10 && window->m_mode == 0; ++blocked) window->Step(decide, false);
    EXPECT_EQ(window->m_mode, 2);
    EXPECT_EQ(blocked, 4);
}

}  // namespace

namespace {

TEST_F(FtWeek, TheDojoStandingSumsTheDisciplesAndCountsBeatenKindsOnce) {
    touchedFlags.insert(touchedFlags.end(), {1149, 1150, 1151, 1152, 1153});
    for (int32_t d = 0; d < 5; ++d) {
        Block().SetWord(d, kFdWins, d + 1);
        Block().SetWord(d, kFdLosses, 2);
        Block().SetWord(d, kFdPrizeMoney, 1000);
        Block().SetWord(d, kFdTurnsUsed, 10);
        for (int32_t j = 0; j < 15; ++j) Block().SetWord(d, kFdOpponentWins0 + j, 0);
    }
    Block().SetWord(0, kFdOpponentWins0 + 4, 1);
    Block().SetWord(3, kFdOpponentWins0 + 4, 7);  // the same kind by another disciple
    Block().SetWord(2, kFdOpponentWins0 + 14, 1);
    CScenarioState::SetNamedFlag(1150, 1);
    CScenarioState::SetNamedFlag(1153, 1);
    auto* standing = main->Child<CActionFT_FarmStateWindow>(294);
    ASSERT_NE(standing, nullptr);
    standing->ComputeTotals();
    EXPECT_EQ(standing->m_totalWins, 15u);
    EXPECT_EQ(standing->m_totalLosses, 10u);
    EXPECT_EQ(standing->m_totalPrize, 5000u);
    EXPECT_EQ(standing->m_totalTurns, 50u);
    EXPECT_EQ(standing->m_conquered, 2u);
    EXPECT_EQ(standing->m_trained, 2u);
}

}  // namespace
