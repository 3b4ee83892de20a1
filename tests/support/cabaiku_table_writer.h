// Writes the club-training tables for tests and fuzz seeds, in either byte order: the hostess definitions
// (cabaiku_girl_def.bin: one row per hostess, cells 1-31 as decimal texts) and the make-up colour values
// (cabaiku_dressup_value.bin: a row key, four reals and the four swatch bytes in cells 6-9).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

// One hostess row: cells[c] is column c (column 0 is not read; a missing or empty cell reads as 0).
struct CabaikuGirlDefRow {
    std::vector<std::string> cells;
};
std::string write_cabaiku_girl_def(const std::vector<CabaikuGirlDefRow>& rows, bool big_endian = true);

struct CabaikuDressupRow {
    std::string key;
    std::string hue, saturation, value, alpha;  // texts, "" for an empty cell
    std::string swatch[4];
};
std::string write_cabaiku_dressup_value(const std::vector<CabaikuDressupRow>& rows, bool big_endian = true);

}  // namespace zelk_test
