// Reads arbitrary bytes as the placement tool's comma-separated text: any read outside a row, a cell or a
// destination is a finding, and so is a table whose flat index disagrees with its rows or a copy that is not
// terminated inside its destination.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/system/debug_output.h"
#include "src/tool_src/csv.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vqd::debug_set_enabled(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CCsv csv;
    if (!csv.Parse(text.c_str())) std::abort();
    uint32_t flat = 0;
    for (uint32_t r = 0; r < csv.GetRowCount(); ++r) {
        const char* line = csv.GetLine(r);
        if (line != nullptr && std::strchr(line, '\n') != nullptr) std::abort();
        for (uint32_t c = 0; c < csv.GetColumnCount(r); ++c, ++flat) {
            const char* cell = csv.GetCell(r, c);
            if (cell != csv.GetCellByIndex(flat)) std::abort();
            if (cell != nullptr && (std::strchr(cell, ',') != nullptr || cell[0] == '\0')) std::abort();
            if (csv.GetCellValue(r, c) != csv.GetCellValueByIndex(flat)) std::abort();
            char small[4];
            std::memset(small, 'x', sizeof small);
            csv.CopyCell(small, sizeof small, r, c);
            if (std::memchr(small, '\0', sizeof small) == nullptr) std::abort();
            char copy[64];
            csv.CopyCellByIndex(copy, sizeof copy, flat);
            CCsv::StripQuotes(copy);
        }
        char row[8];
        csv.CopyLine(row, sizeof row, r);
        if (std::memchr(row, '\0', sizeof row) == nullptr) std::abort();
    }
    if (flat != csv.GetCellTotal()) std::abort();
    if (csv.GetCellByIndex(flat) != nullptr || csv.GetCell(csv.GetRowCount(), 0) != nullptr) std::abort();
    return 0;
}
