/*
 * Lays the after-image block out as a flat run of 32-bit words, in order of the writes; floats
 * pass through as bit patterns, and the byte shifts make the result little-endian on any host.
 */
#include "tests/support/after_image_block_writer.h"

#include <cstring>

namespace zelk_test {
namespace {

void put_u(std::vector<uint8_t>& out, uint32_t w) {
    for (int s = 0; s <= 24; s += 8) out.push_back(uint8_t(w >> s));
}
void put_f(std::vector<uint8_t>& out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    put_u(out, u);
}

}  // namespace

std::vector<uint8_t> after_image_kind(const after_image_block& b, bool type_word) {
    std::vector<uint8_t> out;
    if (type_word) put_u(out, 1032);
    put_f(out, b.interval);
    put_f(out, b.length);
    put_f(out, b.phase);
    put_u(out, uint32_t(b.end_others));
    // The thresholds are cumulative, so a higher count contains the lower extensions as a prefix:
    // 2 gives 16 + 36 + 8 = 60 bytes after the type word, 5 gives 108. Values above 5 add nothing,
    // and 0 or less leaves the fixed part alone.
    if (b.extensions >= 1) {
        put_u(out, b.tag);
        put_u(out, uint32_t(b.kind));
        put_f(out, b.fade_start);
        put_f(out, b.fade_width);
        for (float c : b.colour) put_f(out, c);
        put_u(out, uint32_t(b.blur_passes));
        put_f(out, b.blur_width);
    }
    if (b.extensions >= 2) {
        put_u(out, b.tag);
        put_f(out, b.opacity);
    }
    if (b.extensions >= 3) {
        put_u(out, b.tag);
        put_u(out, uint32_t(b.condition));
    }
    if (b.extensions >= 4) {
        put_u(out, b.tag);
        put_u(out, uint32_t(b.blend_mode));
        put_f(out, b.colour_alpha);
        for (float g : b.glow) put_f(out, g);
    }
    if (b.extensions >= 5) {
        put_u(out, b.tag);
        put_u(out, uint32_t(b.keep));
        put_u(out, 0);
    }
    return out;
}

}  // namespace zelk_test
