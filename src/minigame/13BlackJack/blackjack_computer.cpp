/*
 * Plays a CPU seat, one decision at most per PlayTurn call, which returns 0 until the seat has
 * finished. ChooseLetter picks a strategy table from the hand and the dealer's up card, DecisionOf
 * turns the letter into a decision, and PlayTurn carries it out through the base class. turnStep
 * marks the opening checks as done, so ResetRound has to run before each new round. The tables are
 * only pointed to and must outlive their use here.
 */
#include "src/minigame/13BlackJack/blackjack_computer.h"

#include "src/minigame/13BlackJack/blackjack_card.h"
#include "src/minigame/13BlackJack/blackjack_cpu_file.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_manager.h"
#include "src/minigame/13BlackJack/blackjack_shoe.h"
#include "src/mission/mt_random.h"

namespace mng_blackjack {

namespace {
// A null result is allowed: the table lookups answer it with stand.
const CCard* CpuUpCard(const CDealer* dealer) {
    if (dealer == nullptr || dealer->hand == nullptr || dealer->hand->count == 0) return nullptr;
    return dealer->hand->cards[0];
}
CCard* CpuDraw(CDealer* dealer) { return dealer != nullptr ? dealer->Draw() : nullptr; }
}  // namespace

int32_t CComputer::SetStrategyTables(const CCPUFile* t) {
    if (t == nullptr) return 0;
    tables = t;
    return 1;
}

void CComputer::ResetRound() {
    CPlayerBase::ResetRound();
    turnStep = 0;
    decision = kCpuDecideNone;
    SetChipsHeld(kCpuRoundChips);
}

int32_t CComputer::Bet() {
    uint32_t stake = 0;
    if (BJMode == BJ_MODE_CHALLENGE) {
        // Challenge stakes depend on the rate level alone: 500 for level 1, 2000 for level 2,
        // otherwise 0.
        stake = BJRateLevel == 1 ? 500 : (BJRateLevel == 2 ? 2000 : 0);
    } else {
        const uint32_t r = BJRandom().Next();
        // The fallback of 1 keeps the remainder below from dividing by zero.
        const uint32_t maximum = BJMaximumBet > 0 ? uint32_t(BJMaximumBet) : 1;
        stake = r % maximum;
        // With limits 100 and 1000 the remainder is 0 to 999; a 40 is raised to 140, while 640
        // stays.
        if (stake < uint32_t(BJMinimumBet)) stake += uint32_t(BJMinimumBet);
    }
    PlaceBet(stake);
    return 1;
}

uint32_t CComputer::DecisionOf(uint8_t letter) const {
    switch (letter) {
    case kCpuHit: return kCpuDecideHit;
    case kCpuDouble: return kCpuDecideDouble;
    case kCpuSplit:
        if (currentHand == 0 && TestRequest(kReqSplit) == 0 && hands[0].count == 2) return kCpuDecideSplit;
        return kCpuDecideStand;
    default: return kCpuDecideStand;
    }
}

uint8_t CComputer::ChooseLetter(const CDealer* dealer) const {
    const CHand& hand = hands[currentHand];
    const CCard* up = CpuUpCard(dealer);
    if (TestOption(kOptFirstAction) == 0) {
        // PlayTurn clears kOptFirstAction after a double, so if the turn is still open the next
        // call comes here and draws the doubled hand's card.
        if (hand.TestState(kHandDoubled) != 0) return kCpuHit;
        return tables != nullptr ? tables->LookupHard(int32_t(hand.total), up) : kCpuStand;
    }
    if (tables == nullptr) return kCpuStand;
    // Pairs are looked up before the ace tests, otherwise two aces would be read as a soft hand.
    if (TestOption(kOptSplittable) != 0) return tables->LookupSplit(hand.cards[0], up);
    const CCard* a = hand.count > 0 ? hand.cards[0] : nullptr;
    const CCard* b = hand.count > 1 ? hand.cards[1] : nullptr;
    // Either card may be the ace, and the other one picks the row: ace and six reads the six's
    // soft row, not hard 17.
    if (a != nullptr && a->rank == kCardRankAce) return tables->LookupSoft(b, up);
    if (b != nullptr && b->rank == kCardRankAce) return tables->LookupSoft(a, up);
    return tables->LookupHard(int32_t(hand.total), up);
}

int32_t CComputer::PlayTurn(CDealer* dealer) {
    // Runs on the first call of a round only, so a 21 reached by drawing later is not marked as a
    // blackjack.
    if (turnStep == 0) {
        if (CurrentHand().total == 21) SetOption(kOptBlackjack);
        if (CanSplit()) SetOption(kOptSplittable);
        SetOption(kOptFirstAction);
        turnStep = 1;
    }
    // Checked before deciding as well as after, so a hand that already stands at 21 or is bust
    // asks for no further card.
    UpdateTotal();
    if (CurrentHand().total > 21) SetHandState(kHandBust);
    else if (CurrentHand().total == 21) SetOption(kOptStand);

    if (!IsTurnOver()) {
        decision = DecisionOf(ChooseLetter(dealer));
        switch (decision) {
        case kCpuDecideHit:
            ReceiveCard(CpuDraw(dealer));
            ClearOption(kOptFirstAction);
            break;
        case kCpuDecideDouble:
            if (DoubleDown() != 0) ClearOption(kOptFirstAction);
            break;
        case kCpuDecideSplit:
            if (Split() != 0) {
                CCard* forHand1 = CpuDraw(dealer);
                // Split aces get both cards now, hand 1's drawn first. After any other split hand
                // 0 keeps its single card until its own turn.
                CCard* forHand0 = TestRequest(kReqAcesSplit) != 0 ? CpuDraw(dealer) : nullptr;
                SplitHand(forHand1, forHand0);
                ClearOption(kOptSplittable);
                SetOption(kOptFirstAction);
            }
            break;
        default: Stand(); break;
        }
        decision = kCpuDecideNone;
    }

    UpdateTotal();
    const CHand& hand = CurrentHand();
    if (hand.total > 21) SetHandState(kHandBust);
    if (hand.total == 21) SetOption(kOptStand);
    else if (hand.count == 6) SetHandState(kHandSixCards);

    // An ordinary split plays hand 1 first. When it ends, the seat moves to hand 0 with its
    // options cleared, so hand 1's stand does not carry over, and returns 0; only the end of hand
    // 0 returns 1.
    if (TestRequest(kReqSplit) == 0 || TestRequest(kReqAcesSplit) != 0) return IsTurnOver() ? 1 : 0;
    if (!IsTurnOver()) return 0;
    if (currentHand == 1) {
        SetCurrentHand(0);
        ClearOptions();
        SetOption(kOptFirstAction);
        SetRequest(kReqSecondHandBegins);
        return 0;
    }
    return 1;
}

}  // namespace mng_blackjack
