/*
 * Reserves all records first and appends strings behind them, so a record's position depends only
 * on its index. Numeric fields and string offsets both go through HactPutWord, which takes the
 * byte order on each call.
 */
#include "tests/support/hact_effect_def_writer.h"

#include <cstring>

namespace zelk_test {

uint32_t HactParamFloat(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

void HactPutWord(std::vector<uint8_t>& b, size_t at, uint32_t v, bool bigEndian) {
    // Writing past the end grows the buffer, with zeros in any gap.
    if (at + 4 > b.size()) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) {
        // Big-endian shifts run 24, 16, 8, 0; little-endian 0, 8, 16, 24.
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        b[at + i] = uint8_t(v >> shift);
    }
}

std::vector<uint8_t> WriteHactEffectDefs(const std::vector<HactEffectDefSpec>& defs, bool bigEndian, size_t lead) {
    // The 0xEE fill is fully overwritten, as the writes below cover all 80 bytes of a record.
    std::vector<uint8_t> b(lead + defs.size() * 80, 0xEE);
    for (size_t i = 0; i < lead; ++i) b[i] = uint8_t(i);
    auto addString = [&](size_t fieldPos, const std::string& s) {
        if (s.empty()) {
            HactPutWord(b, fieldPos, 0, bigEndian);
            return;
        }
        const size_t at = b.size();
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        // The offset counts from the field itself. With one definition, no lead and the name "ab",
        // the name lands at 80 and stores 80; s1 then lands at 83 and stores 83 - 32 = 51.
        HactPutWord(b, fieldPos, uint32_t(int32_t(at) - int32_t(fieldPos)), bigEndian);
    };
    for (size_t i = 0; i < defs.size(); ++i) {
        const HactEffectDefSpec& d = defs[i];
        const size_t p = lead + i * 80;
        const uint32_t words[] = {0, uint32_t(d.type), d.required, d.excluded, d.set1, d.clear1, d.set2, d.clear2};
        for (size_t w = 0; w < 8; ++w) HactPutWord(b, p + 4 * w, words[w], bigEndian);
        HactPutWord(b, p + 48, 0, bigEndian);
        for (size_t w = 0; w < 5; ++w) HactPutWord(b, p + 52 + 4 * w, d.params[w], bigEndian);
        HactPutWord(b, p + 72, uint32_t(d.anySuccess), bigEndian);
        HactPutWord(b, p + 76, 0, bigEndian);
        addString(p + 0, d.name);
        addString(p + 32, d.s1);
        addString(p + 36, d.s2);
        addString(p + 40, d.s3);
        addString(p + 44, d.s4);
    }
    return b;
}

}  // namespace zelk_test
