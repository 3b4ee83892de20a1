// Builds the arena tables for tests: the fighter table (65 rows, 30 columns), the tag table (21 rows, 11
// columns) and the tournament table (14 rows, 16 columns), as binary tables of keyed text columns so that a
// cell not given is absent. Either byte order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct ArenaCell {
    uint32_t row;
    uint32_t column;
    std::string text;
};

// A table of row_count rows and column_count keyed-text columns holding the given cells.
std::string write_arena_table(const std::vector<ArenaCell>& cells, uint32_t row_count, uint32_t column_count, bool big_endian = true);
inline std::string write_tougijyo(const std::vector<ArenaCell>& cells, bool big_endian = true) {
    return write_arena_table(cells, 65, 30, big_endian);
}
inline std::string write_tougijyo_tag(const std::vector<ArenaCell>& cells, bool big_endian = true) {
    return write_arena_table(cells, 21, 11, big_endian);
}
inline std::string write_tougijyo_t(const std::vector<ArenaCell>& cells, bool big_endian = true) {
    return write_arena_table(cells, 14, 16, big_endian);
}

// The all-star tables: fighters (16 rows: the nine of the singles roster and the members of the teams, 8
// columns, column 0 the name and 6 the nationality code) and teams (7 rows, 2 columns, column 0 the name).
inline std::string write_tougijyo_all(const std::vector<ArenaCell>& cells, bool big_endian = true) {
    return write_arena_table(cells, 16, 8, big_endian);
}
inline std::string write_tougijyo_tag_all(const std::vector<ArenaCell>& cells, bool big_endian = true) {
    return write_arena_table(cells, 7, 2, big_endian);
}

}  // namespace zelk_test
