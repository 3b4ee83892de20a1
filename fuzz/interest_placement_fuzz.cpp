// Feeds interest placement payloads to their reader: a read outside the payload or a crash is a finding; an
// accepted payload must name its words and block inside it.
#include <cstdint>
#include <vector>

#include "src/wanderer/interest_manager.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/interest_placement_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile int32_t g_interestPlacementSink;


// A payload with its six words and its interest block.
std::vector<std::vector<uint8_t>> Seeds() {
    test_support::InterestPlacementSpec spec;
    spec.position[0] = 3.0f;
    spec.heading = 0x2000;
    for (int i = 0; i < 6; ++i) spec.words[i] = i + 1;
    spec.blockHeading = 0x1000;
    spec.scenarioFlag = 5;
    return {test_support::WriteInterestPayload(spec)};
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> payload(data, data + size);
    InterestPlacement out;
    if (ReadInterestPlacement(payload.empty() ? nullptr : payload.data(), payload.size(), &out)) {
        if (payload.size() < 48) __builtin_trap();
        // Unsigned sum: the words are arbitrary data and a signed sum may overflow.
        g_interestPlacementSink = int32_t(uint32_t(out.words[0]) + uint32_t(out.words[5]) + uint32_t(out.blockHeading) +
                                          uint32_t(out.scenarioFlag));
    }
    return 0;
}
