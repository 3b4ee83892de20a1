// Feeds crowd record payloads to the record reader and places what it accepts as spectators' names: a read
// outside the payload, an unterminated name or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/action/action_crowd_manager.h"
#include "src/file/file_crowd.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/crowd_record_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile uint32_t g_crowdRecordSink;


// A record with a model and a motion set, and one whose names fill their fields without a terminator.
std::vector<std::vector<uint8_t>> Seeds() {
    return {zelk_test::CrowdRecordPayload(1.0f, 0.0f, -2.0f, 0x4000, "c_am_crowd", "crowd_motion"),
            zelk_test::CrowdRecordPayload(0.0f, 0.0f, 0.0f, 0, std::string(32, 'm'), std::string(32, 's'))};
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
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
