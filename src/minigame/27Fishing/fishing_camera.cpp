/*
 * Positions the fishing camera from per-stage presets, a spring, a followed point or a side view.
 * The methods change only the eye and lookAt fields, and Update passes these to the base camera,
 * so it has to run after them. SetDefaultsForStage picks the preset table, and StartEyeSpring must
 * come before the StepEyeSpring calls that depend on it.
 */
#include "src/minigame/27Fishing/fishing_camera.h"

#include <cmath>

#include "src/action/action_manager.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/mini27_fishing.h"

namespace {

constexpr FishingCameraPreset kPierPresets[2] = {
    {{-17.209f, 0.959f, 50.0f, 0.0f}, {-17.209f, 0.959f, 60.857f, 0.0f}},
    {{-17.209f, 0.939f, 50.538f, 0.0f}, {-17.209f, 0.959f, 60.857f, 0.0f}},
};
constexpr FishingCameraPreset kStagePresets[2] = {
    {{-3.928f, 1.72f, -10.97f, 0.0f}, {-14.785f, 1.72f, -10.97f, 0.0f}},
    {{-4.466f, 1.72f, -10.97f, 0.0f}, {-14.785f, 1.72f, -10.97f, 0.0f}},
};
constexpr FishingVec4 kPierSideEyes[2] = {{-10.0f, 0.0f, 97.137f, 0.0f}, {-24.478f, 0.0f, 97.137f, 0.0f}};
constexpr FishingVec4 kStageSideEyes[2] = {{-51.065f, -1.8f, -3.761f, 0.0f}, {-51.065f, -1.8f, -18.239f, 0.0f}};

constexpr float kSpringSnap = 0.000015258789f;     // 2^-16
constexpr float kSpringTiny = 1.1754944e-38f;      // the smallest normal float

// Snapping to the target ends the endless approach in ever smaller steps. The velocity is not
// cleared here, so a fast spring can still swing past on the next step.
float FishingSpringSettle(float current, float d, float target) {
    const float n = current + d;
    return std::fabs(n - target) <= kSpringSnap ? target : n;
}

float FishingSpringDelta(float target, float current, float stiffness, float damping, float velocity) {
    // The pull is added to the last step and damping then takes its share of the sum. A distance
    // of 10, stiffness 0.1, damping 0.5 and no velocity give a step of 0.5; the next is (0.95 +
    // 0.5) * 0.5 = 0.725.
    float d = (target - current) * stiffness + velocity;
    d = d - damping * d;
    return std::fabs(d) <= kSpringTiny ? 0.0f : d;
}

}  // namespace

const FishingCameraPreset* FishingCameraPresets(int32_t stageKind) {
    return stageKind == kFishingStageKind ? kStagePresets : kPierPresets;
}

const FishingVec4* FishingCameraSideEyes(int32_t stageKind) {
    return stageKind == kFishingStageKind ? kStageSideEyes : kPierSideEyes;
}

const FishingCameraPreset& CFishingCamera::Preset(int32_t n) const {
    // Until a stage has been set the table is looked up by stageKind. Any n other than 1 means
    // preset 0, so the index stays in range.
    const FishingCameraPreset* table = presets != nullptr ? presets : FishingCameraPresets(stageKind);
    return table[n == 1 ? 1 : 0];
}

void CFishingCamera::SetDefaults(int32_t) {
    auto* game = dynamic_cast<CActionMini27Fishing*>(GetActionById(kFishingActionId));
    // With no fishing action or no manager, the pier presets are used.
    const CFishingManager* manager = game != nullptr ? game->GetManager() : nullptr;
    SetDefaultsForStage(manager != nullptr ? manager->stageKind : kFishingPierStageKind);
}

void CFishingCamera::SetDefaultsForStage(int32_t kind) {
    stageKind = kind;
    // The table must be chosen before the snap, which reads it through Preset.
    presets = FishingCameraPresets(kind);
    SnapToPreset(0);
}

