// Builds the texture packs of 2-D layout projects for tests: a texture-list member (lines naming the
// project's ".dds" textures in order) and small texture members, as a ".par" archive in either byte order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/par_writer.h"

namespace zelk_test {

// A 4 x 4 DXT1 texture file (128-byte header and one level), its block data drawn from the seed.
std::string small_dds(uint32_t seed = 1);
// A width x height DXT1 texture file (both multiples of 4; one level), its blocks drawn from the seed.
std::string sized_dds(uint32_t width, uint32_t height, uint32_t seed = 1);

// The list's lines, each ended by end_of_line; the last one without it when final_break is false.
std::string layout_texture_list(const std::vector<std::string>& lines, const std::string& end_of_line = "\r\n",
                                bool final_break = true);

struct LayoutTexArchive {
    std::string list_member = "texture_list.txt";  // empty: no list member
    std::string list;                              // the list's bytes
    std::vector<std::string> textures;             // member paths of the textures, in the pack's order
    bool big_endian = false;
};

// The pack's bytes: the list member first, then the textures (each a small_dds of its own seed).
std::string write_layout_tex_archive(const LayoutTexArchive& archive);

}  // namespace zelk_test
