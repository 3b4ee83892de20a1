/*
 * Places the eye at the target plus a direction times a distance, then hands the result to the
 * base camera. Nearly all placements set those values and end in ApplyEye, which gets the eye from
 * the function in m_eyeFunc; CommitEye alone computes it directly. The ground-avoiding eye
 * function may also turn m_dir, so a later relative turn starts from the corrected direction.
 * Update does not move the eye: it chooses the near clip and copies the present placement to the
 * base.
 */
#include "src/minigame/19Golf/golf_camera.h"

#include <cmath>

#include "engine/base/angle.h"
#include "engine/base/fast_math.h"
#include "engine/collision/world_queries.h"
#include "src/action/action_manager.h"
#include "src/human.h"

namespace mng_golf {

namespace {

constexpr uint32_t kCameraCollisionMask = 0xFFFF;
constexpr float kCameraProbeRadius = 0.5f;
constexpr int32_t kCameraFrozenGameMode = 19;
// This kind also lies in the pass range 77-79, so it bends the eye's placement in its own way and
// is the one kind that moves the near clip.
constexpr int32_t kKindClipObstacle = 78;

bool IsCameraPassKind(int32_t kind) { return kind >= 77 && kind <= 79; }

struct CameraContact {
    GolfVec point;
    int32_t kind = 0;
};

ct::vec4 CameraV4(GolfVec v, float w = 0) { return ct::vec4{v.x, v.y, v.z, w}; }

CameraContact CameraContactOf(const ct::hit_result& hit) {
    // The kind is the second byte of the attribute: 0x4E00 gives 78.
    return {{hit.point.x, hit.point.y, hit.point.z, 0}, int32_t((hit.attribute >> 8) & 0xFF)};
}

bool CameraSweep(GolfVec from, GolfVec to, float radius, CameraContact* out) {
    const GolfVec d = to - from;
    const float length = Length3(d);
    // Equal end points have no direction to divide out, so they count as no hit. On any false
    // return the contact is left as it was.
    if (!(length > 0.0f)) return false;
    ct::moving_sphere s{};
    s.start = CameraV4(from, radius);
    s.direction = CameraV4(d / length);
    s.end = CameraV4(to, length);
    s.motion = CameraV4(d);
    ct::hit_result hit{};
    if (ct::sphere_sweep(&hit, s, kCameraCollisionMask) == 0) return false;
    *out = CameraContactOf(hit);
    return true;
}

bool CameraOverlap(GolfVec centre, CameraContact* out) {
    ct::sphere s{CameraV4(centre, kCameraProbeRadius)};
    ct::hit_result hit{};
    if (ct::sphere_overlap(&hit, s, kCameraCollisionMask) == 0) return false;
    *out = CameraContactOf(hit);
    return true;
}

float CameraWrap(float v) {
    // Takes off one turn at most, so 370 becomes 10 but 725 becomes 365. Exactly 360 or -360
    // stays.
    if (v > 360.0f) return v - 360.0f;
    if (v < -360.0f) return v + 360.0f;
    return v;
}

// The camera's turns take their sine and cosine from the engine's vector sincos.
GolfVec CameraRotY(GolfVec v, float degrees) {
    // Lane 0 holds the sine and lane 1 the cosine. Turning (0, 0, 1) by 90 degrees gives (1, 0,
    // 0).
    float sc[4];
    _mm_storeu_ps(sc, vqd::math_sincos_vec(DegToRad(degrees)));
    return {v.x * sc[1] + v.z * sc[0], v.y, -v.x * sc[0] + v.z * sc[1], v.w};
}
GolfVec CameraRotX(GolfVec v, float degrees) {
    float sc[4];
    _mm_storeu_ps(sc, vqd::math_sincos_vec(DegToRad(degrees)));
    return {v.x, v.y * sc[1] - v.z * sc[0], v.y * sc[0] + v.z * sc[1], v.w};
}

// Turns (0, 0, -1) by the tilt about x, then by the yaw + 180 about y.
GolfVec OrbitDirection(float yaw, float tilt) { return CameraRotY(CameraRotX(GolfVec{0, 0, -1, 0}, tilt), yaw + 180.0f); }

}  // namespace

CGolfCamera::CGolfCamera() { CCameraBase::SetFov(3.14159265358979f / 6.0f); }

CGolfCamera::~CGolfCamera() = default;

void CGolfCamera::CopyToBase() {
    const float* src[3] = {&m_eye.x, &m_target.x, &m_up.x};
    float* dst[3] = {CCameraBase::m_eye, CCameraBase::m_target, CCameraBase::m_up};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) dst[i][k] = src[i][k];
}

