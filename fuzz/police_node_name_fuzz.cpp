// Feeds path-node placement records to the reading of a node's name (the prowling officer's stop test): a
// read outside the record, a name that does not end inside it or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/msg/placement_set.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/police_chips.h"

namespace {
volatile size_t g_policeNodeNameSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    PlacementRecord record;
    record.header = bytes.empty() ? nullptr : bytes.data();
    record.extent = bytes.size();
    static PathNode node(EntityVec4{}, 0.5f);
    node.SetPlacementRecord(&record);
    const char* name = PoliceNodeName(&node);
    node.SetPlacementRecord(nullptr);
    if (name == nullptr) return 0;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(name);
    if (at < bytes.data() || at >= bytes.data() + bytes.size()) __builtin_trap();
    if (std::memchr(at, 0, size_t(bytes.data() + bytes.size() - at)) == nullptr) __builtin_trap();
    g_policeNodeNameSink = std::strlen(name);
    return 0;
}
