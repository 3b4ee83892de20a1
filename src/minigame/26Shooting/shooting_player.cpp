/*
 * Steps one gun object through its drift, ready, play and end phases, draws its model and glow,
 * and spawns beams and sparks while it fires. Update saves the old frame, loops RunState until a
 * phase has actually run, then refreshes the view position and glow size that the draw calls read
 * later. World and view space meet in the rows of MGShootingViewFrustum: 0 to 3 lead into view
 * space, 4 to 7 lead back, and Play and Fire use further rows as planes. Init has to succeed
 * before the gun is updated or drawn, so Create registers it only after that.
 */
#include "src/minigame/26Shooting/shooting_player.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/transform_state.h"
#include "port/button_assignment.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_bg_track.h"
#include "src/minigame/26Shooting/shooting_camera.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_explosion.h"
#include "src/minigame/26Shooting/shooting_resource.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"
#include "src/minigame/31Shooting2/shooting2_model_draw.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
// The current gun, set by the constructor and cleared by the destructor; it is a plain pointer and
// owns nothing.
MGShootingPlayer* g_shootingPlayer = nullptr;

// 2^-23, the limit below which a squared length, a depth or a plane slope counts as zero and is
// not divided by.
constexpr float kPlayerEpsilon = 1.1920929e-7f;
constexpr float kPlayerPi = 3.14159265f;
constexpr uint32_t kPlayerGlowPassBit = 0x10;
// 0x20 is bit 5, matching the pass number 5 for which Draw chooses the model; Init sets it once,
// while Update switches the glow bit on and off.
constexpr uint32_t kPlayerModelPassBit = 0x20;

// Dividing by 32767 lets a draw of 32767 give exactly 1, so the upper end is included.
float PlayerRandom() { return float(Random15()) / 32767.0f; }

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Dot4(const float* a, const float* b) { return Dot3(a, b) + a[3] * b[3]; }

// A reciprocal square root refined by one Newton step; 0 for a zero length.
float PlayerRsqrt(float x) {
    // Written as a negated comparison so that NaN and negative input also give 0; Normalize3 then
    // turns a zero vector into zeros instead of infinities.
    if (!(x > 0.0f)) return 0.0f;
    const float y = 1.0f / std::sqrt(x);
    return y * (1.5f - 0.5f * x * y * y);
}

void Normalize3(float* v) {
    const float k = PlayerRsqrt(Dot3(v, v));
    for (int32_t i = 0; i < 3; ++i) v[i] *= k;
}

void Cross3(const float* a, const float* b, float* out) {
    // All three results are computed before any is stored, so out may be one of the inputs.
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

// Rows 0-3 of the view record: a world point into view space.
void ToView(const float (*rows)[4], const float* p, float* out) {
    // The point's own fourth value is ignored and taken as 1. Four floats are written, so out
    // needs room for four even where only x, y and z matter.
    for (int32_t c = 0; c < 4; ++c) out[c] = p[0] * rows[0][c] + p[1] * rows[1][c] + p[2] * rows[2][c] + rows[3][c];
}

// Rows 4-7: a view point back into the world (w = 1).
void ToWorld(const float (*rows)[4], const float* v, float* out) {
    for (int32_t c = 0; c < 3; ++c) out[c] = v[0] * rows[4][c] + v[1] * rows[5][c] + v[2] * rows[6][c] + rows[7][c];
    out[3] = 1.0f;
}

// Divides x and y by the view depth but keeps z itself, so the division can be undone: view (2, 1,
// 4) becomes (0.5, 0.25, 4), and 0.5 x 4 gives the 2 back. Fire relies on this for the hit point.
// At a depth of almost zero x and y stay undivided.
ShootingVec4 Project(const float (*rows)[4], const float* p) {
    float v[4];
    ToView(rows, p, v);
    const float z = v[2];
    if (std::fabs(z) <= kPlayerEpsilon) return {v[0], v[1], z, 1.0f};
    return {v[0] / z, v[1] / z, z, 1.0f};
}

const float* PlayerDrift(const MGShootingUpdateContext* context) {
    // Shared zeros stand in when there is no context, so callers can index the result without a
    // test.
    static const float kNone[4] = {};
    return context != nullptr ? context->drift : kNone;
}

// The held buttons within the listener's mask, the stick within its axis claims.
struct PlayerInput {
    float x = 0.0f, y = 0.0f;
    uint32_t held = 0;
};

// A missing pad or state gives a neutral stick and no buttons. Without a reader every axis and
// button counts as claimed.
PlayerInput ReadPlayerInput(CSIXAXISListener* pad) {
    PlayerInput in;
    const PadButtonState* state = pad != nullptr ? pad->GetInputState() : nullptr;
    if (state == nullptr) return in;
    const uint32_t axes = state->reader != nullptr ? state->reader->axes : 0xFFu;
    const uint32_t mask = state->reader != nullptr ? uint32_t(state->reader->buttons) : 0xFFFFFFFFu;
    if ((axes & 1u) != 0) in.x = state->left_x;
    // Negated to agree with the direction buttons below, where up is +1.
    if ((axes & 2u) != 0) in.y = -state->left_y;
    in.held = state->held & mask;
    // Direction buttons replace the stick value instead of adding to it; up wins over down and
    // left wins over right when both are held.
    if ((in.held & vqd::ePadUp) != 0) in.y = 1.0f;
    else if ((in.held & vqd::ePadDown) != 0) in.y = -1.0f;
    if ((in.held & vqd::ePadLeft) != 0) in.x = -1.0f;
    else if ((in.held & vqd::ePadRight) != 0) in.x = 1.0f;
    return in;
}

// DrawGlow writes this straight into the fan's vertex memory with its size as the stride, so the
// order and number of floats are part of the draw format.
struct PlayerFxVertex {
    float x, y, z, a, b, c, d;
};
}  // namespace

