// CBilliardTaskTable: the task that owns the table. It holds the sixteen balls, plays one player's turn
// (aiming, the cue-tip point and the stroke), plays a shot in fixed sub-steps until every ball has settled,
// answers the rules' questions about the table afterwards, and racks and places the balls between shots.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_ball_iterator.h"
#include "src/minigame/05Billiard/billiard_collision.h"
#include "src/minigame/05Billiard/billiard_model.h"
#include "src/minigame/05Billiard/billiard_screens.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_task.h"

class CBilliardTaskList;
class CMtRandom;

namespace mng_billiard {

class CBilliardInputBase;
class CBilliardSceneEntities;
class CBilliardTaskLive;
class CBilliardTaskCamera;
class CBilliardTaskRule;

// The part of the table's state a replay copies: which balls are in play and down (and where), and a frame
// tag. The table refreshes it after every simulated frame and every set-up.
struct BilliardTableSnapshot {
    bool inPlay[16] = {};
    bool pocketed[16] = {};
    int32_t pocket[16] = {};
    uint32_t frame = 0;
};

// A shot chosen without the pad (a CPU's choice or a scripted shot).
struct BilliardPlannedShot {
    float yaw = 0.0f;  // the shot direction
    float power = 0.0f;
    float tipX = 0.0f, tipY = 0.0f;
    float elevation = 0.0f;
    uint8_t targets[2] = {255, 255};  // the two balls aimed at on the carom table
    float yawOffset = 0.0f;
};

struct TableTurnParams {
    int32_t Mode = 2;  // 0 lag, 1 break, 2 normal shot (also the stroke kind)
    int32_t TargetBall = 0;
    const BilliardPlannedShot* PlannedShot = nullptr;
    uint8_t* ViewMode = nullptr;
    const CBallNumberIterator* LegalBalls = nullptr;
    int32_t BlendFirstCamera = 0;
    const void* PlayerSound = nullptr;
    int32_t BreakCameraFlag = 0;
    int32_t Reserved = 0;
    int32_t SpecialTurn = 0;
    int32_t PlayerIndex = 0;
    int32_t AimOnly = 0;
};

struct ShotRecord {
    int32_t ballIndex = 0;
    float power = 0.0f;
    float yaw = 0.0f;
    float yawOffset = 0.0f;
    float tipX = 0.0f, tipY = 0.0f;
    float earlierTipX = 0.0f, earlierTipY = 0.0f;
    float elevation = 0.0f;
    int32_t kind = 2;
    const void* playerSound = nullptr;
};

// What the stroke input keeps between frames: the lowest tip point the cue reaches (found when the stroke
// begins), the tip point in use, the timing of a planned stroke and the last second of stick samples.
struct BilliardStrokeInput {
    static constexpr int32_t kRing = 60;
    float baseTip[3] = {};  // tip x, tip y, elevation
    bool baseCentre = false;
    float currentTip[3] = {};
    float plannedTimer = 0.0f;
    uint16_t plannedDelay = 0;
    float side[kRing] = {};
    float power[kRing] = {};
    int32_t index = 0;
};

// The guide drawn while aiming: the dotted path of the cue ball and what it predicts.
struct BilliardGuideResult {
    uint8_t firstBall = 255;
    uint8_t secondBall = 255;
    BVec4 direction;  // the cue ball's direction after the first contact
    BVec4 contact;    // the cue ball's centre at that contact
};
struct BilliardGuide {
    static constexpr int32_t kMaxPoints = 96;
    BVec4 points[kMaxPoints];
    int32_t count = 0;
    int32_t ContactPointIndex = -1;
    float brightness[kMaxPoints] = {};
    int32_t lightCounter = 0;
    BilliardGuideResult GuideResult;
};

struct BilliardPairCorrection {
    BVec4 direction;
    BVec4 point;
    int32_t ballA = 0, ballB = 0;
};
struct BilliardCorrectionList {
    static constexpr int32_t kCapacity = 4;
    BilliardPairCorrection records[kCapacity];
    int32_t count = 0;
};

// The default shot-camera description handed to the live view.
struct BilliardShotCameraData {
    float startYaw = 0.0f;
    BVec4 start;
    int32_t notBreak = 0;
    int32_t counts[2] = {16, 16};
    float angles[2] = {0.0f, 0.0f};
    // A replay's view names the balls it follows (nonzero weight) rather than the balls the table marks,
    // which the running shot marks on its own.
    int32_t useWeights = 0;
    float weights[16] = {};
    // A point the view turns to keep in the picture besides the followed balls.
    int32_t useExtraPoint = 0;
    BVec4 extraPoint;
    // A fixed view of a point: the eye stays where the orbit puts it and looks at the point.
    int32_t fixedView = 0;
    BVec4 viewPoint;
};

struct ShotRequest {
    int32_t speedMode = 0;  // 0 normal, 1 fast, 2 faster
    int32_t BreakShot = 0;
    const BilliardCorrectionList* CorrectionList = nullptr;
    const ShotRecord* shots[2] = {};
    const BilliardShotCameraData* replayCamera = nullptr;
};

struct BilliardCueStroke {
    uint8_t StrokeState = 0;
    BVec4 StrikeTarget;
    float Travel = 0.0f;
    float StrokeSpeed = 0.0f;
    uint16_t StrokeTimer = 0;
    float ContactDistance = 0.087f;
    uint8_t CueFlags = 0;  // 0x02 the cue model is shown
};

// The shot block that follows the balls: both cue strokes and the table-level shot record.
struct BilliardShotBlock {
    BilliardCueStroke strokes[2];
    uint8_t ShotFlags = 0;
    uint8_t FirstContactBall = 255;
    uint8_t FirstPocketedBall = 0;
    uint8_t ClickSoundCooldown = 0;
    int32_t SubstepGroupCount = 0;
    int32_t StrikeSubstepGroup = 0;
    int32_t FramesSinceLastPocket = 0;
};

struct BilliardTableState {
    CBilliardBall balls[16];
    BilliardShotBlock shot;
};
// Copies the sixteen balls and the live shot block.
inline void CopySimulationState(BilliardTableState& to, const BilliardTableState& from) { to = from; }

constexpr uint8_t kShotBallContact = 0x01, kShotCushionContact = 0x02, kShotBreakSoundPending = 0x04,
                  kShotNotBreak = 0x08;
constexpr BVec4 kHeadSpot{-0.684f, 0.769f, 0.0f, 0.0f};
constexpr BVec4 kFootSpot{0.655f, 0.769f, 0.0f, 0.0f};

class CBilliardTaskTable final : public CBilliardTask<CBilliardTaskTable>, public IBilliardBallSource {
public:
    CBilliardTaskTable();

