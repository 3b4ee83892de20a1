/*
 * Feeds hand-built contacts to resolve and reads back what it leaves on the two bodies, on the
 * contact itself and in the scene's counters. Velocities and body flags are set before the call,
 * because they decide which path a contact takes. The normal points from B towards A: vn, the
 * velocity of A relative to B along it, is negative when they approach, and (point_b - point_a)
 * along it is the overlap d. Expected values are worked out from masses, lever arms and overlaps
 * simple enough to follow by hand.
 */
#include "engine/physics/contact_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/engine/physics/physics_fixture.h"

namespace {

using physics_test::material;
using physics_test::SceneFixture;
using namespace vqd;

// The entry is zeroed first, so contact_flags has no bits and scene is null until a test sets
// them. bounce is one plus the restitution: 1.0 just cancels the approach speed, 1.5 also returns
// half of it. Both coefficients go in as the pair's already combined values.
cphys_contact make_contact(cphys_shape* a, cphys_shape* b, vec4 normal, vec4 pa, vec4 pb, float bounce, float friction) {
    cphys_contact c;
    std::memset(static_cast<void*>(&c), 0, sizeof(c));
    // w is 1 whatever the caller passes, so the tests can write their normals with w left at 0.
    c.normal = vec4{normal.x, normal.y, normal.z, 1.0f};
    c.point_a = pa;
    c.point_b = pb;
    c.shape_a = a;
    c.shape_b = b;
    c.material_a.combined.bounce = bounce;
    c.material_a.combined.friction = friction;
    return c;
}

// A contact holds cphys_shape pointers, so this works on either end of it, whichever body the
// solver has put there.
uint32_t body_flags(const cphys_shape* s) { return s->flags; }

// Two spheres of radius 0.5 and mass 1 whose centres are one unit apart, so they just touch at y =
// 0.5. The inverse masses add up to 2, the divisor in the impulses expected below. Both are at
// rest until a test gives them a velocity.
struct Pair {
    // Declared before the bodies, so it is destroyed after them and the scene outlives the shapes
    // added to it.
    SceneFixture f;
    cphys_rigid_sphere a, b;
    Pair() {
        // EXPECT is used because a failing ASSERT returns from the function, which is not allowed
        // in a constructor.
        EXPECT_EQ(a.build_sphere(0.5f, material(0, 0, 0, 1.0f)), 0);
        EXPECT_EQ(b.build_sphere(0.5f, material(0, 0, 0, 1.0f)), 0);
        EXPECT_EQ(a.place(vec4{0, 1, 0, 0}, vec4{}), 0);
        EXPECT_EQ(b.place(vec4{0, 0, 0, 0}, vec4{}), 0);
        EXPECT_EQ(f.scene.add_shape(&a), 0);
        EXPECT_EQ(f.scene.add_shape(&b), 0);
    }
};

// vn is +1 here while the points overlap by 0.1. The sign of vn alone decides: the result is 0,
// and neither the spring nor the counters are touched.
TEST(ContactSolver, SeparatingBodiesGetNothingEvenWhenOverlapping) {
    Pair p;
    p.a.velocity = vec4{0, 1, 0, 0};
    cphys_contact c = make_contact(&p.a, &p.b, vec4{0, 1, 0, 0}, vec4{0, 0.45f, 0, 0}, vec4{0, 0.55f, 0, 0}, 1.5f, 0.5f);
    EXPECT_EQ(resolve(c), 0);
    EXPECT_EQ(p.a.force.y, 0.0f);
    EXPECT_EQ(p.a.linear_impulse.y, 0.0f);
    EXPECT_EQ(p.a.contact_count, 0);
    EXPECT_EQ(p.f.scene.rigid_contacts, 0u);
}

// The limit is strict. With vn = 0 and an overlap of 0.05 the spring would have something to push
// against, yet only a negative vn lets a contact through.
TEST(ContactSolver, BodiesAtRestTogetherGetNothing) {
    Pair p;  // both still: vn is exactly zero
    cphys_contact c = make_contact(&p.a, &p.b, vec4{0, 1, 0, 0}, vec4{0, 0.5f, 0, 0}, vec4{0, 0.55f, 0, 0}, 1.5f, 0.5f);
    EXPECT_EQ(resolve(c), 0);
    EXPECT_EQ(p.a.force.y, 0.0f);
    EXPECT_EQ(p.b.force.y, 0.0f);
    EXPECT_EQ(p.a.contact_count, 0);
    EXPECT_EQ(p.f.scene.rigid_contacts, 0u);
}

// The return value means "dealt with", not "pushed". Without the skip bit this entry would give an
// impulse of 1.5 * 1 / 2 = 0.75; with it the result is still 1 but the bodies stay as they were.
TEST(ContactSolver, SkippedEntryCountsAsResolved) {
    Pair p;
    p.a.velocity = vec4{0, -1, 0, 0};
    cphys_contact c = make_contact(&p.a, &p.b, vec4{0, 1, 0, 0}, vec4{0, 0.5f, 0, 0}, vec4{0, 0.5f, 0, 0}, 1.5f, 0.5f);
    c.contact_flags = kContactSkip;
    EXPECT_EQ(resolve(c), 1);
    EXPECT_EQ(p.a.linear_impulse.y, 0.0f);
    EXPECT_EQ(p.a.contact_count, 0);
}

// Follows one rigid contact through all it writes: equal and opposite impulses, spring forces on
// both bodies, the support link, the contact counts, the touched flag and the scene's counter.
// Friction is 0 to keep everything on the y axis.
TEST(ContactSolver, RigidPairImpulseSpringSharesAndBookkeeping) {
    Pair p;
    p.a.velocity = vec4{0, -2, 0, 0};
    // Overlap 0.05 along +y, B below A.
    cphys_contact c = make_contact(&p.a, &p.b, vec4{0, 1, 0, 0}, vec4{0, 0.5f, 0, 0}, vec4{0, 0.55f, 0, 0}, 1.5f, 0.0f);
    c.contact_flags = kContactBelow;
    ASSERT_EQ(resolve(c), 1);
    // j = -1.5 * -2 / (1 + 1)
    EXPECT_FLOAT_EQ(p.a.linear_impulse.y, 1.5f);
    EXPECT_FLOAT_EQ(p.b.linear_impulse.y, -1.5f);
    // The spring works on s = d - 8.5 d^2, not on d itself: 0.05 - 0.02125 = 0.02875. s peaks near
    // d = 0.059 and falls back to zero near d = 0.118.
    const float s = 0.05f - 8.5f * 0.05f * 0.05f;
    const float f = p.f.scene.rigid_params.x * s;
    // The share is also multiplied by the body's own mass, which does not show here because both
    // masses are 1.
    EXPECT_NEAR(p.a.force.y, 0.7f * f, 1e-3f);
    EXPECT_NEAR(p.b.force.y, -0.3f * f, 1e-3f);
    EXPECT_EQ(p.a.support, &p.b);
    EXPECT_EQ(p.a.contact_count, 1);
    EXPECT_EQ(p.b.max_contact_count, 1);
    EXPECT_NE(p.a.flags & kBodyTouchedDynamic, 0u);
    EXPECT_EQ(p.f.scene.rigid_contacts, 1u);
}

// The upper body takes the larger share of the spring; with no vertical bit the shares are even.
TEST(ContactSolver, SpringSharesFollowTheVerticalBits) {
    // Each row gives the vertical bit of the contact and the part of the spring force that A and B
    // receive; the two parts add up to 1.
    struct Case {
        uint32_t bits;
        float share_a, share_b;
    };
    for (const Case t : {Case{0, 0.5f, 0.5f}, Case{kContactBelow, 0.7f, 0.3f}, Case{kContactAbove, 0.3f, 0.7f}}) {
        SCOPED_TRACE(t.bits);
        // A new pair for each row, so that no force from the row before can be mistaken for this
        // one's.
        Pair p;
        p.a.velocity = vec4{0, -2, 0, 0};
        cphys_contact c =
            make_contact(&p.a, &p.b, vec4{0, 1, 0, 0}, vec4{0, 0.5f, 0, 0}, vec4{0, 0.55f, 0, 0}, 1.0f, 0.0f);
        c.contact_flags = t.bits;
        ASSERT_EQ(resolve(c), 1);
        const float f = p.f.scene.rigid_params.x * (0.05f - 8.5f * 0.05f * 0.05f);
        EXPECT_NEAR(p.a.force.y, t.share_a * f, 1e-3f);
        EXPECT_NEAR(p.b.force.y, -t.share_b * f, 1e-3f);
    }
}

// A contact away from the line of centres turns both bodies, in opposite senses about their own centres.
TEST(ContactSolver, OffCentreContactTurnsBothBodies) {
    Pair p;
    p.a.velocity = vec4{0, -2, 0, 0};
    cphys_contact c = make_contact(&p.a, &p.b, vec4{0, 1, 0, 0}, vec4{0.3f, 0.5f, 0, 0}, vec4{0.3f, 0.5f, 0, 0}, 1.0f, 0.0f);
    ASSERT_EQ(resolve(c), 1);
    // Read back rather than predicted: a contact with a lever arm adds the bodies' inertia to the
    // divisor, so j is not simply 2 / 2 = 1. The check is on how the turning parts relate to j.
    const float j = p.a.linear_impulse.y;
    ASSERT_GT(j, 0.0f);
    // ra = (0.3, -0.5, 0), rb = (0.3, 0.5, 0), J = (0, j, 0): ra x J = (0, 0, 0.3 j), -(rb x J) = (0, 0, -0.3 j).
    EXPECT_FLOAT_EQ(p.a.angular_impulse.z, 0.3f * j);
    EXPECT_FLOAT_EQ(p.b.angular_impulse.z, -0.3f * j);
    EXPECT_EQ(p.b.angular_impulse.x, 0.0f);
}

// Only B carries the flag and yet the force on A changes, so one fast body is enough to switch the
// whole pair to the root. The even share of 0.5 is applied after the root.
TEST(ContactSolver, FastBodyTakesTheSquareRootOfTheSpring) {
    Pair p;
    p.a.velocity = vec4{0, -2, 0, 0};
    p.b.flags |= kBodyFast;
    cphys_contact c = make_contact(&p.a, &p.b, vec4{0, 1, 0, 0}, vec4{0, 0.5f, 0, 0}, vec4{0, 0.55f, 0, 0}, 1.0f, 0.0f);
    ASSERT_EQ(resolve(c), 1);
    const float s = 0.05f - 8.5f * 0.05f * 0.05f;
    EXPECT_NEAR(p.a.force.y, 0.5f * std::sqrt(p.f.scene.rigid_params.x * s), 1e-4f);
}

// The plain Coulomb bound would be friction times the normal impulse, 0.5 * 0.5 = 0.25. The solver
// scales it by 3/4, which gives 0.1875 against the sliding along +x.
TEST(ContactSolver, FrictionOpposesSlidingWithTheScaledCoulombBound) {
    Pair p;
    p.a.velocity = vec4{3, -1, 0, 0};
    cphys_contact c = make_contact(&p.a, &p.b, vec4{0, 1, 0, 0}, vec4{0, 0.5f, 0, 0}, vec4{0, 0.5f, 0, 0}, 1.0f, 0.5f);
    ASSERT_EQ(resolve(c), 1);
    // vn = -1, |vt| = 3, m_eff = 2: size 0.5 * 1 / 2 * 3 / 4.
    EXPECT_FLOAT_EQ(p.a.linear_impulse.y, 0.5f);
    EXPECT_FLOAT_EQ(p.a.linear_impulse.x, -0.1875f);
    // Cleared so that the last check sees only what the second contact adds.
    p.a.linear_impulse = vec4{};
    p.a.flags |= kBodyParticle;
    cphys_contact c2 = make_contact(&p.a, &p.b, vec4{0, 1, 0, 0}, vec4{0, 0.5f, 0, 0}, vec4{0, 0.5f, 0, 0}, 1.0f, 0.5f);
    ASSERT_EQ(resolve(c2), 1);
    EXPECT_FLOAT_EQ(p.a.linear_impulse.x, 0.0f) << "no friction cone for particles";
}

// The static side has no inverse mass, so the whole impulse falls to the box: 1.2 * 1 * 4 = 4.8.
// Friction is 0.6, but nothing slides, so x stays 0. The second half checks that the ground, once
// set as support, is kept.
TEST(ContactSolver, BodyOnAStaticGetsAPureNormalImpulse) {
    SceneFixture f;
    cphys_rigid_box b;
    ASSERT_EQ(b.build_box(0.5f, 0.5f, 0.5f, material(0, 0, 0, 4.0f)), 0);
    ASSERT_EQ(b.place(vec4{0, 0.5f, 0, 0}, vec4{0, -1, 0, 0}), 0);
    ASSERT_EQ(f.scene.add_shape(&b), 0);
    cphys_static_plane ground;
    // Contact under the box's centre: no lever arm, so m_eff is the inverse mass alone.
    cphys_contact c = make_contact(&b, &ground, vec4{0, 1, 0, 0}, vec4{0, 0, 0, 0}, vec4{0, 0, 0, 0}, 1.2f, 0.6f);
    c.contact_flags = kContactFlagBody;
    ASSERT_EQ(resolve(c), 1);
    EXPECT_FLOAT_EQ(b.linear_impulse.y, 1.2f * 4.0f);
    EXPECT_EQ(b.linear_impulse.x, 0.0f);
    EXPECT_EQ(b.support, &ground);
    EXPECT_NE(b.flags & kBodyTouchedStatic, 0u);
    EXPECT_NE(b.flags & kBodyFlaggedContact, 0u);
    EXPECT_EQ(f.scene.static_contacts, 1u);
    // A later rigid partner does not replace a static support.
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 0, 1)), 0);
    ASSERT_EQ(s.place(vec4{0, 2, 0, 0}, vec4{0, -3, 0, 0}), 0);  // falling onto the box
    // Both bodies move down, the sphere faster: the box's velocity relative to it is -1 - (-3) =
    // +2, which along the normal (0, -1, 0) gives vn = -2. They therefore approach and the contact
    // is solved.
    cphys_contact c2 = make_contact(&b, &s, vec4{0, -1, 0, 0}, vec4{0, 1, 0, 0}, vec4{0, 1, 0, 0}, 1.0f, 0.0f);
    ASSERT_EQ(resolve(c2), 1);
    EXPECT_EQ(b.support, &ground);
    // The sphere had no support before, so it does take the box.
    EXPECT_EQ(s.support, &b);
}

