// The row tables of the options screen: one constant descriptor per row, and the values that tell the
// pages apart (page kinds, menu cues, the row lists the gameplay page shows per language).
#pragma once

#include <cstdint>

// One row of a page: its range, the two steps, what it edits (a byte of the option block on the gameplay,
// audio and controls pages, a graphics setting code on the display pages) and how its value is shown.
struct OptionRowDesc {
    int32_t min;
    int32_t max;
    int32_t stepDown;
    int32_t stepUp;
    int32_t target;
    int32_t valueKind;  // 1 a text choice, 2 a number (a slider row), 0 none
};

namespace pause_option {

constexpr int32_t kPageTopMenu = 1;
constexpr int32_t kPageGameplay = 2;
constexpr int32_t kPageAudio = 3;
constexpr int32_t kPageDisplay = 4;
constexpr int32_t kPageAdvanced = 5;
constexpr int32_t kPageControls = 6;

constexpr int32_t kOptionBlockSize = 43;
constexpr int32_t kVisibleSlots = 9;
constexpr int32_t kMinigameInputDelay = 45;

constexpr uint32_t kCueCancel = 0x10000;
constexpr uint32_t kCueCursor = 0x10001;
constexpr uint32_t kCueDecide = 0x10003;

constexpr uint32_t kButtonUp = 0x10000000u;
constexpr uint32_t kButtonDown = 0x20000000u;
constexpr uint32_t kButtonLeft = 0x40000000u;
constexpr uint32_t kButtonRight = 0x80000000u;
constexpr uint32_t kButtonDefaults = 8;
constexpr uint32_t kButtonResetAll = 0x10;

// Flag bits of the page.
constexpr uint32_t kFlagShown = 1u << 31;
constexpr uint32_t kFlagEnterEdit = 1u << 29;
constexpr uint32_t kFlagLeaveEdit = 1u << 28;
constexpr uint32_t kFlagInPauseMenu = 1u << 27;

// Popups the pages raise.
constexpr int32_t kPopupGameplayDefaults = 14;
constexpr int32_t kPopupAudioDefaults = 15;
constexpr int32_t kPopupButtonLayout = 25;
// The controls page's defaults and reset-all popups (answered by the popups themselves).
constexpr int32_t kPopupControlsDefaults = 16;
constexpr int32_t kPopupResetAllBindings = 17;

constexpr OptionRowDesc kTopMenuRows[7] = {
    {0, 0, -1, 1, 0, 0}, {0, 0, -1, 1, 0, 0}, {0, 0, -1, 1, 0, 0}, {0, 0, -1, 1, 0, 0},
    {0, 0, -1, 1, 0, 0}, {0, 0, -1, 1, 0, 0}, {0, 0, -1, 1, 0, 0},
};
// The top menu rows that open pages (rows 4-6, load, title and desktop, exist only under the pause root).
constexpr int32_t kTopMenuPages[4] = {kPageDisplay, kPageControls, kPageGameplay, kPageAudio};

constexpr int32_t kGameplayFontRow = 8;
constexpr int32_t kGameplayKaraokeRow = 9;
constexpr int32_t kGameplayIconRow = 11;
constexpr OptionRowDesc kGameplayRows[17] = {
    {0, 1, -1, 1, 1, 1},     {0, 1, -1, 1, 2, 1},    {0, 1, -1, 1, 10, 1},   {0, 1, -1, 1, 11, 1},
    {0, 1, -1, 1, 6, 1},     {0, 1, -1, 1, 5, 1},    {0, 1, -1, 1, 0, 1},    {0, 200, -10, 10, 7, 2},
    {1, 2, -1, 1, 8, 1},     {0, 1, -1, 1, 12, 1},   {0, 1, -1, 1, 18, 1},   {0, 3, -1, 1, 19, 1},
    {0, 1, -1, 1, 20, 1},    {0, 100, -1, 1, 21, 2}, {0, 100, -1, 1, 22, 2}, {0, 1, -1, 1, 23, 1},
    {0, 1, -1, 1, 24, 1},
};

// Master, BGM, effects, cut-scene.
constexpr OptionRowDesc kAudioRows[4] = {
    {0, 100, -1, 1, 13, 2}, {0, 100, -1, 1, 3, 2}, {0, 100, -1, 1, 4, 2}, {0, 100, -1, 1, 14, 2},
};

// The gameplay rows listed in a language: rows 0-7, the font row (language 0) or the karaoke row
// (language 3), then rows 10-15. Returns the count written to `out` (room for 15).
inline int32_t GameplayRowList(int32_t language, int32_t* out) {
    int32_t n = 0;
    for (int32_t r = 0; r <= 7; ++r) out[n++] = r;
    if (language == 0) out[n++] = kGameplayFontRow;
    if (language == 3) out[n++] = kGameplayKaraokeRow;
    for (int32_t r = 10; r <= 15; ++r) out[n++] = r;
    return n;
}

// The slider of a row from what it edits (bytes of the option block; the two graphics sliders are setting
// codes 39 and 41 of the display pages): -1 for a row without one.
inline int32_t SliderOf(int32_t target) {
    switch (target) {
    case 7: return 0;
    case 21: return 1;
    case 22: return 2;
    case 13: return 3;
    case 3: return 4;
    case 4: return 5;
    case 14: return 6;
    case 39: return 7;
    case 41: return 8;
    default: return -1;
    }
}

// The value a slider takes at layout x: the brightness in steps of 10 (0-200), the render scale 50-200, the
// others 0-100.
inline int32_t SliderValueFromX(int32_t slider, int32_t x) {
    float a = (float(x) - 720.0f) / 179.0f;
    a = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
    if (slider == 0) {
        const int32_t d = int32_t(a * 200.0f);
        return d % 10 > 4 ? d - d % 10 + 10 : d - d % 10;
    }
    if (slider == 7) return int32_t(a * 150.0f + 50.0f);
    return int32_t(a * 100.0f);
}

// The glyph kind the controls page draws a binding's button with: the keyboard's on the keyboard device
// (byte 16 set), else the set the pad-icon option (byte 19) chooses, the detected pad's kind for the
// automatic choice or a byte out of range.
// The glyph set of each pad-icon choice (value 0 is the automatic choice).
constexpr int32_t kPadIconGlyphSets[4] = {0, 5, 3, 6};
inline int32_t BindingGlyphKind(uint8_t device, uint8_t padIcon, int32_t detectedPadKind) {
    constexpr int32_t kKeyboardGlyphs = 1;
    if (device != 0) return kKeyboardGlyphs;
    return padIcon >= 1 && padIcon <= 3 ? kPadIconGlyphSets[padIcon] : detectedPadKind;
}

// The column of row 1 of string table 14 shown in place of a binding's generated glyph markup, or -1: one
// binding (game mode 24, label 7) has its own text per glyph kind, the keyboard's or any other.
inline int32_t BindingGlyphOverrideColumn(int32_t mode, int32_t label, int32_t glyphKind) {
    if (mode != 24 || label != 7) return -1;
    return glyphKind == 1 ? 536 : 537;
}

// The binding row of this label id is locked while the story flag of the scenario says so.
constexpr int32_t kStoryLockedLabel = 24;

// The knob's frame for a value: 0 at the right end of the track, 16 at the left.
inline float KnobFrame(int32_t slider, int32_t value) {
    if (slider == 0) return float(200 - value) / 20.0f * 1.6f;
    if (slider == 7) return 16.0f - float(value - 50) * 0.10666667f;
    return 16.0f - float(value) * 0.16f;
}

// The display page's rows (setting codes 25-32: output, display mode, resolution, refresh rate, vertical sync,
// frame-rate limit, quality preset, the advanced page) and the advanced graphics rows (codes 33-42: letterbox
// artwork, texture quality, texture filtering, shadow quality, level-of-detail distance, anti-aliasing,
// render scale, sharpening, sharpening level, ambient occlusion). The ranges of rows whose lists come from
// the display (output, resolution, refresh) and of the capability rows are decided when stepping.
constexpr int32_t kDisplayAdvancedRow = 7;
constexpr OptionRowDesc kDisplayRows[8] = {
    {0, 0, -1, 1, 25, 1}, {0, 2, -1, 1, 26, 1}, {0, 0, -1, 1, 27, 1}, {0, 0, -1, 1, 28, 1},
    {0, 1, -1, 1, 29, 1}, {0, 2, -1, 1, 30, 1}, {0, 4, -1, 1, 31, 1}, {0, 1, -1, 1, 32, 0},
};
constexpr OptionRowDesc kAdvancedRows[10] = {
    {0, 1, -1, 1, 33, 1}, {0, 2, -1, 1, 34, 1},    {0, 4, -1, 1, 35, 1}, {0, 3, -1, 1, 36, 1},  {0, 3, -1, 1, 37, 1},
    {0, 2, -1, 1, 38, 1}, {50, 200, -1, 1, 39, 2}, {0, 1, -1, 1, 40, 1}, {0, 100, -1, 1, 41, 2}, {0, 1, -1, 1, 42, 1},
};
// Popups of the display pages.
constexpr int32_t kPopupDisplayDefaults = 10;
constexpr int32_t kPopupAdvancedDefaults = 11;
constexpr int32_t kPopupKeepDisplay = 12;
constexpr int32_t kPopupDiscardDisplay = 23;
constexpr uint32_t kButtonApply = 4;

// The controls page's fixed rows: the game mode (option byte 15) and the device (byte 16).
constexpr OptionRowDesc kControlsRows[2] = {{0, 30, -1, 1, 15, 1}, {0, 1, -1, 1, 16, 1}};
constexpr int32_t kGameModeSurvivalTag = 27;
constexpr int32_t kGameModeMaxWithoutExtras = 25;
// Game modes the game-mode row steps over (menus, debug menu, current section, quiz, pachinko).
constexpr bool IsSkippedGameMode(int32_t mode) { return mode == 2 || mode == 3 || mode == 4 || mode == 17 || mode == 26; }

// Nodes of the layout's rows part, per display slot i (0-8): the cursor's anchor, the label, the value, the
// row group (hidden when the slot shows no row), the top menu's label (also the centred label of the display
// page's advanced-settings row) and the number of a slider row.
constexpr uint32_t CursorAnchorNode(int32_t i) { return 69u + uint32_t(i); }
constexpr uint32_t LabelNode(int32_t i) { return 78u + uint32_t(i); }
constexpr uint32_t ValueNode(int32_t i) { return 87u + uint32_t(i); }
constexpr uint32_t RowGroupNode(int32_t i) { return 42u + 3u * uint32_t(i); }
constexpr uint32_t TopMenuLabelNode(int32_t i) { return 96u + uint32_t(i); }
constexpr uint32_t NumberNode(int32_t i) { return 107u + uint32_t(i); }
constexpr float kLabelPriority = 24576.0f;
constexpr float kBindingLabelPriority = 16384.0f;
constexpr uint32_t kGrey = 0xFF808080u;

// A bound text, or null when the slot is absent or empty (an absent text is not drawn).
inline const char* Bound(const char* text) { return text != nullptr && text[0] != '\0' ? text : nullptr; }
// Entry value - first of a list of count texts; null for a value outside it.
inline const char* PickText(const char* const* texts, int32_t count, int32_t value, int32_t first = 0) {
    const int32_t i = value - first;
    return i >= 0 && i < count ? texts[i] : nullptr;
}

}  // namespace pause_option
