// The fighter's input: pad mapping, the listener's record, the history scanners and the command table.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/heap.h"

#include "src/fighter/fighter.h"
#include "src/fighter/fighter_input.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "tests/src/fighter/fighter_fixture.h"

namespace {

// The defaults give a press with the button not held and the stick at rest, so a test that needs
// the held bit passes it itself. The angle goes to stickAngle, the one relative to the fighter's
// facing; stickHeading keeps the record's own default.
FighterInputRecord HitsInputEntry(uint16_t pressed, uint16_t held = 0, float stick = 0.0f, uint16_t angle = 0) {
    FighterInputRecord r;
    r.pressed = pressed;
    r.held = held;
    r.stickMagnitude = stick;
    r.stickAngle = angle;
    return r;
}

// One call stands for one frame of history. No fighter frame is run, so nothing but the test's own
// TestCommand calls can use up the press.
void HitsInputPush(Fighter& f, const FighterInputRecord& r) {
    f.inputRecord = r;
    f.PushInputHistory();
}

// Blank entries age what was pushed before: after three of them a press is the fourth entry back,
// counting the newest as the first.
void HitsInputIdle(Fighter& f, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) HitsInputPush(f, FighterInputRecord{});
}

TEST(HitsInputPadMap, EveryPadBitLandsOnItsCommandBit) {
    struct Case { uint32_t pad; uint16_t bits; };
    // The rows with 0 are pad bits that give no command. The last row shows that bits map
    // independently: 0x000C is 0x0004 | 0x0008 and yields both attack and heavy.
    const Case cases[] = {
        {0x0004, kCmdBitAttack}, {0x0008, kCmdBitHeavy}, {0x0002, kCmdBitGrab}, {0x0001, kCmdBitStep},
        {0x0040, kCmdBitStance}, {0x0080, kCmdBitRun}, {0x0020, kCmdBitGuard}, {0x0010, kCmdBit7},
        {0x1000, kCmdBitDir0}, {0x2000, kCmdBitDir1}, {0x4000, kCmdBitDir2}, {0x8000, kCmdBitDir3},
        {0x0800, kCmdBitCamera}, {0x0400, 0}, {0x0100, 0}, {0x0200, 0}, {0x10000, 0},
        {0x000C, kCmdBitAttack | kCmdBitHeavy},
    };
    for (const Case& c : cases) EXPECT_EQ(MapPadToFighterCommands(c.pad), c.bits) << std::hex << c.pad;
}

TEST(HitsInputListener, StickAtTheDeadZoneKeepsMagnitudeButNoAngles) {
    struct Case { float x, y, magnitude; bool angled; };
    // 0.25 still counts as inside the dead zone and 0.3 is outside it. The last stick has length 5
    // (3, 4, 5), which is cut to 1.
    const Case cases[] = {
        {0.25f, 0.0f, 0.25f, false},
        {0.0f, -0.2f, 0.2f, false},
        {0.3f, 0.0f, 0.3f, true},
        {3.0f, 4.0f, 1.0f, true},  // capped
    };
    for (const Case& c : cases) {
        CSIXAXISSlot slot;
        Fighter f(fighter_test::Record());
        // A facing other than zero keeps the relative angle apart from the heading, so the zero
        // expected inside the dead zone means that no angle was worked out.
        f.m_angle = 0x1000;
        FighterController listener(&f);
        listener.m_slot = &slot;
        slot.m_state.left_x = c.x;
        slot.m_state.left_y = c.y;
        slot.m_state.held = 0x0004 | 0x0080;
        slot.m_state.pressed = 0x0004;
        listener.OnInput();
        EXPECT_FLOAT_EQ(f.inputRecord.stickMagnitude, c.magnitude) << c.x << "," << c.y;
        EXPECT_EQ(f.inputRecord.pressed, kCmdBitAttack);
        EXPECT_EQ(f.inputRecord.held, kCmdBitAttack | kCmdBitRun);
        if (!c.angled) {
            EXPECT_EQ(f.inputRecord.stickAngle, 0) << c.x;
            EXPECT_EQ(f.inputRecord.stickHeading, 0) << c.x;
        } else {
            // Without a camera the view heading is 0: absolute = the screen angle, relative = heading - it.
            const uint16_t v = FighterStickScreenAngle(c.x, c.y);
            EXPECT_EQ(f.inputRecord.stickHeading, v);
            // The difference wraps to 16 bits: a screen angle of 0x4000 would give 0x1000 - 0x4000
            // = 0xD000.
            EXPECT_EQ(f.inputRecord.stickAngle, uint16_t(0x1000 - v));
        }
        // The slot is a local of this loop, so the listener lets go of it before its own
        // destructor runs.
        listener.m_slot = nullptr;
    }
}

