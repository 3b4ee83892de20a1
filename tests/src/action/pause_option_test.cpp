#include "tests/src/action/pause_option_fixture.h"

namespace {

TEST_F(PauseOptionPage, LeavingAnUnchangedPageWritesNothingAndAChangedOneWritesOnce) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 2);
    ASSERT_EQ(page.m_page, kPageGameplay);
    Frame(page, kCancel);
    EXPECT_EQ(page.m_page, kPageTopMenu);
    EXPECT_EQ(data.m_writes, 0);

    Frame(page, 0);
    page.m_cursor = 2;
    Frame(page, kConfirm);
    Frame(page, 0);
    MoveTo(page, 5);  // subtitles, on by default
    Frame(page, kConfirm);
    Frame(page, kButtonLeft);
    Frame(page, kConfirm);
    EXPECT_EQ(data.m_options[5], 0);
    Frame(page, kCancel);
    EXPECT_EQ(data.m_writes, 1);
    EXPECT_EQ(page.m_flags & kFlagInPauseMenu, 0u);
    Frame(page, 0);
    Frame(page, kCancel);  // leaving from the top menu: the block is as saved
    EXPECT_EQ(page.m_finished, 1);
    EXPECT_EQ(data.m_writes, 1);
}

// Turning pad vibration off on the gameplay page reaches the input layer when the page is left: the pad is
// sent no vibration after that.
TEST_F(PauseOptionPage, PadVibrationOffReachesTheInputLayerWhenThePageIsLeft) {
    InputDeviceStatus status;
    struct Restore {
        InputDeviceStatus* saved = g_pInputDeviceStatus;
        ~Restore() { g_pInputDeviceStatus = saved; }
    } restore;
    g_pInputDeviceStatus = &status;
    ASSERT_EQ(status.m_vibrationEnabled, 1);
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 2);
    ASSERT_EQ(page.m_page, kPageGameplay);
    int32_t row = -1;
    for (int32_t i = 0; i < page.m_rowCount; ++i)
        if (page.m_rows[i] == 12) row = i;  // the vibration row edits byte 20
    ASSERT_GE(row, 0);
    ASSERT_EQ(data.m_options[20], 1);
    // The list scrolls: the cursor's row is the scroll plus the cursor.
    for (int32_t i = 0; i < 2 * page.m_rowCount && int32_t(page.m_scroll + page.m_cursor) < row; ++i) page.CursorDown();
    ASSERT_EQ(int32_t(page.m_scroll + page.m_cursor), row);
    Frame(page, kConfirm);
    Frame(page, kButtonLeft);
    Frame(page, kConfirm);
    EXPECT_EQ(data.m_options[20], 0);
    Frame(page, kCancel);
    EXPECT_EQ(status.m_vibrationEnabled, 0);
}

TEST_F(PauseOptionPage, CancelInTheFirst45FramesOfAMinigamePauseDoesNothing) {
    CPauseOption page(kPageControls, 1);
    page.Open();  // the frames that load the layout count, too
    EXPECT_EQ(page.m_fixedRows, 2);  // an entry page takes the counts of its page, as when chosen from the menu
    EXPECT_EQ(page.m_scrollRows, 7);
    for (int32_t f = 0; f < kMinigameInputDelay - 1; ++f) Frame(page, kCancel);
    EXPECT_EQ(page.m_page, kPageControls);
    Frame(page, kCancel);
    EXPECT_EQ(page.m_page, kPageTopMenu);
    EXPECT_EQ(page.m_lastCue, kCueCancel);
}

TEST_F(PauseOptionPage, CancellingAnEditRestoresTheBackedUpByteAfterSeveralSteps) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 2);
    MoveTo(page, 7);  // brightness
    Frame(page, kConfirm);
    for (int32_t n = 0; n < 3; ++n) Frame(page, kButtonRight);
    EXPECT_EQ(data.m_options[7], 130);
    Frame(page, kCancel);
    EXPECT_EQ(data.m_options[7], 100);
    EXPECT_EQ(page.m_editing, 0);
    EXPECT_EQ(page.m_lastCue, kCueCancel);
}

// A cancelled edit of the icon row puts the glyphs back with the byte: the input system shows the saved
// choice again, not the one the steps tried.
TEST_F(PauseOptionPage, CancellingAnIconEditPutsTheGlyphsBackWithTheByte) {
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    data.m_options[19] = 0;
    data.ApplyPadKind();
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 2);
    int32_t visible = -1;
    for (int32_t i = 0; i < page.m_rowCount; ++i)
        if (page.m_rows[i] == kGameplayIconRow) visible = i;
    ASSERT_GE(visible, 0);
    for (int32_t n = 0; n < 20 && page.CursorRow() < visible; ++n) page.CursorDown();
    ASSERT_EQ(page.CursorRow(), visible);
    Frame(page, kConfirm);
    Frame(page, kButtonRight);
    Frame(page, kButtonRight);
    EXPECT_EQ(data.m_options[19], 2);
    EXPECT_EQ(keyboard.m_automaticGlyph, 0) << "the steps show their glyphs at once";
    EXPECT_EQ(keyboard.m_forcedGlyph, 3);
    Frame(page, kCancel);
    EXPECT_EQ(data.m_options[19], 0);
    EXPECT_EQ(keyboard.m_automaticGlyph, 1);
    EXPECT_EQ(keyboard.m_forcedGlyph, 2);
    g_pInputKeyboard.store(savedKeyboard);
}

