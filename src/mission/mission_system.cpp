/*
 * Runs the missions between stretches of play: the software reset, saving and loading, system
 * data, the storage check, the result screen and the staff roll. Apart from the reset, which works
 * through event callbacks, each is a phase machine that covers the screen, opens an action or does
 * its work, waits in phase 21 and chooses the next mission. The hand-over helpers in
 * mission_system link one mission to the next: the outgoing one raises the flag once the stage is
 * ready, and the incoming one waits for it. A choice is passed on either with SetParam or by
 * selecting a scenario entry.
 */
#include <cstdint>

#include "src/action/action_result.h"
#include "src/action/action_survival_battle_manager.h"
#include "src/action/shared_mode_word.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/action/screen_fade.h"
#include "src/colosseum/arena_state.h"
#include "src/cse/font.h"
#include "src/file/file_manager.h"
#include "src/file/load_game.h"
#include "src/main/system_state.h"
#include "src/mission/mission_callback.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_event_replay.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_globals.h"
#include "src/mission/mission_resume.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_system_kinds.h"
#include "src/map/action_map_manager.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/wanderer/path_manager.h"

namespace {

constexpr uint32_t kBlack = 0;
constexpr uint32_t kPauseBits = 510;
constexpr int32_t kRootAction = 0;
constexpr int32_t kMissionAction = 1;
constexpr int32_t kLoadGameAction = 243;
constexpr int32_t kTrophyInstallAction = 191;
constexpr int32_t kResultAction = 82;
constexpr int32_t kStaffRollAction = 92;
constexpr int32_t kFlagEnding = 1717;
constexpr int32_t kFlagGameCleared = 878;
constexpr int32_t kFlagCompleted = 3;
constexpr int32_t kTitleType = 104;
constexpr int32_t kSnapshotBuffer = 1;
constexpr int32_t kLoadGameSaveMode = 1;
constexpr int32_t kStorageDone = 4;

bool Named(int32_t slot) { return CScenarioState::TestNamedFlag(slot, 1) != 0; }

void PushRequest(uint32_t speed) {
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(speed);
}
void PushClearRequest() {
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
}
void RefreshFontFace() {
    if (g_pFont != nullptr) g_pFont->UpdateFaceVariant(-1);
}
// The scenario entry of the index becomes current and the entry of that kind is selected (which hands its
// mission to the mission parameters).
void SelectScenarioEntry(int32_t index) {
    if (g_pScenarioManager == nullptr) return;
    g_pScenarioManager->SetCurrentScenarioByIndex(index);
    g_pScenarioManager->SelectScenarioByKind(index);
}

}  // namespace

namespace mission_system {

// Without mission values the answer is false, so a waiting mission keeps waiting and does not
// start too early.
bool HandOver() {
    const CMissionVal* val = GetMissionVal();
    return val != nullptr && val->handOver != 0;
}
void RaiseHandOver() {
    if (CMissionVal* val = GetMissionVal()) val->handOver = 1;
}
// Falls back to the title type when there is no scenario manager, so callers always have a mission
// to request.
int32_t NextMissionType() { return g_pScenarioManager != nullptr ? g_pScenarioManager->GetNextMissionType() : kTitleType; }
bool ActionExists(int32_t id) { return GetActionById(id) != nullptr; }
// The budget stays in force until the next call, so whoever raises it for loading has to lower it
// again.
void SetFileBudget(uint32_t ms) {
    if (g_pFileManager != nullptr) g_pFileManager->m_frameBudgetMs = ms;
}

}  // namespace mission_system

using namespace mission_system;

// ----------------------------------------------------------------------------------- return to the title

CMissionSoftwareReset::CMissionSoftwareReset(const SMissionDesc* desc) : CMission(desc) {
    // The return type is read when the mission is built and kept, because it is not used until
    // OnSwitchDone, after other state has been reset.
    if (const CMissionVal* val = GetMissionVal()) m_returnType = val->afterResetType;
    m_listener = std::make_unique<CMissionCallBackListener>(0, true, "CMissionSoftwareReset::CMissionSoftwareReset");
    // Both callbacks hold a plain pointer to this mission, which is why the destructor has to
    // unregister the listener.
    m_listener->Bind(2, std::function<void()>([this] { OnNextMissionCreated(); }));
    m_listener->Bind(4, std::function<void()>([this] { OnSwitchDone(); }));
    ArenaModeActive = 0;  // a software reset leaves arena mode
    SharedModeWord = 0;
    // A survival run broken off by the reset carries nothing over into the real game data.
    if (auto* run = dynamic_cast<CActionSurvivalBattleManager*>(GetActionById(kSurvivalBattleManagerId)))
        run->keepNothing = 1;
}

