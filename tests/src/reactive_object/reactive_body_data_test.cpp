#include "src/reactive_object/reactive_body_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "src/reactive_object/reactive_body.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/vosk_physics/actor_shape.h"
#include "tests/src/reactive_object/robj_test_model.h"
#include "tests/support/rbb_writer.h"
#include "tests/support/wcs_writer.h"

namespace {
namespace body_data_test {

using zelk_test::RbbShape;
using zelk_test::WcsRecord;

uint32_t U32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

zelk_test::DescBytes Box(int32_t node) {
    zelk_test::DescMaterial m;
    m.node = node;
    return zelk_test::desc_box({0, 0.5f, 0}, {0.2f, 0.5f, 0.1f}, {0, 0, 0, 1}, m);
}

// A convex record whose stored array offsets (from the shape start) are 128 and 256.
zelk_test::DescBytes ConvexWithOffsets() {
    zelk_test::DescBytes d(300, 0);
    zelk_test::put_u32(d, 0, 300);
    zelk_test::put_u32(d, 4, 4);
    zelk_test::put_u32(d, 96, 4);   // four vertices at 128
    zelk_test::put_u32(d, 104, 2);  // two faces at 256
    zelk_test::put_u32(d, 100, 128);
    zelk_test::put_u32(d, 108, 256);
    return d;
}

TEST(RigidBodyFile, CompoundOfTwoBoxesIsOneIndexedRecordInBothByteOrders) {
    for (bool big : {false, true}) {
        std::vector<uint8_t> image = zelk_test::rbb_build({RbbShape{{}, {Box(3), Box(5)}}, RbbShape{Box(7), {}}}, big);
        FileRigidBodyData file(nullptr);
        ASSERT_TRUE(file.Prepare(image.data(), uint32_t(image.size()))) << big;
        ASSERT_EQ(file.RecordCount(), 2u);
        const uint8_t* compound = file.Record(0);
        EXPECT_EQ(compound, image.data() + 32);
        EXPECT_EQ(U32(compound + 4), robj_data::kShapeCompound);
        EXPECT_EQ(U32(compound + 8), 2u);
        // Its node is its first child's node; the next record follows the last child.
        EXPECT_EQ(int32_t(U32(compound + 16 + 24)), 3);
        EXPECT_EQ(file.Record(1), compound + 16 + 2 * U32(compound + 16));
        EXPECT_EQ(int32_t(U32(file.Record(1) + 24)), 7);
        EXPECT_EQ(file.end, image.data() + image.size());
        EXPECT_EQ(image[5], 0);
    }
}

TEST(RigidBodyFile, ConvexArrayOffsetsBecomeOffsetsFromTheirFields) {
    for (bool big : {false, true}) {
        // At top level and inside a compound.
        std::vector<uint8_t> image = zelk_test::rbb_build(
            {RbbShape{ConvexWithOffsets(), {}, true}, RbbShape{{}, {Box(1), ConvexWithOffsets()}, true}}, big);
        FileRigidBodyData file(nullptr);
        ASSERT_TRUE(file.Prepare(image.data(), uint32_t(image.size()))) << big;
        const uint8_t* top = file.Record(0);
        EXPECT_EQ(U32(top + 100), 28u);
        EXPECT_EQ(U32(top + 108), 148u);
        const uint8_t* child = file.Record(1) + 16 + U32(file.Record(1) + 16);
        EXPECT_EQ(U32(child + 100), 28u);
        EXPECT_EQ(U32(child + 108), 148u);
    }
}

struct BadRbb {
    const char* what;
    std::vector<uint8_t> image;
};

std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t n) {
    v.resize(n);
    return v;
}
std::vector<uint8_t> WithWord(std::vector<uint8_t> v, size_t at, uint32_t word) {
    std::memcpy(v.data() + at, &word, 4);
    return v;
}

TEST(RigidBodyFile, RefusesImagesWhoseRecordsDoNotFit) {
    const std::vector<uint8_t> good = zelk_test::rbb_build({RbbShape{{}, {Box(0), Box(1)}}}, false);
    const std::vector<uint8_t> goodBig = zelk_test::rbb_build({RbbShape{{}, {Box(0), Box(1)}}}, true);
    zelk_test::DescBytes convex = ConvexWithOffsets();
    zelk_test::put_u32(convex, 96, 1000);  // vertices past the end
    const BadRbb cases[] = {
        {"short header", Cut(good, 20)},
        {"record cut", Cut(good, good.size() - 4)},
        {"count beyond the records", WithWord(good, 16, 3)},
        {"huge count", WithWord(good, 16, 0x7FFFFFFF)},
        {"record size 0", WithWord(good, 32, 0)},
        {"record size not a word multiple", WithWord(good, 32 + 16, 81)},
        {"child count beyond", WithWord(good, 32 + 8, 9)},
        {"nested compound", WithWord(good, 32 + 16 + 4, robj_data::kShapeCompound)},
        // A head that claims its children would have them swapped twice.
        {"compound head covering its children", WithWord(good, 32, 48)},
        {"big-endian compound head covering its children", WithWord(goodBig, 32, __builtin_bswap32(48))},
        {"convex arrays outside", zelk_test::rbb_build({RbbShape{convex, {}, true}}, false)},
        {"convex record short", WithWord(zelk_test::rbb_build({RbbShape{ConvexWithOffsets(), {}, true}}, false), 32, 100)},
    };
    for (const BadRbb& c : cases) {
        std::vector<uint8_t> image = c.image;
        const std::vector<uint8_t> before = image;
        FileRigidBodyData file(nullptr);
        EXPECT_FALSE(file.Prepare(image.data(), uint32_t(image.size()))) << c.what;
        EXPECT_EQ(file.Image(), nullptr) << c.what;
        EXPECT_EQ(file.Record(0), nullptr) << c.what;
        EXPECT_EQ(image, before) << c.what << ": a refused image is left as it was";
    }
}

// A record cut or padded to `size` bytes, its size word saying so.
zelk_test::DescBytes Resized(zelk_test::DescBytes d, uint32_t size) {
    d.resize(size, 0);
    zelk_test::put_u32(d, 0, size);
    return d;
}

// The graphics context whose name tables hold a model's node names, for as long as the test needs it.
struct NameContext {
    NameContext() {
        if (vqd::g_gs_context == nullptr) vqd::g_gs_context = own.get();
    }
    ~NameContext() {
        if (vqd::g_gs_context == own.get()) vqd::g_gs_context = nullptr;
    }
    std::unique_ptr<vqd::gs_context> own = std::make_unique<vqd::gs_context>();
};

// A compound of the file, a 16-byte head followed by its children, becomes a compound body of those children,
// each where the file puts it on the node its first child names; given fewer bytes than its children take,
// the builder refuses the record and the body is the fallback sphere.
TEST(RigidBodyFile, ACompoundRecordIsBuiltAsACompoundOfItsChildren) {
    const NameContext names;  // before the model, which releases its names into it
    robj_test::TestModel model({"root", "lid"});
    model.Place(1, 0, 1, 0);
    const float s = std::sqrt(0.5f);
    zelk_test::DescMaterial onLid;
    onLid.node = 1;
    const zelk_test::DescBytes box = zelk_test::desc_box({0, 0.5f, 0}, {0.2f, 0.5f, 0.1f}, {0, 0, s, s}, onLid);
    const zelk_test::DescBytes sphere = zelk_test::desc_sphere({0.6f, 0, 0}, 0.25f);
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        std::vector<uint8_t> image =
            zelk_test::rbb_build({RbbShape{{}, {box, sphere}}, RbbShape{Box(-1), {}}}, big, -1, {"root", "lid"});
        FileRigidBodyData file(nullptr);
        ASSERT_TRUE(file.Prepare(image.data(), uint32_t(image.size())));
        const KindImage view = MakeKindImage(image.data(), image.size(), true);
        const uint8_t* record = file.Record(0);
        const struct {
            const char* what;
            uint64_t available;
            bool compound;
        } rows[] = {
            {"the rest of the file", uint64_t(image.data() + image.size() - record), true},
            {"exactly its children", 16 + 80 + 48, true},
            {"one word short of its last child", 16 + 80 + 44, false},
            {"its head alone", 16, false},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            ct::vec4 centre{}, size{}, rotation{};
            int32_t node = -1;
            ops::ActorShape* actor =
                CreateActorFromRecord(&centre, &size, &rotation, &node, view.names, record, row.available, &model.model);
            ASSERT_NE(actor, nullptr);
            if (!row.compound) {
                EXPECT_EQ(actor->Kind(), ops::ShapeKind::Sphere);
                ops::DestroyActorShape(actor);
                continue;
            }
            ASSERT_EQ(actor->Kind(), ops::ShapeKind::Complex);
            EXPECT_EQ(node, 1);
            const vqd::cphys_rigid_complex& body = static_cast<ops::RigidActorShape*>(actor)->complex_body();
            ASSERT_EQ(body.child_count, 2u);
            const vqd::cphys_child_shape& first = *body.children[0];
            const vqd::cphys_child_shape& second = *body.children[1];
            EXPECT_EQ(first.kind, vqd::kShapeBox);
            EXPECT_EQ(second.kind, vqd::kShapeSphere);
            EXPECT_NEAR(first.box.half.y, 0.5f, 1e-6f);
            EXPECT_NEAR(second.sphere.centre.w, 0.25f, 1e-6f);
            // Each child, put back where the body's centre lies, is at its own centre carried up by the node.
            const ct::vec4 boxAt = centre + first.local_position;
            const ct::vec4 sphereAt = centre + second.local_position;
            EXPECT_NEAR(boxAt.x, 0.0f, 1e-4f);
            EXPECT_NEAR(boxAt.y, 1.5f, 1e-4f);
            EXPECT_NEAR(sphereAt.x, 0.6f, 1e-4f);
            EXPECT_NEAR(sphereAt.y, 1.0f, 1e-4f);
            EXPECT_NEAR(std::fabs(first.local_orientation.z), s, 1e-4f) << "the box keeps its quarter turn";
            EXPECT_NEAR(std::fabs(first.local_orientation.w), s, 1e-4f);
            ops::DestroyActorShape(actor);
        }
    }
}

