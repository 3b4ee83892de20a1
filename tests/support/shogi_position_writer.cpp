/*
 * Turns a position spec into one record with big-endian integers. A new spec holds the starting
 * diagram, Put and Clear edit it in place and can be chained, and WriteShogiPosition copies each
 * field to its fixed offset.
 */
#include "tests/support/shogi_position_writer.h"

#include <cstring>

namespace zelk_test {

namespace {

constexpr uint8_t kStart[81] = {
    34, 35, 36, 37, 40, 37, 36, 35, 34, 0,  39, 0,  0,  0,  0,  0,  38, 0,  33, 33, 33,
    33, 33, 33, 33, 33, 33, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  17, 17, 17, 17, 17, 17, 17, 17, 17,
    0,  22, 0,  0,  0,  0,  0,  23, 0,  18, 19, 20, 21, 24, 21, 20, 19, 18,
};

void PutBig(std::vector<uint8_t>& out, size_t offset, int32_t value) {
    const uint32_t v = uint32_t(value);
    out[offset] = uint8_t(v >> 24);
    out[offset + 1] = uint8_t(v >> 16);
    out[offset + 2] = uint8_t(v >> 8);
    out[offset + 3] = uint8_t(v);
}

}  // namespace

ShogiPositionSpec::ShogiPositionSpec() { std::memcpy(diagram, kStart, sizeof(diagram)); }

ShogiPositionSpec& ShogiPositionSpec::Put(int file, int rank, uint8_t code) {
    // File 9 comes first in a rank, so file 7, rank 6 is index 5 * 9 + 2 = 47. Both numbers must
    // be 1 to 9.
    diagram[(rank - 1) * 9 + (9 - file)] = code;
    return *this;
}

ShogiPositionSpec& ShogiPositionSpec::Clear() {
    std::memset(diagram, 0, sizeof(diagram));
    return *this;
}

std::vector<uint8_t> WriteShogiPosition(const ShogiPositionSpec& spec) {
    std::vector<uint8_t> out(1464, 0);
    for (int i = 0; i < 5; ++i) {
        const std::string& t = spec.texts[i];
        // A longer text is cut at 259 bytes, which keeps the slot's last byte zero as its
        // terminator.
        std::memcpy(out.data() + size_t(i) * 260, t.data(), t.size() < 259 ? t.size() : 259);
    }
    const int32_t ints[10] = {spec.strategy, spec.depth,         spec.time, spec.thinkLimit, spec.resign,
                              spec.style,    spec.randomThreshold, 0,       0,               spec.firstMover};
    for (int i = 0; i < 10; ++i) PutBig(out, 1300 + size_t(i) * 4, ints[i]);
    std::memcpy(out.data() + 1340, spec.diagram, 81);
    std::memcpy(out.data() + 1421, spec.hands, 40);
    // Resizing comes last, so a short size cuts a fully written record, and 0 gives an empty file.
    if (spec.size >= 0) out.resize(size_t(spec.size), 0);
    return out;
}

}  // namespace zelk_test
