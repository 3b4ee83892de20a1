#include "tests/support/interest_placement_writer.h"

#include <cstring>

namespace test_support {

namespace {

template <class T>
void InterestWriterPut(std::vector<uint8_t>& b, size_t at, T v) {
    std::memcpy(b.data() + at, &v, sizeof(T));
}

}  // namespace

std::vector<uint8_t> WriteInterestPayload(const InterestPlacementSpec& spec) {
    constexpr size_t kWords = 48, kBlock = 72, kSize = 96;
    std::vector<uint8_t> b(kSize, 0);
    for (int i = 0; i < 3; ++i) InterestWriterPut(b, size_t(4 * i), spec.position[i]);
    InterestWriterPut(b, 12, spec.heading);
    InterestWriterPut(b, 36, int32_t(kWords - 36));
    InterestWriterPut(b, 44, int32_t(kBlock - 44));
    for (int i = 0; i < 6; ++i) InterestWriterPut(b, kWords + size_t(4 * i), spec.words[i]);
    InterestWriterPut(b, kBlock, spec.radius);
    for (int i = 0; i < 3; ++i) InterestWriterPut(b, kBlock + 4 + size_t(4 * i), spec.localOffset[i]);
    InterestWriterPut(b, kBlock + 16, spec.blockHeading);
    InterestWriterPut(b, kBlock + 20, spec.scenarioFlag);
    return b;
}

}  // namespace test_support
