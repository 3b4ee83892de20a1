/*
 * Simulates a golf ball from setting up the shot until it lies still, against the collision world.
 * The club, heading and impact-offset calls shape the aim and power, which PrepareShot turns into
 * a launch velocity. StepFlight then advances the ball in small substeps and picks swept contact,
 * overlap contact or free flight for each. The contact routines apply bounce, spin and friction,
 * and RestTest ends the flight by putting PrepareShot back as the state handler. SimulateToRest
 * runs the same steps to the end in a single call, on the ball's own fields.
 */
#include "src/minigame/19Golf/golf_ball.h"

#include <algorithm>
#include <cmath>

#include "engine/base/angle.h"
#include "engine/collision/world_queries.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_texture.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/collision_query.h"

namespace mng_golf {
namespace {

// The second pair of values applies when m_playerBall is set. Kind 37, for example, gives 0.3 and
// 0.015 to other balls but 0.28 and 0.017 to the player's.
struct GroundRow {
    int32_t kind;
    float restitution, friction;      // negative: unchanged
    float playerRestitution, playerFriction;
    uint32_t landing;
};

// Kinds that change the ball's bounce; every other kind keeps the current values.
constexpr GroundRow kGroundRows[] = {
    {6, 0.4f, 0.003f, 0.4f, 0.003f, 0x02800000u},   {8, 0.3f, 0.006f, 0.3f, 0.006f, 0x04800000u},
    {36, 0.3f, 0.006f, 0.3f, 0.006f, 0x21000000u},  {37, 0.3f, 0.015f, 0.28f, 0.017f, 0x41000000u},
    {38, 0.2f, 0.02f, 0.17f, 0.018f, 0x10800000u},  {39, 0.01f, 0.03f, 0.01f, 0.016f, 0x08800000u},
    {40, 0.0f, 0.08f, 0.0f, 0.08f, kNoLanding},     {41, 0.35f, 0.02f, 0.35f, 0.02f, kNoLanding},
    {45, 0.3f, 0.015f, 0.28f, 0.017f, 0x01400000u}, {78, 0.3f, 0.02f, 0.3f, 0.02f, kNoLanding},
    {80, 0.4f, 0.003f, 0.4f, 0.003f, kNoLanding},
};

const GroundRow* FindGround(int32_t kind) {
    for (const GroundRow& r : kGroundRows)
        if (r.kind == kind) return &r;
    return nullptr;
}

bool IsPassThrough(int32_t kind) { return kind == 77 || kind == 79; }

// `position` is where the ball's centre belongs at the contact, and the contact routines assign it
// to m_pos; `point` lies on the surface. The kind is the attribute's second byte: 0x2805 gives
// 0x28, which is 40.
GolfContact FromHit(const ct::hit_result& hit) {
    GolfContact c;
    c.position = {hit.position.x, hit.position.y, hit.position.z, 0};
    c.point = {hit.point.x, hit.point.y, hit.point.z, 0};
    c.normal = {hit.normal.x, hit.normal.y, hit.normal.z, 0};
    c.kind = int32_t((hit.attribute >> 8) & 0xFF);
    return c;
}

ct::vec4 V4(GolfVec v, float w = 0) { return ct::vec4{v.x, v.y, v.z, w}; }

// The drawn orientation of a ball at rest on the tee: 90 degrees about y times -90 degrees about z.
GolfVec TeeOrientation() {
    const float h = std::sqrt(0.5f);
    const GolfVec a{0, h, 0, h};   // about y
    const GolfVec b{0, 0, -h, h};  // about z
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Takes off a single turn at most and keeps the sign, so 370 becomes 10 while -350 stays -350.
float WrapHeading(float h) {
    if (h > 360.0f) return h - 360.0f;
    if (h < -360.0f) return h + 360.0f;
    return h;
}

}  // namespace

bool GolfFrameRateHalved() { return g_pActionManager != nullptr && g_pActionManager->IsFrameRateHalved(); }

bool GolfSweep(GolfVec from, GolfVec to, GolfContact* out) {
    const GolfVec d = to - from;
    const float length = Length3(d);
    // Written as a negation so that a NaN length is refused along with zero, before the division
    // below.
    if (!(length > 0.0f)) return false;
    ct::moving_sphere s{};
    // The fourth components carry data here: the radius with the start and the length with the
    // end.
    s.start = V4(from, kBallRadius);
    s.direction = V4(d / length);
    s.end = V4(to, length);
    s.motion = V4(d);
    ct::hit_result hit{};
    if (ct::sphere_sweep(&hit, s, kGolfCollisionMask) == 0) return false;
    *out = FromHit(hit);
    return true;
}

bool GolfOverlap(GolfVec centre, GolfContact* out) {
    ct::sphere s{V4(centre, kBallRadius)};
    ct::hit_result hit{};
    if (ct::sphere_overlap(&hit, s, kGolfCollisionMask) == 0) return false;
    *out = FromHit(hit);
    return true;
}

bool GolfRayDown(GolfVec from, GolfContact* out) {
    ct::ray r{V4(from), ct::vec4{0, -1, 0, 0}};
    ct::hit_result hit{};
    if (ct::ray_cast(&hit, r, kGolfCollisionMask) == 0) return false;
    // Callers that only ask whether there is ground below pass null.
    if (out != nullptr) *out = FromHit(hit);
    return true;
}

bool GolfSegmentCast(GolfVec from, GolfVec dir, float length, GolfContact* out) {
    const GolfVec u = Unit3(dir);
    ct::segment s{V4(from), V4(u), V4(from + u * length, length)};
    ct::hit_result hit{};
    if (ct::segment_cast(&hit, s, kGolfCollisionMask) == 0) return false;
    *out = FromHit(hit);
    return true;
}

CGolfBall::CGolfBall(int32_t playerBall) : m_playerBall(playerBall) {
    ++g_EntityChangeCounter;
    m_orientation = TeeOrientation();
    m_entity = new CGolfEntityBall(GetGolfSaveBlock().BallItem() != 0 ? 1 : 0);
    // Only entities flagged active enter the active list; the ball is listed there for as long as it lives.
    m_entity->SetFlags(m_entity->GetFlags() | kEntityFlagActive);
    m_entity->SetNameAndRegister(kGolfBallEntityName);
    m_texture = new CFileTexture(kGuideTexturePath, 12, 7, true, 0, 0, 0, false);
}

CGolfBall::~CGolfBall() {
    delete m_texture;
    m_texture = nullptr;
    if (m_entity != nullptr) {
        // The render nodes leave the scene passes before the entity leaves the active list.
        DestroyWorldEntity(m_entity);
        m_entity = nullptr;
    }
}

void CGolfBall::PlayCue(uint32_t cue) const { snd_cue::Play(cue, nullptr, 0, int32_t(kGolfCueChannel)); }

void CGolfBall::ResetBall() {
    m_pos = m_startPos = GolfVec{27, 4, 151, 0};
    // The aim is tilted by the loft of the club last set, because SetClub takes m_loft back out of
    // the aim before it applies a new one. The two must agree at all times.
    m_aimDir = m_idealDir = RotX(GolfVec{0, 0, -1, 0}, DegToRad(m_loft));
    m_power = 2000;
    m_vel = Unit3(m_aimDir) * (2000.0f / 900.0f);
    m_orientation = TeeOrientation();
    m_heading = 0;
    // Zeroed directly instead of through the nudges, since the aim and spin axis are set afresh
    // and hold no nudge rotation to undo.
    m_impactOffset = {};
    m_restCounter = 0;
    m_wind = {};
    m_groundKind = GroundFairway;
    m_holeState = m_inWater = m_contactCount = m_lost = m_windActive = 0;
    m_spinAxis = {-1, 0, 0, 0};
    m_pinIn = 1;
    m_simulating = 0;
    m_guideAlpha = 100;
    m_guideAlphaRising = 0;
    m_cupState = m_passThroughDone = 0;
    m_pinSoundDone = m_flagSoundDone = m_cupSoundDone = 0;
    m_subStepCount = m_cupAssist = m_bunkerSoundDone = 0;
    m_gravityScale = 1.0f;
    ClearImpactOffset();
    m_stateHandler = &CGolfBall::PrepareShot;
}

// Replaces the loft within the aim instead of rebuilding it, so sideways nudges survive a change
// of club. Each vector is turned to heading 0, tilted back by the old loft, tilted up by the new
// one and turned to the heading again. Going from 10 to 30 degrees therefore raises it by a net
// 20.
void CGolfBall::SetClub(float power, float loft, float scale) {
    m_power = power * scale;
    const float h = DegToRad(m_heading);
    for (GolfVec* v : {&m_aimDir, &m_idealDir})
        *v = RotY(RotX(RotX(RotY(*v, -h), -DegToRad(m_loft)), DegToRad(loft)), h);
    // Assigned last, because the loop above still needs the old loft.
    m_loft = loft;
}

void CGolfBall::Turn(float degrees) {
    m_heading = WrapHeading(m_heading + degrees);
    const float t = DegToRad(degrees);
    m_aimDir = RotY(m_aimDir, t);
    m_spinAxis = RotY(m_spinAxis, t);
    m_idealDir = RotY(m_idealDir, t);
}

void CGolfBall::SetHeading(float degrees) {
    const float old = m_heading;
    m_heading = WrapHeading(degrees);
    // The turn is the difference of the wrapped headings. From 350 a request for 370 wraps to 10
    // and turns by -340 degrees, which ends in the same place as +20.
    const float t = DegToRad(m_heading - old);
    m_aimDir = RotY(m_aimDir, t);
    m_spinAxis = RotY(m_spinAxis, t);
    m_idealDir = RotY(m_idealDir, t);
}

// Moves the impact point one unit and turns the aim and spin axis with it. The margin narrows the
// range of 4: a margin of 1 stops the steps at 3. A return of 0 means the limit was reached and
// nothing changed.
int32_t CGolfBall::NudgeImpactXPlus(int32_t margin) {
    if (!(m_impactOffset.x < float(4 - margin))) return 0;
    m_impactOffset.x += 1;
    m_aimDir = RotY(m_aimDir, DegToRad(2));
    m_spinAxis = RotZ(m_spinAxis, DegToRad(10));
    return 1;
}

int32_t CGolfBall::NudgeImpactXMinus(int32_t margin) {
    if (!(m_impactOffset.x > float(margin - 4))) return 0;
    m_impactOffset.x -= 1;
    m_aimDir = RotY(m_aimDir, DegToRad(-2));
    m_spinAxis = RotZ(m_spinAxis, DegToRad(-10));
    return 1;
}

int32_t CGolfBall::NudgeImpactYMinus(int32_t margin) {
    if (!(m_impactOffset.y > float(margin - 4))) return 0;
    m_impactOffset.y -= 1;
    const float h = DegToRad(m_heading);
    // RotX is a pure pitch only at heading 0, so the aim is turned there and back. A lower impact
    // point raises the launch by half a degree a step.
    m_aimDir = RotY(RotX(RotY(m_aimDir, -h), DegToRad(0.5f)), h);
    return 1;
}

int32_t CGolfBall::NudgeImpactYPlus(int32_t margin) {
    if (!(m_impactOffset.y < float(4 - margin))) return 0;
    m_impactOffset.y += 1;
    const float h = DegToRad(m_heading);
    // The angle is already in radians and is about a third of a degree downwards.
    m_aimDir = RotY(RotX(RotY(m_aimDir, -h), -0.0058177644f), h);
    return 1;
}

int32_t CGolfBall::SetImpactOffset(GolfVec target, int32_t margin) {
    float d = target.x - m_impactOffset.x;
    // Takes as many whole steps as the distance rounded up: 2 gives two nudges and 2.4 gives
    // three. Nudges refused at the margin are simply lost, so the offset can stop short of the
    // target although the return value is 1.
    for (int32_t e = 0; std::fabs(d) > float(e); ++e) {
        if (d <= 0) NudgeImpactXMinus(margin);
        else NudgeImpactXPlus(margin);
    }
    d = target.y - m_impactOffset.y;
    for (int32_t e = 0; std::fabs(d) > float(e); ++e) {
        if (d >= 0) NudgeImpactYPlus(margin);
        else NudgeImpactYMinus(margin);
    }
    return 1;
}

// Walks back through the nudges instead of assigning zero, so the aim and spin axis turn along
// with the offset. Offsets move in whole steps from zero, so the loops meet 0 exactly.
void CGolfBall::ClearImpactOffset() {
    while (m_impactOffset.x < 0 && NudgeImpactXPlus(0) != 0) {}
    while (m_impactOffset.x > 0 && NudgeImpactXMinus(0) != 0) {}
    while (m_impactOffset.y > 0 && NudgeImpactYMinus(0) != 0) {}
    while (m_impactOffset.y < 0 && NudgeImpactYPlus(0) != 0) {}
}

void CGolfBall::PrepareShot() {
    // Off-centre hits lose 1.5% of the launch speed per unit of offset. An offset of 2 and -2
    // gives 0.94, so a power of 900 launches at 0.94.
    const float k = 1.0f - (std::fabs(m_impactOffset.x) + std::fabs(m_impactOffset.y)) * 0.015f;
    if (m_playerBall != 0 && m_loft < 5.0f && m_groundKind == GroundGreen) {
        // A putt follows the green's slope: it aims at the ground one metre ahead.
        const GolfVec from = m_pos + RotY(GolfVec{0, 0, -1, 0}, DegToRad(m_heading)) + GolfVec{0, 2, 0, 0};
        GolfContact c;
        // If the point ahead is off the green or has no ground, the aim set by club and heading
        // stays.
        if (GolfRayDown(from, &c) && c.kind == GroundGreen) m_aimDir = Unit3(c.point - m_pos);
    }
    m_vel = Unit3(m_aimDir) * (k * m_power / 900.0f);
    m_restCounter = 0;
    m_inWater = m_contactCount = m_windActive = m_cupState = 0;
    m_pinSoundDone = m_flagSoundDone = m_cupSoundDone = 0;
    m_subStepCount = m_cupAssist = m_bunkerSoundDone = 0;
    m_startPos = m_pos;
    m_gravityScale = 1.0f;
}

// Advances position and velocity by 1/(2n) of a unit of time. StepFlight passes 20, so a substep
// moves the ball by v/40 and 20 substeps cover half of v; CheckPathAhead passes 1 and covers that
// same half in a single call. Both arguments are references, so callers can probe with copies, but
// height, contacts and wind are read from the ball itself.
void CGolfBall::Integrate(GolfVec& p, GolfVec& v, int32_t n) const {
    const float c = float(2 * n);
    v.y -= 0.01f * m_gravityScale / c;
    v.x -= v.x / 80.0f / c;
    v.y -= v.y / 80.0f * 0.5f / c;
    v.z -= v.z / 80.0f / c;
    const float rise = m_pos.y - m_startPos.y;
    if (rise > 0 && m_contactCount == 0 && m_windActive == 1) {
        // Height strengthens the wind, with rises below 10 counted as 10, and clubs under 15
        // degrees feel more of it. A rise of 5 at loft 12 gives 0.5; a rise of 30 at loft 20 gives
        // 0.75.
        const float h = (std::max(10.0f, rise) + (m_loft < 15.0f ? 10.0f : 0.0f)) / 40.0f;
        v.x -= m_wind.x / 900.0f / c * h * 0.2f;
        v.z += m_wind.z / 900.0f / c * h * 0.2f;
    }
    // Side spin curves the ball only until the first counted contact. The offset is turned by the
    // heading so that it pushes across the line of the shot.
    if (m_contactCount == 0) {
        const GolfVec side = RotY(GolfVec{m_impactOffset.x, 0, m_impactOffset.z, 0}, DegToRad(m_heading));
        v = v + side / c * (m_loft < 15.0f ? 0.0012f : 0.00075f);
    }
    p = p + v / c;
}

void CGolfBall::SetGroundParams(int32_t kind) {
    const GroundRow* r = FindGround(kind);
    if (r == nullptr) return;
    m_restitution = m_playerBall != 0 ? r->playerRestitution : r->restitution;
    m_friction = m_playerBall != 0 ? r->playerFriction : r->friction;
}

// The result goes straight into m_lost, and any kind not listed counts as lost. Kinds 40, 41, 78
// and 80 have bounce values in the table and still end up here as 1.
int32_t CGolfBall::IsUnplayableGround(int32_t kind) {
    switch (kind) {
    case 6: case 8: case 36: case 37: case 38: case 39: case 45: return 0;
    default: return 1;
    }
}

void CGolfBall::SetLandingFlags(int32_t kind) {
    const GroundRow* r = FindGround(kind);
    // Unlike SetGroundParams, an unlisted kind does not keep the earlier value but overwrites it.
    m_landingFlags = r != nullptr ? r->landing : kNoLanding;
}

void CGolfBall::PlayContactSound() {
    if (m_cupState == 1) {
        if (m_cupSoundDone == 0) {
            m_cupSoundDone = 1;
            PlayCue(kCueCup);
        }
        return;
    }
    // The speed limit keeps slow, rolling contacts from repeating the cue.
    if (m_holeState != 0 || m_simulating != 0 || !(Length3(m_vel) > 0.05f)) return;
    switch (m_groundKind) {
    case 38: PlayCue(kCueRough); break;
    case 39:
        if (m_bunkerSoundDone == 0) {
            m_bunkerSoundDone = 1;
            PlayCue(kCueBunker);
        }
        break;
    case 40:
        PlayCue(kCueWater);
        m_inWater = 1;
        m_restCounter = 1000;
        break;
    case 80: case 3: case 6: case 41: PlayCue(kCueHard); break;
    case 78: case 8: PlayCue(kCueWood); break;
    default:
        // The putter's soft contacts are silent, but a lip-out is heard.
        if (m_loft >= 5.0f || m_cupState == 2) PlayCue(kCueGroundSoft);
        break;
    }
}

void CGolfBall::CollidePinAndFlag() {
    if (m_pinIn != 1) return;
    const GolfVec flat{m_pos.x - m_holePos.x, 0, m_pos.z - m_holePos.z, 0};
    if (m_pos.y > m_holePos.y && m_pos.y < m_holePos.y + kFlagstickHeight && Length3(flat) < 0.032f) {
        if (m_holeState == 0 && m_pinSoundDone == 0) {
            m_pinSoundDone = 1;
            PlayCue(kCueFlagstick);
        }
        const GolfVec n = Unit3(flat);
        const float k = m_contactCount <= 10 ? 0.2f : 0.05f;
        // Reverses the part of the velocity along the line from the pin and keeps a fraction of
        // it: a speed of 1 towards the pin leaves at 0.2, or at 0.05 once there have been more
        // than ten contacts.
        m_vel = m_vel + n * (-Dot3(n, m_vel)) * (1.0f + k);
        const float vy = m_vel.y;
        const float s = Length3(m_vel);
        // The saved vertical speed is put back afterwards, so the stick slows only the horizontal
        // motion. With friction 0.02 a speed of 1 is scaled to 0.59.
        m_vel = Unit3(m_vel) * (s - s * m_friction * 20.0f - 0.01f);
        m_vel.y = vy;
    }
    // The flag cloth hangs away from the wind.
    const float a = float(vqd::math_atan2_angle16(m_wind.z, -m_wind.x)) * (2.0f * 3.14159265358979f / 65536.0f);
    const GolfVec d = RotY(GolfVec{0.4f, 0, 0, 0}, a);
    if (m_pos.y > m_holePos.y + 1.5f && m_pos.y < m_holePos.y + kFlagstickHeight) {
        const float t = Dot3(flat, d) / 0.4f;
        if (t > 0 && t < 1) {
            const GolfVec q = m_holePos + d * t;
            const GolfVec off{m_pos.x - q.x, 0, m_pos.z - q.z, 0};
            if (Length3(off) < 0.222f) {
                // The cloth discards the incoming velocity. The ball leaves at 0.06 towards the
                // hole position, which is mostly downwards from this height.
                m_vel = Unit3(m_holePos - m_pos) * 0.06f;
                if (m_flagSoundDone == 0) {
                    m_flagSoundDone = 1;
                    PlayCue(kCueFlag);
                }
            }
        }
    }
}

// Ends the flight after more than `limit` slow contacts in a row; one fast contact starts the
// count again. True means the ball has been placed and the handler replaced, so the caller must
// stop stepping at once.
bool CGolfBall::RestTest(const GolfContact& c, float limit, float pushOut) {
    if (!(Length3(m_vel) < kRestSpeed)) {
        m_restCounter = 0;
        return false;
    }
    if (Length3(m_pos - CupPoint()) < kCupZone) {
        // A slow ball inside the cup zone never comes to rest there.
        m_cupState = 0;
        return false;
    }
    m_restCounter += 1;
    if (!(m_restCounter > limit)) return false;
    CheckLie();
    m_pos = c.position;
    GolfContact settle;
    if (GolfOverlap(m_pos, &settle)) m_pos = settle.position + c.normal * pushOut;
    m_vel = {};
    // Tested again because settling has moved the ball. If it now lies in the zone it counts as
    // holed, which also overrides the lost flag CheckLie may have set.
    if (Length3(m_pos - CupPoint()) < kCupZone) {
        m_pos = m_holePos;
        m_holeState = 1;
        m_lost = 0;
    }
    m_stateHandler = &CGolfBall::PrepareShot;
    ClearImpactOffset();
    return true;
}

// Handles a contact found along the path of a substep. True means the ball came to rest.
bool CGolfBall::SweptContact(const GolfContact& c) {
    const int32_t g = c.kind;
    if (m_holeState == 2) {
        m_holeState = 1;
        m_vel.y = -0.01f;
        // RestTest adds one before comparing with its limit of 100, so a slow ball outside the cup
        // zone can settle on this very contact.
        m_restCounter = 100;
    }
    m_contactCount += 1;
    m_groundKind = g;
    SetGroundParams(g);
    if (g == GroundWater) {
        m_inWater = 1;
        // Far above both rest limits, 100 and 50, so a slow ball settles at its first contact with
        // water. A fast one has the counter reset in RestTest.
        m_restCounter = 1000;
    }
    PlayContactSound();
    m_contactNormal = c.normal;
    m_pos = c.position;
    const GolfVec& n = c.normal;
    if (m_playerBall != 0 && !IsPassThrough(g) && m_cupState != 2) m_pos = m_pos + n * 0.006f;
    if (!IsPassThrough(g)) {
        // Removes the speed into the surface and returns a fraction of it. Falling at 1 onto flat
        // ground with restitution 0.3 leaves 0.3 upwards.
        m_vel = m_vel + n * (-Dot3(n, m_vel)) * (1.0f + m_restitution);
    } else if (m_passThroughDone == 0) {
        // These kinds do not reflect the ball: it keeps its direction and is slowed once, with the
        // flag stopping further contacts from slowing it again.
        m_vel = m_vel * 0.3f;
        m_passThroughDone = 1;
        ClearImpactOffset();
        m_friction = 0.01f;
    }
    if (g == GroundBunker) m_vel = m_vel * 0.1f;
    if (m_playerBall == 0) {
        m_vel.x -= m_vel.x * m_friction * 30.0f;
        m_vel.z -= m_vel.z * m_friction * 30.0f;
    }
    const float a = m_impactOffset.y;
    const float vy = m_vel.y;
    // Back spin takes off speed: an offset of -2 leaves 79%.
    if (a < 0) m_vel = m_vel * (1.0f + a * 0.0015f * 70.0f);
    if (m_playerBall == 0) {
        // Starts from the vertical speed saved before the back-spin scaling, so the two do not
        // multiply. An offset of 2 either way keeps 70% of the bounce, and a centred hit keeps all
        // of it.
        m_vel.y = vy * (10.0f - std::fabs(1.5f * a)) * 0.1f;
    } else if (!IsPassThrough(g) && m_loft > 5.0f) {
        const float b = 1.0f - m_friction * 16.0f;
        // Friction of 0.0625 or more, such as water's 0.08, would make the factor zero or negative
        // and turn the ball round, so it is skipped.
        if (b > 0) {
            m_vel.x *= b;
            m_vel.z *= b;
        }
    }
    if (RestTest(c, 100.0f, 0.006f)) return true;
    // A contact substep discards the trial integration, so this is the ball's movement for it,
    // along the outgoing velocity.
    m_pos = m_pos + m_vel / 20.0f;
    return false;
}

// Handles a ball already touching the ground when the sweep reports nothing, as in rolling. It
// neither counts the contact nor plays a sound.
bool CGolfBall::OverlapContact(const GolfContact& c) {
    const int32_t g = c.kind;
    if (m_holeState == 2) {
        m_holeState = 1;
        m_restCounter = 100;
    }
    m_contactNormal = c.normal;
    m_groundKind = g;
    SetGroundParams(g);
    if (!IsPassThrough(g)) m_pos = c.position;
    if (g == GroundWater) {
        m_inWater = 1;
        m_restCounter = 1000;
    }
    const GolfVec& n = c.normal;
    if (!IsPassThrough(g)) {
        m_vel = m_vel + n * (-Dot3(n, m_vel)) * (1.0f + m_restitution);
    } else if (m_passThroughDone == 0) {
        m_vel = m_vel * 0.7f;
        m_passThroughDone = 1;
    }
    if (!IsPassThrough(g)) {
        const float a = m_impactOffset.y;
        const float vy = m_vel.y;
        if (a < 0) {
            // Back spin waits until the ball is slow and has had fewer than ten contacts. An
            // offset of -1 keeps 70% of the speed and -2 keeps 30%; from -3 the loft decides.
            if (Length3(m_vel) < 0.03f && m_contactCount < 10) {
                if (a > -1.5f) {
                    m_vel = m_vel * 0.7f;
                } else if (a > -2.5f) {
                    m_vel = m_vel * 0.3f;
                } else if (m_loft < 14.0f) {
                    m_vel = m_vel * 0.2f;
                } else {
                    // Strong back spin on a lofted club: the ball checks and runs back against its travel.
                    const GolfVec w = -m_vel + n * Dot3(n, m_vel) * (1.0f + m_restitution);
                    const float i = m_loft > 27.0f ? 1.0f : m_loft > 13.0f ? 0.6f : 0.1f;
                    // At offset -3 the reversed velocity is scaled by 2.8 above loft 27 and by
                    // 2.08 at loft 20.
                    m_vel = w * (1.0f + 0.2f * a * a * i);
                    if (m_playerBall == 0) m_vel.y = vy;
                }
                m_contactCount = kSpinSpent;
            }
        } else {
            if (a > 0.1f && m_contactCount < 10) {
                if (m_loft > 27.0f) {
                    m_vel = m_vel * (1.0f + a * 0.05f);
                    if (m_playerBall == 0) m_vel.y = vy;
                }
                m_contactCount = kSpinSpent;
            } else if (!(a > 0.1f)) {
                m_contactCount = kSpinSpent;
            }
            // Top spin and centred hits are finished at this first touch, while a negative offset
            // stays so that it can act once the ball has slowed.
            ClearImpactOffset();
        }
        const float s = Length3(m_vel);
        const float before = m_vel.y;
        // The player's ball loses a fixed amount per contact, 0.0026 at friction 0.02; others lose
        // a share plus a constant, so 0.1 becomes 0.0975.
        const float s2 = m_playerBall != 0 ? s - 0.13f * m_friction : s - s * m_friction - 0.0005f;
        // A loss larger than the speed is not applied, as it would send the ball backwards.
        if (s2 >= 0) m_vel = Unit3(m_vel) * s2;
        if (m_playerBall == 0) m_vel.y = before;
    }
    if (RestTest(c, 50.0f, 0.003f)) return true;
    // Stops a NaN or infinity from spreading through later substeps, at the price of moving the
    // ball to the world origin.
    if (!IsFinite3(m_pos)) m_pos = {};
    if (!IsFinite3(m_vel)) m_vel = {};
    m_pos = m_pos + m_vel / 20.0f;
    return false;
}

void CGolfBall::StepFlight() {
    // A halved frame rate gets twice the substeps, so the ball covers the same distance in the
    // same time.
    const int32_t subSteps = GolfFrameRateHalved() ? 40 : 20;
    for (int32_t step = 0; step < subSteps; ++step) {
        const GolfVec k = CupPoint();
        if (Length3(m_pos - m_holePos) < kOverCup) m_holeState = 2;
        // Capture pulls the ball towards the cup point once, as the state leaves 0. With the
        // assist on, its speed also goes 65% of the way to 0.04: 0.1 becomes 0.061.
        if (m_cupState == 0 && Length3(m_pos - k) < kCupZone) {
            m_vel = m_vel + (k - m_pos) * 0.1f;
            m_cupState = 1;
            if (m_cupAssist == 1) {
                const float s = Length3(m_vel);
                m_vel = Unit3(m_vel) * (s + (0.04f - s) * 0.65f);
            }
        }
        // Leaving the zone without being holed is a lip-out, and state 2 prevents another capture.
        if (m_cupState == 1 && Length3(m_pos - k) > kCupZone && m_holeState == 0) m_cupState = 2;
        if (Length3(m_pos - k) < kCupDrop) m_gravityScale = 2.0f;

        // A trial move on copies gives the sweep its end point without committing the ball to it.
        GolfVec p = m_pos, v = m_vel;
        Integrate(p, v, 20);

        const Brix::vec4 from{m_pos.x, m_pos.y, m_pos.z, 0};
        const Brix::vec4 to{m_pos.x, m_pos.y - 100.0f, m_pos.z, 0};
        const Brix::vec4 ground = CheckLineCollision(nullptr, from, to, kGolfCollisionMask, nullptr);
        // Lifts a ball that has sunk towards the surface below it, so the sweep starts from at
        // least one radius above.
        if (ground.y > m_pos.y - kBallRadius) m_pos.y = ground.y + kBallRadius;

        if (p.y - m_pos.y < 1.0f) m_windActive = 1;
        CollidePinAndFlag();

        GolfContact c;
        if (GolfSweep(m_pos, p, &c) && m_cupState != 3) {
            if (SweptContact(c)) return;
        } else if (GolfOverlap(m_pos, &c)) {
            if (OverlapContact(c)) return;
        } else {
            // Integrated again on the members instead of copying the trial, because the pin, the
            // flag or the ground lift may have changed them since.
            Integrate(m_pos, m_vel, 20);
        }

        if (++m_subStepCount > kPathCheckSubSteps) {
            m_subStepCount = 0;
            CheckPathAhead();
            // The costlier search for ground runs only when the top landing bit is set. It starts
            // 10 above the ball, so one slightly under the surface still finds it.
            if ((m_landingFlags & 0x80000000u) != 0 && !GolfRayDown(m_pos + GolfVec{0, 10, 0, 0}, nullptr)) {
                m_lost = 1;
                ClearImpactOffset();
            }
        }
    }
}

// Plays the whole flight at once with the ground cues muted. Position, velocity and m_lost hold
// the simulated outcome afterwards, so a caller that wants the ball back where it was must restore
// it.
void CGolfBall::SimulateToRest() {
    m_simulating = 1;
    StartFlight();
    bool ended = false;
    for (int32_t i = 0; i < kSimulateFrames && !ended; ++i) {
        StepFlight();
        ended = IsAtRest() || m_lost == 1 || m_inWater == 1;
    }
    // A ball still moving when the frame limit runs out is treated as lost, so the loop always
    // ends.
    if (!ended) {
        m_lost = 1;
        ClearImpactOffset();
    }
    m_simulating = 0;
}

void CGolfBall::CheckLie() {
    GolfContact c;
    // Cast from 1 above, so that a ball resting on or slightly in the surface still finds it.
    if (GolfRayDown(m_pos + GolfVec{0, 1, 0, 0}, &c)) {
        m_groundKind = c.kind;
        m_lost = IsUnplayableGround(c.kind);
    } else {
        m_lost = 1;
    }
}

// Looks ahead on copies to learn what ground the ball will meet, and changes nothing but the
// landing flags.
void CGolfBall::CheckPathAhead() {
    GolfVec p = m_pos, v = m_vel;
    for (int32_t round = 0; round < kPathCheckRounds; ++round) {
        const GolfVec q = p;
        Integrate(p, v, 1);
        GolfContact c;
        if (GolfSweep(q, p, &c) || GolfOverlap(q, &c)) {
            SetLandingFlags(c.kind);
            return;
        }
        // Missing ground counts only once the path is below the starting height, so a gap crossed
        // high in the air does not decide it.
        if (!GolfRayDown(p, nullptr) && p.y < m_startPos.y) {
            m_landingFlags |= kNoLanding;
            return;
        }
    }
    GolfContact c;
    // When the rounds run out in mid-air, the ground straight below the last point stands in for
    // the landing place.
    if (GolfRayDown(p, &c)) SetLandingFlags(c.kind);
    else m_landingFlags |= kNoLanding;
}

}  // namespace mng_golf
