/*
 * Smooths a look point over time and turns a chain of bones toward it. SetTarget stores the
 * request, Update moves the current point and the weight toward their goals, and Apply limits the
 * aim and writes the rotations into the pose. Update and Apply feed each other: Apply leaves the
 * bone's world frame and the limited goal in boneFrame and activation, which the cylindrical
 * branch of Update reads, and writes the limited current point back. Freeze, Suppress and the
 * weight hold are requests that last until the end of the next Update.
 */
#include "src/motion/look_solver.h"

#include <initializer_list>
#include <cmath>
#include <new>

#include "src/motion/motion_pose.h"
#include "src/motion/solver_math.h"

namespace {
namespace look_solver_impl {

using namespace Motion::solver_math;

constexpr float kDefaultStiffness = 0.125f;
constexpr float kDefaultDamping = 0.5f;
constexpr float kFlushBelow = 1.1754944e-38f;
constexpr float kSnapWithin = 1.0f / 65536.0f;
constexpr float kWeightOff = 1.1920929e-07f;

// The angle brought into [-pi, pi].
float WrapAngle(float x) {
    // Both ends are kept as they are; 3.5 becomes 3.5 - 6.283 = -2.783.
    constexpr float kTwoPi = 2.0f * kPi;
    while (x > kPi) x -= kTwoPi;
    while (x < -kPi) x += kTwoPi;
    return x;
}

void SetSpring(SpringFloat& s, float target) {
    // The spring's current value is left alone, which is why the constructor zeroes the weight
    // itself.
    s.target = target;
    s.stiffness = kDefaultStiffness;
    s.damping = kDefaultDamping;
}

}  // namespace look_solver_impl
}  // namespace

