// Reads arbitrary bytes as the camera-motion clip file of the talk camera: the camera takes the bytes as the
// loader delivers them, then every clip is played for a few frames from its start. Any read outside the
// buffer is a finding.
#include <cstdint>
#include <vector>
#include <string>
#include <cstdlib>
#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/model/camera_clip.h"
#include "engine/system/debug_output.h"
#include "src/msg/msg_camera.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/cmt_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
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
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    vqd::debug_set_enabled(0);
    static vqd::gs_context context;
    if (vqd::g_gs_context == nullptr) vqd::g_gs_context = &context;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(buffer, data, size);
    {
        CMsgCamera camera;
        camera.TakeMotionData(buffer, uint32_t(size));
        const uint32_t clips = camera.motionClip != nullptr ? camera.motionClip->path_count : 0;
        for (uint32_t n = 0; n < clips && n < 8; ++n) {
            camera.SelectMotionClip(int32_t(n));
            for (int32_t frame = 0; frame < 4 && camera.playingClip != nullptr; ++frame) camera.Update();
        }
        camera.SelectMotionClip(int32_t(clips));  // past the table: nothing plays
    }
    std::free(buffer);
    return 0;
}
