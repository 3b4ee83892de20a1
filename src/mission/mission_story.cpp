/*
 * Runs the story's chapter cards, its cut scene and movie events, and the continue question of a
 * replay as phase machines. Notify turns a mission state into a phase and PhaseHandler calls the
 * step for it; a step whose condition is not met returns without requesting a phase, and otherwise
 * requests the next one, with 0 closing a run of steps. The outgoing mission raises a shared
 * hand-over flag in phase 24, and the incoming one waits for it before it touches the stage or the
 * screen. Events also share the global replay list, a save data snapshot and the mission stack,
 * which have to be taken and given back in pairs.
 */
#include <cstdio>
#include <cstring>

#include "src/effect/screen_effect_manager.h"
#include "src/action/action_base.h"
#include "src/action/action_camera.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/stage/stage_action.h"
#include "src/hact/hact_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/action/action_event.h"
#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/action/action_yes_no.h"
#include "src/action/screen_fade.h"
#include "src/file/loading.h"
#include "src/hud/start_caption.h"
#include "src/human_preload.h"
#include "src/mission/mission_callback.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_event_replay.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_globals.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_story.h"
#include "src/mission/mission_system_kinds.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/language_index.h"
#include "src/msg/talk_state.h"
#include "src/render_target/render_target.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/sound/sound_story_phase.h"

using namespace mission_system;

namespace {

constexpr uint32_t kStoryBlack = 0;
constexpr int32_t kStoryRootAction = 0;
constexpr int32_t kStoryMissionAction = 1;
constexpr int32_t kChapterCardAction = 66;
constexpr int32_t kStoryStageAction = 7;
constexpr int32_t kYesNoAction = 88;
constexpr int32_t kContinueQuestion = 6;
constexpr int32_t kJingleCategory = 17;
constexpr int32_t kTextMusic = 1;
constexpr int32_t kTextCutScene = 12;
constexpr int32_t kTextMovie = 27;
constexpr int32_t kParamStage = 11;
constexpr int32_t kParamReplayMode = 28;  // 2: the event keeps the game data aside and gives it back after
constexpr int32_t kParamScripted = 39;
constexpr int32_t kParamLoadingScreen = 50;
constexpr int32_t kParamNoPingPong = 59;
constexpr int32_t kFlagMeterReset = 875;
constexpr int32_t kFlagMeterKeep = 878;
constexpr int32_t kSnapshot = 1;
constexpr uint32_t kSwitchLoadingScreen = 0x08000000u;
constexpr uint32_t kSwitchTalkRestart = 0x40000000u;
constexpr int32_t kEventMeshBudget = 10000;
constexpr int32_t kLoadMeshBudget = 2000;
constexpr uint32_t kUsLanguage = 3;
constexpr int32_t kStoryStageCamera = 1;
constexpr int32_t kTextPlacementSet = 3;
constexpr int32_t kParamFightCaption = 7;
constexpr int32_t kTextHeatArchive = 37;
constexpr int32_t kEventMotionArchive = 0;
constexpr int32_t kFightMotionArchive = 5;
constexpr int32_t kFightExtraMotionArchive = 22;

int32_t Stacked() { return int32_t(CMissionStack::GetScenarioId()); }
// Null stands for no manager, no scenario (-1) or no text, so callers can use the result directly
// as a test for whether the scenario has such an entry.
const char* Text(int32_t scenario, int32_t kind) {
    if (g_pScenarioManager == nullptr || scenario == -1) return nullptr;
    return g_pScenarioManager->GetScenarioParamText(uint32_t(scenario), kind, 0);
}
// Without a manager or a scenario the answer is -1, which callers have to tell apart from a real
// 0. CMissionMacroEvent::Start, for example, rejects both values before it treats an event as
// scripted.
int32_t Int(int32_t scenario, int32_t kind) {
    if (g_pScenarioManager == nullptr || scenario == -1) return -1;
    return g_pScenarioManager->GetScenarioParamInt(uint32_t(scenario), kind, 0);
}
// Falls back to -1 like Int, so tests for a particular value, such as replay mode 2, simply fail
// when there is no manager.
int32_t CurrentInt(int32_t kind) {
    return g_pScenarioManager != nullptr ? g_pScenarioManager->GetCurrentScenarioParamInt(kind, 0) : -1;
}
const char* CurrentText(int32_t kind) { return g_pScenarioManager != nullptr ? g_pScenarioManager->GetCurrentParamText(kind) : nullptr; }
bool Replaying() { return GetMissionSpecialFlag() != 0; }
// A mission without a parameter record counts as having the switch flag clear.
bool SwitchFlag(const CMission* m, uint32_t mask) {
    const CMissionParam* record = GetMissionParam(m);
    return record != nullptr && record->TestChange(mask);
}
// These lookups give null both when no action has the id and when the action is of another type.
// The steps below read null as "this player is not part of the event" and go on without it.
CActionMovie* Movie() { return dynamic_cast<CActionMovie*>(GetActionById(kMovieActionId)); }
CActionEvent* CutScene() { return dynamic_cast<CActionEvent*>(GetActionById(kActionIdEvent)); }
CActionChapter* ChapterCard() { return dynamic_cast<CActionChapter*>(GetActionById(kChapterCardAction)); }
void StoryFade(CMission* m, int32_t direction, float frames) {
    if (m->m_command != nullptr) m->m_command->FadeScreen(direction, frames, kStoryBlack, 0);
}
void ApplyEntryData(int32_t scenario) {
    if (g_pScenarioManager != nullptr) g_pScenarioManager->ApplyEntryData(scenario);
}

}  // namespace

