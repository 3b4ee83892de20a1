// Feeds placement payloads to the onlookers' own-motion reader: the motion name stands at the self-relative
// offset at +24 of the payload. A read outside the payload or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/human.h"
#include "src/msg/placement_set.h"
#include "src/wanderer/onlooker_world.h"

namespace {
volatile int32_t g_onlookerMotionSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A record header of 16 bytes whose payload offset (at +8, counted from +8) points at the fuzzed bytes.
    std::vector<uint8_t> record(16, 0);
    const int32_t offset = 8;
    std::memcpy(record.data() + 8, &offset, 4);
    record.insert(record.end(), data, data + size);
    PlacementRecord placement;
    placement.header = record.data();
    placement.extent = record.size();
    Human human;
    human.SetPlacementRecord(&placement);
    g_onlookerMotionSink = GetOnlookerWorld().OwnMotionId(&human);
    human.SetPlacementRecord(nullptr);
    return 0;
}
