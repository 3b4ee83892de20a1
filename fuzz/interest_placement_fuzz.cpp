// Feeds interest placement payloads to their reader: a read outside the payload or a crash is a finding; an
// accepted payload must name its words and block inside it.
#include <cstdint>
#include <vector>

#include "src/wanderer/interest_manager.h"

namespace {
volatile int32_t g_interestPlacementSink;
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
