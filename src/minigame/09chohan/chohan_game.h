// The chohan table: two dice in a cup, bets on an even (cho) or odd (han) total, the winners sharing the losers'
// stakes less a five per cent cut.
#pragma once

#include <cstdint>

#include "src/minigame/09chohan/chohan_table_parts.h"

class CCCC;
class CSIXAXISListener;
class CCSEObjAll;
class CSprPopupTextList;
class CActEffectEventPlay;
class CActionMinigameBet;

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

constexpr int32_t kStateLoad = 0;
constexpr int32_t kStateShake = 4;
constexpr int32_t kStateBet = 5;
constexpr int32_t kStateClose = 6;
constexpr int32_t kStateSettle = 7;
constexpr int32_t kStateContinue = 10;
constexpr int32_t kStateLeave = 11;
constexpr int32_t kStateEnd = 12;
constexpr int32_t kStateHint = 14;
constexpr int32_t kStateDoubleUpStart = 16;
constexpr int32_t kStateDoubleUpBet = 17;
constexpr int32_t kStateCheatSetup = 18;
constexpr int32_t kStateCheatReveal = 21;

constexpr uint32_t kTalkTable = 0x1400000;
constexpr uint32_t kTalkShake = 0x1400002;
constexpr uint32_t kTalkHint = 0x1400004;
constexpr uint32_t kTalkSuspicion = 0x1400006;
constexpr uint32_t kTalkUnlock = 0x1400007;
constexpr int32_t kChohanInputContext = 11;
constexpr int32_t kNormalInputContext = 2;
constexpr int32_t kChohanPlayedFlag = 964;
constexpr int32_t kFlagChohanVisited = 573;
constexpr int32_t kRecordCap = 999;
constexpr int32_t kWinningsCap = 99999999;
constexpr uint32_t kItemButton = 0x8;  // bit 3 of the listener's button mask
constexpr int32_t kSheetCount = 4;
extern const uint32_t kChohanFixedSheets[kSheetCount];
extern const uint32_t kChohanProtagonistSheets[4];
extern const uint32_t kChohanProtagonistTalks[4];
// The result cues by protagonist and streak index, after a win (A) and after a loss (B).
extern const uint32_t kChohanWinCues[4][3];
extern const uint32_t kChohanLossCues[4][3];
extern const uint32_t kChohanDoubleUpStartCues[4];
// The double-up result cue: a loss, or a win with this many double-ups.
uint32_t DoubleUpResultCue(bool won, int32_t count);
// The streak index of a result cue: 0, 1 or 2 as the streak grows.
int32_t StreakCueIndex(int32_t streak);

// The game data's chohan records of the current protagonist.
int32_t ChohanThrowRecord();
int32_t ChohanLeaveRecord();
int32_t ChohanWinningsRecord();
// Each grows by one, never past 999; the winnings grow by an amount, never past 99,999,999.
void CountChohanThrow();
void CountChohanLeave();
void AddChohanWinnings(int32_t amount);

// The talk the table shows: one at a time, each new one cutting a running one short.
struct ChohanTalkSlot {
    CCCC* talk = nullptr;
    int32_t value = -1;
    int32_t counter = 0;
    int32_t firstExplanation = 0;
    uint32_t id = kTalkTable;
    int32_t entry = 0;  // the entry of the last talk asked for
    int32_t requests = 0;

    void Reset();
    void Show(uint32_t talkId, int32_t entry, int32_t v = -1);
    bool Running() const;
    bool Idle() const { return counter >= 10 && !Running(); }
    // No talk runs, or the running one has shown the whole of its last page and has run more than 20 frames.
    bool Finished() const;
    void Cancel();
    void Step() {
        if (counter < 200) ++counter;
    }
};

class CChohanGame {
public:
    CChohanGame();
    ~CChohanGame();
    CChohanGame(const CChohanGame&) = delete;
    CChohanGame& operator=(const CChohanGame&) = delete;

