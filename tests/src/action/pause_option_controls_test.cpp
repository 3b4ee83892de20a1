// The controls page of the options screen: its rows over the real binding tables, editing and capturing.
#include "tests/src/action/pause_option_fixture.h"

namespace {
namespace pause_option_controls_test {

const char* const kInputFolders[2] = {"Orvo", "Varnel4"};

// The controls page over the real binding tables, with "input.ini" in the test's folder.
class PauseOptionControls : public PauseOptionPage {
protected:
    void SetUp() override {
        PauseOptionPage::SetUp();
        plat::os::set_known_folder_root(dir.path());
        config = std::make_unique<InputBindingConfig>(kInputFolders);
        savedConfig = g_pInputBindingConfig;
        g_pInputBindingConfig = config.get();
        keyboard = std::make_unique<InputKeyboard>(0);
        savedKeyboard = g_pInputKeyboard.load();
        g_pInputKeyboard.store(keyboard.get());
        savedStatus = g_pInputDeviceStatus;
        g_pInputDeviceStatus = &status;
        savedLockFlag = g_ControlsStoryLockFlag;
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
    }
    void TearDown() override {
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        g_ControlsStoryLockFlag = savedLockFlag;
        g_pInputDeviceStatus = savedStatus;
        g_pInputKeyboard.store(savedKeyboard);
        keyboard.reset();
        g_pInputBindingConfig = savedConfig;
        config.reset();
        PauseOptionPage::TearDown();
    }
    // The first editable binding row of the page whose action has a key, and that key.
    static int32_t FirstKeyedRow(CPauseOption& page, int32_t* key) {
        for (int32_t k = 0;; ++k) {
            const KeyConfigRow* row = page.BindingRow(k);
            if (row == nullptr) return -1;
            if (page.IsBindingRowLocked(k)) continue;
            for (const InputBinding& b : page.m_assignments->entries[page.Block()[15]].bindings)
                if (b.action == row->action && b.key != kInputKeyNone) {
                    *key = b.key;
                    return k;
                }
        }
    }
    // The first editable binding row of the page whose action has a pad button, and that button.
    static int32_t FirstPaddedRow(CPauseOption& page, int32_t* pad) {
        for (int32_t k = 0;; ++k) {
            const KeyConfigRow* row = page.BindingRow(k);
            if (row == nullptr) return -1;
            if (page.IsBindingRowLocked(k)) continue;
            for (const InputBinding& b : page.m_assignments->entries[page.Block()[15]].bindings)
                if (b.action == row->action && b.pad != kInputPadButtonNone) {
                    *pad = b.pad;
                    return k;
                }
        }
    }
    // The pad button the input system has for an action of a mode.
    int32_t ActivePad(int32_t mode, int32_t action) const {
        for (const InputBinding& b : config->ActiveTable().entries[mode].bindings)
            if (b.action == action) return b.pad;
        return -1;
    }
    std::unique_ptr<InputBindingConfig> config;
    std::unique_ptr<InputKeyboard> keyboard;
    InputBindingConfig* savedConfig = nullptr;
    InputKeyboard* savedKeyboard = nullptr;
    InputDeviceStatus status;
    InputDeviceStatus* savedStatus = nullptr;
    int32_t savedLockFlag = -1;
};

TEST_F(PauseOptionControls, SavedGameModeAndDeviceBytesOutOfRangeAreBroughtIntoRange) {
    struct Case {
        uint8_t mode, device;
        bool extras;
        uint8_t wantMode, wantDevice;
    } const cases[] = {{200, 7, true, 30, 1}, {29, 1, false, 25, 1}, {12, 0, true, 12, 0}};
    for (const Case& c : cases) {
        config->m_extraModes = c.extras ? 1 : 0;
        CPauseOption page(kPageTopMenu, 0);
        page.Open();
        page.Block()[15] = c.mode;
        page.Block()[16] = c.device;
        page.SetPage(kPageControls);
        EXPECT_EQ(page.Block()[15], c.wantMode) << int(c.mode);
        EXPECT_EQ(page.Block()[16], c.wantDevice) << int(c.device);
        EXPECT_NE(page.BindingEntries(), nullptr) << int(c.mode);
    }
}

TEST_F(PauseOptionControls, TheGameModeRowStepsOverModesThePageDoesNotShow) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 1);
    ASSERT_EQ(page.m_page, kPageControls);
    EXPECT_EQ(page.m_fixedRows, 2);
    EXPECT_EQ(page.m_scrollRows, 7);
    struct Case {
        int32_t from;
        int32_t up;
        bool extras, survivalLock;
        int32_t want;
    } const cases[] = {
        {1, 1, true, false, 5}, {5, 0, true, false, 1}, {16, 1, true, false, 18},
        {25, 1, true, false, 27}, {25, 1, true, true, 28}, {30, 1, true, false, 30},
    };
    for (const Case& c : cases) {
        config->m_extraModes = c.extras ? 1 : 0;
        keyboard->m_survivalTagLock = c.survivalLock ? 1 : 0;
        page.Block()[15] = uint8_t(c.from);
        page.m_cursor = 0;
        page.StepControlsValue(c.up);
        EXPECT_EQ(page.Block()[15], c.want) << c.from << (c.up ? " up" : " down");
    }
    // Without the extra modes the row stops at the shooting game from then on.
    config->m_extraModes = 0;
    page.Block()[15] = 25;
    page.StepControlsValue(1);
    EXPECT_EQ(page.Block()[15], 25);
    config->m_extraModes = 1;
    page.StepControlsValue(1);
    EXPECT_EQ(page.Block()[15], 25) << "the lowered maximum stays";
    // Each list of (device, mode) gives the binding rows.
    page.Block()[15] = 0;
    page.SelectBindingList();
    EXPECT_EQ(page.m_extraRows, int32_t(page.BindingEntries()->rows.size()));
}

