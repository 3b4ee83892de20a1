/*
 * Drives one button prompt as a state machine: Start enters the lead-in, Update counts frames and
 * opens the window, and a press or the window's end decides the result. The frame counter runs on
 * when the window opens, so leadIn and windowEnd are both measured from Start. The listener
 * belongs to the object from construction to destruction.
 */
#include "src/hact/hact_button_input.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/hud/press_notice.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

void HActPlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kHActCueCategory); }

HActButtonInput::HActButtonInput() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* l = new (std::nothrow) CSIXAXISListener();
    vqd::heap_pop_category();
    // With no listener ReadButton reports 0 each frame, so no press is seen.
    if (l != nullptr) {
        l->m_claim.axes = 0xFF;
        CActInputDeviceManager::AttachListener(0, l, 7);
    }
    listener = l;
}

HActButtonInput::~HActButtonInput() {
    if (active != 0) ClearPressSlots();
    delete listener;
    listener = nullptr;
}

void HActButtonInput::PlayCue(uint32_t cue) {
    lastCue = cue;
    HActPlayCue(cue);
}

void HActButtonInput::Start() {
    if (state == kLeadIn) return;
    active = 1;
    frame = 0;
    presses = 0;
    state = kLeadIn;
    result = kNone;
    // Still set after a mash success without the success sound, so the next attempt posts no
    // second start notice or cue.
    if (noticeShown != 0) return;
    AddPressRequest(mash != 0 ? kPressNoticeMashStart : kPressNoticeStart, static_cast<float>(leadIn), button);
    PlayCue(kHActCueButtonStart);
}

void HActButtonInput::OpenWindow() {
    state = kWindowOpen;
    if (mash != 0) {
        if (noticeShown == 0) {
            AddPressRequest(kPressNoticeMashWindow, kPressNoticeMashWindowValue, button);
            noticeShown = 1;
        }
        return;
    }
    // Computed in signed arithmetic: a window that ends before its lead-in gives a negative length.
    const int64_t length = static_cast<int64_t>(windowEnd) - static_cast<int64_t>(leadIn) - 1;
    AddPressRequest(kPressNoticeWindow, static_cast<float>(length), button);
}

void HActButtonInput::Fail() {
    state = kDecided;
    active = 0;
    result = kFailure;
    PlayCue(kHActCueButtonFailure);
    if (mash != 0) {
        AddPressRequest(kPressNoticeMashEnd, 0.0f, button);
        noticeShown = 0;
    } else {
        AddPressRequest(kPressNoticeFailure, 0.0f, button);
    }
}

void HActButtonInput::Update() {
    ++frame;
    if (state == kLeadIn) {
        if (frame >= leadIn) OpenWindow();
        return;
    }
    if (state != kWindowOpen) return;
    // The deadline is tested before the button. With leadIn 20 and windowEnd 60, presses are read
    // on frames 21 to 59, the 39 frames OpenWindow posts, and frame 60 fails.
    if (frame >= windowEnd) {
        Fail();
        return;
    }
    const int32_t r = ReadButton();
    if (mash != 0) {
        if (r == 1) ++presses;
        // A wrong button is ignored here, and a required count of 0 succeeds on the first frame
        // read.
        if (presses >= requiredPresses) {
            state = kDecided;
            result = kSuccess;
            active = 0;
            if (mashSuccessSound != 0) {
                PlayCue(successCue);
                AddPressRequest(kPressNoticeMashEnd, 0.0f, button);
                noticeShown = 0;
            }
        }
        return;
    }
    if (r == 1) {
        active = 0;
        state = kDecided;
        result = kSuccess;
        PlayCue(successCue);
        AddPressRequest(kPressNoticeSuccess, 0.0f, button);
    } else if (r == 2) {
        Fail();
    }
}

int32_t HActButtonInput::ReadButton() {
    if (listener == nullptr) return 0;
    const PadButtonState* pad = listener->GetInputState();
    const uint32_t pressed = PadTestButtons(pad, 0xF);
    const uint32_t expected = button >= 0 && button < 4 ? kHActButtonBits[button] : 0;
    // The first pressed bit in read order decides. If button 1 (bit 0x1) is expected and 0x3 is
    // pressed, 0x2 is met first and the answer is 2.
    for (uint32_t bit : kHActButtonReadOrder)
        if ((pressed & bit) != 0) return bit == expected ? 1 : 2;
    return 0;
}
