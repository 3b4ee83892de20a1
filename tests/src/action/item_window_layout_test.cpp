// The item windows' own layouts: when they count as ready, what each draws at which node, and the closing
// animations they wait for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/item_inventory.h"
#include "src/menu/action_item.h"
#include "src/menu/item_get_window.h"
#include "src/menu/item_model_window.h"
#include "src/menu/item_small_windows.h"
#include "src/menu/item_window.h"
#include "src/save_data/save_data.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/item_table_texts.h"

namespace {
namespace item_window_layout_test {

// kSword also indexes the 64 entry icon list in the bag window test, so it has to stay below 64.
constexpr uint16_t kSword = 20, kBread = 22;

// An object of text nodes numbered as given (node n at (10 n, 5 n)), with animations 0, 1 and 2 of the
// given length.
zelk_test::CsbObjectSpec TextObject(const std::vector<int>& nodes, uint16_t length = 2) {
    zelk_test::CsbObjectSpec o = zelk_test::csb_tree(nodes, kCsbNodeText, length);
    // The windows start their closing and leaving animations by number, so the object needs these
    // entries for a number to select something.
    o.anims = {zelk_test::CsbAnimSpec{0, 0, length, {}}, zelk_test::CsbAnimSpec{1, 0, length, {}},
               zelk_test::CsbAnimSpec{2, 0, length, {}}};
    return o;
}

// Wraps the objects into a project with one texture. An object's position in the list is the
// number the windows ask for it by, so the order must not change.
zelk_test::CsbProjectSpec Project(std::vector<zelk_test::CsbObjectSpec> objects) {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    p.objects = std::move(objects);
    return p;
}

// The bag window's instance of the page layout: objects 0-7, object 2 the grid (nodes 14-33), 7 the cursor.
zelk_test::CsbProjectSpec PauseItemProject() {
    std::vector<int> cells;
    // Cell i of the bag is node 14 + i: cell 7 is node 21, and the last cell, 19, is node 33.
    for (int i = 0; i < 20; ++i) cells.push_back(14 + i);
    std::vector<zelk_test::CsbObjectSpec> objects;
    for (int o = 0; o < 8; ++o) objects.push_back(o == 2 ? zelk_test::csb_tree(cells) : TextObject({1}));
    return Project(objects);
}

// Supplies what the windows need to build and draw for real: small made-up layout projects under
// the names they load, item names, and a font that records its prints. The tests decide when
// loading finishes by calling Pump.
class ItemWindowLayouts : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        // Set for the whole fixture, because several tests let the manager run the frames.
        manager->m_modeMask = 1;
        items = std::make_unique<zelk_test::ItemTableTexts>();
        items->Item(kSword, "木刀", "手");
        items->Item(kBread, "パン", "");
        items->Item(kItemIdMoney, "お金");
        g_pFont = &font;
    }
    // The windows go before the root layout they draw on and before the item names. The font is a
    // member of the fixture, so the global pointer to it has to be cleared here.
    void TearDown() override {
        manager->DestroyAll();
        PauseLayoutRelease();
        ActionManagerTest::TearDown();
        items.reset();
        g_pFont = nullptr;
    }
    template <class T>
    T* Make(int32_t id) {
        return dynamic_cast<T*>(CreateAction(id, nullptr));
    }
    // The texts printed since the last call, oldest first (at most eight).
    std::vector<std::string> Printed() {
        std::vector<std::string> out;
        // The font keeps its last eight prints in a ring. After 10 prints the reading starts at
        // print 2 and takes slots 2 to 7, then 0 and 1.
        const int32_t first = font.m_prints > 8 ? font.m_prints - 8 : 0;
        for (int32_t i = first; i < font.m_prints; ++i) out.emplace_back(font.m_recent[i % 8].text);
        // Starting the count again puts the next print into slot 0, which is why tests can read
        // m_recent[0] or m_recent[1] after a call. The records themselves stay readable.
        font.m_prints = 0;
        return out;
    }
    // One project per layout name, with just the objects and nodes the tests look at. Positions
    // follow from the node numbers, so a text at node 3 is expected at x 30 and one at node 7 at x
    // 70. The model window and the darts card get animations of length 4 where the others have 2.
    zelk_test::CseProjects projects{{
        {CActionItemGetWindow::kLayoutName, Project({TextObject({1, 2, 3})})},
        {CActionItem::kLayoutName, Project({TextObject({1, 2, 3}), TextObject({1})})},
        {CActionItemModelWindow::kLayoutName, Project({TextObject({1}, 4)})},
        {CActionItemWindow::kPauseLayout, PauseItemProject()},
        {kPauseLayoutName, Project({TextObject({1}), TextObject({1}), TextObject({4}), TextObject({7, 8, 9})})},
        {CActionItemDartsWindow::kLayoutName, Project({TextObject({1}, 4)})},
    }};
    std::unique_ptr<zelk_test::ItemTableTexts> items;
    CFont font;
};

