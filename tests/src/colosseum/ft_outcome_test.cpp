#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/gs_render.h"
#include "src/save_data/achievements.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/recording_context.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/colosseum/ft_coach.h"
#include "src/colosseum/ft_status.h"
#include "src/colosseum/ikusei_tables.h"
#include "src/colosseum/ikusei_week_tables.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "src/cse/cse_services.h"
#include "src/file/file_archive.h"
#include "src/menu/item_get_window.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/msg/system_event.h"
#include "src/save_data/save_data.h"
#include "tests/src/colosseum/dojo_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/ikusei_table_writer.h"

namespace {

using zelk_test::DeliverTable;

TEST(FtPrizes, TheEntertainersBonusIsAFifthRoundedToTenThousand) {
    struct Case { uint32_t prize; bool skill; uint32_t paid; } cases[] = {
        {150000, true, 180000}, {125000, true, 155000}, {120000, true, 140000}, {0, true, 0},
        {150000, false, 150000}, {4000000000u, true, 0xFFFFFFFFu},  // never wraps
    };
    for (const Case& c : cases) EXPECT_EQ(FtMatchPrize(c.prize, c.skill), c.paid) << c.prize;
}

TEST(FtPrizes, TheGraduationPrizeFallsWithTheTurnsUsed) {
    struct Case { int32_t turns; uint32_t prize; } cases[] = {
        {0, 2000000}, {15, 2000000}, {16, 1500000}, {20, 1500000}, {30, 1000000}, {40, 800000}, {50, 500000}, {51, 300000},
        {21, 1000000}, {31, 800000}, {41, 500000},
    };
    for (const Case& c : cases) EXPECT_EQ(FtGraduationPrize(c.turns), c.prize) << c.turns;
}

// A format from the string table is used only when it has the conversions the caller passes.
TEST(FtPrizes, StringTableFormatsAreCheckedBeforeUse) {
    struct Case { const char* bound; const char* used; } cases[] = {
        {"%d wins %d losses", "%d wins %d losses"}, {"%s wins", "%d勝%d敗"}, {"%d wins", "%d勝%d敗"},
        {"%d %d %n", "%d勝%d敗"}, {"", "%d勝%d敗"}, {nullptr, "%d勝%d敗"}, {"100%% %d-%d", "100%% %d-%d"},
    };
    for (const Case& c : cases) EXPECT_STREQ(FtCheckedFormat(c.bound, "%d勝%d敗", "%d %d"), c.used) << (c.bound ? c.bound : "null");
}

TEST(FtPrizes, TheScheduleIsReadOneTurnBack) {
    EXPECT_EQ(FtTurnIndex(0), 0);
    EXPECT_EQ(FtTurnIndex(1), 0);
    EXPECT_EQ(FtTurnIndex(71), 70);
    // Turn index 70 folds onto 30, which schedules the first match A opponent.
    EXPECT_EQ(GetMatchKindA(FtTurnIndex(71)) - 13, 0);
    EXPECT_EQ(FtConditionFloor(-30, 25), -5);
    EXPECT_EQ(FtConditionFloor(-1, 10), 10);  // a negative delta lifts a low Condition to 20
    EXPECT_EQ(FtConditionFloor(-5, 60), -5);
    EXPECT_EQ(FtConditionFloor(7, 10), 7);
}

class FtCard : public DojoTest {
protected:
    void SetUp() override {
        DojoTest::SetUp();
        for (int32_t n : {1052, 1053, 1154, 1155, 1156, 1157, 1272, 1273, 1275, 1306, 1356, 1459, 1468, 1604, 1605, 1339,
                          1340, 1341, 1705, 1706, 1730, 1345})
            touchedFlags.push_back(n);
        for (int32_t n = 1149; n <= 1204; ++n) touchedFlags.push_back(n);
        Block().SetCurrentDisciple(1);
        for (auto [w, v] : {std::pair{kFdHpMaxCap, 500}, {kFdHpMax, 200}, {kFdHp, 150}, {kFdCondition, 60}, {kFdMorale, 50},
                            {kFdStatACap, 100}, {kFdStatBCap, 100}, {kFdStatCCap, 100}, {kFdStatA, 20}, {kFdStatB, 20},
                            {kFdStatC, 20}, {kFdTurnsUsed, 1}})
            Block().SetWord(1, w, v);
        for (int32_t s = 0; s < 3; ++s) Block().SetWord(1, kFdEquippedSkill0 + s, kFarmEmptySlot);
        SpecialCommandUsed = 0;
    }
    void TearDown() override {
        SpecialCommandUsed = 0;
        DojoTest::TearDown();
    }
    // A card for disciple 1 with an outcome table whose row r holds the cells of rows[r].
    CActionFT_PersonalInfo* Card(const std::vector<std::vector<int32_t>>& table, bool bigEndian = true) {
        auto* card = dynamic_cast<CActionFT_PersonalInfo*>(CreateAction(kFtPersonalInfoActionId, nullptr));
        EXPECT_NE(card, nullptr);
        card->Setup(1);
        zelk_test::IkuseiRows rows;
        for (const auto& r : table) {
            rows.emplace_back();
            for (int32_t v : r) rows.back().push_back(std::to_string(v));
        }
        outcomeBytes = zelk_test::write_ikusei_table(rows, 7, bigEndian);
        card->m_outcome = new CFileIkuseiTrainingParam("o", 2, 0);
        DeliverTable(*card->m_outcome, outcomeBytes);
        return card;
    }
    // Rows 0-44, all zero but row `r`.
    static std::vector<std::vector<int32_t>> Only(int32_t r, std::vector<int32_t> cells) {
        std::vector<std::vector<int32_t>> t(45, std::vector<int32_t>(7, 0));
        t[size_t(r)] = cells;
        return t;
    }
    std::string outcomeBytes;
};

TEST_F(FtCard, AnOutcomeRowChangesTheValuesWithinTheirCapsInBothByteOrders) {
    for (bool be : {true, false}) {
        Block().SetWord(1, kFdHp, 150);
        Block().SetWord(1, kFdHpMax, 200);
        Block().SetWord(1, kFdStatC, 20);
        Block().SetWord(1, kFdStatA, 2);
        Block().SetWord(1, kFdStatB, 100);
        Block().SetWord(1, kFdCondition, 25);
        Block().SetWord(1, kFdMorale, 50);
        Block().SetSpecialScheduleKind(kFarmSpecialRest);
        // Rest row 34: Hp +500, HpMax -1000, StatA -5, StatB +3, StatC +1, Condition -30, Morale +60.
        CActionFT_PersonalInfo* card = Card(Only(34, {500, -1000, -5, 3, 1, -30, 60}), be);
        card->ApplyTurnOutcome();
        EXPECT_EQ(Block().GetWord(1, kFdStatA), 0) << be;    // stops at 0, not at the cap
        EXPECT_EQ(Block().GetWord(1, kFdStatB), 100) << be;  // stays at its cap
        EXPECT_EQ(Block().GetWord(1, kFdStatC), 21) << be;
        EXPECT_EQ(Block().GetWord(1, kFdCondition), 20) << be;
        EXPECT_EQ(Block().GetWord(1, kFdMorale), 99) << be;
        // HpMax never drops below 1, on screen as in the record; Hp follows it.
        EXPECT_EQ(Block().GetWord(1, kFdHpMax), 1) << be;
        EXPECT_EQ(card->m_target[CActionFT_PersonalInfo::kHpMax], 1) << be;
        EXPECT_EQ(card->m_target[CActionFT_PersonalInfo::kHpMax2], 1) << be;
        EXPECT_EQ(Block().GetWord(1, kFdHp), 1) << be;
        EXPECT_EQ(card->m_moraleRefresh, 1) << be;  // 50 → 99 changes the gauge level
        card->DestroyNow();
    }
}

// The week's item and its result flags choose the outcome row (row r raises StatA by r here) and the cue, and
// the flags that only told the result are cleared.
TEST_F(FtCard, TheItemAndItsResultFlagsChooseTheRowAndTheCue) {
    struct Case {
        int32_t kind;
        std::vector<int32_t> flags;
        int32_t row;
        bool good;
        int32_t sparringWins;
    } cases[] = {
        {kFarmSpecialSparring, {1345}, 35, true, 1},
        {kFarmSpecialSparring, {1353, 1459}, 35, true, 1},
        {kFarmSpecialSparring, {1459}, 36, true, 0},
        {kFarmSpecialSelfTraining, {1272, 1273}, 37, true, 0},
        {kFarmSpecialSelfTraining, {1273}, 38, true, 0},
        {kFarmSpecialSelfTraining, {}, 39, false, 0},
        {kFarmSpecialTeaching, {1306}, 33, true, 0},
        {kFarmSpecialMeeting, {1604, 1341, 1605}, 40, true, 0},
        {kFarmSpecialMeeting, {1339, 1340}, 41, true, 0},
        {kFarmSpecialMeeting, {1340}, 42, true, 0},
        {kFarmSpecialMeeting, {1341}, 43, false, 0},
        {kFarmSpecialMeeting, {1605}, 44, false, 0},
        {kFarmSpecialRest, {1468, 1340}, 42, true, 0},  // a scripted meeting stands in for the week's item
    };
    std::vector<std::vector<int32_t>> table(45, std::vector<int32_t>(7, 0));
    for (int32_t r = 0; r < 45; ++r) table[size_t(r)][2] = r;
    constexpr int32_t kSparringWinsAt = 298;  // the disciple's byte that counts sparring successes
    for (const Case& c : cases) {
        Block().SetWord(1, kFdStatA, 20);
        Block().SetSpecialScheduleKind(c.kind);
        for (int32_t f : c.flags) Flag(f);
        const int32_t sparringWins = Block().GetByte(1, kSparringWinsAt);
        CActionFT_PersonalInfo* card = Card(table);
        card->ApplyTurnOutcome();
        EXPECT_EQ(Block().GetWord(1, kFdStatA) - 20, c.row) << c.kind << " " << c.row;
        EXPECT_EQ(card->m_lastCue, c.good ? 0x91E0019u : 0x91E001Au) << c.kind << " " << c.row;
        EXPECT_EQ(Block().GetByte(1, kSparringWinsAt) - sparringWins, c.sparringWins) << c.kind << " " << c.row;
        // Sparring clears 1459, teaching 1306, a meeting its five flags; the scripted meeting its own flag.
        std::vector<int32_t> cleared = {1468};
        if (c.kind == kFarmSpecialSparring) cleared.push_back(1459);
        if (c.kind == kFarmSpecialTeaching) cleared.push_back(1306);
        if (c.row >= 40) cleared.insert(cleared.end(), {1604, 1339, 1340, 1341, 1605});
        for (int32_t f : cleared) EXPECT_EQ(CScenarioState::TestNamedFlag(f, 1), 0) << c.kind << " " << c.row << " " << f;
        card->DestroyNow();
        for (int32_t f : c.flags) Flag(f, 0);
    }
}

TEST_F(FtCard, TheFighterSkillsChangeAFoughtMatchsDeltas) {
    struct Case { int32_t skill; bool won, special; int32_t statA, condition; int32_t wantA, wantCondition; } cases[] = {
        {7, true, true, 15, 0, 34, 50},    // 15 + 15 / -10 = 14; Condition 10 less
        {7, true, true, 7, 0, 27, 50},     // 7 / -10 is 0
        {7, true, false, 9, 0, 31, 60},    // 9 + 9 / 4 = 11
        {5, false, false, 0, 0, 20, 20},   // a loss costs 100 Condition (floored at 20)
        {8, false, false, 0, 0, 20, 100},  // +40 on a loss
        {8, true, false, 0, 0, 20, 60},    // nothing on a win
    };
    for (const Case& c : cases) {
        Block().SetWord(1, kFdStatA, 20);
        Block().SetWord(1, kFdCondition, 60);
        Block().SetWord(1, kFdEquippedSkill0, c.skill);
        Block().SetSpecialScheduleKind(kFarmSpecialMatchA);
        Flag(1052);
        Flag(1053, c.won ? 1 : 0);
        SpecialCommandUsed = c.special ? 1 : 0;
        CActionFT_PersonalInfo* card = Card(Only(c.won ? 0 : 15, {0, 0, c.statA, 0, 0, c.condition, 0}));
        card->m_matchRow = 0;
        card->ApplyTurnOutcome();
        EXPECT_EQ(Block().GetWord(1, kFdStatA), c.wantA) << c.skill << c.special;
        EXPECT_EQ(Block().GetWord(1, kFdCondition), c.wantCondition) << c.skill << c.special;
        card->DestroyNow();
    }
}

TEST_F(FtCard, TheTournamentChampionsWinsKeepTheRecordCap) {
    Block().SetSpecialScheduleKind(kFarmSpecialTournament);
    Block().SetWord(1, kFdWins, 99998);
    for (int32_t f : {1154, 1155, 1156, 1157}) Flag(f);
    CActionFT_PersonalInfo* card = Card(Only(30, {0, 0, 9, 0, 0, 0, 0}));
    card->ApplyTurnOutcome();
    EXPECT_EQ(Block().GetWord(1, kFdWins), 99999);
    EXPECT_EQ(card->m_champion, 1);
    EXPECT_EQ(Block().GetWord(1, kFdStatA), 20);  // no value changes
    card->DestroyNow();
    // The champion graduated: the next disciple is current now.
    EXPECT_EQ(Block().GetCurrentDisciple(), 2);
    // A first-bout loss applies row 30 and adds one loss.
    Block().SetCurrentDisciple(1);
    Block().SetWord(1, kFdWins, 0);
    for (int32_t f : {1155, 1156, 1157}) Flag(f, 0);
    card = Card(Only(30, {0, 0, 9, 0, 0, 0, 0}));
    card->ApplyTurnOutcome();
    EXPECT_EQ(Block().GetWord(1, kFdLosses), 1);
    EXPECT_EQ(Block().GetWord(1, kFdWins), 0);
    EXPECT_EQ(Block().GetWord(1, kFdStatA), 29);
    card->DestroyNow();
}

// A match's outcome row is the match's own row (0-14) when won and the row fifteen further on when lost.
TEST_F(FtCard, AMatchTakesItsRowWhenWonAndTheRowFifteenOnWhenLost) {
    std::vector<std::vector<int32_t>> table(45, std::vector<int32_t>(7, 0));
    for (int32_t r = 0; r < 45; ++r) table[size_t(r)][2] = r;
    Block().SetWord(1, kFdStatACap, 999);
    struct Case {
        int32_t matchRow;
        bool won;
        int32_t row;
    } cases[] = {{3, true, 3}, {3, false, 18}, {14, false, 29}, {0, true, 0}};
    for (const Case& c : cases) {
        Block().SetWord(1, kFdStatA, 100);
        Block().SetSpecialScheduleKind(kFarmSpecialMatchB);
        Flag(1052);
        Flag(1053, c.won ? 1 : 0);
        CActionFT_PersonalInfo* card = Card(table);
        card->m_matchRow = c.matchRow;
        card->ApplyTurnOutcome();
        EXPECT_EQ(Block().GetWord(1, kFdStatA) - 100, c.row) << c.matchRow << " " << c.won;
        card->DestroyNow();
    }
}

// A lost match with skill 5 equipped gives half the vitality change again.
TEST_F(FtCard, SkillFiveAddsHalfTheVitalityOfALostMatch) {
    Block().SetWord(1, kFdHp, 100);
    Block().SetWord(1, kFdEquippedSkill0, 5);
    Block().SetSpecialScheduleKind(kFarmSpecialMatchA);
    Flag(1052);
    Flag(1053, 0);
    CActionFT_PersonalInfo* card = Card(Only(15, {30, 0, 0, 0, 0, 0, 0}));
    card->m_matchRow = 0;
    card->ApplyTurnOutcome();
    EXPECT_EQ(Block().GetWord(1, kFdHp), 145);
    card->DestroyNow();
}

// The tournament's bouts won count as wins, the bout lost as one loss; the champion counts three wins and
// no loss.
TEST_F(FtCard, TheTournamentCountsTheBoutsWonAndTheOneLost) {
    struct Case {
        std::vector<int32_t> bouts;
        int32_t wins, losses, statA;  // the outcome table's row r raises StatA by r
    } cases[] = {{{1155, 1156, 1157}, 3, 0, 20}, {{1155, 1156}, 2, 1, 52}, {{1155}, 1, 1, 51}, {{}, 0, 1, 50}};
    std::vector<std::vector<int32_t>> table(45, std::vector<int32_t>(7, 0));
    for (int32_t r = 0; r < 45; ++r) table[size_t(r)][2] = r;
    Block().SetWord(1, kFdStatACap, 999);
    for (const Case& c : cases) {
        Block().SetCurrentDisciple(1);
        Block().SetWord(1, kFdWins, 0);
        Block().SetWord(1, kFdLosses, 0);
        Block().SetWord(1, kFdStatA, 20);
        Block().SetSpecialScheduleKind(kFarmSpecialTournament);
        for (int32_t f : {1154, 1155, 1156, 1157}) Flag(f, 0);
        Flag(1154);
        for (int32_t f : c.bouts) Flag(f);
        CActionFT_PersonalInfo* card = Card(table);
        card->ApplyTurnOutcome();
        EXPECT_EQ(Block().GetWord(1, kFdWins), c.wins) << c.bouts.size();
        EXPECT_EQ(Block().GetWord(1, kFdLosses), c.losses) << c.bouts.size();
        EXPECT_EQ(Block().GetWord(1, kFdStatA), c.statA) << c.bouts.size();
        card->DestroyNow();
    }
}

// Condition stops at 119.
TEST_F(FtCard, ConditionStopsAtItsTop) {
    Block().SetWord(1, kFdCondition, 110);
    Block().SetSpecialScheduleKind(kFarmSpecialRest);
    CActionFT_PersonalInfo* card = Card(Only(34, {0, 0, 0, 0, 0, 30, 0}));
    card->ApplyTurnOutcome();
    EXPECT_EQ(Block().GetWord(1, kFdCondition), 119);
    card->DestroyNow();
}

TEST_F(FtCard, AScriptedNoChangeLeavesEveryValue) {
    Flag(1275);
    Block().SetSpecialScheduleKind(kFarmSpecialRest);
    CActionFT_PersonalInfo* card = Card(Only(34, {10, 10, 10, 10, 10, 10, 10}));
    card->ApplyTurnOutcome();
    for (auto [w, v] : {std::pair{kFdStatA, 20}, {kFdHp, 150}, {kFdHpMax, 200}, {kFdCondition, 60}, {kFdMorale, 50}})
        EXPECT_EQ(Block().GetWord(1, w), v) << w;
    card->DestroyNow();
}

TEST_F(FtCard, AWonMatchPaysThePrizeAndRecordsTheWin) {
    Block().SetSpecialScheduleKind(kFarmSpecialMatchA);
    Block().SetWord(1, kFdEquippedSkill0 + 1, 6);
    Flag(1052);
    Flag(1053);
    CActionFT_PersonalInfo* card = Card(Only(0, {0, 0, 1, 0, 0, 0, 0}));
    std::string tournament = zelk_test::write_ikusei_table({{"a", "b", "125000"}}, 3);
    DeliverTable(*card->m_tournament, tournament);
    const int32_t before = data->GetCounter(7);
    card->m_state = CActionFT_PersonalInfo::kPrize;
    card->StepPrize();
    EXPECT_EQ(card->m_matchRow, 0);
    EXPECT_EQ(card->m_prizeStep, 1);
    EXPECT_EQ(data->GetCounter(7) - before, 155000);
    EXPECT_EQ(Block().GetWord(1, kFdPrizeMoney), 155000);
    EXPECT_EQ(Block().GetWord(1, kFdWins), 1);
    EXPECT_EQ(Block().GetWord(1, kFdOpponentWins0), 1);
    EXPECT_EQ(card->m_conquered, 1);
    auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_count, 155000);
    // The popup waits for a confirm once its layout is up.
    card->StepPrize();
    EXPECT_EQ(card->m_prizeStep, 1);
    window->m_layoutReady = true;
    card->m_confirm = true;
    card->StepPrize();
    EXPECT_EQ(card->m_prizeStep, 2);
    card->m_confirm = false;
    for (int32_t i = 0; i < 3; ++i) card->StepPrize();
    EXPECT_EQ(card->m_state, CActionFT_PersonalInfo::kFanfare);
    EXPECT_EQ(Block().GetWord(1, kFdStatA), 21);  // the won row applied once
    card->DestroyNow();
}

