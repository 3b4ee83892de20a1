#include "engine/collision/ray_aabb.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::v3;

struct RayAabbCase {
    const char* what;
    ct::vec4 origin, dir;
    int hit;
    float x, y, z;  // entry point on a hit
};

const RayAabbCase kRayAabbCases[] = {
    {"head-on along x", v3(-5, 0, 0), v3(1, 0, 0), 1, -1, 0, 0},
    {"origin inside gives the origin", v3(0.5f, 0.25f, -0.5f), v3(0, 0, 1), 1, 0.5f, 0.25f, -0.5f},
    {"box behind the origin", v3(5, 0, 0), v3(1, 0, 0), 0, 0, 0, 0},
    {"grazes an edge", v3(-5, 1, 1), v3(1, 0, 0), 1, -1, 1, 1},
    {"parallel axis inside its slab", v3(0.5f, -5, 0), v3(0, 1, 0), 1, 0.5f, -1, 0},
    {"parallel axis on the slab boundary", v3(1, -5, 0), v3(0, 1, 0), 1, 1, -1, 0},
    {"parallel axis outside its slab", v3(1.5f, -5, 0), v3(0, 1, 0), 0, 0, 0, 0},
    {"line misses", v3(-5, 3, 0), v3(1, 0, 0), 0, 0, 0, 0},
    {"diagonal entry", v3(-3, -3, 0), v3(1, 1, 0), 1, -1, -1, 0},
};

TEST(RayAabb, DecidesHitsAndEntryPoints) {
    const ct::aabox box = ctt::box(v3(0, 0, 0), v3(1, 1, 1));
    for (const RayAabbCase& c : kRayAabbCases) {
        const ct::ray r = ctt::ray_to(c.origin, c.dir);
        const ct::segment s{r.origin, r.direction, v3(0, 0, 0, 0)};  // the length plays no part
        ct::vec4 out{99, 99, 99, 99};
        ASSERT_EQ(ct::intersect_ray_aabb(&out, box, s), c.hit) << c.what;
        if (c.hit) {
            EXPECT_VEC_NEAR(out, c.x, c.y, c.z, 1e-5f);
        } else {
            EXPECT_EQ(out.x, 99.0f) << c.what;  // untouched on a miss
        }
    }
}

TEST(RayAabb, SphereEarlyOutRejectsWithoutSlabTest) {
    // A radius too small to hold the box: a ray heading at the box from outside that sphere, whose
    // line passes outside the sphere, is rejected by the early-out although the slabs would accept it.
    ct::aabox box = ctt::box(v3(0, 0, 0), v3(1, 1, 1));
    box.centre.w = 0.1f;
    const ct::segment s = ctt::seg(v3(-5, 0.9f, 0), v3(5, 0.9f, 0));
    ct::vec4 out{};
    EXPECT_EQ(ct::intersect_ray_aabb(&out, box, s), 0);
    box.centre.w = std::sqrt(3.0f);
    EXPECT_EQ(ct::intersect_ray_aabb(&out, box, s), 1);
}

}  // namespace
