// Four scenes stepped at once on four threads, as the frame step's jobs do with their own worlds: nothing a
// step touches may be shared between scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/physics/convex_hull.h"
#include "tests/engine/physics/physics_fixture.h"

namespace {

using physics_test::material;
using physics_test::SceneFixture;
using namespace vqd;

// Holds one scene and the nine shapes in it. `f` is declared first, so it is constructed before
// the shapes and destroyed after them. The spheres sit behind pointers because the scene is handed
// their addresses, which a growing vector of plain values would change.
struct World {
    SceneFixture f;
    std::vector<std::unique_ptr<cphys_rigid_sphere>> spheres;
    std::unique_ptr<cphys_rigid_convex> hull = std::make_unique<cphys_rigid_convex>();
    cphys_child_shape k1, k2;
    cphys_rigid_complex compound;
    cphys_static_plane ground;

    // EXPECT is used throughout because gtest's fatal ASSERT macros cannot be used in a
    // constructor.
    explicit World(float offset) {
        const vec4 m = material(0.2f, 0.5f, 1, 0);
        for (int i = 0; i < 6; ++i) {
            spheres.push_back(std::make_unique<cphys_rigid_sphere>());
            EXPECT_EQ(spheres.back()->build_sphere(0.25f, m), 0);
            EXPECT_EQ(spheres.back()->place(vec4{offset + float(i), 2, 0, 0}, vec4{0, 0, float(i), 0}), 0);
            EXPECT_EQ(f.scene.add_shape(spheres.back().get()), 0);
        }
        EXPECT_EQ(hull->build_cylinder(12, 0.3f, 0.5f, m), 0);
        EXPECT_EQ(hull->place(vec4{offset, 3, 0, 0}, vec4{1, 0, 0, 0}, vec4{0, 2, 0, 0}, vec4{0, 0, 0, 1}), 0);
        EXPECT_EQ(f.scene.add_shape(hull.get()), 0);
        EXPECT_EQ(build_child_box(&k1, 0.2f, 0.2f, 0.2f, &m), 0);
        EXPECT_EQ(build_child_capsule(&k2, 0.1f, 0.4f, &m), 0);
        set_child_pose(&k2, vec4{0.5f, 0, 0, 0}, vec4{0, 0, 0, 1});
        cphys_child_shape* kids[2] = {&k1, &k2};
        EXPECT_EQ(compound.build_compound_with_children(kids, 2, m), 0);
        EXPECT_EQ(compound.place(vec4{offset, 4, 0, 0}, vec4{0, 0, 0, 0}, vec4{1, 0, 0, 0}, vec4{0, 0, 0, 1}), 0);
        EXPECT_EQ(f.scene.add_shape(&compound), 0);
        EXPECT_EQ(f.scene.add_shape(&ground), 0);
    }
};

TEST(PhysicsThreads, FourScenesStepAtOnce) {
    std::vector<std::unique_ptr<World>> worlds;
    for (int w = 0; w < 4; ++w) worlds.push_back(std::make_unique<World>(float(w) * 100.0f));
    // A start gate: each thread counts itself in and then yields until all four have arrived, so
    // no world can finish its frames before the last thread exists.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    // One slot per world and frame, so the threads write to separate elements and need no lock;
    // world 2, frame 5 lands in slot 405.
    std::vector<uint32_t> serials(4 * 200);
    for (int w = 0; w < 4; ++w) {
        // `w` is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, w] {
            ready.fetch_add(1);
            while (ready.load() < 4) std::this_thread::yield();
            World& world = *worlds[size_t(w)];
            for (int frame = 0; frame < 200; ++frame) {
                world.f.scene.step();
                vec4 sphere;
                world.f.scene.get_bounding_sphere(&sphere);
                serials[size_t(w) * 200 + size_t(frame)] = phys::serial_next();
            }
        });
    }
    // The joins must come before the checks, as they make the threads' writes visible here.
    for (auto& t : threads) t.join();
    // Every world fell by the same amount: the steps did not disturb each other.
    for (int w = 1; w < 4; ++w)
        EXPECT_FLOAT_EQ(worlds[size_t(w)]->spheres[0]->position.y, worlds[0]->spheres[0]->position.y) << w;
    // Guards the comparison above, which would also hold if nothing had moved.
    EXPECT_LT(worlds[0]->spheres[0]->position.y, 2.0f);
    // Sorting puts equal serials side by side, so one adjacent pass finds a duplicate among the
    // 800.
    std::sort(serials.begin(), serials.end());
    EXPECT_EQ(std::adjacent_find(serials.begin(), serials.end()), serials.end()) << "serials are unique";
}

}  // namespace
