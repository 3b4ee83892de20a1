// Builds binary tables (magic 0x20070319) for tests: a header, one 64-byte descriptor per column and the
// columns' data one after another, in either byte order. Columns are described in host terms; counts and
// byte sizes can be overridden to make broken files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zelk_test {

struct BinColumn {
    uint32_t type = 0;
    std::vector<std::string> texts;                       // text columns: one per row; pooled: the pool
    std::vector<uint8_t> indexes;                         // pooled: one per row
    std::vector<std::pair<uint16_t, std::string>> keyed;  // keyed: (row, text) in ascending row order
    std::vector<uint32_t> words;                          // integer and pair columns: one per row
    std::vector<std::vector<uint32_t>> conditions;        // condition: one list per row, without the end word
    std::string raw;                                      // any other type: the data as stored
    int64_t count = -1;                                   // -1: the natural count
    int64_t byte_size = -1;                               // -1: the data's size
};

BinColumn bin_text(std::vector<std::string> rows, uint32_t type = 0);
BinColumn bin_pooled(std::vector<std::string> pool, std::vector<uint8_t> indexes, uint32_t type = 1);
BinColumn bin_keyed(std::vector<std::pair<uint16_t, std::string>> entries, uint32_t type = 2);
BinColumn bin_ints(std::vector<int32_t> values);
BinColumn bin_pairs(std::vector<std::pair<uint16_t, uint16_t>> values);
BinColumn bin_conditions(std::vector<std::vector<uint32_t>> lists);

// Text columns built from rows of cells: column c holds cell c of every row ("" where a row is shorter). Tests
// then put condition or integer columns in place of the columns that need them.
std::vector<BinColumn> bin_text_grid(const std::vector<std::vector<std::string>>& rows, uint32_t columns);

// A UTF-8 text as the Shift-JIS cell the game's sheets hold.
std::string bin_sjis(const char* utf8);

// A condition term: the flag (group, bit) must be set (true) or clear.
uint32_t bin_term(uint32_t group, uint32_t bit, bool set);

// The table's bytes; row_count is written as given.
std::string write_bin_table(const std::vector<BinColumn>& columns, uint32_t row_count, bool big_endian = true);

}  // namespace zelk_test
