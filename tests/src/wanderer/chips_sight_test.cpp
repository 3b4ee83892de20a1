/*
 * Checks sight lines, signed headings, hex ids and the choice of a path group against small
 * hand-made inputs. The sight tests put spheres into the collision world and ask whether lines
 * along +z meet them, and the fixture keeps the handles so that tear-down can take the spheres
 * out. The path-group test works through two globals, the default group slot and the pending
 * placement record, so the order of its statements matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/entity/entity.h"
#include "src/human.h"
#include "src/msg/placement_set.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/path_graph.h"
#include "tests/support/wanderer_placement_writer.h"

namespace {

constexpr uint32_t kSightMask = 1u << kSightCategory;

class ChipsSightTest : public ::testing::Test {
protected:
    void SetUp() override {
        ct::reset_world(0);
        // The offset is global and outlives a test, so it is zeroed on the way in and again on the
        // way out.
        SetProbeHeightOffset(0);
    }
    void TearDown() override {
        for (uint32_t h : m_handles) ct::remove_primitive(h);
        SetProbeHeightOffset(0);
    }
    void AddBall(float x, float y, float z, float r, uint32_t mask) {
        m_handles.push_back(ct::add_sphere(ct::vec4{x, y, z, r}, 0, mask));
    }
    std::vector<uint32_t> m_handles;
};

TEST_F(ChipsSightTest, ALineIsBlockedOnlyByItsCategoryWithinItsLengthAndAtItsLift) {
    // The ball spans y 0.2 to 0.8 and z 4.7 to 5.3. A lift of 0.5 goes through its centre, a lift
    // of 0 passes 0.2 beneath it, and the line to z 4 stops 0.7 short.
    AddBall(0, 0.5f, 5, 0.3f, kSightMask);
    const EntityVec4 a{0, 0, 0, 0}, b{0, 0, 10, 0}, shortB{0, 0, 4, 0};
    struct Case {
        EntityVec4 to;
        uint32_t category;
        float lift;
        float offset;
        int32_t blocked;
    };
    const Case kCases[] = {
        {b, kSightCategory, 0.5f, 0, 1},
        {b, 3, 0.5f, 0, 0},                // other category
        {shortB, kSightCategory, 0.5f, 0, 0},  // ends before the ball
        {b, kSightCategory, 0.0f, 0, 0},   // passes below
        {b, kSightCategory, 0.0f, 0.5f, 1},  // the global offset lifts it into the ball
        {a, kSightCategory, 0.5f, 0, 0},   // coincident points
    };
    for (const Case& c : kCases) {
        SetProbeHeightOffset(c.offset);
        EntityVec4 from = a, to = c.to;
        EXPECT_EQ(IsLineBlocked(from, to, c.category, c.lift), c.blocked) << c.to.z << " " << c.category << " " << c.lift;
        EXPECT_EQ(from.y, 0.0f);  // the caller's points are not lifted
        EXPECT_EQ(to.y, 0.0f);
    }
}

TEST_F(ChipsSightTest, ClearSightNeedsAllThreeLines) {
    const EntityVec4 a{0, 0, 0, 0}, b{0, 0, 10, 0};
    EXPECT_EQ(HasClearSight(a, b), 1);
    // The ball covers x 0.15 to 0.35, so the centre line at x 0 misses it.
    AddBall(0.25f, 0.5f, 5, 0.1f, kSightMask);  // only the line shifted to one side meets it
    EXPECT_EQ(HasClearSight(a, b), 0);
    EXPECT_EQ(HasClearSight(a, b, 0.0f), 1);
}

TEST(ChipsHeadings, SignedAnglesAndClamps) {
    const EntityVec4 origin{0, 0, 0, 0};
    const EntityVec4 ahead{0, 0, 5, 0}, right{5, 0, 0, 0}, left{-5, 0, 0, 0};
    EXPECT_EQ(SignedAngleTo(ahead, origin, 0), 0);
    // A full turn is 0x10000, with 0 along +z and the quarter turn 0x4000 towards +x.
    EXPECT_EQ(SignedAngleTo(right, origin, 0), 0x4000);
    EXPECT_EQ(SignedAngleTo(left, origin, 0), -0x4000);
    // An exact half turn comes out as -0x8000, not +0x8000.
    EXPECT_EQ(SignedAngleTo(ahead, origin, 0x8000), -0x8000);
    // The difference wraps at 16 bits: 0x100 - 0xFF00 is -0xFE00, which becomes 0x200, the short
    // way round.
    EXPECT_EQ(AngleDiff16(0x100, 0xFF00), 0x200);
    EXPECT_EQ(AngleDiff16(0xFF00, 0x100), -0x200);
    EXPECT_EQ(AngleTowardClamped(right, origin, 0, 0x800), 0x800);
    EXPECT_EQ(AngleTowardClamped(left, origin, 0, 0x800), -0x800);
    EXPECT_EQ(AngleTowardClamped(ahead, origin, 0x100, 0x800), -0x100);
}

TEST(ChipsHexIds, EachCharacterCountsAndOthersAreZero) {
    struct Case {
        const char* text;
        uint32_t want;
    };
    // G counts as digit 0, so G1 is 0 * 16 + 1. Nine digits overflow 32 bits and the first drops
    // off the top, leaving 0xFFFFFFF1.
    constexpr Case kCases[] = {{"1F", 31},  {"G1", 1},          {"", 0},         {"083b000d", 0x083b000d},
                               {"ffffffff1", 0xFFFFFFF1}, {"aBc", 0xABC}, {nullptr, 0}};
    for (const Case& c : kCases) EXPECT_EQ(ParseHexId(c.text), c.want) << (c.text ? c.text : "null");
}

TEST(ChipsPathGroup, TheIdComesFromTheArgumentThePayloadOrTheDefault) {
    Human walker;
    EXPECT_EQ(ResolvePathGroupId(&walker, 0), kDefaultPathGroupId);
    EXPECT_EQ(ResolvePathGroupId(&walker, 0x07000123), 0x07000123u);
    EXPECT_EQ(ResolvePathGroupId(nullptr, 0), kDefaultPathGroupId);
    Entity defaultGroup;
    DefaultStreetPathGroupSlot() = &defaultGroup;
    EXPECT_EQ(FindPathGroupForChip(&walker, 0), &defaultGroup);
    // The slot would otherwise keep the address of a local past the end of this test.
    DefaultStreetPathGroupSlot() = nullptr;

    // A placed walker: the payload's path-group uid at +36. A word of 0 names no group (0 is the chips' own
    // "take it from the record"), so such a walker walks in the default group instead of waiting for ever.
    struct Case {
        uint32_t stored, want;
    };
    for (const Case c : {Case{0x07000042u, 0x07000042u}, Case{0, kDefaultPathGroupId}}) {
        test_support::WandererCommandRecordSpec spec;
        spec.pathGroup = c.stored;
        std::vector<uint8_t> data = test_support::WriteWandererPlacement(0x01000001u, spec);
        PlacementRecord record;
        record.header = data.data();
        record.extent = data.size();
        // The walker takes up the pending record as it is constructed, so this has to come first.
        PendingPlacementRecord = &record;
        Human placed;
        EXPECT_EQ(ResolvePathGroupId(&placed, 0), c.want) << std::hex << c.stored;
        EXPECT_EQ(ResolvePathGroupId(&placed, 0x07000077u), 0x07000077u) << "an id given wins";
        // A payload too short to hold the word: the default.
        record.extent = test_support::kWandererPlacementHeaderSize + kPlacementPathGroupOffset + 2;
        // The extent now ends two bytes into the four-byte word, so even the stored 0x07000042 is
        // ignored. The walker notices because it still consults this same record.
        EXPECT_EQ(ResolvePathGroupId(&placed, 0), kDefaultPathGroupId);
    }
}

}  // namespace
