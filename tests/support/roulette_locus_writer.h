// Writes "locus.bin" images of the roulette ball path (big-endian, the only byte order the format has): a
// 16-byte header whose word 2 is the record count, then 32-byte records of a position and a velocity, each
// four floats.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct RouletteLocusFrame {
    std::array<float, 4> position{};
    std::array<float, 4> velocity{};
};

// The header counts `count` records (the number of frames unless count >= 0); `trailing` bytes follow the
// last whole record. Header words 0, 1 and 3 hold the marker values 1, 2 and 3.
std::string write_roulette_locus(const std::vector<RouletteLocusFrame>& frames, int64_t count = -1,
                                 size_t trailing = 0);

// A flight of n frames, like a recorded throw: the ball runs round the bowl's track at height 0.09, one
// degree of a turn per frame, its velocity the step to the next frame.
std::vector<RouletteLocusFrame> roulette_track_flight(uint32_t n, float radius = 0.33f);

}  // namespace zelk_test
