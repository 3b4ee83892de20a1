/*
 * Makes the strategy rows as one flat string in which row r, column c is byte 10 r + c; zero or
 * negative rows give an empty string.
 */
#include "tests/support/bj_strategy_writer.h"

namespace zelk_test {

std::string write_bj_strategy(int32_t rows, char fill, const std::vector<BJStrategyCell>& cells) {
    std::string out(size_t(rows > 0 ? rows : 0) * 10u, fill);
    for (const BJStrategyCell& c : cells) {
        const size_t at = size_t(c.row) * 10u + size_t(c.column);
        // Cells outside the table are ignored. A negative row wraps in the offset above, but the
        // sign tests reject it before the write.
        if (c.row >= 0 && c.column >= 0 && c.column < 10 && at < out.size()) out[at] = c.letter;
    }
    return out;
}

std::string write_bj_strategy_offsets(int32_t rows) {
    std::string out(size_t(rows > 0 ? rows : 0) * 10u, '\0');
    // Values repeat after 256 bytes: row 25, column 6 holds 0 again.
    for (size_t i = 0; i < out.size(); ++i) out[i] = char(uint8_t(i & 0xFF));
    return out;
}

}  // namespace zelk_test
