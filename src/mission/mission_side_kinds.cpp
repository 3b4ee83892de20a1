/*
 * Runs the special fights and stretches that are built on the ordinary battle and adventure
 * missions. A class handles the phases it changes in PhaseHandler and passes the others to its
 * base, often doing its own step just before or after the base's; a handler that returns without
 * requesting a phase stays where it is and tests its condition again. Helper actions are requested
 * by id, looked up again where they are needed and released at the end. The fights share the
 * mission stack, where a push at the start has to be matched by a pop at the win, and the
 * MissionGlobals words, of which handOver holds back the opening phases.
 */
#include "src/mission/mission_side_kinds.h"

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/action/action_superstar.h"
#include "src/action/action_survival_battle_manager.h"
#include "src/action/action_yes_no.h"
#include "src/action/screen_fade.h"
#include "src/file/file_face.h"
#include "src/hact/hact_manager.h"
#include "src/item_inventory.h"
#include "src/menu/item_get_window.h"
#include "src/activity/if7.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/action/action_survival_caption.h"
#include "src/story/tutorial.h"
#include "src/action/action_ultimate.h"
#include "src/action/action_ultimate_result.h"
#include "src/action/action_dispose_manager.h"
#include "src/file/file_ultimate.h"

namespace {

constexpr int32_t kSpecialIF7Flag = 627;
constexpr int32_t kSpecialSurvivalFlag = 772;
constexpr int32_t kSpecialFinishEffectActionId = 118;
constexpr int32_t kSpecialSurvivalManagerActionId = 217;
constexpr int32_t kSpecialSurvivalCaptionActionId = 220;
// The reward when no survival manager picks one, and how long the reward window stays up.
constexpr uint16_t kNoManagerRewardItem = 19;
constexpr int32_t kRewardFrames = 120;
constexpr int32_t kSpecialFinishQuestionActionId = 221;
constexpr int32_t kSpecialCurrentProtagonist = 4;
constexpr uint32_t kSpecialWhite = 0xFFFFFFu;
// Set while an ultimate fight runs the tutorial beside it.
constexpr int32_t kUltimateTutorialFlag = 638;

// Null without save data, so callers test the result before they touch health, heat or meter.
CProtagonistRecord* CurrentProtagonistRecord() {
    return g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(kSpecialCurrentProtagonist) : nullptr;
}

// Looked up anew at each call, because the manager comes and goes with the survival run; null also
// when the action under that id has another type.
CActionSurvivalBattleManager* SurvivalManager() {
    return dynamic_cast<CActionSurvivalBattleManager*>(GetActionById(kSpecialSurvivalManagerActionId));
}

bool HeatActionActive() { return IsHActActive(); }

CActionDisposeManager* PlacementManager() {
    return dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
}

// While the tutorial runs, every popup of the conversation action is closed.
void CloseTutorialPopups() {
    if (GetActionById(kTutorialActionId) == nullptr) return;
    if (CCCC* talk = GetCCCC()) talk->CloseAllPopups();
}

}  // namespace

// -------------------------------------------------------------------------------------------- IF7 fight

void CMissionMacroIF7Battle::Start() {
    CMissionMacroBattle::Start();
    if (g_pScenarioManager != nullptr && g_pScenarioManager->IsCurrentParam35Off() && m_command != nullptr)
        m_command->FadeScreen(1, 1.0f, kSpecialWhite, 1);
    // Raised on every start, whether or not the white fade ran; OnSwitchRequested lowers it again.
    CScenarioState::SetNamedFlag(kSpecialIF7Flag, 1);
}

void CMissionMacroIF7Battle::OnSwitchRequested() {
    // Lowered before the base deals with the switch, so the base's step already runs without the
    // flag.
    CScenarioState::SetNamedFlag(kSpecialIF7Flag, 0);
    CMissionMacroBattle::OnSwitchRequested();
}

void CMissionMacroIF7Battle::OnBattleStart() {
    // The entry pushed here is the return point that FinishWin pops and resumes.
    if (m_command != nullptr) m_command->PushMissionStack();
}

