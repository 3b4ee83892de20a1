// Reads arbitrary bytes as a cut-scene timing table ("spd", "ind"): any read outside the buffer is a
// finding, and so is a taken table whose count does not fit the bytes or a refused one that kept values.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/action/action_event.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vqd::debug_set_enabled(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact-size heap block, so that reading one byte past the data is seen.
    auto* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(buffer, data, size);
    float* table = nullptr;
    uint32_t count = 0;
    const bool taken = AuthTimingTableRead(&table, &count, buffer, static_cast<uint32_t>(size));
    if (taken != (table != nullptr) || (!taken && count != 0)) std::abort();
    if (taken && (size < 32 || uint64_t(count) * 4 > size - 32)) std::abort();
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i) sum += table[i];
    (void)sum;
    vqd::heap_free(table);
    std::free(buffer);
    return 0;
}
