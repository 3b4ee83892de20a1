// The pause menu's hitman page draws the wanted board from its controller: the list rows (name and place)
// scrolled with the controller, the cursor on its row, the two detail views of the chosen target and the
// message of an empty list, over a small target table and a "pj3_otazunemono" of plain objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/activity/hitman.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_hitman.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/pause/pause_pages.h"
#include "src/pause/pause_substory_hitman.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/pause_layouts.h"

namespace {
namespace hitman_board_test {

// A condition that holds (flag (0, 31), which nothing sets, is clear) and one that does not.
constexpr uint32_t kHolds = 31;
uint32_t Fails(uint32_t bit) { return zelk_test::bin_term(2, bit, true); }

struct Target {
    std::string name, place;
    bool underWay;
    std::string pictureSwitch;  // "" shows the picture; anything else hides it until the target is finished
};

// Every target is available; column n of row r holds "<name> text n" for the texts 2, 4, 5 and 6.
std::string TargetTable(const std::vector<Target>& targets) {
    std::vector<std::vector<std::string>> cells;
    std::vector<int32_t> ids;
    std::vector<std::vector<uint32_t>> available, underWay, finished;
    for (size_t i = 0; i < targets.size(); ++i) {
        const Target& t = targets[i];
        cells.push_back({"", t.name, t.name + " text 2", t.place, t.name + " text 4", t.name + " text 5",
                         t.name + " text 6", "", "", "", "pic" + std::to_string(i), t.pictureSwitch});
        ids.push_back(500 + int32_t(i));
        available.push_back({kHolds});
        underWay.push_back({t.underWay ? kHolds : Fails(uint32_t(i))});
        finished.push_back({});
    }
    auto columns = zelk_test::bin_text_grid(cells, 12);
    columns[0] = zelk_test::bin_ints(ids);
    columns[7] = zelk_test::bin_conditions(available);
    columns[8] = zelk_test::bin_conditions(underWay);
    columns[9] = zelk_test::bin_conditions(finished);
    return zelk_test::write_bin_table(columns, uint32_t(targets.size()));
}

std::vector<Target> UnderWayTargets(int n) {
    std::vector<Target> targets;
    for (int i = 0; i < n; ++i) targets.push_back({"T" + std::to_string(i), "P" + std::to_string(i), true, ""});
    return targets;
}

class HitmanBoard : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        savedEmptyText = HitRequestEmptyTexts[0];
        HitRequestEmptyTexts[0] = "no targets";
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pFileHitman = nullptr;
        table.reset();
        projects.reset();
        HitRequestEmptyTexts[0] = savedEmptyText;
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    // The table loaded, the pause root made and its hitman page opened over it; the board is run until its
    // layout is built and the page has let it take input.
    void OpenOver(const std::vector<Target>& targets) {
        projects = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
                {kHitmanLayoutName, zelk_test::PausePageProjectSpec(6, 8)}},
            std::vector<zelk_test::ParMember>{{"hitman_targets.bin", TargetTable(targets), 0, -1}});
        table = std::make_unique<CFileHitman>("data/2d/cse/hitman_targets.bin", 10u, 0u);
        zelk_test::CseProjects::Pump();
        ASSERT_NE(table->table, nullptr);
        g_pFileHitman = table.get();
        root = dynamic_cast<CActionPauseRoot*>(CreateAction(kPauseRootId, nullptr));
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(root->OpenPage(kPausePageHitman));
        page = dynamic_cast<CPauseSubstoryHitman*>(root->Page(kPausePageHitman));
        ASSERT_NE(page, nullptr);
        board = page->GetController();
        ASSERT_NE(board, nullptr);
        Step();
        Step();
        ASSERT_NE(board->GetLayout(), nullptr);
        ASSERT_TRUE(board->GetLayout()->IsBuilt());
    }
    // One frame: the board reads the pad, the root drives the page.
    void Step(uint32_t buttons = 0) {
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        board->Update();
        root->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    // The root's draw of the open page; the texts printed, oldest first (the font keeps the last eight).
    std::vector<std::string> Draw() {
        const int32_t before = font.m_prints;
        root->Draw();
        const int32_t printed = font.m_prints - before;
        std::vector<std::string> texts;
        for (int32_t n = font.m_prints - (printed < 8 ? printed : 8); n < font.m_prints; ++n)
            texts.push_back(font.m_recent[n % 8].text);
        lastDrawPrints = printed;
        return texts;
    }
    CSEObj* Obj(int32_t n) const { return board->GetLayout()->GetObj(n); }
    // The quads of the last draw with this texture.
    static int32_t QuadsWithTexture(int32_t texture) {
        int32_t n = 0;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) n += q.texture == texture ? 1 : 0;
        return n;
    }

    CActionManager manager;
    CFont font;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    std::unique_ptr<zelk_test::CseProjects> projects;
    std::unique_ptr<CFileHitman> table;
    CActionPauseRoot* root = nullptr;
    CPauseSubstoryHitman* page = nullptr;
    CActionHitman* board = nullptr;
    const char* savedEmptyText = nullptr;
    int32_t lastDrawPrints = 0;
};