CMissionSoftwareReset::~CMissionSoftwareReset() {
    if (m_listener != nullptr) m_listener->Unregister();
}

void CMissionSoftwareReset::OnSwitchRequested() {
    PostMissionEvent(0);
    PostMissionEvent(1);
}

void CMissionSoftwareReset::OnNextMissionCreated() {
    // The stack is reset when the next mission has been created, and the screen goes black within
    // one frame so that the world reset in OnSwitchDone is not seen.
    if (g_missionStack != nullptr) g_missionStack->Reset();
    if (m_command != nullptr) m_command->FadeScreen(1, 1.0f, kBlack, 0);
}

void CMissionSoftwareReset::OnSwitchDone() {
    ClearHandOverRecords();
    if (auto* talkWindow = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) talkWindow->Reset();
    if (m_command != nullptr) {
        // The world is reset before the mission to return to is requested, so that the request is
        // made on the cleared state.
        m_command->ResetWorldState();
        m_command->SetParam(m_returnType);
    }
    // The walker generator's view depth follows the stage the game comes back to.
    if (CActWandererPathGroupManager* groups = GetPathGroupManager()) groups->SetGeneratorDepthDivisor();
}

// --------------------------------------------------------------------------------- the memcard family

void CMissionMacroMemcard::PhaseHandler(int32_t phase) {
    // Shared by the save and load missions, which fill in phases 50, 51 and 22 as they need. Phase
    // 1 waits for the hand-over, 21 waits until the screens are gone and leads to 22, and 24 gives
    // the stage to the next mission.
    switch (phase) {
        case 1:
            if (HandOver()) RequestPhase(0);
            break;
        case 21: AwaitScreensGone(); break;
        case 22: Phase22(); break;
        case 24:
            if (IsStageReady()) {
                RaiseHandOver();
                RequestPhase(0);
            }
            break;
        case 50: Phase50(); break;
        case 51: Phase51(); break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

void CMissionMacroMemcard::AwaitScreensGone() {
    // Both have to be over: the pause bits in the system state and the load and save screen
    // itself.
    if (TestSystemStateFlags(kPauseBits) != 0 || ActionExists(kLoadGameAction)) return;
    RequestPhase(22);
}

void CMissionMacroMemcard::Phase22() {
    if (m_command != nullptr) m_command->SetParam(NextMissionType());
    RequestPhase(0);
}

void CMissionMacroMemcardSave::Start() {
    // Stage id -1 stands for no stage, so a mission that checks it has no stage to wait for.
    CMissionStack::SetStageId(-1);
    if (m_command != nullptr) m_command->FadeScreen(1, 60.0f, kBlack, 0);
}

void CMissionMacroMemcardSave::Phase50() {
    if (!ScreenFadeIsDone()) return;
    // The ending flag is remembered and then cleared before the save screen opens in phase 51.
    // Phase 22 has to use the remembered value, as the flag itself already reads 0 by then.
    m_wasEndingFlag = Named(kFlagEnding) ? 1 : 0;
    CScenarioState::SetNamedFlag(kFlagEnding, 0);
    if (m_command != nullptr) {
        m_command->FadeScreen(0, 60.0f, kBlack, 0);
        m_command->ApplyStackedScenarioRules(17, 1);
    }
    RequestPhase(51);
}

void CMissionMacroMemcardSave::Phase51() {
    // The mission type is set before the resume point is stored. With only the completed flag set,
    // the type is 106 and clearFiles is 1; with the game-cleared flag set, they are 102 and 1.
    CMissionStack::SetMissionType(Named(kFlagGameCleared) ? 102 : 106);
    StoreResumePoint(this, 0);
    // The save screen writes the cleared-game files once the story has been completed.
    const int32_t clearFiles = Named(kFlagGameCleared) || Named(kFlagCompleted) ? 1 : 0;
    if (auto* screen = dynamic_cast<CActionLoadGame*>(CreateAction(kLoadGameAction, GetActionById(kRootAction))))
        screen->Begin(kLoadGameSaveMode, 0, 0, 0, clearFiles);
    RequestPhase(21);
}

void CMissionMacroMemcardSave::Phase22() {
    if (m_command != nullptr) m_command->ApplyStackedScenarioRules(18, 0);
    // The order matters. An ending that was just reached leads to the title entry even when the
    // completed flag is set too; a completed game without it leads to entry 102; only then does a
    // pending scenario count. The scenario rules run first, as they may affect these values.
    if (m_wasEndingFlag != 0) {
        SelectScenarioEntry(kTitleType);
    } else if (Named(kFlagCompleted)) {
        SelectScenarioEntry(102);
    } else if (const int32_t pending = CScenarioState::GetPendingScenario(); pending != -1) {
        if (g_pScenarioManager != nullptr) g_pScenarioManager->SelectScenario(pending);
        CMissionStack::SetScenarioId(uint32_t(pending));
    }
    RequestPhase(0);
}

void CMissionMacroMemcardLoad::Phase50() {
    // LoadGame comes first so that a subclass can do its own work before the resume point is read.
    // The type it yields is kept for phase 22.
    LoadGame();
    m_resumeType = LoadResumePoint(this, 0);
    RequestPhase(21);
}

void CMissionMacroMemcardLoad::Phase22() {
    // A resume block that names no mission (or that was refused) goes back to the title rather than
    // leaving the game on a covered screen with nothing requested.
    if (m_command != nullptr) m_command->SetParam(m_resumeType != 0 ? m_resumeType : kTitleType);
    RequestPhase(0);
}

void CMissionMacroMemcardPachiLoad::LoadGame() {
    RefreshFontFace();
    // Marks the game as freshly loaded before the completed categories are counted and the trophy
    // action is requested.
    g_justLoadedGame = 1;
    CountCompletedCategories();
    RequestAction(kTrophyInstallAction, kRootAction);
}

void CMissionMacroSystemLoad::Start() {
    if (m_command != nullptr) m_command->FadeScreen(1, 1.0f, kBlack, 0);
    // The request is held while the system data is read and is cleared in phase 21.
    PushRequest(1);
}

void CMissionMacroSystemLoad::Phase50() {
    // The data is read only once the screen is black.
    if (!ScreenFadeIsDone()) return;
    CSystemData::Read(g_pSystemData);
    RequestPhase(21);
}

void CMissionMacroSystemLoad::PhaseHandler(int32_t phase) {
    // Only phase 21 differs from the memcard family; it waits for the trophy install action where
    // the base waits for the load and save screen.
    if (phase != 21) return CMissionMacroMemcard::PhaseHandler(phase);
    if (TestSystemStateFlags(kPauseBits) != 0 || ActionExists(kTrophyInstallAction)) return;
    // Settings and font are refreshed after the read, since they depend on the data that has just
    // come in. The request from Start is cleared last, before moving on.
    RefreshSettingsSnapshot();
    ClearHandOverRecords();
    RefreshFontFace();
    PushClearRequest();
    RequestPhase(22);
}

void CMissionMacroSystemSave::Phase50() {
    CSystemData::Write(g_pSystemData);
    RequestPhase(21);
}

void CMissionMacroSystemSave::Phase22() {
    // Only type 102 has its scenario entry selected here.
    if (NextMissionType() == 102) SelectScenarioEntry(102);
    RequestPhase(0);
}

void CMissionMacroHddCheck::Start() {
    if (m_command != nullptr) m_command->FadeScreen(1, 1.0f, kBlack, 0);
    PushRequest(1);
}

void CMissionMacroHddCheck::Notify(int32_t state) {
    // Running goes straight to phase 21, as there is no screen to open. States outside these three
    // rest on phase 0.
    if (state == eMissionStarting || state == eMissionStopping || state == eMissionRunning)
        MapNotify(state, 1, 24, 21);
    else
        RequestPhase(0);
}

void CMissionMacroHddCheck::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 1:
            // The hand-over is always required. Beyond that, either a finished fade or storage
            // state 4 is enough: with the storage done, the step goes on even while the fade is
            // still running.
            if (!HandOver() || (!ScreenFadeIsDone() && GetStorageState() != kStorageDone)) return;
            PushClearRequest();
            RequestPhase(0);
            break;
        case 21: RequestPhase(22); break;
        case 22:
            if (m_command != nullptr) m_command->SetParam(NextMissionType());
            RequestPhase(0);
            break;
        case 24:
            if (IsStageReady()) {
                RaiseHandOver();
                RequestPhase(0);
            }
            break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

// ------------------------------------------------------------------------------ result and staff roll

void CMissionMacroResult::Start() {
    if (m_command != nullptr) m_command->FadeScreen(1, 60.0f, kBlack, 0);
}

void CMissionMacroResult::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 57:
            // The result opens only on a black screen and after the outgoing mission has let go of
            // the stage.
            if (!ScreenFadeIsDone() || !HandOver()) return;
            OpenGameResult();  // the game result, unless a result screen (or the records view) lives
            if (m_command != nullptr) {
                m_command->FadeScreen(0, 60.0f, kBlack, 0);
                m_command->RestartTalk(0);
            }
            SetTalkResumeFlag();
            RequestPhase(0);
            break;
        case 21: {
            if (ActionExists(kResultAction)) return;
            // Without save data both values are 0, so neither of the two play level trophies below
            // is unlocked.
            const int32_t level = g_pSaveData != nullptr ? g_pSaveData->GetChosenPlayLevel() : 0;
            const int32_t lowered = g_pSaveData != nullptr ? g_pSaveData->GetLoweredRetries() : 0;
            if (m_command != nullptr) {
                m_command->ApplyStackedScenarioRules(18, 0);
                m_command->UnlockScenarioTrophy(int32_t(CMissionStack::GetScenarioId()));
                // The trophy for level 1 also requires that no retry lowered the level; the one
                // for level 3 depends on the level alone.
                if (level == 1 && lowered == 0) m_command->UnlockTrophy(9);
                if (level == 3) m_command->UnlockTrophy(6);
            }
            // The range check keeps the shift valid, as a 32-bit value cannot be shifted by 32 or
            // more. Level 3 sets the bit 1 << 3, which is 8.
            if (level >= 0 && level < 32) CSystemData::SetClearFlag(g_pSystemData, 1u << level, true);
            // The next mission is asked for after the scenario rules have run, so that their
            // effect on the choice is included.
            if (m_command != nullptr) m_command->SetParam(NextMissionType());
            RequestPhase(0);
            break;
        }
        case 24:
            if (!IsStageReady()) return;
            RaiseHandOver();
            if (m_command != nullptr) m_command->ResetTalk(0);
            RequestPhase(0);
            break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

void CMissionMacroStaffRoll::Start() {
    if (GetMissionSpecialFlag() != 0) {
        // In a replay the stack is pushed before the scenario id is overwritten with the replayed
        // one, so the pop in phase 21 brings the old id back. The snapshot keeps the game data in
        // the same way.
        if (m_command != nullptr) m_command->PushMissionStack();
        UnlockReplayEntry();
        if (g_pSaveData != nullptr) g_pSaveData->TakeSnapshot(kSnapshotBuffer);
        CMissionStack::SetScenarioId(GetReplayScenario());
    }
    if (m_command != nullptr) m_command->FadeScreen(1, 60.0f, kBlack, 0);
}

void CMissionMacroStaffRoll::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 57:
            if (!HandOver()) return;
            RequestAction(kStaffRollAction, kRootAction);
            if (m_command != nullptr) m_command->FadeScreen(0, 60.0f, kBlack, 0);
            RequestPhase(0);
            break;
        case 21:
            // The staff roll ends itself; this step only waits for its action to disappear.
            if (ActionExists(kStaffRollAction)) return;
            // Has to make the same test as Start, because the restore and the pop are valid only
            // if the snapshot and the push were made. The data is restored before the stacked
            // mission is resumed. Outside a replay the story rules choose what follows.
            if (GetMissionSpecialFlag() != 0) {
                if (g_pSaveData != nullptr) g_pSaveData->RestoreSnapshot(kSnapshotBuffer);
                if (m_command != nullptr) {
                    m_command->PopMissionStack();
                    m_command->ResumeStackedMission();
                }
            } else if (m_command != nullptr) {
                m_command->ApplyStackedScenarioRules(18, 0);
                m_command->SetParam(NextMissionType());
            }
            RequestPhase(0);
            break;
        case 24:
            // The next mission may take over only when the stage is ready, as in the other
            // missions here.
            if (!IsStageReady()) return;
            RaiseHandOver();
            RequestPhase(0);
            break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}
