// The round of golf: the golfers, their balls, the course, the camera and the turn order. Its behaviour is a
// state machine of member-function pointers: one says what Update does this frame, one what Draw draws, one
// names the overlay of the late 2-D pass; the pause answer is stored with every state.
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_base.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_partner.h"
#include "src/minigame/19Golf/golf_vec.h"
#include "src/ptc/ptc_instance.h"

class CCSEObjAll;
class CFileBase;
class CSIXAXISListener;
class Human;
class reactive_object;
class CSprite;
class CSprPopupWindow;
class CCameraMotion;
class CSpriteSelectWindow;
class CSEObj;
class IStagePartMesh;

namespace mng_golf {

class CGolfBall;

class CGolfCamera;
class CGolfManager;
class CGolfPlayer;

constexpr int32_t kGolfPauseAllowed = 37;
constexpr int32_t kGolfPauseBlocked = 2;

// A hostess's voice by column: 0-21 are the cues of her golf sheet, 22-27 six cues of her general sheet; 0 for
// a hostess or column outside the table.
uint32_t GolfHostessCue(uint32_t hostess, int32_t column);
// The cue of a struck ball by the ground it was struck from: rough, bunker, or any other.
uint32_t GolfImpactCue(uint32_t lie);
// A golfer's own voice by column 0-10 of the character's sheet (characters 0-3); 0 outside the table.
uint32_t GolfGolferCue(int32_t character, int32_t column);
constexpr uint32_t kGolfGridRows = 64;
constexpr uint32_t kGolfGridRowPoints = 4096;

// The heading turn of the free aim: blocked(n) answers whether the swing at ball heading minus n degrees
// is blocked. 0 when the swing is free; otherwise the nearer free side (the minus side on a tie), one extra
// degree beyond it when it is more than one degree away; 0 when every offset is blocked.
template <typename Blocked>
float GolfFreeAimTurn(Blocked blocked) {
    int32_t p = -1, m = -1;
    for (int32_t n = 0; n < 180 && p < 0; ++n)
        if (blocked(float(n)) == 0) p = n;
    for (int32_t n = 0; n < 180 && m < 0; ++n)
        if (blocked(float(-n)) == 0) m = n;
    if (p >= 0 && (m < 0 || p < m)) return float(p > 1 ? -(p + 1) : -p);
    if (m >= 0) return float(m > 1 ? m + 1 : m);
    return 0.0f;
}

class CGolfPlay final : public CGolfBase {
public:
    using Handler = void (CGolfPlay::*)();
    using PauseHandler = int32_t (CGolfPlay::*)() const;

    explicit CGolfPlay(CSIXAXISListener* listener);
    ~CGolfPlay() override;

    // The pause question: 37 lets the pause menu open, 2 blocks it.
    int32_t AnswerPause() const { return (this->*m_pauseAnswer)(); }
    int32_t PauseAllowed() const { return kGolfPauseAllowed; }
    int32_t PauseBlocked() const { return kGolfPauseBlocked; }
    // The stance words of the golfers' motions each frame before the update: the putter stance, the feet
    // refreshed while the aim turns, and the slope stance while the golfer in turn stands at the ball.
    void UpdateGolferPoses();
    // Queries of the computer golfers about the golfer in turn and the hole.
    void GetBallPosition(GolfVec* out) const;
    int32_t GetBallHoleState() const;
    void GetCupPosition(GolfVec* out) const;
    int32_t GetStrokesToPar() const;
    static int32_t IsBallGroundUnplayable(int32_t kind);
    // The computer golfer's putt: the flag out of the cup and the golfer in turn half seen through.
    void TakeFlagOut();
    void DrawLate();
    void Draw() override;
    void Update() override;
    void SetPartnerCharacter(int32_t hostess) { m_partnerCharacter = hostess; }
    // The hostess (kind 7) or the mission's story companion (kind 5) that walks beside the player.
    // The one built last is the one that stays: a model already there is taken out of the world first.
    void CreateHostessPartner(int32_t hostess);
    void CreateMissionPartner();
    void ReleasePartnerModel();
    // The club, spin and lie levels of the golfer whose turn begins (0 player 1, 1 player 2).
    void StartTurn(int32_t golfer);
    void CreateSecondPlayer();
    // Player 2's controller for the number of players chosen; an existing one is never replaced.
    void SetRivalController(int32_t players);
    // Services of the computer golfers.
    void ResumeAfterPartner() { NextShot(1); }
    void SetStrokes(int32_t strokes);
    void StartPartnerTurn();
    void EndRoundFromPartner() { EndVersusFromPartner(); }
    void ClearGolferGhost();
    void SetStageFlag(uint32_t value) { m_course.SetStageFlag(value); }

