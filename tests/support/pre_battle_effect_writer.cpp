/*
 * Assembles the data as a list of 32-bit words and turns them into big-endian bytes in one last
 * pass. Elements from pre_battle_effect_elements, or made by hand, go into
 * write_pre_battle_effects, which works out sizes from the payloads.
 */
#include "tests/support/pre_battle_effect_writer.h"

#include <cstddef>
#include <cstring>

namespace zelk_test {

std::vector<pre_battle_effect_element> pre_battle_effect_elements(const std::vector<uint32_t>& payload_bytes) {
    std::vector<pre_battle_effect_element> out;
    for (uint32_t i = 0; i < payload_bytes.size(); ++i) {
        pre_battle_effect_element e;
        const uint32_t words[8] = {i, i + 10, 0, 0, 1000 + i, 0, 70 + i, 8u | (i & 7u)};
        for (int k = 0; k < 8; ++k) e.words[k] = words[k];
        // A common-family block: window (i, i + 10), kind data of the type id alone, then the extra words.
        float start = float(i), end = float(i + 10);
        uint32_t s = 0, t = 0;
        std::memcpy(&s, &start, 4);
        std::memcpy(&t, &end, 4);
        // The byte count is rounded down to whole words: 10 gives a stored 8 and two extra words,
        // so the payload is 5 + 2 = 7 words.
        e.payload = {s, t, 4u, payload_bytes[i] / 4 * 4, 1000 + i};
        e.payload.insert(e.payload.end(), payload_bytes[i] / 4, 0xABABABABu);
        out.push_back(e);
    }
    return out;
}

std::vector<uint8_t> write_pre_battle_effects(const std::vector<pre_battle_effect_element>& elements,
                                              uint32_t region_override) {
    std::vector<uint32_t> words(8, 0);
    words[6] = 32;  // the table follows the header
    for (const pre_battle_effect_element& e : elements) {
        const size_t at = words.size();
        words.insert(words.end(), e.words, e.words + 8);
        // Replaces whatever the caller put in word 5, so it agrees with the payload that follows.
        words[at + 5] = static_cast<uint32_t>(e.payload.size() * 4);
        words.insert(words.end(), e.payload.begin(), e.payload.end());
    }
    const uint32_t end[8] = {0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0};
    words.insert(words.end(), end, end + 8);
    // Must come after the end element, which the length includes: with no elements, 16 words give
    // 64 - 16 = 48.
    words[4] = region_override != 0 ? region_override : static_cast<uint32_t>(words.size() * 4 - 16);
    std::vector<uint8_t> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(words[i] >> (24 - 8 * b));
    return bytes;
}

}  // namespace zelk_test
