// The fishing game itself: a state machine of 29 phases (one virtual operation per phase, plus the current
// step of a phase), owning the tackle, the fish control, the HUD, the two tables, the pad listener and the
// sound handles, and driving the talks, the heat-action scenes, the windows, the camera and the story flags.
#pragma once

#include <cstdint>

#include "src/ptc/ptc_instance.h"

class CSIXAXISListener;
class CFishingCamera;
class CFishingRod;
class CFishingLine;
class CFishingFishCtrl;
class CFishingLayout;
class CFishingFishFile;
class CFishingTreasureFile;
class IStagePartMesh;
class CMsgShopBase;
struct BcSeaTrail;
struct FishingTreasureRow;

constexpr int32_t kFishingPhaseCount = 29;
constexpr int32_t kFishingNoTreasure = 1179;
constexpr int32_t kFishingTreasureFallback = 2;
constexpr int32_t kFishingCaseKind = 12;
constexpr uint32_t kFishingBiteCue = 0x2C90003;
constexpr int32_t kFishingQuitFadeFrames = 180;

enum : int32_t {
    kFishingTackleReady = 1,
    kFishingTackleAiming = 2,
    kFishingTackleCasting = 3,
    kFishingTackleLureOut = 4,
    kFishingTackleBite = 5,
    kFishingTackleNoCatch = 6,
    kFishingTackleFight = 7,
    kFishingTackleReelLost = 8,
};

// Rod and line of the game, with the tackle's state.
class CFishingTackle {
public:
    CFishingTackle();
    ~CFishingTackle();
    CFishingTackle(const CFishingTackle&) = delete;
    CFishingTackle& operator=(const CFishingTackle&) = delete;

    void Setup();
    void ResetForCast();
    void Update(CSIXAXISListener* listener);
    void Draw(int32_t pass);

    // Stage meshes 500 and 501 of the current area; null when the stage has none.
    IStagePartMesh* rodMesh = nullptr;
    IStagePartMesh* lineMesh = nullptr;
    CFishingRod* rod = nullptr;
    CFishingLine* line = nullptr;
    int32_t state = kFishingTackleReady;
    int32_t castPower = 0;
    int32_t lineActive = 0;
    float tension = 0.0f;
};

// The game's interface: one operation per phase (phase k runs the k-th) and one draw per phase, all empty
// here; the manager fills in the phases and leaves every phase draw empty.
class CFishingManagerBase {
public:
    virtual ~CFishingManagerBase() = default;
    virtual void PhaseInit() {}
    virtual void PhaseLoadTables() {}
    virtual void PhaseWaitTables() {}
    virtual void PhaseLoadSounds() {}
    virtual void PhaseWaitResources() {}
    virtual void PhaseRulesTalk() {}
    virtual void PhaseWaitRulesTalk() {}
    virtual void PhaseGreetingTalk() {}
    virtual void PhaseGreetingCue() {}
    virtual void PhaseWaitGreeting() {}
    virtual void PhaseMenuTalk() {}
    virtual void PhaseMenuChoice() {}
    virtual void PhaseBaitTalk() {}
    virtual void PhaseChooseBait() {}
    virtual void PhaseTutorial() {}
    virtual void PhaseReady() {}
    virtual void PhaseWaitRod() {}
    virtual void PhaseAim() {}
    virtual void PhaseHideHud() {}
    virtual void PhaseCastScene() {}
    virtual void PhaseLureOut() {}
    virtual void PhaseStrike() {}
    virtual void PhaseFight() {}
    virtual void PhaseLandScene() {}
    virtual void PhaseShowCatch() {}
    virtual void PhaseAfterCatch() {}
    virtual void PhaseTreasureGet() {}
    virtual void PhaseMissed() {}
    virtual void PhaseEndTalk() {}
    virtual void DrawPhaseInit() {}
    virtual void DrawPhaseLoadTables() {}
    virtual void DrawPhaseWaitTables() {}
    virtual void DrawPhaseLoadSounds() {}
    virtual void DrawPhaseWaitResources() {}
    virtual void DrawPhaseRulesTalk() {}
    virtual void DrawPhaseWaitRulesTalk() {}
    virtual void DrawPhaseGreetingTalk() {}
    virtual void DrawPhaseGreetingCue() {}
    virtual void DrawPhaseWaitGreeting() {}
    virtual void DrawPhaseMenuTalk() {}
    virtual void DrawPhaseMenuChoice() {}
    virtual void DrawPhaseBaitTalk() {}
    virtual void DrawPhaseChooseBait() {}
    virtual void DrawPhaseTutorial() {}
    virtual void DrawPhaseReady() {}
    virtual void DrawPhaseWaitRod() {}
    virtual void DrawPhaseAim() {}
    virtual void DrawPhaseHideHud() {}
    virtual void DrawPhaseCastScene() {}
    virtual void DrawPhaseLureOut() {}
    virtual void DrawPhaseStrike() {}
    virtual void DrawPhaseFight() {}
    virtual void DrawPhaseLandScene() {}
    virtual void DrawPhaseShowCatch() {}
    virtual void DrawPhaseAfterCatch() {}
    virtual void DrawPhaseTreasureGet() {}
    virtual void DrawPhaseMissed() {}
    virtual void DrawPhaseEndTalk() {}
};

