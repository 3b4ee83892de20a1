/*
 * Runs a field mission as a chain of numbered phases: PhaseHandler calls the step for the current
 * phase, and a step either returns to be tried again or asks for the next one with RequestPhase. A
 * start goes from Settings through TakeOverStage, StageRequested, Characters, PlacePlayer, Music
 * and GiveControl to EndTransition; running then watches the flags that clear or end the field,
 * and stopping goes through Shutdown. A defeat leads by way of the game-over screen to the title,
 * a load or a retry, and a retry walks the start phases again in the same object. The steps share
 * m_openingMode, m_startedFromLoad, m_retrying and m_resumeScenarioId, set early in the chain and
 * read by many later steps, so their order matters.
 */
#include "src/mission/mission_adventure.h"

#include <initializer_list>
#include <vector>

#include "src/action/action_base.h"
#include "src/effect/screen_effect_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_home_window.h"
#include "src/action/action_pause.h"
#include "src/action/action_tenkei_select.h"
#include "src/action/screen_fade.h"
#include "src/hact/hact_manager.h"
#include "src/menu/action_ability.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_play_links.h"
#include "src/mission/mission_resume.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/hud/press_notice.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/file/file_manager.h"
#include "src/human_preload.h"
#include "src/hud/start_caption.h"
#include "src/action/action_continue.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/action_visible_manager.h"
#include "src/action/sound_area_managers.h"
#include "src/effect/blood_manager.h"
#include "src/fighter/fighter.h"
#include "src/msg/ccc.h"
#include "src/scene/scene_settings.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/path_manager.h"

namespace {

constexpr int32_t kAdvCameraActionId = 2;
constexpr int32_t kAdvMapActionId = 70;
constexpr int32_t kAdvPhoneActionId = 173;
constexpr int32_t kAdvChaseActionId = 189;
constexpr int32_t kAdvSoundGayaActionId = 124;
constexpr int32_t kAdvSoundReloadPackActionId = 153;
constexpr int32_t kAdvSoundTalkPackActionId = 184;
constexpr int32_t kAdventureTitleScenario = 104;
constexpr int32_t kAdvSurviveType = 304;
// In force from TakeOverStage until StageRequested finds all the stage areas ready and puts the
// playing budget of 2000 back.
constexpr int32_t kAdvLoadingMeshBudget = 10000;
constexpr int32_t kAdvPlayingMeshBudget = 2000;
constexpr int32_t kAdvFieldMotionArchive = 0;
// The same id as kAdvChaseActionId: Music looks the action up by this name and RestartAfterRetry
// releases it by the other, so a change to one has to be made to both.
constexpr int32_t kAdvChaseEventActionId = 189;
constexpr float kAdvOpeningVolumeFrames = 30.0f;

// Named flag slots the adventure reads and clears.
constexpr int32_t kAdvFlagEnded = 10;
constexpr int32_t kAdvFlagCleared = 12;
constexpr int32_t kAdvFlagMusicFromStack = 771;
// Slots 12 and 10 are kAdvFlagCleared and kAdvFlagEnded. Left set from the last mission, they
// could make CheckClearFlag or CheckEndFlag finish the new field on its first running check.
constexpr int32_t kAdvClearedOnTakeOver[] = {293, 294, 12, 10, 297};
// The motion archives an attribute change gives back.
constexpr std::initializer_list<int32_t> kAdvAttributeArchives = {0, 31};

// Callers pass 1 to hide the HUD and 0 to take that back. The 1 from StartField is answered in
// CompleteTransition, and the 1 from CheckEndFlag in Retry, LoadFromContinue or
// AwaitGameOverExitToTitle, so a new way out of either stretch has to pass 0 too.
void AdventureHudHide(int32_t raise) {
    if (g_pActionManager != nullptr) g_pActionManager->AddHudHide(raise);
}

// Sets the flags of the scenario's rules of the kind at once.
void ApplyScenarioRuleNow(int32_t scenario, int32_t kind) {
    // A scenario of -1 stands for none. That, a missing manager and a missing rule list all mean
    // there is nothing to set.
    if (g_pScenarioManager == nullptr || scenario == -1) return;
    const auto* found = g_pScenarioManager->GetRules(scenario, kind);
    if (found == nullptr) return;
    // A copy: a flag's reactions may ask the scenario manager for rules again.
    const std::vector<CScenarioManager::Scenario::FlagRule> rules = *found;
    for (const CScenarioManager::Scenario::FlagRule& rule : rules) {
        int32_t group = rule.group;
        int32_t bit = rule.bit;
        // A rule can give its group by name. The bit written in the rule wins over the one that
        // comes with the name: a named rule with bit 5 sets bit 5, while one with bit -1 takes
        // namedBit. If either half is still -1 afterwards, the rule is passed over.
        if (!rule.groupName.empty()) {
            int32_t namedBit = -1;
            CScenarioState::FindGroupByName(rule.groupName.c_str(), &group, &namedBit);
            if (bit == -1) bit = namedBit;
        }
        if (group != -1 && bit != -1) CScenarioState::SetFlag(group, bit, rule.value != 0);
    }
}

uint32_t AdventureCurrentScenario() { return g_pScenarioManager != nullptr ? g_pScenarioManager->GetCurrentScenario() : 0; }

}  // namespace

// ------------------------------------------------------------------------------------------- queries

int32_t CMissionMacroAdventure::ParamInt(int32_t kind) {
    // Without a scenario manager the answer is -1, so a test such as ParamInt(35) != 1 holds and
    // one such as ParamInt(28) == 2 fails.
    return g_pScenarioManager != nullptr ? g_pScenarioManager->GetCurrentScenarioParamInt(kind, 0) : -1;
}

