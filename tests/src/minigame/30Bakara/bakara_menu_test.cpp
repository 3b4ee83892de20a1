// The choice menu's two lists, its cursor on the pad (a fresh press wraps, a repeat stops at the ends), the
// decision on the hidden side list, and the blinking marker of the side on the cloth.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/stage/stage_action.h"
#include "src/action/action_manager.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/30Bakara/bakara_choice_menu.h"
#include "src/minigame/30Bakara/bakara_players.h"
#include "src/minigame/30Bakara/chip_pool.h"
#include "src/minigame/30Bakara/expectation_cursor.h"
#include "tests/src/minigame/30Bakara/bakara_menu_pads.h"

namespace bakara_menu_test {

using namespace mng_bakara;

class BakaraMenu : public PadListener {
protected:
    void SetUp() override {
        PadListener::SetUp();
        ASSERT_TRUE(menu.Create());
    }
    // Holds the buttons for n frames, reading the menu every frame; the cursor after each frame.
    std::vector<int32_t> Hold(uint32_t buttons, int n) {
        std::vector<int32_t> seen;
        for (int i = 0; i < n; ++i) Frame(buttons, [&] {
                menu.ReadInput(listener);
                seen.push_back(menu.GetCursor());
            });
        Frame(0, [&] { menu.ReadInput(listener); });
        return seen;
    }
    CBakaraChoiceMenu menu;
};

TEST_F(BakaraMenu, ListsOpenWithTheirItemsPlacesAndCursor) {
    struct Row {
        int32_t kind, items, cursor;
        float height;
        const char* first;
        const char* last;
    };
    const Row rows[] = {{kMenuContinue, 2, 0, 120.0f, "ゲームを続ける", "やめる"},
                        {kMenuSides, 3, 1, 160.0f, "引き分け", "プレイヤー勝利"}};
    for (const Row& row : rows) {
        menu.Open(row.kind);
        EXPECT_EQ(menu.kind, row.kind);
        EXPECT_EQ(menu.itemCount, row.items);
        EXPECT_EQ(menu.GetCursor(), row.cursor);
        const CSpriteSelectWindow& w = *menu.window;
        EXPECT_EQ(w.m_cursor, row.cursor);
        EXPECT_FLOAT_EQ(w.m_x, 650.0f);
        EXPECT_FLOAT_EQ(w.m_y, 300.0f);
        EXPECT_FLOAT_EQ(w.m_width, 300.0f);
        EXPECT_FLOAT_EQ(w.m_height, row.height);
        EXPECT_STREQ(w.m_items[0].text, row.first);
        EXPECT_STREQ(w.m_items[row.items - 1].text, row.last);
        EXPECT_FALSE(w.m_items[row.items].used);
        EXPECT_FLOAT_EQ(w.m_items[0].y, row.items == 3 ? -40.0f : -20.0f);
        EXPECT_EQ(w.m_items[0].colourIndex, 4);
        EXPECT_EQ(w.m_windowPriority, 0x7000);
        EXPECT_EQ(w.m_textPriority, 0x6000);
    }
    // The continue list after the side list keeps no item of it.
    EXPECT_FALSE(menu.window->m_items[3].used);
    menu.Open(kMenuClosed);
    EXPECT_EQ(menu.kind, kMenuClosed);
}

TEST_F(BakaraMenu, FreshPressWrapsAndRepeatStopsAtTheEnds) {
    struct Row {
        int32_t kind;
        int32_t from;       // cursor before the hold
        uint32_t button;
        int32_t afterPress; // after the first frame
        int32_t afterRepeat;  // after the 30th frame, the first repeat
    };
    const Row rows[] = {
        {kMenuSides, 0, kPadMenuUp, 2, 1},      // wraps to Player, the repeat moves on up to Banker
        {kMenuSides, 1, kPadMenuUp, 0, 0},      // Tie, and the repeat stays on Tie
        {kMenuSides, 2, kPadMenuDown, 0, 1},
        {kMenuSides, 1, kPadMenuDown, 2, 2},    // Player, and the repeat stays there
        {kMenuContinue, 0, kPadMenuUp, 1, 0},
        {kMenuContinue, 0, kPadMenuDown, 1, 1},
    };
    for (const Row& row : rows) {
        menu.Open(row.kind);
        menu.cursor = row.from;
        const std::vector<int32_t> seen = Hold(row.button, 30);
        EXPECT_EQ(seen[0], row.afterPress) << row.kind << " " << row.from;
        EXPECT_EQ(seen[28], row.afterPress) << "nothing between the press and the first repeat";
        EXPECT_EQ(seen[29], row.afterRepeat) << row.kind << " " << row.from;
        EXPECT_EQ(menu.window->m_cursor, row.afterRepeat);
    }
}

TEST_F(BakaraMenu, ConfirmOnTheHiddenSideListDecidesWithoutABlink) {
    menu.Open(kMenuSides);
    menu.SetHidden(1);
    menu.Confirm();
    EXPECT_TRUE(menu.IsDecided());
    EXPECT_FALSE(menu.IsBlinking());
    menu.Draw();
    EXPECT_FALSE(menu.window->IsBlinking());

    // Shown, the decision blinks for 60 table frames, 2 at a time on the double-step frames.
    menu.Open(kMenuContinue);
    EXPECT_FALSE(menu.IsDecided());
    menu.Confirm();
    EXPECT_TRUE(menu.IsDecided());
    menu.Update(58);
    EXPECT_TRUE(menu.IsBlinking());
    menu.Update(2);
    EXPECT_FALSE(menu.IsBlinking());
}

class BakaraCursor : public ::testing::Test {
protected:
    // The markers' geometry is made while an action manager runs with a stage.
    void SetUp() override {
        g_pActionManager = &manager;
        new CActionStage(7, 12, 4, kActionNoParent);
        cursor.Setup();
        cursor.chips = &preview;
    }
    void TearDown() override {
        cursor.Release();
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    int32_t Shown() const {
        int32_t mask = 0;
        for (int32_t i = 0; i < 3; ++i)
            if (cursor.Marker(i)->IsShown()) mask |= 1 << i;
        return mask;
    }
    CActionManager manager;
    CExpectationCursor cursor;
    ChipStackRecord preview;
};

TEST_F(BakaraCursor, MarkersSitOnTheirAreasOnTheirMeshes) {
    const int32_t meshes[3] = {6, 4, 5};
    const float z[3] = {0.097f, 0.241f, 0.368f};
    for (int32_t i = 0; i < 3; ++i) {
        const CGeometryObject& m = *cursor.Marker(i);
        EXPECT_EQ(m.meshId, meshes[i]);
        ASSERT_NE(m.entity.geometry, nullptr);
        EXPECT_FLOAT_EQ(m.GetPosition().x, 0.004f);
        EXPECT_FLOAT_EQ(m.GetPosition().y, 0.001f);
        EXPECT_FLOAT_EQ(m.GetPosition().z, z[i]);
        EXPECT_STREQ(m.entity.GetName(), "mng_bakara::CGeometryObject");
    }
    EXPECT_EQ(Shown(), 0);
}

TEST_F(BakaraCursor, ChosenMarkerTogglesEveryThirtyOneUpdates) {
    cursor.Show(kSideBanker);
    EXPECT_EQ(Shown(), 1 << kSideBanker);
    EXPECT_EQ(preview.Amount(), 100) << "the preview stack is built";
    EXPECT_FLOAT_EQ(preview.base[0], -0.099f);
    EXPECT_FLOAT_EQ(preview.base[1], 0.001f);
    EXPECT_FLOAT_EQ(preview.base[2], 0.263f);
    EXPECT_EQ(preview.angle, 0.0f);
    EXPECT_EQ(preview.jitter, 0);
    int32_t flips[3] = {};
    int32_t found = 0;
    bool shown = true;
    for (int32_t u = 1; u <= 93 && found < 3; ++u) {
        cursor.Update();
        const bool now = cursor.Marker(kSideBanker)->IsShown();
        if (now != shown) flips[found++] = u;
        shown = now;
    }
    EXPECT_EQ(flips[0], 31);
    EXPECT_EQ(flips[1], 62);
    EXPECT_EQ(flips[2], 93);
}

TEST_F(BakaraCursor, SameSideKeepsTheBlinkPhaseAndResetStartsAnew) {
    cursor.Show(kSidePlayer);
    for (int i = 0; i < 20; ++i) cursor.Update();
    const int32_t phase = cursor.blinkCounter;
    cursor.Show(kSidePlayer);
    EXPECT_EQ(cursor.blinkCounter, phase);
    EXPECT_EQ(Shown(), 1 << kSidePlayer);

    cursor.Show(kSideTie);
    EXPECT_EQ(Shown(), 1 << kSideTie);
    EXPECT_FLOAT_EQ(preview.base[2], 0.119f);
    EXPECT_EQ(preview.Amount(), 100);

    cursor.Reset();
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(cursor.GetSide(), kCursorNone);
    EXPECT_EQ(preview.Amount(), 0) << "the preview stack is cleared";
    EXPECT_EQ(preview.stackCount, 0);
    // Nothing blinks without a choice.
    for (int i = 0; i < 40; ++i) cursor.Update();
    EXPECT_EQ(Shown(), 0);
    // The same side as before the reset shows again with a fresh period.
    cursor.Show(kSideTie);
    EXPECT_EQ(Shown(), 1 << kSideTie);
    EXPECT_EQ(cursor.blinkCounter, kCursorBlinkPeriod);
}

}  // namespace bakara_menu_test
