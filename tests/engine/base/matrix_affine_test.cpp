#include "engine/base/matrix_affine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
namespace matrix_affine_test {

constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

void ExpectNear(const float a[4][4], const float b[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[i][k], b[i][k], 1e-5f) << i << " " << k;
}

TEST(MatrixAffine, TheProductRotatesTheFirstRowsAndAddsTheSecondTranslation) {
    const float a[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 2, 3, 1}};
    const float b[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}};
    float out[4][4];
    vqd::MulMatrixAffine(out, a, b);
    const float want[4][4] = {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}, {-2 + 10, 1 + 20, 3 + 30, 1}};
    ExpectNear(out, want);
    vqd::MulMatrixAffine(out, kIdentity, b);  // in place of a second copy
    ExpectNear(out, b);
}

TEST(MatrixAffine, TheProductIsTheSameWhenTheOutputIsEitherInput) {
    enum class Into { kFresh, kA, kB };
    const float turn[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}};
    const float scaled[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 2, 3, 1}};
    const float moveOnly[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, -6, 7, 1}};
    struct Case {
        const float (*a)[4];
        const float (*b)[4];
        Into into;
        float want[4][4];
    };
    const Case cases[] = {
        {scaled, turn, Into::kFresh, {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}, {8, 21, 33, 1}}},
        {scaled, turn, Into::kA, {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}, {8, 21, 33, 1}}},
        {scaled, turn, Into::kB, {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}, {8, 21, 33, 1}}},
        {scaled, moveOnly, Into::kB, {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {6, -4, 10, 1}}},
        {turn, turn, Into::kA, {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {-10, 30, 60, 1}}},
    };
    for (const Case& c : cases) {
        float a[4][4], b[4][4], fresh[4][4];
        std::memcpy(a, c.a, sizeof a);
        std::memcpy(b, c.b, sizeof b);
        float (*out)[4] = c.into == Into::kA ? a : c.into == Into::kB ? b : fresh;
        vqd::MulMatrixAffine(out, a, b);
        ExpectNear(out, c.want);
    }
}

TEST(MatrixAffine, QuarterTurnsAboutYAgreeBetweenTheAngleAndTheQuaternion) {
    float byAngle[4][4], byQuat[4][4];
    vqd::MatrixRotateY16(byAngle, kIdentity, 0x4000);
    const float h = std::sqrt(0.5f);
    const float q[4] = {0, h, 0, h};
    vqd::MatrixRotateByQuat(byQuat, kIdentity, q);
    ExpectNear(byAngle, byQuat);
    EXPECT_NEAR(byAngle[0][2], -1.0f, 1e-5f);  // x turns to -z
    float x[4][4];
    vqd::MatrixRotateX16(x, kIdentity, 0x4000);
    EXPECT_NEAR(x[1][2], 1.0f, 1e-5f);  // y turns to z
    const float moved[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}};
    vqd::MatrixRotateY16(x, moved, 0x2000);
    EXPECT_EQ(x[3][0], 4.0f);  // the translation row is kept
}

}  // namespace matrix_affine_test
}  // namespace

TEST(MatrixAffine, LookAtMovesTheEyeToTheOriginAndLooksDownMinusZ) {
    const float eye[3] = {3.0f, 0.0f, 5.0f}, target[3] = {3.0f, 0.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    float v[4][4];
    vqd::MatrixLookAt(v, eye, target, up);
    const float want[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-3, 0, -5, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(v[r][c], want[r][c], 1e-6f) << r << " " << c;
}
