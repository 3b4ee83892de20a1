// The billiards camera: a wanted pose kept table-local by its origin, taken over by the view each frame; and
// the blend task that interpolates two poses into it.
#include "src/minigame/05Billiard/billiard_camera.h"

namespace mng_billiard {

// Poses travel in two stages: the blend task interpolates between two table-local poses and writes
// the result into the camera's wanted pose, and the camera's own Update then copies that into the
// pose the view is built from. The origin is added on the way in and subtracted on the way out, so
// callers work in table coordinates throughout. A blend needs a non-zero length before the task's
// Update writes anything.
CBilliardCamera::CBilliardCamera() = default;
CBilliardCamera::~CBilliardCamera() = default;

void CBilliardCamera::SetOrigin(const float origin[4]) {
    for (int i = 0; i < 4; ++i) m_origin[i] = origin[i];
}

EntityVec4* CBilliardCamera::GetPosition(EntityVec4* out) {
    // The inverse of SetPosition: with origin x 2, a position x of 3 is stored as 5 and read back
    // as 3. Changing the origin later leaves the stored eye in place and shifts what is read here.
    out->x = m_wantEye[0] - m_origin[0];
    out->y = m_wantEye[1] - m_origin[1];
    out->z = m_wantEye[2] - m_origin[2];
    out->w = m_wantEye[3] - m_origin[3];
    return out;
}

void CBilliardCamera::SetPosition(const EntityVec4& p, int64_t, int64_t) {
    m_wantEye[0] = m_origin[0] + p.x;
    m_wantEye[1] = m_origin[1] + p.y;
    m_wantEye[2] = m_origin[2] + p.z;
    m_wantEye[3] = m_origin[3] + p.w;
}

void CBilliardCamera::Update() {
    for (int i = 0; i < 4; ++i) {
        m_eye[i] = m_wantEye[i];
        m_target[i] = m_wantLookAt[i];
        m_up[i] = m_wantUp[i];
    }
    m_fov = m_wantFov;
}

void CBilliardCamera::SetFov(float radians) { m_wantFov = radians; }
float CBilliardCamera::GetFov() const { return m_wantFov; }

CBilliardTaskCamera::CBilliardTaskCamera(CBilliardCamera* camera) : CBilliardTask(kTaskCamera, 1), m_camera(camera) {
    ResetHandlers();
}

void CBilliardTaskCamera::Start(uint32_t frame, uint32_t length, int32_t curve, int32_t running) {
    // A frame past the end would give a fraction above 1 and push the view beyond its end pose.
    m_blend.frame = std::min(frame, length);
    m_blend.length = length;
    m_blend.curve = curve;
    m_blend.running = running;
}

void CBilliardTaskCamera::SetView(const float lookAt[4], const float eye[4], const float up[4]) {
    // With both ends equal, every fraction gives the same eye, look-at and up. The fields of view,
    // the frame and the length keep their values.
    for (BilliardCameraPose* pose : {&m_blend.from, &m_blend.to})
        for (int i = 0; i < 4; ++i) {
            pose->lookAt[i] = lookAt[i];
            pose->eye[i] = eye[i];
            pose->up[i] = up[i];
        }
}

float CBilliardTaskCamera::GetFraction() const {
    return m_blend.length == 0 ? 0.0f : float(m_blend.frame) / float(m_blend.length);
}

void CBilliardTaskCamera::SetFraction(float x) {
    const float f = float(m_blend.length) * x;
    // The fraction is cut down to a whole frame: length 30 and x 0.99 give frame 29. Negative
    // results become 0 first, because converting them to unsigned is undefined.
    m_blend.frame = f > 0.0f ? uint32_t(f) : 0u;
}

float CBilliardTaskCamera::CurrentT() const {
    const float u = GetFraction();
    // The ease-out covers most of the way early: half the frames give 1 - 0.5 * 0.5 = 0.75.
    return m_blend.curve == 1 ? 1.0f - (1.0f - u) * (1.0f - u) : u;
}

void CBilliardTaskCamera::Update() {
    Call(kBindState);
    if (m_blend.length == 0) return;
    // The frame advances before the pose is applied, so a 30-frame blend started at 0 first shows
    // 1/30 and reaches its end pose on the 30th update. After that the end pose is written again
    // each frame.
    if (m_blend.running == 1) m_blend.frame = std::min(m_blend.length, m_blend.frame + 1);
    Apply(CurrentT());
}

BilliardCameraPose CBilliardTaskCamera::CurrentPose() const {
    if (m_blend.length == 0) return m_blend.to;
    const float t = CurrentT();
    const BilliardCameraPose& a = m_blend.from;
    const BilliardCameraPose& b = m_blend.to;
    BilliardCameraPose now;
    for (int i = 0; i < 4; ++i) {
        now.eye[i] = a.eye[i] + (b.eye[i] - a.eye[i]) * t;
        now.lookAt[i] = a.lookAt[i] + (b.lookAt[i] - a.lookAt[i]) * t;
        now.up[i] = a.up[i] + (b.up[i] - a.up[i]) * t;
    }
    now.fov = a.fov + (b.fov - a.fov) * t;
    return now;
}

void CBilliardTaskCamera::BlendTo(const BilliardCameraPose& to, uint32_t frames, int32_t curve, int32_t running) {
    // Must run before m_blend.to and the frame change, since CurrentPose reads both. This lets a
    // new blend take over from a half-finished one without a jump.
    m_blend.from = CurrentPose();
    m_blend.to = to;
    Start(0, frames, curve, running);
}

void CBilliardTaskCamera::SnapTo(const BilliardCameraPose& to) {
    m_blend.from = m_blend.to = to;
    // Frame 1 of 1 gives fraction 1 and counts as done. A length of 0 would make Update skip the
    // camera.
    Start(1, 1, 0, 1);
}

void CBilliardTaskCamera::Apply(float t) {
    if (m_camera == nullptr) return;
    const BilliardCameraPose& a = m_blend.from;
    const BilliardCameraPose& b = m_blend.to;
    const auto lerp = [t](float x, float y) { return x + (y - x) * t; };
    EntityVec4 eye;
    eye.x = lerp(a.eye[0], b.eye[0]);
    eye.y = lerp(a.eye[1], b.eye[1]);
    eye.z = lerp(a.eye[2], b.eye[2]);
    eye.w = lerp(a.eye[3], b.eye[3]);
    m_camera->SetPosition(eye);
    for (int i = 0; i < 4; ++i) {
        // The look-at is written straight into the camera, so the origin is added by hand;
        // SetPosition does that for the eye. Up is a direction and takes no origin.
        m_camera->m_wantLookAt[i] = lerp(a.lookAt[i], b.lookAt[i]) + m_camera->m_origin[i];
        m_camera->m_wantUp[i] = lerp(a.up[i], b.up[i]);
    }
    m_camera->SetFov(lerp(a.fov, b.fov));
}

}  // namespace mng_billiard