// The first rule of the list decides alone: if its group is 0 or -1 the scenario counts as having
// no rule of this kind, whatever follows it in the list.
bool CMissionMacroAdventure::HasRule(int32_t kind) {
    if (g_pScenarioManager == nullptr) return false;
    const auto* rules = g_pScenarioManager->GetRules(static_cast<int32_t>(AdventureCurrentScenario()), kind);
    return rules != nullptr && !rules->empty() && rules->front().group != 0 && rules->front().group != -1;
}

// Row 1 is the mission being entered, the one whose stage TakeOverStage sets up, and row 0 is the
// one before it. Without a parameter record the stage counts as unchanged.
bool CMissionMacroAdventure::StageChanges() const {
    const CMissionParam* record = GetMissionParam(this);
    return record != nullptr && record->GetDesc(0)->stageId != record->GetDesc(1)->stageId;
}

bool CMissionMacroAdventure::IsEscapeOrPursuit() const {
    return IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0;
}

bool CMissionMacroAdventure::IsAdventureAttribute() const { return (m_desc.attributes & MISSION_ATTR_ADVENTURE) != 0; }

// With no parameter record nothing counts as changed, so steps that depend on a change are
// skipped.
bool CMissionMacroAdventure::TestChange(uint32_t mask) const {
    const CMissionParam* record = GetMissionParam(this);
    return record != nullptr && record->TestChange(mask);
}

// The lightest kind of switch. TakeOverStage then passes 0 to RestartTalk, and Shutdown ends the
// talk's area instead of resetting the talk. A retry never counts as one, whatever the change bits
// say.
bool CMissionMacroAdventure::IsPlainReload() const {
    return !TestChange(kChangeAttributes) && !TestChange(kChangeWorld) && ParamInt(35) == 1 && m_retrying == 0;
}

// Picks the scenario whose texts name the mission sound and the music. With the flag set it is the
// stack's own scenario; otherwise one of kind 4 or 11 borrows the second id, unless that is 0. For
// a stacked id 50 of kind 4 and a second id 20 the answer is 20; with a second id of 0 it is 50.
int32_t CMissionMacroAdventure::GetBgmScenarioId() {
    if (CScenarioState::TestNamedFlag(kAdvFlagMusicFromStack, 1) != 0) return static_cast<int32_t>(CMissionStack::GetScenarioId());
    const uint32_t stacked = CMissionStack::GetScenarioId();
    if (g_pScenarioManager != nullptr) {
        const int32_t kind = g_pScenarioManager->GetScenarioKind(stacked);
        if ((kind == 4 || kind == 11) && CMissionStack::GetSecondScenarioId() != 0) return CMissionStack::GetSecondScenarioId();
    }
    return static_cast<int32_t>(stacked);
}

// ---------------------------------------------------------------------------------- start and notify

void CMissionMacroAdventure::Start() {
    // The push is made before anything of the field is set up. CheckClearFlag and CheckEndFlag pop
    // the stack under the same ParamInt(28) test, so the two sides have to agree.
    if (ParamInt(28) == 2 && m_command != nullptr) m_command->PushMissionStack();
    StartField();
}

void CMissionMacroAdventure::StartField() {
    CMissionVal& g = MissionGlobals();
    // Copies for the later phases to test. Settings clears m_restartWord once StoreResumeData has
    // read it, and GiveControl clears m_startedFromLoad at its end.
    m_startedFromLoad = g_resumedFromSave;
    m_restartWord = g.scenarioRestart;
    // A field with ParamInt(35) equal to 1 that was not started from a load opens without a cover.
    // The same test returns in Settings for the loading screen, in Music for the wait on the fade
    // and in GiveControl for the clear request; all four have to stay alike.
    if ((ParamInt(35) != 1 || m_startedFromLoad != 0) && m_command != nullptr) m_command->FadeScreen(1, 60.0f, 0, 0);
    // Read but not cleared here: Settings still needs loadedGame to decide on its BlockTalk(0),
    // and resets it after that.
    if (g.loadedGame == 0) AdventureHudHide(1);
    RetainAction(kPauseManagerId);
    RetainAction(kSelectPauseActionId);
    RetainAction(kAdvCameraActionId);
    RetainAction(kAdvMapActionId);
    g.continueCount = 0;
    g.cameraWord = 0;
}

// Hands MapNotify the first phase for each of the three states. RestartAfterRetry and
// CompleteTransition call it directly to move a retried mission on, and set m_state themselves
// right after.
void CMissionMacroAdventure::Notify(int32_t state) { MapNotify(state, kStartingPhase, kStoppingPhase, kRunningPhase); }

// Numbers without a case here go to the base class, among them the 25 or 27 that AwaitDefeatCover
// asks for. A new phase needs a number the base does not already use.
void CMissionMacroAdventure::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 1: Settings(); break;
        case 4: TakeOverStage(); break;
        case 5: StageRequested(); break;
        case 6: Characters(); break;
        case 7: PlacePlayer(); break;
        case 12: Music(); break;
        case 13: GiveControl(); break;
        case 14: EndTransition(); break;
        case 20: EnterRunning(); break;
        case 21:
            // Clearing comes first. When CheckClearFlag returns true the field has already been
            // left and the stack popped, so the end flag must not be acted on as well.
            if (!CheckClearFlag()) CheckEndFlag();
            break;
        case 24: StopStage(); break;
        case 31:
            // Seen by the next StartField, which then leaves out its HUD hide, and by Settings,
            // which leaves out its BlockTalk(0) and resets the word to 0.
            MissionGlobals().loadedGame = 1;
            CMissionImpBase::PhaseHandler(31);
            break;
        case 32: GameOverScreen(); break;
        case 33: AwaitGameOverExitToTitle(); break;
        case 34: Retry(); break;
        case 35: RestartAfterRetry(); break;
        case 38: CoverForDefeat(); break;
        case 39: AwaitDefeatCover(); break;
        case 40: LoadFromContinue(); break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

