/*
 * Works out scores, stroke timing, computer swings and stamina as pure functions of their
 * arguments; only SetFromLevel writes to an object. Stroke timing rests on TTennisBound, which
 * turns a lead and an offset into seconds before impact. The grade, the aim quality and both
 * computer planners use it, so a changed bound moves the player's windows and the computer's aim
 * together.
 */
#include "src/minigame/29TableTennis/tt_rules.h"
#include "engine/base/fast_math.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kTTennisMinBound = 1.0f / 15.0f;
// The floor of 1/15 s keeps each bound above zero, so a release at the impact itself (a = 0)
// passes none of them and grades 6 whatever the lead.
float TTennisBound(float lead, float offset) { return std::max(kTTennisMinBound, lead + offset); }
float TTennisClamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// s pulls both ends of the window towards centre and r picks a point between them: s = 0 leaves
// the full window, s = 1 always gives centre. The callers overwrite press.
TTennisSwingPlan TTennisSpreadPlan(float impactTime, float early, float late, float centre, float s, float r) {
    const float e = impactTime - (early + (centre - early) * s);
    const float l = impactTime - (late + (centre - late) * s);
    TTennisSwingPlan plan;
    plan.release = e + r * (l - e);
    plan.press = 0.0f;
    return plan;
}
}  // namespace

int32_t TTennisGameWinner(const uint32_t points[2], bool deuce, bool ranking) {
    if (ranking) return -1;
    if (!deuce) {
        if (points[0] == 11) return 0;
        if (points[1] == 11) return 1;
        return -1;
    }
    // Adding to the trailing score avoids an unsigned subtraction, which would wrap when that side
    // is ahead.
    if (points[0] >= points[1] + 2) return 0;
    if (points[1] >= points[0] + 2) return 1;
    return -1;
}

// Bounds fall as g rises, so the first one passed is the grade. With lead 0.3, a = 0.3 misses
// 0.667, 0.567 and 0.367 but passes 0.233: grade 3. At leads up to about 0.367 the last two bounds
// both sit on the floor and grade 5 cannot occur.
int32_t TTennisStrokeGrade(float a, float lead) {
    static const float offsets[6] = {0.36666667f, 0.26666668f, 0.06666667f, -0.06666667f, -0.3f, -0.4f};
    for (int32_t g = 0; g < 6; ++g)
        if (a > TTennisBound(lead, offsets[g])) return g;
    return 6;
}

// Full between b and m, falling linearly to zero at e and z. With lead 0.5, a = 0.667 lies halfway
// between 0.767 and 0.567 and gives 0.5.
float TTennisStrokeQuality(float a, float lead) {
    const float e = TTennisBound(lead, 0.26666668f), b = TTennisBound(lead, 0.06666667f);
    const float m = TTennisBound(lead, -0.06666667f), z = TTennisBound(lead, -0.3f);
    if (a > e) return 0.0f;
    if (a > b) return e > b ? (e - a) / (e - b) : 1.0f;
    if (a > m) return 1.0f;
    if (a > z) return m > z ? (a - z) / (m - z) : 1.0f;
    return 0.0f;
}

float TTennisReturnFlightTime(float charge, int32_t grade) {
    const float g = TTennisClamp01(charge);
    float f = 0.8f - 0.4f * g * g;
    if (grade == 2 || grade == 4) f *= 1.2f;
    else if (grade == 1 || grade == 5) f *= 1.5f;
    return f;
}

float TTennisGradeHeat(int32_t grade) {
    if (grade == 3) return 0.125f;
    if (grade == 2 || grade == 4) return 1.0f / 32.0f;
    return 0.0f;
}

TTennisSwingPlan TTennisPlanComputerSwing(float impactTime, float lead, float stamina, float r, float chargeTired,
                                          float chargeFresh) {
    TTennisSwingPlan plan;
    if (stamina <= 0.0f) {
        // The tired computer lets go at the impact itself: always too late.
        plan.release = impactTime;
    } else {
        const float centre = (TTennisBound(lead, -1.0f / 15.0f) + TTennisBound(lead, 1.0f / 15.0f)) * 0.5f;
        plan = TTennisSpreadPlan(impactTime, TTennisBound(lead, 0.36666667f), TTennisBound(lead, -0.4f), centre,
                                 stamina, r);
    }
    const float s = std::max(stamina, 0.0f);
    // The hold before release, in seconds. Tired 1, fresh 0 and stamina 0.5 give 0.25; from 0.5 up
    // the press moves to clock zero, and short holds are raised to 1/30.
    const float c = (chargeTired + (chargeFresh - chargeTired) * s) * 0.5f;
    plan.press = c < 0.5f ? plan.release - std::max(c, 1.0f / 30.0f) : 0.0f;
    return plan;
}

TTennisSwingPlan TTennisPlanRankingSwing(float impactTime, float lead, float q, float r) {
    const float centre = (TTennisBound(lead, -1.0f / 15.0f) + TTennisBound(lead, 1.0f / 15.0f)) * 0.5f;
    TTennisSwingPlan plan =
        TTennisSpreadPlan(impactTime, TTennisBound(lead, 0.26666668f), TTennisBound(lead, -0.3f), centre, q, r);
    // q both steadies the release and lengthens the hold: at 1 the release is central and the
    // press is at clock zero.
    const float c = q * 0.5f;
    plan.press = c < 0.5f ? plan.release - std::max(c, 1.0f / 30.0f) : 0.0f;
    return plan;
}

// Value and slope both match at 7.5, so the estimate has no jump there; 30 becomes 18.75.
float TTennisSoftRunFrames(float w) { return w > 7.5f ? (30.0f * w - 56.25f) / (w + 15.0f) : w; }

void TTennisStamina::SetFromLevel(int32_t level, float strength, float mix) {
    struct Row {
        float staminaLow, staminaHigh, tiredLow, tiredHigh, freshLow, freshHigh;
    };
    static const Row rows[3] = {{1.0f / 3.0f, 2.0f / 3.0f, 1, 1, 0, 0.5f}, {0.5f, 3, 1.5f, 1.5f, 0, 1}, {0.5f, 6, 2, 2, 0, 1}};
    const Row& row = rows[level >= 0 && level < 3 ? level : 0];
    // Geometric interpolation: level 1 at strength 0.5 gives 0.5 * sqrt(6), about 1.22.
    maxStamina = row.staminaLow * vqd::math_pow(row.staminaHigh / row.staminaLow, strength);
    chargeTired = row.tiredLow + (row.tiredHigh - row.tiredLow) * mix;
    chargeFresh = row.freshLow + (row.freshHigh - row.freshLow) * mix;
}

// Five points and no games give strength 0.4 and mix 0.25; one game raises them to 0.5 and 0.75.
void TTennisStaminaInputs(uint32_t opponentPoints, uint32_t opponentGames, float* strength, float* mix) {
    const float p = TTennisClamp01(static_cast<float>(opponentPoints) * 0.1f);
    const float g = TTennisClamp01(static_cast<float>(opponentGames));
    *strength = (g * 0.2f + 0.8f) * p;
    *mix = TTennisClamp01((static_cast<float>(opponentGames) + p) * 0.5f);
}

// Integer division starts stage 1 at 4 points and stage 2 at 8. The cap of 1000 keeps the product
// from overflowing.
int32_t TTennisUndressStage(uint32_t opponentPoints) {
    return static_cast<int32_t>(std::min<uint32_t>(2, (3 * std::min<uint32_t>(opponentPoints, 1000)) / 11));
}
