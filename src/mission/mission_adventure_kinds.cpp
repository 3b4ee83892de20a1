/*
 * Gives three kinds of adventure mission their own phases and hooks: a show, a survival tag game
 * and a timed chase challenge. Each handler takes over a few phase numbers and passes the others
 * to its base class, so the field comes up and goes down through shared steps. A phase that is
 * still waiting returns without requesting another, and its test is repeated on the next pass. In
 * the tag game and the challenge, named scenario flags decide the outcome; phases 44 to 46 then
 * present the result and resume the stacked mission.
 */
#include "src/mission/mission_adventure_kinds.h"

#include "src/action/action_base.h"
#include "src/action/action_continue.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_survival_caption.h"
#include "src/action/action_visible_manager.h"
#include "src/action/action_ultimate_result.h"
#include "src/action/screen_fade.h"
#include "src/hud/press_notice.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/onigokko/chase_event.h"
#include "src/onigokko/survival_tag.h"
#include "src/onigokko/survival_tag_result.h"
#include "src/save_data/save_data.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/showpub_manager.h"
#include "src/stage/stage_streaming_budget.h"
#include "src/story/chapter_record.h"

namespace {

constexpr int32_t kShowPubActionId = 121;
// Queued when the player got away in the tag game.
constexpr int32_t kTagEscapedFlag = 834;
// The parts of the game data the tag game borrows and gives back at its end.
constexpr int32_t kTagRestoredSections[] = {12, 1};
constexpr int32_t kUltimateHeavyGroup = 3;
// Applied in OnStarted for a heavy challenge; Shutdown sets the normal value of 2000 again.
constexpr int32_t kUltimateHeavyMeshBudget = 4000;
constexpr int32_t kUltimateNormalMeshBudget = 2000;

void KindsHudHide(int32_t raise) {
    if (g_pActionManager != nullptr) g_pActionManager->AddHudHide(raise);
}

// Null when the action is absent or of another type, so callers test the result before using it.
CActionShowPubManager* ShowPubManager() { return dynamic_cast<CActionShowPubManager*>(GetActionById(kShowPubActionId)); }

}  // namespace

// ------------------------------------------------------------------------------------------ show pub

void CMissionMacroAdventureShowPub::Retire() {
    if (CActionShowPubManager* pub = ShowPubManager()) pub->RequestShowEnd();
}

void CMissionMacroAdventureShowPub::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 6:
            CMissionMacroAdventure::PhaseHandler(6);
            // The base step has moved on only when the requested phase is 7. Testing that keeps
            // the archive from being requested on passes where phase 6 is still waiting.
            if (m_requestedPhase == 7) RequestMotionIfAbsent(kShowPubMotionArchive);
            break;
        case 12:
            if (m_compare == nullptr || !m_compare->WaitBgmChange(0, 0)) return;
            // Phase 12 can run more than once before the base step moves on, so the action is
            // requested only while it is absent.
            if (ShowPubManager() == nullptr) RequestAction(kShowPubActionId, kNoActionId);
            CMissionMacroAdventure::PhaseHandler(12);
            break;
        default: CMissionMacroAdventure::PhaseHandler(phase); break;
    }
}

// The show action goes first and its motion archive last, after the base teardown, so the archive
// is not released ahead of the action requested alongside it.
void CMissionMacroAdventureShowPub::Shutdown() {
    ReleaseAction(kShowPubActionId);
    CMissionMacroAdventure::Shutdown();
    ReleaseMotionIfLoaded(kShowPubMotionArchive);
}

// ---------------------------------------------------------------------------------- survival tag game

void CMissionMacroAdventureSurvive::Retire() {
    // An abandoned game ends up with both flags set, ended by OnKindEnd and interrupted here. A
    // game played to its result gets only the ended flag from this class.
    OnKindEnd();
    CMissionMacroAdventure::Retire();
    SetScenarioFlagByName(kExtraInterruptedFlagName, 1);
}

// A missing action counts as not ready, so this stays false until RequestKindActions has taken
// effect.
bool CMissionMacroAdventureSurvive::IsKindReady() {
    const CActionSurvivalTagManager* tag = GetSurvivalTagAction();
    return tag != nullptr && tag->IsReady();
}

void CMissionMacroAdventureSurvive::RequestKindActions() { RequestAction(kSurvivalTagActionId, kNoActionId); }
void CMissionMacroAdventureSurvive::ReleaseKindActions() { ReleaseAction(kSurvivalTagActionId); }
void CMissionMacroAdventureSurvive::RequestKindMotion() { RequestMotionIfAbsent(kChaseMotionArchive); }
void CMissionMacroAdventureSurvive::ReleaseKindMotion() { ReleaseMotionIfLoaded(kChaseMotionArchive); }

// Replaces the base set of field actions instead of adding to it. ReleaseFieldActions must name
// the same two actions, or one would be left behind.
void CMissionMacroAdventureSurvive::RequestFieldActions() {
    RequestAction(kSelectPauseActionId, kNoActionId);
    RequestAction(kPauseManagerId, kNoActionId);
}

