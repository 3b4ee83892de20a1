#include "src/minigame/13BlackJack/blackjack_player.h"

#include "src/action/action_manager.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_manager.h"
#include "src/minigame/minigame_bet.h"
#include "src/save_data/save_data.h"

namespace mng_blackjack {

namespace {
constexpr uint32_t kBJCommandStakeWindow = 0x2;
constexpr uint32_t kBJQuietCounter = 0x80000000u;
constexpr int32_t kBJCurrentProtagonist = 4;

CActionMinigameBet* BJStakeWindow() { return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId)); }
}  // namespace

int32_t CPlayer::Setup() {
    if (g_pActionManager != nullptr && BJStakeWindow() == nullptr) CreateAction(kMinigameBetActionId, nullptr);
    const int32_t counter = g_pSaveData != nullptr ? g_pSaveData->GetCounter(kBJChipsCounter) : 0;
    chips.SetHeld(counter > 0 ? uint32_t(counter) : 0);
    startChips = chips.held;
    return 1;
}

void CPlayer::ResetRound() {
    CPlayerBase::ResetRound();
    commandPhase = 1;
}

void CPlayer::LowerCounter(uint32_t amount, uint32_t flags) {
    if (g_pSaveData != nullptr) g_pSaveData->AddCounter(kBJChipsCounter, -int32_t(amount), flags, 0, kBJCurrentProtagonist);
}

void CPlayer::SyncChipCounter() {
    if (g_pSaveData == nullptr) return;
    const int32_t counter = g_pSaveData->GetCounter(kBJChipsCounter);
    g_pSaveData->AddCounter(kBJChipsCounter, int32_t(chips.held) - counter, kBJQuietCounter, 0, kBJCurrentProtagonist);
}

bool CPlayer::CanAffordChallenge() const {
    return (BJRateLevel == 1 && chips.held >= 500) || (BJRateLevel == 2 && chips.held >= 2000);
}

bool CPlayer::CanKeepPlaying() const { return chips.held >= uint32_t(BJMinimumBet); }

int32_t CPlayer::Bet() {
    if (BJMode == BJ_MODE_CHALLENGE) {
        const uint32_t bet = BJRateLevel == 1 ? 500 : (BJRateLevel == 2 ? 2000 : 0);
        // The offer was made only when the chips covered it; a refused stake leaves the counter alone.
        if (PlaceBet(bet) != 0) LowerCounter(bet, 0);
        return 1;
    }
    CActionMinigameBet* window = BJStakeWindow();
    if (window == nullptr) return 0;
    if ((commandPhase & kBJCommandStakeWindow) == 0) {
        commandPhase = kBJCommandStakeWindow;
        window->SetUnitDigits(BJRateLevel == 1 ? 2 : 3);
        window->Setup(kBJStakeWindowLimit, kBJChipsCounter, 0);
        window->m_betFlags &= ~kMinigameBetLocked;
        window->SetLabels("所持チップ", "賭けチップ");
        window->m_minimum = BJMinimumBet;
        window->m_limit = BJMaximumBet;
        window->m_betFlags |= kMinigameBetNotify;
        return 0;
    }
    if ((window->m_betFlags & kMinigameBetDecided) == 0) return 0;
    // The window has taken the stake off the counter already.
    PlaceBet(uint32_t(window->m_value));
    window->Deactivate(0);
    commandPhase = 1;
    return 1;
}

int32_t CPlayer::AnswerInsurance() {
    if (insuranceAnswer != 0) {
        if (TakeInsurance() != 0) LowerCounter(chips.bet >> 1, kBJQuietCounter);
    } else {
        DeclineInsurance();
    }
    return 1;
}

int32_t CPlayer::PlayTurn(CDealer* dealer) {
    if ((options & kOptFirstAction) == 0 && hands[currentHand].count == 2 && (requests & kReqSplit) == 0 &&
        commandPhase == 1) {
        SetOption(kOptFirstAction);
        commandPhase = 0;
    }
    // Only the two cards of the deal make a blackjack: a split hand's 21 is a plain 21, paid at the win rate.
    if ((requests & kReqSplit) == 0 && hands[currentHand].count == 2 && CheckBlackjack() != 0) return 1;
    if (!IsTurnOver()) {
        const int32_t c = commands.empty() ? kCmdStand : commands.front();
        if (!commands.empty()) commands.pop_front();
        command = c;
        switch (c) {
        case kCmdHit:
            ReceiveCard(dealer != nullptr ? dealer->Draw() : nullptr);
            ClearOption(kOptFirstAction);
            break;
        case kCmdDoubleDown:
            if (DoubleDown() != 0) {
                LowerCounter(chips.bet, kBJQuietCounter);
                ReceiveCard(dealer != nullptr ? dealer->Draw() : nullptr);
                ClearOption(kOptFirstAction);
            }
            break;
        case kCmdSplit:
            if (CanSplit() && Split() != 0) {
                LowerCounter(chips.bet, kBJQuietCounter);
                SetRequest(kReqSplitNotice);
                CCard* forHand1 = dealer != nullptr ? dealer->Draw() : nullptr;
                CCard* forHand0 = TestRequest(kReqAcesSplit) != 0 && dealer != nullptr ? dealer->Draw() : nullptr;
                SplitHand(forHand1, forHand0);
                ClearOption(kOptSplittable);
                SetOption(kOptFirstAction);
            }
            break;
        case kCmdSurrender: Surrender(); break;
        default: Stand(); break;
        }
        UpdateTotal();
        CHand& hand = hands[currentHand];
        if (hand.total > 21) {
            SetHandState(kHandBust);
            SetRequest(kReqBustPopup);
        } else if (hand.count >= 6) {
            SetHandState(kHandSixCards);
        } else if (hand.total == 21) {
            Stand();
        }
    }
    if (!IsTurnOver()) return 0;
    // After the second hand of a split, play goes back to the first, which takes its second card.
    if (TestRequest(kReqSplit) != 0 && currentHand == 1 && TestRequest(kReqAcesSplit) == 0) {
        SetCurrentHand(0);
        ClearOption(kOptStand);
        SetOption(kOptFirstAction);
        SetRequest(kReqSecondHandBegins | kReqCardAdded);
        return 0;
    }
    return 1;
}

int32_t CComputer::Bet() { return PlaceBet(uint32_t(BJMinimumBet)) != 0 ? 1 : 1; }

}  // namespace mng_blackjack