TEST(HitsInputListener, EnableMaskAndAxisBitsFilterTheSlot) {
    CSIXAXISSlot slot;
    Fighter f(fighter_test::Record());
    FighterController listener(&f);
    listener.m_slot = &slot;
    listener.m_claim.buttons = ~0x0004;  // attack disabled
    // The result is 0xF6: bits 0 and 3 are clear and the other axis bits stay set.
    listener.m_claim.axes = 0xFE & ~0x8u;  // stick x and camera y disabled
    slot.m_state.left_x = 1.0f;
    slot.m_state.left_y = 0.0f;
    slot.m_state.right_x = 0.5f;
    slot.m_state.right_y = -0.75f;
    slot.m_state.held = slot.m_state.pressed = 0x0004 | 0x0008;
    listener.OnInput();
    EXPECT_EQ(f.inputRecord.pressed, kCmdBitHeavy);
    // The stick is pushed fully along x with y at 0, so a magnitude of 0 shows that the mask is
    // applied before the length is taken.
    EXPECT_FLOAT_EQ(f.inputRecord.stickMagnitude, 0.0f);
    // The sticks the cameras read follow the same axis bits.
    EXPECT_FLOAT_EQ(f.m_moveStick[0], 0.0f);
    EXPECT_FLOAT_EQ(f.m_cameraStick[0], 0.5f);
    EXPECT_FLOAT_EQ(f.m_cameraStick[1], 0.0f);
    slot.m_state.left_y = 0.6f;
    // With all the axis bits back, the same right_y of -0.75 that was read as 0 above must come
    // through.
    listener.m_claim.axes = 0xFF;
    listener.OnInput();
    EXPECT_FLOAT_EQ(f.m_moveStick[1], 0.6f);
    EXPECT_FLOAT_EQ(f.m_cameraStick[1], -0.75f);
    // A listener without a slot must still write its sticks. If it returned early, the 0.6 and 0.5
    // of the last read would stay and the fighter would seem to keep moving.
    listener.m_slot = nullptr;
    listener.OnInput();  // no pad: no axis
    EXPECT_FLOAT_EQ(f.m_moveStick[1], 0.0f);
    EXPECT_FLOAT_EQ(f.m_cameraStick[0], 0.0f);
}

TEST(HitsInputHistory, ConsumedPressNeverMatchesAgain) {
    Fighter f(fighter_test::Record());
    HitsInputPush(f, HitsInputEntry(kCmdBitAttack));
    HitsInputIdle(f, 3);
    // The match moves the read index past the press, which is what makes the next two calls fail,
    // even with the window widened to 60.
    EXPECT_EQ(f.TestCommand(1, 30), 1);
    // The press lies inside the window but before the read index now.
    EXPECT_EQ(f.TestCommand(1, 30), 0);
    EXPECT_EQ(f.TestCommand(1, 60), 0);
    // Consuming closes off older entries only. A press pushed afterwards is found at once, and a
    // window of 1 covers just that newest entry.
    HitsInputPush(f, HitsInputEntry(kCmdBitAttack));
    EXPECT_EQ(f.TestCommand(1, 1), 1);
}

