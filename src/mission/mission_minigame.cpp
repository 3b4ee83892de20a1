/*
 * Runs a minigame as a mission, from loading its resources behind a loading screen to releasing
 * its action at the end. The starting work passes through phases 1, 55, 5, 6, 54 and 14 and then
 * goes idle; stopping is phase 56, which runs the clean-up of phase 24 within the same call. The
 * handOver word of the mission globals links one mission's end to the next one's start. Kinds
 * replace single steps of this path. The boat chase can pass through it again for a retry, with
 * m_retrying skipping set-up that is still in place, and its ultimate form delays the finish until
 * the result has been shown.
 */
#include "src/mission/mission_minigame.h"

#include <cstring>

#include "src/action/action_ultimate.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_sound_se_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/screen_fade.h"
#include "src/file/file_archive_kinds.h"
#include "src/file/file_manager.h"
#include "src/file/loading.h"
#include "src/hact/hact_manager.h"
#include "src/hud/hud_misc.h"
#include "src/hud/start_caption.h"
#include "src/human_preload.h"
#include "src/map/action_map_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/minigame_base.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/action/action_continue.h"
#include "src/action/action_ultimate_result.h"
#include "src/msg/talk_state.h"

namespace {

constexpr int32_t kMiniGaugeTimerActionId = 163;
constexpr int32_t kMiniBoatChaseActionId = 279;
constexpr int32_t kMiniCabaretMissionType = 124;
constexpr uint32_t kMiniTalkSwitchFlag = 0x40000000u;
constexpr uint32_t kMiniLoadBudgetMs = 33;
// The boat chase offers its own continue while this named flag is set.
constexpr int32_t kMiniBoatContinueFlag = 912;
// The ultimate challenge's outcome: hand-over record 2 (the chapter record), its fourth word.

// The switch into (or out of) the minigame rebuilds the world: the talk data starts afresh with it.
bool MiniWorldRebuilt(const CMission* mission) {
    // A mission without a parameter record counts as not rebuilt, so RestartTalk and ResetTalk are
    // given 0.
    const CMissionParam* record = GetMissionParam(mission);
    return record != nullptr && record->TestChange(kMiniTalkSwitchFlag);
}

void MiniHudHide(CMissionCommand* command, int32_t raise) {
    if (command != nullptr) command->HideHud(raise);
}

void SetMapIconGroupsHidden(bool hidden) {
    auto* map = dynamic_cast<CActionMapManager*>(GetActionById(kActionMapManagerId));
    if (map == nullptr) return;
    if (hidden) map->HideIconGroups();
    else map->ShowIconGroups();
}

bool SeManagerReady() {
    const auto* se = dynamic_cast<const CActionSoundSEManager*>(GetActionById(kSoundSEManagerActionId));
    // An absent manager counts as ready; otherwise the phases that wait for it would never end.
    return se == nullptr || se->IsReady();
}

bool BgmManagerReady() {
    const auto* bgm = dynamic_cast<const CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId));
    // Both the AIX and the ADX side must be ready; one of them alone keeps the characters' phase
    // waiting.
    return bgm == nullptr || (bgm->IsAixReady() && bgm->IsAdxReady());
}

CActionUltimateResult* UltimateScreen() {
    return dynamic_cast<CActionUltimateResult*>(GetActionById(kUltimateResultActionId));
}

// The running challenge's result value (-1 failed); nothing when no challenge runs.
void SetUltimateOutcomeWord(int32_t value) { SetUltimateResultValue(value); }

}  // namespace

// ------------------------------------------------------------------------------------------- the base

bool CMissionMacroMiniGame::FadesInItself(int32_t type) {
    // Bit (type - 201) of 0x100483: 201, 202, 208, 211 and 221.
    return type >= 201 && type <= 221 && ((0x100483u >> uint32_t(type - 201)) & 1u) != 0;
}

bool CMissionMacroMiniGame::ParticlesLoaded() const {
    // Every area and stage archive the particle manager was asked for has loaded (a slot whose loader is
    // gone is done; the common archive is the boot's).
    const CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) return true;
    // Both end slots belong to the range, so the stage archive is waited for along with the area
    // archives.
    for (int32_t slot = CActionPtcMan::kAreaArchiveFirst; slot <= CActionPtcMan::kStageArchiveSlot; ++slot) {
        const CFileArchivePtc* archive = particles->m_archives[slot];
        if (archive != nullptr && !archive->IsLoaded()) return false;
    }
    return true;
}

