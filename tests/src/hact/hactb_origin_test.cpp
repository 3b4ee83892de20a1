// The origin a range gives (anchor point, nearest point of a segment) and the fixed-place origins.
#include <gtest/gtest.h>

#include <cmath>

#include "src/hact/hact_play_data.h"
#include "src/hact/hact_range.h"
#include "src/hact/hact_table.h"

namespace {
namespace hactb_origin_test {

HActRangeBody Body(float x, float y, float z, uint16_t heading) {
    HActRangeBody b{};
    b.position[0] = x;
    b.position[1] = y;
    b.position[2] = z;
    b.heading = heading;
    return b;
}

void ExpectPlace(const float* m, float x, float y, float z) {
    EXPECT_NEAR(m[12], x, 1e-4f);
    EXPECT_NEAR(m[13], y, 1e-4f);
    EXPECT_NEAR(m[14], z, 1e-4f);
}

TEST(HActOrigin, AnchorIsPointTwoTurnedAndPlaced) {
    HActRangeBody b = Body(10.0f, 0.0f, 5.0f, 0x4000);  // a quarter turn
    b.points[2][0] = 2.0f;                               // 2 along the range's own x axis
    b.headingOffset = 0x4000;
    CHActRange range(nullptr, &b);
    CHActPlayData play(0, nullptr, nullptr);
    float m[16];
    play.AnchorAtRange(&range, m);
    // A quarter turn takes x to -z here (rows: x axis (c, 0, -s)).
    ExpectPlace(m, 10.0f, 0.0f, 3.0f);
    // Heading + extra heading: a half turn.
    EXPECT_NEAR(m[0], -1.0f, 1e-4f);
    EXPECT_NEAR(m[10], -1.0f, 1e-4f);
}

struct SegmentCase {
    float fighter[3];
    float want[3];
};

TEST(HActOrigin, SegmentPointNearestTheFighterClamped) {
    HActRangeBody b = Body(0.0f, 0.0f, 0.0f, 0);
    b.points[0][0] = 0.0f;
    b.points[1][0] = 10.0f;
    CHActRange range(nullptr, &b);
    CHActPlayData play(0, nullptr, nullptr);
    const SegmentCase cases[] = {
        {{4.0f, 0.0f, 3.0f}, {4.0f, 0.0f, 0.0f}},
        {{-5.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{25.0f, 0.0f, -2.0f}, {10.0f, 0.0f, 0.0f}},
    };
    for (const SegmentCase& c : cases) {
        float m[16];
        play.AnchorOnRangeSegment(&range, c.fighter, m);
        ExpectPlace(m, c.want[0], c.want[1], c.want[2]);
    }
}

TEST(HActOrigin, SegmentOfLengthZeroSitsOnPointZero) {
    HActRangeBody b = Body(1.0f, 2.0f, 3.0f, 0);
    b.points[0][2] = 1.0f;
    b.points[1][2] = 1.0f;
    CHActRange range(nullptr, &b);
    CHActPlayData play(0, nullptr, nullptr);
    float m[16];
    const float fighter[3] = {50.0f, 0.0f, 50.0f};
    play.AnchorOnRangeSegment(&range, fighter, m);
    ExpectPlace(m, 1.0f, 2.0f, 4.0f);
}

TEST(HActOrigin, FixedPlaceAndMissingActors) {
    HActEntry entry{};
    entry.originMode = 6;
    entry.fixedPosition[0] = 7.0f;
    entry.fixedPosition[2] = -2.0f;
    entry.fixedHeading = 0;
    CHActPlayData play(0, nullptr, nullptr);
    play.SetTable(nullptr, 0, &entry);
    play.PlaceOrigin();
    EXPECT_EQ(play.originMode, 5u);
    ExpectPlace(play.originMatrix, 7.0f, 0.0f, -2.0f);
    // Origin mode 1 without a performer: identity origin, no camera until play starts.
    HActEntry ranged{};
    ranged.originMode = 1;
    CHActPlayData other(0, nullptr, nullptr);
    other.SetTable(nullptr, 0, &ranged);
    other.PlaceOrigin();
    EXPECT_EQ(other.originMode, 7u);
    EXPECT_EQ(other.cameraIndex, -1);
    ExpectPlace(other.originMatrix, 0.0f, 0.0f, 0.0f);
}

}  // namespace hactb_origin_test
}  // namespace
