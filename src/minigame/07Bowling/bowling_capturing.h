// The capturing mode: a stripped-down bowling game on the player's lane, where one bowler throws again and
// again with full physics, with no match, talk or story. The score records the throws; the bowling screen
// is driven but never drawn. It has its own singleton (slot kUnifyCapturingManager), sequence machine and
// throw control, and reuses the resources (lanes, screen, camera marks, stage, sounds) of the game.
//
// Nothing in the game enters it: a developer tool calls CBowlingCapturingManager::Enter while the bowling
// action runs, and the action then steps the mode instead of the game.
#pragma once

#include <cstdint>
#include <memory>

#include "src/minigame/07Bowling/bowling_capture_file.h"
#include "src/minigame/07Bowling/bowling_capture_recorder.h"
#include "src/minigame/07Bowling/bowling_collision.h"
#include "src/minigame/07Bowling/bowling_game_parts.h"
#include "src/minigame/07Bowling/bowling_hact.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "src/minigame/07Bowling/bowling_unify.h"

class CCameraBase;
struct PadButtonState;

namespace mng_bowling {

class CBowlingCapturingManager;

class CBowlingCapturingSeqMng : public CUnifyType<CBowlingCapturingManager> {
public:
    static constexpr int32_t kStates = 7;
    static constexpr int32_t kNone = 7;
    class CBowlingSeqData {
    public:
        virtual ~CBowlingSeqData() = default;
        int32_t current = kNone;
        int32_t requested = 0;
        int32_t enterPending = 1;
        int32_t firstUpdate = 1;
        int32_t timer = 0;
    };
    using Handler = void (*)(CBowlingCapturingSeqMng&);

    explicit CBowlingCapturingSeqMng(CBowlingCapturingManager* manager);
    virtual ~CBowlingCapturingSeqMng() = default;

    // A change takes effect at the next step, whose entry runs first.
    void ChangeTo(int32_t n);
    void Step();
    int32_t GetCurrent() const { return seq.current; }
    int32_t GetRequested() const { return seq.requested; }

    CBowlingSeqData seq;
    Handler enter[kStates];
    Handler update[kStates];

private:
    template <void (CBowlingCapturingSeqMng::*F)()>
    static void Call(CBowlingCapturingSeqMng& s) {
        (s.*F)();
    }
    static void Nothing(CBowlingCapturingSeqMng&) {}
    void EnterLoad();
    void UpdateLoad();
    void EnterAim();
    void UpdateAim();
    void EnterRoll();
    void UpdateRoll();
    void EnterPinAction();
    void UpdatePinAction();
    void EnterResult();
    void UpdateResult();
};

// The throw input of the capturing mode: the game's throw control with one state fewer (2 position,
// 3 direction, 4 power, 5 spin, 6 released), the pad alone for position, direction and power, and no
// talks, hints, score panel or effect camera.
class CBACapturingThrowParamControl : public CUnifyType<CBowlingCapturingManager> {
public:
    enum EState : int32_t {
        kIdle = 0,
        kUnused = 1,
        kPosition = 2,
        kDirection = 3,
        kPower = 4,
        kSpin = 5,
        kReleased = 6,
        kStates = 7,
    };
    using Handler = void (*)(CBACapturingThrowParamControl&);

    explicit CBACapturingThrowParamControl(CBowlingCapturingManager* manager = nullptr);
    virtual ~CBACapturingThrowParamControl() = default;

    void Reset();
    // One frame; true in the frame the spin state releases the ball.
    bool Step();
    int32_t GetState() const { return state; }

    int32_t state = 0;
    int32_t requestedState = 0;
    int32_t enterPending = 1;
    int32_t confirmed = 0;
    int32_t firstUpdate = 1;
    int32_t timer = 0;
    int32_t step = 0;
    float spinAccumulator = 0.0f;
    float value = 0.0f;
    int32_t swing = 1;
    int32_t position = 0;
    int32_t directionStep = 0;
    float directionValue = 0.0f;
    int32_t powerStep = 0;
    float powerValue = 0.0f;
    int32_t spinStep = 0;
    float spinValue = 0.0f;
    Handler enter[kStates];
    Handler update[kStates];

private:
    void EnterPosition();
    void UpdatePosition();
    void EnterDirection();
    void UpdateDirection();
    void EnterPower();
    void UpdatePower();
    void EnterSpin();
    void UpdateSpin();
    template <void (CBACapturingThrowParamControl::*F)()>
    static void Call(CBACapturingThrowParamControl& c) {
        (c.*F)();
    }
    static void Nothing(CBACapturingThrowParamControl&) {}
};

class CBowlingCapturingManager : public CUnify<CBowlingCapturingManager> {
public:
    CBowlingCapturingManager() = default;
    ~CBowlingCapturingManager() override;
    CBowlingCapturingManager(const CBowlingCapturingManager&) = delete;
    CBowlingCapturingManager& operator=(const CBowlingCapturingManager&) = delete;

    // The developer entry: fills the singleton slot with a new manager and sets it up (nothing when the slot
    // is filled already). Release empties the slot and tears the manager down.
    static CBowlingCapturingManager* Enter();
    static CBowlingCapturingManager* Get();
    static void Release();

    void Setup();
    void Update() override;
    void Teardown();
    // The bowling action's scene passes: the aim guide in pass 12, nothing else.
    void DrawPass(int32_t scenePass);

    void FadeIn(int32_t frames);
    void FadeOut(int32_t frames);
    bool IsFadeInDone();
    bool IsFadeOutDone();
    // The deck racks the mask and the bowler's routine aims for it.
    void SetPins(uint32_t mask, int32_t how);
    void PrepareNextThrow();
    void ShowBall(bool visible);

    CLane* PlayerLane();
    CBowlingScreen* Hud();
    CBowlingScore* Score();
    // The camera and heat actions, held by the resources.
    CBowlingCamera* Camera() const { return resources != nullptr ? resources->camera : nullptr; }
    CBowlingHActManager* HeatActions() const { return resources != nullptr ? resources->heatActions : nullptr; }
    bool DecidePressed() const { return decidePressed != 0; }
    bool CancelPressed() const { return cancelPressed != 0; }
    int32_t MoveCursor(int32_t& v, int32_t min, int32_t max, bool wrap);

    int32_t modeWord = 2;
    int32_t characterWord = 19;
    int32_t bowlerSlot = 0;
    int32_t startWord = 0;
    int32_t fadeOutRunning = 0;
    int32_t fadeInRunning = 0;
    int32_t throwIndex = 0;
    int32_t knocked = 0;
    CBowlingHuman* bowler = nullptr;
    CBowlingBowl* ball = nullptr;
    CBowlingCapturingSeqMng* sequences = nullptr;
    CBowlingResourceMng* resources = nullptr;
    CCollision_Object* world = nullptr;
    CBACapturingThrowParamControl* throwControl = nullptr;
    // Released on teardown when set; the mode itself sets none of them.
    std::unique_ptr<capture::CThrowActionRecorder> recorder;
    std::unique_ptr<CCaptureThrowActionFileManager> captureFiles;

    const PadButtonState* input = nullptr;
    int32_t decidePressed = 0;
    int32_t cancelPressed = 0;
    int32_t setUp = 0;
    // The heat-action archives are asked for once: each request starts their manager afresh.
    int32_t heatActionsRequested = 0;
};

}  // namespace mng_bowling
