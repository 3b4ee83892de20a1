/*
 * Predicts and tracks a jump from the event list of a motion. Start looks up the jump and air
 * events and samples the root translation at the jump's last frame; Update then moves a state
 * forward as the owner's frame passes the event bounds. GetLandingPoint turns the sampled offset
 * by the owner's heading and tests it against the collision world. Start has to run first for each
 * motion, since the other steps use the events and offset it stores.
 */
#include "src/motion/jump_solver.h"

#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"
#include "src/motion/solver_math.h"

namespace {
namespace jump_solver_impl {

constexpr uint32_t kAllMask = 0xffffffffu;
constexpr float kNoGroundDrop = 10.0f;

float RootHeight(Motion::HumanMotion* m) {
    // Without a pose the owner's own height stands in; otherwise bone 0 is carried into the world
    // and element 13 is its y translation.
    if (m->pose != nullptr && m->pose->Count() > 0) {
        float w[16];
        Motion::solver_math::MatrixMul(w, m->pose->GetMatrix(0), m->GetWorldMatrix());
        return w[13];
    }
    return m->position[1];
}

}  // namespace jump_solver_impl
}  // namespace

namespace Motion {

const ListEntry* FindMotionEvent(int32_t motion, uint32_t part) {
    const MotionRecord* r = BoneMotion::RecordOf(motion);
    if (r == nullptr || r->events.entries == nullptr) return nullptr;
    for (uint32_t i = 0; i < r->events.count; ++i) {
        // The returned pointer refers into the motion's record, so it is borrowed and must not
        // outlive that record.
        const ListEntry& e = r->events.entries[i];
        if (!e.Unused() && e.kind == part) return &e;
    }
    return nullptr;
}

void JumpSolver::Start(int32_t m) {
    motion = m;
    jumpEvent = FindMotionEvent(m, kEventJump);
    airEvent = FindMotionEvent(m, kEventAir);
    reserved = 0;
    // Cleared before the early return and the sampling, so a failed sample leaves a zero offset
    // instead of the previous motion's.
    for (float& v : landingOffset) v = 0.0f;
    if (jumpEvent == nullptr) {
        state = kIdle;
        return;
    }
    state = kArmed;
    MotionManager* manager = MotionManager::Get();
    MotionManager::RootPose root;
    if (manager != nullptr && manager->SampleRootPose(&root, m, float(jumpEvent->end)))
        for (int k = 0; k < 3; ++k) landingOffset[k] = root.translation[k];
}

bool JumpSolver::IsJumping() const { return owner != nullptr && owner->windows.IsActive(kEventJump); }

bool JumpSolver::IsJumpListed() const {
    // Asks about the owner's current motion, which need not be the one last given to Start.
    return owner != nullptr && FindMotionEvent(owner->current.id, kEventJump) != nullptr &&
           owner->windows.IsActive(kEventJump);
}

void JumpSolver::Update() {
    if (owner == nullptr) return;
    const float frame = owner->GetFrame();
    // One call advances at most one state, even if the frame has passed several bounds. With a
    // jump event ending at 40 and an air event of 15 to 30, the changes come at frames 15, 30 and
    // just past 40.
    switch (state) {
        case kArmed:
            if (owner->windows.IsActive(kEventJump)) {
                takeOffRootHeight = jump_solver_impl::RootHeight(owner);
                takeOffPositionHeight = owner->position[1];
                state = kRising;
            }
            break;
        case kRising:
            // Without an air event the bound is -1, so any frame from 0 up passes and the air
            // states go by on successive updates.
            if (frame >= (airEvent != nullptr ? float(airEvent->start) : -1.0f)) state = kAirReached;
            break;
        case kAirReached:
            if (frame >= (airEvent != nullptr ? float(airEvent->end) : -1.0f)) state = kAirLeft;
            break;
        case kAirLeft:
            if (jumpEvent == nullptr || frame > float(jumpEvent->end)) state = kLanded;
            break;
        default:
            break;
    }
}

void JumpSolver::GetLandingPoint(float* out) {
    using namespace solver_math;
    if (owner == nullptr) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    float turned[4];
    TurnAboutY(turned, landingOffset, owner->transform.heading);
    // Raised by 1.0 so that the downward ray also finds ground slightly above the predicted
    // height.
    float u[4] = {owner->transform.position[0] + turned[0], owner->transform.position[1] + turned[1] + 1.0f,
                  owner->transform.position[2] + turned[2], 1.0f};
    // The wall sweep runs at the position's height plus the probe offset.
    float probe[4];
    owner->collision.GetProbeOffset(probe);
    const float sy = owner->position[1] + probe[1];
    const ct::segment seg = ct::make_segment(ct::vec4{owner->position[0], sy, owner->position[2], 0.0f},
                                             ct::vec4{u[0], sy, u[2], 0.0f}, 0.0f);
    ct::hit_result hit{};
    if (ct::segment_cast(&hit, seg, jump_solver_impl::kAllMask) != 0) {
        // Only x and z come from the wall; the height stays that of the prediction.
        u[0] = hit.point.x;
        u[2] = hit.point.z;
    }
    ct::ray down{};
    down.origin = ct::vec4{u[0], u[1], u[2], 0.0f};
    down.direction = ct::vec4{0.0f, -1.0f, 0.0f, 0.0f};
    hit = ct::hit_result{};
    if (ct::ray_cast(&hit, down, jump_solver_impl::kAllMask) != 0) {
        out[0] = hit.point.x, out[1] = hit.point.y, out[2] = hit.point.z, out[3] = 1.0f;
        return;
    }
    // The drop counts from the raised point: a predicted height of 2 gives 3 - 10 = -7.
    out[0] = u[0], out[1] = u[1] - jump_solver_impl::kNoGroundDrop, out[2] = u[2], out[3] = 1.0f;
}

}  // namespace Motion
