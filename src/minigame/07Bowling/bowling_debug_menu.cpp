/*
 * Shows one page of choices at a time in a list window and moves a cursor through it. ShowPage
 * picks the texts and has BuildPage refill the window, then resets the cursor; MoveCursor and Draw
 * work on that page. Create has to come first for anything to be visible, though the page and
 * cursor state also work without a window.
 */
#include "src/minigame/07Bowling/bowling_debug_menu.h"

#include <new>

#include "src/cse/sprite_window.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace mng_bowling {

namespace {

constexpr int32_t kRepeatDelay = 30;
constexpr int32_t kRepeatInterval = 2;
// The opponents page shows entries 6 to 18 of the player name table, so that table needs at least
// 19 entries.
constexpr int32_t kFirstOpponent = 6;
constexpr int32_t kOpponentItems = 13;

const char* const kModeTexts[] = {"一人モード", "特定キャラとの対戦", "スプリットモード", "2P対戦", "オンラインランキング"};
const char* const kFrameCountTexts[] = {" 3フレーム", "10フレーム"};

}  // namespace

// Releasing first lets Create be called again without leaking the old windows. The result depends
// on the list alone; popup may be null even when 1 is returned.
int32_t BowlingDebugMenu::Create() {
    Release();
    list = new (std::nothrow) CSpriteSelectWindow();
    popup = new (std::nothrow) CSprPopupWindow(0, 1);
    return list != nullptr ? 1 : 0;
}

void BowlingDebugMenu::BuildPage(const char* const* texts, int32_t n, float x, float y) {
    firstItem = 0;
    itemCount = n;
    if (list == nullptr) return;
    for (int32_t i = 0; i < CSpriteSelectWindow::kItems; ++i) list->ClearItem(i);
    list->SetPosition(x, y);
    list->SetSize(300.0f, float(n * 40 + 40));
    // Centres the rows, 40 apart, around the window's middle: five items give top = 80 and offsets
    // -80, -40, 0, 40 and 80.
    const int32_t top = (n * 40 - 40) / 2;
    for (int32_t i = 0; i < n && i < CSpriteSelectWindow::kItems; ++i)
        list->SetItem(i, 0.0f, float(i * 40 - top), 4, texts[i] != nullptr ? texts[i] : "", -1);
    list->SetCursor(0);
    list->SetWindowPriority(0x7000);
    list->SetCursorPriority(0x6000);
}

void BowlingDebugMenu::ShowPage(int32_t p) {
    // A page number out of range becomes kHidden, which Draw skips.
    page = p >= kHidden && p <= kFrameCounts ? p : kHidden;
    switch (page) {
        case kModes:
            BuildPage(kModeTexts, 5, 650.0f, 300.0f);
            break;
        case kPlayers:
            BuildPage(BowlingPlayerNameTexts, 4, 650.0f, 300.0f);
            break;
        case kOpponents:
            BuildPage(BowlingPlayerNameTexts + kFirstOpponent, kOpponentItems, 650.0f, 350.0f);
            break;
        case kFrameCounts:
            BuildPage(kFrameCountTexts, 2, 650.0f, 300.0f);
            break;
        default:
            break;
    }
    decided = 0;
    cursor = 0;
}

void BowlingDebugMenu::MoveCursor(const PadButtonState* input) {
    if (input == nullptr || itemCount <= 0) return;
    const int32_t before = cursor;
    const uint32_t pressed = input->pressed;
    const uint32_t repeat = input->GetRepeat(kPadMenuUp | kPadMenuDown, kRepeatDelay, kRepeatInterval);
    // A fresh press is checked before the repeat, so one call moves the cursor by one step at
    // most. On a page of five, a press of up at 0 goes to 4, while a held up stays at 0.
    if ((pressed & kPadMenuUp) != 0) {
        cursor = cursor > 0 ? cursor - 1 : itemCount - 1;
    } else if ((repeat & kPadMenuUp) != 0) {
        if (cursor > 0) --cursor;
    } else if ((pressed & kPadMenuDown) != 0) {
        cursor = cursor < itemCount - 1 ? cursor + 1 : 0;
    } else if ((repeat & kPadMenuDown) != 0) {
        if (cursor < itemCount - 1) ++cursor;
    }
    // No cue is played when the cursor stays put, as with a repeat held at an end.
    if (cursor == before) return;
    ++cursorMoves;
    snd_cue::Play(kDebugMenuCursorCue, nullptr, 0, 0);
    if (list != nullptr) list->SetCursor(firstItem + cursor);
}

void BowlingDebugMenu::Draw() {
    if (page != kHidden && list != nullptr) list->DrawBlink();
}

void BowlingDebugMenu::Release() {
    delete list;
    delete popup;
    // Cleared so that a second release, such as the destructor's, deletes nothing twice.
    list = nullptr;
    popup = nullptr;
}

}  // namespace mng_bowling
