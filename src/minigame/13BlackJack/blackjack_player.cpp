/*
 * Turns one seat's pad presses into chips, cards and flags, through calls that are repeated until
 * each returns 1. Bet, AnswerInsurance and PlayTurn share the command window, the listener and
 * commandPhase, and return 0 while a choice is still open. PlayTurn keeps its place in turnStep
 * and turnInput, and lets UpdateCommands choose the menu before HandleCommand acts on it. Chips
 * are held twice, in the purse and in the saved counter, so a stake taken from one must also come
 * off the other. Setup comes first, since it makes the windows and fills the purse.
 */
#include "src/minigame/13BlackJack/blackjack_player.h"

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_manager.h"
#include "src/minigame/minigame_bet.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace mng_blackjack {

namespace {
constexpr uint32_t kBJQuietCounter = 0x80000000u;
constexpr uint32_t kBJCounterFlags = 0x10000000u;
constexpr int32_t kBJCurrentProtagonist = 4;

// Voice sheets by protagonist: the blackjack sheet and the second sheet.
constexpr uint32_t kVoiceSheets[4][2] = {{1238, 151}, {1381, 1370}, {1382, 1347}, {1383, 1348}};

// Null also when the action under the id is of another type; Setup then creates the window, and
// Bet keeps returning 0.
CActionMinigameBet* BJStakeWindow() { return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId)); }
CCard* HumanDraw(CDealer* dealer) { return dealer != nullptr ? dealer->Draw() : nullptr; }
}  // namespace

// An index outside 0 to 3 leaves every cue 0, and PlayVoice then notes a line without sounding it.
CPlayer::CPlayer(int32_t protagonistIndex) : protagonist(protagonistIndex) {
    if (protagonistIndex < 0 || protagonistIndex > 3) return;
    const uint32_t first = kVoiceSheets[protagonistIndex][0] << 16;
    const uint32_t second = kVoiceSheets[protagonistIndex][1] << 16;
    // A cue number holds the sheet in its upper 16 bits and the cue in the lower ones: protagonist
    // 0 gets 1238 << 16 | 1 for a hit. Entries 9 and 10 do not follow this count; they are cues 8
    // and 9 of the second sheet.
    for (uint32_t c = 0; c < 9; ++c) voiceCues[c] = first | c;
    voiceCues[kBJVoiceHandWon] = second | 8;
    voiceCues[kBJVoiceHandLost] = second | 9;
}

int32_t CPlayer::Setup() {
    if (window.CreateWindows() == 0) return 0;
    if (g_pActionManager != nullptr && BJStakeWindow() == nullptr) CreateAction(kMinigameBetActionId, GetActionById(kBJMinigameParentId));
    voiceHandle = 0xFFFFFFFFu;
    const int32_t counter = g_pSaveData != nullptr ? g_pSaveData->GetCounter(kBJChipsCounter) : 0;
    // A negative counter gives an empty purse; cast as it stands, -1 would become over four
    // billion chips.
    chips.SetHeld(counter > 0 ? uint32_t(counter) : 0);
    startChips = chips.held;
    return 1;
}

// Also run by the destructor, so it may come twice; resetting the handle keeps the second run from
// stopping a voice again.
void CPlayer::Teardown() {
    window.ReleaseWindows();
    if (voiceHandle != 0xFFFFFFFFu) snd_cue::Stop(voiceHandle, 1);
    voiceHandle = 0xFFFFFFFFu;
}

// With turnStep at 0 the next PlayTurn opens a new turn. No menu has the number 0, so the first
// UpdateCommands after this reports a change.
void CPlayer::ResetRound() {
    CPlayerBase::ResetRound();
    commandPhase = kPhaseChoosing;
    window.SetCursorToFirst();
    window.ClearModeState();
    turnStep = 0;
    commandSet = 0;
}

// Leaves turnStep, commandSet and the flags as they are, so a turn under way is not started over.
void CPlayer::BeginCommandInput() {
    commandPhase = kPhaseChoosing;
    if (window.closing != 0) window.Reset();
    window.SetCursorToFirst();
}

bool CPlayer::CommandTalkWanted() const {
    return TestRequest(kReqPairSplit) != 0 || window.cursorMoved != 0 || refused != 0;
}

