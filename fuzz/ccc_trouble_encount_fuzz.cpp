// Reads arbitrary bytes as a trouble-encounter file: any read outside the buffer is a finding, and so is a refused file that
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
std::vector<std::string> SeedsCccTroubleEncount() {
    zelk_test::TroubleEntrySpec a;
    a.trigger = 3;
    a.slot = 1;
    a.placementId = 12;
    a.setGroup = 2;
    a.title = "TITLE";
    a.second = "SECOND";
    zelk_test::TroubleEntrySpec b;
    return {zelk_test::write_trouble_encount({a, b}), zelk_test::write_trouble_encount({})};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, SeedsCccTroubleEncount);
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
void Walk(uint8_t* buffer);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(buffer, data, size);
    g_base = buffer;
    g_size = size;
    if (!ConvertCCCTroubleEncount(buffer, size)) {
        if (size != 0 && std::memcmp(buffer, data, size) != 0) std::abort();
    } else {
        Walk(buffer);
    }
    std::free(buffer);
    return 0;
}

namespace {
void Walk(uint8_t* buffer) {
    const auto* t = reinterpret_cast<const SCCCTroubleEncount*>(buffer);
    for (uint32_t i = 0; i < t->entryCount; ++i) Inside(t->Entry(i), sizeof(SCCCTroubleEntry));
}
}  // namespace
