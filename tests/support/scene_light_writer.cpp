/*
 * Fills a zeroed byte buffer at fixed offsets and returns the same bytes as 32-bit words, by one
 * of two separate paths. The tagged path widens each colour byte to a word of its own. The
 * untagged path packs colours as single bytes into two 96-byte halves, one per set, and then
 * reverses the bytes of chosen words. The reversal has to come last, because it works on whole
 * words that several byte writes have filled.
 */
#include "tests/support/scene_light_writer.h"

#include <cstring>
#include <utility>

namespace zelk_test {
namespace {
namespace scene_light_writer {

void PutF(uint8_t* b, uint32_t at, float v) { std::memcpy(b + at, &v, 4); }
void PutW(uint8_t* b, uint32_t at, uint32_t v) { std::memcpy(b + at, &v, 4); }

// Copies the bytes unchanged, so the word values follow the machine's byte order. The byte count
// has to be a multiple of four: the vector holds bytes / 4 words while the copy takes them all.
std::vector<uint32_t> Words(const uint8_t* b, uint32_t bytes) {
    std::vector<uint32_t> w(bytes / 4);
    std::memcpy(w.data(), b, bytes);
    return w;
}

}  // namespace scene_light_writer
}  // namespace

std::vector<uint32_t> scene_light_words(const scene_light_spec& s, bool tagged) {
    using namespace scene_light_writer;
    if (tagged) {
        uint8_t b[216] = {'v', '0', '1', 0};
        for (uint32_t set = 0; set < 2; ++set) {
            for (uint32_t light = 0; light < 2; ++light) {
                for (uint32_t i = 0; i < 3; ++i) PutF(b, 4 + 24 * set + 12 * light + 4 * i, s.direction[set][light][i]);
                PutF(b, 52 + 8 * set + 4 * light, s.intensity[set][light]);
                // Channels are the outer step and lights the inner one, so both lights' values of
                // a channel lie side by side: set 1, channel 2, light 0 goes to 68 + 24 + 16 =
                // 108.
                for (uint32_t c = 0; c < 3; ++c) PutW(b, 68 + 24 * set + 8 * c + 4 * light, s.rgb[set][light][c]);
            }
            for (uint32_t c = 0; c < 3; ++c) PutW(b, 116 + 12 * set + 4 * c, s.ambient[set][c]);
            PutF(b, 140 + 4 * set, s.value_a[set]);
        }
        PutF(b, 148, s.value_b);
        PutF(b, 152, s.value_c);
        // Each colour fills three words of a four-word slot; the words at 168 and 184 stay zero.
        for (uint32_t c = 0; c < 3; ++c) {
            PutW(b, 156 + 4 * c, s.colour_d[c]);
            PutW(b, 172 + 4 * c, s.colour_e[c]);
        }
        PutW(b, 188, s.byte_f);
        for (uint32_t i = 0; i < 3; ++i) PutF(b, 192 + 4 * i, s.vector_g[i]);
        PutF(b, 204, s.value_h);
        PutF(b, 208, s.value_i);
        PutF(b, 212, s.value_j);
        return Words(b, sizeof b);
    }
    uint8_t b[192] = {};
    for (uint32_t set = 0; set < 2; ++set) {
        // Offsets below are relative to the half, so set 1's ambient at 48 lies at byte 144 of the
        // record.
        uint8_t* h = b + 96 * set;
        for (uint32_t light = 0; light < 2; ++light) {
            for (uint32_t i = 0; i < 3; ++i) PutF(h, 16 * light + 4 * i, s.direction[set][light][i]);
            PutF(h, 32 + 4 * light, s.intensity[set][light]);
            // Bytes 40 to 45 hold the channels in light pairs. The later reversal of word 10 turns
            // red 0, red 1, green 0, green 1 into green 1, green 0, red 1, red 0.
            for (uint32_t c = 0; c < 3; ++c) h[40 + 2 * c + light] = s.rgb[set][light][c];
        }
        for (uint32_t c = 0; c < 3; ++c) h[48 + c] = s.ambient[set][c];
        PutF(h, 52, s.value_a[set]);
        // The halves differ from byte 56 on: values that exist once per record are split between
        // them. In set 0 byte 60 starts a colour, in set 1 a float, which is why the reversed
        // lists differ.
        if (set == 0) {
            PutF(h, 56, s.value_b);
            for (uint32_t c = 0; c < 3; ++c) {
                h[60 + c] = s.colour_d[c];
                h[64 + c] = s.colour_e[c];
            }
            h[68] = s.byte_f;
            for (uint32_t i = 0; i < 3; ++i) PutF(h, 72 + 4 * i, s.vector_g[i]);
            PutF(h, 88, s.value_h);
        } else {
            PutF(h, 56, s.value_c);
            PutF(h, 60, s.value_i);
        }
        // The words this layout keeps byte-reversed (set 1's word 15 is value I, kept as is).
        const std::vector<uint32_t> reversed = set == 0 ? std::vector<uint32_t>{10, 11, 12, 15, 16, 23}
                                                        : std::vector<uint32_t>{10, 11, 12, 23};
        for (uint32_t w : reversed) {
            uint8_t* p = h + 4 * w;
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
    }
    return Words(b, sizeof b);
}

}  // namespace zelk_test
