/*
 * Holds the fixed places of the cage for two stages and turns the chosen ones into placement
 * records. SelectBattingStageFrames points g_BattingFrames at the constant tables, and the getters
 * and PlaceBattingCage read only that selection, so it has to run before them. A stage that is not
 * in the tables leaves null pointers, which the getters pass on as null, false, zero or a default
 * point.
 */
#include "src/minigame/18BattingCenter/batting_frame.h"

#include <cmath>

#include "engine/base/fast_math.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/stage/stage_action.h"

// Only the direction of (facingX, facingZ) counts, since it is reduced to an angle. Facing (0, -1)
// gives Z = (0, 0, -1) and X = (-1, 0, 0); Y stays upright.
MGBattingFrame MakeBattingFrame(float facingX, float facingZ, const MGBattingVec& position) {
    const float theta = vqd::math_atan2(facingX, facingZ);
    float s = 0.0f, c = 0.0f;
    vqd::math_sincos(&s, &c, theta);
    return {{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {position.x, position.y, position.z, 1.0f}};
}

namespace {

// The frames never change once built at start-up.
const MGBattingFrame kBooths111[] = {MakeBattingFrame(0, -1, {8.2f, 0, -7.4f, 1}),
                                     MakeBattingFrame(0, -1, {12.65f, 0, -7.4f, 1})};
const MGBattingFrame kBooths5[] = {MakeBattingFrame(1, 0, {-8.0f, -0.75f, 42.0f, 1})};
const MGBattingBoothList kBoothLists[] = {{111, 2, kBooths111}, {5, 1, kBooths5}};

// One index serves this table, kPitcherFrames and kTargetWallFrames, so the three must keep the
// same order and length.
const int32_t kFrameStages[] = {111, 5};
const MGBattingFrame kPitcherFrames[] = {MakeBattingFrame(0, 1, {9.7867f, 1.33747f, -25.0f, 1}),
                                         MakeBattingFrame(-1, 0, {2.0f, -0.75f, 42.0f, 1})};
const MGBattingFrame kTargetWallFrames[] = {MakeBattingFrame(0, 1, {10.7f, 4.73f, -25.8f, 1}),
                                            MakeBattingFrame(-1, 0, {2.0f, -0.75f, 42.0f, 1})};

const MGBattingCheerSpot kSpots111[4] = {};
const MGBattingCheerSpotList kSpotLists[] = {{111, 4, kSpots111}};

MGBattingVec FrameAxisScaled(const MGBattingVec& axis, float k) { return axis * k; }

// Answers a zero vector when the points coincide, which avoids a division by zero; in
// MakeCheerSpotFrame the other direction then decides the facing alone.
MGBattingVec UnitToward(const MGBattingVec& from, const MGBattingVec& to) {
    const MGBattingVec d = to - from;
    const float len = Length3(d);
    return len > 0.0f ? d * (1.0f / len) : MGBattingVec{};
}

}  // namespace

void SelectBattingStageFramesOf(int32_t stage) {
    // Cleared first so that a stage without an entry ends with nulls and not with the previous
    // stage's frames.
    g_BattingFrames = {};
    for (const MGBattingBoothList& list : kBoothLists)
        if (list.stage == stage) g_BattingFrames.booths = &list;
    for (const MGBattingCheerSpotList& list : kSpotLists)
        if (list.stage == stage) g_BattingFrames.spots = &list;
    for (size_t i = 0; i < sizeof kFrameStages / sizeof kFrameStages[0]; ++i) {
        if (kFrameStages[i] != stage) continue;
        g_BattingFrames.pitcher = &kPitcherFrames[i];
        g_BattingFrames.targetWall = &kTargetWallFrames[i];
    }
}

void SelectBattingStageFrames() { SelectBattingStageFramesOf(GetCurrentStageId()); }

const MGBattingFrame* GetPitcherFrame() { return g_BattingFrames.pitcher; }
const MGBattingFrame* GetTargetWallFrame() { return g_BattingFrames.targetWall; }

const MGBattingFrame* GetBoothFrame(int32_t i) {
    const MGBattingBoothList* list = g_BattingFrames.booths;
    // A stage without booths answers none rather than dividing by a zero count.
    if (list == nullptr || list->count == 0) return nullptr;
    // The unsigned cast keeps a negative index in range: with two booths, -1 becomes 4294967295
    // and selects entry 1.
    return &list->entries[static_cast<uint32_t>(i) % list->count];
}

bool GetBatterFrame(int32_t i, MGBattingFrame* out) {
    const MGBattingFrame* booth = GetBoothFrame(i);
    if (booth == nullptr) return false;
    *out = *booth;
    // Booth 0 of stage 111 has X = (-1, 0, 0), so the batter stands at x = 8.2 - 0.8 = 7.4.
    out->position = booth->position + FrameAxisScaled(booth->x, 0.8f);
    out->position.w = 1.0f;
    return true;
}

MGBattingVec GetBatterSpot() {
    MGBattingFrame f;
    if (!GetBatterFrame(0, &f)) return {0, 0, 0, 1};
    return f.position;
}

MGBattingVec GetStrikeZonePoint(const MGBattingFrame& booth, float a, float b) {
    // a runs from -0.1 to +0.1 along the booth's X and b from 0.8 to 1.0 in height: a = 1, b = 0.5
    // gives a point 0.1 to the side and 0.9 up.
    MGBattingVec p = booth.position + booth.x * (0.2f * a - 0.1f) + booth.y * (0.19999999f * b + 0.8f);
    p.w = 1.0f;
    return p;
}

const MGBattingCheerSpot* GetCheerSpot(int32_t i) {
    const MGBattingCheerSpotList* list = g_BattingFrames.spots;
    if (list == nullptr || list->count == 0) return nullptr;
    return &list->entries[static_cast<uint32_t>(i) % list->count];
}

uint32_t GetCheerSpotCount() { return g_BattingFrames.spots != nullptr ? g_BattingFrames.spots->count : 0; }

MGBattingFrame MakeCheerSpotFrame(const MGBattingCheerSpot& spot, const MGBattingVec& a, const MGBattingVec& b) {
    const MGBattingVec at{spot.position[0], spot.position[1], spot.position[2], 1.0f};
    // Both directions have unit length before they are added, so the nearer of the two points does
    // not pull the facing toward itself. Only x and z of the sum are used.
    const MGBattingVec facing = UnitToward(at, a) + UnitToward(at, b);
    return MakeBattingFrame(facing.x, facing.z, at);
}

namespace {

// Writes the fourth components itself, 0 for the axes and 1 for the origin, whatever the frame's
// own w values are.
MGBattingPlacement PlacementOf(const MGBattingFrame& f) {
    MGBattingPlacement p;
    const MGBattingVec* rows[3] = {&f.x, &f.y, &f.z};
    for (int32_t a = 0; a < 3; ++a) {
        p.axes[a][0] = rows[a]->x;
        p.axes[a][1] = rows[a]->y;
        p.axes[a][2] = rows[a]->z;
        p.axes[a][3] = 0.0f;
    }
    p.origin[0] = f.position.x;
    p.origin[1] = f.position.y;
    p.origin[2] = f.position.z;
    p.origin[3] = 1.0f;
    return p;
}

}  // namespace

void PlaceBattingCage() {
    if (const MGBattingFrame* booth = GetBoothFrame(0)) g_Batting.batterBox = PlacementOf(*booth);
    // The course targets are laid out in the wall's frame: rows X, Y, Z (toward the batter) and its position.
    if (const MGBattingFrame* wall = GetTargetWallFrame()) {
        const MGBattingVec* rows[4] = {&wall->x, &wall->y, &wall->z, &wall->position};
        for (int32_t r = 0; r < 4; ++r) {
            g_Batting.coursePlacement[r][0] = rows[r]->x;
            g_Batting.coursePlacement[r][1] = rows[r]->y;
            g_Batting.coursePlacement[r][2] = rows[r]->z;
            g_Batting.coursePlacement[r][3] = r == 3 ? 1.0f : 0.0f;
        }
    }
    const MGBattingFrame* machine = GetPitcherFrame();
    if (machine != nullptr) g_Batting.machine = PlacementOf(*machine);
    // Written even when it is 0, unlike the placement records, so PlaceCheeringHumans finds no
    // spot on a stage without one.
    g_Batting.cheerSpotCount = static_cast<int32_t>(GetCheerSpotCount());
    const MGBattingCheerSpot* spot = GetCheerSpot(0);
    if (spot == nullptr) return;
    // Without a pitcher frame both aim points are the batter's spot, and the cheering human simply
    // faces the batter.
    const MGBattingVec pitcherAt = machine != nullptr ? machine->position : GetBatterSpot();
    g_Batting.cheerSpot = PlacementOf(MakeCheerSpotFrame(*spot, GetBatterSpot(), pitcherAt));
}