// On the result card a plain left click is the confirm: the first snaps the gauges, the next closes the card;
// the right button does neither, and neither does the summary card take a click.
TEST_F(FtCard, ALeftClickConfirmsTheResultCard) {
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    keyboard.SetActiveDevice(1);
    CActionFT_PersonalInfo* card = Card(Only(0, {0, 0, 0, 0, 0, 0, 0}));
    card->m_state = CActionFT_PersonalInfo::kGauges;
    card->m_summary = 0;
    card->m_t1 = card->m_t2 = 0.0f;
    for (int32_t i = 0; i < CActionFT_PersonalInfo::kShownValues; ++i) {
        card->m_previous[i] = 0;
        card->m_target[i] = 90;
    }
    struct Step { int32_t button; bool snapped; int32_t state; } steps[] = {
        {1, false, CActionFT_PersonalInfo::kGauges},   // the right button is no confirm
        {0, true, CActionFT_PersonalInfo::kGauges},    // the gauges jump to their targets
        {0, true, CActionFT_PersonalInfo::kClosing},   // then the card closes
    };
    for (const Step& s : steps) {
        mouse.m_clicks[0] = mouse.m_clicks[1] = 0;
        mouse.m_clicks[s.button] = 1;
        card->Update();
        EXPECT_EQ(card->m_t1 == 1.0f, s.snapped) << s.button;
        EXPECT_EQ(card->m_shown[CActionFT_PersonalInfo::kStatA] == 90, s.snapped) << s.button;
        EXPECT_EQ(card->m_state, s.state) << s.button;
    }
    // The summary card waits for the confirm button only.
    card->m_state = CActionFT_PersonalInfo::kGauges;
    card->m_summary = 1;
    card->m_champion = 0;
    mouse.m_clicks[0] = 1;
    card->Update();
    EXPECT_EQ(card->m_state, CActionFT_PersonalInfo::kGauges);
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

TEST_F(FtCard, TheCardClosesOnItsSixtyFirstFrameAndALostFileEndsIt) {
    CActionFT_PersonalInfo* card = Card(Only(0, {0, 0, 0, 0, 0, 0, 0}));
    card->m_state = CActionFT_PersonalInfo::kClosing;
    for (int32_t f = 1; f < kFtCardCloseFrames; ++f) card->StepClose();
    EXPECT_EQ(card->GetFlags() & kActionFlagKilled, 0u);
    card->StepClose();
    EXPECT_NE(card->GetFlags() & kActionFlagKilled, 0u);
    Flush();
    // A parameter pack that failed never mounts: the card ends instead of waiting in its load state.
    card = Card(Only(0, {0, 0, 0, 0, 0, 0, 0}));
    zelk_test::FailLoad(*card->m_pack);
    card->Update();
    EXPECT_EQ(card->m_state, CActionFT_PersonalInfo::kLoad);
    EXPECT_NE(card->GetFlags() & kActionFlagKilled, 0u);
}

TEST_F(FtCard, GraduationMovesTheDojoOnAndReleasesTheTalk) {
    Block().SetCurrentDisciple(4);
    Flag(1157);
    auto* card = dynamic_cast<CActionFT_PersonalInfo*>(CreateAction(kFtPersonalInfoActionId, nullptr));
    ASSERT_NE(card, nullptr);
    card->Setup(4);
    Flag(1190);
    card->DestroyNow();
    EXPECT_EQ(Block().GetCurrentDisciple(), 4);  // capped
    EXPECT_EQ(CScenarioState::TestNamedFlag(1153, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1190, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1157, 1), 0);  // the fight flags are cleared
}

// A graduation clears the skill and special-move flags of the disciple in training (1185-1204); only the
// first disciple's graduation grants the disciple trophy.
TEST_F(FtCard, GraduationClearsTheLearnedFlagsAndOnlyTheFirstDiscipleEarnsTheTrophy) {
    const uint64_t savedTrophies = g_UnlockedTrophies;
    for (int32_t d : {1, 0}) {
        g_UnlockedTrophies = 0;
        Block().SetCurrentDisciple(d);
        Flag(1157);
        for (int32_t f : {1185, 1194, 1195, 1204}) Flag(f);
        auto* card = dynamic_cast<CActionFT_PersonalInfo*>(CreateAction(kFtPersonalInfoActionId, nullptr));
        ASSERT_NE(card, nullptr);
        card->Setup(d);
        card->DestroyNow();
        for (int32_t f : {1185, 1194, 1195, 1204}) EXPECT_EQ(CScenarioState::TestNamedFlag(f, 1), 0) << d << " " << f;
        EXPECT_EQ((g_UnlockedTrophies >> 22) & 1u, d == 0 ? 1u : 0u) << d;
    }
    g_UnlockedTrophies = savedTrophies;
}

// The card counts the kinds the disciple has beaten at least once, a single win included.
TEST_F(FtCard, TheCardCountsEveryBeatenKind) {
    for (int32_t row = 0; row < 15; ++row) Block().SetWord(1, kFdOpponentWins0 + row, 0);
    Block().SetWord(1, kFdOpponentWins0 + 0, 1);
    Block().SetWord(1, kFdOpponentWins0 + 14, 3);
    auto* card = dynamic_cast<CActionFT_PersonalInfo*>(CreateAction(kFtPersonalInfoActionId, nullptr));
    ASSERT_NE(card, nullptr);
    card->Setup(1);
    EXPECT_EQ(card->m_conquered, 2);
    card->DestroyNow();
}

// The talk's card commands: 103-107 open the result form and 130-134 the summary form, each of disciple 0-4.
TEST_F(FtCard, TheScriptsCardCommandsChooseTheDiscipleAndTheForm) {
    struct Case {
        int32_t command, disciple, summary;
    };
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    for (const Case c : {Case{103, 0, 0}, {105, 2, 0}, {107, 4, 0}, {130, 0, 1}, {132, 2, 1}, {134, 4, 1}}) {
        RunSystemEvent(c.command);
        auto* card = dynamic_cast<CActionFT_PersonalInfo*>(GetActionById(kFtPersonalInfoActionId));
        ASSERT_NE(card, nullptr) << c.command;
        EXPECT_EQ(card->m_disciple, c.disciple) << c.command;
        EXPECT_EQ(card->m_summary, c.summary) << c.command;
        EXPECT_EQ(card->m_state, CActionFT_PersonalInfo::kLoad) << c.command;
        card->DestroyNow();
        Flush();
    }
    talk->DestroyNow();
}

// A result card the script opens for a disciple who is not the current one settles that disciple's record:
// the current disciple's values stay as they were.
// A card that shows another disciple than the current one changes neither disciple's values: the week's outcome
// is the current disciple's, and the card's numbers are the shown one's.
TEST_F(FtCard, ACardForAnotherDiscipleChangesNeitherDisciplesValues) {
    for (auto [w, v] : {std::pair{kFdHpMaxCap, 400}, {kFdHpMax, 300}, {kFdHp, 250}, {kFdCondition, 80}, {kFdMorale, 30},
                        {kFdStatACap, 90}, {kFdStatBCap, 90}, {kFdStatCCap, 90}, {kFdStatA, 40}, {kFdStatB, 50},
                        {kFdStatC, 60}})
        Block().SetWord(2, w, v);
    Block().SetSpecialScheduleKind(kFarmSpecialRest);
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    RunSystemEvent(105);
    auto* card = dynamic_cast<CActionFT_PersonalInfo*>(GetActionById(kFtPersonalInfoActionId));
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->m_disciple, 2);
    std::vector<std::vector<int32_t>> table(45, std::vector<int32_t>(7, 0));
    table[34] = {5, 10, 1, 2, 3, -4, 6};
    zelk_test::IkuseiRows rows;
    for (const auto& r : table) {
        rows.emplace_back();
        for (int32_t v : r) rows.back().push_back(std::to_string(v));
    }
    outcomeBytes = zelk_test::write_ikusei_table(rows, 7);
    card->m_outcome = new CFileIkuseiTrainingParam("o", 2, 0);
    DeliverTable(*card->m_outcome, outcomeBytes);
    card->m_state = CActionFT_PersonalInfo::kPrize;
    for (int32_t f = 0; f < 8 && card->m_state == CActionFT_PersonalInfo::kPrize; ++f) card->Update();
    ASSERT_EQ(card->m_state, CActionFT_PersonalInfo::kFanfare);
    for (auto [w, v] : {std::pair{kFdHpMax, 200}, {kFdHp, 150}, {kFdCondition, 60}, {kFdMorale, 50}, {kFdStatA, 20},
                        {kFdStatB, 20}, {kFdStatC, 20}})
        EXPECT_EQ(Block().GetWord(1, w), v) << "current disciple, word " << w;
    for (auto [w, v] : {std::pair{kFdHpMax, 300}, {kFdHp, 250}, {kFdCondition, 80}, {kFdMorale, 30}, {kFdStatA, 40},
                        {kFdStatB, 50}, {kFdStatC, 60}})
        EXPECT_EQ(Block().GetWord(2, w), v) << "shown disciple, word " << w;
    card->DestroyNow();
    talk->DestroyNow();
}

}  // namespace