    // A state change stores the update handler and its pause answer together.
    void SetUpdateHandler(Handler h, PauseHandler pauseAnswer = &CGolfPlay::PauseAllowed);
    // The pending wind arrow survives only DrawPlay and DrawFlight, the hole panel only DrawHoleIntro.
    void SetDrawHandler(Handler h);
    bool IsOtherGolferTurn() const;
    // The late 2-D pass: the requested wind arrow, and in scene passes 3 and 4 the overlay the tag names.
    static int32_t CurrentScenePass();

    // Hole set-up: the shot state cleared, a new wind, the camera reset, the hole's area and fly-over camera.
    void SetupHole();
    void ResetShotState();
    // One nearest-the-pin shot from the tee of the current hole, in a fresh wind; the stroke count stays.
    void SetupPracticeShot();
    // The hole of the round, 1-9; the manager holds it.
    int32_t CurrentHole() const;

    // The half-shot button: full power 0.99 of the club's launch power, half power 0.5 x 1.18, both times
    // the lie factor.
    void ToggleHalfShot();
    // The club that carries the scaled distance to the cup; the launch takes the lie factor, not 0.99.
    void ChooseClubByDistance(CGolfPlayer* golfer);
    // On the green the putter, elsewhere the club by distance.
    void ChooseClubForLie();
    void SetLieFactor(int32_t groundKind);
    // The club buttons at address: previous club first, next club only while previous is not held.
    void ChangeClub();
    // The aim buttons at address turn the ball (twice the step at half frame rate) unless the swing area
    // would be blocked.
    void SetAim(int32_t firstStroke);
    int32_t IsSwingBlocked(float offset) const;
    // The same test at any ball: the versus opponent stands at her own.
    int32_t IsSwingBlockedAt(const CGolfBall& ball, float offset) const;
    // The spin buttons (not for the putter): the first that repeats nudges the impact offset.
    void ChooseSpin();
    // Turns the ball's aim toward the cup.
    void AimAtCup();
    // Kind 1 the wood, 2 the iron, 3 the putter: spawned once, then handed to the golfer in turn.
    void HoldClubProp(int32_t kind);
    reactive_object* ClubProp(int32_t kind) const;
    void DestroyClubProp(int32_t kind);
    // The pin flag: on the cup of each hole, turned to face the wind.
    reactive_object* PinFlag() const;
    void PlacePinFlag(bool hide);
    void ShowPinFlag(bool shown);
    void EmptyGolferHands();
    // The golfer in turn drawn at 0.3 for this frame, where the putter view looks past it.
    void SetGolferSeeThrough();
    void SetImpactBand(int32_t groundKind);
    int32_t m_clubLevel = 0;
    uint32_t m_lieLevel = 0;

