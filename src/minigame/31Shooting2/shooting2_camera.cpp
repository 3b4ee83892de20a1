/*
 * Runs the second gallery's shot cameras and the two-sample history that links them. The history
 * records the camera in use, and the difference between its samples gives the motion that a blend,
 * player-to-enemy or orbit shot carries on from. A shared factory makes the cameras, and their
 * updates then ease eye, target and up toward a goal, reading the current axes from m_view and
 * standing still in the frozen game mode. Starting a blend or orbit shot also requests the switch
 * to it, while the play and player-to-enemy starts only return the new camera.
 */
#include "src/minigame/31Shooting2/shooting2_camera.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/base/fast_math.h"
#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity.h"
#include "src/minigame/26Shooting/shooting_camera.h"
#include "src/minigame/31Shooting2/shooting2_enemy.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_obj.h"
#include "src/minigame/31Shooting2/shooting2_player.h"
#include "src/minigame/31Shooting2/shooting2_title.h"
#include "src/minigame/31Shooting2/shooting2_view_frustum.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
MGShooting2CamHistory* g_shooting2CamHistory = nullptr;
constexpr float kShooting2CamEpsilon = 1.1920929e-7f;
constexpr float kShooting2BaseFov = 0.87266463f;

// Makes a camera, names it and gives it to the manager. The result is null without a manager, when
// the manager refuses the camera, or when the lookup by id does not find a T.
template <class T>
T* CreateShooting2Camera() {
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
    T* found = dynamic_cast<T*>(g_pActionCameraManager->FindCamera(int32_t(id)));
    // The id is kept in the camera because the later switch request names it by id, not by
    // pointer.
    if (found != nullptr) found->m_id = int32_t(id);
    return found;
}

// Passes null straight through, so a start function can return the result of this call directly.
template <class T>
T* SwitchToShooting2Camera(T* camera) {
    if (camera != nullptr && g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestSwitch(camera->m_id, 1, 0);
    return camera;
}

// Pops the heap category on every way out, including the early return after a failed creation.
struct Cam2HeapScope {
    Cam2HeapScope() { vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0); }
    ~Cam2HeapScope() { vqd::heap_pop_category(); }
};