namespace {

// The card's two layouts through the layout player, its tables handed over as delivered files: the summary
// form comes up, prints the disciple's record and closes on confirm.
TEST_F(FtCard, TheSummaryCardPrintsTheRecordAndAnnouncesANewSkill) {
    zelk_test::CseProjects projects({{"pjs_t_ikusei_result", zelk_test::simple_csb(7, 4, 20)},
                                     {"pjs_t_ikusei_status", zelk_test::simple_csb(8, 4, 20)}});
    CFont font;
    g_pFont = &font;
    Block().SetWord(1, kFdWins, 3);
    Block().SetWord(1, kFdLosses, 1);
    Block().SetWord(1, kFdSkillMask, 0);
    Block().SetByte(1, int32_t(farm_block::kMenuCountAt) + 8, 10);  // ten breaks: skill 3
    auto* card = dynamic_cast<CActionFT_PersonalInfo*>(CreateAction(kFtPersonalInfoActionId, nullptr));
    ASSERT_NE(card, nullptr);
    card->Setup(1);
    Flag(1154);  // the tournament was entered: the summary settles it and may teach
    card->PrepareSummaryMode();
    EXPECT_EQ(card->m_skillAwarded, 1);
    EXPECT_TRUE(Block().TestSkillBit(1, 3));
    zelk_test::CseProjects::Pump();
    // The files no test tree holds arrive as delivered.
    card->m_pack->loaded = true;
    card->m_pack->result = 1;
    std::string tournament = zelk_test::write_ikusei_table({{"a", "b", "1000"}}, 3, false);
    DeliverTable(*card->m_tournament, tournament);
    card->m_portrait->loaded = true;
    card->m_portrait->result = 1;
    card->Update();
    ASSERT_NE(card->m_outcome, nullptr);
    EXPECT_EQ(std::string(card->m_outcome->path), "data/ikusei/ikusei_param/02_vel_other_menu.bin");
    zelk_test::CseProjects::Pump();
    outcomeBytes = zelk_test::write_ikusei_table({{"0"}}, 7);
    DeliverTable(*card->m_outcome, outcomeBytes);
    for (int32_t f = 0; f < 3 && card->m_state == CActionFT_PersonalInfo::kLoad; ++f) card->Update();
    ASSERT_EQ(card->m_state, CActionFT_PersonalInfo::kPrize);
    EXPECT_EQ(card->m_resultBound + card->m_statusBound, 2);
    ASSERT_NE(card->m_moraleChange, nullptr);
    // The graduation prize first (tournament settle), then the status layout.
    card->Update();
    EXPECT_EQ(card->m_lastPrize, 2000000u);
    if (auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId))) window->m_layoutReady = true;
    card->m_confirm = true;
    card->StepPrize();
    card->m_confirm = false;
    for (int32_t f = 0; f < 4 && card->m_state == CActionFT_PersonalInfo::kPrize; ++f) card->StepPrize();
    EXPECT_EQ(card->m_state, CActionFT_PersonalInfo::kFanfare);
    EXPECT_EQ(card->m_statusShown, 1);
    EXPECT_TRUE(card->m_conditionGauge->IsHidden());  // the summary form shows no Condition gauge
    font.m_prints = 0;
    {
        zelk_test::ScopedBatchList batch;
        card->Draw();
        // The ability chart: one filled four-vertex shape in the chart colour, queued at its sort value and
        // drawn by the 2-D pass with those four corners.
        std::vector<zelk_test::DrawnQuad> charts;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
            if (q.colour[0] == 0xC000FFFFu) charts.push_back(q);
        ASSERT_EQ(charts.size(), 1u);
        const zelk_test::DrawnQuad chart = charts[0];
        EXPECT_EQ(chart.priority, 128);
        EXPECT_EQ(chart.texture, -1);
        EXPECT_TRUE(chart.fourCorners);  // three stat points and the centre, not a rectangle
        zelk_test::recording_context recorder;
        vqd::gs_draw_batch_list();
        std::vector<zelk_test::DrawnQuad> drawn;
        for (const zelk_test::DrawnQuad& q : zelk_test::immediate_quads(recorder))
            if (q.colour[0] == 0xC000FFFFu) drawn.push_back(q);
        ASSERT_EQ(drawn.size(), 1u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(drawn[0].colour[k], 0xC000FFFFu) << k;
            EXPECT_EQ(drawn[0].x[k], chart.x[k]) << k;
            EXPECT_EQ(drawn[0].y[k], chart.y[k]) << k;
        }
    }
    // Fifteen card texts, then the prompt; the font keeps the last eight.
    ASSERT_EQ(font.m_prints, 16);
    std::vector<std::string> last;
    for (int32_t i = 8; i < 16; ++i) last.emplace_back(font.m_recent[i % 8].text);
    EXPECT_EQ(last[0], "制覇マッチ数");
    EXPECT_EQ(last[1], "0");
    EXPECT_EQ(last[3], "0個");  // counted when the card was set up, before the new skill
    EXPECT_EQ(last[5], std::to_string(Block().CountLearnedSpecialMoves(1)) + "個");
    EXPECT_EQ(last[7], "<Action:Button_Cross@UI>");

    card->StepFanfare();
    card->StepGauges(true);
    EXPECT_EQ(card->m_state, CActionFT_PersonalInfo::kClosing);
    g_pFont = nullptr;
}

}  // namespace
