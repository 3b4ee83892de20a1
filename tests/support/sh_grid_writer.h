// Builds "LGTSHL" light-grid files for tests, in either byte order (byte 5 non-zero marks a big-endian file,
// whose every 32-bit word is swapped). Grids are laid out after a 32-byte header, cell data after the grids;
// header fields and offsets can be overridden to make broken files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelk_test {

struct ShGridSpec {
    int32_t cells_x = 1, cells_z = 1;
    int32_t origin_x = 0, origin_z = 0;
    float low_y = -100.0f, high_y = 100.0f;
    int32_t cell_size = 1;
    int32_t extent_x = 1, extent_z = 1;
    // 48 floats a cell, x-major (cell (i, k) at i x cells_z + k); missing cells are filled with their index.
    std::vector<float> cells;
    bool no_cells = false;                        // write a cell offset of 0
    std::optional<int32_t> cell_offset_override;  // written as is (from the file start)
};

struct ShFileSpec {
    int32_t version = 1;
    bool big_endian = false;
    std::vector<ShGridSpec> grids;
    std::optional<int32_t> grid_count_override;
    std::optional<int32_t> grid_offset_override;
    std::optional<int32_t> size_override;
};

// The value a cell's component c holds when the test gives no cells: cell index x 100 + c.
inline float sh_default_value(uint32_t cell, uint32_t c) { return float(cell * 100 + c); }

std::string sh_grid_file(const ShFileSpec& spec);

}  // namespace zelk_test
