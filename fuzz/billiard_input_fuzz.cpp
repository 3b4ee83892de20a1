// Feeds arbitrary bytes to the tutorial input reader through the loader's completion, as the file manager
// delivers a file, then reads every record it answers and one past them. The data sits in an allocation of
// exactly its size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/05Billiard/billiard_files.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/billiard_input_writer.cpp"

#include <dirent.h>
#include <fstream>

namespace {

volatile uint32_t g_billiardInputSink = 0;

std::vector<std::string> Seeds() {
    std::vector<zelk_test::BilliardInputFrame> frames(8);
    for (uint32_t i = 0; i < 8; ++i) frames[i] = {i, 1u << i, 0.1f * float(i), -0.1f, 0.5f, 0.8f};
    return {zelk_test::write_billiard_input(frames), zelk_test::write_billiard_input({}),
            zelk_test::write_billiard_input(frames, 9), zelk_test::write_billiard_input(frames, -1, false)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-') continue;
        DIR* dir = opendir(arg);
        if (dir == nullptr) continue;
        int entries = 0;
        while (dirent* e = readdir(dir)) entries += e->d_name[0] != '.' ? 1 : 0;
        closedir(dir);
        if (entries > 0) continue;
        const std::vector<std::string> seeds = Seeds();
        for (size_t k = 0; k < seeds.size(); ++k) {
            std::ofstream out(std::string(arg) + "/seed" + std::to_string(k) + ".bin", std::ios::binary);
            out.write(seeds[k].data(), static_cast<std::streamsize>(seeds[k].size()));
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    CFileBilliardInput loader("tutorial00.inp", 1, 0);  // no file manager here: the bytes are handed over
    loader.externalBuffer = true;
    loader.buffer = file.empty() ? nullptr : file.data();
    CFileBase::OnLoadComplete(&loader, static_cast<uint32_t>(file.size()), 1, 0);
    const int32_t n = int32_t(loader.RecordCount());
    for (int32_t i = -1; i <= n; ++i)
        if (const mng_billiard::BilliardInputRecord* r = loader.GetRecord(i))
            g_billiardInputSink = g_billiardInputSink + r->holdFrames + r->buttons + uint32_t(r->leftX != 0.0f);
    return 0;
}
