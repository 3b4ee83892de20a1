/*
 * Drives rigid bodies through their life one stage at a time: build, place, integrate, measure,
 * rest, wake and destroy. A body must be built before it can be placed, and placing sets the state
 * that `integrate` and `motion_measure` then advance. The tests call these stages directly rather
 * than stepping the scene, and set contact counts, flags or retention by hand, so that one effect
 * shows in each check. Bodies that need time step or gravity are added to a scene first. The later
 * tests cover swept bounds, the counted block behind static pools, and the two forms of `destroy`.
 */
#include "engine/physics/rigid_body.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"

namespace {

using physics_test::material;
using physics_test::SceneFixture;
using namespace vqd;

// A default body collides with everything, as its four mask and group words are all ones, and it
// has an identity orientation. The refused `place` must leave the position at zero and not store
// half a pose.
TEST(RigidBody, FreshBodyIsUnbuiltAndRefusesToBePlaced) {
    cphys_rigid_sphere s;
    EXPECT_EQ(s.flags, kBodyNotBuilt);
    EXPECT_EQ(s.collide_mask, 0xFFFFFFFFu);
    EXPECT_EQ(s.collide_group, 0xFFFFFFFFu);
    EXPECT_EQ(s.owner_collide_mask, 0xFFFFFFFFu);
    EXPECT_EQ(s.owner_collide_group, 0xFFFFFFFFu);
    EXPECT_EQ(s.owner, 0u);
    EXPECT_EQ(s.orientation.w, 1.0f);
    EXPECT_EQ(s.linear_retention, 1.0f);
    EXPECT_EQ(s.place(vec4{1, 2, 3, 0}, vec4{1, 0, 0, 0}), kPhysNotInitialized);
    EXPECT_EQ(s.position.x, 0.0f);
    cphys_rigid_complex c;
    EXPECT_EQ(c.place(vec4{1, 2, 3, 0}, vec4{}), kPhysNotInitialized);
}

TEST(RigidBody, PlacingResetsStateAndKeepsBuildFlags) {
    cphys_rigid_box b;
    // The half height of 0.01 makes the build set `kBodyThin`, a build flag that the later `place`
    // has to keep.
    ASSERT_EQ(b.build_box(0.5f, 0.01f, 0.5f, material(0.2f, 0.5f, 1.0f, 0.0f)), 0);
    // Mixes motion flags, which placing clears, with a foreign high bit, which it must leave as it
    // is.
    b.flags |= kBodyResting | kBodyTouchedStatic | kBodyFast | 0x40000000u;
    b.force = vec4{1, 1, 1, 0};
    b.rest_count = 12;
    ASSERT_EQ(b.place(vec4{1, 2, 3, 7}, vec4{0, 1, 0, 0}), 0);
    EXPECT_EQ(b.flags & (kBodyResting | kBodyTouchedStatic | kBodyFast), 0u);
    EXPECT_NE(b.flags & kBodyThin, 0u);
    EXPECT_NE(b.flags & kBodyRotation, 0u);
    EXPECT_NE(b.flags & 0x40000000u, 0u);
    EXPECT_EQ(b.position.w, 0.0f);
    // The 7 passed in as w survives in `frame_start_position`, while `position` gets a zero there.
    EXPECT_EQ(b.frame_start_position.w, 7.0f);
    EXPECT_EQ(b.previous_position.y, 2.0f);
    EXPECT_EQ(b.force.x, 0.0f);
    EXPECT_EQ(b.rest_count, 0);
    EXPECT_EQ(b.linear_retention, kDefaultRetention);
    EXPECT_EQ(b.centre.x, 1.0f);  // geometry refreshed
}

TEST(RigidBody, FallsFromRestWithTheVelocityVerletSteps) {
    SceneFixture f;
    f.scene.set_time_step(1.0f / 180.0f, 1);
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 1, 0)), 0);
    ASSERT_EQ(s.place(vec4{0, 10, 0, 0}, vec4{}), 0);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    const float dt = 1.0f / 180.0f, g = 9.79763f;
    // The first call from rest applies half a step of gravity and moves nothing: the speed becomes
    // g * dt / 2, about 0.027.
    s.integrate();
    EXPECT_FLOAT_EQ(s.position.y, 10.0f);
    EXPECT_NEAR(s.velocity.y, -g * dt / 2, 1e-7f);
    // The second call first completes the speed to g * dt, moves by g * dt * dt (about 0.0003),
    // and then adds the next half step. That leaves the speed at 1.5 * g * dt, about 0.082.
    s.integrate();
    EXPECT_NEAR(s.position.y, 10.0f - g * dt * dt, 1e-6f);
    EXPECT_NEAR(s.velocity.y, -1.5f * g * dt, 1e-6f);
    EXPECT_FLOAT_EQ(s.centre.y, s.position.y);
    EXPECT_FLOAT_EQ(s.previous_centre.y, s.previous_position.y);
}

