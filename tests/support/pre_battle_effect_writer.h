// Writer of pre-battle effect data for tests: the 32-byte header (word 4 the length of the big-endian word
// region after the first 16 bytes, word 6 the element table's offset), then elements of eight header words
// and their payloads, closed by an end element. The whole file is big-endian, as stored.
#pragma once

#include <cstdint>
#include <vector>

namespace zelk_test {

struct pre_battle_effect_element {
    uint32_t words[8] = {};  // word 4 the effect type, 5 the payload bytes (set from the payload), 6 the value, 7 flags
    std::vector<uint32_t> payload;
};

// Elements in the pattern the camera tests read: element i has identifier words (i, i + 10, 0, 0), type
// 1000 + i, value 70 + i, flags 8 | (i & 7), and a common-family block with the window (i, i + 10) whose
// extra data is the given number of bytes of 0xABABABAB words.
std::vector<pre_battle_effect_element> pre_battle_effect_elements(const std::vector<uint32_t>& payload_bytes);

// The file; region_override (non-zero) replaces the header's region length to make it lie.
std::vector<uint8_t> write_pre_battle_effects(const std::vector<pre_battle_effect_element>& elements,
                                              uint32_t region_override = 0);

}  // namespace zelk_test
