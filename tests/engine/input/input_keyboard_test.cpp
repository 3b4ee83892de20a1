/*
 * Tests the keyboard object's lookups between keys, pad buttons and actions, along with the state
 * that steers them: context, override, layout, active device, capture and pad assignment. Each
 * test calls Start() first, because Kb() dereferences a global pointer. Binding edits travel
 * through the binding config's SaveBindings, and the keyboard's own lookups then show whether they
 * arrived. In the results, key 300 and pad 255 stand for no key and no pad button.
 */
#include "engine/input/input_keyboard.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/input/input_fixture.h"

namespace {

using input_test::InputTest;
using KeyboardTest = InputTest;

// Saves a copy of the active table changed by edit, as the key-configuration page does.
template <class Edit>
void SaveEdited(Edit edit) {
    // The unique_ptr owns the copy and frees it on return. The edit touches only this copy, so the
    // active table changes when SaveBindings takes it and not before.
    std::unique_ptr<BindingTable> table(g_pInputBindingConfig->CopyActiveTable());
    edit(*table);
    g_pInputBindingConfig->SaveBindings(*table);
}

// Changes each binding of the action in that context and leaves other actions alone, even one
// already on the same pad button. Exchanging two buttons therefore takes two calls. An action the
// context lacks changes nothing, and the context indexes the entries without a range check.
void SetPad(BindingTable& t, int32_t context, int32_t action, int32_t pad) {
    for (InputBinding& b : t.entries[context].bindings)
        if (b.action == action) b.pad = pad;
}

TEST_F(KeyboardTest, KeysThatAreNeverReadStayUpWhateverTheirState) {
    Start();
    struct Case {
        uint32_t key;
        bool down;
    };
    for (const Case c : {Case{0x1B, true}, Case{'W', true}, Case{0xA6, false}, Case{0xC5, false}, Case{0x5B, false},
                         Case{0x10, false}, Case{0xF3, false}}) {
        plat::window::control().key_down(c.key);
        EXPECT_EQ(Kb().IsKeyDown(static_cast<int32_t>(c.key)), c.down) << c.key;
        // Released before the next case, so one key's state cannot leak into another's result.
        plat::window::control().key_up(c.key);
        EXPECT_FALSE(Kb().IsKeyDown(static_cast<int32_t>(c.key))) << c.key;
    }
    // Reserved and blocked are separate properties: 0x1B is reserved yet read as down in the loop
    // above, while 0xF3 is blocked without being reserved.
    EXPECT_TRUE(Kb().IsReservedKey(0x1B));
    EXPECT_FALSE(InputKeyboard::IsKeyBlocked(0x1B));
    EXPECT_FALSE(Kb().IsReservedKey(0xF3));
    EXPECT_TRUE(InputKeyboard::IsKeyBlocked(0xF3));
}

TEST_F(KeyboardTest, LayoutsSubstituteTheirKeys) {
    Start();
    struct Case {
        uintptr_t layout;
        int32_t kind;
        int32_t from, to;
    };
    const Case kCases[] = {
        {0x04070407, 2, 'Z', 'Y'}, {0x04070407, 2, 'Y', 'Y'},     {0x040C040C, 1, 'W', 'Z'},
        {0x040C040C, 1, 'Q', 'A'}, {0x080C080C, 1, 'M', 0xBA},    {0x08130813, 4, 'A', 'Q'},
        {0x08090809, 3, 0xDF, 0xC0}, {0x04090409, 0, 'Z', 'Z'},
    };
    for (const Case& c : kCases) {
        Kb().SetLayout(c.layout);
        EXPECT_EQ(Kb().GetLayoutKind(), c.kind) << std::hex << c.layout;
        EXPECT_EQ(Kb().SubstituteKey(c.from), c.to) << std::hex << c.layout;
        // Under kind 2 both Z and Y become Y, so the reverse lookup has one answer for two
        // sources: Y gives Z, also for the case that started from Y.
        EXPECT_EQ(Kb().UnsubstituteKey(c.to), c.kind == 2 && c.from == 'Y' ? 'Z' : c.from) << std::hex << c.layout;
    }
}

TEST_F(KeyboardTest, LookupsHonourTheOverrideAndTheCurrentContext) {
    Start();
    InputKeyboard& k = Kb();
    EXPECT_EQ(k.ActionToKey(eInputAction_Button_Triangle, 0), ' ');
    k.m_contextOverride = 11;  // Chohan
    // The call still passes context 0, but the override wins, so the answer changes from the space
    // bar to Z.
    EXPECT_EQ(k.ActionToKey(eInputAction_Button_Triangle, 0), 'Z');
    EXPECT_EQ(k.PadToAction(3, 0), eInputAction_Button_Triangle);
    k.m_contextOverride = kInputNoOverride;
    k.SetContext(1);
    EXPECT_EQ(k.m_previousContext, 0);
    EXPECT_EQ(k.PadToAction(0, kInputContextCurrent), 46);  // Combat: Battle_Dodge
    EXPECT_EQ(k.ActionToPad(46, kInputContextCurrent), 0);
    EXPECT_EQ(k.ActionToKey(153, kInputContextCurrent), 300);
    EXPECT_EQ(k.ActionToPad(153, kInputContextCurrent), 255);
    EXPECT_TRUE(k.ContextHasKey(' ', kInputContextCurrent));
    EXPECT_FALSE(k.ContextHasKey(0x0D, kInputContextCurrent));
    // The UI context comes from the default table the swapped flag chooses.
    EXPECT_EQ(k.PadToAction(0, kInputContextUI), eInputAction_Button_Cross);
    k.SetSwappedDefaults(1);
    EXPECT_EQ(k.PadToAction(0, kInputContextUI), eInputAction_Button_Circle);
    k.SetContext(6);
    EXPECT_EQ(k.m_previousContext, 1);
    k.SetContext(1);
    // With switching disallowed, SetContext(5) must leave both fields alone. The path so far was
    // 1, 6, 1, hence current 1 and previous 6.
    k.m_contextSwitchAllowed = 0;
    k.SetContext(5);
    EXPECT_EQ(k.m_context, 1);
    EXPECT_EQ(k.m_previousContext, 6);
}

TEST_F(KeyboardTest, PadButtonsReachTheGameInTheStandardLayout) {
    Start();
    // The player put Cross on the top face button and Triangle on the bottom one.
    SaveEdited([](BindingTable& t) {
        SetPad(t, 0, eInputAction_Button_Cross, 3);
        SetPad(t, 0, eInputAction_Button_Triangle, 0);
    });
    InputKeyboard& k = Kb();
    // The lookup takes two steps: physical button 3 is bound to Cross in the saved table, and
    // Cross sits on 0 in the standard layout.
    EXPECT_EQ(k.RemapPadButton(3, kInputContextCurrent), 0);
    EXPECT_EQ(k.RemapPadButton(0, kInputContextCurrent), 3);
    EXPECT_EQ(k.RemapPadButton(24, kInputContextCurrent), 255);  // no action behind it
    k.SetContext(kInputContextPressAnyButton);
    EXPECT_EQ(k.RemapPadButton(3, kInputContextCurrent), 3);
    k.SetContext(0);
    // A running capture bypasses the remapping, so button 3 comes back as 3 although the saved
    // table still has it on Cross.
    k.BeginCapture(7);
    EXPECT_EQ(k.RemapPadButton(3, kInputContextCurrent), 3);
    k.EndCapture();
    EXPECT_EQ(k.m_captureArgument, 0);
    EXPECT_EQ(k.m_capturedKey, 300);
}

TEST_F(KeyboardTest, ActiveDeviceAndForcedGlyphs) {
    Start();
    InputKeyboard& k = Kb();
    EXPECT_EQ(k.GetActiveDevice(), kInputDeviceKeyboardMouse);
    k.m_automaticGlyph = 0;
    k.m_forcedGlyph = kInputDeviceLibrary;
    EXPECT_EQ(k.GetActiveDevice(), kInputDeviceKeyboardMouse);
    k.SetActiveDevice(kInputDeviceGamepad);
    // The forced glyph replaces a pad device only; with the keyboard active, the same setting had
    // no effect above.
    EXPECT_EQ(k.GetActiveDevice(), kInputDeviceLibrary);
    k.SetActiveDevice(kInputDeviceJoystick);
    EXPECT_EQ(k.m_lastPadKind, kInputDeviceJoystick);
    k.SetActiveDevice(kInputDeviceKeyboardMouse);
    // Switching to the keyboard keeps the last pad kind instead of overwriting it.
    EXPECT_EQ(k.m_lastPadKind, kInputDeviceJoystick);
    // START and SELECT trade places for the keyboard.
    k.m_startSelectExchange = 1;
    EXPECT_EQ(k.DefaultPadToAction(8, 0), eInputAction_Button_Touchpad);
    EXPECT_EQ(k.DefaultPadToAction(9, 0), eInputAction_Button_Options);
    k.SetActiveDevice(kInputDeviceGamepad);
    // The exchange flag is still set here, yet button 8 is Options again because a pad is active.
    EXPECT_EQ(k.DefaultPadToAction(8, 0), eInputAction_Button_Options);
}

TEST_F(KeyboardTest, GlyphCodesFollowTheDeviceAndTheBindings) {
    Start();
    SaveEdited([](BindingTable& t) { SetPad(t, 0, eInputAction_Button_Cross, 2); });
    InputKeyboard& k = Kb();
    k.SetLayout(0x040C040C);  // French: the glyph holder substitutes, this lookup does not
    InputGlyphCode g;
    k.GetGlyphCode(&g, 0, 0);
    EXPECT_EQ(g.device, kInputDeviceKeyboardMouse);
    EXPECT_EQ(g.key, 'E');
    k.SetActiveDevice(kInputDeviceGamepad);
    // A fresh struct for each lookup keeps values from the previous one from satisfying the
    // checks.
    g = InputGlyphCode{};
    k.GetGlyphCode(&g, 0, 0);
    EXPECT_EQ(g.device, kInputDeviceGamepad);
    EXPECT_EQ(g.pad, 2);
    EXPECT_EQ(g.key, 300);
    g = InputGlyphCode{};
    k.GetGlyphCode(&g, 0, kInputContextPressAnyButton);
    // This context ignores the saved move of Cross to pad 2 and reports key M and pad 0.
    EXPECT_EQ(g.key, 'M');
    EXPECT_EQ(g.pad, 0);
    g = InputGlyphCode{};
    k.GetGlyphCode(&g, 24, 0);  // no binding and no default key
    EXPECT_EQ(g.pad, 24);
}

TEST_F(KeyboardTest, EmulationKeysGoThroughThePlayersBindings) {
    Start();
    InputKeyboard& k = Kb();
    // M is the built-in key of button 0, which is Cross, and Adventure binds Cross to E.
    EXPECT_EQ(k.EmulationKeyFor('M', 0), 'E');  // cross in Adventure
    EXPECT_EQ(k.EmulationKeyFor('W', 0), 'W');
    EXPECT_EQ(k.EmulationKeyFor(9, 0), 9);      // a key no button has by default is read as it is
    k.SetLayout(0x04070407);
    SaveEdited([](BindingTable& t) {
        for (InputBinding& b : t.entries[0].bindings)
            if (b.action == eInputAction_Button_Cross) b.key = 'Z';
    });
    // The bound key passes through the layout as well: M leads to Cross, Cross to Z, and the
    // German layout turns Z into Y.
    EXPECT_EQ(k.EmulationKeyFor('M', 0), 'Y');
}

TEST_F(KeyboardTest, ResettingOneContextRestoresItsDefaultsInTheFileAndTheCopy) {
    Start();
    SaveEdited([](BindingTable& t) { SetPad(t, 0, eInputAction_Button_Cross, 7); });
    InputKeyboard& k = Kb();
    EXPECT_EQ(k.ActionToPad(eInputAction_Button_Cross, 0), 7);
    k.ResetContextBindings(kInputContextCurrent);
    EXPECT_EQ(k.ActionToPad(eInputAction_Button_Cross, 0), 0);
    // The config's table is compared too, since the keyboard's lookup alone would not show that
    // both were reset.
    EXPECT_EQ(g_pInputBindingConfig->ActiveTable().entries[0].bindings,
              g_pInputBindingConfig->DefaultTable().entries[0].bindings);
    k.SetSwappedDefaults(1);
    k.ResetAllBindings();
    EXPECT_EQ(k.ActionToPad(eInputAction_Button_Cross, 0), 1);
    // With the swapped layout one context is reset to the swapped defaults too.
    SaveEdited([](BindingTable& t) { SetPad(t, 0, eInputAction_Button_Cross, 7); });
    // Cross is on 7 again before this call, so the 1 below can come only from this reset and not
    // from the earlier one.
    k.ResetContextBindings(0);
    EXPECT_EQ(k.ActionToPad(eInputAction_Button_Cross, 0), 1);
    EXPECT_EQ(g_pInputBindingConfig->ActiveTable().entries[0].bindings,
              g_pInputBindingConfig->SwappedDefaultTable().entries[0].bindings);
}

TEST_F(KeyboardTest, PadAssignmentMarksThePlayerUntilItEnds) {
    Start();
    InputKeyboard& k = Kb();
    k.m_playerPadState[1] = 4;
    k.m_playerDeviceKind[1] = 3;
    // Resetting the slot also starts the assignment: it clears the values seeded above and marks
    // player 1 as the one being assigned.
    k.ResetKeySlot(1);
    EXPECT_EQ(k.m_assigningPlayer, 1);
    EXPECT_EQ(k.m_playerPadState[1], -1);
    EXPECT_EQ(k.m_playerDeviceKind[1], 0);
    EXPECT_EQ(k.m_padAssignRunning, 1);
    k.EndPadAssign();
    EXPECT_EQ(k.m_assigningPlayer, -1);
    EXPECT_EQ(k.m_padAssignRunning, 0);
    // Valid indices are 0 and 1, so 2 is ignored and no assignment starts.
    k.BeginPadAssign(2);  // there are two players only
    EXPECT_EQ(k.m_assigningPlayer, -1);
    EXPECT_EQ(k.m_padAssignRunning, 0);
}

}  // namespace
