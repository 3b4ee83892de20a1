// Feeds chase project section images to the preparation and then walks every record it accepts through the
// record access, the path-graph start queries and the script compiler and evaluator. A read outside the image,
// an accepted image whose records leave it, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_script.h"
#include "src/chase/chase_section.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/chase_section_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    using zelk_test::ChaseSectionWriter;
    ChaseSectionWriter path;
    path.Link("path_link").PathDefinition(9, 0, 0).PathPoint(1, {0, 0, 0, 1}).PathPoint(2, {0, 0, 10, 1}, 0, 3)
        .FreePathPoint(50, {40, 0, 0, 1}).PathLink(60, 1, 2, 0, 0xFFFF, 0xFFFF).Empty();
    ChaseSectionWriter script;
    script.Operator(21).Name("difficulty").Operator(0).String("hard").Operator(22).Operator(8).FlagToken("group", 1)
        .Number(3);
    ChaseSectionWriter objects;
    objects.Area(1, {0, 0, 0, 1}, {2, 1, 2, 0}, 45).Shutter(2, {1, 0, 1, 1}, 3, 90)
        .Arm(3, {0, 0, 0, 1}, "arm_name", 1).Chaser(4, {5, 0, 5, 1}, "disp", "model", 2, 1, 0, 90, 7, "chaser")
        .VoiceLine(5, 0, 1).WalkerSetting(6, {0, 0, 0, 1}, 42, 0).Walker(7, {1, 0, 0, 1}, "walker").Bare(16, 8);
    std::vector<std::vector<uint8_t>> out;
    for (const ChaseSectionWriter* w : {&path, &script, &objects}) {
        out.push_back(w->Build(false));
        out.push_back(w->Build(true));
    }
    return out;
}

volatile uint32_t g_chaseSectionSink;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);  // exactly the input's size, so ASan sees any overrun
    uint8_t* bytes = image.empty() ? nullptr : image.data();
    const std::vector<uint8_t> before = image;
    if (!PrepareChaseSectionImage(bytes, image.size())) {
        if (image != before) __builtin_trap();  // a refused image stays as it was
        return 0;
    }
    uint32_t count;
    std::memcpy(&count, bytes + 16, 4);
    uint32_t sum = 0;
    for (uint32_t i = 0; i <= count; ++i) {
        const ChaseRecordHeader* r = ChaseSectionRecord(bytes, i);
        if (r == nullptr) continue;
        const auto* start = reinterpret_cast<const uint8_t*>(r);
        if (start < bytes || start + ChaseRecordFixedBytes(r->type) > bytes + image.size() || r->type >= 17) __builtin_trap();
        sum += r->type + r->id + r->word2 + uint32_t(r->word3);
    }
    // The sections read the prepared image in place.
    CFileChaseProjectScript script("fuzz_script.bin");
    script.header = bytes;
    script.Place(nullptr);
    sum += uint32_t(script.Evaluate());
    script.header = nullptr;
    CFileChaseProjectPath path("fuzz_path.bin");
    path.header = bytes;
    sum += path.GetFirstStartNodeId() + path.GetRandomStartNodeId() + path.CountRecordsOfType(0);
    path.header = nullptr;
    g_chaseSectionSink = sum;
    return 0;
}
