/*
 * Runs the front-end missions: title, one-sheet notices, load screen, movie review, challenge box
 * and the install kinds. The phase handlers are polled: a step returns early while something it
 * waits for is not ready, and requests another phase once its work is done. Start covers the
 * screen with a fade. Broadly, phase 59 then takes the stage over and brings up the action, 21
 * waits for that action to end and chooses what follows, and 24 hands the stage on and takes the
 * action down. Actions are looked up by id at each poll, because they can end between two polls.
 */
#include <cstdint>

#include "platform/window/input.h"
#include "platform/window/window.h"
#include "src/action/action_base.h"
#include "src/action/action_event.h"
#include "src/file/first_load.h"
#include "src/action/action_manager.h"
#include "src/action/action_movie_window.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_sound_se_manager.h"
#include "src/action/screen_fade.h"
#include "src/app/startup.h"
#include "src/file/file_environment.h"
#include "src/file/file_explanation.h"
#include "src/file/file_human_model.h"
#include "src/file/file_item.h"
#include "src/file/file_pause_item.h"
#include "src/file/file_wdraccessory.h"
#include "src/file/install.h"
#include "src/hud/gauge.h"
#include "src/main/system_state.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_system_kinds.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/system_data.h"
#include "src/action/action_one_sheet.h"
#include "src/story/title.h"
#include "src/story/ultimate_box.h"

using namespace mission_system;

namespace {

constexpr uint32_t kFrontBlack = 0;
constexpr uint32_t kFrontWhite = 0xFFFFFF;
constexpr int32_t kFrontRootAction = 0;
constexpr int32_t kFrontMissionAction = 1;
constexpr int32_t kMovieWindowAction = 81;
constexpr int32_t kCutSceneAction = 36;
constexpr int32_t kInstallDisplayAction = 230;
constexpr int32_t kInstallAction = 152;
constexpr int32_t kLoadScreenAction = 243;
constexpr int32_t kEventKanAction = 240;
// These mission types must agree with the cases in CreateMission, where 104 builds
// CMissionMacroTitle and 114 builds CMissionMacroOneSheet.
constexpr int32_t kFrontTitleType = 104;
constexpr int32_t kBootSheetType = 114;

// The Start methods here pass direction 1, and the phases pass 0 once there is something to show.
// A mission without a command object starts no fade.
void Fade(CMission* m, int32_t direction, float frames, uint32_t colour) {
    if (m->m_command != nullptr) m->m_command->FadeScreen(direction, frames, colour, 0);
}
void HandNext(CMission* m) {
    if (m->m_command != nullptr) m->m_command->SetParam(NextMissionType());
}
// Each push made in this file has a matching FrontPushClearRequest in a later phase of the same
// mission. A new path out of those phases must keep the pair complete.
void FrontPushRequest(uint32_t speed) {
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(speed);
}
void FrontPushClearRequest() {
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
}
// The cast gives null both when no action has this id and when the action is of another class, so
// a single null test covers both cases.
CActionTitle* Title() { return dynamic_cast<CActionTitle*>(GetActionById(kTitleActionId)); }
CActionOneSheet* OneSheet() { return dynamic_cast<CActionOneSheet*>(GetActionById(kOneSheetActionId)); }

// Puts the mouse cursor at the centre of the game window's client area, but only while the window has the
// keyboard focus or is the foreground window: the cursor is not taken away from another program.
void CentreCursorOnGameWindow() {
    namespace win = plat::window;
    win::Window window = GetMainWindowHandle();
    if (window == nullptr || (win::get_focus() != window && win::get_foreground_window() != window)) return;
    win::Rect client;
    if (!win::get_client_rect(window, &client)) return;
    // The centre is calculated in client coordinates and converted before the cursor is set. A
    // client area of 1280 by 720 gives (640, 360), to which the conversion adds the window's place
    // on the screen.
    win::Point centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    if (!win::client_to_screen(window, &centre)) return;
    win::set_cursor_pos(centre.x, centre.y);
}

// The model data set loads with the boot loaders; the game keeps no such set of its own, so there is
// nothing to wait for and the set counts as loaded.
bool IsModelDataLoaded() { return true; }

// The boot sheet stays up until the model data and the boot loaders the game needs from the first frame have
// loaded.
bool BootLoadersReady() {
    if (!IsModelDataLoaded()) return false;
    const CFileBase* loaders[] = {g_pFileEnvironment, g_pFileExplanation, g_pFileItem,
                                  g_pFileHumanModel,  g_pFileWdraccessory, g_pFilePauseItem};
    // A loader that does not exist yet counts as not loaded, so an early poll waits instead of
    // passing.
    for (const CFileBase* f : loaders)
        if (f == nullptr || !f->IsLoaded()) return false;
    // The completion tables are kept by the boot load itself.
    const auto* boot = dynamic_cast<const CActionFirstLoad*>(GetActionById(kFirstLoadActionId));
    // The first-load action must still exist when this is asked. Without it the answer is false,
    // even with every loader above finished.
    return boot != nullptr && boot->AreCompletionTablesLoaded();
}

}  // namespace

