// Writes the club-training tables for tests and fuzz seeds, in either byte order: the hostess definitions
// (cabaiku_girl_def.bin: one row per hostess, cells 1-31 as decimal texts) and the make-up colour values
// (cabaiku_dressup_value.bin: a row key, four reals and the four swatch bytes in cells 6-9) and the dress-up
// items (cabaiku_item_list.bin).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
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

// One dress-up item row (cabaiku_item_list.bin, columns 0-33): texts in cells 0-5 and 7-33, the availability
// condition in column 6 (an always-true term, or none so that the row is unavailable).
struct CabaikuItemRow {
    std::string category, name, icon, price, description, dressRow;
    bool available = true;
    std::string style[4];
    std::vector<std::pair<int, std::string>> bonus;  // (dress number 0-22, value)
};
std::string write_cabaiku_item_list(const std::vector<CabaikuItemRow>& rows, bool big_endian = true);

}  // namespace zelk_test
