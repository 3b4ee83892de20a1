// Hands arbitrary bytes to a disciple's outcome table as a delivered file and reads every outcome row the card
// can ask for, and some past the edges: any read outside the buffer is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/colosseum/ft_status.h"
#include "src/colosseum/ikusei_week_tables.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/ikusei_table_seeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, IkuseiTableSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CFileIkuseiTrainingParam table("fuzz", 2, 0);
    table.externalBuffer = true;
    table.buffer = bytes.empty() ? nullptr : bytes.data();
    table.size = uint32_t(bytes.size());
    table.result = 1;
    table.loaded = true;
    table.table = nullptr;
    table.OnLoaded(table.size, 1, 0);
    volatile int64_t sink = 0;
    for (int32_t row = -1; row <= 50; ++row) {
        const FtOutcomeDeltas d = FtReadOutcomeRow(&table, row);
        sink = sink + d.hp + d.hpMax + d.statA + d.statB + d.statC + d.condition + d.morale;
    }
    sink = sink + FtReadOutcomeRow(&table, INT32_MAX).morale;
    table.buffer = nullptr;
    table.table = nullptr;
    return 0;
}
