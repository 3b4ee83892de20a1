/*
 * Flattens a light animation into 66 words, handing the caller's byte order down to Word for each
 * of them. Floats go out as their bit patterns, and no value is checked against another.
 */
#include "tests/support/light_anim_writer.h"

#include <bit>

namespace zelk_test {
namespace {
namespace light_anim_writer {

void Word(std::string* out, uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i) {
        const int shift = big ? 24 - 8 * i : 8 * i;
        out->push_back(char((v >> shift) & 0xFF));
    }
}

// Writes 24 words (96 bytes) whatever count says, so that the fields after a channel keep fixed
// offsets.
void Channel(std::string* out, const LightAnimChannel& c, bool big) {
    for (uint32_t d : c.durations) Word(out, d, big);
    for (uint32_t k : c.kinds) Word(out, k, big);
    Word(out, std::bit_cast<uint32_t>(c.fraction), big);
    Word(out, c.counter, big);
    Word(out, c.current, big);
    Word(out, c.next, big);
    Word(out, c.count, big);
    Word(out, c.flags, big);
    Word(out, c.extra[0], big);
    Word(out, c.extra[1], big);
}

}  // namespace light_anim_writer
}  // namespace

// Lands at byte 248 of the record: the intensity channel starts at 160 and extra[0] comes 22 words
// into it.
void LightAnimSpec::set_flicker_drop(float drop) { intensity.extra[0] = std::bit_cast<uint32_t>(drop); }

std::string light_anim_record(const LightAnimSpec& spec, bool big_endian) {
    using namespace light_anim_writer;
    std::string out;
    for (uint32_t k : spec.colour_keys) Word(&out, k, big_endian);
    Channel(&out, spec.colour, big_endian);
    for (float k : spec.intensity_keys) Word(&out, std::bit_cast<uint32_t>(k), big_endian);
    Channel(&out, spec.intensity, big_endian);
    Word(&out, spec.unused, big_endian);
    Word(&out, spec.pulse_flags, big_endian);
    return out;
}

}  // namespace zelk_test