// snprintf cuts a path that is too long and still terminates it, so the buffer always holds a
// string once the size is at least 1. A null music name gives
// "data/sound/stream/title_chapter.adx".
void FormatChapterJinglePath(char* out, size_t size, const char* music) {
    if (out == nullptr || size == 0) return;
    std::snprintf(out, size, "data/sound/stream/%s", music != nullptr ? music : "title_chapter.adx");
}

// The swap needs an exact match: "ci_jp" becomes "ci_us" in language 3 and stays "ci_jp" in
// language 2, and all other names pass through unchanged. A null movie gives an empty name.
void FormatEventMovieName(char* out, size_t size, const char* movie, uint32_t language) {
    if (out == nullptr || size == 0) return;
    const char* name = movie != nullptr ? movie : "";
    if (language == kUsLanguage && std::strcmp(name, "ci_jp") == 0) name = "ci_us";
    std::snprintf(out, size, "%s", name);
}

// -------------------------------------------------------------------------------------------- chapter

void CMissionMacroChapter::Start() {
    // Fades to black first; BeginChapter waits for this fade. The handle starts as kNoStream so
    // that later steps can tell whether there is a jingle to start or stop.
    StoryFade(this, 1, 60.0f);
    m_streamHandle = kNoStream;
}

void CMissionMacroChapter::Notify(int32_t state) {
    // Only these three states are mapped to a phase. Any other state puts the machine on phase 0
    // so that no chapter step is left running.
    if (state == eMissionStarting || state == eMissionStopping || state == eMissionRunning)
        MapNotify(state, kStartingPhase, 24, kRunningPhase);
    else
        RequestPhase(0);
}

