// Human motion placement: root motion taken out of the motion data, movement by root motion, displacements,
// velocity and gravity, ground following, the start alignment of a new motion, fixed mode and partner links.
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "engine/model/motion_layer.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "src/motion/pose_slots.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace {
namespace human_placement_impl {

// Moves the character by the root travel of its motion, by requested displacements and by velocity
// and gravity. ExtractRootMotion samples the root into rootOffset and rootDisplacement, Move turns
// these into a wanted position, and MoveBy sends the collision body there or, without a body, sets
// the position itself. UpdateAfterPhysics then reads back where the body stopped, follows the
// ground and has FinishPlacement derive the transform again. The transform is the origin the root
// motion is measured from, while position is where the character stands. Requests collect in
// displacements and in bits of stateFlags2, which are used up within the frame; stale bits mark
// the world matrix and root position for recalculation.
constexpr float kTiny = 1.1920929e-7f;
// Compared with the vertical part of the ground normal: movement is tilted along slopes up to
// about 30 degrees, or up to 60 degrees on surface kind 4.
constexpr float kSlopeLimit = 0.8650254f;
constexpr float kSlopeLimitKind4 = 0.5f;
constexpr float kMaxClimb = 0.12f;
// Below this height over the ground a character that is not rising counts as standing, and gravity
// is left out. The looser kOnGroundHeight decides whether root movement counts in full.
constexpr float kStandingHeight = 0.0001f;
constexpr float kOnGroundHeight = 0.1f;
constexpr float kPushOffRise = 0.1f;
// Rises that SnapToGround allows in one call, so that a step is climbed over several calls.
constexpr float kStepHigh = 0.21272221f;
constexpr float kStepLow = 0.06272222f;
// Largest change of heightOffset in one ApplyGroundAdjust call.
constexpr float kAdjustStep = 0.03f;
constexpr float kAdjustStepFine = 0.001f;
// Headings count 0x10000 to a full turn.
constexpr int32_t kHalfTurn = 0x8000;

// Partner pairs take one bit each of this mask so that their two bodies never collide.
uint32_t g_partnerBits = 0;

// v turned by heading h about the vertical axis (the world matrix's convention: forward (0, 0, 1) becomes
// (sin h, 0, cos h)).
void TurnBy(const float* v, int32_t h, float* out) {
    const float s = vqd::angle16_sin(h), c = vqd::angle16_cos(h);
    // Both results are computed before anything is written, so out may be v itself, as in Move.
    // With h = 0x4000 the sine is 1 and the cosine 0, and (0, 0, 1) becomes (1, 0, 0).
    const float x = v[0] * c + v[2] * s, z = -v[0] * s + v[2] * c;
    out[0] = x;
    out[1] = v[1];
    out[2] = z;
    out[3] = v[3];
}

// A missing record, a motion without attributes and a byte index past 7 all read as 0, so callers
// can test bits directly.
uint8_t AttributeOf(int32_t id, uint32_t byte) {
    const Motion::MotionRecord* r = Motion::BoneMotion::RecordOf(id);
    return r != nullptr && r->has_attributes && byte < 8 ? r->attributes[byte] : 0;
}

float HorizontalLength(float x, float z) { return std::sqrt(x * x + z * z); }

}  // namespace human_placement_impl
}  // namespace

