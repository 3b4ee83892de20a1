// The baccarat table's marks: eight places, four open spots and three camera points.
// Minimal for now: only the mark numbers exist; their positions come with the marks.
#pragma once

#include <cstdint>

namespace mng_bakara {

constexpr int32_t kPlaceDealing = 0;
constexpr int32_t kPlaceSqueeze = 7;

class CTableMarks {};

}  // namespace mng_bakara
