/*
 * Runs constraint calls on small hand-made bodies and checks the velocities, forces or flags they
 * leave. Bodies makes the nodes and a local organizer makes the constraints, so a case has to fill
 * in bodies and limits before it calls solve(), apply_forces() or setup(). Joined and Hinged wrap
 * that work for two-body joints and for the hinge, which builds further joints in the same
 * organizer. One test hands the parts to a scene instead and steps it.
 */
#include "src/minigame/14Klimbo/bux/bux_constraint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/minigame/14Klimbo/bux/bux_organizer.h"
#include "src/minigame/14Klimbo/bux/bux_scene.h"
#include "tests/src/minigame/14Klimbo/bux/bux_test_bodies.h"

namespace {

using bux_test::Bodies;
using bux_test::Length;
using bux_test::V;

// Speeds derived from a distance divide by this step: closing 0.01 in one step takes 0.6 units per
// second.
constexpr float kDt = 1.0f / 60.0f;
// Hinge limits are in radians, so the degrees in the cases are multiplied by this.
constexpr float kDegree = 3.14159265f / 180.0f;

// The centre's velocity plus the spin crossed with the lever to the point. Off the centre an
// impulse changes both terms, so the linear velocity alone would not show the result.
bux::vec4 PointVelocity(const bux::node& n, const bux::vec4& world_point) {
    return n.linear_velocity + bux::cross(n.angular_velocity, world_point - n.position);
}

TEST(BuxConstraint, OrganizerMakesTheFiveKindsAndOwnsThem) {
    bux::organizer o;
    EXPECT_EQ(o.create_constraint(0), nullptr);
    EXPECT_EQ(o.create_constraint(6), nullptr);
    for (int32_t kind = 1; kind <= 5; ++kind) {
        bux::constraint* c = o.create_constraint(kind);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind(), kind);
        EXPECT_EQ(c->owner(), &o);
    }
    EXPECT_EQ(o.constraint_count(), 5u);
    bux::constraint* first = o.constraint_at(0);
    o.destroy_constraint(first);
    // Destroying leaves a null entry and the count stays 5, so the other constraints keep their
    // positions.
    EXPECT_EQ(o.constraint_at(0), nullptr);
    o.destroy_constraint(first);  // already gone: nothing happens
    o.destroy_constraint(nullptr);
    EXPECT_EQ(o.constraint_count(), 5u);
}

TEST(BuxConstraint, AnchorStopsANearPointAndDrawsAFarOneInOverFiveSteps) {
    struct Case {
        float distance;
        float lever;         // the attached point's distance from the centre, towards the anchor
        float target_speed;  // towards the anchor
    };
    // At 0.01 the point is near enough to be stopped, so the target is 0. At 0.12 the expected
    // speed covers 0.1 in five steps: 0.1 / (5 / 60) = 1.2 units per second.
    const Case cases[] = {
        {0.01f, 0.0f, 0.0f},
        {0.12f, 0.0f, 0.1f / (5.0f * kDt)},
        {0.01f, 0.2f, 0.0f},
        {0.12f, 0.2f, 0.1f / (5.0f * kDt)},
    };
    for (const Case& c : cases) {
        Bodies w;
        bux::organizer o;
        bux::node* n = w.Body(w.PointBlueprint({V(0, 0, 0)}, 2.0f), 0, V(c.distance + c.lever, 0, 0));
        const float s = std::sin(0.3f);
        // A turn of 0.6 radians about z, as a quaternion holds the sine and cosine of half the
        // angle. With no turn, mixing up local and world points would go unnoticed.
        n->orientation = bux::vec4{0, 0, s, std::cos(0.3f)};
        n->stale = 1;
        n->linear_velocity = V(0.3f, -0.2f, 0.1f);
        n->angular_velocity = V(0.5f, 1.0f, -2.0f);
        auto* anchor = static_cast<bux::constraint_anchor_point*>(o.create_constraint(bux::kConstraintAnchorPoint));
        anchor->body = n;
        // Taking the world offset back into the body's frame puts the attached point at x =
        // distance whatever the orientation.
        anchor->local_point = bux::quat_unrotate(n->orientation, V(-c.lever, 0, 0));
        anchor->set_anchor(V(0, 0, 0));
        const bux::vec4 target = V(-c.target_speed, 0, 0);
        const bux::vec4 error = PointVelocity(*n, V(c.distance, 0, 0)) - target;
        anchor->solve(kDt);
        const bux::vec4 left = PointVelocity(*n, V(c.distance, 0, 0)) - target;
        // Off the centre the impulse also turns the body, so the velocity change at the point need
        // not be parallel to the impulse. A sideways part may remain, which is why only the dot
        // product must vanish there.
        if (c.lever == 0.0f) {
            // At the centre of mass the impulse sets the point's velocity to the target outright.
            EXPECT_NEAR(Length(left), 0.0f, 1e-4f) << c.distance;
        } else {
            // Off the centre it removes the whole error along the error's own direction.
            EXPECT_NEAR(bux::dot(left, error), 0.0f, 1e-4f) << c.distance;
            EXPECT_LT(Length(left), Length(error));
        }
        EXPECT_EQ(anchor->anchor().x, 0.0f);
    }
}