void CMissionMacroChapter::PhaseHandler(int32_t phase) {
    // Two runs of steps: 52 leads to 53 and then to 0 while the card is brought up, and 21 leads
    // to 22 and then to 0 while it is shown and left. Phase 24 takes the card down.
    switch (phase) {
        case 52: BeginChapter(); break;
        case 53: AwaitCard(); break;
        case 21: AwaitCardEnd(); break;
        case 22: MoveScenarioOn(); break;
        case 24: Stop(); break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

void CMissionMacroChapter::BeginChapter() {
    // Both conditions are needed: the screen has to be black and the outgoing mission has to have
    // given up the stage before the card is set up.
    if (!ScreenFadeIsDone() || !HandOver()) return;
    CMissionVal* val = GetMissionVal();
    // After a load, the HUD and talk calls that CMissionMacroEvent::BeginEvent's later steps would
    // make are made here. The flag is used up at once, so the next mission does not take itself
    // for the first one after a load.
    if (val != nullptr && val->loadedGame != 0) {
        if (m_command != nullptr) {
            m_command->HideHud(0);
            m_command->BlockTalk(1);
        }
        val->loadedGame = 0;
    }
    // A chapter starts with the current protagonist at full health.
    if (FighterStatusRecord* record = CProtagonistRecord::Get(kProtagonistCurrent)) record->hp = record->maxHp;
    ApplyEntryData(Stacked());
    if (m_command != nullptr) {
        m_command->ApplyStackedScenarioRules(17, 1);
        m_command->FadeScreen(0, 60.0f, kStoryBlack, 0);
    }
    // The card is looked up right after it is requested and gets the upper 16 bits of the stacked
    // scenario id: 0x00030002 gives 3.
    RequestAction(kChapterCardAction, kStoryRootAction);
    // The card's picture is chosen by the chapter's scenario group.
    if (CActionChapter* card = ChapterCard()) card->StartLoading(int32_t(uint32_t(Stacked()) >> 16));
    RequestPhase(53);
    // Both flag tests have to pass before the meters of the four protagonist slots are cleared;
    // the second test is made against 0 where the first is made against 1. Slots without a record
    // are skipped.
    if (CScenarioState::TestNamedFlag(kFlagMeterReset, 1) != 0 && CScenarioState::TestNamedFlag(kFlagMeterKeep, 0) != 0)
        for (int32_t p = 0; p < 4; ++p)
            if (FighterStatusRecord* record = CProtagonistRecord::Get(p)) record->meter = 0;
    char path[snd_stream::kNameChars];
    FormatChapterJinglePath(path, sizeof path, Text(Stacked(), kTextMusic));
    // The jingle is only prepared here. AwaitCard starts it together with the card, so that
    // picture and music begin in the same step.
    m_streamHandle = snd_stream::PrepareAdx(path, kJingleCategory, 0);
}

void CMissionMacroChapter::AwaitCard() {
    // A card that does not exist holds nothing up: the step then waits for the jingle alone.
    CActionChapter* card = ChapterCard();
    if (card != nullptr && !card->IsLoaded()) return;
    // A jingle that could not be prepared has nothing to wait for: the card plays without it.
    if (m_streamHandle != kNoStream) {
        // The prepared stream has to report itself as playing before it may be started, so this
        // step returns until it does.
        if (!snd_stream::IsPlaying(m_streamHandle)) return;
        snd_stream::StartPreparedAdx(m_streamHandle, 0, 100);
    }
    if (card != nullptr) card->Start();
    RequestPhase(0);
}

void CMissionMacroChapter::AwaitCardEnd() {
    CActionChapter* card = ChapterCard();
    // Waits for the card to finish; a missing card counts as finished, so the chapter cannot get
    // stuck here.
    if (card != nullptr && !card->IsEnded()) return;
    // The trophy belongs to the chapter being left, so it is unlocked before phase 22 selects
    // another scenario.
    if (m_command != nullptr) m_command->UnlockScenarioTrophy(Stacked());
    if (m_streamHandle != kNoStream) snd_stream::Stop(m_streamHandle, 30);
    // The handle is dropped after the stop so that nothing later acts on a stream that has already
    // been let go.
    m_streamHandle = kNoStream;
    RequestPhase(22);
}

void CMissionMacroChapter::MoveScenarioOn() {
    // The rules run before the pending scenario is read, so that whatever they leave pending is
    // what gets picked up. LoadEventResources keeps the same order.
    if (m_command != nullptr) m_command->ApplyStackedScenarioRules(18, 0);
    const int32_t pending = CScenarioState::GetPendingScenario();
    if (g_pScenarioManager != nullptr) {
        if (pending != -1) g_pScenarioManager->SetCurrentScenario(pending);
        g_pScenarioManager->SelectScenario(pending);
    }
    RequestPhase(0);
}

void CMissionMacroChapter::Stop() {
    // Raising the flag again on a later pass does no harm, as it only sets it to 1. The card
    // itself stays until the fade is done, so it does not vanish from a screen that is still
    // visible.
    if (IsStageReady()) RaiseHandOver();
    if (!ScreenFadeIsDone()) return;
    ReleaseAction(kChapterCardAction);
    RequestPhase(0);
}

// ---------------------------------------------------------------------------------------------- events

void CMissionMacroEvent::Start() {
    // The flags are worked out once from the current scenario and steer all later steps. A
    // scenario with a movie and scripted value 1 gets both the movie and the scripted flag; during
    // a replay the same scenario gets the movie flag alone, so the replay does not advance the
    // story.
    const int32_t current = g_pScenarioManager != nullptr ? int32_t(g_pScenarioManager->GetCurrentScenario()) : -1;
    m_eventFlags = 0;
    if (Text(current, kTextCutScene) != nullptr) m_eventFlags |= kEventHasCutScene;
    if (Text(current, kTextMovie) != nullptr) m_eventFlags |= kEventHasMovie;
    const int32_t scripted = Int(current, kParamScripted);
    if (scripted != 0 && scripted != -1 && !Replaying()) m_eventFlags |= kEventScripted;
    StoryFade(this, 1, 60.0f);
    CMissionVal* val = GetMissionVal();
    // When the game has just been loaded the HUD and talk calls are left out. The flag is cleared
    // either way, so this exception lasts for one mission.
    if (val == nullptr || val->loadedGame == 0) {
        if (m_command != nullptr) {
            m_command->HideHud(1);
            m_command->BlockTalk(0);
        }
    }
    if (val != nullptr) val->loadedGame = 0;
    // The replay bookkeeping is done before any step of the event changes game data, because the
    // snapshot has to hold the state from before the event.
    PrepareReplayEntry();
    RetainAction(kCameraActionId);
}

void CMissionMacroEvent::Notify(int32_t state) { MapNotify(state, 1, 24, kRunningPhase); }

void CMissionMacroEvent::PhaseHandler(int32_t phase) {
    // The start runs 1, 4, 5, 6, 18 and then rests on 0; the end runs 21, 22 and then 0; phase 24
    // cleans up. The continue event has its own versions of the steps behind 4, 5 and 21.
    switch (phase) {
        case 1: BeginEvent(); break;
        case 4: AwaitHandOver(); break;
        case 5: LoadStage(); break;
        case 6: StartPlayers(); break;
        case 18: AwaitPlayersReady(); break;
        case 21: AwaitEventEnd(); break;
        case 22: HandNextMission(); break;
        case 24: Stop(); break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

void CMissionMacroEvent::BeginEvent() {
    // This request stays in force while the event loads and is taken back with PushClearRequest,
    // here in AwaitPlayersReady and for the continue event in its AwaitHandOver.
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
    const int32_t loading = CurrentInt(kParamLoadingScreen);
    const CMissionParam* record = GetMissionParam(this);
    const bool fromSystem = record != nullptr && record->GetDesc(0) != nullptr &&
                            (record->GetDesc(0)->attributes & MISSION_ATTR_SYSTEM) != 0;
    // Parameter value 1 shows the loading screen in every case. Value 0 shows it only when the
    // switch asks for it and the record's descriptor 0 is not a system mission. All other values,
    // including -1 for no manager, keep it hidden.
    ShowLoadingScreen(loading == 1 || (loading == 0 && SwitchFlag(this, kSwitchLoadingScreen) && !fromSystem));
    // Phase 4 is requested before it is run directly. When the hand-over flag is already up, the
    // step goes through in the same pass and its own request for the next phase then comes last;
    // the other way round, phase 4 would be requested over it.
    RequestPhase(4);
    if (HandOver()) RunPhase(4);
}

void CMissionMacroEvent::AwaitHandOver() {
    if (!HandOver()) return;
    if (m_command != nullptr) m_command->ApplyStageAccessories();
    // A scripted event sets the flags of the scenario that follows the stacked one by number, and
    // the queued flags are flushed before the stage is set up below.
    if (IsScripted() && !Replaying()) {
        if (g_pScenarioManager != nullptr) g_pScenarioManager->ApplyScenarioFlags(Stacked() + 1);
        CScenarioState::FlushQueuedFlags();
    }
    if (m_command != nullptr) {
        // A plain movie needs no stage, so none is set up. A cut scene uses the mission's own
        // stage. A scripted movie leads on into play, so the stage of the pending scenario is
        // taken, with the mission's own stage kept when nothing is pending.
        if (!(HasMovie() && !IsScripted())) {
            int32_t stage = m_desc.stageId;
            if (HasMovie() && IsScripted()) {
                m_command->ApplyStackedScenarioRules(18, 0);
                if (const int32_t pending = CScenarioState::GetPendingScenario(); pending != -1) stage = Int(pending, kParamStage);
            }
            m_command->SetupStageForMission(stage);
        }
        m_command->RestartTalk(SwitchFlag(this, kSwitchTalkRestart) ? 1 : 0);
        // The larger budget applies while the stage streams in; LoadStage lowers it from 10000 to
        // 2000 once the stage is ready.
        m_command->SetStageStreamingBudget(kEventMeshBudget);
    }
    RequestAction(kCameraActionId, kStoryRootAction);
    RequestPhase(5);
}

void CMissionMacroEvent::LoadStage() {
    // Inside a story phase window a scripted event first waits for the music change, so nothing
    // below is requested before that.
    if (IsScripted() && IsStoryPhaseWindow() && m_compare != nullptr && !m_compare->WaitBgmChange(1, 0)) return;
    // A plain movie goes past the stage wait as soon as the fade is done or the countdown has
    // reached 0. With the fade still running and a countdown of 3, it comes back on up to three
    // passes while the stage is not ready, then goes on without it. Cut scenes and scripted events
    // wait for as long as the stage takes.
    if (!HasMovie() || IsScripted() || (!ScreenFadeIsDone() && m_waitCountdown != 0)) {
        // Stage id -1 means that there is no stage to wait for.
        if (CMissionStack::GetStageId() != -1 && !IsStageReady()) {
            if (m_waitCountdown > 0) --m_waitCountdown;
            return;
        }
        if (m_command != nullptr) m_command->SetStageStreamingBudget(kLoadMeshBudget);
        // File loading gets a larger share of the frame while the screen is covered;
        // AwaitPlayersReady sets it back to 1.
        SetFileBudget(33);
        // Phase 6 is requested in this same pass, so the resources are requested once and not
        // again on each wait.
        if (IsScripted()) LoadEventResources();
    }
    if (g_pStageHumanPreload != nullptr) g_pStageHumanPreload->Update(1, m_desc.stageId);
    RequestPhase(6);
    if (m_waitCountdown > 0) --m_waitCountdown;
}

void CMissionMacroEvent::StartPlayers() {
    // Events without a movie wait for the stage preload, and scripted ones also for the archives,
    // placement and music that LoadEventResources asked for.
    if (!HasMovie() && m_command != nullptr && !m_command->IsStagePreloadReady()) return;
    if (IsScripted() && !IsEventResourcesReady()) return;
    if (HasMovie()) {
        const char* movie = CurrentText(kTextMovie);
        // The check for a running movie keeps a second player from being started over the first.
        if (movie != nullptr && Movie() == nullptr) {
            RequestAction(kMovieActionId, kStoryRootAction);
            char name[64];
            FormatEventMovieName(name, sizeof name, movie, uint32_t(GetLanguageIndex()));
            if (CActionMovie* player = Movie()) player->Play(name, 0, 0);
            // The flag stays set on the stage action while the movie plays, and FinishEvent clears
            // it. Both sides depend on the same test for a movie.
            if (CActionBase* stage = GetActionById(kStoryStageAction)) stage->SetFlag3(1);
        }
    }
    if (const char* scene = Text(Stacked(), kTextCutScene)) {
        RequestAction(kActionIdEvent, kStoryRootAction);
        if (CActionEvent* cut = CutScene()) cut->Start(scene, uint32_t(m_cutSceneFlags));
    }
    // A replayed scene does not let the story's music run on through it.
    if (CActionEvent* cut = CutScene()) cut->m_windowOverride = uint32_t(GetMissionSpecialFlag());
    // Only a plain cut scene loads this pack; movies and scripted events leave it out.
    if ((m_eventFlags & (kEventHasMovie | kEventScripted)) == 0 && m_command != nullptr) m_command->LoadStagePrepPack();
    RequestPhase(18);
}

void CMissionMacroEvent::AwaitPlayersReady() {
    const CActionMovie* movie = Movie();
    const CActionEvent* cut = CutScene();
    // Nothing is started until every player that exists is ready, so a movie and a scene that
    // belong together begin in the same pass.
    if (movie != nullptr && movie->IsReady() == 0) return;
    if (cut != nullptr && cut->GetStatus() < kEventStatusReady) return;
    if (!ScreenFadeIsDone()) return;
    // The scene draws with the stage's event textures: it waits for the pack that brings them.
    if (const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStoryStageAction));
        stage != nullptr && !stage->IsEventFileLoaded())
        return;
    // A replay must not apply the scenario's entry data, since it only shows the event again.
    if (!Replaying()) ApplyEntryData(Stacked());
    if (movie != nullptr) {
        StoryFade(this, 0, 60.0f);
        Movie()->Start();
    }
    if (cut != nullptr) {
        // The movie has already asked for a 60-frame fade, so the scene asks for its own 1-frame
        // fade only when it plays alone.
        if (movie == nullptr) StoryFade(this, 0, 1.0f);
        CutScene()->Resume();
        // The scene alone holds the screen until it ends.
        if (movie == nullptr && m_command != nullptr) m_command->SetEventHold(1);
    }
    SetFileBudget(1);
    if (g_pActionManager != nullptr) {
        // Takes back the request made in BeginEvent. A movie then puts its own request in place,
        // and clearPending records that OnSwitchRequested still has one to clear.
        g_pActionManager->PushClearRequest();
        if (movie != nullptr) g_pActionManager->PushRequest(1);
    }
    g_eventReplayList.clearPending = movie != nullptr ? 1 : 0;
    // The old setting has to be read before SetPingPong changes it, because OnSwitchRequested
    // restores from this value.
    g_eventReplayList.savedPingPong = g_pRenderTarget != nullptr ? int32_t(g_pRenderTarget->m_pingPongRequest) : 0;
    if (movie != nullptr || CurrentInt(kParamNoPingPong) == 0) CRenderTarget::SetPingPong(1);
    ShowLoadingScreen(false);
    if (m_command != nullptr) {
        m_command->HideHud(0);
        m_command->BlockTalk(1);
    }
    SetTalkResumeFlag();
    // A mission without the event attribute may name a follow-up scenario. It is set as the
    // override before the event is posted, so that listeners already find it there.
    if ((m_desc.attributes & MISSION_ATTR_EVENT) == 0 && g_pScenarioManager != nullptr) {
        const int32_t followUp = g_pScenarioManager->GetFollowUpScenario(Stacked());
        if (followUp != -1) {
            g_pScenarioManager->SetOverrideScenario(followUp);
            PostMissionEvent(11);
        }
    }
    RequestPhase(0);
}

void CMissionMacroEvent::AwaitEventEnd() {
    // The cut scene decides when there is one, and the movie is looked at only without it. A movie
    // has to be finished and also have let go of its player. With neither present the event ends
    // at once.
    if (const CActionEvent* cut = CutScene()) {
        if (cut->GetStatus() != kEventStatusFinished) return;
    } else if (const CActionMovie* movie = Movie()) {
        if (movie->GetState() != kMovieStateFinished || movie->GetPlayer() != nullptr) return;
    }
    if (m_command != nullptr) m_command->SetEventHold(0);
    // After a scripted event the field camera goes on from where the stage camera looks.
    if (IsScripted() && g_pActionCameraManager != nullptr) {
        CCameraBase* free = g_pActionCameraManager->FindFreeCamera();
        const CCameraBase* stageCamera = g_pActionCameraManager->FindCamera(kStoryStageCamera);
        // Eye and target are copied only between two different cameras; when both lookups return
        // the same one there is nothing to carry over.
        if (free != nullptr && stageCamera != nullptr && free != stageCamera) {
            free->SetEye(stageCamera->GetEye());
            free->SetTarget(stageCamera->GetTarget());
        }
    }
    RequestPhase(22);
}

void CMissionMacroEvent::HandNextMission() {
    // AdvanceReplay returns true when it has already chosen what comes next. Applying the story
    // rules as well would then move the real story on from a replay.
    if (!AdvanceReplay() && m_command != nullptr) {
        m_command->ApplyStackedScenarioRules(18, 0);
        m_command->SetParam(NextMissionType());
    }
    RequestPhase(0);
}

void CMissionMacroEvent::Stop() {
    // The stage has to be ready before the next mission is told that it may take over; the event's
    // own clean-up follows in the same pass.
    if (!IsStageReady()) return;
    RaiseHandOver();
    FinishEvent();
}

void CMissionMacroEvent::FinishEvent() {
    if (m_command != nullptr) {
        // With a movie the screen goes black within one frame before the player is released, so
        // the stage behind it does not show. Without one, particles and sound are put in order
        // instead.
        if (HasMovie()) {
            if (CActionBase* stage = GetActionById(kStoryStageAction)) stage->SetFlag3(0);
            m_command->FadeScreen(1, 1.0f, kStoryBlack, 0);
        } else {
            m_command->SetupMissionParticles();
            m_command->StopMissionSound();
        }
    }
    ReleaseAction(kMovieActionId);
    ReleaseAction(kActionIdEvent);
    // Repeats the switch test that AwaitHandOver passed to RestartTalk, except that a scripted
    // event always passes 0.
    if (m_command != nullptr) m_command->ResetTalk(IsScripted() ? 0 : (SwitchFlag(this, kSwitchTalkRestart) ? 1 : 0));
    // The camera's pre-battle state is ended through the command object if there is one, and
    // otherwise directly on the camera action.
    if (m_command != nullptr)
        m_command->EndPreBattleCamera();
    else if (auto* camera = dynamic_cast<CActionCamera*>(GetActionById(kCameraActionId)))
        camera->EndPreBattleCameras();
    if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->ResetWeather();
    RequestPhase(0);
    if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStoryStageAction))) stage->ClearEventWord();
}