TEST(RigidBody, SpeedsAreClampedAtIntegration) {
    SceneFixture f;
    cphys_rigid_box b;
    ASSERT_EQ(b.build_box(1, 1, 1, material(0, 0, 1, 0)), 0);
    // Both speeds start beyond their limits: 150 is cut to 100 and the spin of 70 to 35.
    ASSERT_EQ(b.place(vec4{}, vec4{150, 0, 0, 0}, vec4{0, 0, 70, 0}, vec4{0, 0, 0, 1}), 0);
    ASSERT_EQ(f.scene.add_shape(&b), 0);
    b.integrate();
    EXPECT_FLOAT_EQ(b.velocity.x, 100.0f);
    EXPECT_FLOAT_EQ(b.angular_velocity.z, 35.0f);
    EXPECT_NE(b.flags & kBodyFast, 0u) << "moved far more than 0.4 of its thickness";
}

TEST(RigidBody, RestsOnTheSixtyFourthCountedSlowFrame) {
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 1, 0)), 0);
    ASSERT_EQ(s.place(vec4{}, vec4{}), 0);
    // 63 slow measures must leave the body awake and the next one puts it to rest, which also
    // returns the count to zero for a later rest.
    for (int i = 0; i < 63; ++i) s.motion_measure();
    EXPECT_EQ(s.flags & kBodyResting, 0u);
    s.motion_measure();
    EXPECT_NE(s.flags & kBodyResting, 0u);
    EXPECT_EQ(s.rest_count, 0);

    // 40 slow frames, a while of motion, then 24 more slow ones.
    ASSERT_EQ(s.place(vec4{}, vec4{}), 0);
    // Motion pauses the count without clearing it: 40 slow measures, ten moving ones that add
    // nothing, and 23 slow ones make 63, so the body is still awake until one more.
    for (int i = 0; i < 40; ++i) s.motion_measure();
    s.velocity = vec4{1, 0, 0, 0};
    for (int i = 0; i < 10; ++i) s.motion_measure();
    s.velocity = vec4{};
    for (int i = 0; i < 23; ++i) s.motion_measure();
    EXPECT_EQ(s.flags & kBodyResting, 0u);
    s.motion_measure();
    EXPECT_NE(s.flags & kBodyResting, 0u);
}

TEST(RigidBody, VelocitySetOnARestingBodyWakesItAtTheNextMeasure) {
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 1, 0)), 0);
    ASSERT_EQ(s.place(vec4{}, vec4{}), 0);
    // `settle` puts the body to rest at once, without the 64 counted frames.
    s.settle();
    ASSERT_NE(s.flags & kBodyResting, 0u);
    // Writing the velocity does not touch the flags; the resting bit goes when `motion_measure`
    // next sees the speed.
    s.velocity = vec4{0.3f, 0, 0, 0};
    s.motion_measure();
    EXPECT_EQ(s.flags & kBodyResting, 0u);
    EXPECT_NE(s.flags & kBodyWoke, 0u);
    s.motion_measure();
    EXPECT_EQ(s.flags & kBodyWoke, 0u) << "cleared by the following measure";
}

TEST(RigidBody, SlowBodyInContactLosesSpeedQuadratically) {
    SceneFixture f;
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 1, 0)), 0);
    ASSERT_EQ(s.place(vec4{}, vec4{0.11f, 0, 0, 0}), 0);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    // The contact is set by hand, as no collision pass runs here. `integrate` uses the count for
    // its damping and then clears it, so a contact lasts for one call.
    s.contact_count = 1;
    s.integrate();
    // Half of 0.11 is lost in a single call. The speed lies along x, where gravity has no share in
    // the result.
    EXPECT_NEAR(s.velocity.x, 0.055f, 1e-6f);
    EXPECT_EQ(s.contact_count, 0);
}

