// Builds "street_name.dat" tables for tests (little-endian, the format's only byte order): a record count, a
// record size, then per record an i32 street id and its NUL-terminated name. Count and size can be
// overridden and a name can be written without its end to make malformed files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct StreetNameSpec {
    int32_t id = 0;
    std::string name;
    bool unterminated = false;  // fill the whole name field, no NUL
};

inline std::string StreetNameFile(const std::vector<StreetNameSpec>& records, uint32_t recordSize = 32,
                                  int64_t countOverride = -1) {
    auto put = [](std::string& out, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    std::string out(8 + records.size() * recordSize, '\0');
    put(out, 0, countOverride >= 0 ? uint32_t(countOverride) : uint32_t(records.size()));
    put(out, 4, recordSize);
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t p = 8 + i * recordSize;
        if (recordSize < 4) continue;
        put(out, p, uint32_t(records[i].id));
        const size_t room = recordSize - 4;
        if (records[i].unterminated) {
            for (size_t k = 0; k < room; ++k) out[p + 4 + k] = 'x';
            continue;
        }
        for (size_t k = 0; k < records[i].name.size() && k + 1 < room; ++k) out[p + 4 + k] = records[i].name[k];
    }
    return out;
}

}  // namespace zelk_test