class CFishingManager : public CFishingManagerBase {
public:
    using Step = void (*)(CFishingManager&);
    using Overlay = void (*)(CFishingManager&);

    CFishingManager();
    ~CFishingManager() override;
    CFishingManager(const CFishingManager&) = delete;
    CFishingManager& operator=(const CFishingManager&) = delete;

    void PhaseInit() override;
    void PhaseLoadTables() override;
    void PhaseWaitTables() override;
    void PhaseLoadSounds() override;
    void PhaseWaitResources() override;
    void PhaseRulesTalk() override;
    void PhaseWaitRulesTalk() override;
    void PhaseGreetingTalk() override;
    void PhaseGreetingCue() override;
    void PhaseWaitGreeting() override;
    void PhaseMenuTalk() override;
    void PhaseMenuChoice() override;
    void PhaseBaitTalk() override;
    void PhaseChooseBait() override;
    void PhaseTutorial() override;
    void PhaseReady() override;
    void PhaseWaitRod() override;
    void PhaseAim() override;
    void PhaseHideHud() override;
    void PhaseCastScene() override;
    void PhaseLureOut() override;
    void PhaseStrike() override;
    void PhaseFight() override;
    void PhaseLandScene() override;
    void PhaseShowCatch() override;
    void PhaseAfterCatch() override;
    void PhaseTreasureGet() override;
    void PhaseMissed() override;
    void PhaseEndTalk() override;

    void Update();
    void Draw(int32_t pass);

    // Steps of a cast.
    static void StepAim(CFishingManager& m);
    static void StepCastScene(CFishingManager& m);
    static void StepLureFlight(CFishingManager& m);
    static void StepWaitBite(CFishingManager& m);
    static void StepStruck(CFishingManager& m);
    static void StepStrike(CFishingManager& m);
    static void StepStrikeScene(CFishingManager& m);
    static void StepFightStart(CFishingManager& m);
    static void StepFight(CFishingManager& m);
    static void StepLanded(CFishingManager& m);
    static void StepLandStart(CFishingManager& m);
    static void StepLandFrame30(CFishingManager& m);
    static void StepLandFrame37(CFishingManager& m);
    static void StepLandBanner(CFishingManager& m);
    static void StepLandRelease(CFishingManager& m);
    static void StepLandHold(CFishingManager& m);
    static void StepLandEnd(CFishingManager& m);
    static void StepLineLost(CFishingManager& m);
    static void StepLostFish(CFishingManager& m);
    static void StepNoCatch(CFishingManager& m);
    static void StepResultTalk(CFishingManager& m);
    static void StepWaitResultTalk(CFishingManager& m);
    // The lure: the line's end node (the origin without a line).
    void LurePosition(float out[4]) const;

    // Steps of the closing phase.
    static void StepAskContinue(CFishingManager& m);
    static void StepQuit(CFishingManager& m);
    static void StepWaitFadeOut(CFishingManager& m);
    // Ends the game at once through the mission (a missing table or sub-object): reported, not repeated.
    static void StepFail(CFishingManager& m);

    // Overlays of the 2-D pass.
    static void DrawNothing(CFishingManager& m);
    static void DrawCloseMessage(CFishingManager& m);
    static void DrawCatchMessage(CFishingManager& m);
    static void DrawTreasureMessage(CFishingManager& m);

    // The texts of the bait list window.
    static void GetBaitWindowText();
    // Settles the pending story requests with the kinds caught this visit.
    void ReportRequests(uint32_t caught);
    const FishingTreasureRow* GetTreasureRow(uint32_t n) const;
    // Draws the treasure item from the eligible treasure rows; item 2 when none is drawn.
    int32_t ChooseTreasureItem();
    // Writes the catch of the fish control into the game data's fishing record.
    void RecordCatch(int32_t kind, int32_t size);
    // Reads columns 51, 52 and 57 of an item: the bait's best range and the kinds it attracts.
    void ApplyBaitItem(int32_t item);
    void SetPhase(int32_t next);
    // The catch text of the model window's message ("%s %dcm"), with the record line when set.
    void FormatCatchText(char* out, uint32_t size) const;

