#include "src/mission/mission_adventure_chase.h"

#include "src/action/action_manager.h"
#include "src/action/action_survival_caption.h"
#include "src/hud/press_notice.h"
#include "src/hud/start_caption.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_state.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/onigokko/chase_event.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/path_manager.h"

namespace {

// Set while an extra chase runs: abandoning it marks the extra as interrupted and ended.
constexpr int32_t kChaseFlagExtra = 1045;

}  // namespace

void CMissionMacroAdventureChase::Retire() {
    CMissionMacroAdventure::Retire();
    if (CScenarioState::TestNamedFlag(kChaseFlagExtra, 1) == 0) return;
    CloseStartCaption();
    SetScenarioFlagByName(kExtraInterruptedFlagName, 1);
    SetScenarioFlagByName(kExtraEndedFlagName, 1);
}

void CMissionMacroAdventureChase::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 4: TakeOverChaseStage(); break;
        case 5: AwaitChaseReady(); break;
        case 12: ChaseMusic(); break;
        case 13: ChaseGiveControl(); break;
        case 14: ChaseEndTransition(); break;
        default: CMissionMacroAdventure::PhaseHandler(phase); break;
    }
}

// ------------------------------------------------------------------------------------- starting state

void CMissionMacroAdventureChase::TakeOverChaseStage() {
    // The escape and pursuit queries of the other subsystems see this mission as a chase from now on.
    m_stateFlags |= kMissionChaseRunning;
    TakeOverStage();
    if (m_requestedPhase != 5) return;  // still waiting for the previous mission to stop
    RequestAction(kChaseActionId, kNoActionId);
    if (IsEscape()) RequestAction(kSurvivalCaptionActionId, kNoActionId);
    // The chase shows its start caption only once its opening is done, not while the field comes up: the
    // caption of the mission before it goes now, so that nothing shows or counts as shown before then. A
    // retry keeps the caption it showed and shows it again.
    if (m_retrying == 0)
        if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId))) caption->Reset();
    // A retried chase starts the player afresh instead of carrying the last run's gauge over.
    if (CActionChase* chase = GetChaseAction()) chase->extraMode = m_retrying != 0;
}

void CMissionMacroAdventureChase::AwaitChaseReady() {
    const CActionChase* chase = GetChaseAction();
    if (chase == nullptr || !chase->IsPackReady()) return;
    StageRequested();
}

void CMissionMacroAdventureChase::ChaseMusic() {
    if (!sequence.StepLoad(GetChaseAction())) return;
    Music();
    if (m_requestedPhase == 13) chaseStartDelay = 1;
}

void CMissionMacroAdventureChase::ChaseGiveControl() {
    if (chaseStartDelay == 0) {
        const CActionChase* chase = GetChaseAction();
        if (chase != nullptr && (chase->stateByte & kChaseStateActive) == 0) return;
        GiveControl();
        return;
    }
    // In the district the chase waits for the walkers' paths.
    if (CMissionStack::GetStageId() == ST_HAZURO) {
        CActWandererPathGroupManager* paths = GetPathGroupManager();
        if (paths == nullptr || paths->GetDefaultGroup() == nullptr) return;
    }
    if (--chaseStartDelay == 0) StartChase();
}

void CMissionMacroAdventureChase::ChaseEndTransition() {
    sequence.StepRun(GetChaseAction());
    const uint32_t now = g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0;
    if (now - openingDoneFrame < uint32_t(kChaseOpeningHoldFrames)) return;
    if (endCountdown > 0) {
        --endCountdown;
        return;
    }
    CompleteTransition(false);
}

// ---------------------------------------------------------------------------------- kind operations

bool CMissionMacroAdventureChase::IsKindLoaded() {
    return CMissionMacroAdventure::IsKindLoaded() && sequence.StepLoad(GetChaseAction());
}

bool CMissionMacroAdventureChase::CheckClearFlag() {
    sequence.StepRun(GetChaseAction());
    return CMissionMacroAdventure::CheckClearFlag();
}

void CMissionMacroAdventureChase::RequestKindMotion() { RequestMotionIfAbsent(kChaseMotionArchive); }
void CMissionMacroAdventureChase::ReleaseKindMotion() { ReleaseMotionIfLoaded(kChaseMotionArchive); }

void CMissionMacroAdventureChase::StopKindEvent() {
    StopChase();
    ReleaseAction(kChaseActionId);
}

void CMissionMacroAdventureChase::StartChase() {
    // Nobody in the street is talked to while the chase runs.
    DisableAllWandererTalks();
    CActionChase* chase = GetChaseAction();
    if (chase == nullptr) return;
    SetChaseSceneFlag(1);
    chase->BeginChase();
    if (CMissionStack::GetStageId() == ST_HAZURO && m_command != nullptr) m_command->ResetFreeCamera();
}

void CMissionMacroAdventureChase::StopChase() {
    EnableAllWandererTalks();
    sequence.Stop(GetChaseAction());
    // A retry loads the chase afresh into a new chase action.
    sequence = CChaseMissionSequence{};
    chaseStartDelay = 0;
    CMissionMacroAdventure::StopChase();
}

void CMissionMacroAdventureChase::OnPlayerPlaced() {
    if (CActionChase* chase = GetChaseAction()) chase->RefreshGoalNode();
}

void CMissionMacroAdventureChase::OnOpeningDone() {
    if (m_command != nullptr) m_command->ShowStartCaption();
    // The chasers take their places for the intro; the run begins once the transition has ended.
    sequence.Begin(GetChaseAction());
    endCountdown = kChaseEndCountdown;
    openingDoneFrame = g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0;
}

void CMissionMacroAdventureChase::Shutdown() {
    if (CActionButton* button = CActionButton::Live()) button->Stop();
    ReleaseAction(kSurvivalCaptionActionId);
    CMissionMacroAdventure::Shutdown();
    ReleaseAction(kChaseActionId);
    m_stateFlags &= ~kMissionChaseRunning;
}