namespace Motion {

namespace hp = human_placement_impl;

// ---- simple placement

void HumanMotion::SetPositionDirect(const float* p) {
    // p must hold as many floats as position. The collision object gets the same point, so that
    // the two do not drift apart.
    std::memcpy(position, p, sizeof position);
    collision.SetPosition(p);
    stateFlags2 |= kHumanWorldStale | kHumanRootStale;
}

// Sweeps the collision sphere from the current position to target and writes where the character
// can stand. False means there is nothing to do, and out is then not written.
bool HumanMotion::MoveThroughCollision(const float* target, float* out) const {
    // The queries work on the sphere's centre; the offset is added here and taken off again at the
    // end.
    float offset[4];
    collision.GetProbeOffset(offset);
    const float r = collision.Radius();
    ct::vec4 from{position[0] + offset[0], position[1] + offset[1], position[2] + offset[2], 0.0f};
    const ct::vec4 to{target[0] + offset[0], target[1] + offset[1], target[2] + offset[2], 0.0f};
    ct::hit_result hit{};
    // A sphere that already overlaps is first pushed out along the contact; the sweep then starts there, so
    // that a character touching a wall can still move away from it.
    bool pushed = false;
    if (ct::sphere_overlap(&hit, ct::sphere{ct::with_w(from, r)}, collision.QueryMask()) != 0) {
        from = ct::vec4{hit.position.x, hit.position.y, hit.position.z, 0.0f};
        pushed = true;
    }
    ct::vec4 centre = to;
    const ct::vec4 motion{to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
    const float length = std::sqrt(ct::dot(motion, motion));
    // Too short a way has no usable direction for the sweep. If the overlap pushed the sphere out,
    // that push alone is the result.
    if (length < 0x1p-23f) {
        if (!pushed) return false;
        centre = from;
    } else {
        // Clears what the overlap test left in the record before it is used again.
        hit = ct::hit_result{};
        const ct::moving_sphere sweep{ct::with_w(from, r), ct::safe_normalize(motion), ct::with_w(to, length), motion};
        // On a hit the sphere stops at the reported centre; otherwise it reaches the target.
        if (ct::sphere_sweep(&hit, sweep, collision.QueryMask()) != 0) centre = hit.position;
    }
    out[0] = centre.x - offset[0];
    out[1] = centre.y - offset[1];
    out[2] = centre.z - offset[2];
    out[3] = target[3];
    return true;
}

void HumanMotion::SetPositionWithCollision(const float* p) {
    float resolved[4];
    // The sweep starts at the current position, so it has to run before the position is changed.
    if (!MoveThroughCollision(p, resolved)) return;
    SetPosition(p);
    SetPosition(resolved);
}

// Places the character afresh. The transform is put on the position itself, so no root travel lies
// between them.
void HumanMotion::SetPositionAndHeading(const float* p, int32_t heading) {
    float target[4];
    // The copy keeps the values intact when p points at a member that Warp overwrites.
    std::memcpy(target, p, sizeof target);
    SetHeading(heading);
    Warp(target);
    SnapTransformToPosition();
    // The root position is given directly and its stale bit cleared last, since setting a position
    // marks it stale again. GetRootPosition then returns the target until something else marks it.
    std::memcpy(rootPosition, target, sizeof rootPosition);
    displayHeading = heading;
    stateFlags2 = (stateFlags2 & ~kHumanRootStale) | kHumanWorldStale;
}

void HumanMotion::SnapTransformToPosition() { std::memcpy(transform.position, position, sizeof transform.position); }

void HumanMotion::TurnWithBank(int32_t d) {
    // Adds to the turn that FinishPlacement makes the body bank with.
    turnInput += d;
    Turn(d);
}

// The heading changes at once, but the travel round the pivot waits in worldDisplacement for the
// next Move. A character at (1, 0, 0) turned by 0x4000 about the origin should reach (0, 0, -1),
// so (-1, 0, -1) is added.
void HumanMotion::TurnAbout(int32_t d, const float* pivot) {
    turnInput += d;
    Turn(d);
    const float offset[4] = {position[0] - pivot[0], position[1] - pivot[1], position[2] - pivot[2], 0.0f};
    float turned[4];
    hp::TurnBy(offset, d, turned);
    for (int k = 0; k < 3; ++k) worldDisplacement[k] += turned[k] - offset[k];
}

void HumanMotion::Warp(const float* p) {
    // p may point at position, which is overwritten below, hence the copy.
    float target[4];
    std::memcpy(target, p, sizeof target);
    collision.Warp(target);
    // Keeps Move from reading this jump in height as a push off the ground; FinishPlacement clears
    // the bit.
    stateFlags2 |= kHumanPlacementSet;
    // A motion that holds a follower takes its partner along by the same offset (once: the partner's own
    // warp does not come back here). A follower alone warps by itself, as when it is let go.
    HumanMotion* partner = follower == nullptr ? nullptr : leader != nullptr ? leader : follower;
    // warping_ is set on this side while the partner warps, so the partner's own call finds it and
    // does not come back.
    if (partner != nullptr && !warping_ && !partner->warping_) {
        float moved[4];
        // Uses the old position to keep the distance between the two, so it must come before
        // SetPosition.
        for (int k = 0; k < 4; ++k) moved[k] = partner->position[k] + target[k] - position[k];
        warping_ = true;
        partner->Warp(moved);
        warping_ = false;
    }
    SetPosition(target);
    collision.Warp(target);
    SetWarpHeight(target[1]);
    // The ground adjustment of the old place does not apply to the new one.
    heightOffset = 0.0f;
}

// Holds for one movement step: Move heads for this point, and UpdateMovement clears the flag.
void HumanMotion::SetTargetPosition(const float* p) {
    std::memcpy(targetPosition, p, sizeof targetPosition);
    stateFlags2 |= kHumanTargetSet;
}

// x enters with its sign reversed: (1, 0, 2) adds (-1, 0, 2) in motion space.
void HumanMotion::AddLocalDisplacement(const float* v) {
    localDisplacement[0] -= v[0];
    localDisplacement[1] += v[1];
    localDisplacement[2] += v[2];
}

void HumanMotion::AddWorldDisplacement(const float* v) {
    for (int k = 0; k < 3; ++k) worldDisplacement[k] += v[k];
}

// The offset is turned back by the heading, because Move turns the sum forward again. At heading
// 0x4000 a world offset of (1, 0, 0) is stored as (0, 0, 1).
void HumanMotion::AddDisplacementTo(const float* p) {
    const float offset[4] = {p[0] - position[0], p[1] - position[1], p[2] - position[2], 0.0f};
    float local[4];
    hp::TurnBy(offset, -transform.heading, local);
    for (int k = 0; k < 3; ++k) localDisplacement[k] += local[k];
}

// The flag makes IsOnGround answer false, so that Move carries this velocity as momentum instead
// of walking. It lasts until FinishPlacement.
void HumanMotion::SetVelocity(const float* v) {
    std::memcpy(velocity, v, sizeof velocity);
    stateFlags2 |= kHumanVelocitySet;
}

void HumanMotion::SetVelocityLocal(const float* v) {
    hp::TurnBy(v, displayHeading, velocity);
    stateFlags2 |= kHumanVelocitySet;
}

// Writes the same field as SetVelocity but without the flag, so storing the last movement does not
// take the character off the ground.
void HumanMotion::SetMoveVector(const float* v) { std::memcpy(velocity, v, sizeof velocity); }

void HumanMotion::SetScale(float s) {
    bodyScale = s;
    std::memset(baseMatrix, 0, sizeof baseMatrix);
    baseMatrix[0] = baseMatrix[5] = baseMatrix[10] = s;
    baseMatrix[15] = 1.0f;
    stateFlags2 |= kHumanWorldStale | kHumanRootStale;
}

// ExtractRootMotion reads the flag and multiplies the sampled travel by bodyScale.
void HumanMotion::SetRootMotionScaled(bool on) {
    optionFlags = on ? optionFlags | kOptionRootScaled : optionFlags & ~kOptionRootScaled;
}

void HumanMotion::RefreshRootPosition() {
    // The bones are read below, so the job that works on the matrices has to be finished first.
    WaitMatrixJob();
    const float* w = GetWorldMatrix();
    float local[3] = {0.0f, 0.0f, 0.0f};
    // Without bones the local point stays at the origin, and the root position is the world
    // matrix's translation.
    if (bones != nullptr && boneCount > 0) std::memcpy(local, bones + 12, sizeof local);
    // Row-vector product: the rows at 0, 4 and 8 are the axes, and element 12 starts the
    // translation.
    for (int k = 0; k < 3; ++k) rootPosition[k] = local[0] * w[k] + local[1] * w[4 + k] + local[2] * w[8 + k] + w[12 + k];
    rootPosition[3] = 0.0f;
    stateFlags2 &= ~kHumanRootStale;
}

const float* HumanMotion::GetRootPosition() {
    if ((stateFlags2 & kHumanRootStale) != 0) RefreshRootPosition();
    return rootPosition;
}

// Only the horizontal part is given, so subtracting it from a position leaves the height alone.
void HumanMotion::GetRotatedRootOffset(float* out) const {
    hp::TurnBy(rootOffset, transform.heading, out);
    out[1] = 0.0f;
    out[3] = 0.0f;
}

// What collision and ground following changed against the place Move asked for.
void HumanMotion::GetDisplacement(float* out) const {
    for (int k = 0; k < 4; ++k) out[k] = position[k] - desiredPosition[k];
}

// Elements 8 to 10 are the forward axis, (sin h, 0, cos h) for a heading h, so the arc tangent of
// these two gives h back.
int32_t HumanMotion::GetMatrixHeading(const float* m) { return vqd::math_atan2_angle16(m[8], m[10]); }

// A mode set on the object wins over the motion's attributes, and between those the bit for mode 1
// wins over mode 2.
int32_t HumanMotion::GetPositionMode() const {
    if (positionMode != 0) return positionMode;
    const uint8_t a = hp::AttributeOf(current.id, 0);
    return (a & kAttrPositionMode1) != 0 ? 1 : (a & kAttrPositionMode2) != 0 ? 2 : 0;
}

int32_t HumanMotion::GetRootHeadingAt(float frame) const {
    MotionManager* m = MotionManager::Get();
    return m != nullptr ? m->GetRootHeadingAt(current.id, frame) : 0;
}

bool HumanMotion::IsOnSurfaceKind4() { return (GetCollisionInfo().hit.attribute & 0xFF) == 4; }

bool HumanMotion::IsOnGround() {
    // Tested first, so a velocity that was set lifts the character off even without gravity or
    // inside a ground window.
    if ((stateFlags2 & kHumanVelocitySet) != 0) return false;
    if (collision.HasNoGravity() || windows.IsActive(kEventPartOnGround)) return true;
    float base[4];
    GetBasePosition(base);
    // A character below the ground point gives a negative height and counts as on the ground.
    return base[1] - GetCollisionInfo().hit.point.y < hp::kOnGroundHeight;
}

// ---- fixed mode and the collision record

void HumanMotion::SetFixedMode(bool on) {
    // Only the change from off to on stores the placement; repeating the call while fixed does not
    // overwrite it.
    if (on && !IsFixedMode()) {
        storedHeading = displayHeading;
        if (hp::AttributeOf(current.id, 4) == 1)
            std::memcpy(storedPosition, transform.position, sizeof storedPosition);
        else
            GetBasePosition(storedPosition);
        collision.Warp(storedPosition);
    }
    collision.SetBoxMode(on);
}

void HumanMotion::SetCollisionParam(const CollisionParam& param) {
    // The current mode has to be asked before SetParam, which receives the new flags.
    const bool fixed = (param.flags & kCollisionBox) != 0;
    if (fixed && !IsFixedMode()) {
        // Keep the placement that fixed mode returns to, as switching it on does.
        storedHeading = displayHeading;
        GetBasePosition(storedPosition);
    }
    collision.SetParam(param);
    // Also done when fixed mode was already on; the stored position from the first switch is then
    // used again.
    if (fixed) collision.Warp(storedPosition);
    collision.Rebuild();
}

// ---- partner links

void HumanMotion::ReleasePartnerBit() {
    // The pair's bit sits in the upper half of the word: bit 0x0004 is held as 0x00040000. A word
    // of 0 frees nothing.
    hp::g_partnerBits &= ~(partnerGroupWord >> 16);
    partnerGroupWord = 0;
}

// Takes this motion out of its old pair, if any, and joins it to the new leader. Both sides hold
// pointers, a group word and a linked state in their collision, so every change is made on both
// and their collision is rebuilt.
void HumanMotion::SetLeader(HumanMotion* newLeader) {
    // A motion cannot lead itself; this counts as having no leader.
    if (newLeader == this) newLeader = nullptr;
    if (leader != nullptr) {
        // The two bodies collide again.
        ReleasePartnerBit();
        leader->partnerGroupWord = 0;
        collision.SetPartnerWord(0);
        leader->collision.SetPartnerWord(0);
        if (leader->follower == this) leader->follower = nullptr;
        // The former leader may still belong to another pair, so its state is worked out from the
        // pointers that remain.
        leader->collision.SetLinked(leader->leader != nullptr || leader->follower != nullptr);
        leader->collision.Rebuild();
    }
    leader = newLeader;
    if (leader != nullptr) {
        uint32_t bit = 0;
        // Takes the lowest free bit, so bits released by earlier pairs are used again.
        for (uint32_t b = 1; b <= 0x8000u; b <<= 1)
            if ((hp::g_partnerBits & b) == 0) {
                bit = b;
                break;
            }
        // With all sixteen bits taken the pair gets group word 0 and is not kept apart.
        hp::g_partnerBits |= bit;
        partnerGroupWord = bit << 16;
        leader->partnerGroupWord = partnerGroupWord;
        collision.SetPartnerWord(partnerGroupWord);
        leader->collision.SetPartnerWord(partnerGroupWord);
        if (leader->follower != nullptr && leader->follower != this) leader->follower->SetLeader(nullptr);
        leader->follower = this;
        leader->collision.SetLinked(true);
        leader->collision.Rebuild();
    }
    // A motion can have a leader and a follower at once, and either one keeps it linked.
    collision.SetLinked(leader != nullptr || follower != nullptr);
    collision.Rebuild();
}

void HumanMotion::LinkTo(HumanMotion* newLeader) {
    // Runs while the link still stands, because the place to let go comes from the leader's
    // anchor.
    if (newLeader == nullptr && leader != nullptr) {
        // Let go in front of the former leader, facing it.
        Transform anchor;
        leader->GetPartnerAnchor(&anchor);
        const float ahead[4] = {0.0f, 0.0f, kPartnerDistance, 0.0f};
        float p[4];
        hp::TurnBy(ahead, anchor.heading, p);
        for (int k = 0; k < 3; ++k) p[k] += anchor.position[k];
        p[3] = anchor.position[3];
        // Half a turn from the anchor's heading makes the released character look back at it.
        SetPositionAndHeading(p, anchor.heading - hp::kHalfTurn);
        // The character now stands on its transform, so the next root sample is measured from
        // zero.
        std::memset(rootOffset, 0, sizeof rootOffset);
    }
    SetLeader(newLeader);
    linkSettingUp = true;
    if (newLeader != nullptr) newLeader->linkSettingUp = true;
}

// Mode 1 gives a point kPartnerDistance ahead of the transform, facing back at it. The other modes
// give the motion's own origin, the base position less the turned root offset, with the heading
// unchanged.
void HumanMotion::GetPartnerAnchor(Transform* out) const {
    if (GetPositionMode() == 1) {
        const float ahead[4] = {0.0f, 0.0f, kPartnerDistance, 0.0f};
        float p[4];
        hp::TurnBy(ahead, transform.heading, p);
        for (int k = 0; k < 3; ++k) out->position[k] = transform.position[k] + p[k];
        out->position[3] = transform.position[3];
        out->heading = transform.heading + hp::kHalfTurn;
        return;
    }
    float base[4], offset[4];
    GetBasePosition(base);
    GetRotatedRootOffset(offset);
    for (int k = 0; k < 4; ++k) out->position[k] = base[k] - offset[k];
    out->heading = transform.heading;
}

// A first sub-motion on the leader takes precedence over its main motion, and without a leader the
// own frame is returned.
float HumanMotion::GetLeaderFrame() const {
    if (leader == nullptr) return current.frame;
    return leader->subMotions[0].id != 0 ? leader->subMotions[0].frame : leader->current.frame;
}

// ---- root motion

void HumanMotion::RebaseTransform() {
    // Moves the origin so that origin plus turned root offset is where the character stands: with
    // base (5, 0, 3), root offset (0, 0, 2) and heading 0 the transform goes to (5, 0, 1).
    float base[4], offset[4];
    GetBasePosition(base);
    GetRotatedRootOffset(offset);
    for (int k = 0; k < 3; ++k) transform.position[k] = base[k] - offset[k];
}

// The character's position and heading carry the root's travel and turn, so leaving them in bone 0
// as well would move the mesh twice.
void HumanMotion::TakeRootTravelOutOfPose(uint32_t slot) {
    // In fixed mode the root moves the mesh; in position mode 2 the character takes no root travel either.
    if (IsFixedMode() || GetPositionMode() == 2 || controller == nullptr) return;
    BoneTransform* p = controller->Slots().Slot(slot);
    if (p == nullptr) return;
    // The same root that the bone-matrix array gets from the root motion: no turn, the sampled height only.
    p[0].rotation[0] = p[0].rotation[1] = p[0].rotation[2] = 0.0f;
    p[0].rotation[3] = 1.0f;
    p[0].translation[0] = 0.0f;
    p[0].translation[2] = 0.0f;
}

// Finds how far the root moved this frame, in motion space, and where it now stands in the motion.
// It has to run before Move, which uses both. An ordinary frame takes the difference between two
// samples; wraps, blends and restarts each need their own rule.
void HumanMotion::ExtractRootMotion() {
    MotionManager* m = MotionManager::Get();
    const bool blendRunning = IsSpeedBlendRunning();
    const bool wrapped = (mainStatus & vqd::kMotionLayerWrapped) != 0;
    float sample[4] = {};
    int32_t sampledHeading = 0;
    if (blendRunning) {
        // The travel of this frame between the two phases, the wrap included.
        if (m != nullptr)
            m->BlendRootTravel(sample, speedBlendWeight, speedBlendFrom, speedBlendTo, current.previousFrame, current.frame, wrapped);
        std::memset(rootOffset, 0, sizeof rootOffset);
    } else if (m != nullptr) {
        MotionManager::RootPose pose;
        // Sub-motion 10 in the first slot supplies the root at its own frame, provided its set is
        // resident; otherwise the main motion does.
        const bool fromSub = subMotions[0].id == 10 && m->IsMotionSetResident(10);
        // When sampling fails the root reads as zero, with no turn.
        if (m->SampleRootPose(&pose, fromSub ? 10 : current.id, fromSub ? subMotions[0].frame : current.frame)) {
            std::memcpy(sample, pose.translation, sizeof sample);
            sampledHeading = pose.heading;
        }
    }
    sample[3] = 0.0f;
    // Scales the height as well as the horizontal travel.
    if ((optionFlags & kOptionRootScaled) != 0)
        for (int k = 0; k < 3; ++k) sample[k] *= bodyScale;
    float* bone0 = bones != nullptr && boneCount > 0 ? bones : nullptr;
    if (IsFixedMode()) {
        // The mesh moves through bone 0; the character stays.
        if (bone0 != nullptr) {
            // Bone 0 gets all of the sampled translation, and the heading goes into
            // displayHeading. The return below skips the displacement, so nothing here adds travel
            // to the character.
            std::memset(bone0, 0, 16 * sizeof(float));
            bone0[0] = bone0[5] = bone0[10] = bone0[15] = 1.0f;
            bone0[12] = sample[0], bone0[13] = sample[1], bone0[14] = sample[2];
        }
        std::memset(rootOffset, 0, sizeof rootOffset);
        rootHeading = sampledHeading;
        displayHeading = transform.heading + rootHeading;
        stateFlags2 |= kHumanWorldStale;
        return;
    }
    if (bone0 != nullptr) {
        // Only the height stays in the bone; the horizontal travel goes to the character through
        // rootDisplacement.
        std::memset(bone0, 0, 16 * sizeof(float));
        bone0[0] = bone0[5] = bone0[10] = bone0[15] = 1.0f;
        bone0[13] = sample[1];
    }
    const uint8_t attr0 = hp::AttributeOf(current.id, 0);
    float previousDisplacement[4];
    // Kept for the cases below that continue with the last frame's step.
    std::memcpy(previousDisplacement, rootDisplacement, sizeof previousDisplacement);
    bool wrapHandled = false;
    if (blendRunning) {
        // The manager's travel already spans the wrap.
        rootDisplacement[0] = sample[0];
        rootDisplacement[2] = sample[2];
        wrapHandled = wrapped && (attr0 & kAttrKeepDisplacementOnWrap) == 0;
    } else if (wrapped) {
        // With the attribute set, neither component is written, and the last frame's displacement
        // simply goes on.
        if ((attr0 & kAttrKeepDisplacementOnWrap) == 0) {
            wrapHandled = true;
            rootDisplacement[0] = sample[0];
            rootDisplacement[2] = sample[2];
            if (GetPositionMode() != 2) {
                // A new cycle starts where the last one ended: the transform moves on by the cycle's whole
                // root travel and turn, so that the root keeps going forward across the loop point. It moves
                // on from where the last cycle started as the character stands now: a placement set since the
                // last frame (a warp, a replay putting the character back) put the transform at the character
                // itself, and moving on from there would carry it a whole cycle ahead.
                if (GetPositionMode() == 0) RebaseTransform();
                float end[4];
                // The cycle's travel is turned by the old heading, so this has to come before
                // SetHeading adds the cycle's turn.
                hp::TurnBy(endRoot.position, transform.heading, end);
                transform.position[0] += end[0];
                transform.position[2] += end[2];
                SetHeading(transform.heading + endRoot.heading);
                float base[4], turned[4], offset[4];
                GetBasePosition(base);
                hp::TurnBy(sample, transform.heading, turned);
                // The step runs from where the character stands to the sample in the new cycle.
                // With heading 0, a cycle of 2.0, the character at 1.9 and a sample of 0.1, the
                // transform goes to 2.0, the root to 2.1, and the step is 0.2.
                for (int k = 0; k < 3; ++k) offset[k] = transform.position[k] + turned[k] - base[k];
                offset[3] = 0.0f;
                float local[4];
                hp::TurnBy(offset, -transform.heading, local);
                rootDisplacement[0] = local[0];
                rootDisplacement[2] = local[2];
            }
        }
    } else {
        // rootOffset still holds the last sample here: from 1.20 to 1.25 the step is 0.05. It is
        // replaced only after this.
        rootDisplacement[0] = sample[0] - rootOffset[0];
        rootDisplacement[2] = sample[2] - rootOffset[2];
    }
    rootHeading = sampledHeading;
    std::memcpy(rootOffset, sample, sizeof rootOffset);
    displayHeading = transform.heading + rootHeading;
    stateFlags2 |= kHumanWorldStale | kHumanRootStale;

    // Second half of what AlignStart began for a motion that leaves position mode 2; the flag is
    // cleared so that it happens once.
    if ((stateFlags2 & kHumanRootRebase) != 0) {
        // Gives the pose that is blended from the new motion's root, so that the blend does not
        // slide between two roots.
        if (controller != nullptr)
            if (BoneTransform* slot = controller->Slots().Slot(kSlotFrom)) std::memcpy(slot[0].translation, sample, 3 * sizeof(float));
        float base[4];
        GetBasePosition(base);
        // AlignStart put the position at root height; taking off the new root's height brings it
        // down again. A root at 1.0 and a new sample of 0.9 leave 0.1.
        base[1] -= rootOffset[1];
        SetPosition(base);
        stateFlags2 &= ~kHumanRootRebase;
    }

    // While a kBlendRun blend is going on, a wrap keeps the last step instead of the one worked
    // out above.
    if (wrapHandled && blend.IsRunning() && blend.kind == kBlendRun) std::memcpy(rootDisplacement, previousDisplacement, sizeof rootDisplacement);
    if ((attr0 & kAttrRebaseOnRestart) != 0 && (frameFlags & kFrameRestarted) != 0) {
        // Looks for the first used entry of kind 1; its value tells how the motion is blended in,
        // and -1 means there is none.
        int32_t kind = -1;
        if (const MotionRecord* r = RecordOf(current.id))
            for (uint32_t i = 0; i < r->alternatives.count; ++i)
                if (!r->alternatives.entries[i].Unused() && r->alternatives.entries[i].kind == 1) {
                    kind = r->alternatives.entries[i].value;
                    break;
                }
        if (kind == kBlendRun) {
            // The frame equals one step of playback, so the motion has just left frame 0 and the
            // offset is the whole travel since then. At other frames the offset would be too long
            // a step, and the last one is repeated.
            if (std::fabs(current.frame - playSpeed) <= hp::kTiny)
                std::memcpy(rootDisplacement, rootOffset, sizeof rootDisplacement);
            else
                std::memcpy(rootDisplacement, previousDisplacement, sizeof rootDisplacement);
        } else if (!blendRunning) {
            // For other kinds the restart frame adds no travel of its own.
            std::memset(rootDisplacement, 0, sizeof rootDisplacement);
        }
        // rootOffset jumped with the restart, so the origin is moved to match where the character
        // stands.
        RebaseTransform();
    }
}

// Sets the origin and heading that a new motion starts from, given the position mode of the one
// before. Old modes 0 and 2 start again at the character; other values keep the transform's
// position.
void HumanMotion::AlignStart(uint8_t headingMode, uint8_t positionModeOld, int32_t headingOffset) {
    if (positionModeOld == 2) {
        // In mode 2 the root's height was in the pose, so the position takes it over until
        // ExtractRootMotion removes the new motion's root height.
        stateFlags2 |= kHumanRootRebase;
        float p[4];
        GetBasePosition(p);
        p[1] = GetRootPosition()[1];
        SetPosition(p);
    }
    if (positionModeOld == 0 || positionModeOld == 2) {
        GetBasePosition(transform.position);
        // The first sample of the new motion is then measured from zero and not from the old
        // motion's root.
        std::memset(rootOffset, 0, sizeof rootOffset);
    }
    if (headingMode == 0) {
        float turned[4];
        // The heading is about to become displayHeading, and this turn keeps the step's world
        // direction. With heading 0x1000 and display heading 0x3000 the step is turned by -0x2000,
        // and Move's turn by 0x3000 gives 0x1000 as before.
        hp::TurnBy(rootDisplacement, transform.heading - displayHeading, turned);
        std::memcpy(rootDisplacement, turned, sizeof rootDisplacement);
        transform.heading = displayHeading;
    } else if (headingMode == 1) {
        SetHeading(transform.heading);
    }
    transform.heading += headingOffset;
    stateFlags2 |= kHumanWorldStale;
}

// ---- movement

void HumanMotion::Move() {
    // Without a manager the step, scale, count and factor are all 1.
    const MotionManager* m = MotionManager::Get();
    const float frameStep = m != nullptr ? m->GetFrameStep() : 1.0f;
    const float timeScale = m != nullptr ? m->GetTimeScale() : 1.0f;
    const float frameCount = float(m != nullptr ? m->GetFrameCount() : 1);
    const float factor = m != nullptr ? m->GetMovementFactor() : 1.0f;
    const float delta = timeScale * frameStep;
    float base[4];
    GetBasePosition(base);
    const bool targetSet = (stateFlags2 & kHumanTargetSet) != 0;

    // 1. The root part, in motion space, then turned into the world.
    float mv[4] = {};
    const int32_t mode = GetPositionMode();
    // Mode 1 steers to the root's place relative to a transform that stands still, so drift is
    // made up: with the root at 1.0 and the character at 0.8 the step is 0.2. Mode 0 adds only
    // this frame's step, and mode 2 takes none.
    if (mode == 1 && !targetSet) {
        const float rel[4] = {base[0] - transform.position[0], 0.0f, base[2] - transform.position[2], 0.0f};
        float local[4];
        hp::TurnBy(rel, -transform.heading, local);
        mv[0] = rootOffset[0] - local[0];
        mv[2] = rootOffset[2] - local[2];
    } else if (mode == 0) {
        mv[0] = rootDisplacement[0];
        mv[2] = rootDisplacement[2];
    }
    // Requested displacements are in motion space too, so they join before the turn into the
    // world.
    for (int k = 0; k < 3; ++k) mv[k] += localDisplacement[k];
    hp::TurnBy(mv, transform.heading, mv);

    // 2. Slopes.
    bool standing = false;
    if ((optionFlags & kOptionSlope) != 0) {
        const GroundInfo& g = GetCollisionInfo();
        const bool kind4 = IsOnSurfaceKind4();
        const float nx = g.hit.normal.x, ny = g.hit.normal.y, nz = g.hit.normal.z;
        // Steeper ground leaves the movement level; the second test keeps the division below away
        // from zero.
        if (ny > (kind4 ? hp::kSlopeLimitKind4 : hp::kSlopeLimit) && 1.0f + ny >= 0x1p-16f) {
            // The shortest rotation from up to the normal: v + w x v + w x (w x v) / (1 + c), w = up x n.
            const float w[3] = {nz, 0.0f, -nx};
            const float a[3] = {w[1] * mv[2] - w[2] * mv[1], w[2] * mv[0] - w[0] * mv[2], w[0] * mv[1] - w[1] * mv[0]};
            const float b[3] = {w[1] * a[2] - w[2] * a[1], w[2] * a[0] - w[0] * a[2], w[0] * a[1] - w[1] * a[0]};
            // The length is kept and only the direction tilts: on a normal of (0, 0.96, -0.28) a
            // step of (0, 0, 0.1) becomes (0, 0.028, 0.096).
            for (int k = 0; k < 3; ++k) mv[k] += a[k] + b[k] / (1.0f + ny);
            // Too fast a climb is cut to kMaxClimb and the horizontal step halved, so that steep
            // ground slows the walk.
            if (mv[1] > hp::kMaxClimb && !kind4) {
                mv[0] *= 0.5f;
                mv[2] *= 0.5f;
                mv[1] = hp::kMaxClimb;
            }
        }
        // Set only with the slope option; it turns gravity off below, so that a standing character
        // is not pressed down the slope.
        standing = velocity[1] < 0x1p-16f && base[1] - g.hit.point.y < hp::kStandingHeight;
    }

    // 3. On the ground root movement counts in full; in the air only a little, with the momentum.
    const bool onGround = IsOnGround();
    bool pushedOff = false;
    if (onGround) {
        // Near the stage's suite trigger the walk is eased toward it: the stage's correction joins the
        // movement and turns the body by its angle.
        if (const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId))) {
            if (const float* fix = stage->TestSuiteStagePoint(base)) {
                for (int k = 0; k < 3; ++k) mv[k] += fix[k];
                // 10430.378 is 65536 / (2 pi), from radians to heading units: an angle of
                // 1.5707964 gives 16384, a quarter turn.
                Turn(int32_t(fix[3] * 10430.378f));
            }
        }
        for (float& v : mv) v *= factor;
    } else {
        float used[4];
        std::memcpy(used, velocity, sizeof used);
        // The character rose by more than its velocity explains, so something lifted it. A
        // placement set by hand is excluded, as its jump in height is no push.
        if ((stateFlags2 & kHumanPlacementSet) == 0 && base[1] - previousPosition[1] > velocity[1] * delta + hp::kPushOffRise) {
            pushedOff = true;
            float dx = base[0] - previousPosition[0], dz = base[2] - previousPosition[2];
            if (hp::HorizontalLength(dx, dz) <= hp::kTiny && collision.HasBody()) {
                // No travel since the last frame: the body's own drift gives the direction.
                float bodyVelocity[4];
                collision.GetBodyVelocity(bodyVelocity);
                dx = bodyVelocity[0], dz = bodyVelocity[2];
            }
            const float length = hp::HorizontalLength(dx, dz);
            // Without a clear direction the velocity stays as it was, though gravity is still
            // skipped for this step.
            if (length > hp::kTiny) {
                dx /= length, dz /= length;
                const float k = frameCount / frameStep;
                used[0] = 0.1f * dx * k;
                used[1] = velocity[1] * delta * k;
                used[2] = 0.1f * dz * k;
            }
        }
        // In the air the motion counts for one hundredth, and the momentum carries the rest.
        for (int k = 0; k < 3; ++k) mv[k] = 0.01f * factor * mv[k] + used[k];
    }

