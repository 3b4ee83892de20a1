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
#include "fuzz/cmt_seeds.h"
#include "fuzz/fuzz_seeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, CmtSeeds);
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
