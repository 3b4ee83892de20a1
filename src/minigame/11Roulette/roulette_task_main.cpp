// The flow of one visit to the roulette table.
#include "src/minigame/11Roulette/roulette_task_main.h"

#include <cmath>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/cse/sprite.h"
#include "src/hud/press_notice.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/11Roulette/roulette_cse.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/minigame/11Roulette/roulette_task_game.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/snd_stream_port_adx2/snd_stream.h"

namespace mng_roulette {

namespace {
namespace roulette_main {

bool Flag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
void SetFlag(int32_t n, int32_t value) { CScenarioState::SetNamedFlag(n, value); }

// A pending goal is marked open at the set-up and met only at the end.
void OpenGoal(int32_t goalFlag) {
    if (!Flag(goalFlag)) return;
    SetFlag(kRouletteGoalOpenFlag, 1);
    SetFlag(kRouletteGoalMetFlag, 0);
}

void AnswerGoal(int32_t goalFlag, int32_t goal, int32_t net) {
    if (!Flag(goalFlag) || net < goal) return;
    SetFlag(kRouletteGoalOpenFlag, 0);
    SetFlag(kRouletteGoalMetFlag, 1);
}

}  // namespace roulette_main
}  // namespace

CRouletteTaskMain::CRouletteTaskMain() : CRouletteTask(0, kRouletteTaskPrecedence) {
    ResetHandlers();
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    game = new CRouletteTaskGame;
    CRouletteScene* scene = CRouletteScene::Instance();
    if (scene == nullptr || scene->taskList == nullptr || !scene->taskList->Add(game)) {
        // A full list: the visit runs without its game and ends as soon as it starts.
        delete game;
        game = nullptr;
    }
    ShowActionButton(kRouletteActionButtonKind, kRouletteActionButtonParam);
    SetState(&CRouletteTaskMain::SuspendOthers);
}

CRouletteTaskMain::~CRouletteTaskMain() {
    ShowActionButton(0, kRouletteActionButtonParam);
    snd_stream::StopAll(0);
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
}

void CRouletteTaskMain::Update() {
    CRouletteTask::Update();
    CRouletteScene* scene = CRouletteScene::Instance();
    if (scene == nullptr) return;
    if (scene->cse != nullptr) scene->cse->Update();
    if (scene->bettingActive != 0) {
        const bool itemUsable = !roulette_main::Flag(kRouletteEventFlag) && scene->options[kRouletteOptionForcedOutcome] == 0;
        CSpriteCommand prompt;
        prompt.SetParam(3, itemUsable ? kRouletteItemPrompt : 0);
        prompt.Submit();
    }
}

void CRouletteTaskMain::InvokeHandler(int32_t binding) {
    if (binding == mng_billiard::kBindDraw22) {
        DrawTexts();
        return;
    }
    CRouletteTask::InvokeHandler(binding);
}

void CRouletteTaskMain::DrawTexts() {
    CRouletteTask::InvokeHandler(mng_billiard::kBindDraw22);
    if (CRouletteScene* scene = CRouletteScene::Instance(); scene != nullptr && scene->cse != nullptr) scene->cse->DrawTexts();
}

int32_t CRouletteTaskMain::GetPauseMode() const {
    return game != nullptr ? game->GetPauseMode() : kRoulettePauseAllowed;
}

void CRouletteTaskMain::SuspendOthers() {
    if (CRouletteScene* scene = CRouletteScene::Instance()) scene->taskList->SuspendOthers(this);
    SetState(&CRouletteTaskMain::WaitSceneReady);
}

void CRouletteTaskMain::WaitSceneReady() {
    CRouletteScene* scene = CRouletteScene::Instance();
    if (scene == nullptr) return;
    // A pack or ball path that arrived without what the table needs would hold this wait for ever: the
    // visit ends through the mission's end instead, with nothing of the table started.
    if (scene->HasLoadFailed()) {
        scene->ReportLoadFailure();
        SetStateNow(&CRouletteTaskMain::BeginLeave);
        return;
    }
    if (!scene->IsReady()) return;
    SetStateNow(&CRouletteTaskMain::SetUpTable);
}

void CRouletteTaskMain::SetUpLights() {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    // The x axis tilted about z, then turned about the vertical.
    const float tx = std::cos(kRouletteShadowTilt), ty = std::sin(kRouletteShadowTilt);
    const float c = std::cos(kRouletteShadowTurn), s = std::sin(kRouletteShadowTurn);
    const float shadow[4] = {tx * c, ty, -tx * s, 0.0f};
    lights->SetShadowDirection(shadow);
    lights->SetShadowParamA(kRouletteShadowDensity);
    lights->SetShadowDensity(1, kRouletteShadowLevel1);
    const float down[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    lights->SetDirLightDir(1, 0, down);
    lights->SetDirLightIntensity(1, 0, kRouletteTopLightIntensity);
}

void CRouletteTaskMain::SetUpTable() {
    using namespace roulette_main;
    CRouletteScene* scene = CRouletteScene::Instance();
    if (game != nullptr) game->StartSimulation();
    if (scene->cse != nullptr) scene->cse->CreateHistory();
    scene->taskList->ResumeOthers(this);
    SetUpLights();
    SetFlag(kRouletteVisitedFlag, 1);
    OpenGoal(kRouletteGoal1000Flag);
    OpenGoal(kRouletteGoal2000Flag);
    snd_stream::PlayAixFade(kRouletteAmbience, 0, 100, 1, 0, 0, 0);
    SetState(&CRouletteTaskMain::CheckFirstVisit);
}

void CRouletteTaskMain::CheckFirstVisit() {
    using namespace roulette_main;
    if (!Flag(kRouletteFirstVisitDoneFlag)) {
        SetActionPauseFlags(GetActionById(kPauseManagerId), kRouletteFirstVisitPauseFlags);
        SetFlag(kRouletteFirstVisitDoneFlag, 1);
    }
    SetState(&CRouletteTaskMain::StartGame);
}

void CRouletteTaskMain::StartGame() {
    if (game != nullptr) game->Start();
    SetStateNow(&CRouletteTaskMain::WaitGameEnd);
}

void CRouletteTaskMain::WaitGameEnd() {
    if (game != nullptr && !game->IsIdle()) return;
    SetStateNow(&CRouletteTaskMain::BeginLeave);
}

void CRouletteTaskMain::BeginLeave() { SetStateNow(&CRouletteTaskMain::FadeOut); }

void CRouletteTaskMain::FadeOut() {
    CMissionCommand(GetCurrentMission()).FadeScreen(1, float(kRouletteLeaveFrames), 0, 0);
    snd_stream::StopAll(kRouletteLeaveFrames);
    m_waitTimer = kRouletteLeaveFrames;
    SetState(&CRouletteTaskMain::Finish);
}

void CRouletteTaskMain::Finish() {
    CRouletteScene* scene = CRouletteScene::Instance();
    if (scene != nullptr && scene->HasLoadFailed()) {
        // The mission has held its loading screen all along (the scene was never ready): it now learns the
        // leave is over, and the visit ends as soon as the mission can hear it.
        scene->failedLeaveDone = true;
        SetStateNow(&CRouletteTaskMain::EndFailedVisit);
        return;
    }
    AnswerGoalsAndEnd();
}

void CRouletteTaskMain::EndFailedVisit() {
    // The mission's own fade-in would uncover the table that never got its files: the screen stays black.
    if (g_ScreenFade.mode != 2 || g_ScreenFade.target != 1.0f) {
        ScreenFadeReset();
        ScreenFadeStart(1, 1.0f, -1);
        ScreenFadeSetAlpha(1.0f);
    }
    // A mission still starting would drop the end it is told (its switch is under way).
    CMission* mission = GetCurrentMission();
    if (mission != nullptr && mission->m_state == eMissionStarting) return;
    AnswerGoalsAndEnd();
}

void CRouletteTaskMain::AnswerGoalsAndEnd() {
    using namespace roulette_main;
    CRouletteScene* scene = CRouletteScene::Instance();
    const int32_t net = scene != nullptr ? scene->totalPayout - scene->totalBet : 0;
    AnswerGoal(kRouletteGoal1000Flag, kRouletteGoal1000, net);
    AnswerGoal(kRouletteGoal2000Flag, kRouletteGoal2000, net);
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    Unbind(mng_billiard::kBindState);
}

}  // namespace mng_roulette