TEST_F(ItemWindowLayouts, TheGetWindowIsReadyOnceItsLayoutIsBuiltAndDrawsNameAndAmount) {
    auto* w = Make<CActionItemGetWindow>(kItemGetWindowActionId);
    ASSERT_NE(w, nullptr);
    w->Update();
    EXPECT_FALSE(w->IsLayoutReady()) << "the project has not loaded yet";
    // Opened on purpose before Pump: the panel does not exist yet, so the window has to remember
    // the request and show the panel once it is built.
    w->Open(kItemIdMoney, 15000, 0, 0);
    zelk_test::CseProjects::Pump();
    w->Update();
    ASSERT_TRUE(w->IsLayoutReady());
    CSEObj* panel = w->m_layout.Obj(CActionItemGetWindow::kPanelObject);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsHidden()) << "opened before the build: shown once built";
    // Throws away what was printed so far, so that the name lands in slot 0 and the amount in slot
    // 1.
    Printed();
    w->Draw();
    const std::vector<std::string> texts = Printed();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "お金");
    // Only a digit of the amount is looked for, which leaves the formatting of 15000 open.
    EXPECT_NE(texts[1].find("1"), std::string::npos) << texts[1];
    EXPECT_EQ(font.m_recent[1].x, 30) << "the amount at node 3";

    struct Case {
        uint16_t item;
        int32_t count;
        std::vector<std::string> want;
    };
    // A single item shows its name alone; the count is added from two up, as in "×3" for three.
    const Case cases[] = {{kBread, 1, {"パン"}}, {kBread, 3, {"パン", "×3"}}};
    for (const Case& c : cases) {
        w->Open(c.item, c.count, 0, 0);
        w->Draw();
        EXPECT_EQ(Printed(), c.want) << c.count;
    }
    // The leaving animation starts in Close itself, with no Update needed.
    w->Close();
    EXPECT_EQ(panel->m_animId, CActionItemGetWindow::kLeaveAnim);
}

// Ready and built are different answers: ready means the waiting is over, built means there are
// objects. After a failed load only the first is true, so Obj gives null and Print has to accept
// that.
TEST_F(ItemWindowLayouts, AWindowWhoseProjectIsMissingStillBecomesReady) {
    CItemWindowLayout missing;
    missing.Create("pjs_no_such_layout", 1);
    zelk_test::CseProjects::Pump();
    EXPECT_TRUE(missing.Step()) << "a caller waiting for the window would otherwise wait forever";
    EXPECT_FALSE(missing.IsBuilt());
    EXPECT_EQ(missing.Obj(0), nullptr);
    missing.Print(0, 1, "x");  // nothing to print at, and no crash
}