    // What the screens show of ball `ball`: its table position and state flags.
    bool GetBallView(uint32_t ball, float position[4], uint8_t* flags) const override;

    // The collision model and task list to use instead of the running scene's (null: the scene's).
    void Attach(const CBilliardModel* model, CBilliardTaskList* tasks, CMtRandom* random = nullptr);

    void Update() override;
    bool IsBlocking() override;

    // --- turn (the handler chain of one player's turn) ---
    void Start(const TableTurnParams& params);
    void StartShot(const ShotRequest& request);
    void TrackShotBalls();
    void SetSlowMotion(bool on) { SlowMotion = on ? 1 : 0; }
    bool IsInStrokePhase() const;
    void SaveState() { CopySimulationState(SavedState, Live); }
    void RestoreState() {
        CopySimulationState(Live, SavedState);
        RefreshSnapshot();
    }
    void SaveBallsBeforeShot();
    void ClearBallsBeforeShot() { HasBallsBeforeShot = 0; }
    void ForwardToRecorder(float a, float b, float c);
    void BeginTurnReset();

    void AimSetup();
    void AimBegin();
    void WaitCameraForAim();
    void AimHandler();
    void AimDone();
    void StrokeSetup();
    void WaitCameraForStroke();
    void StrokeHandler();
    void AimReturn();
    void Fire();
    void FinishTurn();
    void OnShotSetup();
    void OnShotFinished();
    void RuleBookDetour();
    void RuleBookOpen();
    void RuleBookWait();
    void RuleBookResume();
    void Idle() {}
    // The ball models follow the balls (the scene's entities, or the attached ones).
    void PresentBalls();
    void AttachEntities(CBilliardSceneEntities* entities) { m_entities = entities; }
    // The guide, the cue models and the tip marker.
    void UpdateGuide();
    void DrawGuide();
    // The cue models: in the stroke phase the shooter's cue at the tip point, pulled back by the power input;
    // while a shot plays each stroke slot's cue where its stroke has it (off once the stroke is done).
    void PlaceCueModels();
    // Both cue models off: their strokes no longer show them and the entities are switched off at once,
    // since outside a shot nothing else places or hides them.
    void HideCueModels();
    // The tip marker: a small red sphere at the enlarged tip point while the cue view shows the stroke.
    void TipDebugDraw();
    // In the scene's debug mode: every ball in play (as it stood before the shot while that copy is kept)
    // as its debug model, and the cue ball's spin as an arrow.
    void DrawBallsDebug();
    // The handler call; the scene pass 10 call then also draws the balls' debug view.
    void InvokeHandler(int32_t binding) override;

