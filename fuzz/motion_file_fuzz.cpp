// Feeds motion files to the reader: linking from either byte order (or data that claims to be linked),
// every motion built into a motion object and sampled at several times with every channel, and the whole
// file acquired as a shared resource. With the selector's bit 2 the data is a camera motion file instead,
// wrapped in a clip whose every path is evaluated. The first byte is the selector; the rest, copied into
// an allocation of exactly its size, is the file. A read outside the data, a leak or a crash is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/gs_fuzz_init.h"
#include "engine/model/camera_clip.h"
#include "engine/model/gmt_format.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_resource.h"
#include "engine/model/motion_sample.h"

namespace {

constexpr uint32_t kMotionsTried = 8;
constexpr uint32_t kNodesSampled = 64;
constexpr uint32_t kPathsEvaluated = 16;

void sample_motion(const vqd::cgs_motion* m) {
    struct {
        vqd::cgs_channel_record record;
        float tail[vqd::kChannel6SubLimit];
    } out;
    vqd::cgs_key_sample keys[vqd::kMotionKeyTimeLimit];
    for (float t : {-1.0f, 0.0f, 1.5f, 7.25f, float(m->length), 70000.0f}) {
        vqd::cgs_motion_find_keys(m, t, keys);
        for (uint32_t n = 0; n < m->node_count && n < kNodesSampled; ++n)
            vqd::cgs_anim_track_sample(m, n, t, vqd::kChannelMaskAll, &out.record, vqd::kChannel6SubLimit);
    }
}

void motion_file(const uint8_t* data, size_t size, uint8_t selector) {
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= 8) {
        std::memcpy(file.data(), "GSGT", 4);
        file[5] = (selector & 2) ? 1 : 0;
        file[7] = (selector & 1) ? 0xFF : 0;
    }
    if (vqd::cgs_gmt_link(file.data(), file.size()) < 0) return;
    uint32_t motions;
    std::memcpy(&motions, file.data() + vqd::kGmtMotionCount, 4);
    for (uint32_t i = 0; i < motions && i < kMotionsTried; ++i) {
        (void)vqd::cgs_gmt_motion_block_size(file.data(), file.size(), i);
        if (vqd::cgs_motion* m = vqd::cgs_motion_create(file.data(), file.size(), i)) {
            sample_motion(m);
            vqd::cgs_motion_release(m);
        }
    }
    // The name key may be all zero (a private resource) or name one that an earlier input registered.
    if (vqd::cgs_gmt_resource* r = vqd::cgs_gmt_resource_acquire(file.data(), file.size())) {
        for (uint32_t i = 0; i < r->motion_count && i < 2; ++i) sample_motion(r->motions[i]);
        vqd::cgs_gmt_resource_release(r);
    }
}

void camera_file(const uint8_t* data, size_t size, uint8_t selector) {
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= 8) {
        std::memcpy(file.data(), "CMTP", 4);
        file[5] = (selector & 2) ? 1 : 0;
    }
    vqd::cgs_motion_clip* clip = vqd::cgs_motion_clip_create(file.data(), file.size(), nullptr);
    if (clip == nullptr) return;
    vqd::cgs_camera_sample s;
    for (uint32_t p = 0; p < clip->path_count && p < kPathsEvaluated; ++p)
        for (float t : {-1.0f, 0.0f, 0.5f, 1.75f, 1e9f}) vqd::cgs_camera_motion_evaluate(&clip->paths[p], &s, t);
    vqd::cgs_motion_clip_release(clip);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return zelk_fuzz::start_graphics(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    if (selector & 4)
        camera_file(data + 1, size - 1, selector);
    else
        motion_file(data + 1, size - 1, selector);
    return 0;
}