// At d = 0.2 the spring term is 0.2 - 0.34 = -0.14. Used as it stands it would pull the sphere
// further in, so the force is left at zero and the position is moved directly.
TEST(ContactSolver, DeepPenetrationProjectsWithoutSpring) {
    SceneFixture f;
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 0, 1.0f)), 0);
    ASSERT_EQ(s.place(vec4{0, 0.3f, 0, 0}, vec4{0, -1, 0, 0}), 0);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    cphys_static_plane ground;
    cphys_contact c = make_contact(&s, &ground, vec4{0, 1, 0, 0}, vec4{0, -0.2f, 0, 0}, vec4{0, 0, 0, 0}, 1.0f, 0.0f);
    ASSERT_EQ(resolve(c), 1);
    EXPECT_EQ(s.force.y, 0.0f) << "s = d - 8.5 d^2 is negative";
    EXPECT_NEAR(s.position.y, 0.3f + 0.04f, 1e-6f);
}

// Against a static the body takes the full spring, with no share split off. The root is taken
// before the mass is applied: the fast case expects 2 * sqrt(k), not sqrt(2 * k).
TEST(ContactSolver, FastBodyOnAStaticTakesTheSquareRootOfTheSpring) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        SceneFixture f;
        cphys_rigid_sphere s;
        ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 0, 2.0f)), 0);
        ASSERT_EQ(s.place(vec4{0, 0.45f, 0, 0}, vec4{0, -1, 0, 0}), 0);
        ASSERT_EQ(f.scene.add_shape(&s), 0);
        if (fast) s.flags |= kBodyFast;
        cphys_static_plane ground;
        cphys_contact c = make_contact(&s, &ground, vec4{0, 1, 0, 0}, vec4{0, -0.05f, 0, 0}, vec4{0, 0, 0, 0}, 1.0f, 0.0f);
        ASSERT_EQ(resolve(c), 1);
        const float k = f.scene.static_params.x * (0.05f - 8.5f * 0.05f * 0.05f);
        EXPECT_NEAR(s.force.y, 2.0f * (fast ? std::sqrt(k) : k), 1e-2f);
    }
}

