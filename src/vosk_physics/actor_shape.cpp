// The actor shape interface: filter words, the coarse overlap tests, and the rigid kinds' pose, motion,
// submission and read-back slots.
#include "src/vosk_physics/actor_shape.h"

#include <cmath>
#include <new>

#include "engine/collision/box_overlap.h"
#include "engine/collision/closest_points.h"
#include "engine/collision/shape_math.h"
#include "engine/physics/physics_scene.h"
#include "engine/system/debug_output.h"

namespace ops {

namespace {
namespace actor_slots {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFrameRate = 60.0f;
constexpr uint32_t kNoActorGroups = 0x13;  // groups 0, 1 and 4

// Adds up, per axis, the square of how far the point lies outside the box; an axis within it adds
// nothing. With half size 1 at the origin, (3, 0, 2) gives 4 + 0 + 1 = 5.
float clamp_dist_sq(const vec4& p, const ct::aabox& b) {
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float lo = b.centre[i] - b.half[i], hi = b.centre[i] + b.half[i];
        const float v = p[i] < lo ? lo - p[i] : (p[i] > hi ? p[i] - hi : 0.0f);
        d += v * v;
    }
    return d;
}

// The group number wraps at 32 so the shift stays defined. Group 4 gives 0x10, which is in 0x13;
// group 2 gives 0x04, which is not.
bool group_is_shared(uint32_t g) { return ((1u << (g & 31)) & kNoActorGroups) != 0; }

}  // namespace actor_slots
}  // namespace

vec4 quat_conjugate(const vec4& q) { return vec4{-q.x, -q.y, -q.z, q.w}; }
vec4 quat_rotate(const vec4& q, const vec4& v) { return ct::rotate(ct::rotation_from_quat(q), v); }

// The upper 16 bits of the collide group are set whatever is passed: 0x0004 becomes 0xFFFF0004.
// SetMask later replaces just the lower half.
ActorShape::ActorShape(uint32_t type, const vec4& centre, uint32_t collide_group_arg)
    : Grue3Physics::ActorShape(type, centre, 1u), collide_group_source(collide_group_arg | 0xFFFF0000u) {}

// The group's bit replaces the collide mask while the mask has no upper bit: group 3 gives 0x08,
// then group 5 gives 0x20. After group 20 (0x100000), later calls leave the mask alone.
void ActorShape::SetGroup(uint32_t g) {
    Grue3Physics::ActorShape::SetGroup(g);
    const uint32_t bit = 1u << (g & 31);
    if ((collide_mask_source & 0xFFFF0000u) == 0) {
        collide_mask_source = bit;
        filter_dirty = 1;
    }
    // Entering group 0, 1 or 4 removes all three bits from the collide group. Moving to another
    // group does not bring them back; SetMask can.
    if (bit & actor_slots::kNoActorGroups) {
        collide_group_source &= ~actor_slots::kNoActorGroups;
        filter_dirty = 1;
    }
}

uint32_t ActorShape::SetMask(uint32_t m) {
    Grue3Physics::ActorShape::SetMask(m);
    collide_group_source = (collide_group_source & 0xFFFF0000u) | (m & 0xFFFFu);
    filter_dirty = 1;
    // Must follow the merge above, which can set these bits again: in group 4, 0xFFFF0017 ends as
    // 0xFFFF0004.
    if (actor_slots::group_is_shared(group)) collide_group_source &= ~actor_slots::kNoActorGroups;
    return m;
}

uint32_t ActorShape::AddMaskBit(uint32_t b) {
    Grue3Physics::ActorShape::AddMaskBit(b);
    collide_group_source |= 1u << (b & 31);
    filter_dirty = 1;
    return collide_group_source;
}

uint32_t ActorShape::ClearMaskBit(uint32_t b) {
    Grue3Physics::ActorShape::ClearMaskBit(b);
    collide_group_source &= ~(1u << (b & 31));
    filter_dirty = 1;
    return collide_group_source;
}

// Gives the sphere around the whole sweep: w is the radius plus half the segment's length, so
// radius 1 and a sweep of 4 give 3.
vec4 ActorShape::GetCentre() const {
    const ct::segment s = GetSweptSegment();
    return ct::with_w((s.start + s.end) * 0.5f, s.start.w + 0.5f * s.end.w);
}