TEST(RigidBody, FastBodyInContactIsDampedOnlyWhileTouching) {
    // The same fast body is run with and without a contact: without one both speeds stay exact,
    // with one 5 becomes 3.75 and the spin of 2 becomes 1.999.
    for (const int contacts : {0, 1}) {
        SCOPED_TRACE(contacts);
        SceneFixture f;
        cphys_rigid_sphere s;
        ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 1, 0)), 0);
        ASSERT_EQ(s.place(vec4{}, vec4{5, 0, 0, 0}, vec4{0, 2, 0, 0}, vec4{0, 0, 0, 1}), 0);
        ASSERT_EQ(f.scene.add_shape(&s), 0);
        // Set by hand, because the flag normally follows from distance already moved and this body
        // has not moved yet.
        s.flags |= kBodyFast;
        s.contact_count = contacts;
        s.integrate();
        EXPECT_FLOAT_EQ(s.velocity.x, contacts ? 5.0f * 0.75f : 5.0f);
        EXPECT_FLOAT_EQ(s.angular_velocity.y, contacts ? 2.0f * 0.9995f : 2.0f);
    }
}

// An owner that moves a kinematic body's position leaves its geometry behind: the measure turns the gap into
// velocity, a quarter of it per frame.
TEST(RigidBody, KinematicBodyIsDrawnTowardsWhereItsOwnerPutIt) {
    SceneFixture f;
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 1, 0)), 0);
    ASSERT_EQ(s.place(vec4{}, vec4{}), 0);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    s.flags |= kBodyKinematic;
    // Only the position is written, so the geometry's centre stays at the origin and leaves a gap
    // of 0.4.
    s.position = vec4{0.4f, 0, 0, 0};
    s.motion_measure();
    // A quarter of the 0.4 gap at 60 frames a second gives a speed of 6.
    EXPECT_NEAR(s.velocity.x, 0.25f * 60.0f * 0.4f, 1e-3f);
    EXPECT_EQ(s.velocity.y, 0.0f);
}

TEST(RigidBody, KinematicBodyFallsWithoutGravity) {
    SceneFixture f;
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 1, 0)), 0);
    ASSERT_EQ(s.place(vec4{0, 5, 0, 0}, vec4{1, 0, 0, 0}), 0);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    s.flags |= kBodyKinematic;
    s.integrate();
    EXPECT_EQ(s.velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(s.position.y, 5.0f);
    // The body still moves by its own velocity, so the zero y speed does not come from a skipped
    // integration.
    EXPECT_GT(s.position.x, 0.0f);
}

// A capsule touching once only loses spin about its own axis; touching more it is slowed like a sphere.
TEST(RigidBody, CapsuleDampingFollowsItsContactCount) {
    // The capsule's own axis is y. With one contact the y spin drops from 4 to 3 while the x spin
    // and the velocity stay; with two, the velocity is scaled by 0.995 and both spins by 0.99.
    for (const int contacts : {1, 2}) {
        SCOPED_TRACE(contacts);
        SceneFixture f;
        cphys_rigid_capsule c;
        ASSERT_EQ(c.build_capsule(0.25f, 1.0f, material(0, 0, 1, 0)), 0);
        ASSERT_EQ(c.place(vec4{}, vec4{2, 0, 0, 0}, vec4{1, 4, 0, 0}, vec4{0, 0, 0, 1}), 0);
        ASSERT_EQ(f.scene.add_shape(&c), 0);
        // `place` sets the default retention, so this has to follow it; otherwise the general drag
        // would mix with the contact damping under test.
        c.linear_retention = c.angular_retention = 1.0f;
        c.max_contact_count = contacts;
        c.motion_measure();
        EXPECT_FLOAT_EQ(c.velocity.x, contacts == 1 ? 2.0f : 2.0f * 0.995f);
        EXPECT_FLOAT_EQ(c.angular_velocity.y, contacts == 1 ? 4.0f * 0.75f : 4.0f * 0.99f);
        EXPECT_FLOAT_EQ(c.angular_velocity.x, contacts == 1 ? 1.0f : 0.99f);
    }
}

