/*
 * Turns glass water records into byte images by pushing one 32-bit word at a time. The two kind
 * builders put a number word in front and always write little-endian.
 */
#include "tests/support/glass_water_writer.h"

#include <cstring>

namespace zelk_test {
namespace glass_water_writer {

void put(std::vector<uint8_t>& out, uint32_t w, bool big_endian) {
    if (big_endian) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(w >> s));
    } else {
        for (int s = 0; s <= 24; s += 8) out.push_back(uint8_t(w >> s));
    }
}

// Copies the float's bit pattern, so 1.0 gives 0x3F800000.
uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// These words are stored as integers, the others as float bits.
bool is_integer_word(int i) { return i == 11 || i == 22 || i == 23 || i == 34 || i == 35; }

}  // namespace glass_water_writer


std::vector<uint8_t> glass_water_param_bytes(const glass_water_record& record, bool big_endian) {
    std::vector<uint8_t> out;
    glass_water_writer::put(out, uint32_t(record.version), big_endian);
    // Starts at 1 because word 0 comes from the version field; 37 words make 148 bytes.
    for (int i = 1; i < 37; ++i) {
        const bool integer = glass_water_writer::is_integer_word(i);
        // Going through int32_t keeps negative values defined: -1 becomes 0xFFFFFFFF.
        const uint32_t w = integer ? uint32_t(int32_t(record.words[i])) : glass_water_writer::bits(record.words[i]);
        glass_water_writer::put(out, w, big_endian);
    }
    return out;
}

std::vector<uint8_t> glass_water_event_kind(const glass_water_record& record) {
    std::vector<uint8_t> out;
    glass_water_writer::put(out, 1054, false);
    const std::vector<uint8_t> body = glass_water_param_bytes(record, false);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The result is 24 bytes: the number word and five floats in parameter order.
std::vector<uint8_t> glass_water_overrider_kind(float unread, float start, float end, float slope0, float slope1) {
    std::vector<uint8_t> out;
    glass_water_writer::put(out, 1065, false);
    for (float f : {unread, start, end, slope0, slope1})
        glass_water_writer::put(out, glass_water_writer::bits(f), false);
    return out;
}

}  // namespace zelk_test