TEST_F(PauseOptionPage, StepsStopAtTheRangeEndsAndTheArrowsFollow) {
    struct Case {
        uint8_t start;
        uint32_t button;
        uint8_t after;
        int32_t left, right;
    };
    const Case cases[] = {
        {195, kButtonRight, 200, 1, 0},  // a step that would pass the maximum stops at it
        {5, kButtonLeft, 0, 0, 1},       // and one below the minimum does not wrap the byte
        {200, kButtonRight, 200, 1, 0},  // at the end: no step, no cue
        {100, kButtonLeft, 90, 1, 1},
    };
    for (const Case& c : cases) {
        CPauseOption page(kPageTopMenu, 0);
        Enter(page, 2);
        MoveTo(page, 7);
        data.m_options[7] = c.start;
        Frame(page, kConfirm);
        page.m_lastCue = 0;
        Frame(page, c.button);
        EXPECT_EQ(data.m_options[7], c.after) << int(c.start);
        EXPECT_EQ(page.m_lastCue, c.start == c.after ? 0u : kCueCursor) << int(c.start);
        EXPECT_EQ(page.m_leftArrowShown, c.left) << int(c.start);
        EXPECT_EQ(page.m_rightArrowShown, c.right) << int(c.start);
    }
}

TEST_F(PauseOptionPage, TheGameplayListFollowsTheLanguage) {
    struct Case {
        int language;
        int32_t rows;
        int32_t ninth;  // the row id at visible index 8
    };
    for (const Case& c : {Case{0, 15, kGameplayFontRow}, Case{1, 14, 10}, Case{2, 14, 10}, Case{3, 15, kGameplayKaraokeRow}}) {
        g_LanguageIndex = c.language;
        CPauseOption page(kPageTopMenu, 0);
        Enter(page, 2);
        EXPECT_EQ(page.m_rowCount, c.rows) << c.language;
        EXPECT_EQ(page.m_rows[8], c.ninth) << c.language;
        EXPECT_EQ(page.VisibleRows(), 9);
    }
}

TEST_F(PauseOptionPage, CursorStopsAtTheEndsOfAScrolledList) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 2);
    page.m_lastCue = 0;
    Frame(page, kButtonUp);  // top row, no scroll: the cue plays, nothing moves
    EXPECT_EQ(page.m_cursor, 0u);
    EXPECT_EQ(page.m_lastCue, kCueCursor);
    for (int32_t n = 0; n < 20; ++n) Frame(page, kButtonDown);
    EXPECT_EQ(page.m_cursor, 8u);
    EXPECT_EQ(page.m_scroll, 15 - 9);
    EXPECT_EQ(page.CursorRow(), 14);
    page.m_lastCue = 0;
    Frame(page, kButtonDown);
    EXPECT_EQ(page.m_lastCue, 0u);
    EXPECT_EQ(page.m_scroll, 6);
    Frame(page, kButtonUp);  // from the last slot the cursor moves, not the list
    EXPECT_EQ(page.m_cursor, 7u);
}

TEST_F(PauseOptionPage, TheWheelScrollsTheListOutsideAnEditAndStopsAtItsEnds) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 2);  // 15 rows, 9 visible
    auto Wheel = [&](int32_t turn) {
        OptionInput in;
        in.confirm = kConfirm;
        in.cancel = kCancel;
        in.wheel = turn;
        page.SetInput(in);
        page.Update();
    };
    for (int32_t n = 0; n < 10; ++n) Wheel(-1);
    EXPECT_EQ(page.m_scroll, 6);
    EXPECT_EQ(page.m_cursor, 0u);
    Wheel(1);
    EXPECT_EQ(page.m_scroll, 5);
    page.m_editing = 1;  // in an edit the wheel steps the value, not the list
    Wheel(1);
    EXPECT_EQ(page.m_scroll, 5);
}

TEST_F(PauseOptionPage, AudioStepsReachTheVolumesAtOnceAndDefaultsTouchOnlyTheirOwnBytes) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 3);
    ASSERT_EQ(page.m_page, kPageAudio);
    ASSERT_EQ(page.m_rowCount, 4);
    MoveTo(page, 2);  // effects
    Frame(page, kConfirm);
    Frame(page, kButtonLeft);
    EXPECT_EQ(data.m_options[4], 99);
    EXPECT_FLOAT_EQ(snd_cue::Core().volumes.se, 0.99f);
    Frame(page, kConfirm);

    data.m_options[7] = 50;
    page.ForwardPopupAnswer(kPopupAudioDefaults, 1);
    EXPECT_EQ(data.m_options[4], 100);
    EXPECT_EQ(data.m_options[7], 50);
    data.m_options[3] = 20;
    page.ForwardPopupAnswer(kPopupGameplayDefaults, 0);  // no: nothing changes
    EXPECT_EQ(data.m_options[7], 50);
    page.ForwardPopupAnswer(kPopupGameplayDefaults, 1);
    EXPECT_EQ(data.m_options[7], 100);
    EXPECT_EQ(data.m_options[3], 20);
    EXPECT_EQ(data.m_writes, 2);
}

TEST_F(PauseOptionPage, TheDefaultsButtonAsksForTheGameplayPopup) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 2);
    Frame(page, kButtonDefaults);
    EXPECT_EQ(page.m_requestedPopup, kPopupGameplayDefaults);
    EXPECT_EQ(page.m_lastCue, kCueDecide);
}

TEST_F(PauseOptionPage, TheFontFollowsTheFontRowNotTheNinthVisibleRow) {
    CFont font;
    g_pFont = &font;
    // The font starts as face 1; a font byte of 2 must not reach it from another row's edit.
    struct Case {
        int language;
        uint8_t fontByte;
        int32_t variant;  // after editing visible row 8 up by one
    };
    for (const Case& c : {Case{3, 2, 1}, Case{1, 2, 1}, Case{0, 1, 2}}) {
        g_LanguageIndex = c.language;
        data.m_options[8] = c.fontByte;
        CPauseOption page(kPageTopMenu, 0);
        Enter(page, 2);
        MoveTo(page, 8);
        Frame(page, kConfirm);
        Frame(page, kButtonRight);
        Frame(page, kConfirm);
        EXPECT_EQ(font.GetFaceVariant(), c.variant) << c.language;
    }
    g_pFont = nullptr;
}