TEST(BuxConstraint, AnchorDampsTheBodyThroughItsAccumulators) {
    Bodies w;
    bux::organizer o;
    bux::node* n = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(0, 0, 0));
    n->linear_velocity = V(2, 0, 0);
    n->angular_velocity = V(0, 3, 0);
    bux::constraint* anchor = o.create_constraint(bux::kConstraintAnchorPoint);
    static_cast<bux::constraint_anchor_point*>(anchor)->body = n;
    anchor->apply_forces(kDt);
    // Each accumulator gets minus a hundredth of its speed: 2 gives -0.02 and 3 gives -0.03.
    EXPECT_FLOAT_EQ(n->force.x, -0.02f);
    EXPECT_FLOAT_EQ(n->torque.y, -0.03f);
}

// Two unit-mass bodies on the x axis joined at their centres.
struct Joined {
    Bodies w;
    bux::organizer o;
    bux::node* a;
    bux::node* b;
    bux::constraint_joint_point* joint;

    // The speed is split evenly in opposite directions, so a positive speed_apart widens the gap
    // and a negative one closes it.
    Joined(int32_t kind, float gap, float speed_apart, float limit) {
        a = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(0, 0, 0));
        b = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(gap, 0, 0));
        a->linear_velocity = V(-speed_apart * 0.5f, 0, 0);
        b->linear_velocity = V(speed_apart * 0.5f, 0, 0);
        joint = static_cast<bux::constraint_joint_point*>(o.create_constraint(kind));
        joint->body_a = a;
        joint->body_b = b;
        joint->limit = limit;
    }
    float SpeedApart() const { return b->linear_velocity.x - a->linear_velocity.x; }
};

TEST(BuxConstraint, RopeResistsOnlyStretchingAndRemovesAtMostTenUnitsOfSpeed) {
    struct Case {
        const char* what;
        float gap, speed_apart, after;
    };
    // The limit is 1. At gap 0.99 the 0.01 left is used up in one step at 0.6, so 3.0 drops to
    // 0.6. At gap 1.0 nothing is left and the whole 100 would have to go, but one solve takes off
    // 10.
    const Case cases[] = {
        {"slack, drifting apart", 0.5f, 0.1f, 0.1f},
        {"slack, closing", 0.5f, -2.0f, -2.0f},
        {"about to stretch", 0.99f, 3.0f, 0.6f},  // exactly closes the 0.01 left
        {"taut and flying apart", 1.0f, 100.0f, 90.0f},
    };
    for (const Case& c : cases) {
        Joined j(bux::kConstraintJointDistance, c.gap, c.speed_apart, 1.0f);
        j.joint->solve(kDt);
        EXPECT_NEAR(j.SpeedApart(), c.after, 1e-3f) << c.what;
        // The bodies are joined at their centres, so the impulse has no lever and must not cause
        // spin.
        EXPECT_NEAR(j.a->angular_velocity.z, 0.0f, 1e-6f) << c.what;
    }
}

TEST(BuxConstraint, PointJointRemovesAtMostAHundredthOfTheRelativeSpeedPerStep) {
    struct Case {
        float gap, speed_apart, after;
    };
    // The change is a flat 0.01 and not a share of the speed: -0.5 becomes -0.49, where a
    // hundredth of it would give -0.495.
    const Case cases[] = {
        {0.0f, 1.0f, 0.99f},
        {0.0f, 0.005f, 0.005f},  // too slow to bother with
        {0.0f, -0.5f, -0.49f},
    };
    for (const Case& c : cases) {
        Joined j(bux::kConstraintJointPoint, c.gap, c.speed_apart, 0.1f);
        // A body marked asleep that already has a wake request must not stop the joint from
        // acting.
        j.a->flags |= bux::kAsleep | bux::kWakeRequest;
        j.joint->solve(kDt);
        EXPECT_NEAR(j.SpeedApart(), c.after, 1e-5f) << c.speed_apart;
    }
}