    // 4. Gravity.
    const float gy = collision.HasNoGravity() ? 0.0f : gravity[1];
    if (!pushedOff && !standing)
        for (int k = 0; k < 3; ++k) mv[k] += (collision.HasNoGravity() ? 0.0f : gravity[k]) * delta;

    // 5. A target position.
    if (targetSet) {
        const float vertical = mv[1];
        // The target replaces everything gathered so far, gravity included, unless
        // kHumanKeepVertical saves the vertical part.
        for (int k = 0; k < 3; ++k) mv[k] = (targetPosition[k] - base[k]) * factor;
        if ((stateFlags2 & kHumanKeepVertical) != 0) mv[1] = vertical;
    }

    // 6. Where the character wants to be.
    for (int k = 0; k < 3; ++k) desiredPosition[k] = base[k] + mv[k] * delta;
    desiredPosition[3] = base[3];
    // The velocity already includes a full step of gravity, which takes g * delta * delta off the
    // height; adding half of that back leaves the usual half for a steady fall.
    if (!onGround) desiredPosition[1] += 0.5f * std::fabs(gy) * delta * delta;

    // 7. Move.
    mv[3] = 0.0f;
    if (!collision.IsEnabled()) {
        // With collision disabled there is no body to wait for, so the position is set here, with
        // the world displacement added once.
        SetMoveVector(mv);
        for (int k = 0; k < 3; ++k) desiredPosition[k] += worldDisplacement[k];
        SetPositionDirect(desiredPosition);
        return;
    }
    if (JumpTakesOverMove()) {
        // The jump carries the character; the body is only kept from sinking below it.
        float bodyAt[4];
        // The body is lifted to the character's height at its own horizontal place; leaving it
        // lower would pull the character down when its position is read back.
        if (collision.GetBodyBasePosition(bodyAt) && bodyAt[1] < base[1] - hp::kTiny) {
            float offset[4], lifted[4];
            collision.GetProbeOffset(offset);
            for (int k = 0; k < 3; ++k) lifted[k] = bodyAt[k] + offset[k];
            lifted[1] = base[1] + offset[1];
            lifted[3] = 0.0f;
            collision.TeleportBody(lifted);
        }
        return;
    }
    float v[4], d[4];
    for (int k = 0; k < 4; ++k) {
        // MoveBy uses v for a body and as the next frame's momentum, and d for a character without
        // a body.
        v[k] = mv[k] + worldDisplacement[k] * frameCount * frameStep;
        // Without a body the world displacement moves the character directly as well.
        d[k] = mv[k] * delta + worldDisplacement[k];
    }
    MoveBy(v, d);
}

