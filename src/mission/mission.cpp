/*
 * Runs the life of missions: a main mission, a next mission that replaces it, and the restart of a
 * mission on its stage. RequestMission only stores a type; Step then drives StepSwitch through
 * states 1 to 4, updates both missions and dispatches the posted events. UpdateMission ticks a
 * mission by its state and walks a restart through states 5 to 13. The manager's CMissionParam
 * holds the outgoing and incoming descriptors, and the handOver word of the mission values helps
 * decide which mission the global queries answer for. CreateMissionManager has to run before a
 * request can be stored.
 */
#include "src/mission/mission.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/time.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/action_root.h"
#include "src/action/action_visible_manager.h"
#include "src/app/app_information.h"
#include "src/app/shell_facade.h"
#include "src/action/screen_fade.h"
#include "src/file/first_load.h"
#include "src/file/loading.h"
#include "src/fighter/name_key.h"
#include "src/human_preload.h"
#include "src/input_device_manager.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/otl/delegate1.h"
#include "src/mission/mission_action_manager.h"
#include "src/mission/mission_callback.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_flags.h"
#include "src/string_tbl/text_tables.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/mt_random.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/util/math_helper.h"

CMissionManager* g_pMissionManager = nullptr;

namespace {

constexpr int32_t kMissionActionId = 1;
constexpr int32_t kSoftwareResetType = 124;
constexpr int32_t kBootFirstType = 142;
constexpr int32_t kOneSheetType = 102;
constexpr uint32_t kGameModeHalt = 19;
constexpr int32_t kNamedFlagEdition = 1742;

// Pushes the heap category mission objects are made in; the caller's scope exit pops it.
uint32_t PushMissionCategory() { return vqd::heap_push_category(vqd::eHEAP_CATEGORY_MISSION, 0); }

bool GameModeHalted() { return g_pActionManager != nullptr && g_pActionManager->m_gameMode == kGameModeHalt; }

int32_t MissionEditionKind() { return g_AppInfoImpl.GetEditionKind(); }

// The input system's reset request reaches the mission manager through the second callback holder of the
// input device manager's system listener.
constexpr int32_t kSystemResetCallback = 1;

struct SystemResetHook {
    void Fire() { OnSystemResetRequest(); }
};
// The callback is bound to this object's address, so it has static storage and outlives the
// manager that installs and removes the listener.
SystemResetHook g_systemResetHook;

void InstallSystemResetListener() {
    if (g_pInputDeviceManager == nullptr || g_pInputDeviceManager->GetSystemListener() == nullptr) return;
    g_pInputDeviceManager->GetSystemListener()->SetCallback(
        kSystemResetCallback, otl::delegate1<SystemResetHook>::take(&g_systemResetHook, &SystemResetHook::Fire));
}

void RemoveSystemResetListener() {
    if (g_pInputDeviceManager == nullptr || g_pInputDeviceManager->GetSystemListener() == nullptr) return;
    g_pInputDeviceManager->GetSystemListener()->SetCallback(kSystemResetCallback, nullptr);
}

// The pause situation of the crane game and the chase, -1 when neither decides it.
int32_t CraneGameSituation() {
    // A crane game that exists but is not active answers -1 at once; action 189 is looked up only
    // when there is no crane game action.
    if (const auto* crane = dynamic_cast<const CActionMini14Klimbo*>(GetActionById(kCraneGameActionId)))
        return crane->IsGameActive() != 0 ? 16 : -1;
    return GetActionById(189) != nullptr ? 28 : -1;
}

void RefreshEnvironment() {
    if (g_pEnvironmentIndices != nullptr) ApplyEnvironmentFile(g_pEnvironmentIndices);
}
int32_t EnvironmentTimeOfDay() { return g_pEnvironmentIndices != nullptr ? int32_t(g_pEnvironmentIndices->timeOfDay) : 0; }
int32_t EnvironmentWeather() { return g_pEnvironmentIndices != nullptr ? int32_t(g_pEnvironmentIndices->weather) : 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------------- CMission

CMission::CMission(const SMissionDesc* desc) : m_manager(g_pMissionManager) {
    {
        // The inner block limits the mission heap category to this one allocation; the category is
        // popped before the rest of the constructor runs.
        MemoryCategoryScopeExit category(PushMissionCategory());
        m_ownedActions = new int32_t[kMissionOwnedActions];
    }
    // kNoActionId marks a free slot. RequestAction searches for it and ReleaseAllActions skips it,
    // so the new array must be filled before either runs.
    for (int32_t i = 0; i < kMissionOwnedActions; ++i) m_ownedActions[i] = kNoActionId;
    if (desc != nullptr) CopyMissionDescriptor(&m_desc, desc);
    // The flag is only queued here. Step 2 of a switch and state 6 of the start sequence flush the
    // queue.
    if (CScenarioState::Exists() && CScenarioState::IsReady())
        CScenarioState::QueueNamedFlag(kNamedFlagEdition, MissionEditionKind() == 2 ? 1 : 0);
}

CMission::~CMission() {
    DropPreload();
    // Has to come before the array is deleted, since the slots tell which references to give back.
    ReleaseAllActions();
    delete[] m_ownedActions;
    delete m_command;
    delete m_compare;
}

// Applies the scenario rules while the finished mission is still on the stack, then pops it and
// resumes what lies below. Rule 18 stands for success, 19 for anything else.
void CMission::Finish(bool success) {
    CMissionCommand command(this);
    command.ApplyStackedScenarioRules(success ? 18 : 19, 0);
    CMissionVal* val = GetMissionVal();
    // With attribute bit 27 set, named flag 5 not at 1 and flag 912 at 1, the pending scenario is
    // selected instead of resuming the stacked mission. Flag 912 is cleared on the way, so it has
    // to be set again before another Finish can take this branch.
    if (IsMissionFlagBit27() != 0 && CScenarioState::TestNamedFlag(5, 1) == 0 && CScenarioState::TestNamedFlag(912, 1) != 0) {
        if (val != nullptr) val->scenarioRestart = 0;
        CScenarioState::SetNamedFlag(912, 0);
        command.PopMissionStack();
        if (g_pScenarioManager != nullptr) g_pScenarioManager->SelectScenario(CScenarioState::GetPendingScenario());
        return;
    }
    command.PopMissionStack();
    command.ResumeStackedMission();
}

// Takes the same path as an unsuccessful Finish, but without the flag 912 branch, and clears named
// flag 1035 before the stack is popped.
void CMission::Retire() {
    CMissionCommand command(this);
    command.ApplyStackedScenarioRules(19, 0);
    CScenarioState::SetNamedFlag(1035, 0);
    command.PopMissionStack();
    command.ResumeStackedMission();
}

// handOver at 0 makes GetActiveMission answer with the main mission even while a next one exists.
void CMission::LeaveSubMission() {
    if (CMissionVal* val = GetMissionVal()) val->handOver = 0;
}

void CMission::EnterSubMission() {
    if (CMissionVal* val = GetMissionVal()) val->handOver = 1;
}

// Stage areas are checked only while the current scenario's parameter 35 is off; without a
// scenario manager or a compare object the stage counts as ready.
bool CMission::IsStageReady() {
    if (g_pScenarioManager == nullptr || !g_pScenarioManager->IsCurrentParam35Off()) return true;
    const CMissionParam* param = m_manager != nullptr ? m_manager->m_param : nullptr;
    return m_compare == nullptr || m_compare->IsStageSwitchReady(param);
}

// Each call moves one step along idle, starting, running, stopping and back to idle. The new state
// is stored before Notify, so the notified code sees it. A switch calls this twice on both
// missions: the old one goes from running to idle, the new one from idle to running.
void CMission::AdvanceState() {
    switch (m_state) {
        case eMissionIdle:
            m_state = eMissionStarting;
            Notify(eMissionStarting);
            break;
        case eMissionStarting: {
            // The bit is read from the active mission. In step 4 of a switch that is still the
            // next mission, because handOver is 1; after LeaveSubMission it would be the old main
            // mission, so this test must stay ahead of that call.
            if (IsMissionFlagBit29() == 0) {
                CMissionCommand command(this);
                command.LoadStagePrepPack();
            }
            LeaveSubMission();
            m_state = eMissionRunning;
            Notify(eMissionRunning);
            break;
        }
        case eMissionRunning:
            EnterSubMission();
            m_state = eMissionStopping;
            Notify(eMissionStopping);
            break;
        case eMissionStopping:
            m_state = eMissionIdle;
            Notify(eMissionIdle);
            break;
        default:
            break;
    }
}

// Completes the descriptor of a mission about to start from the environment and the mission stack.
// Every path ends in RefreshModels, which needs the final stageId.
void CMission::PrepareStart(const SMissionDesc* outgoing) {
    m_desc.timeOfDay = EnvironmentTimeOfDay();
    m_desc.weather = EnvironmentWeather();
    CMissionVal* val = GetMissionVal();
    if (int32_t(CMissionStack::GetScenarioId()) == -1) {
        // Without a stacked scenario, a world mission that names no stage gets stage 150. The
        // stack's own stage is filled from the descriptor only when it is still -1.
        if ((m_desc.attributes & MISSION_ATTR_WORLD) != 0 && m_desc.stageId == -1) m_desc.stageId = 150;
        // The stack receives the type of the mission being left, not of this one.
        if (outgoing != nullptr) CMissionStack::SetMissionType(outgoing->type);
        if (CMissionStack::GetStageId() == -1) CMissionStack::SetStageId(m_desc.stageId);
        if (val != nullptr) val->scenarioRestart = 0;
    } else {
        CScenarioManager* scenarios = g_pScenarioManager;
        if (scenarios != nullptr) scenarios->ApplyStackedPlace();
        // With a stacked scenario the stack decides the stage and replaces the one in the
        // descriptor. It is read after ApplyStackedPlace has run.
        m_desc.stageId = CMissionStack::GetStageId();
        // A resume from a save skips the re-entry of the scenario and leaves scenarioRestart as it
        // was.
        if (g_resumedFromSave != 0) {
            RefreshModels();
            return;
        }
        // Type 412 restarts in every case, other types when parameter 28 of the current scenario
        // is not set or no scenario manager exists.
        const bool restart = scenarios == nullptr || !scenarios->IsCurrentParam28(0) || m_desc.type == 412;
        if (restart) {
            if (scenarios != nullptr) scenarios->ReenterStackedScenario();
            if (val != nullptr) val->scenarioRestart = 1;
            RefreshModels();
            return;
        }
        // A mission whose only attribute is MISSION_ATTR_ADVENTURE does not re-enter the scenario
        // while hideoutReturn is set. A scenarioRestart left from an earlier start also suppresses
        // the re-entry once, as it is cleared right after.
        const bool notPlainAdventure = m_desc.attributes != MISSION_ATTR_ADVENTURE || val == nullptr || val->hideoutReturn == 0;
        if (notPlainAdventure && (val == nullptr || val->scenarioRestart == 0) && scenarios != nullptr) scenarios->ReenterStackedScenario();
        if (val != nullptr) val->scenarioRestart = 0;
    }
    RefreshModels();
}

// Rebuilds the descriptor for the same mission and applies it to the record. Without commit only
// Apply is done, and the manager's protagonist stays unchanged until a later step takes it over.
void CMission::PrepareRestart(bool commit) {
    m_desc.stageId = CMissionStack::GetStageId();
    m_desc.timeOfDay = EnvironmentTimeOfDay();
    m_desc.weather = EnvironmentWeather();
    RefreshModels();
    CMissionParam* param = m_manager != nullptr ? m_manager->m_param : nullptr;
    if (param == nullptr) return;
    param->Apply(&m_desc);
    if (commit) {
        param->Commit();
        m_manager->m_protagonist = m_desc.protagonist;
    }
}

void CMission::RefreshModels() {
    CMissionCommand command(this);
    // The protagonist comes first because the player model name is looked up with it.
    m_desc.protagonist = command.GetStageProtagonist(m_desc.stageId);
    MakeNameKey(m_desc.playerModelKey, command.GetStagePlayerModelName(m_desc.stageId, m_desc.protagonist));
    MakeNameKey(m_desc.partnerModelKey, command.GetPartnerModelName(m_desc.stageId));
}

void CMission::RequestAction(int32_t id, int32_t parentId) {
    // The list counts one reference per entry; with the list full nobody would release the action, so the
    // request is refused.
    for (int32_t i = 0; i < kMissionOwnedActions; ++i) {
        // Takes the first free slot. An id requested twice fills two slots and counts two
        // references, so it needs two releases.
        if (m_ownedActions[i] != kNoActionId) continue;
        m_ownedActions[i] = id;
        if (m_manager != nullptr) m_manager->RequestAction(id, parentId);
        return;
    }
}

void CMission::ReleaseAction(int32_t id) {
    for (int32_t i = 0; i < kMissionOwnedActions; ++i) {
        // Frees at most one slot, matching one reference. The manager is told even when no slot
        // holds the id, which lets this call also give back a reference taken with RetainAction.
        if (m_ownedActions[i] != id) continue;
        m_ownedActions[i] = kNoActionId;
        break;
    }
    if (m_manager != nullptr) m_manager->ReleaseAction(id);
}

// This reference is not entered in the slot list, so ReleaseAllActions does not return it; the
// caller has to pair it with ReleaseAction.
void CMission::RetainAction(int32_t id) {
    if (m_manager != nullptr) m_manager->RetainAction(id);
}

void CMission::ReleaseAllActions() {
    if (m_ownedActions == nullptr) return;
    // Every entry counted one reference, so a repeated id is released once per entry.
    for (int32_t i = kMissionOwnedActions - 1; i >= 0; --i) {
        const int32_t id = m_ownedActions[i];
        if (id == kNoActionId) continue;
        // The slot is emptied before the release, so a second pass finds nothing left.
        // ShutdownMissions relies on this, as the destructor calls the method again.
        m_ownedActions[i] = kNoActionId;
        if (m_manager != nullptr) m_manager->ReleaseAction(id);
    }
}

void CMission::DropPreload() {
    delete m_preload;
    // The pointer is cleared because the destructor calls this again after ShutdownMissions has
    // done so.
    m_preload = nullptr;
}

// ----------------------------------------------------------------------------------------------- the manager

CMissionManager::CMissionManager() : m_descList(&MissionDescList), m_descRows(MissionDescList.rows) {
    MemoryCategoryScopeExit category(PushMissionCategory());
    m_installService = nullptr;
    m_installService = GetInstallService();
    m_actions = new CMissionActionManager(CMissionActionManager::kDefaultCount);
    m_callbacks = new CMissionCallBack();
    m_param = new CMissionParam();
    InstallSystemResetListener();
}

CMissionManager::~CMissionManager() {
    InstallServiceRelease();
    RemoveSystemResetListener();
    // Both missions go before m_actions: their destructors release owned actions through this
    // manager, which passes them on to m_actions.
    delete m_nextMission;
    m_nextMission = nullptr;
    delete m_mainMission;
    m_mainMission = nullptr;
    delete m_actions;
    delete m_callbacks;
    delete m_param;
}

const SMissionDesc* CMissionManager::FindDesc(int32_t type) const {
    return m_descList != nullptr ? FindMissionDesc(*m_descList, type) : nullptr;
}

bool CMissionManager::RequestMission(int32_t type) {
    // A request that is not stored is dropped: the caller learns so (the main mission is starting,
    // stopping or in its start sequence, or a switch is already under way).
    if (m_mainMission != nullptr && m_mainMission->m_state != eMissionRunning) return false;
    if (m_switchState != 0) return false;
    // A type without a row would be dropped by the switch: say so at once instead of answering true.
    if (FindDesc(type) == nullptr) return false;
    // Only the type is stored. The next mission is created when a later Step reaches state 1, so
    // the caller still sees the old mission on return.
    m_requestedType = type;
    m_switchState = 1;
    return true;
}

// From switch state 3 on, the next mission answers if handOver is set. In a normal switch the old
// mission sets the word in step 2 when it leaves running, and the new one clears it in step 4 just
// before it becomes the main mission.
CMission* CMissionManager::GetActiveMission() const {
    const CMissionVal* val = GetMissionVal();
    if (m_nextMission != nullptr && m_switchState >= 3 && val != nullptr && val->handOver != 0) return m_nextMission;
    return m_mainMission;
}

uint32_t CMissionManager::GetMissionFlags() const {
    const CMission* active = GetActiveMission();
    return active != nullptr ? active->m_desc.attributes : 0;
}

void CMissionManager::RequestAction(int32_t id, int32_t parentId) {
    if (m_actions != nullptr) m_actions->Request(id, parentId);
}
void CMissionManager::ReleaseAction(int32_t id) {
    if (m_actions != nullptr) m_actions->Release(id);
}
void CMissionManager::RetainAction(int32_t id) {
    if (m_actions != nullptr) m_actions->Retain(id);
}

void CMissionManager::PostEvent(int32_t event) {
    if (m_callbacks != nullptr) m_callbacks->Post(event);
}

// Can post event 7 many times in one sequence: states 7 to 9 call it before their readiness
// checks, so each waiting step posts again once the fade is done.
void CMissionManager::PostFadeEvent() {
    if (ScreenFadeIsDone()) PostEvent(7);
}

// Advances a switch by at most one state per call. False makes Step stop for this frame, so
// neither mission is updated and no event is dispatched; this happens only while state 1 waits for
// loading.
bool CMissionManager::StepSwitch() {
    switch (m_switchState) {
        case 1: {
            if (m_firstRequestDone == 0) {
                // The very first request waits until scenario data and scenario state are ready.
                // The random seed and the first scenario are set once, guarded by
                // m_firstRequestDone, even if the load check below then holds the switch for more
                // frames.
                if (g_pScenarioManager == nullptr || !g_pScenarioManager->IsDataLoaded(0) || !CScenarioState::IsReady()) return false;
                m_firstRequestDone = 1;
                if (g_pMtRandom != nullptr) g_pMtRandom->Seed(GameSeedFromClock());
                g_pScenarioManager->SetCurrentScenarioByIndex(m_requestedType);
            }
            auto* firstLoad = dynamic_cast<CActionFirstLoad*>(GetActionById(kFirstLoadActionId));
            // Going from type 131 to 102 waits for the first load to stop waiting. Other changes
            // do not wait, but some of them finish the load by force.
            if (m_currentType == 131 && m_requestedType == kOneSheetType) {
                if (firstLoad != nullptr && firstLoad->IsWaiting()) return false;
            } else {
                const bool afterBoot = m_currentType == 102 || m_currentType == 103 || m_currentType == 114 ||
                                       m_currentType == 128 || m_currentType == 129 || m_currentType == 131;
                // For example, 114 to 103 and 102 to 104 finish the load, while 102 to 103 leaves
                // it alone. From 133 it is finished for every target.
                if ((m_currentType == 114 && m_requestedType == 103) || m_currentType == 133 || (m_requestedType == 104 && afterBoot))
                    CActionFirstLoad::FinishLoading(firstLoad);
            }
            const SMissionDesc* row = FindDesc(m_requestedType);
            if (row == nullptr) {
                m_switchState = 0;
                return true;
            }
            if (m_mainMission != nullptr) m_mainMission->OnSwitchRequested();
            m_nextMission = CreateMission(row);
            if (m_nextMission == nullptr) {
                // Without the next mission the main one keeps running; the request is dropped.
                m_switchState = 0;
                return true;
            }
            // Manager, command and compare objects are in place before Start, so the mission's own
            // start code can use them.
            m_nextMission->m_manager = this;
            AttachMissionObjects(m_nextMission);
            m_nextMission->Start();
            PostEvent(2);
            m_switchState = 2;
            return true;
        }
        case 2: {
            if (FindDesc(m_requestedType) != nullptr) {
                // The old action has to go first, because a new one is created under the same id
                // further down.
                if (CActionBase* old = GetActionById(kMissionActionId)) old->DestroyNow();
                // Queued flags and the environment are brought up to date before PrepareStart,
                // which copies the time of day and weather into the new descriptor.
                CScenarioState::FlushQueuedFlags();
                RefreshEnvironment();
                // The old mission goes from running to stopping and sets handOver to 1; the new
                // one goes from idle to starting.
                if (m_mainMission != nullptr) m_mainMission->AdvanceState();
                if (m_nextMission != nullptr) m_nextMission->AdvanceState();
                if (m_nextMission != nullptr && m_param != nullptr) {
                    m_nextMission->PrepareStart(m_param->GetDesc(0));
                    // Applied after PrepareStart, since only then are stage and model keys of the
                    // descriptor settled.
                    m_param->Apply(&m_nextMission->m_desc);
                }
                if (g_pActionManager != nullptr) CreateAction(kMissionActionId, GetActionById(0));
                PostEvent(3);
            }
            m_switchState = 3;
            return true;
        }
        case 3:
            // Both missions have to agree. Until then the state stays 3 and true is returned, so
            // Step keeps ticking the stopping and the starting mission.
            if (m_mainMission != nullptr && m_nextMission != nullptr && m_mainMission->IsReadyToLeave() &&
                m_nextMission->IsReadyToEnter())
                m_switchState = 4;
            return true;
        case 4: {
            if (m_param != nullptr) m_param->Commit();
            // The old mission reaches idle before the new one reaches running, and only then is
            // the old one terminated and deleted.
            if (m_mainMission != nullptr) m_mainMission->AdvanceState();
            if (m_nextMission != nullptr) m_nextMission->AdvanceState();
            if (m_requestedType != -1 && m_mainMission != nullptr) {
                m_mainMission->Terminate();
                delete m_mainMission;
                m_mainMission = nullptr;
            }
            if (m_nextMission != nullptr) {
                m_mainMission = m_nextMission;
                // Activate runs when the mission is already the manager's main mission.
                // m_currentType is updated after it and steers the first-load rules of the next
                // switch.
                m_mainMission->Activate();
                m_currentType = m_requestedType;
                m_nextMission = nullptr;
            }
            // Posted after the pointers are exchanged, so queries made from here on see the new
            // mission.
            PostEvent(4);
            m_switchState = 0;
            return true;
        }
        default:
            return true;
    }
}

void CMissionManager::Step() {
    // The install service is stepped even while the game mode is halted; everything below pauses.
    InstallServiceStep();
    if (GameModeHalted()) return;
    if (!StepSwitch()) return;
    if (m_mainMission != nullptr) UpdateMission(m_mainMission);
    // Once the next mission is the active one, the manager takes over its protagonist, before that
    // mission is updated and the callbacks run.
    if (m_param != nullptr && m_nextMission != nullptr && GetActiveMission() == m_nextMission &&
        m_param->m_incoming.protagonist != m_protagonist)
        m_protagonist = m_param->m_incoming.protagonist;
    if (m_nextMission != nullptr) UpdateMission(m_nextMission);
    if (m_callbacks != nullptr) m_callbacks->Dispatch(m_param);
}

// Ticks one mission. A full restart passes states 5 to 13 in order, a restart in place goes 5, 6,
// 11, 12, 13. Each state returns after moving on, so the sequence takes at least one step per
// state.
void CMissionManager::UpdateMission(CMission* mission) {
    if (mission == nullptr) return;
    CMissionVal* val = GetMissionVal();
    const bool inPlace = val != nullptr && val->restartInPlace != 0;
    CMissionParam* record = m_param;
    CMissionCommand command(mission);
    const SMissionDesc* outgoing = record != nullptr ? record->GetDesc(0) : nullptr;
    // Read before the switch, so the flag set in state 5 counts from state 6 on.
    const bool keepsStage = (mission->m_stateFlags & kMissionKeepsStage) != 0;
    switch (mission->m_state) {
        case eMissionStarting:
            mission->TickState1();
            return;
        case eMissionStopping:
            mission->TickState2();
            return;
        case eMissionRunning: {
            if (g_pSaveData != nullptr && g_pSaveData->m_playTime < uint32_t(kMissionPlayTimeCap)) {
                uint32_t step = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
                // A game speed of 0 still adds 1 to the play time.
                if (step == 0) step = 1;
                // Summed in 64 bits so that it cannot wrap before the clamp. One below the cap
                // with a speed of 2 gives cap + 1, and the cap is stored.
                const uint64_t grown = uint64_t(g_pSaveData->m_playTime) + step;
                g_pSaveData->m_playTime = uint32_t(grown < uint64_t(kMissionPlayTimeCap) ? grown : uint64_t(kMissionPlayTimeCap));
            }
            mission->Update();
            return;
        }
        case 5:
            mission->m_stateFlags |= kMissionSequenceRunning;
            if (!inPlace) {
                // The stage is kept when the outgoing mission already stands on the stack's stage.
                // Stage 0 does not count as a match.
                if (outgoing != nullptr && outgoing->stageId == CMissionStack::GetStageId() && outgoing->stageId != 0)
                    mission->m_stateFlags |= kMissionKeepsStage;
                // Pushed only when the stage changes. State 11 pushes the clear request under the
                // same condition, so the two must stay paired.
                if ((mission->m_stateFlags & kMissionKeepsStage) == 0 && g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
                PostFadeEvent();
                command.CoverScreen(record);
                PostEvent(5);
            } else {
                command.ResetTalkState();
                command.HideHud(1);
                command.BlockTalk(0);
            }
            mission->m_state = 6;
            return;
        case 6: {
            // Only a restart that keeps its stage waits for the fade here.
            if (!inPlace && keepsStage && !ScreenFadeIsDone()) return;
            // The flush comes first, so the environment, stage and model lookups below work with
            // the current flags.
            CScenarioState::FlushQueuedFlags();
            RefreshEnvironment();
            mission->m_desc.stageId = CMissionStack::GetStageId();
            mission->m_desc.timeOfDay = EnvironmentTimeOfDay();
            mission->m_desc.weather = EnvironmentWeather();
            mission->RefreshModels();
            if (record != nullptr) record->Apply(&mission->m_desc);
            // Encounter state is reset only if the stage differs from the outgoing one.
            if (IsEncounterStageFlagSet() && outgoing != nullptr &&
                outgoing->stageId != CMissionStack::GetStageId())
                command.ResetEncounterState();
            if (!inPlace) {
                PostFadeEvent();
                command.LeaveWorld(record);
                mission->m_state = 7;
            } else {
                // In place, the world is neither left nor loaded, so states 7 to 10 are skipped.
                mission->m_state = 11;
            }
            return;
        }
        case 7:
            PostFadeEvent();
            // A mission without a compare object passes here, but states 8, 9 and 11 would hold
            // it.
            if (mission->m_compare != nullptr && !mission->m_compare->IsStageSwitchReady(record)) return;
            // The streaming budget is raised for the load and lowered to 2000 in state 8 as soon
            // as all stage areas are ready.
            command.SetStageStreamingBudget(10000);
            command.EnterWorld(record);
            mission->m_state = 8;
            return;
        case 8:
            PostFadeEvent();
            if (mission->m_compare == nullptr || !mission->m_compare->AreAllStageAreasReady()) return;
            command.RestartTalk(record != nullptr && record->TestChange(kChangeRebuildHigh) ? 1 : 0);
            command.SetStageStreamingBudget(2000);
            mission->m_state = 9;
            return;
        case 9:
            PostFadeEvent();
            if (mission->m_compare == nullptr || !mission->m_compare->IsTalkDataLoaded()) return;
            CScenarioState::FlushQueuedFlags();
            command.PlayScenarioBgm(record);
            mission->m_state = 10;
            return;
        case 10:
            // All three must hold in the same step; the HUD chosen next is what state 11 waits
            // for.
            if (!command.IsStagePreloadReady() || !ScreenFadeIsDone() || !command.IsHomeWindowSettled()) return;
            command.SelectProtagonistHud(record);
            command.ArriveWorld(record);
            mission->m_state = 11;
            return;
        case 11: {
            CMissionCompare* compare = mission->m_compare;
            // Both paths meet here, so a restart in place also waits for talk, music, caption, HUD
            // and humans.
            if (compare == nullptr || !compare->IsTalkSetUpDone() || !compare->IsBgmReady() || !compare->IsStartCaptionReady() ||
                !compare->IsProtagonistHudLoaded(record) || g_HumansReady == 0)
                return;
            if (!inPlace) {
                if (IsMissionFlagBit30() != 0) command.ResetBattleArea();
                if (!keepsStage && g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
                command.StartWorld(record);
                PostEvent(8);
            } else {
                command.ShowStartCaption();
            }
            mission->m_state = 12;
            return;
        }
        case 12:
            // With attribute bit 30 set, the start caption is not waited for.
            if (IsMissionFlagBit30() == 0 && mission->m_compare != nullptr && !mission->m_compare->IsStartCaptionDone()) return;
            // Limits the wait for an active fade. State 13 returns 60 times at most and goes on at
            // the 61st call; in place it does not wait at all.
            mission->m_countdown = inPlace ? 0 : 60;
            mission->m_state = 13;
            return;
        case 13:
            if (ScreenFadeIsActive() && mission->m_countdown != 0) {
                --mission->m_countdown;
                return;
            }
            if (!inPlace) {
                command.UncoverScreen(record);
                PostEvent(10);
            } else {
                command.HideHud(0);
                command.BlockTalk(1);
            }
            // The request is used up here. The local inPlace was read at the top, so clearing the
            // word does not change the path of this call.
            if (val != nullptr) val->restartInPlace = 0;
            mission->m_stateFlags &= ~(kMissionSequenceRunning | kMissionKeepsStage);
            // Committed only at the end, because the earlier states compare the incoming
            // descriptor with the outgoing one.
            if (record != nullptr) record->Commit();
            mission->m_countdown = 0;
            mission->m_state = eMissionRunning;
            return;
        default:
            return;
    }
}

int32_t CMissionManager::GetPauseSituation() const {
    if (m_mainMission == nullptr) return 37;
    // The crane game and the chase are asked first and override whatever the mission type would
    // give.
    const int32_t crane = CraneGameSituation();
    if (crane >= 0) return crane;
    const int32_t type = m_mainMission->m_desc.type;
    struct Range {
        int32_t first, last, situation;
    };
    // Both ends of a range are included and the first match wins: 233 gives 19, the same as 219.
    // Types 206, 222 to 226 and 239 to 298 have no row and give 37.
    static constexpr Range kMinigames[] = {
        {201, 204, 5}, {205, 205, 6}, {207, 207, 7}, {208, 208, 8}, {209, 209, 9}, {210, 210, 10}, {211, 211, 11},
        {212, 212, 12}, {213, 213, 13}, {214, 214, 14}, {215, 215, 15}, {216, 216, 16}, {217, 217, 17}, {218, 218, 18},
        {219, 219, 19}, {232, 233, 19}, {220, 220, 20}, {221, 221, 21}, {227, 227, 22}, {228, 228, 23}, {230, 231, 24},
        {229, 229, 25}, {237, 237, 25}, {234, 234, 26}, {235, 235, 29}, {236, 236, 30}, {238, 238, 31}, {299, 299, 31},
    };
    if (type >= 201 && type <= 299) {
        for (const Range& r : kMinigames)
            if (type >= r.first && type <= r.last) return r.situation;
        return 37;
    }
    // In the 300s, the presence of action 155 decides between 1 and 0.
    if (type >= 300 && type <= 399) return GetActionById(155) != nullptr ? 1 : 0;
    if (type >= 400 && type <= 499) return 1;
    return 2;
}

// ---------------------------------------------------------------------------------------- manager life

void AttachMissionObjects(CMission* mission) {
    if (mission == nullptr) return;
    MemoryCategoryScopeExit category(PushMissionCategory());
    // The old pair is deleted first, so calling this again replaces the objects instead of leaking
    // them.
    delete mission->m_command;
    delete mission->m_compare;
    mission->m_command = new CMissionCommand(mission);
    mission->m_compare = new CMissionCompare(mission);
}

// Mission values and stack are made before the manager. A second call returns once it finds the
// manager, so the bootstrap mission is made only once.
void CreateMissionManager() {
    CreateMissionVal();
    if (g_missionStack == nullptr) g_missionStack = new CMissionStack(CMissionStack::kCapacity);
    if (g_pMissionManager != nullptr) return;
    g_pMissionManager = new CMissionManager();
    SMissionDesc boot{};
    boot.type = -1;
    boot.stageId = -1;
    boot.attributes = 0;
    MakeNameKey(boot.playerModelKey, "");
    CMission* mission = nullptr;
    {
        MemoryCategoryScopeExit category(PushMissionCategory());
        mission = new CMission(&boot);
    }
    mission->m_manager = g_pMissionManager;
    // Set before AdvanceState, which asks the active mission for its attributes. They are 0 here,
    // so bit 29 is clear and the stage prep pack is loaded.
    g_pMissionManager->m_mainMission = mission;
    // The bootstrap mission is the "-1" of the boot chain.
    g_pMissionManager->m_currentType = -1;
    AttachMissionObjects(mission);
    // Two steps take the bootstrap mission from idle to running, the state RequestMission demands
    // of a main mission.
    mission->AdvanceState();
    mission->AdvanceState();
    // Must follow the second step, which sets handOver to 0.
    if (CMissionVal* val = GetMissionVal()) val->handOver = 1;
}

// A type of -1 starts type 142. The answer of RequestMission is dropped, so a refused start is not
// reported.
void RequestStartMission(int32_t type) {
    if (CMissionVal* val = GetMissionVal()) val->afterResetType = kOneSheetType;
    if (g_pMissionManager != nullptr) g_pMissionManager->RequestMission(type == -1 ? kBootFirstType : type);
}

// Ends the missions but leaves the objects alive; DestroyMissionManager deletes them later.
void ShutdownMissions() {
    if (g_pMissionManager == nullptr) return;
    for (CMission* mission : {g_pMissionManager->m_mainMission, g_pMissionManager->m_nextMission}) {
        if (mission == nullptr) continue;
        mission->Terminate();
        mission->ReleaseAllActions();
        mission->DropPreload();
    }
}

void DestroyMissionManager() {
    if (g_pMissionManager != nullptr) {
        // The missions are deleted while g_pMissionManager, the stack and the mission values still
        // exist, since their destructors release actions through the manager. The pointers are
        // cleared so that the manager's destructor does not delete them again.
        delete g_pMissionManager->m_mainMission;
        g_pMissionManager->m_mainMission = nullptr;
        delete g_pMissionManager->m_nextMission;
        g_pMissionManager->m_nextMission = nullptr;
    }
    delete g_missionStack;
    g_missionStack = nullptr;
    DestroyMissionVal();
    delete g_pMissionManager;
    g_pMissionManager = nullptr;
}

void OnSystemResetRequest() {
    if (GameModeHalted()) return;
    CMissionManager* m = g_pMissionManager;
    if (m == nullptr) return;
    // A reset during a switch or a start sequence is ignored, not kept for later.
    if ((m->m_mainMission == nullptr || m->m_mainMission->m_state == eMissionRunning) && m->m_switchState == 0)
        m->RequestMission(kSoftwareResetType);
}

// Tests the same states as RequestMission but not the type, so a type without a row is still
// refused after a true answer here.
bool CanRequestMission() {
    const CMissionManager* m = g_pMissionManager;
    if (m == nullptr) return true;
    if (m->m_mainMission != nullptr && m->m_mainMission->m_state != eMissionRunning) return false;
    return m->m_switchState == 0;
}

// Puts the active mission into state 5, and the next Step carries on from there. Until it is
// running again RequestMission refuses new types. With a null position the saved place stays, and
// heading and stage are ignored.
CMission* RequestMissionRestartAt(const float* position, int32_t heading, int32_t stage) {
    CMission* active = GetCurrentMission();
    if (active == nullptr) return nullptr;
    if (position != nullptr) CMissionStack::SetSavedPlace(position, heading, stage);
    active->m_stateFlags |= kMissionSequenceRunning;
    active->m_state = 5;
    return active;
}

CMission* RequestMissionRestart() { return RequestMissionRestartAt(nullptr, 0, 0); }

// ------------------------------------------------------------------------------------------- global queries

namespace {

uint32_t ActiveAttributes() { return g_pMissionManager != nullptr ? g_pMissionManager->GetMissionFlags() : MissionAttributeStandIn; }
// Shifts the wanted bit to the lowest place: attributes of 0x08000000 give 1 for bit 27 and 0 for
// bit 28.
int32_t AttributeBit(int bit) { return int32_t((ActiveAttributes() >> bit) & 1u); }

}  // namespace

int32_t IsMissionFlagBit27() { return AttributeBit(27); }
int32_t IsMissionFlagBit28() { return AttributeBit(28); }
int32_t IsMissionFlagBit29() { return AttributeBit(29); }
int32_t IsMissionFlagBit30() { return AttributeBit(30); }
int32_t IsMissionFlagBit31() { return AttributeBit(31); }
bool IsWorldMission() { return (ActiveAttributes() & MISSION_ATTR_WORLD) != 0; }

CMission* GetCurrentMission() {
    return g_pMissionManager != nullptr ? g_pMissionManager->GetActiveMission() : CurrentMissionStandIn;
}

int32_t GetCurrentProtagonist() { return g_pMissionManager != nullptr ? g_pMissionManager->m_protagonist : ProtagonistStandIn; }

const char* GetCurrentProtagonistName() {
    const int32_t p = GetCurrentProtagonist();
    // An index outside 0 to 3 or an empty table slot gives an empty string, so the result is not
    // null.
    return p >= 0 && p < 4 && ProtagonistNameTexts[p] != nullptr ? ProtagonistNameTexts[p] : "";
}

// No mission counts as not running, while IsMissionNotFinishing answers 0 for it.
bool IsMissionNotInState3(const CMission* mission) { return mission == nullptr || mission->m_state != eMissionRunning; }
int32_t IsMissionNotInState3() { return IsMissionNotInState3(GetCurrentMission()) ? 1 : 0; }

int32_t IsMissionNotFinishing(const CMission* mission) {
    if (mission == nullptr) return 0;
    // The conditional applies to the whole or-expression: 1 if the mission is not running or a
    // fade is active.
    return mission->m_state != eMissionRunning || ScreenFadeIsActive() ? 1 : 0;
}

int32_t IsMissionNotFinishing() {
    if (g_pMissionManager == nullptr) return MissionFinishingStandIn;
    return IsMissionNotFinishing(GetCurrentMission());
}

bool IsMissionFadeSettled(const CMission* /*mission*/) { return ScreenFadeIsDone() || !ScreenFadeIsActive(); }

bool IsMissionIdleForLoading(const CMission* mission) {
    // A running mission with no active fade is in play, so it is not idle for loading.
    if (mission != nullptr && mission->m_state == eMissionRunning && !ScreenFadeIsActive()) return false;
    if (!ScreenFadeIsDone()) {
        const auto* loading = dynamic_cast<const CActionLoading*>(GetActionById(kLoadingActionId));
        // While the fade is not done, only a loading action with flag 0x10000000 set makes the
        // answer true.
        if (loading == nullptr || (loading->GetLoadingFlags() & 0x10000000u) == 0) return false;
    }
    return true;
}

void SetMissionParam(int32_t value) {
    if (g_pMissionManager != nullptr) {
        // With a manager the value is taken as a mission type to switch to, and a refusal is not
        // reported; otherwise it is stored in the mission itself.
        g_pMissionManager->RequestMission(value);
        return;
    }
    if (CMission* mission = GetCurrentMission()) mission->m_param = value;
}

namespace {

int32_t ChaseMissionActive(int32_t type, int32_t valueA, int32_t valueB, int32_t standIn) {
    if (g_pMissionManager == nullptr) return standIn;
    if (IsMissionFlagBit31() == 0) return 0;
    const CMission* active = g_pMissionManager->GetActiveMission();
    // Attribute bit 31 alone is not enough; the chase must also be marked as running in the state
    // flags.
    if (active == nullptr || (active->m_stateFlags & kMissionChaseRunning) == 0) return 0;
    // A matching type is enough. Otherwise named flag 5 must be 1 and the chapter record of kind 3
    // with one of the two values: value 4 makes the pursuit query answer 1 and the escape query 0.
    if (active->m_desc.type == type) return 1;
    if (CScenarioState::TestNamedFlag(5, 1) == 0 || g_pScenarioManager == nullptr) return 0;
    if (g_pScenarioManager->GetChapterRecordKind() != 3) return 0;
    const int32_t value = g_pScenarioManager->GetChapterRecordValue();
    return value == valueA || value == valueB ? 1 : 0;
}

}  // namespace

int32_t IsEscapeMissionActive() { return ChaseMissionActive(301, 0, 2, EscapeMissionStandIn); }
int32_t IsPursuitMissionActive() { return ChaseMissionActive(302, 1, 4, PursuitMissionStandIn); }
