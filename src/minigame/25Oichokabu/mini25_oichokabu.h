// The oichokabu minigame action (id 272): four seats at one flower-card table, one of them the dealer. The
// action is the game object for the whole visit: it owns the deck, the table, the seats, the layouts and
// the sounds, and runs the round as a table of steps whose work items live on chains of member callbacks.
#pragma once

#include <cstdint>
#include <vector>

#include "src/minigame/25Oichokabu/oichokabu_cards.h"
#include "src/minigame/25Oichokabu/oichokabu_menu.h"
#include "src/minigame/minigame_base.h"
#include "src/otl/delegate.h"

class CCSEObjAll;
class CSEObj;
class CFileArchiveTex;
class CSIXAXISListener;
class CSprPopupTextList;
class CSpriteSelectWindow;
class COichokabuPlayerBase;
class CActionMini25Oichokabu;

constexpr int32_t kOichokabuActionId = 272;
constexpr int32_t kOichokabuStepCount = 18;
constexpr int32_t kOichokabuNoStep = 18;            // no next step requested
constexpr int32_t kOichokabuParked = 0x7fffffff;    // the exit step's next step: never reached
constexpr uint32_t kOichokabuListenerRow = 7;
constexpr uint32_t kOichokabuScenePassMask = 0x401;  // passes 0 and 10
constexpr uint32_t kOichokabuScreenPassMask = 0x400000;  // pass 22
constexpr const char* kOichokabuMainLayout = "pjs_mg_kabu01";
constexpr const char* kOichokabuResultLayout = "pjs_mg_kabu02";
constexpr const char* kOichokabuArchivePath = "data/minigame/oichokabu/oichokabu.par";
constexpr const char* kOichokabuAmbience = "data/sound/stream/amb_toba.aix";
constexpr const char* kOichokabuRulePictures = "data/2d/picture/rule_kabu";
constexpr const char* kOichokabuBackgroundTexture = "mg_hanafuda_bg_always";
constexpr const char* kOichokabuFrameTextures[5] = {"mg_hanafuda_waku04_always", "mg_kabu_waku01_always",
                                                    "mg_kabu_waku02_always", "mg_kabu_waku03_always",
                                                    "mg_kabu_waku04_always"};
constexpr int32_t kOichokabuGameSheet = 651;
constexpr int32_t kOichokabuProtagonistSheets[4] = {1243, 1364, 1365, 1366};
// The stake window's limit by the opponents' level.
constexpr int32_t kOichokabuStakeLimits[3] = {200, 500, 1000};
constexpr int32_t kOichokabuLeaveFrames = 181;
constexpr int32_t kOichokabuFadeFrames = 180;
// Frames the ready table waits for its ambience stream before it opens without it.
constexpr int32_t kOichokabuAmbienceWaitFrames = 600;

// Named story flags the visit reads and sets.
constexpr int32_t kOichokabuStartedFlag = 584;
constexpr int32_t kOichokabuLevel2Flag = 591;
constexpr int32_t kOichokabuLevel3Flag = 592;
constexpr int32_t kOichokabuFirstVisitFlag = 616;
constexpr int32_t kOichokabuGoal300Flag = 1383;
constexpr int32_t kOichokabuGoal600Flag = 1384;
constexpr int32_t kOichokabuGoalMetFlag = 1393;
constexpr int32_t kOichokabuGoalMissedFlag = 1394;
constexpr int32_t kOichokabuPlayedFlag = 966;
// Named counters of the rounds won, by the opponents' level.
constexpr int32_t kOichokabuWonRoundsCounters[3] = {17, 18, 19};
// The game data's oichokabu winnings total, read by the pause screen's completion page.
constexpr uint32_t kOichokabuWinningsAt = 74848;
constexpr uint32_t kOichokabuWinningsCap = 99999999;
// Frames the round's results count down, and the round-end window's decision blink.
constexpr int32_t kOichokabuResultCountFrames = 60;
constexpr int32_t kOichokabuDecisionBlinkFrames = 60;
constexpr int32_t kOichokabuSettleDelayFrames = 10;
constexpr int32_t kOichokabuResultVoices = 3;

