/*
 * Checks how a scene divides its time step, manages the arrays lent to it, and decides in each
 * step whether to wake bodies, look for collisions and how often to integrate. The arrays and the
 * contact buffer belong to the test; the scene is given pointers to them by init and empties them
 * there. Results are read from those arrays, from the bodies and from a sphere that counts its
 * integrations. Setting the time step also changes a frame time shared by all scenes.
 */
#include "engine/physics/physics_scene.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"

namespace {

using physics_test::material;
using physics_test::SceneFixture;
using namespace vqd;

// A sphere that counts its integrations, to see the sub-steps a scene step takes.
class CountingSphere : public cphys_rigid_sphere {
public:
    // The scene reaches this through the virtual call, so the count equals the number of sub-steps
    // this body went through; the base call keeps the motion real.
    void integrate() override {
        ++integrations;
        cphys_rigid_sphere::integrate();
    }
    int integrations = 0;
};

TEST(PhysicsScene, TimeStepDividesIntoSubstepsOfAtMostOneHundredEightiethSecond) {
    struct Case {
        float dt;
        uint32_t n, want;
    };
    // The requested count is a minimum: 1/60 s needs 3 sub-steps of 1/180 s, but asking for 4
    // gives 4. A step of 1/200 s is already short enough and stays whole.
    const Case kCases[] = {{1.0f / 30.0f, 1, 6}, {1.0f / 60.0f, 1, 3}, {1.0f / 200.0f, 1, 1}, {1.0f / 60.0f, 4, 4}};
    for (const Case& c : kCases) {
        cphys_scene s;
        ASSERT_EQ(s.set_time_step(c.dt, c.n), 0);
        EXPECT_EQ(s.substeps, c.want) << c.dt;
        EXPECT_FLOAT_EQ(s.substep_dt, c.dt / float(c.want));
        EXPECT_FLOAT_EQ(s.frame_rate, 1.0f / c.dt);
        EXPECT_EQ(current_frame_time(), c.dt);
        // The x parameters grow with the square of the sub-step rate and y linearly, while z is
        // fixed. At a rate of 180, 0.4 becomes 12960 and 0.1 becomes 18, so all of them must be
        // recomputed whenever the sub-steps change.
        const float r = s.substep_rate;
        EXPECT_FLOAT_EQ(s.rigid_params.x, 0.4f * r * r);
        EXPECT_FLOAT_EQ(s.static_params.y, 0.1f * r);
        EXPECT_FLOAT_EQ(s.kinematic_params.x, 0.95f * r * r);
        EXPECT_EQ(s.rigid_params.z, 8.5f);
    }
    cphys_scene exact;
    exact.set_time_step(1.0f / 60.0f, 1);
    // The ordinary form would split 1/30 s into 6 sub-steps; the exact form takes the count of 1
    // as given.
    exact.set_time_step_exact(1.0f / 30.0f, 1, 0);
    EXPECT_EQ(exact.substeps, 1u);
    EXPECT_EQ(current_frame_time(), 1.0f / 60.0f) << "the exact form leaves the frame time";
}

TEST(PhysicsScene, InitAndAddShapeResults) {
    cphys_shape_array bodies, statics;
    cphys_contact_buffer contacts;
    cphys_scene s;
    EXPECT_EQ(s.init(nullptr, &statics, nullptr, &contacts), kPhysInvalidArg);
    EXPECT_EQ(s.init(&bodies, &statics, nullptr, nullptr), kPhysInvalidArg);
    // Bodies and contacts are required, the static and extra arrays are optional. The consequence
    // shows further down: a plane offered to this scene has no array to go into and is refused.
    ASSERT_EQ(s.init(&bodies, nullptr, nullptr, &contacts), 0);
    cphys_shape_array other;
    EXPECT_EQ(s.init(&other, &statics, nullptr, &contacts), kPhysAlreadyInitialized);
    // The refused second init must leave the first set of arrays in place; only shutdown lets go
    // of them and allows a new init.
    EXPECT_EQ(s.lists.bodies, &bodies);
    cphys_static_plane plane;
    EXPECT_EQ(s.add_shape(&plane), kPhysNoInterface);
    cphys_shape odd(0x300);
    EXPECT_EQ(s.add_shape(&odd), kPhysInvalidArg);
    s.shutdown();
    EXPECT_EQ(s.lists.bodies, nullptr);
    EXPECT_EQ(s.init(&other, &statics, nullptr, &contacts), 0);
}

TEST(PhysicsScene, FullArraysRefuseFurtherShapes) {
    SceneFixture f(2, 1);
    cphys_rigid_sphere a, b, c;
    EXPECT_EQ(f.scene.add_shape(&a), 0);
    EXPECT_EQ(f.scene.add_shape(&b), 0);
    EXPECT_EQ(f.scene.add_shape(&c), kPhysOutOfMemory);
    // A refused shape must not keep a pointer to a scene that does not hold it.
    EXPECT_EQ(c.scene, nullptr);
    EXPECT_EQ(f.bodies.count, 2u);
    EXPECT_EQ(a.scene, &f.scene);
    cphys_static_quad q1, q2;
    EXPECT_EQ(f.scene.add_shape(&q1), 0);
    EXPECT_EQ(f.scene.add_shape(&q2), kPhysOutOfMemory);
    // The flag selects which lists are emptied, so the static quad stays.
    f.scene.clear_lists(kClearBodies);
    EXPECT_EQ(f.bodies.count, 0u);
    EXPECT_EQ(f.statics.count, 1u);
}

struct AdaptiveCase {
    float measure;
    // Integrations expected in one step: 0.49 radii of travel keeps the scene's own 3 sub-steps,
    // 0.7 raises them to 5, and 10 gives 16.
    int want;
};

TEST(PhysicsScene, AdaptiveSubstepsFollowTheMotionMeasureForOneStep) {
    const AdaptiveCase kCases[] = {{0.7f, 5}, {0.49f, 3}, {10.0f, 16}};
    for (const AdaptiveCase& c : kCases) {
        SceneFixture f;
        CountingSphere s;
        ASSERT_EQ(s.build_sphere(1.0f, material(0, 0, 1, 0)), 0);
        // Speed that travels `measure` radii in 1/60 s (retention makes it a hair less).
        ASSERT_EQ(s.place(vec4{}, vec4{c.measure * 60.0f / 0.99995f, 0, 0, 0}), 0);
        // With one body and nothing else, the scene would run a single sub-step whatever the
        // speed, and the measure would not show.
        cphys_static_plane ground;  // collisions are on only with something to collide with
        ASSERT_EQ(f.scene.add_shape(&s), 0);
        ASSERT_EQ(f.scene.add_shape(&ground), 0);
        f.scene.step();
        EXPECT_EQ(s.integrations, c.want) << c.measure;
        EXPECT_EQ(f.scene.substeps, 3u) << "restored after the step";
        EXPECT_FLOAT_EQ(f.scene.substep_dt, 1.0f / 180.0f);
    }
}

TEST(PhysicsScene, LoneBodyRunsOneSubstepAndNeverCollides) {
    SceneFixture f;
    CountingSphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 1, 0)), 0);
    ASSERT_EQ(s.place(vec4{0, 5, 0, 0}, vec4{}), 0);
    ASSERT_EQ(f.scene.add_shape(&s), 0);
    // A marker value: a collision pass would reset the count, so finding 7 afterwards shows that
    // none ran.
    f.contacts.count = 7;
    EXPECT_EQ(f.scene.step(), 0u);
    // One sub-step is enough when nothing can be hit, although the scene is set to 3 and keeps
    // that setting.
    EXPECT_EQ(s.integrations, 1);
    EXPECT_EQ(f.contacts.count, 7u) << "no collision pass";
    EXPECT_LT(s.velocity.y, 0.0f);
    EXPECT_EQ(f.scene.substeps, 3u);
    cphys_scene empty;
    // A scene that was never given any arrays can still be stepped and resolves nothing.
    EXPECT_EQ(empty.step(), 0u);
}

