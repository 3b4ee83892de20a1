// Feeds arbitrary bytes to the billiards voice cue table reader, through the loader's completion as the file
// manager delivers a file, then binds every voice set a rival can have and plays each of its indices' cue ids
// back. The data sits in an allocation of exactly its size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_sound.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/billiard_se_table_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"


namespace {

volatile uint32_t g_billiardSESink = 0;

std::vector<std::string> Seeds() {
    std::vector<zelk_test::BilliardVoiceTable> sets(20);
    for (uint32_t v = 0; v < 20; ++v)
        for (uint32_t i = 0; i < 31; ++i) sets[v][i] = (700 + v) << 16 | i;
    return {zelk_test::write_billiard_se_table(sets), zelk_test::write_billiard_se_table({}, 7),
            zelk_test::write_billiard_se_table({sets[0], sets[1]}, 100)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    CFileBilliardSETable loader("se_table.bin", 1, 0);  // no file manager here: the bytes are handed over
    DeliverLoadedBytes(loader, file);
    for (int32_t v = -1; v <= 256; ++v) {
        mng_billiard::CBilliardSERival rival(v, 0);
        rival.BindCueTableFrom(&loader);
        for (int32_t i = -1; i <= 32; ++i) g_billiardSESink = g_billiardSESink + rival.CueOf(i);
    }
    return 0;
}
