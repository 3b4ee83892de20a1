/*
 * Serialises the source and then the elements as 64 big-endian words (4 + 15 x 4) before fitting
 * the result to the length asked for.
 */
#include "tests/support/lens_flare_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
namespace lens_flare_writer {
// T must be four bytes wide. The copy keeps a float's bits, so 1.0f goes out as 3F 80 00 00.
template <class T>
void Put(std::vector<uint8_t>& out, T value) {
    uint32_t v = 0;
    std::memcpy(&v, &value, 4);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
}  // namespace lens_flare_writer
}  // namespace

std::vector<uint8_t> lens_flare_file(const lens_flare_words& w, size_t bytes) {
    using lens_flare_writer::Put;
    std::vector<uint8_t> out;
    for (float f : w.source) Put(out, f);
    for (const lens_flare_element& e : w.elements) {
        Put(out, e.offset);
        Put(out, e.intensity);
        Put(out, e.size);
        Put(out, e.texture);
    }
    out.resize(bytes, 0xEE);
    return out;
}

}  // namespace zelk_test
