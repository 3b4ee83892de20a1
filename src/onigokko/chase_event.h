// What the fighters use of the chase events: the chase-event action (189) with its chaser-type table,
// flags, saved gauge and shared chaser record; the chase HUD (its 30 badges) and guide; the chase path
// group of the project (nearest nodes, routes and points along it, asked by entity id); the chase controllers
// (IChaserControl) and their factory; the project's chaser records. A test may install its own control
// factory.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/chase/chase_guide.h"
#include "src/chase/chase_hud.h"
#include "src/entity/entity.h"
#include "src/file/file_chaser_type.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_lines.h"
#include "src/fighter/spring_float.h"


constexpr int32_t kChaseActionId = 189;
constexpr uint32_t kChaseMarkers = 30;
// Flag word of the chase-event action.
constexpr uint32_t kChaseFlagCarryGauge = 1u << 1;
constexpr uint32_t kChaseFlagHeatDistance = 1u << 3;
// State byte of the chase-event action.
constexpr uint8_t kChaseStateRunning = 1u << 1;
constexpr uint8_t kChaseStateEnding = 1u << 3;

// ---- controllers

class CChasePathNode;

// A chase controller: thinks for its fighter, steers it along the path and writes its input record.
class IChaserControl {
public:
    virtual ~IChaserControl() = default;
    virtual void Update(int32_t flag) = 0;
    virtual void UpdateMove() = 0;
    // Of the navigator's current and next node the one nearer the fighter; the navigator's current and next
    // node (null without a navigator or nodes).
    virtual CChasePathNode* GetPathEdgeInfo() = 0;
    virtual CChasePathNode* GetCurrentPathNode() = 0;
    virtual CChasePathNode* GetNextPathNode() = 0;
    virtual void GetPathPointAhead(float* out, float frames) = 0;
    virtual void Think() = 0;
    virtual void GetMoveInput(FighterInputRecord* record) = 0;
    virtual int32_t GetStateValue() = 0;
    virtual int32_t GetReactionKind() = 0;
    virtual int32_t IsReactingAndEnabled() = 0;
    virtual int32_t IsGivingUp() = 0;
    virtual float GetSpeedScale() { return 0.35f; }
    virtual int32_t GetParamA() = 0;
    virtual void SetMode(uint32_t value) = 0;
    virtual uint32_t GetMode() = 0;
    virtual int32_t IsInRange() = 0;
    virtual void ScheduleReaction(int32_t reaction, int32_t delay) = 0;
    virtual int32_t HasClearShot() = 0;

    // ---- the rest of the chase controls' operations. A control that has no answer of its own keeps these
    // defaults.
    virtual void GetTargetPosition(float* out) {
        for (int i = 0; i < 4; ++i) out[i] = 0.0f;
    }
    virtual void Notify() {}
    virtual int32_t CanAct() { return 1; }
    virtual CChasePathNode* GetStartNode() { return nullptr; }
    virtual int32_t IsReacting() { return 1; }
    virtual void SetEnabled(int32_t /*on*/) {}
    virtual int32_t IsEnabled() { return 1; }
    virtual void SetKeepDistance(int32_t /*enabled*/, float /*distance*/) {}
    virtual void SetInputSuppressed(int32_t /*on*/) {}
    virtual int32_t GetExtraValue() { return 0; }
    virtual void SetOrder(int32_t /*order*/) {}
    virtual void ScheduleAction(int32_t /*line*/, int32_t /*delay*/) {}
    virtual void SetLeadSlot(int32_t /*slot*/) {}
    virtual int32_t GetLeadSlot() { return 3; }
    virtual void ForceVitalityLow(int32_t /*frames*/) {}
    virtual void SetGiveUp(int32_t /*frames*/) {}
};

// The shared chaser record of the chase-event action, handed to every controller.
struct ChaseSharedRecord {
    int32_t heatSlot = -1;  // the chaser that started the shared heat action 8006
};

using ChaserControlFactory = IChaserControl* (*)(int32_t type, Fighter* owner, uint32_t pathEntityId,
                                                 ChaseSharedRecord* shared);
