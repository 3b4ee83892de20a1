#include "src/minigame/12Poker/poker_players.h"

#include <cstring>

#include "src/minigame/12Poker/poker_roster.h"
#include "src/minigame/12Poker/poker_table.h"
#include "port/button_assignment.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace mng_poker {

namespace {

constexpr int32_t kCasinoChipsCounter = 1;

}  // namespace

// minimal for now: every seat checks, and a seat that has had its turn with its pile at the current bet ends
// the round; the betting choices come with the players and the CPU.
int32_t CPlayerBase::Turn() {
    action = turns > 0 && chips.pile == PokerBetState::currentBet ? kActionRoundOver : kActionCheck;
    ++turns;
    return 1;
}

void CPlayerBase::ResetHand() {
    judgement.Clear();
    privateHand.Clear();
    action = kActionNone;
    result = 0;
    flags = 0;
    turns = 0;
    shownAmount = 0;
    chips.ClearPile();
}

int32_t CPlayerBase::CanContinue() const {
    return chips.stack >= (PokerBetState::stakeLevel == 1 ? 500u : 50u) ? 1 : 0;
}

void CPlayerBase::GiveCard(CCard* card) {
    if (card == nullptr) return;
    if (slot != nullptr) {
        slot->SetIndex(privateHand.count);
        slot->GetPosition(card->position);
    }
    privateHand.AddCard(card);
    judgement.AddCard(card);
}

void CPlayerBase::SetName(const char* text) {
    // The name holds 255 bytes and its end; a longer text is cut, never written past the field.
    const size_t n = text != nullptr ? strnlen(text, kPlayerNameBytes - 1) : 0;
    if (n > 0) std::memcpy(name, text, n);
    name[n] = '\0';
}

// minimal for now: the marker light and the human's commands come with the players.
int32_t CPlayer::Setup() {
    if (g_pSaveData == nullptr) return 0;
    const int32_t held = g_pSaveData->GetCounter(kCasinoChipsCounter);
    chips.SetStack(0);
    chips.AddToStack(held > 0 ? uint32_t(held) : 0u);
    startChips = chips.stack;
    return 1;
}

// minimal for now: the confirm button takes the check (or ends the round); the command window with bet, call,
// raise and fold comes with the players.
int32_t CPlayer::Turn() {
    if (turnFrames < 600) ++turnFrames;
    if (ListenerButton(listener, ConfirmButtonIndex) == 0) return 0;
    return CPlayerBase::Turn();
}

void CPlayer::ResetHand() {
    CPlayerBase::ResetHand();
    cursor = previousCursor = 1;
    cursorMoved = 0;
    newTurn = 1;
    turnFrames = 0;
}

// minimal for now: the profile's name, chips and play style come with the CPU player.
void CNonPlayer::ApplyProfile() {
    if (profile == nullptr) return;
    chips.SetStack(0);
    chips.AddToStack(profile->GetStartingChips());
}

}  // namespace mng_poker
