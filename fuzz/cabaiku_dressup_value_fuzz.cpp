// Hands arbitrary bytes to the club-training make-up colour loader as a delivered file, reads it into the
// office's in-memory rows the way the office does, then asks every row for colours and swatches at indexes
// in and out of range and encodes each into a record: any read outside a buffer is a finding.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "src/file/file_cabaiku.h"
#include "src/minigame/02CabaIkusei/cabaiku_makeup.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/cabaiku_table_writer.cpp"
#include "tests/support/bin_table_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::string> Seeds() {
    zelk_test::CabaikuDressupRow a{"lip_01", "0.5", "0.25", "1", "0.75", {"12", "34", "56", "78"}};
    zelk_test::CabaikuDressupRow b{"eye_02", "", "2", "", "", {"", "255", "", "0"}};
    // Reals past the colour word's 32-bit range, and one too large for a float.
    zelk_test::CabaikuDressupRow c{"lip_03", "1e+20", "-3e+9", "1e+39", "-5", {"300", "-1", "", ""}};
    return {zelk_test::write_cabaiku_dressup_value({a, b}), zelk_test::write_cabaiku_dressup_value({b, a}, false),
            zelk_test::write_cabaiku_dressup_value({c, a})};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CFileCabaikuDressupValue table("fuzz", 2, 0);
    DeliverLoadedBytes(table, bytes);
    CabaikuMakeupTable rows;
    rows.Load(table);
    rows.PackSwatches();
    uint8_t scratch[cabaiku_block::kGirlBytes] = {};
    CabaikuGirlRecord record(scratch);
    volatile uint32_t sink = 0;
    for (int32_t r = -1; r <= kCabaikuMakeupRows; ++r) {
        for (int32_t index : {0, 1, 31, 32, 127, 128, 255, -1}) {
            if (const CabaikuMakeupEntry* e = rows.Entry(r, index, rows.Count(r))) sink = sink + std::bit_cast<uint32_t>(e->hsva[0]) + e->swatch[3];
            sink = sink + rows.Swatch(r, index);
            rows.ApplyTo(record, r, index, nullptr);
            rows.ApplyTo(record, r, index, "PUPIL_NONE");
        }
    }
    table.buffer = nullptr;
    return 0;
}