// A torque adds to the body-frame angular momentum, and the spin follows through the inverse inertia; a box
// turned a quarter about z has its x and y inverse inertias exchanged in the world.
TEST(RigidBody, TorqueSpinsTheBodyAndTheWorldInertiaTurnsWithIt) {
    SceneFixture f;
    cphys_rigid_box b;
    ASSERT_EQ(b.build_box(1, 2, 3, material(0, 0, 0, 6.0f)), 0);
    // Sine and cosine of 45 degrees, half of the quarter turn, as a quaternion needs.
    const float s45 = 0.70710678f;
    ASSERT_EQ(b.place(vec4{0, 5, 0, 0}, vec4{}, vec4{}, vec4{0, 0, s45, s45}), 0);
    ASSERT_EQ(f.scene.add_shape(&b), 0);
    // Row 0 holds the inverse inertia on the body's own axes and row 1 the same turned into the
    // world. For half sizes 1, 2, 3 and mass 6 the body values are about 0.0385, 0.05 and 0.1.
    const vec4 d = b.inverse_inertia.row[0];
    b.integrate();
    EXPECT_NEAR(b.inverse_inertia.row[1].x, d.y, 1e-6f);
    EXPECT_NEAR(b.inverse_inertia.row[1].y, d.x, 1e-6f);
    EXPECT_NEAR(b.inverse_inertia.row[1].z, d.z, 1e-6f);
    // The torque is set after the first `integrate`, so the world inertia is compared before any
    // spin can turn the box further.
    b.torque = vec4{0, 0, 2, 0};
    b.integrate();
    const float dt = f.scene.substep_dt;
    // A torque of 2 over one substep gives a momentum of 2 * dt, and the inverse inertia of 0.1
    // about z turns that into a spin of 0.2 * dt. The quarter turn is about z as well, so z is the
    // same axis in body and world.
    EXPECT_NEAR(b.angular_momentum.z, 2.0f * dt, 1e-6f);
    EXPECT_NEAR(b.angular_velocity.z, d.z * 2.0f * dt, 1e-6f);
}

TEST(RigidBody, MotionMeasureCountsFrameTravelInThicknesses) {
    SceneFixture f;
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(1.0f, material(0, 0, 1, 0)), 0);
    ASSERT_EQ(s.place(vec4{}, vec4{42, 0, 0, 0}), 0);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    s.linear_retention = 1.0f;
    // 42 a second for 1/60 s is a travel of 0.7, and the sphere's thickness is its radius of 1, so
    // the measure returns 0.7. The retention of 1 set above keeps drag out of the number.
    EXPECT_NEAR(s.motion_measure().x, 0.7f, 1e-5f);
    EXPECT_EQ(s.support, nullptr);
}

TEST(RigidBody, MomentumLimitCapsTheVelocity) {
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 0, 10.0f)), 0);
    ASSERT_EQ(s.place(vec4{}, vec4{0, 0, 50, 0}), 0);
    s.linear_retention = 1.0f;
    // The limit is not part of the body, so it has to be put back after the measure or later tests
    // would run capped. A limit of 100 on a mass of 10 allows a speed of 10.
    set_momentum_limit(100.0f);
    s.motion_measure();
    set_momentum_limit(kPhysFloatMax);
    EXPECT_NEAR(s.velocity.z, 10.0f, 1e-5f);
}

