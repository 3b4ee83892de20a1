// Fixtures of the disco balls' parameter files: 20 big-endian words (field 0 an integer, the rest floats),
// optionally followed by bytes the reader ignores or cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/effect/effect_discoball.h"

namespace zelk_test {

std::vector<uint8_t> WriteDiscoballFile(const DiscoballParams& params, size_t trailing = 0);

}  // namespace zelk_test
