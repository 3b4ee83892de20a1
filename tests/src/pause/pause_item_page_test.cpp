// The item page driven through its page operations over a small "pjs_pause_item" and "pjs_pause": what its
// layout shows (instances placed at the anchors, digits fixed, nodes hidden), the icon cache, icon moves
// and the texts it prints.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/base/library_context.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/action/action_pause.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_item.h"
#include "src/file/file_pause_item.h"
#include "src/hud/gauge.h"
#include "src/hud/hud_misc.h"
#include "src/input_device_manager.h"
#include "src/item_inventory.h"
#include "src/menu/item_small_windows.h"
#include "src/menu/item_window.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/pause/pause_item.h"
#include "src/pause/pause_sound.h"
#include "src/save_data/save_data.h"
#include "tests/support/cse_projects.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/item_table_texts.h"
#include "tests/support/pause_layouts.h"

namespace {
namespace item_page_test {

// The ids index the fixture's 32 icon paths, so they must stay below 32: the knife, 21, is
// expected to show paths[21], "data/pause/item/icon_21.dds".
constexpr uint16_t kClub = 20, kKnife = 21, kCoat = 22, kRing = 23, kBracelet = 24;

// Packs a layout object and one of its nodes into a single id, object in the high 16 bits: Node(5,
// 2) is 0x50002. The node number has to fit in the low 16 bits.
uint32_t Node(int32_t object, uint32_t n) { return uint32_t(object) << 16 | n; }

// A missing object or node also reads as not hidden. A true result therefore proves that the node
// exists and is forced hidden, while a false one does not prove that it is there.
bool Hidden(CSEObj* o, uint32_t node) {
    const CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
    return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
}

// Gives the frame a node is frozen at, or -1 when the object or node is missing or the node is not
// frozen. Digit frames start at 0, so -1 cannot be mistaken for a shown digit.
float FixedFrame(CSEObj* o, uint32_t node) {
    const CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
    return r != nullptr && (r->flags & kCseNodeFrozen) != 0 ? r->frame : -1.0f;
}

// Slot k is anchored at node 33 + k of the page layout, so slot 4 is expected at node 37.
float AnchorX(int32_t slot) { return zelk_test::PausePageNodeX(33 + slot); }
float AnchorY(int32_t slot) { return zelk_test::PausePageNodeY(33 + slot); }

// Drives the item page without a pause root: tests set up the bag and the equipment slots first,
// call OpenPage, then feed input through Frame and look at the layout objects, the icon loaders
// and the font's print records.
class ItemPageLayout : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
        savedProtagonist = ProtagonistStandIn;
        ProtagonistStandIn = 0;
        items = std::make_unique<zelk_test::ItemTableTexts>();
        items->Item(kClub, "こん棒", "手");
        items->Item(kKnife, "ナイフ", "手");
        items->Item(kCoat, "コート", "胴");
        // Column 31 holds the number shown on a worn item and added into the total defence. The
        // three values set here, -8, 3 and 1250, cover a negative number, a single digit and one
        // too large for three digits.
        items->Set(kCoat, 31, "-8");
        items->Item(kRing, "指輪", "飾");
        items->Set(kRing, 31, "3");
        items->Item(kBracelet, "腕輪", "飾");
        items->Set(kBracelet, 31, "1250");
        // The table handed to CFileItem points into the strings of this fixture, so they must not
        // change or go away while it is in use. TearDown puts the former table back before the
        // members are destroyed.
        for (uint16_t i = 0; i < 32; ++i) {
            paths[i] = "data/pause/item/icon_" + std::to_string(i) + ".dds";
            pathTexts[i] = paths[i].c_str();
        }
        savedPaths = CFileItem::IconPathsStandIn;
        savedPathCount = CFileItem::IconPathCountStandIn;
        CFileItem::IconPathsStandIn = pathTexts;
        CFileItem::IconPathCountStandIn = 32;
        PauseLayoutCreate();
        ASSERT_TRUE(zelk_test::CseProjects::Build(*GetPauseRootLayout()));
        // The cue log is shared between tests, so it is emptied here; otherwise a check of the
        // last cue could be met by a sound from an earlier test.
        GetPauseCueLog() = PauseCueLog{};
        // The pages open outside the ultimate mode (whose flag bars items), whatever an earlier test left.
        CScenarioState::SetNamedFlag(5, 0);
    }
    // The page goes first, while the action manager, the root layout and the item texts it was
    // opened with still exist. The global pointers to the font and the manager are cleared last,
    // before the members they point at are destroyed.
    void TearDown() override {
        page.reset();
        manager.DestroyAll();
        PauseLayoutRelease();
        CFileItem::IconPathsStandIn = savedPaths;
        CFileItem::IconPathCountStandIn = savedPathCount;
        items.reset();
        ProtagonistStandIn = savedProtagonist;
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    // Bag cell n holds the item and equipment slot `slot` points at it.
    InventoryEntry* Equip(int32_t slot, int32_t cell, uint16_t item, uint16_t durability = 0xFFFF, uint16_t uses = 0xFFFE) {
        // The slot is given the address of the bag cell, not an item id, so tests can compare
        // SlotRecord with the returned pointer. In the defaults, durability 0xFFFF means the item
        // has none; for uses, 0xFFFF means unlimited, and 0xFFFE is what items without a use count
        // carry.
        InventoryEntry* e = GetInventorySlot(kInventoryBag, cell, 4);
        *e = InventoryEntry{item, durability, uses, 1};
        g_pSaveData->SetEquipSlot(slot, e, 4);
        return e;
    }
    // Opens the page and runs frames until its layout is set up and the opening has ended.
    void OpenPage() {
        page = std::make_unique<CPauseItem>();
        page->Open();
        // The limit of 40 frames makes an opening that never ends fail the assertion below instead
        // of hanging the test.
        for (int i = 0; i < 40 && (page->m_stateBits & CPauseItem::kOpening) != 0; ++i) Frame();
        ASSERT_TRUE(page->IsLayoutReady());
        ASSERT_EQ(page->m_stateBits & CPauseItem::kOpening, 0u);
    }
    // Pending loads are pumped before the page steps, so the step can already use them, and the
    // layouts advance last, so an animation the page starts gets its first frame at once. Without
    // an argument the frame carries no input.
    void Frame(const PauseInput& in = {}) {
        zelk_test::CseProjects::Pump();
        page->Step(in);
        zelk_test::CseProjects::Frames(1);
    }
    CActionItemWindow* Bag() { return page->Bag(); }

    CActionManager manager;
    zelk_test::CseProjects projects{zelk_test::PausePageProjects()};
    CFont font;
    std::unique_ptr<zelk_test::ItemTableTexts> items;
    std::unique_ptr<CPauseItem> page;
    std::string paths[32];
    const char* pathTexts[32] = {};
    const char* const* savedPaths = nullptr;
    uint32_t savedPathCount = 0;
    int32_t savedProtagonist = 0;
};

TEST_F(ItemPageLayout, TheLayoutSetUpPlacesEachSlotsInstancesAtItsAnchorAndFixesTheSlotNumber) {
    OpenPage();
    ASSERT_NE(Bag(), nullptr) << "the page made the bag window";
    for (int32_t k = 0; k < CPauseItem::kSlots; ++k) {
        CSEObj* frame = page->SlotFrame(k);
        ASSERT_NE(frame, nullptr) << k;
        EXPECT_FLOAT_EQ(frame->m_x, AnchorX(k)) << k;
        EXPECT_FLOAT_EQ(frame->m_y, AnchorY(k)) << k;
        // The digit node is a strip of pictures frozen at one frame, so slot 4 must stand at frame
        // 4. FixedFrame would give -1 if the node were still animating.
        EXPECT_FLOAT_EQ(FixedFrame(frame, Node(5, 2)), float(k)) << "node 2 shows the slot number";
        EXPECT_FLOAT_EQ(page->LockSign(k)->m_x, AnchorX(k));
        EXPECT_TRUE(page->LockSign(k)->IsHidden()) << "no lock without the story's flags";
        // The digit instances sit at the frame's nodes 5 and 6.
        EXPECT_FLOAT_EQ(page->DurabilityDigits(k)->m_x, AnchorX(k) + zelk_test::PausePageNodeX(5));
        EXPECT_FLOAT_EQ(page->UsesDigits(k)->m_y, AnchorY(k) + zelk_test::PausePageNodeY(6));
    }
    EXPECT_TRUE(page->HeldIndicator()->IsHidden());
    EXPECT_TRUE(page->Layout()->GetObj(CPauseItem::kObjSlotFrame)->IsHidden()) << "only the instances are seen";
    CSEObj* cursor = page->Layout()->GetObj(CPauseItem::kObjCursor);
    // Visibility and position of the cursor are read after one more step, taken once the opening
    // has ended and the panel accepts focus.
    Frame();
    EXPECT_FALSE(cursor->IsHidden()) << "the panel has focus: the cursor shows";
    EXPECT_FLOAT_EQ(cursor->m_x, AnchorX(0));
}

// Each equipped item stands for one display rule: zero durability, no durability, unlimited uses,
// a two-digit count, a negative value, a small value and one above the three-digit limit. Slot 2
// is left empty for the rule on hidden numbers.
TEST_F(ItemPageLayout, DigitsShowValuesDurabilityAndUsesAndHideWhatASlotDoesNotHave) {
    Equip(0, 0, kClub, 0, 0xFFFF);        // broken, unlimited uses
    Equip(1, 1, kKnife, 0xFFFF, 12);      // no durability, 12 uses
    Equip(3, 2, kCoat);                   // -8
    Equip(4, 3, kRing);                   // 3
    Equip(5, 4, kBracelet);               // 1250
    OpenPage();
    CSEObj* panel = page->Layout()->GetObj(CPauseItem::kObjPanel);
    // Total defence -8 + 3 + 1250 = 1245, shown as 999.
    EXPECT_FLOAT_EQ(FixedFrame(panel, Node(1, 43)), 9.0f);
    EXPECT_FLOAT_EQ(FixedFrame(panel, Node(1, 45)), 9.0f);
    EXPECT_TRUE(Hidden(panel, Node(1, 46))) << "no comparison without a candidate";
    CSEObj* coat = page->SlotFrame(3);
    // Frames 0 to 9 of a digit strip are the digits and frame 10 is the minus sign. The coat's -8
    // fills nodes 8, 9 and 10 with frames 10, 0 and 8.
    EXPECT_FLOAT_EQ(FixedFrame(coat, Node(5, 8)), 10.0f) << "a negative value starts with the minus sign";
    EXPECT_FLOAT_EQ(FixedFrame(coat, Node(5, 9)), 0.0f);
    EXPECT_FLOAT_EQ(FixedFrame(coat, Node(5, 10)), 8.0f);
    EXPECT_FLOAT_EQ(FixedFrame(page->SlotFrame(5), Node(5, 8)), 9.0f) << "a value above 999 shows 999";
    // Slot 0: durability 0 as digits, unlimited uses as the symbol.
    CSEObj* d0 = page->DurabilityDigits(0);
    CSEObj* u0 = page->UsesDigits(0);
    // Zero is a real durability and must appear as the digit 0 with the symbol at node 4 hidden;
    // 0xFFFF, not 0, selects the symbol.
    EXPECT_FLOAT_EQ(FixedFrame(d0, Node(8, 3)), 0.0f);
    EXPECT_FALSE(Hidden(d0, Node(8, 1)));
    EXPECT_TRUE(Hidden(d0, Node(8, 4)));
    EXPECT_TRUE(Hidden(u0, Node(9, 1)));
    EXPECT_FALSE(Hidden(u0, Node(9, 4)));
    // Slot 1: no durability shows the symbol; 12 uses as digits.
    EXPECT_TRUE(Hidden(page->DurabilityDigits(1), Node(8, 2)));
    EXPECT_FALSE(Hidden(page->DurabilityDigits(1), Node(8, 4)));
    // The 12 uses split into a 1 for the tens at node 2 and a 2 for the ones at node 3.
    EXPECT_FLOAT_EQ(FixedFrame(page->UsesDigits(1), Node(9, 2)), 1.0f);
    EXPECT_FLOAT_EQ(FixedFrame(page->UsesDigits(1), Node(9, 3)), 2.0f);
    // The empty slot 2 and the non-weapon slot 3 show no weapon numbers; slot 2 no value either.
    EXPECT_TRUE(Hidden(page->SlotFrame(2), Node(5, 8)));
    EXPECT_TRUE(Hidden(page->DurabilityDigits(3), Node(8, 1)));
    EXPECT_TRUE(Hidden(page->UsesDigits(3), Node(9, 4)));
}

// The total is -8 + 3 = -5. The sign takes the place of the hundreds, leaving two places for the
// number, so nodes 43, 44 and 45 show frames 10, 0 and 5.
TEST_F(ItemPageLayout, ATotalDefenceOfMinusFiveShowsTheMinusSignThenZeroAndFive) {
    Equip(3, 0, kCoat);  // -8
    Equip(4, 1, kRing);  // 3
    OpenPage();
    CSEObj* panel = page->Layout()->GetObj(CPauseItem::kObjPanel);
    EXPECT_FLOAT_EQ(FixedFrame(panel, Node(1, 43)), 10.0f);
    EXPECT_FLOAT_EQ(FixedFrame(panel, Node(1, 44)), 0.0f);
    EXPECT_FLOAT_EQ(FixedFrame(panel, Node(1, 45)), 5.0f);
}

TEST_F(ItemPageLayout, AHeldBodyItemIsComparedAndTheSlotsThatCannotTakeItDim) {
    Equip(3, 0, kCoat);  // -8
    InventoryEntry* ring = GetInventorySlot(kInventoryBag, 5, 4);
    *ring = InventoryEntry{kRing, 0xFFFF, 0xFFFE, 1};
    InventoryEntry* coat2 = GetInventorySlot(kInventoryBag, 6, 4);
    *coat2 = InventoryEntry{kCoat, 0xFFFF, 0xFFFE, 1};
    items->Set(kCoat, 31, "-8");
    OpenPage();
    for (int i = 0; i < 12; ++i) Frame();  // every slot frame is idle
    // The bag window holds the second coat (a bag item for a slot) and hands focus to the panel.
    Bag()->modeFlags = CActionItemWindow::kModeEquipPick;
    // The candidate is the ring from bag cell 5, set on both the bag window and the page. The
    // cursor is on empty slot 0, which counts as 0, so the difference is 3 - 0 = 3: the up arrow
    // and the digit 3.
    Bag()->held = ring;
    page->m_heldRecord = ring;
    Frame();
    CSEObj* panel = page->Layout()->GetObj(CPauseItem::kObjPanel);
    // A ring against the cursor slot 0 (value 0): +3 on the total and on slots 4 and 5.
    EXPECT_FALSE(Hidden(panel, Node(1, 46)));
    EXPECT_FLOAT_EQ(FixedFrame(panel, Node(1, 46)), 0.0f) << "up arrow";
    EXPECT_FLOAT_EQ(FixedFrame(panel, Node(1, 49)), 3.0f);
    EXPECT_FLOAT_EQ(FixedFrame(page->SlotFrame(4), Node(5, 11)), -1.0f) << "an empty slot shows no comparison";
    // Animation 3 dims a slot frame and 1 is its lit idle state. A dimmed frame that becomes
    // usable again plays 5, which is why the check after the mode is cleared looks for 5 and not
    // 1.
    EXPECT_EQ(page->SlotFrame(0)->m_animId, 3) << "a weapon slot cannot take a ring: it dims";
    EXPECT_EQ(page->SlotFrame(4)->m_animId, 1) << "an accessory slot stays lit";
    EXPECT_NE(panel->m_animId, 3) << "the panel dims only for something that cannot be worn at all";
    // Back to no mode: the dimmed slots come back.
    Bag()->modeFlags = 0;
    for (int i = 0; i < 12; ++i) Frame();
    Frame();
    EXPECT_EQ(page->SlotFrame(0)->m_animId, 5);
    EXPECT_TRUE(Hidden(panel, Node(1, 46)));
}

// The list base and the focus are set directly, in place of the button presses that bring the bag
// window to the valuables. The ring in slot 4 makes sure that a filled slot dims too and has an
// icon to draw.
TEST_F(ItemPageLayout, WhileTheBagShowsTheValuablesThePanelAndEverySlotDimAndNothingIsCompared) {
    Equip(4, 0, kRing);
    OpenPage();
    for (int i = 0; i < 12; ++i) Frame();
    Bag()->listBase = CActionItemWindow::kValuablesBase;
    Bag()->focus = 1;
    Frame();
    CSEObj* panel = page->Layout()->GetObj(CPauseItem::kObjPanel);
    EXPECT_EQ(panel->m_animId, 3);
    for (int32_t k = 0; k < CPauseItem::kSlots; ++k) EXPECT_EQ(page->SlotFrame(k)->m_animId, 3) << k;
    EXPECT_TRUE(Hidden(panel, Node(1, 46)));
    EXPECT_TRUE(Hidden(page->SlotFrame(4), Node(5, 11)));
    EXPECT_TRUE(page->Layout()->GetObj(CPauseItem::kObjCursor)->IsHidden()) << "the bag window has focus";
    page->Draw();
    // The top byte of the colour is its opacity: 0x80 is 128 of 255, about half, while the other
    // three bytes leave the picture's own colours unchanged.
    EXPECT_EQ(page->SlotIcon(4)->lastDraw.colour, 0x80FFFFFFu) << "icons are drawn half transparent";
}

TEST_F(ItemPageLayout, WhileTheStoryLocksTheEquipmentEveryFilledSlotShowsItsLockAndOnlyBackIsOffered) {
    Equip(0, 0, kClub);
    Equip(4, 1, kRing);
    // The flag is raised before the page opens, with only slots 0 and 4 filled, so exactly those
    // two are expected to show a lock.
    CScenarioState::SetNamedFlag(307, 1);
    OpenPage();
    Frame();
    for (int32_t k = 0; k < CPauseItem::kSlots; ++k)
        EXPECT_EQ(page->LockSign(k)->IsHidden(), k != 0 && k != 4) << k;
    int32_t words[4];
    page->GuideWords(words);
    EXPECT_EQ(words[0], 0);
    // Only the second of the four guide words is set: with no edit possible, the words for the
    // other buttons stay 0.
    EXPECT_EQ(words[1], 15);
    EXPECT_EQ(words[2], 0);
    EXPECT_EQ(words[3], 0);
    PauseInput remove;
    remove.pressed = CPauseItem::kFaceButton4;
    Frame(remove);
    EXPECT_EQ(CPauseItem::SlotRecord(0)->item, kClub) << "no edit while locked";
    // SetUp clears only flag 5, so the test has to lower 307 itself; left up, it would lock the
    // equipment in the tests that follow.
    CScenarioState::SetNamedFlag(307, 0);
}

TEST_F(ItemPageLayout, AnExchangeTheBagWindowReportsGivesTheCursorSlotTheIconOfTheItemUnderTheBagCursor) {
    InventoryEntry* club = Equip(0, 0, kClub);
    OpenPage();
    // The bag window swapped the club for the knife in cell 6 and carries the icons between slot 0 and the bag.
    InventoryEntry* knife = GetInventorySlot(kInventoryBag, 6, 4);
    *knife = InventoryEntry{kKnife, 0xFFFF, 0xFFFE, 1};
    g_pSaveData->SetEquipSlot(0, knife, 4);
    CActionItemWindow* bag = Bag();
    bag->focus = 1;
    // The bag has five cells to a row, so column 1 of row 1 is cell 1 * 5 + 1 = 6, the cell that
    // holds the knife.
    bag->column = 1;
    bag->row = 1;
    bag->held = club;
    bag->modeFlags = CActionItemWindow::kModeItemCell;
    bag->exchangeDone = 1;
    // A number from 0 up names an equipment slot and -1 stands for the bag, so this pair describes
    // an icon travelling from slot 0 into the bag.
    bag->iconMoveFrom = 0;
    bag->iconMoveTo = -1;
    Frame();
    EXPECT_STREQ(page->m_slotIconPath[0], paths[kKnife].c_str());
    EXPECT_EQ(page->m_moveSlotA, 0) << "the bag window's icon pair";
    // The page has to take the report once: the mode and exchangeDone are both cleared, so the
    // next step does not handle the same exchange again.
    EXPECT_EQ(bag->modeFlags & CActionItemWindow::kModeMask, 0u);
    EXPECT_EQ(bag->exchangeDone, 0);
    Frame();
    // The test sets the icon pair but creates no move action. The next step finds none running and
    // lets go of the pair; otherwise slot 0 would stay without its icon.
    EXPECT_EQ(page->m_moveSlotA, -1) << "no move action runs: the icons are drawn again";
    ASSERT_NE(page->SlotIcon(0), nullptr);
    EXPECT_TRUE(page->SlotIcon(0)->IsPath(paths[kKnife].c_str())) << "the cache follows";
}

TEST_F(ItemPageLayout, CancelLeavesThroughTheRootsPageStepsTheBagWindowGoesAndTheIconsAreGivenAway) {
    Equip(0, 0, kClub);
    OpenPage();
    // The icon manager must exist before the page closes, since it receives the loaders the page
    // still holds. The club's icon ensures that there is at least one.
    auto* icons = dynamic_cast<CActionIconManager*>(CreateAction(kIconManagerActionId, nullptr));
    ASSERT_NE(icons, nullptr);
    PauseInput cancel;
    cancel.cancel = true;
    page->HandlePanelInput(cancel);
    EXPECT_EQ(page->Layout()->GetObj(CPauseItem::kObjPanel)->m_animId, 2) << "the idle panel leaves";
    EXPECT_EQ(page->SlotFrame(0)->m_animId, 2);
    EXPECT_TRUE(page->DurabilityDigits(0)->IsHidden());
    EXPECT_EQ(DrivePausePage(page.get(), false, true), PausePageStep::kRootCloses) << "the page ends the pause menu";
    PausePageStep step = PausePageStep::kRuns;
    // Works like Frame, but the page is driven by DrivePausePage, whose result tells when the
    // leave animation is over. The limit of 30 turns a page that never closes into a failed check.
    for (int i = 0; i < 30 && step != PausePageStep::kPageClosed; ++i) {
        zelk_test::CseProjects::Pump();
        step = DrivePausePage(page.get(), true, true);
        zelk_test::CseProjects::Frames(1);
    }
    EXPECT_EQ(step, PausePageStep::kPageClosed) << "closed once the leave animation ended";
    EXPECT_EQ(page->m_opened, 0);
    EXPECT_EQ(Bag(), nullptr) << "the bag window is destroyed at once";
    EXPECT_EQ(page->Layout(), nullptr);
    EXPECT_GE(icons->PendingCount(), 1u) << "the cached loaders went to the icon manager";
}

// The page is built by hand instead of through OpenPage, because the cache has to be full before
// the first step assigns entries. With every entry taken, each slot's icon must replace an old one
// without pushing out an icon just given to another slot.
TEST_F(ItemPageLayout, TheIconCacheGivesEachNewSlotIconItsOwnEntryEvenWhenTheCacheIsFull) {
    for (int32_t k = 0; k < CPauseItem::kSlots; ++k) Equip(k, k, uint16_t(kClub + k));
    page = std::make_unique<CPauseItem>();
    page->Open();
    for (int32_t k = 0; k < CPauseItem::kSlots; ++k) EXPECT_EQ(page->m_slotIconLoader[k], -1) << "no entry before the refresh";
    // Every entry is taken by icons no slot shows.
    for (int32_t i = 0; i < CPauseItem::kIconCacheSize; ++i) {
        char other[CPauseItem::kIconPathBytes];
        std::snprintf(other, sizeof other, "data/pause/item/o%d.dds", i);
        // The loaders are handed over to the page: it replaces some of them in the next frame and
        // gives the rest away in Close, so the test deletes none.
        page->m_iconLoaders[i] = new CFilePauseItem(other, 7, 0);
    }
    Frame();
    for (int32_t k = 0; k < CPauseItem::kSlots; ++k) {
        const int32_t e = page->m_slotIconLoader[k];
        ASSERT_GE(e, 0) << k;
        EXPECT_TRUE(page->m_iconLoaders[e]->IsPath(page->m_slotIconPath[k])) << "slot " << k << " kept its own icon";
        // Two slots may share an entry only if their paths are the same. The items kClub + k
        // differ from slot to slot, so here every pair is expected to have separate entries.
        for (int32_t j = 0; j < k; ++j)
            if (std::strcmp(page->m_slotIconPath[j], page->m_slotIconPath[k]) != 0) {
                EXPECT_NE(page->m_slotIconLoader[j], e);
            }
    }
    page->Close();
    for (CFilePauseItem* loader : page->m_iconLoaders) EXPECT_EQ(loader, nullptr) << "Close gives every loader away";
}

TEST_F(ItemPageLayout, SlotIconsAreDrawnAtTheAnchorsAndAnIconMoveThatVanishedGivesThemBack) {
    Equip(0, 0, kClub);
    Equip(2, 1, kKnife);
    OpenPage();
    CFilePauseItem* club = page->SlotIcon(0);
    CFilePauseItem* knife = page->SlotIcon(2);
    ASSERT_NE(club, nullptr);
    ASSERT_NE(knife, nullptr);
    page->Draw();
    EXPECT_EQ(club->draws, 1);
    EXPECT_FLOAT_EQ(club->lastDraw.x, AnchorX(0));
    EXPECT_FLOAT_EQ(club->lastDraw.y, AnchorY(0));
    EXPECT_FLOAT_EQ(club->lastDraw.side, 16.0f) << "the size of the frame's node 1";
    EXPECT_EQ(club->lastDraw.colour, 0xFFFFFFFFu);
    // An icon move whose action is gone no longer keeps the slot's icon off the screen.
    page->m_moveSlotA = 2;
    Frame();
    EXPECT_EQ(page->m_moveSlotA, -1);
    EXPECT_EQ(page->m_moveSlotB, -1);
    page->Draw();
    // The draw before the move counted 1 and this one makes 2. The count would stay at 1 if the
    // vanished move still held back the icon of slot 2.
    EXPECT_EQ(knife->draws, 2);
}

TEST_F(ItemPageLayout, RemovingFliesTheIconIntoItsBagCellAndThePageWaitsForTheMove) {
    Equip(1, 7, kKnife);
    OpenPage();
    PauseInput remove;
    remove.pressed = CPauseItem::kFaceButton4;
    PauseInput right;
    right.pressed = kPadMenuRight;
    // The item sits in slot 1 but bag cell 7, so a mix-up of slot and cell numbers would show in
    // the target position checked below.
    Frame(right);
    ASSERT_EQ(page->CursorSlot(), 1);
    Frame(remove);
    EXPECT_EQ(CPauseItem::SlotRecord(1)->item, 0) << "the slot was emptied";
    auto* move = dynamic_cast<CActionItemIconMove*>(GetActionById(kItemIconMoveActionId));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->m_kind, CActionItemIconMove::kIntoBag);
    EXPECT_EQ(move->m_priority, CPauseItem::kIconMovePriority);
    // From the slot anchor minus half the icon, to bag cell 7's anchor minus a cell width and half its height.
    EXPECT_FLOAT_EQ(move->m_from.x, AnchorX(1) - 8.0f);
    // Bag cell n is anchored at node 14 + n, here node 21. The icon is 16 wide and high, so 16 is
    // the full cell width taken off x and 8 the half height taken off y.
    EXPECT_FLOAT_EQ(move->m_to.x, zelk_test::PausePageNodeX(14 + 7) - 16.0f);
    EXPECT_FLOAT_EQ(move->m_to.y, zelk_test::PausePageNodeY(14 + 7) - 8.0f);
    EXPECT_EQ(page->m_moveSlotA, 1);
    const int32_t column = page->m_column;
    // This press would move the cursor to column 2 if the page read it, so an unchanged column
    // shows that the input was held back.
    Frame(right);
    EXPECT_EQ(page->m_column, column) << "no input while the icon moves";
    // The test advances the move itself for its full length; the page step after it then finds the
    // move finished, destroys it and frees the slot's icon.
    for (int i = 0; i < CActionItemIconMove::kMoveFrames; ++i) move->Update();
    Frame();
    EXPECT_EQ(page->m_moveSlotA, -1);
    EXPECT_EQ(GetActionById(kItemIconMoveActionId), nullptr) << "the finished move is destroyed at once";
}