// Phase 2. It stays here while a heat action plays and, on a first try, until handOver is set; a
// retry does not wait for handOver. The base's phase 2 runs before the IF7 action is requested and
// before the protagonist's record is changed.
void CMissionMacroIF7Battle::EnterSideGame() {
    if (HeatActionActive()) return;
    if (m_command != nullptr) m_command->FadeScreen(1, 1.0f, kSpecialWhite, 1);
    if (m_retrying == 0 && MissionGlobals().handOver == 0) return;
    CMissionMacroBattle::PhaseHandler(2);
    RequestAction(kIF7ActionId, kNoActionId);
    if7Action = dynamic_cast<CActionIF7*>(GetActionById(kIF7ActionId));
    if (CProtagonistRecord* record = CurrentProtagonistRecord()) {
        // The protagonist's own values are kept before the lines below replace health and clear
        // the meter; Shutdown writes them back from these fields.
        keptHealth[0] = record->health;
        keptHealth[1] = record->maxHealth;
        keptHeat[0] = record->heat;
        keptHeat[1] = record->maxHeat;
        keptHeatWord = record->heatBonusBits;
        keptMeter = record->meter;
        // Health and maximum take the same number, so the fight opens with full health.
        record->health = record->maxHealth = static_cast<uint16_t>(CActionIF7::GetFighterHealth());
        record->ClearMeter();
    }
    if (if7Action != nullptr) if7Action->PlayEffects();
}

// Phase 17 goes through the action's stages over several calls: wait for the delay, wait until it
// is ready, start it, wait until it has finished. The base's phase 17 runs after that, or as soon
// as the delay is over when there is no action, so a missing action cannot hold the fight up.
void CMissionMacroIF7Battle::HandOverWhenFinished() {
    if (if7Action != nullptr) if7Action->SetRunning();
    // Phase 13 counts the same delay down once the screen fade is inactive, so this waits just for
    // the remainder. With 3 left, three calls return here and the fourth goes on.
    if (startDelay > 0) {
        --startDelay;
        return;
    }
    if (if7Action == nullptr) {
        CMissionMacroBattle::PhaseHandler(17);
        return;
    }
    if (!if7Action->IsReady()) return;
    if (!if7Action->IsStarted()) {
        // Without an opening heat mode the camera, the sound cues, the reactive meshes and
        // battleWordE must all be in order, and a null m_compare counts as not settled. With one,
        // it is enough that the heat action has ended.
        const bool settled = m_openingHeatMode == 0
                                 ? m_compare != nullptr && m_compare->IsCameraNotInSpecialMode() &&
                                       m_compare->AreSeCuesLoaded() && m_compare->AreReactiveMeshesLoaded() &&
                                       MissionGlobals().battleWordE != 0
                                 : !HeatActionActive();
        if (settled) if7Action->Start();
        return;
    }
    if (if7Action->IsFinished()) CMissionMacroBattle::PhaseHandler(17);
}

void CMissionMacroIF7Battle::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 2: EnterSideGame(); break;
        case 9:
            CMissionMacroBattle::PhaseHandler(9);
            if (if7Action != nullptr) if7Action->Prepare();
            break;
        case 13:
            CMissionMacroBattle::PhaseHandler(13);
            if (if7Action != nullptr) if7Action->UpdateIntro();
            // The delay starts to run when the fade has gone, so frames hidden by the fade do not
            // use it up.
            if (!ScreenFadeIsActive() && startDelay > 0) --startDelay;
            break;
        case 16:
            CMissionMacroBattle::PhaseHandler(16);
            if (if7Action != nullptr) if7Action->SetupCamera();
            // The retry mark has done its work by now: EnterSideGame needed it in phase 2 to pass
            // the handOver wait.
            m_retrying = 0;
            break;
        case 17: HandOverWhenFinished(); break;
        case 21:
            // The action begins play before the base's phase 21, whereas in phases 9, 13 and 16
            // the base goes first.
            if (if7Action != nullptr) if7Action->BeginPlay();
            CMissionMacroBattle::PhaseHandler(21);
            break;
        case 44:
            // The fade is started in a phase of its own and phase 45 waits for it; starting it in
            // the waiting phase would start it again on each pass.
            if (m_command != nullptr) m_command->FadeScreen(1, 60.0f, 0, 1);
            RequestPhase(45);
            break;
        case 45:
            if (ScreenFadeIsDone()) RequestPhase(22);
            break;
        default: CMissionMacroBattle::PhaseHandler(phase); break;
    }
}

void CMissionMacroIF7Battle::OnWinEffect() {
    if (if7Action != nullptr) if7Action->ShowWin();
}

void CMissionMacroIF7Battle::OnLoseEffect() {
    if (if7Action != nullptr) if7Action->ShowLose();
}