// Here the overlap is -0.1. Using the distance between the points without its sign would lift the
// sphere. The entry still counts as resolved, because the sphere is approaching.
TEST(ContactSolver, ContactBehindTheNormalDoesNotProject) {
    SceneFixture f;
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 0, 1.0f)), 0);
    ASSERT_EQ(s.place(vec4{0, 0.3f, 0, 0}, vec4{0, -1, 0, 0}), 0);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    cphys_static_plane ground;
    // point_b - point_a points against the normal: no overlap along it, so no push.
    cphys_contact c = make_contact(&s, &ground, vec4{0, 1, 0, 0}, vec4{0, 0.1f, 0, 0}, vec4{0, 0, 0, 0}, 1.0f, 0.0f);
    ASSERT_EQ(resolve(c), 1);
    EXPECT_FLOAT_EQ(s.position.y, 0.3f);
}

// A particle's velocity is changed at once and no impulse is stored for later. Normal part: -2 +
// 1.5 * 2 = 1. Tangential part: 3 * (1 - 0.2) = 2.4.
TEST(ContactSolver, ParticleBouncesWithRestitutionAndKeepsTangentialShare) {
    SceneFixture f;
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_particle_sphere(0.1f, material(0, 0, 0, 1.0f)), 0);
    ASSERT_EQ(s.place(vec4{0, 0.1f, 0, 0}, vec4{3, -2, 0, 0}), 0);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    cphys_static_plane ground;
    // Combined restitution 0.5 (bounce 1.5), friction 0.2.
    cphys_contact c = make_contact(&s, &ground, vec4{0, 1, 0, 0}, vec4{0, 0, 0, 0}, vec4{0, 0, 0, 0}, 1.5f, 0.2f);
    ASSERT_EQ(resolve(c), 1);
    EXPECT_FLOAT_EQ(s.velocity.y, 1.0f);
    EXPECT_FLOAT_EQ(s.velocity.x, 2.4f);
    EXPECT_EQ(s.linear_impulse.y, 0.0f);
    // A friction above 1 stops the sliding; it never turns it back.
    ASSERT_EQ(s.place(vec4{0, 0.1f, 0, 0}, vec4{3, -2, 0, 0}), 0);
    cphys_contact rough = make_contact(&s, &ground, vec4{0, 1, 0, 0}, vec4{0, 0, 0, 0}, vec4{0, 0, 0, 0}, 1.5f, 1.4f);
    ASSERT_EQ(resolve(rough), 1);
    // 1 - 1.4 = -0.4 is held at 0; used unclamped it would send the sphere back at -1.2.
    EXPECT_EQ(s.velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(s.velocity.y, 1.0f);
}

