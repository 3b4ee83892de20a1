// Prepares arbitrary bytes as a typed database file and, when it is accepted, reads every cell of the
// root table and of the tables nested in it (a bounded walk) with every reader: any read or write outside
// the image is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/file/db_table.h"

namespace {

DbSchemaCallback AnySchema(uint32_t) {
    return [](DbSchemaList* list) {
        list->Append({0, kDbRowU32, 0, 0, 0});
        list->Append({1, kDbRowString, 8, 0, 0});
    };
}

volatile uint64_t g_sink;

void ReadAll(DbTable t, int depth, int* budget) {
    if (t.header == nullptr || depth > 8 || *budget <= 0) return;
    const uint32_t rows = DbTableRowCount(t) < 64 ? DbTableRowCount(t) + 1 : 64;
    const uint32_t columns = DbTableColumnCount(t) < 32 ? DbTableColumnCount(t) + 1 : 32;
    g_sink = g_sink + DbTableFindRow(t, "name") + DbTableFindColumn(t, "") + std::strlen(DbTableStringByIndex(t, 0));
    for (uint32_t r = 0; r < rows; ++r) {
        g_sink = g_sink + DbTableRowPresent(t, r);
        for (uint32_t c = 0; c < columns && --*budget > 0; ++c) {
            g_sink = g_sink + DbTableGetU64(t, r, c) + static_cast<uint64_t>(DbTableGetS8(t, r, c)) +
                     static_cast<uint64_t>(DbTableGetDouble(t, r, c) != 0.0) + DbTableGetBool(t, r, c) +
                     std::strlen(DbTableGetText(t, r, c)) + static_cast<uint64_t>(DbTableGetFloat(t, r, c) > 0.0f);
            float v[4];
            uint8_t colour[4];
            DbTableGetVector4(t, r, c, v);
            DbTableGetColor(t, r, c, colour);
            g_sink = g_sink + colour[0] + static_cast<uint64_t>(v[3] > 0.0f) + DbTableGetArrayU8(t, r, c, 1);
            ReadAll(DbTableGetNested(t, r, c), depth + 1, budget);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);
    const DbTable root = DbTableRoot(image.data(), image.size());
    if (root.header == nullptr) return 0;
    const uint32_t rootOffset =
        static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(root.header) - image.data());
    if (!DbTablePrepare(image.data(), image.size(), rootOffset, &AnySchema)) return 0;
    int budget = 20000;
    ReadAll(DbTableRoot(image.data(), image.size()), 0, &budget);
    return 0;
}