void CMissionMacroIF7Battle::FinishWin() {
    if (m_command != nullptr) m_command->FadeScreen(1, 1.0f, 0, 1);
    // The finish effect is released before the stacked mission is resumed, so it is not carried
    // into that mission.
    ReleaseAction(kSpecialFinishEffectActionId);
    if (m_command != nullptr) {
        m_command->PopMissionStack();
        m_command->ResumeStackedMission();
    }
    // Leaving the phase in the same pass keeps the pop above from being repeated.
    RequestPhase(0);
}

void CMissionMacroIF7Battle::Shutdown() {
    // The effects are stopped while the action is still held; the pointer is then cleared before
    // the release, so that no later hook can call through it.
    if (if7Action != nullptr) if7Action->StopEffects();
    if7Action = nullptr;
    ReleaseAction(kIF7ActionId);
    // Undoes EnterSideGame's loan of the record before the base shuts down, so the IF7 health and
    // the cleared meter do not stay with the protagonist.
    if (CProtagonistRecord* record = CurrentProtagonistRecord()) {
        record->health = keptHealth[0];
        record->maxHealth = keptHealth[1];
        record->heat = keptHeat[0];
        record->maxHeat = keptHeat[1];
        record->heatBonusBits = keptHeatWord;
        record->meter = keptMeter;
    }
    CMissionMacroBattle::Shutdown();
}

// ----------------------------------------------------------------------------------------- master fight

void CMissionMacroMasterBattle::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 4:
            // A first try waits here for handOver; a retry goes on at once. The tutorial is
            // requested after the wait, so it is not asked for on each waiting pass.
            if (m_retrying == 0 && MissionGlobals().handOver == 0) return;
            RequestAction(kTutorialActionId, kNoActionId);
            CMissionMacroBattle::PhaseHandler(4);
            break;
        case 34:
            // The tutorial requested in phase 4 is given up before the base's phase 34 runs.
            ReleaseAction(kTutorialActionId);
            CMissionMacroBattle::PhaseHandler(34);
            break;
        default: CMissionMacroBattle::PhaseHandler(phase); break;
    }
}

void CMissionMacroMasterBattle::OnWinEffect() {
    // The result goes to the tutorial alone; without its window the win passes with no effect.
    if (CActionTutorial* lesson = FindTutorialWindow()) lesson->OnMasterFightWon();
}

void CMissionMacroMasterBattle::OnLoseEffect() {
    if (CActionTutorial* lesson = FindTutorialWindow()) lesson->OnMasterFightLost();
}

void CMissionMacroMasterBattle::Shutdown() {
    ReleaseAction(kTutorialActionId);
    CMissionMacroBattle::Shutdown();
}

// --------------------------------------------------------------------------------------- survival fight

CMissionMacroSurvivalBattle::CMissionMacroSurvivalBattle(const SMissionDesc* desc) : CMissionMacroBattle(desc) {
    // The boss flag is looked up by name once, here. A failed lookup stores -1 in both fields,
    // which IsBossFight reads as no boss fight.
    if (!CScenarioState::FindGroupByName(kBossFlagGroupName, &bossFlagGroup, &bossFlagBit)) {
        bossFlagGroup = -1;
        bossFlagBit = -1;
    }
}

bool CMissionMacroSurvivalBattle::IsBossFight() const {
    // An unknown boss group tests false rather than reading some other flag.
    if (bossFlagGroup < 0 || bossFlagBit < 0) return false;
    return CScenarioState::TestFlag(bossFlagGroup, bossFlagBit, 1) != 0;
}

void CMissionMacroSurvivalBattle::OnWinEffect() {
    // The first argument tells a boss win (1) from any other win (0).
    if (g_pActionManager != nullptr) g_pActionManager->SendSurvivalCaption(IsBossFight() ? 1 : 0, 180);
}

