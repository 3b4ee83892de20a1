// CActionManager: the single owner of all actions. It creates actions by id, keeps the id table and
// the priority-sorted update list, destroys actions through a deferred queue, holds the game-mode
// and game-speed stacks with the timing derived from them, the time-scale groups, the scene passes
// with their per-pass draw lists, the camera cross-fade state and the mode-change callbacks.
#pragma once

#include <cstdint>

#include "src/otl/link.h"

class CActionBase;
class CVisibleBase;
class CDrawBase;
class CSceneBase;
class CInputDeviceListener;

constexpr int32_t kActionIdCount = 312;     // ids 0 to 311 are used
constexpr int32_t kActionIdTableSize = 314;
constexpr int32_t kScenePassCount = 23;
constexpr uint32_t kPassNodeCapacity = 8192;
constexpr int32_t kSpeedStackSize = 32;
constexpr int32_t kSpeedStackTop = 31;
constexpr int32_t kModeStackSize = 16;
constexpr int32_t kTimeGroupCount = 5;
constexpr uint32_t kModePop = 0x7FFFFFFD;  // a mode request that pops
constexpr uint32_t kVoiceGameMode = 15;    // voiced talk: the story's spoken scenes
constexpr int32_t kSpeedPop = -1;          // a speed request that pops
constexpr uint32_t kPauseLikeModes = 0x61018;      // modes 3, 4, 12, 17, 18
constexpr uint32_t kSystemPauseStateMask = 0x1FE;
constexpr float kGravityPerTick = 0.0027222224f;   // 9.8 x (1/60)^2
constexpr uint32_t kFrameResultQuit = 0x80004005;

// A mode-change callback node: a function of (old mode, new mode).
class CActManCallback {
public:
    using Function = void (*)(uint32_t oldMode, uint32_t newMode);
    explicit CActManCallback(Function function) : m_function(function), m_link(this) {}
    Function m_function;
    otl::link<CActManCallback> m_link;
};

// The six pass orders.
enum ePassOrder : int32_t {
    ePassOrderNormal = 0,
    ePassOrderPaused = 1,
    ePassOrderAll = 2,
    ePassOrderWorld = 3,
    ePassOrderCrossFadeFirst = 4,
    ePassOrderCrossFadeSecond = 5,
    ePassOrderCount = 6,
};

struct PassOrder {
    int32_t count;
    CSceneBase* passes[kScenePassCount];
};

struct PassNodeList {
    uint32_t count;
    CDrawBase* nodes[kPassNodeCapacity];
};

struct CrossFadeVec {
    float x, y, z;
};

class CActionManager {
public:
    class InputListener;

    CActionManager();
    virtual ~CActionManager();

    CActionManager(const CActionManager&) = delete;
    CActionManager& operator=(const CActionManager&) = delete;

    // ---- actions
    void Register(CActionBase* action);
    void QueueDestroy(CActionBase* action, uint32_t immediate);
    void DestroyAction(CActionBase* action);
    void FlushDestroyQueue();
    void DestroyAll();
    CActionBase* GetById(int32_t id) const;
    CActionBase* FirstInUpdateList() const { return m_updateList.next_owner(); }
    // Selects a caption and its hold time on the survival caption (action 220) when it lives; done is 1 when
    // no caption action lives, none is selected or the selected one has stopped playing.
    void SendSurvivalCaption(int32_t kind, int32_t frames);
    int32_t IsSurvivalCaptionDone();

    // ---- game speed, modes and time scales
    int32_t PushRequest(uint32_t speed);
    int32_t PushClearRequest();
    // A game-mode request for the next frame (a mode to push, or kModePop); a full list refuses it (and says
    // so).
    void PushModeRequest(uint32_t mode);
    void UpdateGameSpeed();
    void UpdateTiming();
    void UpdateGameModes();
    void SetGameMode(uint32_t mode);
    uint8_t IsPauseMode(uint32_t flag) const;
    int32_t SetTimeScale(int32_t group, float scale);
    float GetScaledDeltaTime(int32_t index) const;
    CActManCallback* AddModeCallback(CActManCallback::Function function);
    void RemoveModeCallback(CActManCallback* node);
    int32_t GetPauseMode(int32_t pauseType);

