// Writer of reactive-object parameter files (".rop") for tests: the header, the 352-byte kind rows, the
// offset tables and the blocks they point to (attachment points, texture lists, names, inline collision and
// rigid-body images, sizes, the stage-pack set), little- or big-endian. Rows are given in their prepared
// (native) form; the writer stores them as the file does (keys as two 64-bit numbers, colours in file
// order, bytes 284 on unswapped).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "src/reactive_object/file_arms_parameter.h"

namespace zelk_test {

struct RopPoint {
    std::array<float, 4> position = {};
    std::array<float, 4> rotation = {0, 0, 0, 1};
};

struct RopModel {
    std::string name = "object/model.gmd";
    bool has_attach = true;                         // false: table entry 0
    std::array<std::vector<RopPoint>, 8> lists;
    bool has_textures = true;
    std::vector<uint32_t> textures;                 // indices into the texture table
    uint32_t size = 0;
    std::vector<uint8_t> collision;                 // an inline ".wcs" image in its own byte order, or none
    std::vector<uint8_t> rigid_body;                // an inline ".rbb" image, or none
};

struct RopTexture {
    std::string name;
    uint32_t size = 0;
};

struct RopSpec {
    uint32_t version = 0x1000B;
    std::vector<ArmsParameter> rows;
    std::vector<RopModel> models;
    std::vector<RopTexture> textures;
    std::vector<std::string> coli_sets;
    bool has_stage_set = true;
    uint32_t stage_bits = 0;
    std::vector<uint32_t> stage_words;
    uint32_t stage_offset_shift = 0;  // stored stage-set offset = real offset - shift (the loader rounds up)
};

// A row with no files and nothing set: every index column -1, the key of the name.
ArmsParameter rop_row(const char* name, int32_t model = -1);
// The time-of-day redirect word: the row is for `own_time`, with substitutes a and b.
uint32_t rop_redirect(int32_t own_time, uint32_t a, uint32_t b);

std::vector<uint8_t> rop_build(const RopSpec& spec, bool big_endian);

}  // namespace zelk_test
