// Feeds placement records to the reader of a gang member's no-mode-change list: a read outside the record
// or a crash is a finding.
#include <cstdint>
#include <vector>

#include "src/msg/placement_set.h"
#include "src/wanderer/encounter_records.h"

namespace {
volatile int32_t g_encounterNoModeChangeSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the given bytes, so that the sanitizer sees any read past the record.
    std::vector<uint8_t> bytes(data, data + size);
    PlacementRecord record;
    record.header = bytes.empty() ? nullptr : bytes.data();
    record.extent = bytes.size();
    g_encounterNoModeChangeSink = EncountHasNoModeChangeEntry(&record) ? 1 : 0;
    return 0;
}