TEST_F(ItemPageLayout, RearrangingTwoWeaponSlotsSwapsThemAndCrossesTheirIcons) {
    InventoryEntry* club = Equip(0, 0, kClub);
    InventoryEntry* knife = Equip(2, 1, kKnife);
    OpenPage();
    const std::string clubPath = page->m_slotIconPath[0], knifePath = page->m_slotIconPath[2];
    PauseInput pick;
    pick.pressed = CPauseItem::kFaceButton3;
    Frame(pick);
    ASSERT_EQ(Bag()->modeFlags & CPauseItem::kModeRearrangeSlot, CPauseItem::kModeRearrangeSlot);
    PauseInput left;
    left.pressed = kPadMenuLeft;
    // While a slot is being rearranged, the cursor stays in the panel and wraps around. Without
    // that mode, the same press from column 0 goes over to the bag window.
    Frame(left);  // wraps from column 0 to column 2
    ASSERT_EQ(page->CursorSlot(), 2);
    Frame(pick);
    // The slots exchange the bag cells they point at, while the items stay in cells 0 and 1.
    // Comparing pointers therefore checks the swap itself and not just the item ids.
    EXPECT_EQ(CPauseItem::SlotRecord(2), club);
    EXPECT_EQ(CPauseItem::SlotRecord(0), knife);
    EXPECT_EQ(page->m_slotIconPath[2], clubPath);
    EXPECT_EQ(page->m_slotIconPath[0], knifePath);
    auto* move = dynamic_cast<CActionItemIconMove*>(GetActionById(kItemIconMoveActionId));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->m_kind, CActionItemIconMove::kCross);
    EXPECT_FLOAT_EQ(move->m_from.x, AnchorX(0) - 8.0f);
    EXPECT_FLOAT_EQ(move->m_to.x, AnchorX(2) - 8.0f);
    // Both slots are marked as moving, so neither draws an icon at its own anchor until the move
    // is over.
    EXPECT_EQ(page->m_moveSlotA, 2);
    EXPECT_EQ(page->m_moveSlotB, 0);
    EXPECT_EQ(Bag()->modeFlags & CActionItemWindow::kModeMask, 0u);
    // While the icons cross neither slot draws its own: the two icons are drawn where the move has them.
    Frame();  // the cache follows the swapped paths
    for (int i = 0; i < 5; ++i) move->Update();
    page->Draw();
    CFilePauseItem* clubIcon = page->SlotIcon(2);
    CFilePauseItem* knifeIcon = page->SlotIcon(0);
    ASSERT_NE(clubIcon, nullptr);
    ASSERT_NE(knifeIcon, nullptr);
    EXPECT_EQ(clubIcon->draws, 1);
    EXPECT_EQ(knifeIcon->draws, 1);
    EXPECT_EQ(clubIcon->lastDraw.order, CPauseItem::kIconMovePriority);
    // The move gives the icon's corner and the draw uses its centre, so half of the 16-wide icon
    // is added. The two centres always add up to AnchorX(0) + AnchorX(2), which puts both icons at
    // the midpoint halfway through.
    const float x = move->Position().x + 8.0f;
    EXPECT_FLOAT_EQ(clubIcon->lastDraw.x, x);
    EXPECT_FLOAT_EQ(knifeIcon->lastDraw.x, AnchorX(0) + AnchorX(2) - x) << "the other icon at the mirrored point";
}

