/*
 * Feeds button input straight to a map page and checks its view, shop mode, help line and guide
 * words, along with what it writes to the map and the map manager. Make sets the number of maps
 * before it opens a page. The tests then call HandleInput, or set the view directly for the guide
 * words, and read the results back from the same two actions the page works on.
 */
#include "src/pause/pause_map.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_manager.h"
#include "src/map/action_map.h"
#include "src/map/action_map_manager.h"
#include "src/mission/mission_flags.h"
#include "src/pause/pause_texts.h"
#include "src/sixaxis_slot.h"
#include "tests/src/action/action_fixture.h"

namespace {

class MapPage : public ActionManagerTest {
protected:
    // The mission attribute word is global, so it is saved and then cleared: bit 30 takes away
    // shop mode and map selection, and a leftover value would change what the page offers.
    void SetUp() override {
        ActionManagerTest::SetUp();
        savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
        map = dynamic_cast<CActionMap*>(CreateAction(kActionMapId, nullptr));
        maps = dynamic_cast<CActionMapManager*>(CreateAction(kActionMapManagerId, nullptr));
        ASSERT_NE(map, nullptr);
        ASSERT_NE(maps, nullptr);
        // The help lines the string table gives, told apart by the test's own texts.
        g_PauseTexts[int32_t(PauseTextId::kMapZoomHelp)] = "zoom";
        g_PauseTexts[int32_t(PauseTextId::kMapZoomAndSelectHelp)] = "zoom and select";
        g_PauseTexts[int32_t(PauseTextId::kMapZoomOutHelp)] = "zoom out";
    }
    // The page goes first, while the actions and texts it works with still exist. The text entries
    // return to null so that no later test sees this one's strings.
    void TearDown() override {
        page.reset();
        for (PauseTextId id : {PauseTextId::kMapZoomHelp, PauseTextId::kMapZoomAndSelectHelp, PauseTextId::kMapZoomOutHelp})
            g_PauseTexts[int32_t(id)] = nullptr;
        MissionAttributeStandIn = savedAttributes;
        ActionManagerTest::TearDown();
    }
    // A second call replaces the page: the new one is constructed before the old one is destroyed,
    // and is opened only after that.
    void Make(int32_t mapCount) {
        maps->m_mapCount = mapCount;
        page = std::make_unique<CPauseMap>();
        page->Open();
    }
    static PauseInput Press(uint32_t bits) {
        PauseInput in;
        in.pressed = bits;
        return in;
    }
    static PauseInput Confirm() {
        PauseInput in;
        in.confirm = true;
        return in;
    }

    uint32_t savedAttributes = 0;
    CActionMap* map = nullptr;
    CActionMapManager* maps = nullptr;
    std::unique_ptr<CPauseMap> page;
};

TEST_F(MapPage, ASingleMapOffersZoomOnlyAndItsSelectionButtonsDoNothing) {
    Make(1);
    EXPECT_EQ(page->m_view, CPauseMap::kOverview);
    EXPECT_FALSE(page->CanSelectMap());
    page->HandleInput(Press(0x4));
    EXPECT_EQ(page->m_view, CPauseMap::kOverview);
    EXPECT_EQ(maps->m_selecting, 0);
    EXPECT_STREQ(page->HelpLine(), "zoom");
    page->HandleInput(Confirm());
    EXPECT_EQ(page->m_view, CPauseMap::kZoomed) << "zoom in";
    // 0x40 leaves the zoomed view, just as 0x80 opens the map choice in the next test; what a
    // button does depends on the view.
    page->HandleInput(Press(0x40));
    EXPECT_EQ(page->m_view, CPauseMap::kOverview) << "zoom out";
}

TEST_F(MapPage, TheMapChoiceTakesEffectOnlyOnceTheCursorIsReady) {
    Make(3);
    EXPECT_STREQ(page->HelpLine(), "zoom and select");
    page->HandleInput(Press(0x80));
    ASSERT_EQ(page->m_view, CPauseMap::kSelecting);
    EXPECT_EQ(maps->m_selecting, 1);
    maps->m_cursorMap = 2;
    // With the cursor not ready, confirm already makes map 2 the current one, but the page stays
    // in the choice.
    maps->m_cursorReady = 0;
    page->HandleInput(Confirm());
    EXPECT_EQ(maps->GetCurrentMap(), 2);
    page->HandleInput(Confirm());
    EXPECT_EQ(page->m_view, CPauseMap::kSelecting) << "input while waiting only waits";
    maps->m_cursorReady = 1;
    // Input without any button is enough here: the page looks at the ready flag again on each call
    // while it waits.
    page->HandleInput(PauseInput{});
    EXPECT_EQ(page->m_view, CPauseMap::kOverview);
    EXPECT_EQ(maps->m_selecting, 0);
}

TEST_F(MapPage, UnderMissionBit30NeitherShopModeNorMapSelectionIsOffered) {
    MissionAttributeStandIn = 1u << 30;
    Make(3);
    page->HandleInput(Press(CPauseMap::kTriangle));
    EXPECT_EQ(page->m_shopMode, 0);
    page->HandleInput(Press(0x4));
    EXPECT_EQ(page->m_view, CPauseMap::kOverview);
    // Zooming is still allowed under bit 30, which the zoom-out help line shows.
    page->HandleInput(Confirm());
    EXPECT_STREQ(page->HelpLine(), "zoom out");
}

TEST_F(MapPage, CancelInShopModeLeavesTheMapRecentredWithoutAHighlight) {
    Make(1);
    // Down needs a second entry to move to: the selection goes from 0 to 1, and the map is told to
    // highlight entry 1.
    page->m_shops.entries = 3;
    page->HandleInput(Press(CPauseMap::kTriangle));
    ASSERT_EQ(page->m_shopMode, 1);
    page->HandleInput(Press(kPadMenuDown));
    EXPECT_EQ(map->shopKind, 13);
    EXPECT_EQ(map->shopEntry, 1);
    PauseInput cancel;
    cancel.cancel = true;
    // One cancel does both: it drops the highlight (kind -1) and ends the page, without a stop at
    // the plain map view.
    page->HandleInput(cancel);
    EXPECT_EQ(map->shopKind, -1);
    EXPECT_EQ(map->viewMode, 2);
    EXPECT_EQ(page->GetState(), 1);
}

TEST_F(MapPage, TheGuideFollowsTheViewAndWhatTheMapsAllow) {
    struct Case {
        const char* what;
        int32_t maps;
        bool bit30;
        int32_t view;
        // A 0 marks a slot with no word. The third is 67 with several maps, but 0 with one map or
        // under bit 30.
        int32_t words[4];
    };
    const Case cases[] = {
        {"overview, several maps", 3, false, CPauseMap::kOverview, {24, 15, 67, 37}},
        {"overview, one map", 1, false, CPauseMap::kOverview, {24, 15, 0, 37}},
        {"overview under bit 30", 3, true, CPauseMap::kOverview, {24, 15, 0, 0}},
        {"zoomed", 1, false, CPauseMap::kZoomed, {0, 15, 25, 0}},
        {"selecting", 3, false, CPauseMap::kSelecting, {22, 15, 0, 0}},
    };
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.bit30 ? 1u << 30 : 0;
        Make(c.maps);
        page->m_view = c.view;
        // Only "zoomed" starts with z, so that case alone runs with an empty shop list.
        page->m_shops.entries = c.what[0] == 'z' ? 0 : 2;
        int32_t words[4];
        page->GuideWords(words);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(words[i], c.words[i]) << c.what << " word " << i;
    }
}

}  // namespace
