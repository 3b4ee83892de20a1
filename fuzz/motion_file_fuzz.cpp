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
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/cmt_writer.cpp"
#include "tests/support/gmd_writer.cpp"
#include "tests/support/gmt_writer.cpp"
#include "fuzz/fuzz_seeds.h"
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


// Motion files of two motions over nodes with tracks of several key layouts, and camera files with a look-at
// and an orbit path, each in both byte orders behind the selector byte that names its order.
std::vector<std::vector<uint8_t>> Seeds() {
    using zelk_test::gmt_track;
    zelk_test::gmt_motion walk;
    walk.name = "walk";
    walk.length = 60;
    walk.loop = 1;
    walk.key_times = {{0, 10}, {0, 5, 10}};
    walk.nodes = {{"root", {gmt_track{0, 0, 1, 0, zelk_test::gmt_floats({0, 0, 0, 10, 20, 30})},
                            gmt_track{1, 0, 6, 1, zelk_test::gmt_floats({0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0, 0, 1})}}},
                  {"arm", {gmt_track{0, 0, 2, 0, zelk_test::gmt_shorts({1, 2, 3, 16000, 4, 5, 6, 16000})},
                           gmt_track{0, 0, 30, 0,
                                     zelk_test::gmt_join({zelk_test::gmt_range_header({-100, -200, -300, -400},
                                                                                      {1000, 2000, 3000, 4000}),
                                                          zelk_test::gmt_words({0x11223344, 0x55667788})})}}}};
    zelk_test::gmt_motion idle;
    idle.name = "idle";
    idle.length = 10;
    idle.key_times = {{0, 10}};
    idle.nodes = {{"root", {gmt_track{5, 3, 12, 0, zelk_test::gmt_shorts({0x3C00, 0x4000})}}}};
    zelk_test::gmt_spec motions;
    motions.motions = {walk, idle};
    const float eye[3] = {0, 1, -5}, target[3] = {0, 1, 0}, rotation[3] = {0.1f, 0.2f, 0.0f};
    zelk_test::cmt_path look;
    look.flags = zelk_test::kCmtFlagLookAt;
    look.keys = {zelk_test::cmt_look_at_key(eye, 45.0f, target, 0.0f), zelk_test::cmt_look_at_key(target, 50.0f, eye, 0.1f)};
    zelk_test::cmt_path orbit;
    orbit.flags = zelk_test::kCmtFlagOrbit | 1u << 16;
    orbit.keys = {zelk_test::cmt_orbit_key(eye, 40.0f, 3.0f, rotation)};
    orbit.extras = {{1.0f, 2.0f}};
    zelk_test::cmt_spec camera;
    camera.paths = {look, orbit};
    std::vector<std::vector<uint8_t>> out;
    for (bool big : {false, true}) {
        std::vector<uint8_t> m(1, uint8_t(big ? 2 : 0));
        const std::vector<uint8_t> file = zelk_test::gmt_build(motions, big);
        m.insert(m.end(), file.begin(), file.end());
        out.push_back(m);
        std::vector<uint8_t> c(1, uint8_t(big ? 6 : 4));
        const std::vector<uint8_t> clip = zelk_test::cmt_build(camera, big);
        c.insert(c.end(), clip.begin(), clip.end());
        out.push_back(c);
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return zelk_fuzz::start_graphics();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    if (selector & 4)
        camera_file(data + 1, size - 1, selector);
    else
        motion_file(data + 1, size - 1, selector);
    return 0;
}
