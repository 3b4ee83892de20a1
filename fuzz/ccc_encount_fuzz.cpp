// Reads arbitrary bytes as an encounter-message file: any read outside the buffer is a finding, and so is a refused file that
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
std::vector<std::string> SeedsCccEncount() {
    const zelk_test::MsgImageSpec talk = zelk_test::one_talk_image({{"Hey.", -1, {zelk_test::MsgEventSpec{}}, false}});
    zelk_test::EncountListSpec with{true, {talk, talk}};
    zelk_test::EncountListSpec without{false, {}};
    return {zelk_test::write_pac_encount({{with, without}, {with}}, {{1, 0.5f}, {7, 2.0f}}),
            zelk_test::write_pac_encount({}, {})};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, SeedsCccEncount);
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
    if (!ConvertCCCEncount(buffer, size)) {
        if (size != 0 && std::memcmp(buffer, data, size) != 0) std::abort();
    } else {
        Walk(buffer);
    }
    std::free(buffer);
    return 0;
}

namespace {
void Walk(uint8_t* buffer) {
    const auto* e = reinterpret_cast<const SCCCEncount*>(buffer);
    for (uint32_t c = 0; c < e->categoryCount; ++c) {
        const SCCCEncountCategory* cat = e->Category(c);
        Inside(cat, sizeof *cat);
        for (uint32_t l = 0; l < cat->listCount; ++l) {
            const SCCCEncountList* list = cat->List(l);
            Inside(list, sizeof *list);
            if (list->Messages() == nullptr) continue;
            Inside(list->Messages(), size_t(list->messageCount) * 4);
            if (list->Usage() != nullptr) Inside(list->Usage(), (size_t(list->messageCount) + 31) / 32 * 4);
            for (uint32_t k = 0; k < list->messageCount; ++k)
                if (const SMsgHeader* h = list->Message(k)) Inside(h, sizeof *h);
        }
    }
    for (uint32_t p = 0; p < e->paramCount; ++p) Inside(e->Param(p), sizeof(SCCCEncountParam));
}
}  // namespace
