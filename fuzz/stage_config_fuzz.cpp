// Feeds any bytes as a ".sfg" configuration file to the stage's slots: filled, applied and released. A read
// outside the file, a leak or a crash is a finding; a record handed on must lie inside the file.
#include <cstddef>
#include <cstdint>

#include "src/stage/stage_config.h"

namespace {
const uint8_t* g_sfgFuzzBegin = nullptr;
const uint8_t* g_sfgFuzzEnd = nullptr;
void CheckSfgRecord(const stage::StageConfigRecord* r) {
    if (r == nullptr) return;
    if (r->data < g_sfgFuzzBegin || r->data + r->size > g_sfgFuzzEnd) __builtin_trap();
    volatile uint8_t sink = 0;
    for (uint32_t i = 0; i < r->size; ++i) sink = uint8_t(sink ^ r->data[i]);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    g_sfgFuzzBegin = data;
    g_sfgFuzzEnd = data + size;
    const stage::StageConfigFile file{data, uint32_t(size), 1};
    stage::StageConfigSlots slots;
    slots.Fill(&file, 1);
    stage::StageConfigTakers takers;
    takers.rainLines = takers.reflection = takers.rainFilter = takers.snow = CheckSfgRecord;
    slots.Apply(takers);
    slots.Release(takers);
    return 0;
}
