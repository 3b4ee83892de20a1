// The chohan table: two dice in a cup, bets on an even (cho) or odd (han) total, the winners sharing the losers'
// stakes less a five per cent cut.
#pragma once

#include <cstdint>

namespace NameChohan {

constexpr int32_t kCho = 0;
constexpr int32_t kHan = 1;
constexpr int32_t kSpecialNone = 0;
constexpr int32_t kSpecialOneNumber = 1;
constexpr int32_t kSpecialTwoNumbers = 2;

// Named scenario flags kept by the table.
constexpr int32_t kFlagOneNumberBet = 398;
constexpr int32_t kFlagTwoNumberBet = 399;
constexpr int32_t kFlagDoubleUp = 400;
constexpr int32_t kFlagCompanionHints = 1737;

constexpr int32_t kHouseModeChance = 30;     // per cent, when no mode is running
constexpr int32_t kHouseModeThrows = 15;
constexpr int32_t kHouseTiltChance = 40;     // per cent, modes 1-3
constexpr int32_t kHouseDoubleChance = 11;   // per cent × bias factor, mode 4
constexpr int32_t kHintTrueChance = 95;
constexpr int32_t kHintEventChance = 7;
constexpr float kHouseCut = 0.95f;

constexpr int32_t kFlagFirstExplanation = 605;
constexpr int32_t kStateIntro = 1;
constexpr int32_t kStateFirstExplanation = 2;
constexpr int32_t kStateGreeting = 3;
// The state timer saturates here so that a table left running never wraps it.
constexpr float kTimerCap = 10000000.0f;

constexpr int32_t kStateSuspicionTalk = 8;
constexpr int32_t kStateUnlock = 9;
constexpr int32_t kStateBroke = 13;
constexpr int32_t kStateDoubleUpOffer = 15;
// The money counter the table stakes, and what a player arriving with none is given.
constexpr int32_t kMoneyCounter = 2;
constexpr int32_t kStartingGift = 20;

constexpr uint32_t kTalkItems = 0x1400005;
constexpr uint32_t kTalkPairCall = 0x1400001;

// What a used item does to the throw, and the item talk entry it shows (-1 none).
struct ChohanItemEffect {
    bool counted;   // the item counts as the visit's one item
    int32_t talkEntry;
};

class CChohanGame {
public:
    int32_t biasFactor = 1;
    int32_t hintParity = 0;
    int32_t hintEvent = 0;
    int32_t die1 = 1;
    int32_t die2 = 1;
    int32_t parity = 0;
    int32_t stake = 9999;
    int32_t choices = 2;
    int32_t doubleUpUnlocked = 0;
    int32_t lastUnlock = -1;
    uint32_t totalCho = 0;
    uint32_t totalHan = 0;
    int32_t side = 0;
    int32_t amount = 0;
    int32_t specialKind = kSpecialNone;
    int32_t pickedNumbers[2] = {0, 0};
    int32_t doubleUpCount = 0;
    int32_t won = 0;
    int32_t payout = 0;
    int32_t net = 0;
    int32_t companionPresent = 0;
    int32_t houseMode = 0;
    int32_t houseThrowsLeft = 0;
    int32_t itemBonusThrows = 0;
    int32_t suspicionDelta = 0;
    int32_t moneyShown = 0;
    int32_t state = 0;
    int32_t nextState = 0;
    int32_t entry = 1;
    int32_t timer = 0;
    int32_t previousTimer = -1;
    float timerAccumulator = 0.0f;
    int32_t transitionTime = 0;

    // Moves to state s once the timer has run d more frames; the new state's entry part runs first.
    void ChangeState(int32_t s, int32_t d = 0) {
        nextState = s;
        transitionTime = timer + d;
    }
    // Moves to state s at once, skipping its entry part.
    void ForceState(int32_t s);
    // True in the one frame in which the timer reaches t.
    bool TimerPasses(int32_t t) const { return timer >= t && previousTimer < t; }
    // Takes up a changed state and says whether its handler runs this frame: an entry waits for the
    // transition time and for the talk to be idle.
    bool BeginStateFrame(bool talkIdle);
    // Clears the entry flag once the handler has run.
    void EndStateFrame() { entry = 0; }
    // Advances the state timer by the frame's scaled time in frames (2 with the doubling flag).
    void AdvanceTimer(float scaledFrames);
    // How long the intro lasts and where it leaves to: the first visit waits less and explains the table.
    static int32_t IntroFrames();
    static int32_t IntroNextState();

    void StepHouseMode();
    void DrawDice();
    void DrawHint();
    // Stake, choices and double-up from the recorded throws and the unlock flags.
    void SetStakeFromRecords(int32_t recordedThrows);
    // After a won throw: the next unlock that the recorded throws reach, or -1.
    int32_t CheckUnlock(int32_t recordedThrows);
    void ComputePayout();
    // Reads the money held; a player arriving with none is given a little to play with.
    void SetUpMoney();
    // Where the settlement leaves to once its talk is over.
    int32_t AfterSettleState(bool levelChanged) const;
    // The entry of the pair call for the revealed dice; parity is recomputed.
    int32_t Reveal();
    ChohanItemEffect ApplyItemToThrow(int32_t itemId);
    // Whether the money counter allows the two-number bet at the current stake.
    bool CanAffordTwoNumbers(int32_t money) const { return money >= stake / 5; }
    // The refusal's talk entry for the current stake (6-9).
    int32_t TwoNumberRefusalEntry() const;

private:
    void FlipParity() { die1 = (die1 + 2) % 6 + 1; }
};

}  // namespace NameChohan