    // Update states.
    void HandlerNone() {}
    void UpdateAddress();
    void UpdateWaitStage();
    // The view button at address: the green with the putter near the cup, else the landing point.
    void RequestView();
    void UpdateViewTarget();
    void UpdateViewGreen();
    void LeaveView();
    // The aim buttons inside a view: the aim turns only toward playable ground and a swing the stance allows.
    void SetViewAim();
    // The view-turn and view-tilt buttons; a turn past a full circle wraps (or, over the green, starts again).
    void TurnAndTiltView(bool wrapToZero);
    // The camera's line of sight, 2 above the ground, meets something (its ground kind when asked).
    bool IsViewLineBlocked(uint32_t* kind) const;
    // A two-player golfer takes over: a short pause that any button ends from the 16th frame, at most 101.
    void UpdateTurnStart();
    // Back from a view: three frames of the camera behind the golfer, then address.
    void UpdateReturnToAddress();
    // The three-press swing: the gauge rises from 2/43 to the top and falls to -0.16; the power press on
    // the way up (or in the two frames after the top) fixes the power, the impact press near 0 the accuracy.
    void UpdateSwing();
    void UpdateSwingImpact();
    // No impact press: the ball leaves with no power once the gauge reaches the bottom; the stroke counts.
    void UpdateWhiff();
    // The single-press putt gauge and the putter's stroke that follows it.
    void UpdatePutt();
    void UpdatePuttStroke();
    // One frame at the impact of a press before the band.
    void UpdateEarlyImpact();
    // Between the tutorial's talks: once no talk runs or waits, the next demonstration by m_tutorialStep.
    void UpdateTutorialStep();
    // The tutorial's demonstrations: the aim swung right and back, the club walked up to 5 and down to 1, the
    // half shot on and off, the spin in four directions, the power gauge abandoned, full power, the impact.
    // Steps come every 31 frames; each demonstration but the last goes back to the tutorial talk.
    void UpdateTutorialDemo0();
    void UpdateTutorialDemo1();
    void UpdateTutorialDemo1Back();
    void UpdateTutorialDemo2();
    void UpdateTutorialDemo3();
    void UpdateTutorialDemo4();
    void UpdateTutorialDemo5();
    void UpdateTutorialDemo6();
    void EndTutorialDemo();
    bool TutorialStepDue();
    void TutorialDemoFrame();
    void TutorialSetClub(int32_t club);
    // lo and hi bound the nudges of the impact offset per axis; the shared 15-bit generator chooses.
    void ScatterImpact(uint32_t lo, uint32_t hi);
    // The launch snapshot the hole-out replay restores.
    void TakeLaunchSnapshot();
    // The ball of the golfer in turn leaves: the shot prepared, its launch kept, the flight started and the
    // first contact predicted into m_landPos.
    void LaunchBall();
    // The exact impact's effects, its cue and the HUD's perfect-shot flash.
    void PlayPerfectImpact();
    // The rumble pattern of the pad of the golfer in turn.
    void Vibrate(int32_t pattern);
    // The ball in flight: stepped, watched, chased; judged once it rests and the camera settled.
    void UpdateBallFlight();
    // The first point over playable ground on the line from `from` toward `to`, or the zero vector.
    static GolfVec FirstPlayablePoint(GolfVec from, GolfVec to);
    void BallAtRest();
    void UpdateShotResult();
    void UpdatePracticeResult();
    void UpdateGiveUp();
    void ReleaseShotEffects();
    void ReleaseClubProps();
    // A penalty stroke: from the 41st frame or a confirm press the ball goes back where it was played
    // (out of bounds) or is dropped on dry ground on the line back (water).
    void UpdateOutOfBounds();
    void UpdateWaterDrop();
    // The sixth dry hit on the line back from the water with a stance and level ground; false when none.
    bool FindDropPoint();
    // The holed shot played again: the swing seen three times (a putt once), then the ball into the cup.
    void BeginHoleOutReplay();
    void UpdateReplayBackswing();
    void UpdateReplayImpact();
    void UpdateReplayFlight();
    // The practice window after a shot: play on, the same shot again, or quit.
    void UpdateSelect();
    void UpdateSelectDecided();
    void UpdateNextHoleFade();
    // The window cursor over `items` rows by the up and down buttons; returns the choice.
    uint32_t StepWindowChoice(uint32_t items);
    void HoverWindowChoice(uint32_t items);

    // The hole opening: the fly-over once its camera file has loaded, then how the hole begins.
    void UpdateHoleCamera();
    void UpdateHoleFlyOver();
    void BeginHole();
    CCameraMotion* FlyOverCamera() const;
    // The tutorial question on the first hole of the first round.
    void UpdateTutorialOffer();
    void UpdateTutorialAnswer();
    // The tutorial's talk of m_tutorialStep, requested once a talk can start; the HUD hidden meanwhile.
    void UpdateTutorialTalk();
    // The partner model beside a point at the end of a hole (story partner and hostess only).
    void PlacePartnerNear(GolfVec p);