// A compound child the builder cannot step by its kind (sized otherwise, or of a kind no body is made of)
// leaves the file loaded, its other records with it, and makes only that compound's body the fallback sphere.
TEST(RigidBodyFile, ACompoundWithAChildNotSizedAsItsKindLoadsAndBuildsTheFallbackSphere) {
    const NameContext names;
    robj_test::TestModel model({"root"});
    const zelk_test::DescBytes sphere = zelk_test::desc_sphere({0, 0, 0}, 0.25f);
    const struct {
        const char* what;
        zelk_test::DescBytes child;
    } cases[] = {
        {"a box padded past its 80 bytes", Resized(Box(-1), 96)},
        {"a sphere sized as a box", Resized(sphere, 80)},
        {"a sphere cut to 40 bytes", Resized(sphere, 40)},
        {"a child of kind 9", zelk_test::desc_with_kind(Box(-1), 9)},
    };
    for (const auto& c : cases)
        for (bool big : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (big ? ", big-endian" : ""));
            std::vector<uint8_t> image =
                zelk_test::rbb_build({RbbShape{{}, {c.child, Box(-1)}}, RbbShape{Box(-1), {}}}, big, -1, {"root"});
            FileRigidBodyData file(nullptr);
            ASSERT_TRUE(file.Prepare(image.data(), uint32_t(image.size())));
            ASSERT_NE(file.Record(1), nullptr);
            const KindImage view = MakeKindImage(image.data(), image.size(), true);
            const uint8_t* record = file.Record(0);
            ct::vec4 centre{}, size{}, rotation{};
            int32_t node = -1;
            ops::ActorShape* actor = CreateActorFromRecord(&centre, &size, &rotation, &node, view.names, record,
                                                           uint64_t(image.data() + image.size() - record), &model.model);
            ASSERT_NE(actor, nullptr);
            EXPECT_EQ(actor->Kind(), ops::ShapeKind::Sphere);
            ops::DestroyActorShape(actor);
        }
}