void CMissionMacroEvent::OnSwitchRequested() {
    if (m_command != nullptr) m_command->StopBgm(0, 1, 0);
    if (CActionEvent* cut = CutScene()) cut->StopAllEffects();
    EventReplayList& l = g_eventReplayList;
    // Clears the request that AwaitPlayersReady made for the movie, if it has not been cleared yet
    // and the game speed is below 2. Setting clearPending to 0 keeps a second call from clearing
    // somebody else's request.
    if (Movie() != nullptr && l.clearPending != 0 && g_pActionManager != nullptr && g_pActionManager->m_gameSpeed < 2) {
        g_pActionManager->PushClearRequest();
        l.clearPending = 0;
    }
    // The setting is written back only if it differs from the one saved before the event. The cast
    // to signed and back does not change its value.
    if (g_pRenderTarget != nullptr && uint32_t(l.savedPingPong) != g_pRenderTarget->m_pingPongRequest)
        CRenderTarget::SetPingPong(uint32_t(l.savedPingPong));
}

// ------------------------------------------------------------------------------------ the replay steps

void CMissionMacroEvent::PrepareReplayEntry() {
    // Outside a replay, only mode 2 events push the mission stack and take a snapshot.
    // AdvanceReplay tests the same mode at the end, so the push and the pop stay paired.
    if (!Replaying()) {
        if (CurrentInt(kParamReplayMode) == 2) {
            if (m_command != nullptr) m_command->PushMissionStack();
            if (g_pSaveData != nullptr) g_pSaveData->TakeSnapshot(kSnapshot);
        }
        return;
    }
    // Only the first entry of a replay saves the state. Later entries run on top of it, so a list
    // of three entries has one push and one snapshot for the single restore in EndReplay.
    if (g_eventReplayList.currentIndex == 0) {
        if (m_command != nullptr) m_command->PushMissionStack();
        if (g_pSaveData != nullptr) g_pSaveData->TakeSnapshot(kSnapshot);
        CScenarioState::ResetTransient();
    }
    UnlockReplayEntry();
    if (g_pScenarioManager != nullptr) g_pScenarioManager->PrepareReplayFlags(int32_t(GetReplayScenario()));
}

