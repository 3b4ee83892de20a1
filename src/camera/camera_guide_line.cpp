/*
 * Derives camera views from a followed point and a few control points. Each Enter starts with
 * BeginEnter, which clears the blend count and reloads the guide line from the camera area. The
 * both, rail, path, quad and square cameras project a smoothed point on that line every update and
 * mix control eyes and fields of view by the result; alley and pan use one control point and leave
 * the eye alone once the blend is over. SetOrStep applies the view and counts m_blendFrames down,
 * so a target that blends by the same count must be stepped before it.
 */
#include "src/camera/camera_guide_line.h"

#include <cstring>

#include "src/camera/camera_guide.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"

namespace {
namespace camera_guide_line {

float Length(const float* a, const float* b) { return (CameraVec::Load(a) - CameraVec::Load(b)).Length3(); }

// The follow point's projection on a-b as a fraction of |a - b| (not clamped).
float Ratio(const float* point, const float* a, const float* b) {
    float f[4];
    ClosestPointOnLine(f, point, a, b);
    const float ab = Length(a, b);
    // A ratio of lengths has no sign: on a line from 0 to 10 a foot at 4 gives 0.4 and a foot at
    // -2 gives 0.2. A line without length gives 0.
    return ab > 0.0f ? Length(a, f) / ab : 0.0f;
}

void Lerp(float* out, const float* a, const float* b, float t) {
    (CameraVec::Load(a) * (1.0f - t) + CameraVec::Load(b) * t).NoW().Store(out);
}

}  // namespace camera_guide_line
}  // namespace

// ---- shared

CCameraGuideLine::CCameraGuideLine(int32_t kind, uint32_t pointCapacity, bool keepsTargets, uint32_t lineCount)
    : m_pointCapacity(pointCapacity), m_lineCount(lineCount), m_keepsTargets(keepsTargets) {
    m_kind = kind;
    // Points that are never filled keep these unset marks; the path and quad cameras test their
    // mixed target for them before taking its height.
    for (uint32_t i = 0; i < kMaxPoints; ++i) {
        m_pointFov[i] = kCameraUnsetFov;
        CameraUnsetVec().Store(m_pointEye[i]);
        CameraUnsetVec().Store(m_pointTarget[i]);
    }
}

void CCameraGuideLine::OnNotify() {}

void CCameraGuideLine::EnterBlended() {
    if (MayBlend() != 0) StartBlendFromPrevious();
}

// An index at or past the capacity is ignored without notice, here and in the eye and kept-target
// setters. None of them changes m_pointCount.
void CCameraGuideLine::SetPointFov(uint32_t index, float degrees) {
    if (index < m_pointCapacity) m_pointFov[index] = degrees;
}

void CCameraGuideLine::SetPointEye(uint32_t index, const float* position) {
    if (index < m_pointCapacity) std::memcpy(m_pointEye[index], position, sizeof m_pointEye[index]);
}

void CCameraGuideLine::SetPointTarget(uint32_t index, const float* position) {
    if (!m_keepsTargets) {
        CCameraStage::SetPointTarget(index, position);
        return;
    }
    if (index < m_pointCapacity) std::memcpy(m_pointTarget[index], position, sizeof m_pointTarget[index]);
}

// A point set here lasts only until the next Enter when the camera area has a box record, because
// BeginEnter then writes the box's corners over it.
void CCameraGuideLine::SetLinePoint(uint32_t index, const float* point) {
    if (index < m_lineCount) std::memcpy(m_line[index], point, sizeof m_line[index]);
}

void CCameraGuideLine::BeginEnter() {
    // Without this reset a count left from an earlier use would make SetOrStep ease from the old
    // view instead of setting the new one at once.
    m_blendFrames = 0;
    SyncHeadingFromPrevious();
    if (m_lineCount > 0) CameraGuidePointsFromArea(m_areaId, m_line, m_lineCount);
}

void CCameraGuideLine::SetOrStep(float fov, const float* eye) {
    if (m_blendFrames == 0) {
        SetFovDegrees(fov);
        SetEye(eye);
        return;
    }
    // Field of view and eye are both stepped with the same remaining count, this frame included;
    // it goes down only after both are done.
    SetFovDegrees(StepBlend(GetFovDegrees(), fov, m_blendFrames));
    float e[4];
    std::memcpy(e, m_eye, sizeof e);
    StepBlendVec(e, eye, m_blendFrames);
    SetEye(e);
    --m_blendFrames;
}