TEST_F(ItemWindowLayouts, TheItemHudShowsTheWeaponPanelUnlessAHeatActionHidesIt) {
    auto* hud = Make<CActionItem>(kItemActionId);
    ASSERT_NE(hud, nullptr);
    zelk_test::CseProjects::Pump();
    hud->Update();
    ASSERT_TRUE(hud->IsLayoutReady());
    // This weapon is counted, so the panel prints "3/10" and not the 40. The later call with 25
    // and a maximum of 0 prints the 25 instead.
    hud->SetWeaponGauge("鉄パイプ", 40, 3, 10, 1);
    hud->ShowText("パン", 0xFFFF, 0, 0, 0);
    Printed();
    hud->Draw();
    EXPECT_EQ(Printed(), (std::vector<std::string>{"鉄パイプ", "3/10", "パン"}));
    // The flag takes away only the weapon panel; the item text is still printed.
    hud->m_flags |= CActionItem::kFlagHeatActionHud;
    hud->Draw();
    EXPECT_EQ(Printed(), (std::vector<std::string>{"パン"}));
    EXPECT_TRUE(hud->m_layout.Obj(CActionItem::kWeaponObject)->IsHidden());
    // Cleared so that the next check sees the battle HUD switch alone and not the flag.
    hud->m_flags = 0;
    // The player's battle HUD item flag hides the weapon panel too (player state 24 in a battle).
    SetBattleHudItemShown(0);
    hud->Draw();
    EXPECT_EQ(Printed(), (std::vector<std::string>{"パン"}));
    EXPECT_TRUE(hud->m_layout.Obj(CActionItem::kWeaponObject)->IsHidden());
    // Switched on again, as the panel has to print in the checks that follow.
    SetBattleHudItemShown(1);
    hud->SetWeaponGauge("", 0, 0, 0, 0);
    hud->SetWeaponGauge("木刀", 25, 0, 0, 0);
    hud->Draw();
    EXPECT_EQ(Printed(), (std::vector<std::string>{"木刀", "25", "パン"})) << "uncounted: the durability";
    hud->SetHeldIcon(0x1000);
    hud->Update();
    const CSENodeRecord* icon = hud->m_layout.Obj(CActionItem::kWeaponObject)->FindNode(CActionItem::kHeldIconNode);
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->frame, 2.0f) << "the held icon is the node's pattern";
}

TEST_F(ItemWindowLayouts, TheBagWindowDrawsItsCursorOnTheCellAndTheNameOnTheRootLayout) {
    // The item name is drawn on the root layout and not on the bag's own, so the root must be
    // loaded and set up before the bag window is made.
    PauseLayoutCreate();
    zelk_test::CseProjects::Pump();
    ASSERT_EQ(GetPauseRootLayout()->Setup(0), 1);
    // Objects 0 and 3 start hidden, which lets the check after SetMode show that opening the bag
    // reveals them.
    for (int32_t o : {0, 3}) ASSERT_TRUE(GetPauseRootLayout()->GetObj(o)->IsHidden());
    // Slot 7 is column 2 of row 1, five cells to a row: 1 * 5 + 2.
    AddInventoryItem(kInventoryBag, 7, kSword, 0, 0, 1, 4);
    std::vector<const char*> icons(64, nullptr);
    icons[kSword] = "data/pause/item/sword.dds";
    // The table is lent as a raw pointer to a local vector, so it must be taken back before this
    // test returns.
    CFileItem::IconPathsStandIn = icons.data();
    CFileItem::IconPathCountStandIn = uint32_t(icons.size());
    auto* bag = Make<CActionItemWindow>(kItemWindowActionId);
    ASSERT_NE(bag, nullptr);
    bag->SetMode(0);
    for (int32_t o : {0, 3}) EXPECT_FALSE(GetPauseRootLayout()->GetObj(o)->IsHidden()) << o;
    // A second Pump, because the bag asks for its own layout only after the first one has run.
    zelk_test::CseProjects::Pump();
    bag->Update();
    ASSERT_TRUE(bag->IsLayoutReady());
    // Without focus just the grid is to be seen.
    for (int32_t o = 0; o < 8; ++o)
        EXPECT_EQ(bag->m_layout.Obj(o)->IsHidden(), o != CActionItemWindow::kGridObject) << o;
    EXPECT_EQ(bag->m_cellItems[7], kSword);
    EXPECT_STREQ(bag->m_icons[7].Path(), "data/pause/item/sword.dds") << "the cell loads its item's icon";
    EXPECT_EQ(bag->m_cellItems[6], 0);
    EXPECT_STREQ(bag->m_icons[6].Path(), "");
    CSEObj* cursor = bag->m_layout.Obj(CActionItemWindow::kCursorObject);
    EXPECT_TRUE(cursor->IsHidden()) << "no cursor without focus";

    bag->FocusCell(2, 1, nullptr);  // cell 7: node 21 at (210, 105)
    bag->Update();
    EXPECT_FALSE(cursor->IsHidden());
    EXPECT_FLOAT_EQ(cursor->m_x, 210.0f);
    EXPECT_FLOAT_EQ(cursor->m_y, 105.0f);
    Printed();
    bag->Draw();
    std::vector<std::string> texts = Printed();
    ASSERT_EQ(texts, (std::vector<std::string>{"木刀"}));
    EXPECT_EQ(font.m_recent[0].x, 70) << "the root layout's name node 7";

    // Column 1 of row 1 is cell 6, which was never filled.
    bag->FocusCell(1, 1, nullptr);  // an empty cell: no name
    bag->Update();
    bag->Draw();
    EXPECT_TRUE(Printed().empty());
    // The icons follow the bag.
    RemoveInventoryItem(GetInventorySlot(kInventoryBag, 7, 4), 1, 0);
    // The cells are compared with the inventory again in Update, so emptying the slot clears both
    // the item and its icon path one Update later.
    bag->Update();
    EXPECT_EQ(bag->m_cellItems[7], 0);
    EXPECT_STREQ(bag->m_icons[7].Path(), "");
    // The vector is about to be destroyed and these statics outlive the test.
    CFileItem::IconPathsStandIn = nullptr;
    CFileItem::IconPathCountStandIn = 0;
}

