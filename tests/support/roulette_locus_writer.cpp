/*
 * Appends big-endian words to a string, floats by their bit pattern. roulette_track_flight makes
 * frames that write_roulette_locus can serialise.
 */
#include "tests/support/roulette_locus_writer.h"

#include <cmath>
#include <cstring>

namespace zelk_test {

namespace {

void PutLocusWord(std::string& out, uint32_t v) {
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

void PutLocusFloat(std::string& out, float f) {
    uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    PutLocusWord(out, v);
}

}  // namespace

std::string write_roulette_locus(const std::vector<RouletteLocusFrame>& frames, int64_t count, size_t trailing) {
    std::string out;
    PutLocusWord(out, 1);
    PutLocusWord(out, 2);
    // Only the header follows count: a count of 5 over two frames stores 5 but still writes 64
    // bytes of records. A count of 0 is stored as 0.
    PutLocusWord(out, count >= 0 ? uint32_t(count) : uint32_t(frames.size()));
    PutLocusWord(out, 3);
    for (const RouletteLocusFrame& f : frames) {
        for (float v : f.position) PutLocusFloat(out, v);
        for (float v : f.velocity) PutLocusFloat(out, v);
    }
    out.append(trailing, '\x5a');
    return out;
}

std::vector<RouletteLocusFrame> roulette_track_flight(uint32_t n, float radius) {
    std::vector<RouletteLocusFrame> frames(n);
    const float step = 0.017453292f;
    for (uint32_t i = 0; i < n; ++i) {
        const float a = float(i % 360) * step;
        // The modulo closes the circle: frame 359 heads for angle 0, and frame 360 repeats frame
        // 0. At radius 0.33, frame 0 moves about -0.00576 in z.
        const float b = float((i + 1) % 360) * step;
        frames[i].position = {radius * std::cos(a), 0.09f, -radius * std::sin(a), 0.0f};
        frames[i].velocity = {radius * (std::cos(b) - std::cos(a)), 0.0f, -radius * (std::sin(b) - std::sin(a)), 0.0f};
    }
    return frames;
}

}  // namespace zelk_test