// A cancelled edit of the game-mode or device row lists the bindings of the byte put back: the rows below
// are those of the list shown again, not of the one the steps left.
TEST_F(PauseOptionControls, CancellingAModeOrDeviceEditListsTheRestoredBindings) {
    // A mode whose keyboard list and pad list differ in length, for the device row.
    uint8_t twoLists = 0;
    {
        std::unique_ptr<KeyConfigRowTable> lists(config->CopyKeyConfigRows());
        for (uint8_t m = 1; m < 26 && twoLists == 0; ++m)
            if (lists->pages[0][m].rows.size() != lists->pages[1][m].rows.size()) twoLists = m;
    }
    ASSERT_NE(twoLists, 0);
    struct Case {
        uint32_t row;
        uint8_t mode, device;
    } const cases[] = {{0, 0, 0}, {1, twoLists, 0}, {1, twoLists, 1}};
    for (const Case& c : cases) {
        CPauseOption page(kPageTopMenu, 0);
        Enter(page, 1);
        ASSERT_EQ(page.m_page, kPageControls);
        // The page was left on this mode and device last time.
        page.Block()[15] = page.m_backup[15] = c.mode;
        page.Block()[16] = page.m_backup[16] = c.device;
        page.SelectBindingList();
        const int32_t rows = page.m_extraRows;
        page.m_cursor = c.row;
        Frame(page, kConfirm);
        ASSERT_EQ(page.m_editing, 1) << c.row;
        Frame(page, c.row == 1 && c.device == 1 ? kButtonLeft : kButtonRight);
        ASSERT_NE(page.m_extraRows, rows) << c.row << ": the step lists another set of bindings";
        Frame(page, kCancel);
        EXPECT_EQ(page.Block()[15], c.mode) << c.row;
        EXPECT_EQ(page.Block()[16], c.device) << c.row;
        EXPECT_EQ(page.m_extraRows, rows) << c.row;
        EXPECT_EQ(page.m_extraRows, int32_t(page.BindingEntries()->rows.size())) << c.row;
    }
}

