/*
 * Loads the personality table and turns its rows into label copies that this class owns. Load only
 * creates the loader; IsReady has to be polled, and its first success reads the rows. CpuRowText
 * then resolves a row's label to text.
 */
#include "src/minigame/30Bakara/cpu_rows.h"

#include <cstring>
#include <new>

#include "src/msg/caption_lookup.h"

namespace mng_bakara {

namespace {

char* CopyCpuLabel(const char* s) {
    const size_t n = std::strlen(s);
    char* copy = new (std::nothrow) char[n + 1];
    if (copy != nullptr) std::memcpy(copy, s, n + 1);
    return copy;
}

void FreeCpuRow(CBakaraCpuRow* row) {
    if (row == nullptr) return;
    // Labels not yet filled are null, which delete[] accepts, so a half-built row can be freed
    // here too.
    for (char*& label : row->labels) {
        delete[] label;
        label = nullptr;
    }
    delete row;
}

}  // namespace

void CBakaraCpuFile::OnLoaded(uint32_t, int32_t, uint32_t) { table = PrepareTable(); }

int32_t CBakaraCpuRows::Load() {
    if (loader == nullptr)
        loader = new (std::nothrow) CBakaraCpuFile(kBakaraCpuFile, kCpuFileHeapCategory, kCpuFileLoadMode);
    return 1;
}

bool CBakaraCpuRows::IsReady() {
    // Without a loader there is nothing to wait for, so the list counts as ready, with whatever
    // rows it holds.
    if (loader != nullptr && !loader->IsLoaded()) return false;
    // The mark is set before reading, so a table that is refused is not tried again on each poll.
    // Rows already added through Append keep the file's rows out.
    if (read == 0) {
        read = 1;
        if (count == 0) ReadRows();
    }
    return true;
}

void CBakaraCpuRows::ReadRows() {
    const void* table = loader != nullptr ? loader->table : nullptr;
    if (table == nullptr) return;
    // Every column is read by position: a table with fewer than nine text columns is no personality list.
    if (BinaryTableColumnCount(table) < uint32_t(kCpuColumns)) return;
    // All nine types are checked before any cell is read, because the cells are used as C strings
    // below.
    for (uint32_t c = 0; c < uint32_t(kCpuColumns); ++c) {
        const uint32_t type = BinaryTableColumnType(table, c);
        if (type != kBinColText && type != kBinColPooledText && type != kBinColKeyedText && type != kBinColText2 &&
            type != kBinColPooledText2 && type != kBinColKeyedText2)
            return;
    }
    const uint32_t n = BinaryTableRowCount(table);
    // Rows past the thirtieth are ignored: a table of 40 gives the first 30.
    for (uint32_t r = 0; r < n && count < kCpuRowsMax; ++r) {
        const char* labels[kCpuColumns] = {};
        for (int32_t c = 0; c < kCpuColumns; ++c) {
            const char* cell = BinaryTableGetCell(table, uint32_t(c), r);
            labels[c] = cell != nullptr ? cell : "";
        }
        Append(labels);
    }
}

bool CBakaraCpuRows::Append(const char* const labels[kCpuColumns]) {
    if (count >= kCpuRowsMax) return false;
    CBakaraCpuRow* row = new (std::nothrow) CBakaraCpuRow;
    if (row == nullptr) return false;
    for (int32_t c = 0; c < kCpuColumns; ++c) {
        row->labels[c] = CopyCpuLabel(labels[c] != nullptr ? labels[c] : "");
        // A row enters the list complete or not at all, so readers need not check its labels for
        // null.
        if (row->labels[c] == nullptr) {
            FreeCpuRow(row);
            return false;
        }
    }
    rows[count++] = row;
    return true;
}

void CBakaraCpuRows::Release() {
    for (int32_t i = count - 1; i >= 0; --i) {
        FreeCpuRow(rows[i]);
        rows[i] = nullptr;
    }
    // Clearing read along with the count lets a new Load fill the list again.
    count = 0;
    read = 0;
    delete loader;
    loader = nullptr;
}

const char* CpuRowText(const CBakaraCpuRow* row, int32_t column) {
    if (row == nullptr || column < 0 || column >= kCpuColumns) return nullptr;
    const char* text = FindStrTbl4Text(kCpuTextGroup, row->labels[column], 0);
    return text != nullptr ? text : "";
}

}  // namespace mng_bakara