// Returns true when the replay or a mode 2 event has settled the next mission, and false when the
// story should go on. In a replay of two entries the first end selects the second entry, and the
// second end calls EndReplay.
bool CMissionMacroEvent::AdvanceReplay() {
    if (Replaying()) {
        if (AdvanceReplayIndex()) {
            if (g_pScenarioManager != nullptr) g_pScenarioManager->SelectScenario(int32_t(GetReplayScenario()));
        } else {
            EndReplay();
        }
        return true;
    }
    if (CurrentInt(kParamReplayMode) == 2) {
        EndReplay();
        return true;
    }
    return false;
}

void CMissionMacroEvent::EndReplay() {
    g_eventReplayList.returnFlag = 0;
    // Undoes PrepareReplayEntry: the game data comes back first, then the mission stack is popped,
    // and only then is the mission on it resumed, so that it starts from the restored state.
    if (g_pSaveData != nullptr) g_pSaveData->RestoreSnapshot(kSnapshot);
    if (m_command != nullptr) {
        m_command->PopMissionStack();
        m_command->ResumeStackedMission();
    }
    const CMissionVal* val = GetMissionVal();
    // The list is kept while hideoutReturn is set and cleared in all other cases.
    if (val == nullptr || val->hideoutReturn == 0) ClearEventReplayList();
}

