// The match's own views of the table: the lag view, the break introduction's camera move, the view over the
// cue ball in hand and the view of a called pocket; and the sign that marks the pocket being called.
#include <cmath>

#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_entities.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_task_table.h"

namespace mng_billiard {
namespace {

constexpr float kViewPi = 3.14159265f;
// The lag is watched from behind the head cushion, down the table the balls roll.
constexpr BVec4 kLagViewCentre{-0.684f, 0.769f, 0.0f, 0.0f};
// The break introduction looks at the cue ball from behind it, down the table to the rack.
constexpr BVec4 kBreakRackPoint{0.655f, 0.769f, 0.0f, 0.0f};
constexpr float kBreakViewBack = 1.0f, kBreakViewRise = 0.3f;
constexpr uint32_t kBreakCameraFrames = 120;
// The view over the cue ball in hand: how far behind and above it, and how much of that the zoom takes away.
constexpr float kPlaceViewBack = 1.2f, kPlaceViewRise = 0.45f, kPlaceViewZoomShare = 0.6f;
// The called pocket is watched from behind its target ball, as far back as 1.5 times the ball's distance
// from the pocket; the zoom brings the eye toward the pocket by its share of that.
constexpr float kPocketViewReach = 1.5f, kPocketViewRise = 0.5f;
// The pocket sign: its height over the pocket, its bob, its blink and its spin.
constexpr float kSignLift = 0.12f, kSignBob = 0.015f;
constexpr uint32_t kSignBobPeriod = 60, kSignSpinPeriod = 120;
constexpr uint32_t kSignBlinkPeriod = 60, kSignBlinkShown = 30, kSignBlinkStep = 15;

BilliardCameraPose PoseOf(const BilliardCameraRecord& r) {
    BilliardCameraPose pose;
    const BVec4 eye = r.eye, look = r.lookAt;
    pose.eye[0] = eye.x, pose.eye[1] = eye.y, pose.eye[2] = eye.z;
    pose.lookAt[0] = look.x, pose.lookAt[1] = look.y, pose.lookAt[2] = look.z;
    for (int i = 0; i < 3; ++i) pose.up[i] = r.up[i];
    if (r.fov > 0.0f) pose.fov = r.fov;
    return pose;
}

// A view at `look` from `back` behind it along the direction (dx, dz) and `rise` above it.
BilliardCameraPose ViewFromBehind(BVec4 look, float dx, float dz, float back, float rise) {
    BilliardCameraRecord r;
    r.lookAt = look;
    r.eye = {look.x - dx * back, look.y + rise, look.z - dz * back, 0.0f};
    return PoseOf(r);
}

// A turn of angle a about the vertical axis as a quaternion (x, y, z, w).
void YawQuaternion(float a, float q[4]) {
    q[0] = 0.0f;
    q[1] = std::sin(a * 0.5f);
    q[2] = 0.0f;
    q[3] = std::cos(a * 0.5f);
}

}  // namespace

void CBilliardTaskMatch::ShowLagView() {
    if (m_camera == nullptr) return;
    BilliardCameraRecord view;
    MakeBehindCamera(view, kLagViewCentre, 0.0f, true);
    m_camera->SnapTo(PoseOf(view));
}

void CBilliardTaskMatch::SetUpBreakCamera() {
    if (m_camera == nullptr) return;
    const BVec4 cue = m_table->GetBall(m_rules.CueBall()).position;
    float dx = kBreakRackPoint.x - cue.x, dz = kBreakRackPoint.z - cue.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 1e-6f) dx /= length, dz /= length;
    else dx = 1.0f, dz = 0.0f;
    // Set up and held: the move runs once the break wait is over.
    m_camera->BlendTo(ViewFromBehind(cue, dx, dz, kBreakViewBack, kBreakViewRise), kBreakCameraFrames, 0, 1);
    m_camera->Pause();
}

float CBilliardTaskMatch::PlacementHeight(BVec4 spot) const {
    const uint32_t cueBall = m_rules.CueBall();
    float height = kRestingY;
    for (uint32_t b = 0; b < 16; ++b) {
        if (b == cueBall || !m_table->IsBallOnTable(b)) continue;
        const BVec4 other = m_table->GetBall(b).position;
        const float dx = spot.x - other.x, dz = spot.z - other.z;
        const float d2 = dx * dx + dz * dz;
        if (d2 >= kBallDiameter * kBallDiameter) continue;
        height = std::fmax(height, other.y + std::sqrt(kBallDiameter * kBallDiameter - d2));
    }
    return height;
}

