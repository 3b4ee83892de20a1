/*
 * Aims the table camera during a shot, one step per call of Frame. Starting a view stores its
 * settings and enters Begin, which looks up the table and the camera and hands over to Frame.
 * Frame chooses the followed balls, derives the target, the eye and the fitted angle from them,
 * eases the view with a spring and writes the pose to the camera. It then advances m_phase from
 * waiting for motion to waiting for rest, until Finish sets the idle flag that lets another view
 * start. Frame and its helpers rely on the table pointer Begin has checked, while the camera may
 * be absent.
 */
#include "src/minigame/05Billiard/billiard_live_view.h"

#include <algorithm>
#include <cmath>

#include "engine/base/fast_math.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_view_fit.h"

namespace mng_billiard {

namespace {

constexpr float kLiveBallRadius = 0.029f;
// The 0.74 base height used by OrbitEyePoint plus the ball radius of 0.029.
constexpr float kLiveBallHeight = 0.769f;
constexpr float kLiveStiffness = 0.03125f, kLiveDamping = 0.5f;
constexpr float kLiveSnap = 1.5258789e-5f;
constexpr float kLiveSettled = 0.001f;
constexpr float kLiveMovingSpeed = 0.005f;
constexpr float kLivePi = 3.14159265f;

// One spring step per frame, with no time scaling: the velocity is updated in place and the new
// position returned. From rest at distance 1, the velocity becomes 0.03125, is halved to 0.015625,
// and the position moves by that much.
float SpringComponent(float current, float target, float& velocity) {
    velocity = (target - current) * kLiveStiffness + velocity;
    velocity = velocity - kLiveDamping * velocity;
    // This is the smallest normal float; anything tinier is flushed to zero.
    if (std::fabs(velocity) <= 1.1754944e-38f) velocity = 0.0f;
    // Snapping leaves the velocity alone; it halves each frame while the target stays put.
    return std::fabs(current + velocity - target) <= kLiveSnap ? target : current + velocity;
}

}  // namespace

BVec4 OrbitEyePoint(BVec4 centre, float heading, float elevation) {
    const float dx = vqd::math_cos(heading), dz = -vqd::math_sin(heading);
    constexpr float kRadius = 2.5f;
    // |c + t d|^2 = r^2 with |d| = 1.
    const float b = centre.x * dx + centre.z * dz;
    // Because the direction has length 1, the roots are simply -b plus or minus the root of b * b
    // - c. For a centre at the origin and heading 0, b is 0 and c is -6.25, so t is -2.5 and the
    // eye lies on the negative x side, opposite the heading.
    const float c = centre.x * centre.x + centre.z * centre.z - kRadius * kRadius;
    const float disc = b * b - c;
    float ux = dx, uz = dz;
    // A centre inside the circle makes c negative, so there is always a cut; the plain heading
    // remains only when a line from outside misses or just touches it.
    if (disc > 0.0f) {
        const float t = -b - std::sqrt(disc);
        const float px = centre.x + t * dx, pz = centre.z + t * dz;
        const float len = std::sqrt(px * px + pz * pz);
        if (len > 0.0f) {
            ux = px / len;
            uz = pz / len;
        }
    }
    const float ce = vqd::math_cos(elevation), se = vqd::math_sin(elevation);
    return {kRadius * ce * ux, 0.74f + kRadius * se, kRadius * ce * uz, 0.0f};
}

CBilliardTaskLive::CBilliardTaskLive() : CBilliardTask(kTaskLive, 3) {}

CBilliardTaskList* CBilliardTaskLive::Tasks() const {
    if (m_tasks != nullptr) return m_tasks;
    CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr ? scene->m_tasks : nullptr;
}

// The record and its count are stored even while a view is running, although StartLiveView then
// ignores the new settings. turnEye and contactCount are not taken from the record and keep their
// defaults of 0.
void CBilliardTaskLive::SetCameraData(const BilliardShotCameraData& data) {
    m_cameraData = data;
    ++m_cameraDataCount;
    BilliardLiveViewSettings settings;
    settings.dropBall = data.counts[0];
    settings.contactBall = data.counts[1];
    settings.eyeElevation = data.angles[0];
    settings.minFieldOfView = data.angles[1];
    settings.followAll = data.notBreak;
    // The eye orbits the record's centre along its heading in every case (a replay step's view of a ball or a
    // pocket too); an ordinary shot's record holds heading 0 and the origin.
    settings.eyeHeading = data.startYaw;
    settings.orbitCentre = data.start;
    settings.useWeights = data.useWeights;
    for (uint32_t i = 0; i < 16; ++i) settings.weights[i] = data.weights[i];
    settings.useExtraPoint = data.useExtraPoint;
    settings.extraPoint = data.extraPoint;
    if (data.fixedView != 0) {
        settings.fixedEye = 1;
        settings.fixedEyePosition = OrbitEyePoint(data.start, data.startYaw, data.angles[0]);
        settings.useViewPoint = 1;
        settings.viewPoint = data.viewPoint;
    }
    StartLiveView(settings);
}

void CBilliardTaskLive::StartLiveView(const BilliardLiveViewSettings& settings) {
    if (!IsIdle()) return;
    ResetHandlers();
    m_idle = 0;
    m_settings = settings;
    SetStateNow(&CBilliardTaskLive::Begin);
}

void CBilliardTaskLive::StopLiveView() { SetStateNow(&CBilliardTaskLive::Finish); }

void CBilliardTaskLive::Finish() {
    Unbind(kBindState);
    m_idle = 1;
}

void CBilliardTaskLive::Begin() {
    CBilliardTaskList* tasks = Tasks();
    m_table = tasks != nullptr ? static_cast<CBilliardTaskTable*>(tasks->Find(kTaskTable)) : nullptr;
    m_camera = tasks != nullptr ? static_cast<CBilliardTaskCamera*>(tasks->Find(kTaskCamera)) : nullptr;
    // Only the table is essential; without a camera the phases still run and the view can end.
    if (m_table == nullptr) {
        // Nothing to watch: the view ends at once rather than holding the shot.
        Finish();
        return;
    }
    Bind(kBindDraw10, &CBilliardTaskLive::Empty);
    SetState(&CBilliardTaskLive::Frame);
    m_firstFrame = 1;
    m_phase = 0;
    m_frameCounter = 0;
    // Phase 10 measures its 60 table frames from here.
    m_shotFrameAtStart = m_table->m_state.frame;
}

// Rebuilt every frame, so a ball that leaves the table drops out of both the centre and the fit.
void CBilliardTaskLive::UpdateFollowFlags() {
    for (uint32_t n = 0; n < 16; ++n) {
        const CBilliardBall& ball = m_table->GetBall(n);
        bool follow = false;
        if (m_table->IsBallOnTable(n) && !m_table->IsBallOffTable(n)) {
            // Weights act as switches here: any nonzero value follows the ball, and its size does
            // not shift the centre.
            if (m_settings.useWeights != 0) follow = m_settings.weights[n] != 0.0f;
            else follow = (ball.EventFlags & CBilliardBall::kEventCameraTracked) != 0 || m_settings.followAll != 0;
        }
        m_follow[n] = follow;
    }
    if (m_settings.contactBall >= 0 && m_settings.contactBall < 16) {
        const CBilliardBall& ball = m_table->GetBall(uint32_t(m_settings.contactBall));
        int32_t sum = 0;
        for (int32_t j = 0; j < 16; ++j)
            if (j != m_settings.contactBall) sum += ball.ContactCounts[j];
        // The match is exact: with a contactCount of 0, dropBall is left out until contactBall has
        // its first counted contact, then follows the normal rule again. The default index of 16
        // switches this off.
        if (sum == m_settings.contactCount && m_settings.dropBall >= 0 && m_settings.dropBall < 16)
            m_follow[m_settings.dropBall] = false;
    }
}

BVec4 CBilliardTaskLive::FollowedCentre() const {
    float x = 0.0f, z = 0.0f;
    int32_t n = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        if (!m_follow[i]) continue;
        x += m_table->GetBall(i).position.x;
        z += m_table->GetBall(i).position.z;
        ++n;
    }
    // Avoids dividing by zero when no ball is followed.
    if (n == 0) return {};
    return {x / float(n), kLiveBallHeight, z / float(n), 0.0f};
}

