/*
 * Writes the ten sections back to back, each head giving the count for the records behind it.
 * Sections 0-7 are copied as plain words, while sets and names have their own loops. No offsets
 * are stored, so a wrong record size would shift everything after it.
 */
#include "tests/support/pcd_writer.h"

#include <cstring>

#include "tests/support/pib_writer.h"

namespace zelk_test {

namespace {
// Bytes per record by section; 532 is the 133 words of an attribute record.
constexpr size_t kRecordSize[10] = {532, 68, 28, 16, 12, 68, 12, 24, 752, 64};

void head(std::string& out, int64_t count) {
    const size_t at = out.size();
    out.append(16, '\0');
    pib_put_be32(out, at, uint32_t(count));
}
}  // namespace

std::vector<int32_t> pcd_attribute_record(int32_t id, const std::vector<int32_t>& primary,
                                          const std::vector<int32_t>& alternative) {
    // One id and two lists of 66; longer lists are cut.
    std::vector<int32_t> r(133, 0);
    r[0] = id;
    for (size_t i = 0; i < 66; ++i) {
        r[1 + i] = i < primary.size() ? primary[i] : 0;
        r[67 + i] = i < alternative.size() ? alternative[i] : -2;
    }
    return r;
}

std::string write_pcd(const PcdTables& t) {
    std::string out;
    for (int s = 0; s < 8; ++s) {
        const auto& records = t.sections[s];
        // An override changes only the head; the records present are still written in full.
        head(out, t.countOverride[s] >= 0 ? t.countOverride[s] : int64_t(records.size()));
        for (const auto& words : records) {
            const size_t at = out.size();
            out.append(kRecordSize[s], '\0');
            // In section 3, with 16-byte records, a fifth word is dropped and missing words stay
            // zero.
            for (size_t w = 0; w < words.size() && 4 * w < kRecordSize[s]; ++w) pib_put_be32(out, at + 4 * w, uint32_t(words[w]));
        }
    }
    head(out, t.countOverride[8] >= 0 ? t.countOverride[8] : int64_t(t.sets.size()));
    for (const PcdSetRecord& r : t.sets) {
        const size_t at = out.size();
        out.append(kRecordSize[8], '\0');
        pib_put_be32(out, at, uint32_t(r.setId));
        pib_put_be32(out, at + 4, uint32_t(r.count));
        // Each field is an array over the eight components: component 1 has its id at 20, time at
        // 52, delay at 84, matrix at 176 and scale at 640.
        for (int k = 0; k < 8; ++k) {
            pib_put_be32(out, at + 16 + 4 * size_t(k), uint32_t(r.components[k]));
            pib_put_be32(out, at + 48 + 4 * size_t(k), uint32_t(r.rawTimes[k]));
            pib_put_be32(out, at + 80 + 4 * size_t(k), uint32_t(r.startDelays[k]));
            for (int e = 0; e < 16; ++e) pib_put_be32(out, at + 112 + 64 * size_t(k) + 4 * size_t(e), pib_float_bits(r.matrices[k][e]));
            for (int e = 0; e < 4; ++e) pib_put_be32(out, at + 624 + 16 * size_t(k) + 4 * size_t(e), pib_float_bits(r.scales[k][e]));
        }
    }
    head(out, t.countOverride[9] >= 0 ? t.countOverride[9] : int64_t(t.names.size()));
    for (const std::string& n : t.names) {
        std::string slot(64, '\0');
        // A name of 64 bytes or more fills the slot and leaves no terminating zero.
        std::memcpy(&slot[0], n.data(), n.size() < 64 ? n.size() : 64);
        out += slot;
    }
    return out;
}

}  // namespace zelk_test
