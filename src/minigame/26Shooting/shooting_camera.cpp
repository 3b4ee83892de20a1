/*
 * Moves the gallery cameras and remembers the last two camera samples, so that a new camera can
 * take over the eye, target and speed of the one before. Most start functions create and register
 * a camera, seed it from that history, and then ask the manager to switch to it; the title and
 * game cameras set their own pose instead. The updates read their axes from m_view, form goals in
 * the world or in view space, and ease eye, target and up toward them without rewriting the
 * matrix. They do nothing while the frozen game mode is on.
 */
#include "src/minigame/26Shooting/shooting_camera.h"

#include <cmath>
#include <cstring>

#include "engine/base/fast_math.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_solar_cycle.h"
#include "src/entity/entity.h"
#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_enemy.h"
#include "src/minigame/26Shooting/shooting_player.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
// Points at the history constructed last and does not own it.
MGShootingCamHistory* g_shootingCamHistory = nullptr;
constexpr float kShootingCamEpsilon = 1.1920929e-7f;

const float* SampleEye(const MGShootingCamSample& s) { return s.eye; }
const float* SampleTarget(const MGShootingCamSample& s) { return s.target; }

// Creates a gallery camera, registers it under the name the galleries use and gives it its manager id.
template <class T>
T* CreateShootingCamera() {
    // Tested before the lifecycle counter is raised, since without a camera constructed nothing
    // would lower it again.
    if (g_pActionCameraManager == nullptr) return nullptr;
    RaiseEntityLifecycleCounter();  // the entity's constructor lowers it again
    T* camera = new T;
    camera->SetNameAndRegister("Class");
    const uint32_t id = g_pActionCameraManager->AddCamera(camera);
    if (id == kCameraIdFailure) {
        // The manager refused it: the camera is still ours to take out of the world.
        DestroyWorldEntity(camera);
        return nullptr;
    }
    // The pointer is fetched back through the manager by id, and m_id is set only then. Switching
    // and removal both go by m_id, so callers must use the returned pointer.
    T* found = dynamic_cast<T*>(g_pActionCameraManager->FindCamera(int32_t(id)));
    if (found != nullptr) found->m_id = int32_t(id);
    return found;
}

float CamRandom() { return float(Random15()) / 32767.0f; }

float CamLength(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The axes and eye of a view matrix (row vectors): right, up, back and the eye in the world.
struct CamAxes {
    float x[3], y[3], z[3], e[3];

    // The axes are the columns of the rotation. The translation row holds minus each axis dotted
    // with the eye, so the rotation undoes it: an unrotated view with translation (0, -1, 128)
    // gives the eye (0, 1, -128). This needs orthonormal axes.
    explicit CamAxes(const float* v) {
        for (int32_t i = 0; i < 3; ++i) {
            x[i] = v[4 * i + 0];
            y[i] = v[4 * i + 1];
            z[i] = v[4 * i + 2];
        }
        // Row r of the rotation dotted with minus the translation row.
        for (int32_t r = 0; r < 3; ++r) e[r] = -(v[4 * r] * v[12] + v[4 * r + 1] * v[13] + v[4 * r + 2] * v[14]);
    }
    // The inverse of CamToView for the same view. Goals are adjusted in view space and brought
    // back through here.
    void ToWorld(const float* q, float* out) const {
        for (int32_t i = 0; i < 3; ++i) out[i] = x[i] * q[0] + y[i] * q[1] + z[i] * q[2] + e[i];
    }
};

void CamToView(const float* view, const float* p, float* out) {
    for (int32_t c = 0; c < 3; ++c) out[c] = p[0] * view[c] + p[1] * view[4 + c] + p[2] * view[8 + c] + view[12 + c];
}

// The damped spring every motion law uses: the velocity chases a times the remaining distance by b.
void CamVelocityStep(float* v, const float* goal, const float* position, float a, float b) {
    // Changes the velocity only; the caller adds it to the position. With a and b both 0.1, a goal
    // 10 units away gives a resting camera a velocity of 0.1 in the first frame.
    for (int32_t i = 0; i < 3; ++i) v[i] += (a * (goal[i] - position[i]) - v[i]) * b;
}

const float* ShootingDrift() {
    // Static, so the returned pointer stays valid after the call when there is no environment.
    static const float kNoDrift[4] = {};
    const MGShootingEnvironment* env = MGShootingEnvironment::Instance();
    return env != nullptr ? env->m_driftVelocity : kNoDrift;
}

}  // namespace