    int32_t biasFactor = 1;
    int32_t explanationFrames = 0;
    int32_t hintParity = 0;
    int32_t hintEvent = 0;
    CSIXAXISListener* listener = nullptr;
    int32_t guideRequested = 0;
    int32_t guideShown = 0;
    int32_t guideHoldOff = 0;
    int32_t die1 = 1;
    int32_t die2 = 1;
    int32_t parity = 0;
    int32_t stake = 1000;
    // The table's stake while a double-up series stakes the payout instead (0 outside a series).
    int32_t tableStake = 0;
    int32_t choices = 2;
    int32_t doubleUpUnlocked = 0;
    int32_t lastUnlock = -1;
    int32_t bettorsCho = 0;
    int32_t bettorsHan = 0;
    uint32_t totalCho = 0;
    uint32_t totalHan = 0;
    int32_t state = 0;
    int32_t nextState = 0;
    int32_t entry = 1;
    int32_t subStep = 0;
    int32_t timer = 0;
    int32_t previousTimer = -1;
    float timerAccumulator = 0.0f;
    int32_t transitionTime = 0;
    int32_t side = 0;
    int32_t moneyShown = 0;
    int32_t moneyBeforeBet = 0;
    int32_t amount = 0;
    int32_t specialKind = kSpecialNone;
    int32_t pickedNumbers[2] = {0, 0};
    int32_t won = 0;
    int32_t doubleUpCount = 0;
    int32_t payout = 0;
    int32_t net = 0;
    int32_t companionPresent = 0;
    int32_t hintShown = 0;
    int32_t cursorMemory = -1;
    CFileMinigameChohan* gamblerFile = nullptr;
    int32_t layoutReady = 0;
    uint32_t loopCue = 0;
    int32_t loopCueHandle = -1;
    int32_t sideChosen = 0;
    int32_t amountPhase = 0;
    int32_t specialBet = 0;
    int32_t notEnoughMoneyPending = 0;
    int32_t suspicionDelta = 0;
    int32_t houseMode = 0;
    int32_t houseThrowsLeft = 0;
    int32_t itemUsed = 0;
    int32_t itemPhase = 0;
    int32_t itemPhaseFrame = 0;
    int32_t itemBonusThrows = 0;
    int32_t itemApplied = 0;
    int32_t cheatExposed = 0;
    int32_t cheatWatch = 0;
    int32_t cheatResolved = 0;
    int32_t cheatResolvedFrame = 0;
    int32_t promptedButton = 0;
    CActEffectEventPlay* effects = nullptr;
    int32_t itemMenuOpen = 0;
    ChohanHodan* protagonist = nullptr;
    CTuboFuriHuman* shaker = nullptr;
    ChohanMihariHuman* companion = nullptr;
    ChohanMihariHuman* lookout = nullptr;
    CMngChohanNPC* gamblers[kGamblerCount] = {};
    CCSEObjAll* layout = nullptr;
    CBetBoard* betBoard = nullptr;
    CResultHistory* history = nullptr;
    CSprPopupTextList* balloons = nullptr;
    CChoiceWindow* choiceWindow = nullptr;
    CPointWindow* pointWindow = nullptr;
    CMoneyWindow* moneyWindow = nullptr;
    CBetWindow* betWindow = nullptr;
    int32_t cheatState = 0;
    int32_t cameraId = -1;  // -1 while the camera manager has not taken the camera
    CCameraChohan* camera = nullptr;
    ChohanTalkSlot talk;
    ChohanReputation reputation;
    int32_t ambientHandle = -1;
    int32_t detailRequestPending = 0;
    int32_t detailRequestValue = 0;

    // Set when the gambler file or the table's layout could not be had: the table says so and the visit ends.
    int32_t loadFailed = 0;
    int32_t postBetCounter = 0;
    int32_t bettingDone = 0;
    int32_t stakeOpened = 0;
    int32_t amountTaken = 0;
    int32_t streakIndex = 0;
    int32_t hintReactionFrames = 0;
    int32_t broke = 0;
    int32_t levelBefore = 0;  // the suspicion level before the settlement updated it
    int32_t unlockShownStage = 0;
    int32_t endRequested = 0;
    uint32_t lastCue = 0;  // the last one-shot cue played
    int32_t itemBonusThrow = 0;  // this throw is one of the item's bonus throws
    int32_t gamblerBetsPlaced = 0;
    int32_t gamblerComments = 0;
    int32_t revealBase = 0;
    int32_t revealTalkPhase = 0;
    int32_t leavePageTurned = -1;  // the frame the leave talk first left its first page, -1 before

