// The poker seats: the common seat (hands, chips, action, flags), the human seat and the CPU seats.
#pragma once

#include <cstdint>

#include "src/minigame/12Poker/poker_card.h"
#include "src/minigame/12Poker/poker_hand.h"

class CSIXAXISListener;
class CSprPopupTextList;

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

// Sheet 330 cues of the seats' actions and the human's cursor.
constexpr uint32_t kCueCheck = 0x14A0011;
constexpr uint32_t kCueCheckCommand = 0x14A0012;
constexpr uint32_t kCueBetCall = 0x14A0013;
constexpr uint32_t kCueFold = 0x14A0016;
constexpr uint32_t kCueRaise = 0x14A0017;
constexpr uint32_t kCueCursor = 0x10001;
constexpr int32_t kTurnFramesCap = 600;

class CPlayerBase {
public:
    CPlayerBase() = default;
    virtual ~CPlayerBase() = default;
    // One frame of the seat's turn; 1 once it has an action (the base logic alone always answers 1).
    virtual int32_t Turn();
    // Debug text of the seat's cards and of its name, chips and action.
    virtual void DrawDebugHands(int32_t x, int32_t y) const;
    virtual void DrawDebugStatus(int32_t x, int32_t y) const;
    virtual int32_t Setup() { return 0; }
    virtual void Release() {}
    virtual void ResetHand();
    virtual int32_t Bet();
    virtual int32_t Raise();
    virtual int32_t Call();
    virtual int32_t BigBlind();
    virtual int32_t LittleBlind();
    virtual int32_t Check();
    virtual int32_t Fold();
    virtual int32_t CanContinue() const;
    virtual void SetSeat(int32_t seat) { (void)seat; }
    virtual const char* GetName() const { return name; }

    // 1 when the card entered the judgement hand; the first two also become the private cards.
    int32_t GiveCard(CCard* card);
    void GiveBoardCard(CCard* card) { judgement.AddCard(card); }
    void AddChips(uint32_t amount) { chips.AddToStack(amount); }
    void SetChips(uint32_t amount) { chips.SetStack(amount); }
    void ClearPile() { chips.pile = 0; }
    void StartPrivateMotion(int32_t faceUp) { privateHand.StartCardMotion(faceUp); }
    void HighlightHand() { judgement.HighlightScoringCards(); }
    bool IsInHand() const { return (flags & kFlagFolded) == 0; }
    bool HasAction() const { return action > 0; }
    bool HasFlags(uint32_t mask) const { return (flags & mask) != 0; }
    int32_t GetCardRank(int32_t position) const;
    uint32_t GetShownAmount(int32_t actionCode) const;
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
    uint32_t toCall = 0;
    uint32_t toRaise = 0;
    uint32_t unit = 0;

protected:
    // The base turn logic: the blinds on the first turn of round 1, the end of the seat's round once it has
    // matched the bet on a later turn, the big blind's option.
    void BaseTurn();
    // Each paid amount, for the human also taken from the save data's chips.
    virtual void OnPaid(uint32_t amount) { (void)amount; }
    virtual void PlayActionCue(uint32_t cue);
};

class CPlayer : public CPlayerBase {
public:
    // Without save data there are no chips to sit down with: the seat is not ready.
    int32_t Setup() override;
    void Release() override;
    // Waits for the human's command.
    int32_t Turn() override;
    void ResetHand() override;
    int32_t Fold() override;
    void SetListener(CSIXAXISListener* l) { listener = l; }
    int32_t IsConfirmPressed() const;
    void ResetCursor() {
        cursor = 1;
        cursorMoved = 0;
    }
    void ShowPrivateCards();
    void RevealPrivateCards();
    void UpdateTurnAmounts();

    int32_t cursor = 1;
    int32_t previousCursor = 1;
    CSIXAXISListener* listener = nullptr;
    int32_t cursorMoved = 0;
    int32_t newTurn = 1;
    int32_t markerLight = -1;
    int32_t turnFrames = 0;
    uint32_t winnings = 0;
    uint32_t startChips = 0;
    int32_t protagonist = 4;

protected:
    void OnPaid(uint32_t amount) override;
    // The human's payments play the command's cue instead.
    void PlayActionCue(uint32_t cue) override { (void)cue; }

private:
    void MoveCursor();
    void TakeCommand();
};