// ---------------------------------------------------------------------------------------- kind steps

void CMissionMacroAdventure::StoreResumeData() {
    // A restart or a game just loaded must not replace the snapshot that a retry goes back to. The
    // resume point is stored before the snapshot is taken, and RestartAfterRetry reads a resume
    // block only after restoring that snapshot.
    if (HasRule(38) && m_restartWord == 0 && g_justLoadedGame == 0) {
        if (IsAdventureAttribute() && !IsEscapeOrPursuit()) StoreResumePoint(this, 0);
        if (g_pSaveData != nullptr) g_pSaveData->TakeSnapshot(0);
    }
    // Cleared whether or not anything was stored, so a load holds back the snapshot of one start
    // and no more.
    g_justLoadedGame = 0;
}

// ReleaseFieldActions gives back the same three ids. Requests are counted by id, so an action
// added to one list belongs in the other as well.
void CMissionMacroAdventure::RequestFieldActions() {
    RequestAction(kTenkeiSelectActionId, kNoActionId);
    RequestAction(kSelectPauseActionId, kNoActionId);
    RequestAction(kPauseManagerId, kNoActionId);
}

void CMissionMacroAdventure::ReleaseFieldActions() {
    ReleaseAction(kTenkeiSelectActionId);
    ReleaseAction(kSelectPauseActionId);
    ReleaseAction(kPauseManagerId);
}

// The cast gives null when no caption is up, and the call then does nothing.
void CMissionMacroAdventure::CloseStartCaption() {
    if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId))) caption->Hide();
}

// With no compare object there is no telling whether the archive is loaded, so it is requested
// anyway. ReleaseMotionIfLoaded takes the opposite course and leaves the archive alone.
void CMissionMacroAdventure::RequestMotionIfAbsent(int32_t archive) {
    if (m_compare != nullptr && m_compare->IsMotionArchiveLoaded(archive)) return;
    if (m_command != nullptr) m_command->RequestMotionArchive(archive, 0);
}

void CMissionMacroAdventure::ReleaseMotionIfLoaded(int32_t archive) {
    if (m_compare == nullptr || !m_compare->IsMotionArchiveLoaded(archive)) return;
    if (m_command != nullptr) m_command->ReleaseMotionArchive(archive);
}

// Leaves a stacked field and returns true once it has done so. The rules of kind 18 are applied
// while the stack still holds its entry, then the stack is popped. The rules of kind 42 can be
// found after that because Settings kept the scenario id in m_resumeScenarioId. The stacked
// mission is resumed last, with the flags already set.
bool CMissionMacroAdventure::CheckClearFlag() {
    if (ParamInt(28) != 2 || CScenarioState::TestNamedFlag(kAdvFlagCleared, 1) == 0) return false;
    CloseStartCaption();
    if (m_command != nullptr) {
        m_command->ApplyStackedScenarioRules(18, 0);
        m_command->PopMissionStack();
    }
    ApplyScenarioRuleNow(m_resumeScenarioId, 42);
    if (m_command != nullptr) m_command->ResumeStackedMission();
    RequestPhase(0);
    OnKindEnd();
    return true;
}

// The end flag counts only in a scenario with a rule of kind 38. A stacked field that also has a
// rule of kind 41 goes back to the mission beneath it, in the manner of CheckClearFlag but with
// kinds 19 and 43. In other fields it is a defeat, which starts at phase 38.
void CMissionMacroAdventure::CheckEndFlag() {
    if (!HasRule(38) || CScenarioState::TestNamedFlag(kAdvFlagEnded, 1) == 0) return;
    ClearPressSlots();
    if (ParamInt(28) == 2 && HasRule(41)) {
        CloseStartCaption();
        if (m_command != nullptr) {
            m_command->ApplyStackedScenarioRules(19, 0);
            m_command->PopMissionStack();
        }
        ApplyScenarioRuleNow(m_resumeScenarioId, 43);
        OnKindEnd();
        if (m_command != nullptr) m_command->ResumeStackedMission();
        RequestPhase(0);
        return;
    }
    AdventureHudHide(1);
    if (m_command != nullptr) m_command->BlockTalk(0);
    RequestPhase(38);
}

// ------------------------------------------------------------------------------------- starting state

