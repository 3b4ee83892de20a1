// The points of the chohan mat every part of the table places things at: the mat, the seats and the
// camera's marks near the shaker. Later points are offsets of earlier ones, so the table is built in order.
#pragma once

#include <cstdint>

namespace NameChohan {

struct ChohanPoint {
    float x, y, z, w;
};

constexpr int32_t kPlacementCount = 10;
constexpr int32_t kPlaceMat = 0;
constexpr int32_t kPlaceLookout = 1;
constexpr int32_t kPlaceShaker = 2;
constexpr int32_t kPlaceFarRow = 3;
constexpr int32_t kPlaceNearRow = 4;
constexpr int32_t kPlaceCompanion = 6;
constexpr int32_t kPlacePullBack = 7;
constexpr int32_t kPlaceClosing = 8;

extern const ChohanPoint kChohanPlacement[kPlacementCount];

// A point of the table, moved by an offset; an entry outside the table gives the mat centre.
ChohanPoint PlacementPoint(int32_t entry, float dx = 0.0f, float dy = 0.0f, float dz = 0.0f);

}  // namespace NameChohan
