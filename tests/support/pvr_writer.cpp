/*
 * Writes texture data in little-endian order. pvr_twiddled and pvr_quantised each produce a data
 * block, which the caller passes to pvr_file to be put behind the header; the formats and sizes in
 * that header are not checked against the data.
 */
#include "tests/support/pvr_writer.h"

#include <algorithm>

namespace zelk_test {

namespace {

void pvr_put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void pvr_put32(std::vector<uint8_t>& out, uint32_t v) {
    pvr_put16(out, v & 0xFFFF);
    pvr_put16(out, v >> 16);
}

// Row bits to the even bit positions, column bits to the odd ones.
uint32_t interleave(uint32_t row, uint32_t column) {
    uint32_t n = 0;
    // Row 2, column 3 gives 4 from the row and 2 + 8 from the column, so index 14.
    for (uint32_t b = 0; b < 16; ++b) n |= ((row >> b) & 1u) << (2 * b) | ((column >> b) & 1u) << (2 * b + 1);
    return n;
}

}  // namespace

std::vector<uint8_t> pvr_file(const pvr_header& h, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    if (h.gbix) {
        out.insert(out.end(), {'G', 'B', 'I', 'X'});
        pvr_put32(out, 4);
        pvr_put32(out, 0);
    }
    out.insert(out.end(), {'P', 'V', 'R', 'T'});
    // The length counts the 8 header bytes after it as well as the data: 32 data bytes give 40.
    pvr_put32(out, uint32_t(8 + data.size()));
    out.push_back(h.pixel_format);
    out.push_back(h.data_format);
    pvr_put16(out, 0);
    pvr_put16(out, h.width);
    pvr_put16(out, h.height);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> pvr_twiddled(uint32_t width, uint32_t height, const std::vector<uint16_t>& texels) {
    // The shorter side must be a power of two and the longer a multiple of it, or indices collide
    // or run past the end.
    const uint32_t m = std::min(width, height);
    std::vector<uint16_t> stored(size_t(width) * height);
    for (uint32_t i = 0; i < height; ++i)
        for (uint32_t k = 0; k < width; ++k) {
            const uint32_t square = width >= height ? k / m : i / m;
            // For an 8 x 4 picture, row 1, column 5 falls in square 1 at (1, 1), so it is stored
            // at 16 + 3 = 19.
            stored[size_t(m) * m * square + interleave(i % m, k % m)] = texels[size_t(i) * width + k];
        }
    std::vector<uint8_t> out;
    for (uint16_t t : stored) pvr_put16(out, t);
    return out;
}

std::vector<uint8_t> pvr_quantised(uint32_t book_size, const std::vector<std::array<uint16_t, 4>>& entries,
                                   uint32_t side, const std::vector<uint8_t>& block_indices) {
    std::vector<uint8_t> out;
    for (uint32_t e = 0; e < book_size; ++e)
        for (uint32_t q = 0; q < 4; ++q) pvr_put16(out, e < entries.size() ? entries[e][q] : 0);
    // The side must be a power of two here too, with side * side indices supplied.
    std::vector<uint8_t> twiddled(size_t(side) * side);
    for (uint32_t by = 0; by < side; ++by)
        for (uint32_t bx = 0; bx < side; ++bx) twiddled[interleave(by, bx)] = block_indices[size_t(by) * side + bx];
    out.insert(out.end(), twiddled.begin(), twiddled.end());
    return out;
}

}  // namespace zelk_test
