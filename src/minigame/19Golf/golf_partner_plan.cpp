// The computer golfer's brain and hands: the club, direction and power of a stroke, and the swing through a
// simulated gauge with a random impact that decides how well the stroke comes off.
#include <cmath>

#include "engine/base/angle.h"
#include "engine/collision/world_queries.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_motion.h"
#include "src/minigame/19Golf/golf_partner.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/collision_query.h"
#include "src/wanderer/random15.h"

namespace mng_golf {

namespace {

// Plans one stroke for a computer golfer and then swings it, one step per update. Planning turns
// the ball, picks a club and leaves a power fraction, an impact and a predicted landing in the
// golfer's fields; the ball's own launch power is scaled to match. The swing states read those
// fields in a fixed order: taking the club, backswing, downswing, then following the ball. The
// gauge only times the strike, since the quality of the hit comes from random numbers or from a
// planned whiff.
constexpr float kPlanScale = 0.9144f;
constexpr float kGaugeTop = 0.9324f;
constexpr float kGaugeRise = 0.01665f;
constexpr float kGaugeFall = 0.0325f;
constexpr float kGaugeBottom = -0.16f;
constexpr uint32_t kCuePowerTaken = 0x278000B;
constexpr uint32_t kCuePuttHit = 0x2780003;
constexpr uint32_t kCueWhiff = 0x2780004;
constexpr uint32_t kCueShotClean = 0x278000C;
constexpr uint32_t kCueShot = 0x2780000;
// The approach points each hole uses, as indices into the nine points of the course; -1 for none.
constexpr int32_t kApproachIndex[10][2] = {{-1, -1}, {0, 1}, {-1, -1}, {2, 3}, {4, 5},
                                           {-1, -1}, {6, 7}, {-1, -1}, {-1, -1}, {8, -1}};

void PlanCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, int32_t(kGolfCueChannel)); }

// Club carries are in scaled units, so a world distance has to pass through here before it is
// compared with them: 100 world units count as 91.44.
float PlanScaled(GolfVec a, GolfVec b) { return kPlanScale * Length3(a - b); }

// Degrees from the ball's aim direction to the direction of `to`, in whole 16-bit steps.
float PlanTurnTo(const CGolfBall& ball, GolfVec to) {
    const GolfVec d = to - ball.m_pos;
    // Only x and z enter the angles, so a height difference never changes the turn. The result is
    // relative to the current aim; a difference of 16384 steps gives 90 degrees.
    const int32_t a = vqd::math_atan2_angle16(ball.m_aimDir.z, ball.m_aimDir.x);
    const int32_t b = vqd::math_atan2_angle16(d.z, d.x);
    return float(a - b) * (360.0f / 65536.0f);
}

void PlanSetClub(CGolfBall& ball, int32_t club) {
    // An index outside the table falls back to club 0 instead of reading past the end.
    const GolfPartnerClub& c = kPartnerClubLaunch[club >= 0 && club < 14 ? club : 0];
    ball.SetClub(c.power, c.loft, 1.0f);
}

bool IsGreenOrFairway(int32_t kind) { return kind == GroundGreen || kind == GroundFairway || kind == GroundFairway2; }

int32_t SwingMotionFor(uint32_t club, int32_t wood, int32_t iron, int32_t putter) {
    return club <= 3 ? wood : club <= 12 ? iron : putter;
}

}  // namespace

int32_t PartnerClubForDistance(float d) {
    if (d >= 200.0f) return 0;
    if (d <= 60.0f) return 12;
    // Finds the shortest club that still reaches. At 150, club 1 (160) is not exceeded but club 2
    // (140) is, so club 1 is returned; exactly 160 also gives club 1.
    for (int32_t n = 1; n <= 12; ++n)
        if (d > kPartnerClubCarry[n]) return n - 1;
    return 12;
}

