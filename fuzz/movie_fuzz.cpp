// Feeds arbitrary bytes as a movie file to the movie kit, served from memory by path the way the movie
// player's file source serves it. An accepted movie is prepared, started and played on the kit's clock, and
// every frame it hands out is copied into planes of exactly the size its header gives. A read outside the
// file or the planes, a leak or a crash is a finding, and so is a frame handed out past the header's frame
// count.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound/control.h"
#include "platform/sound/movie_kit.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/movie_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

namespace ps = plat::sound;

const uint8_t* g_movieBytes = nullptr;
size_t g_movieSize = 0;

bool ServeMovie(const char* path, std::vector<uint8_t>* out, void*) {
    if (std::string(path) != "fuzz.usm") return false;
    out->assign(g_movieBytes, g_movieBytes + g_movieSize);
    return true;
}

void KitStep() {
    ps::movie_sync_pass();
    ps::movie_execute_pass();
}

std::vector<std::string> Seeds() {
    return {zelk_test::write_test_movie({16, 8, 60000, 10}), zelk_test::write_test_movie({2, 2, 120000, 3}),
            zelk_test::write_test_movie({4, 6, 1000, 1})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    g_movieBytes = data;
    g_movieSize = size;
    ps::control().reset();
    ps::set_movie_file_source(&ServeMovie, nullptr);
    ps::movie_setup();
    std::vector<uint8_t> libraryWork(static_cast<size_t>(ps::movie_library_work_size({})));
    if (!ps::movie_initialize({}, libraryWork.data(), static_cast<int32_t>(libraryWork.size()))) std::abort();
    const ps::movie_player_config config;
    std::vector<uint8_t> handleWork(static_cast<size_t>(ps::movie_player_work_size(config)));
    ps::movie_player* p = ps::movie_create_player(config, handleWork.data(), static_cast<int32_t>(handleWork.size()));
    if (p == nullptr) std::abort();
    ps::movie_set_file(p, "fuzz.usm");
    ps::movie_decode_header(p);
    KitStep();
    std::vector<uint8_t> playbackWork;
    ps::movie_video_params video;
    ps::movie_audio_params audio;
    if (ps::movie_get_status(p) == ps::kMovieWaitPrep && ps::movie_get_playback_work_params(p, &video, &audio)) {
        const int32_t workSize = ps::movie_playback_work_size(p, &video, &audio);
        if (workSize > 0 && workSize <= (64 << 20)) {
            playbackWork.resize(static_cast<size_t>(workSize));
            ps::movie_set_playback_work(p, &video, &audio, playbackWork.data(), workSize);
            ps::movie_prepare(p);
            KitStep();
        }
    }
    ps::movie_info info;
    if (ps::movie_get_status(p) == ps::kMovieReady && ps::movie_get_info(p, &info)) {
        std::vector<uint8_t> y(size_t(info.width) * info.height), u(size_t(info.width / 2) * (info.height / 2)),
            v(u.size());
        const ps::movie_plane planes[3] = {{y.data(), uint32_t(y.size()), info.width},
                                           {u.data(), uint32_t(u.size()), info.width / 2},
                                           {v.data(), uint32_t(v.size()), info.width / 2}};
        ps::movie_set_loop(p, (size & 1) != 0);
        ps::movie_start(p);
        for (int frame = 0; frame < 64 && ps::movie_get_status(p) != ps::kMoviePlayEnd; ++frame) {
            KitStep();
            ps::movie_frame f;
            if (ps::movie_refer_frame(p, &f)) {
                if (f.number >= info.frame_count) std::abort();
                ps::movie_copy_frame_yuv(p, &f, planes);
                ps::movie_release_frame(p, &f);
            }
            ps::control().advance_frames(1 + uint32_t(frame % 3));
        }
        ps::movie_stop(p);
        KitStep();
        KitStep();
    }
    ps::movie_destroy_player(p);
    ps::movie_finalize();
    ps::control().reset();
    return 0;
}