TEST_F(PauseOptionControls, ACapturedKeyIsSwappedWithTheActionThatHadIt) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 1);
    page.Block()[15] = 0;
    page.Block()[16] = 1;  // keyboard and mouse
    page.SelectBindingList();
    int32_t oldKey = 0;
    const int32_t k = FirstKeyedRow(page, &oldKey);
    ASSERT_GE(k, 0);
    const int32_t action = page.BindingRow(k)->action;
    // Another action of the mode holds key 'K'.
    const int32_t taken = 'K';
    InputBinding* other = nullptr;
    for (InputBinding& b : page.m_assignments->entries[0].bindings)
        if (b.action != action && b.action != kInputActionNone) {
            other = &b;
            break;
        }
    ASSERT_NE(other, nullptr);
    other->key = taken;
    const int32_t otherAction = other->action;
    config->SaveBindings(*page.m_assignments);
    page.m_cursor = uint32_t(2 + k);  // the binding row (no scroll for the first rows)
    ASSERT_LT(k, 7);
    Frame(page, kConfirm);
    EXPECT_EQ(page.m_captureArmed, 1);
    Frame(page, 0);  // confirm let go: capturing
    EXPECT_EQ(page.m_captureState, 1);
    EXPECT_EQ(page.m_captureAction, action);
    keyboard->m_capturedKey = 257;  // the mouse wheel is refused: still waiting
    Frame(page, 0);
    EXPECT_EQ(page.m_capturedKey, kInputKeyNone);
    keyboard->m_capturedKey = taken;
    Frame(page, 0);
    EXPECT_EQ(page.m_capturedKey, taken);
    Frame(page, 0);  // the register is cleared for the release
    EXPECT_EQ(keyboard->m_capturedKey, kInputKeyNone);
    Frame(page, 0);  // released: committed
    EXPECT_EQ(page.m_captureState, 2);
    const BindingTable& active = config->ActiveTable();
    int32_t gotAction = -1, gotOther = -1;
    for (const InputBinding& b : active.entries[0].bindings) {
        if (b.action == action) gotAction = b.key;
        if (b.action == otherAction) gotOther = b.key;
    }
    EXPECT_EQ(gotAction, keyboard->SubstituteKey(taken));
    EXPECT_EQ(gotOther, oldKey) << "the other action takes the edited one's old key";
}

TEST_F(PauseOptionControls, TheFixedRowsNameTheModeAndDeviceAndLockedBindingRowsLoseTheirFrame) {
    CFont font;
    g_pFont = &font;
    const char* saved[4] = {GameModeText, DeviceText, BindingContextAdventureText, KeyboardMouseText};
    GameModeText = "mode";
    DeviceText = "device";
    BindingContextAdventureText = "adventure";
    KeyboardMouseText = "keys";
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 1);
    page.Block()[15] = 0;
    page.Block()[16] = 1;
    page.SelectBindingList();
    ASSERT_GT(page.m_extraRows, 0);
    // The first binding row's action on a mouse button: locked on the keyboard device.
    for (InputBinding& b : page.m_assignments->entries[0].bindings)
        if (b.action == page.BindingRow(0)->action) b.key = 259;
    ASSERT_TRUE(page.IsBindingRowLocked(0));
    Frame(page, 0);
    const int32_t before = font.m_prints;
    page.Draw();
    ASSERT_GE(font.m_prints - before, 4);
    if (font.m_prints - before <= 8) {
        EXPECT_STREQ(font.m_recent[before % 8].text, "mode");
        EXPECT_STREQ(font.m_recent[(before + 1) % 8].text, "adventure");
        EXPECT_STREQ(font.m_recent[(before + 2) % 8].text, "device");
        EXPECT_STREQ(font.m_recent[(before + 3) % 8].text, "keys");
    }
    // A binding row shows its action as the glyph markup of the mode.
    EXPECT_EQ(font.m_lastText[0], '<');
    EXPECT_NE(std::strchr(font.m_lastText, ','), nullptr);
    for (int32_t slot = 2; slot < page.VisibleRows(); ++slot) {
        const bool hidden = (page.Part(0)->FindNode(RowGroupNode(slot))->flags & kCseNodeForcedHidden) != 0;
        EXPECT_EQ(hidden, page.IsBindingRowLocked(slot - 2)) << slot;
    }
    GameModeText = saved[0];
    DeviceText = saved[1];
    BindingContextAdventureText = saved[2];
    KeyboardMouseText = saved[3];
    g_pFont = nullptr;
}

