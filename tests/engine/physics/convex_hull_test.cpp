/*
 * Builds convex hulls in three ways, from meshes, from cooked records and from boxes through a
 * small cache, and checks the tables that result. Mesh builds join coplanar triangles into quads
 * and then list the edges between faces, so the face and edge counts show whether merging worked.
 * Cooked records are written by a test helper in either byte order, and spoiled on purpose to see
 * that the loader refuses them. The loader may rewrite the buffer it is given, so the tests hand
 * it writable bytes.
 */
#include "engine/physics/convex_hull.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/physics/phys_geometry.h"
#include "tests/engine/physics/physics_fixture.h"
#include "tests/support/physics_record_writer.h"

namespace {

using phys::cswconvex;

// Owns one hull on the heap and clears it before use. The tests that compare whole records with
// memcmp need this: bytes that a load does not write must also match between two hulls.
struct Hull {
    std::unique_ptr<cswconvex> h = std::make_unique<cswconvex>();
    Hull() { phys::clear_hull(*h); }
    cswconvex* operator->() { return h.get(); }
    cswconvex& operator*() { return *h; }
};

using physics_test::cube_triangles;
using physics_test::kCube;
using physics_test::kCubeQuads;

// links packs three values into 16 bits: the lower face index in bits 10 to 15, the higher one in
// bits 4 to 9 and a mask in bits 0 to 3. For example (2 << 10) | (5 << 4) | 9 = 2137 gives 2137 >>
// 10 = 2, (2137 >> 4) & 63 = 5 and a mask of 9.
uint32_t first_link(const phys::convex_edge& e) { return e.links >> 10; }
uint32_t second_link(const phys::convex_edge& e) { return (e.links >> 4) & 63; }

// Twelve triangles have 18 edges; the six face diagonals disappear in the merge, which leaves 12.
TEST(ConvexHull, TwelveTriangleCubeMergesIntoSixQuadsWithTwelveLinkedEdges) {
    Hull h;
    const auto tris = cube_triangles();
    // The arguments after the vertices are their count and the stride in bytes, 12 for three
    // packed floats.
    const vqd::vec4 c = h->build_from_mesh(kCube.data(), 8, 12, tris.data(), uint32_t(tris.size()), phys::kHullTriangles16);
    EXPECT_FLOAT_EQ(c.x, 0.0f);
    ASSERT_EQ(h->face_count, 6u);
    ASSERT_EQ(h->edge_count, 12u);
    for (uint32_t f = 0; f < 6; ++f) {
        EXPECT_NE(h->faces[f].corners[3], phys::kNoCorner) << f;
        // The mask in edge record f belongs to face f, not to edge f, so a change to how edges are
        // stored must keep these bits with the face's index.
        EXPECT_EQ(h->edges[f].links & 15, 15) << "face " << f << " mask";
    }
    for (uint32_t e = 0; e < 12; ++e) {
        EXPECT_LT(h->edges[e].a, h->edges[e].b);
        EXPECT_LT(first_link(h->edges[e]), 6u) << e;
        EXPECT_LT(second_link(h->edges[e]), 6u) << e;
        EXPECT_LT(first_link(h->edges[e]), second_link(h->edges[e])) << "lower face in the high bits";
    }
    // w of the centre holds the bounding radius: the distance from the centre of this cube to a
    // corner, sqrt(3).
    EXPECT_FLOAT_EQ(h->centre.w, 1.7320508f);
    EXPECT_FLOAT_EQ(h->box_half.x, 1.0f);
    // Every merged face keeps an outward unit normal.
    for (uint32_t f = 0; f < 6; ++f) {
        const vqd::vec4 n = phys::face_normal_of(*h, h->faces[f]);
        const vqd::vec4 v = h->vertices[h->faces[f].corners[0]];
        // For a cube of half size 1 the product is 1 when the normal is of unit length and points
        // outwards, and -1 when a merge has reversed the winding.
        EXPECT_GT(ct::dot(n, v), 0.9f);
    }
}

TEST(ConvexHull, SixQuadCubeBuildsWithoutMerging) {
    Hull h;
    h->build_from_mesh(kCube.data(), 8, 12, kCubeQuads.data(), 24, phys::kHullQuads8);
    EXPECT_EQ(h->face_count, 6u);
    EXPECT_EQ(h->edge_count, 12u);
    // Quads given as input keep their corner order, byte for byte.
    for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(0, std::memcmp(h->faces[f].corners, &kCubeQuads[4 * f], 4));
}

TEST(ConvexHull, HexagonalFanMergesIntoTwoQuadsAndDropsTheirDiagonal) {
    // A flat hexagon in the plane y = 0, normal +y, fanned from vertex 0.
    std::vector<std::array<float, 3>> v;
    for (int i = 0; i < 6; ++i) {
        // The angle runs backwards so that the winding gives +y: (v1 - v0) x (v2 - v0) has y =
        // 1.299 - 0.433 = +0.866.
        const float a = -float(i) * 3.14159265f / 3.0f;
        v.push_back({std::cos(a), 0.0f, std::sin(a)});
    }
    const std::vector<uint16_t> fan = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
    Hull h;
    h->build_from_mesh(v.data(), 6, 12, fan.data(), 12, phys::kHullTriangles16);
    // Triangles 0 and 1 join into 0-1-2-3, triangles 2 and 3 into 0-3-4-5. A face holds four
    // corners at most, so the two quads cannot join any further.
    ASSERT_EQ(h->face_count, 2u);
    EXPECT_NE(h->faces[0].corners[3], phys::kNoCorner);
    EXPECT_NE(h->faces[1].corners[3], phys::kNoCorner);
    // Outline only, the shared diagonal (0, 3) left out; the fan is open, so its rim edge 5 -> 0 runs only
    // downwards and is not listed either.
    EXPECT_EQ(h->edge_count, 5u);
    for (uint32_t e = 0; e < h->edge_count; ++e)
        EXPECT_FALSE(h->edges[e].a == 0 && h->edges[e].b == 3);
}

TEST(ConvexHull, TriangleMergesOnlyWithItsFirstCoplanarNeighbour) {
    // Three coplanar triangles in a strip: 0 shares an edge with 1 and with 2.
    const std::vector<std::array<float, 3>> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}};
    // Triangle 0 meets triangle 1 along 0-2 and triangle 2 along 0-1. The first match uses it up,
    // which leaves triangle 2 alone although it lies in the same plane.
    const std::vector<uint16_t> t = {0, 1, 2, 0, 2, 3, 1, 0, 4};
    Hull h;
    h->build_from_mesh(v.data(), 5, 12, t.data(), 9, phys::kHullTriangles16);
    ASSERT_EQ(h->face_count, 2u);
    EXPECT_NE(h->faces[0].corners[3], phys::kNoCorner);
    EXPECT_EQ(h->faces[1].corners[3], phys::kNoCorner);
    EXPECT_EQ(h->faces[1].corners[0], 1);  // the third triangle, unmerged
}