void CMissionMacroAdventureSurvive::ReleaseFieldActions() {
    ReleaseAction(kSelectPauseActionId);
    ReleaseAction(kPauseManagerId);
}

// Gives back the borrowed save sections, 12 and then 1, and marks the extra as ended. Abandoning
// the game, getting away and closing the result screen each lead here. The ended flag is set even
// when there is no save data.
void CMissionMacroAdventureSurvive::OnKindEnd() {
    if (g_pSaveData != nullptr)
        for (int32_t section : kTagRestoredSections) g_pSaveData->RestoreSection(0, section);
    SetScenarioFlagByName(kExtraEndedFlagName, 1);
}

// The tag game starts with empty mailboxes; the player's own mail comes back from the snapshot at its end.
void CMissionMacroAdventureSurvive::StoreResumeData() {
    // The base call comes first, so whatever it stores still holds the player's mail; resetting
    // first would lose that.
    CMissionMacroAdventure::StoreResumeData();
    if (g_pSaveData != nullptr) g_pSaveData->ResetMailboxBlock();
}

bool CMissionMacroAdventureSurvive::CheckClearFlag() {
    if (CScenarioState::TestNamedFlag(12, 1) == 0) return false;
    ClearPressSlots();
    CloseStartCaption();
    if (m_command != nullptr) m_command->ApplyStackedScenarioRules(18, 0);
    RequestPhase(44);
    return true;
}

void CMissionMacroAdventureSurvive::CheckEndFlag() {
    // Flag 10 alone is not enough: the current scenario must also carry rule 38 with a first value
    // other than 0 or -1.
    if (!HasRule(38) || CScenarioState::TestNamedFlag(10, 1) == 0) return;
    ClearPressSlots();
    CloseStartCaption();
    if (m_command != nullptr) {
        m_command->ApplyStackedScenarioRules(19, 0);
        // The fade has to be started before phase 32 is requested, because that phase waits for
        // the screen fade to be done.
        m_command->FadeScreen(1, 60.0f, 0, 0);
        m_command->StopBgm(60, 1, 0);
    }
    snd_cue::StopAll(1, 0);
    RequestPhase(32);
}

void CMissionMacroAdventureSurvive::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 13: {
            // The tag game's caption comes up with the field, before control is given: once the conversation
            // has staged its start and the world has been culled again, so that it opens over the finished
            // street.
            const auto* talk = dynamic_cast<const CCCC*>(GetActionById(kCCCCActionId));
            if (m_compare != nullptr && m_compare->IsBattleReady() && talk != nullptr && talk->startDone != 0 &&
                g_worldReady != 0 && m_compare->IsBgmReady() && m_compare->IsPhoneIdle() &&
                GetActionById(kSurvivalCaptionActionId) == nullptr)
                RequestAction(kSurvivalCaptionActionId, kNoActionId);
            // Runs whether or not the caption was requested, so the caption never holds up the
            // base step.
            CMissionMacroAdventure::PhaseHandler(13);
            break;
        }
        case 32: AwaitCaughtCover(); break;
        case 33: AwaitCaughtExit(); break;
        case 44: ShowTagResult(); break;
        case 45: AwaitTagResult(); break;
        case 46: LeaveTagGame(); break;
        default: CMissionMacroAdventure::PhaseHandler(phase); break;
    }
}

// Works over several passes, reading from the bottom up: with the fade done and no game-over
// screen present, it waits for the music change and requests the screen. Later passes find the
// screen, wait until it is prepared, start it and move to 33.
void CMissionMacroAdventureSurvive::AwaitCaughtCover() {
    if (!ScreenFadeIsDone()) return;
    if (auto* gameOver = dynamic_cast<CActionGameOver*>(GetActionById(kGameOverActionId))) {
        if (!gameOver->PrepareReady()) return;
        gameOver->Start();
        RequestPhase(33);
        return;
    }
    if (m_compare != nullptr && !m_compare->WaitBgmChange(1, 0)) return;
    RequestAction(kGameOverActionId, kNoActionId);
}

void CMissionMacroAdventureSurvive::AwaitCaughtExit() {
    // An absent game-over screen counts as ended.
    const auto* gameOver = dynamic_cast<const CActionGameOver*>(GetActionById(kGameOverActionId));
    if (gameOver != nullptr && !gameOver->IsFinished()) return;
    if (m_command != nullptr) m_command->FadeScreen(1, 1.0f, 0, 0);
    const CActionSurvivalTagManager* tag = GetSurvivalTagAction();
    // Only result 1 continues to the next scenario. Another result, or no tag action at all, goes
    // to 44 for the result screen, and OnKindEnd is then left to phase 45 so that it runs once.
    if (tag == nullptr || tag->GetResult() != 1) {
        RequestPhase(44);
        return;
    }
    OnKindEnd();
    CScenarioState::QueueNamedFlag(kTagEscapedFlag, 1);
    if (g_pScenarioManager != nullptr) g_pScenarioManager->GoToNextScenario();
    RequestPhase(0);
}

