// Builds the club visit's two parameter images for tests and fuzz seeds: "scene_param.bin" (8-bit counts,
// NUL-terminated ASCII names) and "common_param.bin" (nine sections, each a big-endian 32-bit count and
// packed entries of NUL-terminated Shift-JIS names and values). Both formats have one byte order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct CabaretSceneRecordDesc {
    std::string kind, camera, set, next, onOff = "ON";
    // Each actor: role, position, motion and prop names.
    std::vector<std::array<std::string, 4>> actors;
    int actorCount = -1;  // -1: the number of actors given
};
// record count -1: the number of records given.
std::string write_cabaret_scene_param(const std::vector<CabaretSceneRecordDesc>& records, int recordCount = -1);

// One entry of a common section: its names in file order, then the bytes of its values.
struct CabaretCommonEntry {
    std::vector<std::string> names;
    std::vector<uint8_t> values;
};
// Sections 1-9 in order; count -1 in counts: the number of entries given.
std::string write_cabaret_common_param(const std::array<std::vector<CabaretCommonEntry>, 9>& sections,
                                       const std::array<int64_t, 9>& counts = {-1, -1, -1, -1, -1, -1, -1, -1, -1});

}  // namespace zelk_test
