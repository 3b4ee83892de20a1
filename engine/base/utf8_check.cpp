#include "engine/base/utf8_check.h"

#include <cstdint>

namespace {

bool is_trail(uint8_t b) { return b >= 0x80 && b <= 0xBF; }

}  // namespace

// The scan stops at the first byte that settles the question. A two-byte lead followed by a good trail
// byte decides nothing by itself: the rule is "the rest after the pair passes, or else scan on from the
// trail byte". From the trail byte the scan either fails at once (0x80-0x9F) or passes over it
// (0xA0-0xBF) and reaches the rest after the pair again, so both branches give the verdict of the rest:
// stepping over the pair gives the same answer in linear time, where a literal recursion would take
// exponential time on a run of such pairs.
bool IsValidUtf8(const char* text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    for (;;) {
        const uint8_t b = *p;
        if (b == 0) return true;
        if (b < 0x80) {
            ++p;
        } else if (b >= 0xF0 && b <= 0xFD) {
            return true;
        } else if (b <= 0x9F) {
            return false;
        } else if (b >= 0xE0 && b <= 0xEF) {
            return is_trail(p[1]) && is_trail(p[2]);
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (!is_trail(p[1])) return false;
            p += 2;
        } else {
            ++p;  // 0xA0-0xC1, 0xFE, 0xFF
        }
    }
}
