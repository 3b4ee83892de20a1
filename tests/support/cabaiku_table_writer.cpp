/*
 * Turns typed rows into grids of cell texts and hands them to the shared table writer. A cell's
 * position in its row is its column number, so the order of the pushes, including the empty
 * placeholders, fixes the table's layout.
 */
#include "tests/support/cabaiku_table_writer.h"

#include "tests/support/bin_table_writer.h"

namespace zelk_test {

std::string write_cabaiku_girl_def(const std::vector<CabaikuGirlDefRow>& rows, bool big_endian) {
    std::vector<std::vector<std::string>> grid;
    for (const CabaikuGirlDefRow& r : rows) grid.push_back(r.cells);
    return write_bin_table(bin_text_grid(grid, 32), uint32_t(rows.size()), big_endian);
}

std::string write_cabaiku_dressup_value(const std::vector<CabaikuDressupRow>& rows, bool big_endian) {
    std::vector<std::vector<std::string>> grid;
    // The empty text holds column 5, which puts the swatches in columns 6-9.
    for (const CabaikuDressupRow& r : rows)
        grid.push_back({r.key, r.hue, r.saturation, r.value, r.alpha, "", r.swatch[0], r.swatch[1], r.swatch[2], r.swatch[3]});
    return write_bin_table(bin_text_grid(grid, 10), uint32_t(rows.size()), big_endian);
}

std::string write_cabaiku_item_list(const std::vector<CabaikuItemRow>& rows, bool big_endian) {
    std::vector<std::vector<std::string>> grid;
    std::vector<std::vector<uint32_t>> conditions;
    for (const CabaikuItemRow& r : rows) {
        std::vector<std::string> cells = {r.category, r.name, r.icon, r.price, r.description, r.dressRow, ""};
        for (const std::string& s : r.style) cells.push_back(s);
        // Seven cells and four style texts fill columns 0-10; the resize adds the empty bonus
        // cells 11-33, which must exist before the loop below indexes them.
        cells.resize(34);
        // Dress 0 goes to column 11 and dress 22 to column 33. Numbers outside 0-22 are dropped,
        // and the last of two values for one dress wins.
        for (const auto& [dress, value] : r.bonus)
            if (dress >= 0 && dress < 23) cells[size_t(11 + dress)] = value;
        grid.push_back(cells);
        // Flag (0, 31) is never set by the tests: a clear-test of it always holds.
        conditions.push_back(r.available ? std::vector<uint32_t>{bin_term(0, 31, false)} : std::vector<uint32_t>{});
    }
    std::vector<BinColumn> columns = bin_text_grid(grid, 34);
    // Replaces the empty text column that kept place 6 free.
    columns[6] = bin_conditions(conditions);
    return write_bin_table(columns, uint32_t(rows.size()), big_endian);
}

}  // namespace zelk_test
