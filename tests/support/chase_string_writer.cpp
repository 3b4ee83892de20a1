/*
 * Lays out the offset table first and appends the entries one by one, filling in each offset as
 * its entry's place becomes known.
 */
#include "tests/support/chase_string_writer.h"

namespace zelk_test {

void ChaseStringWriter::Put32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    const bool big = image.size() > 5 && image[5] != 0;
    for (int i = 0; i < 4; ++i) image[at + size_t(i)] = uint8_t(value >> (big ? 8 * (3 - i) : 8 * i));
}

std::vector<uint8_t> ChaseStringWriter::Build(bool bigEndian, int64_t countOverride) const {
    std::vector<uint8_t> out(32 + 4 * lines_.size(), 0);
    // Must come before the first Put32, which takes the byte order from this byte.
    out[5] = bigEndian ? 1 : 0;
    Put32(out, 16, countOverride >= 0 ? uint32_t(countOverride) : uint32_t(lines_.size()));
    for (size_t n = 0; n < lines_.size(); ++n) {
        const size_t at = out.size();
        // Entries are not padded: with two lines and a first key of two characters, the offsets
        // are 40 and 47.
        Put32(out, OffsetAt(n), uint32_t(at));
        out.resize(at + 4);
        Put32(out, at, uint32_t(lines_[n].cueId));
        out.insert(out.end(), lines_[n].key.begin(), lines_[n].key.end());
        out.push_back(0);
    }
    return out;
}

}  // namespace zelk_test
