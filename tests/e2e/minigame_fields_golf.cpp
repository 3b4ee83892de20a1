// The golf visit's snapshot fields: the manager's and the round's states (as the numbers the golf play
// names), the mode, hole and shot, the swing gauge, the ball, the challenge's points, the golf records of the
// game data and the golf named flags.
#include <cmath>
#include <utility>

#include "src/action/action_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/minigame/19Golf/mini19_golf.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/e2e/minigame_fields.h"
#include "tests/e2e/minigame_play_golf.h"

namespace e2e {
namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;
using mng_golf::CGolfScore;

// Compares the handler with each row in turn and returns the first match's number. A handler that
// no row lists, a null one included, gives kGolfOtherState (99), so a state left out of a table
// still yields a value. N is deduced from the array, so rows can be added without passing a
// length.
template <typename H, size_t N>
int64_t GolfStateNumber(H handler, const std::pair<H, int64_t> (&table)[N]) {
    for (const auto& [h, n] : table)
        if (h == handler) return n;
    return e2e_minigames::kGolfOtherState;
}

// Rounds to the nearest thousandth instead of truncating. A float 0.96 is stored slightly below
// 0.96; truncated it would read 959 and miss GolfPlayer's power press from 960, rounded it reads
// 960.
int64_t GolfMilli(float v) { return int64_t(std::lround(double(v) * 1000.0)); }

}  // namespace

// Works from the outside in: save data, manager, score card, play, golfer, ball. Where a layer is
// absent its fields are left out, so readers must pass a default to tell "absent" from a real 0.
void PutGolfFields(const std::function<void(const char*, int64_t)>& put) {
    using namespace e2e_minigames;
    // Comes before the early returns below because the records and flags don't depend on a running
    // game.
    if (g_pSaveData != nullptr) {
        const mng_golf::GolfSaveBlock block = mng_golf::GetGolfSaveBlock();
        // An invalid block leaves both records out, so it can't be mistaken for a record of 0.
        if (block.IsValid()) {
            put("golf.bestPoints", block.BestPoints());
            put("golf.plays", block.PlayCount());
        }
        put("golf.finished", CScenarioState::TestNamedFlag(mng_golf::kGolfFlagFinished, 1));
        put("golf.running", CScenarioState::TestNamedFlag(::kGolfRunningFlag, 1));
    }
    auto* action = dynamic_cast<CActionMini19Golf*>(GetActionById(kMini19GolfActionId));
    // Leaving here keeps "golf.manager" out of the snapshot, which Author reads as -1 and takes to
    // mean that golf isn't running.
    if (action == nullptr || action->m_manager == nullptr) return;
    const CGolfManager& manager = *action->m_manager;
    // A member function pointer has no number of its own to record, so each handler is paired with
    // a constant that the play and the snapshots share. Row order doesn't matter as the handlers
    // differ.
    static const std::pair<CGolfManager::Handler, int64_t> kManagerStates[] = {
        {&CGolfManager::Init, kGolfManagerInit},       {&CGolfManager::SelectMode, kGolfManagerSelectMode},
        {&CGolfManager::UpdateNextHole, kGolfNextHole}, {&CGolfManager::UpdateRound, kGolfRound},
        {&CGolfManager::UpdateCard, kGolfCard},         {&CGolfManager::UpdateResume, kGolfResume},
        {&CGolfManager::UpdateFinish, kGolfFinish}};
    put("golf.manager", GolfStateNumber(manager.m_updateHandler, kManagerStates));
    put("golf.mode", manager.m_mode);
    put("golf.hole", manager.m_hole);
    put("golf.shotIndex", manager.m_shotIndex);
    if (const CGolfScore* card = manager.m_score) {
        // Only the result screen is listed; the card's other handlers read 99, and GolfPlayer
        // sends no press until this turns to 1.
        static const std::pair<CGolfScore::Handler, int64_t> kCardStates[] = {{&CGolfScore::UpdateResult, kGolfCardResult}};
        put("golf.card", GolfStateNumber(card->m_updateHandler, kCardStates));
        put("golf.points", card->GetChallengeTotal());
        // The card's last recorded shot: its distance to the cup (thousandths) and its points.
        put("golf.lastShot", card->m_lastShot);
        // The index is checked before it is used: a last shot of -1 or 10 leaves the distance and
        // points out.
        if (card->m_lastShot >= 0 && card->m_lastShot < 10) {
            put("golf.shotDistance_milli", GolfMilli(card->m_shotDistance[card->m_lastShot]));
            put("golf.shotPoints", card->m_holeScore[card->m_lastShot]);
        }
    }
    const CGolfPlay* play = manager.m_play;
    // Manager and card fields are already put by now, so a missing play drops only the fields
    // below.
    if (play == nullptr) return;
    // HandlerNone has its own row, so an idle play (12) differs from a handler the table doesn't
    // know (99).
    static const std::pair<CGolfPlay::Handler, int64_t> kPlayStates[] = {
        {&CGolfPlay::UpdateWaitStage, kGolfWaitStage},     {&CGolfPlay::UpdateHoleCamera, kGolfHoleCamera},
        {&CGolfPlay::UpdateHoleFlyOver, kGolfFlyOver},     {&CGolfPlay::UpdateAddress, kGolfAddress},
        {&CGolfPlay::UpdateSwing, kGolfSwing},             {&CGolfPlay::UpdateSwingImpact, kGolfSwingImpact},
        {&CGolfPlay::UpdateEarlyImpact, kGolfEarlyImpact}, {&CGolfPlay::UpdateWhiff, kGolfWhiff},
        {&CGolfPlay::UpdateSwingCancel, kGolfSwingCancel}, {&CGolfPlay::UpdateBallFlight, kGolfBallFlight},
        {&CGolfPlay::UpdatePracticeResult, kGolfPinResult}, {&CGolfPlay::HandlerNone, kGolfPlayIdle}};
    put("golf.play", GolfStateNumber(play->m_updateHandler, kPlayStates));
    // The hole's fly-over camera, registered once its file is read, and whether its path still plays.
    const CCameraMotion* flyOver = play->FlyOverCamera();
    // No camera gives 0, a finished path 1 and a playing one 2, matching kGolfFlyOverEnded and
    // kGolfFlyOverPlaying.
    put("golf.flyOver", flyOver == nullptr ? 0 : flyOver->IsFinished() ? 1 : 2);
    put("golf.gauge_milli", GolfMilli(play->m_gauge));
    // The gauge passes the same values going up and coming down, so GolfPlayer needs this beside
    // the gauge to tell a power press from an impact press.
    put("golf.falling", play->m_gaugeFalling);
    put("golf.power_milli", GolfMilli(play->m_shotPower));
    put("golf.impact_milli", GolfMilli(play->m_impact));
    if (const mng_golf::CGolfPlayer* golfer = play->m_currentGolfer) {
        put("golf.stroke", golfer->m_stroke);
        put("golf.club", golfer->m_club);
        if (const mng_golf::CGolfBall* ball = golfer->m_ball) {
            // Rounding works the same on both sides of zero: -0.0006 becomes -1, where a plain
            // cast would give 0.
            put("golf.ball.x_mm", int64_t(std::lround(double(ball->m_pos.x) * 1000.0)));
            put("golf.ball.y_mm", int64_t(std::lround(double(ball->m_pos.y) * 1000.0)));
            put("golf.ball.z_mm", int64_t(std::lround(double(ball->m_pos.z) * 1000.0)));
            put("golf.ball.lost", ball->m_lost);
            put("golf.ball.holed", ball->m_holeState);
        }
    }
}

}  // namespace e2e