    CSIXAXISListener* listener = nullptr;
    CFishingCamera* camera = nullptr;
    CFishingTackle* tackle = nullptr;
    CFishingFishCtrl* fishCtrl = nullptr;
    CFishingLayout* layout = nullptr;
    CFishingTreasureFile* treasureTable = nullptr;
    CFishingFishFile* fishTable = nullptr;
    uint32_t ambienceStream = 0xFFFFFFFFu;
    uint32_t seaStream = 0xFFFFFFFFu;
    uint32_t hitStream = 0xFFFFFFFFu;
    uint32_t biteCue = 0;
    int32_t cameraId = -1;
    int32_t phase = 0;
    int32_t previousPhase = 0;
    uint32_t frameCounter = 0;
    int32_t tutorialPending = 0;
    int32_t stepFlag = 0;
    int32_t greeted = 0;
    int32_t baitChosen = 0;
    int32_t hasFished = 0;
    int32_t tackleOverride = 0;
    int32_t layoutTick = 0;
    int32_t missionFinished = 0;
    int32_t resultCode = 4;
    int32_t baitTalkId = 0x17C0000;
    int32_t fishingTalkId = 0x17C0002;
    int32_t tensionZoneShown = 6;
    int32_t baitRangeLow = -1;
    int32_t baitRangeHigh = -1;
    int32_t baitKindFlags[18] = {};
    int32_t lureDistanceUsed = 0;
    int32_t indicatorShown = -1;
    // The splash of the bite; it reads null once the particle manager has let the instance go.
    PtcLink biteEffect;
    uint32_t kindsCaught = 0;
    int32_t request1Pending = 0;
    int32_t request2Pending = 0;
    int32_t messageOpen = 0;
    int32_t biteStarted = 0;
    int32_t cameraSide = 0;
    float fadeLevel = 1.0f;
    int32_t stageKind = 5;
    int32_t treasureItem = kFishingNoTreasure;
    BcSeaTrail* wakeTrail = nullptr;
    int32_t character = 0;
    int32_t newRecord = 0;
    int32_t castFinished = 0;
    Step step = nullptr;
    Overlay overlay = &CFishingManager::DrawNothing;
    // Set when the game could not run (a sub-object or a table missing); the game then ends.
    int32_t failed = 0;
    // The cue sheets whose load was accepted (bit i: sheet i of the six).
    uint32_t sheetsRequested = 0;
    // Frames in a row the rod has lain idle in the fight.
    int32_t idleFrames = 0;
    // Set when the heat-action scene of the current step could not be requested: the step then runs on
    // without it instead of waiting for frames that never come.
    int32_t sceneMissing = 0;
    // The landing scene's release has been asked for (once).
    int32_t releaseRequested = 0;
};

// The running fishing game's manager (the fishing action's), null without one.
CFishingManager* GetFishingManager();
// Ends the current mission as a finished game once it can take the request (asked while it is still
// switching in, the request would be dropped); `finished` is raised then, and nothing is asked after.
void FinishFishingMission(int32_t& finished);
// The bite cue's volume at a lure depth, `sinceBite` frames into the bite (a negative count is settled): it
// starts full and settles over 60 frames at 1 − (d / 50)² × 0.7 up to 50 units, 0.3 beyond.
float FishingBiteCueVolume(float depth, int64_t sinceBite);
// The archive number of row n of the game's heat-action scene table (0-19), 0 outside.
int32_t FishingSceneArchive(int32_t row);

// Reads a bait's kind list (item column 57): commas and letters are skipped, each number below 18 marks
// its kind; the flags are cleared first.
void ParseFishingBaitKinds(const char* text, int32_t flags[18]);

// What became of a request for one of the game's talks.
enum FishingTalkAnswer : int32_t {
    kFishingTalkNotYet = 0,   // the talk system cannot open it yet: ask again the next frame
    kFishingTalkAsked = 1,    // handed to the talk system
    kFishingTalkMissing = 2,  // the stage's talks are loaded and the speaker has no such talk: it never comes
};
// The game's talks: a request of an entry of a talk id (a FishingTalkAnswer; a phase that only waits for the
// talk to end goes on for any answer but kFishingTalkNotYet), and whether one is running.
int32_t RequestFishingTalk(int32_t talkId, int32_t entry);
bool FishingTalkRunning();
bool FishingTalkSystemPresent();
// Whether someone at the spot can speak the game's talks of this id.
bool FishingTalkerPresent(int32_t talkId);
int32_t FishingLastChoice();
// The talk's item-choice window (its shop window; null when none is open), the item id of the row under its
// cursor (-1 when none) and whether the last item choice was confirmed.
CMsgShopBase* FishingItemWindow();
int32_t FishingItemWindowCursorItem();
int32_t FishingItemChoiceConfirmed();

// The character index and model name of a protagonist (0-3).
int32_t FishingCharacterOfProtagonist(int32_t protagonist);
const char* FishingCharacterModel(int32_t character);
// The name of a fish kind (0-17), or "" outside.
const char* FishingKindName(int32_t kind);

// The fishing record of the game data.
namespace fishing_record {
constexpr uint32_t kCaughtMaskAt = 76672;
constexpr uint32_t kKindRecordAt = 76676;
constexpr uint32_t kCastCounterAt = 76748;
constexpr int32_t kCastCounterLimit = 10;
uint32_t CaughtMask();
void SetCaughtMask(uint32_t mask);
uint16_t BestSize(int32_t kind);
uint16_t Catcher(int32_t kind);
void SetKindRecord(int32_t kind, uint16_t size, uint16_t catcher);
uint8_t CastCounter();
void SetCastCounter(uint8_t value);
}  // namespace fishing_record