TEST(BuxConstraint, JointsWakeSleepingBodiesWhenTheyAct) {
    Joined j(bux::kConstraintJointPoint, 0.0f, 1.0f, 0.1f);
    j.b->flags |= bux::kAsleep;
    j.joint->solve(kDt);
    EXPECT_NE(j.b->flags & bux::kWakeRequest, 0u);
    // Replaces the limit of 0.1 with the present distance between the attached points, here 0.
    j.joint->measure();
    EXPECT_NEAR(j.joint->limit, 0.0f, 1e-6f);
}

// A hinge about x between a fixed A at the origin and B hanging 0.5 below, pivot halfway.
struct Hinged {
    Bodies w;
    bux::organizer o;
    bux::node* a;
    bux::node* b;
    bux::constraint_hinge_single* hinge;

    // With set_limits false the hinge keeps its own default limits and both arguments are ignored.
    // setup() has to come last, because it derives pivot_b, the joints and the rope length from
    // the fields set here.
    Hinged(float lower, float upper, bool set_limits) {
        bux::blueprint* top = w.PointBlueprint({V(0, 0, 0)});
        top->flags = bux::kFixed;
        a = w.Body(top, 0, V(0, 0, 0));
        bux::blueprint* arm = w.PointBlueprint({V(0, 0, 0)});
        arm->inertia.r[0].x = arm->inertia.r[1].y = arm->inertia.r[2].z = 0.02f;
        b = w.Body(arm, 0, V(0, -0.5f, 0));
        b->mask = 0;
        hinge = static_cast<bux::constraint_hinge_single*>(o.create_constraint(bux::kConstraintHingeSingle));
        hinge->body_a = a;
        hinge->body_b = b;
        hinge->axis = V(1, 0, 0);
        // Given in A's frame. B's centre is at y = -0.5, so the same world point is +0.25 in B's
        // frame.
        hinge->pivot = V(0, -0.25f, 0);
        if (set_limits) {
            hinge->lower = lower;
            hinge->upper = upper;
        }
        hinge->setup();
    }
    bux::vec4 WorldA(const bux::vec4& local) const { return a->position + bux::quat_rotate(a->orientation, local); }
    bux::vec4 WorldB(const bux::vec4& local) const { return b->position + bux::quat_rotate(b->orientation, local); }
};

TEST(BuxConstraint, HingeBuildsItsFourJointsAroundThePivot) {
    Hinged h(0, 0, false);
    // The hinge itself counts too, beside the point joint, the two axis joints and the limit rope.
    EXPECT_EQ(h.o.constraint_count(), 5u);
    ASSERT_NE(h.hinge->point_joint, nullptr);
    EXPECT_NEAR(h.hinge->pivot_b.y, 0.25f, 1e-6f);
    EXPECT_NEAR(h.hinge->point_joint->limit, 0.0f, 1e-6f);
    for (auto* j : {h.hinge->axis_joint_1, h.hinge->axis_joint_2}) {
        ASSERT_NE(j, nullptr);
        EXPECT_NEAR(std::fabs(j->local_a.x), 0.05f, 1e-6f);
        EXPECT_NEAR(j->local_a.y, -0.25f, 1e-6f);
        EXPECT_NEAR(j->limit, 0.01f, 1e-6f);  // measured 0, plus the allowed stretch
    }
    EXPECT_EQ(h.hinge->axis_joint_1->local_a.x, -h.hinge->axis_joint_2->local_a.x);
}

