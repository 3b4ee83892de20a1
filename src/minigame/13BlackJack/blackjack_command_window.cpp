/*
 * Builds, steps and draws the table's choice list on one select window. Open fills the items for a
 * mode and sets itemCount, and the two HandleCursor methods then move cursor within that range
 * through StepListCursor, so a mode has to be opened before its input is read. GetCommand turns
 * the chosen row into a command number, and StartBlink, IsBlinking and Draw carry the decision on
 * screen until Reset closes the mode. Begin and Finish use select untested and rely on Open having
 * checked it.
 */
#include "src/minigame/13BlackJack/blackjack_command_window.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/cse/font.h"
#include "src/cse/sprite_window.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace mng_blackjack {

namespace {
constexpr int32_t kCmdRepeatDelay = 30;
constexpr int32_t kCmdRepeatInterval = 2;
constexpr int32_t kCmdRowHeight = 33;
constexpr int32_t kCmdRowPitch = 41;
constexpr int32_t kCmdColourIndex = 4;

const char* const kCmdTurnTexts[5] = {"HIT", "STAND", "DOUBLEDOWN", "SPLIT", "SURRENDER"};
constexpr const char* kCmdBetText = "BET";
constexpr const char* kCmdRebetText = "REBET";

// Null while another device is active, so a resting pointer cannot pull the cursor away from a pad
// player.
InputMouse* CommandMouseInUse() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse ? g_pInputMouse.load() : nullptr;
}
}  // namespace

void PlayMenuSound(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 18); }


// The mouse goes first and the pad steps from the row it chose. Cursor values are item numbers
// from first to last, not rows counted from 0.
int32_t StepListCursor(CSIXAXISListener* listener, const CSpriteSelectWindow* window, int32_t cursor, int32_t first,
                       int32_t count, bool bothDirections) {
    // With no items last would be first - 1, and a wrap would put the cursor outside the list.
    if (count <= 0) return cursor;
    const int32_t last = first + count - 1;
    if (InputMouse* mouse = CommandMouseInUse(); mouse != nullptr && window != nullptr) {
        int32_t hovered = cursor;
        // m_x and m_y are taken as the window's centre. A 300 by 120 window at (650, 250) gives
        // top 250 - 60 + 15 = 205, left 650 - 150 + 10 = 510 and a row width of 280.
        const int32_t top = int32_t(window->m_y - window->m_height * 0.5f) + 15;
        const int32_t left = int32_t(window->m_x - window->m_width * 0.5f) + 10;
        // The hit test works in rows from 0, so the row is checked against count and first is
        // added before it becomes a cursor.
        if (mouse->HitTestList(top, left, int32_t(window->m_width) - 20, kCmdRowHeight, kCmdRowPitch - kCmdRowHeight, count, &hovered) &&
            hovered >= 0 && hovered < count)
            cursor = first + hovered;
        mouse->UpdateClickCommand();
    }
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad == nullptr) return cursor;
    const uint32_t pressed = PadTestButtons(pad, kPadMenuUp | kPadMenuDown);
    const uint32_t repeat = pad->GetRepeat(kPadMenuUp | kPadMenuDown, kCmdRepeatDelay, kCmdRepeatInterval);
    // A fresh press is tested before the repeat, so one frame never steps twice in the same
    // direction. With items 0 to 4, pressing up on 0 goes to 4, while holding it there stays on 0.
    auto up = [&] {
        if ((pressed & kPadMenuUp) != 0) cursor = cursor <= first ? last : cursor - 1;
        else if ((repeat & kPadMenuUp) != 0 && cursor > first) --cursor;
    };
    auto down = [&] {
        if ((pressed & kPadMenuDown) != 0) cursor = cursor >= last ? first : cursor + 1;
        else if ((repeat & kPadMenuDown) != 0 && cursor < last) ++cursor;
    };
    // When both directions arrive in one frame, the one-way form moves up only. The other form
    // runs both, and two presses cancel out: 2 goes to 1 and back to 2.
    const bool wantsUp = ((pressed | repeat) & kPadMenuUp) != 0;
    if (bothDirections) {
        up();
        down();
    } else if (wantsUp) {
        up();
    } else {
        down();
    }
    return cursor;
}