void CGolfCamera::WrapAngles() {
    m_pitch = CameraWrap(m_pitch);
    m_yaw = CameraWrap(m_yaw);
}

// The base gets the eye as it stood before. The direction and distance set here show only once a
// placement computes a new eye.
void CGolfCamera::Enter() {
    CopyToBase();
    m_eyeFunc = &CGolfCamera::EyeAvoidGround;
    m_dir = {0, 0, -1, 0};
    m_distance = 5.0f;
    m_pitch = 10.0f;
    m_yaw = 0.0f;
    m_placed = 1;
}

void CGolfCamera::Update() {
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == kCameraFrozenGameMode) return;
    // The lift is both the height of the sweep and its radius, so the sphere's underside runs
    // along the line from target to eye.
    const float lift = m_highClearance != 0 ? 2.0f : 1.0f;
    const GolfVec up{0, lift, 0, 0};
    CameraContact c;
    if (CameraSweep(m_target + up, m_eye + up, lift, &c) && c.kind == kKindClipObstacle)
        SetNearClip(m_highClearance != 0 ? 3.0f : 1.5f);
    else
        SetNearClip(0.5f);
    CopyToBase();
    // The request for high clearance lasts one update and must be set again for the next.
    m_highClearance = 0;
}

void CGolfCamera::ApplyEye(int32_t raise) {
    m_eye = (this->*m_eyeFunc)();
    WrapAngles();
    m_placed = 1;
    // Back to the ground-avoiding eye after every placement, so UsePlainEye counts for one
    // placement only.
    m_eyeFunc = &CGolfCamera::EyeAvoidGround;
    // The raise comes after the ground test, and the raised eye is not tested again.
    if (raise != 0) {
        m_eye.y += 0.5f;
        m_eye.x += m_dir.x * 2.0f;
        m_eye.z += m_dir.z * 2.0f;
    }
    // An eye on the target has no view direction: the base keeps its last view.
    if (Length3(m_eye - m_target) > 0.0f) CopyToBase();
}

GolfVec CGolfCamera::EyePlain() { return m_target + Unit3(m_dir) * m_distance; }

GolfVec CGolfCamera::EyeAvoidGround() {
    const GolfVec e0 = m_target + Unit3(m_dir) * m_distance;
    auto toward = [&](GolfVec p) {
        m_dir = Unit3(GolfVec{p.x, p.y + 0.001f, p.z, 0} - m_target);
        return m_target + m_dir * m_distance;
    };
    // Keeps the eye's old height over the first eye point; kind 78 also keeps the old elevation.
    auto level = [&](int32_t kind, float height) {
        // m_eye still holds the previous placement while this runs, which is what makes the old
        // height available to the callers.
        const float oldY = m_dir.y;
        m_dir = Unit3(GolfVec{e0.x, height, e0.z, 0} - m_target);
        // Putting the old y back leaves the direction off unit length, so the return normalises
        // again to keep the distance right.
        if (kind == kKindClipObstacle) m_dir.y = oldY;
        return m_target + Unit3(m_dir) * m_distance;
    };
    CameraContact c;
    // Drops a probe from 5 units above the wanted eye. On solid ground the direction is turned to
    // the contact, but the eye keeps its full distance along that line.
    if (CameraSweep(e0 + GolfVec{0, 5, 0, 0}, e0, kCameraProbeRadius, &c)) {
        if (!IsCameraPassKind(c.kind)) return toward(c.point);
        CameraContact last = c;
        // Searches under a pass kind for solid ground, starting 0.5, 1.0, 1.5 and 2.0 below the
        // latest contact. A miss only moves on to the next depth.
        for (int i = 1; i <= 4; ++i) {
            CameraContact next;
            if (!CameraSweep(last.point - GolfVec{0, 0.5f * float(i), 0, 0}, e0, kCameraProbeRadius, &next)) continue;
            if (!IsCameraPassKind(next.kind)) return toward(next.point);
            last = next;
        }
        return level(last.kind, m_eye.y);
    }
    if (!CameraOverlap(e0, &c)) return e0;
    if (IsCameraPassKind(c.kind)) return level(c.kind, m_eye.y + 0.001f);
    return toward(c.point);
}

