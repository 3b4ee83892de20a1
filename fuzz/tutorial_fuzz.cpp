// Feeds arbitrary bytes to the tutorial table's conversion. An accepted table is walked: every record's texts
// are read to their end. The data sits in an allocation of exactly its size: a read outside it is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/file/file_tutorial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> buffer(data, data + size);
    if (!ConvertTutorialTable(buffer.empty() ? nullptr : buffer.data(), buffer.size(), nullptr, 0)) return 0;
    uint32_t count;
    std::memcpy(&count, buffer.data() + 8, 4);
    volatile size_t sink = 0;
    for (uint32_t i = 0; i < count; ++i) {
        TutorialRecord r;
        std::memcpy(&r, buffer.data() + kTutorialHeaderBytes + size_t{kTutorialRecordBytes} * i, sizeof r);
        const auto* in = reinterpret_cast<const TutorialRecord*>(buffer.data() + kTutorialHeaderBytes + size_t{kTutorialRecordBytes} * i);
        if (const char* t = in->MainText()) sink = sink + std::strlen(t);
        if (const char* t = in->CountText()) sink = sink + std::strlen(t);
        sink = sink + size_t(r.points);
    }
    return 0;
}