float CBilliardTaskLive::FittedAngle(BVec4 eye, BVec4 toward) const {
    // Room for 16 balls and the optional extra point, which has radius 0 because it has no extent
    // to keep in view.
    BVec4 spheres[17];
    int32_t n = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        if (!m_follow[i]) continue;
        const BVec4& p = m_table->GetBall(i).position;
        spheres[n++] = {p.x, p.y, p.z, kLiveBallRadius};
    }
    if (m_settings.useExtraPoint != 0) {
        const BVec4& e = m_settings.extraPoint;
        spheres[n++] = {e.x, e.y, e.z, 0.0f};
    }
    ViewMargins margins{120, 135, 120, 120};
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_matchSettings.ruleSet == 1)
        margins.bottom = 135;
    const float fitted = FitViewAngle(spheres, n, eye, toward, margins);
    // The upper bound is applied last and wins over a larger minimum. With the default minimum, a
    // fit of 0.1 gives about 0.175 and a fit of 1.2 gives about 0.873.
    return std::min(kLiveViewMaxFieldOfView, std::max(m_settings.minFieldOfView, fitted));
}

bool CBilliardTaskLive::IsSettled() const {
    return std::fabs(m_lookAt.x - m_lookAtTarget.x) <= kLiveSettled &&
           std::fabs(m_lookAt.y - m_lookAtTarget.y) <= kLiveSettled &&
           std::fabs(m_lookAt.z - m_lookAtTarget.z) <= kLiveSettled && std::fabs(m_fov - m_fovTarget) <= kLiveSettled;
}

