/*
 * Fits the feet of a posed skeleton to the ground and bends an arm toward a target point. For each
 * foot, Solve chooses a ground target, bends the leg to it through the pose's two-bone solver,
 * lets Orient turn the foot to the surface and then updates the contact flags. GetBodyOffset
 * measures how far the body may sink so that a low foot can reach its ground; it shares the heel
 * and toe probes with Solve but does not store their points. The foot records carry positions and
 * decisions from call to call, so a sudden displacement of the character has to go through Shift.
 * ArmReachSolver is separate: SetTarget arms it and Solve uses the target up.
 */
#include "src/motion/foot_solver.h"

#include <cmath>
#include <cstring>

#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/action/action_manager.h"
#include "src/fighter/name_key.h"
#include "src/motion/motion_pose.h"
#include "src/motion/solver_math.h"
#include "src/stage/stage_action.h"

namespace {
namespace foot_solver_impl {

using namespace Motion::solver_math;

// The right foot is searched first, so it takes record 0 when both bones exist; if it is missing,
// the left foot takes that record.
constexpr const char* kFootBones[2] = {"asi3_r_n", "asi3_l_n"};
// Serves both as the depth of the probes below their start point and as the assumed ground depth
// when Solve's probes miss.
constexpr float kProbeDrop = 1.0f;
constexpr float kMinGroundUp = 0.8f;
constexpr float kFlatToe = 0.99f;
// A squared distance, so the foot may move about 0.1 between two Solve calls and still count as
// still.
constexpr float kStillSquared = 0.010000001f;
constexpr float kGroundedAbove = 0.15f;
constexpr float kReachBand = 0.05f;
constexpr float kLineDrop = 100.0f;
constexpr uint32_t kAllMask = 0xffffffffu;
constexpr uint32_t kLineMask = 0xffff;

// Moves `stored` to `p` when p lies more than 0.01 away (small jitters keep the old point).
void StoreIfMoved(float* stored, const float* p) {
    // The distance is taken from the stored point and not from the last input, so a slow drift
    // still gets through once it adds up to more than 0.01.
    const float d[3] = {p[0] - stored[0], p[1] - stored[1], p[2] - stored[2]};
    if (Dot3(d, d) > Motion::FootSolver::kMovedEnough * Motion::FootSolver::kMovedEnough) Copy4(stored, p);
}

// Casts a vertical segment from `up` above the point to `down` below it. A negative handle queries
// the whole world, any other just that collision object. The result is cleared first so that no
// values of an earlier cast remain in it.
bool CastDown(ct::hit_result* hit, const float* from, float up, float down, uint32_t mask, int32_t handle) {
    const ct::segment seg = ct::make_segment(ct::vec4{from[0], from[1] + up, from[2], 0.0f},
                                             ct::vec4{from[0], from[1] - down, from[2], 0.0f}, 0.0f);
    *hit = ct::hit_result{};
    if (handle >= 0) return ct::segment_cast_handle(hit, seg, mask, uint32_t(handle)) != 0;
    return ct::segment_cast(hit, seg, mask) != 0;
}

constexpr uint32_t kStageActionId = 7;

// The loaded stage's collision handle that direct queries run against; -1 without one (the heel and toe
// probes stand in).
int32_t StageFootHandle() {
    // dynamic_cast gives null both for a null pointer and for an action of another type, so either
    // case ends in -1.
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr ? stage->m_collisionHandle : -1;
}

void WorldBone(float* out16, Motion::Pose& pose, uint32_t bone, const float* world) {
    MatrixMul(out16, pose.GetMatrix(bone), world);
}

}  // namespace foot_solver_impl
}  // namespace