    // ---- draw nodes of the scene passes
    void AddPassNode(int32_t pass, CDrawBase* node);
    void RemovePassNode(int32_t pass, CDrawBase* node);
    otl::link<CVisibleBase>& VisibleList() { return m_visibleList; }
    otl::link<CDrawBase>& DrawList() { return m_drawList; }

    // ---- the frame
    uint32_t RunFrame();
    int32_t StartCameraCrossFade(int32_t kind, float duration, int32_t fadeIn);
    void UpdateCrossFade();
    void DrawCrossFade();
    float GetCrossFadeOffset() const;
    void SwapCameraMatrices();
    bool IsFrameRateHalved() const;
    bool IsDrawSkipped() const;

    // ---- the HUD-hide count: non-zero raises it, zero lowers it (not below 0); while it is above zero the
    // fighter manager is locked. ResetHudHide zeroes it and unlocks.
    void AddHudHide(int32_t raise);
    void ResetHudHide();
    int32_t m_hudHideCount = 0;
    // Two state values kept with the HUD-hide count; the show pub resumes the battle music with its flag
    // set when both are non-zero.
    int32_t m_hudStateValues[2] = {0, 0};
    // While set, screens that read input on their own (the slot screen) leave it alone for the frame.
    void SetBlocking(int32_t on) { m_blocking = on != 0 ? 1 : 0; }
    int32_t IsBlocking() const { return m_blocking; }
    int32_t m_blocking = 0;
    uint32_t m_returnFlags[2] = {0, 0};  // the built-in return object's completion flags, raised as a minigame ends
    uint32_t m_cheerSwitch = 1;          // minigames may place cheering people while it is on
    // The window that owns the screen while it is up (a talk window and the like); screens that draw their
    // own texts leave them out while it is set. Set and cleared by the window's owner.
    bool HasOverlayWindow() const { return m_overlayWindow != nullptr; }
    CActionBase* m_overlayWindow = nullptr;
    // The heat-action display: the character a minigame's cut-in shows (the character index + 1; 0 for none).
    // The minigame that plays the cut-in writes it and clears it once the shot is over.
    struct HeatActionDisplay {
        uint8_t character = 0;
    };
    HeatActionDisplay m_heatActionDisplay;

    // The view-focus record: two points and a direction a cut-in camera gives the frame to frame its subject.
    struct ViewFocus {
        float points[2][4] = {};
        float direction[4] = {};
    };
    ViewFocus m_viewFocus;

    // ---- state (read and written directly by the subsystems that drive it)
    uint8_t m_pauseLike = 0;
    uint32_t m_frameCounter = 0;
    uint32_t m_gameClock = 0;
    uint32_t m_unpausedFrameCounter = 0;
    uint32_t m_totalFrameCounter = 0;
    uint32_t m_gameSpeed = 1;
    uint32_t m_speedOverride = 0;
    int32_t m_speedDepth = 1;
    uint32_t m_speedStack[kSpeedStackSize] = {1, 1};
    int32_t m_speedRequestCount = 0;
    int32_t m_speedRequests[kSpeedStackSize] = {};
    int32_t m_framesPerSecond = 60;
    float m_framesPerSecondF = 60.0f;
    float m_frameLength = 1.0f / 60.0f;
    float m_gravityStep = kGravityPerTick;
    float m_groupFrameLength[kTimeGroupCount] = {};
    uint32_t m_gameMode = 0;
    uint32_t m_modeMask = 1;
    int32_t m_modeDepth = 1;
    uint32_t m_modeStack[kModeStackSize] = {};
    int32_t m_modeRequestCount = 0;
    uint32_t m_modeRequests[kModeStackSize] = {};
    // The frame-state value some per-model cloth adjustments test (who sets it belongs to the frame's owner).
    int32_t m_frameState = 0;
    // A 16-bit word of the stage state that the fighter-training match start clears before the arena takes
    // over (what else reads it belongs to the stage state's owner).
    uint16_t m_stageWord = 0;
    CActionBase* m_idTable[kActionIdTableSize] = {};

