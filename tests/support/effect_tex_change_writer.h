// Writes the extra data of a texture-change element for tests: the old and the new texture name (32 bytes
// each), the picture's byte count and the picture, as the game holds them after its load turned every
// big-endian word around (the byte count reads as a number, the names and picture bytes lie reversed in
// each word).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct tex_change_extra {
    std::string old_name, new_name;
    std::string picture;               // the ".dds" bytes
    int64_t picture_size_override = -1;  // written as the byte count instead of the real one
};
std::vector<uint32_t> write_tex_change_extra(const tex_change_extra& e);

}  // namespace zelk_test