void CGolfCamera::SetBehind(float yaw, int32_t raise) {
    // With yaw 0 the direction is about (0, 0.17, 0.98), so at 6.8 the plain eye stands some 1.2
    // above the target and 6.7 along +z.
    m_dir = OrbitDirection(yaw, 10.0f);
    m_distance = 6.8f;
    m_yaw = yaw;
    ApplyEye(raise);
}

void CGolfCamera::SetOrbitAndYaw(float yaw, float pitch, float distance, int32_t raise) {
    m_dir = OrbitDirection(yaw, pitch + 10.0f);
    m_yaw = yaw;
    m_distance = distance;
    ApplyEye(raise);
}

// Leaves m_yaw alone, so a following TurnYaw turns the new direction but counts from the older
// yaw.
void CGolfCamera::SetOrbit(GolfVec target, float distance, float yaw, float pitch) {
    m_target = target;
    m_distance = distance;
    m_dir = OrbitDirection(yaw, pitch + 10.0f);
    ApplyEye(0);
}

void CGolfCamera::LookAtFrom(GolfVec target, GolfVec from, float tilt) {
    m_target = target;
    m_distance = Length3(target - from);
    const GolfVec u = Unit3(from - target);
    // Converts degrees to 65536 steps a turn: 90 becomes 16384.
    const int32_t a = int32_t(tilt * 182.04445f);
    const float s = vqd::angle16_sin(a), c = vqd::angle16_cos(a);
    m_dir = {u.x, u.y * c - u.z * s, u.y * s + u.z * c, 0};
    ApplyEye(0);
}

void CGolfCamera::SetPuttView(GolfVec target) {
    m_target = target;
    m_distance = 6.8f;
    // Tilts the direction already held, so repeated calls add up.
    m_dir = CameraRotX(m_dir, 10.0f);
    ApplyEye(0);
}

void CGolfCamera::FocusAt(Human* human, float lift, float distance) {
    m_placed = 0;
    EntityVec4 p;
    if (human != nullptr) human->GetPosition(&p);
    m_target = {p.x, p.y + lift, p.z, 0};
    m_distance = distance;
    m_dir = {0.58f, 0.15f, -0.17f, 0};
    // Turns the fixed direction to about (0.17, 0.15, 0.58) and adds 270 to the yaw, whatever it
    // was before.
    TurnYaw(270.0f);
    // Placed once more, so that a plain eye asked for before the close-up serves only the turn and the
    // close-up itself keeps clear of the ground.
    ApplyEye(0);
}

void CGolfCamera::FocusHuman(Human* human, int32_t) { FocusAt(human, 1.25f, 2.76f); }
void CGolfCamera::FocusHumanWide(Human* human) { FocusAt(human, 0.25f, 8.0f); }

void CGolfCamera::TurnYaw(float degrees) {
    m_yaw += degrees;
    m_dir = CameraRotY(m_dir, degrees);
    ApplyEye(0);
}

// Skips m_eyeFunc and thus the ground test, and leaves a pending plain eye pending. The yaw
// returned is already wrapped.
float CGolfCamera::CommitEye() {
    m_eye = m_target + Unit3(m_dir) * m_distance;
    CopyToBase();
    WrapAngles();
    return m_yaw;
}

}  // namespace mng_golf