// The line is recorded even when its cue is 0. All lines share one handle, which is what
// VoicePlaying and Teardown look at.
void CPlayer::PlayVoice(int32_t entry) {
    if (entry < 0 || entry >= kBJVoiceCues) return;
    lastVoice = entry;
    voices.push_back(entry);
    if (voiceCues[entry] != 0) snd_cue::Play(voiceCues[entry], &voiceHandle, 0, 18);
}

bool CPlayer::VoicePlaying() const { return voiceHandle != 0xFFFFFFFFu && snd_cue::IsPlaying(&voiceHandle) != 0; }

void CPlayer::LowerCounter(uint32_t amount, uint32_t flags) {
    if (g_pSaveData != nullptr) g_pSaveData->AddCounter(kBJChipsCounter, -int32_t(amount), flags, 0, kBJCurrentProtagonist);
}

void CPlayer::SyncChipCounter() {
    if (g_pSaveData == nullptr) return;
    const int32_t counter = g_pSaveData->GetCounter(kBJChipsCounter);
    // The counter takes differences, not values: with 700 chips held and a counter of 1000, -300
    // is added.
    g_pSaveData->AddCounter(kBJChipsCounter, int32_t(chips.held) - counter, kBJCounterFlags, 0, kBJCurrentProtagonist);
}

// The sums must match the challenge stakes in Bet, which does not wait for another choice when the
// purse refuses.
bool CPlayer::CanAffordChallenge() const {
    if (BJRateLevel == 1) return chips.held >= 500;
    if (BJRateLevel == 2) return chips.held >= 2000;
    return true;
}

bool CPlayer::CanKeepPlaying() const { return chips.held >= uint32_t(BJMinimumBet); }

bool CPlayer::Confirmed() const {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr && PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
}

bool CPlayer::Cancelled() const {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr && PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
}

int32_t CPlayer::Bet() {
    if (BJMode == BJ_MODE_CHALLENGE) {
        const uint32_t bet = BJRateLevel == 1 ? 500 : (BJRateLevel == 2 ? 2000 : 0);
        // The offer was made only when the chips covered it; a refused stake leaves the counter alone.
        if (PlaceBet(bet) != 0) LowerCounter(bet, 0);
        return 1;
    }
    if ((commandPhase & kPhaseChoosing) != 0) {
        // Repeating needs an earlier bet and the chips to cover it: a bet of 300 with 250 held
        // leaves it disallowed.
        window.rebetAllowed = chips.bet != 0 && chips.held >= chips.bet ? 1 : 0;
        window.Open(kCmdWindowBet);
        window.HandleCursor(listener);
        if (!Confirmed()) return 0;
        if (window.GetCommand() == 0) {
            // Assigning drops kPhaseChoosing, so the next call passes over the menu and goes on to
            // the stake window.
            commandPhase = kPhaseStakeWindow;
            PlayMenuSound(kBJSoundDecide);
            window.StartBlink();
            return 0;
        }
        // Rebet takes the chips from the purse first; the counter follows only if that worked, and
        // otherwise the menu stays open.
        if (chips.bet != 0 && Rebet() != 0) {
            LowerCounter(chips.bet, 0);
            commandPhase = kPhaseChoosing;
            window.SetCursorToFirst();
            PlayMenuSound(kBJSoundDecide);
            window.StartBlink();
            return 1;
        }
        return 0;
    }
    CActionMinigameBet* stake = BJStakeWindow();
    if (stake == nullptr) return 0;
    // A closed window keeps the last stake's decided mark until it is set up again, so only the open bit says
    // whether this BET still has to open it.
    if ((stake->m_betFlags & kMinigameBetOpen) == 0) {
        // This call only prepares the window and returns 0; its marks and value are read by later
        // calls.
        stake->SetUnitDigits(BJRateLevel == 1 ? 2 : 3);
        stake->Setup(kBJStakeWindowLimit, kBJChipsCounter, 0);
        stake->m_betFlags &= ~kMinigameBetLocked;
        stake->SetLabels(BoundOrBuiltIn(HeldChipsLabelText, "所持チップ"), BoundOrBuiltIn(BetChipsLabelText, "賭けチップ"));
        stake->m_minimum = BJMinimumBet;
        stake->m_limit = BJMaximumBet;
        stake->m_betFlags |= kMinigameBetNotify;
        return 0;
    }
    // Cancel counts only while neither mark is set. Once the stake is decided the counter is
    // already lower, and going back to the menu would leave it out of step with the purse.
    if ((stake->m_betFlags & (kMinigameBetConfirmed | kMinigameBetDecided)) == 0 && Cancelled()) {
        stake->Deactivate(0);
        PlayMenuSound(kBJSoundRefuse);
        commandPhase = kPhaseChoosing;
        window.SetCursorToFirst();
        return 0;
    }
    if ((stake->m_betFlags & kMinigameBetDecided) == 0) return 0;
    // The window has taken the stake off the counter already.
    PlaceBet(uint32_t(stake->m_value));
    stake->Deactivate(0);
    commandPhase = kPhaseChoosing;
    window.SetCursorToFirst();
    return 1;
}

