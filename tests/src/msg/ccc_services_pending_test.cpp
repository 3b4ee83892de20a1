// The conversation action's services beside the popups: chat-popup line lookup with its fall-backs, the
// HUD reset, the eating queries, timed notices and talk markers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/msg/msg_eat.h"
#include "src/msg/msg_popup.h"
#include "src/stage/stage_action.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/ccc_data_writer.h"

namespace {

// Exercises the conversation action's small services on the live action the fixture provides,
// mostly by setting its public fields and reading the answers back. The chat-line tests write a
// popup table in memory, convert it in place and lend it to the action through popupData, while
// the fixture keeps ownership of the bytes. The remaining tests need no table and work on the
// counters, the eating scene and the notices directly.
class CccServicesTest : public msg_test::MsgWorld {
protected:
    void UsePopupTable(const std::vector<std::vector<zelk_test::PopupCellSpec>>& rows) {
        const std::string bytes = zelk_test::write_ai_popup(rows);
        table.assign(bytes.begin(), bytes.end());
        ASSERT_TRUE(ConvertCCCPopup(table.data(), table.size()));
        // The action only borrows this pointer into the vector's storage, so the vector must not
        // be resized or reassigned while a lookup can still run.
        conversation->popupData = reinterpret_cast<SCCCPopup*>(table.data());
    }
    // The borrowed pointer is withdrawn before the base tears the action down, so nothing there
    // can reach the vector's bytes through it. The null check covers a set-up that produced no
    // action.
    void TearDown() override {
        if (conversation != nullptr) conversation->popupData = nullptr;
        MsgWorld::TearDown();
    }
    std::vector<uint8_t> table;
};

TEST_F(CccServicesTest, ChatLinesFallBackToRowZeroThenColumnZeroAndRefuseOutOfRange) {
    // Seven cells make columns 0 to 6 and three rows make rows 0 to 2, so column 7 and row 3 below
    // are the first indices out of range.
    std::vector<zelk_test::PopupCellSpec> row0(7), row1(7), row2(7);
    row0[0].lines = {"anyone"};
    row0[3].lines = {"row zero three"};
    row1[0].lines = {"row one"};
    row1[5].lines = {"own", "second"};
    UsePopupTable({row0, row1, row2});
    // For (4, 2) the cell, row 0 of column 4 and column 0 of row 2 are all empty, which leaves
    // "anyone". Only an empty cell falls back: (5, 1) has two lines, so variant 2 gives null
    // instead of another cell's text.
    struct Case {
        int32_t column, row, variant;
        const char* want;
    } cases[] = {
        {5, 1, 1, "second"},          // the cell itself
        {3, 1, 0, "row zero three"},  // empty: row 0 of the column
        {4, 1, 0, "row one"},         // empty there too: column 0 of the row
        {4, 2, 0, "anyone"},          // and last (0, 0)
        {7, 1, 0, nullptr},           // no eighth column
        {0, 3, 0, nullptr},           // past the rows
        {5, 1, 2, nullptr},           // past the entry's lines
    };
    for (const Case& c : cases) {
        const char* got = conversation->GetChatPopupText(c.column, c.row, c.variant);
        if (c.want == nullptr)
            EXPECT_EQ(got, nullptr) << c.column << "," << c.row;
        else
            EXPECT_STREQ(got, c.want) << c.column << "," << c.row;
    }
    // A negative variant draws at random, so either "own" or "second" may come back and only null
    // is ruled out.
    EXPECT_NE(conversation->GetChatPopupText(5, 1, -1), nullptr) << "a random line of the cell";
    conversation->popupData = nullptr;
    EXPECT_EQ(conversation->GetChatPopupText(0, 0, 0), nullptr);
}

TEST_F(CccServicesTest, ChatLinesTakeTheWeatherListWhenItRainsAndFallThroughAnEmptySlot) {
    std::vector<zelk_test::PopupCellSpec> row0(7);
    row0[0].lines = {"dry", "dry too"};
    // One rain line against two default lines leaves variant 1 without a rain counterpart.
    row0[0].weatherLines = {"wet"};
    UsePopupTable({row0});
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
    ASSERT_NE(stage, nullptr);
    stage->weather = 1;
    EXPECT_STREQ(conversation->GetChatPopupText(0, 0, 0), "wet");
    EXPECT_STREQ(conversation->GetChatPopupText(0, 0, 1), "dry too") << "no rain line: the default list";
    stage->weather = 0;
    EXPECT_STREQ(conversation->GetChatPopupText(0, 0, 0), "dry");
}

TEST_F(CccServicesTest, ChatLinesTakeTheTimeListOutsideTimeZeroAndPassOverAnEmptyText) {
    std::vector<zelk_test::PopupCellSpec> row0(7);
    row0[0].lines = {"day", "day too"};
    // Here the second entry exists but holds an empty text, unlike the missing entry in the
    // weather test.
    row0[0].timeLines = {"evening", ""};
    UsePopupTable({row0});
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
    ASSERT_NE(stage, nullptr);
    // Dry weather keeps the rain list out of the result, so only timeOfDay decides.
    stage->weather = 0;
    stage->timeOfDay = 2;
    EXPECT_STREQ(conversation->GetChatPopupText(0, 0, 0), "evening");
    EXPECT_STREQ(conversation->GetChatPopupText(0, 0, 1), "day too") << "an empty text: the default list";
    stage->timeOfDay = 0;
    EXPECT_STREQ(conversation->GetChatPopupText(0, 0, 0), "day");
}

TEST_F(CccServicesTest, ResetHudHideDropsTheHideBlockAndLock) {
    conversation->AddHudHide(1);
    conversation->AddHudHide(1);
    conversation->talkBlockCount = 2;
    conversation->talkLockSpeaker = 77;
    conversation->ResetHudHide();
    EXPECT_EQ(conversation->hudHideCount, 0);
    EXPECT_EQ(conversation->talkBlockCount, 0);
    EXPECT_EQ(conversation->talkLockSpeaker, 0);
}

TEST_F(CccServicesTest, EatingQueriesAskTheShopWindowFirstThenTheProduction) {
    EXPECT_FALSE(conversation->IsShopEatingShown());
    EXPECT_FALSE(conversation->IsShopEatingBusy());
    conversation->OpenEatProduction(0);
    ASSERT_NE(conversation->eatProduction, nullptr);
    // The production's own answer is the yardstick, so the test does not depend on whether the
    // scene is already visible right after opening.
    const bool shown = conversation->eatProduction->IsShown();
    EXPECT_EQ(conversation->IsShopEatingShown(), shown);
    ASSERT_NE(conversation->OpenShop(6, 70), nullptr);
    EXPECT_FALSE(conversation->IsShopEatingShown()) << "a send window has no eating scene";
}

TEST_F(CccServicesTest, ATimedNoticeShowsForItsSecondsWithItsDrawValue) {
    CMsgPopup* p = ShowTalkNotice("a fairly long notice text for the default", 4.0f, 0x4000);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsNotice());
    // Seconds are kept as ticks at 30 a second: 4 s gives 120.
    EXPECT_FLOAT_EQ(p->textTicks, 4.0f * 30.0f);
    EXPECT_EQ(p->request.priority, 0x4000);
    CMsgPopup* d = ShowTalkNotice("short", -1.0f, 0);
    ASSERT_NE(d, nullptr);
    // "short" has 5 characters: 0.5 s + 2 s = 2.5 s, or 75 ticks.
    EXPECT_FLOAT_EQ(d->textTicks, (0.1f * 5.0f + 2.0f) * 30.0f) << "below 0: the length-based default";
}

}  // namespace
