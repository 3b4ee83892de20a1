/*
 * Computes the ten fixed points of the mat once at start-up and hands them out with an optional
 * offset. Two points are given outright and the rest are built from them, so moving the first one
 * shifts all but the second.
 */
#include "src/minigame/09chohan/chohan_placement.h"

#include <array>

namespace NameChohan {

namespace {

ChohanPoint Offset(const ChohanPoint& p, float dx, float dy, float dz) { return {p.x + dx, p.y + dy, p.z + dz, 0.0f}; }

// Single-precision sums in the order the table is laid out: the offsets are the rule, the printed values
// only their results.
std::array<ChohanPoint, kPlacementCount> BuildPlacement() {
    std::array<ChohanPoint, kPlacementCount> t{};
    t[0] = {-4.37f, 0.45f, -4.6f, 0.0f};
    t[1] = {-1.55f, 0.12f, -0.8f, 0.0f};
    t[2] = Offset(t[0], -1.11f, 0.012f, 0.0f);
    t[3] = Offset(t[0], -1.2f, 0.0f, 0.0f);
    t[4] = Offset(t[0], 1.2f, 0.0f, 0.0f);
    t[5] = Offset(t[3], 0.0f, 0.0f, 2.4f);
    t[6] = Offset(t[4], 0.25f, -0.04f, 0.5f);
    t[7] = Offset(t[2], 0.6f, -0.01f, 0.0f);
    t[8] = Offset(t[2], 0.68f, 0.028f, 0.0f);
    const float reach = 0.86486f * 0.74f;
    // The x and z come from the shaker's point but the height from the mat: x is -5.48 + 0.64 =
    // -4.84 and y is 0.468.
    t[9] = {t[2].x + reach, t[0].y + 0.018f, t[2].z, 0.0f};
    return t;
}

const std::array<ChohanPoint, kPlacementCount> kBuilt = BuildPlacement();

}  // namespace

// kBuilt must stay defined above this table, since initialisers within one source file run in
// order.
const ChohanPoint kChohanPlacement[kPlacementCount] = {kBuilt[0], kBuilt[1], kBuilt[2], kBuilt[3], kBuilt[4],
                                                       kBuilt[5], kBuilt[6], kBuilt[7], kBuilt[8], kBuilt[9]};

ChohanPoint PlacementPoint(int32_t entry, float dx, float dy, float dz) {
    const ChohanPoint& p = kChohanPlacement[entry >= 0 && entry < kPlacementCount ? entry : kPlaceMat];
    return Offset(p, dx, dy, dz);
}

}  // namespace NameChohan
