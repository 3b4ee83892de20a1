#include "src/fighter/grab_table.h"

namespace {
namespace grab_table {

// The rows that the fighting code relies on; the rest of the table is data that comes with the fighter
// content. A motion 0 is a half the content does not give: the performer keeps its motion and the receiver,
// having nothing of its own to play, lets go (see the pair states). Each list ends with phase 0.
constexpr GrabRow kKind1[] = {{1, 438, 116},  {2, 443, 121},  {3, 441, 119},  {4, 240, 373}, {5, 0, 122},
                              {6, 242, 375},  {7, 249, 377},  {8, 439, 117},  {9, 442, 120}, {12, 417, 96},
                              {13, 418, 97},  {14, 419, 98},  {15, 0, 0},     {54, 0, 0},    {59, 0, 0},
                              {0, 0, 0}};
// The back grab runs the front grab's phases; only its performer's grab, hold, struggle and struggle-break
// halves are known. It also grabs from a reach.
constexpr GrabRow kKind2[] = {{1, 447, 0}, {2, 452, 0}, {3, 451, 0}, {4, 241, 0}, {5, 0, 0},  {6, 0, 0},
                              {7, 0, 0},   {8, 0, 0},   {9, 0, 0},   {12, 0, 0},  {13, 0, 0}, {14, 0, 0},
                              {15, 0, 0},  {35, 0, 0},  {54, 0, 0},  {59, 0, 0},  {0, 0, 0}};
// The grab of a lying fighter goes on to its hold, as the other lying grab does when it becomes this kind.
constexpr GrabRow kKind3[] = {{1, 2411, 2392}, {2, 0, 0}, {0, 0, 0}};
// The lying grabs that only throw.
constexpr GrabRow kThrowOnly[] = {{9, 0, 0}, {0, 0, 0}};
// The kinds whose struggle win throws toward the stick.
constexpr GrabRow kStickThrow[] = {{54, 0, 0}, {0, 0, 0}};
// The kind a stick throw of kinds 9-10 holds with afterwards; its hold punch needs a skill.
constexpr GrabRow kKind11[] = {{2, 0, 0}, {12, 0, 0}, {0, 0, 0}};
// The charged throw's follow-up.
constexpr GrabRow kChargedFollowUp[] = {{65, 0, 0}, {0, 0, 0}};
// The enemies' default grabs: a reach grab, its hold, and the hold a blow from outside breaks.
constexpr GrabRow kEnemyDefault[] = {{2, 0, 0}, {17, 0, 0}, {35, 0, 0}, {0, 0, 0}};
// Kinds that grab from a reach and hold.
constexpr GrabRow kReachGrab[] = {{2, 0, 0}, {35, 0, 0}, {0, 0, 0}};
// The kind that a stick throw turns into its next kind.
constexpr GrabRow kKind46[] = {{54, 0, 0}, {0, 0, 0}};
// The running tackle, and the direct attacks and counters that run as its phases.
constexpr GrabRow kKind60[] = {{11, 666, 661}, {18, 3502, 3496}, {26, 0, 0}, {27, 0, 0}, {28, 0, 0}, {29, 0, 0},
                               {30, 0, 0},     {31, 0, 0},       {32, 0, 0}, {33, 0, 0}, {43, 0, 0}, {44, 0, 0},
                               {45, 0, 0},     {46, 0, 0},       {47, 0, 0}, {48, 0, 0}, {49, 0, 0}, {50, 0, 0},
                               {51, 0, 0},     {55, 0, 0},       {56, 0, 0}, {57, 0, 0}, {58, 0, 0}, {66, 0, 0},
                               {67, 0, 0},     {68, 0, 0},       {69, 0, 0}, {70, 0, 0}, {0, 0, 0}};
constexpr GrabRow kNone[] = {{0, 0, 0}};

const GrabRow* RowsOf(int32_t kind) {
    switch (kind) {
        case 1: return kKind1;
        case 2: return kKind2;
        case 3: return kKind3;
        case 5: case 6: return kThrowOnly;
        case 9: case 10: return kStickThrow;
        case 11: return kKind11;
        case 12: case 13: return kChargedFollowUp;
        case 14: case 15: return kEnemyDefault;
        case 16: case 17: case 20: case 21: case 26: case 27: case 28: case 44: case 45: case 47: case 48:
        case 49: case 56: case 57: return kReachGrab;
        case 46: return kKind46;
        case 60: return kKind60;
        default: return kNone;
    }
}

}  // namespace grab_table
}  // namespace

const GrabRow* FindGrabPhase(int32_t kind, int32_t phase) {
    if (kind <= 0 || kind >= kGrabKindCount || phase <= 0) return nullptr;
    for (const GrabRow* row = grab_table::RowsOf(kind); row->phase != 0; ++row)
        if (row->phase == phase) return row;
    return nullptr;
}

int32_t GrabPhaseClass(int32_t phase) {
    switch (phase) {
        case 0: case 2: case 5: return 0;
        case 9: return 2;
        case 6: case 7: case 16: case 17: return 3;
        default: return phase > 0 && phase <= 70 ? 1 : 0;
    }
}

int32_t GrabPhaseCategory(int32_t phase) {
    switch (phase) {
        case 1: case 35: return 1;
        case 2: case 5: return 2;
        case 3: case 12: case 13: case 15: case 17: case 34: case 54: case 64: return 4;
        default: return phase >= 4 && phase <= 70 ? 3 : 0;
    }
}

uint8_t ComputeEscapeCount(int32_t grip, bool skill54, bool halveForProtagonist, bool ability42, int32_t random) {
    int32_t count = skill54 ? (grip < 4 ? 2 : grip / 2) : (grip < 4 ? 4 : grip);
    if (halveForProtagonist) count /= 2;
    if (ability42) count /= 2;
    count += random & 3;
    return uint8_t(count < 0 ? 0 : count > 255 ? 255 : count);
}

uint8_t ComputeStruggleTimer(int32_t holdTime, bool facingAway) {
    int64_t t = holdTime < 0 ? 0 : holdTime;
    if (facingAway) t *= 4;
    return uint8_t(t > 255 ? 255 : t);
}