// Builds a 4x4 rotation for row vectors. The axis must have length one, or the result also scales.
// A quarter turn about (0, 1, 0) takes +x to -z.
void MakeAxisRotation(const float* axis, float angle, float* out) {
    float s = 0.0f, c = 1.0f;
    vqd::math_sincos(&s, &c, angle);
    const float w0 = axis[0], w1 = axis[1], w2 = axis[2];
    const float k = 1.0f - c;
    // Row i is basis vector i turned about the axis: e c + (w x e) s + w (w . e)(1 - c).
    const float m[16] = {c + w0 * w0 * k,      w2 * s + w0 * w1 * k, -w1 * s + w0 * w2 * k, 0.0f,
                         -w2 * s + w1 * w0 * k, c + w1 * w1 * k,      w0 * s + w1 * w2 * k,  0.0f,
                         w1 * s + w2 * w0 * k,  -w0 * s + w2 * w1 * k, c + w2 * w2 * k,     0.0f,
                         0.0f,                  0.0f,                  0.0f,                 1.0f};
    for (int32_t i = 0; i < 16; ++i) out[i] = m[i];
}

namespace {

// Blends the current up axis toward world up by the given rate. The result is not normalised,
// which StoreLookAt copes with because it normalises its cross product.
void CamEaseUp(float* up, const float* y, float rate) {
    up[0] = y[0] - y[0] * rate;
    up[1] = y[1] + (1.0f - y[1]) * rate;
    up[2] = y[2] - y[2] * rate;
    up[3] = 0.0f;
}

template <class T>
T* SwitchToShootingCamera(T* camera) {
    // A null camera passes straight through, so a start function can return this result whether or
    // not creation worked.
    if (camera != nullptr) g_pActionCameraManager->RequestSwitch(camera->m_id, 1, 0);
    return camera;
}
}  // namespace

MGShootingCamHistory::MGShootingCamHistory() { g_shootingCamHistory = this; }
MGShootingCamHistory::~MGShootingCamHistory() { ClearInstance(); }
void MGShootingCamHistory::ClearInstance() {
    // Only the registered history clears the pointer; destroying an older one leaves a newer one
    // in place.
    if (g_shootingCamHistory == this) g_shootingCamHistory = nullptr;
}
MGShootingCamHistory* MGShootingCamHistory::Instance() { return g_shootingCamHistory; }

void MGShootingCamHistory::Record(MGShootingCamSample& entry, const CCameraBase* camera, float time) {
    // The time is stamped even without a camera; the entry then keeps its earlier eye, target and
    // matrices.
    entry.time = time;
    if (camera == nullptr) return;
    std::memcpy(entry.eye, camera->m_eye, sizeof entry.eye);
    std::memcpy(entry.target, camera->m_target, sizeof entry.target);
    std::memcpy(entry.view, camera->m_view, sizeof entry.view);
    std::memcpy(entry.projection, camera->m_projection, sizeof entry.projection);
}

void MGShootingCamHistory::Reset() {
    const CCameraBase* c = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    // Both entries get the same camera at times 0 and 1, so the velocities come out as zero over a
    // span that is not zero.
    Record(m_entries[0], c, 0.0f);
    Record(m_entries[1], c, 1.0f);
    m_latest = 1;
    m_clock = 1.0f;
}

void MGShootingCamHistory::Update(float dt) {
    // On a cut the eye jumps to another place. Recording that as a normal sample would hand the
    // next camera a huge velocity.
    if (g_pActionCameraManager != nullptr && g_pActionCameraManager->m_cut != 0) {
        Reset();
        return;
    }
    m_latest = m_latest >= 1 ? 0 : m_latest + 1;
    m_clock += dt;
    Record(m_entries[m_latest], g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr,
           m_clock);
}

void MGShootingCamHistory::Velocity(const float* (*pick)(const MGShootingCamSample&), float* out) const {
    // The difference runs from the older entry to the latest, per unit of the clock: an eye going
    // from x = 2 to x = 5 with dt = 1 gives 3.
    const MGShootingCamSample& a = m_entries[m_latest];
    const MGShootingCamSample& b = m_entries[m_latest == 0 ? 1 : 0];
    const float span = a.time - b.time;
    for (int32_t i = 0; i < 4; ++i) out[i] = 0.0f;
    // A stopped clock (time scale 0) gives two samples at one time: no motion rather than a division by 0.
    if (std::fabs(span) <= kShootingCamEpsilon) return;
    for (int32_t i = 0; i < 3; ++i) out[i] = (pick(a)[i] - pick(b)[i]) / span;
}

