// The input updater, and the match's life around the turn loop: its companion tasks, the start of a game, the
// judgement with the change of turn, and the replay around a judged shot.
#include "src/minigame/05Billiard/billiard_game_tasks.h"

#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_replay.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_task_main.h"
#include "src/msg/scenario_state.h"

namespace mng_billiard {

void CBilliardTaskInputUpdater::Update() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) return;
    for (CBilliardInputPad* pad : scene->m_pads)
        if (pad != nullptr) pad->Update();
}

CBilliardTaskMatch::CBilliardTaskMatch(CBilliardTaskTable* table, CBilliardTaskCpu* cpu)
    : CBilliardTask(kTaskMatch, 3), m_table(table), m_cpu(cpu) {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr || scene->m_tasks == nullptr) return;
    auto* replay = new CBilliardTaskReplay(table);
    if (scene->m_tasks->Add(replay)) m_replay = replay;
    else delete replay;
    // The table task answers the balls the screens show once it holds them.
    auto* cse = new CTaskCSEMatch(table);
    if (scene->m_tasks->Add(cse)) m_cseTask = cse;
    else delete cse;
    auto* guide = new CTaskBallGuide;
    guide->m_table = table;
    if (scene->m_tasks->Add(guide)) m_ballGuide = guide;
    else delete guide;
}

CBilliardTaskMatch::~CBilliardTaskMatch() {
    // The companions leave the scene's list (which deletes them) in the reverse of their making: the guide,
    // the panels, then the replay. Each is removed only while it is still the list's task of its id.
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene != nullptr && scene->m_tasks != nullptr) {
        CBilliardTaskList& tasks = *scene->m_tasks;
        if (m_ballGuide != nullptr && tasks.Find(kTaskBallGuideId) == m_ballGuide) tasks.Remove(m_ballGuide);
        if (m_cseTask != nullptr && tasks.Find(kTaskCSEMatchId) == m_cseTask) tasks.Remove(m_cseTask);
        if (m_replay != nullptr && tasks.Find(kTaskReplay) == m_replay) tasks.Remove(m_replay);
    }
    m_ballGuide = nullptr;
    m_cseTask = nullptr;
    m_replay = nullptr;
}

void CBilliardTaskMatch::Start(uint32_t ruleSet, int32_t decideByLag, int32_t firstPlayer) {
    ResetHandlers();
    m_idle = 0;
    m_ruleSet = ruleSet;
    m_decideByLag = decideByLag;
    m_firstPlayer = firstPlayer;
    m_turnStarted = 0;
    m_talkScenes = 0;
    ++m_starts;
    if (m_cseTask != nullptr) m_cseTask->SetVisible(1);
    const bool offTable[16] = {};
    m_ballState.Take(nullptr, offTable, false);
    SetState(&CBilliardTaskMatch::Play);
}

// ---- the judged shot on the screens and in the voices: the foul announcement, each technique of the shot
// once, both score boards, the pocketed balls onto the game's ball panel; the voice queue falls silent when
// the game is over.
void CBilliardTaskMatch::PresentShot(const BilliardShotFacts& facts) {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) return;
    if (CBilliardCSEManager* screens = scene->m_screens) {
        if (m_rules.foulBits != 0) screens->m_foul.Replay();
        for (int32_t kind = 0; kind < 3; ++kind)
            if (m_rules.techniques[kind] != 0 && !m_techShown[kind]) screens->m_tech.ShowNotice(kind);
        if (m_cseTask != nullptr) m_cseTask->SetScores(m_rules.scores, m_rules.scoreTargets);
        if (CBilliardCSEManager::CCSEObjBall* balls = screens->BallDisplay(m_rules.row->kind))
            for (int32_t b = 1; b < 16; ++b)
                if (facts.PocketedByShot(uint32_t(b))) balls->SetBallShown(b, 1, m_rules.groups[0] == 1 ? 1 : 0);
    }
    if ((m_rules.gameFlags & GameOver) != 0 && scene->m_tasks != nullptr)
        if (auto* voice = static_cast<CBilliardTaskPlayVoice*>(scene->m_tasks->Find(kTaskPlayVoice))) voice->Stop();
}

// ---- a replay of the last shot: the cues and balls take four layers that start as copies of their current
// one and the camera's blend is kept, then the caption and the replay start; afterwards every table entity is
// back to two layers and the blend continues where it was.
void CBilliardTaskMatch::StartReplay(int32_t gameOver) {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) return;
    scene->SetCueLayerCounts(3);
    scene->SetBallLayerCounts(3);
    auto* camera = scene->m_tasks != nullptr ? static_cast<CBilliardTaskCamera*>(scene->m_tasks->Find(kTaskCamera)) : nullptr;
    if (camera != nullptr) camera->SaveState();
    if (m_cseTask != nullptr) m_cseTask->SetMapShown(0);
    if (scene->m_screens != nullptr) scene->m_screens->m_replay.Restart();
    if (m_replay != nullptr) m_replay->Play(gameOver);
    m_replayShown = 1;
}