// ------------------------------------------------------------------------------------------- the base

void CMissionMacroOneShot::Start() { Fade(this, 1, 1.0f, kFrontBlack); }

void CMissionMacroOneShot::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 59:
            // The order of the tests matters: HandOver is reached only after the fade has ended
            // and the scenario state is ready. The action is requested after that, while the
            // screen is still covered.
            if (!ScreenFadeIsDone() || !CScenarioState::IsReady() || !HandOver()) return;
            RequestAction(m_actionId, kFrontRootAction);
            Fade(this, 0, 1.0f, kFrontBlack);
            RequestPhase(0);
            break;
        case 24:
            // The hand-over is raised and the action released only when the stage is ready. Until
            // then the poll returns and the action stays as it is.
            if (!IsStageReady()) return;
            RaiseHandOver();
            ReleaseAction(m_actionId);
            RequestPhase(0);
            break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

// Lets the action end by itself and names the next mission only after it has gone.
void CMissionMacroOneShot::AwaitActionGone() {
    // An action that was never created counts as gone.
    if (ActionExists(m_actionId)) return;
    HandNext(this);
    RequestPhase(0);
}

void CMissionMacroKan::PhaseHandler(int32_t phase) {
    // Only the end wait differs from the base class: it watches the event action 240 instead of
    // m_actionId. Other phases go to the base unchanged.
    if (phase != 21) return CMissionMacroOneShot::PhaseHandler(phase);
    if (ActionExists(kEventKanAction)) return;
    HandNext(this);
    RequestPhase(0);
}

// ---------------------------------------------------------------------------------------------- title

void CMissionMacroTitle::Start() {
    FrontPushRequest(0);
    m_fadeColour = kFrontBlack;
    // Without a pending title request the world is reset at once and the fade is white. With one
    // the fade stays black and the reset waits for phase 1, when the screen is already covered.
    if (!IsTitleRequestPending()) {
        if (m_command != nullptr) m_command->ResetWorldState();
        m_fadeColour = kFrontWhite;
    }
    Fade(this, 1, 30.0f, m_fadeColour);
    if (m_command != nullptr) m_command->SetSoundCategory();
}

void CMissionMacroTitle::ResetWorld() {
    if (m_command != nullptr) m_command->ResetWorldState();
}

