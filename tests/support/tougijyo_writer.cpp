/*
 * Groups loose cells into one keyed list for each column and passes the lists to the binary table
 * writer. Columns without cells are still passed on, empty.
 */
#include "tests/support/tougijyo_writer.h"

#include <algorithm>
#include <utility>

#include "tests/support/bin_table_writer.h"

namespace zelk_test {

std::string write_arena_table(const std::vector<ArenaCell>& cells, uint32_t row_count, uint32_t column_count, bool big_endian) {
    std::vector<std::vector<std::pair<uint16_t, std::string>>> keyed(column_count);
    for (const ArenaCell& c : cells)
        if (c.column < column_count) keyed[c.column].emplace_back(uint16_t(c.row), c.text);
    std::vector<BinColumn> columns;
    for (auto& entries : keyed) {
        // Puts the keys in ascending row order, and being stable it keeps cells given twice for
        // one row in their given order.
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        columns.push_back(bin_keyed(std::move(entries)));
    }
    return write_bin_table(columns, row_count, big_endian);
}

}  // namespace zelk_test
