#include "src/minigame/17Mahjong/mj_result.h"

#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_score.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_visit.h"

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

void MjChooseOpponents() {}

void MjShowHandResult(int32_t) {
    for (int32_t s = 0; s < kMjSeats; ++s)
        if (MjPlayer* p = MjSeatPlayer(s)) p->points += g_MjTable.pointDelta[s];
}

void MjResultScreenFrame() {
    const MjTable& t = g_MjTable;
    MjPlayer* p = MjSeatPlayer(t.humanSeat);
    if (p == nullptr || p->kind != kMjSeatHuman || (t.resultAckPending >> p->seat & 1) == 0) return;
    if (MjPadTest(kMjPadConfirm) != 0) MjSendAcknowledgeOf(p, 0);
}

void* MjCreateFinalResultTask(void* parent) { return MjTaskCreateChild(parent, &kFinalResultOps, sizeof(int32_t)); }