void CMissionMacroTitle::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 1: {
            const auto* se = dynamic_cast<const CActionSoundSEManager*>(GetActionById(kSoundSEManagerActionId));
            // A missing sound manager is not waited for, but an existing one must be ready.
            if (!ScreenFadeIsDone() || (se != nullptr && !se->IsReady())) return;
            if (IsTitleRequestPending()) ResetWorld();
            // The icons have to be selected here because phase 59 waits for them to load.
            if (m_command != nullptr) m_command->SelectProtagonistHud(GetMissionParam(this));
            RequestPhase(59);
            break;
        }
        case 59: AwaitTitleReady(); break;
        case 60: HandOverToTitle(); break;
        case 24:
            if (!IsStageReady()) return;
            RaiseHandOver();
            // HandOverToTitle sets the file budget to 33 for the time the title is up, and leaving
            // the title sets it to 1.
            SetFileBudget(1);
            ReleaseAction(kTitleActionId);
            RequestPhase(0);
            break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

// Polled until the title can start, so its steps must bear being repeated. The early returns come
// before Begin, which therefore runs once, on the pass that goes on to phase 60.
void CMissionMacroTitle::AwaitTitleReady() {
    if (IsStageReady()) RaiseHandOver();
    // A switch that changed the protagonist waits for his HUD icons (selected in phase 1).
    if (m_compare != nullptr && !m_compare->IsProtagonistHudLoaded(GetMissionParam(this))) return;
    if (!HandOver()) return;
    // The title may need several polls to become ready. This test keeps the sound and the request
    // from being repeated on each of them.
    if (!ActionExists(kTitleActionId)) {
        if (m_command != nullptr) m_command->PlayMissionSound(nullptr, 1);
        RequestAction(kTitleActionId, kFrontRootAction);
    }
    CActionTitle* title = Title();
    if (title == nullptr || !title->IsReady()) return;
    CentreCursorOnGameWindow();
    if (g_pScenarioManager != nullptr) g_pScenarioManager->SetCurrentScenarioByIndex(kFrontTitleType);
    title->Begin();
    // When a load or a title request is pending, no fade back is started here. Otherwise the fade
    // uses white, the same colour that Start chose for this case.
    if (CActionTitle::s_loadRequestPending == 0 && !IsTitleRequestPending()) Fade(this, 0, 60.0f, kFrontWhite);
    RequestPhase(60);
}

void CMissionMacroTitle::HandOverToTitle() {
    if (CActionTitle::s_loadRequestPending != 0) {
        FrontPushClearRequest();
        SetFileBudget(33);
        RequestPhase(0);
    }
    // With a title request pending AwaitTitleReady started no fade, so there is none to wait for.
    // Without one the title takes over only after the fade has ended.
    if (!IsTitleRequestPending() && ScreenFadeIsActive()) return;
    FrontPushClearRequest();
    SetFileBudget(33);
    if (CActionTitle* title = Title()) title->TakeOver();
    RequestPhase(0);
}

// ------------------------------------------------------------------------------------------ one-sheet

void CMissionMacroOneSheet::Start() { Fade(this, 1, 60.0f, m_desc.type == 148 ? kFrontWhite : kFrontBlack); }

// Clears only the stage id, while the title, the movie review and the challenge box reset the
// whole world state through the command object.
void CMissionMacroOneSheet::ResetWorld() { CMissionStack::SetStageId(-1); }

void CMissionMacroOneSheet::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 59:
            if (!ScreenFadeIsDone() || !HandOver()) return;
            RequestAction(kOneSheetActionId, kFrontRootAction);
            if (m_command != nullptr) m_command->ApplyStackedScenarioRules(17, 1);
            // The sheet gets the mission type, which lets one action serve all the types of this
            // class.
            if (CActionOneSheet* sheet = OneSheet()) sheet->Start(m_desc.type);
            // The notice shown over the game brings the player's gauges up to their present values.
            if (m_desc.type == 116) {
                if (auto* gauges = dynamic_cast<CActionGaugeManager*>(GetActionById(kGaugeManagerActionId))) gauges->SnapAll();
            }
            RequestPhase(60);
            break;
        case 60: {
            const CActionOneSheet* sheet = OneSheet();
            // The screen stays covered until the sheet can be shown. A missing sheet does not hold
            // the mission up: the fade and the phase change still happen.
            if (sheet != nullptr && !sheet->IsReadyToShow()) return;
            Fade(this, 0, 60.0f, kFrontWhite);
            if (CActionOneSheet* s = OneSheet()) s->Open();
            RequestPhase(0);
            break;
        }
        case 21: AwaitSheetEnd(); break;
        case 24:
            // Leaving a sheet also waits for any running fade to end, which the same phase of the
            // title does not do.
            if (!ScreenFadeIsDone() || !IsStageReady()) return;
            RaiseHandOver();
            // The sheet is hidden and not released, unlike the title and the challenge box, which
            // are released in this phase.
            if (CActionOneSheet* sheet = OneSheet()) sheet->Hide();
            RequestPhase(0);
            break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

