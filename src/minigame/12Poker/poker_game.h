// The poker game object: owns the table, the seats, the deck, the screens and menus for the whole visit and
// runs the visit as a state machine from the action's post-update, hand after hand, from entry to leaving.
#pragma once

#include <cstdint>

class CCameraBase;
class CSIXAXISListener;
class CSprPopupTextList;
class PokerDeck;
class PokerMenu;
class PokerOpponentRoster;
class PokerScreen;
class RulePictureViewer;

namespace mng_poker {

class CNonPlayer;
class CPKCamera;
class CPKTable;
class CPlayer;
struct PokerProfile;

constexpr int32_t kPokerActionId = 262;
constexpr uint32_t kPokerDrawPassMask = 0x401400;  // passes 10, 12 and 22
constexpr int32_t kPokerCpuSeats = 3;

// The game data record's poker fields.
constexpr uint32_t kPokerBestWinningsAt = 0x107CC;
constexpr uint32_t kPokerVisitCountAt = 0x107D0;
constexpr uint32_t kPokerVisitCountCap = 999;
constexpr uint32_t kPokerWinningsCap = 99999999;

constexpr uint32_t kPokerDrawMenu = 0x2;
constexpr uint32_t kPokerDrawScreen = 0x8;
constexpr int32_t kPokerPauseNoOpinion = 37;
constexpr int32_t kPokerPauseBlocked = 2;
constexpr int32_t kPokerLeaveFrames = 120;
constexpr int32_t kPokerGameOverFrames = 120;
constexpr uint32_t kPokerDealerSpeaker = 0x1260000;
constexpr uint32_t kPokerSheet = 330;
// The story flag that puts the table at its low stakes (its name is Shift-JIS in the scenario data).
inline constexpr const char kPokerLowStakesFlag[] = "POKER_低レート";

enum PokerGameState : int32_t {
    kPokerNone = 0,
    LOADING = 1,
    STAKES = 2,
    OPPONENTS = 3,
    DEAL = 4,
    ROUND_START = 5,
    TURN = 6,
    NEXT_TURN = 7,
    ROUND_END = 8,
    BOARD = 9,
    SHOWDOWN = 10,
    RESULT = 11,
    PAYOUT = 12,
    CONTINUE_MENU = 13,
    REPLACE = 14,
    LEAVE = 15,
    RULES_MENU = 16,
    ITEM_MENU = 17,
    GAME_OVER = 18,
    ENDED = 19,
    kPokerStateCount = 20,
};

// The dealer's talks: welcome, quitting, game over.
class PokerDealerTalk {
public:
    void Request(uint32_t speaker, int32_t variant, int32_t value);
    bool IsRunning() const;
    void Close();

    int32_t window = -1;
    int32_t variant = 0;
    int32_t value = 0;
    uint32_t speaker = kPokerDealerSpeaker;
};

class CPKGame {
public:
    CPKGame() = default;
    ~CPKGame();
    CPKGame(const CPKGame&) = delete;
    CPKGame& operator=(const CPKGame&) = delete;

    int32_t Setup();
    void Start();
    void Update();
    int32_t Teardown();
    void StopAmbience();
    int32_t QueryPause();
    void DrawLights();
    void DrawCards();
    void Draw2D();
    void PlayResultVoice();
    void DetermineWinners();

    // A state change for the next update: its entry work runs then.
    void RequestState(int32_t s);

    int32_t state = kPokerNone;
    int32_t returnState = 0;
    int32_t nextState = 0;
    uint32_t drawFlags = 0;
    int32_t entry = 0;
    int32_t leaveCounter = 0;
    CPKTable* table = nullptr;
    CPlayer* human = nullptr;
    PokerDeck* deck = nullptr;
    CNonPlayer* cpus = nullptr;
    CSIXAXISListener* listener = nullptr;
    PokerScreen* screens = nullptr;
    PokerMenu* menu = nullptr;
    uint32_t payoutShare = 0;
    uint32_t payoutRemainder = 0;
    int32_t payoutRemainderSeat = 0;
    PokerOpponentRoster* roster = nullptr;
    int32_t cameraId = -1;
    CCameraBase* cameraEntry = nullptr;
    CPKCamera* camera = nullptr;
    RulePictureViewer* ruleViewer = nullptr;
    int32_t rulesMenuOpen = 0;
    int32_t ambience = -1;
    CSprPopupTextList* balloons = nullptr;
    int32_t boardDealt = 0;
    struct Replacement {
        int32_t step = 0;
        int32_t frames = 0;
        int32_t stepLength = 0;
        int32_t count = 0;
        int32_t seats[3] = {};
        int32_t stepRunning = 0;
        PokerProfile* leaving[3] = {};
        PokerProfile* arriving[3] = {};
    } replacement;
    int32_t done = 0;
    int32_t itemMenuOpen = 0;
    int32_t humanWaiting = 0;
    int32_t stackedDealArmed = 0;
    int32_t prompt = 0;
    int32_t frameCounter = 0;
    PokerDealerTalk* dealerTalk = nullptr;
    int32_t rulesStep = 0;
    int32_t pauseGuard = 0;

    // Set when the set-up stopped on a failure: the visit then only leaves, through the mission end.
    int32_t setupFailed = 0;
    int32_t tornDown = 0;
    int32_t protagonist = 0;
    int32_t sheetsLoaded = 0;
    uint32_t sheets[4] = {};
    int32_t humanRealChoice = 0;
    int32_t humanTurnFrames = 0;

private:
    using Handler = void (CPKGame::*)();
    static const Handler kHandlers[kPokerStateCount];

    void StateNothing() {}
    void StateLoading();
    void StateStakes();
    void StateOpponents();
    void StateDeal();
    void StateRoundStart();
    void StateTurn();
    void StateNextTurn();
    void StateRoundEnd();
    void StateBoard();
    void StateShowdown();
    void StateResult();
    void StatePayout();
    void StateContinueMenu();
    void StateReplace();
    void StateLeave();
    void StateRulesMenu();
    void StateItemMenu();
    void StateGameOver();

    void TestOverlayButtons();
    void CloseRulesMenu();
    void LeaveAfterFailedSetup();
    bool ConfirmHeldOrRepeating() const;
    uint32_t ButtonsPressed(uint32_t mask) const;
};

// The game object of the running poker action, or null.
inline CPKGame* g_pPokerGame = nullptr;

// The human's result line: the hand-rank line of a win (none for no combination), the losing line otherwise;
// 0 when there is none (no voice for protagonist index 4).
uint32_t ResultVoiceCue(int32_t protagonist, int32_t won, int32_t rank);

// Story goals: a mission's gain goal is answered "not met" on entry and "met" on leaving when reached.
void CheckPokerTasksAtEntry();
void CheckPokerTasksAtExit(const CPKGame& game);

}  // namespace mng_poker