// After a win the phases from 41 on form a chain. 41 puts up the finish question, 42 waits until
// it is gone, and 43 reads the answer: nonzero goes to 22, zero to the base's 44. 46 waits for the
// fade and goes to 22. 47 gives the reward and opens its window, 48 keeps the window up and then
// fades, and 49 waits for that fade and joins the chain at 41.
void CMissionMacroSurvivalBattle::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 2:
            if (MissionGlobals().handOver == 0) return;
            CMissionMacroBattle::PhaseHandler(2);
            if (CActionSurvivalBattleManager* survival = SurvivalManager()) survival->OnFightStart();
            break;
        case 19:
            // Once, in the frame the talk data has started (the battle's phase 19 moves on then).
            if (m_compare != nullptr && m_compare->IsTalkDataLoaded()) RequestAction(kSpecialSurvivalCaptionActionId, kNoActionId);
            CMissionMacroBattle::PhaseHandler(19);
            break;
        case 41: {
            if (g_pActionManager == nullptr || g_pActionManager->IsSurvivalCaptionDone() == 0 || m_compare == nullptr ||
                !m_compare->IsFadeDone())
                return;
            RequestAction(kSpecialFinishQuestionActionId, kNoActionId);
            if (auto* question = dynamic_cast<CActionSurvivalBattleFinishYesNo*>(GetActionById(kSpecialFinishQuestionActionId)))
                question->BindAnswer(&finishAnswer);
            RequestPhase(42);
            break;
        }
        case 42:
            // The question counts as answered when its action no longer exists.
            if (GetActionById(kSpecialFinishQuestionActionId) == nullptr) RequestPhase(43);
            break;
        case 43: RequestPhase(finishAnswer != 0 ? 22 : 44); break;
        case 46:
            if (m_compare != nullptr && m_compare->IsFadeDone()) RequestPhase(22);
            break;
        case 47: {
            RequestAction(kItemGetWindowActionId, kNoActionId);
            auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
            const uint16_t item = SurvivalManager() != nullptr ? CActionSurvivalBattleManager::DrawRewardItem() : kNoManagerRewardItem;
            // The item goes into the inventory before the window opens, so the reward is given
            // even when no window can be found.
            AddInventoryItem(0, FindEmptyInventorySlot(0), item, 0xFFFF, 0xFFFF, 1, 4);
            if (window != nullptr) window->Open(item, 0, 0, 0);
            rewardCountdown = kRewardFrames;
            RequestPhase(48);
            break;
        }
        case 48:
            if (auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId))) {
                // The countdown runs just on passes where the layout is ready. From 120, the 120th
                // such pass reaches 0 and closes the window; rewardClosed then stops a second
                // Close while the action is still going away.
                if (!window->IsLayoutReady() || rewardClosed != 0) return;
                if (rewardCountdown > 0) --rewardCountdown;
                if (rewardCountdown == 0) {
                    rewardClosed = 1;
                    window->Close();
                }
                return;
            }
            // Reached once the window's action is gone, since the block above returns on every
            // path.
            if (m_command != nullptr) {
                m_command->StopBgm(30, 1, 0);
                m_command->FadeScreen(1, 60.0f, 0, 0);
            }
            rewardCountdown = kRewardFrames;
            RequestPhase(49);
            break;
        case 49:
            if (rewardCountdown > 0) --rewardCountdown;
            if (m_compare != nullptr && m_compare->IsFadeDone()) RequestPhase(41);
            break;
        default: CMissionMacroBattle::PhaseHandler(phase); break;
    }
}

void CMissionMacroSurvivalBattle::FinishWin() {
    // A boss win or an answer of 0 ends the run and pops two entries, this one and the one below;
    // a run that goes on pops one. The second entry is there because the stretch's Start pushes
    // one too.
    if (IsBossFight() || finishAnswer == 0) {
        if (m_command != nullptr) m_command->PopMissionStack();
        ReleaseAction(kSpecialSurvivalManagerActionId);
        // The run's talks were the only ones allowed; the field's talks are free again.
        if (CCCC* talk = GetCCCC()) talk->talkLockSpeaker = 0;
        if (auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId))) encounters->Reset();
    }
    if (m_command != nullptr) {
        m_command->PopMissionStack();
        m_command->ResumeStackedMission();
    }
    // Phase 0 leaves this step, so the pops happen once for a win.
    RequestPhase(0);
}

void CMissionMacroSurvivalBattle::Shutdown() {
    ReleaseAction(kSpecialSurvivalCaptionActionId);
    CMissionMacroBattle::Shutdown();
}

// ------------------------------------------------------------------------------------ survival stretch

