#include "src/fighter/grab_table.h"

namespace {
namespace grab_table {

// The rows that the fighting code relies on; the rest of the table is data that comes with the fighter
// content. Each list ends with phase 0.
constexpr GrabRow kKind1[] = {{1, 438, 116},  {2, 443, 121},  {3, 441, 119},  {4, 240, 373}, {5, 0, 122},
                              {6, 242, 375},  {7, 249, 377},  {8, 439, 117},  {9, 442, 120}, {12, 417, 96},
                              {13, 418, 97},  {14, 419, 98},  {0, 0, 0}};
// The back grab runs the front grab's phases. Its own grab, hold, struggle and struggle-break halves are these
// performer motions; where the content gives it no half of its own it plays the front grab's.
constexpr GrabRow kKind2[] = {{1, 447, 116},  {2, 452, 121},  {3, 451, 119},  {4, 241, 373}, {5, 0, 122},
                              {6, 242, 375},  {7, 249, 377},  {8, 439, 117},  {9, 442, 120}, {12, 417, 96},
                              {13, 418, 97},  {14, 419, 98},  {0, 0, 0}};
constexpr GrabRow kKind3[] = {{1, 2411, 2392}, {0, 0, 0}};
constexpr GrabRow kKind60[] = {{11, 666, 661}, {18, 3502, 3496}, {0, 0, 0}};
constexpr GrabRow kNone[] = {{0, 0, 0}};

const GrabRow* RowsOf(int32_t kind) {
    switch (kind) {
        case 1: return kKind1;
        case 2: return kKind2;
        case 3: return kKind3;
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

int32_t WearHoldTime(int32_t holdTime, int32_t amount, int32_t floor) {
    if (holdTime <= floor) return holdTime;
    const int32_t worn = holdTime - amount;
    return worn < floor ? floor : worn;
}