TEST_F(PauseOptionControls, EachBindingRowShowsAButtonTagTheMarkupResolvesToItsActionInTheMode) {
    CFont font;
    g_pFont = &font;
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 1);
    // Mode 12, the koi-koi game, has a slash in its context's name.
    for (const auto& [mode, device] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{12, 0}, std::pair{12, 1}}) {
        page.Block()[15] = uint8_t(mode);
        page.Block()[16] = uint8_t(device);
        page.SelectBindingList();
        ASSERT_GT(page.m_extraRows, 0) << mode;
        Frame(page, 0);
        const int32_t before = font.m_prints;
        page.Draw();
        // The last text printed is the value of the last visible binding row.
        int32_t last = -1;
        for (int32_t slot = 2; slot < page.VisibleRows(); ++slot)
            if (page.BindingRow(slot - 2) != nullptr) last = slot - 2;
        ASSERT_GE(last, 0);
        ASSERT_GT(font.m_prints, before);
        FontToken tag;
        const size_t n = FontReadToken(font.m_lastText, false, &tag);
        ASSERT_EQ(n, std::strlen(font.m_lastText)) << font.m_lastText;
        ASSERT_EQ(tag.kind, kFontTokenAction) << font.m_lastText;
        EXPECT_EQ(config->GetActionId(tag.name), page.BindingRow(last)->action) << font.m_lastText;
        EXPECT_EQ(config->GetContextId(tag.context), mode) << font.m_lastText;
    }
    g_pFont = nullptr;
}

TEST(PauseOptionGlyphs, TheBindingsTakeTheGlyphsOfTheirDeviceAndOneBindingHasItsOwnText) {
    struct Case {
        uint8_t device, padIcon;
        int32_t detected, kind;
    };
    // Keyboard device: the keyboard's glyphs whatever the icon choice; a pad: the chosen set, the detected
    // pad for the automatic choice and for a byte out of range.
    for (const Case& c : {Case{1, 2, 4, 1}, Case{0, 0, 4, 4}, Case{0, 1, 4, 5}, Case{0, 2, 4, 3}, Case{0, 3, 4, 6},
                          Case{0, 9, 5, 5}})
        EXPECT_EQ(BindingGlyphKind(c.device, c.padIcon, c.detected), c.kind) << int(c.device) << int(c.padIcon);
    EXPECT_EQ(BindingGlyphOverrideColumn(24, 7, 1), 536);
    EXPECT_EQ(BindingGlyphOverrideColumn(24, 7, 3), 537);
    EXPECT_EQ(BindingGlyphOverrideColumn(24, 8, 1), -1);
    EXPECT_EQ(BindingGlyphOverrideColumn(23, 7, 1), -1);
}

TEST_F(PauseOptionControls, DrawingTheBindingsLeavesTheActiveGlyphKindAsItWas) {
    CFont font;
    g_pFont = &font;
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 1);
    page.Block()[16] = 1;  // the keyboard's glyphs for the rows
    page.SelectBindingList();
    ASSERT_GT(page.m_extraRows, 0);
    keyboard->m_activeDevice = kInputDeviceGamepad;
    keyboard->m_automaticGlyph = 0;
    keyboard->m_forcedGlyph = 5;
    Frame(page, 0);
    const int32_t before = font.m_prints;
    page.Draw();
    EXPECT_GT(font.m_prints, before);
    EXPECT_EQ(font.m_lastText[0], '<');
    EXPECT_EQ(keyboard->m_activeDevice, kInputDeviceGamepad);
    EXPECT_EQ(keyboard->m_automaticGlyph, 0);
    EXPECT_EQ(keyboard->GetActiveDevice(), 5);
    g_pFont = nullptr;
}

