// What every seat at the blackjack table plays with: the chip purse, two hands (the second after a split), the
// option and request flags and the seat's card layout; and the playing operations the human and the CPU
// players build their turns from.
#pragma once

#include <cstdint>

#include "src/minigame/13BlackJack/blackjack_chips.h"
#include "src/minigame/13BlackJack/blackjack_hand.h"

namespace mng_blackjack {

class CCard;
class CDealer;
class CSeatLayout;

// Option flags.
constexpr uint32_t kOptFirstAction = 0x1;
constexpr uint32_t kOptStand = 0x2;
constexpr uint32_t kOptBlackjack = 0x4;
constexpr uint32_t kOptSplittable = 0x8;
constexpr uint32_t kOptInsured = 0x10;
constexpr uint32_t kOptSurrendered = 0x20;

// Request flags.
constexpr uint32_t kReqSplit = 0x1;
constexpr uint32_t kReqCardAdded = 0x2;
constexpr uint32_t kReqPairSplit = 0x4;
constexpr uint32_t kReqCommandsChanged = 0x8;
constexpr uint32_t kReqAcesSplit = 0x10;
constexpr uint32_t kReqBustPopup = 0x20;
constexpr uint32_t kReq21Popup = 0x40;
constexpr uint32_t kReqSplitNotice = 0x80;
constexpr uint32_t kReqTurnEndNotice = 0x100;
constexpr uint32_t kReqSecondHandBegins = 0x200;

constexpr uint32_t kPlayerNameSize = 256;

class CPlayerBase {
public:
    CPlayerBase() = default;
    virtual ~CPlayerBase() = default;

    virtual int32_t AnswerInsurance() { return 1; }
    virtual int32_t Bet() { return 1; }
    virtual int32_t PlayTurn(CDealer* dealer) {
        (void)dealer;
        return 1;
    }
    virtual int32_t Setup() { return 0; }
    virtual void Teardown() {}
    virtual void ResetRound();
    virtual int32_t PlaceBet(uint32_t amount);
    virtual int32_t Rebet();
    virtual int32_t ReceiveCard(CCard* card);
    virtual int32_t TakeInsurance();
    virtual int32_t Split();
    virtual int32_t DoubleDown();
    virtual void Stand() { options |= kOptStand; }
    virtual void DeclineInsurance() { options &= ~kOptInsured; }
    virtual void Surrender() { options |= kOptSurrendered; }

    // Moves the pair apart once Split has succeeded; returns the split request bit.
    uint32_t SplitHand(CCard* forHand1, CCard* forHand0);
    void UpdateTotal() { hands[currentHand].UpdateTotal(); }
    int32_t SetCurrentHand(int32_t i);
    int32_t CheckBlackjack();
    // 0 at 21, 1 above, 2 below.
    int32_t GetHandOutcome();
    bool CanAffordInsurance() const { return chips.held >= (chips.bet >> 1); }
    bool CanSplit() const;
    bool IsTurnOver() const;
    bool IsSettledWithoutDealer() const;
    void SetHandState(uint32_t mask) { hands[currentHand].stateWord |= mask; }
    uint32_t TestHandState(uint32_t mask) const { return hands[currentHand].stateWord & mask; }
    void SetResult(int32_t code) { hands[currentHand].result = code; }
    void AddWinnings(uint32_t amount) { chips.Pay(amount); }
    void ReturnStake(int32_t half) { chips.ReturnBet(half); }
    uint32_t TestOption(uint32_t m) const { return options & m; }
    void SetOption(uint32_t m) { options |= m; }
    void ClearOption(uint32_t m) { options &= ~m; }
    void ClearOptions() { options = 0; }
    uint32_t TestRequest(uint32_t m) const { return requests & m; }
    void SetRequest(uint32_t m) { requests |= m; }
    void ClearRequest(uint32_t m) { requests &= ~m; }
    void SetChipsHeld(uint32_t n) { chips.SetHeld(n); }
    int32_t SetChipStack(CChipStack* p);
    int32_t SetSeatLayout(CSeatLayout* p);
    // Cut at 255 bytes.
    void SetName(const char* text);
    CHand& CurrentHand() { return hands[currentHand]; }

    uint32_t options = 0;
    uint32_t requests = 0;
    int32_t currentHand = 0;
    CChip chips;
    CChipStack* chipStack = nullptr;
    CHand hands[2];
    CSeatLayout* layout = nullptr;
    char name[kPlayerNameSize] = {};

private:
    // Prepares a card's flight to the next slot of the given layout row and sets the row's count first.
    void AimAtNextSlot(CCard* card, int32_t row, const CHand& hand);
    void ShowStake(uint32_t amount);
};

}  // namespace mng_blackjack
