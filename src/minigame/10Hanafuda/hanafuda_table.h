// The koi-koi table: where the deck lies, the hand and field slots and the captured piles.
#pragma once

namespace mngHanafuda {

// The deck lies at the left of the table, seen from above.
inline constexpr float kDeckPosition[4] = {-0.231f, 0.0f, 0.0465f, 0.0f};

}  // namespace mngHanafuda