using Texts = std::vector<std::string>;

TEST_F(HitmanBoard, TheListShowsSixRowsOfNameAndPlaceScrolledWithTheCursor) {
    std::vector<Target> targets = UnderWayTargets(8);
    targets[7].pictureSwitch = "OFF";  // the last target is hidden: its name is the boss's text
    OpenOver(targets);
    ASSERT_EQ(board->m_inputOn, 1);
    struct Case {
        int32_t downs;  // presses of down from the top of the list
        int32_t cursor, scroll;
        Texts lastRows;  // the last four rows as drawn, name then place
    };
    const Case cases[] = {
        {0, 0, 0, {"T2", "P2", "T3", "P3", "T4", "P4", "T5", "P5"}},
        {3, 3, 0, {"T2", "P2", "T3", "P3", "T4", "P4", "T5", "P5"}},
        {6, 5, 1, {"T3", "P3", "T4", "P4", "T5", "P5", "T6", "P6"}},
        {7, 5, 2, {"T4", "P4", "T5", "P5", "T6", "P6", AvengerBossNameText, "P7"}},
        {8, 0, 0, {"T2", "P2", "T3", "P3", "T4", "P4", "T5", "P5"}},  // wrapped to the top
    };
    int32_t downs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.downs << " downs");
        for (; downs < c.downs; ++downs) Step(kPadMenuDown);
        ASSERT_EQ(board->m_cursor, c.cursor);
        ASSERT_EQ(board->m_scroll, c.scroll);
        EXPECT_EQ(Draw(), c.lastRows);
        EXPECT_EQ(lastDrawPrints, 12) << "six rows of name and place";
        EXPECT_FLOAT_EQ(Obj(CPauseSubstoryHitman::kCursorObject)->m_y, zelk_test::PausePageNodeY(1 + c.cursor))
            << "the cursor stands on its row";
        EXPECT_FALSE(Obj(CPauseSubstoryHitman::kCursorObject)->IsHidden());
        for (int32_t i = 0; i < kHitmanPageRows; ++i) {
            ASSERT_NE(board->m_rowObjects[0][i], nullptr);
            EXPECT_FLOAT_EQ(board->m_rowObjects[0][i]->m_y, zelk_test::PausePageNodeY(1 + i)) << "row " << i;
            EXPECT_FALSE(board->m_rowObjects[1][i]->IsHidden()) << "row " << i;
        }
        EXPECT_TRUE(Obj(CPauseSubstoryHitman::kFirstDetailObject)->IsHidden());
    }
}

TEST_F(HitmanBoard, AShortListDrawsOnlyItsRowsAndHidesTheRest) {
    OpenOver(UnderWayTargets(2));
    EXPECT_EQ(Draw(), (Texts{"T0", "P0", "T1", "P1"}));
    for (int32_t i = 0; i < kHitmanPageRows; ++i) {
        ASSERT_NE(board->m_rowObjects[0][i], nullptr);
        EXPECT_EQ(board->m_rowObjects[0][i]->IsHidden(), i >= 2) << "row " << i;
    }
    EXPECT_TRUE(Obj(CPauseSubstoryHitman::kNameObject)->IsHidden()) << "the pattern row is not shown itself";
}