// The profile values the CPU plays by, under the profile file's accessor names.
class PokerCpuProfileReader {
public:
    virtual ~PokerCpuProfileReader() = default;
    virtual const char* GetName() const = 0;
    virtual uint32_t GetStartingChips() const = 0;
    virtual uint32_t GetIntCell(int32_t column, int32_t row) const = 0;
    virtual const char* GetLine6(int32_t row) const = 0;
    // Row: the betting round - 1.
    virtual uint32_t GetStreetRankThreshold(int32_t row) const = 0;
    virtual uint32_t GetDrawKind() const = 0;
    virtual uint32_t GetValue9() const = 0;
    virtual float GetFloat10(int32_t row) const = 0;
    virtual float GetFloat11(int32_t row) const = 0;
    virtual float GetFloat12() const = 0;
    virtual float GetFloat13(int32_t row) const = 0;
    virtual const char* GetLine14(int32_t row) const = 0;
    virtual const char* GetLine15(int32_t row) const = 0;
};

// The profile the roster seated, read through its file's accessors; no profile reads as one that failed to
// load: 0 and empty texts.
class PokerRosterProfileReader : public PokerCpuProfileReader {
public:
    const char* GetName() const override;
    uint32_t GetStartingChips() const override;
    uint32_t GetIntCell(int32_t column, int32_t row) const override;
    const char* GetLine6(int32_t row) const override;
    uint32_t GetStreetRankThreshold(int32_t row) const override;
    uint32_t GetDrawKind() const override;
    uint32_t GetValue9() const override;
    float GetFloat10(int32_t row) const override;
    float GetFloat11(int32_t row) const override;
    float GetFloat12() const override;
    float GetFloat13(int32_t row) const override;
    const char* GetLine14(int32_t row) const override;
    const char* GetLine15(int32_t row) const override;

    const PokerProfile* profile = nullptr;
};

// CPU decisions.
constexpr int32_t kDecideCall = 0;
constexpr int32_t kDecideRaise = 1;
constexpr int32_t kDecideFold = 2;
constexpr int32_t kThinkFrames = 60;

class CNonPlayer : public CPlayerBase {
public:
    int32_t Setup() override { return 1; }
    int32_t Turn() override;
    void ResetHand() override;
    int32_t Fold() override;
    void SetSeat(int32_t s) override { seat = uint8_t(s); }
    // The profile's own name (the name field keeps its copy, cut to the field).
    const char* GetName() const override { return reader->GetName(); }

    void SetProfile(PokerProfile* p);
    // Reads the profile through another reader (the default one reads the roster's profile).
    void SetProfileReader(const PokerCpuProfileReader* r) { reader = r != nullptr ? r : &rosterReader; }
    void ApplyProfile();
    void Observe(int32_t humanAction, int32_t frames) {
        observedAction = humanAction;
        observedFrames = frames;
    }
    void SetThinkDelay(int32_t frames) { thinkDelay = frames; }
    void SayHandComment(CSprPopupTextList* balloons);
    void SayGreeting(CSprPopupTextList* balloons, int32_t kind);
    void SayGameOver(CSprPopupTextList* balloons, int32_t kind);

    // The assessments, also run on their own by the table's tests.
    void AssessPreFlop();
    void AssessPostFlop();
    void Adjust();

    int32_t thinkDelay = kThinkFrames;
    int32_t newTurn = 1;
    PokerProfile* profile = nullptr;
    int32_t raiseWeight = 0;
    int32_t callWeight = 0;
    int32_t foldWeight = 0;
    uint8_t patience = 0;
    int32_t outs = 0;
    int32_t decision = kDecideCall;
    float potOdds = 0.0f;
    float callThreshold = 0.0f;
    uint8_t seat = 0;
    float wariness = 0.0f;
    float suspicion = 0.0f;
    int32_t observedAction = 0;
    int32_t observedFrames = 0;
    // The pre-flop category of the hand (-1 before the first assessment) and the last line said: 100 + kind
    // for a greeting or farewell, 200 + kind for game over, the comment line for a hand comment.
    int32_t category = -1;
    int32_t lastLine = -1;

private:
    void Say(CSprPopupTextList* balloons, const char* text, int32_t holdFrames) const;
    void CarryOut();

    PokerRosterProfileReader rosterReader;
    const PokerCpuProfileReader* reader = &rosterReader;
};

// The think-time bucket of a human turn's frames.
int32_t ThinkTimeBucket(int32_t frames);
// The pot odds a call needs with these outs in this round, before the margin (0 in the last round).
float OutsThreshold(int32_t round, int32_t outs);

}  // namespace mng_poker
