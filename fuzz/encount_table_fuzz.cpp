// Feeds encounter tables of the phone action to the reader (the input, copied into an allocation of exactly its
// size, is the table image) and reads every text of every row taken. A read outside the image, a leak or a
// crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/action/action_encount_mission.h"

namespace {
volatile uint32_t g_encountTableSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);
    std::vector<EncountRow> rows;
    if (!ReadEncountTable(image.empty() ? nullptr : image.data(), uint32_t(image.size()), &rows)) {
        if (!rows.empty()) __builtin_trap();
        return 0;
    }
    uint32_t sum = 0;
    for (const EncountRow& r : rows) {
        if (r.spot >= kEncountSpots) __builtin_trap();
        sum += uint32_t(std::strlen(r.title) + std::strlen(r.second)) + uint32_t(EncountTextWidth(r.title));
    }
    g_encountTableSink = sum;
    return 0;
}
