// Feeds crowd record payloads to the record reader and places what it accepts as spectators' names: a read
// outside the payload, an unterminated name or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/action/action_crowd_manager.h"
#include "src/file/file_crowd.h"

namespace {
volatile uint32_t g_crowdRecordSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint32_t quiet = vqd::debug_set_thread_flags(vqd::kDebugThreadSilent);  // bad records are expected
    (void)quiet;
    std::vector<uint8_t> payload(data, data + size);
    CrowdRecord r;
    if (!ParseCrowdRecord(payload.empty() ? nullptr : payload.data(), payload.size(), &r)) return 0;
    if (size < kCrowdRecordBytes) __builtin_trap();
    const size_t a = std::strlen(r.modelName), b = std::strlen(r.motionSetName);
    if (a >= kCrowdRecordNameBytes || b >= kCrowdRecordNameBytes) __builtin_trap();
    g_crowdRecordSink = uint32_t(a + b) + uint32_t(GetBodyKind(r.modelName)) + uint32_t(r.heading);
    return 0;
}
