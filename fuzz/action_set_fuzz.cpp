// Feeds arbitrary bytes to the action-set file parser and, when it accepts them, asks every set for every
// key of its list (and a few beyond), by number and by name, and copies every run. The data sits in an
// allocation of exactly its size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <vector>

#include "src/motion/file_motion_set.h"

namespace {
volatile int32_t g_sink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    CFileMotionSet set("", 5u, 0u, 0, nullptr);
    if (!set.Parse(file.empty() ? nullptr : file.data(), file.size())) return 0;
    const int32_t sets = set.GetSetCount() < 512 ? set.GetSetCount() + 1 : 512;
    const int32_t keys = set.GetKeyCount() < 512 ? set.GetKeyCount() + 2 : 512;
    int32_t run[24];
    for (int32_t s = -1; s < sets; ++s) {
        for (int32_t k = -1; k < keys; ++k) {
            g_sink = g_sink + set.CollectIds(s, k) + int32_t(set.CollectRun(run, 24, s, k));
            if (s < 4 && k < 64) g_sink = g_sink + set.FindIdByNames(set.GetSetName(s), set.GetKeyName(k));
        }
        if (const char* name = set.GetSetName(s)) g_sink = g_sink + set.FindSet(name);
    }
    return 0;
}