// A low pyramid's sides meet at a shallow angle but are not coplanar: only the two base triangles merge.
TEST(ConvexHull, ShallowNeighboursStayApart) {
    // The apex is only 0.5 above a base of half size 1. The normals of neighbouring sides, such as
    // (0, 2, 1) and (1, 2, 0) over sqrt(5), have a dot product of 0.8, so a loose coplanarity test
    // would join them.
    const std::vector<std::array<float, 3>> v = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 0.5f, 0}};
    const std::vector<uint16_t> t = {0, 1, 2, 2, 3, 0, 2, 1, 4, 3, 2, 4, 0, 3, 4, 1, 0, 4};
    Hull h;
    h->build_from_mesh(v.data(), 5, 12, t.data(), uint32_t(t.size()), phys::kHullTriangles16);
    EXPECT_EQ(h->face_count, 5u);
    // Four base edges and four rising to the apex; the base diagonal is gone.
    EXPECT_EQ(h->edge_count, 8u);
    EXPECT_NE(h->faces[0].corners[3], phys::kNoCorner) << "the base is one quad";
    for (uint32_t f = 1; f < h->face_count; ++f) EXPECT_EQ(h->faces[f].corners[3], phys::kNoCorner) << f;
}

// The pose goes to the world-space data: vertices, box, normals and both centres. The radius in
// centre.w does not change under a rotation and must survive the new centre being written.
TEST(ConvexHull, PoseUpdateMovesVerticesBoxAndNormals) {
    Hull h;
    h->build_from_mesh(kCube.data(), 8, 12, kCubeQuads.data(), 24, phys::kHullQuads8);
    // A quarter turn about y: +x becomes -z.
    const float s = std::sqrt(0.5f);
    const ct::rotation3 r = ct::rotation_from_quat(vqd::vec4{0, s, 0, s});
    h->pose_update(r, vqd::vec4{10, 0, 0, 0}, vqd::vec4{9, 0, 0, 0});
    EXPECT_FLOAT_EQ(h->centre.x, 10.0f);
    EXPECT_FLOAT_EQ(h->centre.w, 1.7320508f);
    EXPECT_FLOAT_EQ(h->previous_centre.x, 9.0f);
    EXPECT_NEAR(h->box_centre.x, 10.0f, 1e-5f);
    EXPECT_NEAR(h->box_half.z, 1.0f, 1e-5f);
    // Face 4 was +x.
    EXPECT_NEAR(h->faces[4].normal[2], -1.0f, 1e-5f);
    // The local vertices keep their built values. Writing turned ones back would make the next
    // update turn the hull twice.
    EXPECT_NEAR(h->local_vertices[1].x, 1.0f, 1e-6f);
}