float PartnerShotPower(float d, float c, bool putter) {
    float f = 1.0f;
    // Anything beyond the carry keeps full power.
    if (!(d > c)) {
        const float t = d / c;
        // Putts get a tenth on top of the plain ratio: 15 with carry 30 gives 0.6. Below a tenth
        // of the carry a ramp takes over, so 1.9 gives 0.1 + 1.1 / 2.2 * 0.13 = 0.165, and under
        // 0.8 the power stays at 0.1.
        if (putter)
            f = t >= 0.1f ? t + 0.1f : d >= 0.8f ? 0.1f + (d - 0.8f) / 2.2f * 0.13f : 0.1f;
        else
            f = d < 0.5f ? 0.1f : d <= 1.0f ? 0.125f : t < 0.5f ? t + 0.1f : t;
    }
    return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
}

GolfVec PartnerApproachPoint(int32_t hole, int32_t slot) {
    // Holes count from 1 and index the table directly, which is why its row 0 is a filler.
    // PlanApproach doesn't test for the 999 placeholder; such a slot is ruled out only by no
    // landing coming within 50 of it.
    const int32_t i = hole >= 1 && hole <= 9 && slot >= 0 && slot <= 1 ? kApproachIndex[hole][slot] : -1;
    if (i < 0) return {999, 999, 999, 0};
    const GolfPoint& p = kPartnerApproachPoints[i];
    return {p.x, p.y, p.z, 0};
}

void CGolfPartner::AimAtCup() {
    if (m_ball != nullptr) m_ball->Turn(PlanTurnTo(*m_ball, m_target));
}

int32_t CGolfPartner::ChooseClub() {
    if (m_ball == nullptr) return 0;
    // On the green the putter is taken whatever the distance. Besides returning the club, this
    // sets m_club, the ball's launch values, the address motion and the prop, so callers scale the
    // ball's power only afterwards.
    if (m_ball->m_groundKind == GroundGreen) {
        m_club = 13;
        m_ball->SetClub(510, 0, 1.0f);
        PlayAddressMotion();
        HoldPropForClub(13);
        return 13;
    }
    const int32_t club = PartnerClubForDistance(PlanScaled(m_ball->m_pos, m_target));
    m_club = uint32_t(club);
    HoldPropForClub(uint32_t(club));
    PlanSetClub(*m_ball, club);
    PlayAddressMotion();
    return club;
}

void CGolfPartner::PlanStroke() {
    if (m_ball == nullptr) return;
    bool planned = false;
    if (m_kind == uint32_t(kPartnerKindCooperator))
        if (auto* cooperator = dynamic_cast<CGolfCooperator*>(this)) planned = cooperator->PlanApproach() == 1;
    // Fallback for the opponent, and for the partner when no approach point works. Of the four
    // arguments PlanShot uses just the impact.
    if (!planned) PlanShot(0, 0, 0, 0);
    // Saved before AimAtCup below turns the ball back to the cup; otherwise the direction found by
    // the landing search would be lost.
    m_targetHeading = m_ball->m_heading;
    m_heldClub = m_club;
    // Sets the club's table power again, because UpdateTakeClub applies m_plannedPower for every
    // club but the putter. A putt skips both steps and keeps the power scaled during planning.
    if (m_club != 13) PlanSetClub(*m_ball, int32_t(m_club));
    AimAtCup();
    m_ball->PrepareShot();
}

