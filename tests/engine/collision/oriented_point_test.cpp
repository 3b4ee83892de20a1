#include "engine/collision/oriented_point.h"

#include <gtest/gtest.h>

namespace {
namespace oriented_point_test {

// A box placed by a matrix whose rotation has trace exactly 0 (a third of a turn about a diagonal) takes
// the quaternion's trace form: w is positive. The centre moves with the matrix's translation.
TEST(OrientedPoint, AThirdTurnPlacesTheBoxWithAPositiveW) {
    struct Case {
        const char* what;
        ct::vec4 rows[3];  // images of the x, y and z axes
        ct::vec4 rotation;
    };
    const Case kCases[] = {
        {"identity", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, {0, 0, 0, 1}},
        {"about (1, 1, 1)", {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"about (-1, 1, 1)", {{0, 0, -1, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}}, {-0.5f, 0.5f, 0.5f, 0.5f}},
        {"about (1, -1, 1)", {{0, 0, 1, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}}, {0.5f, -0.5f, 0.5f, 0.5f}},
        {"about (1, 1, -1)", {{0, 0, -1, 0}, {1, 0, 0, 0}, {0, -1, 0, 0}}, {0.5f, 0.5f, -0.5f, 0.5f}},
    };
    const ct::aabox box{{1, 2, 3, 1}, {4, 5, 6, 0}};
    for (const Case& c : kCases) {
        const ct::vec4 matrix[4] = {c.rows[0], c.rows[1], c.rows[2], {10, 20, 30, 1}};
        ct::orbox out{};
        TransformOrientedPoint(&out, box, matrix);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out.rotation[i], c.rotation[i], 1e-6f) << c.what << " lane " << i;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out.half[i], box.half[i]) << c.what;
        // The centre: x row0 + y row1 + z row2 + translation.
        for (int i = 0; i < 3; ++i) {
            const float want = box.centre.x * c.rows[0][i] + box.centre.y * c.rows[1][i] + box.centre.z * c.rows[2][i] +
                               matrix[3][i];
            EXPECT_NEAR(out.centre[i], want, 1e-5f) << c.what << " lane " << i;
        }
    }
}

}  // namespace oriented_point_test
}  // namespace
