/*
 * Checks how collision::solve_contacts picks a contact point and applies normal and friction
 * impulses, one hand-made pair at a time. A test builds a Pair, sets the velocities, solves from
 * one body's list and reads velocities, flags and statistics back; no overlap test runs. Collision
 * mode judges the approach by the velocities saved at the start of the step and uses the bodies'
 * own restitution, while contact mode uses the current velocities and the caller's value. Solved
 * contacts are marked kProcessed, so solving them again needs that flag cleared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>

#include "src/minigame/14Klimbo/bux/bux_collision.h"
#include "tests/src/minigame/14Klimbo/bux/bux_test_bodies.h"

namespace {

using bux_test::Bodies;
using bux_test::V;

// A body A above a floor B, with the pair's two contacts made by hand: A's points (body frame) against B,
// each with B's up normal.
struct Pair {
    // Declared first and therefore destroyed last, so the bodies outlive the contacts made for
    // them.
    Bodies w;
    bux::node* a;
    bux::node* b;
    std::unique_ptr<bux::contact> c1;
    std::unique_ptr<bux::contact> c2;
    bux::collision col;

    // kFixed goes in through the blueprint and the other flags through the body. The default floor
    // is immovable, so A alone changes its velocity.
    Pair(std::initializer_list<bux::vec4> points, uint32_t b_flags = bux::kFixed) {
        a = w.Body(w.PointBlueprint({V(0, 0, 0)}), 0, V(0, 0, 0));
        bux::blueprint* floor = w.Blueprint(bux::kShapeFloorBox, V(-5, -1, -5), V(10, 1, 10));
        floor->flags = b_flags & bux::kFixed;
        b = w.Body(floor, b_flags & ~bux::kFixed, V(0, 0, 0));
        c1 = std::make_unique<bux::contact>(a, b);
        // The reverse contact gets no points, so an impulse comes from c1 whichever body the
        // solver starts from.
        c2 = std::make_unique<bux::contact>(b, a);
        for (const bux::vec4& p : points) c1->points.push_back(bux::contact_point{p, bux::vec4{0, 1, 0, 0}});
        // Both bodies list both contacts, which lets the pair be solved from either side.
        a->add_contact(c1.get());
        a->add_contact(c2.get());
        b->add_contact(c2.get());
        b->add_contact(c1.get());
    }
    // Sets the saved velocities along with the current ones, so that both modes see the same
    // approach.
    void Move(const bux::vec4& v, const bux::vec4& w_spin = V(0, 0, 0)) {
        a->linear_velocity = a->saved_linear_velocity = v;
        a->angular_velocity = a->saved_angular_velocity = w_spin;
    }
    // Vertical speed of the point at offset r from A's centre, v + ω × r. A is not turned here, so
    // body and world axes agree.
    float PointSpeedY(const bux::vec4& r) const {
        return (a->linear_velocity + bux::cross(a->angular_velocity, r)).y;
    }
};

TEST(BuxSolver, OnEqualSpeedsCollisionModeTakesTheEarlierPointAndContactModeTheLater) {
    struct Case {
        int32_t mode;
        float spin_sign;
    };
    for (const Case& c : {Case{bux::kCollisionMode, 1.0f}, Case{bux::kContactMode, -1.0f}}) {
        Pair p({V(1, 0, 0), V(-1, 0, 0)});
        p.Move(V(0, -1, 0));
        EXPECT_EQ(p.col.solve_contacts(c.mode, p.a, 1.0f / 60.0f, 0.0f), 1u);
        // An upward impulse at x = 1 spins the body positively about z and one at x = -1
        // negatively, so the sign tells which of the two equally fast points was taken.
        EXPECT_GT(p.a->angular_velocity.z * c.spin_sign, 0.0f) << c.mode;
    }
}

TEST(BuxSolver, FastestApproachingPointTakesTheOnlyImpulse) {
    struct Case {
        int32_t mode;
        float e;
        float bounce;  // the chosen point's normal speed afterwards
    };
    // Collision mode takes the bodies' restitution (0.3); contact mode the caller's.
    for (const Case& c : {Case{bux::kCollisionMode, -0.5f, 0.9f}, Case{bux::kContactMode, 0.0f, 0.0f},
                          Case{bux::kContactMode, -0.5f, -1.5f}}) {
        Pair p({V(1, 0, 0), V(-1, 0, 0)});
        p.Move(V(0, -2, 0), V(0, 0, 1));  // point 1 approaches at 1, point 2 at 3
        EXPECT_EQ(p.col.solve_contacts(c.mode, p.a, 1.0f / 60.0f, c.e), 1u);
        // The chosen point leaves at -e times its speed of -3: a restitution of 0.3 gives 0.9, 0
        // gives 0 and -0.5 gives -1.5.
        EXPECT_NEAR(p.PointSpeedY(V(-1, 0, 0)), c.bounce, 1e-5f) << c.mode << " " << c.e;
    }
}

TEST(BuxSolver, ContactScheduleRemovesItsShareOfTheApproach) {
    // With c passes, pass j uses e = -(c - j - 1) / c and removes (j + 1) / c of the approach speed.
    for (const float e : {-49.0f / 50.0f, -0.5f, 0.0f}) {
        Pair p({V(0, 0, 0)});
        p.Move(V(0, -1, 0));
        p.col.solve_contacts(bux::kContactMode, p.a, 1.0f / 60.0f, e);
        // For e = -49/50, the first of fifty passes, 1 + e = 0.02 of the approach goes and -0.98
        // remains.
        EXPECT_NEAR(p.a->linear_velocity.y, -1.0f + (1.0f + e), 1e-6f) << e;
    }
}

TEST(BuxSolver, SeparatingPointsGetNothingInContactModeWhileCollisionModeJudgesTheStartOfTheStep) {
    for (const int32_t mode : {bux::kCollisionMode, bux::kContactMode}) {
        Pair p({V(0, 0, 0)});
        // The body moves up now but moved down at the start of the step, so the two modes have to
        // disagree. Move would set both velocities alike.
        p.a->linear_velocity = V(0, 1, 0);
        p.a->saved_linear_velocity = V(0, -1, 0);
        const uint32_t applied = p.col.solve_contacts(mode, p.a, 1.0f / 60.0f, 0.0f);
        EXPECT_EQ(applied, mode == bux::kCollisionMode ? 1u : 0u) << mode;
    }
}

TEST(BuxSolver, ContactSolvedFromOneBodyIsNotSolvedAgainFromTheOtherUntilTheFlagsAreCleared) {
    Pair p({V(0, 0, 0)});
    p.Move(V(0, -1, 0));
    EXPECT_EQ(p.col.solve_contacts(bux::kContactMode, p.a, 1.0f / 60.0f, 0.0f), 1u);
    // Restores the approach, so that the 0 below has to come from the processed flags and not from
    // a body already stopped.
    p.Move(V(0, -1, 0));
    EXPECT_EQ(p.col.solve_contacts(bux::kContactMode, p.b, 1.0f / 60.0f, 0.0f), 0u);
    EXPECT_EQ(p.a->linear_velocity.y, -1.0f);
    p.c1->flags &= ~bux::kProcessed;
    p.c2->flags &= ~bux::kProcessed;
    // Solved from the floor's list the normal is turned to point from A towards the floor.
    EXPECT_EQ(p.col.solve_contacts(bux::kContactMode, p.b, 1.0f / 60.0f, 0.0f), 1u);
    EXPECT_NEAR(p.a->linear_velocity.y, 0.0f, 1e-6f);
}

// The speed limit lies between 0.04 and 0.06. Below it the sleeper is still woken if either body
// carries kWaker.
TEST(BuxSolver, FastApproachOrAWakerWakesTheSleepingPartner) {
    struct Case {
        float speed;
        uint32_t a_flags, b_flags;
        bool wakes;
    };
    const Case cases[] = {
        {-0.06f, 0, 0, true},
        {-0.04f, 0, 0, false},
        {-0.04f, bux::kWaker, 0, true},
        {-0.04f, 0, bux::kWaker, true},
    };
    for (const Case& c : cases) {
        Pair p({V(0, 0, 0)}, bux::kAsleep | c.b_flags);
        p.a->flags |= c.a_flags;
        p.Move(V(0, c.speed, 0));
        p.col.solve_contacts(bux::kCollisionMode, p.a, 1.0f / 60.0f, 0.0f);
        EXPECT_EQ((p.b->flags & bux::kWakeRequest) != 0, c.wakes) << c.speed << " " << c.a_flags << " " << c.b_flags;
        // The body that is already awake must not be given a wake request.
        EXPECT_EQ(p.a->flags & bux::kWakeRequest, 0u);
    }
}

TEST(BuxSolver, FrictionSlidesOrSticksAndGroupFourSlipsUnlessItTouchesGroupFive) {
    struct Case {
        uint32_t a_group, b_group;
        float tangent;
        float after;
    };
    const Case cases[] = {
        {1, 1, 1.0f, 0.675f},   // sliding: a quarter of the normal impulse 1.3
        {1, 1, 0.1f, 0.075f},   // sticking: a quarter of the stopping impulse
        {4, 5, 1.0f, 0.675f},
        {4, 6, 1.0f, 1.0f},     // no friction
        {4, 4, 1.0f, 1.0f},
        {5, 4, 1.0f, 0.675f},
        {12, 6, 1.0f, 0.675f},  // group 4 is a whole value, not a bit
    };
    for (const Case& c : cases) {
        Pair p({V(0, 0, 0)});
        p.a->group = c.a_group;
        p.b->group = c.b_group;
        p.Move(V(c.tangent, -1, 0));
        p.col.solve_contacts(bux::kCollisionMode, p.a, 1.0f / 60.0f, 0.0f);
        // An approach of 1 with restitution 0.3 and mass 1 takes a normal impulse of 1.3. Sliding
        // removes 0.25 * 1.3 = 0.325 of the tangent speed and leaves 0.675; the slow case loses
        // 0.25 * 0.1 and keeps 0.075.
        EXPECT_NEAR(p.a->linear_velocity.x, c.after, 1e-6f) << c.a_group << "/" << c.b_group << " " << c.tangent;
        // Friction acts along the surface, so the bounce stays at 0.3 with or without it.
        EXPECT_NEAR(p.a->linear_velocity.y, 0.3f, 1e-6f);
        // With friction the normal impulse is counted twice in the statistics.
        const float counted = c.after == c.tangent ? 1.3f : 2.6f;
        EXPECT_NEAR(p.a->impulse_sum, counted, 1e-5f);
        EXPECT_NEAR(p.b->impulse_sum, counted, 1e-5f);
    }
}

// The solving body is looked at first: if it is not a fixture, its partner gets the whole normal
// impulse. If it is one, it gets the credit itself, provided the partner is not a fixture. Two
// fixtures credit nobody, so at most one side is counted.
TEST(BuxSolver, SupportIsCreditedToThePartnerOfANonFixture) {
    struct Case {
        uint32_t a_flags, b_flags;
        float a_support, b_support;
    };
    const Case cases[] = {
        {0, 0, 0.0f, 1.3f},
        {bux::kFixture, 0, 1.3f, 0.0f},
        {0, bux::kFixture, 0.0f, 1.3f},
        {bux::kFixture, bux::kFixture, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Pair p({V(0, 0, 0)}, bux::kFixed | c.b_flags);
        p.a->flags |= c.a_flags;
        p.a->group = 4;  // friction off, so each impulse is counted once
        p.Move(V(0, -1, 0));
        p.col.solve_contacts(bux::kCollisionMode, p.a, 1.0f / 60.0f, 0.0f);
        EXPECT_NEAR(p.a->support_sum, c.a_support, 1e-5f) << c.a_flags << " " << c.b_flags;
        EXPECT_NEAR(p.b->support_sum, c.b_support, 1e-5f) << c.a_flags << " " << c.b_flags;
    }
}

// A hit counts when the partner is active and not fixed, and it is added to both bodies. Contact
// mode counts none, so repeated passes over a resting pair do not raise the number.
TEST(BuxSolver, CollisionsWithActiveBodiesAreCountedForBothBodies) {
    struct Case {
        int32_t mode;
        uint32_t b_flags;
        uint32_t hits;
    };
    const Case cases[] = {
        {bux::kCollisionMode, bux::kActive, 1},
        {bux::kCollisionMode, 0, 0},
        {bux::kCollisionMode, bux::kActive | bux::kFixed, 0},
        {bux::kContactMode, bux::kActive, 0},
    };
    for (const Case& c : cases) {
        Pair p({V(0, 0, 0)}, c.b_flags);
        p.Move(V(0, -1, 0));
        p.col.solve_contacts(c.mode, p.a, 1.0f / 60.0f, 0.0f);
        EXPECT_EQ(p.a->hit_count, c.hits) << c.mode << " " << c.b_flags;
        EXPECT_EQ(p.b->hit_count, c.hits) << c.mode << " " << c.b_flags;
    }
}

// One body is frozen and the other fixed, so an impulse could change neither. The pair has to be
// skipped before the statistics, or both would collect impulse sums without moving.
TEST(BuxSolver, PairOfBodiesThatTakeNoImpulseIsLeftAlone) {
    Pair p({V(0, 0, 0)});
    p.a->flags |= bux::kFrozen;
    p.Move(V(0, -1, 0));
    EXPECT_EQ(p.col.solve_contacts(bux::kCollisionMode, p.a, 1.0f / 60.0f, 0.0f), 0u);
    EXPECT_EQ(p.a->linear_velocity.y, -1.0f);
    EXPECT_EQ(p.a->impulse_sum, 0.0f);
    EXPECT_EQ(p.b->impulse_sum, 0.0f);
}

}  // namespace
