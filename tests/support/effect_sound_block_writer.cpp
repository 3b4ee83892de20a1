/*
 * Assembles the three sound blocks word by word, in an order that is itself the format, and leaves
 * the rest of the element at its defaults. The music and spoken-line blocks end with a name from
 * effect_name_words and state its size ahead of it.
 */
#include "tests/support/effect_sound_block_writer.h"

namespace zelk_test {

std::vector<uint32_t> effect_name_words(const std::string& name) {
    std::string bytes = name;
    // The terminator goes in before the padding, so a four-character name takes two words.
    bytes.push_back('\0');
    while (bytes.size() % 4 != 0) bytes.push_back('\0');
    std::vector<uint32_t> words;
    for (size_t at = 0; at < bytes.size(); at += 4) {
        uint32_t w = 0;
        // "bgm_" becomes 0x62676D5F, which lies in little-endian memory as "_mgb".
        for (size_t i = 0; i < 4; ++i) w = w << 8 | uint8_t(bytes[at + i]);
        words.push_back(w);  // the first character in the word's top byte: the bytes lie reversed
    }
    return words;
}

effect_element effect_se_element(const effect_se_params& p) {
    effect_element e;
    e.type = 3;
    e.block = {uint32_t(p.start), uint32_t(p.end), p.cue, p.flags};
    // The emitter values shift the owner: it is word 4 without them and word 8 with them.
    if ((p.flags & 0x10) != 0)
        for (float v : p.emitter) e.block.push_back(effect_f32(v));
    e.block.push_back(p.owner);
    return e;
}

effect_element effect_bgm_element(const effect_bgm_params& p) {
    effect_element e;
    e.type = 11;
    const std::vector<uint32_t> name = effect_name_words(p.name);
    // The size includes terminator and padding: "bgm_01.adx" has 10 characters and states 12.
    const uint32_t nameSize = p.name_size_override >= 0 ? uint32_t(p.name_size_override) : uint32_t(name.size() * 4);
    e.block = {uint32_t(p.start), uint32_t(p.end), p.preload, p.keep, nameSize, p.mode, uint32_t(p.points.size())};
    for (const auto& [time, volume] : p.points) {
        e.block.push_back(uint32_t(time));
        e.block.push_back(uint32_t(volume));
    }
    e.block.insert(e.block.end(), name.begin(), name.end());
    return e;
}

effect_element effect_voice_element(const effect_voice_params& p) {
    effect_element e;
    e.type = 10;
    const std::vector<uint32_t> name = effect_name_words(p.name);
    const uint32_t nameSize = p.name_size_override >= 0 ? uint32_t(p.name_size_override) : uint32_t(name.size() * 4);
    e.block = {effect_f32(p.start), effect_f32(p.end), uint32_t(p.preload), uint32_t(p.volume), uint32_t(p.keep),
               nameSize};
    e.block.insert(e.block.end(), name.begin(), name.end());
    return e;
}

}  // namespace zelk_test
