// The blackjack table manager: it builds the table scene, runs a visit as a state machine from the dealer's
// greeting to leaving, settles the human's hands, keeps the game's records and writes the chips back into
// the protagonist's chips counter. The table action owns exactly one.
#pragma once

#include <cstdint>
#include <vector>

class CSIXAXISListener;

namespace mng_blackjack {

class CBJCamera;
class CBJShoe;
class CBJTableHud;
class CBJGameMenu;
class CCPUFile;
class CChipStackPool;
class CComputer;
class CDealer;
class CDealerTalk;
class CPlayer;
class CPlayerBase;
class CSeatRing;
class RulePages;

enum BJState : uint32_t {
    BJ_STATE_NONE = 0,
    BJ_STATE_INTRO,
    BJ_STATE_GREETING,
    BJ_STATE_CHOOSE_MODE,
    BJ_STATE_SET_LIMITS,
    BJ_STATE_CHOOSE_COURSE,
    BJ_STATE_PREPARE_TABLE,
    BJ_STATE_BETTING,
    BJ_STATE_DEAL,
    BJ_STATE_SHOW_UP_CARD,
    BJ_STATE_CHECK_NATURALS,
    BJ_STATE_PLAYER_BLACKJACK,
    BJ_STATE_INSURANCE,
    BJ_STATE_PLAYER_TURNS,
    BJ_STATE_ANNOUNCE_TURN,
    BJ_STATE_REVEAL_HOLE_CARD,
    BJ_STATE_DEALER_PLAY,
    BJ_STATE_SETTLE,
    BJ_STATE_OFFER_CHALLENGE,
    BJ_STATE_ASK_CONTINUE,
    BJ_STATE_LEAVE,
    BJ_STATE_RULE_PAGES,
    BJ_STATE_USE_ITEM,
    BJ_STATE_FINISHED,
    BJ_STATE_COUNT
};

enum BJMode : int32_t { BJ_MODE_NORMAL = 1, BJ_MODE_CHALLENGE = 2, BJ_MODE_DUEL = 3 };

constexpr int32_t kBJActionId = 263;
constexpr uint32_t kBJDrawPassMask = 0x400400;
constexpr int32_t kBJPauseAnswer = 15;
constexpr int32_t kBJHumanSeat = 2;
constexpr int32_t kBJCpuCount = 4;
constexpr uint32_t kBJDisplayCommands = 0x80;
constexpr uint32_t kBJDisplayMenu = 0x100;
constexpr int32_t kBJLeaveFrames = 120;
constexpr uint32_t kBJRecordCap = 99999999;
constexpr uint32_t kBJPlayCountCap = 999;
constexpr int32_t kBJCharmItemLuckyDeal = 481;
constexpr int32_t kBJCharmItemDealerBust = 482;
constexpr int32_t kBJCharmUses = 5;
constexpr int32_t kBJCharmNone = 0;
constexpr int32_t kBJCharmLuckyDeal = 1;
constexpr int32_t kBJCharmDealerBust = 2;
// The game data's blackjack record (the block at 68564, after its version word): the highest chip holding
// reached and the play count. The completion rows read the same bytes.
constexpr uint32_t kBJBestTotalAt = 68568;
constexpr uint32_t kBJPlayCountAt = 68572;
constexpr const char kBJAmbiencePath[] = "/data/sound/stream/amb_casino.aix";

// The table's globals, shared by all its code.
inline int32_t BJMode = BJ_MODE_NORMAL;
inline int32_t BJRoundStake = 0;
inline int32_t BJRoundNet = 0;
inline int32_t BJMinimumBet = 100;
inline int32_t BJMaximumBet = 1000;
inline int32_t BJRateLevel = 2;

uint32_t BJBestTotalRecord();
uint32_t BJPlayCountRecord();

class CBJManager {
public:
    CBJManager();
    ~CBJManager();

    int32_t Setup();
    void Start();
    void Update();
    void Teardown();
    void DrawTable();
    void DrawScreen();
    void ChangeState(uint32_t n);
    void StartNextRound(int32_t kind);
    void ResetRoundCounter();

    // Settlement, results and charms.
    void SettleHand(CPlayerBase* player, CDealer* table);
    void SettleWin(CPlayerBase* player);
    void SettleLoss(CPlayerBase* player);
    void SettlePush(CPlayerBase* player);
    void PresentResult();
    int32_t ShowHandPopups();
    void StackPlayerCard();
    void StackDealerCard();
    int32_t OpenItemWindow();
    static void SetItemWindowTexts();
    int32_t UsedItem() const;
    static int32_t CharmOfUsedItem(int32_t item);
    static bool HasCharmItem();
    void ClearWinQuestOnEntry();
    void UpdateWinQuestOnExit();
    void UpdateBestTotal();

