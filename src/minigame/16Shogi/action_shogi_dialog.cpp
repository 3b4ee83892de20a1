/*
 * Runs the questions, banners and rule pages of a shogi match as a small state machine. Install
 * picks a state by setting an update step and a draw step, and Update and Draw call through those
 * two pointers. A question ends by clearing itself with Finish and then calling the match to
 * resume or resign, except that an accepted take-back first passes through a banner. Banners end
 * by frame count and rule pages by a button or click. All states share cursor, windowCursor and
 * frameCounter, so a state must be entered through Install, which resets them.
 */
#include "src/minigame/16Shogi/action_shogi_dialog.h"

#include <new>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_turn_page.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/16Shogi/action_shogi_taikyoku.h"
#include "src/minigame/16Shogi/mini16_shogi.h"
#include "src/minigame/16Shogi/shogi_cues.h"
#include "src/save_data/achievements.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"

namespace mng_shogi {

namespace {

// The questions and their choices are rows of the promotion and take-back tables: the string table replaces
// them.
enum DialogPromoteRow : int32_t { kDialogPromote, kDialogNoPromote };
// The values index ShogiUndoPromptTexts directly, so their order must stay that of the table. It
// is not the order on screen: yes is row 2 and no is row 1, yet yes is drawn as the first choice.
enum DialogUndoRow : int32_t { kDialogTakeBackText, kDialogNo, kDialogYes, kDialogMateText, kDialogOutOfMovesText };
const char* DialogUndoText(DialogUndoRow row) { return ShogiUndoPromptTexts[row]; }

constexpr uint32_t kDialogCueCursor = 0x10002, kDialogCueNo = 0x10000, kDialogCueTakeBack = 0x940006;
constexpr uint32_t kDialogCueMate = 0x940019;
constexpr int32_t kDialogTrophyPromotion = 34;
constexpr int32_t kDialogPageViewerId = 97;
constexpr uint32_t kDialogPageForward = 0x80 | 0x8000 | 0x80000;
constexpr uint32_t kDialogPageBack = 0x40 | 0x4000 | 0x40000;
constexpr uint32_t kDialogBannerHeld = 0x2;
constexpr float kDialogTextX = 640.0f, kDialogTextY = 504.0f;

// A pointer that merely rests on a row does not count as in use. Without this test it would pull
// the cursor back to its row every frame and the pad could not move it away.
bool DialogMouseInUse(const InputMouse* mouse) {
    return mouse != nullptr && (mouse->GetMoveX() != 0.0f || mouse->GetMoveY() != 0.0f || mouse->GetButtonHeld(0) != 0);
}

CActionTurnPage* DialogPages() { return dynamic_cast<CActionTurnPage*>(GetActionById(kDialogPageViewerId)); }

}  // namespace

// The allocation may yield null, which is why each use of window in this class is guarded; the
// questions still take input without it.
CActionShogiDialog::CActionShogiDialog() : window(new (std::nothrow) CSpriteSelectWindow) {}

// Only window is owned here; layout, popup, listener and match are left alone. The page viewer is
// a separate action found by id, so it is destroyed too if it is still open, but only while the
// action manager exists.
CActionShogiDialog::~CActionShogiDialog() {
    delete window;
    if (g_pActionManager != nullptr)
        if (CActionBase* pages = GetActionById(kDialogPageViewerId)) pages->DestroyNow();
}

// Sets both steps together with the state, so the three must not be changed separately. The two
// cursor values are taken as given: for a question the caller passes a matching pair,
// windowCursorValue being cursorValue + 1. The default branch serves all five banners, which
// differ only by state.
void CActionShogiDialog::Install(State s, int32_t cursorValue, int32_t windowCursorValue) {
    state = s;
    cursor = cursorValue;
    windowCursor = windowCursorValue;
    frameCounter = 0;
    inPromotionQuestion = s == kPromotionQuestion ? 1 : 0;
    if (window != nullptr) window->SetCursor(windowCursor);
    switch (s) {
        case kIdle:
            updateStep = drawStep = &CActionShogiDialog::StepIdle;
            break;
        case kTakeBackQuestion:
            updateStep = &CActionShogiDialog::StepTakeBackQuestion;
            drawStep = &CActionShogiDialog::DrawTakeBackQuestion;
            break;
        case kPromotionQuestion:
            updateStep = &CActionShogiDialog::StepPromotionQuestion;
            drawStep = &CActionShogiDialog::DrawPromotionQuestion;
            break;
        case kMateOffer:
            updateStep = &CActionShogiDialog::StepMateOffer;
            drawStep = &CActionShogiDialog::DrawMateOffer;
            break;
        case kRulePages:
            // The pages draw themselves.
            updateStep = &CActionShogiDialog::StepRulesOpen;
            drawStep = &CActionShogiDialog::StepIdle;
            break;
        default:
            updateStep = &CActionShogiDialog::StepBanner;
            drawStep = &CActionShogiDialog::DrawBanner;
            break;
    }
}

// Builds a cue id with the protagonist's sheet in the upper 16 bits and the cue in the lower 16.
// With sheet 0x12 and cue 3 the result is 0x120003. The parts are added, so cue must stay below
// 0x10000. Without a match, protagonist 0 is used.
uint32_t CActionShogiDialog::SheetCue(bool sheetB, uint32_t cue) const {
    uint32_t a = 0, b = 0;
    ShogiProtagonistSheets(match != nullptr ? match->protagonist : 0, &a, &b);
    return ((sheetB ? b : a) << 16) + cue;
}

// Callers run this before they hand control to the match, so a state installed during that call is
// not wiped afterwards. The cursors are left as they are, because Install sets them anew.
void CActionShogiDialog::Finish() {
    state = kIdle;
    updateStep = drawStep = &CActionShogiDialog::StepIdle;
    inPromotionQuestion = 0;
    frameCounter = 0;
}

// The answers sit in window items 1 and 2, hence the offset: cursor 1 highlights item 2. Returning
// early on an unchanged row keeps the cue from sounding every frame while the mouse moves within
// one row.
void CActionShogiDialog::MoveCursor(int32_t to) {
    if (to == cursor) return;
    cursor = to;
    windowCursor = cursor + 1;
    if (window != nullptr) window->SetCursor(windowCursor);
    ShogiPlayCue(kDialogCueCursor);
}

// Moves the cursor by mouse and pad, then reports the answer through the two flags, which are set
// on every path. Decide wins if both buttons arrive in the same frame, so a caller never sees both
// flags true.
void CActionShogiDialog::QuestionInput(bool* decided, bool* cancelled, bool cancelAllowed) {
    ++frameCounter;
    if (InputMouse* mouse = ActiveMouse(); DialogMouseInUse(mouse)) {
        int32_t row = cursor;
        if (mouse->HitTestList(282, 387, 500, 42, 2, 2, &row) && row >= 0 && row <= 1) MoveCursor(row);
        mouse->UpdateClickCommand();
    }
    if (const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr) {
        const uint32_t repeat = pad->GetRepeat(kPadMenuUp | kPadMenuDown, 30, 2);
        // Up leads to the first item; past it only a fresh press wraps to the second. Down the other way.
        if ((repeat & kPadMenuUp) != 0) {
            if (cursor == 1) MoveCursor(0);
            else if ((pad->pressed & kPadMenuUp) != 0) MoveCursor(1);
        } else if ((repeat & kPadMenuDown) != 0) {
            if (cursor == 0) MoveCursor(1);
            else if ((pad->pressed & kPadMenuDown) != 0) MoveCursor(0);
        }
    }
    *decided = *cancelled = false;
    // The cursor can move from the first frame, but an answer counts only from the 16th. This
    // keeps the press that led to the question from also answering it.
    if (frameCounter < kDialogDecideFrames) return;
    *decided = ShogiDecidePressed(listener);
    *cancelled = cancelAllowed && !*decided && ListenerButton(listener, CancelButtonIndex) != 0;
    if (*decided || *cancelled) frameCounter = 0;
}

void CActionShogiDialog::StepTakeBackQuestion() {
    bool decided = false, cancelled = false;
    QuestionInput(&decided, &cancelled, true);
    if (decided && cursor == 0) {
        ShogiPlayCue(kDialogCueTakeBack);
        ShogiPlayCue(SheetCue(true, 0));
        // Install replaces the state and zeroes the counter, so no Finish is needed here. The
        // match is not resumed yet; StepBanner starts the actual take-back when the banner has
        // run.
        Install(kTakeBackBanner, cursor, windowCursor);
    } else if (decided || cancelled) {
        ShogiPlayCue(kDialogCueNo);
        Finish();
        match->ResumeTurn();
    }
}

void CActionShogiDialog::StepPromotionQuestion() {
    bool decided = false, cancelled = false;
    QuestionInput(&decided, &cancelled, false);
    if (!decided) return;  // no cancel: the piece must be one or the other
    // The answer is written into the controller's pending move, so this has to happen before
    // ResumeTurn lets the match go on with it.
    match->controller.move.promote = cursor == 0 ? 1 : 0;
    if (cursor == 0) {
        match->veil = 1;
        UnlockTrophy(kDialogTrophyPromotion);
    }
    windowCursor = 1;
    if (window != nullptr) window->SetCursor(windowCursor);
    Finish();
    match->ResumeTurn();
}

// Offers a take-back in place of losing. Cancel is not accepted, so the player must choose: yes
// leads through the take-back banner and no ends in OnResign.
void CActionShogiDialog::StepMateOffer() {
    bool decided = false, cancelled = false;
    QuestionInput(&decided, &cancelled, false);
    if (!decided) return;
    if (cursor == 0) {
        ShogiPlayCue(kDialogCueTakeBack);
        ShogiPlayCue(SheetCue(true, 0));
        Install(kTakeBackBanner, cursor, windowCursor);
    } else {
        ShogiPlayCue(kDialogCueNo);
        Finish();
        match->OnResign();
    }
}

// Maps the state to its object in the layout. Object 0 is not listed because StepBanner and
// DrawBanner handle it along with whichever banner is showing.
int32_t CActionShogiDialog::BannerObject() const {
    switch (state) {
        case kCheckBanner: return 1;
        case kTimeUpBanner: return 2;
        case kTakeBackBanner: return 3;
        case kCheckmateBanner: return 4;
        case kResignBanner: return 5;
        default: return -1;
    }
}

void CActionShogiDialog::StepBanner() {
    if (++frameCounter < kDialogBannerFrames) return;
    // Finish sets the state to idle, so it is saved here for the switch below. BannerObject reads
    // the same field, so the loop that hides the objects must also stay ahead of Finish.
    const State s = state;
    if (layout != nullptr && layout->IsBuilt())
        for (int32_t n : {0, BannerObject()})
            if (CSEObj* o = layout->GetObj(n)) {
                // The object is rewound, held and hidden, so that DrawBanner only has to release
                // and unhide it for the same banner to play from its start next time.
                o->Restart(0);
                o->m_flags &= ~kCseRunPaused;
                o->m_flags |= kDialogBannerHeld;
                o->SetHidden(1);
            }
    Finish();
    const int32_t reason = match->endReason;
    switch (s) {
        case kCheckBanner:
            match->ResumeTurn();
            break;
        case kTakeBackBanner:
            match->StartTakeBack();
            // With a move limit, a take-back gives moves back: 3 left becomes 5, while 0 left
            // becomes 1.
            if (match->movesLimited != 0) match->movesLeft = match->movesLeft == 0 ? 1 : match->movesLeft + 2;
            break;
        case kCheckmateBanner:
            if (reason == 3) ShogiPlayCue(kDialogCueMate);
            else if (reason == 4) ShogiPlayCue(SheetCue(false, 6));
            match->StartEnding();
            break;
        case kResignBanner:
            if (reason == 5) ShogiPlayCue(SheetCue(false, 2));
            else if (reason == 1) ShogiPlayCue(SheetCue(true, 3));
            match->StartEnding();
            break;
        default:
            match->StartEnding();
            break;
    }
}

void CActionShogiDialog::StepRulesOpen() {
    // A viewer is made only for cursor 0 and only if none exists under this id. In the other cases
    // StepRulePages sorts it out: it uses the viewer it finds, or ends the state at once.
    if (cursor == 0 && g_pActionManager != nullptr && DialogPages() == nullptr)
        if (auto* pages = dynamic_cast<CActionTurnPage*>(CreateAction(kDialogPageViewerId, GetActionById(0))))
            pages->Setup(1, 1, 640.0f, 360.0f, 1024.0f, 512.0f, "data/2d/picture/rule_shougi", 5, 0, 1, 0);
    if (window != nullptr)
        for (int32_t i = 0; i < CSpriteSelectWindow::kItems; ++i) window->ClearItem(i);
    updateStep = &CActionShogiDialog::StepRulePages;
    StepRulePages();
}

void CActionShogiDialog::StepRulePages() {
    CActionTurnPage* pages = g_pActionManager != nullptr ? DialogPages() : nullptr;
    if (pages == nullptr) {
        // A viewer that could not be made, or went away by itself, leaves nothing to wait for.
        Finish();
        match->ResumeTurn();
        return;
    }
    // StepRulesOpen calls this step in its own frame, so the count is already 1 when the pages
    // open.
    ++frameCounter;
    const uint32_t pressed = ListenerPressed(listener, kDialogPageForward | kDialogPageBack);
    if ((pressed & kDialogPageForward) != 0) pages->TurnForward();
    else if ((pressed & kDialogPageBack) != 0) pages->TurnBack();
    // The viewer's own listener claims the buttons it turns pages with: the close reads the plain presses.
    // The viewer reads no mouse, so a left click this frame decides here as it does in the questions.
    const InputMouse* mouse = ActiveMouse();
    const bool click = mouse != nullptr && mouse->GetButtonTrigger(0) != 0;
    const bool close = click || ListenerPressed(listener, (1u << ConfirmButtonIndex) | (1u << CancelButtonIndex)) != 0;
    // Closing needs a press, more than 10 counted frames and a loaded viewer. A press that comes
    // too early is dropped, not remembered.
    if (!close || frameCounter <= kDialogPagesCloseFrames || !pages->IsLoaded()) return;
    pages->DestroyNow();
    Finish();
    if (window != nullptr)
        for (int32_t i = 0; i < CSpriteSelectWindow::kItems; ++i) window->ClearItem(i);
    match->ResumeTurn();
}

void CActionShogiDialog::Update() {
    if (match == nullptr || updateStep == nullptr) return;
    (this->*updateStep)();
}

// Item 0 of the window stays unused. A null text draws the choices alone, as the promotion
// question does.
void CActionShogiDialog::DrawQuestion(const char* first, const char* second, const char* text) {
    if (window != nullptr) {
        window->SetPosition(640.0f, 325.0f);
        window->SetSize(550.0f, 116.0f);
        window->SetItem(1, 0.0f, -20.0f, 4, first);
        window->SetItem(2, 0.0f, 20.0f, 4, second);
        window->m_selectedColour = 0xFF888888u;
        window->SetCursor(windowCursor);
        window->DrawBlink();
    }
    if (text == nullptr || g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    g_pFont->m_colour = 0xFFFFFFFFu;
    g_pFont->SetSize(32);
    g_pFont->m_x = int32_t(kDialogTextX);
    g_pFont->m_y = int32_t(kDialogTextY);
    g_pFont->m_align = kFontAlignCentreX | kFontAlignCentreY;
    g_pFont->Printf("%s", text);
    if (popup == nullptr) return;
    // The popup is sized from the text, with 80 added to the width and 60 to the height, so a text
    // 300 wide gets a frame 380 wide. The font size has to be set before measuring.
    popup->SetPosition(kDialogTextX, kDialogTextY, 0x6000);
    popup->SetSize(g_pFont->GetTextWidth(text) + 80.0f, float(g_pFont->GetTextHeight(text)) + 60.0f);
    popup->SetStyle(5);
    popup->SetAlpha(1.0f);
    popup->Draw();
}

// Runs each frame while a banner is up and undoes the hold and the hiding that StepBanner applied
// at the end of the previous one.
void CActionShogiDialog::DrawBanner() {
    if (layout == nullptr || !layout->IsBuilt()) return;
    for (int32_t n : {0, BannerObject()})
        if (CSEObj* o = layout->GetObj(n)) {
            o->m_speed = 0.5f;
            o->m_flags &= ~kDialogBannerHeld;
            o->SetHidden(0);
        }
}

void CActionShogiDialog::DrawTakeBackQuestion() {
    DrawQuestion(DialogUndoText(kDialogYes), DialogUndoText(kDialogNo), DialogUndoText(kDialogTakeBackText));
}

void CActionShogiDialog::DrawPromotionQuestion() {
    DrawQuestion(ShogiPromoteChoiceTexts[kDialogPromote], ShogiPromoteChoiceTexts[kDialogNoPromote], nullptr);
}

// The same offer serves two situations. It shows the out-of-moves text when a move limit is on and
// no moves remain, and the mate text otherwise.
void CActionShogiDialog::DrawMateOffer() {
    const bool outOfMoves = match != nullptr && match->movesLimited != 0 && match->movesLeft == 0;
    DrawQuestion(DialogUndoText(kDialogYes), DialogUndoText(kDialogNo),
                 DialogUndoText(outOfMoves ? kDialogOutOfMovesText : kDialogMateText));
}

// Draw is limited to the 2D pass, so the steps are not repeated in other passes, and nothing is
// shown while the pause action exists.
void CActionShogiDialog::Draw() {
    if (SceneCameras.currentPass != kShogiPass2D || GetActionById(kPauseRootMinigameId) != nullptr) return;
    if (drawStep != nullptr) (this->*drawStep)();
}

}  // namespace mng_shogi
