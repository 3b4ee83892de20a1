// Feeds encounter tables of the phone action to the reader (the input, copied into an allocation of exactly its
// size, is the table image) and reads every text of every row taken. A read outside the image, a leak or a
// crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_encount_mission.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/encount_table_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile uint32_t g_encountTableSink;


// Tables of a few rows with their texts, and one of none.
std::vector<std::string> Seeds() {
    zelk_test::EncountRowSpec a;
    a.flagGroup = 3;
    a.spot = 1;
    a.pointKey = 0x1234;
    zelk_test::EncountRowSpec b;
    b.title = "";
    b.second = "a longer second text";
    b.triggerGroup = 2;
    return {zelk_test::write_encount_table({a, b, a}), zelk_test::write_encount_table({})};
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);
    std::vector<EncountRow> rows;
    if (!ReadEncountTable(image.empty() ? nullptr : image.data(), uint32_t(image.size()), &rows)) {
        if (!rows.empty()) __builtin_trap();
        return 0;
    }
    uint32_t sum = 0;
    for (const EncountRow& r : rows) {
        if (r.spot >= kEncountSpots) __builtin_trap();
        sum += uint32_t(std::strlen(r.title) + std::strlen(r.second)) + uint32_t(EncountTextWidth(r.title));
    }
    g_encountTableSink = sum;
    return 0;
}