    // --- aiming and stroke input ---
    // The input the shooter plays with (the attached one, else the match's answer for the player).
    CBilliardInputBase* PlayerInput() const;
    void AttachInput(CBilliardInputBase* input) { m_input = input; }
    CBilliardInputBase* AttachedInput() const { return m_input; }
    // The guide's first predicted ball is one the shooter may play first.
    bool IsOnLegalBall() const;
    void ShowHelpMessage(int32_t slot, const char* text);
    void ClearHelpMessage(int32_t slot) { MessageShown[slot & 3] = 0; }
    void ResetAimAngles(bool pitch);
    // Whether the last second of stroke samples is a steady pull let go; power and side when it is.
    bool TestRelease(float* power, float* side) const;
    void MakeStroke(float power, float side);
    void UpdateIndicatorMode();

    // --- shot guide ---
    // Rebuilds the guide path; the first predicted ball, -1 when none.
    int32_t PredictGuide();
    int32_t GuideFollowCount() const;

    // --- ball simulation ---
    void OnSimulationFrame();
    bool StepSimulation(uint32_t steps);
    void RunSubsteps();
    void CollideBallWithShape(CBilliardBall& ball, const CBilliardCollision::CShape& shape);
    bool AreAllBallsSettled() const;

    // --- cue stroke and strike ---
    static BVec4 GetTipContactPoint(BVec4 centre, float yaw, float tipX, float tipY, bool enlarged);
    BVec4 GetStrikePoint(int32_t ball, float yaw, float tipX, float tipY) const;
    void UpdateTipPoints();
    bool FindCueElevation(BVec4 tip, float yaw, float* elevation, BVec4* butt) const;
    bool CueTouchesBall(const BilliardCueStroke& stroke, const ShotRecord& shot, float extra) const;
    void GetCueAxis(const BilliardCueStroke& stroke, const ShotRecord& shot, BVec4* tip, BVec4* axis) const;
    bool UpdateCueStroke(int32_t slot);
    void Strike(const ShotRecord& shot);
    void StrikeBall(int32_t ball, float power, float yaw, float tipX, float tipY, float earlierTipX,
                    float earlierTipY, int32_t kind);
    void StrikeBallToward(int32_t ball, float power, BVec4 direction, float tipX, float tipY, float earlierTipX,
                          float earlierTipY, int32_t kind);
    static float GetShotSpeed(const ShotRecord& shot) { return GetStrokeSpeed(shot.kind, shot.power); }

    // --- table queries ---
    CBilliardBall& GetBall(uint32_t i) { return Live.balls[i & 15]; }
    const CBilliardBall& GetBall(uint32_t i) const { return Live.balls[i & 15]; }
    uint8_t GetFirstContactBall() const { return Live.shot.FirstContactBall; }
    bool HasFirstContact() const { return Live.shot.FirstContactBall != 255; }
    bool HadBallContact() const { return (Live.shot.ShotFlags & kShotBallContact) != 0; }
    bool HadCushionContact() const { return (Live.shot.ShotFlags & kShotCushionContact) != 0; }
    int32_t GetSubstepGroupCount() const { return Live.shot.SubstepGroupCount; }
    float GetMaxSpeed() const;
    bool IsInPlay(uint32_t i) const;
    bool IsPocketed(uint32_t i) const;
    bool HasCrossedCentre(uint32_t i) const;
    bool TouchedCushion(uint32_t i) const;
    bool IsBallOffTable(uint32_t i) const;
    bool OverlapsOtherBall(uint32_t i) const;
    // The lowest ball number in play that is not a cue ball, 0 when none is left.
    uint32_t GetLowestObjectBall() const;
    uint32_t CountGroupInPlay(int32_t group) const;
    uint32_t CountGroupPocketed(int32_t group) const;
    uint32_t CountObjectBallsInPlay() const;
    uint32_t CountObjectBallsOnTable() const;
    uint32_t CountPocketedObjectBalls() const;
    uint32_t CountPocketedBalls() const;
    bool IsAnyBallOffTable() const;
    bool IsAnyObjectBallPocketed() const;
    bool OverlapsAnyBall(BVec4 point, uint32_t excluded, float extra) const;
    void SetShotRecord(int32_t ball, float power, float yaw, float yawOffset, float tipX, float tipY,
                       float earlierTipX, float earlierTipY, float elevation, int32_t kind);
    void SetShotRecordToward(int32_t ball, float power, BVec4 direction, float yawOffset, float tipX, float tipY,
                             float earlierTipX, float earlierTipY, float elevation, int32_t kind);

    // --- racks and placement ---
    void RackBalls(int32_t gameType, bool flag);
    void RackNineBall();
    void RackRotation(bool withCueBall);
    void RackEightBall();
    void SetUpFourBall();
    void SetUpCueBallOnly();
    void SetUpLag();
    void PlaceRack(const uint8_t* order, int32_t n, const int16_t* angles, int32_t m);
    void SeparateOverlaps();
    void SpotBall(uint32_t i, BVec4 point);
    void PlaceBall(uint32_t i, BVec4 point);
    bool IsPlacementFree(BVec4 point) const;
    static bool IsClearOfPockets(BVec4 point);
    // Every ball's motion and per-shot state (contacts, pocket, technique and centre-line marks) cleared;
    // whether it is in play, down or a cue ball stays.
    void ResetBallMotion();
    void StopAllBalls();
    void PutBallInPlay(uint32_t i);
    void TakeAllOutOfPlay();
    void TakeFallenOutOfPlay();
    void TakePocketedOutOfPlay();

