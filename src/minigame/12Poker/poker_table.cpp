/*
 * Keeps the table's seats, turn, pot, board and winners, and derives two shared flags of the
 * running hand, the fold win and the short stack. Init allocates the seats, board and card slots
 * and has to succeed before players are added; Release frees them but not the players, which the
 * seats only point to. NextTurn passes the turn, Check recomputes the flags from the players'
 * state and chips, and ResetHand clears pot, board, winners and flags for the next hand. The bet
 * figures are static, so all table objects share them.
 */
#include "src/minigame/12Poker/poker_table.h"

#include <cstdio>
#include <new>

#include "src/minigame/12Poker/poker_players.h"

namespace mng_poker {

// When an allocation fails, 0 comes back with the others still held, so Release is needed in that
// case too.
int32_t CPKTable::Init() {
    seats = new (std::nothrow) PokerSeat[kPokerSeats];
    board = new (std::nothrow) CHand;
    slots = new (std::nothrow) PokerCardSlot[kPokerSeats + 1];
    if (seats == nullptr || slots == nullptr) return 0;
    if (board == nullptr) return 0;
    for (int32_t s = 0; s < kPokerSeats; ++s) seats[s].number = uint8_t(s);
    slots[0].SetOrigin(-0.03f, 0.0f, 0.04f, 0.0f);
    // Seats 1 to 3 lie 0.17 apart at x -0.2, -0.03 and 0.14, which puts seat 2 in line with seat
    // 0.
    for (int32_t s = 1; s < kPokerSeats; ++s) slots[s].SetOrigin(float(s - 1) * 0.17f - 0.2f, 0.0f, -0.13f, 0.0f);
    for (int32_t s = 0; s < kPokerSeats; ++s) slots[s].SetStep(0.06f, 0.0f, 0.0f, 0.0f);
    slots[kBoardSlot].SetOrigin(-0.12f, 0.0f, -0.05f, 0.0f);
    slots[kBoardSlot].SetStep(0.06f, 0.0f, 0.0f, 0.0f);
    // Static values outlive a table, so a new one has to clear them; round and stakeLevel are left
    // as they are.
    PokerBetState::shortStack = PokerBetState::foldWin = 0;
    PokerBetState::raisesLeft = PokerBetState::potTotal = PokerBetState::currentBet = 0;
    PokerBetState::smallUnit = PokerBetState::bigUnit = 0;
    return 1;
}

void CPKTable::Release() {
    delete[] seats;
    seats = nullptr;
    delete board;
    board = nullptr;
    delete[] slots;
    slots = nullptr;
}

// Fills the lowest empty seat and ties the player to the card slot of the same number. That
// pointer leads into slots, so it is valid only until Release. The result is 0 when no seat is
// free.
int32_t CPKTable::AddPlayer(CPlayerBase* player) {
    if (seats == nullptr || player == nullptr) return 0;
    for (int32_t s = 0; s < kPokerSeats; ++s) {
        if (seats[s].player != nullptr) continue;
        seats[s].player = player;
        player->slot = &slots[s];
        player->SetSeat(s);
        return 1;
    }
    return 0;
}

CPlayerBase* CPKTable::PlayerAt(int32_t seat) const {
    if (seats == nullptr || seat < 0 || seat >= kPokerSeats) return nullptr;
    return seats[seat].player;
}

CPlayerBase* CPKTable::FindPlayerWithFlags(uint32_t mask) const {
    for (int32_t s = 0; s < kPokerSeats; ++s)
        if (CPlayerBase* p = PlayerAt(s); p != nullptr && (p->flags & mask) != 0) return p;
    return nullptr;
}

int32_t CPKTable::NextTurn() {
    // Four tries at most: an empty table keeps its turn instead of searching for ever.
    for (int32_t n = 1; n <= kPokerSeats; ++n) {
        // The mask wraps seat 3 to 0. The fourth try is the current seat itself, so a lone player
        // gets the turn again and the result is 1.
        const int32_t s = (turnSeat + n) & 3;
        if (PlayerAt(s) != nullptr) {
            turnSeat = uint8_t(s);
            return 1;
        }
    }
    std::fprintf(stderr, "poker: no seated player to give the turn to\n");
    return 0;
}

int32_t CPKTable::SetTurnToPlayer(const CPlayerBase* player) {
    for (int32_t s = 0; s < kPokerSeats; ++s)
        if (player != nullptr && PlayerAt(s) == player) {
            turnSeat = uint8_t(s);
            return 1;
        }
    return 0;
}

// Returns the pot as it was before the deduction, not the amount removed. Taking 500 from 300
// leaves 0, where a plain unsigned subtraction would wrap.
uint32_t CPKTable::TakeFromPot(uint32_t amount) {
    const uint32_t was = pot;
    pot = pot < amount ? 0 : pot - amount;
    return was;
}

void CPKTable::AddBoardCard(CCard* card) {
    if (board == nullptr || card == nullptr) return;
    // The position follows from the number of cards already on the board, so it has to be read
    // before AddCard.
    slots[kBoardSlot].SetIndex(board->count);
    slots[kBoardSlot].GetPosition(card->position);
    board->AddCard(card);
}

void CPKTable::StartBoardMotion() {
    if (board != nullptr) board->StartCardMotion(0);
}

void CPKTable::AddWinner(CPlayerBase* player) {
    if (player == nullptr || winnerCount >= 4) return;
    winners[winnerCount++] = player;
    player->result = 1;
}

void CPKTable::ResetHand() {
    PokerBetState::potTotal = 0;
    pot = 0;
    if (board != nullptr) board->Clear();
    for (CPlayerBase*& w : winners) w = nullptr;
    winnerCount = 0;
    PokerBetState::shortStack = PokerBetState::foldWin = 0;
}

void CPKTable::Check() {
    int32_t folded = 0;
    CPlayerBase* first = nullptr;
    for (int32_t s = 0; s < kPokerSeats; ++s) {
        CPlayerBase* p = PlayerAt(s);
        if (p == nullptr) continue;
        if (!p->IsInHand())
            ++folded;
        else if (first == nullptr)
            first = p;
    }
    PokerBetState::foldWin = 0;
    if (folded == 3 && first != nullptr) {
        PokerBetState::foldWin = 1;
        // Check can run more than once in a hand, so the list is emptied first; otherwise the same
        // player would be entered again.
        for (CPlayerBase*& w : winners) w = nullptr;
        winnerCount = 0;
        AddWinner(first);
    }
    // A stack that cannot cover three big units on top of what it still owes this round stops every raise.
    PokerBetState::shortStack = 0;
    for (int32_t s = 0; s < kPokerSeats; ++s) {
        const CPlayerBase* p = PlayerAt(s);
        if (p == nullptr || !p->IsInHand()) continue;
        // With a big unit of 100, a current bet of 200 and 100 already in the pile, 400 is needed,
        // so a stack of 350 sets the flag. One such player still in the hand is enough.
        const uint32_t need = 3u * PokerBetState::bigUnit + PokerBetState::currentBet - p->chips.pile;
        if (p->chips.stack < need) {
            PokerBetState::shortStack = 1;
            break;
        }
    }
}

}  // namespace mng_poker