// A test may install its own factory; without one the chase controls' factory makes the control of the
// fighter's chase kind on the chase path group of that id (none when the id names no chase path group).
inline ChaserControlFactory ChaserControlFactoryStandIn = nullptr;
IChaserControl* CreateChaserControlOnPath(Fighter* owner, uint32_t pathEntityId);
// Whether the id names a chase path group. On a chase path group (the project's graph): the id of the node nearest the position in clear sight, else
// the nearest (0 when the id names no group or it has no node); and the signed path distance from a fighter
// to another with the id of the route's first edge (false when a node or the group cannot be looked up).
bool ChaseIsPathGroup(uint32_t pathEntityId);
uint32_t ChaseGroupNearestNodeId(uint32_t pathEntityId, const float* position);
bool ChaseMeasureGap(Fighter* from, Fighter* to, float* gap, uint32_t* firstEdgeId);
// On a chase path group: the point the distance ahead along the path from the node nearest the position (in
// clear sight, else the nearest), and the direction of the edge it lies on (second end minus first; false
// for hasEdge when the point lies on no edge). False when the id names no group or it has no node.
bool ChaseGroupPointAhead(uint32_t pathEntityId, const float* position, float distance, float* point,
                          float* edgeDirection, bool* hasEdge);
// The edge between the chase graph nodes the control's navigator runs from and to, 0 without one.
uint32_t ChaseControlEdgeId(IChaserControl* control);
uint32_t ChaseNodeEntityId(const CChasePathNode* node);
// A controller for a chaser type (0-3 protagonists, 4 the tutorial dummy, others per pattern), or null.
inline IChaserControl* CreateChaserControl(int32_t type, Fighter* owner, uint32_t pathEntityId, ChaseSharedRecord* shared) {
    return ChaserControlFactoryStandIn != nullptr ? ChaserControlFactoryStandIn(type, owner, pathEntityId, shared)
                                                  : CreateChaserControlOnPath(owner, pathEntityId);
}

// ---- the chase-event action

class CActionTimer;
class CCameraRolling;
class CChaseProjectManager;
class CChaserManager;
class CFileArchive;
class CFileChaseString;
class CFileChaserType;
class CSpriteCursor;
struct ChaserRecord;

// State bits of the chase-event action.
constexpr uint8_t kChaseStateLoading = 0x01;
constexpr uint8_t kChaseStatePlaced = kChaseStateRunning;  // chasers placed, fighters held for the intro
constexpr uint8_t kChaseStateRun = 0x04;
constexpr uint8_t kChaseStateDecided = kChaseStateEnding;
constexpr uint8_t kChaseStateActive = 0x10;
constexpr uint8_t kChaseStateProject = 0x20;
constexpr uint8_t kChaseStateHold = 0x40;
// Option bits of the chase row (the action's flag word).
constexpr uint32_t kChaseOptionFirstInput = 1u << 0;
constexpr uint32_t kChaseOptionGapFails = 1u << 2;
constexpr uint32_t kChaseOptionLaps = 1u << 4;
constexpr uint32_t kChaseOptionTimed = 1u << 5;
constexpr uint32_t kChaseOptionFinisher = 1u << 6;

constexpr uint8_t kChaseNoSlot = 255;
constexpr uint32_t kChaseRingMax = 8;
constexpr int32_t kChaseNamedCheckpoint0 = 1112;
constexpr float kChaseSpringStiffness = 0.2f;

// The process-wide values a chase keeps for the one that follows it.
struct ChaseCarryOver {
    int32_t vitality = 0;
    int32_t maxVitality = 0;
    bool heldFinisher = false;  // the last pursuer's heat interface still held id 31050
};
inline ChaseCarryOver g_ChaseCarryOver;

bool TestChaseSceneFlagsOrMode();

class CActionChase final : public CActionBase {
public:
    CActionChase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionChase() override;

    void Update() override;
    void Draw() override;
    // Drawn in the scene passes 10, 12, 18 and 22.
    void CreateDrawNode() override;

    // ---- the mission's start-up sequence
    bool IsPackReady() const;
    void BeginLoad();
    bool IsChaserTypeLoaded() const;
    bool IsStringLoaded() const;
    void OnProjectReady();
    void BeginChase();
    void PlaceChasers();
    void StartRun();
    void EndChase();