// A still actor is tested as its bounding sphere, a moving one as the capsule that sphere sweeps
// in one frame. The capsule and sphere tests below choose the same way.
int ActorShape::OverlapsBox(const ct::aabox& box) const {
    if (state & Grue3Physics::kStateStill) {
        const vec4 b = GetBoundingSphere();
        return actor_slots::clamp_dist_sq(b, box) <= b.w * b.w ? 1 : 0;
    }
    return ct::test_capsule_aabb(box, GetSweptSegment());
}

int ActorShape::OverlapsCapsule(const ct::segment& capsule) const {
    if (state & Grue3Physics::kStateStill) {
        const vec4 b = GetBoundingSphere();
        const float sum = b.w + capsule.start.w;
        return ct::distance_sq(ct::closest_point_segment(b, capsule), b) <= sum * sum ? 1 : 0;
    }
    const ct::segment s = GetSweptSegment();
    vec4 pa{}, pb{};
    const float sum = s.start.w + capsule.start.w;
    return ct::closest_segment_segment(&pa, &pb, s, capsule).x <= sum * sum ? 1 : 0;
}

int ActorShape::OverlapsSphere(const ct::sphere& sp) const {
    if (state & Grue3Physics::kStateStill) {
        const vec4 b = GetBoundingSphere();
        const float sum = b.w + sp.centre.w;
        return ct::distance_sq(b, sp.centre) <= sum * sum ? 1 : 0;
    }
    const ct::segment s = GetSweptSegment();
    const float sum = s.start.w + sp.centre.w;
    return ct::distance_sq(ct::closest_point_segment(sp.centre, s), sp.centre) <= sum * sum ? 1 : 0;
}

// Double dispatch: this shape picks sphere or capsule for itself, and the other shape's virtual
// test then picks its own form.
int ActorShape::OverlapsShape(const Grue3Physics::ActorShape& other) const {
    if (state & Grue3Physics::kStateStill) return other.OverlapsSphere(ct::sphere{GetBoundingSphere()});
    return other.OverlapsCapsule(GetSweptSegment());
}

// 0xFFFFFFFF means no body or no support. It is also the default user_word, so a support with no
// word set reads the same.
uint32_t ActorShape::GetRestingWord() const {
    const vqd::cphys_rigid_dynamic* b = Body();
    if (b == nullptr || b->support == nullptr) return 0xFFFFFFFFu;
    return b->support->user_word;
}

bool ActorShape::SubmitBody(vqd::cphys_scene* scene) {
    vqd::cphys_rigid_dynamic* b = Body();
    if (b == nullptr || scene == nullptr) return false;
    // Code that writes user_word or spare_word directly must also set filter_dirty, or the body
    // keeps the old words. The flag starts at 1, so the first submission copies them.
    if (filter_dirty) {
        b->user_word = user_word;
        b->spare1 = spare_word;
        b->collide_mask = collide_mask_source;
        b->collide_group = collide_group_source;
        filter_dirty = 0;
    }
    if (scene->add_shape(b) != vqd::kPhysOk) {
        vqd::debug_print("physics: a scene's body list is full; a shape is not stepped this frame\n");
        return false;
    }
    return true;
}

// ---- rigid kinds

RigidActorShape::RigidActorShape(ShapeKind kind, uint32_t type, const vec4& centre, uint32_t collide_group_arg)
    : ActorShape(type, centre, collide_group_arg) {
    kind_ = kind;
    // The body is built in body_storage_, which is sized for the largest kind. Cylinder and
    // ConvexMesh both take the default case, a convex body.
    switch (kind) {
    case ShapeKind::Sphere: body = new (body_storage_) vqd::cphys_rigid_sphere(); break;
    case ShapeKind::Box: body = new (body_storage_) vqd::cphys_rigid_box(); break;
    case ShapeKind::Capsule: body = new (body_storage_) vqd::cphys_rigid_capsule(); break;
    case ShapeKind::Complex: body = new (body_storage_) vqd::cphys_rigid_complex(); break;
    default: body = new (body_storage_) vqd::cphys_rigid_convex(); break;
    }
}

