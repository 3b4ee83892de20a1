/*
 * Runs a list menu as plain state (kind, cursor, decision, blink) and mirrors it into a sprite
 * window. Create makes the window, Open resets the state and fills in the items, ReadInput moves
 * the cursor, Confirm fixes the decision and Draw shows the result. The state also works without a
 * window or while hidden, so a choice can be made with nothing of the list on screen.
 */
#include "src/minigame/30Bakara/bakara_choice_menu.h"

#include <new>

#include "engine/input/input_mouse.h"
#include "src/cse/sprite_window.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace mng_bakara {

namespace {

constexpr int32_t kMenuSoundCategory = 18;
constexpr float kMenuX = 650.0f;
constexpr float kMenuY = 300.0f;
constexpr float kMenuWidth = 300.0f;
constexpr int32_t kMenuColour = 4;

struct ChoiceItem {
    float y;
    const char* text;
};
constexpr ChoiceItem kContinueChoices[2] = {{-20.0f, "ゲームを続ける"}, {20.0f, "やめる"}};
constexpr ChoiceItem kSideChoices[3] = {{-40.0f, "引き分け"}, {0.0f, "バンカー勝利"}, {40.0f, "プレイヤー勝利"}};

const char* ChoiceText(const char* bound, const char* builtIn) {
    return BoundOrBuiltIn(bound, builtIn);
}

void PlayChoiceCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kMenuSoundCategory); }

}  // namespace

bool CBakaraChoiceMenu::Create() {
    // Releasing first keeps a second Create from leaking the earlier windows.
    Release();
    window = new (std::nothrow) CSpriteSelectWindow();
    if (window == nullptr) return false;
    popup = new (std::nothrow) CSprPopupWindow(0, 1);
    return true;
}

void CBakaraChoiceMenu::Open(int32_t k) {
    decided = 0;
    hidden = 0;
    cursor = 0;
    blink = 0;
    if (k != kMenuContinue && k != kMenuSides) {
        kind = kMenuClosed;
        return;
    }
    kind = k;
    firstItem = 0;
    itemCount = k == kMenuSides ? 3 : 2;
    // The side list opens on the Banker.
    if (k == kMenuSides) cursor = 1;
    if (window == nullptr) return;
    // All slots are emptied first, or a two-item list could still show the third item of an
    // earlier side list.
    for (int32_t i = 0; i < CSpriteSelectWindow::kItems; ++i) window->ClearItem(i);
    for (int32_t i = 0; i < itemCount; ++i) {
        const ChoiceItem& item = k == kMenuSides ? kSideChoices[i] : kContinueChoices[i];
        const char* text = k == kMenuContinue ? ChoiceText(BaccaratContinueChoiceTexts[i], item.text) : item.text;
        window->SetItem(i, 0.0f, item.y, kMenuColour, text);
    }
    window->SetPosition(kMenuX, kMenuY);
    // 40 for each row and 40 on top: two items give 120, three give 160.
    window->SetSize(kMenuWidth, float(40 * itemCount + 40));
    window->SetWindowPriority(0x7000);
    window->SetCursorPriority(0x7000);
    window->m_textPriority = 0x6000;
    window->SetCursor(cursor);
}

void CBakaraChoiceMenu::ReadInput(CSIXAXISListener* listener) {
    const int32_t n = itemCount - firstItem;
    if (n <= 0) return;
    const int32_t before = cursor;
    const int32_t last = firstItem + n - 1;
    if (InputMouse* mouse = ActiveMouse()) {
        int32_t hovered = -1;
        const bool two = itemCount == 2;
        // The hit test gives a row within the list, so firstItem is added to make it an item
        // number.
        if (mouse->HitTestList(two ? 256 : 290, two ? 520 : 500, 260, two ? 40 : 70, 5, n, &hovered) && hovered >= 0 &&
            hovered < n)
            cursor = firstItem + hovered;
    }
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad != nullptr) {
        const uint32_t pressed = PadTestButtons(pad, kPadMenuUp | kPadMenuDown);
        const uint32_t repeat = pad->GetRepeat(kPadMenuUp | kPadMenuDown, kMenuRepeatDelay, kMenuRepeatInterval);
        // A fresh press wraps round at the ends, a held button stops there: with three items,
        // pressing down on item 2 goes to 0, while the repeat stays on 2.
        if ((pressed & kPadMenuUp) != 0) cursor = cursor <= firstItem ? last : cursor - 1;
        else if ((repeat & kPadMenuUp) != 0 && cursor > firstItem) --cursor;
        if ((pressed & kPadMenuDown) != 0) cursor = cursor >= last ? firstItem : cursor + 1;
        else if ((repeat & kPadMenuDown) != 0 && cursor < last) ++cursor;
    }
    // Comparing with the starting value gives one sound at most, and none when up and down cancel
    // out.
    if (cursor != before) PlayChoiceCue(kMenuCursorCue);
    if (window != nullptr) window->SetCursor(cursor);
}

void CBakaraChoiceMenu::Confirm() {
    // While the list is hidden no blink is started, so there is none to wait for before acting on
    // the decision.
    if (hidden == 0) blink = kMenuBlinkFrames;
    PlayChoiceCue(kMenuDecideCue);
    decided = 1;
}

void CBakaraChoiceMenu::Draw() {
    if (hidden != 0 || kind == kMenuClosed || window == nullptr) return;
    window->StartBlink(blink);
    window->DrawBlink();
}

void CBakaraChoiceMenu::Release() {
    delete window;
    window = nullptr;
    delete popup;
    popup = nullptr;
}

}  // namespace mng_bakara
