// Fixtures of the stage's reflection records: 30 big-endian words (words 0, 1, 25 and 26 integers, the rest
// floats), optionally cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/effect/effect_reflection.h"

namespace zelk_test {

std::vector<uint8_t> WriteReflectionRecord(const ReflectionParam& record, size_t size = kReflectionParamBytes);

}  // namespace zelk_test