TEST_F(ItemPageLayout, PanelInputWaitsForTheHudGaugesWhileTheirManagerLoads) {
    OpenPage();
    auto* gauges = dynamic_cast<CActionGaugeManager*>(CreateAction(kGaugeManagerActionId, nullptr));
    ASSERT_NE(gauges, nullptr);
    PauseInput right;
    right.pressed = kPadMenuRight;
    ASSERT_FALSE(gauges->AreGaugesReady());
    // Step is called directly because Frame would also pump pending loads, which could make the
    // gauges ready before the check. Once the manager is destroyed, nothing holds the input back
    // and the same press moves the cursor.
    page->Step(right);
    EXPECT_EQ(page->m_column, 0) << "gauges still loading: no panel input";
    gauges->DestroyNow();
    page->Step(right);
    EXPECT_EQ(page->m_column, 1);
}

TEST_F(ItemPageLayout, TheMouseOverABagCellHandsFocusToTheBagWindowAndOverASlotMovesTheCursor) {
    OpenPage();
    PauseInput over;
    over.mouse = true;
    // Panel cells are 115 apart, starting at (218, 210). The point (343, 335) lies 125 beyond the
    // start both ways, which gives column 1 and row 1, so slot 1 * 3 + 1 = 4.
    over.cursorX = 218 + 115 + 10;  // panel cell (1, 1)
    over.cursorY = 210 + 115 + 10;
    Frame(over);
    EXPECT_EQ(page->CursorSlot(), 4);
    EXPECT_EQ(GetPauseCueLog().Last(), kPauseCueCursor);
    // Bag cells are 94 apart, starting at (594, 109). The point (787, 208) lies 193 and 99 beyond
    // it, which gives column 2 and row 1.
    over.cursorX = 594 + 2 * 94 + 5;  // bag cell (2, 1)
    over.cursorY = 109 + 94 + 5;
    Frame(over);
    ASSERT_EQ(Bag()->focus, 1);
    EXPECT_EQ(Bag()->column, 2);
    EXPECT_EQ(Bag()->row, 1);
}

