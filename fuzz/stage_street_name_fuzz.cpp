// Feeds any bytes to the street-name table reader and asks for every record and a few names. A read
// outside the table, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "src/stage/stage_street_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    CFileStreetName table(nullptr, 2, 0, 0);
    const bool ok = table.Parse(data, size);
    if (!ok && table.RecordCount() != 0) __builtin_trap();
    for (uint32_t i = 0; i <= table.RecordCount(); ++i) {
        const StreetNameRecord* r = table.Record(i);
        if ((r != nullptr) != (i < table.RecordCount())) __builtin_trap();
        if (r != nullptr && r->name.size() >= kStreetNameMaxRecord) __builtin_trap();
        if (r != nullptr && table.FindName(r->id) == nullptr) __builtin_trap();
    }
    (void)table.FindName(-1);
    return 0;
}
