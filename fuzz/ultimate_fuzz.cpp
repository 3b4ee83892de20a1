// Feeds arbitrary bytes to the ultimate-challenge table's conversion. An accepted table is walked: every
// record is rated and its texts are read to their end. The data sits in an allocation of exactly its size.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/file/file_ultimate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> buffer(data, data + size);
    uint32_t count = 0;
    if (!ConvertUltimateTable(buffer.empty() ? nullptr : buffer.data(), buffer.size(), nullptr, 0, &count)) return 0;
    if (size_t{count} * kUltimateRecordBytes > size) __builtin_trap();
    volatile size_t sink = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const auto* r = reinterpret_cast<const UltimateRecord*>(buffer.data() + size_t{kUltimateRecordBytes} * i);
        sink = sink + size_t(RateUltimateRecord(*r, r->thresholds[1]));
        if (const char* t = r->Title()) sink = sink + std::strlen(t);
        if (const char* t = r->Description()) sink = sink + std::strlen(t);
    }
    return 0;
}