TEST_F(ItemPageLayout, TheCursorSlotsItemIsDescribedOnThePauseRootsLayout) {
    items->Set(kCoat, 10, "丈夫なコート");
    Equip(3, 0, kCoat);
    OpenPage();
    PauseInput down;
    down.pressed = kPadMenuDown;
    // Down goes one row further in a panel three slots wide, from slot 0 to slot 3, where the coat
    // is worn.
    Frame(down);
    ASSERT_EQ(page->CursorSlot(), 3);
    const int32_t before = font.m_prints;
    page->Draw();
    EXPECT_GE(font.m_prints - before, 3) << "name, description, stat line";
    bool name = false, description = false;
    // The records are searched without regard to their order; only the button prompt has a fixed
    // place, as the last text printed. The description is matched by its beginning, so whatever
    // follows it does not matter.
    for (const CFont::PrintRecord& r : font.m_recent) {
        if (std::strcmp(r.text, "コート") == 0) {
            name = true;
            EXPECT_EQ(r.x, int32_t(zelk_test::PausePageNodeX(7)));
        }
        if (std::strncmp(r.text, "丈夫な", std::strlen("丈夫な")) == 0) description = true;
    }
    EXPECT_TRUE(name);
    EXPECT_TRUE(description);
    EXPECT_STREQ(font.m_lastText, "<Action:Button_DPad_All>") << "the d-pad prompt comes last";
    EXPECT_EQ(font.m_size, 24);
}


