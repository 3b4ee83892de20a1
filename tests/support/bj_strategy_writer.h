// Builds the blackjack CPU strategy files: rows of ten bytes, one per dealer column (ace, two to nine, any
// ten value), no header. Rows are written as given, so a test can make short or odd rows on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct BJStrategyCell {
    int32_t row;
    int32_t column;
    char letter;
};

// `rows` rows of `fill`, then the cells changed.
std::string write_bj_strategy(int32_t rows, char fill, const std::vector<BJStrategyCell>& cells = {});
// Every byte its own offset (mod 256), to read back which byte a lookup took.
std::string write_bj_strategy_offsets(int32_t rows);

}  // namespace zelk_test