TEST_F(PauseOptionPage, NoInputIsTakenUntilTheLayoutAndThePictureHaveLoaded) {
    for (bool picture : {true, false}) {
        files.reset();
        files = std::make_unique<zelk_test::OptionPageFiles>(picture);
        CPauseOption page(kPageTopMenu, 0);
        page.Open();
        EXPECT_EQ(page.m_flags & kFlagShown, 0u);
        Frame(page, kConfirm);  // the layout arrives and is shown; the press is not taken
        EXPECT_NE(page.m_flags & kFlagShown, 0u) << picture;
        EXPECT_EQ(page.m_page, kPageTopMenu) << picture;
        for (int32_t n = 0; n < 3; ++n) Frame(page, kConfirm);
        // With the picture the first row opens its page; a picture that never loads keeps the page inert.
        EXPECT_EQ(page.m_page, picture ? kPageDisplay : kPageTopMenu) << picture;
    }
}

TEST_F(PauseOptionPage, ThePartsOpenTogetherWithoutTheSliderBarsAndCloseWithTheScreen) {
    CPauseOption page(kPageTopMenu, 0);
    OpenShown(page);
    ASSERT_NE(page.m_layout, nullptr);
    ASSERT_TRUE(page.m_layout->IsBuilt());
    for (int32_t n = 0; n < 8; ++n) {
        const CSEObj* part = page.Part(n);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->m_priority, 0x7000) << n;
        EXPECT_EQ(part->m_animId, 0) << n;
        const bool slider = n == 2 || n >= 4;
        EXPECT_EQ(part->IsHidden(), slider) << n;
    }
    Frame(page, 0);
    Frame(page, kCancel);
    EXPECT_EQ(page.m_finished, 1);
    for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(page.Part(n)->m_animId, 2) << n;
    page.Close();
    EXPECT_EQ(page.m_layout, nullptr);
    EXPECT_EQ(page.m_calibrationPicture, nullptr);
}

TEST_F(PauseOptionPage, TheCursorFollowsItsSlotAndTheEditFrameAndArrowsFollowTheEdit) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 2);
    Frame(page, 0);
    CSEObj* cursor = page.Part(3);
    CSEObj* frame = page.Part(1);
    const float x0 = cursor->m_x, y0 = cursor->m_y;
    MoveTo(page, 5);  // subtitles, on
    Frame(page, 0);
    EXPECT_FLOAT_EQ(cursor->m_x - x0, zelk_test::OptionNodeX(69 + 5) - zelk_test::OptionNodeX(69));
    EXPECT_FLOAT_EQ(cursor->m_y - y0, zelk_test::OptionNodeY(69 + 5) - zelk_test::OptionNodeY(69));
    Frame(page, kConfirm);
    EXPECT_EQ(frame->m_animId, 3);
    EXPECT_EQ(cursor->m_animId, 0);
    auto hidden = [&](uint32_t node) { return (cursor->FindNode(node)->flags & kCseNodeForcedHidden) != 0; };
    EXPECT_FALSE(hidden(1)) << "on: the left arrow shows";
    EXPECT_TRUE(hidden(2)) << "at the maximum the right arrow hides";
    Frame(page, kButtonLeft);
    EXPECT_TRUE(hidden(1));
    EXPECT_FALSE(hidden(2));
    Frame(page, kCancel);
    EXPECT_EQ(frame->m_animId, 1);
    EXPECT_EQ(cursor->m_animId, 2);
}

TEST_F(PauseOptionPage, SliderBarsStandOnTheirRowsWithTheKnobAtTheValue) {
    CPauseOption page(kPageTopMenu, 0);
    data.m_options[3] = 50;  // BGM
    Enter(page, 3);
    Frame(page, 0);
    const CSEObj* cursor = page.Part(3);
    // Master, BGM, effects and cut-scenes on parts 6, 4, 5 and 7 in slots 0-3; part 2 is not used here.
    struct Bar {
        int32_t part, slot;
        float knob;
    };
    for (const Bar& b : {Bar{6, 0, 0.0f}, Bar{4, 1, 8.0f}, Bar{5, 2, 0.0f}, Bar{7, 3, 0.0f}}) {
        const CSEObj* bar = page.Part(b.part);
        EXPECT_FALSE(bar->IsHidden()) << b.part;
        EXPECT_FLOAT_EQ(bar->m_y - cursor->m_y, zelk_test::OptionNodeY(69 + b.slot) - zelk_test::OptionNodeY(69)) << b.part;
        EXPECT_EQ(bar->m_animId, 3) << b.part;
        EXPECT_FLOAT_EQ(bar->m_time, b.knob) << b.part;
    }
    EXPECT_TRUE(page.Part(2)->IsHidden());
    // The gameplay page: brightness on part 2 follows its row as the list scrolls, and goes when leaving.
    Frame(page, kCancel);
    Frame(page, 0);
    page.m_cursor = 2;
    Frame(page, kConfirm);
    Frame(page, 0);  // the page change's skipped frame
    Frame(page, 0);
    ASSERT_EQ(page.m_page, kPageGameplay);
    const CSEObj* brightness = page.Part(2);
    EXPECT_FALSE(brightness->IsHidden());
    const float y7 = brightness->m_y;
    OptionInput wheel;
    wheel.confirm = kConfirm;
    wheel.cancel = kCancel;
    wheel.wheel = -1;
    page.SetInput(wheel);
    page.Update();
    Frame(page, 0);
    EXPECT_FLOAT_EQ(y7 - brightness->m_y, zelk_test::OptionNodeY(69 + 7) - zelk_test::OptionNodeY(69 + 6));
    EXPECT_FLOAT_EQ(brightness->m_time, 8.0f);  // 100 of 0-200
}