void CMissionMacroEvent::LoadEventResources() {
    if (m_command != nullptr) m_command->ApplyStackedScenarioRules(18, 0);
    const int32_t pending = CScenarioState::GetPendingScenario();
    m_resourceKind = pending != -1 && g_pScenarioManager != nullptr ? g_pScenarioManager->GetScenarioKind(uint32_t(pending)) : -1;
    // Everything is set to -1 first, as IsEventResourcesReady takes -1 for "not requested". The
    // early return below therefore leaves nothing to wait for.
    m_resourceHeatArchive = -1;
    m_resourceMotions[0] = m_resourceMotions[1] = -1;
    if (m_command == nullptr || (m_resourceKind != 0 && m_resourceKind != 1)) return;
    // The scene leads into a story scene (kind 0) or a story fight (kind 1): its heat actions and motions
    // load while the scene plays.
    const char* heatName = Text(pending, kTextHeatArchive);
    CActionHActManager* hact = GetHActManager();
    if (hact != nullptr) {
        if (m_resourceKind == 0)
            hact->PrepareForEvent();
        else
            hact->PrepareForStory();
    }
    // A missing or empty name leaves the heat archive at -1, and the request below is still made
    // with that value.
    if (hact != nullptr && heatName != nullptr && heatName[0] != '\0') m_resourceHeatArchive = hact->GetArchiveNoByName(heatName);
    m_command->RequestHeatArchive(m_resourceHeatArchive);
    // Kind 0 loads motion archive 0 alone. Kind 1 loads archive 5, and also 22 when the stacked
    // scenario's scripted value is 2.
    m_resourceMotions[0] = m_resourceKind == 0 ? kEventMotionArchive : kFightMotionArchive;
    if (m_resourceKind == 1 && Int(Stacked(), kParamScripted) == 2) m_resourceMotions[1] = kFightExtraMotionArchive;
    for (const int32_t archive : m_resourceMotions)
        if (archive != -1) m_command->RequestMotionArchive(archive, 0);
    // Placement, start caption and music are needed for a fight only.
    if (m_resourceKind != 1) return;
    m_command->PlacePlacementSet(Text(pending, kTextPlacementSet), 0);
    if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId)); caption != nullptr && g_pScenarioManager != nullptr)
        caption->ShowForEvent(uint32_t(g_pScenarioManager->GetScenarioParamInt(uint32_t(pending), kParamFightCaption, 0)),
                              g_pScenarioManager->GetScenarioParamInt(uint32_t(pending), kParamFightCaption, 1));
    // Inside the story's fight windows the fight's music is readied with the scene's streams.
    if (IsStoryPhaseWindow()) {
        snd_stream::SwitchConfig(snd_stream::kConfigLastBattle, 0);
        if (auto* bgm = dynamic_cast<CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId)))
            if (const char* music = Text(pending, kTextMusic)) bgm->PrepareNextBgm(music);
    }
}

