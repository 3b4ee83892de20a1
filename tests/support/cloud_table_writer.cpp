/*
 * Copies parameter structs byte for byte, so the fixtures have the structs' in-memory layout; only
 * the scatter writer can turn each word round afterwards.
 */
#include "tests/support/cloud_table_writer.h"

#include <cstring>

namespace zelk_test {

std::vector<uint8_t> WriteCloudParamTable(const std::vector<EffectCloudParams>& records, int64_t count,
                                          uint32_t recordSize) {
    std::vector<uint8_t> out(8 + records.size() * sizeof(EffectCloudParams));
    // A count of 5 over two records still writes two, so the header claims more than follows.
    const uint32_t n = count < 0 ? uint32_t(records.size()) : uint32_t(count);
    std::memcpy(out.data(), &n, 4);
    std::memcpy(out.data() + 4, &recordSize, 4);
    if (!records.empty()) std::memcpy(out.data() + 8, records.data(), records.size() * sizeof(EffectCloudParams));
    return out;
}

std::vector<uint8_t> WriteSkyScatterParams(const EffectSkyScatterParams& params, bool bigEndian) {
    std::vector<uint8_t> out(sizeof params);
    std::memcpy(out.data(), &params, sizeof params);
    // Every value is a four-byte word, so bytes 0 1 2 3 become 3 2 1 0.
    if (bigEndian)
        for (size_t i = 0; i < out.size(); i += 4) {
            std::swap(out[i], out[i + 3]);
            std::swap(out[i + 1], out[i + 2]);
        }
    return out;
}

}  // namespace zelk_test
