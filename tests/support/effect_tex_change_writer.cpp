/*
 * Writes two fixed 32-byte names, a byte count and the picture as words, with put_bytes cutting or
 * zero-filling each text to its size first.
 */
#include "tests/support/effect_tex_change_writer.h"

namespace zelk_test {

namespace {
void put_bytes(std::vector<uint32_t>& out, std::string bytes, size_t size) {
    bytes.resize(size, '\0');
    while (bytes.size() % 4 != 0) bytes.push_back('\0');
    for (size_t at = 0; at < bytes.size(); at += 4) {
        uint32_t w = 0;
        for (size_t i = 0; i < 4; ++i) w = w << 8 | uint8_t(bytes[at + i]);
        out.push_back(w);  // the first byte in the word's top byte: the bytes lie reversed
    }
}
}  // namespace

std::vector<uint32_t> write_tex_change_extra(const tex_change_extra& e) {
    std::vector<uint32_t> out;
    // A name of 32 or more characters fills its field and leaves no terminator.
    put_bytes(out, e.old_name.substr(0, 32), 32);
    put_bytes(out, e.new_name.substr(0, 32), 32);
    // The count leaves out the padding: a 5-byte picture states 5 but takes two words.
    out.push_back(uint32_t(e.picture_size_override >= 0 ? e.picture_size_override : int64_t(e.picture.size())));
    put_bytes(out, e.picture, e.picture.size());
    return out;
}

}  // namespace zelk_test