// Asks again on each call until answered. Declining always ends the question, but accepting does
// so only if the purse covers the insurance.
int32_t CPlayer::AnswerInsurance() {
    commandPhase |= kPhaseInsurance;
    window.SetQuestion(BoundOrBuiltIn(BlackjackInsurancePromptText, "インシュアランスしますか？"));
    window.Open(kCmdWindowInsurance);
    window.HandleCursorQuiet(listener);
    if (!Confirmed()) return 0;
    bool answered = false;
    if (window.GetCommand() == 0) {
        if (TakeInsurance() != 0) {
            // Half the bet, rounded down as in TakeInsurance so that purse and counter lose the
            // same: a bet of 25 costs 12.
            LowerCounter(chips.bet >> 1, kBJQuietCounter);
            PlayVoice(kBJVoiceInsurance);
            answered = true;
        }
    } else {
        DeclineInsurance();
        PlayMenuSound(kBJSoundDecide);
        answered = true;
    }
    window.StartBlink();
    if (!answered) return 0;
    commandPhase = kPhaseChoosing;
    window.SetCursorToFirst();
    return 1;
}

// Picks one of four menus: 1 has all five commands, 2 lacks split, 3 is the first action after a
// split, without split and surrender, and 4 has only hit and stand.
void CPlayer::UpdateCommands() {
    uint32_t set = 0;
    if (TestOption(kOptFirstAction) != 0) {
        set = 1;
        if (TestOption(kOptSplittable) == 0) {
            window.HideCommands(kHideSplit);
            set = 2;
        }
        if (TestRequest(kReqSplit) != 0) {
            window.HideCommands(kHideSurrender | kHideSplit);
            set = 3;
        }
    } else {
        window.HideCommands(kHideSplit | kHideDouble | kHideSurrender);
        set = 4;
    }
    // A duel overrides the choice above, so even the first action offers just hit and stand.
    if (BJMode == BJ_MODE_DUEL) {
        window.HideCommands(kHideSplit | kHideDouble | kHideSurrender);
        set = 4;
    }
    static constexpr uint32_t kCounts[5] = {0, 5, 4, 3, 2};
    commandCount = kCounts[set];
    window.Open(kCmdWindowTurn);
    // The request holds for a single call: the next one with the same menu clears it.
    if (set != commandSet) SetRequest(kReqCommandsChanged);
    else ClearRequest(kReqCommandsChanged);
    commandSet = set;
}