void HumanMotion::MoveBy(const float* v, const float* displacement) {
    float p[4];
    GetBasePosition(p);
    if (collision.HasBody()) {
        // The body is sent where the character should stand; the physics step may stop it short, and the
        // position follows it after the step.
        const MotionManager* m = MotionManager::Get();
        const float frameStep = m != nullptr ? m->GetFrameStep() : 1.0f;
        const float timeScale = m != nullptr ? m->GetTimeScale() : 1.0f;
        float offset[4], target[4];
        collision.GetProbeOffset(offset);
        // The probe offset is added because the body is moved by its centre and not by the
        // character's base.
        for (int k = 0; k < 3; ++k) target[k] = p[k] + offset[k] + v[k] * timeScale * frameStep;
        target[3] = 0.0f;
        collision.MoveBodyTo(target);
    } else {
        for (int k = 0; k < 3; ++k) p[k] += displacement[k];
        SetPositionDirect(p);
    }
    float stored[4];
    // What is stored is the momentum the next Move starts from. A move to a target leaves none,
    // and a linked character keeps only the vertical part.
    std::memcpy(stored, v, sizeof stored);
    if ((stateFlags2 & kHumanTargetSet) != 0) std::memset(stored, 0, sizeof stored);
    if (leader != nullptr || follower != nullptr) stored[0] = stored[2] = 0.0f;
    SetMoveVector(stored);
}

