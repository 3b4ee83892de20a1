// Four scenes of bodies of every kind thrown into one another, stepped at once on four threads as the frame
// step's jobs step their own worlds: the pair routines share nothing between scenes but read-only tables.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/engine/physics/pair_fixture.h"

namespace {

using namespace vqd;
using namespace pair_test;

struct Pile {
    // A small contact buffer, so that the full-buffer refusal is reached too.
    physics_test::SceneFixture f{16, 4, 8};
    cphys_rigid_box boxes[2];
    cphys_rigid_sphere spheres[2];
    cphys_rigid_capsule capsules[2];
    cphys_rigid_convex hulls[2];
    cphys_child_shape k1, k2;
    cphys_rigid_complex compound;
    uint64_t resolved = 0;
    uint64_t most = 0;  // the largest count the buffer reached

    Pile() {
        const vec4 m = mat(0.3f, 0.5f);
        for (int i = 0; i < 2; ++i) {
            const float s = i ? 1.0f : -1.0f;  // the two of a kind come from opposite sides towards x = 0
            EXPECT_EQ(boxes[i].build_box(0.5f, 0.4f, 0.3f, m), 0);
            EXPECT_EQ(boxes[i].place(v3(0.45f * s, 0, 0), v3(-s, 0, 0), v3(0, 1, 0), turn(v3(0, 0, 1), 0.3f * s)), 0);
            EXPECT_EQ(spheres[i].build_sphere(0.3f, m), 0);
            EXPECT_EQ(spheres[i].place(v3(0.28f * s, 0.75f, 0), v3(-s, 0, 0)), 0);
            EXPECT_EQ(capsules[i].build_capsule(0.2f, 0.6f, m), 0);
            EXPECT_EQ(capsules[i].place(v3(0.3f * s, -0.9f, 0.1f), v3(-s, 0, 0), v3(1, 0, 0), turn(v3(1, 0, 0), 1.2f)), 0);
            EXPECT_EQ(hulls[i].build_cylinder(8, 0.35f, 0.6f, m), 0);
            EXPECT_EQ(hulls[i].place(v3(0.3f * s, 0, 1.0f), v3(-s, 0, 0), v3(0, 0, 2), turn(v3(1, 1, 0) * 0.7071068f, 0.5f)), 0);
        }
        EXPECT_EQ(build_child_box(&k1, 0.2f, 0.2f, 0.2f, &m), 0);
        EXPECT_EQ(build_child_capsule(&k2, 0.1f, 0.4f, &m), 0);
        set_child_pose(&k2, v3(0.3f, 0, 0), no_turn());
        cphys_child_shape* kids[2] = {&k1, &k2};
        EXPECT_EQ(compound.build_compound_with_children(kids, 2, m), 0);
        EXPECT_EQ(compound.place(v3(0, 0.3f, 0.6f), v3(0, 0, 0), v3(0, 0, 3), no_turn()), 0);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(f.scene.add_shape(&boxes[i]), 0);
            EXPECT_EQ(f.scene.add_shape(&spheres[i]), 0);
            EXPECT_EQ(f.scene.add_shape(&capsules[i]), 0);
            EXPECT_EQ(f.scene.add_shape(&hulls[i]), 0);
        }
        EXPECT_EQ(f.scene.add_shape(&compound), 0);
    }
};

TEST(PairThreads, FourPilesCollideAtOnce) {
    std::vector<std::unique_ptr<Pile>> piles;
    for (int w = 0; w < 4; ++w) piles.push_back(std::make_unique<Pile>());
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 4; ++w) {
        threads.emplace_back([&, w] {
            ready.fetch_add(1);
            while (ready.load() < 4) std::this_thread::yield();
            Pile& p = *piles[size_t(w)];
            for (int frame = 0; frame < 120; ++frame) {
                p.resolved += p.f.scene.step();
                if (p.f.contacts.count > p.most) p.most = p.f.contacts.count;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_GT(piles[0]->resolved, 0u);
    EXPECT_EQ(piles[0]->most, piles[0]->f.contacts.capacity);  // the buffer filled up and refused the rest
    // The same pile gives the same result on every thread.
    for (int w = 1; w < 4; ++w) {
        EXPECT_EQ(piles[size_t(w)]->resolved, piles[0]->resolved) << w;
        EXPECT_FLOAT_EQ(piles[size_t(w)]->boxes[0].position.x, piles[0]->boxes[0].position.x) << w;
        EXPECT_FLOAT_EQ(piles[size_t(w)]->hulls[1].position.y, piles[0]->hulls[1].position.y) << w;
    }
    for (const auto& p : piles) {
        EXPECT_LE(p->f.contacts.count, p->f.contacts.capacity);
        EXPECT_TRUE(std::isfinite(p->compound.position.x) && std::isfinite(p->capsules[0].position.y));
    }
}

}  // namespace
