// Hand patterns: the pose a hand (or the face channels) takes, as a blend between two of the bank's pattern
// poses. A motion's "pattern_n" track holds one record per frame.
#pragma once

#include <cstdint>

namespace Motion {

// A hand-pattern entry: blend pattern `from` toward pattern `to` by weight; negative means none.
struct HandPatternEntry {
    int16_t from = -1;
    int16_t to = -1;
    float weight = 0.0f;
};
// Entries 0 and 1 are the left and right hand, entry 2 the face channels, entry 3 is carried along.
struct HandPatternRecord {
    HandPatternEntry entries[4];
};

}  // namespace Motion
