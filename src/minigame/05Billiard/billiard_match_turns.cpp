// The match's turn loop: a turn at the table, the shot it strikes, the judgement of the settled table and
// the end of the game.
#include <cstdint>

#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_match_settings.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_tutorial_task.h"
#include "src/minigame/05Billiard/billiard_match_rules.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_sound.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/string_tbl/text_tables.h"

namespace mng_billiard {
namespace {

void AddTurnStats(BilliardPlayerStats& to, const BilliardPlayerStats& from) {
    to.breakAces += from.breakAces;
    to.runOuts += from.runOuts;
    to.shots += from.shots;
    to.fouls += from.fouls;
    to.scoringShots += from.scoringShots;
    to.ballsPocketed += from.ballsPocketed;
    to.techniqueCombination += from.techniqueCombination;
    to.techniqueKiss += from.techniqueKiss;
    to.techniqueCarom += from.techniqueCarom;
    if (from.bestRun > to.bestRun) to.bestRun = from.bestRun;
}

}  // namespace

// The shooter's buttons the match reads itself.
constexpr uint32_t kMatchPanelButton = 0x40;
constexpr uint32_t kMatchBallNumberButton = 0x80;

int32_t CBilliardTaskMatch::GetViewFlag() const {
    const uint32_t shooter = m_rules.current & 1;
    switch (m_viewModeNow) {
    case 0: return m_topView[shooter];
    case 1: return m_pocketTopView;
    case 2: return m_viewMode[shooter];
    default: return 0;
    }
}

void CBilliardTaskMatch::Update() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene != nullptr && scene->m_tasks != nullptr) {
        if (m_camera == nullptr) m_camera = static_cast<CBilliardTaskCamera*>(scene->m_tasks->Find(kTaskCamera));
        if (m_voice == nullptr) m_voice = static_cast<CBilliardTaskPlayVoice*>(scene->m_tasks->Find(kTaskPlayVoice));
        if (m_tutorialTask == nullptr)
            m_tutorialTask = static_cast<CBilliardTaskTutorial*>(scene->m_tasks->Find(kTaskTutorial));
    }
    CBilliardInputBase* in = m_inputOpen != 0 ? GetPlayerInput(int32_t(m_rules.current & 1)) : nullptr;
    // The number labels over the balls while the shooter holds the ball-number button on the pocket table.
    if (scene != nullptr && scene->m_screens != nullptr) {
        CBilliardCSEManager::CSuuji& labels = scene->m_screens->m_suuji;
        if (in != nullptr && in->IsHeld(kMatchBallNumberButton) != 0 && m_rules.row != nullptr && m_rules.row->tableModel == 0)
            labels.UpdateBallLabels(m_table, m_camera, GetViewFlag());
        else
            labels.HideLabels();
    }
    // The panels: hidden in a lesson, else the panel button toggles them.
    if (m_cseTask != nullptr) {
        if (m_tutorial != 0)
            m_cseTask->SetVisible(0);
        else if (in != nullptr && in->IsPressed(kMatchPanelButton) != 0)
            m_cseTask->SetVisible(m_cseTask->m_visible != 0 ? 0 : 1);
    }
    if (m_ballGuide != nullptr) m_ballGuide->m_viewFlag = GetViewFlag();
    Call(kBindState);
    if (m_idle != 0) return;
    m_nextBall.Update();
    m_ballState.Update();
}

