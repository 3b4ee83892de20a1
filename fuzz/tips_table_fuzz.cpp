// Prepares arbitrary bytes as the tips table and, when it is accepted, groups its categories and reads
// every category text and every unlocked tip: any read outside the buffer, a tip row outside its category
// or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/file/file_tips.h"

namespace {
volatile size_t g_tipsSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> buffer(data, data + size);  // exactly the input's size, so ASan sees any overrun
    void* table = buffer.empty() ? nullptr : buffer.data();
    TipsCatalog catalog;
    catalog.Build(BinaryTablePrepare(table, uint32_t(size)) ? table : nullptr, uint32_t(size));
    if (catalog.GetListedCount() > catalog.GetCategoryCount()) __builtin_trap();
    size_t sum = 0;
    const int32_t categories = catalog.GetCategoryCount() < 256 ? catalog.GetCategoryCount() : 256;
    for (int32_t c = -1; c <= categories; ++c) {
        sum += std::strlen(catalog.GetCategoryName(c)) + std::strlen(catalog.GetCategoryDescription(c));
        const int32_t tips = catalog.GetTipCount(c) < 256 ? catalog.GetTipCount(c) : 256;
        for (int32_t t = -1; t <= tips; ++t) {
            if ((catalog.GetTipRow(c, t) >= 0) != (t >= 0 && t < catalog.GetTipCount(c))) __builtin_trap();
            sum += std::strlen(catalog.GetTipTitle(c, t)) + std::strlen(catalog.GetTipDetail(c, t));
        }
    }
    g_tipsSink = sum;
    return 0;
}
