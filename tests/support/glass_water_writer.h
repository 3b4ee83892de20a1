// Writers of the liquid-in-a-glass records for tests: the 148-byte parameter record (37 words: the version,
// then floats, words 11, 22, 23, 34 and 35 integers), in either byte order (the built-in presets are stored
// big-endian, timeline records little-endian), and the kind data of the two timeline elements (the type word,
// then the record or the overrider's five floats).
#pragma once

#include <cstdint>
#include <vector>

namespace zelk_test {

struct glass_water_record {
    int32_t version = 3;
    // Words 1-36 (index 0 unused); the integer words are written as integers of these values.
    float words[37] = {0,    0.9f, 0.8f, 0.7f, 2.0f,  0.4f, -0.02f, 0.95f, 0.4f, 0.8f, 1.3f, 0,     1.0f,
                       0.95f, 0.9f, 0.2f, 2.0f, 12.0f, 2.0f, 12.0f,  10.0f, 10.0f, 1,   1,    0.0f,  -1.0f,
                       0.0f, 0.98f, 1.0f, 0.0f, 1.0f,  1.0f, 1.0f,   1.0f,  0,     0,    1.0f};
};

std::vector<uint8_t> glass_water_param_bytes(const glass_water_record& record, bool big_endian);
// The kind data of a glass-water element: type word 1054, then the record (little-endian).
std::vector<uint8_t> glass_water_event_kind(const glass_water_record& record);
// The kind data of a level overrider: type word 1065, then an unread float, start and end level, start and
// end slope.
std::vector<uint8_t> glass_water_overrider_kind(float unread, float start, float end, float slope0, float slope1);

}  // namespace zelk_test
