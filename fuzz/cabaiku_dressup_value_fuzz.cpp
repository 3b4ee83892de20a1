// Hands arbitrary bytes to the club-training make-up colour loader as a delivered file, reads it into the
// office's in-memory rows the way the office does, then asks every row for colours and swatches at indexes
// in and out of range and encodes each into a record: any read outside a buffer is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "src/file/file_cabaiku.h"
#include "src/minigame/02CabaIkusei/cabaiku_makeup.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/cabaiku_table_writer.cpp"
#include "tests/support/bin_table_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::string> Seeds() {
    zelk_test::CabaikuDressupRow a{"lip_01", "0.5", "0.25", "1", "0.75", {"12", "34", "56", "78"}};
    zelk_test::CabaikuDressupRow b{"eye_02", "", "2", "", "", {"", "255", "", "0"}};
    return {zelk_test::write_cabaiku_dressup_value({a, b}), zelk_test::write_cabaiku_dressup_value({b, a}, false)};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CFileCabaikuDressupValue table("fuzz", 2, 0);
    table.externalBuffer = true;
    table.buffer = bytes.empty() ? nullptr : bytes.data();
    table.size = uint32_t(size);
    table.result = 1;
    table.loaded = true;
    table.OnLoaded(table.size, 1, 0);
    CabaikuMakeupTable rows;
    rows.Load(table);
    rows.PackSwatches();
    uint8_t scratch[cabaiku_block::kGirlBytes] = {};
    CabaikuGirlRecord record(scratch);
    volatile uint32_t sink = 0;
    for (int32_t r = -1; r <= kCabaikuMakeupRows; ++r) {
        for (int32_t index : {0, 1, 31, 32, 127, 128, 255, -1}) {
            if (const CabaikuMakeupEntry* e = rows.Entry(r, index, rows.Count(r))) sink = sink + uint32_t(e->hsva[0]) + e->swatch[3];
            sink = sink + rows.Swatch(r, index);
            rows.ApplyTo(record, r, index, nullptr);
            rows.ApplyTo(record, r, index, "PUPIL_NONE");
        }
    }
    table.buffer = nullptr;
    return 0;
}