    // The seven gamblers, their seats, kinds and personalities.
    void CreateGamblers();
    // The gamblers' bets on their schedule; true once the last has bet.
    bool PlaceGamblerBets();
    // The settlement's reactions and comments, every frame of it.
    void UpdateGamblerComments();
    void UpdateStreak();
    void AddSuspicionDelta();
    void ArmCheatWatch(int32_t button);
    void UpdateCheatWatch();
    // 0 nothing yet, 1 the prompted button, 2 another of the four, 3 no press in time.
    int32_t RunCheatQuestion(int32_t start, int32_t length, int32_t button);
    void FixDiceBeforeReveal();
    // The protagonist's result motions, and the companion's after her hint.
    void PlayResultMotions();
    // The protagonist's and the companion's reaction to a hint's throw, every frame of the settlement.
    void StepHintReaction();

    void Setup();
    void Update();
    void Draw();
    void Teardown();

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
    void RequestDetailFlag(int32_t v) {
        detailRequestPending = 1;
        detailRequestValue = v;
    }
    void RequestGuide(int32_t kind) { guideRequested = kind; }

    void StepHouseMode();
    void DrawDice();
    void DrawHint();
    // Stake, choices and double-up from the recorded throws and the unlock flags.
    void SetStakeFromRecords(int32_t recordedThrows);
    // After a won throw: the next unlock that the recorded throws reach, or -1.
    int32_t CheckUnlock(int32_t recordedThrows);
    void ComputePayout();
    // Pays the payout into the money and the records.
    void PayOut();
    // Reads the money held; a player arriving with none is given a little to play with.
    void SetUpMoney();
    // Where the settlement leaves to once its talk is over.
    int32_t AfterSettleState(bool levelChanged) const;
    // Calls the revealed pair and adds the throw to the history; parity is recomputed. Returns the call's entry.
    int32_t Reveal();
    ChohanItemEffect ApplyItemToThrow(int32_t itemId);
    // Whether the money counter allows the two-number bet at the current stake.
    bool CanAffordTwoNumbers(int32_t money) const { return money >= stake / 5; }
    // The refusal's talk entry for the current stake (6-9).
    int32_t TwoNumberRefusalEntry() const;

    // The player's bet, one frame of it; true once the bet is confirmed.
    bool UpdatePlayerBet();
    // Side or bet kind: true once one is taken.
    bool ChooseBetKind();
    // The numbers of a special bet: 1 decided, -1 cancelled, 0 still picking.
    int32_t PickNumbers();
    // The amount: 1 confirmed, -1 cancelled, 0 still running.
    int32_t RunStake();
    // The bet window's text for the amount on the stake window.
    std::string ExpectedPayoutText(int32_t onWindow) const;
    // Items during a bet; true while the item phase keeps the bet waiting.
    bool UpdateItemMenu();
    void OpenItemMenu();
    // The item the player took in the present window: the first of the talk service's shop result, 0 none.
    int32_t ChosenItem() const;
    // The mood the bet board shows for the player (0-4, 2 in the middle): from his wins in the last ten throws.
    int32_t PlayerMood() const;

    int32_t protagonistIndex = 0;
    uint32_t ProtagonistTalk() const { return kChohanProtagonistTalks[protagonistIndex & 3]; }
    int32_t Level() const { return reputation.level; }
    CActionMinigameBet* StakeWindow() const;

private:
    void FlipParity() { die1 = (die1 + 2) % 6 + 1; }
    void PlayCue(uint32_t cue);
    void PlayLoopCue(uint32_t cue);
    void StopLoopCue();
    void EveryHuman(void (*f)(ChohanBaseHuman*, int32_t), int32_t v);
    void ClearBets();
    void LeaveSettlement();
    void FailLoad();

    void StateLoad();
    void StateIntro();
    void StateFirstExplanation();
    void StateGreeting();
    void StateShake();
    void StateBet();
    void StateClose();
    void StateSettle();
    void StateSuspicionTalk();
    void StateUnlock();
    void StateContinue();
    void StateLeave();
    void StepLeaveTalkPages();
    void StateEnd();
    void StateBroke();
    void StateHint();
    void StateDoubleUpOffer();
    void StateDoubleUpStart();
    void StateDoubleUpBet();
    void StateCheatSetup();
    void StateCheatReveal();
};

}  // namespace NameChohan