TEST(BuxConstraint, HingeLimitRopeSpansHalfTheAllowedSwing) {
    struct Case {
        float lower, upper;
        bool set;
        float turn;  // B's reference point about the axis from A's
    };
    // The turn is minus the middle of the range: -(-40 + 0) / 2 = 20 degrees. The two reference
    // points then meet when B has swung to -20, so a single rope length bounds the swing both
    // ways.
    const Case cases[] = {
        {-5.0f * kDegree, 5.0f * kDegree, true, 0.0f},
        {0, 0, false, 20.0f * kDegree},  // the defaults, -40 and 0 degrees
    };
    for (const Case& c : cases) {
        Hinged h(c.lower, c.upper, c.set);
        bux::constraint_joint_distance* rope = h.hinge->limit_joint;
        ASSERT_NE(rope, nullptr);
        const float lower = h.hinge->lower, upper = h.hinge->upper;
        // For limits of -5 and 5 degrees this is 0.25 × sin 5° ≈ 0.0218, for the defaults 0.25 ×
        // sin 20° ≈ 0.0855.
        EXPECT_NEAR(rope->limit, 0.25f * std::sin((upper - lower) / 2.0f), 1e-6f);
        const bux::vec4 pivot = h.WorldA(h.hinge->pivot);
        const bux::vec4 ra = h.WorldA(rope->local_a) - pivot;
        const bux::vec4 rb = h.WorldB(rope->local_b) - pivot;
        EXPECT_NEAR(Length(ra), 0.25f, 1e-5f);
        EXPECT_NEAR(Length(rb), 0.25f, 1e-5f);
        EXPECT_NEAR(ra.x, 0.0f, 1e-6f);
        // The cross product along the axis gives the sine part and the dot product the cosine
        // part, so the angle keeps its sign.
        const float angle = std::atan2(bux::dot(bux::cross(ra, rb), V(1, 0, 0)), bux::dot(ra, rb));
        EXPECT_NEAR(angle, c.turn, 1e-4f) << c.lower;
    }
}

TEST(BuxConstraint, HingePullsTheTwoSpinsAboutItsAxisTogether) {
    Hinged h(0, 0, false);
    // The y spin lies across the hinge axis and must bring no torque.
    h.b->angular_velocity = V(2.0f, 1.0f, 0);
    h.hinge->apply_forces(kDt);
    // B's spin about x is 0.02 × 2; A is fixed and does not turn.
    EXPECT_NEAR(h.a->torque.x, 0.04f, 1e-6f);
    EXPECT_NEAR(h.b->torque.x, -0.04f, 1e-6f);
    EXPECT_EQ(h.b->torque.y, 0.0f);
}

TEST(BuxConstraint, HungBodySwingsOnTheHingeWithoutLeavingThePivot) {
    Hinged h(-30.0f * kDegree, 30.0f * kDegree, true);
    // Declared after h, so it is destroyed first, while the nodes and the hinge it was given still
    // exist.
    bux::scene s;
    s.add_node(h.a);
    s.add_node(h.b);
    // The four joints that setup() made are not added here, only the hinge.
    s.add_constraint(h.hinge);
    h.b->linear_velocity = V(0, 0, 0.3f);  // a push across the axis
    for (int i = 0; i < 120; ++i) s.step(kDt);
    const bux::vec4 pa = h.WorldA(h.hinge->pivot);
    const bux::vec4 pb = h.WorldB(h.hinge->pivot_b);
    EXPECT_LT(Length(pa - pb), 0.05f);
    EXPECT_LT(std::fabs(h.b->position.x), 0.01f);  // nothing moves along the axis
    EXPECT_LT(std::fabs(h.b->angular_velocity.y) + std::fabs(h.b->angular_velocity.z), 0.5f);
}

TEST(BuxConstraint, FixedConstraintHoldsItsBodyAtTheTarget) {
    Bodies w;
    bux::organizer o;
    bux::node* n = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(3, 3, 3));
    n->orientation = bux::vec4{0.6f, 0, 0, 0.8f};
    n->linear_velocity = V(1, 1, 1);
    // The pose must be written even though the body is asleep.
    n->flags |= bux::kAsleep;
    auto* hold = static_cast<bux::constraint_fixed*>(o.create_constraint(bux::kConstraintFixed));
    hold->body = n;
    hold->target = V(1, 2, 0);
    hold->solve(kDt);
    EXPECT_EQ(n->position.y, 2.0f);
    EXPECT_EQ(n->linear_velocity.x, 0.0f);
    EXPECT_EQ(n->orientation.w, 1.0f);
    EXPECT_EQ(n->stale, 1u);
    hold->wake();
    EXPECT_NE(n->flags & bux::kWakeRequest, 0u);
}

}  // namespace
