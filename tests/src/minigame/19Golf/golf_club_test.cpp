/*
 * Pins the golf club tables, the choice of club and swing motion, and the wind drawn for a hole.
 * The club functions are free functions whose results depend on their arguments, so each test is a
 * table of inputs and expected values. DrawGolfWind also advances the global g_Random15State, so
 * its fixture saves and restores that state. ApplyGolfStageWind then turns a hole's wind into the
 * stage's strength, direction and period.
 */
#include "src/minigame/19Golf/golf_club.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/stage/stage_wind.h"
#include "src/wanderer/random15.h"

namespace {

using namespace mng_golf;

TEST(GolfClubMotions, ClubGroupsSplitAtThreeFourAndTwelveThirteen) {
    const struct {
        int32_t club;
        int32_t backswing, toAddress, address, downswing;
    } cases[] = {
        {0, 3219, 3220, 3221, 3222},  {3, 3219, 3220, 3221, 3222},  {4, 3074, 3075, 3076, 3077},
        {12, 3074, 3075, 3076, 3077}, {13, 3283, 3284, 3285, 3286},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GolfSwingMotion(c.club, kGolfBackswing), c.backswing) << c.club;
        EXPECT_EQ(GolfSwingMotion(c.club, kGolfReturnToAddress), c.toAddress) << c.club;
        EXPECT_EQ(GolfSwingMotion(c.club, kGolfTakeAddress), c.address) << c.club;
        // The power of 0.5 keeps the downswing away from the separate motion for full power.
        EXPECT_EQ(GolfSwingMotion(c.club, kGolfDownswing, 0.5f), c.downswing) << c.club;
    }
}

TEST(GolfClubMotions, OnlyExactlyFullPowerTakesTheFullDownswing) {
    const struct {
        int32_t club;
        float power;
        int32_t motion;
    } cases[] = {{2, 0.99f, 3222}, {2, 1.0f, 4498}, {7, 0.99f, 3077}, {7, 1.0f, 4499},
                 {13, 0.99f, 3286}, {13, 1.0f, 3286}, {7, std::nextafter(1.0f, 0.0f), 3077}};
    // The largest float below 1 still takes the ordinary downswing, so the comparison is exact and
    // has no tolerance. Club 13 has no full-power motion and stays at 3286.
    for (const auto& c : cases) EXPECT_EQ(GolfSwingMotion(c.club, kGolfDownswing, c.power), c.motion) << c.club;
}

// Levels 0 to 4 have rows of their own, with power falling from 4850 to 3241; 5, -1 and 255 all
// fall back to the row of level 0.
TEST(GolfClubTables, TheHoleStartsWithTheDriverOfTheSavedLevelAndAForgedLevelPlaysAsLevelZero) {
    const struct {
        int32_t level;
        float power, loft;
    } cases[] = {{0, 4850, 10}, {4, 3241, 10}, {2, 4025, 10}, {5, 4850, 10}, {-1, 4850, 10}, {255, 4850, 10}};
    for (const auto& c : cases) {
        const GolfClubLaunch l = GolfClubLaunchOf(c.level, 0);
        EXPECT_EQ(l.power, c.power) << c.level;
        EXPECT_EQ(l.loft, c.loft) << c.level;
    }
    EXPECT_EQ(GolfClubLaunchOf(1, 12).loft, 35.0f);
    EXPECT_EQ(GolfClubLaunchOf(3, 13).power, 510.0f);
    EXPECT_EQ(GolfClubLaunchOf(3, 13).loft, 0.0f);
}