TEST(HitsInputHistory, PeekLooksWithoutConsuming) {
    Fighter f(fighter_test::Record());
    HitsInputPush(f, HitsInputEntry(kCmdBitHeavy));
    // While peek is on, a match leaves the read index where it was, so the same press answers
    // twice. The first call after peek is off still matches but uses the press up.
    f.SetPeek(1);
    EXPECT_EQ(f.TestCommand(10, 10), 1);
    EXPECT_EQ(f.TestCommand(10, 10), 1);
    f.SetPeek(0);
    EXPECT_EQ(f.TestCommand(10, 10), 1);
    EXPECT_EQ(f.TestCommand(10, 10), 0);
}

TEST(HitsInputHistory, WindowLimitsTheLookBack) {
    Fighter f(fighter_test::Record());
    HitsInputPush(f, HitsInputEntry(kCmdBitGrab));
    HitsInputIdle(f, 9);  // the press is now 10 entries back
    // Peek keeps the read index still, so the two calls differ in nothing but the window length: 9
    // ends one entry short of the press and 10 reaches it.
    f.SetPeek(1);
    EXPECT_EQ(f.TestCommand(19, 9), 0);
    EXPECT_EQ(f.TestCommand(19, 10), 1);
}

TEST(HitsInputHistory, ClearedHistoryForgetsPresses) {
    Fighter f(fighter_test::Record());
    HitsInputPush(f, HitsInputEntry(kCmdBitAttack));
    f.ClearInputHistory();
    EXPECT_EQ(f.TestCommand(1, 60), 0);
}

TEST(HitsInputHistory, SixtyFramesLaterTheReadIndexMovesWithTheWriteIndex) {
    Fighter f(fighter_test::Record());
    HitsInputPush(f, HitsInputEntry(kCmdBitAttack));
    // Sixty pushes bring the write index round to where it began. The read index is kept one slot
    // ahead of it, so at most 59 entries can be read and the oldest, here the press, drops out.
    HitsInputIdle(f, 59);  // ring full: the read index was pushed past the press
    EXPECT_EQ(f.historyRead, (f.historyWrite + 1) % 60);
    EXPECT_EQ(f.TestCommand(1, 60), 0);
    HitsInputPush(f, HitsInputEntry(kCmdBitAttack));
    EXPECT_EQ(f.historyRead, (f.historyWrite + 1) % 60);
    EXPECT_EQ(f.TestCommand(1, 60), 1);
    // Entry 0 is the newest one. It still holds the press after the match above, because consuming
    // moves the read index and does not erase the entry.
    EXPECT_EQ(f.GetInputHistoryEntry(0).pressed, kCmdBitAttack);
}

TEST(HitsInputCommands, RapidPressesNeedSixSeparateFramesInThirty) {
    struct Case { int presses; int gap; bool want; };
    // With a gap of 6 the presses lie 6, 12, 18, 24, 30 and 36 entries back, so a window of 30
    // holds only five of them. With a gap of 2 all six lie within the last 12.
    const Case cases[] = {{6, 2, true}, {5, 2, false}, {6, 6, false}};  // the first of six presses 35 frames back
    for (const Case& c : cases) {
        Fighter f(fighter_test::Record());
        for (int i = 0; i < c.presses; ++i) {
            HitsInputPush(f, HitsInputEntry(kCmdBitAttack, kCmdBitAttack));
            HitsInputIdle(f, c.gap - 1);
        }
        EXPECT_EQ(f.TestCommand(2, 30) == 1, c.want) << c.presses << " every " << c.gap;
    }
    // A button held for 20 frames is pressed once.
    Fighter held(fighter_test::Record());
    HitsInputPush(held, HitsInputEntry(kCmdBitAttack, kCmdBitAttack));
    for (int i = 0; i < 19; ++i) HitsInputPush(held, HitsInputEntry(0, kCmdBitAttack));
    EXPECT_EQ(held.TestCommand(2, 30), 0);
}

