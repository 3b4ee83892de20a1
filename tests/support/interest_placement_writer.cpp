/*
 * Serialises one interest specification in two layouts: big-endian as a placement file stores it,
 * and host order as it stands after conversion. Both functions start from a zeroed buffer of fixed
 * size and write at fixed offsets, so bytes not written are 0. They locate the parameter words and
 * the interest block differently, so a new field needs a place in each layout.
 */
#include "tests/support/interest_placement_writer.h"

#include <cstring>

namespace test_support {

namespace {

template <class T>
void InterestWriterPut(std::vector<uint8_t>& b, size_t at, T v) {
    std::memcpy(b.data() + at, &v, sizeof(T));
}

// Writes the low bytes of v, highest first: 0x1234 with a count of 2 gives 12 34. The buffer must
// already reach past the last byte written.
void InterestWriterPutBig(std::vector<uint8_t>& b, size_t at, uint32_t v, size_t bytes = 4) {
    for (size_t i = 0; i < bytes; ++i) b[at + i] = uint8_t(v >> (8 * (bytes - 1 - i)));
}
uint32_t InterestWriterBits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

}  // namespace

std::vector<uint8_t> WriteStoredInterestPayload(const InterestPlacementSpec& spec) {
    constexpr size_t kWords = 0x34, kBlock = kWords + 24, kSize = kBlock + 24;
    std::vector<uint8_t> b(kSize, 0);
    for (int i = 0; i < 3; ++i) InterestWriterPutBig(b, size_t(4 * i), InterestWriterBits(spec.position[i]));
    InterestWriterPutBig(b, 12, uint16_t(spec.heading), 2);
    for (size_t r : {0x10, 0x14, 0x18}) InterestWriterPutBig(b, r, 0xFFFFFFFFu);
    InterestWriterPutBig(b, 0x20, 6, 2);
    // Offsets in this layout count from the payload's start, so 0x34 is stored as it is.
    InterestWriterPutBig(b, 0x24, uint32_t(kWords));
    InterestWriterPutBig(b, 0x2C, uint32_t(kBlock));
    for (int i = 0; i < 6; ++i) InterestWriterPutBig(b, kWords + size_t(4 * i), uint32_t(spec.words[i]));
    InterestWriterPutBig(b, kBlock, InterestWriterBits(spec.radius));
    for (int i = 0; i < 3; ++i) InterestWriterPutBig(b, kBlock + 4 + size_t(4 * i), InterestWriterBits(spec.localOffset[i]));
    InterestWriterPutBig(b, kBlock + 16, uint16_t(spec.blockHeading), 2);
    InterestWriterPutBig(b, kBlock + 20, spec.scenarioFlag);
    return b;
}

std::vector<uint8_t> WriteInterestPayload(const InterestPlacementSpec& spec) {
    constexpr size_t kWords = 48, kBlock = 72, kSize = 96;
    std::vector<uint8_t> b(kSize, 0);
    for (int i = 0; i < 3; ++i) InterestWriterPut(b, size_t(4 * i), spec.position[i]);
    InterestWriterPut(b, 12, spec.heading);
    // Relative to the field itself: 48 - 36 = 12 is stored at 36, and the block's entry at 44
    // holds 72 - 44 = 28.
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