void CBilliardTaskMatch::PlacementCamera() {
    if (m_camera == nullptr) return;
    BilliardCameraRecord top;
    if (m_topView[m_rules.current & 1] != 0) {
        MakeTopCamera(top);
        m_camera->SnapTo(PoseOf(top));
        return;
    }
    // The view angle a looks along (sin a, cos a) on the cloth.
    const float dx = std::sin(m_placeViewAngle), dz = std::cos(m_placeViewAngle);
    const float back = kPlaceViewBack * (1.0f - kPlaceViewZoomShare * m_placeZoom);
    m_camera->SnapTo(ViewFromBehind(m_placeSpot, dx, dz, back, kPlaceViewRise * back / kPlaceViewBack));
}

void CBilliardTaskMatch::PocketCamera() {
    if (m_camera == nullptr) return;
    if (m_pocketTopView != 0) {
        BilliardCameraRecord top;
        MakeTopCamera(top);
        m_camera->SnapTo(PoseOf(top));
        return;
    }
    const BVec4 ball = m_table->GetBall(uint32_t(m_turn.TargetBall)).position;
    const BVec4 pocket = GetPocketCenter(kBilliardPocketOrder[m_pocketCursor]);
    const float heading = std::atan2(pocket.z - ball.z, pocket.x - ball.x) + m_pocketTurn;
    const float dx = std::cos(heading), dz = std::sin(heading);
    // Behind the target ball, moved toward the pocket by zoom x 1.5 of the ball's distance from it.
    const float distance = std::hypot(pocket.x - ball.x, pocket.z - ball.z);
    const float back = kPocketViewReach * distance * (1.0f - m_pocketZoom);
    BilliardCameraPose pose = ViewFromBehind(ball, dx, dz, back, kPocketViewRise * (1.0f - m_pocketZoom) + 0.1f);
    pose.lookAt[0] = pocket.x, pose.lookAt[1] = pocket.y, pose.lookAt[2] = pocket.z;
    m_camera->SnapTo(pose);
}

// Binding 1 while a pocket is called: the sign over the cursor's pocket and the view of the call.
void CBilliardTaskMatch::UpdatePocketSign() {
    ++m_pocketSignFrames;
    if (m_pocketConfirmed) m_pocketBlink += kSignBlinkStep;
    if (!m_pocketConfirmed) PocketCamera();
    CBilliardSceneEntities* entities = GetBilliardSceneEntities();
    if (entities == nullptr) return;
    const int32_t pocket = kBilliardPocketOrder[m_pocketCursor];
    const BVec4 centre = GetPocketCenter(pocket);
    const float bob = kSignBob * std::sin(2.0f * kViewPi * float(m_pocketSignFrames % kSignBobPeriod) / float(kSignBobPeriod));
    const float at[3] = {centre.x + kBilliardTableOrigin[0], centre.y + kSignLift + bob + kBilliardTableOrigin[1],
                         centre.z + kBilliardTableOrigin[2]};
    // The pocket's own bearing from the table centre in the top view, else turned toward the eye.
    float angle = std::atan2(centre.x, centre.z);
    if (m_pocketTopView == 0 && m_camera != nullptr && m_camera->m_camera != nullptr) {
        const float* eye = m_camera->m_camera->m_wantEye;
        angle = std::atan2(eye[0] - at[0], eye[2] - at[2]);
    }
    // Every second half of 120 frames it spins two turns, one way and then the other.
    const uint32_t phase = m_pocketSignFrames % kSignSpinPeriod;
    if (phase >= kSignSpinPeriod / 2) {
        const float turn = float(phase - kSignSpinPeriod / 2) / float(kSignSpinPeriod / 2) * 4.0f * kViewPi;
        angle += ((m_pocketSignFrames / kSignSpinPeriod) & 1) != 0 ? -turn : turn;
    }
    const int32_t shown = m_pocketBlink % kSignBlinkPeriod < kSignBlinkShown ? 1 : 0;
    if (CBilliardEntityMesh* marker = entities->marker) {
        if (CStagePartsArrowGeometry* g = marker->GetBilliardGeometry()) {
            const float c = std::cos(angle), s = std::sin(angle);
            const float m[4][4] = {{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {at[0], at[1], at[2], 1}};
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) g->matrix[r][k] = m[r][k];
        }
        marker->SetHidden(shown);
    }
    if (CBilliardEntityArrow* arrow = entities->arrow) {
        if (CStagePartsBilliardGeometry* g = arrow->GetBilliardGeometry()) {
            BilliardDrawLayer& layer = g->ActiveLayer();
            for (int i = 0; i < 3; ++i) layer.position[i] = at[i];
            layer.position[3] = 1.0f;
            YawQuaternion(angle, layer.rotation);
        }
        arrow->SetHidden(shown);
    }
}

void CBilliardTaskMatch::HidePocketSign() {
    Unbind(kBindPreUpdate);
    Unbind(kBindDraw10);
    if (CBilliardSceneEntities* entities = GetBilliardSceneEntities()) {
        if (entities->marker != nullptr) entities->marker->SetHidden(0);
        if (entities->arrow != nullptr) entities->arrow->SetHidden(0);
    }
}

}  // namespace mng_billiard
