// The bowling game manager: created by the bowling action once the scene is ready, it owns the sequence
// machine, the resources, the collision world and the throw control, runs one sequence step per frame and
// then steps the world in a fixed order. Also the singleton scheme of the bowling objects.
#pragma once

#include <cstdint>
#include <memory>

#include "src/minigame/07Bowling/bowling_collision.h"
#include "src/minigame/07Bowling/bowling_game_parts.h"
#include "src/minigame/07Bowling/bowling_hact.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/minigame/07Bowling/bowling_unify.h"

class CCameraBase;
struct PadButtonState;

namespace mng_bowling {

class CBowlingManager;

constexpr int32_t kBowlingTalkId = 32375911;
// The ten layouts of the split challenge in cursor order, as standing masks (bit i for pin i + 1).
constexpr int32_t kSplitLayoutCount = 10;
constexpr uint32_t kSplitLayouts[kSplitLayoutCount] = {66, 528, 130, 580, 900, 322, 810, 538, 739, 1023};
// The pad button (bit 2) that, held in a 10-frame game, shows the whole score sheet.
constexpr uint32_t kScorePanelWholeButton = 1u << 2;

// Sequence numbers of the game machine.
enum EBowlingSeq : int32_t {
    Seq_None = 0,
    Seq_DebugMenu = 1,
    Seq_ReadStory = 2,
    Seq_Load = 3,
    Seq_Start = 4,
    Seq_PracticeAsk = 5,
    Seq_PlayerSetup = 6,
    Seq_GameStart = 7,
    Seq_SplitSelect = 8,
    Seq_SplitSet = 9,
    Seq_Stance = 10,
    Seq_Aim = 11,
    Seq_Unused12 = 12,
    Seq_Roll = 13,
    Seq_PinAction = 14,
    Seq_ThrowResult = 15,
    Seq_GameOver = 16,
    Seq_MatchResult = 17,
    Seq_ScoreResult = 18,
    Seq_Exit = 19,
    Seq_Restart = 20,
    Seq_HeatAction = 21,
    Seq_Count = 22,  // also "no current sequence"
};

// Helpers of the game loop that the capturing mode shares.
// One step of a left/right cursor on a pad state (with auto-repeat); returns -1, 0 or 1.
int32_t StepBowlingCursor(const PadButtonState* input, int32_t& value, int32_t min, int32_t max, bool wrap);
// The bowling listener's state of this frame and its decide and cancel presses; without an input state
// (no pad slot yet) the presses stay as they were set.
void ReadBowlingInput(CBowlingResourceMng* resources, const PadButtonState*& input, int32_t& decide, int32_t& cancel);
// A new bowling camera (made in the instance heap) listed in the entity registry under its class name,
// registered with the camera manager (which then owns it) and made current at once; `entry` is the
// manager's record of it. Without a camera manager the id stays -1 and the caller owns and steps it.
CBowlingCamera* CreateBowlingCamera(int32_t& id, CCameraBase*& entry);
// The camera manager is asked to remove a registered camera on its next update; one it never took is
// taken off the registry and deleted at once.
void DestroyBowlingCamera(CBowlingCamera*& camera, int32_t& id, CCameraBase*& entry);
// The deck of a lane racks the mask (how 0 fresh, 1 keeping the standing pins, 2 at once) and the pin
// indicator shows it.
void SetLanePins(CLane* lane, CBowlingScreen* hud, uint32_t mask, int32_t how);
void ShowBowlingBall(CBowlingBowl* ball, CBowlingHuman* bowler, bool visible);
// The gauge prompts of an aiming bowler: the confirm prompt on the position, direction and power gauges,
// with the direction gauge's second prompt; a deck still at work shows none. Submitted as one prompt
// command (an empty one where no prompt applies).
void SubmitAimPrompts(bool position, bool direction, bool power, bool deckIdle);
// The select-pause screen is up (its states 1 and 2 freeze the game's sequences).
bool BowlingSelectPauseHolds();
// Screen fades with a running flag each: a fade starts unless one of its kind runs; the done tests clear
// the flag once the fade in has ended or the fade out has reached black.
void StartBowlingFade(int32_t& running, int32_t frames, float target);
bool BowlingFadeInDone(int32_t& running);
bool BowlingFadeOutDone(int32_t& running);
// The frame's fade step: false while a running fade holds the sequences.
bool StepBowlingFades(int32_t& fadeIn, int32_t& fadeOut);

// The game's talks. A talk is requested when the action manager's talk controller exists, allows a talk
// and runs none (1; else 0 and nothing is asked). The controller is free when it exists and runs no talk.
int32_t RequestBowlingTalk(int32_t talkId, int32_t variant);
void CancelBowlingTalk(int32_t talkId);
bool BowlingTalkRunning();
bool BowlingTalkFree();
// The answer of the last talk, read once (the counter goes back to 0); 0 while none has come.
int32_t TakeBowlingTalkAnswer();
// The two parameters the pad prompt talk shows.
void SetBowlingTalkParams(int32_t a, int32_t b);

class CBowlingSeqMng : public CUnifyType<CBowlingManager> {
public:
    class CBowlingSeqData {
    public:
        virtual ~CBowlingSeqData() = default;
        int32_t current = Seq_Count;
        int32_t next = 0;
        int32_t step = 0;
        int32_t value = 0;
        int32_t enterPending = 1;
        int32_t done = 0;
        int32_t firstFrame = 1;
        int32_t switched = 0;
        int32_t counter = 0;
        int32_t timer = 0;
    };
    using Handler = void (*)(CBowlingSeqMng&);

