// The mission: the top-level game mode built from one descriptor row, with its life states and the start
// sequence the manager runs for it, and the mission manager that switches from one mission to the next.
#pragma once

#include <cstdint>

#include "src/mission/mission_desc.h"

class CMissionCommand;
class CMissionCompare;
class CMissionManager;
class CMissionActionManager;
class CMissionCallBack;
class CMissionParam;
class CHumanPreload;

constexpr int32_t kMissionOwnedActions = 64;
constexpr int32_t kMissionPlayTimeCap = 215999940;  // 999:59:59 at 60 frames a second

// Life states of a mission.
enum eMissionState : int32_t {
    eMissionStarting = 1,
    eMissionStopping = 2,
    eMissionRunning = 3,
    eMissionIdle = 4,
    eMissionSequenceFirst = 5,
    eMissionSequenceLast = 13,
};
// Bits of CMission::m_stateFlags.
constexpr uint32_t kMissionSequenceRunning = 0x80000000u;
constexpr uint32_t kMissionChaseRunning = 0x40000000u;
constexpr uint32_t kMissionKeepsStage = 0x20000000u;

class CMission {
public:
    explicit CMission(const SMissionDesc* desc = nullptr);
    virtual ~CMission();
    CMission(const CMission&) = delete;
    CMission& operator=(const CMission&) = delete;

    virtual void Start() {}
    virtual void Terminate() {}
    virtual void Activate() {}
    virtual void OnSwitchRequested() {}
    virtual bool IsReadyToLeave() { return true; }
    virtual bool IsReadyToEnter() { return true; }
    virtual void Notify(int32_t /*state*/) {}
    virtual void ResetWorld() {}
    virtual int32_t IsFightActive() { return 0; }
    virtual void Finish(bool success);
    virtual void Retire();
    virtual void Update() {}
    virtual void TickState1() {}
    virtual void TickState2() {}
    virtual void LeaveSubMission();
    virtual void EnterSubMission();
    virtual bool IsStageReady();

    // The four life states: idle -> starting -> running -> stopping -> idle.
    void AdvanceState();
    void PrepareStart(const SMissionDesc* outgoing);
    void PrepareRestart(bool commit);
    void RefreshModels();

    // Actions the mission holds in the mission action manager.
    void RequestAction(int32_t id, int32_t parentId);
    void ReleaseAction(int32_t id);
    void RetainAction(int32_t id);
    void ReleaseAllActions();
    void DropPreload();

    CMissionCommand* m_command = nullptr;
    CMissionCompare* m_compare = nullptr;
    int32_t m_state = eMissionIdle;
    uint32_t m_stateFlags = 0;
    int32_t* m_ownedActions = nullptr;  // kMissionOwnedActions ids; kNoActionId is a free entry
    CHumanPreload* m_preload = nullptr;
    int32_t m_reservedId = -1;
    SMissionDesc m_desc;
    int32_t m_countdown = 0;
    CMissionManager* m_manager = nullptr;

    // The type code, under the name the game's queries read it by (the descriptor's own field).
    int32_t& m_kind = m_desc.type;
    int32_t& m_number = m_desc.type;
    // The last value handed to the mission's parameters while no manager runs (tools and tests).
    int32_t m_param = 0;
    // The mode word: a heat action sets it to 1 on every frame it plays.
    int32_t m_mode = 0;
    // Whether the mission holds the world still (set by the kinds that do).
    bool m_halted = false;
    bool IsHalted() const { return m_halted; }
};

class CMissionManager {
public:
    CMissionManager();
    virtual ~CMissionManager();
    CMissionManager(const CMissionManager&) = delete;
    CMissionManager& operator=(const CMissionManager&) = delete;

    bool RequestMission(int32_t type);
    void Step();
    void UpdateMission(CMission* mission);
    const SMissionDesc* FindDesc(int32_t type) const;
    CMission* GetActiveMission() const;
    // No mission change pending, and the main mission, when there is one, running.
    bool IsIdle() const {
        return m_switchState == 0 && (m_mainMission == nullptr || m_mainMission->m_state == eMissionRunning);
    }
    uint32_t GetMissionFlags() const;
    // The situation number the action manager's pause decision takes.
    int32_t GetPauseSituation() const;
    int32_t GetPauseType() const { return GetPauseSituation(); }

    void RequestAction(int32_t id, int32_t parentId);
    void ReleaseAction(int32_t id);
    void RetainAction(int32_t id);

    int32_t m_currentType = 0;
    int32_t m_requestedType = -1;
    int32_t m_switchState = 0;  // 0 idle, 1 requested, 2 created, 3 entering, 4 swapping
    int32_t m_firstRequestDone = 0;
    const SMissionDescList* m_descList = nullptr;
    const SMissionDesc* m_descRows = nullptr;
    CMission* m_mainMission = nullptr;
    CMission* m_nextMission = nullptr;
    CMissionActionManager* m_actions = nullptr;
    CMissionCallBack* m_callbacks = nullptr;
    CMissionParam* m_param = nullptr;
    int32_t m_protagonist = 0;
    // The platform's install service, cleared at creation and then asked of the shell once; this platform
    // has none.
    void* m_installService = nullptr;

private:
    // One step of the switch state machine; false when it waits (the rest of the frame is skipped).
    bool StepSwitch();
    void PostEvent(int32_t event);
    void PostFadeEvent();
};

// The one mission manager; null until CreateMissionManager.
extern CMissionManager* g_pMissionManager;

void CreateMissionManager();
void RequestStartMission(int32_t type);
void ShutdownMissions();
void DestroyMissionManager();
// The input system's reset callback: the return to the title screen.
void OnSystemResetRequest();
bool CanRequestMission();
CMission* RequestMissionRestart();
CMission* RequestMissionRestartAt(const float* position, int32_t heading, int32_t stage);
// Creates the mission's command and compare objects.
void AttachMissionObjects(CMission* mission);

bool IsMissionNotInState3(const CMission* mission);
bool IsMissionFadeSettled(const CMission* mission);
bool IsMissionIdleForLoading(const CMission* mission);
