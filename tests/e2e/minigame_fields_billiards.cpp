// The billiards hall's snapshot fields: the main task's and the match's states (numbered by the lists
// below), the turn, the balls, the outcome, the result screen, and the hall's record in the game data.
#include <cstddef>

#include "src/action/action_manager.h"
#include "src/minigame/05Billiard/billiard_context.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_task_main.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/minigame/05Billiard/mini05_billiard.h"
#include "src/save_data/save_data.h"
#include "tests/e2e/minigame_fields.h"
#include "tests/e2e/minigame_fields_billiards.h"
#include "tests/support/boot_data_minigames_billiards.h"

namespace e2e {
namespace {
namespace billiards_fields {

using Main = mng_billiard::CBilliardTaskMain;
using Match = mng_billiard::CBilliardTaskMatch;
using Result = mng_billiard::CBilliardTaskResult;

// The number of the state a task is in: its place in the list, counted from 1; 0 for a state not listed.
template <typename Task, size_t N>
int64_t StateNumber(const Task& task, void (Task::*const (&states)[N])()) {
    // IsInState is asked about each listed handler in turn and the first match wins.
    // Main::WaitMatch sits at index 5 and so gives 6, the value of kMainWaitMatch.
    for (size_t i = 0; i < N; ++i)
        if (task.IsInState(states[i])) return int64_t(i + 1);
    // 0 also results when no state is bound, because the lists hold no null entry.
    return 0;
}

// The order is a contract with the constants in minigame_fields_billiards.h: inserting or moving
// an entry shifts the numbers after it, so a new state belongs at the end.
constexpr void (Main::*kMainStates[])() = {
    &Main::WaitLoad,     &Main::OpponentMenu, &Main::RuleMenu,   &Main::TutorialAnswer, &Main::PreStartWait,
    &Main::WaitMatch,    &Main::WaitResult,   &Main::NextOrEnd,  &Main::End,            &Main::Finish,
    &Main::WaitFade,     &Main::Greeting,     &Main::FourBallAnswer,
};
// Numbered like the main list: HumanPlacement is eighth and matches kMatchPlacement, WaitShot is
// twelfth and matches kMatchShotRolling.
constexpr void (Match::*kMatchStates[])() = {
    &Match::LagWaitAim,   &Match::LagWaitFirst,   &Match::LagWaitSecond, &Match::LagWaitBothFoul, &Match::LagWaitBreaker,
    &Match::WaitBreakIntro, &Match::WaitTurnMessage, &Match::HumanPlacement, &Match::WaitCpuPlacement, &Match::WaitCpuPlan,
    &Match::WaitStroke,   &Match::WaitShot,       &Match::EndGame,   &Match::WaitFoulScreen,  &Match::WaitReplay,
    &Match::WaitTalkScene, &Match::PocketCall,    &Match::CpuPlacementMove,
};
// The first four places match the kResult constants; WaitReward is reported as 5, which has no
// named constant.
constexpr void (Result::*kResultStates[])() = {
    &Result::WaitStatistics, &Result::WaitCelebration, &Result::WaitClosingTalk, &Result::WaitFade, &Result::WaitReward,
};

}  // namespace billiards_fields
}  // namespace

// Works in two independent parts: the saved record is reported whenever save data exists, even
// with no hall open, while the live fields need the hall's action, its main task and its scene.
void PutBilliardsFields(const std::function<void(const char*, int64_t)>& put) {
    using namespace billiards_fields;
    if (g_pSaveData != nullptr) {
        // The opponent's byte read below packs started and won bits per rule set: after a started
        // and won game of rule set 0 it has bits 4 and 0 set, 16 + 1 = 17.
        const uint8_t* record = g_pSaveData->Record() + kBilliardRecordAt;
        put("billiards.visited", record[kBilliardRecordVisitedAt]);
        put("billiards.tutorialSeen", record[kBilliardRecordTutorialAt]);
        // The record byte of the opponent the recording plays against.
        put("billiards.opponentRecord", record[kBilliardRecordOpponentsAt + zelk_test::kBilliardsRecordedOpponent]);
    }
    const auto* hall = dynamic_cast<const CActionMini05Billiard*>(GetActionById(kBilliardActionId));
    // Leaving here keeps every live field out of the snapshot, so a closed hall shows as missing
    // names rather than zeros.
    if (hall == nullptr || hall->GetMainTask() == nullptr || hall->GetScene() == nullptr) return;
    const Main& main = *hall->GetMainTask();
    const CBilliardScene& scene = *hall->GetScene();
    put("billiards.main", StateNumber(main, kMainStates));
    // billiards.main is 0 in this case too, so this field separates a finished visit from a state
    // missing from the list.
    put("billiards.finished", main.IsInState(nullptr) ? 1 : 0);  // the visit is over: no state bound
    put("billiards.opponentCursor", main.opponentCursor.position);
    put("billiards.ruleCursor", main.ruleCursor.position);
    put("billiards.versus", scene.m_matchSettings.versus);
    put("billiards.ruleSet", scene.m_matchSettings.ruleSet);
    put("billiards.opponent", scene.m_matchSettings.character[1]);
    put("billiards.tutorial", scene.m_matchSettings.tutorial);
    // The match, table and result tasks are separate pointers, each of which may be null, so their
    // groups come and go independently of one another.
    if (const Match* match = main.match) {
        put("billiards.match", StateNumber(*match, kMatchStates));
        put("billiards.matchIdle", match->IsIdle() ? 1 : 0);
        put("billiards.current", match->m_rules.current);
        put("billiards.shots", match->m_rules.gameShots);
        put("billiards.fouls", match->m_rules.gameFouls);
        put("billiards.pocketed0", match->m_rules.playerStats[0].ballsPocketed);
        put("billiards.pocketed1", match->m_rules.playerStats[1].ballsPocketed);
        // This is the rules' outcome of the last shot, where 0 means that whoever shot has won;
        // the two fields after it come from the match task's own outcome and must not be compared
        // with it.
        put("billiards.outcome", match->m_rules.outcome);
        put("billiards.noWinner", match->m_outcome.noWinner);
        put("billiards.winner", match->m_outcome.winner);
        put("billiards.lagStep", match->m_lagStep);
        put("billiards.viewMode", match->m_viewModeNow);
    }
    if (const mng_billiard::CBilliardTaskTable* table = main.table) {
        int64_t onTable = 0;
        // Counts ball numbers 1 to 15 and leaves out number 0. With 1 to 9 in play the field is 9,
        // and it drops to 7 once two of them are no longer in play.
        for (uint32_t n = 1; n < 16; ++n) onTable += table->IsInPlay(n) ? 1 : 0;
        put("billiards.onTable", onTable);
        put("billiards.tableIdle", table->IsIdle() ? 1 : 0);
        using Table = mng_billiard::CBilliardTaskTable;
        // 1 is aiming, 2 is the stroke, and 0 stands for any other table state, so 0 alone does
        // not show that the table is at rest; billiards.tableIdle reports that separately.
        put("billiards.table", table->IsInState(&Table::AimHandler) ? 1 : table->IsInState(&Table::StrokeHandler) ? 2 : 0);
    }
    if (const Result* result = main.result) put("billiards.result", StateNumber(*result, kResultStates));
}

}  // namespace e2e
