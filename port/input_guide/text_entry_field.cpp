/*
 * Applies one edit event per call. Update takes the pending character from the keyboard service,
 * lets a confirm or cancel from the mouse or pad override it, changes the text and rebuilds the
 * copy that is drawn. The owner starts an entry by setting the state to kBegin; the first Update
 * then only prepares, and editing starts with the next one. Confirm and cancel leave the editing
 * state, after which calls do nothing until the owner begins again.
 */
#include "port/input_guide/text_entry_field.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace text_entry_field {

constexpr uint32_t kCueType = 0x10001;
constexpr uint32_t kCueConfirm = 0x10003;
constexpr uint32_t kCueCancel = 0x10000;
constexpr int32_t kCueCategory = 18;
constexpr int32_t kBlinkLowest = -15;
constexpr int32_t kBlinkHighest = 14;

void PlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kCueCategory); }

// The code as one byte of the current locale; false when it needs more (or has none).
bool ToOneByte(uint16_t code, unsigned char* out) {
    const wchar_t wide[2] = {static_cast<wchar_t>(code), L'\0'};
    char bytes[2] = {};
    // With a limit of one byte the result is 1 only for a character that fits; a longer one gives
    // 0 and an unmappable one (size_t)-1.
    if (std::wcstombs(bytes, wide, 1) != 1) return false;
    *out = static_cast<unsigned char>(bytes[0]);
    return true;
}

bool PadButton(const PadButtonState* pad, int32_t button) {
    if (pad == nullptr || button < 0 || button >= 32) return false;
    // Without a reader the mask is -1, all bits set, so a pressed button counts as enabled.
    const uint32_t enabled = static_cast<uint32_t>(pad->reader != nullptr ? pad->reader->buttons : -1);
    return (enabled & pad->pressed & (1u << button)) != 0;
}

}  // namespace text_entry_field
}  // namespace

bool IsNameChar(char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) return true;
    static constexpr unsigned char kSigns[] = {0x2D, 0x5F, 0x20, 0x21, 0x3F, 0x3A, 0x27, 0x28, 0x29,
                                               0x5B, 0x5D, 0x3C, 0x3E, 0x7B, 0x7D, 0x2E, 0x2C, 0x22};
    return std::find(std::begin(kSigns), std::end(kSigns), b) != std::end(kSigns);
}

void TextEntryField::SetCapacity(int32_t value) { capacity = std::clamp(value, 1, kTextSize); }

void TextEntryField::Update(const PadButtonState* pad) {
    using namespace text_entry_field;
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    if (state == kBegin) {
        // Drops a character left from before the entry, which would otherwise act as its first key
        // and clear the text.
        if (keyboard != nullptr) keyboard->m_lastCharacter.store(0);
        replace = true;
        state = kEditing;
        return;
    }
    if (state != kEditing) return;
    // The owner may write the capacity itself: it bounds the 1,024-byte texts only once clamped to them.
    const int32_t room = std::clamp(capacity, 1, kTextSize) - 1;

    // Read and cleared in one step: a character the window's thread stores after this stays for the next frame.
    uint16_t code = keyboard != nullptr ? keyboard->m_lastCharacter.exchange(0) : kCodeNone;
    // A click or pad button replaces the code just taken, so a character arriving in the same
    // frame is lost.
    if (keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse) {
        const InputMouse* mouse = g_pInputMouse.load();
        if (mouse != nullptr && mouse->m_changed != 0) {
            if (mouse->GetButtonTrigger(0) != 0)
                code = kCodeConfirm;
            else if (mouse->GetButtonTrigger(1) != 0)
                code = kCodeCancel;
        }
    } else if (PadButton(pad, CancelButtonIndex)) {
        // Cancel is tested first, so a pad pressing both in one frame cancels; the mouse tests
        // button 0, confirm, first.
        code = kCodeCancel;
    } else if (PadButton(pad, ConfirmButtonIndex)) {
        code = kCodeConfirm;
    }

    switch (code) {
    case kCodeNone:
        break;
    case kCodeBackspace:
        length = std::max(length - 1, 0);
        text[length] = '\0';
        PlayCue(kCueType);
        if (replace) {
            std::memset(text, 0, sizeof text);
            length = 0;
            replace = false;
        }
        break;
    case kCodeConfirm:
        state = kConfirmed;
        std::memcpy(savedText, text, sizeof savedText);
        savedLength = length;
        PlayCue(kCueConfirm);
        break;
    case kCodeCancel:
        state = kCancelled;
        std::memcpy(text, savedText, sizeof text);
        length = savedLength;
        PlayCue(kCueCancel);
        break;
    default: {
        // A full text refuses characters unless replace is set, since the old text is then about
        // to go. Capacity 8 gives room 7, so an eighth character is refused.
        if (length >= room && !replace) break;
        unsigned char byte = 0;
        // A refused character leaves replace set and the old text whole.
        if (!ToOneByte(code, &byte) || !std::isprint(byte) || !IsNameChar(static_cast<char>(byte))) break;
        if (replace) {
            std::memset(text, 0, sizeof text);
            length = 0;
            replace = false;
        }
        // A capacity of 1 holds no character at all.
        if (length >= room) break;
        text[length++] = static_cast<char>(byte);
        text[length] = '\0';
        PlayCue(kCueType);
        break;
    }
    }

    std::memset(shownText, 0, sizeof shownText);
    // Stopping at 1,023 bytes keeps the zeroed buffer terminated.
    std::memcpy(shownText, text, strnlen(text, sizeof text - 1));
    // A full text has no place for the cursor, and blink then stands still. Otherwise a cycle
    // takes 30 frames: 15 with the sign (-1 to -15), 15 with a space (14 to 0).
    if (state == kEditing && length >= 0 && length < room) {
        if (--blink < kBlinkLowest) blink = kBlinkHighest;
        shownText[length] = blink < 0 ? '_' : ' ';
    }
}
