// Feeds arbitrary bytes to the billiards tutorial input reader, through the loader's completion as the file
// manager delivers a file, then plays the accepted runs through the playback task into a plain input. The
// data sits in an allocation of exactly its size: a read outside it, a leak, a crash or a playback that
// never ends is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_tutorial_input.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/billiard_tutorial_input_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

#include <cstdlib>

namespace {

std::vector<std::string> Seeds() {
    return {zelk_test::write_billiard_tutorial_input({{3, 0x0F, 0.5f, -0.5f, 1.0f, 0.0f}, {0, 1}, {2, 0x20}}),
            zelk_test::write_billiard_tutorial_input({}),
            zelk_test::write_billiard_tutorial_input({{1, 1}}, 4)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    CFileBilliardInput loader("tutorial00.inp", 1, 0);  // no file manager here: the bytes are handed over
    DeliverLoadedBytes(loader, file);
    CFileBilliardInput* files[1] = {&loader};
    mng_billiard::CBilliardInput target;
    mng_billiard::CBilliardTaskInput task;
    task.Attach(files, 1, &target);
    task.StartPlayback(0);
    // Every run is at least one frame long, so the playback is over after the sum of the first frames; cap
    // what is played so long runs stay cheap.
    for (int32_t frame = 0; frame < 4096 && !task.IsIdle(); ++frame) task.Update();
    uint64_t total = 0;
    for (uint32_t n = 0; n < loader.RunCount(); ++n) total += loader.GetInputRun(n)->frames;
    if (total + 1 < 4096 && !task.IsIdle()) std::abort();
    return 0;
}
