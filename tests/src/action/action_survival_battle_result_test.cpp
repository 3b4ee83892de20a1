#include "src/action/action_survival_battle_result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_survival_battle_manager.h"
#include "src/action/screen_fade.h"
#include "src/action/story_screen_texts.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/hud/money_board.h"
#include "src/input_device_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/language_index.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/mission/mt_random.h"
#include "tests/support/cse_projects.h"
#include "tests/support/scenario_tables_scope.h"

namespace {

// Object 0 a backdrop, object 1 the panel with the title, label and value text nodes (29-43); the panel's
// closing animation (id 2) lasts two frames.
zelk_test::CsbProjectSpec SurvivalPanelLayout() {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    p.objects.push_back(zelk_test::csb_tree({1}));
    std::vector<int> nodes;
    for (int n = 0x1D; n <= 0x2B; ++n) nodes.push_back(n);
    p.objects.push_back(zelk_test::csb_tree(nodes, kCsbNodeText));
    for (auto& o : p.objects) o.anims = {zelk_test::CsbAnimSpec{0, 0, 2, {}}, zelk_test::CsbAnimSpec{2, 0, 2, {}}};
    return p;
}

class SurvivalResultTest : public ::testing::Test {
protected:
    // The story flags this test sets are put back when it ends.
    zelk_test::ScenarioTablesScope tables{true};
    void SetUp() override {
        g_pActionManager = &manager;
        g_pSaveData = &save;
        g_pMtRandom = &random;
        g_pFont = &font;
        random.Seed(3);
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        g_ScreenFade.mode = 2;
        g_ScreenFade.alpha = g_ScreenFade.target = 0.0f;
    }
    void TearDown() override {
        manager.DestroyAll();
        manager.FlushDestroyQueue();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        g_ScreenFade = ScreenFadeState{};
        g_pFont = nullptr;
        g_pMtRandom = nullptr;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
    }
    // A survival run whose money and points are set, and its result panel built.
    CActionSurvivalBattleResult* Open(int32_t money, uint32_t points, bool defeated) {
        survival = dynamic_cast<CActionSurvivalBattleManager*>(CreateAction(kSurvivalBattleManagerId, nullptr));
        EXPECT_NE(survival, nullptr);
        survival->defeated = defeated ? 1 : 0;
        save.AddCounter(GetCurrentProtagonist(), 0, money - save.GetCounter(GetCurrentProtagonist(), 0));
        if (CProtagonistRecord* r = save.GetProtagonistRecord(4)) r->experience = points;
        auto* r = dynamic_cast<CActionSurvivalBattleResult*>(CreateAction(kSurvivalBattleResultActionId, nullptr));
        EXPECT_NE(r, nullptr);
        zelk_test::CseProjects::Pump();
        return r;
    }
    // One update with the confirm button pressed or not.
    void Frame(CActionSurvivalResult* r, bool confirm = false) {
        pads[0].held = pads[0].pressed = confirm ? 1u << ConfirmButtonIndex : 0u;
        g_pInputDeviceManager->PreUpdate();
        r->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        zelk_test::CseProjects::Frames(1);
    }
    // Updates until the row changes; how many it took.
    int32_t RowFrames(CActionSurvivalResult* r) {
        const uint8_t row = r->GetCurrentRow();
        int32_t n = 0;
        while (r->GetCurrentRow() == row && n < 100) {
            Frame(r);
            ++n;
        }
        return n;
    }
    zelk_test::CseProjects projects{{{kSurvivalResultLayout, SurvivalPanelLayout()}}};
    CActionManager manager;
    CSaveData save;
    CMtRandom random;
    CFont font;
    vqd::pad_state pads[vqd::kPadStateCount] = {};
    CActionSurvivalBattleManager* survival = nullptr;
};

TEST_F(SurvivalResultTest, RowsHoldMoneyPointsFactorsAndThePrize) {
    struct Case {
        bool defeated;
        double rows[8];
    };
    // Won without the run flag: boss factor 2. Defeated with the run flag: factor 1 and the halving.
    const Case kCases[] = {
        {false, {30000000.0, 1.0, 30000000.0, 20001.0, 2.0, 1.0, 40002.0, 30040002.0}},
        {true, {30000000.0, 0.5, 15000000.0, 20001.0, 1.0, 0.5, 10000.5, 15010000.5}},
    };
    for (const Case& c : kCases) {
        survival = dynamic_cast<CActionSurvivalBattleManager*>(CreateAction(kSurvivalBattleManagerId, nullptr));
        ASSERT_NE(survival, nullptr);
        survival->battleWon = c.defeated ? 0 : 1;
        CScenarioState::SetNamedFlag(kSurvivalRunFlag, c.defeated ? 1 : 0);
        survival->DestroyNow();
        CActionSurvivalBattleResult* r = Open(30000000, 20001, c.defeated);
        survival->battleWon = c.defeated ? 0 : 1;
        CScenarioState::SetNamedFlag(kSurvivalRunFlag, c.defeated ? 1 : 0);
        r->DestroyNow();
        r = dynamic_cast<CActionSurvivalBattleResult*>(CreateAction(kSurvivalBattleResultActionId, nullptr));
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->GetRows(), nullptr);
        EXPECT_EQ(r->GetPenalty(), c.defeated ? 1 : 0);
        for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(r->GetRows()[i].value, c.rows[i]) << c.defeated << " row " << i;
        r->DestroyNow();
        survival->DestroyNow();
    }
}

