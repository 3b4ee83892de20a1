// Feeds chaser-type table images (either byte order) to the table parser and reads every row it accepts
// through all accessors.
// A read outside the image, a row count that disagrees with the image size, a leak or a crash is a finding.
#include <cstdint>
#include <vector>

#include "src/file/file_chaser_type.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/chaser_type_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    zelk_test::ChaserTypeRowSpec a;
    a.useMode4 = 3;
    a.healthThreshold = 50;
    a.speeds[2][1] = 700;
    a.flags = 5;
    zelk_test::ChaserTypeRowSpec b;
    return {zelk_test::ChaserTypeWriter().Row(a).Row(b).Build(), zelk_test::ChaserTypeWriter().Row(a).BigEndian().Build(),
            zelk_test::ChaserTypeWriter().Build()};
}

volatile uint32_t g_chaserTypeSink;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);  // exactly the input's size, so ASan sees any overrun
    ChaserTypeTable table;
    const bool ok = table.Parse(image.empty() ? nullptr : image.data(), image.size());
    if (!ok && table.GetRowCount() != 0) __builtin_trap();
    if (ok && (size < kChaserTypeHeaderBytes || kChaserTypeHeaderBytes + size_t(table.GetRowCount()) * kChaserTypeRowBytes > size))
        __builtin_trap();
    uint32_t sum = 0;
    for (int32_t t = -1; t <= int32_t(table.GetRowCount()); ++t) {
        const ChaserTypeRow* row = table.GetRow(t);
        if ((row != nullptr) != (t >= 0 && t < int32_t(table.GetRowCount()))) __builtin_trap();
        if (row == nullptr) continue;
        sum += row->GetMaxGauge() + row->GetUseMode1() + row->GetUseMode4() + row->GetUseMode5() + row->GetUseMode7();
        sum += row->GetStumbleLoss(true) + row->GetStumbleLoss(false) + row->GetFlags();
        sum += row->GetHealthThreshold() + row->GetRateHealthy() + row->GetRateHurt();
        if (table.GetRecord(t) != row) __builtin_trap();
        for (uint32_t n = 0; n < 9; ++n) sum += row->GetSpeed(n, 0) + row->GetSpeed(n, 1);
    }
    g_chaserTypeSink = sum;
    return 0;
}
