/*
 * Exercises the collision queries over rigid-body images: shapes against a triangle, shapes
 * against a swept segment, and two sets of shapes against each other. A test builds an image in
 * memory, in little- or big-endian order, lets the reader prepare it in place, and passes the
 * prepared bytes to a query together with a root matrix. The queries take raw bytes, so the
 * preparation has to have succeeded first. Shapes tied to a named node are placed through a global
 * lookup hook, which one test replaces and puts back. The reader's own checks are tested directly
 * on unprepared images.
 */
#include "src/reactive_object/reactive_mesh_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "src/fighter/name_key.h"
#include "src/reactive_object/reactive_body_data.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "tests/support/rbb_writer.h"

namespace {
namespace mesh_queries_test {

using zelk_test::RbbShape;

// Matrices here keep the translation in their fourth row, as the near and far matrices of the last
// test show; this one leaves the shapes where their records put them.
constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// A prepared image of the shapes (the reader's own preparation).
struct Image {
    std::vector<uint8_t> bytes;
    FileRigidBodyData file{nullptr};
    // Prepare works on the vector's own storage, so the bytes that a test hands to a query are the
    // prepared ones. They must stay alive for the query, and ok has to be checked before it.
    Image(const std::vector<RbbShape>& shapes, bool big, const std::vector<std::string>& nodes = {}) {
        bytes = zelk_test::rbb_build(shapes, big, -1, nodes);
        ok = file.Prepare(bytes.data(), uint32_t(bytes.size()));
    }
    bool ok = false;
};

// A large triangle in the plane z = d, facing -z.
ct::triangle PlaneTriangle(float d, float x = 0.0f) {
    // The corner order gives the facing: (5, 10, 0) cross (10, 0, 0) is (0, 0, -100). At y = 0 the
    // triangle reaches 2.5 to either side of x.
    return MakeMeshTriangle(ct::vec4{x - 5, -5, d, 0}, ct::vec4{x, 5, d, 0}, ct::vec4{x + 5, -5, d, 0});
}

TEST(MeshQueries, FaceNormalsUseOneRefinedEstimate) {
    for (float s : {1e-6f, 0.01f, 1.0f, 2.0f, 12345.0f}) {
        SCOPED_TRACE(s);
        // An exact reciprocal root times the root is 1, so this bounds the relative error at 0.2
        // percent, from very small to large squared lengths.
        EXPECT_NEAR(FaceRsqrtEstimate(s) * std::sqrt(s), 1.0f, 2e-3f);
    }
    // A zero length has no finite reciprocal, and zero times infinity is not a number. A face with
    // collinear corners has a zero cross product and so needs its normal set to zero separately.
    EXPECT_FALSE(std::isfinite(FaceRsqrtEstimate(0.0f)));
    // Collinear corners: the zero normal, and the face is still built.
    const ct::triangle t = MakeMeshTriangle(ct::vec4{0, 0, 0, 0}, ct::vec4{1, 1, 1, 0}, ct::vec4{2, 2, 2, 0});
    EXPECT_EQ(t.normal.x, 0.0f);
    EXPECT_EQ(t.normal.y, 0.0f);
    EXPECT_EQ(t.normal.z, 0.0f);
    const ct::triangle u = MakeMeshTriangle(ct::vec4{0, 0, 0, 0}, ct::vec4{1, 0, 0, 0}, ct::vec4{1, 1, 0, 0});
    // The edges (1, 0, 0) and (1, 1, 0) cross to (0, 0, 1), so the normal's z shows the error of
    // the estimate directly.
    EXPECT_NEAR(u.normal.z, 1.0f, 2e-3f);
}

TEST(MeshQueries, EveryShapeKindTouchesATriangleNearItAndNotOneFarAway) {
    struct Case {
        const char* what;
        zelk_test::DescBytes shape;
    };
    const Case cases[] = {
        {"sphere", zelk_test::desc_sphere({0, 0, 0}, 0.5f)},
        {"box", zelk_test::desc_box({0, 0, 0}, {0.5f, 0.5f, 0.5f})},
        {"capsule", zelk_test::desc_capsule({0, 0, 0}, 0.5f, 0.5f)},
        {"cylinder", zelk_test::desc_cylinder({0, 0, 0}, 0.5f, 0.5f)},
        {"convex cube", zelk_test::desc_cube_mesh({0, 0, 0}, 0.5f)},
    };
    for (bool big : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (big ? " big-endian" : ""));
            Image image({RbbShape{c.shape, {}}}, big);
            ASSERT_TRUE(image.ok);
            // At the origin these shapes reach beyond 0.3 along z but not as far as 1.0, so the
            // first plane cuts them and the second clears them.
            EXPECT_EQ(ShapesHitTriangle(image.bytes.data(), kIdentity, nullptr, PlaneTriangle(0.3f)), 1);
            EXPECT_EQ(ShapesHitTriangle(image.bytes.data(), kIdentity, nullptr, PlaneTriangle(1.0f)), 0);
            // The shape's local offset moves it.
            zelk_test::DescBytes moved = c.shape;
            // Byte 32 is the x of the local offset. With 3.0 there the shape lies inside the
            // triangle centred on x = 3 and far from the one centred on x = -10.
            zelk_test::put_f32(moved, 32, 3.0f);
            Image shifted({RbbShape{moved, {}}}, big);
            ASSERT_TRUE(shifted.ok);
            EXPECT_EQ(ShapesHitTriangle(shifted.bytes.data(), kIdentity, nullptr, PlaneTriangle(0.3f, -10.0f)), 0);
            EXPECT_EQ(ShapesHitTriangle(shifted.bytes.data(), kIdentity, nullptr, PlaneTriangle(0.3f, 3.0f)), 1);
        }
    }
}

