// The tips page over a small "pjs_pause_tips" and the pause root's "pjs_pause": rows and badges at their
// nodes, the cursors on the chosen rows, the texts of the lists, the description area and the detail.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_tips.h"
#include "src/msg/scenario_state.h"
#include "src/pause/pause_texts.h"
#include "src/pause/pause_tips.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/pause_layouts.h"

namespace {
namespace tips_layout_test {

// The table's unlock conditions and the SetFlag calls must name the same flag group, or the tips
// stay locked.
constexpr uint32_t kGroup = 7;

// Looks through the font's recent print records, not only the last one. The comparison stops at
// the record's text size less one, so texts that differ only after that length count as equal.
bool Printed(const CFont& font, const char* text) {
    for (const CFont::PrintRecord& r : font.m_recent)
        if (std::strncmp(r.text, text, sizeof r.text - 1) == 0) return true;
    return false;
}

class TipsLayout : public ::testing::Test {
protected:
    // The globals and the root layout are in place before the page is made and opened. The save
    // data is fresh, so the tips start unread.
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
        savedData = g_pSaveData;
        save = std::make_unique<CSaveData>();
        save->ResetGameData();
        g_pSaveData = save.get();
        PauseLayoutCreate();
        ASSERT_TRUE(zelk_test::CseProjects::Build(*GetPauseRootLayout()));
        // Two listed categories of 3 and 10 tips, and the closing category.
        std::vector<std::vector<std::string>> cells;
        std::vector<std::vector<uint32_t>> conditions;
        // Table rows run on across the categories: 0 to 2 belong to category 0, 3 to 12 to
        // category 1, and row 13 closes the table. The texts "tipN" and the read flags use these
        // row numbers, not the position within a category.
        const int32_t tips[3] = {3, 10, 1};
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t r = 0; r < tips[c]; ++r) {
                const uint32_t row = uint32_t(cells.size());
                // A category name stands only on the category's first row; the blank cells below
                // it continue the same category.
                cells.push_back({r == 0 ? "cat" + std::to_string(c) : "", "about " + std::to_string(c),
                                 "tip" + std::to_string(row), "", "first line\nsecond line"});
                conditions.push_back({zelk_test::bin_term(kGroup, row, true)});
                CScenarioState::SetFlag(int32_t(kGroup), int32_t(row), 1);
            }
        auto columns = zelk_test::bin_text_grid(cells, 5);
        // The grid leaves column 3 blank, and the unlock conditions take its place: row n needs
        // flag n of the group.
        columns[3] = zelk_test::bin_conditions(conditions);
        image = zelk_test::write_bin_table(columns, uint32_t(cells.size()));
        ASSERT_TRUE(BinaryTablePrepare(image.data(), uint32_t(image.size())));
        tipsFile = std::make_unique<CFileTips>("");
        zelk_test::CseProjects::Pump();  // the loader's own read (of no file) is over before the table goes in
        tipsFile->catalog.Build(image.data(), uint32_t(image.size()));
        tipsFile->loaded = true;
        page = std::make_unique<CPauseTips>();
        page->UseTips(tipsFile.get());
        page->Open();
        // The row objects are not there at once, so frames run until the first one appears, at
        // most 20; the assertion after the loop reports a layout that never came up.
        for (int i = 0; i < 20 && page->RowObject(0, 0) == nullptr; ++i) Frame();
        ASSERT_NE(page->RowObject(0, 0), nullptr);
    }
    // The page goes first, while the layout, the manager and the font it works with still exist.
    // The flag loop covers 32 bits, more than the 14 rows set.
    void TearDown() override {
        page.reset();
        manager.DestroyAll();
        PauseLayoutRelease();
        g_pSaveData = savedData;
        for (int32_t b = 0; b < 32; ++b) CScenarioState::SetFlag(int32_t(kGroup), b, 0);
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    // One frame in fixed order: pending loads, then the page's step with its input, then one frame
    // of the layout animations.
    void Frame(const PauseInput& in = {}) {
        zelk_test::CseProjects::Pump();
        page->Step(in);
        zelk_test::CseProjects::Frames(1);
    }
    // Runs frames until a transition between the focuses has ended.
    void Settle() {
        for (int i = 0; i < 30; ++i) Frame();
    }
    CSEObj* Obj(int32_t n) { return page->Layout()->GetObj(n); }

    CActionManager manager;
    zelk_test::CseProjects projects{zelk_test::PausePageProjects()};
    CFont font;
    CSaveData* savedData = nullptr;
    std::unique_ptr<CSaveData> save;
    // Declared before tipsFile so that the table bytes outlive the catalog built from them.
    std::string image;
    std::unique_ptr<CFileTips> tipsFile;
    std::unique_ptr<CPauseTips> page;
};

TEST_F(TipsLayout, RowsAndBadgesStandAtTheirNodesAndUnreadTipsCarryTheBadge) {
    Frame();
    // RowObject's first argument picks the kind: 0 category rows, 1 tip rows, 2 category badges, 3
    // tip badges. Category rows use the nodes from 48 on and tip rows those from 59 on; a category
    // badge shares its row's node.
    for (int32_t i = 0; i < CPauseTips::kRows; ++i) {
        EXPECT_FLOAT_EQ(page->RowObject(0, i)->m_y, zelk_test::PausePageNodeY(48 + i)) << i;
        EXPECT_FLOAT_EQ(page->RowObject(1, i)->m_y, zelk_test::PausePageNodeY(59 + i)) << i;
        EXPECT_FLOAT_EQ(page->RowObject(2, i)->m_x, zelk_test::PausePageNodeX(48 + i)) << i;
    }
    EXPECT_FALSE(page->RowObject(2, 0)->IsHidden()) << "category 0 holds unread tips";
    EXPECT_FALSE(page->RowObject(2, 1)->IsHidden());
    EXPECT_TRUE(page->RowObject(2, 2)->IsHidden()) << "only two categories are listed";
    EXPECT_FALSE(page->RowObject(3, 2)->IsHidden()) << "the third tip of category 0 is unread";
    EXPECT_TRUE(page->RowObject(3, 3)->IsHidden());
    EXPECT_FLOAT_EQ(Obj(1)->m_y, zelk_test::PausePageNodeY(48)) << "the category cursor";
    EXPECT_TRUE(Obj(5)->IsHidden()) << "no detail window yet";
}

TEST_F(TipsLayout, TheDescriptionAreaFollowsTheFocusAndTheDetailShowsTheTipLineByLine) {
    Frame();
    // Drawing is a separate call from Frame, and the font's records are what the checks read. The
    // description is printed last, so m_lastText holds it.
    page->Draw();
    EXPECT_TRUE(Printed(font, "cat0"));
    EXPECT_TRUE(Printed(font, "tip2"));
    EXPECT_STREQ(font.m_lastText, "about 0") << "the category description on the root's object 2";
    PauseInput down;
    down.pressed = kPadMenuDown;
    Frame(down);
    PauseInput confirm;
    confirm.confirm = true;
    Frame(confirm);
    Settle();
    ASSERT_EQ(page->m_focus, CPauseTips::kTips);
    EXPECT_FLOAT_EQ(Obj(3)->m_y, zelk_test::PausePageNodeY(59)) << "the tip cursor on its first row";
    page->Draw();
    // Category 1 starts at table row 3, so its eighth tip is row 3 + 7 = 10.
    EXPECT_TRUE(Printed(font, "tip10")) << "the eighth visible tip of the second category";
    EXPECT_STREQ(font.m_lastText, PauseText(PauseTextId::kTipsDetailPrompt));
    Frame(down);
    Frame(confirm);
    Settle();
    ASSERT_EQ(page->m_focus, CPauseTips::kDetail);
    EXPECT_FALSE(Obj(5)->IsHidden());
    EXPECT_FALSE(Obj(6)->IsHidden()) << "more than one tip: the page arrows";
    // One step down from the first tip of category 1 is table row 3 + 1 = 4, and opening the
    // detail marks that row as read.
    EXPECT_TRUE(IsTipRead(4));
    page->Draw();
    // The detail prints one line per call and ends each with a newline, even the last, which has
    // none in the table.
    EXPECT_TRUE(Printed(font, "first line\n"));
    EXPECT_STREQ(font.m_lastText, "second line\n");
    PauseInput cancel;
    cancel.cancel = true;
    Frame(cancel);
    EXPECT_EQ(page->m_focus, CPauseTips::kTips);
    // The window and the arrows stay up for their closing animations, then go.
    EXPECT_FALSE(Obj(5)->IsHidden());
    EXPECT_EQ(Obj(5)->m_animId, 2);
    EXPECT_FALSE(Obj(6)->IsHidden());
    EXPECT_EQ(Obj(6)->m_animId, 4);
    Settle();
    EXPECT_TRUE(Obj(5)->IsHidden());
    EXPECT_TRUE(Obj(6)->IsHidden());
}

TEST_F(TipsLayout, PagingTheDetailWrapsAndKeepsTheTipCursorWithinTheRows) {
    PauseInput down;
    down.pressed = kPadMenuDown;
    // Moves to the category of ten tips; the two confirms that follow enter its list and open its
    // first tip.
    Frame(down);
    PauseInput confirm;
    confirm.confirm = true;
    Frame(confirm);
    Settle();
    Frame(confirm);
    Settle();
    ASSERT_EQ(page->m_focus, CPauseTips::kDetail);
    PauseInput left;
    left.pressed = kPadMenuLeft;
    Frame(left);  // from the first tip back to the tenth
    EXPECT_EQ(page->m_tip, 9);
    // Eight rows show, so tip 9 needs top 9 - 7 = 2. The cursor then stands on screen row 7, which
    // is node 59 + 7.
    EXPECT_EQ(page->m_tipTop, 2);
    Frame();
    EXPECT_FLOAT_EQ(Obj(3)->m_y, zelk_test::PausePageNodeY(59 + 7));
    PauseInput held;
    held.repeat = kPadMenuRight;
    Frame(held);
    EXPECT_EQ(page->m_tip, 9) << "a held direction stops at the last tip";
}

}  // namespace tips_layout_test
}  // namespace