// A negative kind means no particles: LoadKindResources asks for none, so there is nothing to wait
// for here.
bool CMissionMacroMiniGame::IsKindReady() { return GetParticleKind() < 0 || ParticlesLoaded(); }

void CMissionMacroMiniGame::Start() {
    // Read before the push below, so it is the stage as it stood before this mission's own entry.
    // Prepare passes it to OnPrepare.
    fieldStageId = CMissionStack::GetStageId();
    if (m_command != nullptr) {
        m_command->PushMissionStack();
        m_command->FadeScreen(1, 60.0f, 0, 0);
    }
    MiniHudHide(m_command, 1);
    if (m_command != nullptr) m_command->BlockTalk(0);
    // The heat-action voices go back to choosing by themselves; a game that wants its own sets them again.
    if (CActionSoundSysManager* sys = GetSoundSysManager()) {
        sys->m_playerVoiceOverride = 0;
        sys->m_hostessVoiceOverride = 0;
    }
}

void CMissionMacroMiniGame::Notify(int32_t state) {
    MapNotify(state, kStartingPhase, kStoppingPhase, kRunningPhase);
}

void CMissionMacroMiniGame::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 1: Prepare(); break;
        case 4: LoadKindResources(); break;
        case 5: AwaitResources(); break;
        case 6: AwaitCharacters(); break;
        case 14: GiveControl(); break;
        case 24: Cleanup(); break;
        case 54: AwaitMinigameReady(); break;
        case 55: HandOverStage(); break;
        case 56: Stop(); break;
        // Passing other numbers on keeps the shared sequence of phases 25 to 31 reachable for a
        // minigame.
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

void CMissionMacroMiniGame::Prepare() {
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
    CMissionVal& g = MissionGlobals();
    g.scenarioRestart = 1;
    m_scenarioId = static_cast<int32_t>(CMissionStack::GetScenarioId());
    OnPrepare(fieldStageId);
    // The request must precede the direct call. If the hand-over is already made, HandOverStage
    // replaces 55 with 5 through LoadKindResources; in the other order 55 would win and the stage
    // would be set up a second time.
    RequestPhase(55);
    if (g.handOver != 0) HandOverStage();
}

void CMissionMacroMiniGame::HandOverStage() {
    // As phase 55 this polls until the mission before it has set the hand-over word. A retry has
    // no such mission to wait for and goes on at once.
    if (m_retrying == 0 && MissionGlobals().handOver == 0) return;
    ShowLoadingScreen(true);
    LoadKindResources();
    // A retry keeps its stage, pause actions and talk data, so only a first start sets them up.
    // The loading screen, the particles and the heat-action reset around this block apply to both.
    if (m_retrying == 0) {
        RequestAction(kPauseManagerId, kNoActionId);
        RequestAction(kSelectPauseActionId, kNoActionId);
        if (m_command != nullptr) {
            m_command->SetupStageForMission(CMissionStack::GetStageId());
            m_command->RestartTalk(MiniWorldRebuilt(this) ? 1 : 0);
        }
    }
    if (m_command != nullptr) m_command->BlockTalk(1);
    if (CActionHActManager* hact = GetHActManager()) hact->Reinitialize();
}

void CMissionMacroMiniGame::LoadKindResources() {
    if (GetParticleKind() >= 0 && m_command != nullptr) m_command->LoadStageParticles(GetParticleKind());
    // Phase 5 starts at the next step, so the rest of HandOverStage still finishes before the
    // first wait.
    RequestPhase(5);
}

void CMissionMacroMiniGame::AwaitResources() {
    if (!IsKindReady() || !ScreenFadeIsDone()) return;
    // Unlike the sound managers, a missing compare object is not taken as ready: the phase goes on
    // waiting.
    if (m_compare == nullptr || !m_compare->IsTalkDataLoaded()) return;
    // A negative stage id means there are no stage areas to wait for.
    if (CMissionStack::GetStageId() >= 0 && !m_compare->AreAllStageAreasReady()) return;
    if (!SeManagerReady()) return;
    FinishResources(false, true);
}