void CBilliardTaskMatch::BeginTurn() {
    CBilliardTaskTable& table = *m_table;
    const uint32_t shooter = m_rules.current & 1;
    bool onTable[16] = {};
    for (uint32_t b = 0; b < 16; ++b) {
        onTable[b] = table.IsBallOnTable(b);
        m_inPlayAtStart[b] = table.IsInPlay(b);
    }
    m_rules.BuildTargetList(shooter, onTable, m_targets);
    // Each player's next balls in turn on the ball panel.
    for (uint32_t p = 0; p < 2; ++p) {
        CBallNumberIterator list;
        m_rules.BuildTargetList(p, onTable, list);
        m_nextBall.Feed(int32_t(p), list);
    }
    table.CueIndex = int32_t(m_rules.CueBall());
    const bool breakShot = (m_rules.shotFlags & BreakShot) != 0;
    m_turn = TableTurnParams{};
    m_turn.Mode = breakShot ? 1 : 2;
    m_targets.Reset();
    m_turn.TargetBall = m_targets.IsValid() ? int32_t(m_targets.Get()) : table.CueIndex;
    m_turn.ViewMode = &m_viewMode[shooter];
    m_turn.LegalBalls = &m_targets;
    m_turn.PlayerIndex = int32_t(shooter);
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_sounds != nullptr) {
        CBilliardSEBase* voice = shooter == 0 ? static_cast<CBilliardSEBase*>(scene->m_sounds->m_player)
                                              : static_cast<CBilliardSEBase*>(scene->m_sounds->m_opponent);
        m_turn.PlayerSound = voice;
    }
    if (m_cseTask != nullptr) m_cseTask->SetShooter(int32_t(shooter));
    if (!m_rules.isCpu[shooter] || m_cpu == nullptr) {
        StartTableTurn();
        return;
    }
    m_placementTarget = 0;
    // With the cue ball in hand the CPU first places it (never in four-ball, where there is no ball in hand).
    if ((m_rules.shotFlags & BallInHand) != 0 && m_rules.row->kind != kGameFourBall) {
        m_cpu->StartPlacement(CpuParameters(), breakShot ? 1 : 0, breakShot ? 1 : 0, CpuRules());
        SetStateNow(&CBilliardTaskMatch::WaitCpuPlacement);
        return;
    }
    SetStateNow(&CBilliardTaskMatch::RequestCpuShot);
}

const CBilliardCpuParameters* CBilliardTaskMatch::CpuParameters() const {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr ? GetCpuParameters(&scene->m_matchSettings, int32_t(m_rules.current & 1)) : nullptr;
}

BilliardCpuRules CBilliardTaskMatch::CpuRules() const {
    BilliardCpuRules rules;
    rules.row = m_rules.row;
    rules.group = m_rules.groups[m_rules.current & 1] == 1 ? 1 : 0;
    rules.cueBall = int32_t(m_rules.CueBall());
    rules.ruleState = m_rules.openTable != 0 ? 0x04 : 0;
    return rules;
}

void CBilliardTaskMatch::WaitCpuPlacement() {
    if (!m_cpu->IsIdle()) return;
    const uint32_t cueBall = m_rules.CueBall();
    // The CPU's spot stands whatever lies there: the table separates the balls when it places one.
    m_table->PlaceBall(cueBall, {m_cpu->m_placeX, kRestingY, m_cpu->m_placeZ, 0.0f});
    m_table->RefreshSnapshot();
    if (m_rules.row->kind == kGameEightBall && m_cpu->m_placeTarget != 0 && m_cpu->m_placeTarget < 16) {
        m_placementTarget = uint8_t(m_cpu->m_placeTarget);
        m_turn.TargetBall = int32_t(m_placementTarget);
    }
    SetStateNow(&CBilliardTaskMatch::RequestCpuShot);
}

void CBilliardTaskMatch::RequestCpuShot() {
    const uint8_t flags = m_rules.shotFlags;
    m_cpu->StartShot(CpuParameters(), (flags & BreakShot) != 0 ? 1 : 0, (flags & Serve) != 0 ? 1 : 0, CpuRules(),
                     int32_t(m_rules.consecutiveShots), m_placementTarget);
    m_cpuWait = 0;
    m_thinkingShown = false;
    SetState(&CBilliardTaskMatch::WaitCpuPlan);
}

void CBilliardTaskMatch::WaitCpuPlan() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    CBilliardWindowSet* windows = scene != nullptr ? scene->m_windowSets[0] : nullptr;
    if (!m_cpu->IsIdle()) {
        // A long search shows that the CPU is thinking until its plan is ready.
        if (++m_cpuWait >= 120 && !m_thinkingShown && windows != nullptr) {
            windows->ShowText(nullptr, 0, ThinkingText);
            m_thinkingShown = true;
        }
        return;
    }
    if (m_thinkingShown && windows != nullptr) windows->CloseText();
    m_thinkingShown = false;
    m_plan = ToPlannedShot(m_cpu->m_shot);
    m_turn.PlannedShot = &m_plan;
    StartTableTurn();
}