void CMissionMacroOneSheet::AwaitSheetEnd() {
    // For type 114 the loaders are tested before the sheet is asked, so dismissing the boot sheet
    // early does not end the mission until loading is complete.
    if (m_desc.type == kBootSheetType && !BootLoadersReady()) return;
    const CActionOneSheet* sheet = OneSheet();
    if (sheet != nullptr && !sheet->IsDismissed()) return;
    if (m_command != nullptr) m_command->ApplyStackedScenarioRules(18, 0);
    // Types 116 and 125 continue by making scenario 102 current and name no next mission. The
    // others, 102 or 145 for instance, pass on the type from NextMissionType.
    if (m_desc.type == 116 || m_desc.type == 125) {
        if (g_pScenarioManager != nullptr) {
            g_pScenarioManager->SetCurrentScenario(102);
            g_pScenarioManager->SelectScenarioByKind(102);
        }
    } else {
        HandNext(this);
    }
    RequestPhase(0);
}

// ---------------------------------------------------------------------------------------- load screen

void CMissionMacroLoadGame::Start() { Fade(this, 1, 60.0f, kFrontBlack); }

// Phases 59, 60 and 21 are handled here, and the rest, the teardown in 24 included, comes from the
// one-shot base.
void CMissionMacroLoadGame::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 59:
            if (!HandOver() || !ScreenFadeIsDone()) return;
            Fade(this, 0, 60.0f, kFrontBlack);
            RequestAction(kLoadScreenAction, kFrontRootAction);
            RequestPhase(60);
            break;
        // There is nothing to wait for after the request, so this phase ends at its first poll.
        case 60: RequestPhase(0); break;
        case 21:
            // The load screen action ends by itself. If it goes away, the mission asks for the
            // title, type 104.
            if (ActionExists(kLoadScreenAction)) return;
            SetMissionParam(kFrontTitleType);
            RequestPhase(0);
            break;
        default: CMissionMacroOneShot::PhaseHandler(phase); break;
    }
}

// ------------------------------------------------------------------------------ movie review, challenges

void CMissionMacroMovieReview::Start() { Fade(this, 1, 60.0f, kFrontBlack); }

void CMissionMacroMovieReview::ResetWorld() {
    if (m_command != nullptr) m_command->ResetWorldState();
}

void CMissionMacroMovieReview::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 59: {
            if (!ScreenFadeIsDone() || !HandOver()) return;
            Fade(this, 0, 60.0f, kFrontBlack);
            CActionBase* window = GetActionById(kMovieWindowAction);
            // A window left from an earlier pass is used again, and only a missing one is created.
            // It is made directly with CreateAction and not with RequestAction.
            if (window == nullptr) window = CreateAction(kMovieWindowAction, GetActionById(kFrontMissionAction));
            SetFileBudget(33);
            // A window that took over again after a replay is already open.
            if (auto* movies = dynamic_cast<CActionMovieWindow*>(window); movies != nullptr && movies->GetResult() == 0)
                movies->Setup(0);
            RequestPhase(0);
            break;
        }
        case 21:
            // The phase is not left: the request is repeated until the manager's switch ends it.
            if (ActionExists(kMovieWindowAction)) return;
            // Reached on every poll once the window has gone, so both calls here must be harmless
            // to repeat: they set the same values each time.
            SetFileBudget(1);
            if (m_command != nullptr) m_command->SetParam(kFrontTitleType);
            break;
        case 24:
            if (!IsStageReady()) return;
            RaiseHandOver();
            // The window was not made through RequestAction, so it is destroyed directly and not
            // given to ReleaseAction.
            if (CActionBase* window = GetActionById(kMovieWindowAction)) window->DestroyNow();
            RequestPhase(0);
            break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