// The pass puts a kinematic primitive first when it ranks higher; the solver turns the entry round so that the
// body is pushed.
TEST(ContactSolver, KinematicPrimitiveFirstIsFlippedAndCountsAsStatic) {
    SceneFixture f;
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 0, 1.0f)), 0);
    ASSERT_EQ(s.place(vec4{0, 1, 0, 0}, vec4{0, -2, 0, 0}), 0);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    // Never added to the scene, unlike the sphere.
    cphys_kinematic_box k;
    // Written from the box's side: the normal points from the sphere towards the box.
    cphys_contact c = make_contact(&k, &s, vec4{0, -1, 0, 0}, vec4{0, 0.5f, 0, 0}, vec4{0, 0.5f, 0, 0}, 1.0f, 0.0f);
    c.scene = &f.scene;  // the collision pass stamps its entries with the body's scene
    ASSERT_EQ(resolve(c), 1);
    // resolve takes the contact by reference and leaves it turned round, so code that reads the
    // entry afterwards must not rely on the order in which it was written.
    EXPECT_EQ(c.shape_a, &s);
    EXPECT_FLOAT_EQ(s.linear_impulse.y, 2.0f);
    EXPECT_NE(s.flags & kBodyTouchedStatic, 0u);
    EXPECT_EQ(s.support, &k);
    EXPECT_EQ(f.scene.static_contacts, 1u);
}