MGShootingPlayer::MGShootingPlayer() {
    float largest = 3.4028235e38f;
    // The largest float marks the roll as not yet set; Init replaces both values before the gun
    // can be registered.
    m_rollAngle = largest;
    m_rollRate = largest;
    g_shootingPlayer = this;
}

MGShootingPlayer::~MGShootingPlayer() {
    if (MGShootingBGTrack* tracks = MGShootingBGTrack::Instance()) tracks->DeletePlayerGen();
    m_firingSound.Stop();
    // Cleared only if it still points here, so destroying an older gun does not hide a newer one
    // that has taken its place.
    if (g_shootingPlayer == this) g_shootingPlayer = nullptr;
}

MGShootingPlayer* MGShootingPlayer::Instance() { return g_shootingPlayer; }

bool MGShootingPlayer::Create(const float* position) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* player = new (std::nothrow) MGShootingPlayer;
    // Popped before the null test, so each way out of Create leaves the heap category stack as it
    // found it.
    vqd::heap_pop_category();
    if (player == nullptr) return false;
    if (player->Init(position) == 0) {
        player->Destroy(1);
        return false;
    }
    return MGShootingObj::RegisterOrDestroy(player) != nullptr;
}

int32_t MGShootingPlayer::Init(const float* position) {
    const MGShootingResource* res = MGShootingResource::Instance();
    m_model = res != nullptr ? res->m_stageMesh1 : nullptr;
    if (m_model == nullptr) return 0;
    m_rollAngle = 0.0f;
    // A random spin between about -0.419 and +0.419 radians per update; the drift phase then damps
    // it by 2% each time.
    m_rollRate = (PlayerRandom() - 0.5f) * 0.83775806f;
    m_trigger = 0;
    m_glowPhase = PlayerRandom();
    std::memset(m_frame, 0, sizeof m_frame);
    m_frame[0][0] = m_frame[1][1] = m_frame[2][2] = 1.0f;
    for (int32_t i = 0; i < 3; ++i) m_frame[3][i] = position[i];
    m_frame[3][3] = 1.0f;
    std::memcpy(m_previousFrame, m_frame, sizeof m_frame);
    for (float& v : m_motion) v = 0.0f;
    if (const MGShootingViewFrustum* f = MGShootingViewFrustum::Instance()) ToView(f->m_rows, m_frame[3], m_viewPosition);
    m_passMask |= kPlayerModelPassBit;
    m_state = kStateDrift;
    m_firingSound.Init(0);
    if (MGShootingBGTrack* tracks = MGShootingBGTrack::Instance()) tracks->AddPlayerGen();
    return 1;
}

