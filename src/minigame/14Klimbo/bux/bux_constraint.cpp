/*
 * Keeps bodies tied to points and to each other by correcting their velocities. In each
 * constraint, apply_forces adds damping to the force and torque sums, and solve measures the
 * velocity error at the tied points and cancels some or all of it with an impulse. The two-body
 * joints share Points for the geometry and PushApart for the impulse. The hinge has no solver of
 * its own: setup builds four joints through the owner and solve runs them in turn, so setup must
 * come first.
 */
#include "src/minigame/14Klimbo/bux/bux_constraint.h"

#include <cmath>

#include "src/minigame/14Klimbo/bux/bux_flags.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "src/minigame/14Klimbo/bux/bux_organizer.h"

namespace bux {

namespace {

// Only a request is raised; the body stays flagged asleep until other code acts on it.
void Wake(node* n) {
    if (n != nullptr && (n->flags & kAsleep) != 0) n->flags |= kWakeRequest;
}

vec4 Rotate(const node& n, const vec4& v) { return quat_rotate(n.orientation, v); }
vec4 Unrotate(const node& n, const vec4& v) { return quat_unrotate(n.orientation, v); }

// d · ((I⁻¹ (r × d)) × r): the rotational share of a body's inverse mass at lever r along d.
float Turning(node& n, const vec4& r, const vec4& d) {
    n.refresh();
    return dot(d, cross(apply(n.world_inverse_inertia, cross(r, d)), r));
}

// The result is angular momentum, not angular velocity, so damping torques built from it scale
// with the body's inertia.
vec4 Spin(node& n) {
    n.refresh();
    return apply(n.world_inertia, n.angular_velocity);
}

vec4 LeverVelocity(const node& n, const vec4& lever) { return xyz(n.linear_velocity + cross(n.angular_velocity, lever)); }

// la and lb are levers from each body's position, turned into scene axes; pa and pb are the tied
// points in the scene. Both impulses act at mid, and being equal and opposite at one point they
// leave the pair's total angular momentum unchanged.
struct JointPoints {
    vec4 la, lb, pa, pb, mid;
};

JointPoints Points(const node& a, const node& b, const vec4& local_a, const vec4& local_b) {
    JointPoints j;
    j.la = Rotate(a, local_a);
    j.pa = xyz(j.la + a.position);
    j.lb = Rotate(b, local_b);
    j.pb = xyz(j.lb + b.position);
    j.mid = (j.pa + j.pb) * 0.5f;
    return j;
}

// Applies an impulse that removes `amount` of the relative point speed along d, shared by the two bodies.
void PushApart(node* a, node* b, const JointPoints& p, const vec4& d, float amount) {
    // n is the relative speed gained per unit of impulse. For two bodies of mass 1 without turning
    // it is 2, so an amount of 0.5 gives an impulse of 0.25: one body loses 0.25 along d and the
    // other gains it. A tiny n means neither can respond, and they are not woken.
    const float n = Turning(*a, p.la, d) + 1.0f / a->mass + 1.0f / b->mass + Turning(*b, p.lb, d);
    if (n < 1e-4f) return;
    Wake(a);
    Wake(b);
    const vec4 j = d * (-(amount / n));
    a->apply_impulse(p.mid, j);
    b->apply_impulse(p.mid, -j);
}

}  // namespace

void constraint_fixed::solve(float dt) {
    (void)dt;
    if (body == nullptr) return;
    body->position = target;
    body->linear_velocity = zero4();
    body->angular_velocity = zero4();
    body->orientation = quat_identity();
    // The pose was written directly, so the matrices derived from it must be rebuilt at the next
    // refresh.
    body->stale = 1;
}

void constraint_fixed::wake() { Wake(body); }

void constraint_anchor_point::apply_forces(float dt) {
    (void)dt;
    if (body == nullptr) return;
    body->force = body->force + xyz(body->linear_velocity) * -0.01f;
    body->torque = body->torque + Spin(*body) * -0.01f;
}

void constraint_anchor_point::solve(float dt) {
    if (body == nullptr) return;
    const vec4 g = xyz(body->position + Rotate(*body, local_point));
    const vec4 h = xyz(g - anchor_point);
    const float q = length_sq(h);
    const vec4 r = xyz(g - body->position);
    const vec4 u = LeverVelocity(*body, r);
    vec4 target = zero4();
    // Within 0.02 only the point's speed is taken away; beyond it the point is drawn in over five steps.
    if (q > 0.0004f) {
        const float len = std::sqrt(q);
        // The wanted velocity points back to the anchor. At 0.12 away with dt 0.02 it is (0.12 -
        // 0.02) / (5 * 0.02) = 1 unit per second. dt must not be zero.
        target = h * ((len - 0.02f) / (-5.0f * dt) / len);
    }
    const vec4 e = u - target;
    const float l = length3(e);
    if (l < 1e-8f) return;
    const vec4 d = e * (1.0f / l);
    const float k = Turning(*body, r, d) + 1.0f / body->mass;
    if (k < 1e-8f) return;
    // The whole velocity error is removed in one impulse, and no wake request is made here, unlike
    // in PushApart.
    body->apply_impulse(g, d * -(l / k));
}

void constraint_anchor_point::wake() { Wake(body); }

// Only body_b is damped, so it matters which body is assigned to which side.
void constraint_joint_point::apply_forces(float dt) {
    (void)dt;
    if (body_b == nullptr) return;
    body_b->force = body_b->force + xyz(body_b->linear_velocity) * -0.01f;
    body_b->torque = body_b->torque + Spin(*body_b) * -0.05f;
}

void constraint_joint_point::solve(float dt) {
    if (body_a == nullptr || body_b == nullptr) return;
    const JointPoints p = Points(*body_a, *body_b, local_a, local_b);
    const vec4 gap = p.pa - p.pb;
    const float dist = length3(gap);
    vec4 corr = zero4();
    if (dist > limit) corr = gap * ((dist - limit) * dt / dist);
    const vec4 u = LeverVelocity(*body_a, p.la) - LeverVelocity(*body_b, p.lb) + corr;
    const float f2 = length_sq(u);
    // The limit is the square of 0.01, so f is at least about 0.01 past this line and the amount
    // passed on below comes to about 0.01 per call. An error of 0.5 therefore takes some 50 calls
    // to fade.
    if (f2 < 1e-4f) return;
    const float f = std::sqrt(f2);
    // A small share per step keeps the claw's chain of joints from ringing.
    PushApart(body_a, body_b, p, u * (1.0f / f), std::fmin(f, 0.01f));
}

void constraint_joint_point::wake() {
    Wake(body_a);
    Wake(body_b);
}

// Takes the present gap as the allowed one, so the bodies, their poses and both local points must
// be set beforehand.
void constraint_joint_point::measure() {
    if (body_a == nullptr || body_b == nullptr) return;
    const JointPoints p = Points(*body_a, *body_b, local_a, local_b);
    limit = length3(p.pa - p.pb);
}

void constraint_joint_distance::apply_forces(float dt) {
    (void)dt;
    if (body_b == nullptr) return;
    body_b->force = body_b->force + xyz(body_b->linear_velocity) * -0.01f;
    body_b->torque = body_b->torque + Spin(*body_b) * -0.01f;
}

void constraint_joint_distance::solve(float dt) {
    if (body_a == nullptr || body_b == nullptr) return;
    const JointPoints p = Points(*body_a, *body_b, local_a, local_b);
    const vec4 u = LeverVelocity(*body_a, p.la) - LeverVelocity(*body_b, p.lb);
    const vec4 sep = p.pa - p.pb;
    vec4 pred = sep + u * dt;
    const float d = length3(pred);
    if (d < 1e-6f) return;
    // A predicted gap within the limit leaves an excess of zero and the rope does nothing. With
    // gap 0.9, limit 1, dt 0.1 and a parting speed of 2, the prediction 1.1 is cut to 1; a speed
    // of 1 is allowed and the other 1 is taken away.
    if (d > limit) pred = pred * (limit / d);
    const vec4 excess = u - (pred - sep) * (1.0f / dt);
    const float h2 = length_sq(excess);
    if (h2 < 1e-4f) return;
    const float h = std::sqrt(h2);
    PushApart(body_a, body_b, p, excess * (1.0f / h), std::fmin(h, 10.0f));
}

// Needs the owner, both bodies, pivot, a unit-length axis and the angle limits in place. Each call
// creates new joints, so it should run once per hinge.
void constraint_hinge_single::setup() {
    organizer* o = owner();
    if (o == nullptr || body_a == nullptr || body_b == nullptr) return;
    node& a = *body_a;
    node& b = *body_b;
    const vec4 c = xyz(pivot);
    const vec4 x = xyz(axis);
    // The pivot is taken at A's position without A's turn; the claw sets its hinges up unturned.
    pivot_b = Unrotate(b, c + a.position - b.position);
    const vec4 along = x * 0.05f;
    const vec4 hb = Unrotate(b, Rotate(a, along));

    point_joint = static_cast<constraint_joint_point*>(o->create_constraint(kConstraintJointPoint));
    if (point_joint != nullptr) {
        point_joint->body_a = body_a;
        point_joint->body_b = body_b;
        point_joint->local_a = c;
        point_joint->local_b = pivot_b;
        point_joint->measure();
    }
    // Tying a point 0.05 along the axis on either side of the pivot leaves turning about the axis
    // as the only free motion. The 0.01 of slack keeps these ropes from pulling at every tiny
    // error.
    auto axis_joint = [&](float side) {
        auto* j = static_cast<constraint_joint_distance*>(o->create_constraint(kConstraintJointDistance));
        if (j == nullptr) return j;
        j->body_a = body_a;
        j->body_b = body_b;
        j->local_a = c + along * side;
        j->local_b = pivot_b + hb * side;
        j->measure();
        j->limit += 0.01f;
        return j;
    };
    axis_joint_1 = axis_joint(1.0f);
    axis_joint_2 = axis_joint(-1.0f);

    // The reference is chosen so that it cannot be parallel to the axis; otherwise the cross
    // product would vanish and the scaling below would fail.
    const vec4 reference = std::fabs(x.z) > 0.3f ? vec4{0.0f, 1.0f, 0.0f, 0.0f} : vec4{0.0f, 0.0f, 1.0f, 0.0f};
    const vec4 radial = cross(cross(x, reference), x);
    const vec4 k = radial * (0.25f * ct::refined_rsqrt(dot(radial, radial)));
    // A quaternion takes half the angle, hence the division by 4 for the middle of the range. The
    // default limits give 0.1745, a turn of 0.349 radians.
    const float half = -(lower + upper) / 4.0f;
    const vec4 turn = vec4{x.x * std::sin(half), x.y * std::sin(half), x.z * std::sin(half), std::cos(half)};
    const vec4 k_mid = quat_rotate(turn, k);

    limit_joint = static_cast<constraint_joint_distance*>(o->create_constraint(kConstraintJointDistance));
    if (limit_joint != nullptr) {
        limit_joint->body_a = body_a;
        limit_joint->body_b = body_b;
        // The rope ties a point 0.25 from the axis on A to the mid-range point on B and tightens
        // towards either end. With the defaults it is 0.25 * sin(0.349), about 0.0855. The range
        // must stay below pi, past which the sine shrinks again.
        limit_joint->limit = 0.25f * std::sin((upper - lower) / 2.0f);
        limit_joint->local_a = k + c;
        limit_joint->local_b = Unrotate(b, Rotate(a, k_mid + c) + a.position - b.position);
    }
}

void constraint_hinge_single::apply_forces(float dt) {
    (void)dt;
    if (body_a == nullptr || body_b == nullptr) return;
    const vec4 b = Rotate(*body_a, axis);
    const float sa = dot(Spin(*body_a), b);
    const float sb = dot(Spin(*body_b), b);
    // Equal and opposite torques draw the two bodies' momenta about the axis together, which damps
    // the swing without changing their sum.
    body_a->torque = body_a->torque + b * (sb - sa);
    body_b->torque = body_b->torque - b * (sb - sa);
}

void constraint_hinge_single::solve(float dt) {
    // Each joint works on the velocities the one before it has left, so the angle limit has the
    // last word.
    if (point_joint != nullptr) point_joint->solve(dt);
    if (axis_joint_1 != nullptr) axis_joint_1->solve(dt);
    if (axis_joint_2 != nullptr) axis_joint_2->solve(dt);
    if (limit_joint != nullptr) limit_joint->solve(dt);
}

void constraint_hinge_single::wake() {
    Wake(body_a);
    Wake(body_b);
}

}  // namespace bux
