/*
 * Shifts each word out high byte first, so the bytes come out big-endian whatever the host's own
 * order.
 */
#include "tests/support/reflection_record_writer.h"

#include <cstring>

namespace zelk_test {

std::vector<uint8_t> WriteReflectionRecord(const ReflectionParam& record, size_t size) {
    std::vector<uint8_t> out(kReflectionParamBytes);
    uint32_t words[30];
    std::memcpy(words, &record, sizeof words);
    for (size_t i = 0; i < 30; ++i) {
        out[4 * i] = uint8_t(words[i] >> 24);
        out[4 * i + 1] = uint8_t(words[i] >> 16);
        out[4 * i + 2] = uint8_t(words[i] >> 8);
        out[4 * i + 3] = uint8_t(words[i]);
    }
    // A smaller size cuts the tail, and a larger one adds zero bytes.
    out.resize(size, 0);
    return out;
}

}  // namespace zelk_test