TEST_F(PauseOptionControls, TheFunctionButtonsAskForTheDefaultsAndResetAllPopups) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 1);
    ASSERT_EQ(page.m_page, kPageControls);
    Frame(page, kButtonDefaults);
    EXPECT_EQ(page.m_requestedPopup, kPopupControlsDefaults);
    EXPECT_EQ(page.m_lastCue, kCueDecide);
    Frame(page, kButtonResetAll);
    EXPECT_EQ(page.m_requestedPopup, kPopupResetAllBindings);
}

// In the menu input context the function buttons answer the trigger mask, elsewhere the buttons pressed
// this frame: a button in only the other mask asks for nothing.
TEST_F(PauseOptionControls, TheFunctionButtonsReadTheTriggerMaskOnlyInTheMenuContext) {
    struct Case {
        int32_t context;
        bool triggered;  // the button is in the trigger mask, else in the pressed mask
        bool asks;
    };
    const Case cases[] = {
        {kInputContextUI, true, true},
        {kInputContextUI, false, false},
        {0, false, true},
        {0, true, false},
    };
    for (const Case& c : cases) {
        for (const auto& [button, popup] : {std::pair{kButtonDefaults, kPopupControlsDefaults}, std::pair{kButtonResetAll, kPopupResetAllBindings}}) {
            CPauseOption page(kPageTopMenu, 0);
            Enter(page, 1);
            ASSERT_EQ(page.m_page, kPageControls);
            keyboard->m_context = c.context;
            OptionInput in;
            (c.triggered ? in.triggered : in.pressed) = button;
            in.confirm = kConfirm;
            in.cancel = kCancel;
            page.SetInput(in);
            Pump();
            page.Update();
            EXPECT_EQ(page.m_requestedPopup, c.asks ? popup : -1) << c.context << " " << c.triggered << " " << button;
            keyboard->m_context = 0;
        }
    }
}

// The listener's pressed and held words are read through its enabled buttons: a function button the
// reader has switched off asks for nothing, whichever input context is current.
TEST_F(PauseOptionControls, AFunctionButtonTheReaderHasSwitchedOffAsksForNothing) {
    vqd::library_context* c = vqd::g_library_context;
    vqd::PadState states[vqd::kPadStateCount] = {};
    c->input_device_table = states;
    c->input_device_count = vqd::kPadStateCount;
    new CActInputDeviceManager();
    for (const bool enabled : {true, false}) {
        CPauseOption page(kPageTopMenu, 0);
        Enter(page, 1);
        ASSERT_EQ(page.m_page, kPageControls);
        ASSERT_NE(page.m_padListener, nullptr);
        auto* listener = static_cast<CSIXAXISListener*>(page.m_padListener);
        PadButtonState* pad = listener->GetInputState();
        ASSERT_NE(pad, nullptr);
        // The listener reads with its own pair.
        listener->m_claim.buttons = enabled ? -1 : ~static_cast<int32_t>(kButtonDefaults);
        pad->pressed = kButtonDefaults;
        Pump();
        page.Update();
        EXPECT_EQ(page.m_requestedPopup, enabled ? kPopupControlsDefaults : -1) << enabled;
        pad->pressed = 0;
    }
    delete g_pInputDeviceManager;
    c->input_device_table = nullptr;
    c->input_device_count = 0;
}

