/*
 * Drives two cameras around the player's boat: a chase camera the right stick can turn and raise,
 * and a slow sweep in front of the boat for a lost race. A chase frame runs in fixed order: the
 * follow values are eased towards the boat, turned into eye and target, shaken, then handed to the
 * base camera. The eye computed in one frame is the input of the next, since the follow distance
 * is measured from it. Angles are 16-bit turns, 0x10000 being a full circle. Both cameras look the
 * game action up by id and leave their boat-dependent values alone when it is gone.
 */
#include "src/minigame/32BoatChase/mgbc_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_math.h"
#include "src/minigame/32BoatChase/mgbc_boat_base.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/save_data/system_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace {
namespace mgbc_camera {

constexpr float kLookAtHeight = 1.5f;
constexpr float kDefaultEyeHeight = 0.9f;
constexpr float kHighestEyeHeight = 1.8f;
constexpr float kLowestEyeHeight = 0.3f;
constexpr float kDistance = 3.3f;
constexpr float kDistanceRate = 0.15f;
constexpr float kViewAngle = 55.0f;
constexpr float kStickRest = 1.1920929e-7f;
constexpr float kMaxTurnSpeed = 10.0f;
constexpr float kEyeHeightRate = 0.14285715f;
constexpr float kFinishDistance = 3.3f;
constexpr float kFinishTargetHeight = 1.5f;
constexpr float kFinishFov = 0.95993108f;
constexpr int32_t kOptionInvertX = 2;
constexpr int32_t kOptionInvertY = 1;

CActionMgBcGame* Game() { return dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame)); }

// The right stick of the chase's listener while the race runs; (0, 0) otherwise. The options that are 0
// turn each axis round.
void ReadStick(const CActionMgBcGame* game, float* x, float* y) {
    *x = *y = 0.0f;
    CSIXAXISListener* listener = game->GetListener();
    if (!game->IsRacing() || listener == nullptr) return;
    if (const PadButtonState* pad = listener->GetInputState()) {
        const uint32_t axes = pad->reader != nullptr ? pad->reader->axes : 0xFFu;
        if ((axes & 0x4u) != 0) *x = pad->right_x;
        if ((axes & 0x8u) != 0) *y = pad->right_y;
    }
    if (CSystemData::GetOption(g_pSystemData, kOptionInvertX) == 0) *x = -*x;
    if (CSystemData::GetOption(g_pSystemData, kOptionInvertY) == 0) *y = -*y;
}

// point + distance × (sin h, 0, cos h) + (0, height, 0).
void Orbit(const float* point, float distance, int32_t heading, float height, float* out) {
    // Heading 0 puts the eye on the +z side of the point and 0x4000 on the +x side. The fourth
    // component is passed through from the point.
    out[0] = point[0] + distance * vqd::angle16_sin(heading);
    out[1] = point[1] + height;
    out[2] = point[2] + distance * vqd::angle16_cos(heading);
    out[3] = point[3];
}

}  // namespace mgbc_camera
}  // namespace

CMgBcCam::CMgBcCam() { ResetParameters(); }

void CMgBcCam::ResetParameters() {
    m_lookAtHeight = mgbc_camera::kLookAtHeight;
    m_defaultEyeHeight = mgbc_camera::kDefaultEyeHeight;
    m_highestEyeHeight = mgbc_camera::kHighestEyeHeight;
    m_lowestEyeHeight = mgbc_camera::kLowestEyeHeight;
    m_distance = mgbc_camera::kDistance;
    m_distanceRate = mgbc_camera::kDistanceRate;
    m_viewAngle = mgbc_camera::kViewAngle;
}

void CMgBcCam::Update() {
    UpdateFollow();
    ComputeView();
    UpdateShake();
    ApplyView();
}

void CMgBcCam::SetBlendFrames(int32_t frames) {
    // A new request restarts the full frame count and replaces the strength of one still running;
    // the two do not add up.
    m_shakeFrames = kBcCamShakeFrames;
    m_shakeStrength = std::min(frames, kBcCamMaxShake);
}

void CMgBcCam::SetMode(int32_t mode) {
    m_mode = mode;
    // The phase must restart here, or a second swing would begin where the last one ended and show
    // no movement.
    if (mode == kBcCamIntroSwing) m_swingPhase = 0.0f;
}