void MGShootingCamHistory::GetEyeVelocity(float* out) const { Velocity(SampleEye, out); }
void MGShootingCamHistory::GetTargetVelocity(float* out) const { Velocity(SampleTarget, out); }

// Rebuilds m_view from eye, target and up. Up may have any length and need not be perpendicular to
// the gaze. When eye and target coincide, or up is parallel to the gaze, it returns before
// writing, so the last matrix stays.
void MGShootingCamBase::StoreLookAt() {
    float z[3] = {m_eye[0] - m_target[0], m_eye[1] - m_target[1], m_eye[2] - m_target[2]};
    float n = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (n <= kShootingCamEpsilon) return;
    for (float& v : z) v /= n;
    float x[3] = {m_up[1] * z[2] - m_up[2] * z[1], m_up[2] * z[0] - m_up[0] * z[2], m_up[0] * z[1] - m_up[1] * z[0]};
    n = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (n <= kShootingCamEpsilon) return;
    for (float& v : x) v /= n;
    // Both factors are unit vectors at right angles, so y needs no normalising.
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    for (int32_t r = 0; r < 3; ++r) {
        m_view[4 * r + 0] = x[r];
        m_view[4 * r + 1] = y[r];
        m_view[4 * r + 2] = z[r];
        m_view[4 * r + 3] = 0.0f;
    }
    auto dot = [this](const float* a) { return a[0] * m_eye[0] + a[1] * m_eye[1] + a[2] * m_eye[2]; };
    m_view[12] = -dot(x);
    m_view[13] = -dot(y);
    m_view[14] = -dot(z);
    m_view[15] = 1.0f;
}

void MGShootingCamBase::SetUpFromHistory() {
    const MGShootingCamHistory* h = MGShootingCamHistory::Instance();
    if (h == nullptr) return;
    const MGShootingCamSample& s = h->Latest();
    std::memcpy(m_eye, s.eye, sizeof m_eye);
    std::memcpy(m_target, s.target, sizeof m_target);
    // The second column of the view is its up axis in the world, so the new camera begins with the
    // old one's roll.
    m_up[0] = s.view[1];
    m_up[1] = s.view[5];
    m_up[2] = s.view[9];
    m_up[3] = 0.0f;
    h->GetEyeVelocity(m_eyeVelocity);
    h->GetTargetVelocity(m_targetVelocity);
    // The updates take their axes from m_view, so it has to match the copied pose before the first
    // of them runs.
    StoreLookAt();
}

MGShootingCamEnemy* MGShootingCamEnemy::Start(const MGShootingCamEnemyParams* params) {
    MGShootingCamEnemy* c = CreateShootingCamera<MGShootingCamEnemy>();
    if (c == nullptr) return nullptr;
    if (params != nullptr) c->m_params = *params;
    c->SetUpFromHistory();
    // The offset is subtracted along the view axes, so these values put the eye goal 0.5 to the
    // right of the player and 2 behind.
    if (c->m_params.motionMode == 1) {
        c->m_eyeOffset[0] = -0.5f;
        c->m_eyeOffset[2] = -2.0f;
    }
    return SwitchToShootingCamera(c);
}

bool ShootingCamerasFrozen() {
    return g_pActionManager != nullptr && g_pActionManager->m_gameMode == kShootingFrozenGameMode;
}

// The destination is kept as a plain pointer and read on each update, so it has to outlive this
// camera or at least its use.
MGShootingCamLerp* MGShootingCamLerp::Start(CCameraBase* destination, float frames) {
    MGShootingCamLerp* c = CreateShootingCamera<MGShootingCamLerp>();
    if (c == nullptr) return nullptr;
    c->m_framesLeft = frames;
    c->m_destination = destination;
    c->SetUpFromHistory();
    return SwitchToShootingCamera(c);
}