// A convex record of `size` bytes with its arrays at the given stored offsets (from the record start); every
// face names vertex 0 unless its bytes lie over the record's own fields.
zelk_test::DescBytes ConvexAt(uint32_t size, uint32_t vertices, uint32_t vertexAt, uint32_t faces, uint32_t faceAt) {
    zelk_test::DescBytes d(size, 0);
    zelk_test::put_u32(d, 0, size);
    zelk_test::put_u32(d, 4, robj_data::kShapeConvex);
    zelk_test::put_u32(d, 24, 0xFFFFFFFFu);
    zelk_test::put_u32(d, 96, vertices);
    zelk_test::put_u32(d, 100, vertexAt);
    zelk_test::put_u32(d, 104, faces);
    zelk_test::put_u32(d, 108, faceAt);
    return d;
}

// A convex record's arrays lie word-aligned inside the record, clear of the two offset words that the
// preparation rewrites: the walk and the body builder then read the very bytes the check passed, and a
// prepared offset of 0 is only ever an absent array.
TEST(RigidBodyFile, ConvexArraysLieInTheirOwnRecordClearOfTheOffsetWords) {
    struct Case {
        const char* what;
        zelk_test::DescBytes record;
        bool accepted;
    };
    const Case cases[] = {
        {"arrays right after the offset words", ConvexAt(168, 4, 112, 2, 160), true},
        {"faces ending at the record's end", ConvexAt(300, 4, 128, 2, 292), true},
        {"arrays in the fixed fields, clear of the offset words", ConvexAt(112, 2, 28, 1, 80), true},
        {"empty arrays at offset 0", ConvexAt(112, 0, 0, 0, 0), true},
        // Arrays that touch an offset word without covering it.
        {"vertices ending where the vertex offset word begins", ConvexAt(112, 2, 76, 1, 28), true},
        {"faces between the offset words", ConvexAt(112, 2, 28, 1, 104), true},
        {"vertices over their own offset word", ConvexAt(300, 4, 100, 2, 256), false},
        {"vertices over the face offset word", ConvexAt(300, 1, 104, 2, 256), false},
        // The word's own value, 108, is the face's first index: a mesh of more vertices passes the face test.
        {"faces over their own offset word", ConvexAt(1448, 110, 128, 1, 108), false},
        {"vertices past the record's end", ConvexAt(300, 4, 296, 2, 256), false},
        {"vertices not on a word", ConvexAt(300, 4, 130, 2, 256), false},
        {"faces not on a word", ConvexAt(300, 4, 128, 2, 258), false},
    };
    for (const Case& c : cases)
        for (bool big : {false, true})
            for (bool child : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.what << (big ? ", big-endian" : "") << (child ? ", in a compound" : ""));
                // A box follows, so an array past the record's end still lies in the image.
                std::vector<uint8_t> image = zelk_test::rbb_build(
                    {child ? RbbShape{{}, {Box(-1), c.record}, true} : RbbShape{c.record, {}, true}, RbbShape{Box(-1), {}}},
                    big);
                const std::vector<uint8_t> before = image;
                FileRigidBodyData file(nullptr);
                EXPECT_EQ(file.Prepare(image.data(), uint32_t(image.size())), c.accepted);
                if (!c.accepted) {
                    EXPECT_EQ(file.Record(0), nullptr);
                    EXPECT_EQ(image, before);
                }
            }
}