void CMissionMacroAdventure::Settings() {
    CMissionVal& g = MissionGlobals();
    // A load, a restart or a return from the hideout keeps the opening the members already hold.
    // Mode 0 opens with a heat action; other values, including the -1 that ParamInt gives without
    // a scenario manager, open from black.
    if (m_startedFromLoad == 0 && g.hideoutReturn == 0 && m_restartWord == 0) {
        m_openingMode = ParamInt(40);
        m_openingHeatAction = -1;
        const char* name = g_pScenarioManager != nullptr ? g_pScenarioManager->GetCurrentParamText(37) : nullptr;
        if (CActionHActManager* hact = GetHActManager(); hact != nullptr && name != nullptr && name[0] != '\0')
            m_openingHeatAction = hact->GetArchiveNoByName(name);
    }
    const CMissionParam* record = GetMissionParam(this);
    // Coming out of a mission of type 301 or 302 with neither the attributes nor the low rebuild
    // bit changed, the player is put back at the saved position and heading and returned to
    // neutral.
    if (ParamInt(28) == 0 && !TestChange(kChangeAttributes) && !TestChange(kChangeRebuildLow) && record != nullptr &&
        (record->GetDesc(0)->type == 301 || record->GetDesc(0)->type == 302) && m_command != nullptr) {
        float position[4];
        CMissionStack::GetSavedPosition(position);
        m_command->WarpPlayer(position, CMissionStack::GetSavedHeading());
        if (Fighter* player = GetPlayerFighter()) player->ReturnToNeutral(0);
    }
    // Has to run before the next line: m_restartWord decides whether a snapshot is taken.
    StoreResumeData();
    m_restartWord = 0;
    if (g.loadedGame == 0 && m_command != nullptr) m_command->BlockTalk(0);
    g.loadedGame = 0;
    // Kept apart from the stack, whose scenario id can change while the field lives:
    // CompleteTransition may replace it and the clear and end checks pop it. A retry puts this id
    // back.
    m_resumeScenarioId = static_cast<int32_t>(CMissionStack::GetScenarioId());
    if (ParamInt(35) != 1 || m_startedFromLoad != 0) {
        if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
        if (m_command != nullptr) m_command->ShowLoadingScreen(1);
    }
    RequestPhase(4);
    // When the outgoing mission has already handed the stage over, the step of phase 4 runs at
    // once instead of waiting to be dispatched, and it asks for phase 5 itself.
    if (g.handOver != 0) TakeOverStage();
}

void CMissionMacroAdventure::TakeOverStage() {
    CMissionVal& g = MissionGlobals();
    // A first start waits here until StopStage of the mission being left sets handOver. A retry
    // has no outgoing mission and goes straight on.
    if (m_retrying == 0 && g.handOver == 0) return;
    // A protagonist beaten to 0 in the last mission walks the field with 1.
    if (CProtagonistRecord* protagonist = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(4) : nullptr;
        protagonist != nullptr && protagonist->health == 0)
        protagonist->health = 1;
    CMissionParam* record = GetMissionParam(this);
    const bool fromEscape = record != nullptr && record->GetDesc(0)->type == 301 && record->GetDesc(1)->type == 300;
    if ((TestChange(kChangePendingModel) || fromEscape) && m_command != nullptr) {
        float position[4];
        CMissionStack::GetSavedPosition(position);
        m_command->WarpPlayer(position, CMissionStack::GetSavedHeading());
    }
    // Clears this one bit and leaves the others, which later steps still test. It has to follow
    // the warp above, which depends on the bit.
    if (record != nullptr) record->m_changes &= ~kChangePendingModel;
    for (int32_t slot : kAdvClearedOnTakeOver) CScenarioState::SetNamedFlag(slot, 0);
    if (m_command != nullptr) m_command->ApplyStageAccessories();
    RequestKindActions();
    if (ParamInt(34) == 1 || TestChange(kChangeProtagonist)) {
        if (m_command != nullptr) m_command->ResetEncounterState();
    }
    if (m_command != nullptr) {
        // A retry comes through these phases without Shutdown having run, so the player model,
        // camera, map, sound and field actions of the first start are still held. The m_retrying
        // tests along the sequence keep them from being asked for a second time.
        if (m_retrying == 0) m_command->PreloadPlayerModel();
        m_command->SetupStageForMission(record != nullptr ? record->GetDesc(1)->stageId : m_desc.stageId);
        // A heat-action opening or a plain reload restarts the talk with 0, and a quick start does
        // not restart it here. Otherwise the value is 1 on a retry or when the high rebuild bit is
        // set. So a retry with m_openingMode at -1 that is no quick start gives 1.
        if (m_openingMode == 0 || IsPlainReload())
            m_command->RestartTalk(0);
        else if (!IsQuickStart())
            m_command->RestartTalk(m_retrying != 0 ? 1 : (TestChange(kChangeRebuildHigh) ? 1 : 0));
    }
    if (m_retrying == 0) RequestAction(kAdvCameraActionId, kNoActionId);
    // An opening without a heat-action scene loads the stage's meshes at full pace behind the cover.
    if (m_openingMode != 0 && m_command != nullptr) m_command->SetStageStreamingBudget(kAdvLoadingMeshBudget);
    RequestPhase(5);
}

void CMissionMacroAdventure::StageRequested() {
    if (m_compare == nullptr || !m_compare->AreAllStageAreasReady()) return;
    if (m_command != nullptr) {
        m_command->ResetFreeCamera();
        m_command->SetStageStreamingBudget(kAdvPlayingMeshBudget);
    }
    // The normal file budget returns once the stage areas are in. PlacePlayer cuts it to 1 when
    // the sounds and motion archives have loaded too.
    if (g_pFileManager != nullptr) g_pFileManager->m_frameBudgetMs = kFileManagerNormalBudgetMs;
    if (m_retrying == 0) {
        if (m_command != nullptr) m_command->SetSoundCategory();
        if (g_pStageHumanPreload != nullptr) g_pStageHumanPreload->Update(1, CMissionStack::GetStageId());
        OnStageRequested();
    }
    RequestPhase(6);
}