RigidActorShape::~RigidActorShape() {
    if (children != nullptr) {
        for (uint32_t i = 0; i < child_count; ++i) delete children[i];
        delete[] children;
    }
    // Placement new built the body, so its destructor is called by hand.
    body->~cphys_rigid_dynamic();
}

void RigidActorShape::Enable() {
    WakeBody();
    state &= ~Grue3Physics::kStateDisabledBoth;
}

void RigidActorShape::Disable() {
    body->settle();
    Grue3Physics::ActorShape::Disable();
}

void RigidActorShape::SetActorType(uint32_t t) {
    Grue3Physics::ActorShape::SetActorType(t);
    if (kind_ != ShapeKind::Sphere) return;
    if (t == 1) {
        body->flags &= ~(vqd::kBodyKinematicAsDynamic | vqd::kBodyRotation);
        body->flags |= vqd::kBodyKinematic;
    } else {
        body->flags &= ~(vqd::kBodyKinematic | vqd::kBodyKinematicAsDynamic);
    }
}

vec4 RigidActorShape::GetCentre() const {
    // The complex kind must read the grid segment. Its GetBoundingSphere calls GetCentre, and the
    // base version goes through GetSweptSegment back to GetBoundingSphere, which would recurse
    // without end.
    if (kind_ != ShapeKind::Complex) return ActorShape::GetCentre();
    return ct::with_w((start + end) * 0.5f, start.w + 0.5f * end.w);
}

void RigidActorShape::ResetBody() { body->settle(); }

void RigidActorShape::WakeBody() {
    body->flags &= ~vqd::kBodyResting;
    body->flags |= vqd::kBodyWoke;
}

// step is a displacement per frame and becomes a velocity by the factor 60. Box and capsule bodies
// get orientation times reference_rotation; a cylinder's hull already holds its initial rotation.
void RigidActorShape::SetPose(const vec4& at, const vec4& step, const vec4& orientation, int spin) {
    vec4 orient = orientation;
    switch (kind_) {
    case ShapeKind::Box:
        kept_orientation = orientation;
        orient = ct::normalize_quat(vqd::quat_mul(orientation, reference_rotation));
        break;
    case ShapeKind::Capsule: orient = ct::normalize_quat(vqd::quat_mul(orientation, reference_rotation)); break;
    case ShapeKind::Cylinder: kept_orientation = orientation; break;
    default: break;
    }
    body->place(vqd::zero_w(at), vqd::zero_w(step * actor_slots::kFrameRate), vec4{0, 0, 0, 0}, orient);
    if (spin != 0) {
        const vec4& v = body->velocity;
        if (std::fabs(v.x) > vqd::kPhysTiny || std::fabs(v.y) > vqd::kPhysTiny || std::fabs(v.z) > vqd::kPhysTiny) {
            // The torque lies in the x-z plane, across the velocity: velocity (6, 0, 0) and mass 2
            // give p = (2, 0, 0) and torque (0, 0, -1). Motion along y alone gives zero.
            const vec4 p = v * (body->mass() / 6.0f);
            body->torque = vec4{0.5f * p.z, 0.0f, -0.5f * p.x, 0.0f};
        }
    }
    WakeBody();
    Grue3Physics::Move(this, ct::with_w(at, start.w), vqd::zero_w(step));
}

void RigidActorShape::SetPositionMotion(const vec4& at, const vec4& step) {
    if (Disabled()) return;
    switch (kind_) {
    case ShapeKind::Box:
    case ShapeKind::Cylinder:
        body->position = vqd::zero_w(at);
        Grue3Physics::Move(this, ct::with_w(at, start.w), vqd::zero_w(step));
        break;
    case ShapeKind::Capsule:
        body->position = vqd::zero_w(at);
        // The capsule ignores step; its grid motion comes from the velocity its body already has.
        Grue3Physics::Move(this, ct::with_w(at, start.w), vqd::zero_w(body->velocity * actor_slots::kFrame));
        break;
    case ShapeKind::Sphere:
        // The sphere's body is driven by velocity alone; the given position goes only to the grid.
        body->velocity = vqd::zero_w(step * actor_slots::kFrameRate);
        WakeBody();  // a new velocity must reach the step even when the body rested
        Grue3Physics::Move(this, ct::with_w(at, start.w), vqd::zero_w(step));
        break;
    default: SetPose(at, step, body->orientation, 1); break;
    }
}