// Records the reader takes by their own sizes: one that would leave the next off the word grid, reach into the
// record after it, or name a node past the name table is refused, and the image is left as it was.
TEST(RigidBodyFile, RefusesRecordsThatReachPastThemselvesOrTheirNames) {
    const zelk_test::DescBytes sphere = zelk_test::desc_sphere({0, 0, 0}, 0.5f);
    zelk_test::DescMaterial lastNode, pastNodes;
    lastNode.node = 1;
    pastNodes.node = 2;
    // A record of 28 bytes still has a node word.
    zelk_test::DescBytes small(28, 0);
    zelk_test::put_u32(small, 0, 28);
    zelk_test::put_u32(small, 4, 9);
    zelk_test::put_u32(small, 24, 2);
    // The cube's first face made a triangle whose first index names a ninth vertex of eight.
    zelk_test::DescBytes badTriangle = zelk_test::desc_cube_mesh({0, 0, 0}, 0.5f);
    uint32_t facesAt = 0;
    std::memcpy(&facesAt, badTriangle.data() + 108, 4);
    badTriangle[108 + facesAt] = 8;
    badTriangle[108 + facesAt + 3] = 255;
    struct Case {
        const char* what;
        std::vector<RbbShape> shapes;
        bool accepted;
        int64_t table = -1;  // the name table's offset when not where the writer puts it
    };
    const Case cases[] = {
        {"a sphere on the last of two nodes", {RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.5f, lastNode), {}}}, true},
        {"a sphere on a node past the two", {RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.5f, pastNodes), {}}}, false},
        {"a 28-byte record on a node past the two", {RbbShape{small, {}, true}}, false},
        {"a last record of 50 bytes, off the word grid", {RbbShape{Resized(sphere, 50), {}, true}}, false},
        // Its counts and offsets would be the sphere's first words, and the preparation would rewrite them.
        {"a convex record shorter than its fixed fields, before a sphere",
         {RbbShape{Resized(ConvexAt(112, 0, 0, 0, 0), 100), {}, true}, RbbShape{sphere, {}}},
         false},
        {"a triangle naming a vertex the mesh does not have", {RbbShape{badTriangle, {}}}, false},
        {"a name table inside the header", {RbbShape{sphere, {}}}, false, 8},
    };
    for (const Case& c : cases)
        for (bool big : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (big ? ", big-endian" : ""));
            std::vector<uint8_t> image = zelk_test::rbb_build(c.shapes, big, -1, {"root", "lid"}, c.table);
            const std::vector<uint8_t> before = image;
            FileRigidBodyData file(nullptr);
            EXPECT_EQ(file.Prepare(image.data(), uint32_t(image.size())), c.accepted);
            if (!c.accepted) {
                EXPECT_EQ(file.Record(0), nullptr);
                EXPECT_EQ(image, before);
            }
        }
}