void CMissionMacroUltimateBox::Start() {
    // The push made here is cleared in phase 59, once the fade has ended and the stage is taken
    // over.
    FrontPushRequest(0);
    Fade(this, 1, 60.0f, kFrontBlack);
}

void CMissionMacroUltimateBox::ResetWorld() {
    if (m_command != nullptr) m_command->ResetWorldState();
}

void CMissionMacroUltimateBox::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 59:
            if (!ScreenFadeIsDone() || !HandOver()) return;
            FrontPushClearRequest();
            Fade(this, 0, 60.0f, kFrontBlack);
            RequestAction(kUltimateBoxActionId, kFrontRootAction);
            RequestPhase(0);
            break;
        case 21: {
            const auto* box = dynamic_cast<const CActionUltimateBox*>(GetActionById(kUltimateBoxActionId));
            // A missing box counts as no choice yet, so the mission keeps waiting. The one-sheet
            // wait is the opposite and goes on when its action is missing.
            if (box == nullptr || !box->IsChoiceMade()) return;
            const int32_t chosen = box->GetChosenMission();
            // A choice of -1 means that no mission was picked and leads to the title, type 104. A
            // choice of 299, for example, is passed on as it is.
            if (m_command != nullptr) m_command->SetParam(chosen != -1 ? chosen : kFrontTitleType);
            RequestPhase(0);
            break;
        }
        case 24:
            if (!IsStageReady()) return;
            RaiseHandOver();
            ReleaseAction(kUltimateBoxActionId);
            RequestPhase(0);
            break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

// ------------------------------------------------------------------ install, patch, sign-in, trophies

void CMissionMacroHostKind::Start() { Fade(this, 1, 60.0f, IsInstall() ? kFrontBlack : kFrontWhite); }

void CMissionMacroHostKind::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 59:
            // A trophy install tests the stage and raises the hand-over itself, while the other
            // kinds rely on the result of HandOver.
            if (IsTrophyInstall()) {
                if (!IsStageReady()) return;
                RaiseHandOver();
            } else if (!HandOver()) {
                return;
            }
            // The push is held from here until phase 60 sees the fade end, and is then cleared
            // before any action is requested.
            FrontPushRequest(0);
            RequestPhase(60);
            break;
        case 60:
            if (!ScreenFadeIsDone()) return;
            FrontPushClearRequest();
            // Install is the one kind that requests no action at this point.
            if (!IsInstall()) RequestAction(m_actionId, kFrontRootAction);
            RequestPhase(0);
            break;
        case 21: AwaitActionGone(); break;
        case 24:
            // The install screen is the last one drawn over the boot logo: the logo's texture goes with it.
            if (IsInstall() && IsStageReady()) BootLogoRelease();
            // The base repeats the IsStageReady test and then does the hand-over and the release,
            // so the logo goes only on a poll where the stage was ready.
            CMissionMacroOneShot::PhaseHandler(phase);
            break;
        default: CMissionMacroOneShot::PhaseHandler(phase); break;
    }
}

// ------------------------------------------------------------------------------------------ auto install

void CMissionMacroAutoInstall::Start() { Fade(this, 1, 1.0f, kFrontBlack); }

// Here readiness depends on the progress display alone. A display that does not exist counts as
// ready, so leaving does not hang after phase 21 has released it.
bool CMissionMacroAutoInstall::IsStageReady() {
    const auto* display = dynamic_cast<const CActionInstallProgress*>(GetActionById(kInstallDisplayAction));
    return display == nullptr || display->IsReady();
}