TEST(HitsInputCommands, DirectionalPressUsesTheRememberedStrongPush) {
    // The count includes the entry of the press itself: 2 means one weak entry and then the press,
    // also with a weak stick.
    struct Case { int weakEntriesBefore; uint16_t angle; bool want; };
    const Case cases[] = {
        {0, 0x8000, true},          // press with the strong push itself
        {2, 0x8000, true},          // two weak entries after the push
        {3, 0x8000, false},         // the memory is over
        {0, 0x8000 + 10239, true},  // strictly inside the tolerance
        {0, 0x8000 + 10240, false},
        {0, 0x8000 - 10239, true},
        {0, 0x8000 - 10240, false},
    };
    for (const Case& c : cases) {
        Fighter f(fighter_test::Record());
        HitsInputIdle(f, 2);
        if (c.weakEntriesBefore == 0) {
            HitsInputPush(f, HitsInputEntry(kCmdBitAttack, 0, 0.9f, c.angle));
        } else {
            HitsInputPush(f, HitsInputEntry(0, 0, 0.9f, c.angle));
            // Starting at 1 leaves room for the press below, which is the last of the weak
            // entries.
            for (int i = 1; i < c.weakEntriesBefore; ++i) HitsInputPush(f, HitsInputEntry(0, 0, 0.1f, 0));
            HitsInputPush(f, HitsInputEntry(kCmdBitAttack, 0, 0.1f, 0));
        }
        EXPECT_EQ(f.TestCommand(9, 30) == 1, c.want) << c.weakEntriesBefore << " " << c.angle;
        EXPECT_EQ(f.TestCommand(6, 30), 0);  // never forward
    }
}

TEST(HitsInputCommands, HeldCommandsAndCombinations) {
    Fighter f(fighter_test::Record());
    // The pressed bits stay 0, so these commands are answered from the held bits alone.
    for (int i = 0; i < 5; ++i) HitsInputPush(f, HitsInputEntry(0, kCmdBitHeavy));
    // Six commands are asked of the same five entries. Without peek, a match could move the read
    // index and change what the later ones see.
    f.SetPeek(1);
    // Commands 12 to 14 look at heavy and 3 to 5 at attack. Heavy is down on all five entries and
    // attack on none, so the two groups give opposite answers.
    EXPECT_EQ(f.TestCommand(12, 5), 1);
    EXPECT_EQ(f.TestCommand(13, 5), 0);
    EXPECT_EQ(f.TestCommand(14, 5), 0);  // held now and throughout
    EXPECT_EQ(f.TestCommand(3, 5), 0);
    EXPECT_EQ(f.TestCommand(4, 5), 1);
    EXPECT_EQ(f.TestCommand(5, 5), 1);
    // Heavy released on one frame of the window: 14 holds.
    Fighter g(fighter_test::Record());
    // This entry with the button up ends as the fifth back, the last one that a window of 5
    // reaches.
    HitsInputPush(g, HitsInputEntry(0, 0));
    for (int i = 0; i < 4; ++i) HitsInputPush(g, HitsInputEntry(0, kCmdBitHeavy));
    EXPECT_EQ(g.TestCommand(14, 5), 1);

    struct Case { int command; uint16_t pressed; uint16_t held; bool want; };
    // Combinations with a direction need every named bit: 34 fails with Dir0 alone. Command 0
    // matches even a blank entry, while 38 and -1 match nothing although attack is pressed.
    const Case cases[] = {
        {24, kCmdBitHeavy, kCmdBitAttack, true}, {24, kCmdBitHeavy, 0, false},
        {26, kCmdBitAttack, kCmdBitDir0, true}, {27, kCmdBitAttack, kCmdBitDir0, false},
        {29, kCmdBitAttack, kCmdBitDir3, true}, {33, kCmdBitHeavy, kCmdBitDir3, true},
        {34, kCmdBitHeavy, kCmdBitDir0 | kCmdBitDir2, true}, {34, kCmdBitHeavy, kCmdBitDir0, false},
        {35, kCmdBitHeavy, kCmdBitDir0 | kCmdBitDir3, true},
        {36, kCmdBitStance | kCmdBitGuard, 0, true}, {36, kCmdBitStance, 0, false},
        {37, kCmdBitGrab | kCmdBitGuard, 0, true}, {25, kCmdBitGuard, 0, true}, {22, kCmdBitStep, 0, true},
        {0, 0, 0, true}, {38, kCmdBitAttack, 0, false}, {-1, kCmdBitAttack, 0, false},
    };
    for (const Case& c : cases) {
        // A new fighter for each row keeps a press consumed by one command from affecting the
        // next.
        Fighter h(fighter_test::Record());
        HitsInputPush(h, HitsInputEntry(c.pressed, c.held));
        EXPECT_EQ(h.TestCommand(c.command, 10) == 1, c.want) << c.command;
    }
}

