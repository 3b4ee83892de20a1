// The oichokabu title menu: start the game or read the eight rule pictures.
#include "src/minigame/25Oichokabu/oichokabu_menu.h"

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/25Oichokabu/mini25_oichokabu.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
constexpr int32_t kMenuEntries = 2;
constexpr int32_t kMenuRepeatDelay = 30;
constexpr int32_t kMenuRepeatInterval = 2;
constexpr int32_t kMenuBlinkFrames = 60;
constexpr uint32_t kMenuMoveCue = 0x10001;
constexpr uint32_t kMenuDecideCue = 0x10003;
constexpr const char* kMenuTexts[kMenuEntries] = {"ゲームをはじめる", "ルール説明"};

void PlayMenuCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }
}  // namespace

// The listener and the window are released here because the menu created them. The viewer is an
// action that may already have ended, so it is left to CloseViewer.
COichokabuMenu::~COichokabuMenu() {
    COwnedSIXAXISListener::Release(&listener);
    delete window;
    CloseViewer();
}

// The viewer can end by itself and leave this pointer stale. It is therefore compared with the
// action now found under the id before DestroyNow; a viewer that has already gone is only
// forgotten.
void COichokabuMenu::CloseViewer() {
    if (viewer != nullptr && GetActionById(kTurnPageActionId) == viewer) viewer->DestroyNow();
    viewer = nullptr;
}

void COichokabuMenu::Update() {
    if (listener == nullptr) COwnedSIXAXISListener::Attach(&listener, 0, kOichokabuListenerRow);
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    // A confirmed entry blinks before it takes effect, and no input is read meanwhile. With blink
    // at 60, 59 calls return here and the 60th, which brings it to 0, carries out the choice under
    // the cursor.
    if (deciding != 0) {
        if (blink > 0 && --blink > 0) return;
        deciding = 0;
        if (cursor == 0) {
            start = 1;
        } else {
            state = kRulePictures;
            auto* pages = dynamic_cast<CActionTurnPage*>(CreateAction(kTurnPageActionId, GetOichokabuAction()));
            if (pages != nullptr)
                pages->Setup(1, 0, 640.0f, 305.0f, 1024.0f, 512.0f, kOichokabuRulePictures, 8, 0, 1, 0);
            // If the action could not be created, viewer is null and the next Update in
            // kRulePictures falls back to kClosed.
            viewer = pages;
        }
        return;
    }
    switch (state) {
    // kClosed lasts a single Update without menu input, so the menu opens again by itself after
    // the rule pictures close.
    case kClosed:
        state = kOpen;
        break;
    case kOpen: {
        if (pad == nullptr) break;
        const int32_t before = cursor;
        const InputKeyboard* keyboard = g_pInputKeyboard.load();
        InputMouse* mouse = keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse
                                ? g_pInputMouse.load()
                                : nullptr;
        int32_t pointed = -1;
        const bool overEntry = mouse != nullptr && mouse->HitTestList(317, 462, 356, 42, 0, kMenuEntries, &pointed) &&
                               pointed >= 0 && pointed < kMenuEntries;
        if (overEntry) cursor = pointed;
        // A fresh press wraps round: up from entry 0 gives (0 + 2 - 1) % 2 = 1. A held direction
        // that repeats stops at the ends instead. Both act after the mouse and so start from the
        // entry it points at.
        if ((pad->pressed & kPadMenuUp) != 0) cursor = (cursor + kMenuEntries - 1) % kMenuEntries;
        else if ((pad->pressed & kPadMenuDown) != 0) cursor = (cursor + 1) % kMenuEntries;
        else if (pad->GetRepeat(kPadMenuUp, kMenuRepeatDelay, kMenuRepeatInterval) != 0 && cursor > 0) --cursor;
        else if (pad->GetRepeat(kPadMenuDown, kMenuRepeatDelay, kMenuRepeatInterval) != 0 && cursor < kMenuEntries - 1)
            ++cursor;
        if (cursor != before) PlayMenuCue(kMenuMoveCue);
        if (PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0 || (overEntry && mouse->GetButtonTrigger(0) != 0)) {
            blink = kMenuBlinkFrames;
            if (window != nullptr) window->StartBlink(kMenuBlinkFrames);
            deciding = 1;
            PlayMenuCue(kMenuDecideCue);
        }
        break;
    }
    case kRulePictures: {
        // The action is looked up again on each Update because it can end on its own; once it is
        // gone, the pointer is cleared and the menu closes.
        auto* pages = dynamic_cast<CActionTurnPage*>(viewer != nullptr ? GetActionById(kTurnPageActionId) : nullptr);
        if (pages == nullptr) {
            viewer = nullptr;
            state = kClosed;
            break;
        }
        if (pad == nullptr) break;
        if (pad->GetRepeat(kPadMenuLeft, kMenuRepeatDelay, kMenuRepeatInterval) != 0) pages->TurnBack();
        if (pad->GetRepeat(kPadMenuRight, kMenuRepeatDelay, kMenuRepeatInterval) != 0) pages->TurnForward();
        const InputKeyboard* keyboard = g_pInputKeyboard.load();
        InputMouse* mouse = keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse
                                ? g_pInputMouse.load()
                                : nullptr;
        if (PadTestButtons(pad, 1u << CancelButtonIndex) != 0 || (mouse != nullptr && mouse->GetButtonTrigger(1) != 0)) {
            CloseViewer();
            state = kClosed;
        }
        break;
    }
    default:
        break;
    }
}

void COichokabuMenu::Draw() {
    if (state != kOpen) return;
    if (window == nullptr) window = new CSpriteSelectWindow();
    window->SetPosition(640.0f, 360.0f);
    window->SetSize(400.0f, 116.0f);
    // The window is filled anew each frame, so all 15 item slots are emptied before the two
    // entries go in.
    for (int32_t i = 0; i < 15; ++i) window->ClearItem(i);
    window->SetItem(0, 0.0f, -20.0f, 4, kMenuTexts[0], -1);
    window->SetItem(1, 0.0f, 20.0f, 4, kMenuTexts[1], -1);
    window->SetCursor(cursor);
    window->DrawBlink();
}
