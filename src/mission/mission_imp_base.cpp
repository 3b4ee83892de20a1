/*
 * Steps a mission through its numbered phases and carries the defeat sequence that the mission
 * kinds share. A handler usually leaves the next number with RequestPhase, and StepPhase picks it
 * up. A defeat enters at phase 25, which opens the continue screen; phase 26 polls its answer and
 * goes to 34 for a retry, 31 for a loaded game or 27 for the game-over screen, which ends in the
 * title scenario. The phases find their screens again by action id, so a screen's answer has to be
 * read before that screen is released.
 */
#include "src/mission/mission_imp_base.h"

#include "src/hud/gauge.h"

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/action/screen_fade.h"
#include "src/msg/ccc.h"
#include "src/menu/action_ability.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"
#include "src/save_data/save_data.h"
#include "src/action/action_continue.h"

namespace {

constexpr int32_t kTitleScenarioIndex = 104;
constexpr int32_t kNoContinuePlayLevel = 3;

void AddHudHideCount(int32_t raise) {
    if (g_pActionManager != nullptr) g_pActionManager->AddHudHide(raise);
}

void ResetEncounters() {
    if (auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId))) encounters->Reset();
}

}  // namespace

CMissionImpBase::CMissionImpBase(const SMissionDesc* desc) : CMission(desc) {}

CActionBase* CMissionImpBase::CreateUnderMission(int32_t id) {
    constexpr int32_t kMissionRootActionId = 1;
    return CreateAction(id, GetActionById(kMissionRootActionId));
}

void CMissionImpBase::ClearTalkLock() {
    if (CCCC* talk = GetCCCC()) talk->talkLockSpeaker = 0;
}

void CMissionImpBase::StepPhase() {
    // Both phase fields start at -1, so no handler runs until the first request. The request is
    // cleared before the handler runs; cleared afterwards, it would wipe the one the handler has
    // just made. Without a new request the same handler runs again at the next call, which is how
    // the waiting phases poll.
    if (m_requestedPhase != -1) {
        m_phase = m_requestedPhase;
        m_requestedPhase = -1;
    }
    RunPhase(m_phase);
}

void CMissionImpBase::RunPhase(int32_t phase) {
    // The range test also lets the initial -1 pass without effect. Called from inside a handler,
    // this does another phase's work at once but leaves m_phase as it was.
    if (phase >= 0 && phase < kPhaseCount) PhaseHandler(phase);
}

bool CMissionImpBase::TookEasyRetry() {
    const auto* screen = dynamic_cast<const CActionContinue*>(GetActionById(kContinueActionId));
    return screen != nullptr && screen->easyChosen != 0;
}

void CMissionImpBase::CountRetry(bool counted, bool lowered) {
    if (g_pSaveData == nullptr) return;
    if (counted) g_pSaveData->CountTally(game_data::kTallyContinues);
    // With both arguments true, both tallies are counted and the difficulty becomes 0. The chosen
    // play level is not written here, so RestoreChosenPlayLevel can bring it back later.
    if (!lowered) return;
    g_pSaveData->SetDifficulty(0);
    g_pSaveData->CountTally(game_data::kTallyEasyContinues);
}

void CMissionImpBase::SnapGauges() {
    if (auto* gauges = dynamic_cast<CActionGaugeManager*>(GetActionById(kGaugeManagerActionId))) gauges->SnapAll();
}

void CMissionImpBase::RestoreChosenPlayLevel() {
    if (g_pSaveData != nullptr) g_pSaveData->SetDifficulty(g_pSaveData->GetChosenPlayLevel());
}

void CMissionImpBase::ReleaseMotionArchives(std::initializer_list<int32_t> archives) {
    if (m_command != nullptr) m_command->ReleaseMotionArchives(archives);
}

bool CMissionImpBase::IsNoContinue() const {
    // Tests the chosen level, not the current difficulty, so an easy retry does not change the
    // answer. Without game data a continue is offered.
    return g_pSaveData != nullptr && g_pSaveData->GetChosenPlayLevel() == kNoContinuePlayLevel;
}