using OichokabuWorkFn = void (CActionMini25Oichokabu::*)();

// One work item: a member function of the action bound into a chain node.
class OichokabuWork final : public otl::delegate {
public:
    OichokabuWork(CActionMini25Oichokabu* object, OichokabuWorkFn fn) : object(object), fn(fn) {}
    CActionMini25Oichokabu* object;
    OichokabuWorkFn fn;
    bool removed = false;
};

// A chain of work items: pushed at the head, run in the order they were added. Items may push and remove
// items while the chain runs: a pushed item first runs on the next run, a removed one is not run again.
class OichokabuChain {
public:
    OichokabuChain() = default;
    ~OichokabuChain() { Clear(); }
    OichokabuChain(const OichokabuChain&) = delete;
    OichokabuChain& operator=(const OichokabuChain&) = delete;

    void Push(CActionMini25Oichokabu* object, OichokabuWorkFn fn);
    // Unlinks and destroys the node of this object and function (the first one found).
    void Remove(CActionMini25Oichokabu* object, OichokabuWorkFn fn);
    bool Contains(OichokabuWorkFn fn) const;
    bool IsEmpty() const { return head == nullptr; }
    int32_t Count() const;
    void Invoke();
    void Clear();

    otl::delegate* head = nullptr;

private:
    int32_t invoking = 0;
    std::vector<OichokabuWork*> unlinked;  // removed while the chain runs, destroyed after
};