namespace Motion {

uint16_t FindSkeletonBone(const Skeleton* skeleton, const char* name) {
    if (skeleton == nullptr || skeleton->names == nullptr) return kNoBone;
    uint8_t key[32];
    MakeNameKey(key, name);
    // The limit at kNoBone keeps a found index within 16 bits and distinct from the "not found"
    // value.
    for (uint32_t i = 0; i < skeleton->count && i < kNoBone; ++i)
        if (std::memcmp(skeleton->names[i], key, 32) == 0) return uint16_t(i);
    return kNoBone;
}

FootSolver::FootSolver(const Skeleton* skeleton) {
    for (const char* name : foot_solver_impl::kFootBones) {
        const uint16_t bone = FindSkeletonBone(skeleton, name);
        // A null skeleton also ends here, since the search then returns kNoBone; the code below
        // may therefore dereference it.
        if (bone == kNoBone || count_ >= kMaxFeet) continue;
        FootRecord& foot = feet_[count_++];
        foot.bone = bone;
        // The bind-pose height of the foot above the skeleton's origin.
        float h = 0.0f;
        // Adds up the local y translations from the foot to the root, without applying rotations:
        // 1.0, -0.5 and -0.4 give a height of 0.1. guard ends the walk after count steps even if
        // the parent links form a loop.
        for (uint32_t b = bone, guard = 0; b < skeleton->count && guard < skeleton->count; ++guard) {
            if (skeleton->bind != nullptr) h += skeleton->bind[b].translation[1];
            const uint16_t p = skeleton->parent != nullptr ? skeleton->parent[b] : kNoBone;
            if (p == kNoBone) break;
            b = p;
        }
        foot.restOffset[1] = h;
    }
}

// Moves the remembered points along with the character. Without it, the next Solve would take the
// displacement for foot movement and drop the grounded state.
void FootSolver::Shift(const float* offset) {
    for (uint32_t i = 0; i < count_; ++i)
        for (int k = 0; k < 3; ++k) {
            feet_[i].lastPosition[k] += offset[k];
            feet_[i].solePoint[k] += offset[k];
            feet_[i].groundPoint[k] += offset[k];
        }
}

// Reads the adjustments left by Solve, so call it afterwards. Solve writes adjust just for active
// feet, and GetBodyOffset resets it to 0. With no feet the result is the starting value 10.
float FootSolver::GetLowestAdjust() const {
    float lowest = 10.0f;
    for (uint32_t i = 0; i < count_; ++i)
        if (feet_[i].adjust < lowest) lowest = feet_[i].adjust;
    return lowest;
}

// Probes under the sole first, then under the toe, and picks one of the two hits. With store false
// the foot record stays untouched, which lets GetBodyOffset measure without disturbing the points
// Solve keeps.
FootSolver::Ground FootSolver::ProbeHeelAndToe(FootRecord& foot, Pose& pose, const float* world, bool store) {
    using namespace foot_solver_impl;
    Ground heel, toe;
    float m[16];
    WorldBone(m, pose, foot.bone, world);
    const float sole[4] = {m[12] - foot.restOffset[0], m[13] - foot.restOffset[1], m[14] - foot.restOffset[2], 0.0f};
    if (store) StoreIfMoved(foot.solePoint, sole);
    ct::hit_result hit;
    if (CastDown(&hit, sole, kReachHeight, kProbeDrop, kAllMask, -1)) {
        heel.hit = true;
        heel.point[0] = hit.point.x, heel.point[1] = hit.point.y, heel.point[2] = hit.point.z;
        heel.normal[0] = hit.normal.x, heel.normal[1] = hit.normal.y, heel.normal[2] = hit.normal.z;
        heel.attribute = hit.attribute;
        // Lay the toe probe along the heel's surface.
        const float up[3] = {0.0f, 1.0f, 0.0f};
        float q[4];
        ShortestArc(q, up, heel.normal);
        float rot[16], onSlope[16];
        QuatToMatrix(rot, q, nullptr);
        // The slope rotation is applied after the bone's matrix and so would also swing its
        // position around the origin; the next line puts the position back.
        MatrixMul(onSlope, m, rot);
        onSlope[12] = m[12], onSlope[13] = m[13], onSlope[14] = m[14];
        std::memcpy(m, onSlope, sizeof m);
    }
    float toePoint[4];
    TransformPoint(toePoint, m, foot.toeOffset);
    toePoint[3] = 0.0f;
    if (store) StoreIfMoved(foot.toePoint, toePoint);
    if (CastDown(&hit, toePoint, kReachHeight, kProbeDrop, kAllMask, -1)) {
        toe.hit = true;
        toe.point[0] = hit.point.x, toe.point[1] = hit.point.y, toe.point[2] = hit.point.z;
        toe.normal[0] = hit.normal.x, toe.normal[1] = hit.normal.y, toe.normal[2] = hit.normal.z;
        toe.attribute = hit.attribute;
    }
    // The toe wins just when its ground is nearly level and not below the heel's, as on a step:
    // heel at 0 and a level toe at 0.2 gives the toe, a toe at -0.1 gives the heel. If both miss,
    // the toe result is returned with no hit recorded, so callers test hit.
    if (heel.hit && toe.hit) return (toe.normal[1] >= kFlatToe && toe.point[1] >= heel.point[1]) ? toe : heel;
    return heel.hit ? heel : toe;
}

void FootSolver::Solve(Pose& pose, const float* world) {
    using namespace foot_solver_impl;
    float inverseWorld[16];
    InvertAffine(inverseWorld, world);
    for (uint32_t i = 0; i < count_; ++i) {
        FootRecord& foot = feet_[i];
        // The bone index comes from the skeleton given to the constructor, while the pose passed
        // here may hold fewer bones.
        if (foot.bone >= pose.Count()) continue;
        float m[16];
        WorldBone(m, pose, foot.bone, world);
        const float sole[4] = {m[12] - foot.restOffset[0], m[13] - foot.restOffset[1], m[14] - foot.restOffset[2], 0.0f};
        StoreIfMoved(foot.solePoint, sole);
        foot.active = 0;
        foot.headingOnly = 0;
        float target[4] = {};
        float normal[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        const float* boneModel = pose.GetMatrix(foot.bone);
        // Mode 1 takes just the height from fixedPoint and lets x and z follow the animation; mode
        // 2 pins the foot to the whole point. Both skip the ground tests and keep the upward
        // normal.
        if (foot.mode == 1) {
            foot.active = 1;
            foot.headingOnly = 1;
            target[0] = foot.solePoint[0], target[1] = foot.fixedPoint[1], target[2] = foot.solePoint[2];
        } else if (foot.mode == 2) {
            foot.active = 1;
            Copy4(target, foot.fixedPoint);
            target[3] = 0.0f;
        } else {
            // Stands in when nothing is hit: ground one unit under the sole with a level normal.
            // The height test below then fails unless the tolerance is about that large.
            float ground[4] = {foot.solePoint[0], foot.solePoint[1] - kProbeDrop, foot.solePoint[2], 0.0f};
            ct::hit_result hit;
            const int32_t handle = foot.directQuery != 0 ? StageFootHandle() : -1;
            if (handle >= 0) {
                if (CastDown(&hit, foot.solePoint, kReachHeight, kProbeDrop, kAllMask, handle)) {
                    ground[1] = hit.point.y;
                    normal[0] = hit.normal.x, normal[1] = hit.normal.y, normal[2] = hit.normal.z;
                    foot.surfaceAttribute = int32_t(hit.attribute);
                }
            } else {
                const Ground g = ProbeHeelAndToe(foot, pose, world, true);
                if (g.hit) {
                    ground[1] = g.point[1];
                    Copy4(normal, g.normal);
                    normal[3] = 0.0f;
                    foot.surfaceAttribute = int32_t(g.attribute);
                }
            }
            target[0] = foot.solePoint[0], target[1] = ground[1], target[2] = foot.solePoint[2];
            float targetModel[4];
            TransformPoint(targetModel, inverseWorld, target);
            // Heights are compared in model space. With the bone at 0.12, a rest height of 0.1 and
            // ground at 0, the sole is 0.02 up and counts as low for a tolerance of 0.05. All four
            // conditions must hold, otherwise the animated leg is left alone.
            const bool low = boneModel[13] - foot.restOffset[1] < targetModel[1] + foot.tolerance;
            const bool reachable = targetModel[1] < foot.reachHeight;
            const bool upright = m[5] > 0.0f;
            const bool flatEnough = normal[1] > kMinGroundUp;
            foot.active = (low && reachable && upright && flatEnough) ? 1 : 0;
        }
        if (foot.active != 0) {
            float targetModel[4];
            TransformPoint(targetModel, inverseWorld, target);
            // Has to be computed before the leg is bent, while boneModel still gives the animated
            // height. Ground at 0.3 with rest height and bone both at 0.1 gives an adjustment of
            // 0.3.
            foot.adjust = targetModel[1] + foot.restOffset[1] - boneModel[13];
            const float goal[4] = {targetModel[0] + foot.restOffset[0], targetModel[1] + foot.restOffset[1],
                                   targetModel[2] + foot.restOffset[2], 0.0f};
            const float knee[3] = {1.0f, 0.0f, 0.0f};
            pose.SolveTwoBoneAt(foot.bone, goal, knee, 1.0f);
            // Orient reads the normal from the record, so it must be stored before the call. The
            // copy at the end of the loop also covers inactive feet.
            Copy4(foot.groundNormal, normal);
            Orient(foot, pose, world);
        }
        // Contact.
        WorldBone(m, pose, foot.bone, world);
        const float p[4] = {m[12], m[13], m[14], 0.0f};
        const float d[3] = {p[0] - foot.lastPosition[0], p[1] - foot.lastPosition[1], p[2] - foot.lastPosition[2]};
        const uint8_t wasGrounded = foot.grounded;
        // lastPosition and groundPoint still hold the previous call's values here, so they must be
        // updated after this test. The height compared is that of the bone, not of the sole.
        foot.grounded = (Dot3(d, d) < kStillSquared && p[1] - foot.groundPoint[1] < kGroundedAbove) ? 1 : 0;
        // Set for the single call in which the foot goes from not grounded to grounded.
        foot.landed = (foot.grounded != 0 && wasGrounded == 0) ? 1 : 0;
        Copy4(foot.lastPosition, p);
        Copy4(foot.groundPoint, target);
        Copy4(foot.groundNormal, normal);
    }
}

// Turns the foot after its position is solved, rewriting the bone's matrix in place. Needs
// headingOnly and groundNormal of the current Solve pass.
void FootSolver::Orient(FootRecord& foot, Pose& pose, const float* world) {
    using namespace foot_solver_impl;
    float* bm = pose.EditMatrix(foot.bone, 1);
    float q[4];
    MatrixToQuat(q, bm);
    QuatNormalize(q);
    float result[4];
    if (foot.headingOnly != 0) {
        // Keep only the yaw of the bone's forward direction.
        const float f[3] = {bm[8], 0.0f, bm[10]};
        // A forward axis that points straight up or down has no heading, so yaw 0 is used. Forward
        // along +x gives 90 degrees, hence y and w of about 0.707 from the half angle.
        const float yawAngle = (f[0] * f[0] + f[2] * f[2]) > 1e-20f ? std::atan2(f[0], f[2]) : 0.0f;
        result[0] = 0.0f, result[1] = std::sin(yawAngle * 0.5f), result[2] = 0.0f, result[3] = std::cos(yawAngle * 0.5f);
    } else {
        float inverseWorld[16], n[4];
        InvertAffine(inverseWorld, world);
        // The bone matrix is in model space, so the world-space normal has to be brought there
        // before the two are combined.
        TransformVector(n, inverseWorld, foot.groundNormal);
        Normalize3(n);
        const float up[3] = {0.0f, 1.0f, 0.0f};
        float arc[4];
        ShortestArc(arc, up, n);
        // The arc from up to the normal is added on top of the animated rotation, so the foot
        // keeps its own pitch relative to the slope.
        QuatMul(result, arc, q);
        QuatNormalize(result);
        // Limit the tilt of the bone's up axis.
        float boneUp[3];
        QuatRotate(boneUp, result, up);
        // Rounding can push the component slightly past 1, for which acos would return NaN.
        const float cosTilt = boneUp[1] > 1.0f ? 1.0f : (boneUp[1] < -1.0f ? -1.0f : boneUp[1]);
        const float tilt = std::acos(cosTilt);
        if (tilt > FootSolver::kMaxTilt) {
            // The cross product of the bone's up axis and the model's up is the axis that turns
            // the foot back upright. Just the excess is removed: 10 degrees over the limit gives a
            // half angle of 5 in `back`.
            float axis[3] = {boneUp[1] * up[2] - boneUp[2] * up[1], boneUp[2] * up[0] - boneUp[0] * up[2],
                             boneUp[0] * up[1] - boneUp[1] * up[0]};
            if (Normalize3(axis)) {
                const float back = (tilt - FootSolver::kMaxTilt) * 0.5f;
                const float c[4] = {axis[0] * std::sin(back), axis[1] * std::sin(back), axis[2] * std::sin(back),
                                    std::cos(back)};
                float limited[4];
                QuatMul(limited, c, result);
                Copy4(result, limited);
                QuatNormalize(result);
            }
        }
    }
    // The position is saved first because QuatToMatrix writes into the same matrix.
    const float t[3] = {bm[12], bm[13], bm[14]};
    QuatToMatrix(bm, result, t);
}

// Returns the lowest reachable ground height relative to the world matrix's origin, in out[1]'s
// neighbour out[0], with the other three zero. It starts at 0 and takes just lower values, so
// higher ground does not raise the body.
void FootSolver::GetBodyOffset(float* out, Pose& pose, const float* world) {
    using namespace foot_solver_impl;
    float value = 0.0f;
    for (uint32_t i = 0; i < count_; ++i) {
        FootRecord& foot = feet_[i];
        foot.adjust = 0.0f;
        if (foot.bone >= pose.Count()) continue;
        // A foot lifted to the reach height or above has no say in the offset. The negated form
        // also skips a NaN height.
        if (!(pose.GetMatrix(foot.bone)[13] < kReachHeight)) continue;
        float d;
        if (foot.directQuery != 0) {
            float m[16];
            WorldBone(m, pose, foot.bone, world);
            const float from[4] = {m[12], m[13], m[14], 0.0f};
            ct::hit_result hit;
            // A miss yields the lower end of the cast segment, a drop so deep that the reach test
            // below is meant to sort it out.
            const float groundY = CastDown(&hit, from, kReachHeight, kLineDrop - kReachHeight, kLineMask, -1)
                                      ? hit.position.y
                                      : from[1] - kLineDrop + kReachHeight;
            d = groundY - world[13];
        } else {
            const Ground g = ProbeHeelAndToe(foot, pose, world, false);
            d = g.hit ? g.point[1] - world[13] : -1.0f;
        }
        if (d < value) {
            // Inside a band around the lowest reachable drop the previous decision stands.
            const float e = kReachHeight - kReachBand;
            // With a reach of 0.5, e is 0.45: d = -0.3 sets inReach, -0.6 clears it and -0.47
            // keeps the earlier decision. This stops the body from flickering between two heights
            // at the limit.
            if (std::fabs(e + d) > kReachBand) foot.inReach = d > -e ? 1 : 0;
            if (foot.inReach != 0) value = d;
        }
    }
    out[0] = value;
    out[1] = out[2] = out[3] = 0.0f;
}

ArmReachSolver::ArmReachSolver(const Skeleton* skeleton, bool right) {
    static constexpr const char* kRight[4] = {"buki_r_n", "ude2_r_n", "ude1_r_n", "ude3_r_n"};
    static constexpr const char* kLeft[4] = {"buki_l_n", "ude2_l_n", "ude1_l_n", "ude3_l_n"};
    const char* const* names = right ? kRight : kLeft;
    endBone = FindSkeletonBone(skeleton, names[0]);
    middleBone = FindSkeletonBone(skeleton, names[1]);
    rootBone = FindSkeletonBone(skeleton, names[2]);
    handBone = FindSkeletonBone(skeleton, names[3]);
    // The pole is mirrored between the arms, so that both bend to their matching side.
    pole[1] = right ? 1.0f : -1.0f;
}

// The target is a world-space point; Solve converts it with the world matrix it is given.
void ArmReachSolver::SetTarget(const float* t, float w) {
    solver_math::Copy4(target, t);
    weight = w;
    active = 1;
}

void ArmReachSolver::Solve(Pose& pose, const float* world) {
    if (HasBones()) {
        float inverseWorld[16], model[4];
        solver_math::InvertAffine(inverseWorld, world);
        solver_math::TransformPoint(model, inverseWorld, target);
        pose.SolveTwoBone(endBone, middleBone, rootBone, model, pole, weight);
        if (handBone < pose.Count()) {
            // The extra rotation is combined with the hand's local rotation after the arm has been
            // solved, and normalized so that rounding errors do not build up.
            BoneTransform& hand = pose.EditLocal(handBone);
            float r[4];
            QuatMul(r, hand.rotation, extraRotation);
            QuatNormalize(r);
            solver_math::Copy4(hand.rotation, r);
        }
    }
    // Cleared even when bones are missing, so a target has to be set again before each Solve that
    // should count as active.
    active = 0;
}

}  // namespace Motion
