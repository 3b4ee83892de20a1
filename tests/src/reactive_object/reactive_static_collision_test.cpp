#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_static_collision.h"
#include "tests/src/reactive_object/robj_test_model.h"

namespace {
namespace robj_static_test {

class StaticCollision : public ::testing::Test {
protected:
    void SetUp() override {
        ct::reset_world(0);
        // With no mission bits set, low objects are walled up to 2.0 m; a test that wants the 0.6
        // m height sets bit 31 itself.
        MissionAttributeStandIn = 0;
        EscapeMissionStandIn = 0;
        PursuitMissionStandIn = 0;
    }
    void TearDown() override {
        MissionAttributeStandIn = 0xFFFFFFFFu;
        ct::reset_world(0);
    }
    // Whether a horizontal segment across the box's place at a height meets anything.
    static bool BlockedAt(float y) {
        // Runs along x from -3 to 3, so it passes through both x faces of a box at the origin; z =
        // 0.1 lies well within the 0.5 half depth of the boxes probed here.
        const ct::segment s = ct::make_segment(ct::vec4{-3, y, 0.1f, 0}, ct::vec4{3, y, 0.1f, 0}, 0.0f);
        ct::hit_result hit{};
        return ct::segment_cast(&hit, s, 0xFFFFFFFFu) != 0;
    }
    static uint32_t ActivePrimitives() {
        uint32_t active = 0, inactive = 0, free = 0;
        ct::primitive_counts(&active, &inactive, &free);
        return active;
    }
    StaticCollisionPart part;
    const float identity[4] = {0, 0, 0, 1};
};

TEST_F(StaticCollision, LowObjectsGetWallsUpToTheLeastHeightAndTallOnesOneBox) {
    struct Case {
        const char* what;
        uint32_t missionBits;
        float height;
        bool walls;
        float blockedAt, clearAt;
    };
    // Each pair of heights brackets the expected top. The two bit-31 rows differ in the gap left
    // below 0.6 m: 0.1 m is filled with walls, while 0.01 m is not and the object keeps its single
    // box.
    const Case cases[] = {
        {"0.5 m outside missions: walls to 2.0", 0, 0.5f, true, 1.9f, 2.1f},
        {"2.4 m: one box", 0, 2.4f, false, 2.3f, 2.5f},
        {"0.5 m in a bit-31 mission: walls to 0.6", 0x80000000u, 0.5f, true, 0.55f, 0.65f},
        {"0.59 m in a bit-31 mission: too little to raise", 0x80000000u, 0.59f, false, 0.55f, 0.62f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A primitive left over from one case could block the next one's clear height.
        ct::reset_world(0);
        MissionAttributeStandIn = c.missionBits;
        // Used as both centre height and half extent, so the box stands on y = 0: 0.5 m gives h =
        // 0.25 and a top at 0.5.
        const float h = c.height * 0.5f;
        BuildStaticCollisionPart(&part, ct::vec4{0, h, 0, 0}, ct::vec4{0.5f, h, 0.5f, 0}, identity, ct::vec4{}, 0, 1);
        if (c.walls) {
            for (int i = 0; i < 10; ++i) EXPECT_NE(part.handles[i], -1) << "handle " << i;
        } else {
            // A lone box takes the first handle, and -1 marks a handle that holds nothing.
            EXPECT_NE(part.handles[0], -1);
            for (int i = 1; i < 10; ++i) EXPECT_EQ(part.handles[i], -1) << "handle " << i;
        }
        EXPECT_TRUE(BlockedAt(c.blockedAt));
        EXPECT_FALSE(BlockedAt(c.clearAt));
        RemoveStaticCollisionPart(&part);
        EXPECT_EQ(ActivePrimitives(), 0u);
        EXPECT_FALSE(BlockedAt(c.blockedAt));
    }
}

// A row of the other class raises the same walls and their top, but its volume has no top quad of its own.
TEST_F(StaticCollision, ALowObjectOfTheOtherClassHasWallsButNoTopQuad) {
    BuildStaticCollisionPart(&part, ct::vec4{0, 0.25f, 0, 0}, ct::vec4{0.5f, 0.25f, 0.5f, 0}, identity, ct::vec4{}, 1, 1);
    // Leaves out 4, the handle of the volume's own top quad, which only the class 0 parts in the
    // other tests fill.
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 9}) EXPECT_NE(part.handles[i], -1) << "handle " << i;
    EXPECT_EQ(part.handles[4], -1);
    EXPECT_TRUE(BlockedAt(1.9f));
    RemoveStaticCollisionPart(&part);
    EXPECT_EQ(ActivePrimitives(), 0u);
}

TEST_F(StaticCollision, ATurnedBoxRaisesItsWallsOnTheFaceThatLooksUp) {
    // Turned a quarter about x: the local z axis points down, so face 5 (-z) is on top.
    const float s = std::sqrt(0.5f);
    const float turned[4] = {s, 0, 0, s};
    // After the turn the local z half extent of 0.25 is the vertical one, so with the position at
    // y = 0.25 the box spans 0 to 0.5.
    BuildStaticCollisionPart(&part, ct::vec4{}, ct::vec4{0.5f, 0.5f, 0.25f, 0}, turned, ct::vec4{0, 0.25f, 0, 0}, 0, 1);
    for (int i = 0; i < 10; ++i) EXPECT_NE(part.handles[i], -1) << "handle " << i;
    // The walls fill the gap from the top at 0.5 up to 2.0, which is 1.5 m high, so their centre
    // lies 0.75 above the box.
    EXPECT_NEAR(part.wall_box.centre.y, 0.5f + 0.75f, 1e-4f);
    EXPECT_TRUE(BlockedAt(1.9f));
    EXPECT_FALSE(BlockedAt(2.1f));
}

TEST_F(StaticCollision, SharedEdgesOfTheSideQuadsAreClosed) {
    ct::orbox box{ct::vec4{0, 1, 0, 0}, ct::vec4{1, 1, 1, 0}, ct::vec4{0, 0, 0, 1}};
    uint32_t count = 0;
    EXPECT_NE(AddBoxSideQuads(&part, box, 2, kStaticBoxClass, &count), -1);
    EXPECT_EQ(count, 4u);
    const ct::vec4 q[4] = {{0, 0, 0, 0}, {3, 0, 0, 0}, {3, 4, 0, 0}, {0, 4, 0, 0}};
    // Edge 1 runs from corner 1 (3, 0) to corner 2 (3, 4): the direction is the unit vector +y and
    // w carries the length, 4.
    const QuadEdge e = GetQuadEdge(q, 1);
    EXPECT_FLOAT_EQ(e.direction.y, 1.0f);
    EXPECT_FLOAT_EQ(e.direction.w, 4.0f);
    // A flat box has no usable side faces.
    ct::reset_world(0);
    StaticCollisionPart flat;
    count = 0;
    // A half height of 0.005 leaves sides only 0.01 m tall; with none added the answer is -1 and
    // the count stays 0.
    ct::orbox thin{ct::vec4{0, 0, 0, 0}, ct::vec4{1, 0.005f, 1, 0}, ct::vec4{0, 0, 0, 1}};
    EXPECT_EQ(AddBoxSideQuads(&flat, thin, 2, kStaticBoxClass, &count), -1);
    EXPECT_EQ(count, 0u);
}

// An object with one volume record.
// A drawn object (its volumes are placed by its drawn pose) with one volume.
class OneVolume : public reactive_object {
public:
    // The destructor body below runs while drawModel still exists; members are destroyed after it
    // and the base class last, so releasing any later would outlive the model.
    OneVolume() { CreateRenderFromModel(&drawModel.model); }
    // The entity registry releases an object's render record in the game; this one is not registered.
    ~OneVolume() override { ReleaseAttachments(); }
    robj_test::TestModel drawModel{{"root"}};
    int32_t GetVolumeCount() override { return 1; }
    float* GetVolume(int32_t, float* v) override {
        // Three groups of four: centre, half extents and rotation quaternion. The volume is 0.5 m
        // high and stands on the ground, low enough to get walls.
        const float record[12] = {0, 0.25f, 0, 0, 0.5f, 0.25f, 0.5f, 0, 0, 0, 0, 1};
        for (int i = 0; i < 12; ++i) v[i] = record[i];
        return v;
    }
};

TEST_F(StaticCollision, AFixedObjectAddsItsPartsOnceAndRemovesThemOnce) {
    OneVolume o;
    o.AddStaticCollision();
    ASSERT_EQ(o.collision_parts.size(), 1u);
    const uint32_t added = ActivePrimitives();
    // One primitive for each of the ten handles a walled class 0 part fills.
    EXPECT_EQ(added, 10u);
    o.AddStaticCollision();
    EXPECT_EQ(ActivePrimitives(), added) << "a second add while registered does nothing";
    o.RemoveStaticCollision();
    EXPECT_EQ(ActivePrimitives(), 0u);
    EXPECT_TRUE(o.collision_parts.empty());
    EXPECT_EQ(o.state & kObjStaticCollision, 0u);
    // The second remove finds nothing registered and must leave the handle at -1.
    o.RemoveStaticCollision();
    EXPECT_EQ(o.collision_handle, -1);
}

TEST_F(StaticCollision, ARowMarkedWithoutStaticCollisionAddsNone) {
    OneVolume o;
    ArmsParameter row{};
    // Bit 1 of flags_b is the mark that keeps the object out of static collision.
    row.flags_b = 1u << 1;
    o.param = &row;
    o.AddStaticCollision();
    EXPECT_TRUE(o.collision_parts.empty());
    EXPECT_EQ(o.state & kObjStaticCollision, 0u);
    EXPECT_EQ(ActivePrimitives(), 0u);
    // The row is declared after the object and so destroyed before it; clearing the pointer keeps
    // the object's destructor from seeing a dead row.
    o.param = nullptr;
}

}  // namespace robj_static_test
}  // namespace
