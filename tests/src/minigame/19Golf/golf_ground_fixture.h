// Golf ground for the ball's tests: the collision world emptied around each test and large square planes of
// one ground kind, flat or sloping along z.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "src/minigame/19Golf/golf_ball.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/support/kctd_writer.h"

namespace golf_test {

// The collision set of a plane of the kind over [-half, half] in x and z, at height y + slope z.
inline std::vector<uint8_t> GolfPlaneBlock(int32_t kind, float y, float slope = 0.0f, float half = 200.0f) {
    const std::vector<std::array<float, 3>> v = {{-half, y - slope * half, -half},
                                                 {-half, y + slope * half, half},
                                                 {half, y - slope * half, -half},
                                                 {half, y + slope * half, half}};
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf(v, {{0, 1, 2}, {2, 1, 3}}, {});
    for (zelk_test::KctdPolygon& t : set.triangles) t.attribute = uint32_t(kind) << 8;
    return zelk_test::write_kctd(set);
}

class GolfGround : public ctt::CollisionWorldTest {
protected:
    uint32_t AddPlane(int32_t kind, float y, float slope = 0.0f, float half = 200.0f) {
        return add_set(GolfPlaneBlock(kind, y, slope, half));
    }
};

// A contact on flat ground of the kind, the ball's centre resting on it.
inline mng_golf::GolfContact FlatContact(int32_t kind, float x = 0.0f, float z = 0.0f) {
    mng_golf::GolfContact c;
    c.position = {x, mng_golf::kBallRadius, z, 0};
    c.point = {x, 0, z, 0};
    c.normal = {0, 1, 0, 0};
    c.kind = kind;
    return c;
}

}  // namespace golf_test