    uint32_t state = BJ_STATE_NONE;
    int32_t nextState = 0;
    uint32_t savedState = 0;
    uint32_t displayFlags = 0;
    int32_t roundsPlayed = 0;
    uint32_t leaveFrames = 0;
    int32_t duelCourse = 0;
    CSeatRing* seats = nullptr;
    CPlayer* human = nullptr;
    CDealer* dealer = nullptr;
    CComputer* cpus = nullptr;
    CCPUFile* strategy = nullptr;
    CBJCamera* camera = nullptr;
    CBJShoe* shoe = nullptr;
    RulePages* rulePages = nullptr;
    uint32_t cameraId = 0;
    CSIXAXISListener* listener = nullptr;
    CBJGameMenu* menu = nullptr;
    uint32_t stepDone = 0;
    uint32_t firstFrame = 0;
    uint32_t humanTurnAnnounced = 0;
    uint32_t resultShown = 0;
    uint8_t duelLosses = 0;
    uint8_t duelWins = 0;
    uint32_t duelOutcome = 0;
    int32_t roundsBeforeOffer = 5;
    float winRate = 0.0f;
    float blackjackRate = 0.0f;
    float doubledWinRate = 0.0f;
    float insuranceRate = 0.0f;
    CChipStackPool* chipPool = nullptr;
    CDealerTalk* talk = nullptr;
    CBJTableHud* hud = nullptr;
    uint32_t waitFrames = 0;
    int32_t rulesOpen = 0;
    uint32_t stakeWindowWasActive = 0;
    uint32_t itemWindowOpen = 0;
    uint32_t humanBetting = 0;
    uint32_t humanDone = 0;
    uint32_t charm = kBJCharmNone;
    int32_t charmUsesLeft = 0;
    int32_t itemPrompt = 0;
    int32_t luckyDealToggle = 0;
    int32_t* ambience = nullptr;
    // Sound cues played, in order (the sound layer keeps no history of its own).
    std::vector<uint32_t> cues;

private:
    using Handler = void (CBJManager::*)();
    static const Handler kHandlers[BJ_STATE_COUNT];

    void StateNothing();
    void StateIntro();
    void StateGreeting();
    void StateChooseMode();
    void StateSetLimits();
    void StateChooseCourse();
    void StatePrepareTable();
    void StateBetting();
    void StateDeal();
    void StateShowUpCard();
    void StateCheckNaturals();
    void StatePlayerBlackjack();
    void StateInsurance();
    void StatePlayerTurns();
    void StateAnnounceTurn();
    void StateRevealHoleCard();
    void StateDealerPlay();
    void StateSettle();
    void StateOfferChallenge();
    void StateAskContinue();
    void StateLeave();
    void StateRulePages();
    void StateUseItem();

    bool Entry() {
        const bool e = firstFrame != 0;
        firstFrame = 0;
        return e;
    }
    void Say(uint32_t talkId, int32_t line);
    void Cue(uint32_t cue);
    void SetRates(float win, float blackjack, float doubled, float insurance);
    CPlayerBase* CurrentPlayer() const;
    int32_t CurrentSeat() const;
    void SetCurrentSeat(int32_t s);
    // Advances to the next occupied seat; true when the seat done was the last one (seat 4).
    bool AdvanceSeat();
    void DuelBookkeeping(bool won);
    void WinVoice();
    void LossVoice();
    bool DoubleStepFrame() const;
    bool PadPressed(uint32_t mask) const;
    int32_t MenuChoice();
    void ShortcutKeys();
    void OpenOverlay(uint32_t overlay);
    void AmbienceFade(int32_t frames);
    bool ItemWindowOpen() const;
    void PayHeld(CPlayerBase* player, uint32_t amount);

    uint32_t hudWasHidden = 0;
    uint32_t requestPushed = 0;      // the set-up pushed the speed request
    int32_t sheetsProtagonist = -1;  // whose voice sheets the set-up acquired, with the table's own
    uint32_t cameraAdded = 0;        // the camera manager holds the camera under cameraId
};

// The table of the running visit, or null.
inline CBJManager* g_pBJManager = nullptr;

}  // namespace mng_blackjack
