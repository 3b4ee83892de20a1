#include "tests/support/chaser_type_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk_test {
namespace {
namespace chaser_type_writer {

void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace chaser_type_writer
}  // namespace

std::vector<uint8_t> ChaserTypeWriter::Build(int64_t countOverride) const {
    using namespace chaser_type_writer;
    constexpr size_t kRow = 72;
    std::vector<uint8_t> out(4 + rows_.size() * kRow, 0);
    PutU32(out, 0, countOverride >= 0 ? uint32_t(countOverride) : uint32_t(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i) {
        const ChaserTypeRowSpec& r = rows_[i];
        const size_t at = 4 + i * kRow;
        PutU16(out, at + 0, r.maxGauge);
        PutU16(out, at + 2, r.useMode1);
        PutU16(out, at + 4, r.useMode4);
        PutU16(out, at + 6, r.useMode5);
        PutU16(out, at + 8, r.useMode7);
        PutU16(out, at + 10, r.stumbleOff);
        PutU16(out, at + 12, r.stumbleOn);
        for (size_t n = 0; n < 8; ++n) {
            PutU16(out, at + 34 + n * 4, r.speeds[n][0]);
            PutU16(out, at + 36 + n * 4, r.speeds[n][1]);
        }
        PutU32(out, at + 68, r.flags);
    }
    return out;
}

}  // namespace zelk_test
