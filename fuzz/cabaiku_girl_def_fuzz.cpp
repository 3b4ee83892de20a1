// Hands arbitrary bytes to the club-training hostess definition loader as a delivered file and reads every
// cell the office reads (rows 0-3, columns 0-31, and rows past them) into a record the way a hostess is set
// up: any read outside the buffer is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "src/file/file_cabaiku.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/cabaiku_table_writer.cpp"
#include "tests/support/bin_table_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::string> Seeds() {
    zelk_test::CabaikuGirlDefRow a;
    for (int c = 0; c < 32; ++c) a.cells.push_back(std::to_string(c * 7));
    zelk_test::CabaikuGirlDefRow b{{"", "5", "", "-3"}};
    return {zelk_test::write_cabaiku_girl_def({a, b, a}), zelk_test::write_cabaiku_girl_def({a}, false)};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CFileCabaikuGirlDef table("fuzz", 2, 0);
    DeliverLoadedBytes(table, bytes);
    uint8_t scratch[cabaiku_block::kGirlBytes] = {};
    CabaikuGirlRecord record(scratch);
    CabaikuValues values = record.Values();
    for (uint32_t row = 0; row < 6; ++row) {
        for (uint32_t column = 0; column < 34; ++column) {
            const int32_t v = table.GetInt(row, column);
            if (column >= 1 && column <= 5) values.Set(cabaiku_block::kMotivationAt + 2 * (column - 1), v);
            if (column >= 12 && column <= 31) record.SetSelection(column <= 13 ? 84 + column : 86 + column, v);
            (void)CabaikuLevel(v);
        }
    }
    table.buffer = nullptr;
    return 0;
}
