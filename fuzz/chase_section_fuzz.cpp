// Feeds chase project section images to the preparation and then walks every record it accepts through the
// record access, the path-graph start queries and the script compiler and evaluator. A read outside the image,
// an accepted image whose records leave it, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_script.h"
#include "src/chase/chase_section.h"

namespace {
volatile uint32_t g_chaseSectionSink;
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
