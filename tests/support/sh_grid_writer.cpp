/*
 * Lays out a 32-byte header, the 156-byte grid records, then the cell data of each grid in turn,
 * with a cursor marking where the next cells go. Everything is first written in the machine's
 * order. The header fields are filled after the cells, because the default size is the finished
 * length. For big-endian output the whole file is swapped word by word at the end, which works
 * because each field is a 32-bit word.
 */
#include "tests/support/sh_grid_writer.h"

#include <bit>
#include <cstring>

namespace zelk_test {
namespace {
namespace sh_grid_writer {

// Grows the string when the word lies past its end, which is how the cell data gets its space.
void Put(std::string* out, size_t at, uint32_t v) {
    if (out->size() < at + 4) out->resize(at + 4, '\0');
    std::memcpy(out->data() + at, &v, 4);
}

}  // namespace sh_grid_writer
}  // namespace

std::string sh_grid_file(const ShFileSpec& spec) {
    using sh_grid_writer::Put;
    std::string out(32, '\0');
    const size_t gridAt = 32;
    const size_t cellsAt = gridAt + spec.grids.size() * 156;
    out.resize(cellsAt, '\0');
    size_t cursor = cellsAt;
    for (size_t i = 0; i < spec.grids.size(); ++i) {
        const ShGridSpec& g = spec.grids[i];
        const size_t at = gridAt + i * 156;
        Put(&out, at + 0, uint32_t(g.cells_x));
        Put(&out, at + 4, uint32_t(g.cells_z));
        Put(&out, at + 8, uint32_t(g.origin_x));
        Put(&out, at + 12, uint32_t(g.origin_z));
        Put(&out, at + 16, std::bit_cast<uint32_t>(g.low_y));
        Put(&out, at + 20, std::bit_cast<uint32_t>(g.high_y));
        Put(&out, at + 28, uint32_t(g.cell_size));
        Put(&out, at + 32, uint32_t(g.extent_x));
        Put(&out, at + 36, uint32_t(g.extent_z));
        // Cell data is written for sensible counts only: a broken grid may claim far more than any file holds.
        const uint64_t claimed = g.cells_x > 0 && g.cells_z > 0 ? uint64_t(g.cells_x) * uint64_t(g.cells_z) : 0;
        const uint32_t cells = claimed <= 65536 ? uint32_t(claimed) : 0;
        uint32_t offset = g.no_cells ? 0 : uint32_t(cursor);
        // The override changes the stored offset alone; the cells still go to the cursor.
        if (g.cell_offset_override) offset = uint32_t(*g.cell_offset_override);
        Put(&out, at + 24, offset);
        if (g.no_cells) continue;
        for (uint32_t c = 0; c < cells * 48; ++c) {
            // The fallback works per float: with 50 values given, cell 1 keeps two of them and its
            // component 2 becomes 102.
            const float v = c < g.cells.size() ? g.cells[c] : sh_default_value(c / 48, c % 48);
            Put(&out, cursor, std::bit_cast<uint32_t>(v));
            cursor += 4;
        }
    }
    Put(&out, 8, uint32_t(spec.version));
    Put(&out, 16, uint32_t(spec.size_override ? *spec.size_override : int32_t(out.size())));
    Put(&out, 20, uint32_t(spec.grid_count_override ? *spec.grid_count_override : int32_t(spec.grids.size())));
    Put(&out, 24, uint32_t(spec.grid_offset_override ? *spec.grid_offset_override : int32_t(gridAt)));
    if (spec.big_endian) {
        // A flag set before this loop would be moved from byte 5 to byte 6.
        for (size_t i = 0; i + 4 <= out.size(); i += 4) {
            uint32_t w;
            std::memcpy(&w, out.data() + i, 4);
            w = __builtin_bswap32(w);
            std::memcpy(out.data() + i, &w, 4);
        }
        // The flag is read from byte 5 as the file lies, after the words were put in big-endian order.
        out[5] = 1;
    }
    return out;
}

}  // namespace zelk_test