void CCameraGuideLine::Bilinear(float u, float v, float* fov, float* eye, float* target) const {
    // u weighs points 2 and 3 against 0 and 1, v weighs 1 and 3 against 0 and 2. The weights add
    // up to 1: u = 0.25 and v = 0.5 give 0.375, 0.375, 0.125 and 0.125.
    const float w0 = (1.0f - v) * (1.0f - u), w1 = v * (1.0f - u), w2 = (1.0f - v) * u, w3 = v * u;
    *fov = w0 * m_pointFov[0] + w1 * m_pointFov[1] + w2 * m_pointFov[2] + w3 * m_pointFov[3];
    const auto mix = [&](const float (*p)[4], float* out) {
        (CameraVec::Load(p[0]) * w0 + CameraVec::Load(p[1]) * w1 + CameraVec::Load(p[2]) * w2 + CameraVec::Load(p[3]) * w3)
            .NoW()
            .Store(out);
    };
    mix(m_pointEye, eye);
    mix(m_pointTarget, target);
}

// ---- alley

CCameraAlley::CCameraAlley() : CCameraGuideLine(kCameraKindAlley, 1, false, 0) {}

// The alley has a single control point, so whatever index the caller passes, the value lands in
// slot 0.
void CCameraAlley::SetPointFov(uint32_t, float degrees) { m_pointFov[0] = degrees; }
void CCameraAlley::SetPointEye(uint32_t, const float* position) { std::memcpy(m_pointEye[0], position, sizeof m_pointEye[0]); }

void CCameraAlley::Enter() {
    BeginEnter();
    float target[4], eye[4];
    GetFollowPoint(target);
    SetTarget(target);
    (CameraVec::Load(target) + CameraVec::Load(m_pointEye[0])).NoW().Store(eye);
    SetEye(eye);
    SetFovDegrees(m_pointFov[0]);
}

void CCameraAlley::Update() {
    if (IsFrozen() != 0) return;
    float follow[4];
    GetFollowPoint(follow);
    // The target is smoothed before the blend check, so the view keeps turning after the player
    // when the eye has come to rest.
    FollowTarget(m_target, follow, m_target, m_followRate);
    // Once the entry blend is over the eye stays where it is.
    if (m_blendFrames == 0) return;
    float goal[4];
    (CameraVec::Load(m_target) + CameraVec::Load(m_pointEye[0])).NoW().Store(goal);
    SetOrStep(m_pointFov[0], goal);
}

// ---- both

CCameraBoth::CCameraBoth() : CCameraGuideLine(kCameraKindBoth, 4, false, 2) {}

void CCameraBoth::Enter() {
    using namespace camera_guide_line;
    BeginEnter();
    float target[4];
    GetFollowPoint(target);
    SetTarget(target);
    CCameraBase* previous = g_pActionCameraManager != nullptr
                                ? g_pActionCameraManager->FindCamera(g_pActionCameraManager->GetPreviousId())
                                : nullptr;
    if (m_sideRule == 1 && previous != nullptr) {
        // The pair whose first eye lies more toward the previous eye.
        const CameraVec t = CameraVec::Load(m_target), p = CameraVec::Load(previous->m_eye) - t;
        // The two dot products are not normalised, so an eye farther from the target weighs more;
        // a tie picks side 0. The side is chosen only on entry and kept through every update, so
        // the camera does not jump across while the player walks.
        m_side = p.Dot3(CameraVec::Load(m_pointEye[0]) - t) < p.Dot3(CameraVec::Load(m_pointEye[1]) - t) ? 1 : 0;
    } else {
        m_side = Ratio(m_target, m_line[0], m_line[1]) < 0.5f ? 1 : 0;
    }
    UpdateWithFullFollow();
}

void CCameraBoth::Update() {
    if (IsFrozen() != 0) return;
    float follow[4];
    GetFollowPoint(follow);
    FollowTarget(m_target, follow, m_target, m_followRate);
    const float t = CameraLineParameter(m_target, m_line[0], m_line[1]);
    float eye[4], fov;
    // Side 0 runs from point 2 at t = 0 to point 0 at t = 1, side 1 from point 1 to point 3. At t
    // = 0.25 side 0 takes a quarter of point 0 and three quarters of point 2, for the eye and the
    // field of view alike.
    if (m_side == 0) {
        camera_guide_line::Lerp(eye, m_pointEye[2], m_pointEye[0], t);
        fov = t * m_pointFov[0] + (1.0f - t) * m_pointFov[2];
    } else {
        camera_guide_line::Lerp(eye, m_pointEye[1], m_pointEye[3], t);
        fov = (1.0f - t) * m_pointFov[1] + t * m_pointFov[3];
    }
    SetOrStep(fov, eye);
}