TEST_F(PauseOptionPage, TheRowsAreDrawnAtTheirNodesSqueezedIntoTheirColumns) {
    CFont font;
    g_pFont = &font;
    const char* savedLoad = LoadText;
    const char* savedGraphics = GraphicsCategoryText;
    const char* savedFont = ControlOptionNameTexts[8];
    const char* savedFontChoices[3] = {FontChoiceTexts[0], FontChoiceTexts[1], FontChoiceTexts[2]};
    FontChoiceTexts[0] = FontChoiceTexts[1] = FontChoiceTexts[2] = "";
    LoadText = "load";
    GraphicsCategoryText = "graphics";
    const std::string longLabel(80, 'W');
    ControlOptionNameTexts[8] = longLabel.c_str();

    CMission mission;
    mission.m_desc.type = 409;  // no loading here: the load row is grey
    CurrentMissionStandIn = &mission;
    CPauseOption page(kPageTopMenu, 0);
    OpenShown(page);
    Frame(page, 0);
    int32_t before = font.m_prints;
    page.Draw();
    EXPECT_EQ(font.m_prints - before, 7) << "the seven labels, bound or built in";
    EXPECT_STREQ(font.m_recent[before % 8].text, "graphics");
    EXPECT_EQ(font.m_recent[before % 8].colour, 0xFFFFFFFFu);
    EXPECT_STREQ(font.m_recent[(before + 4) % 8].text, "load");
    EXPECT_EQ(font.m_recent[(before + 4) % 8].colour, 0xFF808080u);
    EXPECT_NE(page.Part(0)->FindNode(RowGroupNode(0))->flags & kCseNodeForcedHidden, 0u) << "no row groups on the top menu";
    EXPECT_EQ(page.m_scrollBarsDrawn, 0);

    page.m_cursor = 2;
    Frame(page, kConfirm);
    Frame(page, 0);
    ASSERT_EQ(page.m_page, kPageGameplay);
    before = font.m_prints;
    page.Draw();
    // Brightness's number (slot 7), then the font row's label (slot 8), squeezed into the label column; the
    // font row's value is left blank, so the label is the last text.
    EXPECT_EQ(font.m_prints - before, 17) << "the nine slots' labels and every value but the font row's";
    EXPECT_STREQ(font.m_recent[(font.m_prints - 2) % 8].text, "100");
    EXPECT_STREQ(font.m_recent[(font.m_prints - 1) % 8].text, std::string(31, 'W').c_str());
    EXPECT_LT(font.m_lastScaleX, 1.0f);
    font.SetSize(24);
    const float width = font.GetTextWidth(longLabel.c_str());
    EXPECT_NEAR(font.m_lastScaleX, 340.0f / width, 0.01f);
    EXPECT_EQ(page.Part(0)->FindNode(RowGroupNode(0))->flags & kCseNodeForcedHidden, 0u);
    EXPECT_EQ(page.m_scrollBarsDrawn, 1) << "15 rows in 9 slots";

    CurrentMissionStandIn = nullptr;
    LoadText = savedLoad;
    GraphicsCategoryText = savedGraphics;
    ControlOptionNameTexts[8] = savedFont;
    for (int i = 0; i < 3; ++i) FontChoiceTexts[i] = savedFontChoices[i];
    g_pFont = nullptr;
}

TEST_F(PauseOptionPage, WithoutAStringTableTheIconRowShowsItsButtonsInTheChosenSet) {
    // The built-in texts stand until a string table is bound: the icon row's fixed choices are button
    // glyphs, which the font draws from the markup, and not a name of the choice.
    CFont font;
    g_pFont = &font;
    data.m_options[19] = 1;
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 2);
    ASSERT_EQ(page.m_page, kPageGameplay);
    // The icon row is the eleventh listed row: the cursor on it scrolls it into the last slot, and its value
    // is the last text drawn.
    for (int32_t n = 0; n < 10; ++n) page.CursorDown();
    ASSERT_EQ(page.m_rows[page.CursorRow()], 11);
    Frame(page, 0);
    page.Draw();
    const std::string value = font.m_lastText;
    int32_t tags = 0;
    FontToken tag;
    for (const char* p = value.c_str(); size_t n = FontReadToken(p, false, &tag); p += n, ++tags) {
        ASSERT_EQ(tag.kind, kFontTokenAction) << value;
        EXPECT_STREQ(tag.context, "UI") << value;
    }
    EXPECT_EQ(tags, 4) << value;
    g_pFont = nullptr;
}

TEST(PauseOptionSlider, ValuesFromTheTrackClampAndBrightnessSnapsToTens) {
    struct Case {
        int32_t slider, x, value;
    };
    for (const Case& c : {Case{0, 600, 0}, Case{0, 720, 0}, Case{0, 728, 10}, Case{0, 724, 0}, Case{0, 2000, 200},
                          Case{1, 809, 49}, Case{1, 899, 100}, Case{5, 700, 0}})
        EXPECT_EQ(SliderValueFromX(c.slider, c.x), c.value) << c.slider << " " << c.x;
    EXPECT_FLOAT_EQ(KnobFrame(0, 200), 0.0f);
    EXPECT_FLOAT_EQ(KnobFrame(0, 0), 16.0f);
    EXPECT_FLOAT_EQ(KnobFrame(4, 50), 8.0f);
    EXPECT_EQ(SliderOf(24), -1);
}