    // Shot effects and voices: the four held effect references are 0 perfect shot, 1 impact and cup-in,
    // 2 bunker and rough, 3 landing; a new effect replaces what its reference held.
    void PlayEffectAt(int32_t slot, uint32_t id, GolfVec at);
    void StopEffect(int32_t slot);
    void PlayImpactEffect();
    void PlayBunkerEffect();
    void PlayRoughEffect();
    void PlayGroundEffects();
    void PlayLandingEffect(GolfVec at);
    void StopLandingEffect();
    void PlayPerfectShotEffect();
    void PlayCupEffect();
    void CallLongShot();
    // d is strokes minus par, or 0x7FFFFFFF to take it from the golfer in turn.
    void AnnounceHoleResult(int32_t d);
    void ReactPartnerToHole();
    void ReactPartnerToShot();
    void PlayHoleReaction();
    void ReactDoublesPartner();
    // Sets up the next stroke and decides whose turn it is (keepTurn 1: not handed to the doubles partner).
    void NextShot(int32_t keepTurn);
    // The stroke played again from where the last one was played; a penalty stroke is taken back.
    void RetryShot();
    void ReturnFromPartnerTurn();
    // The heading offset the swing may use: the nearer free side, one extra degree beyond a far one.
    float FindFreeAim() const;
    void PlaceGolferAtBall(CGolfPlayer* golfer);
    void PlacePartnerBesideBall();
    // 1 when the hole was given up at seven over par (rearm: the next shot is set up first).
    int32_t CheckStrokeLimit(int32_t rearm);
    void UpdateHoleOver();
    void FinishHoleMode4();
    void FinishHoleMode8();
    void StartRivalTurn();
    void EndDoublesFromPartner();
    // The versus opponent ends the match on her turn after hole 3: it ends as a match, as the player's own
    // ending does, not as the doubles' round.
    void EndVersusFromPartner();
    int32_t GetPartnerStrokes() const;
    void ShowGolfersAfterCard();
    // Everyone at the end of a round or game: scene 1 at the cup, 2 at the tee, 3 two golfers at the cup,
    // 4 golfer and partner at the cup; result 1-4, 4 the best.
    void PoseRoundResult(int32_t scene, int32_t result);
    int32_t GolferIndex(const CGolfPlayer* golfer) const { return golfer != nullptr && golfer == m_golfer2 ? 1 : 0; }
    // The golfer g plays: in turn with its club, the other one's hidden, its pad listening.
    void GiveTurnTo(CGolfPlayer* golfer);
    void GiveHonourTo(CGolfPlayer* golfer);
    void SetCameraTarget();
    // An abandoned swing: the gauge runs down while the golfer swings back, then the golfer stands at the
    // ball again.
    void UpdateSwingCancel();
    // False while the partner model stands within 7 degrees of the line from the ball along its aim.
    bool IsLineClear() const;
    void UpdatePartnerTurn();
    void UpdateRivalTurn();
    // A talk of the doubles partner: the golfer out of sight and the HUD hidden until the talk event ends,
    // then back at the ball.
    void UpdateTalkEvent();
    // On the green of holes 1 and 9 of the doubles, the partner's talk of the hole unless it has played:
    // true when it was started (the round then waits in UpdateTalkEvent).
    bool StartDoublesPuttTalk();
    // The doubles partner (mode 8) and the versus opponent (mode 4) are made on the first hole that needs them.
    void UpdateCreateRival();
    void UpdateCreateCooperatorA();
    // While the manager shows its own screens: everyone on the course keeps still, clubs and balls hidden.
    void UpdateIdle();
    void HideHud();
    // Each HUD object restarted at frame 0, held and hidden.
    void ResetHud();
    // Course, ball and aim aids without the HUD, under the score card.
    void DrawWorldAids();

    // The green's height levels, one row of crossing points per level, built when the ball lies on the
    // green and then put in line order and smoothed.
    void BuildGreenGrid();
    void OrderGreenContours();
    // The point where p-q crosses the height a (an end, or the middle of a level edge); zero outside.
    static GolfVec LevelCrossing(GolfVec p, GolfVec q, float a);
    // The ground below p (raised by 0.0165), or p raised by 1 without ground.
    static GolfVec GroundPointBelow(GolfVec p);
    // The five distance rings of the nearest-the-pin game, cast again on every draw.
    void BuildPinRings();
    void DrawPinRings();
    // A band of 1.2 pixels between two world points; nothing when an end is not beyond the near plane.
    void DrawGridLine(GolfVec a, GolfVec b, uint32_t colour);
    void DrawGreenContours();
    int32_t IsContourPointSkipped(uint32_t row, uint32_t k) const;
    // The contour colour of a level t steps above (below: negative) the cup.
    static uint32_t ContourColour(float t);
    // The exact-impact band as an arc of quads on the 1024 x 768 screen: 18, 36 or 54 degrees wide.
    void DrawImpactBandArc(float w);
    // The aim marker mesh at p, sized by its distance to the camera and turned to face it.
    void DrawAimIndicator(GolfVec p, float distance);
    // 0 asks for the wind arrow in the next late pass; 1 renders the asked-for arrow into its texture.
    void DrawOverheadMap(int32_t mode);
    uint32_t m_windArrowRequested = 0;
    int32_t m_windArrowMesh = -1;  // the wind mesh last rendered (0-2 for 200-202), -1 none
    // The partner model beside the ball: `distance` away at the ball's heading + `turn` degrees, facing that
    // way; `cast` puts it on the ground found straight below.
    void PlacePartnerModel(float turn, bool cast);
    // Draw states and overlay tags. OverlayMapPending must stay a function of its own: the late pass
    // compares the tag against it and against HandlerNone.
    void OverlayMapPending() {
        ++m_overlayMapRequests;
        DrawOverheadMap(0);
    }
    void DrawHoleIntro();
    // The hole-intro panel: hole, length and par, and the decision prompt from the 61st frame of the state.
    void DrawHolePanel();
    void DrawPartnerTurn();
    void DrawRivalTurn();
    // The play HUD at the ball: the panels and gauges over the ball, the course and the aids in the world.
    void DrawPlay();
    void DrawFlight();
    void DrawShotResult();
    void DrawHoleOut();
    // Mode 1 only, while m_ringFrames counts down: the distance rings around the cup.
    void DrawPracticeRings();
    // The practice window after a shot: play on (or again from the start once holed), retake, or quit.
    void DrawSelect();
    // DrawPlay with the whose-turn banner of the two-player match.
    void DrawTurnBanner();

