// The koi-koi table: where the deck lies, the hand and field slots and the captured piles.
#pragma once

namespace mngHanafuda {

// The deck lies at the left of the table, seen from above.
inline constexpr float kDeckPosition[4] = {-0.231f, 0.0f, 0.0465f, 0.0f};

// minimal for now: the hand, field and pile slots come with the table layout; a match result clears them.
class CCardTable {
public:
    CCardTable() = default;
    virtual ~CCardTable() = default;
    void Clear() { ++clears; }

    int clears = 0;  // how often the table was emptied
};

}  // namespace mngHanafuda