TEST_F(PauseOptionControls, TheEditInProgressFlagFollowsAnEditAndACapture) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 1);
    page.m_cursor = 1;  // the device row
    Frame(page, kConfirm);
    EXPECT_EQ(g_OptionEditInProgress, 1);
    Frame(page, kCancel);
    EXPECT_EQ(g_OptionEditInProgress, 0);
    int32_t key = 0;
    const int32_t k = FirstKeyedRow(page, &key);
    ASSERT_GE(k, 0);
    page.m_cursor = 2;
    page.m_scroll = k;
    Frame(page, kConfirm);
    EXPECT_EQ(g_OptionEditInProgress, 1);
    page.CancelCapture();
    EXPECT_EQ(g_OptionEditInProgress, 0);
}

TEST_F(PauseOptionControls, EscapeEndsACaptureWithoutChangingABinding) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 1);
    page.Block()[15] = 0;
    page.Block()[16] = 1;
    page.SelectBindingList();
    int32_t oldKey = 0;
    const int32_t k = FirstKeyedRow(page, &oldKey);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 7);
    const BindingTable before = config->ActiveTable();
    page.m_cursor = uint32_t(2 + k);
    Frame(page, kConfirm);
    Frame(page, 0);
    keyboard->m_capturedKey = 27;
    Frame(page, 0);
    EXPECT_EQ(page.m_captureState, 2);
    EXPECT_EQ(page.m_lastCue, kCueCancel);
    EXPECT_TRUE(config->ActiveTable() == before);
    Frame(page, 0);  // disarms
    EXPECT_EQ(page.m_captureArmed, 0);
}

TEST_F(PauseOptionControls, WithTwoControllersACaptureListensOnlyToThePadThatStartedIt) {
    // The two players' pads are pad states 1 and 2; the capture starts from one and the other presses first.
    struct Case {
        int32_t startState, otherState, wantPad;
    } const cases[] = {{1, 2, 0}, {2, 1, 1}};
    keyboard->m_twoPlayerGame = 1;
    keyboard->m_playerPadState[0] = 1;
    keyboard->m_playerPadState[1] = 2;
    for (const Case& c : cases) {
        CPauseOption page(kPageTopMenu, 0);
        Enter(page, 1);
        page.Block()[15] = 0;
        page.Block()[16] = 0;  // gamepad
        page.SelectBindingList();
        int32_t oldPad = 0;
        const int32_t k = FirstPaddedRow(page, &oldPad);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 7);
        const int32_t action = page.BindingRow(k)->action;
        const int32_t newPad = oldPad == 5 ? 6 : 5;
        page.m_cursor = uint32_t(2 + k);
        status.m_activePadState = c.startState;
        Frame(page, kConfirm);
        Frame(page, 0);  // confirm let go: capturing
        ASSERT_EQ(page.m_captureState, 1) << c.startState;
        EXPECT_EQ(page.m_capturePad, c.wantPad) << c.startState;
        // The other player's button is not taken.
        status.m_activePadState = c.otherState;
        keyboard->m_lastPadButton = newPad;
        Frame(page, 0);
        EXPECT_EQ(page.m_capturedPadButton, kInputPadButtonNone) << c.startState;
        // The starting player's is, and it is bound once released.
        status.m_activePadState = c.startState;
        Frame(page, 0);
        EXPECT_EQ(page.m_capturedPadButton, newPad) << c.startState;
        Frame(page, 0);  // the register is cleared for the release
        Frame(page, 0);  // released: committed
        EXPECT_EQ(page.m_captureState, 2) << c.startState;
        EXPECT_EQ(ActivePad(0, action), newPad) << c.startState;
    }
}