// A convex record may keep an array before its offset field (here the cube's faces over bytes 64-87, the
// bounding sphere, which the mesh walk does not read): the offset, counted from its field once prepared, points
// back, and the walk follows it there.
TEST(MeshQueries, AConvexArrayBeforeItsOffsetFieldIsWalkedWhereItLies) {
    zelk_test::DescBytes cube = zelk_test::rbb_file_record(zelk_test::desc_cube_mesh({0, 0, 0}, 0.5f));
    uint32_t faces = 0;
    // In this file form the offset counts from the start of the record, so it indexes cube.data()
    // directly, and the new value 64 is written in the same terms.
    std::memcpy(&faces, cube.data() + robj_data::kConvexFaceOffset, 4);
    // Six faces of four index bytes make 24 bytes. memmove is used because it stays correct even
    // if the two ranges overlap.
    std::memmove(cube.data() + 64, cube.data() + faces, 6 * 4);
    zelk_test::put_u32(cube, robj_data::kConvexFaceOffset, 64);
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        Image image({RbbShape{cube, {}, true}}, big);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(ShapesHitTriangle(image.bytes.data(), kIdentity, nullptr, PlaneTriangle(0.3f)), 1);
        EXPECT_EQ(ShapesHitTriangle(image.bytes.data(), kIdentity, nullptr, PlaneTriangle(1.0f)), 0);
    }
}

// A convex mesh of triangles (each face's fourth index 255) is read in either byte order: a big-endian face
// word is checked as its swap gives it.
TEST(MeshQueries, ATriangleMeshIsTakenInEitherByteOrder) {
    // The base lies at z = -0.5 and the tip at z = 0.5, so the plane at 0.3 cuts the tip and the
    // plane at 1.0 passes above it.
    const zelk_test::DescBytes tetra = zelk_test::desc_convex(
        {0, 0, 0}, {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {0, 0, 0.5f}},
        {{{0, 2, 1, 255}}, {{0, 1, 3, 255}}, {{1, 2, 3, 255}}, {{2, 0, 3, 255}}}, 1.0f);
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        Image image({RbbShape{tetra, {}}}, big);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(ShapesHitTriangle(image.bytes.data(), kIdentity, nullptr, PlaneTriangle(0.3f)), 1);
        EXPECT_EQ(ShapesHitTriangle(image.bytes.data(), kIdentity, nullptr, PlaneTriangle(1.0f)), 0);
    }
}

TEST(MeshQueries, AnUnknownShapeEndsTheWalk) {
    // The odd shape lies too far off to touch the plane itself, while the sphere after it would
    // touch. A result of 0 therefore means that the walk never got to the sphere. The image is
    // still accepted by Prepare.
    const zelk_test::DescBytes odd = zelk_test::desc_with_kind(zelk_test::desc_sphere({9, 9, 9}, 0.1f), 9);
    Image image({RbbShape{odd, {}}, RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.5f), {}}}, false);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(ShapesHitTriangle(image.bytes.data(), kIdentity, nullptr, PlaneTriangle(0.3f)), 0);
    // So does a box cut short of its half extents and rotation: the walk cannot read it as a box.
    zelk_test::DescBytes shortBox = zelk_test::desc_box({9, 9, 9}, {0.1f, 0.1f, 0.1f});
    shortBox.resize(48);
    // The first word of a record is its length, so it is changed along with the cut; the image
    // stays well formed and the walk finds out that the box is too short.
    zelk_test::put_u32(shortBox, 0, 48);
    Image cut({RbbShape{shortBox, {}}, RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.5f), {}}}, false);
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(ShapesHitTriangle(cut.bytes.data(), kIdentity, nullptr, PlaneTriangle(0.3f)), 0);
}