TEST(RigidBody, SettleRestsAMovingBoxAndTurnsItsExtents) {
    cphys_rigid_box b;
    ASSERT_EQ(b.build_box(1, 2, 3, material(0, 0, 1, 0)), 0);
    // Sine and cosine of half a quarter turn about z, which carries the body's x axis onto the
    // world's y axis.
    const float s = std::sqrt(0.5f);
    ASSERT_EQ(b.place(vec4{5, 0, 0, 0}, vec4{3, 0, 0, 0}, vec4{1, 1, 1, 0}, vec4{0, 0, s, s}), 0);
    b.linear_impulse = vec4{9, 9, 9, 0};
    // Settling drops the speeds whatever they are and also refreshes the world extents, the axes
    // and the previous position, so a box settled while moving has no stale geometry.
    b.settle();
    EXPECT_EQ(b.flags & (kBodyResting | kBodySlow | kBodySlowTurning), kBodyResting | kBodySlow | kBodySlowTurning);
    EXPECT_EQ(b.velocity.x, 0.0f);
    EXPECT_EQ(b.angular_velocity.x, 0.0f);
    EXPECT_EQ(b.linear_impulse.x, 9.0f) << "impulse accumulators are left alone";
    // A quarter turn about z swaps the x and y extents.
    EXPECT_NEAR(b.world_half.x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.world_half.y, 1.0f, 1e-5f);
    EXPECT_NEAR(b.world_half.z, 3.0f, 1e-5f);
    EXPECT_NEAR(b.axis[0].y, 1.0f, 1e-6f);
    EXPECT_EQ(b.axis[0].w, 1.0f);
    EXPECT_EQ(b.previous_position.x, 5.0f);
}

TEST(RigidBody, ImpulsesBecomeVelocitiesAndAreCleared) {
    cphys_rigid_box b;
    ASSERT_EQ(b.build_box(1, 1, 1, material(0, 0, 0, 2.0f)), 0);
    ASSERT_EQ(b.place(vec4{}, vec4{}), 0);
    b.linear_impulse = vec4{4, 0, 0, 0};
    b.angular_impulse = vec4{0, 0, 1, 0};
    // Velocity gains impulse times inverse mass, here 4 / 2. Clearing both accumulators matters
    // because a second call would otherwise apply the same impulses again.
    b.apply_impulses();
    EXPECT_FLOAT_EQ(b.velocity.x, 2.0f);
    // Inverse inertia of a 2 kg cube of half size 1: 3 / (2 * 2) per axis.
    EXPECT_FLOAT_EQ(b.angular_velocity.z, 0.75f);
    EXPECT_EQ(b.linear_impulse.x, 0.0f);
    EXPECT_EQ(b.angular_impulse.z, 0.0f);
}

TEST(RigidBody, StaticPoolIsOneCountedBlock) {
    cphys_static_triangle* pool = create_static_pool<cphys_static_triangle>(2048);
    ASSERT_NE(pool, nullptr);
    // The count is kept in a header directly in front of the first element, so it is reached by
    // stepping one header back from the pool pointer.
    EXPECT_EQ(reinterpret_cast<static_pool_header*>(pool)[-1].count, 2048u);
    // The last element is checked to show that the whole block was constructed.
    EXPECT_EQ(pool[2047].kind, kShapeStaticTriangle);
    EXPECT_EQ(pool[2047].flags, kBodyNotBuilt);
    EXPECT_EQ(pool[5].collide_group, 0xFFFFFFFFu);
    destroy_static_pool(pool);  // the sanitizer build checks the whole block is freed
}

}  // namespace

namespace {

TEST(RigidBodyBounds, SweptBoundsCoverNowAndTheNextFrame) {
    SceneFixture f;  // frame time 1/60 s
    const vec4 m = material(0, 0, 1, 0);
    cphys_rigid_box box;
    ASSERT_EQ(box.build_box(1, 0.1f, 0.1f, m), 0);
    // Half a turn a second about y: one frame later the long axis has swung by 3 degrees.
    ASSERT_EQ(box.place(vec4{}, vec4{60, 0, 0, 0}, vec4{0, 3.14159265f, 0, 0}, vec4{0, 0, 0, 1}), 0);
    vec4 c, h;
    box.swept_bounds(&c, &h);
    // The sweep starts from the box as it is now, so its lower x edge stays at -1.
    EXPECT_NEAR(c.x - h.x, -1.0f, 1e-5f);
    const float a = 3.14159265f / 60.0f;
    // The upper edge is that of the box one frame later: its centre has moved by 60 / 60 = 1, and
    // the turned box reaches cos(a) + 0.1 * sin(a) beyond it, about 2.004 in total.
    EXPECT_NEAR(c.x + h.x, 1.0f + std::cos(a) + 0.1f * std::sin(a), 1e-4f);
    EXPECT_GT(h.z, 0.1f) << "the turned box reaches further in z";

    cphys_rigid_convex hull;
    ASSERT_EQ(hull.build_cylinder(8, 0.5f, 1.0f, m), 0);
    ASSERT_EQ(hull.place(vec4{0, 5, 0, 0}, vec4{}), 0);
    // A hull at rest has nothing to sweep, so its bounds are its own half height of 0.5 around y =
    // 5.
    hull.swept_bounds(&c, &h);
    EXPECT_NEAR(c.y, 5.0f, 1e-5f);
    EXPECT_NEAR(h.y, 0.5f, 1e-5f);

    cphys_rigid_capsule cap;
    ASSERT_EQ(cap.build_capsule(0.25f, 1.0f, m), 0);
    ASSERT_EQ(cap.place(vec4{}, vec4{0, 0, -6, 0}), 0);
    cap.swept_bounds(&c, &h);
    // The radius of 0.25 plus the 0.1 travelled in one frame at -6 gives -0.35.
    EXPECT_NEAR(c.z - h.z, -0.35f, 1e-5f);
    // Half the length, 0.5, plus the radius of the round end, 0.25.
    EXPECT_NEAR(h.y, 0.75f, 1e-5f);
}

}  // namespace

