#include "src/minigame/19Golf/golf_player.h"

#include <cmath>

#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_save_block.h"

namespace mng_golf {

namespace {

GolfVec PlayerTablePoint(const GolfPoint (&table)[10], uint32_t hole) {
    const GolfPoint& p = table[hole < 10 ? hole : 0];
    return {p.x, p.y, p.z, 0};
}

}  // namespace

CGolfPlayer::CGolfPlayer(const char*) {
    m_ball = new CGolfBall(1);
    m_ball->ResetBall();
    m_lastMotion = GolfSwingMotion(0, kGolfTakeAddress);
}

CGolfPlayer::~CGolfPlayer() { delete m_ball; }

void CGolfPlayer::StartHole(CGolfManager*) {
    // The block's reader answers level 0 for a saved byte outside 0-4.
    const int32_t level = GetGolfSaveBlock().ClubLevel();
    m_club = 0;
    m_stroke = 1;
    m_impactOffset = {};
    m_holeDone = 0;
    m_ball->ResetBall();
    m_ball->m_pos = PlayerTablePoint(kHoleTee, m_hole);
    m_ball->m_holePos = PlayerTablePoint(kHoleCup, m_hole);
    const GolfClubLaunch launch = GolfClubLaunchOf(level, m_club);
    m_ball->SetClub(launch.power, launch.loft, 1.0f);
    TakeAddress();
}

CGolfBall* CGolfPlayer::StoreImpactOffset() {
    m_impactOffset = m_ball->m_impactOffset;
    return m_ball;
}

float CGolfPlayer::GetDistanceToCup() const {
    return Length3(m_ball->m_pos - PlayerTablePoint(kHoleCup, m_hole));
}

void CGolfPlayer::StartBackswing() { m_lastMotion = GolfSwingMotion(m_club, kGolfBackswing); }
void CGolfPlayer::ReturnToAddress() { m_lastMotion = GolfSwingMotion(m_club, kGolfReturnToAddress); }
void CGolfPlayer::TakeAddress() { m_lastMotion = GolfSwingMotion(m_club, kGolfTakeAddress); }
void CGolfPlayer::StartDownswing(float power) { m_lastMotion = GolfSwingMotion(m_club, kGolfDownswing, power); }

}  // namespace mng_golf
