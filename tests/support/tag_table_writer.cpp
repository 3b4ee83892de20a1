/*
 * Allocates the header, column data and cells at their final size, then fills the cells row by row
 * while appending strings behind them. A text cell holds the offset of its string from the start
 * of the image.
 */
#include "tests/support/tag_table_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
namespace tag_table_writer {
void Put(std::vector<uint8_t>& out, size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); }
}  // namespace tag_table_writer
}  // namespace

std::vector<uint8_t> tag_table_image(const std::vector<tag_column>& columns, int32_t columnDelta, int32_t rowDelta) {
    using tag_table_writer::Put;
    const size_t c = columns.size();
    // The first column alone sets the row count. Shorter columns are filled up with 0.0 or empty
    // strings, and extra entries in longer ones are ignored.
    const size_t r = c == 0 ? 0 : (columns[0].text ? columns[0].strings.size() : columns[0].values.size());
    // Two columns of three rows take 20 + 16 + 24 = 60 bytes, so the first string would start at
    // 60.
    std::vector<uint8_t> out(20 + 8 * c + 4 * c * r, 0);
    Put(out, 0, uint32_t(int32_t(c) + columnDelta));
    Put(out, 4, uint32_t(int32_t(r) + rowDelta));
    for (size_t i = 0; i < c; ++i) {
        uint32_t tag = 0;
        // A tag under four letters keeps zero bytes at its end, and a longer one is cut.
        std::memcpy(&tag, columns[i].tag.data(), columns[i].tag.size() < 4 ? columns[i].tag.size() : 4);
        Put(out, 20 + 4 * i, tag);
        Put(out, 20 + 4 * (c + i), columns[i].text ? 1u : 0u);
    }
    const size_t cells = 20 + 8 * c;
    for (size_t row = 0; row < r; ++row)
        for (size_t i = 0; i < c; ++i) {
            const size_t at = cells + 4 * (row * c + i);
            if (!columns[i].text) {
                float f = row < columns[i].values.size() ? columns[i].values[row] : 0.0f;
                uint32_t v = 0;
                std::memcpy(&v, &f, 4);
                Put(out, at, v);
                continue;
            }
            const std::string s = row < columns[i].strings.size() ? columns[i].strings[row] : "";
            if (s == "\x01") {
                Put(out, at, 0xFFFFFFFFu);
                continue;
            }
            // Taken before the insert, so it points at the first character. An empty string still
            // gets an offset and its NUL.
            Put(out, at, uint32_t(out.size()));
            out.insert(out.end(), s.begin(), s.end());
            out.push_back(0);
        }
    return out;
}

}  // namespace zelk_test
