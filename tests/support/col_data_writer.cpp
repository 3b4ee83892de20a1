/*
 * Appends every number byte by byte from its highest bits down, so the byte order does not depend
 * on the host's.
 */
#include "tests/support/col_data_writer.h"

#include <cstring>

namespace zelk_test {

namespace {

void ColPutBe32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char(uint8_t(v >> shift));
}
void ColPutBeFloat(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    ColPutBe32(out, bits);
}

}  // namespace

std::string write_col_data(const std::vector<ColDataEntry>& entries, int64_t count) {
    std::string out = "COLDATA\0";
    // The literal is read up to its zero, which gives seven characters; the resize adds the
    // eighth, a zero byte.
    out.resize(8);
    ColPutBe32(out, 1);
    ColPutBe32(out, 0);
    // A count of 0 or more is written as given, whatever number of entries follows.
    ColPutBe32(out, uint32_t(count < 0 ? entries.size() : uint64_t(count)));
    for (const ColDataEntry& e : entries) {
        out += char(e.part);
        out += char(e.bone);
        out += '\0';
        out += '\0';
        ColPutBeFloat(out, e.x);
        ColPutBeFloat(out, e.y);
        ColPutBeFloat(out, e.z);
        ColPutBeFloat(out, e.radius);
    }
    return out;
}

}  // namespace zelk_test