TEST_F(SurvivalResultTest, WithoutAManagerNothingIsHalvedAndTheFactorIsOne) {
    save.AddCounter(GetCurrentProtagonist(), 0, 700);
    auto* r = dynamic_cast<CActionSurvivalBattleResult*>(CreateAction(kSurvivalBattleResultActionId, nullptr));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetPenalty(), 0);
    EXPECT_DOUBLE_EQ(r->GetRows()[4].value, 1.0);
    EXPECT_DOUBLE_EQ(r->GetRows()[7].value, 700.0 + r->GetRows()[3].value);
}

TEST_F(SurvivalResultTest, WithoutThePenaltyRowsOneAndFiveAreSkipped) {
    CActionSurvivalBattleResult* r = Open(5000, 100, false);
    Frame(r);  // builds the layout
    std::vector<int32_t> counted;
    for (int i = 0; i < 40 && r->GetCurrentRow() < 8; ++i) {
        const uint8_t row = r->GetCurrentRow();
        const int32_t n = RowFrames(r);
        if (n > 1) counted.push_back(row);
    }
    EXPECT_EQ(r->GetCurrentRow(), 8);
    EXPECT_EQ(counted, (std::vector<int32_t>{0, 2, 3, 4, 6, 7}));
    EXPECT_EQ(r->GetRows()[1].countFrames, 0.0f);  // never counted
    EXPECT_EQ(r->GetRows()[5].countFrames, 0.0f);
}

TEST_F(SurvivalResultTest, ARowCountsThirtyFramesAZeroRowEndsOnTheNextUnlessItIsLast) {
    CActionSurvivalBattleResult* r = Open(0, 100, true);
    EXPECT_EQ(RowFrames(r), 2);  // money 0: jumps to 30 on the frame the layout is built, ends on the next
    EXPECT_EQ(RowFrames(r), 2);  // the factor 0.5 is below 1: it ends as a zero row does
    EXPECT_EQ(RowFrames(r), 2);  // the money subtotal 0
    EXPECT_EQ(RowFrames(r), 31);  // the points count 30 frames, then end
    // The rest, then the prize counts its frames.
    while (r->GetCurrentRow() < 7) RowFrames(r);
    EXPECT_EQ(RowFrames(r), 31);
}

TEST_F(SurvivalResultTest, AZeroLastRowStillCountsItsFrames) {
    CActionSurvivalBattleResult* r = Open(0, 0, true);
    Frame(r);
    while (r->GetCurrentRow() < 7) RowFrames(r);
    EXPECT_EQ(r->GetRows()[7].value, 0.0);
    EXPECT_EQ(RowFrames(r), 31);
}

TEST_F(SurvivalResultTest, ConfirmOnTheLastRowEndsItAndPaysAtOnce) {
    CActionSurvivalBattleResult* r = Open(40000000, 1, false);
    ASSERT_DOUBLE_EQ(r->GetRows()[4].value, 0.0);  // neither won nor flagged
    r->DestroyNow();
    survival->battleWon = 1;  // factor 2
    r = dynamic_cast<CActionSurvivalBattleResult*>(CreateAction(kSurvivalBattleResultActionId, nullptr));
    ASSERT_NE(r, nullptr);
    zelk_test::CseProjects::Pump();
    const int32_t p = GetCurrentProtagonist();
    Frame(r);
    for (int i = 0; i < 50 && r->GetCurrentRow() < 7; ++i) Frame(r, true);
    save.AddCounter(p, 0, 123 - save.GetCounter(p, 0));  // spent during the run
    Frame(r, true);
    EXPECT_EQ(r->GetCurrentRow(), 8);
    EXPECT_EQ(r->GetState(), CActionSurvivalResult::kPayment);
    // Money back to what the run began with, then the prize: 40,000,000 + 2 exactly (single precision
    // would lose the 2).
    EXPECT_EQ(save.GetCounter(p, 0) - survival->savedCounter0, 40000002);
    Frame(r);  // the money board does not roll: the panel closes
    EXPECT_EQ(r->GetState(), CActionSurvivalResult::kClosing);
    for (int i = 0; i < 5 && GetActionById(kSurvivalBattleResultActionId) != nullptr; ++i) Frame(r);
    EXPECT_EQ(GetActionById(kSurvivalBattleResultActionId), nullptr);
}