// With two kinematic bodies there are no impulses to look for: the positions move at once, half of
// the 0.1 overlap each (1 + 0.05 and 0 - 0.05), and the approach velocities are set to zero.
TEST(ContactSolver, KinematicPairsArePushedApartAndStopped) {
    Pair p;
    p.a.flags |= kBodyKinematic;
    p.b.flags |= kBodyKinematic;
    p.a.velocity = vec4{0, -1, 0, 0};
    p.b.velocity = vec4{0, 1, 0, 0};
    cphys_contact c = make_contact(&p.a, &p.b, vec4{0, 1, 0, 0}, vec4{0, 0.5f, 0, 0}, vec4{0, 0.6f, 0, 0}, 1.0f, 0.0f);
    ASSERT_EQ(resolve(c), 1);
    EXPECT_FLOAT_EQ(p.a.position.y, 1.05f);
    EXPECT_FLOAT_EQ(p.b.position.y, -0.05f);
    EXPECT_EQ(p.a.velocity.y, 0.0f);
    EXPECT_EQ(p.b.velocity.y, 0.0f);
    EXPECT_EQ(p.f.scene.kinematic_contacts, 1u);
}

// Turning the entry round must change everything that depends on the order together: the shapes,
// the sign of the normal and the vertical bit, since what was below A is now above it. vn is -2
// either way round, so the approach test is not affected.
TEST(ContactSolver, KinematicFirstIsFlippedSoTheDynamicBodyIsA) {
    Pair p;
    p.b.velocity = vec4{0, 2, 0, 0};  // b (dynamic) rises into a (kinematic) above it
    p.a.flags |= kBodyKinematic;
    cphys_contact c = make_contact(&p.a, &p.b, vec4{0, 1, 0, 0}, vec4{0, 0.5f, 0, 0}, vec4{0, 0.5f, 0, 0}, 1.0f, 0.0f);
    c.contact_flags = kContactBelow;
    ASSERT_EQ(resolve(c), 1);
    EXPECT_EQ(c.shape_a, &p.b);
    EXPECT_EQ(c.normal.y, -1.0f);
    EXPECT_EQ(c.contact_flags, kContactAbove);
    // The touched flags go crosswise: each body records the kind of its partner, not its own.
    EXPECT_NE(p.b.flags & kBodyTouchedKinematic, 0u);
    EXPECT_NE(p.a.flags & kBodyTouchedDynamic, 0u);
    EXPECT_LT(p.b.linear_impulse.y, 0.0f);
}