// Two chains run through this switch: 60 leads to 61, which brings up the install, and 20 leads
// through 21 to 22, which closes it. Each chain ends by requesting phase 0.
void CMissionMacroAutoInstall::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 59:
            if (HandOver()) RequestPhase(0);
            break;
        case 60: {
            const auto* scene = dynamic_cast<const CActionEvent*>(GetActionById(kCutSceneAction));
            const auto* display = dynamic_cast<const CActionInstallProgress*>(GetActionById(kInstallDisplayAction));
            // Unlike IsStageReady, this step needs the display to exist. The cut scene must exist
            // as well and have reached at least the ready status before the install is requested.
            if (scene == nullptr || scene->GetStatus() < kEventStatusReady || display == nullptr || !display->IsReady()) return;
            RequestAction(kInstallAction, kFrontRootAction);
            SetFileBudget(1);
            FrontPushClearRequest();
            RequestPhase(61);
            break;
        }
        case 61: {
            auto* install = dynamic_cast<CActionInstall*>(GetActionById(kInstallAction));
            const auto* bgm = dynamic_cast<const CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId));
            // States 0 and 1 of the install action both keep this phase waiting. The music is
            // waited for only when its manager exists.
            if (install == nullptr || install->m_state == 0 || (bgm != nullptr && !bgm->IsNextReady())) return;
            if (install->m_state == 1) return;
            // In state 11 the cut scene is released and the progress display is not shown. Any
            // other state past the waits above uncovers the screen, resumes the scene, shows the
            // display and restarts the field music.
            if (install->m_state == 11) {
                ReleaseAction(kCutSceneAction);
            } else {
                Fade(this, 0, 30.0f, kFrontBlack);
                if (auto* scene = dynamic_cast<CActionEvent*>(GetActionById(kCutSceneAction))) scene->Resume();
                if (auto* display = dynamic_cast<CActionInstallProgress*>(GetActionById(kInstallDisplayAction))) display->Show();
                if (m_command != nullptr) m_command->ResumeFieldBgm();
            }
            RequestPhase(0);
            break;
        }
        case 20:
            // Waits only while the install action exists and its status is not complete. An action
            // that has already gone counts as finished.
            if (ActionExists(kInstallAction) && GetInstallStatus().status != kInstallStatusComplete) return;
            // The install is done: the event plays to its end and the display starts from nothing again.
            if (m_command != nullptr) {
                m_command->FlagEventEnding();
                m_command->ResetInstallDisplay();
            }
            RequestPhase(21);
            break;
        case 21: {
            const auto* scene = dynamic_cast<const CActionEvent*>(GetActionById(kCutSceneAction));
            // A cut scene that is no longer there counts as finished, but an existing one must
            // have played to its end.
            if (!ScreenFadeIsDone() || (scene != nullptr && scene->GetStatus() != kEventStatusFinished)) return;
            if (m_command != nullptr) m_command->StopBgm(0, 1, 0);
            ReleaseAction(kInstallDisplayAction);
            ReleaseAction(kCutSceneAction);
            // The state is set before phase 22 starts waiting for this action to go.
            if (auto* install = dynamic_cast<CActionInstall*>(GetActionById(kInstallAction))) install->m_state = 5;
            RequestPhase(22);
            break;
        }
        case 22:
            // The next mission is named only after the install action has gone, so the two do not
            // overlap.
            if (ActionExists(kInstallAction)) return;
            HandNext(this);
            RequestPhase(0);
            break;
        case 24:
            if (!IsStageReady()) return;
            RaiseHandOver();
            BootLogoRelease();
            // All three actions are released, including the display and the scene that phase 21
            // may have released before.
            ReleaseAction(kInstallAction);
            ReleaseAction(kInstallDisplayAction);
            ReleaseAction(kCutSceneAction);
            RequestPhase(0);
            break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}
