// The golf manager: runs one golf game from the action's first late update to its deletion. It owns the
// round, the score card, the talk event, their layouts and the pad listener, chooses the game mode and the
// hostess partner from the named flags, and calls one update and one draw handler a frame.
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_base.h"

class CCSEObjAll;
class CSIXAXISListener;
class Human;

namespace mng_golf {

class CGolfPlay;
class CGolfScore;
class CGolfTalkEvent;

// Game modes.
enum : int32_t {
    kGolfModeCompetition = 0,
    kGolfModeNearestPin = 1,
    kGolfModePractice = 2,
    kGolfModeVersus = 4,
    kGolfModeTwoPlayer = 6,
    kGolfModeDoubles = 8,
};

// Named flags the manager reads and sets.
constexpr int32_t kGolfFlagCompetition = 471;
constexpr int32_t kGolfFlagNearestPin = 472;
constexpr int32_t kGolfFlagPractice = 473;
constexpr int32_t kGolfFlagPracticeHole1 = 474;  // 474-482: practice holes 1-9
constexpr int32_t kGolfFlagFinished = 486;  // a golf game was finished
constexpr int32_t kGolfFlagTwoPlayer = 625;
constexpr int32_t kGolfFlagVersus = 939;
constexpr int32_t kGolfFlagHostess0 = 941;  // 941-950: the hostess who partners the protagonist
constexpr int32_t kGolfHostessFlags = 10;
constexpr int32_t kGolfFlagDoubles = 951;
constexpr int32_t kGolfFlagStoryCompetition = 1367;
constexpr int32_t kGolfFlagStoryNearestPin = 1368;
constexpr int32_t kGolfFlagStoryChallenge = 1394;
constexpr int32_t kGolfCompanionSlot = 14;
constexpr int32_t kGolfStalkerManagerActionId = 290;
constexpr int32_t kGolfPartnerMission = 5;
constexpr int32_t kGolfPartnerHostess = 7;

constexpr const char* kGolfPlayLayout = "pjs_mg_golf01";
constexpr const char* kGolfScoreLayout = "pjs_mg_golf02";
constexpr const char* kGolfWindowLayout = "pjs_win";
constexpr const char* kGolfAmbience = "data/sound/stream/amb_golf.aix";
constexpr const char* kGolfListenerName = "mng_golf::CGolfManager::Init";
constexpr uint32_t kGolfListenerRow = 7;
constexpr int32_t kGolfAmbienceFadeFrames = 100;
constexpr int32_t kGolfNameBytes = 272;
constexpr int32_t kGolfDoublesTitleRow = 1;
constexpr int32_t kGolfDoublesTitleColumn = 142;
constexpr float kGolfTwoPlayerFadeFrames = 30.0f;
// The fourth protagonist's two costumes, whose hair needs holding still when the golfer is placed.
constexpr const char* kGolfStiffHairModels[2] = {"c_cm_minegawa", "c_cm_minegawa_mohuku"};
constexpr float kGolfHairStiffness = 0.1f;
// The cloth kind of the plain hair object (its subclasses report kinds of their own).
constexpr int32_t kGolfHairClothKind = 6;

// The hostess partner: the first of the flags 941-950 that is set (-1: none).
int32_t FindGolfHostess();
// Her name for the card: a fixed name for 0-6, the cabaret-training names for 7-9, empty for none.
const char* GolfHostessName(int32_t hostess);
// Copies at most size - 1 bytes and always ends the text.
void CopyGolfName(char* out, int32_t size, const char* text);

class CGolfManager final : public CGolfBase {
public:
    using Handler = void (CGolfManager::*)();

    CGolfManager() = default;
    ~CGolfManager() override;
    CGolfManager(const CGolfManager&) = delete;
    CGolfManager& operator=(const CGolfManager&) = delete;

    void Update() override { (this->*m_updateHandler)(); }
    void Draw() override { (this->*m_drawHandler)(); }
    void Draw2D();
    void PreUpdate();
    int32_t GetPauseAnswer() const;

    // ---- set-up handlers
    void Init();
    void SelectMode();
    void SetupMode(int32_t mode);
    bool AreLayoutsReady();
    void DrawBlank();

