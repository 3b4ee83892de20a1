// The golfer's clubs: how far each carries and how hard it launches at each distance level, the impact band
// of each lie, the club motions, and the club a distance asks for. Also the wind a hole is played in.
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_vec.h"

class CStageWind;

namespace mng_golf {

constexpr int32_t kGolfClubCount = 14;
constexpr int32_t kGolfPutter = 13;
constexpr int32_t kGolfLevelCount = 5;

struct GolfClubLaunch {
    float power = 0;
    float loft = 0;
};

// A level read from the save data is a byte anyone could have written: outside 0-4 it plays as level 0.
int32_t GolfCheckedLevel(int32_t level);
GolfClubLaunch GolfClubLaunchOf(int32_t level, int32_t club);
float GolfClubCarry(int32_t club, int32_t level);
// The club (0-12, never the putter) for a scaled distance to the cup.
int32_t GolfClubForDistance(float distance, int32_t level);
// The launch power after a club or half-shot change: a half shot gains 1.18, a full shot keeps 0.99.
float GolfLaunchPower(float power, float powerMode, float lieFactor);

// Club groups of the motions: woods 0-3, irons 4-12, the putter 13 and above.
enum GolfSwingStep : int32_t { kGolfBackswing, kGolfReturnToAddress, kGolfTakeAddress, kGolfDownswing };
int32_t GolfSwingMotion(int32_t club, GolfSwingStep step, float power = 0.0f);

// The lie under the ball: the power factor (unchanged for kinds the table does not name) and the impact
// band (unchanged for the green, water, other kinds and the putter).
float GolfLieFactor(int32_t groundKind, float current);
float GolfImpactBand(int32_t groundKind, int32_t club, int32_t lieLevel, float current);

// One wind draw of the shared 15-bit generator: a direction, a speed 0.0-9.9, then the calming halving.
void DrawGolfWind(GolfVec* wind);
// The stage's own wind for the hole's wind (period 2.3 at a hole start, 1.3 for a nearest-pin shot).
void ApplyGolfStageWind(CStageWind* stageWind, GolfVec wind, bool practiceShot);

// "data/minigame/golf/cam/holeNN/Camera_Root.cmt" for holes 1-9, null for any other number.
const char* GolfHoleCameraFile(int32_t hole);

}  // namespace mng_golf