    // ---- other callers
    // After the fighters moved: laps, the outcome test, the knock-out slot, the project's sections.
    void PostFighterUpdate();
    void UpdateCheckpoints();
    void DecideOutcome();
    void RecordTime();
    bool IsRankedRun() const;
    bool IsTimedRankedRun() const { return IsRankedRun() && (flags & kChaseOptionTimed) != 0; }
    bool TestSceneFlags() const;
    // The time-record name of the row, "" without a row or a cell.
    const char* GetRecordName();
    void ReportNearestPoint(const float* position, int32_t id, int32_t value);
    void ReportNearestDistance(const float* position, int32_t value);
    void PlayChaserLine(Fighter* fighter, int32_t line);
    void PlayRandomVoiceLine(Fighter* fighter, uint32_t kind);
    void SetHoldFlag(int32_t value);
    uint32_t GetGoalNodeId() const { return goalNodeId; }
    void RefreshGoalNode();
    void RemoveIntroCamera();
    // Step 4 of the update: the free camera's chase flag (every frame on the district stage, elsewhere only
    // on the frame after a message-script command cleared the talk mode); the talk mode is set again.
    void StepFreeCameraFlag();
    CChaseProjectManager* GetProjectManager() const { return projectManager; }
    CFileChaseString* GetStringFile() const { return stringFile; }

    // True while the chase is held: the fighter manager's scene kind 12 or 15, or a chase scene flag of its
    // kind; the chasers are unkillable meanwhile.
    bool IsHoldMode() const { return TestChaseSceneFlagsOrMode(); }
    bool IsHudActive() const { return hudActive; }
    void SetThrowPromptShown(bool shown) { throwPromptShown = shown; }
    void FlipGuide() {
        guideToggle = !guideToggle;
        guideEnabled = !guideEnabled;
    }
    ChaseHud* GetHud() { return &hud; }
    // The chase path id of a runner's slot (0 for a slot outside the table).
    uint32_t GetRunnerPath(int32_t slot) const { return slot >= 0 && slot < 32 ? runnerPaths[slot] : 0; }

    ChaserTypeTable chaserTypes;
    uint32_t flags = 0;  // the option bits of the row
    uint8_t stateByte = 0;
    uint16_t savedGauge = 0;
    uint16_t savedGaugeMax = 0;
    ChaseSharedRecord sharedRecord;
    bool guideToggle = false;
    bool hudActive = true;
    bool throwPromptShown = false;
    ChaseHud hud;
    uint32_t runnerPaths[32] = {};
    // The escape runs' mode flag and the presenter's end flag that the heat actions raise.
    bool modeFlag = false;
    bool presenterEnded = false;
    void SetPresenterEndFlag() { presenterEnded = true; }
    // The chase mode (1 pursuit, 2 escape) and whether the game mode lets the distance gauge show.
    int32_t chaseKind = 0;
    bool gaugeModeSuitable = true;
    // Set when the chase's time entered its formation record as the new best.
    uint8_t newBest = 0;
    // The formation's record name, or null when the chase has none.
    const char* GetFormationName() {
        const char* name = GetRecordName();
        return name != nullptr && name[0] != '\0' ? name : nullptr;
    }
    // A talk offers a start point: the first nearest-point report, with the heading as the reporter's id
    // and the flag as its value (the nearest offer's heading becomes the start heading).
    void OfferStart(const float* point, int32_t heading, int32_t flag) { ReportNearestPoint(point, heading, flag); }
    // The camera request: set by the talk that offers a chase start; the talk rows that judge the view clear
    // it, which gives the free camera its chase flag for the next frame; the chase's frame sets it again.
    int32_t talkMode = 1;

