#include "engine/collision/sphere_obb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace sphere_obb_test {

TEST(SphereObb, OverlapsWhenTheNearestBoxPointIsWithinTheRadius) {
    ct::orbox box;
    box.centre = ct::vec4{0, 0, 0, 1};
    box.half = ct::vec4{2, 1, 1, 0};
    box.rotation = ct::vec4{0, 0, 0, 1};
    // A quarter turn about y: the long axis lies along z.
    ct::orbox turned = box;
    const float h = std::sqrt(0.5f);
    turned.rotation = ct::vec4{0, h, 0, h};
    struct Case {
        const ct::orbox* box;
        ct::vec4 sphere;
        int32_t want;
    };
    const Case cases[] = {
        {&box, {0, 0, 0, 0.1f}, 1},     // centre inside
        {&box, {2.5f, 0, 0, 0.6f}, 1},  // reaches the face
        {&box, {2.5f, 0, 0, 0.4f}, 0},
        {&box, {3, 2, 0, 1.5f}, 1},     // edge at distance sqrt(2)
        {&box, {3, 2, 0, 1.4f}, 0},
        {&turned, {0, 0, 2.5f, 0.6f}, 1},  // the turned box is long along z
        {&turned, {2.5f, 0, 0, 0.6f}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ct::test_sphere_obb(*c.box, c.sphere), c.want) << c.sphere.x << " " << c.sphere.z << " " << c.sphere.w;
}

}  // namespace sphere_obb_test
}  // namespace
