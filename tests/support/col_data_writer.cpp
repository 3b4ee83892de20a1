#include "tests/support/col_data_writer.h"

#include <cstring>

namespace zelk_test {

namespace {

void PutBe32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char(uint8_t(v >> shift));
}
void PutBeFloat(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutBe32(out, bits);
}

}  // namespace

std::string write_col_data(const std::vector<ColDataEntry>& entries, int64_t count) {
    std::string out = "COLDATA\0";
    out.resize(8);
    PutBe32(out, 1);
    PutBe32(out, 0);
    PutBe32(out, uint32_t(count < 0 ? entries.size() : uint64_t(count)));
    for (const ColDataEntry& e : entries) {
        out += char(e.part);
        out += char(e.bone);
        out += '\0';
        out += '\0';
        PutBeFloat(out, e.x);
        PutBeFloat(out, e.y);
        PutBeFloat(out, e.z);
        PutBeFloat(out, e.radius);
    }
    return out;
}

}  // namespace zelk_test
