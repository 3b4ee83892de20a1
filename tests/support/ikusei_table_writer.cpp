/*
 * Arranges opponent and comment rows as plain text cells and sends both through one generic
 * writer, which passes on the column count and byte order.
 */
#include "tests/support/ikusei_table_writer.h"

#include "tests/support/bin_table_writer.h"

namespace zelk_test {

std::string write_ikusei_table(const IkuseiRows& rows, uint32_t columns, bool big_endian) {
    return write_bin_table(bin_text_grid(rows, columns), uint32_t(rows.size()), big_endian);
}

std::string ikusei_star(const std::string& number) { return std::string("\x81\x9A") + number; }

std::string write_ikusei_fighter(const std::vector<IkuseiFighterCells>& rows, bool big_endian) {
    IkuseiRows grid;
    for (size_t i = 0; i < rows.size(); ++i) {
        const IkuseiFighterCells& r = rows[i];
        // The label is the row's position, so the third entry gets "2".
        grid.push_back({std::to_string(i), r.vitality, r.value1, r.value2, r.value3, r.value4, r.name, r.key});
    }
    return write_ikusei_table(grid, 8, big_endian);
}

std::string write_ikusei_comment(const std::vector<IkuseiCommentCells>& rows, bool big_endian) {
    IkuseiRows grid;
    for (const IkuseiCommentCells& r : rows) {
        std::vector<std::string> cells = {r.text};
        // A row with two conditions has three cells, leaving columns 3-9 absent; a tenth condition
        // would exceed the ten columns.
        cells.insert(cells.end(), r.conditions.begin(), r.conditions.end());
        grid.push_back(cells);
    }
    return write_ikusei_table(grid, 10, big_endian);
}

}  // namespace zelk_test