void CMissionMacroAdventure::Characters() {
    // Both waits stand before the first step with an effect. The phase is entered again until they
    // pass, so a wait placed further down would repeat whatever came before it.
    if (m_command != nullptr && !m_command->IsStagePreloadReady()) return;
    if (m_compare != nullptr && !m_compare->IsSeManagerReady()) return;
    if (m_command != nullptr) {
        if (m_openingMode != 0) m_command->ForceBlackScreen();
        if (m_retrying == 0 && g_pScenarioManager != nullptr)
            m_command->PlayMissionSound(g_pScenarioManager->GetScenarioParamText(uint32_t(GetBgmScenarioId()), 2, 0), 1);
        m_command->PlayCameraMotion(nullptr);
        if (TestChange(kChangeRebuildLow)) m_command->RestoreStageCamera(0, 0);
    }
    // Shutdown releases this archive, along with archive 31, under the same kChangeAttributes
    // test.
    if (TestChange(kChangeAttributes)) RequestMotionIfAbsent(kAdvFieldMotionArchive);
    RequestKindMotion();
    RequestPhase(7);
}

void CMissionMacroAdventure::PlacePlayer() {
    // The player is placed only once the field's sounds and every motion archive asked for are in.
    if (m_compare == nullptr || !m_compare->IsStartCaptionReady() || !m_compare->AreSeCuesLoaded() ||
        !m_compare->AreMotionArchivesLoaded() || !IsKindLoaded())
        return;
    if (m_command != nullptr) {
        if (m_openingMode != 0) m_command->ForceBlackScreen();
        if (g_pFileManager != nullptr) g_pFileManager->m_frameBudgetMs = 1;
        if (m_retrying == 0) {
            m_command->PlacePlayerForMission(nullptr, 0);
            RequestAction(kAdvMapActionId, kNoActionId);
            m_command->NotifyMapLeaving(GetMissionParam(this));
        }
        // With the low rebuild bit set, Characters has already restored the camera. Otherwise it
        // is restored here, except on the first start of a field that opens without a cover, where
        // the view is left as it is.
        if (!TestChange(kChangeRebuildLow) && (ParamInt(35) != 1 || m_retrying != 0 || m_startedFromLoad != 0))
            m_command->RestoreStageCamera(1, 0);
        m_command->SetCameraMode(0);
    }
    // A field opened from the start takes heat actions as the field has them (none left from a fight).
    if (m_openingMode != 0)
        if (CActionHActManager* hact = GetHActManager()) hact->ResetForChase();
    OnPlayerPlaced();
    RequestPhase(12);
}

void CMissionMacroAdventure::Music() {
    if (m_compare == nullptr) return;
    if (!m_compare->IsTalkDataLoaded() && !IsQuickStart()) return;
    // A start without a cover made no fade in StartField, so there is none to wait for.
    if ((ParamInt(35) != 1 || m_startedFromLoad != 0) && !m_compare->IsFadeDone()) return;
    if (!m_compare->WaitBgmChange(0, 0)) return;
    if (m_command != nullptr) {
        m_command->SelectProtagonistHud(GetMissionParam(this));
        if (MissionGlobals().hideoutReturn == 0 && !IsEscapeOrPursuit()) m_command->ShowStartCaption();
    }
    // The conversation's start is staged; the world counts as ready again only once it has been culled anew.
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->startDone = 1;
    g_worldReady = 0;
    // The wanderers start again only when the chase event's action is absent and the path manager
    // has a default group.
    if (GetActionById(kAdvChaseEventActionId) == nullptr) {
        CActWandererPathGroupManager* paths = GetPathGroupManager();
        auto* wanderers = GetWandererManager();
        if (paths != nullptr && paths->GetDefaultGroup() != nullptr && wanderers != nullptr) wanderers->Restart();
    }
    if (m_command != nullptr && g_pScenarioManager != nullptr)
        m_command->PlayBgmStream(g_pScenarioManager->GetScenarioParamText(uint32_t(GetBgmScenarioId()), 1, 0), 1, 0, 0);
    ::SetMasterVolumeFade(0.0f, 0);
    // The three sound actions requested here are given back in Shutdown under the same
    // IsEscapeOrPursuit test. An escape or pursuit does without them and sets the sound sphere
    // mode to 1 instead.
    if (m_retrying == 0) {
        if (IsEscapeOrPursuit()) {
            SetSoundSphereMode(1);
        } else {
            RequestAction(kAdvSoundGayaActionId, kNoActionId);
            RequestAction(kAdvSoundReloadPackActionId, kNoActionId);
            RequestAction(kAdvSoundTalkPackActionId, kNoActionId);
            SetSoundSphereMode(0);
        }
    }
    RequestPhase(13);
}