void CMissionMacroMiniGame::FinishResources(bool withoutRetryTest, bool switchStreams) {
    // Set on a retry too, since it stands outside the test below.
    if (g_pFileManager != nullptr) g_pFileManager->m_frameBudgetMs = kMiniLoadBudgetMs;
    // A retry normally skips the sound set, the stream switch and the character preload, which its
    // first start has already done. A kind passes true to have them done regardless.
    if (m_retrying == 0 || withoutRetryTest) {
        // The last mission's sounds end before the game's set is loaded: an adventure's talk packs and
        // sphere sounds would otherwise stay held through the game.
        if (m_command != nullptr) m_command->SetSoundCategory();
        if (m_command != nullptr && g_pScenarioManager != nullptr)
            m_command->PlayMissionSound(g_pScenarioManager->GetCurrentParamText(2), 1);
        // Cleanup calls the matching restore when the game ends.
        if (switchStreams) CActionSoundBGMManager::SwitchMinigameStreamConfig(m_desc.type);
        if (g_pStageHumanPreload != nullptr) g_pStageHumanPreload->Update(1, CMissionStack::GetStageId());
    }
    RequestPhase(6);
}

void CMissionMacroMiniGame::AwaitCharacters() {
    if (m_command != nullptr && !m_command->IsStagePreloadReady()) return;
    // Asked again although phase 5 has already waited for the sound effects, because
    // FinishResources has since requested the game's own sound set.
    if (!SeManagerReady() || !BgmManagerReady()) return;
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    SetTalkResumeFlag();
    // The game's action is requested only now, when the sounds and the stage preload are ready;
    // phase 54 then waits for the action itself.
    RequestAction(GetActionId(), kNoActionId);
    RequestPhase(54);
}

void CMissionMacroMiniGame::AwaitMinigameReady() {
    // A minigame action that is absent (or not a minigame) has nothing to wait for.
    if (auto* game = dynamic_cast<CActionMinigame*>(GetActionById(GetActionId())); game != nullptr && !game->IsReady())
        return;
    ShowLoadingScreen(false);
    // Type 203 tests bit 2 of the mask, which is clear, so the fade-in begins here. Type 208 tests
    // bit 7, which is set, so its game has to bring the picture back.
    if (!FadesInItself(m_desc.type) && m_command != nullptr) m_command->FadeScreen(0, 60.0f, 0, 0);
    RequestPhase(14);
}

void CMissionMacroMiniGame::GiveControl() {
    // A fade still ramping; a screen held black for a game that fades in itself does not count.
    if (g_ScreenFade.mode != 0 && g_ScreenFade.remaining > 0) return;
    MiniHudHide(m_command, 0);
    // The game's play begins: the talk data may start talks again (a table's dealer and players speak
    // through it; without this it stays built and every talk of the game waits for ever).
    if (m_command != nullptr) m_command->EnableTalks();
    // Runs before the retry test, so a kind's hook is called for a first start and for a retry
    // alike.
    OnControlGiven();
    if (m_retrying == 0) {
        // Phase 0 makes IsReadyToEnter true, which lets the manager take the mission on to its
        // running state.
        RequestPhase(0);
    } else {
        // RetryRestart set the starting state by itself, so the step to the running state is made
        // here as well. From now on the mission counts as a normal run again.
        m_retrying = 0;
        Notify(eMissionRunning);
        m_state = eMissionRunning;
    }
}

void CMissionMacroMiniGame::Stop() {
    // Polled until the stage is ready; the steps below then run once, as the clean-up requests
    // phase 0.
    if (!IsStageReady()) return;
    // Frees an incoming minigame that is waiting in HandOverStage.
    MissionGlobals().handOver = 1;
    CountCompletedCategories();
    ReleaseAction(kPauseManagerId);
    if (m_command != nullptr) {
        m_command->ResetTalk(MiniWorldRebuilt(this) ? 1 : 0);
        m_command->SetupMissionParticles();
    }
    // Goes through the phase handler so that a kind's own Cleanup is used, and finishes before the
    // select pause is released.
    RunPhase(24);
    ReleaseAction(kSelectPauseActionId);
}

void CMissionMacroMiniGame::Cleanup() {
    if (CActionHActManager* hact = GetHActManager()) hact->ResetPlayState();
    // The play state of the heat actions is reset while the game's action still exists.
    ReleaseAction(GetActionId());
    if (m_command != nullptr) m_command->UnloadParticles();
    if (auto* bgm = dynamic_cast<CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId)))
        bgm->RestoreMinigameStreamConfig();
    // Phase 0 makes IsReadyToLeave true, so the work above must be requested before this takes
    // effect.
    RequestPhase(0);
}

// ------------------------------------------------------------------------------------------ the kinds