class CActionMini25Oichokabu final : public CActionMinigame {
public:
    CActionMini25Oichokabu(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini25Oichokabu() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
    int32_t IsSelectMenuRequested() override;
    bool CanPause() override;

    // ---- steps
    void InitializeExec();
    void FirstVisitExec();
    void MenuExec();
    void DealExec();
    void BetExec();
    void DealerTurnExec();
    void BoxDrawExec();
    void DealerSecondCardExec();
    void DealerDrawExec();
    void ShowdownExec();
    void ShowdownAfterDrawExec();
    void RoundEndExec();
    void ExitExec();

    // ---- work items
    void LoadWait();
    void SceneWait();
    void ArchiveWait();
    void MenuUpdate();
    void MenuDraw();
    void DealWait();
    void BoxChoice();
    void UpdateBetWindow();
    void DealerFirstCard();
    void BoxDraw();
    void FreeBoxPlay();
    void DealerSecondCard();
    void DealerDrawDecision();
    void Showdown();
    void ShowdownAfterDraw();
    void UpdateRoundEndDisplay();
    void UpdateRoundEndWindow();
    void UpdateLeaveCountdown();
    void ClearRound();
    void ParkedItem() {}

    // ---- draw items
    void DrawBackground();
    void DrawCardFaces();
    void DrawCardShadows();
    void DrawCardNumerals();
    void DrawNamePlates();
    void DrawPointsLabel();
    void DrawTotals();
    void DrawStakeLabels();
    void DrawSeatMarkers();
    void DrawDealerMarker();
    void DrawLookCard();
    void DrawCurrentDrawWindow();
    void DrawDealerDrawWindow();
    void DrawRoundEndWindow();
    void DrawHelpText();
    // The help line's text for the step and whose turn it is; null for none.
    const char* HelpText() const;
    // Readies the shared font at a text node of the main layout: its place, alignment, colour, size and scale
    // come from the node, never from whatever was printed before, at the table's text priority; false without
    // the object or the font.
    bool SetUpTextAt(int32_t object, uint32_t node);

    // ---- screens
    void ShowHelpText();
    void HideHelpText();
    void AddBalloon(int32_t seat, const char* text);
    void ShowSeatBadges();
    void ShowSeatMarker();
    void StartResultBanner(int32_t won, int32_t withVoice);
    bool UpdateResultBanner();
    void UpdateBannerCountdown();
    void OpenBetWindow();
    void FinishRound();
    void SettleStoryGoals();
    // A CPU seat's result voice while the human deals; the third starts the settle delay.
    void PlayResultVoice(uint32_t cue);
    void AdvanceWonRounds();
    int32_t GetSeatFrameTexture(int32_t seat) const;

    // A pack, layout or stream that can never arrive: the visit fades out and ends through the mission.
    void FailVisit(const char* what);

    COichokabuPlayerBase* Seat(int32_t n) const { return n >= 0 && n < 4 ? seats[n] : nullptr; }
    COichokabuPlayerBase* Dealer() const { return Seat(dealerSeat); }
    int32_t PointsHeld() const;

    CSIXAXISListener* listener = nullptr;
    COichokabuCardManager cards;
    COichokabuMenu menu;
    OichokabuTable table;
    OichokabuRules rules;
    CCSEObjAll* mainLayout = nullptr;
    CCSEObjAll* resultLayout = nullptr;
    int32_t mainLayoutReady = 0;
    int32_t resultLayoutReady = 0;
    int32_t currentStep = 0;
    int32_t nextStep = kOichokabuNoStep;
    int32_t runningStep = kOichokabuNoStep;
    int32_t backgroundTexture = -1;
    OichokabuChain transition;
    OichokabuChain pass10;
    OichokabuChain pass22;
    OichokabuChain pass0;
    COichokabuPlayerBase* seats[4] = {};
    int32_t dealerSeat = 0;
    COichokabuPlayerBase* currentPlayer = nullptr;
    CSprPopupTextList* balloons = nullptr;
    CSEObj* seatBadges[4] = {};
    CSEObj* playerMarkers[4] = {};
    CSEObj* seatMarkers[4] = {};
    CFileArchiveTex* archive = nullptr;
    int32_t frameTextures[5] = {-1, -1, -1, -1, -1};
    int32_t gameSheet = kOichokabuGameSheet;
    int32_t protagonistSheet = 0;
    int32_t sheetsAcquired = 0;  // bit 0 the game sheet, bit 1 the protagonist sheet
    int32_t ambience = -1;
    int32_t resultSound = -1;
    int32_t resultVoices[3] = {-1, -1, -1};
    int32_t greetingCounter = 0;
    int32_t greetingDone = 0;
    int32_t bannerKind = 0;
    int32_t roundEndCursor = 0;
    CSpriteSelectWindow* roundEndWindow = nullptr;
    int32_t opponentsLevel = 0;
    int32_t leaveCountdown = 0;
    CActionBase* ruleViewer = nullptr;
    int32_t cameraId = -1;
    int32_t betWindowOpen = 0;
    int32_t bannerCountdown = 0;
    int32_t bannerWon = 0;
    int32_t bannerVoicePending = 0;
    int32_t bannerVoiceDelay = 0;
    int32_t helpShown = 0;
    int32_t pointsAtEntry = 0;
    int32_t entryPointsKept = 0;  // the set-up has run: the goals have a start to compare with
    int32_t leaving = 0;
    int32_t outOfPoints = 0;
    int32_t goal300 = 0;
    int32_t goal600 = 0;
    int32_t bannerFrames = 0;
    int32_t bannerArmed = 0;
    int32_t bannerShown = 0;
    int32_t helpHiddenByViewer = 0;
    int32_t storedResults[4] = {};
    int32_t resultFrames = 0;
    int32_t roundOver = 0;
    int32_t roundEndDeciding = 0;
    int32_t settleDelay = 0;
    int32_t labelsOn = 0;
    int32_t firstDealDone = 0;
    int32_t viewerBlocked = 0;
    int32_t humanWon = 0;
    int32_t failed = 0;
    int32_t ambienceWaitFrames = 0;
    int32_t resultVoicesPlayed = 0;
    int32_t roundEndBlink = 0;  // frames left of the round-end window's decision blink

private:
    using StepFn = void (CActionMini25Oichokabu::*)();
    StepFn steps[kOichokabuStepCount] = {};
    void UpdateViewer();
    void OpenViewer();
    void CloseViewer();
};

// The running oichokabu action, or null.
CActionMini25Oichokabu* GetOichokabuAction();
