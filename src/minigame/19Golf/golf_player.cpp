/*
 * Builds one golfer as a human body paired with a ball, and carries the pair through a hole: onto
 * the tee, up to the ball, beside the cup. StartHole resets the stroke state, sets up the ball
 * from m_hole and m_club and then places the body, so m_hole has to be set before it is called.
 * The swing methods all go through PlayMotion with a motion chosen from the club in hand. m_play
 * is not set here, and the placing methods test it before use.
 */
#include "src/minigame/19Golf/golf_player.h"

#include <cmath>

#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/entity/entity_registry.h"
#include "src/util/collision_query.h"
#include "src/action/listed_entity_managers.h"
#include "engine/base/heap.h"

namespace mng_golf {

namespace {

GolfVec PlayerTablePoint(const GolfPoint (&table)[10], uint32_t hole) {
    // An index of 10 or more falls back to entry 0, so hole 12 reads the first point instead of
    // running past the table.
    const GolfPoint& p = table[hole < 10 ? hole : 0];
    return {p.x, p.y, p.z, 0};
}

constexpr int32_t kGolferHeap = 12;
constexpr float kGolferOverlapAlpha = 0.3f;

}  // namespace

CGolfPlayer::CGolfPlayer(const char* modelName) {
    // The pop below happens only when this push succeeded; popping after a failed push would
    // remove a category that someone else pushed.
    const bool pushed = vqd::heap_push_category(kGolferHeap, 0) != vqd::kHeapFail;
    m_ball = new CGolfBall(1);
    m_human = new GolfHuman(EntityVec4{0, 0, 0, 1}, 0, 1, modelName != nullptr ? modelName : "", 0, -1);
    if (pushed) vqd::heap_pop_category();
    m_human->SetNameAndRegister("GolfHuman");
    // Seen through whatever stands between the camera and the golfer.
    m_human->m_overlapAlpha = kGolferOverlapAlpha;
    m_ball->ResetBall();
    if (Motion::HumanMotion* motion = m_human->m_motion) {
        motion->ResetPose(GolfSwingMotion(0, kGolfTakeAddress));
        motion->SetGroundCollision(true);
    }
    m_impactOffset = {};
}

CGolfPlayer::~CGolfPlayer() {
    delete m_ball;
    // The ball is deleted directly, but the body is registered in the world and so goes through
    // DestroyWorldEntity.
    if (m_human != nullptr) {
        DestroyWorldEntity(m_human);
    }
}

void CGolfPlayer::PlayMotion(int32_t id) {
    if (Motion::HumanMotion* motion = m_human != nullptr ? m_human->m_motion : nullptr) motion->ChangeMotion(id);
}

// Through the round, which also holds the golfer's hair still at the new place.
void CGolfPlayer::PlaceAtBall() {
    if (m_play != nullptr) {
        m_play->PlaceGolferAtBall(this);
        return;
    }
    // Without a round the body is not moved and just takes its address.
    TakeAddress();
}

void CGolfPlayer::PlaceBesideCup(const GolfVec& point) {
    // The line runs straight down from y 50 to y -50 to find the ground. When it hits nothing, its
    // lower end is used, which puts the golfer at y -50.
    const Brix::vec4 from{point.x - 0.8f, 50.0f, point.z, 1.0f};
    const Brix::vec4 to{point.x - 0.8f, -50.0f, point.z, 1.0f};
    uint8_t hit = 0;
    const Brix::vec4 at = CheckLineCollision(&hit, from, to, 0xFFFF, nullptr);
    CGolfManager* manager = m_play != nullptr ? m_play->m_manager : nullptr;
    if (manager == nullptr || m_human == nullptr) return;
    const float p[4] = {hit != 0 ? at.x : to.x, hit != 0 ? at.y : to.y, hit != 0 ? at.z : to.z, 1.0f};
    manager->PlaceGolferAt(m_human, p, 0, 1);
}

void CGolfPlayer::ShowClub() {
    if (m_human == nullptr) return;
    m_human->ActivateHeldObjects(3);
    m_human->UpdateHeldObject();
}

void CGolfPlayer::HideClubAndBall() {
    if (m_human != nullptr) {
        m_human->FlagHeldObjects();
        m_human->DeactivateHeldObjects(3);
    }
    m_ball->HideBall();
}

void CGolfPlayer::StartHole(CGolfManager* manager) {
    // The block's reader answers level 0 for a saved byte outside 0-4.
    const int32_t level = GetGolfSaveBlock().ClubLevel();
    // The club is set before GolfClubLaunchOf reads it, and the ball is reset before it gets its
    // tee, cup and launch values, so the new values are the ones that stand.
    m_club = 0;
    m_stroke = 1;
    m_impactOffset = {};
    m_holeDone = 0;
    m_ball->ResetBall();
    m_ball->m_pos = PlayerTablePoint(kHoleTee, m_hole);
    m_ball->m_holePos = PlayerTablePoint(kHoleCup, m_hole);
    const GolfClubLaunch launch = GolfClubLaunchOf(level, m_club);
    m_ball->SetClub(launch.power, launch.loft, 1.0f);
    // Placing keeps the body's old heading, so the turn towards the aim is a separate step after
    // it. The factor is 65536 / 360: a ball heading of 90 gives 270 degrees, or 49152.
    PlaceAtBall();
    // Facing along the ball's aim, as a 16-bit angle.
    if (m_human != nullptr) m_human->SetAngle(int32_t((m_ball->m_heading + 180.0f) * 182.04445f));
    TakeAddress();
    if (manager != nullptr) manager->SetClothWeights(m_human, 0.0f);
}

// The returned ball still belongs to this golfer, and the caller must not delete it.
CGolfBall* CGolfPlayer::StoreImpactOffset() {
    m_impactOffset = m_ball->m_impactOffset;
    return m_ball;
}

float CGolfPlayer::GetDistanceToCup() const {
    return Length3(m_ball->m_pos - PlayerTablePoint(kHoleCup, m_hole));
}

// The motion is looked up from m_club at the moment of the call, so a club change has to come
// before the swing call it is meant for.
void CGolfPlayer::StartBackswing() { PlayMotion(GolfSwingMotion(m_club, kGolfBackswing)); }
void CGolfPlayer::ReturnToAddress() { PlayMotion(GolfSwingMotion(m_club, kGolfReturnToAddress)); }
void CGolfPlayer::TakeAddress() { PlayMotion(GolfSwingMotion(m_club, kGolfTakeAddress)); }
void CGolfPlayer::StartDownswing(float power) { PlayMotion(GolfSwingMotion(m_club, kGolfDownswing, power)); }

}  // namespace mng_golf
