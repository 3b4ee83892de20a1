// Hands arbitrary bytes to the four training-week tables as delivered files and reads every cell the week
// can ask for, and some past the edges, as signed numbers: any read outside the buffer is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/colosseum/ikusei_week_tables.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/ikusei_table_seeds.h"

namespace {
void DeliverWeekTable(CFileTougijyoTable* t, std::vector<uint8_t>& bytes) {
    t->externalBuffer = true;
    t->buffer = bytes.empty() ? nullptr : bytes.data();
    t->size = uint32_t(bytes.size());
    t->result = 1;
    t->loaded = true;
    t->table = nullptr;
    t->OnLoaded(t->size, 1, 0);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, IkuseiTableSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::vector<uint8_t>> buffers(4, std::vector<uint8_t>(data, data + size));
    CFileIkuseiTrainingParam training("fuzz", 2, 0);
    CFileIkuseiSaboriParam sabori("fuzz", 2, 0);
    CFileIkuseiSelfTrainingParam self("fuzz", 2, 0);
    CFileIkuseiHurtParam hurt("fuzz", 2, 0);
    CFileTougijyoTable* tables[4] = {&training, &sabori, &self, &hurt};
    for (int i = 0; i < 4; ++i) DeliverWeekTable(tables[i], buffers[size_t(i)]);
    volatile int64_t sink = 0;
    for (CFileTougijyoTable* t : tables)
        for (uint32_t row = 0; row <= 30; ++row)
            for (uint32_t column = 0; column <= 8; ++column) sink = sink + IkuseiCellInt(t, column, row);
    sink = sink + IkuseiCellInt(&training, 0xFFFFFFFFu, 0xFFFFFFFFu);
    for (CFileTougijyoTable* t : tables) {
        t->buffer = nullptr;
        t->table = nullptr;
    }
    return 0;
}
