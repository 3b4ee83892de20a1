/*
 * The streak, line-record and map builders allocate a zero-filled buffer of the final size and
 * then store words at computed positions through one big-endian helper, so bytes that nothing
 * writes stay zero. Floats are stored as their bit patterns. RainAnchor yields entries that
 * RainStreakFile stores word by word, while RainLineElement copies memory in machine order
 * instead.
 */
#include "tests/support/rain_writer.h"

#include <bit>
#include <cstring>

namespace zelk_test {
namespace {

// Overwrites four bytes in place and never grows the string, so the caller must have sized it to
// at least at + 4.
void RainWriterPut32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
}

}  // namespace

std::string RainStreakFile(const RainStreakSpec& spec) {
    // The real vector sizes set the length, so a count override changes only the header. Two
    // records and three entries give 16 + 192 + 48 = 256 bytes, with the entries starting at byte
    // 208.
    std::string out(16 + 96 * spec.records.size() + 16 * spec.entries.size(), '\0');
    RainWriterPut32(out, 0, spec.recordCountOverride >= 0 ? uint32_t(spec.recordCountOverride) : uint32_t(spec.records.size()));
    RainWriterPut32(out, 4, spec.entryCountOverride >= 0 ? uint32_t(spec.entryCountOverride) : uint32_t(spec.entries.size()));
    RainWriterPut32(out, 8, spec.words[0]);
    RainWriterPut32(out, 12, spec.words[1]);
    for (size_t i = 0; i < spec.records.size(); ++i) {
        const size_t r = 16 + 96 * i;
        const RainStreakRecord& rec = spec.records[i];
        // Filler goes in first because a requested box then overwrites all eight words.
        for (size_t k = 0; k < 8; ++k) RainWriterPut32(out, r + 4 * k, 0xA0000000u + uint32_t(k));  // unread words
        if (rec.writeBox)
            for (size_t k = 0; k < 4; ++k) {
                RainWriterPut32(out, r + 4 * k, std::bit_cast<uint32_t>(rec.centre[k]));
                RainWriterPut32(out, r + 16 + 4 * k, std::bit_cast<uint32_t>(rec.halfExtents[k]));
            }
        for (size_t k = 0; k < 4; ++k) {
            RainWriterPut32(out, r + 32 + 4 * k, std::bit_cast<uint32_t>(rec.translation[k]));
            RainWriterPut32(out, r + 48 + 4 * k, std::bit_cast<uint32_t>(rec.rotation[k]));
            RainWriterPut32(out, r + 64 + 4 * k, std::bit_cast<uint32_t>(rec.scale[k]));
        }
        RainWriterPut32(out, r + 80, rec.entryIndex);
        RainWriterPut32(out, r + 84, rec.entryCount);
        RainWriterPut32(out, r + 88, rec.flags);
    }
    const size_t e = 16 + 96 * spec.records.size();
    for (size_t i = 0; i < spec.entries.size(); ++i)
        for (size_t k = 0; k < 4; ++k) RainWriterPut32(out, e + 16 * i + 4 * k, spec.entries[i][k]);
    return out;
}

std::array<uint32_t, 4> RainAnchor(float x, float y, float z, float w) {
    return {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z), std::bit_cast<uint32_t>(w)};
}

std::string RainLineRecord(const std::array<float, 6>& values) {
    std::string out(24, '\0');
    for (size_t k = 0; k < 6; ++k) RainWriterPut32(out, 4 * k, std::bit_cast<uint32_t>(values[k]));
    return out;
}

std::vector<uint8_t> RainLineElement(const std::array<float, 6>& values, int64_t bytes) {
    std::vector<uint8_t> out(28);
    const uint32_t type = 1081;
    std::memcpy(out.data(), &type, 4);
    std::memcpy(out.data() + 4, values.data(), 24);
    // A negative length, or one of 28 and more, keeps the whole element.
    if (bytes >= 0 && size_t(bytes) < out.size()) out.resize(size_t(bytes));
    return out;
}

std::string RainMapFile(uint32_t width, uint32_t height, const std::vector<std::pair<uint32_t, uint32_t>>& cells) {
    // Each row is padded to whole bytes, so ten cells take two.
    const size_t stride = (size_t(width) + 7) / 8;
    std::string out(8 + stride * height, '\0');
    RainWriterPut32(out, 0, width);
    RainWriterPut32(out, 4, height);
    for (const auto& [col, row] : cells) {
        // A negative cell that RainyStage has cast to unsigned is huge here, so it is dropped too.
        if (col >= width || row >= height) continue;
        // The OR keeps neighbours already set in the byte. At width 10, column 9 of row 1 sets bit
        // 0x40 of byte 8 + 2 + 1 = 11.
        out[8 + size_t(row) * stride + col / 8] = char(uint8_t(out[8 + size_t(row) * stride + col / 8]) | (0x80u >> (col % 8)));
    }
    return out;
}

}  // namespace zelk_test
