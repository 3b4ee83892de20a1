/*
 * Tests the logic of CPauseTips without a layout: input goes straight to HandleInput, and the
 * checks read focus, cursor, scroll position, read flags, sound cues and guide commands. Build
 * writes a binary tips table in memory, sets the scenario flags that unlock its rows, and gives
 * the resulting catalog to a new page. The focus moves from categories to tips to detail by
 * confirm and back by cancel. Read flags live in the global save data, so the fixture puts a fresh
 * save there for the test and restores the former pointer afterwards.
 */
#include "src/pause/pause_tips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "src/file/file_tips.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/cse/sprite.h"
#include "src/pause/pause_sound.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "tests/support/bin_table_writer.h"

namespace {

// TearDown clears the first 32 flags of this group, so a table built by a test must stay within 32
// rows or its flags leak into later tests.
constexpr uint32_t kGroup = 7;

// A tips table whose category c has tips[c] rows, every row unlocked by flag (7, row) which the test sets;
// a last category that is never listed closes the table.
class TipsPage : public ::testing::Test {
protected:
    void SetUp() override {
        savedData = g_pSaveData;
        save = std::make_unique<CSaveData>();
        save->ResetGameData();
        g_pSaveData = save.get();
    }
    void TearDown() override {
        page.reset();
        // The global goes back before the fixture's own save is destroyed, so it never points at
        // freed data.
        g_pSaveData = savedData;
        for (int32_t b = 0; b < 32; ++b) CScenarioState::SetFlag(int32_t(kGroup), b, 0);
    }
    // The loop runs one step past the given counts to add the one-row closing category. Build({1,
    // 2}) gives row 0 to category 0, rows 1 and 2 to category 1 and row 3 to the closing one. An
    // assertion that fails in here leaves only Build, not the calling test, and the page is then
    // still null.
    void Build(const std::vector<int32_t>& tips) {
        std::vector<std::vector<std::string>> cells;
        std::vector<std::vector<uint32_t>> conditions;
        for (size_t c = 0; c <= tips.size(); ++c) {
            const int32_t rows = c < tips.size() ? tips[c] : 1;
            for (int32_t r = 0; r < rows; ++r) {
                const uint32_t row = uint32_t(cells.size());
                // Only the first row of a category carries its name; a blank name continues the
                // category above.
                cells.push_back({r == 0 ? "cat" + std::to_string(c) : "", "about", "tip" + std::to_string(row), "", "detail"});
                conditions.push_back({zelk_test::bin_term(kGroup, row, true)});
                CScenarioState::SetFlag(int32_t(kGroup), int32_t(row), 1);
            }
        }
        auto columns = zelk_test::bin_text_grid(cells, 5);
        columns[3] = zelk_test::bin_conditions(conditions);
        // The bytes are kept in a member declared before tipsFile, so they outlive the catalog
        // built from them.
        image = zelk_test::write_bin_table(columns, uint32_t(cells.size()));
        ASSERT_TRUE(BinaryTablePrepare(image.data(), uint32_t(image.size())));
        tipsFile = std::make_unique<CFileTips>("");
        tipsFile->catalog.Build(image.data(), uint32_t(image.size()));
        page = std::make_unique<CPauseTips>();
        page->UseTips(tipsFile.get());
    }
    static PauseInput Press(uint32_t bits) {
        PauseInput in;
        in.pressed = bits;
        return in;
    }
    static PauseInput Hold(uint32_t bits) {
        PauseInput in;
        in.repeat = bits;
        return in;
    }
    static PauseInput Confirm() {
        PauseInput in;
        in.confirm = true;
        return in;
    }
    static PauseInput Cancel() {
        PauseInput in;
        in.cancel = true;
        return in;
    }
    // Confirm, then the frame in which the transition ends (no layout: its animations count as done).
    void Enter() {
        // From the category list, one call leads to the tip list and a second into the detail of
        // the chosen tip. The empty input matters: without that extra frame the transition has not
        // ended and the next confirm comes too early.
        page->HandleInput(Confirm());
        page->HandleInput(PauseInput{});
    }

