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
#include "fuzz/fuzz_seeds.h"


namespace {

volatile size_t g_captionSink = 0;

std::vector<std::string> Seeds() {
    return {zelk_test::write_caption_records({{1, 0, "battle", "A fight", "cap_battle"}, {7, 5, "", "Chase", ""}}),
            zelk_test::write_caption_records({})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    CaptionRecordFile records;
    char error[128];
    if (!records.Parse(file.empty() ? nullptr : file.data(), file.size(), error, sizeof error)) return 0;
    for (const BattleCaptionRecord& r : records.Records()) {
        const BattleCaptionRecord* byId = records.FindById(r.id);
        const BattleCaptionRecord* byName = records.FindByName(r.name.c_str());
        g_captionSink = g_captionSink + (byId != nullptr ? byId->text.size() : 0) + (byName != nullptr ? byName->texture.size() : 0);
    }
    return 0;
}