TEST_F(PauseOptionPage, DraggingTheKnobFollowsTheCursorWithinTheTrack) {
    InputMouse* savedMouse = g_pInputMouse.load();
    auto* savedMode = g_InputShellView.display_mode;
    auto mouse = std::make_unique<InputMouse>();
    g_pInputMouse.store(mouse.get());
    g_InputShellView.display_mode = [] { return int32_t(0); };

    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 3);
    Frame(page, kConfirm);  // master volume, slot 0: knob at value 100 sits at the track's right end
    const int32_t y = 127 + 5;
    struct Step {
        int32_t x, held, value, dragging;
    };
    // Left of the track's values clamps to 0; a release inside the track ends the drag with the value there;
    // the cursor leaving the track ends it where it was.
    for (const Step& s : {Step{895, 1, 97, 1}, Step{710, 1, 0, 1}, Step{760, 1, 22, 1}, Step{600, 1, 22, 0},
                          Step{895, 1, 22, 0}, Step{895, 0, 22, 0}, Step{762, 1, 23, 1}, Step{918, 0, 100, 0}}) {
        mouse->m_cursorX = s.x;
        mouse->m_cursorY = y;
        mouse->m_buttons[0] = s.held;
        mouse->m_changed = 1;  // moved, or a button down: in use
        Frame(page, 0);
        EXPECT_EQ(data.m_options[13], s.value) << s.x;
        EXPECT_EQ(page.m_dragging, s.dragging) << s.x;
    }
    EXPECT_FLOAT_EQ(g_MasterVolumeFactor, 1.0f);  // the audio page's drag is heard at once
    EXPECT_EQ(page.m_editing, 1);

    g_InputShellView.display_mode = savedMode;
    g_pInputMouse.store(savedMouse);
}

// The mouse of the page for one test: in use (display mode 0), with an input status that takes the
// virtual button word.
class PauseOptionMouse : public PauseOptionPage {
protected:
    void SetUp() override {
        PauseOptionPage::SetUp();
        savedMouse = g_pInputMouse.load();
        savedStatus = g_pInputDeviceStatus;
        savedMode = g_InputShellView.display_mode;
        g_pInputMouse.store(&mouse);
        g_pInputDeviceStatus = &status;
        g_InputShellView.display_mode = [] { return int32_t(0); };
    }
    void TearDown() override {
        g_InputShellView.display_mode = savedMode;
        g_pInputDeviceStatus = savedStatus;
        g_pInputMouse.store(savedMouse);
        PauseOptionPage::TearDown();
    }
    // One frame with the pointer at (x, y), the left and right buttons held as given and the left one
    // clicked (released) when click is set; the mouse was used in the frame unless `inUse` is clear.
    void Point(CPauseOption& page, int32_t x, int32_t y, int32_t left, int32_t right = 0, int32_t click = 0,
               uint32_t buttons = 0, bool inUse = true) {
        mouse.m_cursorX = x;
        mouse.m_cursorY = y;
        mouse.m_buttons[0] = left;
        mouse.m_buttons[1] = right;
        mouse.m_clicks[0] = click;
        mouse.m_changed = inUse ? 1 : 0;
        status.m_injectedButtons = -1;
        Frame(page, buttons);
    }
    InputMouse mouse;
    InputDeviceStatus status;
    InputMouse* savedMouse = nullptr;
    InputDeviceStatus* savedStatus = nullptr;
    int32_t (*savedMode)() = nullptr;
};

TEST_F(PauseOptionMouse, TheRowUnderThePointerTakesTheCursorAndAClickOnItConfirms) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 2);  // gameplay: more rows than the nine shown
    ASSERT_GT(page.TotalRows(), page.VisibleRows());
    struct Step {
        int32_t y;
        uint32_t cursor, cue;
    };
    // Rows 40 apart from 116; a row past the shown ones holds the cursor on the last shown, without a cue;
    // the gap between two rows moves nothing.
    for (const Step& s : {Step{116 + 3 * 40 + 5, 3, kCueCursor}, Step{116 + 3 * 40 + 37, 3, 0},
                          Step{116 + 10 * 40 + 5, 8, 0}, Step{116 + 5, 0, kCueCursor}}) {
        page.m_lastCue = 0;
        Point(page, 400, s.y, 0);
        EXPECT_EQ(page.m_cursor, s.cursor) << s.y;
        EXPECT_EQ(page.m_lastCue, s.cue) << s.y;
    }
    EXPECT_EQ(page.m_scroll, 0);
    Point(page, 400, 116 + 2 * 40 + 5, 0, 0, 1);
    EXPECT_EQ(page.m_cursor, 2u);
    EXPECT_EQ(status.m_injectedButtons, 1);  // the click command on the hovered row
    Point(page, 1200, 700, 0, 0, 1);
    EXPECT_EQ(status.m_injectedButtons, -1);  // a click outside the list asks nothing
}

TEST_F(PauseOptionMouse, ARestingPointerLeavesTheCursorWhereThePadPutsIt) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 2);
    const int32_t overRow3 = 116 + 3 * 40 + 5;
    Point(page, 400, overRow3, 0);
    ASSERT_EQ(page.m_cursor, 3u);
    // The pad moves the cursor down twice while the pointer rests over row 3: the cursor stays where the
    // pad put it, frame after frame, and a click of a resting mouse asks nothing either.
    Point(page, 400, overRow3, 0, 0, 0, kButtonDown, false);
    Point(page, 400, overRow3, 0, 0, 0, kButtonDown, false);
    for (int i = 0; i < 3; ++i) Point(page, 400, overRow3, 0, 0, 0, 0, false);
    EXPECT_EQ(page.m_cursor, 5u);
    EXPECT_EQ(status.m_injectedButtons, -1);
    // Once the mouse is used again, the row under it takes the cursor.
    Point(page, 401, overRow3, 0);
    EXPECT_EQ(page.m_cursor, 3u);
}

