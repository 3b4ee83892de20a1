// The koi-koi game object: owns every koi-koi object for the whole visit and runs the table as a state
// machine from the action's update, from entry through the match and its settlement to leaving.
#pragma once

#include <cstdint>

class CActionTurnPage;
class CSIXAXISListener;

namespace mngHanafuda {

class CCard;
class CCardManager;
class CHanafudaAgent;
class CHanafudaScreen;
class CCardTable;
class CYakuJudge;

constexpr int32_t kHanafudaActionId = 260;
constexpr int32_t kHanafudaSheetCount = 15;
constexpr int32_t kHanafudaInputContext = 12;  // "Hanafuda/oichobaku"
constexpr int32_t kUiInputContext = 2;
constexpr uint32_t kHanafudaListenerRow = 7;
extern const uint32_t kHanafudaCueSheets[kHanafudaSheetCount];

// States of the game object (the round's states 11-25 are its round play).
enum : int32_t {
    kStateSetup = 0,
    kStateAmbience = 1,
    kStateLoading = 2,
    kStateTitle = 4,
    kStateSettings = 5,
    kStateRulePages = 6,
    kStateCombinationPages = 7,
    kStateFirstVisit = 8,
    kStateDealerChoice = 9,
    kStateDealerShown = 10,
    kStateRoundStart = 11,
    kStateDeal = 12,
    kStateSpecialHand = 13,
    kStateChooseHand = 14,
    kStatePlayCard = 15,
    kStateChooseField = 16,
    kStateAnnounce = 17,
    kStateAfterCapture = 18,
    kStateDrawFromDeck = 19,
    kStateShowCombinations = 20,
    kStateKoiKoiChoice = 21,
    kStateEndOfTurn = 22,
    kStateSettleRound = 23,
    kStateNoCombination = 24,
    kStateNextRound = 25,
    kStateMatchResult = 26,
    kStateRetry = 27,
    kStateForcedEnd = 28,
    kStateCount = 29,
};

constexpr int32_t kTurnsPerRound = 16;
constexpr int32_t kSpecialHandPoints = 6;
constexpr int32_t kDoubleAtSevenPoints = 7;  // a round worth this much counts double with the option
constexpr uint32_t kDealEndCue = 0x910014;
constexpr uint32_t kDeckTurnCue = 0x910013;
constexpr uint32_t kBigYakuCue = 0x91001A;
// The protagonists' combination voices (protagonists 0-3).
constexpr uint32_t kProtagonistYakuSheets[4] = {1241, 1363, 1345, 1346};
constexpr uint32_t kRoundWonByHumanCue = 0x108;
constexpr uint32_t kRoundWonByCpuCue = 0x109;
constexpr int32_t kWinCounterCap = 10;
constexpr int32_t kWinningsCap = 99999999;
constexpr int32_t kLevelOpensAtWins = 5;
constexpr int32_t kLeaveFrames = 181;  // the 180-frame fade has ended
constexpr int32_t kDealerShownFrames = 181;
// The protagonists' voice sheets (protagonists 0-3) and their round-start line.
constexpr uint32_t kProtagonistVoiceSheets[4] = {151, 1370, 1347, 1348};
constexpr uint32_t kRoundVoiceCue = 0x101;
constexpr uint32_t kResultWonCue = 0x103;
constexpr uint32_t kResultOtherCue = 0x105;
constexpr int32_t kResultLineFrames = 76;
constexpr int32_t kPlayAgainMinPoints = 200;
constexpr uint32_t kMenuOpenCue = 0x10001;

// The table seen from straight above, -z at the top of the screen.
constexpr float kCameraEye[4] = {0.0f, 1.0f, 0.05f, 0.0f};
constexpr float kCameraTarget[4] = {0.0f, 0.0f, 0.05f, 0.0f};
constexpr float kCameraUp[4] = {0.0f, 0.0f, -1.0f, 0.0f};
constexpr float kCameraFov = 0.34906584f;  // 20 degrees
constexpr const char* kFrameTextureName = "mg_hanafuda_waku01_always";
constexpr const char* kAmbienceStream = "data/sound/stream/amb_toba.aix";
constexpr int32_t kAmbienceFadeFrames = 180;
constexpr int32_t kAmbienceVolume = 70;
constexpr const char* kRulePictures = "data/2d/picture/rule_hanafuda";
constexpr uint32_t kRulePageCount = 3;
constexpr const char* kCombinationPictures = "data/2d/picture/rule_hanafudayaku";
constexpr uint32_t kCombinationPageCount = 7;
constexpr int32_t kNameBytes = 64;

// The koi-koi record of the game data: beginner-and-intermediate wins, advanced wins, total winnings.
constexpr uint32_t kHanafudaRecordAt = 65456;
constexpr uint32_t kHanafudaBasicWinsAt = kHanafudaRecordAt + 4;
constexpr uint32_t kHanafudaAdvancedWinsAt = kHanafudaRecordAt + 8;
constexpr uint32_t kHanafudaWinningsAt = kHanafudaRecordAt + 12;

// Stake per point of the final score difference, by stake choice and difficulty.
constexpr int32_t kStakePerPoint[2][4] = {{10, 40, 70, 100}, {30, 60, 90, 200}};
constexpr int32_t kRoundsByChoice[4] = {3, 6, 9, 12};
// The combinations the CPU plays for, by difficulty.
constexpr uint32_t kCpuRuleMask[4] = {0x16000000, 0x1E000000, 0x3E000000, 0xFE000000};

// The five settings of the settings screen.
struct HanafudaSettings {
    int32_t difficulty = 0;
    int32_t stakeChoice = 0;
    int32_t doubleAtSeven = 1;
    int32_t sakeCombinations = 1;
    int32_t roundsChoice = 0;
};

// The points held of the current protagonist (counter 2; 0 without save data).
int32_t PointsHeld();
// The opponent's name at a level 0-3.
const char* KoiKoiOpponentName(int32_t level);
// The koi-koi record fields (0 without save data).
int32_t KoiKoiBasicWins();
int32_t KoiKoiAdvancedWins();
int32_t KoiKoiWinnings();
// Whether the advanced and expert levels are open.
bool IsKoiKoiAdvancedOpen();
bool IsKoiKoiExpertOpen();

class CHanafudaGame {
public:
    CHanafudaGame();
    ~CHanafudaGame();
    CHanafudaGame(const CHanafudaGame&) = delete;
    CHanafudaGame& operator=(const CHanafudaGame&) = delete;

