/*
 * Carries the gun from stick to drawn model. Update saves the old frame and steps a small state
 * machine whose odd states call Move; Move turns stick or autopilot into a candidate position,
 * corrects it against cubes, ground and view planes in that order, then shoots and rebuilds
 * m_frame. The hit distance a shot leaves behind sets the recoil in the next Move, so the two feed
 * each other across calls. The model, glow and shadow draws take their placement from m_frame.
 */
#include "src/minigame/31Shooting2/shooting2_player.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/transform_state.h"
#include "port/button_assignment.h"
#include "engine/model/material_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/shooting_player.h"
#include "src/minigame/31Shooting2/shooting2_bg_mask.h"
#include "src/minigame/31Shooting2/shooting2_bullet.h"
#include "src/minigame/31Shooting2/shooting2_cube_world.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_model_draw.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/minigame/31Shooting2/shooting2_sound.h"
#include "src/minigame/31Shooting2/shooting2_view_frustum.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
constexpr float kGun2Epsilon = 1.1920929e-7f;
constexpr float kGun2Pi = 3.14159265f;
constexpr float kGun2Radius = 0.5f;
// Wider than the gun's own sphere, so a shot also strikes a face that its centre line passes
// within one unit of.
constexpr float kGun2ShotRadius = 1.0f;

