// The arithmetic of the match and of a stroke: who has won a game, the timing grade and quality of a swing,
// the computer's swing moments, the run estimate and the stamina of a level.
#pragma once

#include <cstdint>

constexpr float kTTennisLowest = -3.4028235e38f;
constexpr float kTTennisLargest = 3.4028235e38f;

// The side that has won the game on these points, or -1. No side ever wins a game of the ranking run.
int32_t TTennisGameWinner(const uint32_t points[2], bool deuce, bool ranking);

// Timing of a release a seconds before the planned impact, for a charged stroke of lead L: grade 0 (too
// early) to 6 (too late), 3 the perfect window; and the quality 0..1 of the aim.
int32_t TTennisStrokeGrade(float a, float lead);
float TTennisStrokeQuality(float a, float lead);
inline bool TTennisGradeStrikes(int32_t grade) { return grade >= 1 && grade <= 5; }
// The return's flight time for a charge g (0..1) and a striking grade.
float TTennisReturnFlightTime(float charge, int32_t grade);
// The heat a return of that grade gives.
float TTennisGradeHeat(int32_t grade);

// The computer's press and release moments on the ball clock. `spread` is its stamina fraction (ordinary
// computer) or its rally fraction (ranking computer); r a unit draw.
struct TTennisSwingPlan {
    float press;
    float release;
};
TTennisSwingPlan TTennisPlanComputerSwing(float impactTime, float lead, float stamina, float r, float chargeTired,
                                          float chargeFresh);
TTennisSwingPlan TTennisPlanRankingSwing(float impactTime, float lead, float rallyFraction, float r);

// The run estimate in frames, softened above 7.5 towards 30.
float TTennisSoftRunFrames(float w);

// The stamina record of a level for a strength and a mix (both 0..1).
struct TTennisStamina {
    float maxStamina = 1.0f / 3.0f;
    float chargeTired = 1.0f;
    float chargeFresh = 0.0f;
    void SetFromLevel(int32_t level, float strength, float mix);
};

// The strength and mix a side's stamina takes from its opponent's score at a point start.
void TTennisStaminaInputs(uint32_t opponentPoints, uint32_t opponentGames, float* strength, float* mix);
// Each side's undress stage from its opponent's points.
int32_t TTennisUndressStage(uint32_t opponentPoints);