// The panel draws in front of the money board's usual depth, so while the result screen lives the board is
// drawn at the panel's depth; once the screen has closed and gone, the board is back at its usual priorities.
TEST_F(SurvivalResultTest, TheMoneyBoardDrawsAtThePanelsDepthWhileTheScreenLives) {
    auto* board = dynamic_cast<CActionBoard*>(CreateAction(kBoardActionId, nullptr));
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(CActionBoard::Live(), board);
    const auto at = [&](uint16_t object, uint16_t text) {
        return board->ObjectPriority() == object && board->TextPriority() == text;
    };
    EXPECT_TRUE(at(0xC000, 0x4000));
    CActionSurvivalBattleResult* r = Open(5000, 10, false);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(at(8192, 4096)) << "raised when the screen is made";
    Frame(r);
    for (int i = 0; i < 50 && r->GetState() == CActionSurvivalResult::kRows; ++i) Frame(r, true);
    ASSERT_EQ(r->GetState(), CActionSurvivalResult::kPayment);
    EXPECT_TRUE(at(8192, 4096)) << "still raised while the prize is paid";
    for (int i = 0; i < 10 && GetActionById(kSurvivalBattleResultActionId) != nullptr; ++i) {
        Frame(r);
        manager.FlushDestroyQueue();
    }
    ASSERT_EQ(GetActionById(kSurvivalBattleResultActionId), nullptr) << "the screen closes by itself";
    EXPECT_TRUE(at(0xC000, 0x4000)) << "lowered once the screen is gone";
    // A screen taken down before it ends lowers the board too.
    r = dynamic_cast<CActionSurvivalBattleResult*>(CreateAction(kSurvivalBattleResultActionId, nullptr));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(at(8192, 4096));
    r->DestroyNow();
    EXPECT_TRUE(at(0xC000, 0x4000));
}

// Paying the prize while the run goes on (its flag up) clears the battle's won and lost marks, so that
// the next battle of the run starts from neither; without the run flag the marks stay as they were.
TEST_F(SurvivalResultTest, ThePaidResultClearsTheBattleMarksWhileTheRunGoesOn) {
    for (const bool runFlag : {true, false}) {
        CActionSurvivalBattleResult* r = Open(1000, 10, true);
        r->DestroyNow();
        survival->battleWon = 1;
        survival->defeated = 1;
        CScenarioState::SetNamedFlag(kSurvivalRunFlag, runFlag ? 1 : 0);
        r = dynamic_cast<CActionSurvivalBattleResult*>(CreateAction(kSurvivalBattleResultActionId, nullptr));
        ASSERT_NE(r, nullptr);
        zelk_test::CseProjects::Pump();
        ASSERT_EQ(r->GetPenalty(), 1) << runFlag;
        Frame(r);
        for (int i = 0; i < 50 && r->GetState() == CActionSurvivalResult::kRows; ++i) Frame(r, true);
        ASSERT_EQ(r->GetState(), CActionSurvivalResult::kPayment) << runFlag;
        EXPECT_EQ(survival->battleWon, runFlag ? 0 : 1) << runFlag;
        EXPECT_EQ(survival->defeated, runFlag ? 0 : 1) << runFlag;
        EXPECT_EQ(CScenarioState::TestNamedFlag(kSurvivalRunFlag, 1) != 0, runFlag);
        r->DestroyNow();
        survival->DestroyNow();
        CScenarioState::SetNamedFlag(kSurvivalRunFlag, 0);
    }
}

TEST_F(SurvivalResultTest, NothingCountsBeforeTheFadeOrTheLayout) {
    CActionSurvivalBattleResult* r = Open(100, 100, false);
    g_ScreenFade.mode = 1;
    for (int i = 0; i < 5; ++i) Frame(r, true);
    EXPECT_EQ(r->GetCurrentRow(), 0);
    EXPECT_EQ(r->GetRows()[0].countFrames, 0.0f);
}

TEST_F(SurvivalResultTest, ValuesAreDrawnInTheirFormatsAndNeverAsTemplates) {
    const int32_t savedLanguage = g_LanguageIndex;
    CActionSurvivalBattleResult* r = Open(1234567, 7, true);
    Frame(r);
    while (r->GetCurrentRow() < 8) Frame(r, true);
    struct Case {
        int32_t language;
        const char* money;  // row 0 through format 0 ("%9d")
    };
    const Case kCases[] = {{3, "1,234,567"}, {0, "  1234567"}};
    for (const Case& c : kCases) {
        g_LanguageIndex = c.language;
        font.m_prints = 0;
        r->Draw();
        std::vector<std::string> texts;
        const int32_t n = font.m_prints < 8 ? font.m_prints : 8;
        for (int32_t i = 0; i < n; ++i) texts.emplace_back(font.m_recent[(font.m_prints - n + i) % 8].text);
        // The last eight prints are the eight values in row order.
        ASSERT_EQ(texts.size(), 8u);
        EXPECT_EQ(texts[0], c.money) << c.language;
        EXPECT_EQ(texts[1], "0.5") << c.language << " (the built-in format is the conversion alone)";
        EXPECT_EQ(texts[5], "0.5") << c.language;
    }
    g_LanguageIndex = savedLanguage;
}

}  // namespace