TEST_F(PauseOptionMouse, InAnEditTheArrowsStepAClickElsewhereEndsItQuietlyAndTheRightButtonCancels) {
    const int32_t confirm = int32_t(1u << (ConfirmButtonIndex & 31));
    const int32_t cancel = int32_t(1u << (CancelButtonIndex & 31));
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 2);
    Frame(page, kConfirm);  // row 0 in slot 0: its arrows at y 123-143
    ASSERT_EQ(page.m_editing, 1);
    struct Step {
        int32_t x, left, right, word, latch;
    };
    // A held arrow asks for its direction and latches; the latch keeps the arrow's word off the confirm
    // while the pointer slips off; a release drops the latch; the right button asks for cancel.
    for (const Step& s : {Step{1010, 1, 0, int32_t(kButtonRight), 1}, Step{700, 1, 0, int32_t(kButtonLeft), 1},
                          Step{850, 1, 0, -1, 1}, Step{850, 0, 0, -1, 0}, Step{850, 0, 1, cancel, 0},
                          Step{850, 1, 0, confirm, 0}}) {
        Point(page, s.x, 130, s.left, s.right);
        EXPECT_EQ(status.m_injectedButtons, s.word) << s.x << " " << s.left << s.right;
        EXPECT_EQ(page.m_arrowLatch, s.latch) << s.x << " " << s.left << s.right;
    }
    // The confirm the click asked for ends the edit without the confirm cue.
    page.m_lastCue = 0;
    Point(page, 850, 130, 1, 0, 0, kConfirm);
    EXPECT_EQ(page.m_editing, 0);
    EXPECT_EQ(page.m_lastCue, 0u);
    // A pad confirm of the next edit still sounds.
    Point(page, 850, 130, 0, 0, 0, kConfirm);
    ASSERT_EQ(page.m_editing, 1);
    Point(page, 2000, 2000, 0, 0, 0, kConfirm);
    EXPECT_EQ(page.m_editing, 0);
    EXPECT_EQ(page.m_lastCue, kCueDecide);
}

}  // namespace

namespace {
namespace pause_option_display_test {

using Brix::display_mode;

// One adapter with one output: full-screen 1920x1080 at 60 and 59.94 Hz and 1280x720 at 60 Hz, window sizes
// 1280x720 and 1600x900, and one borderless size.
class PauseOptionDisplay : public PauseOptionPage {
protected:
    void SetUp() override {
        PauseOptionPage::SetUp();
        Brix::display_info& info = get_display_info();
        info.adapters.clear();
        Brix::display_adapter adapter;
        Brix::display_output output;
        const display_mode full[] = {{1920, 1080, 60, 1, 0, 0, 0}, {1920, 1080, 59940, 1000, 0, 0, 0}, {1280, 720, 60, 1, 0, 0, 0}};
        for (const display_mode& m : full) output.fullscreen.push_back(m);
        output.windowed.push_back({1280, 720, 60, 1, 1, 0, 0});
        output.windowed.push_back({1600, 900, 60, 1, 1, 0, 0});
        output.borderless.push_back({1920, 1080, 60, 1, 2, 0, 0});
        adapter.outputs.push_back(output);
        info.adapters.push_back(adapter);
        info.current_mode() = {1920, 1080, 60, 1, 0, 0, 0};
        Brix::graphics_settings& g = *Brix::get_graphics_settings();
        g.applied = g.pending = g.backup = Brix::default_settings_record();
        g.applied[Brix::kWindowMode] = g.pending[Brix::kWindowMode] = Brix::kFullScreen;
        g.set_resolution(1920, 1080, false);
        g.set_refresh_rate_num(59940, false);
        g.set_refresh_rate_denom(1000, false);
        g.pending_from_applied();
        savedCas = Brix::cas_available;
        Brix::cas_available = 0;
    }
    void TearDown() override {
        Brix::cas_available = savedCas;
        Brix::graphics_settings& g = *Brix::get_graphics_settings();
        g.applied = g.pending = g.backup = Brix::default_settings_record();
        get_display_info().adapters.clear();
        PauseOptionPage::TearDown();
    }
    static Brix::graphics_settings& G() { return *Brix::get_graphics_settings(); }
    uint8_t savedCas = 0;
};

TEST_F(PauseOptionDisplay, TheListsSelectTheCurrentSizeAndTheExactRefreshRate) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 0);
    ASSERT_EQ(page.m_page, kPageDisplay);
    EXPECT_EQ(page.m_rowCount, 8);
    ASSERT_EQ(page.m_resolutions.size(), 2u);
    EXPECT_EQ(page.m_resolutions[page.m_selectedResolution].first, 1920u);
    ASSERT_EQ(page.m_refreshRates.size(), 2u);
    EXPECT_FLOAT_EQ(page.GetSelectedRefreshRate(), 59.94f) << "59940/1000 picks its own entry";
    // Borderless always takes the first size; windowed looks for the window size, else the nearest.
    G().pending[Brix::kWindowMode] = Brix::kBorderless;
    page.BuildResolutionList();
    EXPECT_EQ(page.FindResolutionIndex(), 0u);
    G().pending[Brix::kWindowMode] = Brix::kWindowed;
    G().pending[Brix::kWindowWidth] = 1600;
    G().pending[Brix::kWindowHeight] = 900;
    page.BuildResolutionList();
    EXPECT_EQ(page.FindResolutionIndex(), 1u);
    G().pending[Brix::kWindowWidth] = 1440;  // 160 x 90 from both sizes: the later one of a tie wins
    G().pending[Brix::kWindowHeight] = 810;
    EXPECT_EQ(page.FindResolutionIndex(), 1u);
    // An output without modes of the size gets the desktop rate before a selection is made.
    page.m_refreshRates.clear();
    EXPECT_EQ(page.FindRefreshIndex(), 0u);
    ASSERT_EQ(page.m_refreshRates.size(), 1u);
    EXPECT_EQ(page.m_refreshRates[0].first, 60u);
}