    CSaveData* savedData = nullptr;
    std::unique_ptr<CSaveData> save;
    std::string image;
    std::unique_ptr<CFileTips> tipsFile;
    std::unique_ptr<CPauseTips> page;
};

TEST_F(TipsPage, PagingTheDetailWrapsOnAPressAndAHeldDirectionStopsAtTheEnds) {
    Build({3});
    Enter();
    Enter();
    ASSERT_EQ(page->m_focus, CPauseTips::kDetail);
    EXPECT_TRUE(IsTipRead(0)) << "the opened tip is read";
    // Tip 1 stays unread, and the press to the left then goes from 0 straight to 2 without passing
    // it.
    EXPECT_FALSE(IsTipRead(1));
    page->HandleInput(Press(kPadMenuLeft));
    EXPECT_EQ(page->m_tip, 2) << "a press wraps from the first tip to the last";
    EXPECT_TRUE(IsTipRead(2)) << "paging to a tip reads it";
    page->HandleInput(Hold(kPadMenuRight));
    EXPECT_EQ(page->m_tip, 2) << "a held direction stops at the last tip";
    page->HandleInput(Press(kPadMenuRight));
    EXPECT_EQ(page->m_tip, 0);
    page->HandleInput(Hold(kPadMenuLeft));
    EXPECT_EQ(page->m_tip, 0) << "and at the first";
    page->HandleInput(Hold(kPadMenuRight));
    EXPECT_EQ(page->m_tip, 1);
    page->HandleInput(Cancel());
    EXPECT_EQ(page->m_focus, CPauseTips::kTips);
}

TEST_F(TipsPage, PagingKeepsTheTipCursorWithinTheEightRows) {
    Build({10});
    Enter();
    Enter();
    // The wrap to tip 9 must also scroll: with eight rows the top becomes 9 - 7 = 2. The wrap back
    // to tip 0 brings the top back to 0.
    page->HandleInput(Press(kPadMenuLeft));
    EXPECT_EQ(page->m_tip, 9);
    EXPECT_EQ(page->m_tipTop, 2);
    page->HandleInput(Press(kPadMenuRight));
    EXPECT_EQ(page->m_tip, 0);
    EXPECT_EQ(page->m_tipTop, 0);
}

TEST_F(TipsPage, ASingleTipPagesSilentlyAndALockedCategoryCannotBeEntered) {
    Build({1, 2});
    CScenarioState::SetFlag(int32_t(kGroup), 1, 0);  // both tips of the second category locked
    CScenarioState::SetFlag(int32_t(kGroup), 2, 0);
    Enter();
    Enter();
    ASSERT_EQ(page->m_focus, CPauseTips::kDetail);
    // The cue log is shared and keeps counting, so the test compares with the count taken just
    // before the press.
    const uint32_t before = GetPauseCueLog().count;
    page->HandleInput(Press(kPadMenuRight));
    EXPECT_EQ(page->m_tip, 0);
    EXPECT_EQ(GetPauseCueLog().count, before) << "no cue when paging a single tip";
    // The first cancel leaves the detail for the tip list, the second leaves that list, and the
    // empty input ends the transition to the categories.
    page->HandleInput(Cancel());
    page->HandleInput(Cancel());
    page->HandleInput(PauseInput{});
    ASSERT_EQ(page->m_focus, CPauseTips::kCategories);
    page->HandleInput(Press(kPadMenuDown));
    ASSERT_EQ(page->m_category, 1);
    page->HandleInput(Confirm());
    page->HandleInput(PauseInput{});
    EXPECT_EQ(page->m_focus, CPauseTips::kCategories) << "no unlocked tip: not entered";
    page->HandleInput(Hold(kPadMenuDown));
    EXPECT_EQ(page->m_category, 1) << "the last listed category stops a held step; the closing category is not listed";
    page->HandleInput(Press(kPadMenuDown));
    EXPECT_EQ(page->m_category, 0) << "a press wraps";
    // A cancel in the category list, the outermost focus, closes the page, which shows as result
    // 1.
    page->HandleInput(Cancel());
    EXPECT_EQ(page->GetResult(), 1);
}

TEST_F(TipsPage, ReadFlagsAreKeptOnlyBelowTheirStoredCount) {
    Build({1});
    const int32_t count = GetTipsReadFlagCount();
    ASSERT_GT(count, 0);
    // A copy of the whole save record, so that a write at a wrong place would show and not only
    // one to a tip's own flag.
    const std::vector<uint8_t> before(save->Record(), save->Record() + game_data::kRecordSize);
    // Valid rows are 0 to count - 1; these two calls try the nearest row on either side.
    SetTipRead(count);
    SetTipRead(-1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), save->Record())) << "no stored byte changes";
    EXPECT_TRUE(IsTipRead(count)) << "a row without a flag byte reads as read and is never written";
    EXPECT_FALSE(IsTipRead(count - 1));
    SetTipRead(count - 1);
    EXPECT_TRUE(IsTipRead(count - 1));
}

}  // namespace

namespace {

TEST_F(TipsPage, TheGuideOffersDecideInTheListsAndOnlyBackInTheDetail) {
    Build({2});
    // The list of submitted commands is global, so it is emptied before the test, to count only
    // its own two, and again after it.
    ClearSubmittedSpriteCommands();
    page->SubmitGuide();
    Enter();
    Enter();
    page->SubmitGuide();
    const auto& guides = GetSubmittedSpriteCommands();
    ASSERT_EQ(guides.size(), 2u);
    // The first command comes from the category list, the second from the detail. Only the first
    // word changes, from 22 to 0, as the decide entry goes away; the second word, for back, stays.
    EXPECT_EQ(guides[0].words[0], 22);
    EXPECT_EQ(guides[0].words[1], 15);
    EXPECT_EQ(guides[1].words[0], 0);
    EXPECT_EQ(guides[1].words[1], 15);
    ClearSubmittedSpriteCommands();
}

}  // namespace

namespace {

TEST_F(TipsPage, TheWheelScrollsTheTipListWithItsCursorWithinTheList) {
    Build({10});
    Enter();
    ASSERT_EQ(page->m_focus, CPauseTips::kTips);
    PauseInput wheel;
    wheel.mouse = true;
    wheel.wheel = -1;
    page->HandleInput(wheel);
    EXPECT_EQ(page->m_tipTop, 0) << "nothing above the first row";
    // Three steps down, but the top stops at 10 - 8 = 2; this list does not wrap by wheel. The
    // cursor keeps its screen row 0, so the chosen tip equals the top.
    wheel.wheel = 1;
    page->HandleInput(wheel);
    page->HandleInput(wheel);
    page->HandleInput(wheel);
    EXPECT_EQ(page->m_tipTop, 2) << "ten tips, eight rows: two rows to scroll";
    EXPECT_EQ(page->m_tip, 2);
}

}  // namespace
