/*
 * Runs the dealer's side of a round: draws from the shoe, keeps the hand, plays it out and works
 * out where its cards lie. CreateHand and SetShoe have to come before any play. The flags link the
 * steps: the insurance question or StartReveal sets kDealerTwoCards, and PlayStep uses it to tell
 * a blackjack from a drawn 21. StartReveal also switches the fan geometry that later cards are
 * placed by, and ResetRound undoes all of this. The hand is owned here, while the shoe and layout
 * are only pointed to.
 */
#include "src/minigame/13BlackJack/blackjack_dealer.h"

#include <new>

#include "src/minigame/13BlackJack/blackjack_card.h"
#include "src/minigame/13BlackJack/blackjack_hand.h"
#include "src/minigame/13BlackJack/blackjack_player_base.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"
#include "src/minigame/13BlackJack/blackjack_shoe.h"

namespace mng_blackjack {

namespace {
constexpr int32_t kDealerPhaseLift = 1;
constexpr int32_t kDealerPhaseTravel = 4;
constexpr int32_t kDealerKindDraw = 4;
constexpr int32_t kDealerKindOwnCard = 2;
constexpr int32_t kDealerKindShowUp = 5;
constexpr int32_t kDealerKindReveal = 7;
// A reference, not a copy, so it does not depend on the vector being built before this file's
// statics.
const BJVec4& kDealerDrawGoal = kShoeExitPoint;
}  // namespace

// Keeps an existing hand, so repeated calls do not leak.
int32_t CDealer::CreateHand() {
    if (hand == nullptr) hand = new (std::nothrow) CHand;
    return hand != nullptr ? 1 : 0;
}

void CDealer::FreeHand() {
    delete hand;
    hand = nullptr;
}

int32_t CDealer::SetShoe(CBJShoe* s) {
    if (s == nullptr) return 0;
    shoe = s;
    return 1;
}

int32_t CDealer::SetLayout(CSeatLayout* l) {
    if (l == nullptr) return 0;
    layout = l;
    return 1;
}

CCard* CDealer::Draw() {
    if (shoe == nullptr) return nullptr;
    CCard* card = shoe->Deal();
    if (card == nullptr) return nullptr;
    card->Prepare(kDealerPhaseLift, kDealerKindDraw, 0.0f, 0.0f, 0.0f);
    card->goal = kDealerDrawGoal;
    // The cut card is never handed out: it marks the shoe for reshuffling and the next card takes
    // its place. The shuffle itself waits for ResetRound, so the round ends on the same shoe.
    if (card->rank == kCardRankCut) {
        reshufflePending = 1;
        return shoe->Deal();
    }
    return card;
}

int32_t CDealer::AddCard(CCard* card) {
    if (card == nullptr || hand == nullptr) return 0;
    return hand->AddCard(card);
}

uint32_t CDealer::FullTotal() {
    if (hand == nullptr) return 0;
    hand->UpdateTotal();
    return hand->total;
}

// While the hole card is down it is taken to be the last card, which is lifted out for the count
// and put back. King and seven then show 10.
uint32_t CDealer::VisibleTotal() {
    if (hand == nullptr) return 0;
    if ((flags & kDealerHoleDown) == 0) return FullTotal();
    CCard* hole = hand->RemoveLastCard();
    hand->UpdateTotal();
    const uint32_t seen = hand->total;
    hand->AddCard(hole);
    return seen;
}

// Both exits leave kDealerHoleDown set, so the peek does not expose the hole card.
int32_t CDealer::PeekBlackjack() {
    flags &= ~kDealerHoleDown;
    if (FullTotal() == 21) {
        flags |= kDealerBlackjack | kDealerHoleDown;
        return 1;
    }
    flags |= kDealerHoleDown;
    return 0;
}

bool CDealer::UpCardIsAce() const {
    return hand != nullptr && hand->count > 0 && hand->cards[0] != nullptr && hand->cards[0]->rank == kCardRankAce;
}

// Returns 0 while the player has not answered, so the question can be put again. The dealer's
// blackjack is worked out whatever the answer, and the hole card ends face down.
int32_t CDealer::AskInsurance(CPlayerBase* player) {
    if (!UpCardIsAce()) {
        flags |= kDealerTwoCards;
        return 1;
    }
    if (player == nullptr) return 1;
    // Set before the question, so a player who leaves it alone is insured; CComputer's answer does
    // just that.
    player->SetOption(kOptInsured);
    if (player->CurrentHand().total == 21) player->SetOption(kOptBlackjack);
    const int32_t answer = player->AnswerInsurance();
    if (answer != 0) flags |= kDealerTwoCards;
    flags &= ~kDealerHoleDown;
    if (FullTotal() == 21) flags |= kDealerBlackjack;
    flags |= kDealerHoleDown;
    return answer;
}

// Draws at most one card per call and returns 1 once the dealer stands, is bust or has a
// blackjack. Only the total is tested, so a 17 with an ace counted as 11 stands too.
int32_t CDealer::PlayStep() {
    if (hand == nullptr) return 1;
    const bool doneBefore = (flags & (kDealerStands | kDealerBlackjack)) != 0 || hand->TestState(kHandBust) != 0;
    uint32_t total = FullTotal();
    if ((flags & kDealerTwoCards) != 0) {
        flags &= ~kDealerHoleDown;
        if (total == 21) flags |= kDealerBlackjack;
    }
    if (total > 21) {
        hand->stateWord |= kHandBust;
    } else if (total >= 17) {
        flags |= kDealerStands;
    } else if (CCard* card = Draw()) {
        // Angle, layout count and goal all depend on the number of cards held, so they must be
        // taken before AddCard or the card would land one slot too far.
        const float angle = NextCardAngle();
        card->Prepare(kDealerPhaseLift, kDealerKindOwnCard, 0.0f, angle, 0.0f);
        if (layout != nullptr) layout->cardCount[kLayoutSingle] = hand->count;
        card->goal = NextSlotPosition();
        hand->AddCard(card);
        // A 21 is a blackjack only on the first two cards: 16 and a drawn five just stands.
        flags &= ~kDealerTwoCards;
    }
    // Totalled again so that a stand or bust is reported in the same call as the card that caused
    // it.
    total = FullTotal();
    if ((flags & kDealerTwoCards) != 0 && total == 21) flags |= kDealerBlackjack;
    if (total > 21) {
        hand->stateWord |= kHandBust;
    } else if (total >= 17) {
        flags |= kDealerStands;
    }
    const bool done = (flags & (kDealerStands | kDealerBlackjack)) != 0 || hand->TestState(kHandBust) != 0;
    return done || doneBefore ? 1 : 0;
}

// The flag is set even when the hand is too short to move. The first card's goal is 0.08 to the
// left of the second.
void CDealer::ShowUpCard() {
    flags |= kDealerHoleDown;
    if (hand == nullptr || hand->count < 2 || hand->cards[0] == nullptr || hand->cards[1] == nullptr) return;
    CCard* first = hand->cards[0];
    first->kind = kDealerKindShowUp;
    first->phase = kDealerPhaseTravel;
    first->goal = hand->cards[1]->position + BJVec4{-0.08f, 0.0f, 0.0f, 0.0f};
    first->Start();
}

void CDealer::StartReveal() {
    revealed = 1;
    if (hand != nullptr && hand->count >= 2 && hand->cards[0] != nullptr) {
        CCard* first = hand->cards[0];
        first->kind = kDealerKindReveal;
        first->phase = kDealerPhaseTravel;
        first->Start();
        first->frames = 30;
        first->linked = hand->cards[1];
    }
    // Makes the next PlayStep turn the hole card up and count a 21 as blackjack.
    flags |= kDealerTwoCards;
}

uint32_t CDealer::TestHandState(uint32_t m) const { return hand != nullptr ? hand->TestState(m) : 0; }

uint32_t CDealer::CardCount() const { return hand != nullptr ? hand->count : 0; }

// Before the reveal the angle grows with the count: 0, 20, 40. Afterwards it runs the other way,
// so with two cards held the third goes to 20 - 40 = -20 degrees.
float CDealer::NextCardAngle() const {
    const float n = float(CardCount());
    return revealed == 0 ? n * kBJDealerAngle : kBJDealerAngle - n * kBJDealerAngle;
}

void CDealer::UpdatePivot() {
    if (revealed != 0 && hand != nullptr && hand->count >= 2 && hand->cards[1] != nullptr) {
        // Works back from where the second card really lies, so that slot 0, at 20 degrees, falls
        // exactly on it.
        pivot = hand->cards[1]->position + TurnDegrees(kDealerFanRadius, kBJDealerAngle) * -1.0f;
    } else {
        pivot = kDealerFanPivot;
    }
}

BJVec4 CDealer::SlotPosition(int32_t n) {
    UpdatePivot();
    BJVec4 place = pivot + TurnDegrees(kDealerFanRadius, kBJDealerAngle - float(n) * kBJDealerAngle);
    place.y += float(n) * 0.0001f;
    return place;
}

// With two cards held after the reveal this gives -20 degrees and a rise of 0.0002, the same place
// as SlotPosition(2).
BJVec4 CDealer::NextSlotPosition() {
    UpdatePivot();
    BJVec4 place = pivot + TurnDegrees(kDealerFanRadius, NextCardAngle());
    place.y += float(CardCount()) * 0.0001f;
    return place;
}

void CDealer::ResetRound() {
    revealed = 0;
    if (hand != nullptr) hand->Clear();
    // The hand is emptied before the shuffle. Without a shoe the request stays pending for a later
    // round.
    if (reshufflePending != 0 && shoe != nullptr) {
        shoe->Shuffle();
        reshufflePending = 0;
    }
    flags = 0;
    bothBlackjack = 0;
    if (layout != nullptr) layout->turnedCardStep = kDealerCardStep;
}

void CDealer::RefillShoe(int32_t course) {
    if (shoe != nullptr) shoe->Fill(course);
}

}  // namespace mng_blackjack
