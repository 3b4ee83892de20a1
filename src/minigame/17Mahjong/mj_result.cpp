#include "src/minigame/17Mahjong/mj_result.h"

#include <utility>

#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_ranking.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_score.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/wanderer/random15.h"

namespace {
void FinalResultUpdate(void* p) {
    MjTable& t = g_MjTable;
    int32_t bonus[4];
    MjFinalStandings(bonus);
    int32_t finalPoints[kMjSeats] = {};
    for (int32_t s = 0; s < kMjSeats; ++s) {
        MjPlayer* player = MjSeatPlayer(s);
        if (player == nullptr) continue;
        player->points += bonus[s];
        finalPoints[s] = player->points;
    }
    MjRecordsMatchEnd(finalPoints);
    (void)t;
    MjTaskKill(p);
}
void FinalResultExit(void* p) {
    if (g_MjTable.tasks[2] == p) g_MjTable.tasks[2] = nullptr;
}
constexpr MjTaskOps kFinalResultOps = {nullptr, FinalResultUpdate, nullptr, FinalResultExit, nullptr, nullptr};
}  // namespace

void MjChooseOpponents() {
    constexpr int32_t kProtagonistsFlag = 1603;
    constexpr int32_t kRivalSets[4][4] = {{29, 49, 50, 51}, {30, 50, 51, 48}, {31, 51, 48, 49}, {32, 48, 49, 50}};
    const int32_t who = GetCurrentProtagonist() & 3;
    const int32_t protagonist = 29 + who;
    int32_t out[4];
    if (MjIsRankingMatch() && g_MjVisit.ranking != nullptr) {
        const int32_t w = g_MjVisit.ranking->WindowStart(0);
        int32_t pool[4];
        for (int32_t i = 0; i < 4; ++i) pool[i] = g_MjVisit.ranking->CharacterAt(w + i);
        int32_t k = (Random15() >> 1) & 3;
        out[0] = pool[k];
        pool[k] = pool[3];
        k = ((Random15() >> 1) & 0x3FFF) % 3;
        out[1] = pool[k];
        pool[k] = pool[2];
        k = (Random15() >> 1) & 1;
        out[2] = pool[k];
        pool[k] = pool[1];
        Random15();
        out[3] = pool[0];
        int32_t at = -1;
        for (int32_t s = 0; s < 4; ++s)
            if (out[s] == protagonist) at = s;
        // A window without the protagonist still seats the player at seat 0.
        if (at < 0) out[0] = protagonist;
        else if (at != 0) std::swap(out[0], out[at]);
    } else if (CScenarioState::TestNamedFlag(kProtagonistsFlag, 1) != 0) {
        for (int32_t s = 0; s < 4; ++s) out[s] = kRivalSets[who][s];
    } else {
        int32_t pool[15];
        for (int32_t i = 0; i < 15; ++i) pool[i] = 33 + i;
        int32_t left = 15;
        for (int32_t s = 0; s < 4; ++s, --left) {
            const int32_t x = Random15() >> 1;
            const int32_t k = (s == 0 ? (x & 0x3FFF) : x) % left;
            out[s] = pool[k];
            pool[k] = pool[left - 1];
        }
        out[0] = protagonist;
    }
    for (int32_t s = 0; s < 4; ++s) g_MjTable.seatInfo[s].character = out[s];
}

void MjShowHandResult(int32_t) {
    for (int32_t s = 0; s < kMjSeats; ++s)
        if (MjPlayer* p = MjSeatPlayer(s)) p->points += g_MjTable.pointDelta[s];
    // A human dealer who may end the match is asked whether to stop.
    const MjPlayer* dealer = MjSeatPlayer(g_MjTable.resultSeat);
    if (dealer != nullptr && dealer->kind == kMjSeatHuman) g_MjTable.askStopMatch = 1;
}

void MjResultScreenFrame() {
    const MjTable& t = g_MjTable;
    MjPlayer* p = MjSeatPlayer(t.humanSeat);
    if (p == nullptr || p->kind != kMjSeatHuman || (t.resultAckPending >> p->seat & 1) == 0 || t.askStopMatch != 0) return;
    if (MjPadTest(kMjPadConfirm) != 0) MjSendAcknowledgeOf(p, 0);
}

void* MjCreateFinalResultTask(void* parent) { return MjTaskCreateChild(parent, &kFinalResultOps, sizeof(int32_t)); }
