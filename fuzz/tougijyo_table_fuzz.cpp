// Runs arbitrary bytes through the arena table loader's data hook and reads every cell the arena screens
// read (texts and numbers, a row and a column past the ends too): any read outside the buffer is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/file/file_tougijyo.h"

namespace {
class FuzzTable : public CFileTougijyo {
public:
    FuzzTable() : CFileTougijyo("fuzz", 2, 0) {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    FuzzTable t;
    t.buffer = bytes.empty() ? nullptr : bytes.data();
    t.size = static_cast<uint32_t>(size);
    t.result = 1;
    t.OnLoaded(t.size, 1, 0);
    volatile uint32_t sink = 0;
    for (uint32_t row = 0; row <= 66; ++row)
        for (uint32_t column = 0; column <= 31; ++column) {
            if (const char* s = t.GetCell(column, row)) sink = sink + static_cast<uint32_t>(std::strlen(s));
            uint32_t v = 0;
            if (t.GetUint(column, row, &v)) sink = sink + v;
        }
    t.buffer = nullptr;
    return 0;
}
