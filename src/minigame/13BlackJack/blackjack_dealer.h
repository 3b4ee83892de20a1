// The house: draws every card from the shoe, holds its own hand with the hole card face down, checks for
// blackjack, asks each seat the insurance question, and plays its hand out (draws on 16 or less, stands on
// 17 to 21, a soft 17 included). It also knows where its card fan lies.
#pragma once

#include <cstdint>

#include "src/minigame/13BlackJack/blackjack_constants.h"

namespace mng_blackjack {

class CBJShoe;
class CCard;
class CHand;
class CPlayerBase;
class CSeatLayout;

constexpr uint32_t kDealerTwoCards = 0x1;
constexpr uint32_t kDealerStands = 0x2;
constexpr uint32_t kDealerBlackjack = 0x4;
constexpr uint32_t kDealerHoleDown = 0x8;

class CDealer {
public:
    ~CDealer() { FreeHand(); }

    int32_t CreateHand();
    void FreeHand();
    int32_t SetShoe(CBJShoe* s);
    int32_t SetLayout(CSeatLayout* l);
    // The next card for anyone; the cut card is set aside (a reshuffle is then due) and the card after it given.
    CCard* Draw();
    int32_t AddCard(CCard* card);
    uint32_t VisibleTotal();
    int32_t PeekBlackjack();
    bool UpCardIsAce() const;
    int32_t AskInsurance(CPlayerBase* player);
    int32_t PlayStep();
    void ShowUpCard();
    void StartReveal();
    uint32_t TestFlags(uint32_t m) const { return flags & m; }
    void ClearFlags(uint32_t m) { flags &= ~m; }
    uint32_t TestHandState(uint32_t m) const;
    uint32_t CardCount() const;
    float NextCardAngle() const;
    BJVec4 SlotPosition(int32_t n);
    BJVec4 NextSlotPosition();
    void ResetRound();
    void RefillShoe(int32_t course);

    uint32_t flags = 0;
    CBJShoe* shoe = nullptr;
    CHand* hand = nullptr;
    uint32_t reshufflePending = 0;
    CSeatLayout* layout = nullptr;
    uint32_t bothBlackjack = 0;
    uint32_t revealed = 0;
    BJVec4 pivot{};

private:
    uint32_t FullTotal();
    void UpdatePivot();
};

}  // namespace mng_blackjack
