// Reads arbitrary bytes as the camera-motion file of a cut-scene camera resource: the holder is made over
// the bytes as loaded, and every camera path it keeps is sampled before and past its keys. Any read outside
// the buffer is a finding.
#include <cstdint>
#include <vector>
#include <string>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/gs/gs_context.h"
#include "engine/model/camera_clip.h"
#include "engine/system/debug_output.h"
#include "src/auth_res_base.h"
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
    // An exact-size heap block, so that reading one byte past the data is seen.
    auto* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(buffer, data, size);
    if (vqd::cgs_motion_clip** holder = CreateCameraMotionHolder(buffer, size)) {
        const vqd::cgs_motion_clip* clip = *holder;
        for (uint32_t p = 0; p < clip->path_count && clip->paths != nullptr; ++p) {
            const int32_t keys = clip->paths[p].key_count();
            for (float t : {-1.0f, 0.0f, 0.5f, float(keys) - 1.5f, float(keys) + 3.0f}) {
                vqd::cgs_camera_sample sample{};
                vqd::cgs_camera_motion_evaluate(&clip->paths[p], &sample, t);
            }
        }
        ReleaseCameraMotionHolder(holder);
    }
    std::free(buffer);
    return 0;
}