float Cam2Random() { return float(Random15()) / 32767.0f; }
float Cam2Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Cam2Length(const float* v) { return std::sqrt(Cam2Dot(v, v)); }
// The result is built in r first, so out may be the same array as a or b.
void Cam2Cross(const float* a, const float* b, float* out) {
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}
// v scaled to unit length; false (v untouched) when it is at most epsilon long.
bool Cam2Normalise(float* v) {
    const float l = Cam2Length(v);
    // Written as a negated comparison so that a NaN length also counts as failure.
    if (!(l > kShooting2CamEpsilon)) return false;
    for (int32_t i = 0; i < 3; ++i) v[i] /= l;
    return true;
}
bool Cam2Finite(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// The rows of a look-at view matrix (row vectors): x, y, z axes in its columns, the translation last.
void Cam2LookAt(const float* eye, const float* target, const float* up, float* m) {
    // z points from the target back to the eye, so the camera looks along its own negative z. When
    // eye and target coincide there is no direction, and world z is used.
    float z[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    if (!Cam2Normalise(z)) z[0] = 0.0f, z[1] = 0.0f, z[2] = 1.0f;
    float x[3];
    Cam2Cross(up, z, x);
    // An up vector parallel to the line of sight gives a zero cross product; world x then stands
    // in.
    if (!Cam2Normalise(x)) x[0] = 1.0f, x[1] = 0.0f, x[2] = 0.0f;
    float y[3];
    Cam2Cross(z, x, y);
    for (int32_t r = 0; r < 3; ++r) {
        m[4 * r + 0] = x[r];
        m[4 * r + 1] = y[r];
        m[4 * r + 2] = z[r];
        m[4 * r + 3] = 0.0f;
    }
    // Minus the eye's projection on each axis, which puts the eye at the view-space origin. With
    // the eye at (0, 0, 8) looking at the origin, m[14] is -8 and the target lies at view z -8.
    m[12] = -Cam2Dot(x, eye);
    m[13] = -Cam2Dot(y, eye);
    m[14] = -Cam2Dot(z, eye);
    m[15] = 1.0f;
}

void Cam2ToView(const float* m, const float* p, float* out) {
    for (int32_t c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

// The damped spring the motion laws use: the velocity chases a times the remaining distance by b.
void Cam2VelocityStep(float* v, const float* goal, const float* position, float a, float b) {
    // With the goal 10 away, v at 0 and a and b both 0.1, the wanted speed is 1 and v becomes 0.1
    // on this step.
    for (int32_t i = 0; i < 3; ++i) v[i] += (a * (goal[i] - position[i]) - v[i]) * b;
}

// v turned about the unit axis w by angle (right-handed), through the galleries' shared axis turn.
void Cam2Rotate(const float* v, const float* w, float angle, float* out) {
    float turn[16];
    MakeAxisRotation(w, angle, turn);
    for (int32_t j = 0; j < 3; ++j) out[j] = v[0] * turn[j] + v[1] * turn[4 + j] + v[2] * turn[8 + j];
}

// Falls back to a static zero vector, so callers can read the result without a null check.
const float* Cam2Drift() {
    static const float kNone[4] = {};
    const MGShooting2Environment* env = MGShooting2Environment::Instance();
    return env != nullptr ? env->m_driftVelocity : kNone;
}

const float* Cam2PlayerPosition() {
    static const float kOrigin[4] = {};
    const MGShooting2Player* p = MGShooting2Player::Instance();
    return p != nullptr ? p->m_position : kOrigin;
}

// The plane is a normal n and an offset w, so that dot(n, p) + w is the height of p above it.
// Without an environment the ground is y = 0.
void Cam2GroundPlane(const float* point, float* n, float* w) {
    if (const MGShooting2Environment* env = MGShooting2Environment::Instance()) {
        env->GetGroundPlane(point, n, w);
        return;
    }
    n[0] = 0.0f, n[1] = 1.0f, n[2] = 0.0f, n[3] = 0.0f;
    *w = 0.0f;
}

void Cam2Set(float* dst, const float* src) {
    dst[0] = src[0], dst[1] = src[1], dst[2] = src[2], dst[3] = 0.0f;
}
}  // namespace

MGShooting2CamHistory::MGShooting2CamHistory() {
    for (MGShooting2CamSample& e : m_entries) {
        e.time = 0.0f;
        e.fov = 0.0f;
        for (float* v : {e.eye, e.target})
            for (int32_t i = 0; i < 4; ++i) v[i] = -FLT_MAX;
        for (float* m : {e.view, e.projection})
            for (int32_t i = 0; i < 16; ++i) m[i] = -FLT_MAX;
    }
    g_shooting2CamHistory = this;
}

MGShooting2CamHistory::~MGShooting2CamHistory() { ClearInstance(); }

void MGShooting2CamHistory::ClearInstance() {
    // Clears the pointer only if it still names this object; destroying an older history must not
    // unhook a newer one.
    if (g_shooting2CamHistory == this) g_shooting2CamHistory = nullptr;
}

MGShooting2CamHistory* MGShooting2CamHistory::Instance() { return g_shooting2CamHistory; }

void MGShooting2CamHistory::Record(MGShooting2CamSample& entry, const CCameraBase* camera, float time) {
    // The time is written even without a camera, while the slot's pose keeps its earlier values.
    entry.time = time;
    if (camera == nullptr) return;
    entry.fov = camera->GetFov();
    std::memcpy(entry.eye, camera->m_eye, sizeof entry.eye);
    std::memcpy(entry.target, camera->m_target, sizeof entry.target);
    std::memcpy(entry.view, camera->m_view, sizeof entry.view);
    std::memcpy(entry.projection, camera->m_projection, sizeof entry.projection);
}

void MGShooting2CamHistory::Reset() {
    const CCameraBase* c = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    // Both slots get the same pose but times 0 and 1, so the velocities come out as exactly zero
    // over a valid time span.
    Record(m_entries[0], c, 0.0f);
    Record(m_entries[1], c, 1.0f);
    m_latest = 1;
    m_clock = 1.0f;
}

void MGShooting2CamHistory::Update(float dt) {
    // Across a cut the two samples would belong to different shots, and their difference would
    // look like a huge velocity.
    if (g_pActionCameraManager != nullptr && g_pActionCameraManager->m_cut != 0) {
        Reset();
        return;
    }
    // Flips between slots 0 and 1, so the other slot still holds the previous sample when the
    // velocity is taken.
    m_latest = m_latest >= 1 ? 0 : m_latest + 1;
    m_clock += dt;
    Record(m_entries[m_latest],
           g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr, m_clock);
}

void MGShooting2CamHistory::Velocity(int32_t which, float* out) const {
    const MGShooting2CamSample& a = m_entries[m_latest];
    const MGShooting2CamSample& b = m_entries[m_latest == 0 ? 1 : 0];
    const float span = a.time - b.time;
    for (int32_t i = 0; i < 4; ++i) out[i] = 0.0f;
    // A stopped clock (time scale 0) gives two samples at one time: no motion rather than a division by 0.
    if (std::fabs(span) <= kShooting2CamEpsilon) return;
    const float* pa = which == 0 ? a.eye : a.target;
    const float* pb = which == 0 ? b.eye : b.target;
    // An eye that moved 0.5 over a span of 0.5 gives a velocity of 1.
    for (int32_t i = 0; i < 3; ++i) out[i] = (pa[i] - pb[i]) / span;
}

void MGShooting2CamHistory::GetEyeVelocity(float* out) const { Velocity(0, out); }
void MGShooting2CamHistory::GetTargetVelocity(float* out) const { Velocity(1, out); }

bool Shooting2CamerasFrozen() {
    return g_pActionManager != nullptr && g_pActionManager->m_gameMode == kShooting2FrozenGameMode;
}

void MGShooting2CamBase::StoreLookAt() { Cam2LookAt(m_eye, m_target, m_up, m_view); }

void MGShooting2CamBase::SetUpFromHistory() {
    const MGShooting2CamHistory* h = MGShooting2CamHistory::Instance();
    // Without a history the camera keeps the pose it was constructed with, and no look-at matrix
    // is stored.
    if (h == nullptr) return;
    const MGShooting2CamSample& s = h->Latest();
    Cam2Set(m_eye, s.eye);
    Cam2Set(m_target, s.target);
    // The second column of the view matrix is the recorded camera's y axis in world space, which
    // keeps any roll it had.
    const float up[3] = {s.view[1], s.view[5], s.view[9]};
    Cam2Set(m_up, up);
    h->GetEyeVelocity(m_eyeVelocity);
    h->GetTargetVelocity(m_targetVelocity);
    SetFov(s.fov);
    StoreLookAt();
}

// ---- play camera

void MGShooting2CamGame::Frame(const MGShooting2CamGame* camera, float* eye, float* target, const float* up,
                               const float* p) {
    // Works out the goal pose for the play camera and writes it only to eye and target, so the
    // caller decides whether to jump there or ease. The placing is done in a frame whose z opposes
    // the viewing direction; its axes are orthonormal, so toWorld undoes toFrame.
    float z[3] = {-camera->m_direction[0], -camera->m_direction[1], -camera->m_direction[2]};
    if (!Cam2Normalise(z)) z[0] = 0.0f, z[1] = 0.0f, z[2] = 1.0f;
    float x[3];
    Cam2Cross(up, z, x);
    if (!Cam2Normalise(x)) x[0] = 1.0f, x[1] = 0.0f, x[2] = 0.0f;
    float y[3];
    Cam2Cross(z, x, y);
    auto toFrame = [&](const float* q, float* out) {
        out[0] = Cam2Dot(x, q), out[1] = Cam2Dot(y, q), out[2] = Cam2Dot(z, q);
    };
    auto toWorld = [&](const float* q, float* out) {
        for (int32_t i = 0; i < 3; ++i) out[i] = x[i] * q[0] + y[i] * q[1] + z[i] * q[2];
        out[3] = 0.0f;
    };
    const float* P = Cam2PlayerPosition();
    float pv[3];
    toFrame(P, pv);
    const MGShooting2EnemyCube* enemy = MGShooting2EnemyCube::FirstCore();
    MGShooting2Cube* cube = enemy != nullptr ? enemy->Cube() : nullptr;
    float rel[3] = {0.0f, 0.0f, 1.0f};
    // The core cube's own centre, not the middle of its formation: the player is set off from the core.
    if (cube != nullptr) {
        const float* c = &cube->centre.x;
        for (int32_t i = 0; i < 3; ++i) rel[i] = c[i] - P[i];
    }
    float n[3];
    toFrame(rel, n);
    if (!Cam2Normalise(n)) n[0] = 0.0f, n[1] = 0.0f, n[2] = 1.0f;
    // The wanted place of the player in the picture, opposite the enemy and at most 0.4 of the
    // half-size from the centre. An enemy directly to the right gives n = (1, 0, 0) and puts the
    // player at -0.4 across.
    const float o[2] = {-0.4f * n[0], -0.4f * n[1]};
    const float p00 = p[0], p11 = p[5];
    // Turns that picture offset into a sideways shift at distance 8 by dividing by the projection
    // scale. The aim point moves toward the enemy, which pushes the player the other way.
    const float a[3] = {pv[0] - (p00 != 0.0f ? 8.0f * o[0] / p00 : 0.0f), pv[1] - (p11 != 0.0f ? 8.0f * o[1] / p11 : 0.0f),
                        pv[2]};
    const float back[3] = {a[0], a[1], a[2] + 8.0f};
    toWorld(a, target);
    toWorld(back, eye);
    if (cube == nullptr || p00 == 0.0f || p11 == 0.0f) return;
    // Back off along the line to the player until the enemy's formation is inside the four side planes.
    float planes[4][4] = {};
    MGShooting2ViewFrustum::MakeSidePlanes(planes, p);
    float V[16];
    Cam2LookAt(eye, target, up, V);
    float w[3];
    Cam2ToView(V, P, w);
    // w becomes the unit direction from the eye to the player in view space; the eye slides along
    // this line.
    if (!Cam2Normalise(w)) return;
    // Starting from 0 and keeping the smallest ratio means the eye can only move away from the
    // player, never closer.
    float m = 0.0f;
    for (const float* normal : planes) {
        const float d = cube->GetMinTransformed(normal, V);  // the plane's own d included
        const float dw = Cam2Dot(normal, w);
        // A player lying in a side plane gives no ratio: that plane does not move the eye.
        if (std::fabs(dw) <= kShooting2CamEpsilon) continue;
        // A negative d means part of the formation is outside this plane. With d = -2 and dw =
        // 0.5, k is -4, so the eye must go back 4 units.
        const float k = d / dw;
        m = k < m ? k : m;
    }
    const float sv[3] = {m * w[0], m * w[1], m * w[2]};
    for (int32_t i = 0; i < 3; ++i) {
        const float X = V[4 * i + 0], Y = V[4 * i + 1], Z = V[4 * i + 2];
        eye[i] += X * sv[0] + Y * sv[1] + Z * sv[2];
        // The target takes only the sideways part of the step. Eye minus target therefore changes
        // along z alone, and the viewing direction stays as it was.
        target[i] += X * sv[0] + Y * sv[1];
    }
}

// Jumps straight to the framed pose, where Update would ease toward it. Framing uses world y as
// up; the resulting view's own y axis is then stored, so that m_up is at right angles to the line
// of sight.
void MGShooting2CamGame::Aim(float fov) {
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    Frame(this, m_eye, m_target, kUp, m_projection);
    float view[16];
    Cam2LookAt(m_eye, m_target, kUp, view);
    const float up[3] = {view[1], view[5], view[9]};
    Cam2Set(m_up, up);
    std::memcpy(m_view, view, sizeof view);
    SetFov(fov);
}

void MGShooting2CamGame::SetUp(float fov, float height) {
    // x and z alone have length 1, so height is the slope of the view. At -0.56568545 the camera
    // looks down by about 29.5 degrees.
    float d[3] = {-0.70710677f, height, -0.70710677f};
    Cam2Normalise(d);
    Cam2Set(m_direction, d);
    Aim(fov);
}

MGShooting2CamGame* MGShooting2CamGame::Start(const MGShooting2CamGameParams* params) {
    Cam2HeapScope heap;
    MGShooting2CamGame* c = CreateShooting2Camera<MGShooting2CamGame>();
    if (c == nullptr) return nullptr;
    // Null parameters mean the default field of view and height.
    const MGShooting2CamGameParams p = params != nullptr ? *params : MGShooting2CamGameParams{};
    c->SetUp(p.fov, p.height);
    return c;
}

void MGShooting2CamGame::Reaim(MGShooting2CamGame* camera, const MGShooting2CamGameParams* params) {
    if (camera == nullptr) return;
    const MGShooting2CamGameParams p = params != nullptr ? *params : MGShooting2CamGameParams{};
    float hd[3] = {0.0f, 0.0f, 1.0f};
    if (const MGShooting2CamHistory* h = MGShooting2CamHistory::Instance()) {
        const float* v = h->Latest().view;
        // The current forward direction flattened onto the horizontal. A camera looking straight
        // up or down leaves nothing to normalise, and the heading stays at world z.
        float f[3] = {-v[2], 0.0f, -v[10]};
        if (Cam2Normalise(f)) hd[0] = f[0], hd[1] = f[1], hd[2] = f[2];
    }
    static const float kNoDrift[4] = {};
    const MGShooting2Environment* env = MGShooting2Environment::Instance();
    const float* W = env != nullptr ? env->m_driftDir : kNoDrift;
    const float c = Cam2Dot(W, hd);
    // Keeps the heading at least partly against the drift. Adding W times (-0.5 - c) brings the
    // dot product with a unit W to -0.5: for a heading and drift both (0, 0, 1), c is 1, h2 is (0,
    // 0, -0.5) and the heading flips to (0, 0, -1). With zero drift the heading is unchanged.
    if (c > -0.5f) {
        float h2[3];
        for (int32_t i = 0; i < 3; ++i) h2[i] = hd[i] + W[i] * (-0.5f - c);
        if (Cam2Normalise(h2)) hd[0] = h2[0], hd[1] = h2[1], hd[2] = h2[2];
        else hd[0] = -W[0], hd[1] = -W[1], hd[2] = -W[2];
    }
    float d[3] = {hd[0], p.height, hd[2]};
    Cam2Normalise(d);
    Cam2Set(camera->m_direction, d);
    camera->Aim(p.fov);
}

void MGShooting2CamGame::Update() {
    if (Shooting2CamerasFrozen()) return;
    // The goal is framed with the camera's present y axis instead of world y, so any roll left in
    // the view is not snapped away.
    const float Y[3] = {m_view[1], m_view[5], m_view[9]};
    float eg[4], tg[4];
    Frame(this, eg, tg, Y, m_projection);
    for (int32_t i = 0; i < 3; ++i) {
        // The eye covers 4% of its remaining distance and the target 6%, so the aim settles sooner
        // than the position.
        m_eye[i] += (eg[i] - m_eye[i]) * 0.04f;
        m_target[i] += (tg[i] - m_target[i]) * 0.06f;
    }
    // Moves up 1% of the way to world y, which slowly levels the picture.
    const float up[3] = {Y[0] - Y[0] * 0.01f, Y[1] + (1.0f - Y[1]) * 0.01f, Y[2] - Y[2] * 0.01f};
    Cam2Set(m_up, up);
}

// Negative levels use the first level's field of view, but the height is computed from the level
// as given.
MGShooting2CamGameParams MGShooting2LevelStartParams(int32_t level) {
    // The camera widens over each phase of the level table; past the last level it stays at its widest.
    const int32_t from = level < 0 ? 0 : level;
    const int32_t n = kShooting2PhaseTable[MGShooting2PhaseOf(from)].levels;
    int32_t i = MGShooting2LevelInPhase(from);
    if (i > n - 1) i = n - 1;
    MGShooting2CamGameParams p;
    // Divides by n - 1 so that the last level reaches the full widening, which requires phases of
    // at least two levels. In a phase of 20, index 10 gives about 1.056 radians.
    p.fov = kShooting2BaseFov + 0.34906596f * float(i) / float(n - 1);
    // Level 0 gives -0.5657 and level 99 about -0.2828, so the view flattens as levels rise.
    // Unlike the field of view, this is not clamped.
    p.height = float(level) * 0.01010101f * 0.28284273f - 0.56568545f;
    return p;
}

// ---- blend camera

MGShooting2CamLerp* MGShooting2CamLerp::Start(CCameraBase* destination, float frames) {
    MGShooting2CamLerp* c = CreateShooting2Camera<MGShooting2CamLerp>();
    if (c == nullptr) return nullptr;
    c->m_framesLeft = frames;
    // Only the pointer is kept and Update reads through it, so the destination must stay alive as
    // long as this camera is updated.
    c->m_destination = destination;
    c->SetUpFromHistory();
    return SwitchToShooting2Camera(c);
}

void MGShooting2CamLerp::Update() {
    if (Shooting2CamerasFrozen() || m_destination == nullptr) return;
    const float g = m_destination->GetFov();
    const float* ge = m_destination->m_eye;
    const float* gt = m_destination->m_target;
    const float* gu = m_destination->m_up;
    // Once the frames are used up, the camera copies the destination on each update and so follows
    // it exactly.
    if (m_framesLeft <= 0.0f) {
        std::memcpy(m_eye, ge, sizeof m_eye);
        std::memcpy(m_target, gt, sizeof m_target);
        std::memcpy(m_up, gu, sizeof m_up);
        SetFov(g);
        return;
    }
    // The share of the remaining gap closed in this step grows as the frames run out: 1/31 with 60
    // left, 1/2 with 2 left and 2/3 with 1 left.
    const float k = 1.0f / (m_framesLeft * 0.5f + 1.0f);
    m_framesLeft -= 1.0f;
    const float y[3] = {m_view[1], m_view[5], m_view[9]};
    float up[3];
    for (int32_t i = 0; i < 3; ++i) {
        // The inherited motion fades by the same k that strengthens the pull to the destination,
        // so the old shot's movement does not stop abruptly.
        m_eyeVelocity[i] *= 1.0f - k;
        m_targetVelocity[i] *= 1.0f - k;
        const float e1 = m_eye[i] + m_eyeVelocity[i];
        const float t1 = m_target[i] + m_targetVelocity[i];
        m_eye[i] = e1 + (ge[i] - e1) * k;
        m_target[i] = t1 + (gt[i] - t1) * k;
        up[i] = y[i] + (gu[i] - y[i]) * k;
    }
    // If the mixed up vector vanishes, the previous m_up is kept.
    if (Cam2Normalise(up)) Cam2Set(m_up, up);
    SetFov(GetFov() + (g - GetFov()) * k);
}

// ---- player-to-enemy camera

MGShooting2CamPlayer2Enemy* MGShooting2CamPlayer2Enemy::Start(const MGShooting2CamPlayer2EnemyParams* params) {
    Cam2HeapScope heap;
    MGShooting2CamPlayer2Enemy* c = CreateShooting2Camera<MGShooting2CamPlayer2Enemy>();
    if (c == nullptr) return nullptr;
    const MGShooting2CamPlayer2EnemyParams p = params != nullptr ? *params : MGShooting2CamPlayer2EnemyParams{};
    c->m_blendFrames = 15;
    c->m_rollFactor = p.rollFactor;
    c->m_rollTarget = p.rollTarget;
    c->m_rollFrames = p.rollFrames;
    c->SetUpFromHistory();
    return c;
}

bool MGShooting2CamPlayer2Enemy::GetEnemyCentre(float* out) {
    for (int32_t i = 0; i < 4; ++i) out[i] = 0.0f;
    // Prefers the first core and falls back to the first enemy of any kind.
    const MGShooting2EnemyCube* k = MGShooting2EnemyCube::FirstCore();
    if (k == nullptr) k = MGShooting2EnemyCube::First();
    if (k == nullptr || k->Cube() == nullptr) return false;
    float lo[4], hi[4];
    k->Cube()->GetBounds(lo, hi);
    for (int32_t i = 0; i < 3; ++i) out[i] = lo[i] + (hi[i] - lo[i]) * 0.5f;
    return true;
}

void MGShooting2CamPlayer2Enemy::Update() {
    if (Shooting2CamerasFrozen()) return;
    const float* P = Cam2PlayerPosition();
    const float* S = Cam2Drift();
    const float Y[3] = {m_view[1], m_view[5], m_view[9]};
    float u[3], c[4];
    if (GetEnemyCentre(c)) {
        for (int32_t i = 0; i < 3; ++i) u[i] = (c[i] - m_target[i]) * 0.05f;
    } else {
        float tv[4] = {};
        if (const MGShooting2CamHistory* h = MGShooting2CamHistory::Instance()) h->GetTargetVelocity(tv);
        // With no enemy to look at, the target keeps its recorded motion, and its difference from
        // the drift shrinks by 8%.
        for (int32_t i = 0; i < 3; ++i) u[i] = S[i] + (tv[i] - S[i]) * 0.92f;
    }
    float dir[3] = {P[0] - m_target[0], P[1] - m_target[1], P[2] - m_target[2]};
    if (!Cam2Normalise(dir)) dir[0] = 0.0f, dir[1] = 0.0f, dir[2] = 1.0f;
    // The eye's goal lies 3 units past the player on the line from the target, which keeps the
    // player between the camera and what it looks at.
    float g[3] = {P[0] + 3.0f * dir[0], P[1] + 3.0f * dir[1], P[2] + 3.0f * dir[2]};
    float n[4], w = 0.0f;
    Cam2GroundPlane(g, n, &w);
    const float h = Cam2Dot(n, g) + w;
    // Lifts the goal to at least 0.5 above the ground plane; a height of 0.2 is raised by 0.3.
    if (h < 0.5f)
        for (int32_t i = 0; i < 3; ++i) g[i] += n[i] * (0.5f - h);
    float v[3];
    for (int32_t i = 0; i < 3; ++i) v[i] = (g[i] - m_eye[i]) * 0.04f;
    if (m_blendFrames != 0) {
        // k runs from 1/15 to 1, so the velocity passes from the inherited one to this shot's own
        // law, and the last blend step already uses that law in full. The inherited velocities are
        // left unchanged meanwhile.
        const float k = 1.0f / float(m_blendFrames);
        for (int32_t i = 0; i < 3; ++i) {
            v[i] = m_eyeVelocity[i] + (v[i] - m_eyeVelocity[i]) * k;
            u[i] = m_targetVelocity[i] + (u[i] - m_targetVelocity[i]) * k;
        }
        --m_blendFrames;
    }
    float e1[3], t1[3];
    for (int32_t i = 0; i < 3; ++i) e1[i] = m_eye[i] + v[i], t1[i] = m_target[i] + u[i];
    float s = m_rollTarget;
    if (m_rollFrames > 1.0f) {
        // Dividing the remaining gap by the remaining frames gives equal steps: from 1 to 0.9 over
        // 60 frames, each is about -0.00167.
        m_rollFactor += (m_rollTarget - m_rollFactor) / m_rollFrames;
        m_rollFrames -= 1.0f;
        s = m_rollFactor;
    }
    float up[3];
    // s is the share of the old up axis that is kept. At 0.9, up turns a tenth of the way to the
    // ground normal on each update.
    for (int32_t i = 0; i < 3; ++i) up[i] = n[i] + (Y[i] - n[i]) * s;
    // A NaN or infinity stored in the pose would feed into the next update and never leave, so the
    // shot restarts from a fixed place beside the player.
    if (!Cam2Finite(e1) || !Cam2Finite(t1) || !Cam2Finite(up)) {
        for (int32_t i = 0; i < 3; ++i) t1[i] = P[i];
        e1[0] = P[0] + 4.0f, e1[1] = P[1] + 1.0f, e1[2] = P[2] + 4.0f;
        up[0] = 0.0f, up[1] = 1.0f, up[2] = 0.0f;
    }
    Cam2Set(m_eye, e1);
    Cam2Set(m_target, t1);
    Cam2Set(m_up, up);
}

// ---- player-orbit camera

MGShooting2CamPlayer* MGShooting2CamPlayer::Start(int32_t variant) {
    MGShooting2CamPlayer* c = CreateShooting2Camera<MGShooting2CamPlayer>();
    if (c == nullptr) return nullptr;
    c->SetUpFromHistory();
    for (float& v : c->m_push) v = 0.0f;
    c->m_zoomMode = 0;
    // This is an arc length per update, not an angle: Update divides it by the distance, so at 8
    // units the turn is about 12 degrees. The sign is picked at random.
    c->m_orbitRate = 1.6755161f;
    if (Cam2Random() < 0.5f) c->m_orbitRate = -c->m_orbitRate;
    c->m_driftCoupling = 0.98f;
    c->m_distance = 8.0f;
    float axis[3];
    // Variant 0 levels its roll quickly around a steep axis. The others level more slowly around a
    // flatter one, and variant 2 also comes close, sinks and zooms.
    if (variant == 0) {
        c->m_rollRate = 0.04f;
        axis[0] = Cam2Random() - 0.5f, axis[1] = 0.5f, axis[2] = 0.0f;
    } else {
        c->m_rollRate = Cam2Random() * 0.01f + 0.005f;
        axis[0] = Cam2Random() - 0.5f, axis[1] = 0.1f, axis[2] = 0.0f;
        if (variant == 2) {
            c->m_distance = 1.0f;
            c->m_push[1] = -0.0027222224f;
            c->m_zoomMode = 1;
        }
    }
    Cam2Normalise(axis);  // the height keeps it off zero
    Cam2Set(c->m_orbitAxis, axis);
    // The look-at point one unit ahead: the orbit's distance is measured from it.
    float dv[3] = {c->m_target[0] - c->m_eye[0], c->m_target[1] - c->m_eye[1], c->m_target[2] - c->m_eye[2]};
    const float l = Cam2Length(dv);
    if (l > kShooting2CamEpsilon)
        for (int32_t i = 0; i < 3; ++i) {
            c->m_target[i] = c->m_eye[i] + dv[i] / l;
            // The target velocity is divided by the same length as the offset, so the sweep of the
            // view stays in proportion to the shortened distance.
            c->m_targetVelocity[i] /= l;
        }
    c->StoreLookAt();
    return SwitchToShooting2Camera(c);
}

float MGShooting2CamPlayer::ZoomTarget(const float* q) {
    // A point level with the eye or behind it has no usable angle, so the base field of view is
    // returned.
    if (q[2] > -1.1920929e-7f) return kShooting2BaseFov;
    // The tangent of the half-angle needed to reach the far edge of the circle. The steps below
    // quarter a starting tangent of about 0.93 and stop at the last one that still covers r: for q
    // = (0, 0, -10), r is 0.1, which fits 0.233 but not 0.058, giving about 0.458 radians.
    const float r = -(std::sqrt(q[0] * q[0] + q[1] * q[1]) + 1.0f) / q[2];
    float level = vqd::math_tan(0.750545144f);
    for (int32_t k = 0; k < 16; ++k) {
        const float nextLevel = level * 0.25f;
        if (r > nextLevel) return 2.0f * vqd::math_atan(level);
        level = nextLevel;
    }
    return 2.0f * vqd::math_atan(level);
}

void MGShooting2CamPlayer::Update() {
    if (Shooting2CamerasFrozen()) return;
    const float X[3] = {m_view[0], m_view[4], m_view[8]};
    const float Y[3] = {m_view[1], m_view[5], m_view[9]};
    const float Z[3] = {m_view[2], m_view[6], m_view[10]};
    const float* S = Cam2Drift();
    const float D[3] = {m_eye[0] - m_target[0], m_eye[1] - m_target[1], m_eye[2] - m_target[2]};
    const float L = Cam2Length(D);
    // Used as it stands only when the eye sits on the target, where there is no direction to turn.
    float offset[3] = {0.0f, 0.0f, m_distance};
    if (L > kShooting2CamEpsilon) {
        constexpr float kHalfPi = 1.5707963f;
        float angle = m_orbitRate / L;
        // At a very short distance the quotient grows without bound, so a single step is held to a
        // quarter turn.
        angle = angle < -kHalfPi ? -kHalfPi : angle > kHalfPi ? kHalfPi : angle;
        const float* a = m_orbitAxis;
        float w[3];
        // The orbit axis is stored in camera axes and taken to world space here, so it turns along
        // with the view.
        for (int32_t i = 0; i < 3; ++i) w[i] = X[i] * a[0] + Y[i] * a[1] + Z[i] * a[2];
        // Closes a tenth of the gap to the wanted distance while turning: at L = 10 and a distance
        // of 8, the new length is 9.8.
        const float scale = ((m_distance - L) * 0.1f + L) / L;
        const float scaled[3] = {D[0] * scale, D[1] * scale, D[2] * scale};
        Cam2Rotate(scaled, w, angle, offset);
    }
    float g[3];
    for (int32_t i = 0; i < 3; ++i) g[i] = m_target[i] + offset[i];
    Cam2VelocityStep(m_eyeVelocity, g, m_eye, 0.1f, 0.1f);
    for (int32_t i = 0; i < 3; ++i) {
        m_eyeVelocity[i] += m_push[i];
        // Pulls the velocity 2% toward the drift, so the camera gradually travels along with it.
        m_eyeVelocity[i] = S[i] + (m_eyeVelocity[i] - S[i]) * m_driftCoupling;
    }
    float e[3] = {m_eye[0], m_eye[1], m_eye[2]};
    float n[4], w = 0.0f;
    Cam2GroundPlane(e, n, &w);
    const float h = Cam2Dot(n, e) + w;
    if (h < 1.0f)
        for (int32_t i = 0; i < 3; ++i) e[i] += n[i] * ((1.0f - h) * 0.5f);
    float e1[3];
    for (int32_t i = 0; i < 3; ++i) e1[i] = e[i] + m_eyeVelocity[i];
    // Without a player the goal is the present target, so the spring only brakes the remaining
    // motion.
    float G[3] = {m_target[0], m_target[1], m_target[2]};
    if (const MGShooting2Player* player = MGShooting2Player::Instance())
        G[0] = player->m_position[0], G[1] = player->m_position[1], G[2] = player->m_position[2];
    Cam2VelocityStep(m_targetVelocity, G, m_target, 0.1f, 0.1f);
    float t1[3];
    for (int32_t i = 0; i < 3; ++i) {
        m_targetVelocity[i] *= 0.98f;
        t1[i] = m_target[i] + m_targetVelocity[i];
    }
    const float up[3] = {Y[0] - Y[0] * m_rollRate, Y[1] + (1.0f - Y[1]) * m_rollRate, Y[2] - Y[2] * m_rollRate};
    float f = GetFov();
    if (m_zoomMode == 0) {
        f = kShooting2BaseFov + (f - kShooting2BaseFov) * 0.92f;
    } else {
        float view[16], q[3];
        // The zoom is measured from the pose about to be stored, because m_view still describes
        // the one before this step.
        Cam2LookAt(e1, t1, up, view);
        Cam2ToView(view, G, q);
        const float target = ZoomTarget(q);
        // Closes only 2% of the gap per update, which smooths the jumps between zoom steps.
        f = target + (f - target) * 0.98f;
    }
    Cam2Set(m_eye, e1);
    Cam2Set(m_target, t1);
    Cam2Set(m_up, up);
    SetFov(f);
}

// Only creates the camera; posing it and switching to it are left to the caller.
MGShooting2CamTitlePlayer* CreateShooting2TitleCamera() { return CreateShooting2Camera<MGShooting2CamTitlePlayer>(); }

void RemoveShooting2Camera(CCameraBase* camera) {
    if (camera == nullptr || g_pActionCameraManager == nullptr) return;
    // The id comes from GetCameraId because m_id belongs to the gallery's own camera base, and
    // this accepts any CCameraBase.
    g_pActionCameraManager->RequestRemove(int32_t(camera->GetCameraId()), 0, 0);
}

}  // namespace MGShooting