void CMgBcCam::ResetBehindPlayer() {
    if (const CActionMgBcGame* game = mgbc_camera::Game()) {
        game->GetPlayerPosition(m_followPoint);
        // The eye sits opposite to the boat's heading, kept within 0 to 0xFFFF: a boat at 0xC000
        // gives 0x14000, so 0xC000 - 0x8000 = 0x4000 is taken.
        const int32_t behind = game->GetPlayerHeading() + 0x8000;
        m_heading = behind > 0xFFFF ? game->GetPlayerHeading() - 0x8000 : behind;
        m_eyeHeight = m_defaultEyeHeight;
        m_currentDistance = m_distance;
        m_currentViewAngle = m_viewAngle;
    }
    // Places the follow eye at once, because the next UpdateFollow measures its distance from that
    // eye.
    ComputeView();
}

void CMgBcCam::UpdateFollow() {
    if (const CActionMgBcGame* game = mgbc_camera::Game()) {
        float x = 0.0f, y = 0.0f;
        mgbc_camera::ReadStick(game, &x, &y);
        game->GetPlayerPosition(m_followPoint);
        if (x > -mgbc_camera::kStickRest && x < mgbc_camera::kStickRest) {
            // At rest the camera drifts back behind the boat: a tenth of the way a frame.
            const CameraVec ahead{0.0f, 0.0f, 1.0f, 0.0f};
            // Directions are blended as vectors, not as angles, so the drift takes the short way
            // round even where the heading wraps from 0xFFFF to 0.
            const CameraVec now = RotateVectorY16(ahead, m_heading);
            const CameraVec rear = RotateVectorY16(ahead, game->GetPlayerHeading() + 0x8000);
            const CameraVec eased = (now + (rear - now) * 0.1f).Unit3();
            m_heading = vqd::math_atan2_angle16(eased.x, eased.z);
        }
        // The stick adds to a speed that loses a tenth each frame. Held at 1 it settles at 9
        // degrees a frame, as (9 + 1) × 0.9 = 9; once released it fades out instead of stopping
        // dead.
        m_turnSpeed = std::min(std::max(x + m_turnSpeed, -mgbc_camera::kMaxTurnSpeed), mgbc_camera::kMaxTurnSpeed) * 0.9f;
        m_heading += static_cast<int32_t>(m_turnSpeed * kBcDegreesToAngle);
        if (m_heading >= 0x10000) m_heading -= 0x10000;
        if (m_heading < -0xFFFF) m_heading += 0x10000;
        // Stick y of 1 asks for 0.3 + 0.6 - 0.6 = 0.3, the lowest eye, and -1 for 0.9 + 0.9 = 1.8,
        // the highest. The eye covers a seventh of the remaining way each frame.
        const float wanted = y >= 0.0f ? m_defaultEyeHeight + (m_lowestEyeHeight - m_defaultEyeHeight) * y
                                       : m_defaultEyeHeight - (m_highestEyeHeight - m_defaultEyeHeight) * y;
        m_eyeHeight += (wanted - m_eyeHeight) * mgbc_camera::kEyeHeightRate;
    }
    // Last frame's eye against the boat's new position: a boat that speeds away stretches the
    // distance, and 15% of the error is taken back each frame. At 4.3 from the boat the result is
    // 4.3 - 0.15 = 4.15.
    const float dx = m_followEye[0] - m_followPoint[0];
    const float dz = m_followEye[2] - m_followPoint[2];
    const float d = std::sqrt(dx * dx + dz * dz);
    m_currentDistance = d + (m_distance - d) * m_distanceRate;
    m_currentViewAngle = m_viewAngle;
}