TEST_F(PauseOptionControls, WhileAKeyIsAwaitedAPopupAsksForItAndGoesWithTheCapture) {
    CFont font;
    g_pFont = &font;
    const char* savedLabel = GameModeText;
    GameModeText = "Tester mode";
    // The device row and the binding mode's name stay blank, so that the page's texts fit the font's record of
    // the last eight.
    const char* savedBlank[4] = {DeviceText, KeyboardMouseText, GamepadText, BindingContextAdventureText};
    DeviceText = KeyboardMouseText = GamepadText = BindingContextAdventureText = "";
    // The page of the pause menu queues its texts; over a minigame it draws them at once.
    struct Case {
        int32_t inMinigame, wantMode;
    } const cases[] = {{0, 2}, {1, 1}};
    for (const Case& c : cases) {
        CPauseOption page(c.inMinigame != 0 ? kPageControls : kPageTopMenu, c.inMinigame);
        if (c.inMinigame != 0) {
            OpenShown(page);
            for (int32_t f = 0; f < kMinigameInputDelay; ++f) Frame(page, 0);
        } else {
            Enter(page, 1);
        }
        page.Block()[16] = 1;  // keyboard and mouse
        page.SelectBindingList();
        int32_t key = 0;
        const int32_t k = FirstKeyedRow(page, &key);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 7);
        page.m_cursor = uint32_t(2 + k);
        Frame(page, kConfirm);
        const int32_t before = font.m_prints;
        page.Draw();
        EXPECT_EQ(page.m_capturePopup, nullptr) << "no popup before the confirm is let go";
        // The game-mode row's label is the page's first text.
        ASSERT_GT(font.m_prints, before);
        EXPECT_STREQ(font.m_recent[before % 8].text, "Tester mode");
        EXPECT_EQ(font.m_recent[before % 8].mode, c.wantMode) << "the fixed row's label";
        Frame(page, 0);  // capturing
        ASSERT_EQ(page.m_captureState, 1);
        page.Draw();
        ASSERT_NE(page.m_capturePopup, nullptr) << c.inMinigame;
        EXPECT_STREQ(font.m_lastText, "このアクションに割り当てたいキーを押してください");
        EXPECT_EQ(font.m_lastMode, c.wantMode);
        const CSpriteWindowPart& fill = page.m_capturePopup->m_fill;
        EXPECT_FLOAT_EQ(fill.m_x, 640.0f);
        EXPECT_FLOAT_EQ(fill.m_y, 360.0f);
        EXPECT_EQ(fill.m_priority, 8192u);
        font.SetSize(18);
        EXPECT_FLOAT_EQ(fill.m_width, font.GetTextWidth("このアクションに割り当てたいキーを押してください") + 60.0f)
            << "as wide as the prompt with its margin";
        font.ResetDrawState();
        keyboard->m_capturedKey = 27;  // Escape ends the capture and the popup with it
        Frame(page, 0);
        EXPECT_EQ(page.m_capturePopup, nullptr);
    }
    GameModeText = savedLabel;
    DeviceText = savedBlank[0], KeyboardMouseText = savedBlank[1], GamepadText = savedBlank[2];
    BindingContextAdventureText = savedBlank[3];
    g_pFont = nullptr;
}

TEST_F(PauseOptionControls, TheStoryFlagLocksTheBindingRowOfLabel24) {
    constexpr int32_t kLockSlot = 40;
    g_ControlsStoryLockFlag = kLockSlot;
    struct Case {
        int32_t label;
        bool flag, locked;
    } const cases[] = {{24, true, true}, {24, false, false}, {23, true, false}};
    for (const Case& c : cases) {
        CPauseOption page(kPageTopMenu, 0);
        Enter(page, 1);
        page.Block()[15] = 0;
        page.Block()[16] = 1;
        page.SelectBindingList();
        int32_t key = 0;
        const int32_t k = FirstKeyedRow(page, &key);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 7);
        // The input system's list names this row with the case's label.
        page.m_displayLists->pages[1][0].rows[size_t(k)].label = c.label;
        CScenarioState::SetNamedFlag(kLockSlot, c.flag ? 1 : 0);
        EXPECT_EQ(page.IsBindingRowLocked(k), c.locked) << c.label << c.flag;
        page.m_cursor = uint32_t(2 + k);
        Frame(page, kConfirm);
        EXPECT_EQ(page.m_captureArmed, c.locked ? 0 : 1) << "a locked row takes no capture";
        if (page.m_captureArmed != 0) page.CancelCapture();
    }
}

}  // namespace pause_option_controls_test
}  // namespace