// A dynamic sphere of mass 2 above a kinematic one of mass 4 (both radius 0.5), touching along +y.
struct KinematicPair {
    // Unequal masses make a factor of the wrong body's mass show up, which the equal pair above
    // would hide.
    SceneFixture f;
    cphys_rigid_sphere d, k;
    KinematicPair() {
        EXPECT_EQ(d.build_sphere(0.5f, material(0, 0, 0, 2.0f)), 0);
        EXPECT_EQ(k.build_sphere(0.5f, material(0, 0, 0, 4.0f)), 0);
        EXPECT_EQ(d.place(vec4{0, 1, 0, 0}, vec4{}), 0);
        EXPECT_EQ(k.place(vec4{0, 0, 0, 0}, vec4{}), 0);
        k.flags |= kBodyKinematic;
        EXPECT_EQ(f.scene.add_shape(&d), 0);
        EXPECT_EQ(f.scene.add_shape(&k), 0);
    }
};

// The force is gated but the impulse is not: all three rows expect the same impulse, 0.5 * 1.5 * 2
// / 0.75 = 2, even where the damper cancels the spring. The dynamic body takes 0.3 of the force
// and the kinematic one 0.7, each times its own mass and the contact's weight.
TEST(ContactSolver, KinematicContactSpringDamperIsSharedThreeToSevenAndGatedByItsDirection) {
    struct Case {
        float gap;  // overlap along the normal
        float vn;   // normal approach speed of the dynamic body
        bool pushes;
    };
    // The damper term c vn u opposes the spring: a shallow overlap met fast gets no force at all.
    for (const Case t : {Case{0.05f, -2.0f, true}, Case{0.0001f, -2.0f, false}, Case{0.0f, -2.0f, false}}) {
        SCOPED_TRACE(t.gap);
        KinematicPair p;
        p.d.velocity = vec4{3, t.vn, 0, 0};  // sliding too: the kinematic contact has no friction
        cphys_contact c = make_contact(&p.d, &p.k, vec4{0, 1, 0, 0}, vec4{0, 0.5f, 0, 0},
                                       vec4{0, 0.5f + t.gap, 0, 0}, 1.5f, 0.8f);
        c.set_weight(0.5f);
        ASSERT_EQ(resolve(c), 1);
        const vec4& kp = p.f.scene.kinematic_params;
        const float F = kp.x * t.gap + kp.y * t.vn;  // along u = +y
        // Guards the table itself: if the scene's spring and damper values changed so that a row
        // fell on the other side of the gate, the test stops here instead of checking the wrong
        // case.
        ASSERT_EQ(F > 0.0f && t.gap > 0.0f, t.pushes);
        EXPECT_NEAR(p.d.force.y, t.pushes ? 0.5f * 2.0f * 0.3f * F : 0.0f, 1e-2f);
        EXPECT_NEAR(p.k.force.y, t.pushes ? -0.5f * 4.0f * 0.7f * F : 0.0f, 1e-2f);
        EXPECT_EQ(p.d.force.x, 0.0f);
        // J = weight * -bounce * vn / (1/2 + 1/4) along the normal only.
        const float j = 0.5f * -1.5f * t.vn / 0.75f;
        EXPECT_FLOAT_EQ(p.d.linear_impulse.y, j);
        EXPECT_FLOAT_EQ(p.k.linear_impulse.y, -j);
        EXPECT_EQ(p.d.linear_impulse.x, 0.0f);
        EXPECT_EQ(p.d.support, &p.k);
        EXPECT_EQ(p.k.support, &p.d);
        EXPECT_NE(p.d.flags & kBodyTouchedKinematic, 0u);
        EXPECT_NE(p.k.flags & kBodyTouchedDynamic, 0u);
        EXPECT_EQ(p.f.scene.kinematic_contacts, 1u);
        EXPECT_EQ(p.f.scene.rigid_contacts, 0u);
    }
}