// Loading swaps a foreign record in place, so the buffer itself changes; afterwards it must equal
// the native one byte for byte.
TEST(CookedConvex, BothByteOrdersLoadTheSameRecord) {
    zelk_test::CookedConvex c = zelk_test::cooked_cube(0.5f);
    auto le = zelk_test::write_cooked_convex(c);
    c.big_endian = true;
    auto be = zelk_test::write_cooked_convex(c);
    // Makes sure that the writer really produced two orders; without this the equality checks
    // below could pass without any swap.
    ASSERT_NE(le, be);
    Hull a, b;
    vqd::vec4 ca, cb;
    ASSERT_EQ(phys::load_cooked(*a, le.data(), le.size(), &ca), 0);
    ASSERT_EQ(phys::load_cooked(*b, be.data(), be.size(), &cb), 0);
    EXPECT_EQ(le, be) << "swapped in place to the native order, inertia words included";
    EXPECT_EQ(0, std::memcmp(a.h.get(), b.h.get(), sizeof(cswconvex)));
    EXPECT_EQ(a->vertex_count, 8u);
    EXPECT_EQ(a->face_count, 6u);
    EXPECT_EQ(a->edge_count, 12u);
    EXPECT_FLOAT_EQ(a->centre.w, 0.5f * 1.7320508f);
    EXPECT_FLOAT_EQ(a->local_vertices[6].x, 0.5f);
    // A second load of the now-native data gives the same again.
    Hull again;
    // The order has to be recognised from the data on each load: swapping this buffer a second
    // time would spoil it. The centroid pointer may be null.
    ASSERT_EQ(phys::load_cooked(*again, be.data(), be.size(), nullptr), 0);
    EXPECT_EQ(0, std::memcmp(a.h.get(), again.h.get(), sizeof(cswconvex)));
}

// Null data is a success, not an error: the hull keeps its contents, shown by the 7, but the
// centroid is still set to zero.
TEST(CookedConvex, NullDataLeavesTheRecordAlone) {
    Hull h;
    h->vertex_count = 7;
    vqd::vec4 c{1, 1, 1, 1};
    EXPECT_EQ(phys::load_cooked(*h, nullptr, 0, &c), 0);
    EXPECT_EQ(h->vertex_count, 7u);
    EXPECT_FLOAT_EQ(c.x, 0.0f);
}

