// Feeds arbitrary bytes to the baccarat CPU personality loader as the file manager delivers cpu.bin, reads
// the rows and every label of every row. A read outside the data, a row past the list's room, a null or
// unterminated label, or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/minigame/30Bakara/cpu_rows.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/bin_table_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile uint32_t g_bakaraCpuSink = 0;

std::vector<std::string> Seeds() {
    using namespace zelk_test;
    std::vector<std::vector<std::string>> rows;
    for (int k = 0; k < 4; ++k) rows.push_back({"name", "a", "b", "c", "d", "e", "f", "g", "h"});
    return {write_bin_table(bin_text_grid(rows, 9), 4, true), write_bin_table(bin_text_grid(rows, 9), 4, false),
            write_bin_table(bin_text_grid({{"a", "b"}}, 2), 1, true)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vqd::debug_set_enabled(0);
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> file(data, data + size);
    mng_bakara::CBakaraCpuRows rows;
    rows.Load();  // no file manager here: the bytes are handed over
    if (rows.loader == nullptr) return 0;
    DeliverLoadedBytes(*rows.loader, file);
    if (!rows.IsReady()) __builtin_trap();
    if (rows.RowCount() < 0 || rows.RowCount() > mng_bakara::kCpuRowsMax) __builtin_trap();
    for (int32_t r = 0; r < rows.RowCount(); ++r) {
        const mng_bakara::CBakaraCpuRow* row = rows.Row(r);
        if (row == nullptr) __builtin_trap();
        for (const char* label : row->labels) {
            if (label == nullptr) __builtin_trap();
            g_bakaraCpuSink = g_bakaraCpuSink + static_cast<uint32_t>(std::strlen(label));
        }
    }
    rows.loader->buffer = nullptr;
    return 0;
}