namespace Motion {

LookSolver::LookSolver(const Skeleton* skeleton, int32_t bone_, uint16_t chainLength_, uint32_t capacity, int32_t mode_,
                       bool keepTarget)
    : bone(bone_), chainLength(0), mode(mode_) {
    using namespace look_solver_impl;
    weight.current = 0.0f;
    SetSpring(weight, 1.0f);
    SetSpring(distance, 0.0f);
    SetSpring(height, 0.0f);
    SetSpring(yaw, 0.0f);
    // Gives Update a frame it can invert before the first Apply has stored a real one.
    Identity(boneFrame);
    if (keepTarget) flags |= kLookKeepTarget;
    // Walk up from the bone; the chain array holds the topmost ancestor first.
    uint32_t room = capacity < kMaxChain ? capacity : kMaxChain;
    // The chain is bounded by the request, the capacity and kMaxChain, whichever is smallest; the
    // last also bounds the local array below.
    if (chainLength_ < room) room = chainLength_;
    uint16_t reversed[kMaxChain];
    uint32_t n = 0;
    if (skeleton != nullptr && bone_ >= 0 && uint32_t(bone_) < skeleton->count) {
        uint32_t b = uint32_t(bone_);
        while (n < room && b < skeleton->count) {
            reversed[n++] = uint16_t(b);
            const uint16_t p = skeleton->parent != nullptr ? skeleton->parent[b] : kNoBone;
            if (p == kNoBone) break;
            b = p;
        }
    }
    // For bone 7 with ancestors 4 and 2 and a length of 3, the walk gives 7, 4, 2 and the chain
    // becomes 2, 4, 7.
    for (uint32_t i = 0; i < n; ++i) chain_[i] = reversed[n - 1 - i];
    chainLength = uint16_t(n);
    rotations_ = new (std::nothrow) float[4 * (n > 0 ? n : 1)];
    // A zero length makes Apply return early and PerBoneRotation give null, so the missing array
    // is not touched.
    if (rotations_ == nullptr) chainLength = 0;
    for (uint32_t i = 0; rotations_ != nullptr && i < (n > 0 ? n : 1); ++i) {
        rotations_[4 * i] = rotations_[4 * i + 1] = rotations_[4 * i + 2] = 0.0f;
        rotations_[4 * i + 3] = 1.0f;
    }
}

LookSolver::~LookSolver() { delete[] rotations_; }

void LookSolver::SetTarget(const float* point) {
    // A new look starts at zero weight, so the blend below puts current right on the point.
    // Activation is seeded as well because Update may read it before Apply refreshes it.
    if (!IsActive()) {
        weight.current = 0.0f;
        weight.target = maxWeight;
        solver_math::Copy4(activation, point);
    }
    // The lower the weight, the further current jumps to the new point. From 0 to 8 at weight 0.25
    // it lands on 6; at full weight it stays put and the springs do the moving.
    for (int k = 0; k < 4; ++k) current[k] = point[k] + (current[k] - point[k]) * weight.current;
    solver_math::Copy4(target, point);
    solver_math::Copy4(requested, point);
    flags |= kLookActive | kLookTargetSet;
}

void LookSolver::Release() {
    flags |= kLookReleased;
    // The look remains active until Update finds the weight still near zero; a SetTarget before
    // then places current on its point.
    weight.current = 0.0f;
}

void LookSolver::SetKeepTarget(bool on) {
    if (on)
        flags |= kLookKeepTarget;
    else
        flags &= ~kLookKeepTarget;
}

void LookSolver::SetBoneRelative(bool on) {
    if (on)
        flags |= kLookBoneRelative;
    else
        flags &= ~kLookBoneRelative;
}

void LookSolver::GetCurrent(float* out) const { solver_math::Copy4(out, current); }
void LookSolver::GetTarget(float* out) const { solver_math::Copy4(out, target); }

void LookSolver::SetStiffness(float x) {
    // The plain field drives the per-axis smoothing of the non-zero modes and the springs drive
    // mode 0, so both are kept equal.
    stiffness = x;
    weight.stiffness = distance.stiffness = height.stiffness = yaw.stiffness = x;
}

void LookSolver::SetDamping(float x) {
    damping = x;
    weight.damping = distance.damping = height.damping = yaw.damping = x;
}

void LookSolver::Reset() {
    for (SpringFloat* s : {&weight, &distance, &height, &yaw}) s->Snap();
    for (int k = 0; k < 4; ++k) velocity[k] = 0.0f;
    // Current has to move too, because mode 0 recomputes its spring positions from it on each
    // Update.
    solver_math::Copy4(current, target);
}

float LookSolver::ClampYaw(float x) const { return x < minYaw ? minYaw : (x > maxYaw ? maxYaw : x); }

void LookSolver::Deactivate() {
    flags &= ~(kLookActive | kLookReleased);
    // Custom spring settings thus last for one look when the restore bit is set.
    if ((restoreFlags & kRestoreDefaults) != 0) {
        SetStiffness(look_solver_impl::kDefaultStiffness);
        SetDamping(look_solver_impl::kDefaultDamping);
    }
}

void LookSolver::Update() {
    using namespace look_solver_impl;
    solver_math::Copy4(target, requested);
    if (mode != 0) {
        bool near = true;
        for (int k = 0; k < 3; ++k) {
            // With stiffness 0.125, damping 0.5 and a gap of 8 from rest, the first step is 0.5
            // and the second (7.5 * 0.125 + 0.5) * 0.5 = 0.719.
            float v = ((target[k] - current[k]) * stiffness + velocity[k]) * (1.0f - damping);
            if (std::fabs(v) < kFlushBelow) v = 0.0f;
            velocity[k] = v;
            if (std::fabs(current[k] + v - target[k]) > kSnapWithin) near = false;
        }
        // The snap needs all three axes within reach; one axis still travelling keeps the others
        // stepping.
        for (int k = 0; k < 3; ++k) current[k] = near ? target[k] : current[k] + velocity[k];
    } else {
        // Cylindrical coordinates about the bone: the point swings around the character.
        float inv[16];
        InvertAffine(inv, boneFrame);
        float c[4], a[4];
        TransformPoint(c, inv, current);
        TransformPoint(a, inv, activation);
        // Spring positions are derived afresh since Apply may have limited current and the bone
        // may have moved. Yaw is 0 along the bone's +z and grows toward +x.
        distance.current = std::sqrt(c[0] * c[0] + c[2] * c[2]);
        yaw.current = std::atan2(c[0], c[2]);
        height.current = c[1];
        distance.target = std::sqrt(a[0] * a[0] + a[2] * a[2]);
        // The goal is taken the short way round: a target crossing straight behind the bone must not send
        // the point swinging back through the front.
        yaw.target = yaw.current + WrapAngle(std::atan2(a[0], a[2]) - yaw.current);
        height.target = a[1];
        distance.Step(0.0f);
        yaw.Step(0.0f);
        // The target may lie beyond pi: from 3.0 toward -3.0 it is 3.283, so the stepped yaw is
        // brought back into range.
        yaw.current = WrapAngle(yaw.current);
        height.Step(0.0f);
        const float local[4] = {std::sin(yaw.current) * distance.current, height.current,
                                std::cos(yaw.current) * distance.current, 1.0f};
        TransformPoint(current, boneFrame, local);
    }
    if ((flags & kLookKeepWeightTarget) == 0)
        weight.target = ((flags & kLookTargetSet) != 0 && (flags & kLookSuppress) == 0) ? maxWeight : 0.0f;
    if ((flags & kLookFreeze) == 0) weight.Step(0.0f);
    // A pending one-frame request keeps the look active even at zero weight, so this test must
    // come before the requests are cleared.
    if (std::fabs(weight.current) < kWeightOff && (flags & kLookOneFrameRequests) == 0) Deactivate();
    flags &= ~kLookOneFrameRequests;
    // Unless the target is kept, SetTarget must be called again before the next Update or the
    // weight starts toward zero.
    if ((flags & kLookKeepTarget) == 0) flags &= ~kLookTargetSet;
}

void LookSolver::ComputeAim(float* out, Pose& pose, const float* world, const float* point, float& w) {
    using namespace look_solver_impl;
    if (bone < 0 || uint32_t(bone) >= pose.Count()) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    const float* boneModel = pose.GetMatrix(uint32_t(bone));
    float a[4];
    if ((flags & kLookBoneRelative) != 0) {
        // Bone-relative points skip the yaw, pitch and behind limits.
        Copy4(a, point);
    } else {
        float inv[16], model[4], boneInv[16];
        InvertAffine(inv, world);
        TransformPoint(model, inv, point);
        InvertAffine(boneInv, boneModel);
        TransformPoint(a, boneInv, model);
        if (mode != 3) {
            const float f = std::atan2(a[0], a[2]);
            const float t0 = std::sqrt(a[0] * a[0] + a[2] * a[2]);
            const float clamped = ClampYaw(f);
            // The horizontal distance is preserved: x = 2, z = 0 is at yaw 1.571 and, limited to
            // 1.222, becomes about x = 1.88, z = 0.68.
            if (!IsYawInRange(f)) {
                a[0] = std::sin(clamped) * t0;
                a[2] = std::cos(clamped) * t0;
            }
            if (std::fabs(f) > behindAngle) {
                // Fade out while the point gets behind; 0 at halfway between the behind angle and straight back.
                const float span = kPi - behindAngle;
                float limit = span > 0.0f ? maxWeight - (std::fabs(f) - behindAngle) * 2.0f / span : 0.0f;
                limit = limit < 0.0f ? 0.0f : (limit > maxWeight ? maxWeight : limit);
                if (w > limit) {
                    w = limit;
                    // The stored weight is lowered along with the caller's, so a point coming back
                    // to the front fades in from here instead of jumping.
                    weight.current = limit;
                }
            }
            const float side = std::fabs(f >= 0.0f ? maxYaw : minYaw);
            // A zero yaw limit on this side counts as fully turned, which avoids dividing by zero.
            float g = side > 0.0f ? std::fabs(clamped) / side : 1.0f;
            const float fadeSpan = 1.0f - pitchFadeStart;
            g = fadeSpan > 0.0f ? (g - pitchFadeStart) / fadeSpan : (g >= pitchFadeStart ? 1.0f : 0.0f);
            if (g < 0.0f) g = 0.0f;
            const float t = std::sqrt(a[0] * a[0] + a[2] * a[2]);
            // Looking down is restricted as the yaw nears its limit: the slope allowed is 0.5 up
            // to the fade start and 0.03 at the limit. Halfway through the fade it is 0.5 * 0.47 +
            // 0.03 = 0.265. The upward slope stays at 0.5.
            const float low = -(((1.0f - (g < 1.0f ? g : 1.0f)) * 0.47f + 0.03f) * t);
            if (a[1] < low) a[1] = low;
            if (a[1] > 0.5f * t) a[1] = 0.5f * t;
        }
    }
    // Mode 1 drops the height, mode 2 keeps nothing but the height, and mode 3 aims within the
    // bone's xy plane, matching the y axis chosen in Apply.
    if (mode == 1) a[1] = 0.0f;
    if (mode == 2) a[0] = a[2] = 0.0f;
    if (mode == 3) a[2] = 0.0f;
    TransformPoint(out, boneModel, a);
}

void LookSolver::Apply(Pose& pose, const float* world) {
    using namespace look_solver_impl;
    if (bone < 0 || uint32_t(bone) >= pose.Count() || chainLength == 0) return;
    MatrixMul(boneFrame, pose.GetMatrix(uint32_t(bone)), world);
    float w = weight.current;
    float aim[4];
    if ((flags & kLookBoneRelative) == 0) {
        // The goal is limited first and shares w with the second call, so a goal behind the
        // character weakens this turn even while current is still in front.
        ComputeAim(aim, pose, world, target, w);
        TransformPoint(activation, world, aim);
    } else {
        Copy4(activation, target);
    }
    ComputeAim(aim, pose, world, current, w);
    if ((flags & kLookBoneRelative) == 0) TransformPoint(current, world, aim);
    const float axis[3] = {0.0f, mode == 3 ? 1.0f : 0.0f, mode == 3 ? 0.0f : 1.0f};
    const float n = float(chainLength);
    for (uint32_t i = 0; i < chainLength; ++i) {
        float* r = rotations_ + 4 * i;
        if ((flags & kLookFreeze) == 0) {
            float inv[16], local[4];
            // Fetched anew on each pass, because the previous pass edited the rotation of an
            // ancestor.
            InvertAffine(inv, pose.GetMatrix(uint32_t(bone)));
            TransformPoint(local, inv, aim);
            float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            if (Normalize3(local)) ShortestArc(q, axis, local);
            // A quaternion and its negative are the same turn; a positive w makes the blend from
            // identity take the short way.
            if (q[3] < 0.0f)
                for (float& v : q) v = -v;
            // Shares grow down the chain: three bones at weight 1 get 1/3, 2/3 and 1, so the
            // solver's own bone takes the whole of its arc.
            const float share = float(i + 1) * w / n;
            r[0] = q[0] * share;
            r[1] = q[1] * share;
            r[2] = q[2] * share;
            r[3] = 1.0f + (q[3] - 1.0f) * share;
            QuatNormalize(r);
        }
        // While frozen, the rotation stored earlier is applied again on top of the pose's present
        // one.
        BoneTransform& t = pose.EditLocal(chain_[i]);
        float out[4];
        QuatMul(out, t.rotation, r);
        QuatNormalize(out);
        Copy4(t.rotation, out);
    }
}

}  // namespace Motion