// Rebuilds rows 0 to 2 from an aim and the roll angle, leaving the position row alone. Right is
// world up x back, and up is back x right; an aim of (1, 0, 0) without roll gives back (-1, 0, 0),
// right (0, 0, 1) and up (0, 1, 0). The aim must not be vertical, as right and up would both come
// out as zero.
void MGShootingPlayer::BuildFrame(const float* aim) {
    float back[3] = {-aim[0], -aim[1], -aim[2]};
    Normalize3(back);
    const float up0[3] = {0.0f, 1.0f, 0.0f};
    float right[3], up[3];
    Cross3(up0, back, right);
    Normalize3(right);
    Cross3(back, right, up);
    const float c = std::cos(m_rollAngle), s = std::sin(m_rollAngle);
    for (int32_t i = 0; i < 3; ++i) {
        m_frame[0][i] = right[i] * c + up[i] * s;
        m_frame[1][i] = up[i] * c - right[i] * s;
        m_frame[2][i] = back[i];
    }
    m_frame[0][3] = m_frame[1][3] = m_frame[2][3] = 0.0f;
}

// Moves the aim a tenth of the way to the target and makes it unit length again, so the turn slows
// as it closes in. Callers update m_rollRate first, because it is added to the angle here.
void MGShootingPlayer::TurnAimToward(const float* target) {
    float aim[3] = {-m_frame[2][0], -m_frame[2][1], -m_frame[2][2]};
    for (int32_t i = 0; i < 3; ++i) aim[i] += (target[i] - aim[i]) * 0.1f;
    Normalize3(aim);
    m_rollAngle += m_rollRate;
    BuildFrame(aim);
}

void MGShootingPlayer::Drift() {
    // Gravity acts only above height 4, so a gun below that keeps just its damped motion.
    if (m_frame[3][1] > 4.0f) m_motion[1] -= kGravity;
    for (int32_t i = 0; i < 3; ++i) m_motion[i] *= 0.98f;
    // The gun turns to face against the drift. When the drift is too small to normalise, the
    // current aim becomes the target and only the roll changes.
    float target[3] = {-PlayerDrift(m_context)[0], -PlayerDrift(m_context)[1], -PlayerDrift(m_context)[2]};
    if (Dot3(target, target) > kPlayerEpsilon) Normalize3(target);
    else target[0] = -m_frame[2][0], target[1] = -m_frame[2][1], target[2] = -m_frame[2][2];
    m_rollRate *= 0.98f;
    TurnAimToward(target);
    for (int32_t i = 0; i < 3; ++i) m_frame[3][i] += m_motion[i];
}

void MGShootingPlayer::Ready() {
    if (m_frame[3][1] > 4.0f) m_motion[1] -= kGravity;
    for (int32_t i = 0; i < 3; ++i) m_motion[i] *= 0.98f;
    const MGShootingViewFrustum* f = MGShootingViewFrustum::Instance();
    if (f == nullptr) return;
    float aim[3] = {-m_frame[2][0], -m_frame[2][1], -m_frame[2][2]};
    for (int32_t i = 0; i < 3; ++i) aim[i] += (f->m_rows[4][i] - aim[i]) * 0.1f;
    Normalize3(aim);
    // 1 when the aim lies along the screen's right axis, in either sense. The spin push below is
    // then zero and the roll just decays; at a right angle the full 0.052 is subtracted.
    const float c = std::fabs(Dot3(aim, f->m_rows[4]));
    m_rollRate = (m_rollRate - (1.0f - c) * 0.052359879f) * 0.98f;
    m_rollAngle += m_rollRate;
    BuildFrame(aim);
}

void MGShootingPlayer::Finish() {
    m_motion[1] -= kGravity;
    // A spring towards height 4 that starts below 5, so between 4 and 5 it adds to gravity. It
    // outweighs gravity only below about 1.28, where (4 - y) x 0.001 exceeds 0.00272; Update's own
    // lift already acts below 2.
    if (m_frame[3][1] < 5.0f) m_motion[1] += (4.0f - m_frame[3][1]) * 0.001f;
    for (int32_t i = 0; i < 3; ++i) m_motion[i] *= 0.98f;
    // Acts like a pendulum: the sine pulls the roll back to upright, and the 0.98 factor makes the
    // swing die out.
    m_rollRate = (m_rollRate - std::sin(m_rollAngle) * 0.00017453294f) * 0.98f;
    float target[3] = {-PlayerDrift(m_context)[0], -PlayerDrift(m_context)[1], -PlayerDrift(m_context)[2]};
    if (Dot3(target, target) > kPlayerEpsilon) Normalize3(target);
    else target[0] = -m_frame[2][0], target[1] = -m_frame[2][1], target[2] = -m_frame[2][2];
    TurnAimToward(target);
    for (int32_t i = 0; i < 3; ++i) m_frame[3][i] += m_motion[i];
}

