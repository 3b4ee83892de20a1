/*
 * Assembles DXT1 texture files byte by byte in strings and packs them, after an optional text
 * list, through write_par. Put32 shifts header words out low byte first, so they are little-endian
 * on any host. Only the archive follows the byte order asked for; the textures inside it stay the
 * same.
 */
#include "tests/support/layout_tex_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
namespace layout_tex_out {

void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace layout_tex_out
}  // namespace

std::string small_dds(uint32_t seed) { return sized_dds(4, 4, seed); }

std::string sized_dds(uint32_t width, uint32_t height, uint32_t seed) {
    using layout_tex_out::Put32;
    std::string b = "DDS ";
    Put32(b, 124);
    Put32(b, 0x1007);
    Put32(b, height);
    Put32(b, width);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 1);  // one level
    // Eleven reserved words, which put the pixel format at byte 76.
    b.append(44, '\0');
    Put32(b, 32);
    Put32(b, 0x4);
    b += "DXT1";
    for (int i = 0; i < 5; ++i) Put32(b, 0);
    Put32(b, 0x1000);
    Put32(b, 0);
    b.append(12, '\0');
    uint32_t x = seed;
    const uint32_t blocks = (width / 4) * (height / 4);
    for (uint32_t i = 0; i < 8 * blocks; ++i) {  // 8 bytes a 4 x 4 block
        // Unsigned wrap-around is part of the generator. Its low bits repeat after few steps, so
        // bits 16 to 23 are used; seed 1 gives 0xC6 first.
        x = x * 1103515245u + 12345u;
        b.push_back(static_cast<char>(x >> 16));
    }
    return b;
}

std::string layout_texture_list(const std::vector<std::string>& lines, const std::string& end_of_line,
                                bool final_break) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || final_break) text += end_of_line;
    }
    return text;
}

std::string write_layout_tex_archive(const LayoutTexArchive& archive) {
    std::vector<ParMember> members;
    if (!archive.list_member.empty()) members.push_back({archive.list_member, archive.list});
    // Counts textures only, so the second one equals small_dds(2) with or without a list member.
    uint32_t seed = 1;
    for (const std::string& path : archive.textures) members.push_back({path, small_dds(seed++)});
    ParOptions options;
    options.big_endian = archive.big_endian;
    return write_par(members, options);
}

}  // namespace zelk_test
