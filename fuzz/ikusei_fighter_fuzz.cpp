// Hands arbitrary bytes to the dojo's fighter-table loader as a delivered file and reads every opponent row
// (and rows past the end) the way the match set-up does: any read outside the buffer is a finding.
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
    CFileIkuseiFighter table("fuzz", 2, 0);
    table.externalBuffer = true;
    table.buffer = bytes.empty() ? nullptr : bytes.data();
    table.size = uint32_t(size);
    table.result = 1;
    table.loaded = true;
    table.OnLoaded(table.size, 1, 0);
    volatile uint32_t sink = 0;
    for (uint32_t row = 0; row < 64; ++row) {
        const IkuseiFighterRow r = table.GetFighter(row);
        sink = sink + r.vitality + r.values[0] + r.values[1] + r.values[2] + r.values[3];
        if (r.name != nullptr) sink = sink + uint32_t(std::strlen(r.name));
        if (r.key != nullptr) sink = sink + uint32_t(std::strlen(r.key));
    }
    table.buffer = nullptr;
    return 0;
}
