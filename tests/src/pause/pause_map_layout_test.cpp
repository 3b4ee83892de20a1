// The map page over a small "pjs_pause_map" and the pause root's "pjs_pause": its layout set-up, the map
// cursor it hands the map screen each frame, the scroll arrows, the stick scrolling, the help line it prints
// and its closing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/input_device_manager.h"
#include "src/map/action_map.h"
#include "src/map/action_map_manager.h"
#include "src/mission/mission_flags.h"
#include "src/pause/pause_map.h"
#include "src/pause/pause_pages.h"
#include "src/sixaxis_slot.h"
#include "tests/support/cse_projects.h"
#include "tests/support/pause_layouts.h"

namespace {
namespace map_layout_test {

uint32_t Node(int32_t object, uint32_t n) { return uint32_t(object) << 16 | n; }

bool NodeHidden(CSEObj* o, uint32_t node) {
    const CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
    return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
}

class MapLayout : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
        savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
        map = dynamic_cast<CActionMap*>(CreateAction(kActionMapId, nullptr));
        maps = dynamic_cast<CActionMapManager*>(CreateAction(kActionMapManagerId, nullptr));
        ASSERT_NE(map, nullptr);
        ASSERT_NE(maps, nullptr);
        PauseLayoutCreate();
        ASSERT_TRUE(zelk_test::CseProjects::Build(*GetPauseRootLayout()));
        page = std::make_unique<CPauseMap>();
        page->Open();
        for (int i = 0; i < 20 && (page->m_flags & CPauseMap::kLayoutReady) == 0; ++i) Frame();
        ASSERT_NE(page->m_flags & CPauseMap::kLayoutReady, 0u);
    }
    void TearDown() override {
        page.reset();
        manager.DestroyAll();
        PauseLayoutRelease();
        MissionAttributeStandIn = savedAttributes;
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    void Frame() {
        zelk_test::CseProjects::Pump();
        page->Update();
        zelk_test::CseProjects::Frames(1);
    }
    CSEObj* Obj(int32_t n) { return page->Layout()->GetObj(n); }
    static CSEObj* Root(int32_t n) { return GetPauseRootLayout()->GetObj(n); }

    CActionManager manager;
    zelk_test::CseProjects projects{zelk_test::PausePageProjects()};
    CFont font;
    uint32_t savedAttributes = 0;
    CActionMap* map = nullptr;
    CActionMapManager* maps = nullptr;
    std::unique_ptr<CPauseMap> page;
};

TEST_F(MapLayout, TheSetUpOrdersTheObjectsHidesTheShopPartsAndBringsInTheRootsFrame) {
    EXPECT_EQ(Obj(1)->m_priority, 0xB000);
    EXPECT_EQ(Obj(3)->m_priority, 0xA000);
    EXPECT_EQ(Obj(10)->m_priority, 0x9000);
    EXPECT_TRUE(Obj(10)->IsHidden());
    EXPECT_TRUE(Obj(11)->IsHidden());
    EXPECT_FALSE(Obj(2)->IsHidden());
    EXPECT_EQ(Obj(1)->m_animId, 8);
    EXPECT_FALSE(Root(2)->IsHidden());
    EXPECT_EQ(Root(2)->m_animId, 0);
}

TEST_F(MapLayout, EachFrameTheMapCursorFollowsNodeOneOfTheFrameAndTheMarkerGoesThere) {
    Obj(1)->SetPosition(100.0f, 40.0f);
    Frame();
    EXPECT_FLOAT_EQ(map->cursorX, 100.0f + zelk_test::PausePageNodeX(1));
    EXPECT_FLOAT_EQ(map->cursorY, 40.0f + zelk_test::PausePageNodeY(1));
    EXPECT_FLOAT_EQ(map->zoomFraction, 1.0f) << "no zoom animation running";
    EXPECT_FLOAT_EQ(Obj(4)->m_x, map->cursorX);
    EXPECT_EQ(Obj(4)->m_animId, 10) << "the overview marker";
}

TEST_F(MapLayout, TheZoomedViewScrollsWithTheStickAndHidesTheArrowsOfEdgesItCannotPass) {
    PauseInput zoom;
    zoom.confirm = true;
    page->HandleInput(zoom);
    ASSERT_EQ(page->m_view, CPauseMap::kZoomed);
    map->scrollLimits[1] = 1;  // the second edge is reached
    page->HandleInput(PauseInput{}, 0.5f, -0.2f);
    EXPECT_FLOAT_EQ(map->scrollX, 0.75f);
    EXPECT_FLOAT_EQ(map->scrollZ, 0.3f) << "up on the stick scrolls the map forward";
    EXPECT_FALSE(NodeHidden(Obj(5), Node(5, 4)));
    EXPECT_TRUE(NodeHidden(Obj(5), Node(5, 3)));
    PauseInput held;
    held.held = 0x4000;  // left on the directional buttons
    page->HandleInput(held, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(map->scrollX, -0.25f);
    // On a stage whose map view is turned a quarter round, right on the stick scrolls along z.
    map->EnterStage(4);
    maps->SetViewRotation(4, 1.5707964f);
    page->HandleInput(PauseInput{}, 0.8f, 0.0f);
    EXPECT_NEAR(map->scrollX, -0.25f, 1e-5f);
    EXPECT_NEAR(map->scrollZ, 1.3f, 1e-5f);
}

TEST_F(MapLayout, TheHelpLineNamesThePlaceUnderTheCursorOnTheRootsPromptAndHighlightsItsKind) {
    ASSERT_NE(CreateAction(kPauseRootId, nullptr), nullptr);
    PauseInput zoom;
    zoom.confirm = true;
    page->HandleInput(zoom);
    maps->m_places[0] = CActionMapManager::Place{13, "shop street"};
    page->Draw();
    EXPECT_STREQ(font.m_lastText, "shop street");
    EXPECT_EQ(font.m_lastX, int32_t(zelk_test::PausePageNodeX(4)));
    EXPECT_EQ(map->highlightKind, 13);
}

TEST_F(MapLayout, CancelPlaysTheClosingAnimationsAndTheLayoutGoesWhenTheRootAsks) {
    PauseInput cancel;
    cancel.cancel = true;
    page->HandleInput(cancel);
    EXPECT_EQ(page->m_closing, 1);
    EXPECT_EQ(Obj(1)->m_animId, 10);
    EXPECT_EQ(Root(0)->m_animId, 2);
    EXPECT_EQ(Root(2)->m_animId, 2);
    EXPECT_EQ(page->GetState(), 1);
    EXPECT_EQ(page->Layout(), nullptr) << "released before the root closes the page";
}

// Driven by the pause root, cancel on the map leaves only the page: the root menu comes back and stays up,
// while the root's close request (the pause button) ends the whole menu.
TEST_F(MapLayout, ThePauseRootGoesBackToItsMenuWhenTheMapIsCancelled) {
    auto* root = dynamic_cast<CActionPauseRoot*>(CreateAction(kPauseRootId, nullptr));
    ASSERT_NE(root, nullptr);
    auto* own = dynamic_cast<CPauseMap*>(root->Page(kPausePageMap));
    ASSERT_NE(own, nullptr);
    struct Case {
        bool cancel;  // else the root is asked to close
        bool stillOpen;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        root->Open();
        root->Update();
        ASSERT_TRUE(root->OpenPage(kPausePageMap));
        for (int i = 0; i < 20 && (own->m_flags & CPauseMap::kLayoutReady) == 0; ++i) {
            zelk_test::CseProjects::Pump();
            root->Update();
            zelk_test::CseProjects::Frames(1);
        }
        ASSERT_NE(own->m_flags & CPauseMap::kLayoutReady, 0u);
        root->Update();
        EXPECT_EQ(root->OpenPageNumber(), kPausePageMap) << "the map runs";
        PauseInput cancel;
        cancel.cancel = true;
        if (c.cancel) own->HandleInput(cancel);
        else root->RequestClose();
        for (int i = 0; i < 3 && root->OpenPageNumber() != 0; ++i) root->Update();
        EXPECT_EQ(root->OpenPageNumber(), 0) << c.cancel;
        root->Update();
        EXPECT_EQ(root->IsOpen(), c.stillOpen) << c.cancel;
        if (c.stillOpen) {
            EXPECT_EQ(root->GetRootState(), CActionPauseRoot::kStateMenu);
        }
        if (root->IsOpen()) {
            root->RequestClose();
            for (int i = 0; i < 3 && root->IsOpen(); ++i) root->Update();
        }
        ASSERT_FALSE(root->IsOpen());
    }
}

// The shop list and the map-selection cursor draw into the page's layout: the page lends it to them once it
// is set up and takes it back before it lets the layout go, whichever way the page ends.
TEST_F(MapLayout, TheShopListAndTheCursorDrawIntoThePagesLayoutAndGiveItBackBeforeItGoes) {
    ASSERT_NE(CreateAction(kPauseRootId, nullptr), nullptr);
    CCSEObjAll* layout = page->Layout();
    EXPECT_EQ(page->m_shops.layout, layout);
    EXPECT_EQ(maps->m_cursorLayout, layout);
    page->m_shops.entries = 9;
    page->m_shops.top = 1;
    page->Draw();
    EXPECT_EQ(page->m_shops.draws, 1) << "the visible list is drawn";
    EXPECT_EQ(page->m_shops.drawnTop, 1);
    EXPECT_EQ(page->m_shops.drawnRows, 7) << "seven rows at most";
    EXPECT_EQ(maps->m_cursorDraws, 0) << "the cursor only in the map choice";
    // Into the map choice: the list hides and the cursor is drawn instead.
    maps->m_mapCount = 3;
    PauseInput choose;
    choose.pressed = 0x4;
    page->HandleInput(choose);
    ASSERT_EQ(page->m_view, CPauseMap::kSelecting);
    page->Draw();
    EXPECT_EQ(page->m_shops.draws, 1) << "a hidden list is not drawn";
    EXPECT_EQ(maps->m_cursorDraws, 1);
    struct Case {
        const char* how;
        int how_;  // 0 Close, 1 cancel then the root's state query, 2 destruction
    };
    for (const Case c : {Case{"closed", 0}, Case{"cancelled", 1}, Case{"destroyed", 2}}) {
        page = std::make_unique<CPauseMap>();
        page->Open();
        for (int i = 0; i < 20 && (page->m_flags & CPauseMap::kLayoutReady) == 0; ++i) Frame();
        ASSERT_EQ(maps->m_cursorLayout, page->Layout()) << c.how;
        CMapCategorySelectShop* shops = &page->m_shops;
        if (c.how_ == 0) page->Close();
        if (c.how_ == 1) {
            PauseInput cancel;
            cancel.cancel = true;
            page->HandleInput(cancel);
            page->GetState();
        }
        if (c.how_ != 2) {
            EXPECT_EQ(page->Layout(), nullptr) << c.how;
            EXPECT_EQ(shops->layout, nullptr) << c.how;
        }
        if (c.how_ == 2) page.reset();
        EXPECT_EQ(maps->m_cursorLayout, nullptr) << c.how << ": the cursor keeps no layout that is gone";
        page.reset();
    }
}

// The map page reading the pad: the map-selection cursor reads it after the page, and the shop list answers
// held buttons.
class MapLayoutPad : public MapLayout {
protected:
    void SetUp() override {
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        savedConfirm = ConfirmButtonIndex;
        ConfirmButtonIndex = 0;
        MapLayout::SetUp();
    }
    void TearDown() override {
        MapLayout::TearDown();
        ConfirmButtonIndex = savedConfirm;
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
    }
    // One frame of the page with these pad buttons held (newly pressed when not held the frame before).
    void PadFrame(uint32_t held) {
        pads[0].held = held;
        pads[0].pressed = held & ~pads[0].previous;
        g_pInputDeviceManager->PreUpdate();
        page->Update();
        g_pInputDeviceManager->PostUpdate();
        zelk_test::CseProjects::Frames(1);
        pads[0].previous = held;
    }
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    int32_t savedConfirm = 0;
};

TEST_F(MapLayoutPad, TheMapSelectionCursorReadsThePadAfterThePageEachFrame) {
    const int32_t before = maps->m_cursorUpdates;
    PadFrame(0x4000);
    EXPECT_EQ(maps->m_cursorUpdates, before + 1);
    EXPECT_EQ(maps->m_cursorPressed, 0x4000u);
    EXPECT_EQ(maps->m_cursorHeld, 0x4000u);
    PadFrame(0x4000);
    EXPECT_EQ(maps->m_cursorPressed, 0u) << "held, no longer new";
    EXPECT_EQ(maps->m_cursorHeld, 0x4000u);
}

TEST_F(MapLayoutPad, HeldPageButtonsKeepPagingTheShopList) {
    page->m_shops.entries = 50;
    PadFrame(CPauseMap::kTriangle);
    PadFrame(0);
    ASSERT_EQ(page->m_shopMode, 1);
    struct Case {
        uint32_t button;
        int32_t step;
    };
    for (const Case c : {Case{0x80, 7}, Case{0x40, -7}}) {
        page->m_shops.selected = 25;
        page->m_shops.top = 20;
        int32_t moves = 0, last = page->m_shops.selected;
        for (int f = 0; f < 40; ++f) {
            PadFrame(c.button);
            if (page->m_shops.selected != last) ++moves;
            last = page->m_shops.selected;
        }
        PadFrame(0);
        EXPECT_GT(moves, 1) << c.button << ": a held page button repeats";
        EXPECT_EQ(page->m_shops.selected, ((25 + moves * c.step) % 50 + 50) % 50) << c.button << ": a page at a time";
        EXPECT_EQ(map->shopEntry, page->m_shops.selected) << "each page highlights its shop";
    }
}

// Confirm in shop mode focuses the map on the selected shop; with nothing in the list there is no shop to
// focus on, so the map only centres.
TEST_F(MapLayoutPad, ConfirmInShopModeFocusesAShopOnlyWhenTheListHasOne) {
    struct Case {
        int32_t entries;
        int32_t viewMode;
        int32_t focused;
    };
    for (const Case c : {Case{0, 2, 0}, Case{3, 3, 1}}) {
        page = std::make_unique<CPauseMap>();
        page->Open();
        for (int i = 0; i < 20 && (page->m_flags & CPauseMap::kLayoutReady) == 0; ++i) PadFrame(0);
        page->m_shops.entries = c.entries;
        map->focusEntry = -1;
        map->viewMode = 0;
        PadFrame(CPauseMap::kTriangle);
        PadFrame(0);
        ASSERT_EQ(page->m_shopMode, 1) << c.entries;
        PadFrame(1u << ConfirmButtonIndex);
        PadFrame(0);
        EXPECT_EQ(map->viewMode, c.viewMode) << c.entries;
        EXPECT_EQ(page->m_shopFocused, c.focused) << c.entries;
        EXPECT_EQ(map->focusEntry, c.focused != 0 ? 0 : -1) << c.entries;
    }
}

}  // namespace map_layout_test
}  // namespace
