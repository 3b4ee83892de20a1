/*
 * Compares volume, area, inertia, principal axes and thickness with values worked out by hand for
 * simple solids. The hull tests build a box from eight corners and six quads, and some then edit
 * the hull's vertices in place to stretch or flatten it. Results come back packed in vectors, so
 * which component is read matters: volume is in x, hull area in w. The mesh functions are tested
 * on plain arrays without a hull.
 */
#include "engine/physics/hull_mass.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// h is half the edge length, so 0.5f gives the unit cube centred on the origin. The quads are
// wound to face outward: 0, 3, 2, 1 on the z = -h side has its normal along -z.
std::unique_ptr<phys::cswconvex> cube_hull(float h) {
    auto hull = std::make_unique<phys::cswconvex>();
    phys::clear_hull(*hull);
    const std::vector<std::array<float, 3>> v = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                                                 {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const std::vector<uint8_t> q = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 2, 3, 7, 6, 1, 2, 6, 5, 0, 4, 7, 3};
    hull->build_from_mesh(v.data(), 8, 12, q.data(), 24, phys::kHullQuads8);
    return hull;
}

TEST(HullMass, UnitCubeVolumeAreaAndSolidInertia) {
    auto hull = cube_hull(0.5f);
    EXPECT_NEAR(phys::convex_measure(*hull, phys::kMeasureVolume).x, 1.0f, 1e-6f);
    EXPECT_NEAR(phys::convex_measure(*hull, phys::kMeasureArea).w, 6.0f, 1e-5f);
    phys::mat44 m;
    phys::convex_inertia(&m, *hull, 1.0f, phys::kInertiaSolid);
    // A solid cube of mass 1 and edge 1 has (1 + 1) / 12 = 1/6 on the diagonal. The fourth column
    // must be zero as well, so c runs to 3.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.row[r][c], r == c ? 1.0f / 6.0f : 0.0f, 1e-6f) << r << c;
    EXPECT_EQ(m.row[3].w, 1.0f);
    phys::convex_inertia(nullptr, *hull, 1.0f, phys::kInertiaSolid);  // nothing to write: no crash
}

// A 2 x 1 x 1 box turned 45 degrees about z: Ixy = (Ixx' - Iyy') / 2 = (1/6 - 5/12) / 2 for mass 1.
TEST(HullMass, TurnedBoxHasItsProductsOfInertia) {
    const float c = 0.70710678f;
    std::vector<std::array<float, 3>> v;
    for (const auto& p : std::vector<std::array<float, 3>>{{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}}) {
        const float x = p[0], y = p[1] * 0.5f, z = p[2] * 0.5f;
        // Turns the corner by 45 degrees about z: x' = c(x - y), y' = c(x + y). The centre stays
        // at the origin.
        v.push_back({c * x - c * y, c * x + c * y, z});
    }
    const std::vector<uint8_t> q = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 2, 3, 7, 6, 1, 2, 6, 5, 0, 4, 7, 3};
    auto hull = std::make_unique<phys::cswconvex>();
    phys::clear_hull(*hull);
    hull->build_from_mesh(v.data(), 8, 12, q.data(), 24, phys::kHullQuads8);
    phys::mat44 m;
    phys::convex_inertia(&m, *hull, 1.0f, phys::kInertiaSolid);
    EXPECT_NEAR(m.row[0].y, -0.125f, 1e-5f);
    EXPECT_NEAR(m.row[1].x, -0.125f, 1e-5f);
    EXPECT_NEAR(m.row[0].x, (1.0f / 6.0f + 5.0f / 12.0f) / 2.0f, 1e-5f);
    // Turning about z leaves Izz alone: (2 x 2 + 1 x 1) / 12 = 5/12.
    EXPECT_NEAR(m.row[2].z, 5.0f / 12.0f, 1e-5f);
    EXPECT_NEAR(m.row[0].z, 0.0f, 1e-6f);
    EXPECT_NEAR(m.row[1].z, 0.0f, 1e-6f);
}