// Works on a candidate position and writes it to the frame only at the end, so the clamp, the shot
// and the motion all use the same moved point. Without a view frustum nothing changes.
void MGShootingPlayer::Play() {
    const MGShootingViewFrustum* f = MGShootingViewFrustum::Instance();
    if (f == nullptr) return;
    const float(*rows)[4] = f->m_rows;
    PlayerInput in = ReadPlayerInput(s_pad);
    if (m_trigger == 1) {
        // Recoil to the left, stronger the nearer the last hit was: 1.45 at distance 0, about 0.24
        // at the resting distance of 2. A fully held stick gives only 0.5 while firing, so below a
        // distance of about 0.76 the gun is pushed back regardless.
        in.x = in.x * 0.5f - 1.45f / (m_hitDistance * 2.5f + 1.0f);
        in.y *= 0.5f;
    }
    float candidate[4];
    // Rows 4 and 5 are the screen's right and up axes in world space, so a full stick moves the
    // gun 0.2 units per update along the screen.
    for (int32_t i = 0; i < 3; ++i) candidate[i] = m_frame[3][i] + (in.x * rows[4][i] + in.y * rows[5][i]) * 0.2f;
    candidate[3] = 1.0f;
    for (int32_t k = 8; k < 12; ++k) {
        const float d = Dot4(rows[k], candidate);
        // A negative distance means the point is behind the plane; subtracting normal x distance
        // puts it back on the plane, which relies on unit normals.
        if (d < 0.0f)
            for (int32_t i = 0; i < 3; ++i) candidate[i] -= rows[k][i] * d;
    }
    const int32_t bit = ConfirmButtonIndex;
    // The button setting is a bit index, and the range test comes first because shifting by a
    // negative count or by 32 and more is undefined.
    const bool fireHeld = bit >= 0 && bit < 32 && (in.held >> bit & 1u) != 0;
    if (m_trigger == 0) {
        if (fireHeld) {
            m_trigger = 1;
            m_glowSize = 2.0f;
            // The first shot has no push, so its beam gets zero width and the cube no impulse, but
            // it still measures the hit distance for the next update's recoil.
            Fire(candidate, 0.0f);
        }
    } else if (m_trigger == 1) {
        if (fireHeld) {
            Fire(candidate, 2.0f);
        } else {
            m_trigger = 0;
            // Back to the resting distance, so the next burst does not start with recoil from an
            // old hit.
            m_hitDistance = 2.0f;
        }
    } else {
        m_hitDistance = 2.0f;
    }
    // Update saved the previous frame before this ran, so this is the actual displacement of the
    // update. The other phases carry on from it, which lets the gun coast when play ends.
    for (int32_t i = 0; i < 3; ++i) m_motion[i] = candidate[i] - m_previousFrame[3][i];
    m_motion[3] = 0.0f;
    float aim[3] = {-m_frame[2][0], -m_frame[2][1], -m_frame[2][2]};
    for (int32_t i = 0; i < 3; ++i) aim[i] += (rows[4][i] - aim[i]) * 0.1f;
    Normalize3(aim);
    // Vertical steering spins the gun: the rate eases towards 0.419 radians per update at full
    // stick, half that while firing, and back to 0 when the stick is released.
    m_rollRate += (in.y * 0.41887903f - m_rollRate) * 0.1f;
    m_rollAngle += m_rollRate;
    BuildFrame(aim);
    for (int32_t i = 0; i < 3; ++i) m_frame[3][i] = candidate[i];
}

