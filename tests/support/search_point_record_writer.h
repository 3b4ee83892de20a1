// Writes search-point record payloads (little-endian, the only byte order placement payloads have): position,
// 16-bit heading and category, for tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <vector>

namespace zelk_test {

std::vector<uint8_t> write_search_point_record(float x, float y, float z, int16_t heading, int32_t category);

}  // namespace zelk_test