// A lone body still collides when a kinematic primitive shares its scene.
TEST(PhysicsScene, LoneBodyBesideAKinematicPrimitiveCollides) {
    physics_test::KinematicSceneFixture f;
    ASSERT_EQ(f.init_result, 0u);
    cphys_scene& scene = f.scene;
    cphys_contact_buffer& contacts = f.contacts;
    // This fixture, unlike SceneFixture, sets no time step of its own; 1/60 s gives the 3
    // sub-steps expected below.
    scene.set_time_step(1.0f / 60.0f, 1);
    CountingSphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0, 0, 1, 0)), 0);
    ASSERT_EQ(s.place(vec4{0, 5, 0, 0}, vec4{}), 0);
    cphys_kinematic_sphere far_away;
    ASSERT_EQ(scene.add_shape(&s), 0);
    ASSERT_EQ(scene.add_shape(&far_away), 0);
    contacts.count = 3;
    scene.step();
    // The count of 3 set above is gone, and the distant primitive adds no contact of its own.
    EXPECT_EQ(contacts.count, 0u) << "the collision pass ran";
    EXPECT_EQ(s.integrations, 3) << "every sub-step of the scene";
}

// Set-up empties every array it is given, and the contact buffer.
TEST(PhysicsScene, InitEmptiesTheArraysItIsGiven) {
    cphys_shape* items[5][2];
    cphys_shape_array a[4];
    // The counts claim two entries each, but the pointers behind them were never set. A scene that
    // kept these counts would go on to read them as shapes.
    for (int i = 0; i < 4; ++i) a[i].items = items[i], a[i].capacity = 2, a[i].count = 2;
    cphys_contact entries[2];
    cphys_contact_buffer contacts;
    contacts.entries = entries, contacts.capacity = 2, contacts.count = 2;
    cphys_scene s;
    ASSERT_EQ(s.init_with_kinematics(&a[0], &a[1], &a[2], &a[3], &contacts), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i].count, 0u) << i;
    EXPECT_EQ(contacts.count, 0u);
    // Made stale again, because the plain init has to empty its arrays just as the longer form
    // does.
    a[0].count = 2;
    cphys_scene t;
    ASSERT_EQ(t.init(&a[0], nullptr, nullptr, &contacts), 0);
    EXPECT_EQ(a[0].count, 0u);
}

