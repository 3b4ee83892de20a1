// Writer of tagged table images (host order): a 20-byte header with the column and row counts, the column
// tags and types, the cells row by row and the strings after them. Counts can lie.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct tag_column {
    std::string tag;                   // four letters
    bool text = false;                 // string cells (else floats)
    std::vector<float> values;         // one per row
    std::vector<std::string> strings;  // one per row; "\x01" writes the empty cell -1
};

// The image; the deltas are added to the written column and row counts.
std::vector<uint8_t> tag_table_image(const std::vector<tag_column>& columns, int32_t columnDelta = 0,
                                     int32_t rowDelta = 0);

}  // namespace zelk_test
