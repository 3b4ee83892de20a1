/*
 * Checks generated cylinder meshes on two levels: the raw vertex and index arrays, and the convex
 * hull built from them. Each test hands its own fixed-size Mesh to make_cylinder_mesh, and two of
 * them pass the result on to build_from_mesh, on a hull that clear_hull has reset first. Angles
 * are 16-bit, with 0x10000 to a full turn. Sizes that are refused must leave the checked outputs
 * as they were.
 */
#include "engine/physics/cylinder_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/base/angle.h"
#include "engine/physics/convex_hull.h"

namespace {

// Sized for the largest case built here, 16 sides: 2 x 16 = 32 vertices and 2 x 16 - 2 = 30 quads
// of four one-byte indices.
struct Mesh {
    float v[32 * 3];
    uint8_t f[30 * 4];
    uint32_t nv = 0, nf = 0;
};

TEST(CylinderMesh, SixSidesGiveTwelveVerticesTenFacesAndEighteenEdges) {
    Mesh m;
    ASSERT_EQ(phys::make_cylinder_mesh(6, 1.0f, 2.0f, m.v, &m.nv, m.f, &m.nf), 0);
    EXPECT_EQ(m.nv, 12u);
    EXPECT_EQ(m.nf, 10u);
    // The ring starts at (0, -r) and turns towards -x.
    EXPECT_FLOAT_EQ(m.v[0], 0.0f);
    EXPECT_FLOAT_EQ(m.v[2], -1.0f);
    // 0x1555 is a twelfth of a turn, 30 degrees, which puts vertex 1 at about (-0.866, -0.5) in x
    // and z.
    EXPECT_FLOAT_EQ(m.v[3], -vqd::angle16_cos(0x1555));
    EXPECT_FLOAT_EQ(m.v[5], -0.5f);
    EXPECT_FLOAT_EQ(m.v[1], 1.0f);
    EXPECT_FLOAT_EQ(m.v[6 * 3 + 1], -1.0f);
    auto hull = std::make_unique<phys::cswconvex>();
    phys::clear_hull(*hull);
    hull->build_from_mesh(m.v, m.nv, 12, m.f, m.nf * 4, phys::kHullQuads8);
    EXPECT_EQ(hull->face_count, 10u);
    EXPECT_EQ(hull->edge_count, 18u);
    // Every face faces outward: its normal points away from the centre through its first corner.
    for (uint32_t i = 0; i < hull->face_count; ++i) {
        const vqd::vec4 n = phys::face_normal_of(*hull, hull->faces[i]);
        EXPECT_GT(ct::dot(n, hull->vertices[hull->faces[i].corners[0]]), 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(hull->faces[6].normal[1], 1.0f);   // first top cap quad
    EXPECT_FLOAT_EQ(hull->faces[8].normal[1], -1.0f);  // first bottom cap quad
}

TEST(CylinderMesh, EverySideCountBuildsAClosedOutwardHull) {
    for (uint32_t n : {6u, 8u, 10u, 12u, 14u, 16u}) {
        Mesh m;
        ASSERT_EQ(phys::make_cylinder_mesh(n, 0.5f, 1.0f, m.v, &m.nv, m.f, &m.nf), 0) << n;
        EXPECT_EQ(m.nv, 2 * n);
        // There are n side quads and (n - 2) / 2 quads on each cap, so 6 sides give 6 + 2 + 2 =
        // 10.
        EXPECT_EQ(m.nf, 2 * n - 2);
        auto hull = std::make_unique<phys::cswconvex>();
        phys::clear_hull(*hull);
        hull->build_from_mesh(m.v, m.nv, 12, m.f, m.nf * 4, phys::kHullQuads8);
        EXPECT_EQ(hull->edge_count, 3 * n) << n;  // two rims and n sides; cap diagonals left out
        for (uint32_t i = 0; i < hull->face_count; ++i) {
            const vqd::vec4 nn = phys::face_normal_of(*hull, hull->faces[i]);
            EXPECT_GT(ct::dot(nn, hull->vertices[hull->faces[i].corners[0]]), 0.0f) << n << " face " << i;
        }
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_NEAR(std::hypot(m.v[3 * i], m.v[3 * i + 2]), 0.5f, 1e-4f) << n;
    }
}

// The step 0x1998 is 6552, a little under 65536 / 10 = 6553.6. Ten steps cover 65520 units, and
// the closing side takes up the remaining 16.
TEST(CylinderMesh, TenSidesStartOnXAndTheLastSideIsSixteenUnitsWider) {
    Mesh m;
    ASSERT_EQ(phys::make_cylinder_mesh(10, 2.0f, 1.0f, m.v, &m.nv, m.f, &m.nf), 0);
    EXPECT_FLOAT_EQ(m.v[0], 2.0f);
    EXPECT_FLOAT_EQ(m.v[2], 0.0f);
    // Vertex 9 sits at -9 x 0x1998 = 0x19A8 before a full turn.
    EXPECT_FLOAT_EQ(m.v[9 * 3], 2.0f * vqd::angle16_cos(0x19A8));
    EXPECT_FLOAT_EQ(m.v[9 * 3 + 2], 2.0f * vqd::angle16_sin(0x19A8));
    EXPECT_FLOAT_EQ(m.v[1 * 3 + 2], 2.0f * vqd::angle16_sin(0x10000 - 0x1998));
}

TEST(CylinderMesh, RefusesSizesOutsideTheGeneratorsRange) {
    struct Case {
        uint32_t n;
        float r, h;
    };
    // 7 is odd, 18 and 4 lie outside 6 to 16. The NaN cases matter because a NaN compares false
    // with any limit, so a plain "too small" test would let it through.
    const Case kCases[] = {{7, 1, 1}, {18, 1, 1}, {4, 1, 1}, {6, 0.005f, 1}, {6, 1, 0}, {6, NAN, 1}, {6, 1, NAN}};
    for (const Case& c : kCases) {
        Mesh m;
        // Marker values that show whether a refused call wrote to the count or the first
        // coordinate.
        m.nv = 99;
        m.v[0] = 7.0f;
        EXPECT_EQ(phys::make_cylinder_mesh(c.n, c.r, c.h, m.v, &m.nv, m.f, &m.nf), vqd::kPhysInvalidArg) << c.n;
        EXPECT_EQ(m.nv, 99u);
        EXPECT_EQ(m.v[0], 7.0f);
    }
}

}  // namespace