void CBilliardTaskMatch::StartTableTurn() {
    m_table->Start(m_turn);
    SetState(&CBilliardTaskMatch::WaitStroke);
}

void CBilliardTaskMatch::WaitStroke() {
    if (!m_table->IsIdle()) return;
    ShotRequest request;
    request.BreakShot = m_turn.Mode == 1 ? 1 : 0;
    request.shots[0] = &m_table->Shot;
    m_table->StartShot(request);
    SetState(&CBilliardTaskMatch::WaitShot);
}

BilliardShotFacts CBilliardTaskMatch::CollectShotFacts() const {
    const CBilliardTaskTable& table = *m_table;
    BilliardShotFacts f;
    const CBilliardBall& cue = table.GetBall(uint32_t(table.CueIndex));
    for (uint32_t b = 0; b < 16; ++b) {
        const CBilliardBall& ball = table.GetBall(b);
        f.inPlayAtStart[b] = m_inPlayAtStart[b];
        f.pocketed[b] = ball.Has(CBilliardBall::kInPlay) && ball.Has(CBilliardBall::kPocketed);
        f.pocket[b] = ball.PocketNumber;
        f.leftTable[b] = table.IsBallOffTable(b);
        if (b != uint32_t(table.CueIndex) && cue.ContactCounts[b] != 0) f.cueTouched |= 1u << b;
        f.zone[b] = m_rules.zones[b];
        f.zoneNow[b] = BilliardCornerZone(ball.position.x, ball.position.z);
        // A ball that lies in no corner zone after the shot does not count for the corner rule.
        f.outOfZone[b] = f.zoneNow[b] == kNoZone;
    }
    f.firstContact = table.HasFirstContact() ? int32_t(table.GetFirstContactBall()) : -1;
    f.anyCushion = table.HadCushionContact();
    // The first ball down leads; the others follow by number.
    const uint32_t first = table.Live.shot.FirstPocketedBall;
    if (first != 0 && first < 16 && f.PocketedByShot(first)) f.pocketOrder[f.pocketOrderCount++] = first;
    for (uint32_t b = 0; b < 16; ++b)
        if (b != first && f.PocketedByShot(b)) f.pocketOrder[f.pocketOrderCount++] = b;
    return f;
}

void CBilliardTaskMatch::WaitShot() {
    if (!m_table->IsIdle()) return;
    const BilliardShotFacts facts = CollectShotFacts();
    ++m_shotsPlayed;
    bool offTable[16] = {};
    for (uint32_t b = 0; b < 16; ++b) offTable[b] = facts.leftTable[b];
    // Balls that went down or off stay off unless the rules put them back.
    m_table->TakePocketedOutOfPlay();
    m_table->TakeFallenOutOfPlay();
    JudgeShot(facts, m_story);
    m_table->RefreshSnapshot();
    m_ballState.Take(m_table, offTable, m_rules.groups[0] == 2);
    if ((m_rules.gameFlags & GameOver) != 0) {
        SetStateNow(&CBilliardTaskMatch::EndGame);
        return;
    }
    // A foul's ball in hand brings the cue ball back.
    if (!m_table->IsBallOnTable(m_rules.CueBall())) {
        const uint32_t cueBall = m_rules.CueBall();
        m_table->PutBallInPlay(cueBall);
        m_table->SpotBall(cueBall, kHeadSpot);
    }
    SetStateNow(&CBilliardTaskMatch::BeginTurn);
}

void CBilliardTaskMatch::EndGame() {
    if (CBilliardScene* scene = GetCurrentBilliardScene()) {
        for (int32_t p = 0; p < 2; ++p) AddTurnStats(scene->visitStats[p], m_rules.playerStats[p]);
        if (m_outcome.noWinner == 0) ++scene->visitStats[m_outcome.winner & 1].wins;
    }
    Unbind(kBindState);
    m_idle = 1;
}

}  // namespace mng_billiard
