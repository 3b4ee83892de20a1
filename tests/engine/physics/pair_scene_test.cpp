#include <gtest/gtest.h>

#include "tests/engine/physics/pair_fixture.h"

namespace {

using namespace vqd;
using namespace pair_test;

// Two spheres thrown at each other bounce apart once the pass finds their contact and the solver resolves it.
TEST(PairScene, SpheresThrownTogetherBounceApart) {
    physics_test::SceneFixture f;
    cphys_rigid_sphere a, b;
    ASSERT_EQ(a.build_sphere(0.5f, mat(0.5f, 0.3f)), 0);
    ASSERT_EQ(b.build_sphere(0.5f, mat(0.5f, 0.3f)), 0);
    ASSERT_EQ(f.scene.add_shape(&a), 0);
    ASSERT_EQ(f.scene.add_shape(&b), 0);
    ASSERT_EQ(a.place(v3(-0.6f, 0, 0), v3(2, 0, 0)), 0);
    ASSERT_EQ(b.place(v3(0.6f, 0, 0), v3(-2, 0, 0)), 0);
    uint32_t resolved = 0;
    for (int i = 0; i < 10; ++i) resolved += f.scene.step();
    EXPECT_GT(resolved, 0u);
    EXPECT_LT(a.velocity.x, 0.0f);
    EXPECT_GT(b.velocity.x, 0.0f);
    EXPECT_LT(a.position.x, b.position.x);
}

// A heavy box thrown up against a box above it carries it along instead of passing through it.
TEST(PairScene, HeavyBoxThrownUpCarriesTheBoxAboveIt) {
    physics_test::SceneFixture f(16, 16, 256);
    cphys_rigid_box top, base;
    ASSERT_EQ(top.build_box(0.5f, 0.5f, 0.5f, mat(0.1f, 0.5f)), 0);
    ASSERT_EQ(base.build_box(2, 0.5f, 2, vec4{0.1f, 0.5f, 0, 1e6f}), 0);
    ASSERT_EQ(f.scene.add_shape(&base), 0);
    ASSERT_EQ(f.scene.add_shape(&top), 0);
    ASSERT_EQ(base.place(v3(0, 0, 0), v3(0, 3, 0)), 0);
    ASSERT_EQ(top.place(v3(0, 1.2f, 0), v3(0, 0, 0)), 0);
    float lowest = top.position.y - base.position.y;
    uint32_t resolved = 0;
    for (int i = 0; i < 60; ++i) {
        resolved += f.scene.step();
        lowest = std::min(lowest, top.position.y - base.position.y);
    }
    // Face to face the centres are 1.0 apart; the top box never sinks far into the base and ends moving
    // up at least as fast as the base.
    EXPECT_GT(resolved, 0u);
    EXPECT_GT(lowest, 0.85f);
    EXPECT_GT(top.velocity.y, base.velocity.y - 0.05f);
    EXPECT_GT(top.position.y - base.position.y, 0.9f);
}

}  // namespace