// Only a failed select window is reported, because Draw can do without the popup. ReleaseWindows
// has to come before a second call, since the old pointers are overwritten, not deleted.
int32_t CBJCommandWindow::CreateWindows() {
    select = new (std::nothrow) CSpriteSelectWindow();
    if (select == nullptr) return 0;
    popup = new (std::nothrow) CSprPopupWindow(0, 1);
    return 1;
}

// The pointers are nulled so that the destructor can follow an explicit release without deleting
// twice.
void CBJCommandWindow::ReleaseWindows() {
    delete select;
    select = nullptr;
    delete popup;
    popup = nullptr;
}

// The text is copied, so the caller's buffer need not outlive the call; it is cut to 255 bytes
// plus the terminator.
void CBJCommandWindow::SetQuestion(const char* text) {
    std::snprintf(question, sizeof question, "%s", text != nullptr ? text : "");
}

void CBJCommandWindow::Begin() {
    for (int32_t i = 0; i < CSpriteSelectWindow::kItems; ++i) select->ClearItem(i);
}

void CBJCommandWindow::Finish() {
    select->SetCursor(firstItem);
    select->SetWindowPriority(0x4000);
    select->SetCursorPriority(0x4000);
    select->m_textPriority = 0x3000;
}

// An unknown mode closes the window. The mode is stored even without a select window, so
// GetCommand still sees it.
void CBJCommandWindow::Open(uint32_t newMode) {
    if (newMode == kCmdWindowClosed || newMode > kCmdWindowInsurance) {
        mode = kCmdWindowClosed;
        return;
    }
    mode = newMode;
    if (select == nullptr) return;
    Begin();
    if (newMode == kCmdWindowBet) {
        if (rebetAllowed != 0) {
            select->SetItem(0, 0.0f, -20.0f, kCmdColourIndex, BoundOrBuiltIn(BetCaptionText, kCmdBetText));
            select->SetItem(1, 0.0f, 20.0f, kCmdColourIndex, BoundOrBuiltIn(RebetCaptionText, kCmdRebetText));
            itemCount = 2;
            select->SetSize(300.0f, 120.0f);
        } else {
            select->SetItem(0, 0.0f, 0.0f, kCmdColourIndex, BoundOrBuiltIn(BetCaptionText, kCmdBetText));
            itemCount = 1;
            select->SetSize(300.0f, 80.0f);
        }
        select->SetPosition(650.0f, 250.0f);
    } else if (newMode == kCmdWindowTurn) {
        // The visible commands are counted first so that the column can be centred. With one
        // hidden, visible is 4 and the rows start at 20 - 80 = -60, giving -60, -20, 20 and 60 in
        // a height of 200.
        int32_t visible = 0;
        for (int32_t c = 0; c < 5; ++c) visible += (hidden & (1u << c)) == 0 ? 1 : 0;
        float y = 20.0f - 20.0f * float(visible);
        int32_t slot = 0;
        for (int32_t c = 0; c < 5; ++c) {
            if ((hidden & (1u << c)) != 0) continue;
            // Items are packed without gaps, so a row number can differ from its command number;
            // GetCommand has to allow for that.
            select->SetItem(slot++, 0.0f, y, kCmdColourIndex, BoundOrBuiltIn(BlackjackActionTexts[c], kCmdTurnTexts[c]));
            y += 40.0f;
        }
        itemCount = uint8_t(visible);
        select->SetPosition(350.0f, 200.0f);
        select->SetSize(300.0f, 40.0f * float(visible + 1));
    } else {
        // The common yes/no choice (entries 168 and 169 of the shared choice texts).
        select->SetItem(0, 0.0f, -20.0f, kCmdColourIndex, BoundOrBuiltIn(YesNoTexts[0], "はい"));
        select->SetItem(1, 0.0f, 20.0f, kCmdColourIndex, BoundOrBuiltIn(YesNoTexts[1], "いいえ"));
        itemCount = 2;
        select->SetPosition(650.0f, 300.0f);
        select->SetSize(300.0f, 120.0f);
    }
    // The list may have become shorter since the last call: cursor 4 with four items left becomes
    // 3.
    if (cursor >= firstItem + itemCount && itemCount > 0) cursor = uint8_t(firstItem + itemCount - 1);
    Finish();
    // Finish has put the highlight on firstItem, so the kept cursor must be set after it or each
    // rebuild would jump to the top.
    select->SetCursor(cursor);
}

