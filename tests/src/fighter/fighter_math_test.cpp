/*
 * Checks the fighter's vector, quaternion, matrix and pose helpers, mostly against results that
 * can be worked out by hand. Angles are 16-bit turns, so 0x4000 is 90 degrees and 0x10000 a full
 * circle. Where no simple value exists, one helper is checked against another: a two-axis
 * quaternion against a product, and a matrix against the quaternion it was built from.
 */
#include "src/fighter/fighter_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kEstimate = 1e-4f;  // the reciprocal-square-root estimate after one Newton step

// The tolerance is absolute and per component, so q and -q fail to match although they describe
// the same turn.
void ExpectVec(const Vec4f& v, float x, float y, float z, float w, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
    EXPECT_NEAR(v.w, w, tol);
}

TEST(FighterMath, RotateVectorY16TurnsForwardTowardsPlusX) {
    // The input w of 7 comes back as 0: the rotation does not carry w through.
    ExpectVec(RotateVectorY16(Vec4f{0, 0, 1, 7}, 0x4000), 1, 0, 0, 0);
    ExpectVec(RotateVectorY16(Vec4f{0, 2, 1, 0}, 0x8000), 0, 2, -1, 0);
    ExpectVec(RotateVectorY16(Vec4f{1, 0, 0, 0}, 0x14000), 0, 0, -1, 0);  // angles wrap at 0x10000
}

TEST(FighterMath, QuatFromAnglesIsYThenXThenZ) {
    ExpectVec(QuatFromAngles16(0, 0, 0), 0, 0, 0, 1);
    const float h = std::sqrt(0.5f);
    // The arguments run z, x, y, so the third one turns about y. Half of 90 degrees gives sin =
    // cos = sqrt(0.5).
    ExpectVec(QuatFromAngles16(0, 0, 0x4000), 0, h, 0, h, 1e-5f);
    ExpectVec(QuatFromAngles16(0x4000, 0, 0), 0, 0, h, h, 1e-5f);
    ExpectVec(QuatFromAngles16(0, 0x4000, 0), h, 0, 0, h, 1e-5f);
    // The product order: qY * qX.
    const Vec4f want = QuatMultiply(QuatFromAngles16(0, 0, 0x2000), QuatFromAngles16(0, 0x1000, 0));
    const Vec4f got = QuatFromAngles16(0, 0x1000, 0x2000);
    ExpectVec(got, want.x, want.y, want.z, want.w, 1e-5f);
}

TEST(FighterMath, QuatFromMatrixTakesEachBranch) {
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectVec(QuatFromMatrix(identity), 0, 0, 0, 1, kEstimate);
    const float flipX[4][4] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};  // 180 degrees about x
    // The trace is 1 - 1 - 1 = -1, so the largest diagonal, x, is used: s = 1 + 1 + 1 + 1 = 4 and
    // x = 0.5 * sqrt(4) = 1.
    ExpectVec(QuatFromMatrix(flipX), 1, 0, 0, 0, kEstimate);
    const float flipY[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
    ExpectVec(QuatFromMatrix(flipY), 0, 1, 0, 0, kEstimate);
    const float flipZ[4][4] = {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectVec(QuatFromMatrix(flipZ), 0, 0, 1, 0, kEstimate);
    const float zero[4][4] = {};
    ExpectVec(QuatFromMatrix(zero), 0, 0, 0, 0.5f, kEstimate);  // t = 0 takes the trace branch: s = 1
    // A trace just below zero takes the largest-diagonal branch: s = 1 + 0.4 + 0.2 + 0.3.
    const float slightlyNegative[4][4] = {{0.4f, 0, 0, 0}, {0, -0.2f, 0, 0}, {0, 0, -0.3f, 0}, {0, 0, 0, 1}};
    ExpectVec(QuatFromMatrix(slightlyNegative), 0.5f * std::sqrt(1.9f), 0, 0, 0, kEstimate);
}

TEST(FighterMath, MatrixRotateByQuatInvertsQuatFromMatrix) {
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
    const Vec4f q = QuatFromAngles16(0x0800, 0x1200, 0x3000);
    float m[4][4];
    MatrixRotateByQuat(m, q, identity);
    // The translation row must survive unchanged; only the axes turn.
    EXPECT_FLOAT_EQ(m[3][0], 5);
    EXPECT_FLOAT_EQ(m[3][2], 7);
    const Vec4f back = QuatFromMatrix(m);
    const float n = std::sqrt(back.x * back.x + back.y * back.y + back.z * back.z + back.w * back.w);
    // Comparing by component needs matching signs. These angles keep w near 0.8, so the trace
    // stays positive and the recovered w is positive too.
    ExpectVec(Vec4f{back.x / n, back.y / n, back.z / n, back.w / n}, q.x, q.y, q.z, q.w, kEstimate);
}

TEST(FighterMath, PoseTransformMovesThePositionAndTurnsTheOrientation) {
    const float half = std::sqrt(0.5f);
    float m[4][4];
    const float base[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 0, 0, 1}};
    MatrixRotateByQuat(m, Vec4f{0, half, 0, half}, base);  // a quarter turn about y, then +10 in x
    Pose p;
    p.position = Vec4f{0, 0, 1, 3};
    p.second = Vec4f{9, 8, 7, 6};
    p.orientation = Vec4f{0, 0, 0, 1};
    Pose out;
    PoseTransformByMatrix(&out, p, m);
    // The turn takes (0, 0, 1) to (1, 0, 0), then the translation adds 10. The position's w of 3
    // is kept, not used as a weight.
    ExpectVec(out.position, 11, 0, 0, 3, 1e-5f);
    ExpectVec(out.second, 9, 8, 7, 6);
    ExpectVec(out.orientation, 0, half, 0, half, kEstimate);
}

}  // namespace
