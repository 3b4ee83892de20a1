#include "engine/gs/ray_aabb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A unit cube (half extents 1) around `c`, with the enclosing sphere's radius sqrt(3).
struct Box {
    float v[2][4];
    Box(float x, float y, float z, float hx = 1, float hy = 1, float hz = 1) {
        v[0][0] = x, v[0][1] = y, v[0][2] = z, v[0][3] = std::sqrt(hx * hx + hy * hy + hz * hz);
        v[1][0] = hx, v[1][1] = hy, v[1][2] = hz, v[1][3] = 0;
    }
};

struct Ray {
    float v[2][4];
    Ray(float ox, float oy, float oz, float dx, float dy, float dz) {
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        v[0][0] = ox, v[0][1] = oy, v[0][2] = oz, v[0][3] = 1;
        v[1][0] = dx / len, v[1][1] = dy / len, v[1][2] = dz / len, v[1][3] = 0;
    }
};

struct Case {
    const char* what;
    Ray ray;
    int32_t hit;
    float x, y, z;  // entry point on a hit
};

const Case kCases[] = {
    {"head-on along x", Ray(-5, 0, 0, 1, 0, 0), 1, -1, 0, 0},
    {"origin inside gives the origin", Ray(0.5f, 0.25f, -0.5f, 0, 0, 1), 1, 0.5f, 0.25f, -0.5f},
    {"box behind the origin", Ray(5, 0, 0, 1, 0, 0), 0, 0, 0, 0},
    {"grazes an edge", Ray(-5, 1, 1, 1, 0, 0), 1, -1, 1, 1},
    {"parallel axis inside its slab", Ray(0.5f, -5, 0, 0, 1, 0), 1, 0.5f, -1, 0},
    {"parallel axis on the slab boundary", Ray(1, -5, 0, 0, 1, 0), 1, 1, -1, 0},
    {"parallel axis outside its slab", Ray(1.5f, -5, 0, 0, 1, 0), 0, 0, 0, 0},
    {"line misses", Ray(-5, 3, 0, 1, 0, 0), 0, 0, 0, 0},
    {"diagonal entry", Ray(-3, -3, 0, 1, 1, 0), 1, -1, -1, 0},
};

TEST(RayAabb, DecidesHitsAndEntryPoints) {
    const Box box(0, 0, 0);
    for (const Case& c : kCases) {
        float out[4] = {99, 99, 99, 99};
        ASSERT_EQ(ct::intersect_ray_aabb(out, box.v, c.ray.v), c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(out[0], c.x, 1e-5f) << c.what;
            EXPECT_NEAR(out[1], c.y, 1e-5f) << c.what;
            EXPECT_NEAR(out[2], c.z, 1e-5f) << c.what;
        } else {
            EXPECT_EQ(out[0], 99.0f) << c.what;  // untouched on a miss
        }
    }
}

TEST(RayAabb, SphereEarlyOutRejectsWithoutSlabTest) {
    // A radius too small to hold the box: a ray heading at the box from outside that sphere, whose
    // line passes outside the sphere, is rejected by the early-out although the slabs would accept it.
    Box box(0, 0, 0);
    box.v[0][3] = 0.1f;
    const Ray ray(-5, 0.9f, 0, 1, 0, 0);
    float out[4] = {};
    EXPECT_EQ(ct::intersect_ray_aabb(out, box.v, ray.v), 0);
    box.v[0][3] = std::sqrt(3.0f);
    EXPECT_EQ(ct::intersect_ray_aabb(out, box.v, ray.v), 1);
}

}  // namespace
