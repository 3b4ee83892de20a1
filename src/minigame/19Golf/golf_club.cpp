#include "src/minigame/19Golf/golf_club.h"

#include <cmath>

#include "src/stage/stage_wind.h"
#include "src/wanderer/random15.h"

namespace mng_golf {

namespace {

constexpr float kClubCarryTable[kGolfClubCount][kGolfLevelCount] = {
    {330, 298, 265, 233, 200}, {290, 260, 230, 195, 160}, {250, 225, 200, 170, 140}, {230, 205, 180, 153, 125},
    {200, 178, 155, 133, 110}, {190, 165, 140, 123, 105}, {180, 153, 125, 113, 100}, {165, 138, 110, 103, 95},
    {140, 120, 100, 95, 90},   {120, 107, 93, 90, 86},    {100, 93, 86, 85, 83},     {80, 80, 80, 80, 80},
    {60, 60, 60, 60, 60},      {30, 30, 30, 30, 30},
};

// By club, the power at levels 0-4.
constexpr float kClubPowerTable[kGolfClubCount][kGolfLevelCount] = {
    {4850, 4379, 4025, 3665, 3241}, {4300, 3855, 3554, 3112, 2680}, {3774, 3397, 3118, 2755, 2380},
    {3500, 3119, 2828, 2500, 2150}, {3085, 2746, 2456, 2187, 1898}, {2916, 2532, 2225, 2017, 1790},
    {2747, 2335, 2007, 1859, 1700}, {2539, 2123, 1796, 1710, 1607}, {2174, 1863, 1657, 1595, 1530},
    {1875, 1671, 1557, 1523, 1467}, {1613, 1500, 1460, 1451, 1423}, {1340, 1340, 1382, 1385, 1385},
    {1068, 1068, 1130, 1132, 1132}, {510, 510, 510, 510, 510},
};
constexpr float kClubLoftTable[kGolfClubCount] = {10, 11, 12, 13, 15, 17, 19, 21, 23, 25, 27, 30, 35, 0};

// Lie classes B, C and D by club 0-12 and lie level; class A is the same for every club.
constexpr float kLieBandA[kGolfLevelCount] = {0.15f, 0.15f, 0.15f, 0.10f, 0.05f};
constexpr float kLieBandBCD[3][13][kGolfLevelCount] = {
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

// Motion ids by club group (woods, irons, putter) and swing step; the last row is the full-power downswing.
constexpr int32_t kSwingMotionIds[5][3] = {
    {3219, 3074, 3283}, {3220, 3075, 3284}, {3221, 3076, 3285}, {3222, 3077, 3286}, {4498, 4499, 3286},
};

int32_t ClubOfRange(int32_t club) { return club < 0 ? 0 : (club >= kGolfClubCount ? kGolfPutter : club); }

// 1/sqrt refined by one Newton step, as the wind's normalisation is.
float WindRsqrt(float x) {
    float r = 1.0f / std::sqrt(x);
    return r * 0.5f * (3.0f - x * r * r);
}

float WindSpeed(GolfVec w) { return std::sqrt(w.x * w.x + w.z * w.z); }

}  // namespace

int32_t GolfCheckedLevel(int32_t level) { return level >= 0 && level < kGolfLevelCount ? level : 0; }

GolfClubLaunch GolfClubLaunchOf(int32_t level, int32_t club) {
    const int32_t c = ClubOfRange(club);
    return {kClubPowerTable[c][GolfCheckedLevel(level)], kClubLoftTable[c]};
}

float GolfClubCarry(int32_t club, int32_t level) { return kClubCarryTable[ClubOfRange(club)][GolfCheckedLevel(level)]; }

int32_t GolfClubForDistance(float distance, int32_t level) {
    const int32_t l = GolfCheckedLevel(level);
    if (distance >= kClubCarryTable[0][l]) return 0;
    if (distance <= kClubCarryTable[12][l]) return 12;
    for (int32_t n = 1; n <= 12; ++n)
        if (distance > kClubCarryTable[n][l]) return n - 1;
    return 12;
}

float GolfLaunchPower(float power, float powerMode, float lieFactor) {
    return power * powerMode * (powerMode > 0.8f ? 0.99f : 1.18f) * lieFactor;
}

int32_t GolfSwingMotion(int32_t club, GolfSwingStep step, float power) {
    const int32_t group = club <= 3 ? 0 : (club <= 12 ? 1 : 2);
    int32_t row = int32_t(step);
    if (step == kGolfDownswing && power == 1.0f) row = 4;
    return kSwingMotionIds[row][group];
}

float GolfLieFactor(int32_t groundKind, float current) {
    switch (groundKind) {
        case 36: case 37: case 40: case 45: return 1.0f;
        case 38: return 0.6f;
        case 39: return 0.5f;
        case 6: case 8: case 41: return 0.8f;
        default: return current;
    }
}

float GolfImpactBand(int32_t groundKind, int32_t club, int32_t lieLevel, float current) {
    if (club < 0 || club >= kGolfPutter) return current;
    const int32_t level = GolfCheckedLevel(lieLevel);
    switch (groundKind) {
        case 37: case 45: return kLieBandA[level];
        case 38: return kLieBandBCD[0][club][level];
        case 39: return kLieBandBCD[1][club][level];
        case 6: case 8: case 41: return kLieBandBCD[2][club][level];
        default: return current;
    }
}

void DrawGolfWind(GolfVec* wind) {
    wind->x = 1.0f;
    wind->z = 0.0f;
    const float a = DegToRad(float(Random15() % 360));
    const GolfVec turned = RotY(GolfVec{1, 0, 0, 0}, a);
    const float speed = float(Random15() % 100) * 0.1f;
    const float r = WindRsqrt(turned.x * turned.x + turned.z * turned.z);
    wind->x = turned.x * r * speed;
    wind->z = turned.z * r * speed;
    const float s = WindSpeed(*wind);
    bool halve = false;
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
    if (w != 0.0f) {
        const float dir[4] = {wind.x, wind.y, wind.z, wind.w};
        stageWind->power.SetRange(0.6f * w, w);
        stageWind->dir.SetDirection(dir);
        stageWind->SetPeriod(practiceShot ? 1.3f : 2.3f);
    } else {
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
    return hole >= 1 && hole <= 9 ? kFiles[hole - 1] : nullptr;
}

}  // namespace mng_golf
