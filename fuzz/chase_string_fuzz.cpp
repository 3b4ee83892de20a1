// Feeds chase voice-line table images to the table's preparation and reads every entry it accepts. A read
// outside the image, an accepted table whose entries leave it, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/chase/chase_string.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/chase_string_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    zelk_test::ChaseStringWriter w;
    w.Line(10, "CAPTION_A").Line(-1, "").Line(300, "CAPTION_LONGER_KEY");
    return {w.Build(false), w.Build(true), zelk_test::ChaseStringWriter().Build(false)};
}

volatile uint32_t g_chaseStringSink;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);  // exactly the input's size, so ASan sees any overrun
    std::vector<ChaseVoiceLine> entries;
    const bool ok = PrepareChaseStringImage(image.empty() ? nullptr : image.data(), image.size(), &entries);
    if (!ok && !entries.empty()) __builtin_trap();
    uint32_t sum = 0;
    const uint8_t* begin = image.data();
    const uint8_t* end = begin + image.size();
    for (const ChaseVoiceLine& line : entries) {
        const auto* key = reinterpret_cast<const uint8_t*>(line.captionKey);
        if (key < begin + 4 || key >= end) __builtin_trap();
        sum += uint32_t(line.cueId) + uint32_t(std::strlen(line.captionKey));
    }
    g_chaseStringSink = sum;
    return 0;
}