// The extra flag counts only when the kinematic body is B. As A, it is turned round like any other
// kinematic body and goes to the kinematic resolver. The bookkeeping is the same on both paths: a
// kinematic contact, never a rigid one.
TEST(ContactSolver, KinematicBodyMarkedAsDynamicIsSolvedAsARigidPairOnlyAsB) {
    struct Case {
        bool kinematic_first;  // the kinematic body (flags 0x2000 | 0x4000) is A; else B
        bool rigid;            // solved by the rigid resolver (friction, rigid spring), not the kinematic one
    };
    for (const Case t : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(t.kinematic_first);
        KinematicPair p;
        p.k.flags |= kBodyKinematicAsDynamic;
        p.d.velocity = vec4{3, -2, 0, 0};
        const float gap = 0.05f;
        // Both forms describe the same touch: shapes and points are swapped and the normal
        // negated, so the overlap is 0.05 in each.
        cphys_contact c = t.kinematic_first
                              ? make_contact(&p.k, &p.d, vec4{0, -1, 0, 0}, vec4{0, 0.5f + gap, 0, 0},
                                             vec4{0, 0.5f, 0, 0}, 1.5f, 0.8f)
                              : make_contact(&p.d, &p.k, vec4{0, 1, 0, 0}, vec4{0, 0.5f, 0, 0},
                                             vec4{0, 0.5f + gap, 0, 0}, 1.5f, 0.8f);
        ASSERT_EQ(resolve(c), 1);
        // Either way the dynamic body ends as A (a kinematic A is flipped) and is pushed up and slowed; only
        // the rigid resolver brakes its sliding.
        EXPECT_EQ(c.shape_a, &p.d);
        EXPECT_GT(p.d.linear_impulse.y, 0.0f);
        if (t.rigid) {
            EXPECT_LT(p.d.linear_impulse.x, 0.0f);
            const float s = gap - 8.5f * gap * gap;
            // Even share 0.5 times mass 2, since no vertical bit is set; the kinematic path below
            // uses 0.3 instead.
            EXPECT_NEAR(p.d.force.y, 0.5f * 2.0f * p.f.scene.rigid_params.x * s, 1e-2f);
        } else {
            EXPECT_EQ(p.d.linear_impulse.x, 0.0f);
            const vec4& kp = p.f.scene.kinematic_params;
            EXPECT_NEAR(p.d.force.y, 2.0f * 0.3f * (kp.x * gap + kp.y * -2.0f), 1e-2f);
        }
        EXPECT_NE(body_flags(c.shape_a) & kBodyTouchedKinematic, 0u);
        EXPECT_NE(body_flags(c.shape_b) & kBodyTouchedDynamic, 0u);
        EXPECT_EQ(p.f.scene.kinematic_contacts, 1u);
        EXPECT_EQ(p.f.scene.rigid_contacts, 0u);
    }
}