void RigidActorShape::UpdateMotion() {
    if (Disabled()) return;
    const bool from_body = kind_ == ShapeKind::Sphere || kind_ == ShapeKind::Capsule;
    // Sphere and capsule read the body directly. The other kinds use position, so ReadBack has to
    // run first for them to start from the stepped place.
    const vec4 from = from_body ? ct::with_w(body->position, start.w) : ct::with_w(position, start.w);
    Grue3Physics::Move(this, from, vqd::zero_w(body->velocity * actor_slots::kFrame));
}

void RigidActorShape::SetOrientation(const vec4& q) {
    switch (kind_) {
    case ShapeKind::Sphere: body->orientation = q; break;
    case ShapeKind::Cylinder:
        kept_orientation = q;
        body->orientation = q;
        break;
    case ShapeKind::Box:
        kept_orientation = q;
        body->orientation = ct::normalize_quat(vqd::quat_mul(q, reference_rotation));
        break;
    default: break;
    }
}

vec4 RigidActorShape::GetMotion() const { return vqd::zero_w(body->velocity * actor_slots::kFrame); }

// Converts per frame squared to per second squared in the caller's own vector: 0.01 becomes 36,
// and mass 2 then gives a force of 72. The force is replaced, not added to.
void RigidActorShape::SetAcceleration(vec4* a) {
    *a = *a * 3600.0f;
    body->force = vqd::zero_w(*a * body->mass());
}

void RigidActorShape::AddLocalSpin(const vec4& w) {
    // A convex mesh takes no spin from its owner; the box's spin is a torque for the next step.
    if (kind_ == ShapeKind::ConvexMesh) return;
    // Turns the spin from body to world axes and from per frame to per second. A box's torque is
    // replaced, even one left by SetPose; other kinds accumulate angular velocity.
    const vec4 spin = vqd::zero_w(quat_rotate(body->orientation, w) * actor_slots::kFrameRate);
    if (kind_ == ShapeKind::Box)
        body->torque = spin;
    else
        body->angular_velocity = vqd::zero_w(body->angular_velocity + spin);
}

vec4 RigidActorShape::GetOrientation() const {
    switch (kind_) {
    case ShapeKind::Box:
    case ShapeKind::Cylinder: return kept_orientation;
    // Undoes the product made in SetPose: (q * r) * conjugate(r) = q for a unit r.
    case ShapeKind::Capsule: return ct::normalize_quat(vqd::quat_mul(body->orientation, quat_conjugate(reference_rotation)));
    default: return body->orientation;
    }
}

int RigidActorShape::Submit(vqd::cphys_scene* scene) {
    if (Disabled()) return 0;
    if (!SubmitBody(scene)) return 0;
    // A resting body is still added to the scene but returns 0, so 1 means submitted and awake.
    return (body->flags & vqd::kBodyResting) ? 0 : 1;
}

void RigidActorShape::ReadBack() {
    if (body->support != nullptr)
        state |= body->support->kind_class() == vqd::kClassStatic ? Grue3Physics::kStateWorldResolved
                                                                   : Grue3Physics::kStateMovedByPair;
    position = ct::with_w(body->position, start.w);
    if (kind_ == ShapeKind::Box)
        kept_orientation = ct::normalize_quat(vqd::quat_mul(body->orientation, quat_conjugate(reference_rotation)));
    else if (kind_ == ShapeKind::Cylinder)
        kept_orientation = body->orientation;
}

// The position follows the body while the radius stays as set up for the kind. The complex kind
// instead takes its whole sphere from the grid segment.
vec4 RigidActorShape::GetBoundingSphere() const {
    switch (kind_) {
    case ShapeKind::Sphere: return ct::with_w(body->position, sphere_body().centre.w);
    case ShapeKind::Box:
    case ShapeKind::Cylinder: return ct::with_w(body->position, bounding_radius);
    case ShapeKind::Complex: return GetCentre();
    default: return ct::with_w(body->position, initial_centre.w);
    }
}

ct::segment RigidActorShape::GetSweptSegment() const {
    const vec4 c = GetBoundingSphere();
    return ct::make_segment(c, vqd::zero_w(c + body->velocity * actor_slots::kFrame), c.w);
}

}  // namespace ops
