// Hands arbitrary bytes to the dojo's comment-table loader and selects a comment for a spread of disciple
// values (taken from the input's last bytes), as the comment window does: any read outside the buffer is a
// finding, and a selected text must be a cell of the table.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/colosseum/ikusei_tables.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/ikusei_table_seeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, IkuseiTableSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CFileIkuseiComment table("fuzz", 2, 0);
    table.externalBuffer = true;
    table.buffer = bytes.empty() ? nullptr : bytes.data();
    table.size = uint32_t(size);
    table.result = 1;
    table.loaded = true;
    table.OnLoaded(table.size, 1, 0);
    volatile uint32_t sink = 0;
    for (uint32_t spread = 0; spread < 4; ++spread) {
        uint32_t values[9];
        for (uint32_t i = 0; i < 9; ++i) values[i] = size > i ? uint32_t(data[size - 1 - i]) * (spread * 40 + 1) : spread;
        if (const char* text = table.SelectComment(values)) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
            if (p < bytes.data() || p >= bytes.data() + bytes.size()) __builtin_trap();
            sink = sink + uint32_t(std::strlen(text));
        }
    }
    // Every cell as a condition, against the edges of the value range.
    const uint32_t rows = table.IsReady() ? table.GetRowCount() : 0;
    for (uint32_t row = 0; row < rows && row < 128; ++row)
        for (uint32_t c = 0; c < 11; ++c)
            for (uint32_t v : {0u, 1u, 29u, 30u, 0xFFFFFFFFu}) sink = sink + MatchCommentCondition(table.GetCell(c, row), v);
    table.buffer = nullptr;
    return 0;
}