// The item page with the bag window reading a pad, and the player fighter that wears what is equipped.
class ItemPageWithBag : public ItemPageLayout {
protected:
    void SetUp() override {
        ItemPageLayout::SetUp();
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        // The new manager is reached through g_pInputDeviceManager, which TearDown deletes. The
        // pads are put into the library context first, so they are in place when it is made.
        new CActInputDeviceManager();
        fighterSlots.SetPlayer(&fighter);
        ClearCarried();
    }
    // The base class takes down the page and the actions while the input manager, the pads and the
    // player's fighter are still in place; those go only afterwards.
    void TearDown() override {
        ClearCarried();
        CScenarioState::SetNamedFlag(5, 0);
        ItemPageLayout::TearDown();
        fighterSlots.Reset();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
    }
    // The save data is the process's: every carried cell, slot and valuable a test uses starts empty.
    static void ClearCarried() {
        // Slots are emptied before the cells they point at, so no slot is left pointing at a blank
        // entry in between. The valuables lookup can return null, hence the check before writing.
        for (int32_t s = 0; s < CPauseItem::kSlots; ++s) g_pSaveData->ClearEquipSlot(s, 4);
        for (int32_t c = 0; c < CActionItemWindow::kCells; ++c) *GetInventorySlot(kInventoryBag, c, 4) = InventoryEntry{};
        for (int32_t v = 0; v < 40; ++v)
            if (InventoryEntry* e = GetInventorySlot(kInventoryKindList, v, 4)) *e = InventoryEntry{};
    }
    // Puts an item into the bag with no equipment slot pointing at it, unlike Equip.
    static InventoryEntry* Carry(int32_t cell, uint16_t item) {
        InventoryEntry* e = GetInventorySlot(kInventoryBag, cell, 4);
        *e = InventoryEntry{item, 0xFFFF, 0xFFFE, 1};
        return e;
    }
    // One frame of the bag window with these buttons pressed on the pad, then one of the page.
    void BagFrame(uint32_t pressed) {
        // The press exists only between PreUpdate and PostUpdate, where the bag window reads it.
        // The page then runs with an empty PauseInput, so whatever it does in this frame comes
        // from what the bag window reported.
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        if (CActionItemWindow* bag = Bag()) bag->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        Frame();
    }
    static uint32_t ConfirmPress() { return 1u << ConfirmButtonIndex; }

    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    zelk_test::TestFighterSlots fighterSlots;
    Fighter fighter;
};