// The ball stays aimed at the cup and the club is chosen for the cup; the approach point only sets
// the power. With club 1 (carry 160) and a point 80 away the power is 0.5. On success the impact
// offset that worked stays on the ball, while failure clears it and returns 0.
int32_t CGolfCooperator::PlanApproach() {
    if (m_ball == nullptr || m_ball->m_groundKind == GroundGreen) return 0;
    for (int32_t slot = 0; slot < 2; ++slot) {
        const GolfVec w = PartnerApproachPoint(int32_t(m_hole), slot);
        AimAtCup();
        const float dw = PlanScaled(m_ball->m_pos, w);
        const int32_t club = ChooseClub();
        const float c = kPartnerClubCarry[club];
        const float f = dw > c ? 1.0f : dw / c;
        m_plannedPower = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
        m_ball->m_power *= m_plannedPower;
        m_plannedImpact = 0.2f;
        m_ball->PredictFirstContact(&m_landingPoint);
        // This 50 is in world units, unlike the scaled dw above.
        if (Length3(m_landingPoint - w) <= 50.0f) return 1;
        for (int32_t x = 0; x <= 4; ++x)
            for (int32_t y = 0; y <= 4; ++y) {
                // Tries 25 strike points, 0 to 4 on both axes, and keeps the first whose predicted
                // contact is near enough.
                m_ball->SetImpactOffset(GolfVec{float(x), float(y), 0, 0}, 0);
                m_ball->PredictFirstContact(&m_landingPoint);
                if (Length3(m_landingPoint - w) <= 50.0f) return 1;
            }
    }
    AimAtCup();
    m_ball->SetImpactOffset(GolfVec{}, 0);
    return 0;
}

void CGolfPartner::PlanShot(int32_t, float, float, float impact) {
    if (m_ball == nullptr) return;
    AimAtCup();
    const float d = PlanScaled(m_ball->m_pos, m_target);
    const int32_t club = ChooseClub();
    m_plannedPower = PartnerShotPower(d, kPartnerClubCarry[club], club == 13);
    m_ball->m_power *= m_plannedPower;
    m_plannedImpact = impact;
    if (club == 13) {
        m_ball->GetGroundGuideEnd(&m_landingPoint, m_powerMode);
        // A putt lands where its guide ends: the landing flags are those of the ground there.
        GolfContact end;
        if (GolfRayDown(m_landingPoint + GolfVec{0, 1, 0, 0}, &end)) m_ball->SetLandingFlags(end.kind);
    } else {
        m_ball->PredictLanding(&m_landingPoint);
    }
    // With bit 24 set the predicted landing is accepted and the plan is complete; otherwise the
    // search below replaces direction, club and power.
    if ((m_ball->m_landingFlags & (1u << 24)) != 0) return;

    // Safe-landing search: ever shorter fans of directions either side of the predicted line until one meets
    // green or fairway.
    const GolfVec from = m_ball->m_pos;
    GolfVec p = m_landingPoint;
    GolfVec g = m_landingPoint;
    float s = 0.9f;
    bool found = false;
    while (!found) {
        const GolfVec offset{p.x - from.x, 0, p.z - from.z, 0};
        // Probes -1, 1, -2, 2 and so on up to 90 degrees, so the smallest deviation wins at each
        // length. Each probe is a vertical line from 50 above to 50 below the height of the
        // predicted landing.
        for (int32_t i = 1; i <= 90 && !found; ++i)
            for (const int32_t a : {-i, i}) {
                GolfVec q = from + RotY(offset, DegToRad(float(a)));
                const Brix::vec4 top{q.x, m_landingPoint.y + 50.0f, q.z, 1.0f};
                const Brix::vec4 bottom{q.x, top.y - 100.0f, q.z, 1.0f};
                uint8_t hit = 0;
                const Brix::vec4 at = CheckLineCollision(&hit, top, bottom, kGolfCollisionMask, nullptr);
                GolfContact c;
                if (!GolfOverlap(GolfVec{at.x, at.y, at.z, 0}, &c) || !IsGreenOrFairway(c.kind)) continue;
                g = GolfVec{at.x, at.y, at.z, 0};
                found = true;
                break;
            }
        if (found) break;
        // Always scaled from the original landing, so the shortening doesn't compound. Fans run at
        // 1, 0.9, 0.81 and so on down to about 0.12 of the length: 21 fans of 180 probes, all
        // within one call, if nothing is found.
        p = from + (m_landingPoint - from) * s;
        p.y = m_landingPoint.y;
        s *= 0.9f;
        if (s < 0.1f) {
            // Planning still finishes normally towards the original landing; UpdateDownswing reads
            // this flag and takes the power away.
            m_forceWhiff = 1;
            g = m_landingPoint;
            break;
        }
    }
    m_ball->Turn(PlanTurnTo(*m_ball, g));
    const float d2 = PlanScaled(m_ball->m_pos, g);
    const int32_t club2 = PartnerClubForDistance(d2);
    HoldPropForClub(uint32_t(club2));
    m_club = uint32_t(club2);
    PlanSetClub(*m_ball, club2);
    PlayAddressMotion();
    PlanSetClub(*m_ball, club2);
    const float c2 = kPartnerClubCarry[club2];
    // Uses the plain ratio, without the extra tenth of PartnerShotPower: a spot 150 away gets club
    // 1 and 150 / 160 = 0.9375.
    m_plannedPower = d2 > c2 ? 1.0f : d2 / c2;
    m_ball->m_power *= m_plannedPower;
    m_plannedImpact = impact;
    m_ball->PredictLanding(&m_landingPoint);
}

