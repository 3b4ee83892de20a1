/*
 * Runs the list window for the questions between rounds and the viewer of the rule pages. Open()
 * picks the items by kind and fills the window, HandleCursor() moves the cursor once per call, and
 * Decide() starts the blink whose end makes HasClosed() true. The decision stands until the next
 * Open(). RulePages keeps no pointer to its viewer and finds it by action id each time.
 */
#include "src/minigame/13BlackJack/blackjack_game_menu.h"

#include <new>

#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/13BlackJack/blackjack_command_window.h"
#include "src/minigame/13BlackJack/blackjack_constants.h"
#include "src/string_tbl/text_tables.h"

namespace mng_blackjack {

namespace {
struct MenuItem {
    float y;
    const char* text;  // built-in text, shown while the kind's table is not bound
};
// The heights are centred on 0 and 40 apart: three items run from -40 to 40, four from -60 to 60.
constexpr MenuItem kChallengeItems[] = {{-40.0f, "チャレンジする"}, {0.0f, "通常のゲームを続ける"}, {40.0f, "やめる"}};
constexpr MenuItem kContinueItems[] = {{-20.0f, "ゲームを続ける"}, {20.0f, "やめる"}};
constexpr MenuItem kCourseItems[] = {
    {-60.0f, "通常のルール"}, {-20.0f, "2/3/4のカード無し"}, {20.0f, "7/8/9のカード無し"}, {60.0f, "J/Q/Kのカード無し"}};
constexpr const char* kRulePicturePrefix = "data/2d/picture/rule_blackjack";
}  // namespace

int32_t CBJGameMenu::CreateWindows() {
    select = new (std::nothrow) CSpriteSelectWindow();
    return select != nullptr ? 1 : 0;
}

void CBJGameMenu::ReleaseWindows() {
    delete select;
    // Cleared because the destructor calls this again, and deleting null does nothing.
    select = nullptr;
}

void CBJGameMenu::Open(int32_t menuKind) {
    kind = uint32_t(menuKind);
    const MenuItem* items = nullptr;
    const char* const* bound = nullptr;
    uint32_t n = 0;
    float height = 0.0f;
    switch (menuKind) {
    case kMenuChallenge:
        items = kChallengeItems;
        bound = BlackjackChallengeChoiceTexts;
        n = 3;
        height = 160.0f;
        break;
    case kMenuContinue:
        items = kContinueItems;
        bound = BlackjackContinueChoiceTexts;
        n = 2;
        height = 116.0f;
        break;
    case kMenuCourses:
        items = kCourseItems;
        bound = BlackjackDeckRuleTexts;
        n = 4;
        height = 200.0f;
        break;
    // Any other kind leaves items null: the window and itemCount stay as they were, while the
    // cursor and the decision still start over.
    default: break;
    }
    if (items != nullptr && select != nullptr) {
        // All slots are emptied first, or a two-item menu opened after a four-item one would keep
        // two old entries.
        for (int32_t i = 0; i < CSpriteSelectWindow::kItems; ++i) select->ClearItem(i);
        for (uint32_t i = 0; i < n; ++i) select->SetItem(int32_t(i), 0.0f, items[i].y, 4, BoundOrBuiltIn(bound[i], items[i].text));
        select->SetPosition(650.0f, 300.0f);
        select->SetSize(300.0f, height);
        select->SetCursor(0);
        select->SetWindowPriority(0x4000);
        select->SetCursorPriority(0x4000);
        select->m_textPriority = 0x3000;
        itemCount = n;
    }
    // A decision left over from the last menu would make HasClosed() true and take the new menu
    // down at once.
    decided = 0;
    cursor = 0;
}

void CBJGameMenu::HandleCursor(CSIXAXISListener* listener) {
    const uint32_t before = cursor;
    cursor = uint32_t(StepListCursor(listener, select, int32_t(cursor), int32_t(firstItem), int32_t(itemCount), false));
    cursorMoved = cursor != before ? 1 : 0;
    if (cursorMoved != 0) PlayMenuSound(kBJSoundCursor);
    if (select != nullptr) select->SetCursor(int32_t(cursor));
}

void CBJGameMenu::Decide() {
    PlayMenuSound(kBJSoundDecide);
    // Without a window there is no blink, so HasClosed() turns true as soon as decided is set.
    if (select != nullptr) select->StartBlink(kMenuDecisionBlinkFrames);
    decided = 1;
}

bool CBJGameMenu::IsBlinking() const { return select != nullptr && select->IsBlinking(); }

void CBJGameMenu::ResetCursor() {
    firstItem = 0;
    itemCount = 0;
    cursor = 0;
    cursorMoved = 0;
}

void CBJGameMenu::Draw(int32_t flag) {
    if (select != nullptr && kind != kMenuNone) select->DrawBlink(flag);
}

CActionTurnPage* RulePages::Viewer() { return dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId)); }

void RulePages::Open() {
    // A handle of 1 keeps a second Open() from creating another viewer; the set-up below runs
    // again all the same.
    if (handle == 0 && g_pActionManager != nullptr) {
        if (CreateAction(kTurnPageActionId, GetActionById(kBJMinigameParentId)) != nullptr) handle = 1;
    }
    if (CActionTurnPage* viewer = Viewer()) viewer->Setup(1, 1, 640.0f, 360.0f, 1024.0f, 512.0f, kRulePicturePrefix, 4, 0, 1, 0);
}

bool RulePages::CanClose() const {
    const CActionTurnPage* viewer = Viewer();
    return viewer != nullptr && viewer->IsLoaded();
}

void RulePages::Close() {
    // Reset even when the viewer has already gone, so that the next Open() creates a new one.
    handle = 0;
    if (CActionTurnPage* viewer = Viewer()) viewer->DestroyNow();
}

void RulePages::Next() {
    if (CActionTurnPage* viewer = Viewer()) viewer->TurnForward();
}

void RulePages::Previous() {
    if (CActionTurnPage* viewer = Viewer()) viewer->TurnBack();
}

}  // namespace mng_blackjack