    explicit CBowlingSeqMng(CBowlingManager* manager);

    void Start();
    void Step();
    void ChangeTo(int32_t n);
    void RestartGame();

    int32_t GetCurrent() const { return seq.current; }
    int32_t GetNext() const { return seq.next; }
    const CBowlingSeqData& Data() const { return seq; }

    int32_t subState = 0;
    CBowlingSeqData seq;
    Handler enter[Seq_Count];
    Handler update[Seq_Count];
    int32_t menuStep = 4;

private:
    template <void (CBowlingSeqMng::*F)()>
    static void Call(CBowlingSeqMng& s) {
        (s.*F)();
    }
    void Nothing() {}
    void EnterDebugMenu();
    void UpdateDebugMenu();
    void UpdateReadStory();
    void EnterLoad();
    void UpdateLoad();
    void EnterStart();
    void UpdateStart();
    void UpdatePracticeAsk();
    void EnterPlayerSetup();
    void UpdatePlayerSetup();
    // Asks talk `variant` while a talk is due; once it was asked, the answer after the talk (0: none yet).
    int32_t AskBowlingTalk(int32_t variant);
    void AskBowlingTalkWhileDue(int32_t variant);
    void UpdateGameStart();
    void EnterSplitSelect();
    void UpdateSplitSelect();
    void UpdateSplitSet();
    void EnterStance();
    void UpdateStance();
    void EnterAim();
    void UpdateAim();
    void EnterRoll();
    void UpdateRoll();
    void EnterPinAction();
    void UpdatePinAction();
    void EnterThrowResult();
    void UpdateThrowResult();
    void EnterGameOver();
    void UpdateGameOver();
    void EnterMatchResult();
    void UpdateMatchResult();
    void EnterScoreResult();
    void UpdateScoreResult();
    void EnterExit();
    void UpdateExit();
    void EnterRestart();
    void UpdateRestart();
    void EnterHeatAction();
    void UpdateHeatAction();
};

class CBowlingManager : public CUnify<CBowlingManager> {
public:
    CBowlingManager() = default;
    ~CBowlingManager() override;

    void Setup();
    void Update() override;
    // The bowling listener's state of this frame: the input every screen reads and the decide and
    // cancel presses.
    void ReadInput();
    void Shutdown();
    bool IsSceneReady();

    void FadeIn(int32_t frames);
    void FadeOut(int32_t frames);
    bool IsFadeInDone();
    bool IsFadeOutDone();
    void SetPins(uint32_t mask, int32_t how);
    void ShowBall(bool visible);
    void ResetBowlerPose();
    void ShowScorePanel(int32_t animation, bool forced);
    void SetFrameCount(int32_t n);
    // One step of a left/right cursor on the bowling listener's input (with auto-repeat); returns -1, 0 or 1.
    int32_t MoveCursor(int32_t& value, int32_t min, int32_t max, bool wrap);
    // In a 10-frame game the whole sheet shows while the button of bit 2 is held.
    void UpdateScorePanelHalf();
    void PickNextBowler();
    // The waiting bowler takes the turn (in the matches); in a two-player match the new bowler's pad, when
    // it is assigned, takes over the bowling listener, the heat actions and the pause screens.
    void SwitchBowler();
    // The action-button prompts of the current sequence, as one prompt command (empty where none applies).
    void SubmitButtonPrompts();
    // Dims the screen while the split layout is chosen.
    void DrawOverlay();
    void DrawAimGuide();
    void DrawHud();
    // In the split challenge the frame selector follows the cursor over the layouts.
    void DrawSplitHud();

