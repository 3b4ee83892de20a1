// The poker table: four seats with the dealer button and the turn, the pot, the card slots and the board,
// and the program-wide bet state of the hand that the seats, the CPU and the screens read.
#pragma once

#include <cstdint>

#include "src/minigame/12Poker/poker_card.h"
#include "src/minigame/12Poker/poker_hand.h"

namespace mng_poker {

class CPlayerBase;

constexpr int32_t kPokerSeats = 4;
constexpr int32_t kBoardSlot = 4;

// The bet state of the running hand, shared by the whole table.
struct PokerBetState {
    static inline uint32_t currentBet = 0;
    static inline uint32_t raisesLeft = 0;
    static inline uint32_t potTotal = 0;
    static inline uint32_t smallUnit = 0;
    static inline uint32_t bigUnit = 0;
    static inline uint32_t round = 0;
    static inline uint32_t stakeLevel = 0;
    static inline uint32_t shortStack = 0;
    static inline uint32_t foldWin = 0;

    static uint32_t GetUnit(uint32_t r) { return r == 1 || r == 2 ? smallUnit : r == 3 || r == 4 ? bigUnit : 0; }
    static void SetUnits(uint32_t small, uint32_t big) {
        smallUnit = small;
        bigUnit = big;
    }
    static void SetRound(uint32_t r) { round = r; }
    static void StartRound() {
        currentBet = 0;
        raisesLeft = 3;
    }
    static void AdvanceRound() {
        currentBet = 0;
        if (round >= 1 && round <= 3) ++round;
    }
    static void AddToPotTotal(uint32_t amount) { potTotal += amount; }
    static void SetCurrentBet(uint32_t amount) { currentBet = amount; }
    static void RaiseCurrentBet(uint32_t unit) { currentBet += unit; }
    static bool IsBetOpen() { return currentBet != 0; }
    // The pot against what a call costs; nothing to call gives 0 rather than a division by zero.
    static float PotOdds(uint32_t toCall) { return toCall != 0 ? float(potTotal) / float(toCall) : 0.0f; }
};

struct PokerSeat {
    uint8_t number = 0;
    CPlayerBase* player = nullptr;
};

class CPKTable {
public:
    int32_t Init();
    void Release();
    int32_t AddPlayer(CPlayerBase* player);
    CPlayerBase* PlayerAt(int32_t seat) const;
    CPlayerBase* WinnerAt(int32_t index) const { return index >= 0 && index < 4 ? winners[index] : nullptr; }
    CPlayerBase* FindPlayerWithFlags(uint32_t mask) const;
    // The next seat with a player (folded ones included); 1 when it moved. With nobody seated there is no
    // turn to give: 0 and the turn stays where it is.
    int32_t NextTurn();
    void SetTurn(int32_t seat) { turnSeat = uint8_t(seat & 3); }
    int32_t SetTurnToPlayer(const CPlayerBase* player);
    void NextDealer() { dealerSeat = uint8_t((dealerSeat + 1) & 3); }
    void AddToPot(uint32_t amount) { pot += amount; }
    void ClearPot() { pot = 0; }
    uint32_t TakeFromPot(uint32_t amount);
    void AddBoardCard(CCard* card);
    void StartBoardMotion();
    void AddWinner(CPlayerBase* player);
    void ResetHand();
    // After every completed turn: the fold win (three folded) and the short stack.
    void Check();

    uint8_t turnSeat = 0;
    uint8_t dealerSeat = 2;
    uint32_t pot = 0;
    PokerCardSlot* slots = nullptr;
    PokerSeat* seats = nullptr;
    CHand* board = nullptr;
    CPlayerBase* winners[4] = {};
    int32_t winnerCount = 0;
};

}  // namespace mng_poker
