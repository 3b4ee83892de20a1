// One batting game, from loading to the fade-out: the course, the pitches, the swings and their
// judgement, the outcome, the prizes and the records. It runs as a state machine in which a handler that
// returns true has requested its successor, so several states can pass in one frame.
#pragma once

#include <cstdint>
#include <functional>

#include "src/minigame/18BattingCenter/batting_ball.h"
#include "src/minigame/18BattingCenter/batting_camera.h"
#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_human_manager.h"
#include "src/minigame/18BattingCenter/batting_panel.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "src/minigame/18BattingCenter/batting_slow_motion.h"
#include "src/minigame/18BattingCenter/batting_sound.h"
#include "src/minigame/18BattingCenter/batting_tables.h"

class MGBattingPad;
class MGBattingPitcher;
class MGBattingRule;
class IStagePartMesh;

// Three stage meshes of the cage drawn at fixed places.
struct MGBattingPropSet {
    IStagePartMesh* mesh[3] = {};
    float position[3][4] = {};
};
constexpr float kBattingPropPlaces[3][3] = {{8.1f, 1.06988f, -4.9678f}, {8.2f, 0.87f, -6.115f}, {8.238210f, 1.575f, -5.52361f}};
constexpr int32_t kBattingMaxCheering = 2;

constexpr int32_t kBattingNoRequest = 51;
constexpr int32_t kBattingClearPoints[4] = {1100, 1600, 1800, 2000};
constexpr int32_t kBattingRankingRecord = 13;
// The batting block of the game data: cleared bits, played bits (the word the completion list reads), then
// the best score of each course 0-3.
constexpr uint32_t kBattingClearedOffset = 73728;
constexpr uint32_t kBattingPlayedOffset = 73732;
constexpr uint32_t kBattingBestOffset = 73736;

enum : uint32_t {
    kBattingFlagTalk = 0x2,
    kBattingFlagRunning = 0x4,
    kBattingFlagCheer = 0x8,
    kBattingFlagBillboard = 0x10,
    kBattingFlagTargetCamera = 0x20,
    kBattingFlagKingWon = 0x40,
    kBattingFlagCameraMode0 = 0x80,
    kBattingFlagLastHit = 0x100,
    kBattingFlagWindUp = 0x200,
};

// The course of the story's flags (first set flag of the course table wins; none gives 0).
int32_t ChooseBattingCourse();
uint32_t BattingLoaderFlags(int32_t course);

class MGBattingGame {
public:
    MGBattingGame();
    ~MGBattingGame();
    MGBattingGame(const MGBattingGame&) = delete;
    MGBattingGame& operator=(const MGBattingGame&) = delete;

    void Start();
    void Update();
    bool IsGameOver() const;
    void AddPoints(int32_t amount, int32_t multiplier) { score.AddPoints(amount, multiplier); }
    void HideResultPanel() {
        ++resultPanelHides;
        panels.HidePitchInfo();
    }
    void RequestState(int32_t s) { requested = s; }
    // Ends the current event camera and shows the new one at once, without a cut; null only ends it.
    void SwitchEventCamera(MGBattingCamBase* camera);
    // A human camera on the subject with a follow rate drawn in min .. min + span; it becomes the event
    // camera. False when none could be made.
    bool ShowHumanCamera(MGBattingHuman* subject, int32_t focusSet, int32_t lookAtFocus, int32_t placement, float rateMin,
                         float rateSpan, const MGBattingVec* reference = nullptr);

    // The game-side steps of a pitch and a swing.
    void ChoosePitchType();
    MGBattingBall* LaunchPitch();
    // The swing at the decide press: the judged ball, contact, motion and run counters; the next state.
    int32_t JudgeSwing();
    void SendJudgedBall();
    // The step of this frame in thirtieths of a second.
    static float Step();

    // A scripted source of the decide button replaces the pad (replays and tests).
    std::function<bool()> decideSource;
    bool Decide();

    int32_t state = 0;
    int32_t requested = kBattingNoRequest;
    int32_t counter = 0;
    float timer = 0.0f;
    int32_t targetsHit = 0;
    int32_t hitCount = 0;
    MGBattingField field;
    MGBattingHitList hitList;
    int32_t aimFromPanel = 0;
    MGBattingVec aimPoint;
    MGBattingBall* judged = nullptr;
    MGBattingPad* pad = nullptr;
    float contactFactor = 0.0f;
    int32_t contact = 0;
    int32_t readyPlayed = 0;
    int32_t trophyPending = 0;
    uint32_t flags = 0;
    int32_t thrown = 0;
    int32_t swings = 0;
    int32_t pitchType = 0;
    int32_t stance = 0;
    MGBattingScore score;
    int32_t largestPending = 0;
    MGBattingHumanSet humans;
    MGBattingHumanBatter* batter = nullptr;
    MGBattingPitcher* pitcher = nullptr;
    MGBattingCamTargeting* targeting = nullptr;
    MGBattingCamBase* eventCamera = nullptr;
    MGCameraHistory cameraHistory;
    MGBattingRule* rule = nullptr;
    MGBattingBallList balls;
    MGBattingResource resource;
    MGBattingSound sound;
    MGBattingSlowMotion slowMotion;
    MGBattingPropSet* propSet = nullptr;
    MGBattingPanels panels;
    int32_t cheerCount = 0;
    MGBattingHumanCheer* cheer[kBattingMaxCheering] = {};
    int32_t randomValue = 0;
    int32_t cameraModeSent = 2;
    MGBattingPrizeList prizes;
    MGBattingPinupRing ring;
    int32_t targetRun = 0;  // swings in a row that hit targets
    int32_t contactsInRow = 0, whiffsInRow = 0, hitsInRow = 0, missesInRow = 0;
    int32_t resultPanelHides = 0;
    bool voiced = false;
    bool ringAdvanced = false;
    bool prizeStored = false;
    int32_t cheerCameraTarget = -1;  // the cheering human the last reaction chose
    int32_t cheerReactions = 0;

    // Prop set draws by pass: the shadow casters' bounds, the shadow map and the lit passes.
    void DrawPropSet(int32_t pass);
    void DrawBalls(int32_t pass);

private:
    bool RunState();
    bool Go(int32_t next) {
        requested = next;
        return true;
    }
    bool Countdown();
    bool StruckBallFlying() const { return balls.Count(kBallStruck) != 0; }
    bool JudgedNearEnd() const;
    void PerFrame(float step);
    void SendCameraMode();
    void StoreRecords();
    void SetChallengeFlagsAtEnd();
    bool StorePrize(int32_t n);
    void CreatePropSet();
    // The batter's aim: the targeting camera's ray, or straight down the cage before there is one.
    void AimRay(MGBattingVec* point, MGBattingVec* direction) const;
    void PlaceCheeringHumans();
    void DestroyCheeringHumans();
    // Every cheering human reacts; one of them gets the reaction camera. True when there was one.
    bool CheerReaction(int32_t level, bool forHit);
    bool CheerAfterWhiffs(int32_t run);
    bool CheerAfterStruckBall();
    void OpenItemWindow(int32_t n);
    static void CloseItemWindow();
    static bool ItemWindowReady();
};
