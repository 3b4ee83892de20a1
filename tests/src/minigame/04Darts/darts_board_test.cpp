/*
 * Checks the board arithmetic through plain function calls, with no screen, font or action manager
 * involved. Landing points are turned into a segment and ring, aim points are fed back through
 * that same classification, and the checkout search and the hit cues are compared with tables. No
 * state passes from one test to the next, so a row can be added to a table without regard to the
 * others.
 */
#include "src/minigame/04Darts/darts_board.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/angle.h"

using namespace MGDarts;

TEST(DartsBoard, RingEdgesBelongToTheInnerRegion) {
    // With x at 0 and y not negative, y is itself the distance from the centre and the angle stays
    // on the 20, so the rows vary the ring and the game kind alone.
    struct Case {
        float y;
        int32_t gameType;
        int32_t number, multiplier, isBull, isInnerBull, isOuterSingle;
    };
    const Case cases[] = {
        {0.0f, kGameZeroOne, 25, 2, 1, 1, 0},
        {0.01f, kGameZeroOne, 25, 2, 1, 1, 0},
        {0.0255f, kGameZeroOne, 25, 2, 1, 0, 0},   // the outer bull scores 50 in "01"
        {0.0255f, kGameCountUp, 25, 2, 1, 0, 0},   // and in count-up
        {0.0255f, kGameCricket, 25, 1, 1, 0, 0},   // but is one hit on the bull in cricket
        {0.0255f, kGameBullHunter, 25, 1, 1, 0, 0},
        {0.026f, kGameZeroOne, 20, 1, 0, 0, 0},
        {0.1f, kGameZeroOne, 20, 1, 0, 0, 0},      // inner single up to and with 0.1
        {0.12f, kGameZeroOne, 20, 3, 0, 0, 0},
        {0.121f, kGameZeroOne, 20, 1, 0, 0, 1},
        {0.172f, kGameZeroOne, 20, 1, 0, 0, 1},
        {0.193f, kGameZeroOne, 20, 2, 0, 0, 0},
        {0.194f, kGameZeroOne, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const DartsThrow t = ClassifyLanding(0.0f, c.y, c.gameType);
        EXPECT_EQ(t.number, c.number) << c.y << " kind " << c.gameType;
        EXPECT_EQ(t.multiplier, c.multiplier) << c.y << " kind " << c.gameType;
        EXPECT_EQ(t.isBull, c.isBull) << c.y;
        EXPECT_EQ(t.isInnerBull, c.isInnerBull) << c.y;
        EXPECT_EQ(t.isOuterSingle, c.isOuterSingle) << c.y;
    }
}

// The values fit adding a half step of 1638 and dividing by a step of 3276: 1637 gives 3275, entry
// 0, and 1638 gives 3276, entry 1. Twenty steps cover 65520 of the 65536 units in a turn, so the
// last 16 sums need a 21st entry. Negative angles wrap: -1660 gives -22, which is 65514 and still
// the 5.
TEST(DartsBoard, SegmentsRunClockwiseFromTheTopWithTheLeftoverStepsOnTwenty) {
    struct Case {
        int32_t angle;
        int32_t number;
    };
    const Case cases[] = {
        {0, 20}, {1637, 20}, {1638, 1}, {0x4000, 6}, {0x8000, 3}, {0xC000, 11},
        {63881, 5},  // sum 65519: the 20th entry
        {63890, 20}, // sum 65528: the 21st entry
        {-1, 20},    {-1660, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(SegmentNumberAt(c.angle), c.number) << c.angle;
}

TEST(DartsBoard, ClassificationReadsTheAngleClockwiseFromTheTop) {
    // Right of the bull is the 6, below it the 3, left of it the 11.
    EXPECT_EQ(ClassifyLanding(0.15f, 0.0f, kGameZeroOne).number, 6);
    EXPECT_EQ(ClassifyLanding(0.0f, -0.15f, kGameZeroOne).number, 3);
    EXPECT_EQ(ClassifyLanding(-0.15f, 0.0f, kGameZeroOne).number, 11);
    EXPECT_EQ(ClassifyLanding(0.04f, 0.14f, kGameZeroOne).number, 1);
}

TEST(DartsBoard, AimPointsLandInTheirOwnSegmentAndRing) {
    // Both start at 1 so that the zeros expected below can come only from the call.
    float x = 1.0f, y = 1.0f;
    AimPointOf(20, 3, &x, &y);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.1095f);
    AimPointOf(kBullNumber, 2, &x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    // The round trip ties AimPointOf to ClassifyLanding: moving a ring edge past an aim point
    // fails here. A single may land in either single ring, since isOuterSingle is not compared.
    for (int32_t n = 1; n <= 20; ++n)
        for (int32_t m = 1; m <= 3; ++m) {
            AimPointOf(n, m, &x, &y);
            const DartsThrow t = ClassifyLanding(x, y, kGameZeroOne);
            EXPECT_EQ(t.number, n) << n << "x" << m;
            EXPECT_EQ(t.multiplier, m) << n << "x" << m;
        }
}

TEST(DartsBoard, CheckoutPrefersFewerDartsThenTheLowestCost) {
    struct Want {
        int32_t number, multiplier;
    };
    // The costs quoted in the rows give 5000 for the double bull and the plain number for a
    // single. Double 20 is then 116 - 15 = 101 and triple 20 is 10102 - 101 = 10001. Cost decides
    // only between checkouts of equal length, so 40 takes one dart even with three left.
    struct Case {
        int32_t remainder, darts;
        bool ok;
        int32_t count;
        Want want[3];
    };
    const Case cases[] = {
        {100, 2, true, 2, {{25, 2}, {25, 2}}},  // 10000 beats triple 20 + double 20 (10102)
        {25, 1, false, 0, {}},                  // no single-bull row
        {2, 1, true, 1, {{2, 1}}},              // single 2 (cost 2), not double 1
        {170, 3, true, 3, {{20, 3}, {20, 3}, {25, 2}}},
        {40, 3, true, 1, {{20, 2}}},
        {60, 1, true, 1, {{20, 3}}},
        {61, 1, false, 0, {}},
        {180, 3, true, 3, {{20, 3}, {20, 3}, {20, 3}}},
        {181, 3, false, 0, {}},
        {0, 3, false, 0, {}},
        {55, 2, true, 2, {{20, 2}, {15, 1}}},  // 116 beats single 5 and the double bull (5005)
    };
    for (const Case& c : cases) {
        CheckoutResult r;
        ASSERT_EQ(ComputeCheckout(c.remainder, c.darts, &r), c.ok) << c.remainder;
        if (!c.ok) continue;
        // A wrong count has to stop the test here, because the loop below indexes the darts by the
        // expected count.
        ASSERT_EQ(r.count, c.count) << c.remainder;
        for (int32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(r.darts[i].number, c.want[i].number) << c.remainder << " dart " << i;
            EXPECT_EQ(r.darts[i].multiplier, c.want[i].multiplier) << c.remainder << " dart " << i;
            EXPECT_EQ(r.darts[i].isBull, c.want[i].number == 25 ? 1 : 0);
            EXPECT_EQ(r.darts[i].isInnerBull, c.want[i].number == 25 && c.want[i].multiplier == 2 ? 1 : 0);
        }
    }
}

TEST(DartsBoard, HitCuesFollowKindAndCountedFlag) {
    // The inner flag is passed separately because multiplier 2 on 25 does not prove an inner bull:
    // in "01" the outer bull is also stored as 25 x 2.
    auto hit = [](int32_t number, int32_t multiplier, int32_t counted, int32_t inner = 0) {
        DartsThrow t;
        t.number = number;
        t.multiplier = multiplier;
        t.isBull = number == 25 ? 1 : 0;
        t.isInnerBull = inner;
        t.counted = counted;
        return t;
    };
    struct Case {
        int32_t kind;
        DartsThrow t;
        // The multiplier the dart physically hit, passed beside the record because a cricket
        // record can hold the marks counted instead.
        int32_t own;
        uint32_t cue;
    };
    const Case cases[] = {
        {kGameZeroOne, hit(25, 2, 0, 1), 2, 0x2770021},
        {kGameZeroOne, hit(25, 2, 0), 2, 0x277000B},
        {kGameZeroOne, hit(0, 0, 0), 0, 0x2770041},
        {kGameCountUp, hit(20, 3, 0), 3, 0x2770040},
        {kGameZeroOne, hit(20, 4, 0), 4, 0},  // a multiplier outside 0-3 has no cue
        {kGameCricket, hit(25, 1, 1), 1, 0x277000B},
        {kGameCricket, hit(25, 1, 0), 1, 0x2770032},  // a dead bull is a plain dead hit
        {kGameCricket, hit(20, 1, 1), 3, 0x2770018},  // the dart's own multiplier decides
        {kGameCricket, hit(3, 1, 0), 1, 0x2770032},
        {kGameCricket, hit(0, 0, 0), 0, 0x2770041},
        {kGameBullHunter, hit(25, 1, 0), 1, 0x277000B},
        {kGameBullHunter, hit(7, 1, 0), 1, 0x2770036},
        {kGameBullHunter, hit(0, 0, 0), 0, 0x2770041},
    };
    for (const Case& c : cases) EXPECT_EQ(DartHitCue(c.kind, c.t, c.own), c.cue) << c.kind << " " << c.t.number;
}
