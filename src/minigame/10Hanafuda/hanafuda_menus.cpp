// The koi-koi menus: the title menu, the settings, the rule-picture pages, the in-game overlay, the retry
// window and the screens drawn over the table.
#include "src/minigame/10Hanafuda/hanafuda_game.h"

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_turn_page.h"
#include "src/minigame/10Hanafuda/hanafuda_agent.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_input.h"
#include "src/minigame/10Hanafuda/hanafuda_screen.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "src/cse/font.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mngHanafuda {

namespace {

constexpr int32_t kMenuLayout = 0;
constexpr int32_t kOverlayEntries = 4;
// Handed to StepListCursor with kOverlayEntries; the mouse area and the entry count have to change
// together.
constexpr int32_t kOverlayHitTest[5] = {269, 386, 514, 42, 2};
constexpr int32_t kRetryEntries = 2;
constexpr int32_t kRetryHitTest[5] = {309, 392, 500, 42, 2};
constexpr const char* kBackHint = "<Action:Button_Circle@UI>戻る";
constexpr int32_t kBackHintX = 990;
constexpr int32_t kBackHintY = 500;
constexpr int32_t kBackHintSize = 24;
constexpr int32_t kBackHintAlign = 4;

void DrawBackHint() {
    if (g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    g_pFont->SetSize(kBackHintSize);
    g_pFont->m_x = kBackHintX;
    g_pFont->m_y = kBackHintY;
    g_pFont->m_align = kBackHintAlign;
    // Printed through "%s" so that nothing in the hint can be read as a format.
    g_pFont->Printf("%s", kBackHint);
}

// The settings panel with the double-at-seven row once the advanced level is open.
void SetSettingsPanel(CHanafudaScreen* screen, bool shown) {
    // The panel is picked anew on each call, so a hide matches its earlier show only if the
    // advanced level has not opened in between.
    const bool full = IsKoiKoiAdvancedOpen();
    for (int32_t item : {full ? kItemSettingsFull : kItemSettingsBasic, full ? kItemSettingsFullValues : kItemSettingsBasicValues}) {
        if (shown)
            screen->ShowItem(kMenuLayout, item);
        else
            screen->HideItem(kMenuLayout, item);
    }
}

// The screen holds the settings being edited. This copy serves both as the match's input and as
// the undo state; a setting added here must also go into RestoreSettings, or cancelling would
// leave it changed.
HanafudaSettings SettingsOf(const CHanafudaScreen& screen) {
    HanafudaSettings s;
    s.difficulty = screen.difficulty;
    s.stakeChoice = screen.stakeChoice;
    s.doubleAtSeven = screen.doubleAtSeven;
    s.sakeCombinations = screen.sakeCombinations;
    s.roundsChoice = screen.roundsChoice;
    return s;
}

void RestoreSettings(CHanafudaScreen* screen, const HanafudaSettings& s) {
    screen->difficulty = s.difficulty;
    screen->stakeChoice = s.stakeChoice;
    screen->doubleAtSeven = s.doubleAtSeven;
    screen->sakeCombinations = s.sakeCombinations;
    screen->roundsChoice = s.roundsChoice;
}

}  // namespace

bool CHanafudaGame::OpenPageViewer(const char* pictures, uint32_t pages) {
    // Closing first also nulls pageViewer, so a missing manager or an action of another type ends
    // in the null test below and not with an old pointer.
    ClosePageViewer();
    if (g_pActionManager != nullptr)
        pageViewer = dynamic_cast<CActionTurnPage*>(CreateAction(kTurnPageActionId, GetActionById(0)));
    if (pageViewer == nullptr) return false;
    pageViewer->Setup(1, 1, 640.0f, 360.0f, 1024.0f, 512.0f, pictures, pages, 0, 1, 0);
    return true;
}

// Compares addresses before anything is called through the pointer. Call this each frame before
// using pageViewer directly, as StatePages and UpdateOverlay do.
CActionTurnPage* CHanafudaGame::LivePageViewer() {
    // The viewer is an action of its own: once it is gone from the manager it is forgotten here too.
    if (pageViewer != nullptr && GetActionById(kTurnPageActionId) != pageViewer) pageViewer = nullptr;
    return pageViewer;
}

void CHanafudaGame::ClosePageViewer() {
    // The viewer may already have gone with its parent: only the one still registered is killed.
    if (pageViewer != nullptr && GetActionById(kTurnPageActionId) == pageViewer) pageViewer->Kill();
    pageViewer = nullptr;
}

// Works in two steps: confirming stores the cursor plus one in choiceStage, and the choice is
// carried out once the blink has ended. Cursor 2 becomes choice 3, the rule pages; 0 stays free to
// mean that nothing is chosen.
void CHanafudaGame::StateTitle() {
    if (choiceStage == 0) {
        screen->UpdateTitleMenu();
        if (!screen->IsWindowBlinking() && ConfirmPressed(screen->listener)) {
            screen->StartWindowBlink();
            snd_cue::Play(kDecideCue, nullptr, 0, 0);
            choiceStage = screen->titleCursor + 1;
        }
        return;
    }
    if (screen->IsWindowBlinking()) return;
    UpdateTitleChoice();
    // Cleared only after UpdateTitleChoice has switched on it, so the menu takes input again on
    // the next return to the title.
    choiceStage = 0;
}

void CHanafudaGame::UpdateTitleChoice() {
    switch (choiceStage) {
        case 1:
            StartMatch(SettingsOf(*screen));
            break;
        case 2:
            // Copied before editing starts, as StateSettings puts this copy back on cancel.
            savedSettings = SettingsOf(*screen);
            SetSettingsPanel(screen, true);
            screen->ShowItem(kMenuLayout, kItemMessage);
            state = kStateSettings;
            break;
        case 3:
            // The result can be ignored: without a viewer StatePages returns to the title on its
            // next update.
            OpenPageViewer(kRulePictures, kRulePageCount);
            state = kStateRulePages;
            break;
        case 4:
            OpenPageViewer(kCombinationPictures, kCombinationPageCount);
            state = kStateCombinationPages;
            break;
        default:
            break;
    }
}

// Edits go straight into the screen's fields, so confirming has nothing left to store and only
// cancelling writes settings back. Both ways out share the closing steps at the end; with neither
// button the early return keeps the panel open.
void CHanafudaGame::StateSettings() {
    screen->UpdateSettings();
    opponentName = KoiKoiOpponentName(screen->difficulty);
    if (ConfirmPressed(screen->listener)) {
        snd_cue::Play(kDecideCue, nullptr, 0, 0);
    } else if (CancelPressed(screen->listener)) {
        snd_cue::Play(kCancelCue, nullptr, 0, 0);
        RestoreSettings(screen, savedSettings);
    } else {
        return;
    }
    SetSettingsPanel(screen, false);
    screen->HideItem(kMenuLayout, kItemMessage);
    state = kStateTitle;
}

void CHanafudaGame::StatePages() {
    // A viewer that could not be opened gives the title back at once rather than holding it.
    if (LivePageViewer() == nullptr) {
        state = kStateTitle;
        return;
    }
    // Only page turning waits for the pictures to load; cancel below works during loading too.
    if (pageViewer->IsLoaded()) {
        if (ButtonsPressed(listener, kPadMenuRight) != 0) pageViewer->TurnForward();
        if (ButtonsPressed(listener, kPadMenuLeft) != 0) pageViewer->TurnBack();
    }
    if (CancelPressed(listener)) {
        ClosePageViewer();
        snd_cue::Play(kCancelCue, nullptr, 0, 0);
        state = kStateTitle;
    }
}

void CHanafudaGame::OpenOverlay() {
    overlayStage = 1;
    overlayOpen = 1;
    overlayCursor = 0;
    overlayChoice = 0;
    snd_cue::Play(kMenuOpenCue, nullptr, 0, 0);
    // The mask itself is kept, because CloseOverlay uses it to bring the same items back.
    screen->HideItems(shownItems);
}

void CHanafudaGame::CloseOverlay() {
    screen->ShowItems(shownItems);
    overlayStage = 0;
    overlayCursor = 0;
    overlayOpen = 0;
}

// Stage 1 is the list, stage 2 the opened entry, and stage 0 does nothing. In stage 1
// overlayChoice holds the picked entry until the blink ends. The cursor is left alone in stage 2,
// where 0 means the settings and other values the page viewer: cursor 1 gives choice 2, opens the
// rule pages, and is still 1 when the list returns.
void CHanafudaGame::UpdateOverlay() {
    if (overlayStage == 1) {
        if (overlayChoice == 0) {
            if (screen->IsWindowBlinking()) return;
            StepListCursor(listener, &overlayCursor, kOverlayEntries, &listWrapStop, kOverlayHitTest);
            if (ConfirmPressed(listener)) {
                snd_cue::Play(kDecideCue, nullptr, 0, 0);
                screen->StartWindowBlink();
                overlayChoice = overlayCursor + 1;
            } else if (CancelPressed(listener)) {
                snd_cue::Play(kCancelCue, nullptr, 0, 0);
                CloseOverlay();
            }
            return;
        }
        if (screen->IsWindowBlinking()) return;
        switch (overlayChoice) {
            case 1:
                // The settings are for viewing only here: stage 2 does not call UpdateSettings,
                // and cancel is the one input it reads.
                overlayStage = 2;
                screen->ShowItem(kMenuLayout, kItemPointsHeld);
                SetSettingsPanel(screen, true);
                break;
            case 2:
                overlayStage = 2;
                OpenPageViewer(kRulePictures, kRulePageCount);
                break;
            case 3:
                overlayStage = 2;
                OpenPageViewer(kCombinationPictures, kCombinationPageCount);
                break;
            // The fourth entry, choice 4, lands here and closes the overlay.
            default:
                CloseOverlay();
                break;
        }
        overlayChoice = 0;
        return;
    }
    if (overlayStage != 2) return;
    if (overlayCursor == 0) {
        if (!CancelPressed(listener)) return;
        screen->HideItem(kMenuLayout, kItemPointsHeld);
        SetSettingsPanel(screen, false);
        snd_cue::Play(kCancelCue, nullptr, 0, 0);
        overlayStage = 1;
        return;
    }
    // LivePageViewer also clears a pointer to a viewer that has gone, which the null test after
    // this block relies on.
    if (LivePageViewer() != nullptr && pageViewer->IsLoaded()) {
        if (ButtonsPressed(listener, kPadMenuRight) != 0) pageViewer->TurnForward();
        if (ButtonsPressed(listener, kPadMenuLeft) != 0) pageViewer->TurnBack();
    }
    // Without a viewer the list comes back at once.
    if (pageViewer == nullptr || CancelPressed(listener)) {
        ClosePageViewer();
        snd_cue::Play(kCancelCue, nullptr, 0, 0);
        overlayStage = 1;
    }
}

// Step 0 runs the window and step 1 the departure. StartLeaving is called only while both leaving
// and stepStarted are 0, whereas LeaveAfterFade runs on every update of step 1.
void CHanafudaGame::StateRetry() {
    if (step == 1) {
        if (leaving == 0 && stepStarted == 0) StartLeaving(matchBalance);
        LeaveAfterFade();
        return;
    }
    if (choiceStage == 0) {
        if (screen->IsWindowBlinking()) return;
        // The message changes only when the cursor has moved, so it is not shown or hidden again
        // on each frame.
        const int32_t before = retryCursor;
        StepListCursor(listener, &retryCursor, kRetryEntries, &listWrapStop, kRetryHitTest);
        if (retryCursor != before) {
            // The refusal message belongs to "play again" only.
            if (retryCursor == 1)
                screen->HideItem(kMenuLayout, kItemMessage);
            else if (PointsHeld() < kPlayAgainMinPoints)
                screen->ShowItem(kMenuLayout, kItemMessage);
        }
        if (!ConfirmPressed(listener)) return;
        // Too few points make the press do nothing, with no cue or blink: 199 points keep the
        // window open on "play again", 200 go on. Entry 1 has no such limit.
        if (retryCursor == 0 && PointsHeld() < kPlayAgainMinPoints) return;
        snd_cue::Play(kDecideCue, nullptr, 0, 0);
        screen->StartWindowBlink();
        choiceStage = retryCursor == 0 ? 1 : 2;
        return;
    }
    if (screen->IsWindowBlinking()) return;
    if (choiceStage == 1) {
        ShowTitleItems();
        state = kStateTitle;
        retryCursor = 0;
        // The title screen draws the month from round, so it has to be back at 1 before a new
        // match.
        round = 1;
    } else {
        step = 1;
    }
    // StateTitle uses the same field: left at 1, it would start a match at once without showing
    // the menu.
    choiceStage = 0;
}

void CHanafudaGame::DrawScreens() {
    // The overlay takes the place of the current state's screen only: the table's counts, names, month,
    // scores and lamps stay drawn under it.
    if (overlayOpen != 0) {
        // With the page viewer open, stage 2 and a cursor other than 0, nothing is drawn here, as
        // the viewer is an action of its own.
        if (overlayStage == 1) {
            screen->DrawOverlayMenu(overlayCursor);
        } else if (overlayStage == 2 && overlayCursor == 0) {
            screen->DrawSettings(1);
            screen->DrawPointsHeld();
            DrawBackHint();
        }
    } else {
        DrawStateScreen();
    }
    DrawTableTexts();
}

void CHanafudaGame::DrawStateScreen() {
    switch (state) {
        case kStateTitle:
            screen->DrawTitleMenu();
            screen->DrawPointsHeld();
            break;
        case kStateSettings:
            screen->DrawSettings(0);
            screen->DrawPointsHeld();
            screen->DrawMessage("設定を変更してください。");
            screen->DrawDecideBackHint();
            break;
        case kStateDealerChoice:
            // Any pick other than 0 is read as card 1, which keeps the index inside the two dealer
            // cards.
            screen->DrawDealerChoice(frameTexture, dealerCards[dealerPick != 0 ? 1 : 0], dealerFramePosition);
            break;
        case kStateDealerShown:
            screen->DrawDealerShown(frameTexture, dealerCards, dealerPick, dealer, deck->AreAllIdle(),
                                    dealerFramePosition);
            break;
        case kStateMatchResult:
            screen->DrawMatchResult(step, players[0] != nullptr ? players[0]->score : 0,
                                    players[1] != nullptr ? players[1]->score : 0, rounds, stakePerPoint, playerName,
                                    opponentName);
            break;
        case kStateRetry:
            screen->DrawRetryWindow(step, retryCursor);
            break;
        default:
            // Covers states 13 to 24. Round start, the deal and the next-round state have no
            // screen of their own.
            if (state >= kStateSpecialHand && state <= kStateNoCombination) DrawRoundScreens();
            break;
    }
}

// The range tests depend on the numeric order of the states, so a state added in the middle must
// be checked against each of them. Captured counts cover states 12 to 26; names and month cover
// the title, the settings and 9 to 26.
void CHanafudaGame::DrawTableTexts() {
    if (state >= kStateDeal && state <= kStateMatchResult) table->DrawCapturedCounts();
    const bool atTable = state >= kStateDealerChoice && state <= kStateMatchResult;
    if (state == kStateTitle || state == kStateSettings || atTable) {
        screen->DrawNames(playerName, opponentName);
        screen->DrawMonth(round);
    }
    // Zeros are drawn without asking the players, so scores from a finished match do not show on
    // the title after "play again".
    if (state == kStateTitle || state == kStateSettings) screen->DrawScores(0, 0);
    if (atTable)
        screen->DrawScores(players[0] != nullptr ? players[0]->score : 0, players[1] != nullptr ? players[1]->score : 0);
    // This range starts at the title and has no gaps, so the lamps also stay on in the page states
    // and the first visit, where names and scores are not drawn.
    if (state >= kStateTitle && state <= kStateMatchResult) screen->DrawOptionLamps();
}

}  // namespace mngHanafuda
