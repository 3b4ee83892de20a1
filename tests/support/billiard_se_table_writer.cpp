/*
 * Writes a header that is zero except for the table count at offset 8, then every cue id with its
 * high byte first.
 */
#include "tests/support/billiard_se_table_writer.h"

namespace zelk_test {

std::string write_billiard_se_table(const std::vector<BilliardVoiceTable>& sets, size_t trailing, int64_t count) {
    std::string out(16, '\0');
    const uint32_t n = count >= 0 ? uint32_t(count) : uint32_t(sets.size());
    for (int k = 0; k < 4; ++k) out[size_t(8 + k)] = char(n >> (24 - 8 * k));
    for (const BilliardVoiceTable& table : sets)
        for (uint32_t v : table) {
            out.push_back(char(v >> 24));
            out.push_back(char(v >> 16));
            out.push_back(char(v >> 8));
            out.push_back(char(v));
        }
    // With one set and 10 trailing bytes the image is 16 + 124 + 10 = 150 bytes, and the header
    // still counts one table.
    out.append(trailing, '\x7f');
    return out;
}

}  // namespace zelk_test
