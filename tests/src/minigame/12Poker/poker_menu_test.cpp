// The poker select window: its items, and the cursor under fresh presses and held buttons.
#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_manager.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/12Poker/poker_menu.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "tests/support/frame_rate_ratio_scope.h"

namespace {

// Drives the menu through its own methods with a pad state written by hand, so neither a pad
// device nor a running table is needed. The listener reads the slot that Pad fills, and each test
// builds the menu kind it needs.
class PokerSelectWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The held repeat counts in frames at the rate the last timing step published; at 60 per second here.
        g_FrameRateRatio = 1.0f;
        g_FrameRateRatioInverse = 1.0f;
        listener.m_slot = &slot;
        ASSERT_EQ(menu.Create(), 1);
    }
    // One frame of the pad: a direction pressed now (counter 1) or held for `frames` frames.
    void Pad(uint32_t direction, int32_t frames) {
        // A count of 1 also sets the pressed bits. With a higher count just the held bits and the
        // counters are set, so a held case can't pass by way of the fresh-press path.
        slot.m_state.pressed = frames == 1 ? direction : 0;
        slot.m_state.held = direction;
        std::memset(slot.m_state.frames, 0, sizeof slot.m_state.frames);
        for (int32_t b = 0; b < 32; ++b)
            if ((direction >> b) & 1u) slot.m_state.frames[b] = uint32_t(frames);
    }

    zelk_test::FrameRateRatioScope rate;
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    PokerMenu menu;
};

TEST_F(PokerSelectWindow, TheTwoMenusListTheirItemsInAWindowSizedForThem) {
    struct Case {
        int32_t kind, items;
        const char* first;
        const char* last;
    };
    constexpr Case kCases[] = {{kPokerMenuContinue, 2, "ゲームを続ける", "やめる"}, {kPokerMenuRules, 3, "基本ルール", "閉じる"}};
    for (const Case& c : kCases) {
        menu.Build(c.kind);
        EXPECT_EQ(menu.ItemCount(), c.items);
        const CSpriteSelectWindow& w = *menu.selectWindow;
        // The height grows by 40 per item on a base of 40: 120 for two items, 160 for three.
        EXPECT_EQ(w.m_height, 40.0f + 40.0f * float(c.items));
        EXPECT_EQ(w.m_x, 650.0f);
        EXPECT_STREQ(w.m_items[0].text, c.first);
        EXPECT_STREQ(w.m_items[c.items - 1].text, c.last);
        EXPECT_FALSE(w.m_items[c.items].used) << "nothing past the menu's items";
        // Rows 40 apart and centred on 0 start at -20 for two items (-20, 20) and at -40 for three
        // (-40, 0, 40).
        EXPECT_EQ(w.m_items[0].y, c.items == 2 ? -20.0f : -40.0f);
    }
}

TEST_F(PokerSelectWindow, AFreshPressWrapsAtTheEndsAndAHeldButtonStopsThere) {
    struct Case {
        int32_t from;
        uint32_t direction;
        int32_t frames;  // 1 a fresh press; 30 and on the held repeat
        int32_t want;
    };
    // At the held counts 32 and 34 the cursor moves, at 31 it does not. From item 0 a fresh up
    // wraps to 2, while up at count 30 stays on 0.
    constexpr Case kCases[] = {
        {0, kPadMenuUp, 1, 2},  {0, kPadMenuUp, 30, 0},  {2, kPadMenuUp, 32, 1},   {2, kPadMenuDown, 1, 0},
        {2, kPadMenuDown, 30, 2}, {1, kPadMenuDown, 34, 2}, {1, kPadMenuUp, 31, 1}, // between two repeats
    };
    for (const Case& c : kCases) {
        menu.Build(kPokerMenuRules);
        menu.cursor = c.from;
        Pad(c.direction, c.frames);
        menu.HandleInput(&listener);
        EXPECT_EQ(menu.cursor, c.want) << c.from << " " << std::hex << c.direction << " " << std::dec << c.frames;
    }
}

TEST_F(PokerSelectWindow, TheDecisionBlinksSixtyFramesAndIsTakenOnce) {
    menu.Build(kPokerMenuContinue);
    menu.Decide();
    EXPECT_TRUE(menu.selectWindow->IsBlinking());
    int32_t frames = 0;
    // The bound of 100 makes a blink that fails to end show up as a wrong count instead of a hang.
    while (menu.IsBlinking() != 0 && frames < 100) {
        menu.UpdateBlink();
        ++frames;
    }
    EXPECT_EQ(frames, kPokerMenuBlinkFrames) << "counted by the table, drawn or not";
    EXPECT_EQ(menu.TakeDecided(), 1);
    EXPECT_EQ(menu.TakeDecided(), 0);
    menu.Build(kPokerMenuContinue);
    EXPECT_EQ(menu.TakeDecided(), 0) << "a new menu has no decision";
}

}  // namespace