void CMgBcCam::ComputeView() {
    for (int c = 0; c < 4; ++c) m_followTarget[c] = m_followPoint[c];
    m_followTarget[1] += m_lookAtHeight;
    mgbc_camera::Orbit(m_followTarget, m_currentDistance, m_heading, m_eyeHeight, m_followEye);
    m_followViewAngle = m_currentViewAngle;
    // The follow view is computed in both modes, as the swing takes its end point from it.
    if (m_mode != kBcCamIntroSwing) return;
    // The swing starts in front of the boat at half the distance and a tenth of the height and reaches the
    // follow view after 100 frames.
    m_swingPhase += kBcCamSwingStep;
    // 100 steps of 163.84 make 0x4000, a quarter turn, so the sine runs from 0 to 1 and slows
    // towards the end. The limit holds it at 1 afterwards.
    const int32_t u = std::min(static_cast<int32_t>(std::lround(m_swingPhase)), 0x4000);
    const float s = vqd::angle16_sin(u);
    // Left unwrapped on purpose of the blend: start and end must stay exactly half a turn apart.
    // At s = 0.5 the eye is a quarter turn off the follow heading, at three quarters of the
    // distance.
    const float front = float(m_heading + 0x8000);
    const int32_t h = static_cast<int32_t>(std::lround((float(m_heading) - front) * s + front));
    const float distance = (m_currentDistance - m_currentDistance * 0.5f) * s + m_currentDistance * 0.5f;
    const float height = (m_eyeHeight - m_eyeHeight * 0.1f) * s + m_eyeHeight * 0.1f;
    for (int c = 0; c < 4; ++c) m_swingTarget[c] = m_followTarget[c];
    mgbc_camera::Orbit(m_followTarget, distance, h, height, m_swingEye);
    m_swingViewAngle = m_currentViewAngle;
}

void CMgBcCam::UpdateShake() {
    // A request made during the intro swing is kept, not counted down, until follow mode returns.
    if (m_mode != kBcCamFollow || m_shakeFrames <= 0) return;
    const CActionManager* manager = g_pActionManager;
    const int32_t f = manager != nullptr && manager->m_framesPerSecond > 0 ? manager->m_framesPerSecond : 60;
    const float F = manager != nullptr ? manager->m_framesPerSecondF : 60.0f;
    const uint32_t n = manager != nullptr ? manager->m_frameCounter : 0;
    // The factor 120 / f keeps the shake equally quick at different frame rates: 2 steps a frame
    // at 60, 4 at 30.
    const int32_t angle = static_cast<int32_t>(uint32_t(120 / f) * n * 6505u);
    // Fades out linearly: at 60 frames a second and strength 20 it starts at 15 / 60 × 20 × 0.05 =
    // 0.25 and ends at about 0.017.
    const float a = float(m_shakeFrames) / F * float(m_shakeStrength) * 0.05f;
    const float offset[3] = {a * vqd::angle16_sin(angle), a * vqd::angle16_cos(angle), a * vqd::angle16_sin(angle)};
    // Eye and target move together, so the picture shifts without turning. ComputeView rebuilds
    // both next frame, so the offsets do not pile up on them.
    for (int c = 0; c < 3; ++c) {
        m_followEye[c] += offset[c];
        m_followTarget[c] += offset[c];
    }
    --m_shakeFrames;
}

void CMgBcCam::ApplyView() {
    if (m_mode == kBcCamIntroSwing) {
        SetEye(m_swingEye);
        SetTarget(m_swingTarget);
        SetFovDegrees(m_swingViewAngle);
    } else {
        SetEye(m_followEye);
        SetTarget(m_followTarget);
        SetFovDegrees(m_followViewAngle);
    }
}

void CMgBcCamFinishLose::Start() {
    m_swingAngle = kBcFinishSwingStart;
    // Gives the camera a valid view before its first Update, so it can be switched to directly
    // after Start.
    UpdateSwing();
}

void CMgBcCamFinishLose::UpdateSwing() {
    // 40 degrees at 0.1 an update take about 400 updates, after which the camera stays at that
    // angle but still follows the boat.
    m_swingAngle = std::min(m_swingAngle + 0.1f, kBcFinishSwingEnd);
    const CActionMgBcGame* game = mgbc_camera::Game();
    if (game == nullptr) return;
    float target[4];
    game->GetPlayerPosition(target);
    target[1] += mgbc_camera::kFinishTargetHeight;
    SetTarget(target);
    // No half turn is added here, unlike in the chase camera, so the eye lies ahead of the boat;
    // the two minus signs cancel and the swing angle is added to the heading.
    const int32_t h = game->GetPlayerHeading() - static_cast<int32_t>(m_swingAngle * -kBcDegreesToAngle);
    float eye[4];
    // Orbits the target just set, so SetTarget has to come first. Height 0 keeps the eye level
    // with it.
    mgbc_camera::Orbit(m_target, mgbc_camera::kFinishDistance, h, 0.0f, eye);
    SetEye(eye);
    // In radians, the same 55 degrees the chase camera uses.
    SetFov(mgbc_camera::kFinishFov);
}
