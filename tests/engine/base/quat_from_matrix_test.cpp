#include "engine/base/quat_from_matrix.h"

#include <gtest/gtest.h>

namespace {
namespace quat_from_matrix_test {

struct Case {
    const char* what;
    float a[3], b[3], c[3];  // images of the x, y and z axes
    float q[4];              // (x, y, z, w)
};

// Rotations of a third of a turn have trace exactly 0: they take the trace form, so w comes out positive.
// Half turns (trace -1) take the form of their largest diagonal element.
constexpr Case kCases[] = {
    {"identity", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0, 1}},
    {"third turn about (1, 1, 1)", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"third turn about (-1, 1, 1)", {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {-0.5f, 0.5f, 0.5f, 0.5f}},
    {"third turn about (1, -1, 1)", {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0.5f, -0.5f, 0.5f, 0.5f}},
    {"third turn about (1, 1, -1)", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0.5f, 0.5f, -0.5f, 0.5f}},
    {"zero matrix (trace 0)", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0.5f}},
    {"half turn about x", {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0, 0}},
    {"half turn about y", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0, 0}},
    {"half turn about z", {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 1, 0}},
};

TEST(QuatFromMatrix, TraceAtLeastZeroTakesTheTraceForm) {
    for (const Case& c : kCases) {
        // The fourth lanes are not read.
        const __m128 q = QuatFromMatrix(_mm_setr_ps(c.a[0], c.a[1], c.a[2], 7.0f), _mm_setr_ps(c.b[0], c.b[1], c.b[2], -3.0f),
                                        _mm_setr_ps(c.c[0], c.c[1], c.c[2], 9.0f));
        float got[4];
        _mm_storeu_ps(got, q);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.q[i], 1e-6f) << c.what << " lane " << i;
    }
}

}  // namespace quat_from_matrix_test
}  // namespace
