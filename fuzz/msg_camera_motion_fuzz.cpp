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