void CBJCommandWindow::HandleCursor(CSIXAXISListener* listener) {
    previousCursor = cursor;
    cursor = uint8_t(StepListCursor(listener, select, cursor, firstItem, itemCount, false));
    cursorMoved = cursor != previousCursor ? 1 : 0;
    if (cursorMoved != 0) PlayMenuSound(kBJSoundCursor);
    if (select != nullptr) select->SetCursor(cursor);
}

// Leaves cursorMoved untouched, unlike HandleCursor, and lets both directions act in one frame.
// The cursor sound still plays.
void CBJCommandWindow::HandleCursorQuiet(CSIXAXISListener* listener) {
    previousCursor = cursor;
    cursor = uint8_t(StepListCursor(listener, select, cursor, firstItem, itemCount, true));
    if (cursor != previousCursor) PlayMenuSound(kBJSoundCursor);
    if (select != nullptr) select->SetCursor(cursor);
}

int32_t CBJCommandWindow::GetCommand() const {
    // With only the split hidden, SURRENDER sits in row 3, which is therefore reported as command
    // 4.
    if (mode == kCmdWindowTurn && (hidden & kHideSplit) != 0 && cursor == 3) return 4;
    return cursor;
}

// closing is set even without a window; IsBlinking is then false, so waiting for the blink ends at
// once.
void CBJCommandWindow::StartBlink() {
    if (select != nullptr) select->StartBlink(kBJDecisionBlinkFrames);
    closing = 1;
}

bool CBJCommandWindow::IsBlinking() const { return select != nullptr && select->IsBlinking(); }

void CBJCommandWindow::Draw() {
    if (select == nullptr || mode == kCmdWindowClosed) return;
    if (mode == kCmdWindowInsurance && g_pFont != nullptr) {
        CFont* font = g_pFont;
        font->m_colour = 0xFFFFFFFFu;
        font->m_edgeColour = 0xFF000000u;
        font->SetSize(32);
        font->m_x = 650;
        font->m_y = 150;
        font->m_align = kFontAlignCentreX | kFontAlignCentreY;
        font->Printf("%s", question);
        // Measured after SetSize so that the box fits the text as printed: 400 by 32 gives a box
        // of 480 by 92.
        const float h = float(font->GetTextHeight(question));
        const float w = font->GetTextWidth(question);
        if (popup != nullptr) {
            popup->SetPosition(650.0f, 150.0f, 0x4000);
            popup->SetSize(w + 80.0f, h + 60.0f);
            popup->SetStyle(5);
            popup->SetAlpha(1.0f);
            popup->Draw();
        }
    }
    select->DrawBlink();
}

// Clears the hidden bits, which HideCommands can only add to, but leaves mode, closing and
// rebetAllowed alone.
void CBJCommandWindow::ClearModeState() {
    firstItem = 0;
    itemCount = 0;
    cursor = 0;
    previousCursor = 0;
    hidden = 0;
    cursorMoved = 0;
}

// Keeps firstItem, itemCount and hidden; ClearModeState is the call that drops those.
void CBJCommandWindow::Reset() {
    mode = kCmdWindowClosed;
    closing = 0;
    cursor = firstItem;
    previousCursor = firstItem;
    cursorMoved = 0;
}

}  // namespace mng_blackjack