void CMissionMacroSurvivalBattleAdventure::Start() {
    // With the flag already set neither step runs, so a stretch that starts in that state resets
    // no encounters and adds no further entry to the stack.
    if (CScenarioState::TestNamedFlag(kSpecialSurvivalFlag, 1) == 0) {
        if (auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId))) encounters->Reset();
        if (m_command != nullptr) m_command->PushMissionStack();
    }
    CMissionMacroAdventure::Start();
    // The stretch takes its own hold on the survival manager, and Shutdown gives it back; talk
    // mode 1 is likewise set back to 0 there.
    RetainAction(kSpecialSurvivalManagerActionId);
    if (CCCC* talk = GetCCCC()) talk->SetTalkMode(1);
}

void CMissionMacroSurvivalBattleAdventure::StoreResumeData() {
    // No manager yet means that the run is just beginning, and that is when the snapshot is taken.
    // The test has to come before the request below, which brings the manager in.
    if (SurvivalManager() == nullptr && g_pSaveData != nullptr) g_pSaveData->TakeSnapshot(0);
    RequestAction(kSpecialSurvivalManagerActionId, kNoActionId);
    // Looked up again because the request above may have just created it.
    if (CActionSurvivalBattleManager* survival = SurvivalManager()) survival->BeginStretch();
    MissionGlobals().scenarioRestart = 1;
}

void CMissionMacroSurvivalBattleAdventure::Finish(bool /*success*/) {
    // The manager has to hear of the abandoned run before it is released.
    if (CActionSurvivalBattleManager* survival = SurvivalManager()) survival->OnAbandoned();
    ReleaseAction(kSpecialSurvivalManagerActionId);
    // The success argument is ignored: leaving through Finish counts as a failure, and the
    // interrupted flag is set after it.
    CMission::Finish(false);
    SetScenarioFlagByName(kExtraInterruptedFlagName, 1);
}

void CMissionMacroSurvivalBattleAdventure::Shutdown() {
    ReleaseAction(kSpecialSurvivalManagerActionId);
    CMissionMacroAdventure::Shutdown();
    if (CCCC* talk = GetCCCC()) talk->SetTalkMode(0);
}

// -------------------------------------------------------------------------------------- ultimate fight

void CMissionMacroUltimateBattle::Start() {
    // The first fight alone pushes the return point. In a challenge of three fights index 0
    // pushes, 1 and 2 do not, and the last win pops once.
    if (ultimateFightIndex == 0 && m_command != nullptr) m_command->PushMissionStack();
    CMissionMacroBattle::Start();
    // Holds the result screen for this fight; Shutdown releases it.
    RetainAction(kUltimateResultActionId);
}

void CMissionMacroUltimateBattle::OnBattleStart() {
    // Every fight of the challenge counts as a battle started, as any battle does; but the challenge keeps
    // one return point, pushed by its first fight's start: a push per fight would leave entries that the
    // last fight, which pops once, never takes off the stack.
    if (g_pScenarioManager == nullptr || g_pScenarioManager->GetCurrentScenarioParamInt(28, 0) == 0) return;
    if (g_pSaveData != nullptr) g_pSaveData->CountTally(game_data::kTallyBattleStarts);
}

void CMissionMacroUltimateBattle::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 2: SetUpChallengeFight(); break;
        case 4:
            // The stage's fighters are put back before the base's phase 4 runs.
            if (CActionDisposeManager* placement = PlacementManager()) placement->RestoreFighters(CMissionStack::GetStageId());
            CMissionMacroBattle::PhaseHandler(4);
            break;
        case 16:
            CMissionMacroBattle::PhaseHandler(16);
            // Requested just when absent, so a result screen kept from the fight before goes on in
            // use.
            if (GetActionById(kUltimateResultActionId) == nullptr) RequestAction(kUltimateResultActionId, kNoActionId);
            break;
        case 17: {
            // Takes the place of the base's phase 17. Play opens once the camera has left its
            // special mode, and the clock starts last, so the wait for the camera does not count
            // against the player.
            if (m_compare == nullptr || !m_compare->IsCameraNotInSpecialMode()) return;
            if (auto* superstar = dynamic_cast<CActionSuperstar*>(GetActionById(kSuperstarActionId))) superstar->Start();
            MissionGlobals().battleWordB = 0;
            if (m_command != nullptr) {
                m_command->BlockTalk(1);
                m_command->HideHud(0);
            }
            StartUltimateClock();
            RequestPhase(0);
            break;
        }
        case 22:
            // A won fight that is not the last moves the index on and asks for the next mission
            // type, leaving the stack as it is.
            if (!IsLastFight()) {
                ++ultimateFightIndex;
                if (m_command != nullptr && g_pScenarioManager != nullptr) m_command->SetParam(g_pScenarioManager->GetNextMissionType());
                RequestPhase(0);
                return;
            }
            // After the last fight the mission stays until the result screen has gone, and then
            // returns to the stacked mission.
            if (GetActionById(kUltimateResultActionId) != nullptr) return;
            if (m_command != nullptr) {
                m_command->PopMissionStack();
                m_command->ResumeStackedMission();
            }
            RequestPhase(0);
            break;
        default: CMissionMacroBattle::PhaseHandler(phase); break;
    }
}

