/*
 * Allocates the header and all records at once, then fills them by absolute offset. Multi-byte
 * values go through one function that applies the chosen byte order.
 */
#include "tests/support/swing_tree_writer.h"

#include <bit>

namespace zelk_test {
namespace {

void SwingWriterPut32(std::string& out, size_t at, uint32_t v, bool big) {
    // Byte i is taken from the top for big-endian and from the bottom for little-endian, so
    // 0x01020304 is stored as 04 03 02 01 in the latter.
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((v >> (big ? 24 - 8 * i : 8 * i)) & 0xFF);
}

}  // namespace

std::string SwingTreeFile(const SwingTreeSpec& spec, bool big) {
    const size_t body = 32 * spec.trees.size();
    std::string out(32 + body, '\0');
    out[0] = 'S';
    out[1] = 'W';
    out[2] = 'N';
    out[3] = 'G';
    out[5] = big ? 1 : 0;
    SwingWriterPut32(out, 0x10, spec.modelCount, big);
    // An explicit override wins over noArray, which zeroes just the offset: the records and their
    // count are still written.
    const uint32_t offset = spec.arrayOffsetOverride >= 0 ? uint32_t(spec.arrayOffsetOverride) : (spec.noArray ? 0u : 0x20u);
    SwingWriterPut32(out, 0x14, offset, big);
    SwingWriterPut32(out, 0x18, spec.treeCountOverride >= 0 ? uint32_t(spec.treeCountOverride) : uint32_t(spec.trees.size()), big);
    SwingWriterPut32(out, 0x1C, spec.bodySizeOverride >= 0 ? uint32_t(spec.bodySizeOverride) : uint32_t(body), big);
    for (size_t i = 0; i < spec.trees.size(); ++i) {
        const SwingTreeSpecTree& t = spec.trees[i];
        const size_t r = 32 + 32 * i;
        for (size_t k = 0; k < 3; ++k) SwingWriterPut32(out, r + 4 * k, std::bit_cast<uint32_t>(t.position[k]), big);
        // Two 16-bit fields share this word, so flags come first in a big-endian file and model
        // first in a little-endian one.
        SwingWriterPut32(out, r + 12, uint32_t(t.flags) << 16 | t.model, big);
        for (size_t k = 0; k < 4; ++k) SwingWriterPut32(out, r + 16 + 4 * k, std::bit_cast<uint32_t>(t.rotation[k]), big);
    }
    return out;
}

}  // namespace zelk_test