TEST(MeshQueries, TheSegmentQueryReturnsTheNearestHitAndKeepsAtMost80) {
    Image image({RbbShape{zelk_test::desc_sphere({0, 0, 4}, 0.5f), {}}, RbbShape{zelk_test::desc_box({0, 0, 2}, {0.5f, 0.5f, 0.5f}), {}}},
                true);
    ASSERT_TRUE(image.ok);
    // The segment starts at the origin with radius 0.1 in the first w, runs along +z and ends at z
    // = 10, with its length in the last w.
    const ct::segment s{ct::vec4{0, 0, 0, 0.1f}, ct::vec4{0, 0, 1, 0}, ct::vec4{0, 0, 10, 10}};
    MeshHitList list;
    ShapesSegmentHits(image.bytes.data(), kIdentity, nullptr, s, &list);
    ASSERT_EQ(list.count, 2u);
    // The test relies on no order in the list and takes the smaller key as the nearer hit. The box
    // begins at z = 1.5, less the radius 0.1 gives 1.4; the sphere would give 3.4.
    const MeshSegmentHit* nearest = list.items[0].key < list.items[1].key ? &list.items[0] : &list.items[1];
    EXPECT_NEAR(nearest->axis.z, 1.4f, 1e-4f) << "the box grown by the segment's radius";
    EXPECT_NEAR(nearest->contact.z, 1.5f, 1e-4f) << "on the box's surface";

    MeshHitList full;
    // Hits arrive from z = 100 downwards, so the 80th, with i = 79, has z = 21. The cap goes by
    // arrival and not by distance: the nearer hits from 20 down to 1 find the list full.
    for (int i = 0; i < 100; ++i) full.Add(s, ct::vec4{0, 0, float(100 - i), 0}, ct::vec4{0, 0, float(100 - i), 0});
    EXPECT_EQ(full.count, kMeshHitCap);
    EXPECT_EQ(full.items[kMeshHitCap - 1].contact.z, 21.0f) << "later hits are dropped";

    reactive_object bare;
    ct::vec4 axis, contact;
    EXPECT_EQ(ObjectSegmentHit(&bare, &axis, &contact, s), 0) << "no render record, no rigid-body data";
    EXPECT_EQ(ObjectHitsTriangle(&bare, PlaneTriangle(0.0f)), 0);
}

TEST(MeshQueries, ShapesOnNamedNodesFollowTheNodeOrStayAtTheRoot) {
    zelk_test::DescMaterial onHand;
    onHand.node = 0;
    zelk_test::DescMaterial onTail;
    onTail.node = 1;
    // The first entry is a sphere on node 0, "hand". The second is a compound with no shape of its
    // own and one child sphere on node 1, "tail".
    Image image({RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.5f, onHand), {}},
                 RbbShape{{}, {zelk_test::desc_sphere({0, 0, 0}, 0.5f, onTail)}}},
                false, {"hand", "tail"});
    ASSERT_TRUE(image.ok);
    // The model has "hand" (10 m along x) but no "tail".
    g_ReactiveNodeMatrix = [](reactive_object*, const uint8_t key[32], float out[4][4]) {
        uint8_t hand[32];
        MakeNameKey(hand, "hand");
        if (std::memcmp(key, hand, 32) != 0) return false;
        const float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 0, 0, 1}};
        std::memcpy(out, m, sizeof m);
        return true;
    };
    // At x = 10 just the "hand" sphere can be met and at x = 0 just the "tail" one, since a
    // triangle reaches at most 5 to either side.
    EXPECT_EQ(ShapesHitTriangle(image.bytes.data(), kIdentity, nullptr, PlaneTriangle(0.3f, 10.0f)), 1);
    EXPECT_EQ(ShapesHitTriangle(image.bytes.data(), kIdentity, nullptr, PlaneTriangle(0.3f, 0.0f)), 1)
        << "the compound on the missing node stays at the root";
    Image rootOnly({RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.5f, onHand), {}}}, false, {"hand"});
    ASSERT_TRUE(rootOnly.ok);
    EXPECT_EQ(ShapesHitTriangle(rootOnly.bytes.data(), kIdentity, nullptr, PlaneTriangle(0.3f, 0.0f)), 0)
        << "the shape on the found node left the root";
    // A shape on no node (-1) stays at the root though the image has a name table.
    Image onRoot({RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.5f), {}}}, false, {"hand"});
    ASSERT_TRUE(onRoot.ok);
    EXPECT_EQ(ShapesHitTriangle(onRoot.bytes.data(), kIdentity, nullptr, PlaneTriangle(0.3f, 0.0f)), 1);
    // The hook is global, so the palette lookup goes back in for the tests that follow.
    g_ReactiveNodeMatrix = PaletteNodeMatrix;
}