// Casts a ray from the candidate along the screen's right axis, applies push to a struck cube
// edge, and spawns the beam and, on a hit, a spark. Play calls it only after checking the view
// frustum, hence no null test here.
void MGShootingPlayer::Fire(const float* candidate, float push) {
    const MGShootingViewFrustum* f = MGShootingViewFrustum::Instance();
    const float(*rows)[4] = f->m_rows;
    float u = 16.0f;
    for (int32_t k = 16; k < 20; ++k) {
        const float dn = Dot3(rows[k], rows[4]);
        // Planes the ray runs along or away from cannot end it; the nearest of the others does,
        // with 16 units as the longest reach.
        if (dn > -kPlayerEpsilon) continue;
        const float t = -(Dot4(rows[k], candidate) / dn);
        if (t < u) u = t;
    }
    float target[4];
    for (int32_t i = 0; i < 3; ++i) target[i] = candidate[i] + rows[4][i] * u;
    target[3] = 1.0f;
    float end[4] = {target[0], target[1], target[2], 1.0f};
    MGShootingCubeHit hit;
    const MGShootingCubeWorld* world = MGShootingCubeWorld::Instance();
    const ShootingVec4 p = Project(rows, candidate), q = Project(rows, target);
    const bool struck = world != nullptr && world->HitTestSegment(&hit, p, q) != 0;
    if (struck) {
        // Measured in projected units, x divided by depth, so it is a distance across the screen
        // and not a world length.
        m_hitDistance = std::fabs(hit.point.x - p.x);
        // Undoes the projection by multiplying by depth, then returns to world space.
        const float v[3] = {hit.point.x * hit.point.z, hit.point.y * hit.point.z, hit.point.z};
        ToWorld(rows, v, end);
        // Near hits push harder: a held shot's 2 becomes 24 at distance 0 and about 0.84 at
        // distance 2.
        push *= 12.0f / (m_hitDistance * 13.75f + 1.0f);
        const float* n = &hit.normal.x;
        float nw[3];
        // Only the three axis rows are used, since a direction must not pick up the camera's
        // position.
        for (int32_t c = 0; c < 3; ++c) nw[c] = n[0] * rows[4][c] + n[1] * rows[5][c] + n[2] * rows[6][c];
        // The normal enters twice, here and in the impulse, so its sign cancels out and the edge
        // is pushed to the right whichever way the normal faces.
        const float k = Dot3(nw, rows[4]) * push * 0.14222223f;
        for (MGShootingCubeVertex* vertex : hit.edge->ends) {
            vertex->shade.x += push;
            vertex->impulse.x += nw[0] * k, vertex->impulse.y += nw[1] * k, vertex->impulse.z += nw[2] * k;
        }
        if (MGShootingSound* sound = MGShootingSound::Instance()) sound->PlayShot(end);
    } else {
        m_hitDistance = 2.0f;
    }
    MGShootingBulletSpawn bullet;
    // Uses the push after the distance scaling: about 0.57 wide on a held miss, up to about 1.96
    // on a hit at distance 0.
    bullet.width = std::sqrt(push) * 0.4f;
    std::memcpy(bullet.start, candidate, sizeof bullet.start);
    std::memcpy(bullet.end, end, sizeof bullet.end);
    MGShootingPlayerBullet::Spawn(bullet);
    if (!struck) return;
    MGShootingSparkSpawn spark;
    // Scale between about 0.71 and 1.41.
    spark.scale = PlayerRandom() * 0.70710677f + 0.70710677f;
    float r[3] = {end[0] - candidate[0], end[1] - candidate[1], end[2] - candidate[2]};
    Normalize3(r);
    // The speed is fixed at about 0.267 per step, however far the shot travelled.
    for (float& c : r) c *= 0.26666668f;
    const float* n = &hit.normal.x;
    const float rn = Dot3(r, n);
    for (int32_t i = 0; i < 3; ++i) spark.velocity[i] = r[i] - 2.0f * rn * n[i];
    std::memcpy(spark.position, end, sizeof spark.position);
    MGShootingPlayerBulletSpark::Spawn(spark);
}

// Even states are one-time entries that move to the odd running state and return 1; running states
// and unknown values return 0, which ends Update's loop.
int32_t MGShootingPlayer::RunState() {
    switch (m_state) {
        case 0: m_state = 1; return 1;
        case 1: Drift(); return 0;
        case 2: m_state = 3; return 1;
        case 3: Ready(); return 0;
        case 4: m_state = 5; return 1;
        case 5: Play(); return 0;
        case 6:
            m_trigger = 0;
            m_state = 7;
            // Kicks the spin further in the direction it already has; a rate of exactly 0 is
            // kicked negative.
            m_rollRate += m_rollRate > 0.0f ? 0.20943952f : -0.20943952f;
            return 1;
        case 7: Finish(); return 0;
        default: return 0;
    }
}

