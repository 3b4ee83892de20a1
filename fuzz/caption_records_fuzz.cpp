// Feeds arbitrary bytes to the caption record reader. An accepted file is walked: every record is looked up
// again by its id and by its name. The data sits in an allocation of exactly its size: a read outside it, a
// leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/hud/caption_records.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/caption_record_writer.cpp"

#include <dirent.h>
#include <fstream>

namespace {

volatile size_t g_captionSink = 0;

std::vector<std::string> Seeds() {
    return {zelk_test::write_caption_records({{1, 0, "battle", "A fight", "cap_battle"}, {7, 5, "", "Chase", ""}}),
            zelk_test::write_caption_records({})};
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
    CaptionRecordFile records;
    char error[128];
    if (!records.Parse(file.empty() ? nullptr : file.data(), file.size(), error, sizeof error)) return 0;
    for (const CaptionRecord& r : records.Records()) {
        const CaptionRecord* byId = records.FindById(r.id);
        const CaptionRecord* byName = records.FindByName(r.name.c_str());
        g_captionSink = g_captionSink + (byId != nullptr ? byId->text.size() : 0) + (byName != nullptr ? byName->texture.size() : 0);
    }
    return 0;
}