void CMissionMacroAdventure::GiveControl() {
    if (m_compare == nullptr || !m_compare->IsBattleReady() || !m_compare->IsProtagonistHudLoaded(GetMissionParam(this)))
        return;
    // PlacePlayer has already waited for the motion archives. On this stage they are checked once
    // more, which also covers any requested since then.
    if (CMissionStack::GetStageId() == ST_PACHINKO && !m_compare->AreMotionArchivesLoaded()) return;
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    // Music sets startDone. With no talk action, or with the mark cleared since, the field stays
    // covered; a quick start does not depend on it.
    if ((talk == nullptr || talk->startDone == 0) && !IsQuickStart()) return;
    if (g_worldReady == 0 || !m_compare->IsBgmReady()) return;
    if (m_command != nullptr) m_command->ShowLoadingScreen(0);
    if (m_command != nullptr) m_command->EnableTalks();
    OnControlGiven();
    EnableClothForPlay();
    // Heat-action ranges made while a fight was on wait inactive; in the field every one can be searched.
    if (CActionHActManager* hact = GetHActManager()) hact->ActivateAllRanges();
    // Answers the PushRequest(0) that Settings made under the same test. It must come before
    // m_startedFromLoad is cleared below, or a loaded field with ParamInt(35) equal to 1 would
    // never make it.
    if ((ParamInt(35) != 1 || m_startedFromLoad != 0) && g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    // A talk that is already waiting to open before the caption has shown keeps the screen and the music as
    // they are: it uncovers and starts them itself.
    const bool talkWaiting = talk != nullptr && talk->IsNearTalkPending() && m_compare->IsTalkDataOpen() &&
                             MissionGlobals().battleWordE == 0;
    if (!talkWaiting) {
        if (MissionGlobals().hideoutReturn == 0 && m_openingMode != 0 && m_command != nullptr) m_command->FadeScreen(0, 60.0f, 0, 0);
        if (m_command != nullptr) m_command->ResumeFieldBgm();
        if (m_openingMode != 0) {
            ::SetMasterVolumeFade(1.0f, int32_t(kAdvOpeningVolumeFrames));
        } else {
            // The opening heat action plays over a muted environment (its music controls act on it).
            MuteEnvironmentSound();
            if (CActionSoundBGMManager* bgm = GetBgmManager()) bgm->StartHeldStreams();
        }
    }
    // An opening from black calls BlockTalk(1) right away. In mode 0 the call is left to
    // EndTransition, which makes it once the heat action is playing.
    if (m_openingMode != 0) {
        if (m_command != nullptr) m_command->BlockTalk(1);
    } else if (CActionHActManager* hact = GetHActManager(); hact != nullptr && m_openingHeatAction != -1 &&
                                                            hact->CanAcceptRequest() && g_pScenarioManager != nullptr) {
        // m_openingHeatAction serves only as a test that there is a scene to play. The request
        // goes by name, read again from the scenario noted in Settings, and places the scene at
        // the saved position and heading.
        float position[4];
        CMissionStack::GetSavedPosition(position);
        hact->RequestByName(g_pScenarioManager->GetScenarioParamText(uint32_t(m_resumeScenarioId), 37, 0), position,
                            CMissionStack::GetSavedHeading());
    }
    if (m_retrying == 0) {
        if (IsAdventureAttribute() && !IsEscapeOrPursuit()) RequestAction(kAdvPhoneActionId, kNoActionId);
        RequestFieldActions();
    }
    OnOpeningDone();
    // Cleared last, since the tests above still read it. A later retry then decides on its loading
    // screen by ParamInt(35) alone.
    m_startedFromLoad = 0;
    RequestPhase(14);
}

void CMissionMacroAdventure::EndTransition() {
    CMissionVal& g = MissionGlobals();
    // A heat action that is reserved but not yet playing holds the phase, with the screen still
    // covered. Once it plays, the screen is uncovered within one frame. m_openingUncovered keeps
    // that to a single time, because the waits further down can bring the phase back here.
    if (m_openingMode == 0) {
        if (CActionHActManager* hact = GetHActManager(); hact != nullptr && hact->IsActiveOrReserved()) {
            if (!hact->IsPlaying()) return;
            if (m_openingUncovered == 0) {
                m_openingUncovered = 1;
                if (m_command != nullptr) {
                    m_command->BlockTalk(1);
                    m_command->FadeScreen(0, 1.0f, 0, 0);
                }
            }
        }
    }
    // Back from the hideout's gallery: the hideout menu opens again once the menus it works with are ready.
    if (g.hideoutReturn != 0 && m_menusOpened == 0) {
        // m_menusOpened makes sure the window is opened once, even if the waits below send this
        // phase round again.
        if (!AreHideoutMenusReady()) return;
        m_menusOpened = 1;
        OpenHomeWindow();
    }
    if (m_compare == nullptr) return;
    // On a return from the hideout Music shows no caption and GiveControl starts no fade, so
    // neither is waited for. Talk data that is already open also lifts the wait for the caption,
    // but not the one for the fade.
    if (!m_compare->IsStartCaptionDone() && g.hideoutReturn == 0 && !m_compare->IsTalkDataOpen()) return;
    if (!IsKindReady() || !m_compare->IsPhoneIdle()) return;
    if (g.hideoutReturn == 0 && !m_compare->IsFadeInactive()) return;
    CompleteTransition(true);
}

void CMissionMacroAdventure::CompleteTransition(bool takeStoredReturn) {
    CMissionVal& g = MissionGlobals();
    AdventureHudHide(0);
    // Cleared only now: the phases from Settings to EndTransition test hideoutReturn to leave out
    // the caption and the fade.
    g.hideoutReturn = 0;
    g.keepPosition = 0;
    // At the end of a side story's group the story goes back to the scenario it was left at.
    if (takeStoredReturn && m_desc.type != kAdvSurviveType && IsAdventureAttribute() && !IsEscapeOrPursuit() && g_pScenarioManager != nullptr &&
        g_pScenarioManager->IsAtGroupEndWithReturn() != 0) {
        // The second id is copied before it is zeroed. With a scenario id of 50 and a second id of
        // 20, the stack ends with 20 and 0.
        CMissionStack::SetScenarioId(uint32_t(CMissionStack::GetSecondScenarioId()));
        CMissionStack::SetSecondScenarioId(0);
    }
    OnTransitionEnd();
    // A first start ends its run of phases with 0. A retry was put into the starting state by
    // RestartAfterRetry rather than by a mission change, so it also moves itself on to running.
    if (m_retrying == 0) {
        OnStarted();
        RequestPhase(0);
    } else {
        Notify(eMissionRunning);
        m_state = eMissionRunning;
    }
}

// -------------------------------------------------------------------------------------- running state

void CMissionMacroAdventure::EnterRunning() {
    // An opening from black goes to phase 21 and checks the flags in the same call. With a
    // heat-action opening the mission stays in phase 20 while the scene plays, so neither flag can
    // end the field during it.
    if (m_openingMode != 0) {
        RequestPhase(21);
        if (!CheckClearFlag()) CheckEndFlag();
        return;
    }
    if (CActionHActManager* hact = GetHActManager(); hact != nullptr && hact->IsPlaying()) return;
    // The opening is over, so any later pass through the start or this phase takes the path
    // without a heat action.
    m_openingMode = -1;
    // Only a field that muted the environment for its opening gives the sound back.
    if (CActionSoundSysManager* sys = GetSoundSysManager(); sys != nullptr && sys->m_muteFlag != 0) UnmuteEnvironmentSound();
    RequestPhase(21);
}

// ------------------------------------------------------------------------------------- stopping state

void CMissionMacroAdventure::StopStage() {
    // The qualified call runs the base version even where a derived class overrides IsStageReady.
    if (!CMission::IsStageReady()) return;
    // The incoming mission's TakeOverStage waits for this word. It is set before Shutdown, and
    // nothing in between can return early and leave that mission waiting.
    MissionGlobals().handOver = 1;
    Shutdown();
}

// Undoes what the start phases set up. The releases repeat the tests the requests were made under,
// so a change to a condition in Music or GiveControl has to be carried over here. A retry does not
// come this way and keeps its actions.
void CMissionMacroAdventure::Shutdown() {
    StopChase();
    ClearPressSlots();
    if (m_command != nullptr) {
        m_command->NotifyMapEntering(GetMissionParam(this));
        m_command->StopMissionSound();
        m_command->StopBgm(60, TestChange(kChangeType) ? 1 : 0, StageChanges() ? 1 : 0);
        // A plain reload only ends the talk's current area. Other switches reset the talk, with 1
        // when the high rebuild bit is set.
        if (IsPlainReload()) {
            if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->EndArea(1);
        } else {
            m_command->ResetTalk(TestChange(kChangeRebuildHigh) ? 1 : 0);
        }
    }
    ReleaseKindActions();
    if (CActionHActManager* hact = GetHActManager()) hact->ResetPlayState();
    if (m_command != nullptr) m_command->FlagPlayerRebuild();
    RestoreChosenPlayLevel();
    ReleaseFieldActions();
    // The same test as for the request in GiveControl, so that the phone is released where it was
    // requested.
    if (IsAdventureAttribute() && !IsEscapeOrPursuit()) ReleaseAction(kAdvPhoneActionId);
    if (m_command != nullptr) m_command->SetupMissionParticles();
    if (TestChange(kChangeAttributes)) ReleaseMotionArchives(kAdvAttributeArchives);
    ReleaseKindMotion();
    OnShutdown();
    ClearBlood();
    if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->ResetWeather();
    if (m_command != nullptr)
        m_command->EndPreBattleCamera();
    else
        ReleaseAction(kAdvCameraActionId);
    if (!IsEscapeOrPursuit()) {
        ReleaseAction(kAdvSoundGayaActionId);
        ReleaseAction(kAdvSoundReloadPackActionId);
        ReleaseAction(kAdvSoundTalkPackActionId);
        SetSoundSphereMode(0);
    }
    MissionGlobals().continueCount = 0;
    if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId))) stage->OnFieldLeft();
    // The scale belongs to the scene settings rather than to this mission, so it would otherwise
    // carry over into the next one.
    g_SceneSettings.scale = 1.0f;
    RequestPhase(0);
}