    PassOrder* m_currentOrder = nullptr;
    CSceneBase* m_scenePasses[kScenePassCount] = {};
    PassOrder m_passOrders[ePassOrderCount] = {};

    // camera cross-fade
    uint32_t m_crossFadeFlags = 0;  // bit 1 running, bit 0 drawing this frame
    int32_t m_sweepIndex = 0;
    int32_t m_crossFadeKind = 0;
    float m_crossFadeElapsed = 0.0f;
    float m_crossFadeDuration = 0.0f;
    float m_crossFadeStartBlend = 0.0f;
    float m_crossFadeBlend = 0.0f;
    float m_crossFadeTargetBlend = 1.0f;
    uint16_t m_crossFadeFov = 9102;
    float m_crossFadeNear = 0.1f;
    float m_crossFadeFar = 1000.0f;
    uint8_t m_crossFadeAlpha = 255;
    CrossFadeVec m_crossFadeEye = {0.0f, 0.0f, 0.0f};
    CrossFadeVec m_crossFadeTarget = {0.0f, 0.0f, 1.0f};
    CrossFadeVec m_crossFadeUp = {0.0f, 1.0f, 0.0f};
    float m_savedView[16] = {};
    float m_savedProjection[16] = {};

    float m_globalTimeScale = 1.0f;
    float m_globalTimeScale2 = 1.0f;
    float m_groupScale[kTimeGroupCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float m_groupScaleSquared[kTimeGroupCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float m_requestedGroupScale[kTimeGroupCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

    InputListener* m_inputListener = nullptr;
    CInputDeviceListener* GetInputListener() const;

    PassNodeList m_passLists[kScenePassCount];
    PassNodeList m_framePassLists[kScenePassCount];

    // The first-frame set-up of every new action that is not unseen, suspended or killed (the boot load's end).
    void RunPendingFirstFrames() { RunFirstFrameStep(); }

private:
    // A walk of the update list under way: the action it takes next. An action destroyed at once while
    // walks run hands each walk its own successor, so no walk steps onto a deleted action.
    struct UpdateWalk {
        CActionBase* next;
        UpdateWalk* outer;
    };
    // Calls fn on every action of the update list, front to back, reading the next one before the call.
    template <class Fn>
    void WalkUpdateList(Fn fn);

    void RaisePostEffectCapture();
    void RunFirstFrameStep();
    void RunUpdateStep();
    void RunPostUpdateStep();
    void RunLateUpdateStep();
    void PrepareTargets(bool rebuilt, bool halfSkip);
    void DrawPausedBackground();

    otl::link<CActionBase> m_updateList;
    otl::link<CActionBase> m_destroyQueue;
    otl::link<CVisibleBase> m_visibleList;
    otl::link<CDrawBase> m_drawList;
    otl::link<CActManCallback> m_callbacks;
    UpdateWalk* m_walks = nullptr;
    // Mode-change walks of the callback list under way, each with the callback it calls next; a removed
    // callback hands each walk its successor.
    struct CallbackWalk {
        CActManCallback* next;
        CallbackWalk* outer;
    };
    CallbackWalk* m_callbackWalks = nullptr;
};

// The one action manager; null before game initialisation creates it.
extern CActionManager* g_pActionManager;
// The action manager runs in game mode 15 (voiced talk); false without a manager.
bool IsVoiceGameMode();
// The pause menu's pass order is running (the game is paused); false without a manager.
bool IsPausedPassRunning();

// Frame-rate ratio (frames per second / 60) and its inverse, published by the timing step.
extern float g_FrameRateRatio;
extern float g_FrameRateRatioInverse;

// Creates the action of an id under a parent (null for none); null when no type covers the id.
CActionBase* CreateAction(int32_t id, CActionBase* parent);
// The live action registered under an id, or null (also when there is no manager).
CActionBase* GetActionById(int32_t id);
