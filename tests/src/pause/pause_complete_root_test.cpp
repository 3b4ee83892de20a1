// The completion pages as the player reaches them: the pause root's second row opens the completion
// selection over the "data/pause" pack, its minigame row opens the minigame list, cancel steps back one page
// at a time, and the pause button closes the whole menu with a list open, freeing the pages' tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/file/file_complete.h"
#include "src/file/file_complete_heat.h"
#include "src/file/file_complete_minigame.h"
#include "src/input_device_manager.h"
#include "src/pause/pause_complete_minigame.h"
#include "src/pause/pause_complete_select.h"
#include "src/pause/pause_pages.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/par_writer.h"

namespace {
namespace complete_root_test {

// The selection's nine rows, name and text, and the minigame table: 24 named rows of one line each.
std::string SelectTable() {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < CPauseCompleteSelect::kRows; ++r)
        rows.push_back({"row" + std::to_string(r), "about" + std::to_string(r)});
    return zelk_test::write_bin_table(zelk_test::bin_text_grid(rows, 2), uint32_t(rows.size()));
}

std::string MinigameTable() {
    std::vector<std::vector<std::string>> rows;
    for (int k = 0; k < 24; ++k) rows.push_back({"G" + std::to_string(k), "D" + std::to_string(k), "I" + std::to_string(k)});
    return zelk_test::write_bin_table(zelk_test::bin_text_grid(rows, 3), uint32_t(rows.size()));
}

// The arena's table: category, fighter, condition, description; rows without a category continue the one above.
std::string ArenaTable() {
    const std::vector<std::vector<std::string>> rows = {
        {"singles", "Fighter A", "", "about A"}, {"", "Fighter B"}, {"tag", "Pair C"}};
    return zelk_test::write_bin_table(zelk_test::bin_text_grid(rows, 4), uint32_t(rows.size()));
}

class CompletionFromThePauseMenu : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        pack = zelk_test::write_par({zelk_test::ParMember{"complete_select.bin", SelectTable(), 0, -1},
                                     zelk_test::ParMember{"complete_minigame.bin", MinigameTable(), 0, -1},
                                     zelk_test::ParMember{"complete_tougijyo.bin", ArenaTable(), 0, -1}});
        ASSERT_NE(MountInMemory("data/pause", pack), 0u);
        savedSave = g_pSaveData;
        save = std::make_unique<CSaveData>();
        g_pSaveData = save.get();
        g_pActionManager = &manager;
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        root = dynamic_cast<CActionPauseRoot*>(CreateAction(kPauseRootId, nullptr));
        ASSERT_NE(root, nullptr);
        select = dynamic_cast<CPauseCompleteSelect*>(root->Page(kPausePageComplete));
    }
    void TearDown() override {
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pActionManager = nullptr;
        g_pSaveData = savedSave;
        Loaders::TearDown();
    }
    // One frame of the root with the buttons down, one with them up, the file loads stepped after each.
    void Press(uint32_t buttons) {
        for (uint32_t down : {buttons, 0u}) {
            pads[0].held = pads[0].pressed = down;
            g_pInputDeviceManager->PreUpdate();
            root->Update();
            g_pInputDeviceManager->PostUpdate();
            Pump();
        }
    }
    static uint32_t Decide() { return 1u << ConfirmButtonIndex; }
    static uint32_t Cancel() { return 1u << CancelButtonIndex; }
    // From the root menu's first row: down to the completion row and confirm.
    void OpenSelection() {
        root->Open();
        Press(0);  // the opening frame reads no input
        for (int32_t row = 1; row < kPausePageComplete; ++row) Press(kPadMenuDown);
        Press(Decide());
    }
    CPauseCompleteMinigame* OpenMinigameList() {
        OpenSelection();
        for (int32_t row = 0; row < CPauseCompleteSelect::kMinigameRow; ++row) Press(kPadMenuDown);
        Press(Decide());
        return select != nullptr ? dynamic_cast<CPauseCompleteMinigame*>(select->OpenList()) : nullptr;
    }

    std::string pack;
    CActionManager manager;
    std::unique_ptr<CSaveData> save;
    CSaveData* savedSave = nullptr;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionPauseRoot* root = nullptr;
    CPauseCompleteSelect* select = nullptr;
};