// Checks what LoadEventResources requested, and has to be kept in step with it. Kind 0 waits for
// its motion archive alone; kind 1 also waits for placement, caption, music and heat archive. A
// caption or music action that does not exist is not waited for.
bool CMissionMacroEvent::IsEventResourcesReady() const {
    if (m_compare == nullptr) return true;
    for (const int32_t archive : m_resourceMotions)
        if (archive != -1 && !m_compare->IsMotionArchiveLoaded(archive)) return false;
    if (m_resourceKind != 1) return true;
    if (!m_compare->IsPlacementReady()) return false;
    if (const auto* caption = dynamic_cast<const CActionStartCaption*>(GetActionById(kStartCaptionActionId)); caption != nullptr && !caption->IsReady())
        return false;
    if (const auto* bgm = dynamic_cast<const CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId)); bgm != nullptr && !bgm->IsReady())
        return false;
    return m_resourceHeatArchive == -1 || m_compare->IsHeatArchiveReady(1, m_resourceHeatArchive);
}

// ------------------------------------------------------------------------------------ continue event

void CMissionMacroContinueEvent::AwaitHandOver() {
    // Unlike the plain event, this step sets up no stage; it only needs the hand-over and a
    // finished fade before it lightens the screen for the question.
    if (!HandOver() || !ScreenFadeIsDone()) return;
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    StoryFade(this, 0, 30.0f);
    RequestPhase(5);
}