    // ---- round handlers (the round flow's)
    void UpdateNextHole();
    void UpdateRound();
    // The two-player set-up talk: how many play, then each player claims a pad.
    void UpdateAskPlayers();
    void UpdateReadAnswer();
    void UpdateAskAgain();
    void UpdateWaitAskAgain();
    void UpdateClaimPad1();
    void UpdateWaitPad1();
    void UpdateClaimPad2();
    void UpdateStartMatch();
    // The talk system can take a request: the conversation action exists, can start and runs no talk.
    static bool IsTalkFree();
    static void RequestSetupTalk(int32_t variant);
    int32_t m_players = 1;
    int32_t m_padClaimStarted = 0;
    void DrawRound();
    void DrawCard();
    void UpdateCard();
    void UpdateResume();
    // Records the game's results and finishes the mission two seconds after the fade-out, and every 121
    // frames after that until the mission removes the action.
    void UpdateFinish();

    // ---- round flow, called by the play object and the score card
    // Records the hole and moves to the next (doubles skip 2, 5 and 8) or to the mode's final card.
    void FinishHole();
    // The versus after its third hole, the doubles after hole 9.
    void EndRoundAfterHole();
    void EndRound();
    // The mode's after-final state over its view after a hole, shown at once over a held round.
    void ShowFinalCard(int32_t mode);
    void EndNearestPin();
    void OpenScoreCard();
    void ToggleScoreCard();
    void ReportPlacingOutcome();
    void ReportHeadToHeadOutcome();
    void QuitRound();
    // The strokes minus par of the hole; 0 outside 1-9.
    static int32_t StrokesToPar(int32_t strokes, uint32_t hole);
    void SelectModeCard();

    // ---- services
    void RecordLongestDrive(float distance);
    void RecordLongestChipIn(float distance);
    void RecordLongestPutt(float distance);
    // Stores the shot as the card's next nearest-pin shot; the tenth shot stays the last place.
    void RecordNearestPinShot(float distance);
    int32_t GetScoreTotal() const;
    float GetShotPoints(float distance) const;
    float GetTotalPoints() const;
    int32_t GetHoleEntryA(int32_t hole) const;
    int32_t GetHoleEntryB(int32_t hole) const;
    // The rival cooperator's standing with the player; 0 without a rival.
    int32_t GetCooperatorValue() const;
    // Stands the human at the position facing the 16-bit heading; the motion's ground collision moves along.
    // With fixHair the hair cloth starts again from the new place.
    void PlaceGolfer(Human* human, const float position[4], int32_t heading, int32_t fixHair);
    // The same placement through the motion's plain warp, as a placement with heading makes it.
    void PlaceGolferAt(Human* human, const float position[4], int32_t heading, int32_t fixHair);
    void AdjustHairCloth(Human* human);
    // Both animation weights of every cloth object of the human.
    void SetClothWeights(Human* human, float value);
    void DisableSelectPauseMenu();
    void ResetSelectPauseOptions();

    Handler m_drawHandler = &CGolfManager::DrawBlank;
    Handler m_updateHandler = &CGolfManager::Init;
    int32_t m_golfersHeld = 0;
    CSIXAXISListener* m_listener = nullptr;
    CSIXAXISListener* m_listener2 = nullptr;
    CGolfPlay* m_play = nullptr;
    CGolfScore* m_score = nullptr;
    CGolfTalkEvent* m_talkEvent = nullptr;
    uint32_t m_hole = 1;
    int32_t m_mode = kGolfModeCompetition;
    uint32_t m_shotIndex = 0;
    int32_t m_menuOpen = 0;
    uint32_t m_frames = 0;
    CCSEObjAll* m_layoutPlay = nullptr;
    CCSEObjAll* m_layoutScore = nullptr;
    CCSEObjAll* m_layoutWindow = nullptr;
    uint32_t m_ambience = 0;
    int32_t m_partnerKind = 0;
    uint32_t m_cardDelay = 0;
    int32_t m_hostess = 0;
    char m_name1[kGolfNameBytes] = {};
    char m_name2[kGolfNameBytes] = {};
};

}  // namespace mng_golf