// The text the last draw put at a slot's value node (empty when none of its last eight prints stands there).
std::string ValueAt(const CFont& font, int32_t before, int32_t slot) {
    const int32_t node = int32_t(ValueNode(slot));
    for (int32_t i = font.m_prints - 1; i >= before && i >= font.m_prints - 8; --i) {
        const CFont::PrintRecord& r = font.m_recent[i % 8];
        if (float(r.x) == zelk_test::OptionNodeX(node) && float(r.y) == zelk_test::OptionNodeY(node)) return r.text;
    }
    return {};
}

// Vertical sync on the display page, and sharpening and ambient occlusion on the advanced page, show their
// value 1 as on and 0 as off.
TEST_F(PauseOptionDisplay, OnOffRowsShowOnForOneAndOffForZero) {
    CFont font;
    g_pFont = &font;
    Brix::cas_available = 1;  // else sharpening reads as off whatever is stored
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 0);
    ASSERT_EQ(page.m_page, kPageDisplay);
    struct Case {
        int32_t page, row;
        void (*set)(int32_t value);
    };
    const Case cases[] = {
        {kPageDisplay, 4, [](int32_t v) { G().set_v_sync(v, true); }},
        {kPageAdvanced, 7, [](int32_t v) { G().set_cas_type(v, true); }},
        {kPageAdvanced, 9, [](int32_t v) { G().set_ssao_quality(v, true); }},
    };
    for (const Case& c : cases) {
        if (page.m_page != c.page) {
            page.SetPage(c.page);
            Frame(page, 0);
        }
        // The cursor on the row scrolls it into view.
        while (page.CursorRow() < page.m_rowCount - 1 && page.m_rows[page.CursorRow()] != c.row) page.CursorDown();
        ASSERT_EQ(page.m_rows[page.CursorRow()], c.row);
        const int32_t slot = int32_t(page.m_cursor);
        for (const auto& [value, shown] : {std::pair{1, "ＯＮ"}, std::pair{0, "ＯＦＦ"}}) {
            c.set(value);
            Frame(page, 0);
            const int32_t before = font.m_prints;
            page.Draw();
            EXPECT_EQ(ValueAt(font, before, slot), shown) << c.page << " row " << c.row << " at " << value;
        }
    }
    g_pFont = nullptr;
}

TEST_F(PauseOptionDisplay, LockedRowsTakeNoEdit) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 0);
    ASSERT_EQ(page.m_page, kPageDisplay);
    struct Case {
        int32_t windowMode;
        bool editable;
    } const cases[] = {{Brix::kWindowed, false}, {Brix::kBorderless, false}, {Brix::kFullScreen, true}};
    for (const Case& c : cases) {
        G().pending[Brix::kWindowMode] = c.windowMode;
        page.m_cursor = 3;  // the refresh rate
        page.m_editing = 0;
        Frame(page, kConfirm);
        EXPECT_EQ(page.m_editing != 0, c.editable) << c.windowMode;
    }
    // Without sharpening the advanced page's sharpening-mode row is locked; a neighbour is not.
    page.m_editing = 0;
    page.SetPage(kPageAdvanced);
    Frame(page, 0);
    page.m_cursor = 7;
    Frame(page, kConfirm);
    EXPECT_EQ(page.m_editing, 0);
    page.m_cursor = 6;
    Frame(page, kConfirm);
    EXPECT_EQ(page.m_editing, 1);
}

TEST_F(PauseOptionDisplay, ACancelledModeEditLeavesTheListAndTheApplyKeepsOrReverts) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 0);
    MoveTo(page, 1);  // display mode
    Frame(page, kConfirm);
    Frame(page, kButtonRight);
    EXPECT_EQ(G().get_window_mode(true), Brix::kWindowed);
    EXPECT_EQ(page.m_displayChangesPending, 1);
    Frame(page, kCancel);
    EXPECT_EQ(G().get_window_mode(true), Brix::kFullScreen) << "the pending key goes back to the applied one";
    EXPECT_EQ(page.m_resolutions.size(), 2u);
    EXPECT_EQ(page.m_displayChangesPending, 0) << "the undone step leaves nothing to apply";
    // A pending change (a confirmed step) survives a later cancelled one: leaving asks first; the apply
    // button applies and asks to keep.
    Frame(page, kConfirm);
    Frame(page, kButtonRight);
    Frame(page, kConfirm);
    EXPECT_EQ(G().get_window_mode(true), Brix::kWindowed);
    MoveTo(page, 4);  // vertical sync
    Frame(page, kConfirm);
    Frame(page, kButtonLeft);
    Frame(page, kCancel);
    EXPECT_TRUE(G().is_v_sync_on(true));
    EXPECT_EQ(page.m_displayChangesPending, 1) << "the mode change still waits";
    Frame(page, kCancel);
    EXPECT_EQ(page.m_requestedPopup, kPopupDiscardDisplay);
    EXPECT_EQ(page.m_page, kPageDisplay);
    page.ForwardPopupAnswer(kPopupDiscardDisplay, 0);
    MoveTo(page, 4);  // vertical sync, on by default
    Frame(page, kConfirm);
    Frame(page, kButtonLeft);
    Frame(page, kConfirm);
    EXPECT_FALSE(G().is_v_sync_on(true));
    EXPECT_TRUE(G().is_v_sync_on(false));
    Frame(page, kButtonApply);
    EXPECT_FALSE(G().is_v_sync_on(false)) << "applied";
    EXPECT_EQ(page.m_displayChangesPending, 0);
    EXPECT_EQ(page.m_requestedPopup, kPopupKeepDisplay);
    page.ForwardPopupAnswer(kPopupKeepDisplay, 0);  // not kept: the saved settings come back
    EXPECT_TRUE(G().is_v_sync_on(false));
    EXPECT_TRUE(G().is_v_sync_on(true));
}

