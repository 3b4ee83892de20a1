/*
 * Runs the on-screen side of the card game: menus, settings, banners, dealer choice, scores and
 * match result. LoadLayouts creates two layouts, BindItems has to be called again until both have
 * handed over their items, and later code reaches those through Item, which gives null for what is
 * not bound. The Update methods read pad and mouse through shared helpers and change cursors and
 * settings kept in the screen object. The matching Draw methods show those fields through one
 * shared select window, or print text at nodes of the layout items. Release gives up the layouts
 * and the listener.
 */
#include "src/minigame/10Hanafuda/hanafuda_screen.h"
#include "src/cse/font.h"
#include "src/msg/language_index.h"
#include "src/util/number_text.h"

#include "engine/gs/texture_handle.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/fighter/name_key.h"
#include "src/input_device_manager.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/hanafuda_input.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/stage/stage_action.h"
#include "src/minigame/10Hanafuda/hanafuda_player.h"
#include "port/display_info_request.h"
#include "port/letterbox.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "engine/gs/gs_render.h"
#include "src/effect/screen_effect_manager.h"

#include <cstdio>

#include "src/string_tbl/text_tables.h"

namespace mngHanafuda {

namespace {

constexpr int32_t kBackdropStageActionId = 7;
constexpr const char* kBackgroundName = "mg_hanafuda_bg_koi_always";
// The first five arguments StepListCursor hands to HitTestList for the title menu, in this order;
// the entry count follows them.
constexpr int32_t kTitleHitTest[5] = {269, 386, 514, 42, 2};
constexpr int32_t kTitleEntries = 4;
constexpr int32_t kRepeatDelay = 30;
constexpr int32_t kRepeatInterval = 2;
// The dealer texts and month numerals when the string table has none.
constexpr const char* kChooseDealerMessage = "親を決定します。どちらか選択してください。";
constexpr const char* kYouDealMessage = "あなたが親です。";
constexpr const char* kOpponentDealsMessage = "相手が親です。";
constexpr const char* kMonthNumerals[12] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};

// A string-table text, or the built-in one while the table has none.
const char* TableText(const char* text, const char* builtIn) {
    return BoundOrBuiltIn(text, builtIn);
}

}  // namespace

// Months count from zero here: 0 gives "一" and 11 gives "十二". Anything outside 0 to 11 gives an
// empty string, so a caller printing "%s月" shows the suffix alone.
const char* MonthNumeral(int32_t month) {
    return month >= 0 && month < 12 ? TableText(MonthNumeralTexts[month], kMonthNumerals[month]) : "";
}

namespace {

// Null stands both for a missing listener and for a listener without input state, so callers need
// one test for the two cases.
const PadButtonState* PadOf(CSIXAXISListener* listener) {
    return listener != nullptr ? listener->GetInputState() : nullptr;
}

}  // namespace

// Gives null unless keyboard and mouse are the active device, so a resting mouse cannot move a
// cursor while the player uses a pad. Callers take null as "skip the mouse part".
InputMouse* ActiveMouse() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse ? g_pInputMouse.load()
                                                                                           : nullptr;
}

uint32_t ButtonsPressed(CSIXAXISListener* listener, uint32_t mask) { return PadTestButtons(PadOf(listener), mask); }

uint32_t ButtonsRepeated(CSIXAXISListener* listener, uint32_t mask) {
    const PadButtonState* pad = PadOf(listener);
    return pad != nullptr ? pad->GetRepeat(mask, kRepeatDelay, kRepeatInterval) : 0;
}

// True on the confirm button or on a trigger of mouse button 0. The mouse counts just while
// ActiveMouse returns it.
bool ConfirmPressed(CSIXAXISListener* listener) {
    const InputMouse* mouse = ActiveMouse();
    // Masking the index with 31 keeps the shift inside the 32-bit mask; shifting by 32 or more
    // would be undefined.
    return ButtonsPressed(listener, 1u << (ConfirmButtonIndex & 31)) != 0 ||
           (mouse != nullptr && mouse->GetButtonTrigger(0) != 0);
}

bool CancelPressed(CSIXAXISListener* listener) {
    return ButtonsPressed(listener, 1u << (CancelButtonIndex & 31)) != 0;
}

// Moves a list cursor by mouse or pad and returns true when it stepped, having played the cue.
// wrapStop belongs to the caller and must live across frames: it is what makes a held direction
// halt at the end of the list. A null hitTest leaves the list to the pad alone.
bool StepListCursor(CSIXAXISListener* listener, int32_t* cursor, int32_t count, int32_t* wrapStop,
                    const int32_t hitTest[5]) {
    // With no entries the wrap below would put the cursor at -1.
    if (count <= 0) return false;
    if (InputMouse* mouse = ActiveMouse(); mouse != nullptr && hitTest != nullptr) {
        int32_t pointed = -1;
        // An entry already under the cursor is ignored, otherwise the cue would sound on each
        // frame the mouse rests on it. A mouse move returns at once, so the pad is not read in
        // that call.
        if (mouse->HitTestList(hitTest[0], hitTest[1], hitTest[2], hitTest[3], hitTest[4], count, &pointed) &&
            pointed >= 0 && pointed < count && pointed != *cursor) {
            *cursor = pointed;
            snd_cue::Play(kCursorCue, nullptr, 0, 0);
            return true;
        }
    }
    const PadButtonState* pad = PadOf(listener);
    if (pad == nullptr) return false;
    // A new press of up or down releases the stop, which is why the player can still wrap round by
    // letting go and pressing again.
    if ((pad->pressed & (kPadMenuUp | kPadMenuDown)) != 0) *wrapStop = 0;
    if (*wrapStop != 0) return false;
    const uint32_t repeat = pad->GetRepeat(kPadMenuUp | kPadMenuDown, kRepeatDelay, kRepeatInterval);
    // With four entries, holding down runs 0, 1, 2, 3 and then halts, since reaching 3 sets
    // wrapStop. The next fresh press clears it and goes on from 3 to 0. Up mirrors this and halts
    // at 0.
    if ((repeat & kPadMenuDown) != 0) {
        *cursor = *cursor + 1 >= count ? 0 : *cursor + 1;
        if (*cursor == count - 1) *wrapStop = 1;
    } else if ((repeat & kPadMenuUp) != 0) {
        *cursor = *cursor <= 0 ? count - 1 : *cursor - 1;
        if (*cursor == 0) *wrapStop = 1;
    } else {
        return false;
    }
    snd_cue::Play(kCursorCue, nullptr, 0, 0);
    return true;
}

// The listener is created and attached here and stays owned by the screen until Release. The
// double-at-seven option starts on if the advanced level is open, else off.
CHanafudaScreen::CHanafudaScreen() {
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, kHanafudaListenerRow);
    doubleAtSeven = IsKoiKoiAdvancedOpen() ? 1 : 0;
}

CHanafudaScreen::~CHanafudaScreen() { Release(); }

// May run more than once: deleted pointers are set to null, and a null listener ends the call
// early. The destructor relies on this when Release was already called.
void CHanafudaScreen::Release() {
    for (int32_t l = 0; l < 2; ++l) {
        delete layouts[l];
        layouts[l] = nullptr;
        // The items were obtained from the layout just deleted, so they must be forgotten with it.
        for (CSEObj*& item : items[l]) item = nullptr;
    }
    if (listener == nullptr) return;
    // Detach comes before delete, so that the device manager is not left with a listener that no
    // longer exists.
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    listener = nullptr;
}

// Creates just the layouts that are still null, so a repeated call does not leak or replace them.
// Setting layoutsLoaded at the end is what lets BindItems begin.
void CHanafudaScreen::LoadLayouts() {
    for (int32_t l = 0; l < 2; ++l)
        if (layouts[l] == nullptr) layouts[l] = new CCSEObjAll(kHanafudaLayoutNames[l], 0);
    uint8_t key[32];
    background = uint32_t(vqd::gs_find_resource_by_key(MakeNameKey(key, kBackgroundName), 1));
    layoutsLoaded = 1;
}

// Call this repeatedly until both layouts are bound. Each layout has its own flag, so one that is
// ready early is bound without waiting for the other and is skipped on later calls.
void CHanafudaScreen::BindItems() {
    if (layoutsLoaded == 0) return;
    int32_t* bound[2] = {&layout1Bound, &layout2Bound};
    for (int32_t l = 0; l < 2; ++l) {
        if (*bound[l] != 0) continue;
        CCSEObjAll* layout = layouts[l];
        // A layout that cannot load leaves its items out rather than holding the table for ever.
        if (layout == nullptr || layout->HasFailed()) {
            *bound[l] = 1;
            // The layout counts as bound although its items stay null. Drawing and showing code
            // tests for null items, so the game carries on without them.
            continue;
        }
        // Not built yet: the flag stays 0 and the next call tries again.
        if (layout->Setup(0) != 1 && !layout->IsBuilt()) continue;
        for (int32_t n = 0; n < kScreenItems; ++n) items[l][n] = layout->GetObj(n);
        *bound[l] = 1;
    }
}

// The single checked way to an item. Null means an index out of range or an item that was not
// bound, and callers have to test for it.
CSEObj* CHanafudaScreen::Item(int32_t layout, int32_t item) const {
    if (layout < 0 || layout > 1 || item < 0 || item >= kScreenItems) return nullptr;
    return items[layout][item];
}

// Has an effect only on items already bound, since Item gives null before that; calling it earlier
// would silently set nothing. Layout 1 gets a priority of 0xF000 throughout, against 0xE000 for
// the two name items of layout 0.
void CHanafudaScreen::SetUpItems() {
    for (int32_t n : {kItemName0, kItemName1})
        if (CSEObj* o = Item(0, n)) o->m_priority = 0xE000;
    if (CSEObj* month = Item(0, kItemMonth)) {
        month->SetPosition(-1.0f, -0.7f);
        month->SetScreenFit(1);
    }
    for (int32_t n = 0; n < kScreenItems; ++n)
        if (CSEObj* o = Item(1, n)) o->m_priority = 0xF000;
}

// The shown bit is recorded even if the item is not bound, so IsItemShown reports what was asked
// for. Showing an item that is already visible starts it again from 0.
void CHanafudaScreen::ShowItem(int32_t layout, int32_t item) {
    if (layout < 0 || layout > 1 || item < 0 || item >= kScreenItems) return;
    shown[layout] |= 1u << item;
    if (CSEObj* o = Item(layout, item)) {
        o->Restart(0);
        o->SetHidden(0);
    }
}

void CHanafudaScreen::HideItem(int32_t layout, int32_t item) {
    if (layout < 0 || layout > 1 || item < 0 || item >= kScreenItems) return;
    shown[layout] &= ~(1u << item);
    if (CSEObj* o = Item(layout, item)) o->SetHidden(1);
}

// Works on layout 0 alone. Items whose bit is clear in the mask keep their state; they are not
// hidden.
void CHanafudaScreen::ShowItems(uint32_t mask) {
    for (int32_t n = 0; n < kScreenItems; ++n)
        if ((mask & ShownBit(n)) != 0) ShowItem(0, n);
}

void CHanafudaScreen::HideItems(uint32_t mask) {
    for (int32_t n = 0; n < kScreenItems; ++n)
        if ((mask & ShownBit(n)) != 0) HideItem(0, n);
}

// Answers from the recorded bits, not from the object, so it also works before binding.
bool CHanafudaScreen::IsItemShown(int32_t layout, int32_t item) const {
    if (layout < 0 || layout > 1 || item < 0 || item >= kScreenItems) return false;
    return (shown[layout] & (1u << item)) != 0;
}

// While the window blinks the cursor is frozen, so the entry shown blinking cannot change under
// it.
void CHanafudaScreen::UpdateTitleMenu() {
    if (window.IsBlinking()) return;
    StepListCursor(listener, &titleCursor, kTitleEntries, &wrapStop, kTitleHitTest);
}

namespace {

constexpr int32_t kSettingsRows = 5;
// These numbers are the row indices of settingsRow, of the mouse grid and of the label table in
// DrawSettingsPanel. Reordering them means changing all three.
enum : int32_t { kRowDifficulty, kRowStake, kRowDoubleAtSeven, kRowSake, kRowRounds };

// The highest difficulty the player may pick: the advanced and expert levels open with wins.
int32_t HighestLevel() { return !IsKoiKoiAdvancedOpen() ? 1 : !IsKoiKoiExpertOpen() ? 2 : 3; }

void PlayChangeCue() { snd_cue::Play(kCursorCue, nullptr, 0, 0); }

}  // namespace

// Handles the mouse first, then the row, then the value, all in one call. A row change therefore
// takes effect before the value step, and left or right in the same frame acts on the new row. The
// mouse changes values directly and leaves settingsRow where it was.
void CHanafudaScreen::UpdateSettings() {
    const bool advanced = IsKoiKoiAdvancedOpen();
    const int32_t highest = HighestLevel();
    if (InputMouse* mouse = ActiveMouse(); mouse != nullptr) {
        if (mouse->HitTestGrid(5, 20, 0, 0, 247, 563, 95, 41, 2, 7, &settingsPointed[0], &settingsPointed[1], false, 0,
                               0, 0)) {
            const int32_t setting = settingsPointed[0];
            const int32_t cell = settingsPointed[1];
            // Cells 0 and 1 give value 0, cells 2 and 3 give value 1. Difficulty and rounds use
            // the cell number itself, one cell a choice.
            const int32_t value = cell / 2;  // two cells a value; the first pair means on
            int32_t* option = setting == kRowDoubleAtSeven ? &doubleAtSeven : setting == kRowSake ? &sakeCombinations
                                                                                                 : nullptr;
            bool changed = false;
            // Levels above the highest open one are refused here, as the pad code below does by
            // wrapping at the same limit.
            if (setting == kRowDifficulty && cell >= 0 && cell <= highest && cell != difficulty) {
                difficulty = cell;
                changed = true;
            } else if (setting == kRowStake && value >= 0 && value <= 1 && value != stakeChoice) {
                stakeChoice = value;
                // For the on/off rows a value of 0 means on while the option stores on as 1, so
                // equal numbers mean the other state was pointed at. With the option on (1), cell
                // 2 gives value 1, which matches and switches it off; cell 0 gives value 0, which
                // does not match, and it stays on.
                changed = true;
            } else if (option != nullptr && value == *option) {
                *option = *option != 0 ? 0 : 1;
                changed = true;
            } else if (setting == kRowRounds && cell >= 0 && cell <= 3 && cell != roundsChoice) {
                roundsChoice = cell;
                changed = true;
            }
            if (changed) PlayChangeCue();
        }
    }
    const PadButtonState* pad = PadOf(listener);
    if (pad == nullptr) return;
    // Rows: the list rule, with the double-at-seven row only while the advanced level is open.
    if ((pad->pressed & (kPadMenuUp | kPadMenuDown)) != 0) wrapStop = 0;
    // A set wrapStop drops the repeats of a held key, so the row waits at the end until a new
    // press clears it above.
    const uint32_t rows = wrapStop != 0 ? 0 : pad->GetRepeat(kPadMenuUp | kPadMenuDown, kRepeatDelay, kRepeatInterval);
    if ((rows & kPadMenuDown) != 0) {
        settingsRow = settingsRow + 1 >= kSettingsRows ? 0 : settingsRow + 1;
        // Going down from the stake row skips to the sake row while the advanced level is closed;
        // going up, the same gap is crossed from sake to stake. Without this the cursor would rest
        // on a row the basic panel does not draw.
        if (settingsRow == kRowDoubleAtSeven && !advanced) settingsRow = kRowSake;
        if (settingsRow == kSettingsRows - 1) wrapStop = 1;
        PlayChangeCue();
    } else if ((rows & kPadMenuUp) != 0) {
        settingsRow = settingsRow <= 0 ? kSettingsRows - 1 : settingsRow - 1;
        if (settingsRow == kRowDoubleAtSeven && !advanced) settingsRow = kRowStake;
        if (settingsRow == 0) wrapStop = 1;
        PlayChangeCue();
    }
    // Values: left and right step the row's value, stopping at either end until pressed anew.
    if ((pad->pressed & (kPadMenuLeft | kPadMenuRight)) != 0) valueWrapStop = 0;
    const uint32_t values =
        valueWrapStop != 0 ? 0 : pad->GetRepeat(kPadMenuLeft | kPadMenuRight, kRepeatDelay, kRepeatInterval);
    const bool right = (values & kPadMenuRight) != 0;
    // When both directions are reported, right wins.
    if (!right && (values & kPadMenuLeft) == 0) return;
    switch (settingsRow) {
        case kRowDifficulty:
            if (right) {
                // With a highest level of 2, holding right runs 0, 1, 2 and halts. A fresh press
                // then makes 3, which is over the limit, and wraps to 0.
                difficulty = difficulty + 1 > highest ? 0 : difficulty + 1;
                if (difficulty == highest) valueWrapStop = 1;
            } else {
                difficulty = difficulty <= 0 ? highest : difficulty - 1;
                if (difficulty == 0) valueWrapStop = 1;
            }
            break;
        case kRowStake:
            // Right ends at 1 and left ends at 0, and arriving there sets the stop. A fresh right
            // press at 1 wraps to 0 because (1 + 1) % 2 is 0.
            stakeChoice = right ? (stakeChoice + 1) % 2 : stakeChoice <= 0 ? 1 : stakeChoice - 1;
            if (stakeChoice == (right ? 1 : 0)) valueWrapStop = 1;
            break;
        case kRowDoubleAtSeven:
        case kRowSake: {
            int32_t& option = settingsRow == kRowSake ? sakeCombinations : doubleAtSeven;
            // Two states, so either direction just flips the option. The stop is set at off for
            // right and at on for left, matching the on-first order of the cells; it keeps a held
            // key from flipping the option back and forth.
            option = option != 0 ? 0 : 1;
            if (option == (right ? 0 : 1)) valueWrapStop = 1;
            break;
        }
        case kRowRounds:
            // Four choices, 0 to 3, wrapped at both ends: right from 3 gives 0, left from 0 gives
            // 3.
            roundsChoice = right ? (roundsChoice + 1) % 4 : roundsChoice <= 0 ? 3 : roundsChoice - 1;
            if (roundsChoice == (right ? 3 : 0)) valueWrapStop = 1;
            break;
        default: return;
    }
    PlayChangeCue();
}

// A centred list of entries, 40 apart, in the select window at height y, the cursor on one of them.
void CHanafudaScreen::DrawChoiceList(float y, float height, const char* const* entries, int32_t count, int32_t cursor) {
    window.SetPosition(640.0f, y);
    window.SetSize(550.0f, height);
    // The window is shared by all the menus, so each slot is emptied first; otherwise a two-entry
    // list would still show the last entries of a four-entry one.
    for (int32_t i = 0; i < kScreenItems; ++i) window.ClearItem(i);
    // Centres the list on the window: four entries start at -60 and lie at -60, -20, 20 and 60,
    // two entries at -20 and 20.
    const float first = -20.0f * float(count - 1);
    for (int32_t i = 0; i < count; ++i) window.SetItem(i, 0.0f, first + 40.0f * float(i), 4, entries[i], -1);
    window.SetCursor(cursor);
    window.DrawBlink();
}

void CHanafudaScreen::DrawTitleMenu() {
    // The order is the meaning of titleCursor, so entries and cursor values have to change
    // together.
    static const char* const kEntries[kTitleEntries] = {"ゲーム開始", "設定の変更", "ルール説明", "役一覧"};
    DrawChoiceList(350.0f, 196.0f, kEntries, kTitleEntries, titleCursor);
}

void CHanafudaScreen::DrawOverlayMenu(int32_t cursor) {
    static const char* const kEntries[4] = {"設定の確認", "ルールの説明", "役一覧表示", "閉じる"};
    DrawChoiceList(360.0f, 196.0f, kEntries, 4, cursor);
}

void CHanafudaScreen::DrawRetryWindow(int32_t step, int32_t cursor) {
    if (step != 0) return;
    static const char* const kEntries[2] = {"もう一度勝負する", "終了する"};
    DrawChoiceList(350.0f, 116.0f, kEntries, 2, cursor);
    // The message window the game shows while play again is refused says why.
    if (cursor == 0 && PointsHeld() < kPlayAgainMinPoints) DrawMessage("持ち点が200点より少ないので勝負できません。");
}

void CHanafudaScreen::DrawBackground() {
    // The cast gives null both when no action has this id and when the action is not a stage, and
    // then nothing is drawn. The backdrop also waits for the stage to finish loading.
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kBackdropStageActionId));
    if (stage == nullptr || stage->IsLoaded() == 0 || background == 0xFFFFFFFFu) return;
    CSprite sprite;
    sprite.SetUvMode(0);
    sprite.SetSize(1280.0f, 720.0f);
    sprite.SetTextureHandle(int32_t(background));
    sprite.SetBlendMode(1);
    // Mode 0 anchors the sprite at its top-left corner: at the screen's, so that it covers the screen.
    sprite.m_x = 0.0f;
    sprite.m_y = 0.0f;
    sprite.DrawDirect(1);
    // Puts the blend mode back to 0, so the mode set for the sprite does not carry over to later
    // drawing.
    vqd::gs_set_blend_mode(0);
    ++backgroundDraws;
}

// framePosition belongs to the caller and is read as well as written. Its first two entries are
// replaced when the card projects onto the screen; when it does not, the frame is drawn at the
// place they held before.
void CHanafudaScreen::DrawDealerFrame(uint32_t frameTexture, const CCard* chosen, float framePosition[4]) {
    // Without its texture nothing is drawn; the frame's screen place is kept for the dealer shown, which
    // draws it there while the view cannot project.
    dealerFrame = DealerFrameDraw{};
    if (chosen == nullptr || frameTexture == kNoTexture) return;
    dealerFrame = DealerFrameDraw{frameTexture, chosen, kDealerFrameWidth, kDealerFrameHeight};
    float x = 0.0f, y = 0.0f;
    if (TableToScreen(chosen->position, &x, &y)) {
        framePosition[0] = x;
        framePosition[1] = y;
    }
    DrawFrameAt(frameTexture, framePosition[0], framePosition[1], kDealerFrameWidth, kDealerFrameHeight);
}

// The frame is drawn first and the prompt after it; without a chosen card the prompt still
// appears.
void CHanafudaScreen::DrawDealerChoice(uint32_t frameTexture, const CCard* chosen, float framePosition[4]) {
    DrawDealerFrame(frameTexture, chosen, framePosition);
    DrawMessage(TableText(ChooseDealerText, kChooseDealerMessage));
}

// Draws the frame round the chosen card in each call, and adds months and verdict once cardsIdle
// is true. Both are cleared beforehand, so until then the stored texts are empty and do not keep
// those of an earlier round.
void CHanafudaScreen::DrawDealerShown(uint32_t frameTexture, CCard* const cards[2], int32_t chosen, int32_t dealer,
                                      bool cardsIdle, float framePosition[4]) {
    DrawDealerFrame(frameTexture, cards[chosen != 0 ? 1 : 0], framePosition);
    message = nullptr;
    for (char* text : dealerMonths) text[0] = '\0';
    // The months and the verdict wait until both cards have turned face up.
    if (!cardsIdle) return;
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t month = cards[i] != nullptr ? cards[i]->month : -1;
        // A missing card counts as month -1 and is skipped together with any month outside 0 to
        // 11.
        if (month < 0 || month >= 12) continue;
        // The text is stored before the font and projection tests, so dealerMonths is filled even
        // when nothing can be printed.
        std::snprintf(dealerMonths[i], kMonthTextBytes, "%s月", MonthNumeral(month));
        float x = 0.0f, y = 0.0f;
        if (g_pFont == nullptr || !TableToScreen(cards[i]->position, &x, &y)) continue;
        float barX = 0.0f, barY = 0.0f;
        const float w = Brix::display_size.width, h = Brix::display_size.height;
        // A window taller than 16:9 moves the row down by half its letterbox.
        if (w > 0.0f && h > 0.0f && h * 16.0f > w * 9.0f && h >= 600.0f) Brix::get_letterbox_size(&barX, &barY, true);
        g_pFont->ResetDrawState();
        g_pFont->m_x = int32_t(x) + 2;
        // Just the horizontal place follows the card; the height is a fixed row, so both months
        // stand on one line.
        g_pFont->m_y = 400 + int32_t(barY * 0.5f);
        g_pFont->Printf("%s", dealerMonths[i]);
    }
    DrawMessage(dealer == 0 ? TableText(YouAreDealerText, kYouDealMessage)
                            : TableText(OpponentIsDealerText, kOpponentDealsMessage));
}

}  // namespace mngHanafuda

namespace mngHanafuda {

namespace {
constexpr int32_t kBannerLayout = 1;
constexpr int32_t kKoiKoiHitTest[5] = {518, 383, 607, 43, 2};
constexpr uint32_t kBannerBlurMode = 4;
constexpr int32_t kBannerBlurFrames = 110;
}  // namespace

// Shows item n together with item 0 of the banner layout and sets the timer back. UpdateBanner
// then has to be called each frame to run and end it.
void CHanafudaScreen::StartBanner(int32_t n) {
    banner = n;
    if (n < kScreenItems) ShowItem(kBannerLayout, n);
    ShowItem(kBannerLayout, 0);
    bannerTimer = 0;
}

// Returns 0 while a banner is running and 1 when there is none or it has ended, so a caller can
// wait on it. The banner number is kept at the end, so further calls hide the items again and
// still return 1.
int32_t CHanafudaScreen::UpdateBanner() {
    if (banner == 0) return 1;
    CScreenEffectManager* effects = GetScreenEffectManager();
    if (bannerTimer <= kBannerFrames) {
        // The banner's blur: its strength runs down from 1.1 to nothing over the first 110 frames.
        BlurParams blur;
        blur.alpha = 180;
        blur.blue = blur.green = blur.red = 255;
        blur.centreU = blur.centreV = 0.5f;
        blur.shiftX = blur.shiftY = 0.0f;
        blur.mode = kBannerBlurMode;
        // At timer 0 this is 110 * 0.01 = 1.1, at 60 it is 0.5, and from 110 on it is 0. The
        // effect is started anew in each call to pass on the current strength.
        blur.strength = bannerTimer < kBannerBlurFrames ? float(kBannerBlurFrames - bannerTimer) * 0.01f : 0.0f;
        if (effects != nullptr) effects->Start(kScreenEffectBlur, &blur);
        ++bannerTimer;
        return 0;
    }
    HideItem(kBannerLayout, banner);
    HideItem(kBannerLayout, 0);
    if (effects != nullptr) effects->DestroyEffect(kScreenEffectBlur);
    return 1;
}

// Must precede each new choice: koiKoiCount is what FeedKoiKoiChoice measures its delay with.
void CHanafudaScreen::ResetKoiKoiChoice() {
    koiKoiCursor = 0;
    koiKoiCount = 0;
}

void CHanafudaScreen::UpdateKoiKoiChoice() {
    if (window.IsBlinking()) return;
    StepListCursor(listener, &koiKoiCursor, 2, &koiKoiWrapStop, kKoiKoiHitTest);
}

// Moves the cursor for a decision made elsewhere. The first kKoiKoiAnswerShownAt calls after a
// reset leave the cursor alone, so the window is seen before the answer. A nonzero decision
// selects entry 1, which is "こいこいしない".
void CHanafudaScreen::FeedKoiKoiChoice(int32_t decision) {
    if (koiKoiCount >= kKoiKoiAnswerShownAt) koiKoiCursor = decision != 0 ? 1 : 0;
    ++koiKoiCount;
}

void CHanafudaScreen::DrawKoiKoiWindow() {
    static const char* const kEntries[2] = {"こいこいする", "こいこいしない"};
    DrawChoiceList(560.0f, 116.0f, kEntries, 2, koiKoiCursor);
}

}  // namespace mngHanafuda

// The texts and panels written into the layouts' text nodes (names, month, scores, points held, messages,
// the settings panel and the match result) and the nodes that show a value.
namespace mngHanafuda {

namespace {

constexpr uint32_t kTextNode = 257;
constexpr uint32_t kValueNode = 258;
constexpr int32_t kPanelFontSize = 28;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kWarmColour = 0xFFFFFFDCu;
constexpr uint32_t kCoolColour = 0xFFC8C8FFu;
constexpr int32_t kTextBytes = 128;

// A string-table text, or the built-in one while the table has none. Formats stay built in: a table text is
// only ever printed as an argument.
const char* Text(const char* table, const char* builtIn) {
    return BoundOrBuiltIn(table, builtIn);
}

// Takes 64 bits so that a large product is limited before it is narrowed; narrowing first could
// change its value or sign.
int32_t Clamp(int64_t v) { return int32_t(v < -kResultLimit ? -kResultLimit : v > kResultLimit ? kResultLimit : v); }

// An amount as the language shows it: with thousands separators in language 3, else plain.
void Amount(char* out, size_t size, int32_t value) {
    if (GetLanguageIndex() == 3)
        FormatLargeNumberWestern(out, size, value, 7, false);
    else
        std::snprintf(out, size, "%d", value);
}

// Node 1 of a lamp shows its state by time: 0 is lit, 1 is unlit.
void Lamp(CSEObj* lamp, bool on) {
    if (lamp != nullptr) lamp->SetNodeTime(1, on ? 0.0f : 1.0f);
}

}  // namespace

// Prints text at a node of a layout 0 item. A colour of 0 keeps the colour the font has after the
// node setup. A missing item, font or text prints nothing.
void CHanafudaScreen::PrintInNode(int32_t item, uint32_t node, const char* text, uint32_t colour) {
    CSEObj* o = Item(0, item);
    if (o == nullptr || g_pFont == nullptr || text == nullptr) return;
    g_pFont->ResetDrawState();
    o->SetupFontFromNode(node, 0);
    // The override has to follow the node setup, or the setup could replace it.
    if (colour != 0) g_pFont->m_colour = colour;
    // The text goes in as an argument, so a percent sign in a name is printed and not read as a
    // format.
    g_pFont->Printf("%s", text);
}

// Stores the pointer, not a copy, so the text has to outlive its use through message. It is stored
// even if the item or font is missing.
void CHanafudaScreen::DrawMessage(const char* text) {
    message = text;
    PrintInNode(kItemMessage, kTextNode, text);
}

void CHanafudaScreen::DrawDecideBackHint() {
    if (g_pFont == nullptr) return;
    // This hint has no layout node, so size, place and alignment are all set by hand after the
    // reset.
    g_pFont->ResetDrawState();
    g_pFont->SetSize(24);
    g_pFont->m_x = 990;
    g_pFont->m_y = 499;
    g_pFont->m_align = 4;
    g_pFont->Printf("%s", "<Action:Button_Cross@UI>決定 <Action:Button_Circle@UI>戻る");
}

void CHanafudaScreen::DrawNames(const char* name0, const char* name1) {
    if (!AreItemsBound()) return;
    PrintInNode(kItemName0, kTextNode, name0);
    PrintInNode(kItemName1, kTextNode, name1);
}

void CHanafudaScreen::DrawMonth(int32_t round) {
    CSEObj* o = Item(0, kItemMonth);
    if (!AreItemsBound() || o == nullptr || g_pFont == nullptr) return;
    char text[kTextBytes];
    // Rounds count from 1 and months from 0: round 1 prints "一月".
    std::snprintf(text, sizeof text, "%s月", MonthNumeral(round - 1));
    g_pFont->ResetDrawState();
    o->SetupFontFromNode(kTextNode, 0);
    // The node supplies the font setup, then position and alignment are replaced by fixed ones;
    // set before the node setup, they could be lost.
    g_pFont->m_x = 1016;
    g_pFont->m_y = 360;
    g_pFont->m_align = 18;
    g_pFont->Printf("%s", text);
}

void CHanafudaScreen::DrawScores(int32_t score0, int32_t score1) {
    if (!AreItemsBound()) return;
    char text[kTextBytes];
    std::snprintf(text, sizeof text, "%d点", score0);
    // Scores use the second node of the same items that carry the names, so hiding a name item
    // hides its score too.
    PrintInNode(kItemName0, kValueNode, text);
    std::snprintf(text, sizeof text, "%d点", score1);
    PrintInNode(kItemName1, kValueNode, text);
}

void CHanafudaScreen::DrawPointsHeld() {
    if (Item(0, kItemPointsHeld) == nullptr || g_pFont == nullptr) return;
    char text[kTextBytes];
    std::snprintf(text, sizeof text, "%d", PointsHeld());
    // Label first, then figure. The cast makes both pairs the same type, which the braced list in
    // the loop requires; as a plain array, text would give a pair of char* and not compile.
    for (const auto& [node, line] : {std::pair{kTextNode, Text(KoiKoiHeldPointsText, "持ち点")}, std::pair{kValueNode, (const char*)text}}) {
        g_pFont->ResetDrawState();
        Item(0, kItemPointsHeld)->SetupFontFromNode(node, 0);
        // Set after the node setup so that the panel size holds, whatever the node chose;
        // PrintInNode has no step for this.
        g_pFont->SetSize(kPanelFontSize);
        g_pFont->Printf("%s", line);
    }
}

void CHanafudaScreen::DrawSettings(int32_t readOnly) {
    if (!IsKoiKoiAdvancedOpen()) {
        DrawSettingsBasic(readOnly);
        return;
    }
    DrawSettingsPanel(true, readOnly);
}

void CHanafudaScreen::DrawSettingsBasic(int32_t readOnly) { DrawSettingsPanel(false, readOnly); }

// Draws either panel from the same fields. The full one has a double-at-seven row, whose two value
// nodes come first, so its other value nodes lie 0x200 higher: the first level is 0x601 there and
// 0x401 in the basic panel.
void CHanafudaScreen::DrawSettingsPanel(bool full, int32_t readOnly) {
    CSEObj* labels = Item(0, full ? kItemSettingsFull : kItemSettingsBasic);
    CSEObj* values = Item(0, full ? kItemSettingsFullValues : kItemSettingsBasicValues);
    if (labels != nullptr && g_pFont != nullptr) {
        const struct {
            int32_t row;
            uint32_t node;
            const char* text;
        } kLabels[] = {
            {0, 257, Text(KoiKoiDifficultyText, "難易度")},
            {1, 258, Text(StakePointsLabelText, "賭け点")},
            {2, full ? 260u : 0u, Text(DoubleAboveSevenText, "7点以上2倍点")},
            {3, 259, Text(KoiKoiSakeRuleText, "月見酒・花見酒")},
            {4, full ? 261u : 260u, Text(KoiKoiCountLabelText, "回数")},
        };
        for (const auto& l : kLabels) {
            if (l.node == 0) continue;  // the basic panel has no double-at-seven row
            g_pFont->ResetDrawState();
            labels->SetupFontFromNode(l.node, 0);
            g_pFont->SetSize(kPanelFontSize);
            // Colour 3 marks the row under the cursor. A read-only panel has no cursor to show, so
            // all its rows get that colour.
            g_pFont->m_colour = GetUiColor(l.row == settingsRow || readOnly != 0 ? 3 : 2);
            g_pFont->Printf("%s", l.text);
        }
    }
    if (values != nullptr) {
        const uint32_t levelNodes[4] = {full ? 0x601u : 0x401u, full ? 0x701u : 0x501u, full ? 0x801u : 0x601u,
                                        full ? 0x901u : 0x701u};
        // The same limit as HighestLevel gives to UpdateSettings. If the two differed, the panel
        // would grey a level that can be chosen, or offer one that cannot.
        const int32_t highest = !IsKoiKoiAdvancedOpen() ? 1 : !IsKoiKoiExpertOpen() ? 2 : 3;
        for (int32_t d = 0; d < 4; ++d) {
            // A closed level is greyed; the basic panel never offers the upper two.
            const bool open = full ? d <= highest : d <= 1;
            // Pattern 0 is the chosen level, 1 an open one that is not chosen, 2 a closed one.
            values->SetNodePattern(levelNodes[d], !open ? 2.0f : d == difficulty ? 0.0f : 1.0f);
        }
        // Each difficulty has its own pair of stake nodes. The loops hide the pairs of the other
        // three and mark the chosen stake with time 0, so a change of difficulty swaps the stakes
        // on show.
        const uint32_t stakeNodes[4][2] = {{full ? 0xA01u : 0x801u, full ? 0xB01u : 0x901u},
                                           {full ? 0xC01u : 0xA01u, full ? 0xD01u : 0xB01u},
                                           {full ? 0xE01u : 0xC01u, full ? 0xF01u : 0xD01u},
                                           {full ? 0x1001u : 0xE01u, full ? 0x1101u : 0xF01u}};
        for (int32_t d = 0; d < 4; ++d) {
            for (int32_t v = 0; v < 2; ++v) {
                values->SetNodeHidden(stakeNodes[d][v], d != difficulty ? 1 : 0);
                values->SetNodeTime(stakeNodes[d][v], v == stakeChoice ? 0.0f : 1.0f);
            }
        }
        if (full) {
            values->SetNodeTime(0x001, doubleAtSeven != 0 ? 0.0f : 1.0f);
            values->SetNodeTime(0x101, doubleAtSeven != 0 ? 1.0f : 0.0f);
        }
        // On and off are separate nodes set to opposite times, with 0 for the chosen one; here the
        // higher node number is on.
        values->SetNodeTime(full ? 0x1301 : 0x1101, sakeCombinations != 0 ? 0.0f : 1.0f);
        values->SetNodeTime(full ? 0x1201 : 0x1001, sakeCombinations != 0 ? 1.0f : 0.0f);
        for (int32_t r = 0; r < 4; ++r)
            values->SetNodeTime((full ? 0x201u : 0x001u) + 0x100u * uint32_t(r), r == roundsChoice ? 0.0f : 1.0f);
    }
    // The basic panel forces this lamp unlit, even if doubleAtSeven holds a 1.
    Lamp(Item(0, kItemDoubleLamp), full && doubleAtSeven != 0);
    Lamp(Item(0, kItemSakeLamp), sakeCombinations != 0);
}

// Sets the lamps without drawing a panel. While the advanced level is closed, the double lamp is
// left as it was.
void CHanafudaScreen::DrawOptionLamps() {
    if (IsKoiKoiAdvancedOpen()) Lamp(Item(0, kItemDoubleLamp), doubleAtSeven != 0);
    Lamp(Item(0, kItemSakeLamp), sakeCombinations != 0);
}

// lines says how far the result has been revealed, and the steps add up: 3 draws heading, scores
// and verdict. Passing a growing number from frame to frame brings the lines in one after another.
void CHanafudaScreen::DrawMatchResult(int32_t lines, int32_t score0, int32_t score1, int32_t rounds, int32_t stake,
                                      const char* name0, const char* name1) {
    char text[kTextBytes];
    // Cleared on entry, so resultLine5 stays empty until the fifth line is reached.
    resultLine5[0] = '\0';
    if (lines >= 1) {
        PrintInNode(kItemResult, 276, Text(KoiKoiResultText, "結果"));
        std::snprintf(text, sizeof text, "%d 回戦勝負", rounds);
        PrintInNode(kItemResult, 277, text);
    }
    if (lines >= 2) {
        PrintInNode(kItemResult, 278, name0);
        PrintInNode(kItemResult, 279, name1);
        std::snprintf(text, sizeof text, "%d点", score0);
        PrintInNode(kItemResult, 280, text);
        std::snprintf(text, sizeof text, "%d点", score1);
        PrintInNode(kItemResult, 281, text);
    }
    if (lines >= 3) {
        // score0 is the player's own: higher wins, lower loses, equal is a draw. The draw shares
        // its colour with the loss.
        if (score1 < score0)
            PrintInNode(kItemResult, 282, Text(YouWinText, "あなたの勝ちです！"), kWarmColour);
        else
            PrintInNode(kItemResult, 282, score0 < score1 ? Text(YouLoseText, "あなたの負けです。") : Text(DrawText, "同点です。"),
                        kCoolColour);
    }
    if (lines >= 4) {
        PrintInNode(kItemResult, 283, Text(StakePointsLabelText, "賭け点"));
        char amount[32];
        Amount(amount, sizeof amount, stake);
        std::snprintf(text, sizeof text, "%s点", amount);
        PrintInNode(kItemResult, 284, text);
    }
    if (lines >= 5) {
        // The product can pass any 32-bit amount: each figure is shown within eight digits.
        const int64_t difference = int64_t(score0) - int64_t(score1);
        char stakeText[32], productText[32];
        Amount(stakeText, sizeof stakeText, Clamp(stake));
        Amount(productText, sizeof productText, Clamp(difference * int64_t(stake)));
        std::snprintf(resultLine5, sizeof resultLine5, "合計　%d×%s = %s点", Clamp(difference), stakeText, productText);
        PrintInNode(kItemResult, 285, resultLine5, difference < 0 ? kWarmColour : kCoolColour);
    }
    if (lines >= 6) {
        const CHanafudaGame* game = GetHanafudaGame();
        // Expert is tested first, so it wins if both levels opened at once. The result indexes the
        // text tables: 1 for expert, 0 for advanced, and -1, also used without a game, for no
        // message.
        const int32_t opened = game == nullptr ? -1 : game->expertOpenedNow != 0 ? 1 : game->advancedOpenedNow != 0 ? 0 : -1;
        static const char* const kUnlocked[2] = {"難易度：上級が解放されました。", "難易度：最上級が解放されました。"};
        if (opened >= 0) DrawMessage(Text(KoiKoiDifficultyUnlockTexts[opened], kUnlocked[opened]));
    }
}

}  // namespace mngHanafuda
