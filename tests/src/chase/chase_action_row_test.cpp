#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_chase.h"
#include "src/hud/hud_timer.h"
#include "src/msg/ccc.h"
#include "src/onigokko/chase_event.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/bin_table_writer.h"

namespace {

using zelk_test::bin_conditions;
using zelk_test::bin_term;

// The chase action reads its row of the chase base table when it is made.
class ChaseActionRow : public table_test::TablesBothOrders {
protected:
    void TearDown() override {
        delete g_pFileChaseBase;
        g_pFileChaseBase = nullptr;
        TablesBothOrders::TearDown();
    }
    void LoadBase(const std::vector<std::string>& row) {
        auto columns = zelk_test::bin_text_grid({row}, 20);
        columns[0] = bin_conditions({{bin_term(0, table_test::kAlways, false)}});
        columns[14] = bin_conditions({{bin_term(4, 1, true)}});
        const std::string path = dir.write("chase_base.bin", zelk_test::write_bin_table(columns, 1, big()));
        g_pFileChaseBase = new CFileChaseBase(path.c_str(), 2u, 1u);
        Pump();
    }
};

TEST_P(ChaseActionRow, ReadsModeOptionsAndAGapLimitOfZeroAsFifty) {
    LoadBase({"", zelk_test::bin_sjis("追う"), "free_camera", "90", "3", "Title", "x", "", "2", "4", "", "", "x", "0", "", "x", "rec_",
              "tail", "", "x"});
    auto chase = std::make_unique<CActionChase>(kChaseActionId, 22, 2, kActionNoParent);
    EXPECT_EQ(chase->row, 0);
    EXPECT_EQ(chase->chaseKind, 1);
    EXPECT_EQ(chase->gapLimit, 50.0f);
    EXPECT_EQ(chase->lapTarget, 2);
    EXPECT_EQ(chase->ringSize, 4);
    EXPECT_EQ(chase->flags, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5));
    EXPECT_STREQ(chase->GetRecordName(), "rec_tail");
    // The name is the one the table joins into its own buffer.
    EXPECT_EQ(chase->GetRecordName(), static_cast<const char*>(g_pFileChaseBase->joined_name));
    // A pursuit names the protagonist first, then the row's title.
    EXPECT_EQ(chase->hudTexts[0], ProtagonistNameTexts[0]);
    EXPECT_STREQ(chase->hudTexts[1], "Title");
    // Its two cursor frames start without the pulse.
    for (const CSpriteCursor* cursor : chase->cursors) {
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->m_cursorFlag, 0);
    }
    // The ranking condition is read every frame; while it fails the run is not ranked. A run is ranked only
    // while the conversation action is there and free.
    CActionManager* saved = g_pActionManager;
    CActionManager manager;
    g_pActionManager = &manager;
    chase->Update();
    EXPECT_FALSE(chase->IsRankedRun());
    Flag(4, 1, true);
    chase->Update();
    EXPECT_FALSE(chase->IsRankedRun()) << "no conversation action";
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    EXPECT_NE(talk, nullptr);
    chase->Update();
    EXPECT_TRUE(chase->IsRankedRun());
    if (talk != nullptr) {
        talk->pauseRequestA = 1;  // a talk holds the game
        EXPECT_FALSE(chase->IsRankedRun());
        talk->pauseRequestA = 0;
    }
    manager.DestroyAll();
    g_pActionManager = saved;
}

// The direction word picks pursuit or escape whether the sheet holds it in Shift-JIS or in UTF-8; an escape
// sets the mode flag and names the row's title first.
TEST_P(ChaseActionRow, TheDirectionWordSetsTheChaseKindInEitherEncoding) {
    struct Case {
        std::string word;
        int32_t kind;
    } const cases[] = {{zelk_test::bin_sjis("追う"), 1}, {"追う", 1},  {zelk_test::bin_sjis("逃げる"), 2},
                       {"逃げる", 2},                    {zelk_test::bin_sjis("逃げ"), 0}, {"", 0}};
    for (const Case& c : cases) {
        LoadBase({"", c.word, "", "", "", "Title", "", "", "", "", "", "", "", "", "", "", "", "", "", ""});
        auto chase = std::make_unique<CActionChase>(kChaseActionId, 22, 2, kActionNoParent);
        ASSERT_EQ(chase->row, 0);
        EXPECT_EQ(chase->chaseKind, c.kind) << c.kind;
        EXPECT_EQ(chase->modeFlag, c.kind == 2) << c.kind;
        EXPECT_EQ(chase->hudTexts[0], c.kind == 1 ? ProtagonistNameTexts[0] : chase->title) << c.kind;
        chase.reset();
        delete g_pFileChaseBase;
        g_pFileChaseBase = nullptr;
    }
}