TEST(CookedConvex, RefusesDataThatDoesNotFit) {
    using Record = zelk_test::CookedConvex;
    using Bytes = std::vector<uint8_t>;
    // A case spoils either the record before it is written or the bytes after. The lambdas capture
    // nothing, so they convert to plain function pointers, and null means that the step is
    // skipped.
    struct Case {
        const char* what;
        void (*record)(Record&);  // before writing
        void (*bytes)(Bytes&);    // after writing
    };
    // Indices are checked against the record's own counts, not the array limits: with 8 vertices
    // corner 8 is already out, and with 6 faces so is link 6. 255 is allowed as a fourth corner,
    // where it marks a triangle, but not as a first one. With bytes 0 and 3 equal the byte order
    // cannot be told.
    const Case kCases[] = {
        {"version 2", nullptr, [](Bytes& b) { b[0] = 2, b[3] = 0xFF; }},
        {"equal order bytes", nullptr, [](Bytes& b) { b[0] = 3, b[3] = 3; }},
        {"33 vertices", [](Record& c) { c.vertex_count_override = 33; }, nullptr},
        {"61 faces", [](Record& c) { c.face_count_override = 61; }, nullptr},
        {"91 edges", [](Record& c) { c.edge_count_override = 91; }, nullptr},
        {"no vertices", [](Record& c) { c.vertex_count_override = 0; }, nullptr},
        {"more faces than bytes", [](Record& c) { c.face_count_override = 20; }, nullptr},
        {"block inside the header", [](Record& c) { c.vertex_offset_words = 10; }, nullptr},
        {"block past the end", nullptr, [](Bytes& b) { b[7] = 250; }},
        {"corner beyond the vertices", [](Record& c) { c.faces[2].corners[1] = 8; }, nullptr},
        {"deleted face", [](Record& c) { c.faces[0].corners[0] = 255; }, nullptr},
        {"fourth corner beyond", [](Record& c) { c.faces[3].corners[3] = 9; }, nullptr},
        {"edge vertex beyond", [](Record& c) { c.edges[5].b = 200; }, nullptr},
        {"face link beyond", [](Record& c) { c.edges[7].links = uint16_t((6 << 10) | (1 << 4)); }, nullptr},
        {"short header", nullptr, [](Bytes& b) { b.resize(40); }},
        {"truncated edges", nullptr, [](Bytes& b) { b.pop_back(); }},
        // Each of these holds all the bytes its counts call for: only the check named fails.
        {"empty record", [](Record& c) { c.vertices.clear(), c.faces.clear(), c.edges.clear(); }, nullptr},
        {"33 vertices present", [](Record& c) { c.vertices.resize(33, {0, 0, 0}); }, nullptr},
        {"61 faces present", [](Record& c) { c.faces.resize(61, c.faces[0]); }, nullptr},
        {"91 edges present", [](Record& c) { c.edges.resize(91, c.edges[0]); }, nullptr},
        {"corner equal to the count", [](Record& c) { c.faces[2].corners[0] = 8; }, nullptr},
        {"fourth corner equal to the count", [](Record& c) { c.faces[3].corners[3] = 8; }, nullptr},
        {"second face link beyond", [](Record& c) { c.edges[7].links = uint16_t((1 << 10) | (6 << 4)); }, nullptr},
    };
    for (bool big : {false, true}) {
        for (const Case& k : kCases) {
            // Each case starts from an intact cube, so exactly one thing is wrong with it.
            Record c = zelk_test::cooked_cube(1.0f);
            c.big_endian = big;
            if (k.record) k.record(c);
            Bytes bytes = zelk_test::write_cooked_convex(c);
            if (k.bytes) {
                // Byte spoils are written for the native order; bring a swapped record's word 0 over first.
                if (big) std::swap(bytes[0], bytes[3]), std::swap(bytes[1], bytes[2]);
                k.bytes(bytes);
                // The size test covers a spoil that shortens the buffer.
                if (big && bytes.size() >= 4) std::swap(bytes[0], bytes[3]), std::swap(bytes[1], bytes[2]);
            }
            Hull h;
            EXPECT_EQ(phys::load_cooked(*h, bytes.data(), bytes.size(), nullptr), vqd::kPhysAbort)
                << k.what << " big " << big;
            // A refused record must leave the hull empty, so that a caller cannot go on with
            // half-loaded tables.
            EXPECT_EQ(h->vertex_count, 0u) << k.what;
        }
    }
}