    void Update();
    void Draw(int32_t scenePass);
    // Sets the story flags that answer a mission's gain goal (500 or 1000 points) for the amount won.
    void SettleStoryGoals(int32_t amount);
    // Seats the two players and turns the settings into the match parameters; the first visit follows.
    void StartMatch(const HanafudaSettings& settings);
    // The human has picked dealer card 0 or 1: the lower month deals first; both cards turn face up.
    void ChooseDealerCard(int32_t chosen);
    // Takes a loss from the points held: never more than they hold, nothing while they hold none.
    static void TakeLoss(int32_t loss, uint32_t flags);
    // Shuffles for the round's deal and lays the round's month card in the corner.
    void PrepareRound();
    // After the deal: the special hands (four of a month, four pairs), each later one overriding.
    void TestSpecialHands();
    // Opens the rule-picture viewer (action 97) on a picture set; false when it could not be created.
    bool OpenPageViewer(const char* pictures, uint32_t pages);
    void ClosePageViewer();
    // The open viewer, or null once it has gone.
    CActionTurnPage* LivePageViewer();

    int32_t state = kStateSetup;
    int32_t seenState = -1;
    CSIXAXISListener* listener = nullptr;
    CHanafudaScreen* screen = nullptr;
    CCardManager* deck = nullptr;
    CCardTable* table = nullptr;
    CYakuJudge* judge = nullptr;
    CHanafudaAgent* players[2] = {};
    CCard* dealerCards[2] = {};
    int32_t dealer = 0;
    int32_t currentPlayer = 0;
    int32_t overlayOpen = 0;
    int32_t overlayStage = 0;
    int32_t overlayCursor = 0;
    uint32_t shownItems = 0;
    CActionTurnPage* pageViewer = nullptr;
    char playerName[kNameBytes] = {};
    const char* opponentName = "";
    int32_t step = 0;
    int32_t phase = 0;
    uint32_t wait = 0;
    uint32_t frameTexture = 0xFFFFFFFFu;
    int32_t difficulty = 0;
    int32_t stakeChoice = 0;
    int32_t stakePerPoint = 0;
    int32_t doubleAtSeven = 1;
    int32_t sakeCombinations = 1;
    int32_t roundsChoice = 0;
    int32_t rounds = 0;
    int32_t round = 1;
    CCard* monthCard = nullptr;
    CCard* targetCard = nullptr;  // the field card the played card captures (not owned)
    int32_t turns = 0;
    int32_t timer = 0;
    int32_t ambience = -1;
    uint32_t dealCue = 0;
    int32_t dealCuePlaying = 0;
    int32_t roundTotals[2] = {};
    int32_t delayedCueArmed = 0;
    int32_t delayedCueTimer = 0;
    uint32_t delayedCue = 0;
    float dealerFramePosition[4] = {};
    int32_t stepStarted = 0;
    CCard* playedCard = nullptr;
    int32_t retryCursor = 0;
    int32_t leaving = 0;
    int32_t forcedEnd = 0;
    int32_t advancedOpenedNow = 0;
    int32_t expertOpenedNow = 0;
    int32_t matchBalance = 0;
    int32_t choiceStage = 0;
    int32_t overlayChoice = 0;
    int32_t protagonist = 0;
    uint32_t savedPingPong = 0;
    int32_t sheetsLoaded = 0;  // cue sheets this game has asked for, released again on exit
    int32_t dealerPick = 0;    // the dealer card under the human's cursor
    int32_t listWrapStop = 0;  // the list rule's stop for the overlay and retry lists
    HanafudaSettings savedSettings;
    // The capture in play: the played card, the captured field card and its slot (-1 none), kept for the
    // pile's arrangement after the announcement; and the combinations still to announce.
    CCard* capturePlayed = nullptr;
    CCard* captureTarget = nullptr;
    int32_t captureSlot = -1;
    uint32_t announceBits = 0;

private:
    using Handler = void (CHanafudaGame::*)();
    static const Handler kStateHandlers[kStateCount];

