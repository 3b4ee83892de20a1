/*
 * Answers questions about clubs, lies and swings from constant tables, and draws the wind and
 * passes it to the stage. A distance picks a club by its carry, the club and level give a launch
 * power, and GolfLaunchPower scales that by the swing and by a lie factor such as GolfLieFactor
 * returns. Nothing is remembered between calls: the lie functions take the current value and hand
 * it back when the ground does not change it. DrawGolfWind does advance the shared random
 * generator, so its calls affect later draws elsewhere.
 */
#include "src/minigame/19Golf/golf_club.h"

#include <cmath>

#include "src/stage/stage_wind.h"
#include "src/wanderer/random15.h"

namespace mng_golf {

namespace {

// One row per club and one column per level, the reverse of kClubLaunch. Within a column the
// carries must fall from club to club, because GolfClubForDistance stops at the first one that is
// too short.
constexpr float kClubCarry[kGolfClubCount][kGolfLevelCount] = {
    {330, 298, 265, 233, 200}, {290, 260, 230, 195, 160}, {250, 225, 200, 170, 140}, {230, 205, 180, 153, 125},
    {200, 178, 155, 133, 110}, {190, 165, 140, 123, 105}, {180, 153, 125, 113, 100}, {165, 138, 110, 103, 95},
    {140, 120, 100, 95, 90},   {120, 107, 93, 90, 86},    {100, 93, 86, 85, 83},     {80, 80, 80, 80, 80},
    {60, 60, 60, 60, 60},      {30, 30, 30, 30, 30},
};

// By distance level, the (power, loft in degrees) of each club.
constexpr GolfClubLaunch kClubLaunch[kGolfLevelCount][kGolfClubCount] = {
    {{4850, 10}, {4300, 11}, {3774, 12}, {3500, 13}, {3085, 15}, {2916, 17}, {2747, 19}, {2539, 21}, {2174, 23}, {1875, 25}, {1613, 27}, {1340, 30}, {1068, 35}, {510, 0}},
    {{4379, 10}, {3855, 11}, {3397, 12}, {3119, 13}, {2746, 15}, {2532, 17}, {2335, 19}, {2123, 21}, {1863, 23}, {1671, 25}, {1500, 27}, {1340, 30}, {1068, 35}, {510, 0}},
    {{4025, 10}, {3554, 11}, {3118, 12}, {2828, 13}, {2456, 15}, {2225, 17}, {2007, 19}, {1796, 21}, {1657, 23}, {1557, 25}, {1460, 27}, {1382, 30}, {1130, 35}, {510, 0}},
    {{3665, 10}, {3112, 11}, {2755, 12}, {2500, 13}, {2187, 15}, {2017, 17}, {1859, 19}, {1710, 21}, {1595, 23}, {1523, 25}, {1451, 27}, {1385, 30}, {1132, 35}, {510, 0}},
    {{3241, 10}, {2680, 11}, {2380, 12}, {2150, 13}, {1898, 15}, {1790, 17}, {1700, 19}, {1607, 21}, {1530, 23}, {1467, 25}, {1423, 27}, {1385, 30}, {1132, 35}, {510, 0}},
};

// Lie classes A-D by club 0-12 and lie level; class A is the same for every club.
#define GOLF_LIE_A {0.15f, 0.15f, 0.15f, 0.10f, 0.05f}
// Has rows for clubs 0-12 only, so the putter must be turned away before it is used as an index.
constexpr float kLieBand[4][13][kGolfLevelCount] = {
    {GOLF_LIE_A, GOLF_LIE_A, GOLF_LIE_A, GOLF_LIE_A, GOLF_LIE_A, GOLF_LIE_A, GOLF_LIE_A, GOLF_LIE_A, GOLF_LIE_A,
     GOLF_LIE_A, GOLF_LIE_A, GOLF_LIE_A, GOLF_LIE_A},
    {{0.05f, 0, 0, 0, 0}, {0.05f, 0, 0, 0, 0}, {0.05f, 0, 0, 0, 0}, {0.05f, 0, 0, 0, 0},
     {0.05f, 0.05f, 0, 0, 0}, {0.05f, 0.05f, 0, 0, 0}, {0.10f, 0.05f, 0.05f, 0, 0}, {0.10f, 0.10f, 0.05f, 0, 0},
     {0.10f, 0.10f, 0.05f, 0, 0}, {0.15f, 0.10f, 0.10f, 0.05f, 0}, {0.15f, 0.10f, 0.10f, 0.05f, 0},
     {0.15f, 0.15f, 0.10f, 0.05f, 0.05f}, {0.15f, 0.15f, 0.10f, 0.05f, 0.05f}},
    {{0.05f, 0, 0, 0, 0}, {0.05f, 0, 0, 0, 0}, {0.05f, 0, 0, 0, 0}, {0.05f, 0, 0, 0, 0},
     {0.05f, 0.05f, 0, 0, 0}, {0.05f, 0.05f, 0, 0, 0}, {0.10f, 0.05f, 0, 0, 0}, {0.10f, 0.05f, 0.05f, 0, 0},
     {0.10f, 0.10f, 0.05f, 0, 0}, {0.15f, 0.10f, 0.05f, 0, 0}, {0.15f, 0.15f, 0.10f, 0.05f, 0},
     {0.15f, 0.15f, 0.10f, 0.05f, 0}, {0.15f, 0.15f, 0.15f, 0.10f, 0.05f}},
    {{0.05f, 0.05f, 0, 0, 0}, {0.05f, 0.05f, 0, 0, 0}, {0.05f, 0.05f, 0, 0, 0}, {0.05f, 0.05f, 0, 0, 0},
     {0.10f, 0.05f, 0, 0, 0}, {0.10f, 0.05f, 0.05f, 0, 0}, {0.10f, 0.10f, 0.05f, 0, 0},
     {0.15f, 0.10f, 0.05f, 0, 0}, {0.15f, 0.10f, 0.05f, 0.05f, 0}, {0.15f, 0.15f, 0.10f, 0.05f, 0},
     {0.15f, 0.15f, 0.10f, 0.05f, 0}, {0.15f, 0.15f, 0.15f, 0.10f, 0.05f}, {0.15f, 0.15f, 0.15f, 0.10f, 0.05f}},
};
#undef GOLF_LIE_A

// Motion ids by club group (woods, irons, putter) and swing step; the last row is the full-power downswing.
constexpr int32_t kSwingMotionIds[5][3] = {
    {3219, 3074, 3283}, {3220, 3075, 3284}, {3221, 3076, 3285}, {3222, 3077, 3286}, {4498, 4499, 3286},
};

// Negative numbers become club 0, and anything past the last club becomes the putter.
int32_t ClubOfRange(int32_t club) { return club < 0 ? 0 : (club >= kGolfClubCount ? kGolfPutter : club); }

// 1/sqrt refined by one Newton step, as the wind's normalisation is.
float WindRsqrt(float x) {
    // Needs x above zero. For x of 4 the root gives 0.5, and the step leaves it there: 0.5 * 0.5 *
    // (3 - 1).
    float r = 1.0f / std::sqrt(x);
    return r * 0.5f * (3.0f - x * r * r);
}

// Horizontal speed only; y does not count.
float WindSpeed(GolfVec w) { return std::sqrt(w.x * w.x + w.z * w.z); }

}  // namespace

int32_t GolfCheckedLevel(int32_t level) { return level >= 0 && level < kGolfLevelCount ? level : 0; }

GolfClubLaunch GolfClubLaunchOf(int32_t level, int32_t club) {
    const int32_t c = ClubOfRange(club);
    return kClubLaunch[GolfCheckedLevel(level)][c];
}

float GolfClubCarry(int32_t club, int32_t level) { return kClubCarry[ClubOfRange(club)][GolfCheckedLevel(level)]; }

// Picks the shortest club that still carries the distance. At level 0, 230 gives club 3, which
// carries exactly 230, while 240 gives club 2. Distances beyond the longest carry get club 0.
int32_t GolfClubForDistance(float distance, int32_t level) {
    const int32_t l = GolfCheckedLevel(level);
    if (distance >= kClubCarry[0][l]) return 0;
    if (distance <= kClubCarry[12][l]) return 12;
    // After the two checks above, a real distance returns by n = 12 at the latest. Only a NaN, for
    // which every comparison is false, reaches the last return.
    for (int32_t n = 1; n <= 12; ++n)
        if (distance > kClubCarry[n][l]) return n - 1;
    return 12;
}

float GolfLaunchPower(float power, float powerMode, float lieFactor) {
    // With power 4850 and a lie factor of 1, mode 1.0 gives 4801.5 and mode 0.5 gives 2861.5. A
    // mode of exactly 0.8 still takes the 1.18.
    return power * powerMode * (powerMode > 0.8f ? 0.99f : 1.18f) * lieFactor;
}

int32_t GolfSwingMotion(int32_t club, GolfSwingStep step, float power) {
    const int32_t group = club <= 3 ? 0 : (club <= 12 ? 1 : 2);
    // The step's value is the table row, so the enum and the rows must keep the same order.
    int32_t row = int32_t(step);
    // Only a power of exactly 1.0 selects the last row. The putter has the same motion in both
    // downswing rows.
    if (step == kGolfDownswing && power == 1.0f) row = 4;
    return kSwingMotionIds[row][group];
}

float GolfLieFactor(int32_t groundKind, float current) {
    switch (groundKind) {
        case 36: case 37: case 40: case 45: return 1.0f;
        // A full shot of 4801.5 from this ground would launch at 2880.9.
        case 38: return 0.6f;
        case 39: return 0.5f;
        case 6: case 8: case 41: return 0.8f;
        default: return current;
    }
}

float GolfImpactBand(int32_t groundKind, int32_t club, int32_t lieLevel, float current) {
    // Guards the table index as well as keeping the band for the putter.
    if (club < 0 || club >= kGolfPutter) return current;
    const int32_t level = GolfCheckedLevel(lieLevel);
    switch (groundKind) {
        // Kinds 36 and 40 have a power factor in GolfLieFactor but no band here, so they keep the
        // current one.
        case 37: case 45: return kLieBand[0][club][level];
        // For example, club 6 on kind 38 has a band of 0.10 at lie level 0 and 0.05 at level 1.
        case 38: return kLieBand[1][club][level];
        case 39: return kLieBand[2][club][level];
        case 6: case 8: case 41: return kLieBand[3][club][level];
        default: return current;
    }
}

// Takes two random numbers, direction then speed, and a third only when the speed is above 5.
// Changing the order or number of draws changes every later value of the shared generator. The y
// of the wind is left as it was.
void DrawGolfWind(GolfVec* wind) {
    wind->x = 1.0f;
    wind->z = 0.0f;
    const float a = DegToRad(float(Random15() % 360));
    const GolfVec turned = RotY(GolfVec{1, 0, 0, 0}, a);
    const float speed = float(Random15() % 100) * 0.1f;
    // Brings the turned vector back to unit length, so that the speed alone sets the strength.
    const float r = WindRsqrt(turned.x * turned.x + turned.z * turned.z);
    wind->x = turned.x * r * speed;
    wind->z = turned.z * r * speed;
    const float s = WindSpeed(*wind);
    bool halve = false;
    // Above 7 about two winds in three are halved, and above 5 about one in two: 8.0 becomes 4.0,
    // while 5.0 is always kept.
    if (s > 7.0f)
        halve = Random15() % 3 != 0;
    else if (s > 5.0f)
        halve = Random15() % 2 == 0;
    if (halve) {
        wind->x *= 0.5f;
        wind->z *= 0.5f;
    }
}

void ApplyGolfStageWind(CStageWind* stageWind, GolfVec wind, bool practiceShot) {
    if (stageWind == nullptr) return;
    const float w = WindSpeed(wind);
    // A drawn speed of zero makes both components zero, so the calm case is met exactly.
    if (w != 0.0f) {
        const float dir[4] = {wind.x, wind.y, wind.z, wind.w};
        // The strength varies between 60 and 100 percent of the hole's wind: a wind of 5 blows
        // from 3 to 5.
        stageWind->power.SetRange(0.6f * w, w);
        stageWind->dir.SetDirection(dir);
        stageWind->SetPeriod(practiceShot ? 1.3f : 2.3f);
    } else {
        // In a calm the stage still gets a faint breeze along -x with a short period, not a zero
        // direction.
        const float dir[4] = {-0.01f, 0, 0, 0};
        stageWind->power.SetRange(0.01f, 0.02f);
        stageWind->dir.SetDirection(dir);
        stageWind->SetPeriod(0.5f);
    }
}

const char* GolfHoleCameraFile(int32_t hole) {
    static constexpr const char* kFiles[9] = {
        "data/minigame/golf/cam/hole01/Camera_Root.cmt", "data/minigame/golf/cam/hole02/Camera_Root.cmt",
        "data/minigame/golf/cam/hole03/Camera_Root.cmt", "data/minigame/golf/cam/hole04/Camera_Root.cmt",
        "data/minigame/golf/cam/hole05/Camera_Root.cmt", "data/minigame/golf/cam/hole06/Camera_Root.cmt",
        "data/minigame/golf/cam/hole07/Camera_Root.cmt", "data/minigame/golf/cam/hole08/Camera_Root.cmt",
        "data/minigame/golf/cam/hole09/Camera_Root.cmt",
    };
    // Holes count from 1 and the table from 0, so hole 9 reads entry 8. The range check comes
    // before the index is used.
    return hole >= 1 && hole <= 9 ? kFiles[hole - 1] : nullptr;
}

}  // namespace mng_golf