TEST(HullMass, CubeEigenvectorsAreTheAxesAndThicknessTakesX) {
    vqd::vec4 ev[3];
    // The matrix is passed as three rows. Each result holds a unit eigenvector in x, y, z and its
    // eigenvalue in w.
    phys::symmetric_eigenvectors(ev, vqd::vec4{2, 0, 0, 0}, vqd::vec4{0, 2, 0, 0}, vqd::vec4{0, 0, 2, 0});
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(ev[i][k], i == k ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(ev[i].w, 2.0f);
    }
    // A box 2 x 1 x 4 long: least variance along y.
    auto hull = cube_hull(0.5f);
    EXPECT_NEAR(phys::convex_thickness(*hull).x, 0.5f, 1e-6f);
    // Scaling the vertices is enough to change the answer; the stored face normals are left as
    // they were. The half sizes become 1, 0.5 and 2, and the smallest is the thickness.
    for (uint32_t i = 0; i < hull->vertex_count; ++i) hull->vertices[i] = ct::mul(hull->vertices[i], vqd::vec4{2, 1, 4, 0});
    EXPECT_NEAR(phys::convex_thickness(*hull).x, 0.5f, 1e-5f);
    // This scales the already stretched box again: half sizes 1 x 0.1, 0.5 x 3 and 2 x 1, so x is
    // now the thin direction.
    for (uint32_t i = 0; i < hull->vertex_count; ++i) hull->vertices[i] = ct::mul(hull->vertices[i], vqd::vec4{0.1f, 3, 1, 0});
    EXPECT_NEAR(phys::convex_thickness(*hull).x, 0.1f, 1e-5f);
}

TEST(HullMass, FlatHullHasNoThicknessAndALineDeflatesToZero) {
    auto hull = cube_hull(0.5f);
    for (uint32_t i = 0; i < hull->vertex_count; ++i) hull->vertices[i].y = 0.0f;
    EXPECT_NEAR(phys::convex_thickness(*hull).x, 0.0f, 1e-7f);
    vqd::vec4 ev[3];
    // All points on the x axis: covariance diag(a, 0, 0).
    phys::symmetric_eigenvectors(ev, vqd::vec4{3, 0, 0, 0}, vqd::vec4{0, 0, 0, 0}, vqd::vec4{0, 0, 0, 0});
    EXPECT_FLOAT_EQ(ev[0].x, 1.0f);
    // With the x part removed nothing is left of the matrix, and the next vector must come out as
    // zeros and not as NaN from normalising a zero length.
    EXPECT_FLOAT_EQ(ev[1].x, 0.0f);
    EXPECT_FLOAT_EQ(ev[1].y, 0.0f);
    EXPECT_FLOAT_EQ(ev[1].z, 0.0f);
    EXPECT_FLOAT_EQ(ev[1].w, 0.0f);
}

TEST(HullMass, CapsuleWithoutStraightPartIsASolidSphere) {
    // The arguments are radius, straight length and mass. A solid sphere has 2/5 m r^2 = 0.4 x 2 x
    // 0.25 = 0.2 about each axis.
    const vqd::vec4 i = phys::capsule_inertia(0.5f, 0.0f, 2.0f);
    const float sphere = 0.4f * 2.0f * 0.25f;
    EXPECT_NEAR(i.x, sphere, 1e-3f * sphere);
    EXPECT_NEAR(i.y, sphere, 1e-6f);
    EXPECT_NEAR(i.z, sphere, 1e-3f * sphere);
    // Longer capsules turn harder about x than about their own axis.
    const vqd::vec4 j = phys::capsule_inertia(0.5f, 2.0f, 2.0f);
    EXPECT_GT(j.x, j.y);
    EXPECT_EQ(j.x, j.z);
}

TEST(HullMass, MeshVolumeAndAreaOfATetrahedron) {
    const float v[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const uint16_t t[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    EXPECT_NEAR(phys::mesh_volume(v, 4, 12, t, 12).x, 1.0f / 6.0f, 1e-6f);
    // Three right triangles of area 0.5 and one equilateral triangle of side sqrt(2), area sqrt(3)
    // / 2. The last argument multiplies the sum, so 2.0f doubles it and 0.0f below gives exactly
    // zero.
    EXPECT_NEAR(phys::mesh_area(v, 12, t, 12, 2.0f).x, 2.0f * (1.5f + std::sqrt(3.0f) / 2.0f), 1e-5f);
    EXPECT_EQ(phys::mesh_area(v, 12, t, 12, 0.0f).x, 0.0f);
    const vqd::vec4 box = phys::box_shell_inertia(1, 1, 1, 6);
    EXPECT_NEAR(box.x, box.y, 1e-6f);
    EXPECT_NEAR(box.y, box.z, 1e-6f);
}

}  // namespace
