// Writer of small "CMTP" camera motion files for tests, in either byte order: the 32-byte header, the path
// table and every path's 32-byte keys (and extra values), with helpers that lay out one key per layout.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zelk_test {

using cmt_key = std::array<uint8_t, 32>;

constexpr uint32_t kCmtFlagPackedOrbit = 1u << 0;
constexpr uint32_t kCmtFlagOrbit = 1u << 1;
constexpr uint32_t kCmtFlagLookAt = 1u << 2;

struct cmt_path {
    float rate = 30.0f;
    uint32_t flags = 0;                          // bit 2 look-at, 1 orbit, 0 packed orbit; bit 16 extras
    std::vector<cmt_key> keys;
    std::vector<std::array<float, 2>> extras;    // written after the keys when flag bit 16 is set
    int32_t key_count = -1;                      // written in place of keys.size() when 0 or more
};

struct cmt_spec {
    uint32_t version = 0x20000;
    std::vector<cmt_path> paths;
};

std::vector<uint8_t> cmt_build(const cmt_spec& spec, bool big_endian = false);

cmt_key cmt_look_at_key(const float eye[3], float fov, const float target[3], float roll);
cmt_key cmt_orbit_key(const float position[3], float fov, float distance, const float rotation_xyz[3]);
cmt_key cmt_packed_orbit_key(const float position[3], float fov, float distance, const int16_t rotation[4]);
cmt_key cmt_rotation_key(const float position[3], float fov, const float rotation[4]);

}  // namespace zelk_test
