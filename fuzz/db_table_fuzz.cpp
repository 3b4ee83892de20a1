// Prepares arbitrary bytes as a typed database file and, when it is accepted, reads every cell of the
// root table and of the tables nested in it (a bounded walk) with every reader: any read or write outside
// the image is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/file/db_table.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/db_table_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

// Ignores the id it is given and returns the same two-entry schema, so an id taken from arbitrary
// bytes still gets a usable field list.
DbSchemaCallback AnySchema(uint32_t) {
    return [](DbSchemaList* list) {
        list->Append({0, kDbRowU32, 0, 0, 0});
        list->Append({1, kDbRowString, 8, 0, 0});
    };
}

// Results are folded into this volatile so that the compiler can't drop the reads being tested.
volatile uint64_t g_sink;

// Column-major and row-major tables with names, strings, a presence bit array, arrays and a nested table.
std::vector<std::string> Seeds() {
    using namespace zelk_test;
    auto col = [](uint8_t code, std::string cells) {
        DbColumnMajor c;
        c.code = code;
        c.cells = std::move(cells);
        return c;
    };
    std::vector<std::string> out;
    {
        DbFileWriter w;
        DbTableSpec inner;
        inner.row_count = 1;
        inner.strings = {"inner text"};
        inner.columns = {col(kDbColU32, db_cells<uint32_t>({0}))};
        // The inner table goes in first because the outer table's nested column stores the offset
        // returned here.
        const uint32_t innerAt = w.add_table(inner);
        DbTableSpec t;
        t.row_count = 2;
        t.row_names = {"name", "other"};
        t.column_names = {"a", "b", "c", "d", "e"};
        t.strings = {"s0", "s1", "\x01"};
        t.presence = 0;
        t.presence_bits = {1};
        // Columns hold one cell per row, except the bit column, which packs both rows into one
        // word (3 sets the two lowest bits). 1e20f exceeds any 64-bit integer, so integer reads of
        // that column meet an out-of-range value.
        t.columns = {col(kDbColU16, db_cells<uint16_t>({7, 3})), col(kDbColF32, db_cells<float>({-2.5f, 1e20f})),
                     col(kDbColS8, db_cells<int8_t>({-1, 5})), col(kDbColNested, db_cells<uint64_t>({innerAt, 0})),
                     col(kDbColBits, db_cells<uint32_t>({3}))};
        t.arrays = {{{0, 1}, 2}};
        w.set_root(w.add_table(t));
        out.push_back(w.bytes);
    }
    {
        DbFileWriter w;
        DbTableSpec t;
        t.row_major = true;
        t.row_count = 2;
        t.strings = {"zero", "one"};
        // The absent field has no bytes in the record; the others fill offsets 0, 4, 6, 8 and 16,
        // matching the writes below.
        t.fields = {{kDbRowU32, 0, 0}, {kDbRowU16, 4, 0}, {kDbRowU8, kDbColumnAbsent, 0}, {kDbRowString, 8, 0},
                    {kDbRowVector4, 16, 0}, {kDbRowS8, 6, 0}};
        for (uint32_t r = 0; r < 2; ++r) {
            std::string record;
            db_put<uint32_t>(record, 0, 0x11223344u + r);
            db_put<uint16_t>(record, 4, static_cast<uint16_t>(40 + r));
            db_put<int8_t>(record, 6, -1);
            db_put<uint64_t>(record, 8, r);
            for (int k = 0; k < 4; ++k) db_put<float>(record, 16 + 4 * uint32_t(k), float(k));
            t.records.push_back(record);
        }
        w.set_root(w.add_table(t));
        out.push_back(w.bytes);
    }
    return out;
}

// Nested offsets come from the input and may form a cycle, so depth stops the recursion after nine
// levels, while the shared budget bounds the whole walk.
void ReadAll(DbTable t, int depth, int* budget) {
    if (t.header == nullptr || depth > 8 || *budget <= 0) return;
    // Goes one past the last row and column to test the readers' bounds: 2 rows give indices 0 to
    // 2. Comparing before adding 1 keeps a count of 0xFFFFFFFF from wrapping to 0.
    const uint32_t rows = DbTableRowCount(t) < 64 ? DbTableRowCount(t) + 1 : 64;
    const uint32_t columns = DbTableColumnCount(t) < 32 ? DbTableColumnCount(t) + 1 : 32;
    g_sink = g_sink + DbTableFindRow(t, "name") + DbTableFindColumn(t, "") + std::strlen(DbTableStringByIndex(t, 0));
    for (uint32_t r = 0; r < rows; ++r) {
        g_sink = g_sink + DbTableRowPresent(t, r);
        for (uint32_t c = 0; c < columns && --*budget > 0; ++c) {
            // Each getter is tried on the cell whatever its column type. Floating results are
            // compared, not cast, since converting NaN or an out-of-range value to an integer is
            // undefined.
            g_sink = g_sink + DbTableGetU64(t, r, c) + static_cast<uint64_t>(DbTableGetS8(t, r, c)) +
                     static_cast<uint64_t>(DbTableGetDouble(t, r, c) != 0.0) + DbTableGetBool(t, r, c) +
                     std::strlen(DbTableGetText(t, r, c)) + static_cast<uint64_t>(DbTableGetFloat(t, r, c) > 0.0f);
            // Both buffers start uninitialised and are read below, which relies on the getters
            // filling them even for cells past the end.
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

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The copy is writable, unlike the fuzzer's input, and its exact size lets a sanitizer catch
    // an overrun.
    std::vector<uint8_t> image(data, data + size);
    const DbTable root = DbTableRoot(image.data(), image.size());
    if (root.header == nullptr) return 0;
    const uint32_t rootOffset =
        static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(root.header) - image.data());
    // Cells are read only after preparation succeeds; a rejected image is a normal outcome.
    if (!DbTablePrepare(image.data(), image.size(), rootOffset, &AnySchema)) return 0;
    int budget = 20000;
    ReadAll(DbTableRoot(image.data(), image.size()), 0, &budget);
    return 0;
}