void CGolfPartner::ScatterImpact(int32_t low, int32_t high) {
    if (m_ball == nullptr) return;
    const int32_t half = low / 2;
    // Both limits are halved and the range is at least 2. (2, 4) gives 1 or 2 nudges per axis, (4,
    // 10) gives 2 to 4; a separate random bit picks the direction on each axis.
    int32_t range = high / 2 - half;
    if (range < 2) range = 2;
    const int32_t a = Random15();
    const int32_t b = Random15();
    const int32_t side = a % range + half;
    for (int32_t i = 0; i < side; ++i)
        (b & 1) != 0 ? m_ball->NudgeImpactXMinus(0) : m_ball->NudgeImpactXPlus(0);
    const int32_t c = Random15();
    const int32_t e = Random15();
    const int32_t up = c % range + half;
    for (int32_t i = 0; i < up; ++i)
        (e & 1) != 0 ? m_ball->NudgeImpactYPlus(0) : m_ball->NudgeImpactYMinus(0);
    m_impactOffset = m_ball->m_impactOffset;
}

void CGolfPartner::UpdateTakeClub() {
    if (m_ball == nullptr) return;
    if (m_heldClub != 13) {
        // m_turnRate serves as a frame counter here: starting from 0, the sixth call goes on, and
        // it is cleared again for its next use.
        m_turnRate += 1.0f;
        if (!(m_turnRate > 5.0f)) return;
        m_turnRate = 0;
        m_ball->m_power *= m_plannedPower;
        m_ball->PredictLanding(&m_landingPoint);
        m_ball->PrepareShot();
    }
    PlayMotion(SwingMotionFor(m_club, 5609, 5610, 5611));
    m_updateHandler = &CGolfPartner::UpdateBackswing;
}

void CGolfPartner::UpdateBackswing() {
    if (m_gauge < kGaugeTop) {
        m_gauge += kGaugeRise;
        // A locked power of 0 means not yet taken, so the cue sounds once as the gauge passes the
        // plan. At 0.5 that is the 31st step.
        if (m_gauge > m_plannedPower && m_lockedPower == 0.0f) {
            m_lockedPower = m_plannedPower;
            PlanCue(kCuePowerTaken);
        }
        return;
    }
    // A plan the gauge never passed, such as full power, is locked at the top instead.
    if (m_lockedPower == 0.0f) {
        PlanCue(kCuePowerTaken);
        m_lockedPower = m_plannedPower;
    }
    if (m_plannedPower == 1.0f) m_fullPower = 1;
    PlayMotion(SwingMotionFor(m_club, 5618, 5619, 5620));
    // The downswing starts from the same value however far the gauge rose, so its length doesn't
    // vary.
    m_gauge = 0.98f;
    m_updateHandler = &CGolfPartner::UpdateDownswing;
}