TEST_F(ItemWindowLayouts, TheModelWindowWaitsForItsLayoutAndLeavesAfterItsClosingAnimation) {
    auto* w = Make<CActionItemModelWindow>(kItemModelWindowActionId);
    ASSERT_NE(w, nullptr);
    // Prize 300 has no model name here, so the layout is what the window waits for.
    ASSERT_TRUE(w->ShowItem(300));  // a crane prize
    w->Update();
    EXPECT_EQ(w->m_state, CActionItemModelWindow::kLoading) << "no input before the layout is there";
    zelk_test::CseProjects::Pump();
    w->Update();
    ASSERT_EQ(w->m_state, CActionItemModelWindow::kShown);
    w->Close();
    CSEObj* frame = w->m_layout.Obj(CActionItemModelWindow::kFrameObject);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_animIndex, CActionItemModelWindow::kCloseAnimation);
    // The manager's frame and the layout's frame advance in turn, so that the closing animation
    // moves on while the window counts down.
    for (int32_t i = 0; i < CActionItemModelWindow::kClosingFrames + 2; ++i) {
        manager->RunFrame();
        zelk_test::CseProjects::Frames(1);
    }
    EXPECT_EQ(GetActionById(kItemModelWindowActionId), nullptr);
}

TEST_F(ItemWindowLayouts, TheDartsCardLoadsItsLayoutInModeOneAndPlaysItsLeaveAnimation) {
    auto* w = Make<CActionItemDartsWindow>(kItemDartsWindowActionId);
    ASSERT_NE(w, nullptr);
    // Before mode 1 an Update leaves the layout not ready, unlike a missing project, which does
    // become ready.
    w->Update();
    EXPECT_FALSE(w->m_layout.IsReady()) << "no layout before mode 1";
    w->SetMode(1);
    zelk_test::CseProjects::Pump();
    w->Update();
    ASSERT_TRUE(w->m_layout.IsBuilt());
    w->Close();
    EXPECT_EQ(w->m_layout.Obj(CActionItemDartsWindow::kCardObject)->m_animIndex, CActionItemDartsWindow::kLeaveAnim);
    // Only the manager's frames run here, and the card still has to be gone within two frames
    // after kClosingFrames.
    for (int32_t i = 0; i < CActionItemDartsWindow::kClosingFrames + 2; ++i) manager->RunFrame();
    EXPECT_EQ(GetActionById(kItemDartsWindowActionId), nullptr) << "darts waits for it to be gone";
}

}  // namespace item_window_layout_test
}  // namespace