// Confirm on slot 4 makes the page hand focus to the bag window; a second confirm there takes the
// ring under the bag cursor. The page then has to point the slot at the ring, replace the icon and
// put the accessory on the fighter.
TEST_F(ItemPageWithBag, AnItemChosenInTheBagForAPickedSlotIsWornThereUnlessTheStoryBarsIt) {
    struct Case {
        const char* what;
        bool slotFilled;  // slot 4 holds a bracelet: confirm on it asks the bag for an exchange
        bool barAfterPick;
        bool worn;
    };
    const Case cases[] = {
        {"an empty slot", false, false, true},
        {"a filled slot", true, false, true},
        {"the bar raised once the bag has focus", false, true, false},
    };
    for (const Case& c : cases) {
        ClearCarried();
        fighter.m_lastAttachItem = 0;
        InventoryEntry* ring = Carry(0, kRing);
        InventoryEntry* bracelet = c.slotFilled ? Equip(4, 5, kBracelet) : nullptr;
        OpenPage();
        page->m_column = 1;
        page->m_row = 1;  // slot 4
        PauseInput confirm;
        confirm.confirm = true;
        Frame(confirm);
        ASSERT_EQ(Bag()->focus, 1) << c.what;
        // The flag goes up after the page has already passed focus on, so the refusal must come
        // when the item is chosen, not when the slot is picked.
        if (c.barAfterPick) CScenarioState::SetNamedFlag(5, 1);
        BagFrame(ConfirmPress());
        EXPECT_EQ(CPauseItem::SlotRecord(4) == ring, c.worn) << c.what;
        EXPECT_EQ(fighter.m_lastAttachItem, c.worn ? kRing : 0) << c.what << ": the worn accessory is on the model";
        if (c.worn) { EXPECT_STREQ(page->m_slotIconPath[4], paths[kRing].c_str()) << c.what; }
        // The bracelet never left its bag cell; being taken off only means that no slot points at
        // that cell any more.
        if (bracelet != nullptr) { EXPECT_EQ(FindEquipSlotOfEntry(bracelet), kEquipSlotNone) << "the bracelet went back"; }
        CScenarioState::SetNamedFlag(5, 0);
        // The next case opens a new page, so this one and its actions, the bag window among them,
        // are destroyed first.
        page.reset();
        manager.DestroyAll();
    }
}