void CFishingCamera::Update() {
    const float eyeValues[4] = {eye.x, eye.y, eye.z, eye.w};
    const float lookValues[4] = {lookAt.x, lookAt.y, lookAt.z, lookAt.w};
    SetEye(eyeValues);
    SetTarget(lookValues);
    // Converts degrees to radians: 45 becomes about 0.785.
    SetFov(fieldOfView * 0.017453292f);
}

void CFishingCamera::SnapToPreset(int32_t n) {
    eye = Preset(n).eye;
    lookAt = Preset(n).lookAt;
}

// t is a share of the distance left, so repeated calls slow down: with t = 0.5, going from 0 to 8
// passes 4, 6 and 7. A t of 1 arrives at once, and w is left alone.
void CFishingCamera::BlendToPreset(int32_t n, float t) {
    const FishingCameraPreset& p = Preset(n);
    eye.x += (p.eye.x - eye.x) * t;
    eye.y += (p.eye.y - eye.y) * t;
    eye.z += (p.eye.z - eye.z) * t;
    lookAt.x += (p.lookAt.x - lookAt.x) * t;
    lookAt.y += (p.lookAt.y - lookAt.y) * t;
    lookAt.z += (p.lookAt.z - lookAt.z) * t;
}

// The argument is an offset from preset 0's eye, not a world position; lookAt is not changed.
void CFishingCamera::FollowPoint(const FishingVec4& v) {
    const FishingVec4& base = Preset(0).eye;
    eye = {base.x + v.x, base.y + v.y, base.z + v.z, base.w + v.w};
}

void CFishingCamera::StartEyeSpring(int32_t n, float stiffness, float damping) {
    // Starts from wherever the eye is now, at rest, so the view does not jump. The target is
    // copied, so a later change of stage does not redirect a running spring.
    springCurrent = eye;
    springVelocity = {};
    springParams = {stiffness, damping, 30.0f * stiffness, 0.0f};
    springTarget = Preset(n).eye;
}

void CFishingCamera::StepEyeSpring() {
    const float k = springParams.x, damping = springParams.y;
    FishingVec4 d;
    d.x = FishingSpringDelta(springTarget.x, springCurrent.x, k, damping, springVelocity.x);
    d.y = FishingSpringDelta(springTarget.y, springCurrent.y, k, damping, springVelocity.y);
    d.z = FishingSpringDelta(springTarget.z, springCurrent.z, k, damping, springVelocity.z);
    d.w = FishingSpringDelta(springTarget.w, springCurrent.w, k, damping, springVelocity.w);
    springVelocity = d;
    springCurrent.x = FishingSpringSettle(springCurrent.x, d.x, springTarget.x);
    springCurrent.y = FishingSpringSettle(springCurrent.y, d.y, springTarget.y);
    springCurrent.z = FishingSpringSettle(springCurrent.z, d.z, springTarget.z);
    springCurrent.w = FishingSpringSettle(springCurrent.w, d.w, springTarget.w);
    // Overwrites any offset added to the eye, so TrackTarget has to come after this step within a
    // frame.
    eye = springCurrent;
}

void CFishingCamera::TrackTarget(const FishingVec4& point, int32_t usePreset, const FishingVec4& offset) {
    // Halves the distance to the point on each call. The smoothed point is separate from lookAt,
    // so snapping to a preset does not reset it.
    smoothedLookAt.x += (point.x - smoothedLookAt.x) * 0.5f;
    smoothedLookAt.y += (point.y - smoothedLookAt.y) * 0.5f;
    smoothedLookAt.z += (point.z - smoothedLookAt.z) * 0.5f;
    smoothedLookAt.w += (point.w - smoothedLookAt.w) * 0.5f;
    lookAt = smoothedLookAt;
    // The offset is added to springCurrent only in the result, so it never builds up in the spring
    // from call to call.
    const FishingVec4& base = usePreset != 0 ? Preset(0).eye : springCurrent;
    eye = {offset.x + base.x, offset.y + base.y, offset.z + base.z, offset.w + base.w};
}

void CFishingCamera::LookFromSide(int32_t side, const FishingVec4& point) {
    // Takes effect at once, with no smoothing; any side other than 1 uses the first eye.
    eye = FishingCameraSideEyes(stageKind)[side == 1 ? 1 : 0];
    lookAt = point;
}