// After the replay decision: the break-ace and run-out screens leave; a replayed shot puts the table back as
// it was after the shot (and the camera where it was, for a CPU shooter or at the end of the game); every
// table entity is back to its own draw layers either way.
void CBilliardTaskMatch::EndReplay() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) return;
    if (scene->m_screens != nullptr) {
        scene->m_screens->m_breakAce.PlayLeaveOnce();
        scene->m_screens->m_breakRunOut.PlayLeaveOnce();
        if (m_replayShown != 0) scene->m_screens->m_replay.PlayLeave();
    }
    if (m_replayShown != 0) {
        if (m_table != nullptr) m_table->RestoreState();
        const bool gameOver = (m_rules.gameFlags & GameOver) != 0;
        auto* camera = scene->m_tasks != nullptr ? static_cast<CBilliardTaskCamera*>(scene->m_tasks->Find(kTaskCamera)) : nullptr;
        if (camera != nullptr && (gameOver || m_rules.isCpu[m_rules.current & 1])) camera->RestoreState();
    }
    scene->ResetEntityLayerCounts();
}

void CBilliardTaskMatch::JudgeOnly(const BilliardShotFacts& facts, const BilliardStoryChallenges& story) {
    m_rules.Judge(facts, story);
    PresentShot(facts);
    // The next-ball panel follows the judged table at once (a game that is over shows {0} for both), so the
    // replay and the end screens do not show the balls of the shot before.
    if (m_table != nullptr) FeedNextBallLists();
    if ((m_rules.gameFlags & GameOver) != 0) {
        m_outcome.noWinner = 0;
        m_outcome.winner = static_cast<int32_t>(m_rules.current) ^ (m_rules.outcome == kOutcomeWin ? 0 : 1);
        m_outcome.reason = m_rules.outcome;
    }
}

void CBilliardTaskMatch::ChangeTurnAfterShot(const BilliardShotFacts& facts) {
    const BilliardRespot respot = m_rules.ChangeTurn(facts);
    if (m_table != nullptr)
        for (uint32_t i = 0; i < respot.count; ++i) m_table->RespotBall(respot.balls[i], kRespotPoint);
}

void CBilliardTaskMatch::JudgeShot(const BilliardShotFacts& facts, const BilliardStoryChallenges& story) {
    JudgeOnly(facts, story);
    if ((m_rules.gameFlags & GameOver) == 0) ChangeTurnAfterShot(facts);
}

// The start of a game: everything cleared, the table of the rule row with no ball in play, then the first
// player by the lag or as the start request says.
void CBilliardTaskMatch::Play() {
    m_outcome = BilliardMatchOutcome{};
    m_shotsPlayed = 0;
    CBilliardScene* scene = GetCurrentBilliardScene();
    const BilliardMatchSettings* settings = scene != nullptr ? &scene->m_matchSettings : nullptr;
    m_rules.NewGame(m_ruleSet, settings == nullptr || settings->versus != 0, settings != nullptr && settings->isCpu[0] != 0,
                    settings == nullptr || settings->isCpu[1] != 0);
    if (m_table == nullptr || m_rules.row == nullptr) {
        Unbind(kBindState);
        m_idle = 1;
        return;
    }
    m_inputOpen = 0;
    CloseHelpWindows();
    m_aimView[0] = m_aimView[1] = 0;
    m_topView[0] = m_topView[1] = 0;
    m_viewModeNow = 3;
    m_tutorialDemos = 0;
    HidePocketIndicators(m_pocketIndicators);
    InitPocketIndicators(m_pocketIndicators);
    m_table->TakeAllOutOfPlay();
    HideBilliardCues();
    const int32_t kind = m_rules.row->kind;
    if (scene != nullptr && scene->m_tableManager != nullptr) scene->m_tableManager->SetTable(int32_t(m_rules.row->tableModel));
    m_nextBall.m_kind = m_ballState.m_kind = kind;
    m_nextBall.Clear();
    if (m_cseTask != nullptr) {
        m_cseTask->SetPanels(0, kind, 0);
        m_cseTask->SetMapShown(m_cseTask->m_visible != 0 ? 0 : 1);
        m_cseTask->SetScores(m_rules.scores, m_rules.scoreTargets);
    }
    ResetBilliardFigures();
    ShowRewardPlane(0);
    if (scene != nullptr && scene->m_screens != nullptr) {
        CBilliardCSEManager& screens = *scene->m_screens;
        if (CBilliardCSEManager::CCSEObjBall* balls = screens.BallDisplay(kind)) balls->HideAllBalls();
        // The score panel of the kind shows both players' names (nine-ball has none).
        for (int32_t p = 0; p < 2; ++p) {
            if (kind == kGameRotation) screens.m_rotationScore.SetName(p, GetPlayerName(p));
            else if (kind == kGameEightBall) screens.m_eightballBack.SetName(p, GetPlayerName(p));
            else if (kind == kGameFourBall) screens.m_fourballScore.SetName(p, GetPlayerName(p));
        }
    }
    m_tutorial = IsTutorialMatch() ? 1 : 0;
    // The two story challenges are the story's challenge runs (the play contexts of flags 1361 and 1362).
    m_story.first = CScenarioState::TestNamedFlag(kBilliardChallengeFlags[0], 1) != 0;
    m_story.second = CScenarioState::TestNamedFlag(kBilliardChallengeFlags[1], 1) != 0;
    Bind(kBindDraw12, &CBilliardTaskMatch::DrawCornerZones);
    if (m_decideByLag == 0) {
        m_rules.current = uint32_t(m_firstPlayer & 1);
        SetStateNow(&CBilliardTaskMatch::FirstPlayer);
    } else if (!m_rules.versus) {
        m_rules.current = 0;
        SetStateNow(&CBilliardTaskMatch::FirstPlayer);
    } else {
        if (scene != nullptr) ++scene->lagCount;
        SetStateNow(&CBilliardTaskMatch::LagStart);
    }
}

}  // namespace mng_billiard