void CMissionMacroUltimateBattle::OnWinEffect() {
    // The clock stops at every win, but the challenge succeeds just at the last one.
    StopUltimateClock();
    if (!IsLastFight()) return;
    SucceedUltimateChallenge();
    CloseTutorialPopups();
}

void CMissionMacroUltimateBattle::OnLoseEffect() {
    CloseTutorialPopups();
    // There is no test for the last fight here: losing any fight fails the whole challenge.
    FailUltimateChallenge();
    StopUltimateClock();
}

// A win leads to phase 22 in either case; the last one also closes the challenge, and phase 22
// then tells the two apart.
int32_t CMissionMacroUltimateBattle::GetWinNextPhase() {
    if (IsLastFight()) {
        FinishUltimateChallenge();
    }
    return 22;
}

void CMissionMacroUltimateBattle::SetUpChallengeFight() {
    // Nothing may be touched before handOver is set, since the steps below free the spawn store
    // and heal the player and must run once per entry.
    if (MissionGlobals().handOver == 0) return;
    // Each fight of the challenge starts from an empty spawn table; a retry brings the stage's set back.
    if (CActionDisposeManager* placement = PlacementManager()) {
        placement->FreeSnapshotStore();
        placement->CreateSnapshotStore();
        // The store has just been emptied, so a retry has to fill it again.
        if (m_retrying != 0) placement->RestoreFighters(CMissionStack::GetStageId());
    }
    if (g_pScenarioManager != nullptr)
        CMissionStack::SetStageId(g_pScenarioManager->GetScenarioParamInt(CMissionStack::GetScenarioId(), 11, 0));
    // The stage id is set above so that the base's phase 2 already works with this fight's stage.
    CMissionMacroBattle::PhaseHandler(2);
    if (CProtagonistRecord* record = CurrentProtagonistRecord()) {
        // Added as 32-bit values, since a 16-bit sum could wrap before the cap. At a rate of 0.25
        // and a maximum of 1000, health 300 becomes 550, while 900 gives 1150 and is capped to
        // 1000.
        const int32_t healed = int32_t(record->health) + int32_t(GetUltimateRecoveryRate() * float(record->maxHealth));
        record->health = uint16_t(healed > int32_t(record->maxHealth) ? record->maxHealth : healed);
    }
    if (IsUltimateTutorialRow()) {
        CScenarioState::SetNamedFlag(kUltimateTutorialFlag, 1);
        RequestAction(kTutorialActionId, kNoActionId);
    }
}

void CMissionMacroUltimateBattle::Shutdown() {
    // The same test as in SetUpChallengeFight, so the flag and the tutorial are undone for the
    // rows that set them.
    if (IsUltimateTutorialRow()) {
        CScenarioState::SetNamedFlag(kUltimateTutorialFlag, 0);
        ReleaseAction(kTutorialActionId);
    }
    ReleaseAction(kUltimateResultActionId);
    // The store made for this fight is freed with it.
    if (CActionDisposeManager* placement = PlacementManager()) placement->FreeSnapshotStore();
    CMissionMacroBattle::Shutdown();
}

// ---------------------------------------------------------------------------------- voice-talk stretch

CMissionMacroVoiceTalk::CMissionMacroVoiceTalk(const SMissionDesc* desc) : CMissionMacroAdventure(desc) {
    // The flag follows the object's lifetime, not Start and Shutdown: it is up from construction
    // until the destructor clears it.
    g_voiceTalkActive = 1;
}

CMissionMacroVoiceTalk::~CMissionMacroVoiceTalk() { g_voiceTalkActive = 0; }

// The stretch counts as loaded when the special faces are.
bool CMissionMacroVoiceTalk::IsKindLoaded() { return AreSpecialFacesLoaded() != 0; }