    void StateSetup();
    void StateAmbience();
    void StateLoading();
    void StateTitle();
    void StateSettings();
    void StatePages();
    void StateFirstVisit();
    void StateDealerChoice();
    void StateDealerShown();
    void StateMatchResult();
    void StateRetry();
    void StateForcedEnd();
    void StateWaiting() {}
    void StateRoundStart();
    void StateDeal();
    void StateSpecialHand();
    void StateChooseHand();
    void StatePlayCard();
    void StateChooseField();
    void StateAnnounce();
    void StateAfterCapture();
    void StateDrawFromDeck();
    void StateShowCombinations();
    void StateKoiKoiChoice();
    void StateEndOfTurn();
    void StateSettleRound();
    void StateNoCombination();
    void StateNextRound();
    void RevealCpuHand();
    void TakeTarget(CCard* played);
    void CaptureCard();
    void PlaceUnmatched();
    void StartNextRound();
    void EndMatchPlay();
    void ShowDealer(int32_t player);
    void NoteShown(int32_t item);
    void RoundVoice();
    int32_t CurrentTotal();
    void DrawRoundScreens();
    void UpdateTitleChoice();

    void OpenOverlay();
    void UpdateOverlay();
    void CloseOverlay();
    void DrawScreens();
    void DrawStateScreen();  // the current state's own screen (not while the overlay is open)
    void DrawTableTexts();   // the captured counts, names, month, scores and option lamps
    void ShowTitleItems();
    void SetUpCamera();
    void FinishMatch();

    void Settle();
    void CountWin();
    void StartLeaving(int32_t storyAmount);
    void LeaveAfterFade();
};

// The game object of the running koi-koi action (id 260), or null.
CHanafudaGame* GetHanafudaGame();
// Whether a koi-koi game exists and it is the human player's (player 0's) turn.
bool IsKoiKoiHumanTurn();

}  // namespace mngHanafuda
