/*
 * Copies each row spec to fixed byte positions in a zeroed image, so positions not written here
 * read as zero. One byte-order setting governs the header and all rows.
 */
#include "tests/support/chaser_type_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk_test {
namespace {
namespace chaser_type_writer {

// Big-endian puts the low byte at the second position: 0x1234 becomes 12 34, otherwise 34 12.
void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v, bool big) {
    out[at + (big ? 1 : 0)] = uint8_t(v);
    out[at + (big ? 0 : 1)] = uint8_t(v >> 8);
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v, bool big) {
    for (size_t i = 0; i < 4; ++i) out[at + (big ? 3 - i : i)] = uint8_t(v >> (8 * i));
}

}  // namespace chaser_type_writer
}  // namespace

std::vector<uint8_t> ChaserTypeWriter::Build(int64_t countOverride) const {
    using namespace chaser_type_writer;
    constexpr size_t kHeader = 32, kRow = 72;
    std::vector<uint8_t> out(kHeader + rows_.size() * kRow, 0);
    out[5] = big_ ? 1 : 0;
    PutU32(out, 8, 0x11223344u, big_);  // header words besides the count are carried, not read
    // Zero is a valid override and claims an empty table; only a negative value means the real
    // count. The image's size follows the real rows either way.
    PutU32(out, 16, countOverride >= 0 ? uint32_t(countOverride) : uint32_t(rows_.size()), big_);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const ChaserTypeRowSpec& r = rows_[i];
        const size_t at = kHeader + i * kRow;
        PutU16(out, at + 0, r.maxGauge, big_);
        PutU16(out, at + 2, r.useMode1, big_);
        PutU16(out, at + 4, r.useMode4, big_);
        PutU16(out, at + 6, r.useMode5, big_);
        PutU16(out, at + 8, r.useMode7, big_);
        PutU16(out, at + 10, r.stumbleOff, big_);
        PutU16(out, at + 12, r.stumbleOn, big_);
        PutU16(out, at + 14, r.unread14, big_);
        PutU16(out, at + 16, r.unread16, big_);
        out[at + 18] = r.healthThreshold;
        out[at + 19] = r.rateHealthy;
        out[at + 20] = r.rateHurt;
        out[at + 21] = r.unread21;
        for (size_t n = 0; n < 8; ++n) {
            // Eight pairs of two-byte values fill bytes 34 to 65 of the row; the last pair lies at
            // 62 and 64.
            PutU16(out, at + 34 + n * 4, r.speeds[n][0], big_);
            PutU16(out, at + 36 + n * 4, r.speeds[n][1], big_);
        }
        out[at + 66] = r.unread66;
        out[at + 67] = r.unread67;
        PutU32(out, at + 68, r.flags, big_);
    }
    return out;
}

}  // namespace zelk_test
