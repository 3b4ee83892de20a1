// Reads arbitrary bytes as an AI popup-line file: any read outside the buffer is a finding, and so is a refused file that
// was changed, or an accepted one whose records or texts do not lie inside the bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/msg/file_ccc.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/ccc_data_writer.cpp"
#include "tests/support/msg_script_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::string> SeedsCccAiPopup() {
    zelk_test::PopupCellSpec full{{"one", "two"}, {"morning"}, {"rain"}};
    zelk_test::PopupCellSpec plain{{"only"}, {}, {}};
    zelk_test::PopupCellSpec empty;
    return {zelk_test::write_ai_popup({{full, plain, empty, plain, empty, empty, full}, {plain}}),
            zelk_test::write_ai_popup({})};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, SeedsCccAiPopup);
    vqd::debug_set_enabled(0);
    return 0;
}

namespace {
const uint8_t* g_base = nullptr;
size_t g_size = 0;
void Inside(const void* p, size_t n) {
    const auto* q = static_cast<const uint8_t*>(p);
    if (q < g_base || q > g_base + g_size || n > size_t(g_base + g_size - q)) std::abort();
}
void Text(const char* t) {
    if (t == nullptr) return;
    Inside(t, 1);
    if (std::memchr(t, 0, size_t(g_base + g_size - reinterpret_cast<const uint8_t*>(t))) == nullptr) std::abort();
}
void Walk(uint8_t* buffer);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(buffer, data, size);
    g_base = buffer;
    g_size = size;
    if (!ConvertCCCPopup(buffer, size)) {
        if (size != 0 && std::memcmp(buffer, data, size) != 0) std::abort();
    } else {
        Walk(buffer);
    }
    std::free(buffer);
    return 0;
}

namespace {
void Walk(uint8_t* buffer) {
    const auto* p = reinterpret_cast<const SCCCPopup*>(buffer);
    for (uint32_t r = 0; r < p->rowCount; ++r) {
        const SCCCPopupRow* row = p->Row(r);
        Inside(row, sizeof *row);
        for (int32_t k = 0; k < kAiPopupKinds; ++k) {
            const SCCCPopupCell* cell = row->Cell(k);
            if (cell == nullptr) continue;
            Inside(cell, sizeof *cell);
            for (int32_t t = 0; t < 3; ++t)
                for (uint32_t i = 0; i < cell->lineCount; ++i) Text(cell->Line(t, i));
        }
    }
}
}  // namespace