// ---- pan

CCameraPan::CCameraPan() : CCameraGuideLine(kCameraKindPan, 2, false, 2) {}

void CCameraPan::Enter() {
    BeginEnter();
    float follow[4];
    GetFollowPoint(follow);
    // The half of the line near its first point selects control point 1, the other half point 0.
    // With fewer than two points the index stays 0, so an unfilled slot is not used.
    m_side = m_pointCount > 1 && camera_guide_line::Ratio(follow, m_line[0], m_line[1]) < 0.5f ? 1 : 0;
    SetFovDegrees(m_pointFov[m_side]);
    SetEye(m_pointEye[m_side]);
    SetTarget(follow);
    std::memcpy(m_smoothed, follow, sizeof m_smoothed);
    // Enter clears the flag and EnterBlended sets it, so Enter has to run first or the easing
    // after a talk is lost.
    m_fromTalk = false;
}

void CCameraPan::EnterBlended() {
    CCameraGuideLine::EnterBlended();
    std::memcpy(m_smoothed, m_target, sizeof m_smoothed);
    CCameraBase* previous = g_pActionCameraManager != nullptr
                                ? g_pActionCameraManager->FindCamera(g_pActionCameraManager->GetPreviousId())
                                : nullptr;
    m_fromTalk = previous != nullptr && previous->GetKind() == kCameraKindTalk;
}

void CCameraPan::Update() {
    if (IsFrozen() != 0) return;
    float follow[4];
    GetFollowPoint(follow);
    // The smoothing has its own vector because m_target may lag behind it during a blend;
    // following from m_target would mix the two motions.
    FollowTarget(m_smoothed, follow, m_smoothed, m_followRate);
    float target[4];
    if (m_fromTalk) {
        // Coming from a talk the target eases in over the blend instead of jumping.
        std::memcpy(target, m_target, sizeof target);
        StepBlendVec(target, m_smoothed, m_blendFrames);
    } else {
        std::memcpy(target, m_smoothed, sizeof target);
    }
    SetTarget(target);
    if (m_blendFrames == 0) return;
    SetOrStep(m_pointFov[m_side], m_pointEye[m_side]);
}

// ---- rail

CCameraRail::CCameraRail() : CCameraGuideLine(kCameraKindRail, 2, false, 2) {}

void CCameraRail::Enter() {
    BeginEnter();
    UpdateWithFullFollow();
}

void CCameraRail::Update() {
    if (IsFrozen() != 0) return;
    float follow[4];
    GetFollowPoint(follow);
    FollowTarget(m_target, follow, m_target, m_followRate);
    // The parameter comes from the smoothed target, not the raw follow point, so the eye glides
    // along the rail as smoothly as the target moves.
    const float t = CameraLineParameter(m_target, m_line[0], m_line[1]);
    float eye[4];
    camera_guide_line::Lerp(eye, m_pointEye[0], m_pointEye[1], t);
    // The distance test uses the unmoved rail point; an eye 8 from the target that exceeds the
    // minimum ends up 2 from it.
    const CameraVec target = CameraVec::Load(m_target), e = CameraVec::Load(eye);
    // A rail point farther than the minimum distance moves three quarters of the way toward the target.
    if ((e - target).Length3() > m_minDistance) (e + (target - e) * 0.75f).NoW().Store(eye);
    SetOrStep((1.0f - t) * m_pointFov[0] + t * m_pointFov[1], eye);
}

// ---- path

CCameraPath::CCameraPath() : CCameraGuideLine(kCameraKindPath, kMaxPoints, true, 2) {}