void CMissionMacroAdventureSurvive::ShowTagResult() {
    KindsHudHide(1);
    if (m_command != nullptr) m_command->FadeScreen(1, 30.0f, 0, 0);
    // Must be created before phase 45 is handled, since that phase takes a missing result screen
    // to mean it has closed.
    CreateUnderMission(kSurvivalTagResultActionId);
    RequestPhase(45);
}

void CMissionMacroAdventureSurvive::AwaitTagResult() {
    if (GetActionById(kSurvivalTagResultActionId) != nullptr) return;
    OnKindEnd();
    RequestPhase(46);
}

void CMissionMacroAdventureSurvive::LeaveTagGame() {
    // Undoes the hide raised in ShowTagResult; leaving by the next-scenario route never raised it.
    KindsHudHide(0);
    if (m_command != nullptr) {
        m_command->PopMissionStack();
        m_command->ResumeStackedMission();
    }
    RequestPhase(0);
}

// ------------------------------------------------------------------------- ultimate challenge's chase

bool CMissionMacroAdventureUltimate::IsHeavyChallenge() {
    // Asked once when the mission has started and again at shutdown. The answer has to stay the
    // same in between for the raised mesh budget to be put back.
    return CScenarioState::TestNamedFlag(5, 1) != 0 && GetChapterRecordKind() == kUltimateHeavyGroup;
}

void CMissionMacroAdventureUltimate::Start() {
    // The challenge always returns to where it was started from.
    if (m_command != nullptr) m_command->PushMissionStack();
    // StartField makes no push of its own, so the stack gains exactly one entry here, which phase
    // 46 pops.
    StartField();
}

void CMissionMacroAdventureUltimate::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 7:
            CMissionMacroAdventureChase::PhaseHandler(7);
            if (GetActionById(kUltimateResultActionId) == nullptr) RequestAction(kUltimateResultActionId, kNoActionId);
            break;
        case 44:
            // Success is tested first and passes through 45, which waits for the result action to
            // go away. Failure, or a result action that is already gone, skips straight to 46.
            if (IsUltimateSuccessDone() != 0) {
                FinishUltimateChallenge();
                RequestPhase(45);
            } else if (IsUltimateFailureDone() != 0 || GetActionById(kUltimateResultActionId) == nullptr) {
                RequestPhase(46);
            }
            break;
        case 45:
            if (GetActionById(kUltimateResultActionId) == nullptr) RequestPhase(46);
            break;
        case 46:
            if (m_command != nullptr) {
                // These two calls reverse the values CheckClearFlag passed, before the stacked
                // mission resumes.
                m_command->BlockTalk(1);
                m_command->HideHud(0);
                m_command->PopMissionStack();
                m_command->ResumeStackedMission();
            }
            RequestPhase(0);
            break;
        default: CMissionMacroAdventureChase::PhaseHandler(phase); break;
    }
}

void CMissionMacroAdventureUltimate::OnStarted() {
    CMissionMacroAdventureChase::OnStarted();
    if (IsHeavyChallenge() && m_command != nullptr) m_command->SetStageStreamingBudget(kUltimateHeavyMeshBudget);
    StartUltimateClock();
}

void CMissionMacroAdventureUltimate::Shutdown() {
    if (IsHeavyChallenge() && m_command != nullptr) m_command->SetStageStreamingBudget(kUltimateNormalMeshBudget);
    ReleaseAction(kUltimateResultActionId);
    CMissionMacroAdventureChase::Shutdown();
}

bool CMissionMacroAdventureUltimate::CheckClearFlag() {
    // This override does not call the chase version, so it must step the chase sequence itself,
    // and does so on every check, cleared or not.
    sequence.StepRun(GetChaseAction());
    // A clear needs both parameter 28 equal to 2 and flag 12 set; with the parameter at 1, for
    // example, the flag is ignored.
    if (ParamInt(28) != 2 || CScenarioState::TestNamedFlag(12, 1) == 0) return false;
    if (m_command != nullptr) {
        m_command->BlockTalk(0);
        m_command->HideHud(1);
    }
    CloseStartCaption();
    if (m_command != nullptr) m_command->ApplyStackedScenarioRules(18, 0);
    // The clock is stopped before success is declared, so it is not still running while the result
    // is presented.
    StopUltimateClock();
    SucceedUltimateChallenge();
    RequestPhase(44);
    return true;
}

void CMissionMacroAdventureUltimate::CheckEndFlag() {
    if (CScenarioState::TestNamedFlag(10, 1) == 0) return;
    if (m_command != nullptr) m_command->HideHud(1);
    ClearPressSlots();
    CloseStartCaption();
    if (m_command != nullptr) m_command->ApplyStackedScenarioRules(19, 0);
    StopUltimateClock();
    FailUltimateChallenge();
    // Failure shares phase 44 with success; which of the two was declared decides the way on from
    // there.
    RequestPhase(44);
}