namespace {
namespace shape_destroy_test {

using namespace vqd;

// Shapes that count their destructions; the triangle is larger than a plain one, so a pool of them is only
// walked right by the element size the pool recorded.
int g_destroyed = 0;
struct CountedSphere : cphys_rigid_sphere {
    ~CountedSphere() override { ++g_destroyed; }
};
struct CountedTriangle : cphys_static_triangle {
    float extra[5] = {};
    ~CountedTriangle() override { ++g_destroyed; }
};
static_assert(sizeof(CountedTriangle) > sizeof(cphys_static_triangle));

TEST(ShapeDestroy, ScalarFormTakesTheObjectDownAndFreesItOnlyWhenAsked) {
    struct Case {
        uint32_t flags;
        bool on_heap;  // the storage is only freed by the call for an object made with new
    };
    // A rigid body has the scalar form only: the array bit changes nothing for it.
    for (const Case c : {Case{0, false}, Case{kDestroyArray, false}, Case{kDestroyFree, true},
                         Case{kDestroyFree | kDestroyArray, true}}) {
        SCOPED_TRACE(c.flags);
        g_destroyed = 0;
        if (c.on_heap) {
            // Held through the base type, so a count of one also proves that `destroy` reaches the
            // derived destructor.
            cphys_shape* s = new CountedSphere();
            s->destroy(c.flags);  // the leak checker sees the storage freed
        } else {
            // Stack storage must never be freed, which is why these cases go without
            // `kDestroyFree`. The alignment is needed for the placement new below.
            alignas(CountedSphere) unsigned char storage[sizeof(CountedSphere)];
            cphys_shape* s = new (storage) CountedSphere();
            s->destroy(c.flags);
        }
        EXPECT_EQ(g_destroyed, 1);
    }
}

TEST(ShapeDestroy, ArrayFormTakesDownEveryPoolElementAndFreesTheBlockWithTheFreeBit) {
    constexpr uint32_t kCount = 7;
    g_destroyed = 0;
    CountedTriangle* pool = create_static_pool<CountedTriangle>(kCount);
    ASSERT_NE(pool, nullptr);
    pool->destroy(kDestroyArray);  // the block stays: its owner frees it
    EXPECT_EQ(g_destroyed, int(kCount));
    // The block begins at the header, not at the first element, so the header's address is what
    // must be freed.
    static_pool_free(reinterpret_cast<static_pool_header*>(pool) - 1);

    g_destroyed = 0;
    pool = create_static_pool<CountedTriangle>(kCount);
    ASSERT_NE(pool, nullptr);
    pool[3].destroy(0);  // the scalar form on one element touches only that element
    EXPECT_EQ(g_destroyed, 1);
    // The element is constructed again because `destroy_static_pool` takes down all seven, and
    // slot 3 would otherwise be destroyed twice.
    new (&pool[3]) CountedTriangle();
    g_destroyed = 0;
    destroy_static_pool(pool);  // the world shutdown's path: slot 1 with both bits, one block freed
    EXPECT_EQ(g_destroyed, int(kCount));
}

}  // namespace shape_destroy_test
}  // namespace