void CCameraPath::Evaluate(float t, float* fov, float* eye, float* target) const {
    const uint32_t n = m_pointCount < kMaxPoints ? m_pointCount : kMaxPoints;
    if (n == 0) {
        *fov = 0.0f;
        CameraVec{}.Store(eye);
        CameraVec{}.Store(target);
        return;
    }
    float f[kMaxPoints];
    CameraVec e[kMaxPoints], g[kMaxPoints];
    for (uint32_t i = 0; i < n; ++i) {
        f[i] = m_pointFov[i];
        e[i] = CameraVec::Load(m_pointEye[i]);
        g[i] = CameraVec::Load(m_pointTarget[i]);
    }
    for (uint32_t left = n; left > 1; --left) {
        // j must rise: each step needs the neighbour j + 1 as the previous pass left it, and the
        // results overwrite the inputs in place.
        for (uint32_t j = 0; j + 1 < left; ++j) {
            f[j] += (f[j + 1] - f[j]) * t;
            e[j] += (e[j + 1] - e[j]) * t;
            g[j] += (g[j + 1] - g[j]) * t;
        }
    }
    *fov = f[0];
    e[0].Store(eye);
    g[0].Store(target);
}

void CCameraPath::Enter() {
    BeginEnter();
    float follow[4];
    GetFollowPoint(follow);
    SetTarget(follow);
    Step();  // also in the frozen game mode
}

void CCameraPath::Update() {
    if (IsFrozen() != 0) return;
    Step();
}

void CCameraPath::Step() {
    float follow[4];
    GetFollowPoint(follow);
    FollowTarget(m_target, follow, m_target, m_followRate);
    // A path without control points keeps its last view.
    if (m_pointCount == 0) return;
    const float t = CameraLineParameter(m_target, m_line[0], m_line[1]);
    float fov, eye[4], target[4];
    Evaluate(t, &fov, eye, target);
    // Only the height comes from the curve; x and z stay with the followed point. It is written
    // after t is computed, so it affects the projection from the next frame on.
    if (CameraIsSetVec(CameraVec::Load(target))) {
        m_targetOffset[1] = target[1];
        m_target[1] = target[1];
    }
    SetOrStep(fov, eye);
}

// ---- quad

CCameraQuad::CCameraQuad() : CCameraGuideLine(kCameraKindQuad, 4, true, 4) {}

void CCameraQuad::Enter() {
    BeginEnter();
    UpdateWithFullFollow();
}

void CCameraQuad::Update() {
    if (IsFrozen() != 0) return;
    float follow[4];
    GetFollowPoint(follow);
    FollowTarget(m_target, follow, m_target, m_followRate);
    // u must run from line point 0 to 2 and v from 0 to 1 to match the weights in Bilinear;
    // swapped, points 1 and 2 would trade places.
    const float u = CameraLineParameter(m_target, m_line[0], m_line[2]);
    const float v = CameraLineParameter(m_target, m_line[0], m_line[1]);
    float fov, eye[4], target[4];
    Bilinear(u, v, &fov, eye, target);
    // A quad given no control targets keeps its own height: the mix of unset targets is not a target. The
    // mix carries no w of its own, so its position alone tells.
    CameraVec mixed = CameraVec::Load(target);
    mixed.w = CameraUnsetVec().w;
    if (CameraIsSetVec(mixed)) {
        m_targetOffset[1] = target[1];
        m_target[1] = target[1];
    }
    SetOrStep(fov, eye);
}

// ---- square

CCameraSquare::CCameraSquare() : CCameraGuideLine(kCameraKindSquare, 4, true, 4) {}

void CCameraSquare::Enter() {
    BeginEnter();
    // The smoothed point needs a start at the player's present position, or the first update would
    // follow from wherever the last use left it.
    GetFollowPoint(m_smoothed);
    UpdateWithFullFollow();
}

void CCameraSquare::Update() {
    if (IsFrozen() != 0) return;
    float follow[4];
    GetFollowPoint(follow);
    FollowTarget(m_smoothed, follow, m_smoothed, m_followRate);
    // The projection uses m_smoothed because m_target holds the mixed control target here, x and z
    // included; projecting that would feed the camera's own output back into it.
    const float u = CameraLineParameter(m_smoothed, m_line[0], m_line[2]);
    const float v = CameraLineParameter(m_smoothed, m_line[0], m_line[1]);
    float fov, eye[4], target[4];
    Bilinear(u, v, &fov, eye, target);
    if (m_blendFrames == 0) {
        SetTarget(target);
        SetOrStep(fov, eye);
        return;
    }
    float g[4];
    std::memcpy(g, m_target, sizeof g);
    StepBlendVec(g, target, m_blendFrames);
    SetTarget(g);
    SetOrStep(fov, eye);  // counts the blend frame down
}