template <int32_t ActionId, int32_t ParticleKind>
void CMissionMiniMapHidingKind<ActionId, ParticleKind>::Cleanup() {
    CMissionMacroMiniGame::Cleanup();
    // Without a mission manager the type is -1, which differs from 124, so the icons come back.
    // They stay hidden only when the next mission is of type 124.
    const int32_t incoming = g_pMissionManager != nullptr ? g_pMissionManager->m_requestedType : -1;
    if (incoming != kMiniCabaretMissionType) SetMapIconGroupsHidden(false);
}

// The template's Cleanup is defined in this source file, so each pair of arguments in use needs
// its line here; a new pair without one would fail to link.
template class CMissionMiniMapHidingKind<252, 6>;
template class CMissionMiniMapHidingKind<256, 0>;

void CMissionMacroMini02CabaIkusei::LoadKindResources() {
    SetMapIconGroupsHidden(true);
    // The test keeps a time display that is already on from being started again.
    if (g_pCabaikuManager != nullptr && !g_pCabaikuManager->IsTimeDisplayOn()) {
        g_pCabaikuManager->StartTimeDisplay();
    }
    CMissionMacroMiniGame::LoadKindResources();
}

void CMissionMacroMini06Karaoke::LoadKindResources() {
    // The step is written out in full and does not call the base, so a change to the base's
    // loading step does not reach this kind.
    if (m_command != nullptr) m_command->LoadStageParticles(GetParticleKind());
    SetMapIconGroupsHidden(true);
    RequestPhase(5);
}

void CMissionMacroMini03Massage::AwaitResources() {
    // The same wait as in the base, but without the test for the stage areas.
    if (!IsKindReady() || !ScreenFadeIsDone()) return;
    if (m_compare == nullptr || !m_compare->IsTalkDataLoaded() || !SeManagerReady()) return;
    // The sound set and the preload are done even on a retry, and the music streams keep their
    // configuration.
    FinishResources(true, false);
}

void CMissionMacroMini07Bowling::Start() {
    CMissionMacroMiniGame::Start();
    if (auto* bgm = dynamic_cast<CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId))) bgm->m_bowlingHold = 1;
}

template <int32_t ActionId>
void CMissionMiniTimedKind<ActionId>::Finish(bool success) {
    // The timer's flag word is cleared before the base finishes the mission; without a timer the
    // finish goes on as usual.
    if (auto* timer = dynamic_cast<CActionGaugeTimer*>(GetActionById(kMiniGaugeTimerActionId))) timer->ClearFlagWord();
    CMissionMacroMiniGame::Finish(success);
}

// Needed for the linker in the same way as the map-hiding kinds above: one line for each action id
// in use.
template class CMissionMiniTimedKind<260>;
template class CMissionMiniTimedKind<267>;

// ---------------------------------------------------------------------------------------- boat chase

void CMissionMacroMini32BoatChase::Start() {
    CMissionMacroMiniGame::Start();
    MissionGlobals().continueCount = 0;
}

void CMissionMacroMini32BoatChase::Finish(bool success) {
    // With the flag unset, winning and losing both go straight to the ordinary finish.
    if (CScenarioState::TestNamedFlag(kMiniBoatContinueFlag, 1) == 0) {
        CMissionMacroMiniGame::Finish(success);
        return;
    }
    if (!success) {
        if (m_command != nullptr) m_command->FadeScreen(1, 30.0f, 0, 0);
        CActionSoundSEManager::StopAllSounds();
        if (auto* bgm = dynamic_cast<CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId))) bgm->StopBattleBgm(60);
        // A loss does not finish the mission yet. On chosen level 3 it goes to the game-over
        // screen at 27, on another level to the continue screen at 25.
        RequestPhase(IsNoContinue() ? 27 : 25);
        return;
    }
    MissionGlobals().continueCount = 0;
    // A continue taken with the lowered level only lasts until the chase is won.
    RestoreChosenPlayLevel();
    CMissionMacroMiniGame::Finish(true);
}

void CMissionMacroMini32BoatChase::PhaseHandler(int32_t phase) {
    switch (phase) {
        // Phase 34 is where the shared sequence goes when the player answers with a retry; 35
        // follows one step later.
        case 34: RetryLeave(); break;
        case 35: RetryRestart(); break;
        default: CMissionMacroMiniGame::PhaseHandler(phase); break;
    }
}

void CMissionMacroMini32BoatChase::RetryLeave() {
    MiniHudHide(m_command, 1);
    // The retried chase starts over outside any minigame play of the heat-action manager.
    if (CActionHActManager* hact = GetHActManager()) hact->minigamePlay = 0;
    if (m_command != nullptr) m_command->ApplyStageLights();
    // The lost game's action is released so that AwaitCharacters can request it anew.
    ReleaseAction(kMiniBoatChaseActionId);
    RequestPhase(35);
}