TEST_F(PauseOptionDisplay, AdvancedStepsMakeThePresetCustomAndRespectTheDevice) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 0);
    MoveTo(page, kDisplayAdvancedRow);
    Frame(page, kConfirm);
    Frame(page, 0);
    ASSERT_EQ(page.m_page, kPageAdvanced);
    EXPECT_EQ(page.m_rowCount, 10);
    // Anti-aliasing stops at FXAA without CMAA.
    MoveTo(page, 5);
    G().pending[Brix::kAntiAliasingType] = 1;
    int32_t atMin = 0, atMax = 0;
    page.GetAdvancedRowLimits(5, &atMin, &atMax);
    EXPECT_EQ(atMax, 1);
    // Sharpening is locked without the device's support; its level stays editable.
    page.GetAdvancedRowLimits(7, &atMin, &atMax);
    EXPECT_EQ(atMin, 1);
    EXPECT_EQ(atMax, 1);
    const int32_t level = G().get_cas_sharpening_level(true);
    page.StepAdvancedValue(8, 1);
    EXPECT_EQ(G().get_cas_sharpening_level(true), level + 1);
    EXPECT_EQ(G().get_graphics_quality_level(false), 4) << "any advanced change is a custom preset";
    EXPECT_NE(G().get_cas_sharpening_level(false), level + 1) << "not applied before the page is left";
    Frame(page, kCancel);
    EXPECT_EQ(page.m_page, kPageDisplay);
    EXPECT_EQ(G().get_cas_sharpening_level(false), level + 1);
}

// The advanced page's defaults button, once confirmed, applies the preset this machine is suggested and
// makes it the state a later discard returns to; declining changes nothing.
TEST_F(PauseOptionDisplay, TheAdvancedDefaultsButtonAppliesTheSuggestedPreset) {
    const int32_t suggested = Brix::suggest_quality_level();
    struct Case {
        int32_t answer;
        bool applied;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
        CPauseOption page(kPageTopMenu, 0);
        Brix::graphics_settings& g = G();
        g.applied[Brix::kGraphicsQualityLevel] = g.pending[Brix::kGraphicsQualityLevel] = 4;  // custom
        g.applied[Brix::kTextureQuality] = g.pending[Brix::kTextureQuality] = 9;   // no preset holds it
        g.backup[Brix::kTextureQuality] = 9;
        page.OnAdvancedDefaults(c.answer);
        if (!c.applied) {
            EXPECT_EQ(g.get_graphics_quality_level(false), 4) << c.answer;
            EXPECT_EQ(g.get_texture_quality(false), 9) << c.answer;
            continue;
        }
        EXPECT_EQ(g.get_graphics_quality_level(false), suggested);
        EXPECT_GE(g.get_texture_quality(false), 0);
        EXPECT_LE(g.get_texture_quality(false), 2);
        EXPECT_EQ(g.get_texture_quality(true), g.get_texture_quality(false)) << "pending follows";
        EXPECT_EQ(g.backup[Brix::kTextureQuality], g.get_texture_quality(false)) << "kept as the state to return to";
    }
}

}  // namespace pause_option_display_test
}  // namespace


namespace {

// Under the owner's guide (the flag it sets while its guide can take the focus), down on the last row with
// nothing left to scroll, or a click below the page's own area, raises the hold; then only the rows wait, and
// the owner's close word cancels the page as the cancel button does.
TEST_F(PauseOptionMouse, UnderTheGuideDownPastTheLastRowOrAClickBelowThePageHandsOverAndOnlyTheRowsWait) {
    CPauseOption page(kPageTopMenu, 0);
    Enter(page, 3);  // the audio page: four rows, none scrolled
    ASSERT_EQ(page.m_page, kPageAudio);
    ASSERT_EQ(page.VisibleRows(), 4);
    struct Case {
        const char* what;
        int32_t guide;
        uint32_t cursor;
        int32_t clickY;  // 0: the pad's down instead of a click
        int32_t hold;
        uint32_t cursorAfter;
    };
    const Case cases[] = {
        {"down on the last row", 1, 3, 0, 1, 3},
        {"down on another row", 1, 2, 0, 0, 3},
        {"down on the last row, no guide", 0, 3, 0, 0, 3},
        {"a click on the band below the page", 1, 1, 600, 1, 1},
        {"a click inside the page's area", 1, 1, 300, 0, 1},
        {"a click below the page, no guide", 0, 1, 600, 0, 1},
    };
    for (const Case& c : cases) {
        page.m_guideFlag = c.guide;
        page.m_guideHold = 0;
        page.m_cursor = c.cursor;
        if (c.clickY != 0)
            Point(page, 100, c.clickY, 0, 0, 1);  // left of the rows: no row takes the click
        else
            Frame(page, kButtonDown);
        EXPECT_EQ(page.m_guideHold, c.hold) << c.what;
        EXPECT_EQ(page.m_cursor, c.cursorAfter) << c.what;
        EXPECT_EQ(page.m_editing, 0) << c.what;
    }
    // Held: the rows take neither moves nor a confirm nor a cancel, while the page itself goes on.
    mouse.m_clicks[0] = 0;
    mouse.m_changed = 0;
    page.m_guideFlag = 1;
    page.m_guideHold = 1;
    page.m_cursor = 1;
    for (uint32_t buttons : {kButtonUp, kButtonDown, kConfirm, kCancel}) {
        Frame(page, buttons);
        EXPECT_EQ(page.m_cursor, 1u) << buttons;
        EXPECT_EQ(page.m_editing, 0) << buttons;
        EXPECT_EQ(page.m_page, kPageAudio) << buttons;
    }
    // The owner's close word: the page leaves as on cancel.
    page.m_externalClose = 1;
    Frame(page, 0);
    EXPECT_EQ(page.m_page, kPageTopMenu);
    EXPECT_EQ(page.m_lastCue, kCueCancel);
}

}  // namespace