// The largest record the arrays hold loads whole: 32 vertices, 60 faces and 90 edges, the last of each in place.
TEST(CookedConvex, FullRecordLoadsEveryVertexFaceAndEdge) {
    // 60 and 90 are what a closed hull of 32 vertices has when all its faces are triangles: 2 * 32
    // - 4 faces and 3 * 32 - 6 edges.
    for (bool big : {false, true}) {
        zelk_test::CookedConvex c = zelk_test::cooked_cube(1.0f);
        c.big_endian = big;
        // The extra vertices and the repeated faces and edges below form no real hull. The loader
        // accepts them because it checks counts and indices, not shape.
        for (uint32_t i = 8; i < 32; ++i) c.vertices.push_back({0.01f * float(i), 0.5f, -0.25f});
        while (c.faces.size() < 60) c.faces.push_back(c.faces[c.faces.size() % 6]);
        c.faces[59].corners = {31, 30, 29, 255};
        while (c.edges.size() < 90) c.edges.push_back(c.edges[c.edges.size() % 12]);
        // 58 and 59 are the two highest face indices, close to the 63 that six bits can hold.
        c.edges[89] = zelk_test::CookedEdge{28, 31, uint16_t((58 << 10) | (59 << 4))};
        auto bytes = zelk_test::write_cooked_convex(c);
        Hull h;
        ASSERT_EQ(phys::load_cooked(*h, bytes.data(), bytes.size(), nullptr), 0) << big;
        EXPECT_EQ(h->vertex_count, 32u);
        EXPECT_EQ(h->face_count, 60u);
        EXPECT_EQ(h->edge_count, 90u);
        EXPECT_FLOAT_EQ(h->local_vertices[31].x, 0.31f);
        EXPECT_FLOAT_EQ(h->vertices[31].y, 0.5f);
        EXPECT_EQ(h->faces[59].corners[0], 31);
        EXPECT_EQ(h->faces[59].corners[3], 255);
        EXPECT_EQ(h->edges[89].a, 28);
        EXPECT_EQ(h->edges[89].b, 31);
        EXPECT_EQ(first_link(h->edges[89]), 58u);
        EXPECT_EQ(second_link(h->edges[89]), 59u);
    }
}

// The reader takes the box from its own words, copies faces and edges from their blocks and returns the mean of
// the stored vertices (which a compound child keeps as its centre).
TEST(CookedConvex, BoxEdgesAndCentroidComeFromTheRecord) {
    zelk_test::CookedConvex c = zelk_test::cooked_cube(0.5f);
    // Moves the cube off the origin, so the expected mean of its vertices is the shift itself, (1,
    // -0.25, 2).
    for (auto& v : c.vertices) v = {v[0] + 1.0f, v[1] - 0.25f, v[2] + 2.0f};
    // Differs on purpose from the bounds of the vertices, which would be 0.5 on each axis and
    // centred at z = 2. A loader that worked out the box itself would fail here.
    c.box_half = {0.5f, 0.75f, 1.25f};
    c.box_centre = {1.0f, -0.25f, 2.5f};
    // The low bits are set to 9 to show that the mask is copied along with the two faces.
    c.edges[3].links = uint16_t((2 << 10) | (5 << 4) | 9);
    for (bool big : {false, true}) {
        c.big_endian = big;
        auto bytes = zelk_test::write_cooked_convex(c);
        Hull h;
        vqd::vec4 centroid;
        ASSERT_EQ(phys::load_cooked(*h, bytes.data(), bytes.size(), &centroid), 0);
        EXPECT_FLOAT_EQ(centroid.x, 1.0f) << big;
        EXPECT_FLOAT_EQ(centroid.y, -0.25f);
        EXPECT_FLOAT_EQ(centroid.z, 2.0f);
        EXPECT_EQ(h->box_half.x, 0.5f);
        EXPECT_EQ(h->box_half.y, 0.75f);
        EXPECT_EQ(h->box_half.z, 1.25f);
        EXPECT_EQ(h->box_centre.x, 1.0f);
        EXPECT_EQ(h->box_centre.y, -0.25f);
        EXPECT_EQ(h->box_centre.z, 2.5f);
        for (size_t e = 0; e < c.edges.size(); ++e) {
            EXPECT_EQ(h->edges[e].a, c.edges[e].a) << e;
            EXPECT_EQ(h->edges[e].b, c.edges[e].b) << e;
            EXPECT_EQ(h->edges[e].links, c.edges[e].links) << e;
        }
        for (size_t f = 0; f < c.faces.size(); ++f) {
            EXPECT_EQ(h->faces[f].normal[1], c.faces[f].normal[1]) << f;
            EXPECT_EQ(h->faces[f].corners[2], c.faces[f].corners[2]) << f;
        }
    }
}