TEST(WeaponCollisionFile, BigEndianVariableFileCountsItsKinds) {
    std::vector<uint8_t> image =
        zelk_test::wcs_build({WcsRecord{0, 4, {1, 2, 3}, 0.25f}, WcsRecord{2, 6, {4, 5, 6}}}, true, true);
    FileWeaponCollision file(nullptr);
    ASSERT_TRUE(file.Prepare(image.data(), uint32_t(image.size())));
    EXPECT_TRUE(file.Variable());
    EXPECT_EQ(image[28], 1);
    EXPECT_EQ(image[29], 0);
    EXPECT_EQ(image[30], 1);
    EXPECT_EQ(image[31], 0);
    EXPECT_EQ(image[5], 0);
    ASSERT_EQ(file.RecordCount(), 2u);
    EXPECT_EQ(U32(file.Record(1) + 4), 2u);
    EXPECT_EQ(int32_t(U32(file.Record(1) + 8)), 6);
    float x;
    std::memcpy(&x, file.Record(0) + 16, 4);
    EXPECT_EQ(x, 1.0f);
}

TEST(WeaponCollisionFile, KindsAboveThreeAreIndexedButNotCounted) {
    std::vector<uint8_t> image =
        zelk_test::wcs_build({WcsRecord{5}, WcsRecord{1}, WcsRecord{7, -1, {}, 0, {0, 0, 0, 1}, {}, 3}, WcsRecord{3}},
                             true, false);
    FileWeaponCollision file(nullptr);
    ASSERT_TRUE(file.Prepare(image.data(), uint32_t(image.size())));
    EXPECT_EQ(file.RecordCount(), 4u);
    EXPECT_EQ(image[28] + image[29] + image[30] + image[31], 2);
    EXPECT_EQ(image[29], 1);
    EXPECT_EQ(image[31], 1);
    EXPECT_EQ(U32(file.Record(2) + 4), 7u);
}