void CBilliardTaskLive::Frame() {
    // Must come first, since the centre and the fitted angle both read these flags.
    UpdateFollowFlags();
    const BVec4 target = m_settings.useViewPoint != 0 ? m_settings.viewPoint : FollowedCentre();
    m_lookAtTarget = target;
    if (m_settings.fixedEye != 0) {
        m_eye = m_settings.fixedEyePosition;
    } else {
        const float heading = m_settings.eyeHeading + (m_settings.turnEye != 0 ? kLivePi / 4.0f : 0.0f);
        m_eye = OrbitEyePoint(m_settings.orbitCentre, heading, m_settings.eyeElevation);
    }
    // The first frame jumps straight to the target, so nothing left from an earlier view is eased
    // from.
    if (m_firstFrame != 0) {
        const float d = FittedAngle(m_eye, target);
        m_lookAt = target;
        m_lookAtVelocity = {};
        m_fov = m_fovTarget = d;
        m_fovVelocity = 0.0f;
    } else {
        // Later frames fit toward where the camera looks now.
        const float d = FittedAngle(m_eye, m_lookAt);
        m_fovTarget = d;
        m_lookAt.x = SpringComponent(m_lookAt.x, target.x, m_lookAtVelocity.x);
        m_lookAt.y = SpringComponent(m_lookAt.y, target.y, m_lookAtVelocity.y);
        m_lookAt.z = SpringComponent(m_lookAt.z, target.z, m_lookAtVelocity.z);
        m_fovVelocity = (d - m_fov) * kLiveStiffness + m_fovVelocity;
        m_fovVelocity = m_fovVelocity - kLiveDamping * m_fovVelocity;
        if (std::fabs(m_fovVelocity) < 3.761582e-37f) m_fovVelocity = 0.0f;
        m_fov = std::fabs(d - (m_fov + m_fovVelocity)) < kLiveSnap ? d : m_fov + m_fovVelocity;
        // At 0.40 with a fit of 0.50, the spring alone would reach only 0.4016, so the angle jumps
        // to 0.50; with a fit of 0.30 it narrows gently to 0.3984.
        if (d > m_fov) {
            // Widening happens at once so no followed ball leaves the picture; the velocity takes one more
            // damping step, as from a zero difference.
            m_fov = d;
            m_fovVelocity = m_fovVelocity - kLiveDamping * m_fovVelocity;
            if (std::fabs(m_fovVelocity) < 3.761582e-37f) m_fovVelocity = 0.0f;
        }
    }
    // A fixed view discards the spring's result and looks one ball radius above its point. Value
    // and target are then equal, so IsSettled holds at once.
    if (m_settings.fixedEye != 0) {
        m_lookAt = {target.x, target.y + kLiveBallRadius, target.z, 0.0f};
        m_lookAtTarget = m_lookAt;
        m_fov = m_fovTarget;
    }
    if (m_camera != nullptr) {
        // Both ends of the blend get the same pose, so blending between them cannot move the view.
        // The table origin is added here because everything before is relative to the table.
        for (BilliardCameraPose* pose : {&m_camera->m_blend.from, &m_camera->m_blend.to}) {
            const float eye[4] = {m_eye.x, m_eye.y, m_eye.z, 0.0f};
            const float look[4] = {m_lookAt.x, m_lookAt.y, m_lookAt.z, 0.0f};
            for (int i = 0; i < 4; ++i) {
                pose->eye[i] = eye[i] + kBilliardTableOrigin[i];
                pose->lookAt[i] = look[i] + kBilliardTableOrigin[i];
                pose->up[i] = i == 1 ? 1.0f : 0.0f;
            }
            pose->fov = m_fov;
        }
        m_camera->Start(1, 1, 1, 1);
        m_camera->Finish();
    }
    m_firstFrame = 0;

    const float fastest = m_table->GetMaxSpeed();
    // At most one phase change happens per frame, so phases 21 and 30 each last one frame.
    switch (m_phase) {
    case 0:
        ++m_frameCounter;
        // The frame limit keeps a stroke that moves nothing from holding the view in this phase.
        if (m_frameCounter > 120 || fastest > kLiveMovingSpeed) m_phase = 10;
        break;
    case 10:
        // A brief slow moment early in the shot does not count as its end, unless the cue ball is
        // already pocketed.
        if (m_table->m_state.frame - m_shotFrameAtStart <= 60 && !m_table->IsPocketed(uint32_t(m_table->CueIndex))) break;
        if (fastest < kLiveMovingSpeed) m_phase = 20;
        break;
    case 20:
        if (m_settings.turnEye == 0) m_phase = 30;
        else if (IsSettled()) m_phase = 21;
        break;
    case 21:
        m_phase = 30;
        break;
    case 30:
        m_phase = 40;
        break;
    case 40:
        if (m_table->AreAllBallsSettled()) m_phase = 99;
        break;
    case 99:
        // The balls are at rest by now, but the spring may still be closing in on its target.
        if (IsSettled()) SetState(&CBilliardTaskLive::Finish);
        break;
    default:
        break;
    }
}

}  // namespace mng_billiard
