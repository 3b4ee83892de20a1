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
    for (const CabaikuDressupRow& r : rows)
        grid.push_back({r.key, r.hue, r.saturation, r.value, r.alpha, "", r.swatch[0], r.swatch[1], r.swatch[2], r.swatch[3]});
    return write_bin_table(bin_text_grid(grid, 10), uint32_t(rows.size()), big_endian);
}

}  // namespace zelk_test