// Entries are matched by the box object, not by its contents: b3 has the same axes, sizes and
// centre as b1, yet it does not hit b1's entry.
TEST(BoxHullCache, SameBoxHitsNewBoxTakesTheLeastRecentlyUsedEntry) {
    phys::cbox b1, b2, b3;
    for (phys::cbox* b : {&b1, &b2, &b3}) {
        // Each axis carries its half extent in w, the same numbers as in half.
        b->axis[0] = vqd::vec4{1, 0, 0, 1};
        b->axis[1] = vqd::vec4{0, 1, 0, 2};
        b->axis[2] = vqd::vec4{0, 0, 1, 3};
        b->half = vqd::vec4{1, 2, 3, 0};
    }
    b2.centre = vqd::vec4{5, 0, 0, 0};
    phys::box_hull_entry entries[2] = {};
    uint32_t counter = 0;
    phys::box_hull_entry* e1 = phys::box_hull_cache_get(b1, entries, 2, &counter);
    EXPECT_FLOAT_EQ(e1->corners[0].x, -1.0f);
    EXPECT_FLOAT_EQ(e1->corners[0].y, 2.0f);
    EXPECT_FLOAT_EQ(e1->corners[0].z, 3.0f);
    EXPECT_FLOAT_EQ(e1->normals[5].z, -1.0f);
    // Corners in their order: signs of the x, y and z half extents.
    const int kSigns[8][3] = {{-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1},
                              {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}};
    for (int k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(e1->corners[k].x, float(kSigns[k][0]) * 1.0f) << k;
        EXPECT_FLOAT_EQ(e1->corners[k].y, float(kSigns[k][1]) * 2.0f) << k;
        EXPECT_FLOAT_EQ(e1->corners[k].z, float(kSigns[k][2]) * 3.0f) << k;
    }
    phys::box_hull_entry* e2 = phys::box_hull_cache_get(b2, entries, 2, &counter);
    EXPECT_NE(e1, e2);
    // 42 is a value that no corner of this box can have, so it survives only if the lookup does
    // not recompute the entry.
    e1->corners[0].x = 42.0f;  // a hit must not rewrite the corners
    EXPECT_EQ(phys::box_hull_cache_get(b1, entries, 2, &counter), e1);
    EXPECT_FLOAT_EQ(e1->corners[0].x, 42.0f);
    // The counter goes up on hits as well. This third call stamps e1 with 3, which makes e2 the
    // entry to replace for b3.
    EXPECT_EQ(e1->stamp, 3u);
    // b2's entry is now the older one.
    EXPECT_EQ(phys::box_hull_cache_get(b3, entries, 2, &counter), e2);
    EXPECT_EQ(e2->box, &b3);
}

}  // namespace
