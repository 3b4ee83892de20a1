#include <gtest/gtest.h>

#include "engine/model/matrix_stack.h"

namespace {

// Rows 0-2 of a row-vector matrix are its axes: a quarter turn about y takes the x axis to -z (p x M with
// p = (1, 0, 0)), applied before the matrix already on the stack.
TEST(MatrixStackRotations, QuarterTurnsMixTheirTwoRowsBeforeTheTop) {
    vqd::t_matrix_stack<4> stack;
    const float translated[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1};
    stack.load(translated);
    stack.rotate_y16(0x4000);
    const float y[16] = {0, 0, -4, 0, 0, 3, 0, 0, 2, 0, 0, 0, 10, 20, 30, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(stack.top[i], y[i], 1e-6f) << i;
    stack.load(translated);
    stack.rotate_x16(0x4000);
    const float x[16] = {2, 0, 0, 0, 0, 0, 4, 0, 0, -3, 0, 0, 10, 20, 30, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(stack.top[i], x[i], 1e-6f) << i;
    // A full turn, as four quarters, gives the matrix back; the matrix under the top is untouched.
    stack.load(translated);
    ASSERT_TRUE(stack.push());
    for (int i = 0; i < 4; ++i) stack.rotate_x16(0x4000);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(stack.top[i], translated[i], 1e-5f) << i;
    stack.rotate_y16(0x2000);
    ASSERT_TRUE(stack.pop());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(stack.top[i], translated[i]) << i;
}

}  // namespace

namespace {

// About z, x turns toward y: a quarter turn takes row 0 to row 1, a half turn negates both rows; rows 2 and
// 3 stay.
TEST(MatrixStackRotations, TheScreenPlaneTurnMixesRowsZeroAndOne) {
    const float top[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1};
    struct Case {
        int32_t angle;
        float want[8];  // rows 0 and 1 after the turn
    };
    const Case cases[] = {
        {0, {2, 0, 0, 0, 0, 3, 0, 0}},
        {0x4000, {0, 3, 0, 0, -2, 0, 0, 0}},
        {0x8000, {-2, 0, 0, 0, 0, -3, 0, 0}},
        {0xC000, {0, -3, 0, 0, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        vqd::t_matrix_stack<2> stack;
        stack.load(top);
        vqd::MatrixStackRotateZ(&stack, c.angle);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(stack.top[i], c.want[i], 1e-6f) << c.angle << " " << i;
        for (int i = 8; i < 16; ++i) EXPECT_EQ(stack.top[i], top[i]) << c.angle << " " << i;
        // The other name turns the same way.
        stack.load(top);
        vqd::MatrixStackRotateY(&stack, c.angle);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(stack.top[i], c.want[i], 1e-6f) << c.angle << " " << i;
    }
    vqd::MatrixStackRotateZ(nullptr, 0x4000);  // nothing without a stack
}

}  // namespace