// Right after a state change clears the history, a button still held is held throughout: the release
// commands 5 and 14 wait until the button goes up.
TEST(HitsInputCommands, AClearedHistoryKeepsAStillHeldButtonHeldThroughout) {
    struct Case {
        int command;
        uint16_t bit;
    };
    for (const Case c : {Case{5, kCmdBitAttack}, Case{14, kCmdBitHeavy}}) {
        Fighter f(fighter_test::Record());
        for (int i = 0; i < 5; ++i) HitsInputPush(f, HitsInputEntry(0, c.bit));
        f.ClearInputHistory();
        f.inputRecord = HitsInputEntry(0, c.bit);  // still down, not yet in the history
        EXPECT_EQ(f.TestCommand(c.command, 10), 0) << c.command;
        // The history now has one entry for a window of 10. The frames missing before it must not
        // count as button up, or the release command would fire while the button is still down.
        HitsInputPush(f, HitsInputEntry(0, c.bit));
        EXPECT_EQ(f.TestCommand(c.command, 10), 0) << c.command;
        HitsInputPush(f, HitsInputEntry(0, 0));  // released
        EXPECT_EQ(f.TestCommand(c.command, 10), 1) << c.command;
    }
}

TEST(HitsInputModes, PadModesOwnAListenerAndModeZeroClears) {
    Fighter f(fighter_test::Record());
    HitsInputPush(f, HitsInputEntry(kCmdBitAttack));
    f.SetInputMode(2);
    ASSERT_NE(f.GetInputListener(), nullptr);
    EXPECT_EQ(f.GetInputListener()->m_fighter, &f);
    f.SetInputMode(3);
    EXPECT_NE(f.GetInputListener(), nullptr);
    f.SetInputMode(1);
    EXPECT_EQ(f.GetInputListener(), nullptr);
    EXPECT_EQ(f.TestCommand(1, 60), 1);  // mode 1 keeps the history
    // The check above consumed the first press, so mode 0 needs a new one; otherwise the failing
    // match below would prove nothing about clearing.
    HitsInputPush(f, HitsInputEntry(kCmdBitAttack));
    f.SetInputMode(0);
    EXPECT_EQ(f.inputRecord.pressed, 0);
    EXPECT_EQ(f.TestCommand(1, 60), 0);
    f.SetInputMode(2);  // deleted with the fighter
}

// The pad listener's block is allocated under the listener module's source name.
TEST(HitsInputModes, ThePadListenersBlockCarriesTheListenersSourceName) {
    // The category stack starts at level 1, and the clean-up at the end pops back down to that
    // same level.
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x100000), 0u);
    // The table has to exist before the listener is allocated, or no record of its block would be
    // found.
    vqd::heap_create_tracking_table();
    ASSERT_NE(vqd::g_heap_tracking_table.records, nullptr);
    {
        // The inner scope destroys the fighter while the heap is still up; its clean-up must not
        // run after the shutdown below.
        Fighter f(fighter_test::Record());
        f.SetInputMode(2);
        const void* listener = f.GetInputListener();
        ASSERT_NE(listener, nullptr);
        EXPECT_TRUE(vqd::heap_contains(listener));
        const vqd::heap_tracking_record* found = nullptr;
        // The records are searched by block address over the whole table, so the test does not
        // depend on which slot the allocation was given.
        for (uint32_t i = 0; i < vqd::kHeapTrackingRecords; ++i) {
            const vqd::heap_tracking_record& r = vqd::g_heap_tracking_table.records[i];
            if (r.address == reinterpret_cast<uint64_t>(listener)) found = &r;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->file, "src/sixaxis_listener");
        f.SetInputMode(0);
        EXPECT_EQ(f.GetInputListener(), nullptr);
    }
    while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
}

}  // namespace