void MGShootingCamLerp::Update() {
    if (ShootingCamerasFrozen() || m_destination == nullptr) return;
    const float* ge = m_destination->m_eye;
    const float* gt = m_destination->m_target;
    const float* gu = m_destination->m_up;
    // Once the frames are used up the pose is copied exactly, so the camera goes on following a
    // destination that moves.
    if (m_framesLeft <= 0.0f) {
        std::memcpy(m_eye, ge, sizeof m_eye);
        std::memcpy(m_target, gt, sizeof m_target);
        std::memcpy(m_up, gu, sizeof m_up);
        return;
    }
    // The share of the gap closed grows as time runs out: 1/16 with 30 frames left, 1/2 with 2 and
    // 2/3 with 1.
    const float k = 1.0f / (m_framesLeft * 0.5f + 1.0f);
    m_framesLeft -= 1.0f;
    const float y[3] = {m_view[1], m_view[5], m_view[9]};
    float up[3];
    for (int32_t i = 0; i < 3; ++i) {
        // The inherited velocity is damped by the same share, so the old motion fades while the
        // pull toward the destination takes over.
        m_eyeVelocity[i] *= 1.0f - k;
        m_targetVelocity[i] *= 1.0f - k;
        const float e1 = m_eye[i] + m_eyeVelocity[i];
        const float t1 = m_target[i] + m_targetVelocity[i];
        m_eye[i] = e1 + (ge[i] - e1) * k;
        m_target[i] = t1 + (gt[i] - t1) * k;
        up[i] = y[i] + (gu[i] - y[i]) * k;
    }
    const float len = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    // A blend of nearly opposite up vectors can come close to zero; the previous up is then kept.
    if (len > kShootingCamEpsilon)
        for (int32_t i = 0; i < 3; ++i) m_up[i] = up[i] / len;
}

MGShootingCamPlayer* MGShootingCamPlayer::Start(int32_t variant) {
    MGShootingCamPlayer* c = CreateShootingCamera<MGShootingCamPlayer>();
    if (c == nullptr) return nullptr;
    c->m_variant = variant;
    c->SetUpFromHistory();
    c->m_orbitRate = 1.6755161f;
    // Half of the draws reverse the orbit, so it can run either way around.
    if (CamRandom() < 0.5f) c->m_orbitRate = -c->m_orbitRate;
    const float height = variant != 0 ? 0.1f : 0.5f;
    c->m_rollRate = variant != 0 ? 0.01f : 0.04f;
    c->m_driftCoupling = 0.98f;
    const float ax[3] = {CamRandom() - 0.5f, height, 0.0f};
    const float al = CamLength(ax);
    for (int32_t i = 0; i < 3; ++i) c->m_orbitAxis[i] = ax[i] / al;  // the height keeps it off zero
    c->m_orbitAxis[3] = 0.0f;
    // The look-at point one unit ahead: the orbit's distance is measured from it.
    const float dv[3] = {c->m_target[0] - c->m_eye[0], c->m_target[1] - c->m_eye[1], c->m_target[2] - c->m_eye[2]};
    const float l = CamLength(dv);
    if (l > kShootingCamEpsilon) {
        for (int32_t i = 0; i < 3; ++i) {
            c->m_target[i] = c->m_eye[i] + dv[i] / l;
            // At one unit's distance the target has to move 1 / l as fast to turn the view at the
            // same rate as before.
            c->m_targetVelocity[i] /= l;
        }
    }
    c->StoreLookAt();
    return SwitchToShootingCamera(c);
}

MGShootingCamTitle* MGShootingCamTitle::Start() {
    MGShootingCamTitle* c = CreateShootingCamera<MGShootingCamTitle>();
    if (c == nullptr) return nullptr;
    // Set before the gaze is asked for: the gaze blend depends on the frames left, and 180 makes
    // it point straight at the sun.
    c->m_framesLeft = 180;
    const float r1 = CamRandom();
    float gaze[4];
    c->GetGazeDirection(gaze);
    c->m_eye[0] = 0.0f, c->m_eye[1] = 2.0f + 2.0f * r1, c->m_eye[2] = 0.0f, c->m_eye[3] = 0.0f;
    for (int32_t i = 0; i < 3; ++i) c->m_target[i] = c->m_eye[i] + gaze[i];
    c->m_target[3] = 0.0f;
    for (int32_t i = 0; i < 4; ++i) c->m_eyeVelocity[i] = c->m_targetVelocity[i] = 0.0f;
    const float r2 = CamRandom();
    const float r3 = CamRandom();
    float u[3] = {r3 - 0.5f, 1.0f, r2 - 0.5f};
    float n[3] = {c->m_target[0] - c->m_eye[0], c->m_target[1] - c->m_eye[1], c->m_target[2] - c->m_eye[2]};
    const float nl = CamLength(n);
    if (nl > kShootingCamEpsilon) {
        for (float& v : n) v /= nl;
        const float d = u[0] * n[0] + u[1] * n[1] + u[2] * n[2];
        // Removes the part of the tilted up vector that runs along the gaze, leaving it
        // perpendicular to the view.
        for (int32_t i = 0; i < 3; ++i) u[i] -= n[i] * d;
    }
    const float ul = CamLength(u);
    if (ul > kShootingCamEpsilon)
        for (int32_t i = 0; i < 3; ++i) c->m_up[i] = u[i] / ul;
    // Starts at 5 degrees; Update opens it to 50.
    c->SetFov(0.0872664675f);
    c->StoreLookAt();
    return SwitchToShootingCamera(c);
}