void CPlayer::HandleCommand(CDealer* dealer) {
    // A refusal lasts until the next call, which gives CommandTalkWanted time to see it.
    refused = 0;
    if (!Confirmed()) return;
    switch (window.GetCommand()) {
    case kCmdHit:
        ReceiveCard(HumanDraw(dealer));
        ClearOption(kOptFirstAction);
        PlayVoice(kBJVoiceHit);
        break;
    case kCmdStand:
        Stand();
        PlayVoice(kBJVoiceStand);
        break;
    case kCmdDoubleDown:
        // DoubleDown marks the hand before the card arrives, and ReceiveCard stands on that mark.
        // In the other order the hand would stay open for more cards.
        if (DoubleDown() != 0) {
            LowerCounter(chips.bet, kBJQuietCounter);
            ReceiveCard(HumanDraw(dealer));
            ClearOption(kOptFirstAction);
            PlayVoice(kBJVoiceDouble);
        } else {
            refused = 1;
        }
        break;
    case kCmdSplit:
        // Only the unsplit pair of hand 0 splits: a second split would take cards hand 0 does not hold.
        if (CanSplit() && TestRequest(kReqSplit) == 0 && Split() != 0) {
            LowerCounter(chips.bet, kBJQuietCounter);
            SetRequest(kReqSplitNotice);
            // Split has only taken the stake and set the flags, so the cards are drawn here, hand
            // 1's first. Aces get one card each; any other pair leaves hand 0 with a single card
            // until its own play begins.
            CCard* forHand1 = HumanDraw(dealer);
            CCard* forHand0 = TestRequest(kReqAcesSplit) != 0 ? HumanDraw(dealer) : nullptr;
            SplitHand(forHand1, forHand0);
            ClearOption(kOptSplittable);
            // Hand 1 starts afresh and may double, but with kOptSplittable gone it cannot split.
            SetOption(kOptFirstAction);
            PlayVoice(kBJVoiceSplit);
        } else {
            refused = 1;
        }
        break;
    case kCmdSurrender:
        Surrender();
        PlayVoice(kBJVoiceSurrender);
        break;
    default: return;
    }
    // A refused command returns before the blink and puts the cursor back on the first choice.
    if (refused != 0) {
        PlayMenuSound(kBJSoundRefuse);
        window.SetCursorToFirst();
        return;
    }
    window.StartBlink();
}

int32_t CPlayer::PlayTurn(CDealer* dealer) {
    // Done once per turn. A total of 21 here comes from the dealt cards, so it counts as blackjack
    // and no command is read.
    if (turnStep == 0) {
        turnInput = 1;
        UpdateTotal();
        if (CurrentHand().total == 21) {
            SetOption(kOptBlackjack);
            turnInput = 0;
        }
        if (CanSplit()) SetOption(kOptSplittable);
        SetOption(kOptFirstAction);
        turnStep = 1;
    }
    // Cleared before commands are handled, so a request set during one call stays visible until
    // the next.
    if (TestRequest(kReqSplit) != 0 && TestRequest(kReqPairSplit) != 0) ClearRequest(kReqPairSplit);
    if (turnInput == 1) {
        UpdateCommands();
        window.HandleCursor(listener);
        HandleCommand(dealer);
    }
    // Counted again because a command may have added a card or, by a split, made hand 1 the
    // current one.
    UpdateTotal();
    CHand& hand = CurrentHand();
    // Bust is tested first: a sixth card that brings the total to 22 makes a bust, not a six-card
    // hand.
    if (hand.total > 21) {
        SetHandState(kHandBust);
        popupHand = currentHand;
        SetRequest(kReqBustPopup | kReqTurnEndNotice);
    } else if (hand.count == 6) {
        SetHandState(kHandSixCards);
    }
    // The hand stands by itself at 21, whether dealt or drawn.
    if (hand.total == 21) {
        SetOption(kOptStand);
        popupHand = currentHand;
        SetRequest(kReq21Popup | kReqTurnEndNotice);
    }
    // Without a split there is one hand to finish, and split aces are over as soon as they are
    // dealt, so neither case goes on to a second hand.
    if (TestRequest(kReqSplit) == 0 || TestRequest(kReqAcesSplit) != 0) {
        if (!IsTurnOver()) return 0;
        turnInput = 0;
        return 1;
    }
    if (!IsTurnOver()) return 0;
    window.ClearModeState();
    // Hand 1 is played before hand 0. Returning 0 with turnInput still 1 lets the next call take
    // commands for hand 0.
    if (currentHand == 1) {
        SetCurrentHand(0);
        SetRequest(kReqCardAdded | kReqPairSplit);
        // The stand flag belongs to the seat, not the hand; left set, it would end hand 0 before
        // its first command.
        ClearOption(kOptStand);
        SetOption(kOptFirstAction);
        SetRequest(kReqSecondHandBegins);
        return 0;
    }
    turnInput = 0;
    return 1;
}

}  // namespace mng_blackjack
