/*
 * Checks what a build works out for each kind of body: mass, inertia, thickness, radii and flags,
 * and which inputs it refuses. Material vectors carry density in z and mass in w on the way in; a
 * built body keeps its inverse mass and mass there. The refusal tests look at the return code and
 * also at flags and counts, because a refused build must leave the body unbuilt. Compounds are
 * made from children that are built and posed first, then added singly or as a list; the last
 * expected child triggers the mass properties. Prepared records supply such properties ready-made,
 * in either byte order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/hull_mass.h"
#include "engine/physics/rigid_body.h"
#include "tests/engine/physics/physics_fixture.h"
#include "tests/support/physics_record_writer.h"

namespace {

using physics_test::material;
using namespace vqd;

using physics_test::cube_triangles;
using physics_test::kCube;
using physics_test::kCubeQuads;

TEST(RigidKinds, SizeLimitsOfSpheresBoxesAndCapsules) {
    cphys_rigid_sphere s;
    // The sphere limit includes 0.005 itself, whereas the box and the capsule below refuse exactly
    // 0.005 and accept 0.0051.
    EXPECT_EQ(s.build_sphere(0.0049f, material(0, 0, 1, 0)), kPhysInvalidArg);
    EXPECT_EQ(s.flags, kBodyNotBuilt) << "nothing changes on failure";
    EXPECT_EQ(s.build_sphere(0.005f, material(0, 0, 1, 0)), 0);
    cphys_rigid_box b;
    EXPECT_EQ(b.build_box(0.005f, 1, 1, material(0, 0, 1, 0)), kPhysInvalidArg);
    EXPECT_EQ(b.build_box(0.0051f, 1, 1, material(0, 0, 1, 0)), 0);
    cphys_rigid_capsule c;
    // Here it is the second argument, the length, that is too small; the radius of 0.1 is fine.
    EXPECT_EQ(c.build_capsule(0.1f, 0.005f, material(0, 0, 1, 0)), kPhysInvalidArg);
    EXPECT_EQ(c.build_capsule(0.1f, 0.0051f, material(0, 0, 1, 0)), 0);
}

TEST(RigidKinds, BoxInverseInertiaPairsEachAxisWithTheOtherTwo) {
    cphys_rigid_box b;
    ASSERT_EQ(b.build_box(1, 2, 3, material(0, 0, 0, 6.0f)), 0);
    // 1 / (M (b^2 + c^2) / 3) and so on, M = 6.
    EXPECT_FLOAT_EQ(b.inverse_inertia.row[0].x, 3.0f / (6.0f * 13.0f));
    EXPECT_FLOAT_EQ(b.inverse_inertia.row[0].y, 3.0f / (6.0f * 10.0f));
    EXPECT_FLOAT_EQ(b.inverse_inertia.row[0].z, 3.0f / (6.0f * 5.0f));
    // `extents.x` is the volume, 2 * 4 * 6 = 48, and the thickness is the smallest half size.
    EXPECT_FLOAT_EQ(b.extents.x, 48.0f);
    EXPECT_FLOAT_EQ(b.thickness(), 1.0f);
}

TEST(RigidKinds, MassFromDensityOrGiven) {
    cphys_rigid_sphere s;
    ASSERT_EQ(s.build_sphere(0.5f, material(0.3f, 0.4f, 1.0f, 0.0f)), 0);
    // A density of 1 stands for 1000 kg per cubic metre: a radius of 0.5 gives 0.5236 cubic metres
    // and so 523.6 kg.
    EXPECT_NEAR(s.mass(), 523.6f, 0.01f);
    EXPECT_NEAR(s.inverse_mass(), 1.0f / 523.599f, 1e-7f);
    EXPECT_FLOAT_EQ(s.material.x, 0.3f);
    EXPECT_EQ(s.flags, kBodyRotation);
    EXPECT_FLOAT_EQ(s.extents.y, 0.5f);
    // `extents.w` is the radius of a sphere of equal volume, which for a sphere is its own radius.
    EXPECT_FLOAT_EQ(s.extents.w, 0.5f);
    EXPECT_FLOAT_EQ(s.inverse_inertia.row[0].x, 1.0f / (0.4f * s.mass() * 0.25f));
    cphys_rigid_sphere given;
    // Density and mass are both given, and the mass wins.
    ASSERT_EQ(given.build_sphere(0.5f, material(0, 0, 1.0f, 3.0f)), 0);
    EXPECT_EQ(given.mass(), 3.0f);
}

TEST(RigidKinds, BodyWithoutMassOrDensityIsRefused) {
    cphys_rigid_sphere s;
    EXPECT_EQ(s.build_sphere(0.5f, material(0.2f, 0.5f, 0.0f, 0.0f)), kPhysInvalidArg);
    EXPECT_EQ(s.flags, kBodyNotBuilt);
    // The refused material is not stored either.
    EXPECT_EQ(s.material.w, 0.0f);
    cphys_rigid_box b;
    // A negative density counts as none and does not give a negative mass.
    EXPECT_EQ(b.build_box(1, 1, 1, material(0, 0, -1.0f, 0.0f)), kPhysInvalidArg);
    cphys_rigid_convex h;
    const auto tris = cube_triangles();
    EXPECT_EQ(h.build_convex_triangles(kCube.data(), 8, 12, tris.data(), 36, material(0, 0, 0, 0)), kPhysInvalidArg);
    // The hull input itself is good, so a count of zero shows that the mass is settled before any
    // hull data is kept.
    EXPECT_EQ(h.vertex_count, 0u);
}

TEST(RigidKinds, ThinBoxAndParticleSphere) {
    cphys_rigid_box b;
    ASSERT_EQ(b.build_box(0.5f, 0.01f, 0.5f, material(0, 0, 1, 0)), 0);
    // The volume is 8 * 0.5 * 0.01 * 0.5 = 0.02, and a sphere of that volume has a radius of about
    // 0.168. That is far more than the thickness of 0.01, so the box counts as thin.
    EXPECT_NEAR(b.extents.w, 0.168f, 0.001f);
    EXPECT_FLOAT_EQ(b.thickness(), 0.01f);
    EXPECT_NE(b.flags & kBodyThin, 0u);
    cphys_rigid_sphere p;
    // A particle must lose the rotation bit even if it was set before, along with the not-built
    // bit, while a foreign bit passes through the build.
    p.flags |= kBodyRotation | 0x01000000u;
    ASSERT_EQ(p.build_particle_sphere(0.2f, material(0, 0, 1, 0)), 0);
    EXPECT_EQ(p.flags, kBodyParticle | 0x01000000u);
}

TEST(RigidKinds, ConvexHullBodyFromTrianglesQuadsAndCylinder) {
    const auto tris = cube_triangles();
    cphys_rigid_convex t;
    ASSERT_EQ(t.build_convex_triangles(kCube.data(), 8, 12, tris.data(), 36, material(0, 0, 1, 0)), 0);
    EXPECT_NEAR(t.extents.x, 8.0f, 1e-5f);
    EXPECT_NEAR(t.mass(), 8000.0f, 0.1f);
    EXPECT_NEAR(t.thickness(), 1.0f, 1e-5f);
    // Twelve triangles give six faces, so triangles lying in one plane are merged.
    EXPECT_EQ(t.face_count, 6u);
    // Solid cube: I = m (2h)^2 / 6 = 8000 * 4 / 6 on each axis.
    EXPECT_NEAR(t.inverse_inertia.row[0].x, 6.0f / (8000.0f * 4.0f), 1e-8f);
    EXPECT_EQ(t.flags & kBodyFullInertia, 0u);
    cphys_rigid_convex q;
    // Six quads take 24 bytes; the two bytes beyond them do not make a seventh face.
    ASSERT_EQ(q.build_convex_quads(kCube.data(), 8, 12, kCubeQuads.data(), 26, material(0, 0, 1, 0)), 0);
    EXPECT_EQ(q.face_count, 6u);
    cphys_rigid_convex c;
    ASSERT_EQ(c.build_cylinder(16, 0.5f, 1.0f, material(0, 0, 1, 0)), 0);
    EXPECT_NE(c.flags & kBodyCylinder, 0u);
    EXPECT_EQ(c.vertex_count, 32u);
    // More than sixteen sides and two caps, so the caps are split: 16 + 2 * 7 = 30, as when a cap
    // of 16 corners is cut into four-cornered pieces.
    EXPECT_EQ(c.face_count, 30u);
    // Seven sides are refused even on a body that is already built.
    EXPECT_EQ(c.build_cylinder(7, 0.5f, 1.0f, material(0, 0, 1, 0)), kPhysInvalidArg);
}

TEST(RigidKinds, HullInputLimits) {
    std::vector<std::array<float, 3>> many(33, {0, 0, 0});
    const auto tris = cube_triangles();
    std::vector<uint16_t> long_list(183, 0);
    std::vector<uint16_t> bad_index = tris;
    // Eight vertices make 7 the highest valid index, so 8 is the first one out of range.
    bad_index[7] = 8;
    std::vector<uint8_t> bad_quad = kCubeQuads;
    bad_quad[5] = 200;
    std::vector<uint8_t> many_quads(244, 0);
    const vec4 m = material(0, 0, 1, 0);
    // One body takes every refused call in turn, so the two checks at the end cover them all.
    cphys_rigid_convex h;
    EXPECT_EQ(h.build_convex_triangles(many.data(), 33, 12, tris.data(), 36, m), kPhysInvalidArg);
    // The length passed is 181, just past the accepted 180, although the list itself holds 183
    // entries.
    EXPECT_EQ(h.build_convex_triangles(kCube.data(), 8, 12, long_list.data(), 181, m), kPhysInvalidArg);
    EXPECT_EQ(h.build_convex_triangles(kCube.data(), 8, 14, tris.data(), 36, m), kPhysInvalidArg);
    EXPECT_EQ(h.build_convex_triangles(kCube.data(), 8, 12, bad_index.data(), 36, m), kPhysInvalidArg);
    EXPECT_EQ(h.build_convex_quads(kCube.data(), 8, 12, bad_quad.data(), 24, m), kPhysInvalidArg);
    EXPECT_EQ(h.build_convex_quads(kCube.data(), 8, 12, many_quads.data(), 244, m), kPhysInvalidArg);
    EXPECT_EQ(h.flags, kBodyNotBuilt);
    EXPECT_EQ(h.vertex_count, 0u);
}

// Each refused input is a solid cube spoilt in one way only, so the limit named is the one that refuses it; the
// largest accepted inputs build.
TEST(RigidKinds, HullInputLimitsOneAtATime) {
    using Verts = std::vector<std::array<float, 3>>;
    // The padding points lie inside the cube and do not change its hull, which leaves the vertex
    // count as the one thing to refuse.
    Verts cube33 = kCube;
    cube33.resize(33, {0.25f, 0.25f, 0.25f});
    Verts cube32 = kCube;
    cube32.resize(32, {0.25f, 0.25f, 0.25f});
    // Tightly packed corners of the cube, 12 bytes each. With a stride of 8 neighbouring vertices
    // would overlap, and the trailing zeros leave spare room behind the last one.
    const std::vector<float> packed = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1,
                                       -1, 1, 1, 1, 1, -1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto tris = cube_triangles();
    // Repeats the cube's own indices, so that long lists still refer to valid corners: 180 indices
    // are 60 triangles and 183 are 61. Both lengths divide by three, so an incomplete triangle
    // cannot be the cause of the refusal.
    auto repeat_tris = [&](size_t n) {
        std::vector<uint16_t> out;
        while (out.size() < n) out.push_back(tris[out.size() % tris.size()]);
        return out;
    };
    auto repeat_quads = [&](size_t n) {
        std::vector<uint8_t> out;
        while (out.size() < n) out.push_back(kCubeQuads[out.size() % kCubeQuads.size()]);
        return out;
    };
    std::vector<uint16_t> last_beyond = tris;
    last_beyond.back() = 8;
    std::vector<uint8_t> corner_at_count = kCubeQuads, fourth_beyond = kCubeQuads;
    // A corner equal to the vertex count of 8 tests the exact edge of the range.
    corner_at_count[5] = 8;
    // The fourth corner of the first quad is spoilt, to show that the check does not stop after
    // three as it would for a triangle.
    fourth_beyond[3] = 20;
    const vec4 m = material(0, 0, 1, 0);
    struct Case {
        const char* what;
        // Borrowed from the vectors above, which have to outlive the table; the index lists are
        // held by value.
        const void* vertices;
        uint32_t vertex_count, stride;
        std::vector<uint16_t> tri_list;  // used when no quad list is given
        std::vector<uint8_t> quad_list;
        int32_t want;
    };
    const Case cases[] = {
        {"33 vertices", cube33.data(), 33, 12, tris, {}, kPhysInvalidArg},
        {"32 vertices", cube32.data(), 32, 12, tris, {}, 0},
        {"stride below a vertex", packed.data(), 8, 8, tris, {}, kPhysInvalidArg},
        {"index beyond in the last triangle", kCube.data(), 8, 12, last_beyond, {}, kPhysInvalidArg},
        {"183 triangle indices", kCube.data(), 8, 12, repeat_tris(183), {}, kPhysInvalidArg},
        {"180 triangle indices", kCube.data(), 8, 12, repeat_tris(180), {}, 0},
        {"244 quad bytes", kCube.data(), 8, 12, {}, repeat_quads(244), kPhysInvalidArg},
        {"240 quad bytes", kCube.data(), 8, 12, {}, repeat_quads(240), 0},
        {"quad corner equal to the count", kCube.data(), 8, 12, {}, corner_at_count, kPhysInvalidArg},
        {"fourth quad corner beyond", kCube.data(), 8, 12, {}, fourth_beyond, kPhysInvalidArg},
    };
    for (const Case& c : cases) {
        // A new body for each case, so that an accepted build cannot leave its hull behind for the
        // next refusal.
        cphys_rigid_convex h;
        // An empty quad list selects the triangle build, so each row fills exactly one of the two
        // lists.
        const int32_t rc = c.quad_list.empty()
                               ? h.build_convex_triangles(c.vertices, c.vertex_count, c.stride, c.tri_list.data(),
                                                          uint32_t(c.tri_list.size()), m)
                               : h.build_convex_quads(c.vertices, c.vertex_count, c.stride, c.quad_list.data(),
                                                      uint32_t(c.quad_list.size()), m);
        EXPECT_EQ(rc, c.want) << c.what;
        if (c.want != 0) {
            EXPECT_EQ(h.flags, kBodyNotBuilt) << c.what;
            EXPECT_EQ(h.vertex_count, 0u) << c.what;
        } else {
            EXPECT_GT(h.mass(), 0.0f) << c.what;
        }
    }
}

// A hull as flat as a thin box is thin, like the box itself.
TEST(RigidKinds, FlatHullIsThin) {
    std::vector<std::array<float, 3>> flat = kCube;
    // Squeezes the y half size from 1 to 0.02 and leaves x and z alone.
    for (auto& v : flat) v[1] *= 0.02f;
    cphys_rigid_convex h;
    ASSERT_EQ(h.build_convex_quads(flat.data(), 8, 12, kCubeQuads.data(), 24, material(0, 0, 1, 0)), 0);
    EXPECT_NEAR(h.thickness(), 0.02f, 1e-5f);
    EXPECT_NE(h.flags & kBodyThin, 0u);
    // The unsqueezed cube is the counterpart, showing that the flag comes from the flatness and
    // not from the quad build.
    cphys_rigid_convex cube;
    ASSERT_EQ(cube.build_convex_quads(kCube.data(), 8, 12, kCubeQuads.data(), 24, material(0, 0, 1, 0)), 0);
    EXPECT_EQ(cube.flags & kBodyThin, 0u);
}

TEST(RigidKinds, PreparedHullInBothByteOrders) {
    zelk_test::CookedConvex c = zelk_test::cooked_cube(0.5f);
    c.flags = kBodyFullInertia | kBodyRotation;
    // Six words in the order xx, yy, zz, xy, yz, zx. The checks below find them unchanged in the
    // inverse inertia, so the record holds the inverse already and the build does not invert it.
    c.inertia = {6, 5, 4, 0.5f, 0.25f, 0.125f};
    c.thickness = 0.5f;
    const vec4 m = material(0.1f, 0.2f, 1, 0);
    auto le = zelk_test::write_cooked_convex(c);
    c.big_endian = true;
    auto be = zelk_test::write_cooked_convex(c);
    cphys_rigid_convex a, b;
    ASSERT_EQ(a.build_convex_prepared(le.data(), le.size(), m), 0);
    ASSERT_EQ(b.build_convex_prepared(be.data(), be.size(), m), 0);
    for (const cphys_rigid_convex* h : {&a, &b}) {
        // The mass is not read from the record: its volume of 1 times the density of 1000 gives
        // it.
        EXPECT_NEAR(h->mass(), 1000.0f, 1e-3f);
        // The thin bit is masked out, as this check is about the bits that the record itself
        // carries.
        EXPECT_EQ(h->flags & ~kBodyThin, kBodyRotation | kBodyFullInertia);
        EXPECT_EQ(h->inverse_inertia.row[0].x, 6.0f);
        EXPECT_EQ(h->inverse_inertia.row[0].y, 0.5f);
        EXPECT_EQ(h->inverse_inertia.row[1].z, 0.25f);
        EXPECT_EQ(h->inverse_inertia.row[2].x, 0.125f);
        EXPECT_EQ(h->thickness(), 0.5f);
        EXPECT_EQ(h->extents.w, c.equal_radius);
        EXPECT_EQ(h->vertex_count, 8u);
    }
    // Comparing raw bytes covers the entire hull, including array slots and padding that no field
    // check reaches, so both byte orders must decode to identical memory.
    EXPECT_EQ(0, std::memcmp(static_cast<const phys::cswconvex*>(&a), static_cast<const phys::cswconvex*>(&b),
                             sizeof(phys::cswconvex)));

    cphys_rigid_convex wrong;
    // A null record is an invalid argument, while a record that is present but has the wrong
    // version or is too short gives `kPhysAbort`.
    EXPECT_EQ(wrong.build_convex_prepared(nullptr, 0, m), kPhysInvalidArg);
    auto v2 = zelk_test::write_cooked_convex(zelk_test::cooked_cube(0.5f));
    v2[0] = 2;
    EXPECT_EQ(wrong.build_convex_prepared(v2.data(), v2.size(), m), kPhysAbort);
    auto small = zelk_test::write_cooked_convex(zelk_test::cooked_cube(0.5f));
    EXPECT_EQ(wrong.build_convex_prepared(small.data(), small.size() - 3, m), kPhysAbort);
    EXPECT_EQ(wrong.flags, kBodyNotBuilt);
}

// A prepared hull that gives no mass is refused before anything of the record reaches the body.
TEST(RigidKinds, PreparedHullWithoutMassLeavesTheBodyAlone) {
    auto rec = zelk_test::write_cooked_convex(zelk_test::cooked_cube(0.5f));
    cphys_rigid_convex h;
    // Density and mass are both zero, so the record's volume cannot lead to a mass.
    EXPECT_EQ(h.build_convex_prepared(rec.data(), rec.size(), material(0.1f, 0.2f, 0, 0)), kPhysInvalidArg);
    EXPECT_EQ(h.vertex_count, 0u);
    EXPECT_EQ(h.face_count, 0u);
    EXPECT_EQ(h.flags, kBodyNotBuilt);
}

// The record's flag bits reach the body, less the not-built bit: the built body places.
TEST(RigidKinds, PreparedHullNeverCarriesTheNotBuiltBit) {
    zelk_test::CookedConvex c = zelk_test::cooked_cube(0.5f);
    c.flags = kBodyNotBuilt | kBodyCylinder;
    auto rec = zelk_test::write_cooked_convex(c);
    cphys_rigid_convex h;
    ASSERT_EQ(h.build_convex_prepared(rec.data(), rec.size(), material(0, 0, 1, 0)), 0);
    EXPECT_EQ(h.flags & kBodyNotBuilt, 0u);
    EXPECT_NE(h.flags & kBodyCylinder, 0u);
    // With the not-built bit carried over from the record, this would return
    // `kPhysNotInitialized`.
    EXPECT_EQ(h.place(vec4{0, 1, 0, 0}, vec4{}), 0);
    EXPECT_FLOAT_EQ(h.position.y, 1.0f);
}

// Children for compound tests.
std::unique_ptr<cphys_child_shape> sphere_child(float r, const vec4* m, vec4 at) {
    // The caller keeps ownership. A compound is given only the raw pointer, so the tests hold the
    // child for as long as the compound is in use.
    auto c = std::make_unique<cphys_child_shape>();
    EXPECT_EQ(build_child_sphere(c.get(), r, m), 0);
    set_child_pose(c.get(), at, vec4{0, 0, 0, 1});
    return c;
}

TEST(Compound, MixedChildMassesFail) {
    const vec4 with_mass = material(0, 0, 0, 2.0f);
    auto a = sphere_child(0.5f, &with_mass, vec4{-1, 0, 0, 0});
    auto b = sphere_child(0.5f, nullptr, vec4{1, 0, 0, 0});
    cphys_rigid_complex c;
    ASSERT_EQ(c.build_compound(2, material(0.2f, 0.5f, 1, 0)), 0);
    EXPECT_EQ(c.add_child(a.get()), 0);
    // The mixture is noticed when the second and last expected child completes the compound. That
    // child is already counted by then, so the count is 2 even though the call fails.
    EXPECT_EQ(c.add_child(b.get()), kPhysFail);
    EXPECT_EQ(c.child_count, 2);
    EXPECT_EQ(c.extents.x, 0.0f) << "no mass properties";
}

TEST(Compound, MixedChildMaterialsFailAndKeepTheChildrenAsTheyWere) {
    // `bare` differs by having zero in x and y, which counts as bringing no surface values of its
    // own; both have a density.
    const vec4 with_material = material(0.3f, 0.6f, 1, 0), bare = material(0, 0, 1, 0);
    auto a = sphere_child(0.5f, &with_material, vec4{-1, 0, 0, 0});
    auto b = sphere_child(0.5f, &bare, vec4{1, 0, 0, 0});
    cphys_rigid_complex c;
    cphys_child_shape* list[2] = {a.get(), b.get()};
    EXPECT_EQ(c.build_compound_with_children(list, 2, material(0.1f, 0.2f, 1, 0)), kPhysFail);
    EXPECT_FLOAT_EQ(a->local_position.x, -1.0f);
    // The compound's 0.1 must not have been written into the bare child before the mixture was
    // found.
    EXPECT_FLOAT_EQ(b->material.x, 0.0f);
    EXPECT_EQ(c.mass(), 0.0f);
}

TEST(Compound, ChildMaterialsCombineByMeanAndGeometricMean) {
    const vec4 m1 = material(0.2f, 0.4f, 1, 0), m2 = material(0.4f, 0.9f, 1, 0);
    auto a = sphere_child(0.5f, &m1, vec4{-1, 0, 0, 0});
    auto b = sphere_child(0.5f, &m2, vec4{1, 0, 0, 0});
    cphys_rigid_complex c;
    cphys_child_shape* list[2] = {a.get(), b.get()};
    ASSERT_EQ(c.build_compound_with_children(list, 2, material(0, 0, 1, 0)), 0);
    // y takes the geometric mean, the root of 0.4 * 0.9 = 0.6, and x the plain mean of 0.2 and
    // 0.4. The compound's own zeros are not used, since the children bring their values.
    EXPECT_NEAR(c.material.y, 0.6f, 1e-6f);
    EXPECT_NEAR(c.material.x, 0.3f, 1e-6f);
    EXPECT_NEAR(c.mass(), 2 * 523.6f, 0.02f);
}

TEST(Compound, CentreOfMassBoundsAndSummedInertia) {
    const vec4 m1 = material(0, 0, 0, 1.0f), m3 = material(0, 0, 0, 3.0f);
    auto a = sphere_child(0.5f, &m1, vec4{-2, 0, 0, 0});
    auto b = sphere_child(0.5f, &m3, vec4{2, 0, 0, 0});
    cphys_rigid_complex c;
    // The compound gives neither density nor mass, so its mass of 4 is the sum of the children's 1
    // and 3.
    ASSERT_EQ(c.build_compound(2, material(0.1f, 0.2f, 0, 0)), 0);
    ASSERT_EQ(c.add_child(a.get()), 0);
    ASSERT_EQ(c.add_child(b.get()), 0);
    EXPECT_EQ(c.mass(), 4.0f);
    // Centre of mass at x = 1; children re-expressed around it.
    EXPECT_FLOAT_EQ(a->local_position.x, -3.0f);
    EXPECT_FLOAT_EQ(b->local_position.x, 1.0f);
    // The farthest point from the centre belongs to the child at -3, whose radius of 0.5 makes the
    // bounding radius 3.5.
    EXPECT_FLOAT_EQ(c.extents.y, 3.5f);
    // The box runs from -3.5 to 1.5, so its half size is 2.5 and its centre lies at -1 from the
    // centre of mass. Placed at x = 10, that centre is at 9.
    EXPECT_FLOAT_EQ(c.box_half.x, 2.5f);
    EXPECT_FLOAT_EQ(a->material.x, 0.1f) << "children take the compound's material";
    // Iyy = sum 0.4 m r^2 + m d^2 = 0.1 + 0.3 + 9 + 3.
    EXPECT_NEAR(c.inverse_inertia.row[0].y, 1.0f / 12.4f, 1e-6f);
    // About x the offsets add nothing, which leaves the spheres' own 0.1 + 0.3.
    EXPECT_NEAR(c.inverse_inertia.row[0].x, 1.0f / 0.4f, 1e-5f);
    ASSERT_EQ(c.place(vec4{10, 0, 0, 0}, vec4{}), 0);
    EXPECT_FLOAT_EQ(a->sphere.centre.x, 7.0f);
    EXPECT_FLOAT_EQ(b->sphere.centre.x, 11.0f);
    EXPECT_FLOAT_EQ(c.box_centre.x, 9.0f);
}

TEST(Compound, ChildCountLimitsAndFinishingOnTheLastExpectedChild) {
    const vec4 m = material(0.2f, 0.5f, 1, 0);
    std::vector<std::unique_ptr<cphys_child_shape>> kids;
    for (int i = 0; i < 16; ++i) kids.push_back(sphere_child(0.1f, &m, vec4{float(i), 0, 0, 0}));
    cphys_rigid_complex c;
    // A compound holds two to fifteen children, so 16 and 1 are the first counts beyond either
    // end.
    EXPECT_EQ(c.build_compound(16, m), kPhysInvalidArg);
    EXPECT_EQ(c.build_compound(1, m), kPhysInvalidArg);
    ASSERT_EQ(c.build_compound(15, m), 0);
    // The not-built bit is already gone before any child is added. A mass above zero, not this
    // flag, tells that the compound is complete.
    EXPECT_EQ(c.flags & kBodyNotBuilt, 0u);
    for (int i = 0; i < 14; ++i) ASSERT_EQ(c.add_child(kids[size_t(i)].get()), 0);
    EXPECT_EQ(c.mass(), 0.0f);
    ASSERT_EQ(c.add_child(kids[14].get()), 0);
    EXPECT_GT(c.mass(), 0.0f) << "the fifteenth child finished the compound";
    EXPECT_EQ(c.add_child(kids[15].get()), kPhysOutOfMemory);
    // A compound never set up takes no child.
    cphys_rigid_complex fresh;
    EXPECT_EQ(fresh.add_child(kids[0].get()), kPhysNotInitialized);
    EXPECT_EQ(fresh.child_count, 0);
}

TEST(Compound, CylinderChildrenBuildAsHullsAndTheAnalyticKindIsRefused) {
    const vec4 m = material(0.2f, 0.5f, 1, 0);
    cphys_child_shape cyl;
    ASSERT_EQ(build_child_cylinder(&cyl, 0.5f, 1.0f, &m), 0);
    EXPECT_EQ(cyl.kind, kShapeCylinder);
    cphys_rigid_complex c;
    ASSERT_EQ(c.build_compound(2, m), 0);
    // The analytic cylinder builds well as a child shape by itself; it is the compound that turns
    // it away, before counting it.
    EXPECT_EQ(c.add_child(&cyl), kPhysInvalidArg);
    EXPECT_EQ(c.child_count, 0);
    auto hull = std::make_unique<cphys_child_shape>();
    ASSERT_EQ(build_child_cylinder_hull(hull.get(), 16, 0.5f, 1.0f, &m), 0);
    // The same cylinder made as a 16-sided hull reports the convex kind, which is what lets the
    // compound accept it.
    EXPECT_EQ(hull->kind, kShapeConvex);
    EXPECT_EQ(hull->convex.vertex_count, 32u);
    auto ball = sphere_child(0.5f, &m, vec4{0, 2, 0, 0});
    ASSERT_EQ(c.add_child(hull.get()), 0);
    ASSERT_EQ(c.add_child(ball.get()), 0);
    EXPECT_GT(c.mass(), 0.0f);
}

// A convex child from a cooked hull record reads the same in both byte orders and takes the record's volume,
// radius and thickness (its mass from the density); a record the child build refuses leaves the child as it
// was, the kind and hull of its earlier build included.
TEST(Compound, PreparedHullChildrenInBothOrdersAndRefusalsKeepTheChild) {
    const vec4 m = material(0.2f, 0.5f, 1, 0);
    zelk_test::CookedConvex cube = zelk_test::cooked_cube(0.5f);
    cube.thickness = 0.4f;
    cube.inertia = {5, 5, 5, 0, 0, 0};  // words beside the volume that a child build does not read
    std::unique_ptr<cphys_child_shape> kids[2];
    for (int big = 0; big < 2; ++big) {
        cube.big_endian = big != 0;
        auto rec = zelk_test::write_cooked_convex(cube);
        kids[big] = std::make_unique<cphys_child_shape>();
        // Posed before it is built, the reverse of the usual order, to show that the build does
        // not reset the pose.
        set_child_pose(kids[big].get(), vec4{0, 3, 0, 0}, vec4{0, 0, 0, 1});
        ASSERT_EQ(build_child_convex_prepared(kids[big].get(), rec.data(), rec.size(), &m), 0) << big;
        const cphys_child_shape& k = *kids[big];
        EXPECT_EQ(k.kind, kShapeConvex);
        EXPECT_EQ(k.convex.vertex_count, 8u);
        EXPECT_EQ(k.convex.face_count, 6u);
        EXPECT_FLOAT_EQ(k.volume, 1.0f);
        // Half the diagonal of a cube with half size 0.5, about 0.866.
        EXPECT_FLOAT_EQ(k.bounding_radius, 0.5f * 1.7320508f);
        EXPECT_FLOAT_EQ(k.thickness, 0.4f);
        EXPECT_FLOAT_EQ(k.material.w, 1000.0f);
        EXPECT_FLOAT_EQ(k.local_position.y, 3.0f) << "the pose set before the build stays";
    }
    for (uint32_t i = 0; i < 8; ++i) {
        // Exact equality is right here, since both records hold the same numbers and differ only
        // in byte order.
        EXPECT_EQ(kids[0]->convex.vertices[i].x, kids[1]->convex.vertices[i].x) << i;
        EXPECT_EQ(kids[0]->convex.vertices[i].y, kids[1]->convex.vertices[i].y) << i;
        EXPECT_EQ(kids[0]->convex.vertices[i].z, kids[1]->convex.vertices[i].z) << i;
    }

    auto ball = sphere_child(0.25f, &m, vec4{1, 0, 0, 0});
    // A copy taken before the refusals. The same ball goes through all the cases, so a change made
    // by any one of them shows up in the checks.
    const cphys_child_shape before = *ball;
    auto v2 = zelk_test::write_cooked_convex(zelk_test::cooked_cube(0.5f));
    // Overwrites the first byte of the record, where this byte order keeps the version.
    v2[0] = 2;
    auto whole = zelk_test::write_cooked_convex(zelk_test::cooked_cube(0.5f));
    zelk_test::CookedConvex bad_face = zelk_test::cooked_cube(0.5f);
    bad_face.faces[2].corners[1] = 9;  // a corner past the eight vertices
    auto corner = zelk_test::write_cooked_convex(bad_face);
    struct Case {
        const char* what;
        void* record;
        size_t size;
        int32_t want;
    };
    const Case cases[] = {
        {"no record", nullptr, 0, kPhysInvalidArg},
        {"wrong version", v2.data(), v2.size(), kPhysAbort},
        {"short record", whole.data(), whole.size() - 3, kPhysAbort},
        {"corner out of range", corner.data(), corner.size(), kPhysAbort},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(build_child_convex_prepared(ball.get(), c.record, c.size, &m), c.want) << c.what;
        EXPECT_EQ(ball->kind, kShapeSphere) << c.what;
        EXPECT_EQ(ball->sphere.centre.w, before.sphere.centre.w) << c.what;
        EXPECT_EQ(ball->volume, before.volume) << c.what;
        EXPECT_EQ(ball->material.w, before.material.w) << c.what;
        EXPECT_EQ(ball->local_position.x, before.local_position.x) << c.what;
        // Most telling for the record with the bad corner, whose vertices are good: none of them
        // may have reached the child.
        EXPECT_EQ(ball->convex.vertex_count, 0u) << c.what;
    }

    // Both hull children make a compound.
    cphys_rigid_complex c;
    ASSERT_EQ(c.build_compound(2, m), 0);
    // Moves the second cube to the other side, as both were posed at y = 3.
    set_child_pose(kids[1].get(), vec4{0, -3, 0, 0}, vec4{0, 0, 0, 1});
    ASSERT_EQ(c.add_child(kids[0].get()), 0);
    ASSERT_EQ(c.add_child(kids[1].get()), 0);
    // Two cubes of one cubic metre at a density of 1000 weigh 2000.
    EXPECT_FLOAT_EQ(c.mass(), 2000.0f);
}

TEST(Compound, PreparedRecordInBothOrdersAndRefusals) {
    zelk_test::PreparedCompound p;
    // The values are chosen to differ from what two such spheres would give, so the checks show
    // that they come from the record and are not worked out from the children.
    p.flags = 0;
    p.centre_offset = {0.5f, 0, 0};
    p.radius = 2.0f;
    p.box_half = {2, 1, 1};
    p.inverse_inertia = {1, 2, 3, 0, 0, 0};
    p.volume = 1.0f;
    p.thickness = 0.25f;
    p.equal_radius = 0.62f;
    const vec4 m = material(0.2f, 0.5f, 1, 0);
    for (bool big : {false, true}) {
        p.big_endian = big;
        auto rec = zelk_test::write_prepared_compound(p);
        auto a = sphere_child(0.5f, &m, vec4{-1, 0, 0, 0});
        auto b = sphere_child(0.5f, &m, vec4{1, 0, 0, 0});
        cphys_rigid_complex c;
        // The record is attached before any child is there, and the children are then added up to
        // the announced two.
        ASSERT_EQ(c.attach_prepared_compound(rec.data(), rec.size(), 2, m), 0);
        ASSERT_EQ(c.add_child(a.get()), 0);
        ASSERT_EQ(c.add_child(b.get()), 0);
        // The record's centre offset of 0.5 is subtracted from the child's x of -1.
        EXPECT_FLOAT_EQ(a->local_position.x, -1.5f) << big;
        EXPECT_FLOAT_EQ(c.inverse_inertia.row[0].y, 2.0f);
        EXPECT_FLOAT_EQ(c.thickness(), 0.25f);
        EXPECT_FLOAT_EQ(c.extents.w, 0.62f);
        EXPECT_FLOAT_EQ(c.extents.y, 2.0f);
    }
    // A record carrying the full-inertia flag gives the whole symmetric matrix.
    p.big_endian = true;
    p.flags = kBodyFullInertia;
    p.inverse_inertia = {1, 2, 3, 0.5f, 0.25f, 0.125f};
    {
        auto rec = zelk_test::write_prepared_compound(p);
        auto a = sphere_child(0.5f, &m, vec4{-1, 0, 0, 0});
        auto b = sphere_child(0.5f, &m, vec4{1, 0, 0, 0});
        cphys_child_shape* kids[2] = {a.get(), b.get()};
        cphys_rigid_complex c;
        // This form takes the children along with the record, so no `add_child` calls follow.
        ASSERT_EQ(c.attach_prepared_compound(rec.data(), rec.size(), kids, 2, m), 0);
        EXPECT_NE(c.flags & kBodyFullInertia, 0u);
        EXPECT_EQ(c.inverse_inertia.row[0].y, 0.5f);
        EXPECT_EQ(c.inverse_inertia.row[1].z, 0.25f);
        EXPECT_EQ(c.inverse_inertia.row[2].x, 0.125f);
        EXPECT_EQ(c.inverse_inertia.row[2].z, 3.0f);
    }
    // `p` is shared by the blocks that follow, so a flag set for one case has to be put back.
    p.flags = 0;
    // Wrong version or short record: E_ABORT, nothing changed.
    p.big_endian = false;
    p.version = 2;
    auto v2 = zelk_test::write_prepared_compound(p);
    cphys_rigid_complex c;
    // `c` receives each refused record from here on and must still be unbuilt at the end.
    EXPECT_EQ(c.attach_prepared_compound(v2.data(), v2.size(), 2, m), kPhysAbort);
    EXPECT_EQ(c.flags, kBodyNotBuilt);
    p.version = 1;
    auto v1 = zelk_test::write_prepared_compound(p);
    EXPECT_EQ(c.attach_prepared_compound(v1.data(), 79, 2, m), kPhysAbort);
    // A null record gives `kPhysAbort` here, unlike the prepared hull builds, which answer a null
    // record with `kPhysInvalidArg`.
    EXPECT_EQ(c.attach_prepared_compound(nullptr, 80, 2, m), kPhysAbort);
    {
        // The record's flag bits never mark the compound as not built.
        p.flags = kBodyNotBuilt;
        auto rec = zelk_test::write_prepared_compound(p);
        auto a = sphere_child(0.5f, &m, vec4{-1, 0, 0, 0});
        auto b = sphere_child(0.5f, &m, vec4{1, 0, 0, 0});
        cphys_child_shape* kids[2] = {a.get(), b.get()};
        cphys_rigid_complex built;
        ASSERT_EQ(built.attach_prepared_compound(rec.data(), rec.size(), kids, 2, m), 0);
        EXPECT_EQ(built.flags & kBodyNotBuilt, 0u);
        EXPECT_EQ(built.place(vec4{0, 1, 0, 0}, vec4{}), 0);
        p.flags = 0;
    }
    {
        // A child list with a kind no compound holds is refused before the record is used.
        const vec4 bare = material(0.2f, 0.5f, 1, 0);
        cphys_child_shape cyl;
        ASSERT_EQ(build_child_cylinder(&cyl, 0.5f, 1.0f, &bare), 0);
        auto ball = sphere_child(0.5f, &m, vec4{1, 0, 0, 0});
        // The good ball comes first, so a child count of zero shows that the whole list is checked
        // before any child is taken.
        cphys_child_shape* kids[2] = {ball.get(), &cyl};
        auto rec = zelk_test::write_prepared_compound(p);
        cphys_rigid_complex refused;
        EXPECT_EQ(refused.attach_prepared_compound(rec.data(), rec.size(), kids, 2, m), kPhysInvalidArg);
        EXPECT_EQ(refused.flags, kBodyNotBuilt);
        EXPECT_EQ(refused.child_count, 0);
    }
    p.high_order_byte = 1;  // both order bytes hold the version: no order can be told
    auto equal = zelk_test::write_prepared_compound(p);
    EXPECT_EQ(c.attach_prepared_compound(equal.data(), equal.size(), 2, m), kPhysAbort);
    EXPECT_EQ(c.flags, kBodyNotBuilt);
}

// The compound's thickness is its children's mean, its equal-volume radius that of their summed volume.
TEST(Compound, ThicknessAndEqualRadiusComeFromAllChildren) {
    const vec4 one = material(0, 0, 0, 1.0f);
    auto small = sphere_child(0.5f, &one, vec4{-2, 0, 0, 0});
    auto large = sphere_child(1.0f, &one, vec4{2, 0, 0, 0});
    cphys_child_shape* list[2] = {small.get(), large.get()};
    cphys_rigid_complex c;
    ASSERT_EQ(c.build_compound_with_children(list, 2, material(0.2f, 0.5f, 0, 0)), 0);
    // The mean of the radii 0.5 and 1.0, not weighted by mass or volume.
    EXPECT_FLOAT_EQ(c.thickness(), 0.75f);
    const float volume = small->volume + large->volume;
    EXPECT_FLOAT_EQ(c.extents.x, volume);
    // In terms of the radii this is the cube root of 0.125 + 1, about 1.04.
    EXPECT_NEAR(c.extents.w, std::cbrt(0.75f * volume / 3.14159265f), 1e-5f);
}

// A child turned about z brings its products of inertia along: box children lying along (1, 1, 0) give a
// negative xy term, so the stored inverse has a positive one.
TEST(Compound, TurnedChildrenTurnTheirInertia) {
    const vec4 one = material(0, 0, 0, 1.0f);
    // Sine and cosine of 22.5 degrees, half the turn.
    const float s = 0.38268343f, w = 0.92387953f;  // 45 degrees about z
    cphys_child_shape a, b;
    ASSERT_EQ(build_child_box(&a, 2, 1, 1, &one), 0);
    ASSERT_EQ(build_child_box(&b, 2, 1, 1, &one), 0);
    // Equal masses at opposite offsets keep the centre of mass at the origin. With the offsets
    // along y they add to xx but not to xy, so the xy term comes from the turn alone.
    set_child_pose(&a, vec4{0, 2, 0, 0}, vec4{0, 0, s, w});
    set_child_pose(&b, vec4{0, -2, 0, 0}, vec4{0, 0, s, w});
    cphys_child_shape* list[2] = {&a, &b};
    cphys_rigid_complex c;
    ASSERT_EQ(c.build_compound_with_children(list, 2, material(0.2f, 0.5f, 0, 0)), 0);
    // A fatal check, because the off-diagonal terms read below have this meaning only with the
    // full-inertia flag; otherwise row 1 holds the world diagonal.
    ASSERT_NE(c.flags & kBodyFullInertia, 0u);
    // Each box: 2/3 and 5/3 about its own x and y, turned: 7/6 on both and -1/2 between them; the offsets
    // add 4 each about x. Sum: xx = 7/3 + 8, yy = 7/3, xy = -1, and z apart, so the inverse xy is 1 / (xx yy - 1).
    const float xx = 2.0f * (2.0f / 3.0f + 5.0f / 3.0f) / 2.0f + 8.0f, yy = 2.0f * (2.0f / 3.0f + 5.0f / 3.0f) / 2.0f;
    // With xx about 10.33 and yy about 2.33, the expected term is 1 / (24.11 - 1), about 0.043.
    EXPECT_NEAR(c.inverse_inertia.row[0].y, 1.0f / (xx * yy - 1.0f), 1e-5f);
    EXPECT_NEAR(c.inverse_inertia.row[1].x, 1.0f / (xx * yy - 1.0f), 1e-5f);
}

// Without masses of their own, children share the compound's mass by their volumes.
TEST(Compound, ChildrenShareTheMassByVolume) {
    // Neither density nor mass, so the children bring surface values but leave the mass to the
    // compound.
    const vec4 bare = material(0.2f, 0.5f, 0, 0);
    auto small = sphere_child(0.5f, &bare, vec4{-2, 0, 0, 0});
    auto large = sphere_child(1.0f, &bare, vec4{2, 0, 0, 0});
    cphys_child_shape* list[2] = {small.get(), large.get()};
    cphys_rigid_complex c;
    ASSERT_EQ(c.build_compound_with_children(list, 2, material(0.2f, 0.5f, 1, 0)), 0);
    EXPECT_NEAR(c.mass(), 1000.0f * (small->volume + large->volume), 0.5f);
    // The share is written back into the child: about 523.6 for the small sphere and 4188.8 for
    // the large one.
    EXPECT_NEAR(small->material.w, 1000.0f * small->volume, 0.05f);
    EXPECT_NEAR(large->material.w, 1000.0f * large->volume, 0.5f);
    // Twice the radius gives eight times the volume, and so eight times the mass.
    EXPECT_NEAR(large->material.w / small->material.w, 8.0f, 1e-4f);
    // The inverse mass in z has to be updated together with the mass, or the two would disagree.
    EXPECT_NEAR(small->material.z, 1.0f / small->material.w, 1e-9f);
}

}  // namespace
