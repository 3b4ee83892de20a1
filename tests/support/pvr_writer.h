// Writer of PVR texture files for tests: an optional "GBIX" chunk, the 16-byte "PVRT" chunk header
// (pixel format byte, data format byte, width, height), then the data of one of the stored layouts.
// Pictures are given as 16-bit texels in stored row order (row 0 is the first row of the file's layout).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zelk_test {

struct pvr_header {
    uint8_t pixel_format = 1;  // 0 ARGB1555, 1 RGB565, 2 ARGB4444, 6 palette indices
    uint8_t data_format = 9;
    uint16_t width = 1, height = 1;
    bool gbix = false;  // write a "GBIX" chunk in front
};

// The header followed by the given data bytes.
std::vector<uint8_t> pvr_file(const pvr_header& header, const std::vector<uint8_t>& data);

// The texels twiddled: a row of squares of side min(width, height) along the longer side, one after the
// other, each square's texel (row i, column k) at the index whose even bits are i and odd bits k.
std::vector<uint8_t> pvr_twiddled(uint32_t width, uint32_t height, const std::vector<uint16_t>& texels);

// A vector-quantised image: a code book of book_size entries (the given ones, then zero entries), each the
// four texels of a 2 x 2 block as top-left, bottom-left, top-right, bottom-right; then one index byte per
// block of the side x side block grid (given row-major), twiddled as above.
std::vector<uint8_t> pvr_quantised(uint32_t book_size, const std::vector<std::array<uint16_t, 4>>& entries,
                                   uint32_t side, const std::vector<uint8_t>& block_indices);

}  // namespace zelk_test