void CGolfPartner::UpdateDownswing() {
    if (m_ball == nullptr) return;
    if (m_human != nullptr) m_human->RunMotionEffects();
    m_ball->Update();
    if (m_gauge > kGaugeBottom) {
        m_gauge -= kGaugeFall;
        if (m_gauge < kGaugeBottom) m_gauge = kGaugeBottom;
    }
    auto launch = [&] {
        m_gauge = 0;
        m_ball->StartFlight();
    };
    if (m_heldClub == 13) {
        // The putter strikes earlier: from 0.98 the 21st step reaches 0.2975. Other clubs wait for
        // the 29th, at 0.0375. Both windows are wider than one step of 0.0325, so the gauge can't
        // jump across them.
        if (!(std::fabs(m_gauge) < 0.3f)) return;
        m_impact = m_plannedImpact;
        launch();
        PlanCue(kCuePuttHit);
        m_ball->PredictFirstContact(&m_landingPoint);
        m_frames = 0;
        m_updateHandler = &CGolfPartner::UpdateFollowBall;
        return;
    }
    if (!(std::fabs(m_gauge) < 0.05f)) return;
    // Slightly more than the error scale: 0.15 gives 0.1665, beyond the largest ordinary error of
    // 0.099.
    const float miss = m_errorScale * 0.11f + m_errorScale;
    bool spectatorDismayed = true;
    if (m_forceWhiff != 0) {
        // No safe landing: the club misses the ball, which stays where it lies.
        m_impact = -miss;
        m_forceWhiff = 0;
        m_ball->Turn(m_impact * 20.0f);
        // The camera turns by the same angle as the ball, -3.33 degrees at the default scale, so
        // the two stay aligned.
        if (m_camera != nullptr) m_camera->TurnYaw(m_impact * 20.0f);
        m_ball->m_power = 0;
        ScatterImpact(4, 10);
        m_ball->PrepareShot();
        launch();
        PlanCue(kCueWhiff);
        SayHostess(0);
        m_ball->PredictFirstContact(&m_landingPoint);
        m_ball->ResetTrail();
    } else {
        const int32_t r1 = Random15();
        const int32_t r2 = Random15();
        // About nine strokes in ten come off. A fifth of those hit exactly the planned impact; the
        // rest are off by a third or two thirds of the error scale, to either side.
        if (r1 % 10 != 0) {
            const int32_t k = r2 % 5;
            static constexpr float kImpactSteps[5] = {0, 0.66f, 0.33f, -0.33f, -0.66f};
            if (k == 0) {
                m_impact = m_plannedImpact;
                SpectatorMotion(3279);
                if (m_spectator != nullptr) SayGolfer(5);
            } else {
                m_impact = kImpactSteps[k] * m_errorScale;
                ScatterImpact(2, 4);
                // PrepareShot follows each scatter and precedes the launch, so the flight starts
                // from the changed strike point. The exact hit needs no second call, having been
                // prepared in UpdateTakeClub.
                m_ball->PrepareShot();
            }
            SayHostess(0);
            launch();
            PlanCue(kCueShotClean);
            PlanCue(kCueShot);
            m_ball->PredictFirstContact(&m_landingPoint);
            m_ball->ResetTrail();
            spectatorDismayed = false;
        } else {
            m_impact = (r2 & 1) == 0 ? miss : -miss;
            ScatterImpact(4, 10);
            m_ball->PrepareShot();
            launch();
            PlanCue(kCueShot);
            m_ball->PredictFirstContact(&m_landingPoint);
            m_ball->ResetTrail();
        }
    }
    m_frames = 0;
    m_updateHandler = &CGolfPartner::UpdateFollowBall;
    // Reached by all clubs but the putter, which returns earlier; the spectator reacts this way to
    // a whiff or the one-in-ten bad hit.
    if (spectatorDismayed) SpectatorMotion(3282);
}

}  // namespace mng_golf