// The gap limit is the table's number, fractions kept; one at or below the smallest float step above zero
// gives 50.
TEST_P(ChaseActionRow, TheGapLimitIsTheTablesNumberAndFiftyWhenNotAboveZero) {
    struct Case {
        const char* cell;
        float gapLimit;
    } const cases[] = {{"80", 80.0f},      {"12.5", 12.5f},    {"0.5", 0.5f},           {"", 50.0f},
                       {"-5", 50.0f},      {"-0.5", 50.0f},    {"x", 50.0f},            {"0.0000001", 50.0f},
                       {"0.000001", 0.000001f}, {"4294967295", 4294967295.0f}};
    for (const Case& c : cases) {
        LoadBase({"", "逃げる", "", "", "", "", "", "", "", "", "", "", "", c.cell, "", "", "", "", "", ""});
        auto chase = std::make_unique<CActionChase>(kChaseActionId, 22, 2, kActionNoParent);
        EXPECT_EQ(chase->gapLimit, c.gapLimit) << '"' << c.cell << '"';
        chase.reset();
        delete g_pFileChaseBase;
        g_pFileChaseBase = nullptr;
    }
}

TEST_P(ChaseActionRow, WithoutARowTheChaseRunsPlainAndUnranked) {
    auto chase = std::make_unique<CActionChase>(kChaseActionId, 22, 2, kActionNoParent);
    EXPECT_EQ(chase->row, kChaseNoRow);
    EXPECT_EQ(chase->chaseKind, 0);
    EXPECT_EQ(chase->flags, 0u);
    EXPECT_STREQ(chase->GetRecordName(), "");
    chase->Update();
    EXPECT_FALSE(chase->IsRankedRun());
    chase->EndChase();  // before BeginChase: nothing
    EXPECT_EQ(CScenarioState::TestNamedFlag(1062, 1), 0);
}

// A won, ranked run of a timed row stores its time under the row's record name when the chase ends; in the
// time trial (scene kind 28) it also marks the race as won. A lost run or an unranked one stores nothing.
TEST_P(ChaseActionRow, AWonRankedTimedRunRecordsItsTimeWhenTheChaseEnds) {
    LoadBase({"", "追う", "", "", "", "Title", "", "", "", "", "", "", "", "", "", "x", "rec_", "tail", "", ""});
    struct Case {
        const char* what;
        bool won, ranked;
        int32_t scene;
        bool stored, raceWon;
    };
    const Case cases[] = {
        {"won in the time trial", true, true, 28, true, true},
        {"won elsewhere", true, true, 13, true, false},
        {"lost", false, true, 28, false, false},
        {"won, not ranked", true, false, 28, false, false},
    };
    CActionManager* saved = g_pActionManager;
    CSaveData* savedData = g_pSaveData;
    for (const Case& c : cases) {
        CActionManager manager;
        g_pActionManager = nullptr;  // the fighter manager stays out of the action tree
        auto fighters = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
        g_pActionManager = &manager;
        fighters->battleEventIndex = c.scene;
        CSaveData save;
        save.ResetGameData();
        g_pSaveData = &save;
        ResetStory();
        ASSERT_NE(zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); }), nullptr);
        auto chase = std::make_unique<CActionChase>(kChaseActionId, 22, 2, kActionNoParent);
        ASSERT_NE(chase->timer, nullptr);
        Flag(4, 1, c.ranked);  // the ranking condition
        chase->Update();
        chase->stateByte |= kChaseStateActive;
        chase->timer->m_count = 4321;
        CScenarioState::SetNamedFlag(293, c.won ? 1 : 0);
        chase->EndChase();
        EXPECT_EQ(save.GetChaseRecordTime("rec_tail", 0), c.stored ? 4321 : chase_records::kNoTime) << c.what;
        EXPECT_EQ(CScenarioState::TestNamedFlag(987, 1) != 0, c.raceWon) << c.what;
        chase.reset();
        fighters.reset();
        manager.DestroyAll();
        g_pSaveData = savedData;
        g_pActionManager = saved;
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, ChaseActionRow, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace
