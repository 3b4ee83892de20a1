/*
 * Drives the manual as a request-and-switch machine. The Open methods just set the requested
 * screen while the manual is idle; the next Update sees it differ from the current state and lets
 * EnterRequested make the switch. After a short pause RunScreen handles the input of the current
 * screen and leaves it by writing a new request. The page viewer exists for the picture pages and
 * is dropped on the way back to the basics menu or to idle. Rule switches, prompt flags and the
 * HUD are shared with the table through g_MjTable.
 */
#include "src/minigame/17Mahjong/mj_manual.h"

#include <algorithm>

#include "engine/input/input_mouse.h"
#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_hud.h"
#include "src/minigame/17Mahjong/mj_score.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/msg/language_index.h"

namespace {
constexpr uint32_t kMaPadUp = 0x10000000, kMaPadDown = 0x20000000, kMaPadLeft = 0x40000000, kMaPadRight = 0x80000000u;
constexpr uint32_t kMaPadManual = 0x8;
constexpr uint32_t kMaCueSwitch = 0x00010000, kMaCueDecide = 0x00010003;
constexpr int32_t kMaRuleRows = 4, kMaLastScroll = 26;
constexpr uint32_t kMaConfirmPrompt = 0x400, kMaCancelPrompt = 0x800;
constexpr const char* kMaBasicsTexts[2] = {"ルールの説明", "役一覧"};

// One over the frame length: 60 frames at a length of 1/60, 30 at 1/30. A missing manager or a
// length of zero or below gives 60.
int32_t MaBlinkFrames() {
    float interval = g_pActionManager != nullptr ? g_pActionManager->m_frameLength * 60.0f : 1.0f;
    if (interval <= 0.0f) interval = 1.0f;
    return int32_t(60.0f / interval);
}
bool MaEnglish() { return GetLanguageIndex() == 3; }
}  // namespace

namespace mng_mahjong {

CMjManual::CMjManual() {
    window = new CSpriteSelectWindow;
    window->SetPosition(640.0f, 400.0f);
    window->SetSize(400.0f, 116.0f);
    window->SetWindowPriority(0x9000);
    window->SetCursorPriority(0x8000);
    window->m_textPriority = 0x8000;
    window->SetItem(0, 0.0f, -20.0f, 4, kMaBasicsTexts[0]);
    window->SetItem(1, 0.0f, 20.0f, 4, kMaBasicsTexts[1]);
    window->SetCursor(0);
}

CMjManual::~CMjManual() {
    delete window;
    window = nullptr;
    if (pageViewer != nullptr) {
        // The viewer is an action, so it is ended through DestroyNow and not with delete as the
        // window is.
        pageViewer->DestroyNow();
        pageViewer = nullptr;
    }
}

void CMjManual::OpenRules() {
    // The test looks at the state alone, so a second request made before the next update replaces
    // the first.
    if (state != kIdle) return;
    requested = kRules;
    selection = ruleRow = scroll = 0;
    closeMask = 0;
}

void CMjManual::OpenBasics() {
    if (state != kIdle) return;
    requested = kBasics;
    selection = ruleRow = scroll = 0;
    closeMask = 0;
}

void CMjManual::OpenRanking(int32_t firstPlace, uint32_t mask) {
    if (state != kIdle) return;
    requested = kRanking;
    selection = ruleRow = 0;
    // The list can start at 0 to 26: a first place of -3 becomes 0, one of 40 becomes 26.
    scroll = std::clamp(firstPlace, 0, kMaLastScroll);
    closeMask = mask;
}

void CMjManual::Open(int32_t screen) {
    // Numbers other than the rules and the ranking, the picture pages included, open the basics
    // menu, since those pages are reached through its blink.
    if (screen == kRules) OpenRules();
    else if (screen == kRanking) OpenRanking(0, kMjPadCancel);
    else OpenBasics();
}

void CMjManual::DropViewer() {
    if (pageViewer == nullptr) return;
    pageViewer->DestroyNow();
    pageViewer = nullptr;
}

// The switch to the requested screen; false while it has to wait for the pages still loading.
bool CMjManual::EnterRequested() {
    if (requested == kRulePages || requested == kYakuPages) {
        // An existing viewer is set up again instead of making a second one. If none can be had,
        // the switch still happens and RunScreen has just the cancel test left.
        if (pageViewer == nullptr) pageViewer = dynamic_cast<CActionTurnPage*>(CreateAction(kTurnPageActionId, nullptr));
        if (pageViewer != nullptr) {
            const bool rules = requested == kRulePages;
            // The English picture set has its own page counts: 18 against 7 for the rules, 24
            // against 23 for the yaku.
            const uint32_t pages = rules ? (MaEnglish() ? 18 : 7) : (MaEnglish() ? 24 : 23);
            pageViewer->Setup(3, 0, 640.0f, 360.0f, 1024.0f, 512.0f, rules ? "data/2d/picture/rule_mjrule" : "data/2d/picture/rule_mjyaku",
                              pages, rules ? 0 : 1, 1, 0);
        }
    } else if (requested >= kBasics) {
        // This branch covers the basics menu, its blink and idle. Rules and ranking can skip the
        // viewer cleanup because they are requested from idle, and entering idle has already
        // dropped the viewer.
        if (requested == kIdle) {
            selection = ruleRow = scroll = 0;
            closeMask = 0;
        }
        // The viewer goes only once its pages are in.
        if (pageViewer != nullptr && !pageViewer->IsLoaded()) return false;
        DropViewer();
    }
    // Sounds at each completed switch, closing and the step into the blink included.
    MjPlaySE(kMaCueSwitch);
    state = requested;
    // RunScreen is held back for the next two updates, so the new screen reads no input during
    // them.
    delay = 2;
    return true;
}

void CMjManual::RunScreen() {
    uint32_t& prompts = g_MjTable.promptFlags;
    switch (state) {
        case kRules: {
            if (InputMouse* mouse = MjMouseInUse()) {
                int32_t pointed = ruleRow;
                if (mouse->HitTestList(290, 337, 570, 38, 11, kMaRuleRows, &pointed)) {
                    ruleRow = pointed;
                    MjPlaySE(kMjCueCursor);
                }
                if (mouse->GetButtonTrigger(0) != 0) {
                    // The row's two switches: the left one sets option 0, the right one option 1.
                    for (int32_t row = 0; row < kMaRuleRows; ++row)
                        for (int32_t value = 0; value < 2; ++value) {
                            // Rows start at 290, 339, 388 and 437; the step of 49 equals the 38
                            // and 11 given to HitTestList above, so switches and rows line up.
                            if (!mouse->IsCursorInRect(290 + 49 * row, value == 0 ? 659 : 789, 113, 38)) continue;
                            uint8_t& option = g_MjTable.ruleOptions[row];
                            if ((option & 0x7F) != value) MjPlaySE(kMjCueCursor);
                            // The low seven bits hold the choice and the top bit is kept: 0x80
                            // with value 1 becomes 0x81.
                            option = uint8_t((option & 0x80) | value);
                        }
                }
                mouse->UpdateClickCommand();
            }
            ruleRow = MjCursorUpDown(ruleRow, kMaRuleRows);
            // Read after the cursor has moved, so left and right change the newly chosen row.
            uint8_t& option = g_MjTable.ruleOptions[ruleRow];
            option = uint8_t((option & 0x80) | MjCursorLeftRight(option & 0x7F, 2));
            if (MjPadTest(kMjPadCancel) != 0) {
                // The switches act on the table at once, but saving hangs on this cancel press;
                // Close() alone does not reach it.
                MjRulesSave();
                requested = kIdle;
            } else {
                prompts |= kMaCancelPrompt;
            }
            return;
        }
        case kRanking: {
            int32_t to = scroll;
            if (const InputMouse* mouse = MjMouseInUse()) {
                if (mouse->WheelDown() != 0.0f) to += 1;
                else if (mouse->WheelUp() != 0.0f) to -= 1;
            }
            if (MjPadRepeat(kMaPadUp) != 0) to -= 1;
            if (MjPadRepeat(kMaPadDown) != 0) to += 1;
            const int32_t clamped = std::clamp(to, 0, kMaLastScroll);
            // The cue sounds for a move that stands: at 26 a step down gives 27, is clamped back
            // and stays silent.
            if (to != scroll && clamped == to) MjPlaySE(kMjCueCursor);
            scroll = clamped;
            // A mask other than exactly confirm, zero included, closes with cancel, so the screen
            // can't be left without a way out.
            const uint32_t close = closeMask == kMjPadConfirm ? kMjPadConfirm : kMjPadCancel;
            if (MjPadTest(close) != 0) requested = kIdle;
            else prompts |= close == kMjPadConfirm ? kMaConfirmPrompt : kMaCancelPrompt;
            return;
        }
        case kBasics:
            if (InputMouse* mouse = MjMouseInUse()) {
                int32_t pointed = selection;
                if (mouse->IsCursorInRect(348, 445, 390, 105) && mouse->HitTestList(363, 435, 370, 33, 8, 2, &pointed)) {
                    selection = pointed;
                    MjPlaySE(kMjCueCursor);
                }
            }
            selection = MjCursorUpDown(selection, 2);
            if (window != nullptr) window->SetCursor(selection);
            if (MjPadTest(kMjPadConfirm) != 0) {
                blink = MaBlinkFrames();
                if (window != nullptr) window->StartBlink(blink);
                MjPlaySE(kMaCueDecide);
                requested = kBasicsBlink;
            } else {
                prompts |= kMaConfirmPrompt;
            }
            // The cancel test follows in the same frame: both together close the manual.
            if (MjPadTest(kMjPadCancel) != 0) requested = kIdle;
            else prompts |= kMaCancelPrompt;
            return;
        case kBasicsBlink:
            // Counting starts after the pause that follows the switch, so the pages come slightly
            // later than the blink length alone.
            if (--blink <= 0) requested = selection == 1 ? kYakuPages : kRulePages;
            return;
        case kRulePages:
        case kYakuPages:
            if (pageViewer != nullptr) {
                if (InputMouse* mouse = MjMouseInUse(); mouse != nullptr && mouse->GetButtonTrigger(0) != 0) {
                    if (mouse->IsCursorInRect(625, 387, 185, 31)) pageViewer->TurnBack();
                    else if (mouse->IsCursorInRect(625, 709, 185, 31)) pageViewer->TurnForward();
                }
                if (MjPadRepeat(kMaPadLeft) != 0) pageViewer->TurnBack();
                else if (MjPadRepeat(kMaPadRight) != 0) pageViewer->TurnForward();
            }
            // Back to the menu, not to idle. The selection survives, because EnterRequested resets
            // it just for idle.
            if (MjPadTest(kMjPadCancel) != 0) requested = kBasics;
            return;
        default: return;
    }
}

int32_t CMjManual::Update() {
    if (requested == state) {
        if (delay > 0) {
            --delay;
        } else {
            RunScreen();
        }
    } else {
        // The result can be ignored: after a refusal the request still differs from the state and
        // is tried again next update.
        EnterRequested();
    }
    // Tests the state after the switch, so the update that closes the manual already returns 0,
    // while one waiting for pages returns 1.
    return state != kIdle ? 1 : 0;
}

void CMjManual::Draw() {
    ++draws;
    // The blink step is drawn like the menu itself, or the window would vanish as soon as an item
    // was confirmed.
    if ((state == kBasics || state == kBasicsBlink) && window != nullptr) window->DrawBlink();
    if (state == kRanking && g_MjTable.hud != nullptr) g_MjTable.hud->DrawRanking(scroll, 4);
    if (state == kRules && g_MjTable.hud != nullptr) g_MjTable.hud->DrawRulePage(ruleRow, g_MjTable.ruleOptions);
}

}  // namespace mng_mahjong

void MjCheckManualButton(mng_mahjong::CMjManual* manual) {
    // A request that is still pending also counts as not idle, so the button can't replace it.
    if (manual != nullptr && manual->IsIdle() && MjPadTest(kMaPadManual) != 0) manual->OpenBasics();
}