// One contact with the count bit raises the compound's counter by one, though the compound has two
// children.
TEST(ContactSolver, CompoundCountsFlaggedHitsAgainstStatics) {
    SceneFixture f;
    const vec4 m = material(0.2f, 0.5f, 1, 0);
    cphys_child_shape k1, k2;
    ASSERT_EQ(build_child_sphere(&k1, 0.5f, &m), 0);
    ASSERT_EQ(build_child_sphere(&k2, 0.5f, &m), 0);
    set_child_pose(&k2, vec4{1, 0, 0, 0}, vec4{0, 0, 0, 1});
    cphys_rigid_complex c;
    cphys_child_shape* kids[2] = {&k1, &k2};
    ASSERT_EQ(c.build_compound_with_children(kids, 2, m), 0);
    ASSERT_EQ(c.place(vec4{}, vec4{0, -1, 0, 0}), 0);
    ASSERT_EQ(f.scene.add_shape(&c), 0);
    cphys_static_quad q;
    cphys_contact e = make_contact(&c, &q, vec4{0, 1, 0, 0}, vec4{0, -0.5f, 0, 0}, vec4{0, -0.5f, 0, 0}, 1.0f, 0.0f);
    e.contact_flags = kContactCountHit;
    ASSERT_EQ(resolve(e), 1);
    EXPECT_EQ(c.flagged_hits, 1);
}

}  // namespace