// The battle style names the slot whose weapon is wielded. When the weapon in that slot is
// replaced or moved elsewhere, the style must fall back to 0x2000; a change in another slot leaves
// it alone.
TEST_F(ItemPageWithBag, AWeaponTheBagPutsIntoASlotKeepsTheBattleStyleToAWieldedWeapon) {
    struct Case {
        const char* what;
        uint32_t style;
        int32_t wornSlot;   // where the club is worn before (the style's slot)
        int32_t pickedSlot;  // the slot the page picks
        uint16_t chosen;     // what confirm in the bag takes: the knife from the bag or the club itself
        uint32_t want;
    };
    const Case cases[] = {
        {"a bag weapon into the wielded slot", kStyleSlot0, 0, 0, kKnife, 0x2000},
        {"the wielded weapon into an empty slot", kStyleSlot1, 1, 2, kClub, 0x2000},
        {"a bag weapon into another slot", kStyleSlot0, 0, 1, kKnife, kStyleSlot0},
    };
    for (const Case& c : cases) {
        ClearCarried();
        Equip(c.wornSlot, 0, kClub);
        Carry(1, kKnife);
        SetPlayerBattleStyle(c.style);
        OpenPage();
        // Turns a slot number into the cursor position of a panel three slots wide: slot 2 becomes
        // column 2, row 0.
        page->m_column = c.pickedSlot % 3;
        page->m_row = c.pickedSlot / 3;
        PauseInput confirm;
        confirm.confirm = true;
        Frame(confirm);
        ASSERT_EQ(Bag()->focus, 1) << c.what;
        // The club lies in bag cell 0 and the knife in cell 1, so in the first row the column
        // alone decides which one is taken.
        Bag()->column = c.chosen == kClub ? 0 : 1;
        BagFrame(ConfirmPress());
        ASSERT_EQ(CPauseItem::SlotRecord(c.pickedSlot)->item, c.chosen) << c.what;
        EXPECT_EQ(GetPlayerBattleStyle(), c.want) << c.what;
        page.reset();
        manager.DestroyAll();
    }
    // The fixture does not restore the battle style, so it is set back here for the tests that
    // follow.
    SetPlayerBattleStyle(0x2000);
}