// Both spheres are put to rest first and only b is woken, so any change in a must come from the
// scene. The waking has to happen before the bodies are integrated; otherwise a would not move
// until the following step.
TEST(PhysicsScene, OneWakingBodyWakesTheScene) {
    SceneFixture f;
    cphys_rigid_sphere a, b;
    for (cphys_rigid_sphere* s : {&a, &b}) {
        ASSERT_EQ(s->build_sphere(0.5f, material(0, 0, 1, 0)), 0);
        ASSERT_EQ(s->place(vec4{}, vec4{}), 0);
        s->settle();
        ASSERT_EQ(f.scene.add_shape(s), 0);
    }
    b.flags |= kBodyWoke;  // woken by its owner since the last step
    b.flags &= ~kBodyResting;
    b.velocity = vec4{0, 1, 0, 0};
    f.scene.step();
    EXPECT_EQ(a.flags & kBodyResting, 0u);
    EXPECT_NE(a.flags & kBodyWoke, 0u);
    EXPECT_NE(a.position.y, 0.0f) << "integrated in the same step";
}

TEST(PhysicsScene, BoundsCoverEveryBodyNowAndOneFrameAhead) {
    SceneFixture f;
    cphys_rigid_sphere a, b;
    ASSERT_EQ(a.build_sphere(1.0f, material(0, 0, 1, 0)), 0);
    ASSERT_EQ(b.build_sphere(0.5f, material(0, 0, 1, 0)), 0);
    ASSERT_EQ(a.place(vec4{-5, 0, 0, 0}, vec4{}), 0);
    ASSERT_EQ(b.place(vec4{5, 0, 0, 0}, vec4{60, 0, 0, 0}), 0);
    vec4 c, h, sphere;
    f.scene.get_bounds(&c, &h);
    EXPECT_FLOAT_EQ(h.x, 0.0f) << "no bodies";
    ASSERT_EQ(f.scene.add_shape(&a), 0);
    ASSERT_EQ(f.scene.add_shape(&b), 0);
    f.scene.get_bounds(&c, &h);
    EXPECT_FLOAT_EQ(c.x - h.x, -6.0f);
    // At 60 units per second b travels 1 unit in a frame of 1/60 s, from 5 to 6, and its radius
    // adds 0.5. Together with a's left side at -6, the box has its centre at 0.25 and a half width
    // of 6.25.
    EXPECT_FLOAT_EQ(c.x + h.x, 6.5f);  // b one frame ahead at x = 6
    EXPECT_FLOAT_EQ(h.y, 1.0f);
    f.scene.get_bounding_sphere(&sphere);
    // The sphere goes around the box, not tightly around the bodies, so its radius is the half
    // diagonal: the root of 6.25² + 1 + 1, about 6.41.
    EXPECT_FLOAT_EQ(sphere.w, length3(h));
}

}  // namespace
