// The poker seats: the common seat (hands, chips, action, flags), the human seat and the CPU seats.
#pragma once

#include <cstdint>

#include "src/minigame/12Poker/poker_card.h"
#include "src/minigame/12Poker/poker_hand.h"

class CSIXAXISListener;

namespace mng_poker {

struct PokerProfile;

// Action codes.
constexpr int32_t kActionNone = 0;
constexpr int32_t FALLD = 1;
constexpr int32_t kActionBet = 2;
constexpr int32_t kActionCheck = 3;
constexpr int32_t kActionCall = 4;
constexpr int32_t kActionRaise = 5;
constexpr int32_t kActionBlind = 6;
constexpr int32_t kActionRoundOver = 7;
// Player flags.
constexpr uint32_t kFlagLittleBlind = 0x01;
constexpr uint32_t kFlagBigBlind = 0x02;
constexpr uint32_t kFlagFolded = 0x04;
constexpr uint32_t kFlagOption = 0x20;
constexpr uint32_t kFlagTurnStarted = 0x40;
constexpr int32_t kPlayerNameBytes = 256;

// minimal for now: the fields and operations the flow uses; the turn logic, payments and the seats' own
// state come with the players.
class CPlayerBase {
public:
    virtual ~CPlayerBase() = default;
    // One frame of the seat's turn; 1 once it has an action.
    virtual int32_t Turn();
    virtual int32_t Setup() { return 0; }
    virtual void Release() {}
    virtual void ResetHand();
    virtual int32_t CanContinue() const;
    virtual void SetSeat(int32_t seat) { this->seat = seat; }
    virtual const char* GetName() const { return name; }

    void GiveCard(CCard* card);
    void GiveBoardCard(CCard* card) { judgement.AddCard(card); }
    void ClearPile() { chips.pile = 0; }
    void StartPrivateMotion(int32_t faceUp) { privateHand.StartCardMotion(faceUp); }
    void HighlightHand() { judgement.HighlightScoringCards(); }
    bool InHand() const { return (flags & kFlagFolded) == 0; }
    // Copies a name into the 256-byte name, cut at 255 bytes.
    void SetName(const char* text);

    CHand judgement;
    CHand privateHand;
    CChip chips;
    int32_t action = kActionNone;
    int32_t result = 0;
    char name[kPlayerNameBytes] = {};
    uint32_t flags = 0;
    int32_t turns = 0;
    PokerCardSlot* slot = nullptr;
    uint32_t shownAmount = 0;
    int32_t seat = 0;
};

class CPlayer : public CPlayerBase {
public:
    // Without save data there are no chips to sit down with: the seat is not ready.
    int32_t Setup() override;
    // Waits for the human's command.
    int32_t Turn() override;
    void ResetHand() override;
    void ShowPrivateCards() { privateHand.StartCardMotion(1); }
    void RevealPrivateCards() { privateHand.StartCardMotion(1); }
    void ResetCursor() { cursor = 1; }

    int32_t cursor = 1;
    int32_t previousCursor = 1;
    CSIXAXISListener* listener = nullptr;
    int32_t cursorMoved = 0;
    int32_t newTurn = 1;
    int32_t turnFrames = 0;
    uint32_t winnings = 0;
    uint32_t startChips = 0;
    int32_t protagonist = 0;
};

class CNonPlayer : public CPlayerBase {
public:
    int32_t Setup() override { return 1; }
    void SetProfile(PokerProfile* p) { profile = p; }
    void ApplyProfile();
    void SayGreeting(int32_t kind) { lastLine = 100 + kind; }
    void SayHandComment() { ++handComments; }
    void SayGameOver(int32_t line) { lastLine = 200 + line; }
    void Observe(int32_t humanAction, int32_t frames) {
        observedAction = humanAction;
        observedFrames = frames;
    }

    PokerProfile* profile = nullptr;
    int32_t thinkDelay = 0;
    int32_t lastLine = -1;
    int32_t handComments = 0;
    int32_t observedAction = 0;
    int32_t observedFrames = 0;
};

}  // namespace mng_poker
