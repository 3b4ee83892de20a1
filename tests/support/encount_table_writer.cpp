/*
 * Builds the table in two passes: the first fills the row count and the fixed 44-byte rows, the
 * second appends each row's two texts and stores their offsets.
 */
#include "tests/support/encount_table_writer.h"

#include <cstring>

namespace zelk_test {

std::string write_encount_table(const std::vector<EncountRowSpec>& rows) {
    std::string b(8 + rows.size() * 44, '\0');
    auto put32 = [&b](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    auto put16 = [&b](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
    put32(0, uint32_t(rows.size()));
    // Counted from byte 4, where this word itself sits, so 4 + 4 gives byte 8.
    put32(4, 4);  // the rows follow the header
    for (size_t i = 0; i < rows.size(); ++i) {
        const EncountRowSpec& r = rows[i];
        const size_t at = 8 + i * 44;
        put16(at, r.flagGroup);
        b[at + 2] = char(r.spot);
        put32(at + 4, r.pointKey);
        put16(at + 16, r.triggerGroup);
        put16(at + 18, r.triggerBit);
        put16(at + 20, r.doneGroup);
        put16(at + 22, r.doneBit);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t at = 8 + i * 44;
        for (int k = 0; k < 2; ++k) {
            const std::string& text = k == 0 ? rows[i].title : rows[i].second;
            const size_t field = at + 8 + size_t(k) * 4;
            const size_t t = b.size();
            b += text;
            b += '\0';
            // For a single row, the title's field at 16 and its text at 52 store 36.
            put32(field, uint32_t(int32_t(t) - int32_t(field)));
        }
    }
    return b;
}

}  // namespace zelk_test