    // ---- the row and the run
    int32_t row = -1;
    const char* title = "";
    const char* introCameraName = "";
    int32_t introYaw = 0;
    int32_t introParameter = 0;
    int32_t lapTarget = 0;
    int32_t ringSize = 1;
    int32_t checkpoint = 0;
    int32_t laps = 0;
    int32_t bestLaps = 0;
    float gapLimit = 50.0f;
    SpringFloat vitalitySprings[32];
    SpringFloat gapSprings[32];
    float markerRatios[32] = {};
    uint8_t targetSlot = kChaseNoSlot;
    uint8_t knockOutSlot = kChaseNoSlot;
    uint8_t introCountdown = 0;
    int32_t introCameraId = -1;
    CCameraRolling* introCamera = nullptr;
    int32_t timerFlash = 0;
    CChaserManager* chaserManager = nullptr;
    CSpriteCursor* cursors[2] = {nullptr, nullptr};
    CFileArchive* pack = nullptr;
    CFileChaserType* chaserTypeFile = nullptr;
    CFileChaseString* stringFile = nullptr;
    CChaseProjectManager* projectManager = nullptr;
    CChaseGuide guide;
    bool guideEnabled = true;
    int32_t routeState = 0;
    int32_t settleCounter = 0;
    uint32_t goalNodeId = 0;
    float nearestDistance[2] = {10000.0f, 10000.0f};
    int32_t nearestId = 0x7FFFFFFF;
    int32_t reportedValue[2] = {};
    bool notRanked = true;
    bool timerShown = false;
    // The free camera's orbit and target distances as the chase found them, put back when it ends.
    float freeCameraDistances[2] = {0.0f, 0.0f};
    bool freeCameraDistancesKept = false;
    // Set by the mission for a retried chase: the player starts with a full gauge even where it carries over.
    bool extraMode = false;
    uint32_t hudShownElements = 0;
    const char* hudTexts[2] = {nullptr, nullptr};
    // The chase gauges (0 the player's, 1 the target's) and whether the intro elements were shown.
    class CChaseGauge* gauges[2] = {nullptr, nullptr};
    bool introShown = false;
    void CreateHud();
    void DestroyHud();
    void DrawHud();
    void DrawGauges();
    void DrawFinishLines();
    char recordName[64] = {};
    CActionTimer* timer = nullptr;

private:
    void ApplyRow();
    void StepGuide();
    // Searches from the player's node to the guide's goal, hands the guide its positions and closeness, and
    // keeps or extends (update) or rebuilds the guide's route; 0 without a target or when the route fails.
    int32_t StepGuideRoute(bool update);
    void StepGapSprings();
    void ShowHudElement(uint32_t bit, bool show);
    bool HasFighterManagerLock() const;
};

inline CActionChase* GetChaseAction() {
    return g_pActionManager != nullptr ? dynamic_cast<CActionChase*>(g_pActionManager->GetById(kChaseActionId))
                                       : nullptr;
}

// True while the running chase holds its fighters' own inputs: its hold flag is set from outside (during a
// heat action the chaser manager suppresses the controls' input instead). False without a chase.
bool IsChaseInputBlocked();

// True while the running chase forbids the runner's heat actions: before the run is released, once its
// outcome is decided, and while its hold flag is set. False without a chase.
bool IsChaseHeatActionForbidden();

// Names the chaser that started the shared heat action 8006 to the running chase's chaser manager, which
// knocks it down on the first frame after the heat action (nothing without a chase or its manager).
void ChaseSetKnockedDownSlot(int32_t slot);

// The chaser record of the running chase's project whose id word equals the id, or null.
ChaserRecord* ChaseFindChaserRecord(int32_t id);

// The chase scene-flag tests by the fighter manager's scene kind (9: slots 928-929, 6: slots 930-932), and
// the same or scene kinds 12 and 15.
bool TestChaseSceneFlags();
bool TestChaseSceneFlagsOrMode();
// Sets or clears the flag of scene 99 of the current stage (nothing when the stage has none).
void SetChaseSceneFlag(int32_t value);
// The fighter manager's scene kind.
int32_t ChaseSceneKind();
// Clears the outcome, checkpoint and request flags a chase reports through and its lap counter; the end-gap
// class of the chase before stays for this one to begin from.
void ResetChaseFlags();
// Sets a named scenario counter slot.
void SetChaseNamedCounter(int32_t n, int32_t value);

// Non-zero when the segment between the two positions, both raised by height, is blocked by collision of
// the mask (the fighters' line query, which tests may script).
inline int32_t ChaseSightBlocked(const float* from, const float* to, float height, uint32_t mask) {
    const float a[4] = {from[0], from[1] + height, from[2], 0.0f};
    const float b[4] = {to[0], to[1] + height, to[2], 0.0f};
    return IsFighterLineBlocked(a, b, mask) ? 1 : 0;
}
