/*
 * Patches the described fields into a zeroed image of fixed size, so what the description leaves
 * out reads as zero.
 */
#include "tests/support/system_file_writer.h"

#include <cstddef>

namespace zelk_test {

namespace {
void PutSystemWord(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) out[at + std::size_t(b)] = uint8_t(v >> (8 * b));
}
}  // namespace

std::vector<uint8_t> write_system_file(const SystemFileDesc& desc) {
    std::vector<uint8_t> out(0x20000, 0);
    PutSystemWord(out, 0, desc.format);
    PutSystemWord(out, 4, desc.milestones);
    for (std::size_t i = 0; i < desc.galleryWords.size() && i < 16; ++i) PutSystemWord(out, 8 + 4 * i, desc.galleryWords[i]);
    // Options are single bytes right after the sixteen gallery words (8 + 64 = 72). A repeated
    // option keeps its last value, and numbers from 43 up are dropped.
    for (const auto& [n, v] : desc.options)
        if (n < 43) out[72 + n] = v;
    PutSystemWord(out, 660, desc.completionBits);
    for (std::size_t i = 0; i < desc.movieWords.size() && i < 32; ++i) PutSystemWord(out, 664 + 4 * i, desc.movieWords[i]);
    PutSystemWord(out, 796, desc.minigameBits);
    return out;
}

}  // namespace zelk_test
