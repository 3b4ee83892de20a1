// Feeds arbitrary bytes to the billiards CPU table reader, through the loader's completion as the file
// manager delivers a file. An accepted table is walked: every record is read back through the match
// settings' CPU query. The data sits in an allocation of exactly its size: a read outside it, a leak or a
// crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_match_settings.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/billiard_cpu_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"


namespace {

volatile float g_billiardCpuSink = 0.0f;

std::vector<std::string> Seeds() {
    zelk_test::BilliardCpuRecordDesc a;
    a.nameKey = "BILLIARD_CPU_A";
    a.bytes[0] = 2;
    a.bytes[15] = 3;
    a.floats[0] = 0.75f;
    a.cushionFactors[3] = 0.5f;
    zelk_test::BilliardCpuRecordDesc b;
    b.nameKey = "B";
    return {zelk_test::write_billiard_cpu({a, b}), zelk_test::write_billiard_cpu({}), zelk_test::write_billiard_cpu({a}, 5)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    CFileBilliardCpu loader("cpu.bin", 1, 0);  // no file manager here: the bytes are handed over
    DeliverLoadedBytes(loader, file);
    BilliardMatchSettings settings;
    InitMatchSettings(&settings);
    for (int32_t n = 0; n < 256; ++n) {
        settings.character[1] = static_cast<uint8_t>(n);
        const mng_billiard::CBilliardCpuParameters* p = GetCpuParameters(&settings, 1, &loader);
        if (p == nullptr) break;
        g_billiardCpuSink = g_billiardCpuSink + p->successRate + float(strnlen(p->nameKey, sizeof p->nameKey)) + p->cushionFactors[3];
    }
    return 0;
}