int32_t MGShootingPlayer::Update(const MGShootingUpdateContext& context) {
    // The context belongs to the caller, so the pointer is held only while the phases run and is
    // cleared before returning.
    m_context = &context;
    std::memcpy(m_previousFrame, m_frame, sizeof m_frame);
    // Repeats after an entry state, so a newly set phase gets its first real step in the same
    // update.
    while (RunState() != 0) {
    }
    // A soft floor at height 2 in all phases: a tenth of the gap is closed per update, so 1.0
    // becomes 1.1.
    if (m_frame[3][1] < 2.0f) m_frame[3][1] += (2.0f - m_frame[3][1]) * 0.1f;
    if (const MGShootingViewFrustum* f = MGShootingViewFrustum::Instance()) ToView(f->m_rows, m_frame[3], m_viewPosition);
    // The released target is below zero so that the size crosses 0 instead of only nearing it.
    // From 1 it takes 11 updates, after which the glow pass bit is dropped.
    m_glowSize += ((m_trigger != 0 ? 1.0f : -0.1f) - m_glowSize) * 0.2f;
    if (m_glowSize > 0.0f) m_passMask |= kPlayerGlowPassBit;
    else m_passMask &= ~kPlayerGlowPassBit;
    m_glowPhase += 1.0f / 60.0f;
    m_firingSound.Switch(m_frame[3], m_trigger == 1);
    m_context = nullptr;
    return 1;
}

void MGShootingPlayer::Draw(int32_t pass) {
    if (pass == 5) DrawModel();
    else DrawGlow();
}

