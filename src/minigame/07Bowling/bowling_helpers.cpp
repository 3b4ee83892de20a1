/*
 * Supplies ready-made throws for computer bowlers, standing places, lane geometry and random
 * choices to the rest of the bowling game. CThrowStyleManager copies the constant tables into heap
 * records when it is built and deletes them when it goes, so pointers to styles are valid only
 * during its life. The follow-point functions share one projection onto a line, and the random
 * helpers draw from BowlingRandom unless a generator is passed in.
 */
#include "src/minigame/07Bowling/bowling_helpers.h"

#include <bit>

#include "engine/base/angle.h"
#include "engine/collision/shape_math.h"
#include "src/minigame/07Bowling/bowling_human.h"
#include "src/minigame/07Bowling/bowling_stage.h"
#include "src/mission/mt_random.h"

namespace mng_bowling {

namespace {

constexpr float kLaneStepWidth = 0.068f;

struct StyleRow {
    int32_t mask, position, direction, power, spin;
};

constexpr StyleRow kSet0First[] = {
    {1023, -3, 7, 40, -10}, {1023, 0, 0, 15, 1},  {1023, 0, 6, 34, -10}, {1023, 1, 1, 37, -3},
    {1023, -2, 5, 37, -8},  {1023, -2, 1, 39, 0}, {1023, 0, 2, 33, -3},  {1023, 1, 2, 39, -7},
};
// Each mask names the exact pins left, bit i for pin i counted from 0: 12 is pins 2 and 3.
constexpr StyleRow kSet0Patterns[] = {
    {12, 6, 2, 36, -7},   {80, 7, 0, 28, -6},   {264, -7, 1, 32, -2},  {160, 2, 6, 27, -5},
    {6, -4, 7, 33, -8},   {24, -4, 5, 31, -8},  {48, -5, 9, 32, -9},   {192, -4, 3, 33, -6},
    {384, -2, 5, 29, -7}, {768, 1, 6, 32, -8},  {66, 2, 1, 27, -6},    {516, -1, 4, 26, -5},
    {130, -3, 4, 29, -6}, {258, -4, 1, 32, -2}, {528, -6, 3, 34, -1},  {608, 6, 2, 34, -3},
    {608, -6, -2, 34, 3}, {322, -4, 5, 34, -7}, {578, -6, 2, 39, -2},  {580, 4, 0, 40, 1},
    {538, -7, 3, 40, 0},  {672, 6, 2, 35, -3},
};
// Single pins 0-9 (the mask is set from the index).
constexpr StyleRow kSet02Pins[] = {
    {0, 1, 0, 30, 0},  {0, 2, -3, 40, 0}, {0, 2, 1, 40, 0},  {0, -2, -1, 39, 0}, {0, 1, 0, 39, 0},
    {0, 2, 2, 37, 0},  {0, -3, -2, 40, 0}, {0, -2, 0, 39, 0}, {0, 3, 0, 37, 0},  {0, 4, 2, 40, 0},
};
constexpr StyleRow kSet1First[] = {
    {1023, 1, 0, 11, 0},  {1023, 4, 0, 5, -2},  {1023, 3, 0, 11, -4}, {1023, 1, 0, 13, 0},
    {1023, 4, -2, 11, 0}, {1023, -2, 2, 16, 0}, {1023, 3, 0, 10, -2}, {1023, -1, 2, 5, 0},
    {1023, -1, 0, 3, 0},  {1023, 3, 1, 10, -4},
};
constexpr StyleRow kSet1Pins[] = {
    {0, 1, 0, 18, 0},  {0, 2, -3, 19, 0}, {0, 2, 1, 10, 0},  {0, -2, -1, 21, 0}, {0, 1, 0, 19, 0},
    {0, 2, 2, 17, 0},  {0, -3, -2, 19, 0}, {0, -2, 0, 18, 0}, {0, 3, 0, 15, 0},  {0, 4, 2, 17, 0},
};
constexpr StyleRow kSet2First[] = {
    {1023, -2, 7, 37, -16}, {1023, 2, 5, 39, -16}, {1023, -3, 8, 38, -15},
    {1023, -5, 9, 34, -14}, {1023, -4, 11, 38, -20},
};

// With singlePins the row's own mask is ignored and made from its index, so row 3 gets 1 << 3 = 8;
// the rows must therefore stay in pin order. A record the full list refuses is still owned here
// and is deleted at once.
template <size_t N>
void Fill(CThrowStyleList& list, const StyleRow (&rows)[N], bool singlePins) {
    for (size_t i = 0; i < N; ++i) {
        const StyleRow& r = rows[i];
        auto* style = new CThrowStyle{singlePins ? int32_t(1u << i) : r.mask, r.position, r.direction, r.power, r.spin};
        if (!list.Append(style)) delete style;
    }
}

void Clear(CThrowStyleList& list) {
    for (uint32_t i = 0; i < list.count; ++i) delete list.records[i];
    list.count = 0;
}

// Projects the target onto the line through `from` along d, then steps `back` against d and up by
// `rise`. From the origin along +x, target (-10, 0, 2), back 3 and rise 1 give (-13, 1, 0). For a
// unit d, the factor 20 makes the segment reach far past the projection on either side, so its
// ends do not cut it short.
Float4 FollowPoint(Float4 from, Float4 d, Float4 target, float back, float rise) {
    const float r = 20.0f * Length3(target - from);
    CCollision::CSegment line;
    CCollision::InitTwoVectors(line, kShapeSegment, from - d * r, from + d * r);
    Float4 c = CCollision::ClosestPointOnSegment(target, line) - d * back;
    c.y += rise;
    return c;
}

}  // namespace

CMtRandom& BowlingRandom() {
    static CMtRandom own;
    return g_pMtRandom != nullptr ? *g_pMtRandom : own;
}

bool CThrowStyleList::Append(CThrowStyle* style) {
    if (count >= kCapacity) return false;
    records[count++] = style;
    return true;
}

// Sets 1 and 2 have no patterns. Sets 0 and 2 use the same single-pin table but get separate
// records, so the destructor can delete each set's lists on their own.
CThrowStyleManager::CThrowStyleManager() {
    Fill(sets[0].firstBall, kSet0First, false);
    Fill(sets[0].patterns, kSet0Patterns, false);
    Fill(sets[0].pins, kSet02Pins, true);
    Fill(sets[1].firstBall, kSet1First, false);
    Fill(sets[1].pins, kSet1Pins, true);
    Fill(sets[2].firstBall, kSet2First, false);
    Fill(sets[2].pins, kSet02Pins, true);
}

CThrowStyleManager::~CThrowStyleManager() {
    for (CThrowStyleSet& s : sets) {
        Clear(s.firstBall);
        Clear(s.patterns);
        Clear(s.pins);
    }
}

// An unknown kind, or a character outside 0-18 for kind 0, ends in the zero place with heading 0.
// Kind 3 gives every index but 0 the second place.
CStancePlace GetStancePlace(int32_t kind, int32_t character, int32_t playerIndex) {
    switch (kind) {
        case 0:
            if (character < 0 || character > 18) break;
            if (character <= 5) return {{-3.1234756f, 0.0f, -13.9110937f, 0.0f}, 0x4000};
            if (character == 6) return {{-4.9053922f, 0.0f, -13.6310453f, 0.0f}, 0x4000};
            if (character == 7) return {{-3.7538896f, 0.0f, -13.6113615f, 0.0f}, 0x4000};
            if (character == 8) return {{-3.8270094f, 0.0f, -13.6153612f, 0.0f}, 0x4000};
            return {{-5.355392f, 0.0f, -13.6310453f, 0.0f}, 0x4000};
        case 1:
            return {{character == 7 ? 0.2f : -0.4f, 0.0f, -13.437f, 0.0f}, 0xC000};
        case 2:
            return {{character == 6 ? -7.905f : -7.998f, -0.2f, -13.281f, 0.0f}, 22227};
        case 3:
            if (playerIndex == 0) return {{-14.272f, 0.4f, -11.724f, 1.0f}, 23285};
            return {{-13.619f, 0.4f, -13.81f, 1.0f}, 3697};
        default:
            break;
    }
    return {{}, 0};
}

CStancePlace GetStancePlace(int32_t kind, const CBowlingHuman& bowler) {
    return GetStancePlace(kind, bowler.character, bowler.playerIndex);
}

bool IsHostess(const CBowlingHuman& bowler) { return bowler.character >= 9 && bowler.character <= 18; }

bool IsProtagonist(int32_t character) { return character >= 0 && character <= 3; }

// A full turn is 65536 units, so 640 is about 3.5 degrees. Positive x turns towards negative z,
// because the sine is negated.
Float4 LaneDirection(float x) {
    const int32_t a = int32_t(x * 640.0f);
    const Float4 v{vqd::angle16_cos(a), 0.0f, -vqd::angle16_sin(a), 0.0f};
    return v * ct::refined_rsqrt(Dot3(v, v));
}

// The point's own z is dropped; step 5 lies 5 * 0.068 = 0.34 from the lane's origin.
Float4 LanePoint(Float4 point, int32_t step) {
    return {point.x, point.y, kPlayerLaneOrigin.z + float(step) * kLaneStepWidth, point.w};
}

Float4 FollowPointOnLine(Float4 from, Float4 toward, Float4 target, float back, float rise) {
    const Float4 t = toward - from;
    return FollowPoint(from, t * ct::refined_rsqrt(Dot3(t, t)), target, back, rise);
}

// The direction is used as given and should have unit length; FollowPointOnLine normalises its
// own.
Float4 FollowPointAlong(Float4 from, Float4 direction, Float4 target, float back, float rise) {
    return FollowPoint(from, direction, target, back, rise);
}

int32_t CountPins(uint32_t mask) { return std::popcount(mask & 0x3FFu); }

int32_t PickOneOfTwo(int32_t a, int32_t b) { return (BowlingRandom().Next() & 1u) == 0 ? a : b; }

void ShuffleInts(int32_t* values, int32_t count, int32_t swaps) { ShuffleInts(values, count, swaps, BowlingRandom()); }

void ShuffleInts(int32_t* values, int32_t count, int32_t swaps, CMtRandom& random) {
    // One value could never give two different positions, and the loop below would not end.
    if (values == nullptr || count <= 1) return;
    for (int32_t n = 0; n < swaps; ++n) {
        uint32_t i = 0, j = 0;
        do {
            i = random.Next() % uint32_t(count);
            j = random.Next() % uint32_t(count);
        } while (i == j);
        const int32_t v = values[i];
        values[i] = values[j];
        values[j] = v;
    }
}

}  // namespace mng_bowling
