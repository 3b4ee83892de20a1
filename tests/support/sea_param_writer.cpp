/*
 * Serialises the same 62-word block in two ways: big-endian for the data file, and in the
 * machine's order behind a type id for the timeline element. In both, the version takes the place
 * of word 0, so the loops start at 1.
 */
#include "tests/support/sea_param_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
void PutSeaBe(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
void PutNative(std::vector<uint8_t>& out, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}
}  // namespace

std::vector<uint8_t> SeaParamFile(const SeaParamSpec& spec, uint32_t size) {
    std::vector<uint8_t> out;
    PutSeaBe(out, uint32_t(spec.version));
    for (int i = 1; i < 62; ++i) {
        uint32_t bits;
        // Copies the float's bit pattern; a cast would convert its value to an integer.
        std::memcpy(&bits, &spec.words[size_t(i)], 4);
        PutSeaBe(out, bits);
    }
    // Cuts at any byte, even inside a word; a size above 248 adds no padding.
    if (size < out.size()) out.resize(size);
    return out;
}

std::vector<uint8_t> SeaOverrideElement(const SeaParamSpec& spec, uint32_t typeId) {
    std::vector<uint8_t> out;
    PutNative(out, &typeId, 4);
    PutNative(out, &spec.version, 4);
    for (int i = 1; i < 62; ++i) PutNative(out, &spec.words[size_t(i)], 4);
    return out;
}

std::vector<uint8_t> SeaFramePlayElement(float offset, float rate, uint32_t typeId) {
    std::vector<uint8_t> out;
    PutNative(out, &typeId, 4);
    PutNative(out, &offset, 4);
    PutNative(out, &rate, 4);
    return out;
}

}  // namespace zelk_test