    // ---- HUD panels on the play layout; each shows its objects and sets every node it uses.
    void DrawHoleInfoPanel();
    // factor 0 takes the lie factor.
    void DrawClubPanel(int32_t club, float range, float powerMode, float factor);
    // Shows the club-change flash; true once it has played out and is put away again.
    bool ShowClubChangeFlash();
    void DrawLieSpinPanel(int32_t kind, GolfVec offset, float factor, int32_t spin);
    void DrawGroundPanel(int32_t kind);
    void DrawShotDistancePanel(float distance, int32_t club);
    void DrawPinIndicator(float distance, GolfVec cup);
    // World x and z to the course map's screen x (first component) and y (third), at one scale per hole.
    GolfVec MapToCourseMap(GolfVec p, int32_t angle);
    void DrawCourseMap();
    void DrawSwingGauge(float gauge, float power, float impact, int32_t maxPower, int32_t impactTaken);
    void DrawHoleResultPanel(int32_t result, int32_t strokes);
    void DrawGiveUpPanel();
    void DrawWindPanel();
    void DrawStrokeNumber(int32_t n);
    void DrawPuttGauge(float gauge, float power);
    void DrawNearestPinPanel();
    void ShowOutOfBoundsLabel();
    void ShowWaterLabel();
    void ShowExactImpactLabel();
    // Object 4 restarted at frame 0, let run while paused off, held and hidden.
    void ResetHudObject4();
    // The displayed range of the club: its carry at the club level times the power mode.
    float ClubRange(int32_t club) const;
    // The play layout's object n shown (hold flag cleared, un-hidden); null without it.
    CSEObj* ShowHudObject(int32_t n);
    float m_cursorAlpha = 0;
    // The tutorial question in its popup window above the yes / no window (from the second frame of the offer).
    void DrawTutorialQuestion();
    // The hole-out replay: the course, the HUD hidden but for its replay label (object 38).
    void DrawReplay();

    Handler m_drawHandler = &CGolfPlay::DrawHoleIntro;
    Handler m_overlayTag = &CGolfPlay::HandlerNone;
    Handler m_updateHandler = &CGolfPlay::UpdateAddress;

