/*
 * Starts from a string of zero bytes sized for the header and all records, then writes each value
 * at its fixed offset, so whatever a record leaves unset reads as zero. Bytes are made by
 * shifting, which gives the same image on a host of either byte order.
 */
#include "tests/support/billiard_cpu_writer.h"

#include <algorithm>
#include <cstring>

namespace zelk_test {

namespace {

void put_be32(std::string& out, size_t at, uint32_t v) {
    out[at] = char(v >> 24);
    out[at + 1] = char(v >> 16);
    out[at + 2] = char(v >> 8);
    out[at + 3] = char(v);
}

void put_be_float(std::string& out, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put_be32(out, at, v);
}

}  // namespace

std::string write_billiard_cpu(const std::vector<BilliardCpuRecordDesc>& records, int64_t countOverride, uint32_t word3) {
    std::string out(16 + records.size() * 96, '\0');
    put_be32(out, 8, countOverride >= 0 ? uint32_t(countOverride) : uint32_t(records.size()));
    put_be32(out, 12, word3);
    for (size_t i = 0; i < records.size(); ++i) {
        const BilliardCpuRecordDesc& r = records[i];
        const size_t at = 16 + i * 96;
        // At most 16 bytes are copied; a shorter key keeps the zeros behind it.
        std::memcpy(&out[at], r.nameKey.data(), std::min<size_t>(r.nameKey.size(), 16));
        std::memcpy(&out[at + 0x10], r.bytes, 16);
        // These ten floats end at 0x47 and the cushion factors begin at 0x50, so bytes 0x48-0x4F
        // of a record stay zero.
        for (int k = 0; k < 10; ++k) put_be_float(out, at + 0x20 + 4 * k, r.floats[k]);
        for (int k = 0; k < 4; ++k) put_be_float(out, at + 0x50 + 4 * k, r.cushionFactors[k]);
    }
    return out;
}

}  // namespace zelk_test
