// Seeds for the camera-motion targets: camera paths of every key layout the camera-motion writer makes
// (look-at, orbit with extras, packed orbit, rotation), in both byte orders, and an empty file.
#pragma once

#include <cstdint>
#include <vector>

// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/cmt_writer.cpp"

inline std::vector<std::vector<uint8_t>> CmtSeeds() {
    using namespace zelk_test;
    const float eye[3] = {0, 1, -5}, target[3] = {0, 1, 0}, rot[3] = {0.1f, 0.2f, 0.3f}, quat[4] = {0, 0, 0, 1};
    const int16_t packed[4] = {100, -200, 300, 0};
    cmt_path look;
    look.flags = kCmtFlagLookAt;
    look.keys = {cmt_look_at_key(eye, 0.8f, target, 0), cmt_look_at_key(target, 0.7f, eye, 0.1f)};
    cmt_path orbit;
    orbit.flags = kCmtFlagOrbit | (1u << 16);
    orbit.keys = {cmt_orbit_key(eye, 0.9f, 3, rot), cmt_orbit_key(target, 0.9f, 4, rot)};
    orbit.extras = {{1, 2}, {3, 4}};
    cmt_path packedOrbit;
    packedOrbit.flags = kCmtFlagPackedOrbit;
    packedOrbit.keys = {cmt_packed_orbit_key(eye, 0.5f, 2, packed)};
    cmt_path rotation;
    rotation.rate = 60;
    rotation.keys = {cmt_rotation_key(eye, 0.6f, quat), cmt_rotation_key(target, 0.6f, quat)};
    const cmt_spec spec{0x20000, {look, orbit, packedOrbit, rotation}};
    return {cmt_build(spec), cmt_build(spec, true), cmt_build({})};
}