    // --- what the match, the main task and the replay read ---
    // No shot is being played.
    bool IsResting() const;
    // Racks the balls of a rule set for the table shown before a game.
    void PreviewRack(int32_t ruleSet);
    bool IsBallOnTable(uint32_t ball) const { return ball < 16 && IsInPlay(ball) && !IsPocketed(ball); }
    void SetBallOnTable(uint32_t ball, bool on);
    void SaveSnapshot(BilliardTableSnapshot& out) const { out = m_state; }
    void LoadSnapshot(const BilliardTableSnapshot& in) { m_state = in; }
    // The re-run of a shot from a snapshot under a camera variant (0 behind the cue ball, 1 following the
    // ball, 2 from its pocket).
    void ReplayShot(uint32_t ball, uint32_t variant) {
        m_replayBall = ball;
        m_replayVariant = variant;
        ++m_replays;
    }
    // Puts ball n back in play as close to the point (x, y, z) as it fits.
    void RespotBall(uint32_t n, const float point[3]);
    const char* GetMirrorPattern(uint32_t n) const;
    uint32_t GetMirrorPatternCount() const;
    // Refreshes the replay's view of the balls.
    void RefreshSnapshot();

    // --- members ---
    int32_t CueIndex = 0;
    TableTurnParams Turn;
    ShotRecord Shot;
    float AimYaw = 0.0f;
    float ViewYaw = 0.0f;
    bool FreeLook = false;
    float ViewPitch = 0.0f;
    bool AutoAimReached = false;
    bool StrokeFlag = false;
    bool GuideVisible = false;
    bool CueView = false;
    bool TipChosen = false;
    float ChosenElevation = 0.0f;
    BVec4 TipPoint, TipPointEnlarged, CueButt;
    bool CueClear = false;
    Handler SavedHandler = nullptr;
    float MousePower = 0.0f;
    float TipTarget[2] = {};
    BilliardStrokeInput Stroke;
    BilliardGuide Guide;
    // The shot being played.
    int32_t SpeedMode = 0;
    int32_t BreakShot = 2;
    const BilliardCorrectionList* CorrectionList = nullptr;
    const ShotRecord* StrokeShots[2] = {};
    const BilliardShotCameraData* ReplayCamera = nullptr;
    BilliardShotCameraData DefaultCamera;
    uint8_t TableFlags = 0;
    int32_t SlowMotion = 0;
    CBilliardTaskLive* LiveTask = nullptr;
    int32_t HasBallsBeforeShot = 0;
    CBilliardBall BallsBeforeShot[16];
    BilliardTableState Live;
    uint8_t MessageShown[4] = {};
    const char* HelpText[4] = {};  // the text each help slot shows
    BilliardTableState SavedState;
    CBilliardTaskCamera* CameraTask = nullptr;
    CBilliardTaskBase* MatchScreenTask = nullptr;
    CBilliardTaskBase* BallGuideTask = nullptr;
    bool TasksLooked = false;
    uint8_t PairOrder[16] = {};

    // For the result screen and the replay.
    int32_t m_previewRack = -1;
    float m_currentBallPosition[4] = {};
    float m_aimHeading = 0.0f;
    BilliardTableSnapshot m_state;
    uint32_t m_replayBall = 0, m_replayVariant = 0, m_replays = 0;
    uint32_t m_replayBallDownFrames = 0;

private:
    const CBilliardModel* Model() const;
    CBilliardTaskList* Tasks() const;
    CMtRandom& Random();
    CBilliardTaskBase* FindTask(int32_t id) const;
    bool IsCaromTable() const;
    bool CameraTransitionDone() const;
    void MakeFramingCamera(BilliardCameraRecord& out) const;
    // The camera of the aim or the stroke for the current view mode.
    void MakeAimCamera(BilliardCameraRecord& view) const;
    void PlaceCamera(bool snap, bool blend);
    void ResetBallsForRack(uint32_t first, uint32_t last);
    void HandlePairContact(CBilliardBall& a, CBilliardBall& b);
    void CollideWithTable(CBilliardBall& ball);

    const CBilliardModel* m_model = nullptr;
    CBilliardTaskList* m_tasks = nullptr;
    CMtRandom* m_random = nullptr;
    CBilliardInputBase* m_input = nullptr;
    CBilliardSceneEntities* m_entities = nullptr;
};

}  // namespace mng_billiard