void HumanMotion::UpdateMovement() {
    // Fixed mode skips the movement, but the requests below are still cleared, so that they do not
    // pile up and act when it ends.
    if (!IsFixedMode()) {
        JumpTakeVelocity((stateFlags2 & kHumanVelocitySet) != 0 ? velocity : gravity, velocity[1]);
        collision.RefreshKind();
        Move();
    }
    // With a body the position has not moved yet, since physics runs later. ApplyGroundAdjust can
    // therefore read the frame's fall from the difference.
    std::memcpy(previousPosition, position, sizeof previousPosition);
    stateFlags2 = (stateFlags2 | kHumanWorldStale | kHumanRootStale) & ~(kHumanTargetSet | kHumanKeepVertical);
    // Cleared after Move has used them, so that each request counts once.
    std::memset(localDisplacement, 0, sizeof localDisplacement);
    std::memset(worldDisplacement, 0, sizeof worldDisplacement);
}

// ---- ground following

void HumanMotion::SnapToGround() {
    const float groundY = GetCollisionInfo().hit.point.y;
    const float oldY = position[1];
    // Positive when the ground is higher than the character. Ground at or below it, or less than
    // kStepLow above, is taken at once. A step of 0.15 under kStepHeight is climbed as 0.06272222
    // in each of two calls, and the small rest in a third.
    const float above = groundY - oldY;
    float newY = groundY;
    if (above > kStepHeight && JumpKeepsInAir(groundY))
        newY = oldY;
    else if (above > kStepHeight)
        newY = groundY;
    else if (above > hp::kStepHigh)
        newY = oldY + hp::kStepHigh;
    else if (above > hp::kStepLow)
        newY = oldY + hp::kStepLow;
    // The contact bit is raised only when the height really changed.
    if (std::fabs(newY - oldY) > hp::kTiny) {
        float p[4];
        std::memcpy(p, position, sizeof p);
        p[1] = newY;
        SetPositionDirect(p);
        collision.RaiseContactBit(0x20000000u);
    }
}

