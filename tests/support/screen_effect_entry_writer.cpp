/*
 * Builds the entry as a run of words: six timing words, the kind's record, then the optional curve
 * and mask. PutBytes pads each part to whole words, so the next one starts on a word boundary. The
 * parts after the record are stored swapped, to cancel the swap the element makes.
 */
#include "tests/support/screen_effect_entry_writer.h"

#include <cstring>

namespace zelk_test {
namespace {

uint32_t Swap(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

void PutBytes(std::vector<uint32_t>& out, const uint8_t* bytes, size_t n, bool big) {
    for (size_t at = 0; at < n; at += 4) {
        // The zeroed word pads a short tail: 5 bytes become two words, the second with three zero
        // bytes.
        uint8_t w[4] = {};
        std::memcpy(w, bytes + at, n - at < 4 ? n - at : 4);
        uint32_t v;
        std::memcpy(&v, w, 4);
        out.push_back(big ? Swap(v) : v);
    }
}

}  // namespace

std::vector<uint32_t> write_screen_effect_entry(const ScreenEffectEntry& e) {
    std::vector<uint32_t> out;
    // The caller's curve and mask bits are dropped and set again from the data present, so the
    // flags agree with what follows the record.
    uint32_t flags = e.timing.flags & ~(kScreenEffectTimingCurve | kScreenEffectTimingMask);
    if (!e.curve.empty()) flags |= kScreenEffectTimingCurve;
    if (e.hasMask) flags |= kScreenEffectTimingMask;
    const uint32_t curveBytes = uint32_t((e.curve.size() + 3) / 4 * 4);
    out.push_back(e.timing.fadeIn * 10);
    out.push_back(e.timing.fadeOut * 10);
    out.push_back(flags);
    out.push_back(curveBytes);
    out.push_back(uint32_t(e.timing.spare));
    out.push_back(uint32_t(e.timing.spare >> 32));
    PutBytes(out, e.record.data(), e.record.size(), false);
    // The element swaps each word after the record, so a curve byte lands where it was written.
    std::vector<uint8_t> curve = e.curve;
    curve.resize(curveBytes, 0);
    PutBytes(out, curve.data(), curve.size(), true);
    if (e.hasMask) PutBytes(out, reinterpret_cast<const uint8_t*>(&e.mask), sizeof e.mask, true);
    return out;
}

}  // namespace zelk_test
