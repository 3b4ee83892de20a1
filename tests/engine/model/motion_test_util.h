// Shared pieces of the motion tests: a started graphics layer, motion files from the test writer linked
// in memory, and a small two-node motion with rotation and translation tracks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/model/gmt_format.h"
#include "engine/model/motion_object.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"

namespace motion_test {

inline vqd::gs_name_key name_key(const char* name) {
    vqd::gs_name_key k;
    const std::vector<uint8_t> bytes = zelk_test::gmd_name_key(name);
    std::memcpy(k.bytes, bytes.data(), 32);
    return k;
}

// A linked copy of the motion file (the vector owns the bytes).
inline std::vector<uint8_t> linked(const zelk_test::gmt_spec& spec, bool big_endian = false) {
    std::vector<uint8_t> b = zelk_test::gmt_build(spec, big_endian);
    EXPECT_EQ(vqd::cgs_gmt_link(b.data(), b.size()), 0);
    return b;
}

inline vqd::cgs_motion* create(const zelk_test::gmt_spec& spec, uint32_t index = 0, bool big_endian = false) {
    const std::vector<uint8_t> b = linked(spec, big_endian);
    return vqd::cgs_motion_create(b.data(), b.size(), index);
}

inline zelk_test::gmt_track translation(std::initializer_list<float> xyz_keys, uint32_t key_time = 0) {
    return zelk_test::gmt_track{1, 0, 6, key_time, zelk_test::gmt_floats(xyz_keys)};
}
inline zelk_test::gmt_track rotation(std::initializer_list<float> xyz_keys, uint32_t key_time = 0) {
    return zelk_test::gmt_track{0, 0, 1, key_time, zelk_test::gmt_floats(xyz_keys)};
}

// Motion "walk" of 60 frames over nodes "root" and "arm": root moves from (0,0,0) at frame 0 to (10,20,30)
// at frame 10 and turns a quarter about Z; arm only turns about X. Array 0 has frames {0, 10}, array 1
// {0, 5, 10}.
inline zelk_test::gmt_spec two_node_spec() {
    const float s = 0.70710678f;
    zelk_test::gmt_motion m;
    m.name = "walk";
    m.length = 60;
    m.loop = 1;
    m.key_times = {{0, 10}, {0, 5, 10}};
    m.nodes = {
        {"root", {translation({0, 0, 0, 10, 20, 30}), rotation({0, 0, 0, 0, 0, s})}},
        {"arm", {rotation({0, 0, 0, 0.5f, 0, 0, s, 0, 0}, 1)}},
    };
    zelk_test::gmt_spec spec;
    spec.name = "walkfile";
    spec.motions = {m};
    return spec;
}

}  // namespace motion_test