// The sun's colour seen through the air, scaled so that its largest channel is 1; a colour with no
// channel above the smallest float step leaves the lights black rather than dividing by it.
void ShootingSunLightColour(const float* direction, uint8_t* rgb, float* largest) {
    // Stays white when there is no environment to dim it.
    float colour[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    if (const MGShootingEnvironment* env = MGShootingEnvironment::Instance()) {
        const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        env->m_sunCycle.AttenuateLight(colour, direction, white);
    }
    ShootingPackLightColour(colour, rgb, largest);
}

// Splits a colour into bytes at full strength and a separate brightness, so no precision is lost
// in dim light: (0.5, 0.25, 0) gives 255, 128, 0 and 0.5.
void ShootingPackLightColour(const float* colour, uint8_t* rgb, float* largest) {
    float m = colour[0];
    if (colour[1] > m) m = colour[1];
    if (colour[2] > m) m = colour[2];
    *largest = m > kPlayerEpsilon ? m : 0.0f;
    for (int32_t i = 0; i < 3; ++i) {
        float c = *largest > 0.0f ? colour[i] / *largest : 0.0f;
        // The self-comparison catches NaN, which is turned into 0 before the conversion to a byte.
        c = c < 0.0f || !(c == c) ? 0.0f : c > 1.0f ? 1.0f : c;
        rgb[i] = uint8_t(c * 255.0f + 0.5f);
    }
}

void MGShootingPlayer::DrawModel() {
    if (m_model == nullptr) return;
    vqd::gs_set_color_rgb(0x806060u);
    // Straight up, used when there is no environment to give a sun direction.
    float s[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    const MGShootingEnvironment* env = MGShootingEnvironment::Instance();
    if (env != nullptr) env->m_sunCycle.SunDirection(s, env->m_dayOfYear / 365.0f, env->m_hour / 24.0f);
    uint8_t rgb[3];
    float m = 0.0f;
    ShootingSunLightColour(s, rgb, &m);
    const MGShootingViewFrustum* f = MGShootingViewFrustum::Instance();
    float g[3] = {0.0f, 0.0f, 1.0f};
    if (f != nullptr) {
        // Row 7 is the camera's world position, so g points from the camera to the gun.
        for (int32_t i = 0; i < 3; ++i) g[i] = m_frame[3][i] - f->m_rows[7][i];
        Normalize3(g);
    }
    ShootingSetGunSunLights(s, rgb, m, g, Normalize3);
    float brightness = 0.0f;
    ShootingVec4 e;
    bool lit = false;
    if (f != nullptr) {
        float rel[16];
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c) rel[4 * r + c] = f->m_rows[r][c];
        // Moves the view's origin to the gun, so that the explosion query answers relative to the
        // gun and not to the camera.
        for (int32_t c = 0; c < 3; ++c) rel[12 + c] -= m_viewPosition[c];
        float vlen = Dot3(m_viewPosition, m_viewPosition);
        if (vlen > kPlayerEpsilon && MGShootingExplosion::QueryLight(&brightness, &e, rel) != 0) {
            float v[3] = {m_viewPosition[0], m_viewPosition[1], m_viewPosition[2]};
            Normalize3(v);
            // Maps the dot product from -1..1 to 0..1, taking e as a unit direction. An explosion
            // beyond the gun as seen from the camera gives 64 times the brightness, one on the
            // near side only 1.
            const float h = (Dot3(&e.x, v) + 1.0f) / 2.0f;
            vqd::SLightParam light{};
            light.kind = 1;
            light.colour[0] = 255, light.colour[1] = 128, light.colour[2] = 64, light.colour[3] = 0xFF;
            light.intensity = (h * h * 63.0f + 1.0f) * brightness;
            for (int32_t c = 0; c < 3; ++c)
                light.position[c] = m_frame[3][c] + e.x * f->m_rows[4][c] + e.y * f->m_rows[5][c] + e.z * f->m_rows[6][c];
            light.position[3] = 1.0f;
            vqd::gs_set_point_light(2, &light);
            lit = true;
        }
    }
    // The light slot keeps its state between draws, so an explosion light from before has to be
    // cleared when none applies now.
    if (!lit) vqd::gs_clear_light_color(2);
    vqd::gs_clear_light_color(3);
    vqd::gs_set_depth_mode(0);
    float world[16];
    ShootingGunWorld(m_frame, world);
    vqd::gs_set_world_matrix(world);
    // The opaque sections upload their matrix palette from the node scratch: pose it under this world first.
    MGShooting2PoseModel(m_model, world);
    ShootingDrawGunGroups(m_model);
}

void ShootingSetGunSunLights(const float* s, const uint8_t* rgb, float m, const float* toGun, void (*normalise)(float*)) {
    auto dirLight = [&](uint32_t slot, const float* d) {
        vqd::SLightParam light{};
        light.kind = 0;
        light.colour[0] = rgb[0], light.colour[1] = rgb[1], light.colour[2] = rgb[2], light.colour[3] = 0xFF;
        const float facing = Dot3(d, toGun);
        // Ranges from 1 to 13 times m, highest when the sun is behind the gun as the camera sees
        // it; m restores the brightness that was divided out of rgb.
        light.intensity = ((facing > 0.0f ? facing : 0.0f) * 12.0f + 1.0f) * m;
        for (int32_t i = 0; i < 3; ++i) light.position[i] = -d[i];
        vqd::gs_set_dir_light(slot, &light);
    };
    dirLight(0, s);
    float fill[3] = {s[0] / 2.0f, -s[1], s[2] / 2.0f};
    normalise(fill);
    dirLight(1, fill);
}

void ShootingGunWorld(const float (*frame)[4], float* world) {
    // The position row keeps its full size, so the gun shrinks about its own origin and stays
    // where it is.
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) world[4 * r + c] = frame[r][c] * (r < 3 ? 0.2f : 1.0f);
}

void ShootingDrawGunGroups(IStagePartMesh* model) {
    if (model == nullptr) return;
    // Table order is draw order: opaque parts come first so that the blended groups mix with what
    // is already there. The flags are masks, so a part with bits from two groups is drawn in both.
    static const struct {
        uint16_t flags;
        uint32_t depth;
        int32_t blend;
    } kGroups[4] = {{0x11, 0, 0}, {0x22, 0, 1}, {0x44, 1, 3}, {0x08, 1, 2}};
    for (const auto& group : kGroups) {
        bool set = false;
        for (uint32_t part = 0; part < model->PartCount(); ++part) {
            if ((model->PartMaterialAttribute(part) & group.flags) == 0) continue;
            if (!set) {
                vqd::gs_set_depth_mode(group.depth);
                effect_draw::SetBlendPreset(uint32_t(group.blend));
                set = true;
            }
            model->ApplyPartMaterial(part);
            model->DrawPartItems(part);
        }
    }
}