void CMissionMacroContinueEvent::LoadStage() {
    if (ScreenFadeIsActive()) return;
    // The question gets the address of m_answer, so this mission has to stay alive for as long as
    // the question does. AwaitEventEnd reads the answer only after the question's action is gone.
    if (auto* question = dynamic_cast<CActionReturnYesNo*>(CreateAction(kYesNoAction, GetActionById(kStoryMissionAction))))
        question->Setup(kContinueQuestion, &m_answer);
    RequestPhase(0);
}

void CMissionMacroContinueEvent::AwaitEventEnd() {
    if (ActionExists(kYesNoAction)) return;
    // An answer of 0 ends the replay and gives the saved game state back. Any other answer goes on
    // to the continuation, or ends the replay too when no entry is left.
    if (m_answer != 0) {
        // The continuation is taken only while a next entry exists, so the index never passes the count.
        if (AdvanceReplayIndex() && g_pScenarioManager != nullptr) {
            const int32_t next = g_pScenarioManager->GetContinuationScenario(int32_t(GetReplayScenario()));
            g_pScenarioManager->SelectScenario(next);
        } else {
            EndReplay();
        }
    } else {
        EndReplay();
    }
    if (m_command != nullptr) m_command->HideHud(0);
    RequestPhase(0);
}

void CMissionMacroContinueEvent::FinishEvent() {
    CMissionMacroEvent::FinishEvent();
    RequestPhase(0);
}