void CMissionMacroMini32BoatChase::RetryRestart() {
    // The easy choice is read from the continue screen, so this must come before that screen is
    // released below.
    CountRetry(true, TookEasyRetry());
    MiniHudHide(m_command, 0);
    if (m_command != nullptr) m_command->BlockTalk(0);
    ReleaseAction(kContinueActionId);
    ReleaseAction(kGameOverActionId);
    // Enters the starting phases again from within the mission. m_retrying is still 1 here, which
    // lets HandOverStage pass without a hand-over; GiveControl clears it at the end.
    Notify(eMissionStarting);
    m_state = eMissionStarting;
}

// ------------------------------------------------------------------------------- the ultimate challenge

void CMissionMacroMini32BoatChaseUltimate::LoadKindResources() {
    // The result begins as failed, so a challenge that ends before Finish reports a win still
    // reads -1.
    SetUltimateOutcomeWord(-1);
    if (m_command != nullptr) m_command->LoadStageParticles(GetParticleKind());
    RequestPhase(5);
    RequestAction(kUltimateResultActionId, kNoActionId);
}

void CMissionMacroMini32BoatChaseUltimate::OnControlGiven() {
    // Started when control is given, so loading and the fade-in take no time from the player.
    StartUltimateClock();
}

void CMissionMacroMini32BoatChaseUltimate::Finish(bool success) {
    StopUltimateClock();
    // The base finish is not called here. Both outcomes first go through their result phases, and
    // phase 58 finishes the mission.
    if (!success) {
        RequestPhase(38);
        return;
    }
    SetUltimateOutcomeWord(0);
    RequestPhase(36);
}

void CMissionMacroMini32BoatChaseUltimate::PhaseHandler(int32_t phase) {
    CActionUltimateResult* screen = UltimateScreen();
    // A win runs 36, 37, 57, 58 and a loss 38, 39, 58. Running out of time in phase 21 joins the
    // loss at 38.
    switch (phase) {
        case 21:
            if (screen == nullptr || !IsUltimateTimeUp()) return;
            // The game is suspended before the failure is shown, so it does not play on behind the
            // result.
            if (CActionBase* game = GetActionById(GetActionId())) game->SetSuspended(1, 1);
            StopUltimateClock();
            RequestPhase(38);
            break;
        case 36:
            succeeded = 1;
            SucceedUltimateChallenge();
            RequestPhase(37);
            break;
        case 37:
            // A missing result screen counts as done, so the sequence cannot hang here; phase 39
            // does the same.
            if (screen != nullptr && !IsUltimateSuccessDone()) return;
            RequestPhase(57);
            break;
        case 38:
            succeeded = 0;
            FailUltimateChallenge();
            RequestPhase(39);
            break;
        case 39:
            if (screen != nullptr && !IsUltimateFailureDone()) return;
            SetUltimateOutcomeWord(-1);
            // At 60 the first pass through phase 58 starts the fade at once, and the finish comes
            // 60 steps later.
            endCountdown = 60;
            RequestPhase(58);
            break;
        case 57:
            // From 180 the countdown takes 120 steps to reach 60, so the success display stays up
            // that long before the fade begins.
            endCountdown = 180;
            FinishUltimateChallenge();
            RequestPhase(58);
            break;
        case 58:
            if (endCountdown == 0) {
                // The base is named on purpose: a plain Finish would reach this class's own
                // override and start the result phases over, and the boat chase's version could
                // offer a continue.
                CMissionMacroMiniGame::Finish(succeeded != 0);
                // Comes after the finish, so it replaces a phase requested during that call.
                RequestPhase(0);
                return;
            }
            // Tested for equality, so the fade is requested once, on the single step where the
            // count is 60.
            if (endCountdown == 60 && m_command != nullptr) m_command->FadeScreen(1, 30.0f, 0, 0);
            --endCountdown;
            break;
        default: CMissionMacroMini32BoatChase::PhaseHandler(phase); break;
    }
}

void CMissionMacroMini32BoatChaseUltimate::Cleanup() {
    if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId))) caption->Reset();
    CMissionMacroMiniGame::Cleanup();
    // Released after the base clean-up, which has by then released the game's action and unloaded
    // the particles.
    ReleaseAction(kUltimateResultActionId);
    RequestPhase(0);
}