void MGShootingPlayer::DrawGlow() {
    const MGShootingResource* res = MGShootingResource::Instance();
    effect_draw::SetTexture(0, res != nullptr ? res->GetWaterMapId() : -1);
    effect_draw::SetDepthMode(1);
    effect_draw::SetBlendPreset(4);
    // The fans are built around m_viewPosition, already in view space, so the gun's world matrix
    // must not apply to them.
    vqd::gs_set_world_default();
    // Two fans, the second at 0.8 of the size and turning the other way. Only the a and b values
    // turn with the phase; the outline itself stays still.
    for (int32_t fan = 0; fan < 2; ++fan) {
        const float radius = fan == 0 ? m_glowSize : 0.8f * m_glowSize;
        const float turn = fan == 0 ? m_glowPhase : -m_glowPhase;
        auto* v = static_cast<PlayerFxVertex*>(vqd::gs_begin_triangle_fan(9, sizeof(PlayerFxVertex)));
        if (v == nullptr) return;
        v[0] = {m_viewPosition[0], m_viewPosition[1], m_viewPosition[2], 0.0f, 0.0f, 0.0f, 0.0f};
        // Seven rim points at multiples of a seventh of a turn, from 8 down to 2, where 8 falls on
        // the same angle as 1. With the centre and the repeated first rim point that makes the
        // nine vertices requested.
        for (int32_t k = 8, i = 1; k >= 2; --k, ++i) {
            const float a = 2.0f * kPlayerPi * float(k) / 7.0f;
            v[i] = {m_viewPosition[0] + std::cos(a) * radius, m_viewPosition[1] + std::sin(a) * radius, m_viewPosition[2],
                    std::cos(a + turn) * radius, std::sin(a + turn) * radius, kPlayerPi / 2.0f, 0.0f};
        }
        v[8] = v[1];
        vqd::gs_end_triangle_fan();
    }
}

// ---- bullets and sparks

MGShootingPlayerBullet::MGShootingPlayerBullet(const MGShootingBulletSpawn& spawn) {
    SetUpBeam(spawn);
    // Assigned and not or-ed in, so the beam is drawn in the glow pass alone.
    m_passMask = kPlayerGlowPassBit;
}

MGShootingPlayerBullet* MGShootingPlayerBullet::Spawn(const MGShootingBulletSpawn& spawn) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* bullet = new (std::nothrow) MGShootingPlayerBullet(spawn);
    vqd::heap_pop_category();
    return static_cast<MGShootingPlayerBullet*>(MGShootingObj::RegisterOrDestroy(bullet));
}

// The beam body decides the return value, so its own step controls how long the object goes on.
int32_t MGShootingPlayerBullet::Update(const MGShootingUpdateContext& context) { return StepBeam(context.drift); }

void MGShootingPlayerBullet::Draw(int32_t pass) {
    (void)pass;
    const MGShootingViewFrustum* f = MGShootingViewFrustum::Instance();
    if (f == nullptr) return;
    const MGShootingResource* res = MGShootingResource::Instance();
    DrawBeam(f->m_rows, res != nullptr ? res->GetWaterMapId() : -1);
}

MGShootingPlayerBulletSpark::MGShootingPlayerBulletSpark(const MGShootingSparkSpawn& spawn) {
    SetUpSpark(spawn);
    m_passMask = kPlayerGlowPassBit;
}

MGShootingPlayerBulletSpark* MGShootingPlayerBulletSpark::Spawn(const MGShootingSparkSpawn& spawn) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* spark = new (std::nothrow) MGShootingPlayerBulletSpark(spawn);
    vqd::heap_pop_category();
    return static_cast<MGShootingPlayerBulletSpark*>(MGShootingObj::RegisterOrDestroy(spark));
}

int32_t MGShootingPlayerBulletSpark::Update(const MGShootingUpdateContext& context) { return StepSpark(context.drift); }

void MGShootingPlayerBulletSpark::Draw(int32_t pass) {
    (void)pass;
    const MGShootingCamHistory* history = MGShootingCamHistory::Instance();
    if (history == nullptr) return;
    const MGShootingResource* res = MGShootingResource::Instance();
    // The history is indexed as a pair: with m_latest at 0 or 1, 1 - m_latest picks the other
    // view, so the spark is drawn from both camera views.
    DrawSpark(history->Latest().view, history->m_entries[1 - history->m_latest].view,
              res != nullptr ? res->GetWaterMapId() : -1);
}

}  // namespace MGShooting