TEST_F(CompletionFromThePauseMenu, TheSecondRowOpensTheSelectionItsMinigameRowTheListAndCancelStepsBack) {
    ASSERT_NE(select, nullptr) << "the root makes the selection as its page 2";
    OpenSelection();
    ASSERT_EQ(root->OpenPageNumber(), kPausePageComplete);
    ASSERT_NE(select->Table(), nullptr);
    ASSERT_TRUE(select->Table()->IsLoaded());
    EXPECT_STREQ(select->Table()->GetNameCell(CPauseCompleteSelect::kMinigameRow), "row6");
    EXPECT_STREQ(select->Table()->GetTextCell(CPauseCompleteSelect::kMinigameRow), "about6");

    CPauseCompleteMinigame* list = nullptr;
    for (int32_t row = 0; row < CPauseCompleteSelect::kMinigameRow; ++row) Press(kPadMenuDown);
    EXPECT_EQ(select->Cursor(), CPauseCompleteSelect::kMinigameRow);
    EXPECT_EQ(root->m_cursor, kPausePageComplete - 1) << "the root's own cursor stays on its row";
    Press(Decide());
    list = dynamic_cast<CPauseCompleteMinigame*>(select->OpenList());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->Table(), nullptr);
    ASSERT_TRUE(list->Table()->IsLoaded());
    EXPECT_STREQ(list->Table()->GetGroupName(0), "G0");
    Press(kPadMenuRight);
    EXPECT_EQ(list->SelectedRow(), 1) << "the list reads the pad";
    EXPECT_EQ(select->Cursor(), CPauseCompleteSelect::kMinigameRow) << "the selection does not";

    // Cancel on the list: back to the selection, still on its minigame row.
    Press(Cancel());
    EXPECT_EQ(select->OpenList(), nullptr);
    EXPECT_EQ(root->OpenPageNumber(), kPausePageComplete);
    EXPECT_EQ(select->Cursor(), CPauseCompleteSelect::kMinigameRow);
    // Cancel on the selection: back to the root menu, which stays open; the selection's table is gone.
    Press(Cancel());
    EXPECT_EQ(root->OpenPageNumber(), 0);
    EXPECT_EQ(root->GetRootState(), CActionPauseRoot::kStateMenu);
    EXPECT_TRUE(root->IsOpen());
    EXPECT_EQ(select->Table(), nullptr);
    // And the row opens the selection again, afresh.
    Press(Decide());
    EXPECT_EQ(root->OpenPageNumber(), kPausePageComplete);
    EXPECT_EQ(select->Cursor(), 0);
}

// The selection holds the arena's table, grouped by category, for as long as it is open.
TEST_F(CompletionFromThePauseMenu, TheSelectionLoadsTheArenaTableByCategoryAndFreesItOnClosing) {
    OpenSelection();
    ASSERT_EQ(root->OpenPageNumber(), kPausePageComplete);
    const CFileCompleteHeat* arena = select->ArenaTable();
    ASSERT_NE(arena, nullptr);
    ASSERT_TRUE(arena->IsLoaded());
    ASSERT_EQ(arena->GetCategoryCount(), 2u);
    EXPECT_STREQ(arena->GetCategoryName(0), "singles");
    EXPECT_STREQ(arena->GetCategoryName(1), "tag");
    EXPECT_EQ(arena->GetCategoryItemCount("singles"), 2u);
    EXPECT_STREQ(arena->GetCategoryItemCell(1, 1, "singles"), "Fighter B");
    EXPECT_STREQ(arena->GetCategoryItemCell(0, 3, "singles"), "about A");
    EXPECT_EQ(arena->GetTotalCount(), 3u);

    Press(Cancel());
    EXPECT_EQ(root->OpenPageNumber(), 0);
    EXPECT_EQ(select->ArenaTable(), nullptr);
}

// The pause button (or any close of the root) with the minigame list open ends the menu: the selection
// lets the root go, and its list and both tables are freed; the next opening starts on a fresh selection.
TEST_F(CompletionFromThePauseMenu, ClosingTheMenuWithTheMinigameListOpenFreesThePages) {
    struct Case {
        const char* how;
        bool byButton;  // the pause button, else the root asked to close
    };
    for (const Case c : {Case{"pause button", true}, Case{"close request", false}}) {
        SCOPED_TRACE(c.how);
        ASSERT_NE(OpenMinigameList(), nullptr);
        if (c.byButton) Press(kPadStartButton);
        else root->RequestClose();
        for (int i = 0; i < 3 && root->IsOpen(); ++i) Press(0);
        EXPECT_FALSE(root->IsOpen());
        EXPECT_EQ(select->OpenList(), nullptr);
        EXPECT_EQ(select->Table(), nullptr);
        EXPECT_EQ(select->ArenaTable(), nullptr);
        EXPECT_FALSE(IsPauseMenuOpen());
    }
    OpenSelection();
    EXPECT_EQ(root->OpenPageNumber(), kPausePageComplete);
    EXPECT_EQ(select->OpenList(), nullptr);
    EXPECT_NE(select->Table(), nullptr);
}

}  // namespace complete_root_test
}  // namespace
