/*
 * Advances a set of rigid bodies by one frame, split into sub-steps. The caller owns the arrays
 * and the contact buffer; init stores their addresses and add_shape sorts shapes into them by kind
 * class. A time step must be set before step(), which measures the bodies, picks a sub-step count,
 * then integrates, collides, resolves and applies impulses in each sub-step. Sub-step length,
 * rates and solver parameters depend on one another, so they are written together in apply_step.
 */
#include "engine/physics/physics_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/contact_solver.h"
#include "engine/physics/rigid_body.h"

namespace vqd {

namespace {
namespace physics_scene_state {

float g_current_frame_time = 1.0f / 60.0f;

// The cast is unchecked: the array may hold only cphys_rigid_dynamic objects, which is why
// add_shape routes by kind class.
cphys_rigid_dynamic* body_at(const cphys_shape_array* a, uint64_t i) {
    return static_cast<cphys_rigid_dynamic*>(a->items[i]);
}

bool empty_or_absent(const cphys_shape_array* a) { return a == nullptr || a->count == 0; }

}  // namespace physics_scene_state
}  // namespace

vec4 physics_gravity() { return vec4{0.0f, -9.79763f, 0.0f, 0.0f}; }
float current_frame_time() { return physics_scene_state::g_current_frame_time; }

int32_t cphys_scene::init(cphys_shape_array* bodies, cphys_shape_array* statics, cphys_shape_array* extra,
                          cphys_contact_buffer* contacts) {
    return init_with_kinematics(bodies, statics, nullptr, extra, contacts);
}

// A non-null bodies address marks the scene as initialised, so shutdown must come before a second
// init. Success empties the arrays it is given; a refused call leaves them untouched.
int32_t cphys_scene::init_with_kinematics(cphys_shape_array* bodies, cphys_shape_array* statics,
                                          cphys_shape_array* kinematics, cphys_shape_array* extra,
                                          cphys_contact_buffer* contacts) {
    if (lists.bodies != nullptr) return kPhysAlreadyInitialized;
    if (bodies == nullptr || contacts == nullptr) return kPhysInvalidArg;
    lists = cphys_collide_lists{bodies, statics, kinematics, extra, contacts};
    for (cphys_shape_array* a : {bodies, statics, kinematics, extra})
        if (a) a->count = 0;
    contacts->count = 0;
    return kPhysOk;
}

// Only the counts drop to zero: the shapes are not destroyed and keep their scene pointer.
void cphys_scene::clear_lists(uint32_t mask) {
    if ((mask & kClearBodies) && lists.bodies) lists.bodies->count = 0;
    if ((mask & kClearStatics) && lists.statics) lists.statics->count = 0;
    if ((mask & kClearKinematics) && lists.kinematics) lists.kinematics->count = 0;
    if ((mask & kClearExtra) && lists.extra) lists.extra->count = 0;
}

int32_t cphys_scene::add_shape(cphys_shape* shape) {
    if (shape == nullptr) return kPhysInvalidArg;
    cphys_shape_array* target = nullptr;
    switch (shape->kind_class()) {
        case kClassRigid: target = lists.bodies; break;
        case kClassStatic: target = lists.statics; break;
        case kClassKinematicPrimitive: target = lists.kinematics; break;
        case kClassExtra: target = lists.extra; break;
        default: return kPhysInvalidArg;
    }
    if (target == nullptr) return kPhysNoInterface;
    if (!target->push(shape)) return kPhysOutOfMemory;
    // Set only once the shape is stored, so a refused shape keeps its former scene.
    shape->scene = this;
    return kPhysOk;
}

void cphys_scene::apply_step(float dt, uint32_t n, bool cap) {
    if (n == 0) n = 1;
    // With cap, a sub-step longer than 1/180 s raises n to dt × 180, rounded down: dt 0.02 with n
    // 1 gives 3.6, so 3 sub-steps.
    if (cap && dt / float(n) > kShortestSubstep) n = std::max<uint32_t>(1, uint32_t(dt / kShortestSubstep));
    substep_dt = dt / float(n);
    substep_rate = float(n) / dt;
    substeps = n;
    frame_rate = 1.0f / dt;
    frame_dt = dt;
    step_words[0] = 1, step_words[1] = 0, step_words[2] = 0;
    const float r = substep_rate;
    // Stiffness grows with the square of the sub-step rate and damping with the rate itself. At r
    // = 150 the rigid pair is 9000 and 12.
    rigid_params = vec4{0.4f * r * r, 0.08f * r, kPenetrationSoftening, 0.0f};
    static_params = vec4{0.42f * r * r, 0.1f * r, kPenetrationSoftening, 0.0f};
    kinematic_params = vec4{0.95f * r * r, 0.08f * r, kPenetrationSoftening, 0.0f};
    further_params[0] = 0.28f * r, further_params[1] = 0.95f;
    further_params[2] = 0.3f * r, further_params[3] = 0.95f;
}

int32_t cphys_scene::set_time_step(float dt, uint32_t n) {
    apply_step(dt, n, true);
    physics_scene_state::g_current_frame_time = dt;
    return kPhysOk;
}

// Leaves the shared frame time alone, so predicted poses go on using the one from set_time_step.
int32_t cphys_scene::set_time_step_exact(float dt, uint32_t n, uint32_t cap) {
    apply_step(dt, n, cap != 0);
    return kPhysOk;
}

void cphys_scene::shutdown() {
    if (lists.bodies != nullptr) lists = cphys_collide_lists{};
}

uint32_t cphys_scene::step() {
    using namespace physics_scene_state;
    cphys_shape_array* bodies = lists.bodies;
    if (empty_or_absent(bodies)) return 0;
    const bool collisions = !(bodies->count == 1 && empty_or_absent(lists.statics) && empty_or_absent(lists.kinematics));
    // Rewritten on each step and needed before the first integrate, which reads it through the
    // body's scene pointer.
    gravity = physics_gravity();
    const float g = length3(gravity);
    gravity_dir = g > 0.0f ? zero_w(gravity * (1.0f / g)) : vec4{0, 0, 0, 0};

    float m = 0.0f;
    bool woke = false;
    for (uint64_t i = 0; i < bodies->count; ++i) {
        cphys_rigid_dynamic* b = body_at(bodies, i);
        // Read before the body is measured, because measure_motion clears this bit. One woken body
        // wakes all resting ones below.
        if (b->flags & kBodyWoke) woke = true;
        m = std::max(m, b->motion_measure().x);
    }
    if (woke) {
        for (uint64_t i = 0; i < bodies->count; ++i) {
            cphys_rigid_dynamic* b = body_at(bodies, i);
            if (b->flags & kBodyResting) {
                b->flags &= ~kBodyResting;
                b->flags |= kBodyWoke;
            }
        }
    }

    const uint32_t k = substeps;
    if (!collisions) {
        apply_step(frame_dt, 1, false);
    } else if (m >= 0.5f) {
        // Asks for enough sub-steps to keep travel near half a body's thickness in each: m 1.5
        // with k 3 gives 9. The limit is compared as a float, before a huge value could overflow
        // the integer conversion.
        const float want = std::ceil(m * 2.0f * float(k));
        uint32_t n = want >= float(kMaxAdaptiveSubsteps) ? kMaxAdaptiveSubsteps : std::max<uint32_t>(1, uint32_t(want));
        apply_step(frame_dt, n, true);
    }

    uint32_t resolved = 0;
    for (uint32_t s = 0; s < substeps; ++s) {
        // All bodies move before any collides, so contacts are found between poses of the same
        // moment.
        for (uint64_t i = 0; i < bodies->count; ++i) body_at(bodies, i)->integrate();
        rigid_contacts = kinematic_contacts = static_contacts = 0;
        if (!collisions) continue;
        lists.contacts->count = 0;
        step_words[1] = 0;
        for (uint64_t i = 0; i < bodies->count; ++i) body_at(bodies, i)->collide(uint32_t(i), &lists);
        const uint64_t n = std::min(lists.contacts->count, lists.contacts->capacity);
        for (uint64_t e = 0; e < n; ++e) resolve(lists.contacts->entries[e]);
        // Sums over sub-steps: 4 contacts in each of 3 sub-steps return 12.
        resolved += uint32_t(n);
        for (uint64_t i = 0; i < bodies->count; ++i) body_at(bodies, i)->apply_impulses();
    }
    // Applies the saved count again, so that an adaptive one does not carry into the next frame.
    apply_step(frame_dt, k, true);
    return resolved;
}

void cphys_scene::get_bounds(vec4* out_centre, vec4* out_half) const {
    using namespace physics_scene_state;
    const cphys_shape_array* bodies = lists.bodies;
    if (empty_or_absent(bodies)) {
        if (out_centre) *out_centre = vec4{0, 0, 0, 0};
        if (out_half) *out_half = vec4{0, 0, 0, 0};
        return;
    }
    // Inverted limits let the first body replace both. Bodies spanning -1 to 1 and 3 to 5 on an
    // axis give centre 2 and half size 3.
    vec4 lo = ct::splat(kPhysFloatMax), hi = ct::splat(-kPhysFloatMax);
    for (uint64_t i = 0; i < bodies->count; ++i) {
        vec4 c, h;
        body_at(bodies, i)->swept_bounds(&c, &h);
        lo = vec4{std::min(lo.x, c.x - h.x), std::min(lo.y, c.y - h.y), std::min(lo.z, c.z - h.z), 0};
        hi = vec4{std::max(hi.x, c.x + h.x), std::max(hi.y, c.y + h.y), std::max(hi.z, c.z + h.z), 0};
    }
    if (out_centre) *out_centre = zero_w((lo + hi) * 0.5f);
    if (out_half) *out_half = zero_w((hi - lo) * 0.5f);
}

// The radius is the half diagonal of the box: half sizes 3, 4, 0 give 5. Without bodies it is a
// zero sphere at the origin.
void cphys_scene::get_bounding_sphere(vec4* out) const {
    if (out == nullptr) return;
    vec4 c, h;
    get_bounds(&c, &h);
    *out = vec4{c.x, c.y, c.z, length3(h)};
}

}  // namespace vqd