    // The game set-up from the story state, throw evaluation and the results.
    void ReadStoryMatch();
    void ReadGameMode();
    void ReadCharacters();
    void PlaceBowlers();
    void EvaluateThrow();
    void ShowGameResult();
    void SaveBestScore();
    void SetResultFlags();
    void SetStoryMatchResult();
    bool IsLastFrame() const;
    bool IsGameOver() const;
    int32_t CountClearedSplits() const;
    // Against a hostess in the last frame: one standing pin of a fresh rack is highlighted as the target,
    // and the target counts as hit when it is down after the last ball.
    void PickTargetPin();
    void ResolveTargetPin();
    // The frame rules after a throw: the deck for the next throw and the frame bookkeeping; returns the
    // sequence that follows (16 when the game is over, else 10) and whether the bowler's frame is over.
    int32_t ApplyFrameRules(bool* frameOver);

    CBowlingScore& Score() { return resources->score; }
    // The game's camera, heat actions and throw styles, all held by the resources.
    CBowlingCamera* Camera() const { return resources != nullptr ? resources->camera : nullptr; }
    CBowlingHActManager* HeatActions() const { return resources != nullptr ? resources->heatActions : nullptr; }
    CThrowStyleManager* ThrowStyles() const { return resources != nullptr ? resources->styles : nullptr; }
    CLane* PlayerLane() { return resources != nullptr ? resources->GetLane(CBowlingResourceMng::kPlayerLane) : nullptr; }
    CBowlingScreen* Hud() { return resources != nullptr ? &resources->screen : nullptr; }
    // Decide and cancel presses of this frame, as the input layer reports them.
    bool DecidePressed() const { return decidePressed != 0; }
    bool CancelPressed() const { return cancelPressed != 0; }

    int32_t gameMode = 0;
    int32_t storyMatch = 0;
    int32_t storyMatchVariant = 3;
    int32_t playerCharacter = 19;
    int32_t opponentCharacter = 19;
    int32_t playerBowlerSlot = 0;
    int32_t opponentBowlerSlot = 1;
    int32_t framesPerGame = 3;
    int32_t frameCounter = 0;
    int32_t throwIndex = 0;
    int32_t practicePending = 0;
    int32_t practiceAnswered = 0;
    int32_t talkDue = 1;
    int32_t fadeOutRunning = 0;
    int32_t fadeInRunning = 0;
    int32_t hostessOpponent = 0;
    int32_t targetPinHit = 0;
    int32_t targetPin = 10;
    int32_t twoPlayersSetUp = 0;
    int32_t playerCount = 0;
    int32_t splitAttemptsLeft = 0;
    int32_t splitCursor = 0;
    int32_t splitLayoutInPlay = -1;
    int32_t splitResults[12] = {};
    uint32_t savedPingPong = 2;
    CBowlingHuman* currentBowler = nullptr;
    CBowlingHuman* waitingBowler = nullptr;
    CBowlingBowl* currentBall = nullptr;
    CBowlingSeqMng* sequences = nullptr;
    CBowlingEffectCameraMng* effectCameras = nullptr;
    CBowlingResourceMng* resources = nullptr;
    CCollision_Object* world = nullptr;
    CBAThrowParamControl* throwControl = nullptr;
    int32_t scorePanelKind = 6;
    int32_t scorePanelVariant = 3;
    int32_t rankingRun = 0;
    int32_t rankingPins = 0;
    int32_t reactionMotion = 11;
    int32_t reactionVoice = 7;

private:
    void HandInputTo(int32_t player);

public:
    int32_t decidePressed = 0;
    int32_t cancelPressed = 0;
    // The bowling listener's input state this frame (null while it has none).
    const PadButtonState* input = nullptr;
    int32_t minigameEnded = 0;
    uint32_t lastThrowStanding = kFullRack;
    // The heat-action archives have been asked for (once per game: asking again would reset the
    // heat-action manager).
    int32_t heatActionsRequested = 0;
};

}  // namespace mng_bowling