TEST_F(HitmanBoard, DecideShowsTheChosenTargetsDetailsAndRightTurnsToItsSecondView) {
    zelk_test::ScopedBatchList batch;
    OpenOver(UnderWayTargets(3));
    Step(kPadMenuDown);
    Step(1u << ConfirmButtonIndex);
    EXPECT_EQ(board->m_requestedView, 2);
    Step();  // the page follows the view asked for
    ASSERT_EQ(board->m_shownView, 2);
    ASSERT_NE(board->GetPicture(), nullptr);
    ASSERT_TRUE(board->GetPicture()->IsLoaded());
    // No graphics device here makes the picture's texture: a handle stands for the one it would have made.
    constexpr int32_t kPictureTexture = 77;
    board->GetPicture()->texture = kPictureTexture;
    batch.clear();
    EXPECT_EQ(Draw(), (Texts{"T1", "P1", "T1 text 2", "T1 text 4"}));
    EXPECT_EQ(QuadsWithTexture(kPictureTexture), 1) << "the picture is shown with the details";
    EXPECT_TRUE(Obj(CPauseSubstoryHitman::kFrameObject)->IsHidden()) << "the list goes while a detail view shows";
    ASSERT_NE(board->m_rowObjects[0][0], nullptr);
    EXPECT_TRUE(board->m_rowObjects[0][0]->IsHidden());
    EXPECT_FALSE(Obj(CPauseSubstoryHitman::kFirstDetailObject)->IsHidden());
    for (int i = 0; i < 4 && board->m_inputOn == 0; ++i) Step();
    Step(kPadMenuRight);
    Step();
    ASSERT_EQ(board->m_shownView, 1);
    batch.clear();
    EXPECT_EQ(Draw(), (Texts{"T1", "P1", "T1 text 5", "T1 text 6"}));
    EXPECT_EQ(QuadsWithTexture(kPictureTexture), 1);
    EXPECT_TRUE(Obj(CPauseSubstoryHitman::kFirstDetailObject)->IsHidden());
    EXPECT_FALSE(Obj(CPauseSubstoryHitman::kSecondDetailObject)->IsHidden());
    for (int i = 0; i < 4 && board->m_inputOn == 0; ++i) Step();
    Step(1u << CancelButtonIndex);
    Step();
    ASSERT_EQ(board->m_shownView, 0);
    EXPECT_EQ(board->GetPicture(), nullptr) << "the list view lets the picture go";
    batch.clear();
    EXPECT_EQ(Draw(), (Texts{"T0", "P0", "T1", "P1", "T2", "P2"})) << "back to the list";
    EXPECT_EQ(QuadsWithTexture(kPictureTexture), 0);
    EXPECT_FLOAT_EQ(Obj(CPauseSubstoryHitman::kCursorObject)->m_y, zelk_test::PausePageNodeY(2));
}

TEST_F(HitmanBoard, AnEmptyListShowsOnlyItsMessage) {
    OpenOver({{"T0", "P0", false, ""}});  // available but not under way: the all-targets list is empty
    ASSERT_EQ(board->m_messageMode, 2);
    EXPECT_EQ(Draw(), (Texts{"no targets"}));
    EXPECT_EQ(font.m_lastX, 640);
    EXPECT_EQ(font.m_lastY, 360);
    EXPECT_TRUE(Obj(CPauseSubstoryHitman::kCursorObject)->IsHidden());
    for (int32_t i = 0; i < kHitmanPageRows; ++i) {
        ASSERT_NE(board->m_rowObjects[0][i], nullptr);
        EXPECT_TRUE(board->m_rowObjects[0][i]->IsHidden()) << i;
    }
}

}  // namespace hitman_board_test
}  // namespace
