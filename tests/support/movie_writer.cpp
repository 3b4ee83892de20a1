/*
 * Serialises a test movie as six little-endian header words followed by raw planes, with pixels
 * from a formula that can be turned back into the frame number.
 */
#include "tests/support/movie_writer.h"

#include "platform/sound/movie_file_format.h"

namespace zelk_test {

namespace {
namespace movie_writer {

void put_le(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace movie_writer
}  // namespace

// The sum wraps at 256, so frames 16 apart look alike: frame 17 starts with 272 - 256 = 16, which
// reads back as frame 1.
uint8_t movie_pixel(uint32_t frame, uint32_t plane, uint32_t row, uint32_t column) {
    return static_cast<uint8_t>(frame * 16 + plane * 5 + row * 3 + column);
}

uint32_t movie_frame_of_y(uint8_t first_byte) { return first_byte / 16; }

std::string write_test_movie(const TestMovie& movie) {
    std::string out;
    movie_writer::put_le(out, plat::sound::kMovieFileMagic);
    movie_writer::put_le(out, plat::sound::kMovieFileVersion);
    movie_writer::put_le(out, movie.width);
    movie_writer::put_le(out, movie.height);
    movie_writer::put_le(out, movie.frame_rate_x1000);
    movie_writer::put_le(out, movie.frame_count);
    for (uint32_t f = 0; f < movie.frame_count; ++f) {
        for (uint32_t plane = 0; plane < 3; ++plane) {
            // Odd sizes round down for the two half-size planes: a width of 5 gives 2.
            const uint32_t w = plane == 0 ? movie.width : movie.width / 2;
            const uint32_t h = plane == 0 ? movie.height : movie.height / 2;
            for (uint32_t r = 0; r < h; ++r)
                for (uint32_t c = 0; c < w; ++c) out.push_back(static_cast<char>(movie_pixel(f, plane, r, c)));
        }
    }
    return out;
}

}  // namespace zelk_test