TEST(GolfClubTables, TheDistanceChoosesTheClubThatCarriesItAndNeverThePutter) {
    // A club's limit belongs to the club: at level 0, 250 still takes club 2 and 251 needs club 1.
    // Beyond the longest carry the answer stays 0, and even a distance of 5 gives 12, not 13.
    // Level 9 is read as level 0.
    const struct {
        float distance;
        int32_t level;
        int32_t club;
    } cases[] = {
        {330, 0, 0}, {1000, 0, 0}, {60, 0, 12}, {5, 0, 12}, {250, 0, 2}, {251, 0, 1},
        {229.9f, 0, 3}, {200, 4, 0}, {61, 4, 11}, {85.5f, 3, 9}, {250, 9, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GolfClubForDistance(c.distance, c.level), c.club) << c.distance << " at level " << c.level;
}

TEST(GolfClubTables, HalfAndFullShotPowerFactors) {
    // Half power gives more than half the launch, 590 against 990 of 1000. The last factor scales
    // that result: 590 x 0.6 = 354.
    EXPECT_FLOAT_EQ(GolfLaunchPower(1000.0f, 1.0f, 1.0f), 990.0f);
    EXPECT_FLOAT_EQ(GolfLaunchPower(1000.0f, 0.5f, 1.0f), 590.0f);
    EXPECT_FLOAT_EQ(GolfLaunchPower(1000.0f, 0.5f, 0.6f), 354.0f);
}

TEST(GolfClubTables, TheLieSetsPowerFactorAndImpactBand) {
    const struct {
        int32_t kind, club, lieLevel;
        float factor, band;
    } cases[] = {
        {37, 5, 0, 1.0f, 0.15f}, {45, 5, 4, 1.0f, 0.05f}, {38, 9, 0, 0.6f, 0.15f}, {38, 0, 1, 0.6f, 0.0f},
        {39, 10, 1, 0.5f, 0.15f}, {6, 4, 0, 0.8f, 0.10f}, {8, 11, 4, 0.8f, 0.05f}, {41, 0, 1, 0.8f, 0.05f},
        {36, 5, 0, 1.0f, 0.7f},  {40, 5, 0, 1.0f, 0.7f}, {50, 5, 0, 0.3f, 0.7f},  {37, 13, 0, 1.0f, 0.7f},
    };
    for (const auto& c : cases) {
        // The second argument is the fallback for a kind without a factor, here kind 50.
        // GolfImpactBand likewise returns its last argument, 0.7, for kinds 36, 40 and 50 and for
        // club 13.
        EXPECT_FLOAT_EQ(GolfLieFactor(c.kind, 0.3f), c.kind == 50 ? 0.3f : c.factor) << c.kind;
        EXPECT_FLOAT_EQ(GolfImpactBand(c.kind, c.club, c.lieLevel, 0.7f), c.band) << c.kind << " club " << c.club;
    }
}

TEST(GolfHoleCamera, EachHoleNamesItsCameraFileAndOtherNumbersNone) {
    EXPECT_STREQ(GolfHoleCameraFile(5), "data/minigame/golf/cam/hole05/Camera_Root.cmt");
    EXPECT_STREQ(GolfHoleCameraFile(1), "data/minigame/golf/cam/hole01/Camera_Root.cmt");
    EXPECT_STREQ(GolfHoleCameraFile(9), "data/minigame/golf/cam/hole09/Camera_Root.cmt");
    EXPECT_EQ(GolfHoleCameraFile(0), nullptr);
    EXPECT_EQ(GolfHoleCameraFile(10), nullptr);
}

// The generator's steps, written out here: x -> (85 x + 127) & 0x7FFF.
uint32_t NextRandom15(uint32_t x) { return (x * 85 + 127) & 0x7FFF; }

// The generator state is global, so it is put back after each test to leave other users' draws
// undisturbed.
class GolfWindDraw : public ::testing::Test {
protected:
    void SetUp() override { saved = g_Random15State; }
    void TearDown() override { g_Random15State = saved; }
    uint32_t saved = 0;
};

TEST_F(GolfWindDraw, SeededDrawsGiveDirectionSpeedAndCalming) {
    // Seed 74 draws 6417, 21284 and 7027. The first gives the direction, 6417 % 360 = 297 degrees;
    // the third is not divisible by 3, so the speed of 8.4 is halved to 4.2.
    const struct {
        uint32_t seed;
        float speed;  // after calming
        int32_t draws;
    } cases[] = {
        {74, 4.2f, 3},   // 8.4, halved
        {642, 8.4f, 3},  // 8.4, the calming draw divisible by 3 keeps it
        {42, 6.0f, 3},   // 6.0, an odd calming draw keeps it
        {53, 3.1f, 2},   // no calming draw below 5
        {18, 0.0f, 2},   // no wind
    };
    for (const auto& c : cases) {
        g_Random15State = c.seed;
        // Values that are not zero show that x and z are overwritten even when there is no wind,
        // while y and w stay.
        GolfVec wind{9, 3, 9, 7};
        DrawGolfWind(&wind);
        const uint32_t x1 = NextRandom15(c.seed);
        const float a = float(x1 % 360) * 3.14159265358979f / 180.0f;
        EXPECT_NEAR(std::sqrt(wind.x * wind.x + wind.z * wind.z), c.speed, 1e-4f) << c.seed;
        // A wind of speed 0 has no direction to compare.
        if (c.speed > 0) {
            EXPECT_NEAR(wind.x, std::cos(a) * c.speed, 1e-3f) << c.seed;
            EXPECT_NEAR(wind.z, -std::sin(a) * c.speed, 1e-3f) << c.seed;
        }
        EXPECT_EQ(wind.y, 3.0f) << "y and w are left as they were";
        EXPECT_EQ(wind.w, 7.0f);
        // Replays the expected number of steps from the seed. One draw too many or too few would
        // shift what every later user of the shared generator gets.
        uint32_t x = c.seed;
        for (int32_t i = 0; i < c.draws; ++i) x = NextRandom15(x);
        EXPECT_EQ(g_Random15State, x) << c.seed << ": draws taken";
    }
}

TEST(GolfStageWind, TheHoleWindDrivesTheStageWindAndNoWindIsAFaintBreeze) {
    CStageWind stage;
    ApplyGolfStageWind(&stage, {0, 0, 0, 0}, false);
    EXPECT_FLOAT_EQ(stage.power.minimum, 0.01f);
    EXPECT_FLOAT_EQ(stage.power.maxStrength, 0.02f);
    EXPECT_FLOAT_EQ(stage.dir.baseDir[0], -1.0f) << "(-0.01, 0, 0) as a direction";
    EXPECT_FLOAT_EQ(stage.power.period, 0.5f);
    // The wind (3, 0, -4) has length 5, so its unit direction is (0.6, 0, -0.8) and its strength
    // runs from 3 to 5.
    ApplyGolfStageWind(&stage, {3, 0, -4, 0}, false);
    EXPECT_FLOAT_EQ(stage.power.minimum, 3.0f);
    EXPECT_FLOAT_EQ(stage.power.maxStrength, 5.0f);
    EXPECT_FLOAT_EQ(stage.dir.baseDir[0], 0.6f);
    EXPECT_FLOAT_EQ(stage.dir.baseDir[2], -0.8f);
    EXPECT_FLOAT_EQ(stage.power.period, 2.3f);
    // The same wind with the flag set shortens the period from 2.3 to 1.3.
    ApplyGolfStageWind(&stage, {3, 0, -4, 0}, true);
    EXPECT_FLOAT_EQ(stage.power.period, 1.3f);
    ApplyGolfStageWind(nullptr, {3, 0, -4, 0}, true);  // no stage: nothing to set
}

}  // namespace