void MGShootingCamTitle::GetGazeDirection(float* out) const {
    float s[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    if (const MGShootingEnvironment* env = MGShootingEnvironment::Instance())
        env->m_sunCycle.SunDirection(s, env->m_dayOfYear / 365.0f, env->m_hour / 24.0f);
    // The closing gaze keeps the sun's horizontal direction but mirrors its height at half size.
    // With 90 frames left y is 0.25 of the sun's y, and with none it is -0.5 of it.
    const float m[3] = {s[0], -0.5f * s[1], s[2]};
    const float f = float(m_framesLeft) / 180.0f;
    for (int32_t i = 0; i < 3; ++i) out[i] = m[i] + (s[i] - m[i]) * f;
    out[3] = 0.0f;
}

void MGShootingCamTitle::Update() {
    if (ShootingCamerasFrozen()) return;
    const CamAxes axes(m_view);
    if (m_framesLeft != 0) --m_framesLeft;
    float gaze[4];
    GetGazeDirection(gaze);
    for (int32_t i = 0; i < 3; ++i) {
        const float goal = m_eye[i] + gaze[i];
        float& u = m_targetVelocity[i];
        // The same spring as CamVelocityStep with a slower response and 2% damping. The eye itself
        // stays where Start put it.
        u = (u + (0.1f * (goal - m_target[i]) - u) * 0.01f) * 0.98f;
        m_target[i] += u;
    }
    // Skips the division once the count has reached zero.
    if (m_framesLeft != 0) {
        const float fov = GetFov();
        // Dividing the remaining change by the remaining frames gives equal steps, and the last
        // one, with a count of 1, lands on 50 degrees.
        SetFov(fov + (0.87266463f - fov) / float(m_framesLeft));
    }
    for (int32_t i = 0; i < 3; ++i) m_up[i] = axes.y[i];
}

void MGShootingCamEnemy::Update() {
    if (ShootingCamerasFrozen()) return;
    const CamAxes axes(m_view);
    const float* d = ShootingDrift();
    // Without a core, or without bounds to aim at, the goal is the present target and the spring
    // merely slows the motion.
    float aim[3] = {m_target[0], m_target[1], m_target[2]};
    if (const MGShootingEnemyCore* core = MGShootingEnemyCore::First()) {
        MGShootingCube* cube = core->GetCube();
        const float blend = m_params.aimBlend;
        // The aim leans from the core cube toward the middle of the enemies by the blend.
        auto lean = [&](const ShootingVec4& lo, const ShootingVec4& hi) {
            const float mid[3] = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
            for (int32_t i = 0; i < 3; ++i) aim[i] = mid[i];
            // Without a cube to lean from, the middle of the bounds is the aim. Otherwise a cube
            // at 10, a middle at 20 and a blend of 0.25 give 12.5.
            if (cube == nullptr) return;
            const float* c = &cube->centre.x;
            for (int32_t i = 0; i < 3; ++i) aim[i] = c[i] + (mid[i] - c[i]) * blend;
        };
        // A nonzero mode frames the bounds of the living enemies, mode 0 only the bounds of the
        // core's own cube.
        if (m_params.aimMode != 0) {
            ShootingVec4 lo, hi;
            if (GetAliveEnemyBounds(&lo, &hi) != 0) lean(lo, hi);
        } else if (cube != nullptr) {
            const MGShootingCubeBounds b = cube->GetBounds();
            lean(b.min, b.max);
        }
    }
    CamVelocityStep(m_targetVelocity, aim, m_target, 0.1f, 0.1f);
    float t1[3];
    for (int32_t i = 0; i < 3; ++i) {
        float& u = m_targetVelocity[i];
        // Damps only the part that differs from the drift, so the target settles into moving along
        // with the world.
        u = d[i] + (u - d[i]) * 0.98f;
        t1[i] = m_target[i] + u;
    }
    float e1[3];
    float* v = m_eyeVelocity;
    if (m_params.motionMode == 1) {
        const MGShootingPlayer* player = MGShootingPlayer::Instance();
        const float* p = player != nullptr ? player->Position() : m_eye;
        const float* o = m_eyeOffset;
        float g[3];
        for (int32_t i = 0; i < 3; ++i) g[i] = p[i] - (axes.x[i] * o[0] + axes.y[i] * o[1] + axes.z[i] * o[2]);
        if (g[1] < 1.0f) g[1] = 1.0f;
        // The eye stays at least a unit nearer than the nearest enemy corner.
        ShootingVec4 lo, hi;
        if (GetAliveEnemyBoundsTransformed(&lo, &hi, m_view) != 0) {
            float q[3];
            // Adjusted in view space so that only the goal's depth changes; its place across the
            // screen stays the same.
            CamToView(m_view, g, q);
            if (hi.z - 1.0f > q[2]) {
                q[2] = hi.z - 1.0f;
                axes.ToWorld(q, g);
            }
        }
        CamVelocityStep(v, g, m_eye, 0.1f, 0.1f);
        for (int32_t i = 0; i < 3; ++i) e1[i] = m_eye[i] + v[i];
    } else {
        for (int32_t i = 0; i < 3; ++i) {
            // No goal in this mode: the inherited velocity dies away by 4% a frame. The eye coasts
            // about 48 times its starting velocity in all, so 0.1 carries it some 4.8 units.
            v[i] *= 0.96f;
            e1[i] = m_eye[i] + 2.0f * v[i];
        }
    }
    if (e1[1] < 1.0f) {
        e1[1] = 1.0f;
        // The eye bounces off the height limit at half speed: -0.4 becomes 0.2.
        if (v[1] < 0.0f) v[1] = -0.5f * v[1];
    }
    for (int32_t i = 0; i < 3; ++i) m_eye[i] = e1[i], m_target[i] = t1[i];
    CamEaseUp(m_up, axes.y, m_params.rollRate);
}

MGShootingCamGame::MGShootingCamGame() {
    m_eye[0] = 0.0f, m_eye[1] = 1.0f, m_eye[2] = -128.0f, m_eye[3] = 0.0f;
    m_target[0] = 0.0f, m_target[1] = 8.0f, m_target[2] = 0.0f, m_target[3] = 0.0f;
    m_up[0] = 0.0f, m_up[1] = 1.0f, m_up[2] = 0.0f, m_up[3] = 0.0f;
}

MGShootingCamGame* MGShootingCamGame::Start(const float* worldMatrix) {
    MGShootingCamGame* c = CreateShootingCamera<MGShootingCamGame>();
    if (c == nullptr) return nullptr;
    if (worldMatrix != nullptr) {
        const float* right = worldMatrix;
        const float* up = worldMatrix + 4;
        const float* forward = worldMatrix + 8;
        const float* position = worldMatrix + 12;
        for (int32_t i = 0; i < 3; ++i) {
            // The matrix rows are right, up, forward and position. The eye sits 8 units along the
            // matrix's right axis from the target, so the view looks back along that axis.
            c->m_target[i] = position[i] - 2.0f * forward[i];
            c->m_eye[i] = c->m_target[i] + 8.0f * right[i];
            c->m_up[i] = up[i];
        }
        c->StoreLookAt();
    }
    return SwitchToShootingCamera(c);
}

void MGShootingCamGame::Follow() {
    if (ShootingCamerasFrozen()) return;
    const MGShootingPlayer* player = MGShootingPlayer::Instance();
    if (player == nullptr) return;
    const CamAxes axes(m_view);
    const float* p = player->Position();
    float a[3], q[3];
    // The framing works on a point 2 units to the right of the player in the view, which leaves
    // the player left of it.
    for (int32_t i = 0; i < 3; ++i) a[i] = p[i] + 2.0f * axes.x[i];
    CamToView(m_view, a, q);
    float b[3], c[3];
    // The eye goal stays 8 units behind that point but follows it only faintly across the screen:
    // a point at view (4, 2, -8) gives (0.1, 0.1, 0).
    const float bq[3] = {0.025f * q[0], 0.05f * q[1], q[2] + 8.0f};
    axes.ToWorld(bq, b);
    const float cq[3] = {0.0f, 0.0f, q[2]};
    axes.ToWorld(cq, c);
    const float dv[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
    // Positive only when the view is rolled so that its right axis dips; just then the look-at
    // point also shifts sideways.
    const float s = std::fmax(0.0f, -axes.x[1]);
    if (s > 0.0f) {
        const float k = s * (dv[0] * axes.x[0] + dv[1] * axes.x[1] + dv[2] * axes.x[2]) * -0.05f;
        for (int32_t i = 0; i < 3; ++i) c[i] += axes.x[i] * k;
    }
    // The look-at point rises by a fifth of the player point's height in the view, 0.4 for a
    // height of 2.
    const float ky = 0.2f * (dv[0] * axes.y[0] + dv[1] * axes.y[1] + dv[2] * axes.y[2]);
    float t[3];
    for (int32_t i = 0; i < 3; ++i) t[i] = c[i] + axes.y[i] * ky;
    const float h = (t[1] + b[1]) * 0.5f;
    const float bt[3] = {b[0] - t[0], b[1] - t[1], b[2] - t[2]};
    // Eases toward a height difference of 0.8 of the distance. For an eye at 4, a look-at point at
    // 2 and a distance of 10, h is 3 and j is 4, so the eye goes to 4.06 and the point to 1.94.
    const float j = 0.4f * CamLength(bt);
    b[1] += (h + j - b[1]) * 0.02f;
    if (b[1] < 1.0f) b[1] = 1.0f;
    t[1] += (h - j - t[1]) * 0.02f;
    for (int32_t i = 0; i < 3; ++i) {
        // The target closes its gap faster than the eye, so the view turns toward the player
        // before the camera travels there.
        m_eye[i] += (b[i] - m_eye[i]) * 0.2f;
        m_target[i] += (t[i] - m_target[i]) * 0.5f;
    }
    CamEaseUp(m_up, axes.y, 0.01f);
    // Bank toward the enemy: lean the up axis to the plane through the eye goal, the player and a point
    // ahead and to the left of the view.
    const MGShootingEnemyCore* core = MGShootingEnemyCore::First();
    // The core cube only switches the bank on; its position does not enter the calculation. The
    // projection test guards the division below.
    if (core != nullptr && core->GetCube() != nullptr && std::fabs(m_projection[0]) > kShootingCamEpsilon) {
        // Half the view's width at depth 1 is 1 / m_projection[0], so this point lies at twice the
        // distance of the left screen edge.
        const float fq[3] = {-2.0f / m_projection[0], 0.0f, -1.0f};
        float f[3];
        axes.ToWorld(fq, f);
        const float fb[3] = {f[0] - b[0], f[1] - b[1], f[2] - b[2]};
        const float fp[3] = {f[0] - p[0], f[1] - p[1], f[2] - p[2]};
        float n[3] = {fb[1] * fp[2] - fb[2] * fp[1], fb[2] * fp[0] - fb[0] * fp[2], fb[0] * fp[1] - fb[1] * fp[0]};
        const float len = CamLength(n);
        if (len > kShootingCamEpsilon) {
            // A plane has two normals; taking the one on the side of the present up keeps the
            // camera from rolling over.
            const float sign = n[0] * m_up[0] + n[1] * m_up[1] + n[2] * m_up[2] < 0.0f ? -1.0f : 1.0f;
            for (int32_t i = 0; i < 3; ++i) m_up[i] += (n[i] * sign / len - m_up[i]) * 0.02f;
        }
    }
}

void MGShootingCamPlayer::Update() {
    if (ShootingCamerasFrozen()) return;
    const CamAxes axes(m_view);
    const float* d = ShootingDrift();
    const float dv[3] = {m_eye[0] - m_target[0], m_eye[1] - m_target[1], m_eye[2] - m_target[2]};
    const float l = CamLength(dv);
    // Used when eye and target coincide and there is no direction to orbit along.
    float offset[3] = {0.0f, 0.0f, 4.0f};
    if (l > kShootingCamEpsilon) {
        constexpr float kHalfPi = 1.5707963f;
        // Dividing by the distance keeps the arc length per frame constant, and the clamp stops a
        // close camera from turning more than a quarter circle. At a distance of 8 the angle is
        // 0.21, at 1 it is held at 1.57.
        float angle = m_orbitRate / l;
        angle = angle < -kHalfPi ? -kHalfPi : angle > kHalfPi ? kHalfPi : angle;
        const float* o = m_orbitAxis;
        float w[3];
        // The orbit axis is stored relative to the view, so it is turned into the world with the
        // present axes first.
        for (int32_t i = 0; i < 3; ++i) w[i] = axes.x[i] * o[0] + axes.y[i] * o[1] + axes.z[i] * o[2];
        // Pulls the orbit toward a radius of 8 by a tenth of the difference: a distance of 1 gives
        // 1.7, and 8 stays as it is.
        const float scale = ((8.0f - l) * 0.1f + l) / l;
        const float scaled[3] = {dv[0] * scale, dv[1] * scale, dv[2] * scale};
        float turn[16];
        MakeAxisRotation(w, angle, turn);
        for (int32_t j = 0; j < 3; ++j) offset[j] = scaled[0] * turn[j] + scaled[1] * turn[4 + j] + scaled[2] * turn[8 + j];
    }
    float g[3];
    for (int32_t i = 0; i < 3; ++i) g[i] = m_target[i] + offset[i];
    if (g[1] < 1.0f) g[1] = 1.0f;
    CamVelocityStep(m_eyeVelocity, g, m_eye, 0.1f, 0.1f);
    float e1[3];
    for (int32_t i = 0; i < 3; ++i) {
        // Damped relative to the drift, so the orbit is carried along with the moving world.
        m_eyeVelocity[i] = d[i] + (m_eyeVelocity[i] - d[i]) * m_driftCoupling;
        e1[i] = m_eye[i] + m_eyeVelocity[i];
    }
    float goal[3] = {m_target[0], m_target[1], m_target[2]};
    if (const MGShootingPlayer* player = MGShootingPlayer::Instance()) {
        const float* p = player->Position();
        const float pe[3] = {p[0] - e1[0], p[1] - e1[1], p[2] - e1[2]};
        const float k = 0.25f * CamLength(pe);
        // Aims to the player's right by a quarter of the distance, 2 units at 8 away, which puts
        // the player left of centre by a similar angle near or far.
        for (int32_t i = 0; i < 3; ++i) goal[i] = p[i] + axes.x[i] * k;
    }
    CamVelocityStep(m_targetVelocity, goal, m_target, 0.1f, 0.1f);
    for (int32_t i = 0; i < 3; ++i) {
        m_targetVelocity[i] *= 0.98f;
        m_target[i] += m_targetVelocity[i];
        m_eye[i] = e1[i];
    }
    CamEaseUp(m_up, axes.y, m_rollRate);
}

// Places the camera at once, without easing: the look-at point is 2 units right of the object in
// the reference view and the eye 8 units behind it. Null matrices leave the camera unchanged.
void MGShootingCamBase::PlaceBehind(const float* objectMatrix, const float* referenceView) {
    if (objectMatrix == nullptr || referenceView == nullptr) return;
    const CamAxes axes(referenceView);
    float q[3];
    CamToView(referenceView, objectMatrix + 12, q);
    const float tq[3] = {q[0] + 2.0f, q[1], q[2]};
    const float eq[3] = {q[0] + 2.0f, q[1], q[2] + 8.0f};
    float t[3], e[3];
    axes.ToWorld(tq, t);
    axes.ToWorld(eq, e);
    if (e[1] < 1.0f) {
        const float dv[3] = {e[0] - t[0], e[1] - t[1], e[2] - t[2]};
        const float flat[3] = {dv[0], 0.0f, dv[2]};
        if (CamLength(flat) <= kShootingCamEpsilon) {
            // The view runs straight up or down here, so the eye is put level with the target at
            // the same distance along -z.
            e[0] = t[0], e[1] = t[1], e[2] = t[2] - CamLength(dv);
        } else {
            const float lift = e[1] - 1.0f;
            // The lift is negative, so subtracting it raises the eye to height 1 exactly: an eye
            // at -2 gives a lift of -3. Its horizontal place does not change.
            e[0] = t[0] + dv[0], e[1] = t[1] + dv[1] - lift, e[2] = t[2] + dv[2];
        }
    }
    for (int32_t i = 0; i < 3; ++i) {
        m_eye[i] = e[i];
        m_target[i] = t[i];
        m_up[i] = axes.y[i];
    }
    m_eye[3] = m_target[3] = m_up[3] = 0.0f;
    StoreLookAt();
}

float ShootingRollRate(int32_t level) {
    if (level > 50) return 0.01f;
    // Falls in a straight line from 0.06 at level 0 to about 0.011 at level 50, since 0.0196 is
    // 1/51; higher levels use the flat 0.01.
    return 0.06f - float(level) * 0.019607844f * 0.05f;
}

void RemoveShootingCamera(CCameraBase* camera) {
    if (camera == nullptr || g_pActionCameraManager == nullptr) return;
    const auto* own = dynamic_cast<const MGShootingCamBase*>(camera);
    // Gallery cameras are removed by the m_id stored at creation, other cameras by the id they
    // report themselves.
    g_pActionCameraManager->RequestRemove(own != nullptr ? own->m_id : int32_t(camera->GetCameraId()), 0, 0);
}

}  // namespace MGShooting