void HumanMotion::UpdateAfterPhysics() {
    // Has to run after the physics step that MoveBy's target was meant for. With a body its place
    // is taken over before the ground is followed, so the snap works from the true position.
    if (!IsFixedMode()) {
        float bodyAt[4];
        if (collision.GetBodyBasePosition(bodyAt)) {
            // The character stands where the physics step left its body.
            SetPositionDirect(bodyAt);
            collision.SyncFromShape();
            SnapToGround();
        } else if (!collision.HasNoGravity()) {
            SnapToGround();
        }
    }
    // The position may have changed, so the ground found earlier no longer counts.
    collision.MarkGroundDirty();
    const float dx = position[0] - desiredPosition[0], dy = position[1] - desiredPosition[1], dz = position[2] - desiredPosition[2];
    // The limit is a squared distance, so a gap over 0.01 counts as being moved; the feet are then
    // shifted by the same horizontal gap.
    if (!IsFixedMode() && dx * dx + dy * dy + dz * dz > 0.0001f) {
        stateFlags2 |= kHumanMoved;
        ShiftFeet(dx, dz);
    }
    FinishPlacement();
}

void HumanMotion::FinishPlacement() {
    // Speed changes hold for one frame and have to be asked for again.
    playSpeed = 1.0f;
    if (!IsFixedMode()) {
        float base[4], offset[4], want[3];
        GetBasePosition(base);
        GetRotatedRootOffset(offset);
        for (int k = 0; k < 3; ++k) want[k] = base[k] - offset[k];
        const float dx = want[0] - transform.position[0], dy = want[1] - transform.position[1], dz = want[2] - transform.position[2];
        // In mode 1 the origin should stand still, so differences of rounding size are ignored and
        // it does not creep.
        if (GetPositionMode() != 1 || dx * dx + dy * dy + dz * dz > 0x1p-23f) std::memcpy(transform.position, want, sizeof want);
    }
    // Both flags are needed by Move and IsOnGround earlier in the frame and end here.
    stateFlags2 &= ~(kHumanPlacementSet | kHumanVelocitySet);
    // Refreshed before the events are processed and the travel is measured, as both come after the
    // character's last move.
    RefreshRootPosition();
    ProcessMotionEvents();
    const float travel = hp::HorizontalLength(rootPosition[0] - previousRootPosition[0], rootPosition[2] - previousRootPosition[2]);
    // Grows from 0 to 1 and is full at a travel of 0.2, so a character turning on the spot does
    // not lean.
    const float s = (travel < 0.2f ? travel : 0.2f) * 5.0f;
    const int32_t turn = turnInput < -2048 ? -2048 : turnInput > 2048 ? 2048 : turnInput;
    // Keeps part of the old lean and adds part of the turn, against its direction: at full travel
    // a turn of 1000 gives -400 from upright, and the next frame without turning -240.
    bankAngle = int32_t(float(bankAngle) * s * 0.6f - float(turn) * s * 0.4f);
    turnInput = 0;
    stateFlags2 |= kHumanWorldStale;
}