// The press reaches only the bag window, which raises closeRequest even without focus. The page
// picks that up in the same BagFrame and reports result 1.
TEST_F(ItemPageWithBag, ThePauseButtonLeavesThePageWhicheverSideHasFocus) {
    for (const int32_t bagFocus : {0, 1}) {
        OpenPage();
        Bag()->focus = bagFocus;
        ASSERT_EQ(page->GetResult(), 0);
        BagFrame(kPadStartButton);
        EXPECT_EQ(Bag()->closeRequest, 1) << bagFocus;
        EXPECT_EQ(page->GetResult(), 1) << "the page leaves and the root closes after it; bag focus " << bagFocus;
        page.reset();
        manager.DestroyAll();
    }
}

TEST_F(ItemPageWithBag, TheShoulderButtonsTurnTheBagToTheValuablesPagesAndTheDimmedPanel) {
    Carry(0, kClub);
    GetInventorySlot(kInventoryKindList, 0, 4)->item = kCoat;
    GetInventorySlot(kInventoryKindList, 20, 4)->item = kKnife;
    OpenPage();
    for (int i = 0; i < 12; ++i) Frame();
    PauseInput left;
    left.pressed = kPadMenuLeft;
    // With no slot being rearranged, left from column 0 does not wrap inside the panel but passes
    // focus to the bag window.
    Frame(left);  // from column 0 into the bag's last column
    ASSERT_EQ(Bag()->focus, 1);
    Bag()->column = 0;
    constexpr uint32_t kBack = CActionItemWindow::kBagPreviousListButton, kOn = CActionItemWindow::kBagNextListButton;
    struct Step {
        uint32_t press;
        int32_t base;
        uint16_t firstItem;
    };
    // Valuable n is listed at 80 + n with 20 to a page, so base 100 starts with valuable 20, the
    // knife. Going back from 80 returns to the bag at 0, and one more press back stays there.
    const Step steps[] = {{kOn, 80, kCoat}, {kOn, 100, kKnife}, {kBack, 80, kCoat}, {kBack, 0, kClub}, {kBack, 0, kClub}};
    for (const Step& st : steps) {
        BagFrame(st.press);
        EXPECT_EQ(Bag()->listBase, st.base) << st.press;
        const InventoryEntry* first = Bag()->CellRecord(0);
        EXPECT_EQ(first != nullptr ? first->item : 0, st.firstItem) << st.base;
        if (st.base == 80 && st.press == kOn) { EXPECT_EQ(page->Layout()->GetObj(CPauseItem::kObjPanel)->m_animId, 3); }
    }
    // From 0 the first press leads to 80 and each further one adds 20, so 320 is reached at the
    // 13th press; the remaining seven must not go past it.
    for (int i = 0; i < 20; ++i) BagFrame(kOn);
    EXPECT_EQ(Bag()->listBase, 80 + 240) << "the last page holds valuables 240-249";
}

TEST_F(ItemPageWithBag, ACarriedItemPickedUpInTheBagMovesToAnotherCellAndItsSlotFollowsIt) {
    Equip(0, 2, kClub);
    Carry(3, kCoat);
    OpenPage();
    Bag()->FocusCell(2, 0, nullptr);
    BagFrame(CActionItemWindow::kBagRearrangeButton);
    const uint32_t moving = CActionItemWindow::kModeRearrange | CActionItemWindow::kModeRearrangeHeld;
    ASSERT_EQ(Bag()->modeFlags & CActionItemWindow::kModeMask, moving);
    EXPECT_EQ(Bag()->held->item, kClub);
    EXPECT_TRUE(page->HeldIndicator()->IsHidden()) << "no slot is held while a bag item moves";
    // Starting at column 2, two presses reach column 0 and the third has nowhere to go. Without a
    // held item it would pass focus to the panel, so it shows that the move keeps the cursor in
    // the bag.
    for (int i = 0; i < 3; ++i) BagFrame(kPadMenuLeft);
    EXPECT_EQ(Bag()->column, 0);
    EXPECT_EQ(Bag()->focus, 1) << "an item being moved does not leave the bag";
    EXPECT_EQ(Bag()->exitFlags, 0u);
    for (int i = 0; i < 3; ++i) BagFrame(kPadMenuRight);
    // Three presses to the right led to cell 3, so this one exchanges cells 2 and 3. Slot 0
    // pointed at cell 2 and has to be turned to cell 3, or it would now wear the coat.
    BagFrame(CActionItemWindow::kBagRearrangeButton);
    EXPECT_EQ(GetInventorySlot(kInventoryBag, 3, 4)->item, kClub);
    EXPECT_EQ(GetInventorySlot(kInventoryBag, 2, 4)->item, kCoat);
    EXPECT_EQ(CPauseItem::SlotRecord(0), GetInventorySlot(kInventoryBag, 3, 4)) << "slot 0 still wears the club";
    EXPECT_EQ(Bag()->modeFlags & CActionItemWindow::kModeMask, 0u);
    EXPECT_EQ(Bag()->iconsChanged, 0) << "the page took the changed icons";
}

}  // namespace item_page_test
}  // namespace

namespace {
// A path is copied only if it is present, not empty, free of parent steps and backslashes, and
// short enough for the buffer with its terminator. In the other cases the function returns false
// and leaves an empty string.
TEST(ItemIconPath, PathsAreCopiedWhenTheyFitAndStayInTheirFolder) {
    struct Case {
        const char* path;
        bool kept;
    };
    const Case cases[] = {
        {"data/pause/item/a.dds", true},
        {"data/pause/item/../../save/system.sys", false},
        {"data/pause/item\\a.dds", false},
        {"", false},
        {nullptr, false},
        {"data/pause/item/012345678901234567890123456789.dds", false},  // 50 characters do not fit
        {"data/pause/item/01234567890123456789012345678.dds", true},    // 49 characters and the terminator do
    };
    for (const Case& c : cases) {
        char out[CPauseItem::kIconPathBytes];
        // The buffer is filled with a visible character first, so an empty result proves that the
        // function wrote the terminator itself.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(CopyItemIconPath(out, c.path), c.kept) << (c.path != nullptr ? c.path : "null");
        if (!c.kept) {
            EXPECT_STREQ(out, "");
        }
        else EXPECT_STREQ(out, c.path);
    }
}
}  // namespace