float Gun2Random() { return float(Random15()) / 32767.0f; }
float Gun2Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Gun2Dot4(const float* a, const float* b) { return Gun2Dot3(a, b) + a[3] * b[3]; }
// A zero vector stays zero instead of becoming NaN, so callers may pass a heading with no length.
void Gun2Normalise(float* v) {
    const float l = std::sqrt(Gun2Dot3(v, v));
    if (l > 0.0f)
        for (int32_t i = 0; i < 3; ++i) v[i] /= l;
}
void Gun2Cross(const float* a, const float* b, float* out) {
    // Built in a local first, so out may be the same array as a or b.
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

struct Gun2Input {
    float x = 0.0f, y = 0.0f;
    uint32_t held = 0;
};

// The stick within the listener's axis claims, the d-pad overriding it; a missing listener reads as no input.
Gun2Input ReadGun2Input(CSIXAXISListener* pad) {
    Gun2Input in;
    const PadButtonState* state = pad != nullptr ? pad->GetInputState() : nullptr;
    if (state == nullptr) return in;
    // With no reader attached every axis and button counts as claimed.
    const uint32_t axes = state->reader != nullptr ? state->reader->axes : 0xFFu;
    const uint32_t mask = state->reader != nullptr ? uint32_t(state->reader->buttons) : 0xFFFFFFFFu;
    if ((axes & 1u) != 0) in.x = state->left_x;
    if ((axes & 2u) != 0) in.y = -state->left_y;
    in.held = state->held & mask;
    // Tests the masked buttons, so an unclaimed d-pad cannot steer. Up wins over down and left
    // over right when both are held.
    if ((in.held & vqd::ePadUp) != 0) in.y = 1.0f;
    else if ((in.held & vqd::ePadDown) != 0) in.y = -1.0f;
    if ((in.held & vqd::ePadLeft) != 0) in.x = -1.0f;
    else if ((in.held & vqd::ePadRight) != 0) in.x = 1.0f;
    return in;
}

const float (*Gun2Rows())[4] {
    static const float kNone[24][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
                                       {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const MGShooting2ViewFrustum* f = MGShooting2ViewFrustum::Instance();
    return f != nullptr ? f->m_rows : kNone;
}

struct Gun2FxVertex {
    float x, y, z, a, b, c, d;
};
}  // namespace

MGShooting2Player::MGShooting2Player() { s_instance = this; }

MGShooting2Player::~MGShooting2Player() {
    m_firingSound.Stop();
    m_shadow.Unlink();
    // An older gun that dies after a newer one was made must not clear the newer one's pointer.
    if (s_instance == this) s_instance = nullptr;
}

MGShooting2Player* MGShooting2Player::Create(const float* position) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* player = new (std::nothrow) MGShooting2Player;
    // What the set-up allocates (its firing sound, its shadow) counts under the same category.
    const int32_t ok = player != nullptr ? player->Init(position) : 0;
    // Popped before either failure return, so the category stack stays balanced on each path.
    vqd::heap_pop_category();
    if (player == nullptr) return nullptr;
    if (ok == 0) {
        player->Destroy(1);
        return nullptr;
    }
    return static_cast<MGShooting2Player*>(MGShooting2Obj::RegisterOrDestroy(player));
}

int32_t MGShooting2Player::Init(const float* position) {
    m_visible = 1;
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    m_model = res != nullptr ? res->m_stageMesh3 : nullptr;
    // Leaves before the pass, the sound and the shadow are set up, so a gun without a model has
    // none of them to undo.
    if (m_model == nullptr) return 0;
    m_rollAngle = m_rollRate = 0.0f;
    m_trigger = m_triggerAux = 0;
    m_glowPhase = Gun2Random();
    // Has to come before the memset below, which would leave the aim a zero vector.
    for (int32_t i = 0; i < 4; ++i) m_aim[i] = m_frame[2][i];
    std::memset(m_frame, 0, sizeof m_frame);
    m_frame[0][0] = m_frame[1][1] = m_frame[2][2] = 1.0f;
    for (int32_t i = 0; i < 3; ++i) m_frame[3][i] = position != nullptr ? position[i] : 0.0f;
    m_frame[3][3] = 1.0f;
    // Both frames start equal, so the first difference between them is not a jump from the origin.
    std::memcpy(m_previousFrame, m_frame, sizeof m_frame);
    std::memcpy(m_position, m_frame[3], sizeof m_position);
    for (int32_t i = 0; i < 4; ++i) m_motion[i] = m_push[i] = 0.0f;
    m_state = 2;
    AddPass(kModelPass);
    m_firingSound.Init(0);
    if (MGShooting2ShadowMngr* shadows = MGShooting2ShadowMngr::Instance()) shadows->Add(&m_shadow);
    return 1;
}

void MGShooting2Player::ResetMotion() {
    m_trigger = m_triggerAux = 0;
    for (float& v : m_push) v = 0.0f;
    m_autopilotAngles[0] = Gun2Random() * 2.0f * kGun2Pi;
    m_autopilotAngles[1] = Gun2Random() * 2.0f * kGun2Pi;
    for (float& v : m_autopilotDir) v = 0.0f;
}

// States come in pairs: the even one resets the motion and steps on, the odd one runs Move with
// the mode at half its number. Returning 1 asks Update to run again, so setting state 4 gives
// reset, state 5 and a Move with input and fire in the same update. Init's state 2 leads to 3,
// whose mode is 0: the gun hovers and ignores the stick. Values outside 0 to 7 do nothing.
int32_t MGShooting2Player::RunState() {
    static constexpr uint32_t kModes[4] = {kModeGravity, 0, kModeInput | kModeFire, kModeAutopilot};
    if (m_state < 0 || m_state > 7) return 0;
    if (m_state % 2 == 0) {
        ResetMotion();
        ++m_state;
        return 1;
    }
    Move(kModes[m_state / 2]);
    return 0;
}

// Builds right and up from world up and the reversed facing, then rolls both about the back axis.
// Facing (0, 0, -1) with no roll gives the identity axes. The facing must not be vertical, since
// the first cross product would then vanish. The position row is left for the caller to write.
void MGShooting2Player::BuildFrame(const float* facing) {
    float back[3] = {-facing[0], -facing[1], -facing[2]};
    Gun2Normalise(back);
    const float up0[3] = {0.0f, 1.0f, 0.0f};
    float right[3], up[3];
    Gun2Cross(up0, back, right);
    Gun2Normalise(right);
    Gun2Cross(back, right, up);
    const float c = std::cos(m_rollAngle), s = std::sin(m_rollAngle);
    for (int32_t i = 0; i < 3; ++i) {
        m_frame[0][i] = right[i] * c + up[i] * s;
        m_frame[1][i] = up[i] * c - right[i] * s;
        m_frame[2][i] = back[i];
    }
    m_frame[0][3] = m_frame[1][3] = m_frame[2][3] = 0.0f;
}

void MGShooting2Player::Move(uint32_t mode) {
    const float(*rows)[4] = Gun2Rows();
    // Position and facing as they were on entry; the sweep, the net motion and the roll below are
    // measured against these.
    const float p0[4] = {m_frame[3][0], m_frame[3][1], m_frame[3][2], 1.0f};
    const float f0[3] = {-m_frame[2][0], -m_frame[2][1], -m_frame[2][2]};
    const Gun2Input in = ReadGun2Input(s_pad);

    // The bounce and fall velocity loses a tenth per call before it is applied: a push of 1 moves
    // the gun 0.9, then 0.81.
    for (int32_t i = 0; i < 3; ++i) m_push[i] *= 0.9f;
    float base[4] = {p0[0] + m_push[0], p0[1] + m_push[1], p0[2] + m_push[2], 1.0f};

    float v[3] = {0.0f, 0.0f, 0.0f};
    if ((mode & kModeInput) != 0) {
        v[0] = in.x, v[1] = in.y;
    } else if ((mode & kModeAutopilot) != 0) {
        float* a = m_autopilotAngles;
        // Two angles turning at different rates make the course wander. The second circle has
        // weight 0.8, so the sum is at least 0.2 long and can be normalised; the 2% blend then
        // rounds off the turns.
        a[0] += 0.0069813174f;
        a[1] += 0.014959966f;
        float u[3] = {-std::sin(a[0]) - 0.8f * std::sin(a[1]), std::cos(a[0]) + 0.8f * std::cos(a[1]), 0.0f};
        Gun2Normalise(u);
        for (int32_t i = 0; i < 3; ++i) m_autopilotDir[i] = m_autopilotDir[i] * 0.98f + u[i] * 0.02f;
        for (int32_t i = 0; i < 3; ++i) v[i] = m_autopilotDir[i];
    }

    // Steering: any deflection moves at full speed, never vertically.
    float dir[3];
    for (int32_t i = 0; i < 3; ++i) dir[i] = v[0] * rows[4][i] + v[1] * rows[5][i] + v[2] * rows[6][i];
    // Flattened before the normalise, so a tilted view does not slow the gun along the ground.
    dir[1] = 0.0f;
    const float wl = std::sqrt(Gun2Dot3(dir, dir));
    if (wl > kGun2Epsilon)
        for (float& c : dir) c /= wl;

    const MGShooting2Environment* env = MGShooting2Environment::Instance();
    const float speed = env != nullptr ? env->m_driftSpeed : 0.0f;
    static const float kNoBase[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const float* baseDir = env != nullptr ? env->m_baseDir : kNoBase;
    float k[3];
    // The heading is the steering step less the environment's drift for a sixtieth of a second.
    // Steering (1, 0, 0) at drift speed 6 along (0, 0, 1) gives (0.2, 0, -0.1), so the aim leans
    // to the side steered; with no steering it points against the drift.
    for (int32_t i = 0; i < 3; ++i) k[i] = dir[i] * 0.2f - (speed / 60.0f) * baseDir[i];
    Gun2Normalise(k);
    // This is the trigger left by the previous call, as the button is read further down. While it
    // is down the aim follows the heading by only 2% a call, otherwise at once.
    const bool down = m_trigger == 1;
    if (!down) {
        for (int32_t i = 0; i < 3; ++i) m_aim[i] = k[i];
    } else {
        for (int32_t i = 0; i < 3; ++i) m_aim[i] = m_aim[i] * 0.98f + k[i] * 0.02f;
        Gun2Normalise(m_aim);
    }
    m_aim[3] = 0.0f;

    float m[3] = {dir[0], dir[1], dir[2]};
    if (down) {
        // Firing halves the steering and pushes back along the aim, harder the nearer the last
        // hit. A miss, stored as 32, gives -4/17 or about -0.24; a hit at distance 2 gives -2,
        // which the scaling below turns into 0.4 units a call.
        const float recoil = -4.0f / (m_hitDistance * 0.5f + 1.0f);
        for (int32_t i = 0; i < 3; ++i) m[i] = dir[i] * 0.5f + m_aim[i] * recoil;
    }
    for (float& c : m) c *= 0.2f;
    if (down && m_context != nullptr) {
        const float* d = m_context->drift;
        // Takes out the part of the drift that lies along the aim, so only its sideways part moves
        // a firing gun.
        const float da = Gun2Dot3(d, m_aim) * -0.1f;
        for (int32_t i = 0; i < 3; ++i) m[i] += m_aim[i] * da + d[i] * 0.1f;
    }
    float candidate[4] = {base[0] + m[0], base[1] + m[1], base[2] + m[2], 1.0f};

    CollideCubes(candidate, p0);

    // In gravity mode a gun above its hover height gains downward push, which the decay at the top
    // limits to about 0.049 units a call. In other cases the height closes a tenth of its gap per
    // call, so ground steps are smoothed.
    const float h = (env != nullptr ? env->GetGroundHeight(candidate) : 0.0f) + 2.0f;
    if ((mode & kModeGravity) != 0 && candidate[1] > h) m_push[1] -= 0.0054444447f;
    else candidate[1] += (h - candidate[1]) * 0.1f;

    if ((mode & kModeAutopilot) == 0)
        for (int32_t p = 8; p < 12; ++p) {
            // A negative value is the depth behind the plane, and moving back along the normal by
            // that much returns the gun to it. The autopilot is exempt and may leave the view.
            const float d = Gun2Dot4(rows[p], candidate);
            if (d < 0.0f)
                for (int32_t i = 0; i < 3; ++i) candidate[i] -= rows[p][i] * d;
        }
    // Taken after the corrections, so it is the distance really moved and not the one steered.
    for (int32_t i = 0; i < 3; ++i) m_motion[i] = candidate[i] - p0[i];
    m_motion[3] = 0.0f;

    float push = 0.0f;
    if ((mode & kModeFire) != 0) {
        const int32_t bit = ConfirmButtonIndex;
        // The range check comes first because shifting a 32-bit value by a negative count or by 32
        // and more is undefined.
        const bool held = bit >= 0 && bit < 32 && (in.held >> bit & 1u) != 0;
        if (m_trigger == 0) {
            // The call that sees the press fires with zero push; the full 2 applies from the next
            // call while the button stays held. The glow starts at double size and shrinks towards
            // 1.
            if (held) m_trigger = 1, m_triggerAux = 0, m_glowSize = 2.0f, push = 0.0f;
        } else if (m_trigger == 1) {
            if (held) push = 2.0f;
            else m_trigger = 0;
        }
    } else if (m_trigger == 1) {
        // A mode without fire releases the trigger, so a state change in mid-shot ends the shot.
        m_trigger = 0;
    }
    // Called without fire too, because that resets the hit distance.
    Shoot(m_trigger == 1, candidate, m_aim, push);

    const float up[3] = {0.0f, 1.0f, 0.0f};
    float side[3];
    Gun2Cross(f0, up, side);
    const float turn = Gun2Dot3(side, dir) * 0.41887903f;
    // The roll rate eases towards minus the turn, so steady sideways movement spins the gun at up
    // to 0.419 radians a call, a full turn in about 15 calls. Without sideways movement the rate
    // dies away.
    m_rollRate = m_rollRate - (turn + m_rollRate) * 0.1f;
    m_rollAngle += m_rollRate;
    float facing[3];
    for (int32_t i = 0; i < 3; ++i) facing[i] = f0[i] + (m_aim[i] - f0[i]) * 0.1f;
    Gun2Normalise(facing);
    BuildFrame(facing);
    for (int32_t i = 0; i < 3; ++i) m_frame[3][i] = candidate[i];
    std::memcpy(m_position, m_frame[3], sizeof m_position);
}

void MGShooting2Player::CollideCubes(float* candidate, const float* p0) {
    MGShooting2CubeWorld* world = MGShooting2CubeWorld::Instance();
    if (world == nullptr) return;
    const float disp[3] = {candidate[0] - p0[0], candidate[1] - p0[1], candidate[2] - p0[2]};
    MGShooting2SweepResult contact;
    const ShootingVec4 from = {p0[0], p0[1], p0[2], 1.0f};
    const ShootingVec4 to = {candidate[0], candidate[1], candidate[2], 1.0f};
    MGShooting2CubeFace* face = world->SweepSphere(&contact, from, to, kGun2Radius);
    if (face == nullptr || contact.hit == 0) return;
    const float* n = &contact.plane.x;
    // Distance of the gun's centre from the face plane. At 0.2 the candidate moves out by 0.3,
    // which leaves the sphere just touching.
    const float dist = Gun2Dot3(n, candidate) + contact.plane.w;
    if (dist < kGun2Radius)
        for (int32_t i = 0; i < 3; ++i) candidate[i] += n[i] * (kGun2Radius - dist);
    face->PushOut(contact);
    // A quarter of each corner's velocity, the face's mean motion for four corners; a null corner
    // counts as still.
    float f[3] = {};
    for (const MGShooting2CubeVertex* c : face->corners)
        if (c != nullptr) f[0] += c->velocity.x * 0.25f, f[1] += c->velocity.y * 0.25f, f[2] += c->velocity.z * 0.25f;
    const float r[3] = {disp[0] - f[0], disp[1] - f[1], disp[2] - f[2]};
    const float rn = Gun2Dot3(r, n);
    // Bounces only when approaching the face relative to its own motion. Against a still face with
    // normal (0, 0, 1), a step of -0.2 in z adds +0.2 to the push.
    if (rn < 0.0f)
        for (int32_t i = 0; i < 3; ++i) m_push[i] += disp[i] - 2.0f * rn * n[i];
}

void MGShooting2Player::Shoot(bool fire, const float* g, const float* a, float push) {
    if (!fire) {
        m_hitDistance = kNoHit;
        return;
    }
    const float(*rows)[4] = Gun2Rows();
    float u = kNoHit;
    for (int32_t p = 16; p < 20; ++p) {
        const float dn = Gun2Dot3(rows[p], a);
        // Skips planes the aim runs along or away from. The others shorten the range: 10 units
        // from a plane at a slope of -0.5 gives 20, below the default 32.
        if (dn > -kGun2Epsilon) continue;
        const float t = -(Gun2Dot4(rows[p], g) / dn);
        if (t < u) u = t;
    }
    float end[4] = {g[0] + a[0] * u, g[1] + a[1] * u, g[2] + a[2] * u, 1.0f};
    MGShooting2CubeWorld* world = MGShooting2CubeWorld::Instance();
    MGShooting2SweepResult contact;
    const ShootingVec4 from = {g[0], g[1], g[2], 1.0f};
    const ShootingVec4 to = {end[0], end[1], end[2], 1.0f};
    MGShooting2CubeFace* face = world != nullptr ? world->SweepSphere(&contact, from, to, kGun2ShotRadius) : nullptr;
    const bool struck = face != nullptr && contact.hit != 0;
    if (struck) {
        const float* n = &contact.plane.x;
        const float hp[3] = {contact.point.x, contact.point.y, contact.point.z};
        const float dv[3] = {hp[0] - g[0], hp[1] - g[1], hp[2] - g[2]};
        const float d = std::sqrt(Gun2Dot3(dv, dv));
        m_hitDistance = d;
        float l = (d - 1.0f) / 7.0f;
        l = (l < 0.0f ? 0.0f : (l > 1.0f ? 1.0f : l)) - 1.0f;
        // Close hits push far harder: the factor is 26 up to distance 1, 7.25 at 4.5 and 1 from 8
        // on.
        push *= 25.0f * l * l + 1.0f;
        const float t = Gun2Dot3(n, a);
        // The sign follows the side the shot comes from, so the impulse points away from the gun.
        // Adding 1 to the slope keeps a grazing hit at no less than push / 15, and a head-on one
        // gets twice that.
        const float k = (t < 0.0f ? t - 1.0f : t + 1.0f) * push / 15.0f;
        for (MGShooting2CubeVertex* c : face->corners) {
            if (c == nullptr) continue;
            c->impulse.x += n[0] * k, c->impulse.y += n[1] * k, c->impulse.z += n[2] * k;
            c->shade.x += push;
        }
        // Ends the shot at the contact, so the bullet and the spark below share that point.
        end[0] = hp[0], end[1] = hp[1], end[2] = hp[2];
    } else {
        m_hitDistance = kNoHit;
    }
    // Spawned on a miss as well; the spark and the sound need a hit.
    MGShooting2PlayerBullet::SpawnShot(push, g, end);
    if (!struck) return;
    MGShooting2PlayerBulletSpark::SpawnAtHit(end, g, &contact.plane.x);
    if (MGShooting2Sound* sound = MGShooting2Sound::Instance()) sound->PlayShot(end);
}

int32_t MGShooting2Player::Update(const MGShooting2UpdateContext& context) {
    m_context = &context;
    std::memcpy(m_previousFrame, m_frame, sizeof m_frame);
    while (RunState() != 0) {
    }
    // The target at rest is -0.1 and not 0, so the size really crosses zero and the pass can be
    // removed. From size 1 that takes 11 updates.
    m_glowSize += ((m_trigger != 0 ? 1.0f : -0.1f) - m_glowSize) * 0.2f;
    if (m_glowSize > 0.0f) AddPass(kGlowPass);
    else RemovePass(kGlowPass);
    m_glowPhase += 1.0f / 60.0f;
    m_firingSound.Switch(m_frame[3], m_trigger == 1);
    // The context belongs to the caller, so the pointer must not outlive this call; Move checks it
    // for null.
    m_context = nullptr;
    return 1;
}

void MGShooting2Player::Draw(int32_t pass) {
    if (m_visible == 0) return;
    if (pass == kModelPass) MGShooting2DrawLitModel(m_model, &m_frame[0][0]);
    else DrawGlow();
}

void MGShooting2Player::DrawGlow() {
    const float(*rows)[4] = Gun2Rows();
    float vp[3];
    // Puts the position through rows 0 to 3 first; the fans are then laid out in x and y of that
    // space, hence the default world matrix.
    for (int32_t c = 0; c < 3; ++c)
        vp[c] = m_frame[3][0] * rows[0][c] + m_frame[3][1] * rows[1][c] + m_frame[3][2] * rows[2][c] + rows[3][c];
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    effect_draw::SetTexture(0, res != nullptr ? res->GetWaterMapId() : -1);
    effect_draw::SetDepthMode(1);
    effect_draw::SetBlendPreset(4);
    vqd::gs_set_world_default();
    for (int32_t fan = 0; fan < 2; ++fan) {
        const float radius = fan == 0 ? m_glowSize : 0.8f * m_glowSize;
        // The rim stays put while its texture coordinates turn, in opposite directions for the two
        // fans.
        const float turn = fan == 0 ? m_glowPhase : -m_glowPhase;
        auto* v = static_cast<Gun2FxVertex*>(vqd::gs_begin_triangle_fan(9, sizeof(Gun2FxVertex)));
        if (v == nullptr) return;
        v[0] = {vp[0], vp[1], vp[2], 0.0f, 0.0f, 0.0f, 0.0f};
        // k from 8 down to 2 fills rim points 1 to 7, one seventh of a turn apart; the copy after
        // the loop closes the ring as the ninth vertex.
        for (int32_t k = 8, i = 1; k >= 2; --k, ++i) {
            const float a = 2.0f * kGun2Pi * float(k) / 7.0f;
            v[i] = {vp[0] + std::cos(a) * radius, vp[1] + std::sin(a) * radius, vp[2],
                    std::cos(a + turn) * radius, std::sin(a + turn) * radius, kGun2Pi / 2.0f, 0.0f};
        }
        v[8] = v[1];
        vqd::gs_end_triangle_fan();
    }
}

void MGShooting2Player::Shadow::GetBounds(float* min, float* max, const float* m) {
    // The box around the gun's position in the light's space (a unit cube before the transform).
    const float* p = m_player->m_frame[3];
    // Starts inverted, so the first corner sets both limits.
    for (int32_t i = 0; i < 3; ++i) min[i] = 3.4028235e38f, max[i] = -3.4028235e38f;
    for (int32_t corner = 0; corner < 8; ++corner) {
        // The three bits of the corner number choose the signs: corner 5 is +x, -y, +z.
        const float q[3] = {p[0] + ((corner & 1) ? 0.5f : -0.5f), p[1] + ((corner & 2) ? 0.5f : -0.5f),
                            p[2] + ((corner & 4) ? 0.5f : -0.5f)};
        for (int32_t c = 0; c < 3; ++c) {
            const float v = q[0] * m[c] + q[1] * m[4 + c] + q[2] * m[8 + c] + m[12 + c];
            min[c] = std::fmin(min[c], v), max[c] = std::fmax(max[c], v);
        }
    }
}

void MGShooting2Player::Shadow::Draw() {
    if (m_player->m_model == nullptr) return;
    MGShooting2ShadowMngr::SetDrawState();
    float world[16];
    // Shrinks the axes to a fifth but keeps the position row whole, so the shadow stays under the
    // gun.
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) world[4 * r + c] = m_player->m_frame[r][c] * (r < 3 ? 0.2f : 1.0f);
    // The gun casts through its model, its nodes posed under the shadow's world matrix.
    DrawModelShadow(m_player->m_model->Model(), world);
}

void MGShooting2DrawLitModel(const IStagePartMesh* constModel, const float* rows) {
    if (constModel == nullptr || rows == nullptr) return;
    auto* model = const_cast<IStagePartMesh*>(constModel);
    const float(*frame)[4] = reinterpret_cast<const float(*)[4]>(rows);
    vqd::gs_set_color_rgb(0x806060u);
    // Without an environment the light comes white from straight above.
    float s[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float colour[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    if (const MGShooting2Environment* env = MGShooting2Environment::Instance()) {
        env->m_sunCycle.SunDirection(s, env->m_dayOfYear / 365.0f, env->m_hour / 24.0f);
        const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        env->m_sunCycle.AttenuateLight(colour, s, white);
    }
    if (const MGShooting2BGMask* mask = MGShooting2BGMask::Instance())
        for (int32_t i = 0; i < 3; ++i) colour[i] *= 1.0f - mask->m_level;
    uint8_t rgb[3];
    float m = 0.0f;
    ShootingPackLightColour(colour, rgb, &m);
    const MGShooting2ViewFrustum* f = MGShooting2ViewFrustum::Instance();
    float g[3] = {0.0f, 0.0f, 1.0f};
    if (f != nullptr) {
        // Direction from row 7, the eye, to the model, so the second light follows the view.
        for (int32_t i = 0; i < 3; ++i) g[i] = frame[3][i] - f->m_rows[7][i];
        Gun2Normalise(g);
    }
    ShootingSetGunSunLights(s, rgb, m, g, Gun2Normalise);
    // Clears the two remaining lights, so that colours set by an earlier draw do not add to these.
    vqd::gs_clear_light_color(2);
    vqd::gs_clear_light_color(3);
    vqd::gs_set_depth_mode(0);
    float world[16];
    ShootingGunWorld(frame, world);
    vqd::gs_set_world_matrix(world);
    // The node matrices stay in the render context: the title's striped copy of the gun draws with them.
    MGShooting2PoseModel(model, world);
    ShootingDrawGunGroups(model);
}

}  // namespace MGShooting
