/*
 * Copies each field to a fixed offset of a zeroed 20-byte record; bytes 14 and 15 stay zero, so
 * the category starts on a word boundary.
 */
#include "tests/support/search_point_record_writer.h"

#include <cstring>

namespace zelk_test {

std::vector<uint8_t> write_search_point_record(float x, float y, float z, int16_t heading, int32_t category) {
    std::vector<uint8_t> b(20, 0);
    std::memcpy(b.data(), &x, 4);
    std::memcpy(b.data() + 4, &y, 4);
    std::memcpy(b.data() + 8, &z, 4);
    std::memcpy(b.data() + 12, &heading, 2);
    std::memcpy(b.data() + 16, &category, 4);
    return b;
}

}  // namespace zelk_test
