#include "src/minigame/07Bowling/bowling_debug_menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "src/cse/sprite_window.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"

namespace {

using namespace mng_bowling;

// The manager with its resources and the debug-menu sequence entered, driven one step at a time.
struct MenuRun {
    CBowlingManager m;
    PadButtonState pad{};
    MenuRun() {
        m.Setup();
        m.input = &pad;
        m.sequences->ChangeTo(Seq_DebugMenu);
        m.sequences->Step();
    }
    ~MenuRun() { m.Shutdown(); }
    BowlingDebugMenu& Menu() { return m.resources->menu; }
    void Step(char key) {
        pad = PadButtonState{};
        m.decidePressed = key == 'd';
        m.cancelPressed = key == 'c';
        if (key == 'v') {
            pad.pressed = kPadMenuDown;
            pad.frames[29] = 1;
        }
        m.sequences->Step();
        m.decidePressed = m.cancelPressed = 0;
    }
    void Keys(const char* keys) {
        for (const char* k = keys; *k != 0; ++k) Step(*k);
    }
};

TEST(BowlingDebugMenu, PagesLeadThroughModePlayerOpponentAndFrameCount) {
    struct Case {
        const char* keys;  // v: down press, d: decide, c: cancel
        int32_t mode, player, opponent, frames;
        bool finished;
    };
    const Case cases[] = {
        {"dvdvd", 0, 1, 19, 10, true},                  // one player: mode, player, frame count
        {"vdvvddd", 1, 2, 6, 3, true},                  // against a character: the opponent is cursor + 6
        {"vdvvd" "vvvvvvvvvvvv" "dd", 1, 2, 18, 3, true},  // the thirteenth opponent is character 18
        {"vvvdvd", 3, 4, 5, 10, true},                  // two players: characters 4 and 5, no character pages
        {"vvdvd", 2, 1, 19, 3, true},                   // split mode ends after the player page
        {"dcc", 0, 19, 19, 3, false},                   // cancel goes back to the modes, then does nothing
        {"vdvvdcd", 1, 0, 19, 3, false},                // back from the opponents to the players
        {"ddcc", 0, 0, 19, 3, false},                   // cancel on the frame-count page does nothing
    };
    for (const Case& c : cases) {
        MenuRun r;
        r.m.framesPerGame = 3;
        r.Keys(c.keys);
        EXPECT_EQ(r.m.gameMode, c.mode) << c.keys;
        EXPECT_EQ(r.m.playerCharacter, c.player) << c.keys;
        EXPECT_EQ(r.m.opponentCharacter, c.opponent) << c.keys;
        EXPECT_EQ(r.m.framesPerGame, c.frames) << c.keys;
        EXPECT_EQ(r.m.sequences->GetNext() == Seq_Load, c.finished) << c.keys;
        if (c.finished) { EXPECT_EQ(r.Menu().page, BowlingDebugMenu::kHidden) << c.keys; }
    }
}

TEST(BowlingDebugMenu, PagesAreLaidOutAsListsCentredOnTheWindow) {
    BowlingDebugMenu menu;
    ASSERT_EQ(menu.Create(), 1);
    menu.ShowPage(BowlingDebugMenu::kOpponents);
    EXPECT_EQ(menu.itemCount, 13);
    EXPECT_FLOAT_EQ(menu.list->m_y, 350.0f);
    EXPECT_FLOAT_EQ(menu.list->m_height, 13 * 40 + 40);
    EXPECT_FLOAT_EQ(menu.list->m_items[0].y, -240.0f);
    EXPECT_FLOAT_EQ(menu.list->m_items[12].y, 240.0f);
    EXPECT_STREQ(menu.list->m_items[0].text, BowlingPlayerNameTexts[6]);
    EXPECT_FALSE(menu.list->m_items[13].used);
    menu.ShowPage(BowlingDebugMenu::kModes);
    EXPECT_STREQ(menu.list->m_items[4].text, "オンラインランキング");
    EXPECT_FALSE(menu.list->m_items[5].used);  // the longer page's items are cleared
    EXPECT_FLOAT_EQ(menu.list->m_items[0].y, -80.0f);
}

TEST(BowlingDebugMenu, APressWrapsAndAHeldRepeatStopsAtTheEnds) {
    BowlingDebugMenu menu;
    menu.Create();
    menu.ShowPage(BowlingDebugMenu::kFrameCounts);
    PadButtonState pad{};
    const auto press = [&](uint32_t button, int bit) {
        pad = PadButtonState{};
        pad.pressed = button;
        pad.frames[bit] = 1;
        menu.MoveCursor(&pad);
    };
    const auto hold = [&](int bit, uint32_t frames) {
        pad = PadButtonState{};
        pad.frames[bit] = frames;
        menu.MoveCursor(&pad);
    };
    press(kPadMenuUp, 28);
    EXPECT_EQ(menu.cursor, 1);  // from the first item to the last
    press(kPadMenuDown, 29);
    EXPECT_EQ(menu.cursor, 0);  // and back round
    hold(29, 30);
    EXPECT_EQ(menu.cursor, 1);
    hold(29, 32);
    EXPECT_EQ(menu.cursor, 1);  // held at the last item
    hold(28, 30);
    hold(28, 32);
    EXPECT_EQ(menu.cursor, 0);
    EXPECT_EQ(menu.list->m_cursor, 0);
    EXPECT_EQ(menu.cursorMoves, 4);
    hold(28, 31);  // between repeats nothing moves
    EXPECT_EQ(menu.cursorMoves, 4);
}

}  // namespace
