/*
 * Appends the record's words in their stored order and then brings the result to the requested
 * size.
 */
#include "tests/support/blood_param_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
namespace blood_param_writer {
// Copies exactly four bytes of the value, so T has to be a 32-bit type; floats keep their bit
// pattern.
template <class T>
void Put(std::vector<uint8_t>& out, T value) {
    uint32_t v = 0;
    std::memcpy(&v, &value, 4);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
}  // namespace blood_param_writer
}  // namespace

std::vector<uint8_t> blood_param_file(const blood_param_words& w, size_t bytes) {
    using blood_param_writer::Put;
    std::vector<uint8_t> out;
    Put(out, w.texture);
    Put(out, w.mode);
    Put(out, w.dropCount);
    Put(out, w.startFrame);
    Put(out, w.spreadFrames);
    Put(out, w.growthFrames);
    Put(out, w.fadeDelay);
    Put(out, w.fadeFrames);
    for (float f : {w.offsetX, w.offsetZ, w.direction, w.spread, w.distance, w.startSize, w.targetSize, w.sizeRange})
        Put(out, f);
    Put(out, w.flags);
    Put(out, w.shaderA);
    Put(out, w.shaderB);
    // Works in both directions: 40 keeps the first ten words, up to offsetZ, and 80 adds four
    // filler bytes.
    out.resize(bytes, 0xEE);
    return out;
}

}  // namespace zelk_test