    CGolfManager* m_manager = nullptr;
    CCSEObjAll* m_layout = nullptr;
    CSIXAXISListener* m_listener1 = nullptr;
    CSIXAXISListener* m_listener2 = nullptr;       // player 2's in a two-player match; owned
    CSIXAXISListener* m_activeListener = nullptr;  // the golfer in turn's
    CGolfCourse m_course;
    CGolfPlayer* m_golfer1 = nullptr;
    CGolfPlayer* m_golfer2 = nullptr;
    CGolfPlayer* m_currentGolfer = nullptr;  // alias of one of the two
    CGolfPlayer* m_honourGolfer = nullptr;   // alias: plays first on the next hole
    GolfVec m_addressPos{};
    CGolfCamera* m_camera = nullptr;  // the camera manager owns it once registered
    uint32_t m_cameraId = 0;
    bool m_cameraRegistered = false;
    CGolfCooperator* m_teammate = nullptr;  // the doubles partner; owned
    CGolfPartner* m_opponent = nullptr;     // the versus opponent; owned
    int32_t m_partnerReady = 0;
    Human* m_partnerHuman = nullptr;  // the partner walking beside the player; owned
    // The grid buffers are large: without them the grid and the rings draw nothing.
    GolfVec* m_gridPoints = nullptr;
    uint32_t* m_gridCounts = nullptr;
    CFileBase* m_pendingFile = nullptr;
    uint32_t m_holeCameraId = 0;
    bool m_holeCameraRegistered = false;
    GolfVec m_wind{};
    GolfVec m_targetPos{0, -50, 0, 0};
    GolfVec m_prevTargetPos{0, -50, 0, 0};
    GolfVec m_landPos{};
    float m_gauge = 0;
    float m_shotPower = 0;
    float m_impact = 0;
    float m_lieFactor = 1.0f;
    float m_impactBand = 0.2f;
    float m_powerMode = 1.0f;
    float m_aimRate = 0;
    float m_viewYaw = 0;
    float m_viewPitch = 0;
    uint32_t m_stateFrames = 0;
    uint32_t m_subFrames = 0;
    uint32_t m_windowChoice = 0;
    uint32_t m_clubChanged = 0;
    uint32_t m_spinKind = 0;
    uint32_t m_lineHintGiven = 0;
    uint32_t m_aimBlocked = 0;
    uint32_t m_inputTaken = 0;
    uint32_t m_hudHoldFrames = 0;
    uint32_t m_viewEntered = 0;
    uint32_t m_lie = 37;
    uint32_t m_motionFrames = 0;
    uint32_t m_exactImpactFrames = 0;
    uint32_t m_spinLevel = 0;
    uint32_t m_partnerKind = 0;
    uint32_t m_hostessIndex = 0;
    uint32_t m_hostessLineDone = 0;
    uint16_t m_tutorialStep = 0;
    // The demonstrations' counter: frames since the last step, or the phase of demonstrations 0 and 4.
    uint32_t m_demoCounter = 0;
    // Set when the tutorial reaches full power; the HUD hands it to the swing gauge once and clears it.
    uint32_t m_maxPowerFlag = 0;
    uint32_t m_landingHoldFrames = 0;
    uint32_t m_ringFrames = 0;
    uint32_t m_gaugeFalling = 0;
    uint32_t m_impactTaken = 0;
    GolfVec m_replayVel{};
    GolfVec m_replaySpinAxis{};
    GolfVec m_replayAimDir{};
    GolfVec m_replayNormal{0, 1, 0, 0};
    float m_replayLoft = 0;
    float m_replayHeading = 0;
    int32_t m_vibration = -1;  // the last rumble pattern asked for
    int32_t m_rivalHoleStarted = 0;  // the doubles partner plays this hole
    int32_t m_resultScene = 0;
    GolfVec m_cameraSnapshot{};
    // Entity ids of the spawned wood, iron and putter props (0: none yet) and their resource names.
    uint32_t m_clubProps[3] = {};
    uint32_t m_extraProp = 0;  // entity id of the pin flag (0: none)
    CSpriteSelectWindow* m_selectWindow = nullptr;
    CSprPopupWindow* m_popupWindow = nullptr;
    CSprite* m_cursorSprite = nullptr;  // the aim-blocked cursor
    // Stage meshes 101 and 102 (the aim indicator) and 200-202 (the wind arrow); not owned.
    IStagePartMesh* m_aimMeshes[5] = {};
    int32_t m_extraTexture = 0;  // 1 while the round holds its render texture
    // The shot's effect instances, let go at the end of the round.
    PtcLink m_effectRefs[4];
    char m_clubPropNames[3][10] = {};
    int32_t m_mode = 0;
    int32_t m_protagonist = 0;
    int32_t m_partnerCharacter = 0;
    PauseHandler m_pauseAnswer = &CGolfPlay::PauseAllowed;
    uint32_t m_gridDensity = 3;
    uint32_t m_effectIds[6] = {0x6B400E6, 0x6B400E1, 0x6B400E2, 0x6B400E3, 0x6B400E4, 0x6B400E5};
    int32_t m_poseUpdates = 0;
    int32_t m_lateDraws = 0;
    int32_t m_draws = 0;
    int32_t m_updates = 0;
    int32_t m_hudDraws = 0;
    int32_t m_holePanelDraws = 0;
    int32_t m_overlayMapRequests = 0;
};

}  // namespace mng_golf
