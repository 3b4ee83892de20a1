// The geometry that turns one combination of the CPU's search into a scored candidate shot, and the helpers
// the match also calls: the ball-speed model, bank paths through cushion patterns, the path test against
// balls, pocket jaws and cushion ends, the pocket ranking of a ball, the choice of the target ball and the
// score of a cue-ball position. Table units: ball radius 0.029, centres at y 0.769.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_ball_iterator.h"
#include "src/minigame/05Billiard/billiard_collision.h"

namespace mng_billiard {

class CBilliardTaskTable;

// The speed a ball needs to roll the distance and still have endSpeed (rolling: v <- 0.9999 v - 0.000001
// per step, v / 24 covered per step).
float SpeedForDistance(float distance, float endSpeed);
// The parts of v along the normal n (made a unit vector; (1, 0, 0) when too short) and across it.
void SplitAlongNormal(BVec4 v, BVec4 n, BVec4* tangential, BVec4* normal);
// The cosine between a and b (x, y, z).
float CosineBetween(BVec4 a, BVec4 b);

// Pockets ranked for sending the ball from the cue position, best first; the count is the clear ones.
struct RankedPockets {
    int32_t pocket[6] = {};
    float value[6] = {};
    int32_t count = 0;
};
RankedPockets RankPockets(BVec4 ball, BVec4 cue, bool fourBall = false);
int32_t BestPocketFor(const CBilliardTaskTable& table, uint32_t ball);

// The best target ball for the shooter (0 when none).
uint32_t ChooseTargetBall(const CBilliardTaskTable& table, int32_t kind, bool nearestMode, bool caromOpening,
                          bool openTable, bool stripes, uint32_t cueBall);
void MakeChosenTargetList(CBallNumberIterator& list, const CBilliardTaskTable& table, int32_t kind, bool nearestMode,
                          bool caromOpening, bool openTable, bool stripes, uint32_t cueBall);

// The legs of a path from start to end through a cushion pattern (mirroredStart: start mirrored through
// it): the number of legs, 0 when a cushion contact falls beyond the cushion.
struct BilliardLeg {
    BVec4 start, end;
};
int32_t BuildBankPath(BilliardLeg legs[5], BVec4 end, BVec4 start, BVec4 mirroredStart, const char* pattern,
                      uint32_t length);

constexpr int32_t kPathClear = 0, kPathBlocked = 1, kPathInvalid = 2, kPathNone = 3, kPathMeetsPoint = 5;
struct BilliardPathResult {
    int32_t kind = kPathClear;
    int32_t ball = -1;
    int32_t leg = 0;
};
// Tests the way of a ball (a capsule of radius 0.029) along a bank path. pocketGame adds the jaw, cushion-end
// and pocket-mouth tests.
BilliardPathResult TestShotPath(const CBilliardTaskTable& table, BVec4 end, BVec4 start, BVec4 mirroredStart,
                                const char* pattern, uint32_t length, int32_t targetBall, int32_t skipA, int32_t skipB,
                                int32_t skipC, const BVec4* point, bool checkEnd, bool pocketGame);

// The score of a cue-ball position for the listed balls; ball and pocket of the best one.
float ScorePlacement(uint32_t* ball, int32_t* pocket, const CBallNumberIterator& list, const CBilliardTaskTable& table,
                     BVec4 cue, bool distancePenalty);

// The unit stroke direction of a shot from the mirrored cue origin to the contact point, unfolded through
// the cue pattern ("U" and "D" negate z, "L" and "R" negate x).
BVec4 StrokeDirection(BVec4 cueOrigin, BVec4 contact, const char* pattern, uint32_t length);

}  // namespace mng_billiard