void HumanMotion::ApplyGroundAdjust() {
    // Returns before SolveFeet, so this event leaves the feet unsolved as well.
    if ((eventFlags & kEventNoGroundAdjust) != 0) {
        heightOffset = heightOffsetTarget = 0.0f;
        return;
    }
    const float* world = GetWorldMatrix();
    float raised[16];
    // A copy is raised, so the character's own world matrix stays as it is.
    std::memcpy(raised, world, sizeof raised);
    // The override works even in fixed mode or without gravity. Without either option the feet are
    // still solved, on the matrix as it stands.
    const bool compute = ((optionFlags & kOptionGroundAdjust) != 0 && !IsFixedMode() && !collision.HasNoGravity()) ||
                         (optionFlags & kOptionGroundAdjustOverride) != 0;
    if (compute) {
        float base[4];
        GetBasePosition(base);
        const float fall = base[1] - previousPosition[1];
        // On a step down the drop is added to the target, so the mesh starts near its old height
        // and sinks from there.
        if (fall < 0.0f && heightOffsetTarget > 0.0f) {
            heightOffsetTarget += -fall;
            if (heightOffsetTarget < 0.0f) heightOffsetTarget = 0.0f;
        }
        float bodyOffset = 0.0f;
        const uint8_t attr0 = hp::AttributeOf(current.id, 0);
        // With both attribute bits set the foot values are not asked for, and the offset runs back
        // to zero.
        if ((attr0 & 0x20) != 0 && (attr0 & 0x02) != 0) {
            heightOffsetTarget = 0.0f;
        } else {
            float adjust = FootLowestAdjust();
            if (adjust < 0.0f) adjust = 0.0f;
            bodyOffset = FootBodyOffset(world);
            // A smaller correction leaves the old target to fade out by itself.
            if (adjust > 0.001f) {
                const float t = adjust + bodyOffset;
                heightOffsetTarget = t > 0.0f ? t : 0.0f;
            }
        }
        const float sum = bodyOffset + heightOffsetTarget;
        float goal = sum;
        // A raised goal loses a tenth on each call: with no body offset a target of 0.2 becomes
        // 0.18. A negative sum is used as it is and lowers the mesh.
        if (sum > 0.0f) {
            heightOffsetTarget -= 0.1f * sum;
            goal = heightOffsetTarget;
        }
        const float step = (optionFlags & kOptionGroundAdjustFine) != 0 ? hp::kAdjustStepFine : hp::kAdjustStep;
        const float diff = goal - heightOffset;
        // Moves toward the goal by one step at most: from 0.1 toward 0.18 the offset reaches 0.13
        // with the normal step.
        heightOffset += diff > step ? step : diff < -step ? -step : diff;
        // Raises along the matrix's own up axis, so a scaled character is raised in proportion.
        for (int k = 0; k < 3; ++k) raised[12 + k] += raised[4 + k] * heightOffset;
    }
    // The feet are solved on the raised matrix before the offset goes into the pose; the other way
    // round it would count twice.
    SolveFeet(raised);
    if (!compute) return;
    // In the air there is no ground to match, and the offset fades by a tenth on each call.
    if (!IsOnGround()) heightOffset *= 0.9f;
    // Added to bone 0 of the evaluated pose, so the mesh rises while the character's position
    // stays.
    if (controller != nullptr)
        if (BoneTransform* slot = controller->Slots().Slot(kSlotEvaluated)) slot[0].translation[1] += heightOffset;
}

}  // namespace Motion
