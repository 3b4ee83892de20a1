// Writer of movies in the headless movie kit's own format (platform/sound/movie_file_format.h), with
// planes whose bytes tell the frame, the plane and the place they came from.
#pragma once

#include <cstdint>
#include <string>

namespace zelk_test {

struct TestMovie {
    uint32_t width = 16;
    uint32_t height = 8;
    uint32_t frame_rate_x1000 = 60000;  // thousandths of a frame a second
    uint32_t frame_count = 10;
};
// The header, then every frame's Y, U and V planes filled with movie_pixel.
std::string write_test_movie(const TestMovie& movie);
// The byte at (row, column) of plane 0 (Y), 1 (U) or 2 (V) of a frame.
uint8_t movie_pixel(uint32_t frame, uint32_t plane, uint32_t row, uint32_t column);
// The frame a Y plane came from (its first byte).
uint32_t movie_frame_of_y(uint8_t first_byte);

}  // namespace zelk_test