// ------------------------------------------------------------------------------ defeat, game over, retry

void CMissionMacroAdventure::CoverForDefeat() {
    if (m_command != nullptr) m_command->FadeScreen(1, 60.0f, 0, 0);
    RequestPhase(39);
}

void CMissionMacroAdventure::AwaitDefeatCover() {
    // Music and sounds are stopped only once the screen is covered. The phase that follows depends
    // on whether this defeat allows a continue.
    if (!ScreenFadeIsDone()) return;
    if (m_command != nullptr) m_command->StopBgm(60, 1, 0);
    snd_cue::StopAll(1, 0);
    RequestPhase(IsNoContinue() ? 27 : 25);
}

void CMissionMacroAdventure::GameOverScreen() {
    auto* gameOver = dynamic_cast<CActionGameOver*>(GetActionById(kGameOverActionId));
    // The first pass, with no game-over screen yet, waits for the music, creates the screen and
    // notes in m_noContinue whether a continue is allowed. Later passes find the screen and go on
    // to read the player's answer.
    if (gameOver == nullptr) {
        if (m_compare != nullptr && !m_compare->WaitBgmChange(1, 0)) return;
        RequestAction(kGameOverActionId, kNoActionId);
        ShowContinueMenu();
        m_noContinue = IsNoContinue() ? 1 : 0;
        return;
    }
    if (m_noContinue == 0) {
        auto* screen = dynamic_cast<CActionContinue*>(GetActionById(kContinueActionId));
        const int32_t answer = screen != nullptr ? screen->GetAnswer() : -1;
        // Answer 0 retries, 1 goes to loading, 2 gives up, and -1 means no answer yet or no
        // continue screen.
        if (answer == 0) {
            RequestPhase(34);
            return;
        }
        if (answer == 1) {
            if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
            if (m_command != nullptr) m_command->FadeScreen(1, 30.0f, 0, 0);
            if (auto* ability = dynamic_cast<CActionAbility*>(GetActionById(kAbilityActionId))) ability->m_showing = 0;
            RequestPhase(40);
            return;
        }
        // Past this line the answer is 2, which only an existing screen can give, so screen is not
        // null below.
        if (answer != 2) return;
        // Giving up: the continue screen goes only once it has closed and the game-over screen is up, and
        // it goes once (read again after it is gone it would have no answer, and the screen would never start).
        const bool closed = screen->state == eContinueIdle && screen->nextState == -1;
        if (!closed || !gameOver->PrepareReady()) return;
        ReleaseAction(kContinueActionId);
    } else if (!gameOver->PrepareReady()) {
        return;
    }
    gameOver->Start();
    RequestPhase(33);
}

