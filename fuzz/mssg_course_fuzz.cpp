// Feeds arbitrary bytes to the massage course-member reader and, when it accepts them, reads every value.
// The data sits in an allocation of exactly its size: a read outside it or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/minigame/03Massage/mssg_manager.h"

namespace {
volatile uint32_t g_mssgSink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    MassageCourseRecord courses[kMssgCourses] = {};
    if (!MssgReadCourseTable(file.empty() ? nullptr : file.data(), file.size(), courses)) return 0;
    for (const MassageCourseRecord& c : courses)
        for (int32_t v : c.v) g_mssgSink = g_mssgSink + uint32_t(v);
    return 0;
}