void CMissionImpBase::MapNotify(int32_t state, int32_t starting, int32_t stopping, int32_t running) {
    switch (state) {
        case eMissionStarting: RequestPhase(starting); break;
        case eMissionStopping: RequestPhase(stopping); break;
        case eMissionRunning: RequestPhase(running); break;
        case eMissionIdle: RequestPhase(0); break;
        // Another state leaves a pending request untouched.
        default: break;
    }
}

void CMissionImpBase::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 25: OfferContinue(); break;
        case 26: AwaitContinueAnswer(); break;
        case 27: ShowGameOver(); break;
        case 28: AwaitGameOverShown(); break;
        case 29: AwaitGameOverExit(); break;
        case 30: ReturnToTitle(); break;
        case 31: ContinueFromLoadedGame(); break;
        default: break;
    }
}

void CMissionImpBase::OfferContinue() {
    AddHudHideCount(1);
    RequestAction(kContinueActionId, kNoActionId);
    ShowContinueMenu();
    RequestPhase(26);
}

void CMissionImpBase::AwaitContinueAnswer() {
    const auto* screen = dynamic_cast<const CActionContinue*>(GetActionById(kContinueActionId));
    // While the screen is absent, or its answer is none of 0, 1 and 2, the phase stays 26 and asks
    // again at the next step.
    if (screen == nullptr) return;
    switch (screen->GetAnswer()) {
        case 1:
            if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
            if (m_command != nullptr) m_command->FadeScreen(1, 1.0f, 0, 0);
            AddHudHideCount(0);
            if (auto* ability = dynamic_cast<CActionAbility*>(GetActionById(kAbilityActionId))) ability->m_showing = 0;
            RequestPhase(31);
            break;
        case 2:
            AddHudHideCount(0);
            RequestPhase(27);
            break;
        case 0:
            // The continue screen is kept here, because the handler of the retry still has to read
            // its easy choice.
            m_retrying = 1;
            RequestPhase(34);
            break;
        default:
            break;
    }
}

void CMissionImpBase::ShowGameOver() {
    // Polled until the music change reports its end. What follows then runs once, since the next
    // step is already in phase 28.
    if (m_compare != nullptr && !m_compare->WaitBgmChange(1, 0)) return;
    AddHudHideCount(1);
    if (m_command != nullptr) m_command->FadeScreen(1, 30.0f, 0, 0);
    RequestAction(kGameOverActionId, kNoActionId);
    RequestPhase(28);
}

void CMissionImpBase::AwaitGameOverShown() {
    auto* screen = dynamic_cast<CActionGameOver*>(GetActionById(kGameOverActionId));
    if (!ScreenFadeIsDone() || screen == nullptr || !screen->PrepareReady()) return;
    screen->Start();
    RequestPhase(29);
}

void CMissionImpBase::AwaitGameOverExit() {
    // An absent game-over screen counts as ended: the sequence goes on to the title.
    const auto* screen = dynamic_cast<const CActionGameOver*>(GetActionById(kGameOverActionId));
    if (screen != nullptr && !screen->IsFinished()) return;
    ReleaseAction(kContinueActionId);
    ReleaseAction(kGameOverActionId);
    // Does the title step in this same call. It requests phase 0, so m_phase goes from 29 straight
    // to 0.
    RunPhase(30);
}

void CMissionImpBase::ReturnToTitle() {
    ResetEncounters();
    ClearTalkLock();
    // Answers the raise made in ShowGameOver; the one from OfferContinue was taken back when the
    // player gave up.
    AddHudHideCount(0);
    if (g_pScenarioManager != nullptr) {
        g_pScenarioManager->SetCurrentScenarioByIndex(kTitleScenarioIndex);
        g_pScenarioManager->SelectScenarioByKind(kTitleScenarioIndex);
    }
    RequestPhase(0);
}

void CMissionImpBase::ContinueFromLoadedGame() {
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    ResetEncounters();
    ClearTalkLock();
    // The restart value is held by the continue screen, so it must be handed on before the release
    // below.
    if (const auto* screen = dynamic_cast<const CActionContinue*>(GetActionById(kContinueActionId)))
        SetMissionParam(screen->restartValue);
    ReleaseAction(kContinueActionId);
    ReleaseAction(kGameOverActionId);
    RequestPhase(0);
}