void CMissionMacroAdventure::AwaitGameOverExitToTitle() {
    // An absent game-over screen counts as ended.
    const auto* gameOver = dynamic_cast<const CActionGameOver*>(GetActionById(kGameOverActionId));
    if (gameOver != nullptr && !gameOver->IsFinished()) return;
    // The game-over screen has finished, so the cover comes down in one frame, before the HUD hide
    // is lifted.
    if (m_command != nullptr) m_command->FadeScreen(1, 1.0f, 0, 0);
    AdventureHudHide(0);
    if (g_pScenarioManager != nullptr) {
        g_pScenarioManager->SetCurrentScenarioByIndex(kAdventureTitleScenario);
        g_pScenarioManager->SelectScenarioByKind(kAdventureTitleScenario);
    }
    RequestPhase(0);
}

void CMissionMacroAdventure::Retry() {
    if (m_command != nullptr) {
        m_command->FadeScreen(1, 30.0f, 0, 0);
        // The music stops over the same 30 frames as the fade, half a second at 60 frames a
        // second. RestartAfterRetry then waits for that fade before it changes anything.
        m_command->StopBgm(30, TestChange(kChangeType) ? 1 : 0, StageChanges() ? 1 : 0);
    }
    RequestPhase(35);
    AdventureHudHide(0);
    // Answered by the PushClearRequest in RestartAfterRetry. The load path has the same pair,
    // between GameOverScreen and LoadFromContinue.
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
}

void CMissionMacroAdventure::RestartAfterRetry() {
    if (!ScreenFadeIsDone()) return;
    // Asked while the continue and game-over screens are still held; the answer is used further
    // down, by CountRetry.
    const bool easy = TookEasyRetry();
    ReleaseAction(kGameOverActionId);
    ReleaseAction(kContinueActionId);
    // Flag changes queued before the game over belong to the play being thrown away: the next flush must
    // not apply them over the restored story.
    CScenarioState::DiscardQueuedFlags();
    if (g_pSaveData != nullptr) g_pSaveData->RestoreSnapshot(0);
    SnapGauges();
    // Counted after the snapshot is restored, since a restore made later would undo any count kept
    // in the save data.
    CountRetry(true, easy);
    StopKindEvent();
    ReleaseAction(kAdvChaseActionId);
    // CompleteTransition may have moved the stack on to another scenario. The id noted in Settings
    // takes the retry back to the one the field started with.
    CMissionStack::SetScenarioId(static_cast<uint32_t>(m_resumeScenarioId));
    if (m_command != nullptr) m_command->ResetTalk(1);
    // The opposite of the conditions under which StoreResumeData stores a resume point. Without
    // one, the scenario's rules of kind 0 are applied and the player goes to the place the
    // scenario gives. With one, the player goes to the position and heading in the block, and is
    // not moved if it cannot be read.
    if (!HasRule(38) || !IsAdventureAttribute() || IsEscapeOrPursuit()) {
        ApplyScenarioRuleNow(m_resumeScenarioId, 0);
        if (m_command != nullptr) m_command->WarpPlayerToScenario(m_resumeScenarioId);
    } else if (g_pSaveData != nullptr && m_command != nullptr) {
        ResumeBlock block;
        if (ReadResumeBlock(g_pSaveData->m_image, sizeof g_pSaveData->m_image, g_pSaveData->m_resumeBlockOffset, &block))
            m_command->WarpPlayer(block.position, block.heading);
    }
    if (m_command != nullptr) {
        m_command->DropParticles(1, 0, 0);
        m_command->ApplyStageLights();
        m_command->BlockTalk(1);
    }
    // Has to be set before Notify below, because the start phases test it to tell a retry from a
    // first start.
    m_retrying = 1;
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    if (!IsEscapeOrPursuit() && m_command != nullptr) m_command->ShowStartCaption();
    if (m_command != nullptr) m_command->KillTimeLimit();
    // Sends this same mission back into its starting state without a switch to another one. Its
    // members keep their values, so m_resumeScenarioId and the opening mode are still those of the
    // play before.
    Notify(eMissionStarting);
    m_state = eMissionStarting;
}

void CMissionMacroAdventure::LoadFromContinue() {
    if (!ScreenFadeIsDone()) return;
    AdventureHudHide(0);
    if (m_command != nullptr) m_command->BlockTalk(1);
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    // The value is read from the continue screen before the screen is released on the lines below.
    // If the screen is already gone, the parameter stays as it was.
    if (const auto* screen = dynamic_cast<const CActionContinue*>(GetActionById(kContinueActionId)))
        SetMissionParam(screen->restartValue);
    ReleaseAction(kContinueActionId);
    ReleaseAction(kGameOverActionId);
    RequestPhase(0);
}
