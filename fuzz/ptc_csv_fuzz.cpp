// Feeds arbitrary bytes as the particle list to the particle code table, read from a file of the fuzzer's
// own. A read outside a cell or a level, a level count beyond its 32 slots, unsorted entries or items, or a
// leak is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "src/tool_src/ptc_csv.h"

namespace {
template <typename Entry>
void CheckLevel(const Entry* entries, int32_t count) {
    if (count < 0 || count > 32) std::abort();
    for (int32_t i = 1; i < count; ++i)
        if (entries[i - 1].character >= entries[i].character) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string path = (std::filesystem::temp_directory_path() / "ptc_csv_fuzz.csv").string();
    std::snprintf(PtcCsvPath, sizeof PtcCsvPath, "%s", path.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    if (FILE* f = std::fopen(PtcCsvPath, "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    PtcCsv table;
    if (table.GetTable() == nullptr) std::abort();
    CheckLevel(table.GetTable(), table.GetCount());
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        const PtcCategory1& l1 = table.GetTable()[i];
        CheckLevel(l1.entries, l1.count);
        for (int32_t j = 0; j < l1.count; ++j) {
            const PtcCategory2& l2 = l1.entries[j];
            CheckLevel(l2.entries, l2.count);
            for (int32_t k = 0; k < l2.count; ++k) {
                const PtcCategory3& g = l2.entries[k];
                if (g.groupText == nullptr || g.itemCount < 1) std::abort();
                for (int32_t n = 0; n < g.itemCount; ++n) {
                    if (g.items[n].name == nullptr || g.items[n].comment == nullptr) std::abort();
                    if (n > 0 && g.items[n - 1].number > g.items[n].number) std::abort();
                }
            }
        }
    }
    return 0;
}
