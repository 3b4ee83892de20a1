// One game of darts: the set-up talks, the screens and title, each throw of a person or the CPU, the turn
// and inning changes, the award cut-ins, the game end, the result, the darts card, the prize and the
// play-again question, as a state machine stepped once a frame on the rules of DartsGameRules.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_dart.h"
#include "src/minigame/04Darts/darts_hact.h"
#include "src/minigame/04Darts/darts_rules.h"
#include "src/minigame/04Darts/darts_sequence.h"
#include "src/ptc/ptc_instance.h"

class CSIXAXISListener;
class CCCC;

namespace MGDarts {

class DartsManager;
class DartsFigure;
class MGDartsCamera;
class MGDartsCseRoulette;
class RuleSequence;

constexpr int32_t kDartsTalkPartner = 0x1EE0466;
constexpr int32_t kTalkHostActionId = 37;
constexpr int32_t kDartsCardActionId = 215;
constexpr int32_t kBartenderFigure = 21;
// The effect laid over the screen while the player aims (shown only while its story flag is set).
constexpr int32_t kDartsScreenParticle = 112340005;
constexpr int32_t kDartsScreenParticleFlag = 438;
// The prize roulette: its board, the first prize talk's partner and the talk after it.
constexpr float kPrizeBoardPosition[3] = {1.5f, 1.7301f, -5.3f};
constexpr int32_t kPrizeFirstTalkPartner = 0x8306D6;
constexpr int32_t kPrizeRepeatTalkPartner = 0x18306D3;
constexpr int32_t kRuleMessages[7] = {0x18306DF, 0x18306E0, 0x18300A6, 0x18300A7, 0x18306DE, 0x1830121, 0x1830122};
constexpr int32_t kRuleExplainedFlags[7] = {619, 620, 1474, 1475, 621, -1, 1551};
// Frames a requested talk may stay parked by the talk host (a speaker or partner it cannot find) before the
// game gives it up instead of waiting for ever.
constexpr int32_t kTalkStartTimeout = 300;

// Throw constants.
constexpr float kSwayRadius = 0.08f;
constexpr float kAimReach = 0.22f;
constexpr float kAimEase = 0.1f;
constexpr int32_t kHumanLaunchWait[3] = {26, 20, 14};
constexpr int32_t kCpuAimFrames = 60;
constexpr int32_t kCpuLaunchWait[3] = {86, 54, 36};
constexpr uint32_t kLaunchCues[3] = {0x2770002, 0x2770000, 0x2770001};
constexpr uint32_t kHitCues[3] = {0x2770005, 0x2770003, 0x2770004};

class GameSequence : public Sequence, public DartsGameRules {
public:
    // nextCode is the code the game finishes with unless the play-again answer changes it.
    GameSequence(DartsManager* manager, int32_t nextCode);
    ~GameSequence() override;

    void Update() override;
    void Draw3D() override;
    void Draw2D() override;
    int32_t IsFinished() override { return m_finished; }
    int32_t GetNextSequence() override { return m_next; }
    int32_t IsPauseRestricted() override { return m_state == 60 || m_state == 61 ? 1 : 0; }
    int32_t GetPauseMode() override { return kPauseNoOpinion; }
    bool HidesLetterbox() override { return m_state == 40; }

    // ---- one dart (the throw model)
    void BeginHumanThrow();
    void BeginCpuThrow();
    void UpdateAim();
    // True once the throw is released and its wait is over.
    bool DetectThrow();
    void LaunchDart();
    DartsThrow ClassifyLanding(const float point[2]) const;

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    DartsDart& CurrentDart() { return m_darts[m_player][m_dart < 0 ? 0 : m_dart > 2 ? 2 : m_dart]; }
    DartsFigure* ThrowFigure(int32_t player) const { return m_throwFigure[player]; }

    // One step of the state machine (Update runs it and then the per-frame tail).
    void Step();
    void FrameTail();
    // While a window owns the screen the common screen stays hidden; afterwards the current state's object
    // comes back.
    void FollowOverlay();
    int32_t TitleVariant() const;

    DartsManager* m_owner = nullptr;
    Sequence* m_child = nullptr;
    int32_t m_finished = 0;
    int32_t m_next = 0;
    int32_t m_started = 1;
    int32_t m_state = 15;
    int32_t m_timer = 0;
    int32_t m_throwStarted = 0;
    int32_t m_flightTimer = 0;
    int32_t m_dartFlying = 0;
    DartsDart m_darts[2][3];
    DartsFigure* m_hactFigure[2] = {};
    DartsFigure* m_throwFigure[2] = {};
    CCCC* m_talkHost = nullptr;
    MGDartsCseRoulette* m_roulette = nullptr;
    MGDartsCamera* m_camera = nullptr;
    CSIXAXISListener* m_listeners[2] = {};
    CSIXAXISListener* m_ownListener = nullptr;
    int32_t m_screenHidden = 0;
    int32_t m_cameraEffectOn = 0;
    int32_t m_viewCooldown = 0;
    int32_t m_inRuleView = 0;
    int32_t m_rouletteMode = 0;
    int32_t m_rouletteAngle = 0;
    int32_t m_rouletteSpeed = 0;
    int32_t m_rouletteSpin = 0;
    float m_mouse[2] = {};
    float m_pull[6] = {};
    float m_pullAccumulator = 0.0f;
    int32_t m_gestureStarted = 0;
    int32_t m_releaseTimer = 0;
    int32_t m_hactTimer = 0;
    int32_t m_lastMouseY = 0;
    PtcLink m_screenParticle;

private:
    void ChooseGame();
    void ChooseStoryOpponent();
    void CreateFigures();
    void CreateGameScreen();
    void SetupScreens();
    void ShowHint();
    bool UsesMouse() const;
    void EaseAim(const float to[2]);
    void SetCameraMode(int32_t mode);
    bool Confirm() const;
    bool Cancel() const;
    uint32_t Pressed(int32_t player, uint32_t mask) const;
    bool TalkRunning() const;
    // The talk host can take a talk now (or there is none to ask): a request it refuses is parked and
    // would be read as a talk that has already ended.
    bool TalkFree() const;
    bool RequestTalk(int32_t message, int32_t variant);
    bool RequestTalkWith(int32_t partner, int32_t message);
    // True once a requested talk has run and ended, or once a request the host parked has been given up.
    bool TalkEnded();
    void DeleteChild();
    // What the start scene's first frame does to the screens and the camera.
    void StartSceneBegins();
    void ResetDarts();
    // The board frame turned by the wheel's angle.
    DartsMatrix WheelFrame() const;
    void StartRoulette();
    void EndRoulette();
    // Keeps the screen particle in front of the current camera, shown only while it is wanted.
    void PlaceScreenParticle();
    int32_t m_talkRequested = 0;
    int32_t m_talkSeen = 0;
    int32_t m_talkWait = 0;
    // The last talk asked for was given up without running: its question has no answer.
    int32_t m_talkGaveUp = 0;
    int32_t m_talkPartner = 0;
};

}  // namespace MGDarts