TEST(WeaponCollisionFile, FixedRecordsBecomePointRecordsInBothByteOrders) {
    for (bool big : {false, true}) {
        std::vector<uint8_t> image =
            zelk_test::wcs_build({WcsRecord{0, 9, {1, 2, 3}, 0.5f}, WcsRecord{0, -1, {7, 8, 9}, 1.5f}}, false, big);
        FileWeaponCollision file(nullptr);
        ASSERT_TRUE(file.Prepare(image.data(), uint32_t(image.size()))) << big;
        // A big-endian fixed file is not taken for the variable layout: its version is read in its order.
        EXPECT_FALSE(file.Variable()) << big;
        ASSERT_EQ(file.RecordCount(), 2u);
        const uint8_t* r = file.Record(1);
        EXPECT_EQ(U32(r), 32u);
        EXPECT_EQ(U32(r + 4), 0u);
        EXPECT_EQ(int32_t(U32(r + 8)), -1);
        float p[4];
        std::memcpy(p, r + 16, 16);
        EXPECT_EQ(p[0], 7.0f);
        EXPECT_EQ(p[2], 9.0f);
        EXPECT_EQ(p[3], 1.5f);
        EXPECT_EQ(int32_t(U32(file.Record(0) + 8)), 9);
        EXPECT_EQ(image[28], 2);
        EXPECT_EQ(image[5], 0);
    }
}

TEST(WeaponCollisionFile, RefusesRecordsOutsideTheFile) {
    const std::vector<uint8_t> variable = zelk_test::wcs_build({WcsRecord{0}, WcsRecord{1}}, true, false);
    const std::vector<uint8_t> fixed = zelk_test::wcs_build({WcsRecord{0}, WcsRecord{0}}, false, false);
    const std::vector<uint8_t> point = zelk_test::wcs_build({WcsRecord{0}}, true, false);
    const std::vector<uint8_t> volume = zelk_test::wcs_build({WcsRecord{1}}, true, false);
    const std::vector<uint8_t> frame = zelk_test::wcs_build({WcsRecord{2}}, true, false);
    const BadRbb cases[] = {
        {"short header", Cut(variable, 31)},
        {"variable record cut", Cut(variable, variable.size() - 4)},
        {"variable count beyond", WithWord(variable, 16, 3)},
        {"variable record size 4", WithWord(variable, 32, 4)},
        {"variable record size odd", WithWord(variable, 32, 61)},
        {"variable record past the end", WithWord(variable, 32, 0x10000)},
        {"point without its radius", Cut(WithWord(point, 32, 24), 32 + 24)},
        {"point ending where its radius begins", Cut(WithWord(point, 32, 28), 32 + 28)},
        {"volume without its size vector", Cut(WithWord(volume, 32, 48), 32 + 48)},
        {"frame without its size vector", Cut(WithWord(frame, 32, 56), 32 + 56)},
        {"fixed count beyond", WithWord(fixed, 16, 3)},
        {"fixed huge count", WithWord(fixed, 16, 0xFFFFFFFF)},
    };
    for (const BadRbb& c : cases) {
        std::vector<uint8_t> image = c.image;
        FileWeaponCollision file(nullptr);
        EXPECT_FALSE(file.Prepare(image.data(), uint32_t(image.size()))) << c.what;
        EXPECT_EQ(file.Record(0), nullptr) << c.what;
    }
}

}  // namespace body_data_test
}  // namespace
