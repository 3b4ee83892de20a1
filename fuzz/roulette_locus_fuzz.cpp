// Feeds arbitrary bytes to the roulette ball-path loader, through the loader's completion as the file manager
// delivers a file, then reads every record the loader reports and plays a table spin and a simulation spin
// on the path. The data sits in an allocation of exactly its size: a read outside it, a leak or a crash is a
// finding.
#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/11Roulette/roulette_collision.h"
#include "src/minigame/11Roulette/roulette_file_locus.h"
#include "src/minigame/11Roulette/roulette_task_wheel.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/roulette_locus_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile float g_rouletteLocusSink = 0.0f;

std::vector<std::string> Seeds() {
    return {zelk_test::write_roulette_locus({}), zelk_test::write_roulette_locus(zelk_test::roulette_track_flight(12)),
            zelk_test::write_roulette_locus(zelk_test::roulette_track_flight(3), 4000, 7)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    mng_roulette::CRouletteFileLocus loader("locus.bin");  // no file manager here: the bytes are handed over
    DeliverLoadedBytes(loader, file);
    const uint32_t n = loader.RecordCount();
    for (uint32_t i = 0; i <= n && i < 4000; ++i) {
        const mng_roulette::RouletteLocusRecord r = loader.Record(i);
        g_rouletteLocusSink = g_rouletteLocusSink + r.position.x + r.velocity.w;
    }
    // The wheels never read past the records the loader holds, whatever the header said.
    static mng_roulette::CRouletteCollision* world = new mng_roulette::CRouletteCollision;
    for (int32_t kind : {mng_roulette::kRouletteSpinTable, mng_roulette::kRouletteSpinSimulation}) {
        mng_roulette::CRouletteTaskWheel wheel(kind, world, &loader);
        wheel.Launch(int32_t(size), 1, kind, 1, 5, 28, 1, 2);
        for (int32_t f = 0; f < 8 && !wheel.IsIdle(); ++f) {
            wheel.SkipPath();
            wheel.Update();
        }
        g_rouletteLocusSink = g_rouletteLocusSink + wheel.GetDisplayAngle();
    }
    return 0;
}
