// The one-line text entry for short names that the menus' common popup drives once a frame. Characters come
// from the window's character messages through the keyboard service; confirm and cancel also come from the
// mouse buttons (keyboard and mouse active) or from the pad's confirm and cancel buttons (a pad active).
// Only one-byte name characters are taken (see IsNameChar), so a text of capacity n fits n bytes with its
// terminator.
#pragma once

#include <cstdint>

struct PadButtonState;

// True for 'A'-'Z', 'a'-'z', '0'-'9' and the signs - _ space ! ? : ' ( ) [ ] < > { } . , " ; false for
// every other byte.
bool IsNameChar(char c);

struct TextEntryField {
    static constexpr int32_t kTextSize = 1024;
    // States: an entry begins (the owner sets it), is being edited, was confirmed, was cancelled (or none).
    static constexpr int32_t kBegin = 0;
    static constexpr int32_t kEditing = 1;
    static constexpr int32_t kConfirmed = 2;
    static constexpr int32_t kCancelled = 3;
    // Character codes with a meaning of their own; any other non-zero code is a character to insert.
    static constexpr uint16_t kCodeNone = 0;
    static constexpr uint16_t kCodeBackspace = 8;
    static constexpr uint16_t kCodeConfirm = 13;
    static constexpr uint16_t kCodeCancel = 27;

    char text[kTextSize] = {};
    // The text as last confirmed; cancel restores it.
    char savedText[kTextSize] = {};
    // What is drawn: the text, and while editing the blinking cursor after it.
    char shownText[kTextSize] = {};
    int32_t length = 0;
    int32_t savedLength = 0;
    int32_t state = kCancelled;
    // Set when an entry begins: the first typed character or backspace clears the whole text first.
    bool replace = false;
    // The text holds at most capacity - 1 characters.
    int32_t capacity = 0;
    // The cursor's phase, -15 to 14 ("_" while negative).
    int32_t blink = 0;

    // Bounds the text to capacity - 1 characters; a capacity outside 1..1024 is taken as the nearer end.
    void SetCapacity(int32_t value);
    // One frame of an entry (state 0 or 1): the pending character, or the mouse's or the pad's confirm and
    // cancel, acted on; the shown text refreshed. The pad's enabled and pressed buttons are read (none
    // without a state). Nothing in the other states.
    void Update(const PadButtonState* pad);
};