TEST(MeshQueries, TheReaderRefusesBadNodeEntriesAndFaceIndices) {
    zelk_test::DescMaterial far;
    far.node = 5;
    const zelk_test::DescBytes farSphere = zelk_test::desc_sphere({0, 0, 0}, 0.5f, far);
    zelk_test::DescBytes badFace = zelk_test::desc_cube_mesh({0, 0, 0}, 0.5f);
    // The first face's third index names a ninth vertex of eight.
    uint32_t facesAt = 0;
    std::memcpy(&facesAt, badFace.data() + 108, 4);
    // In this form the offset at byte 108 counts from that field itself, so 108 + facesAt is the
    // first face and + 2 its third index. Valid indices for eight vertices end at 7.
    badFace[108 + facesAt + 2] = 8;
    struct Case {
        const char* what;
        std::vector<RbbShape> shapes;
        std::vector<std::string> nodes;
        int64_t tableOffset;
        bool accepted;
    };
    // Node 5 is refused when there is a table of two names to look it up in, and accepted without
    // a table, where no name is looked up. The last case shows that the cube is good before one of
    // its faces is spoiled.
    const Case cases[] = {
        {"node 5 of a table of two", {RbbShape{farSphere, {}}}, {"a", "b"}, -1, false},
        {"node 5 without a table sits on the root", {RbbShape{farSphere, {}}}, {}, -1, true},
        {"table beyond the image", {RbbShape{zelk_test::desc_sphere({0, 0, 0}, 1), {}}}, {}, 100000, false},
        {"face index past the vertices", {RbbShape{badFace, {}}}, {}, -1, false},
        {"a good cube", {RbbShape{zelk_test::desc_cube_mesh({0, 0, 0}, 0.5f), {}}}, {}, -1, true},
    };
    for (bool big : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (big ? " big-endian" : ""));
            std::vector<uint8_t> bytes = zelk_test::rbb_build(c.shapes, big, -1, c.nodes, c.tableOffset);
            EXPECT_EQ(robj_data::CheckRigidBodyImage(bytes.data(), bytes.size(), nullptr), c.accepted);
        }
    }
}

TEST(MeshQueries, TwoObjectsTouchWhenAnyPairOfTheirShapesMeets) {
    const zelk_test::DescBytes kinds[] = {
        zelk_test::desc_sphere({0, 0, 0}, 0.5f),
        zelk_test::desc_box({0, 0, 0}, {0.5f, 0.5f, 0.5f}),
        zelk_test::desc_capsule({0, 0, 0}, 0.5f, 0.5f),
        zelk_test::desc_cylinder({0, 0, 0}, 0.5f, 0.5f),
        zelk_test::desc_cube_mesh({0, 0, 0}, 0.5f),
    };
    const char* names[] = {"sphere", "box", "capsule", "cylinder", "cube"};
    for (int i = 0; i < 5; ++i) {
        // Each pair of kinds runs in both orders, with the first image little-endian and the
        // second big-endian, so sphere against box and box against sphere are both asked for.
        for (int j = 0; j < 5; ++j) {
            SCOPED_TRACE(std::string(names[i]) + " against " + names[j]);
            Image a({RbbShape{kinds[i], {}}}, false);
            Image b({RbbShape{kinds[j], {}}}, true);
            ASSERT_TRUE(a.ok && b.ok);
            // b 0.9 m along x overlaps a; 1.2 m along x does not.
            float near[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.9f, 0, 0, 1}};
            float far[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1.2f, 0, 0, 1}};
            EXPECT_EQ(ShapesTouch(a.bytes.data(), kIdentity, nullptr, b.bytes.data(), near, nullptr), 1);
            EXPECT_EQ(ShapesTouch(a.bytes.data(), kIdentity, nullptr, b.bytes.data(), far, nullptr), 0);
        }
    }
    reactive_object bare, other;
    EXPECT_EQ(ObjectsTouch(&bare, &other), 0) << "no render record";
}

}  // namespace mesh_queries_test
}  // namespace
