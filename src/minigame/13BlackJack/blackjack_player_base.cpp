/*
 * Carries the chip and card rules that the seats share. Operations that cost chips ask the purse
 * first and return 0 without setting their flags if it refuses. A split takes two steps: Split
 * takes the stake and sets the requests, then SplitHand moves the cards according to them. Options
 * and requests belong to the seat, while bust, six cards and doubled are marks of a single hand.
 * The layout and the chip stack are set from outside and may be null, in which case play goes on
 * without them.
 */
#include "src/minigame/13BlackJack/blackjack_player_base.h"

#include <cstring>

#include "src/minigame/13BlackJack/blackjack_card.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"

namespace mng_blackjack {

namespace {
// Card flight phases and kinds.
constexpr int32_t kPhaseLift = 1;
constexpr int32_t kPhaseTravel = 4;
constexpr int32_t kKindToPlayer = 1;
}  // namespace

// The layout's card counts are not reset here, because they are written anew before each slot is
// asked for.
void CPlayerBase::ResetRound() {
    options = 0;
    requests = 0;
    if (layout != nullptr) {
        layout->splitFlag = 0;
        layout->currentHand = 0;
    }
    currentHand = 0;
    chips.ClearStakes();
    hands[0].Clear();
    hands[1].Clear();
}

void CPlayerBase::ShowStake(uint32_t amount) {
    if (chipStack == nullptr) return;
    const float heading = layout != nullptr ? layout->heading : 0.0f;
    chipStack->Show(layout != nullptr ? layout->BetSpot() : kZeroVector, amount, heading);
}

int32_t CPlayerBase::PlaceBet(uint32_t amount) {
    // The purse is asked before the bet is recorded, so a refused amount leaves the earlier bet
    // standing.
    if (chips.Withdraw(amount) == 0) return 0;
    chips.SetBet(amount);
    ShowStake(amount);
    return 1;
}

int32_t CPlayerBase::Rebet() {
    if (chips.Withdraw(chips.bet) == 0) return 0;
    ShowStake(chips.bet);
    return 1;
}

void CPlayerBase::AimAtNextSlot(CCard* card, int32_t row, const CHand& hand) {
    const float heading = layout != nullptr ? layout->heading : 0.0f;
    card->Prepare(kPhaseLift, kKindToPlayer, 180.0f, heading, 0.0f);
    if (layout == nullptr) return;
    // NextSlot reads this count, so it must be the number of cards before the new one is added:
    // with two cards in hand, the third lands two steps from the row's base.
    layout->cardCount[row] = hand.count;
    card->goal = layout->NextSlot(row);
}

int32_t CPlayerBase::ReceiveCard(CCard* card) {
    if (card == nullptr) return 0;
    CHand& hand = hands[currentHand];
    // Before a split the cards use the single row; afterwards each hand has a row of its own.
    const int32_t row = (requests & kReqSplit) != 0 ? (currentHand == 0 ? kLayoutSplit0 : kLayoutSplit1) : kLayoutSingle;
    AimAtNextSlot(card, row, hand);
    requests |= kReqCardAdded;
    const int32_t added = hand.AddCard(card);
    // A doubled hand takes exactly one more card, then stands.
    if (hand.TestState(kHandDoubled) != 0) Stand();
    return added;
}

int32_t CPlayerBase::TakeInsurance() {
    if (chips.PlaceInsurance(chips.bet >> 1) == 0) return 0;
    options |= kOptInsured;
    return 1;
}

// Moves no cards. It must run before SplitHand, which does nothing without kReqSplit, and while
// the pair is still in the hand, as the first card's rank decides between the two requests.
int32_t CPlayerBase::Split() {
    if (chips.AddStake(chips.bet) == 0) return 0;
    requests |= kReqSplit;
    if (chipStack != nullptr) chipStack->Double();
    if (layout != nullptr) layout->splitFlag = 1;
    requests |= kReqCardAdded;
    const CCard* first = hands[currentHand].cards[0];
    requests |= (first != nullptr && first->rank == kCardRankAce) ? kReqAcesSplit : kReqPairSplit;
    return 1;
}

int32_t CPlayerBase::DoubleDown() {
    // Reserve decides whether the double goes ahead; on a refusal the hand stays unmarked and
    // HandleCommand draws no card.
    if (chips.Reserve(chips.bet) == 0) return 0;
    chips.AddStake(chips.bet);
    hands[currentHand].stateWord |= kHandDoubled;
    return 1;
}

uint32_t CPlayerBase::SplitHand(CCard* forHand1, CCard* forHand0) {
    if ((requests & kReqSplit) == 0) return 0;
    CHand& h0 = hands[0];
    CHand& h1 = hands[1];
    // Cards come off the end, so the second of the pair is removed first: from A, B the first call
    // gives B and the second A.
    CCard* second = h0.RemoveLastCard();
    CCard* first = h0.RemoveLastCard();
    const float heading = layout != nullptr ? layout->heading : 0.0f;
    // Each card of the pair slides to its own row at once, keeping how it lies; only its swing goal is the seat's
    // heading.
    auto slide = [&](CCard* card, int32_t row, CHand& hand) {
        if (card == nullptr) return;
        card->Prepare(kPhaseTravel, card->kind, card->pitch, card->yaw, card->roll);
        card->swingYawGoal = heading;
        if (layout != nullptr) {
            // The count is taken before AddCard: the slid card finds an empty hand and lies on the
            // row's base, and a dealt card follows one step on.
            layout->cardCount[row] = hand.count;
            card->goal = layout->NextSlot(row);
        }
        card->Start();
        hand.AddCard(card);
    };
    auto deal = [&](CCard* card, int32_t row, CHand& hand) {
        if (card == nullptr) return;
        AimAtNextSlot(card, row, hand);
        hand.AddCard(card);
    };
    slide(first, kLayoutSplit0, h0);
    if (forHand0 != nullptr) deal(forHand0, kLayoutSplit0, h0);
    // Called on the hand itself, because the seat's own UpdateTotal counts only the current hand.
    h0.UpdateTotal();
    if (layout != nullptr) layout->currentHand = 1;
    // Play continues with hand 1; PlayTurn comes back to hand 0 later.
    currentHand = 1;
    slide(second, kLayoutSplit1, h1);
    deal(forHand1, kLayoutSplit1, h1);
    h1.UpdateTotal();
    return kReqSplit;
}

int32_t CPlayerBase::SetCurrentHand(int32_t i) {
    if (layout != nullptr) layout->currentHand = i;
    if (i < 0 || i >= 2) return 0;
    currentHand = i;
    return 1;
}

// Looks at the total alone, so it tells a blackjack only while the hand still holds its dealt
// cards.
int32_t CPlayerBase::CheckBlackjack() {
    UpdateTotal();
    if (hands[currentHand].total != 21) return 0;
    options |= kOptBlackjack;
    return 1;
}

int32_t CPlayerBase::GetHandOutcome() {
    UpdateTotal();
    const uint32_t t = hands[currentHand].total;
    return t == 21 ? 0 : (t > 21 ? 1 : 2);
}

bool CPlayerBase::CanSplit() const {
    // Once SplitHand has made hand 1 current, this refuses until play returns to hand 0.
    if (currentHand != 0) return false;
    const CHand& h = hands[0];
    if (h.count != 2 || h.cards[0] == nullptr || h.cards[1] == nullptr) return false;
    const int32_t a = h.cards[0]->rank;
    const int32_t b = h.cards[1]->rank;
    // Equal ranks make a pair, and so do two different ranks from kCardRankTen upwards.
    return a == b || (a >= kCardRankTen && b >= kCardRankTen);
}

bool CPlayerBase::IsTurnOver() const {
    if (hands[currentHand].TestState(kHandBust | kHandSixCards) != 0) return true;
    if ((options & (kOptStand | kOptBlackjack | kOptSurrendered)) != 0) return true;
    // Split aces take no further commands, whatever their totals.
    return (requests & kReqAcesSplit) != 0;
}

bool CPlayerBase::IsSettledWithoutDealer() const {
    if ((options & kOptSurrendered) != 0) return true;
    const uint32_t done = kHandBust | kHandSixCards;
    if ((requests & kReqSplit) == 0) return hands[0].TestState(done) != 0;
    // After a split both hands must bear the same mark; one bust hand alone leaves the other to be
    // settled.
    return (hands[0].TestState(kHandBust) != 0 && hands[1].TestState(kHandBust) != 0) ||
           (hands[0].TestState(kHandSixCards) != 0 && hands[1].TestState(kHandSixCards) != 0);
}

int32_t CPlayerBase::SetChipStack(CChipStack* p) {
    if (p == nullptr) return 0;
    chipStack = p;
    return 1;
}

// Null is refused and the earlier layout stays. The layout is borrowed, so it must outlive its use
// by the seat.
int32_t CPlayerBase::SetSeatLayout(CSeatLayout* p) {
    if (p == nullptr) return 0;
    layout = p;
    return 1;
}

void CPlayerBase::SetName(const char* text) {
    if (text == nullptr) text = "";
    // The limit leaves room for the terminator: 300 bytes are cut to 255, and the zero goes to the
    // last place of the array.
    const size_t n = strnlen(text, kPlayerNameSize - 1);
    std::memcpy(name, text, n);
    name[n] = '\0';
}

}  // namespace mng_blackjack
