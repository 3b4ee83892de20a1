/*
 * Reads binary tables made of a header, a row of column descriptors and the columns' data packed
 * one after another in column order. BinaryTablePrepare must succeed first: it checks the sizes,
 * turns a file of the other byte order into native order in place and writes into each descriptor
 * where its data lie. The getters then go through GetColumn and walk the data by column type,
 * stopping at the column's end and returning a fallback for a missing cell. CFileCSV::PrepareTable
 * runs the preparation on a loaded file's buffer.
 */
#include "src/file/file_csv.h"

#include <algorithm>
#include <cstring>

#include "src/mission/scenario_state.h"
#include "src/stage/stage_id_names.h"

namespace {
namespace binary_table {

// Copies through memcpy because a column may start at any byte offset, for instance right after
// strings of odd length, where a direct 32-bit read would be misaligned.
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Swap32At(uint8_t* p) { Store32(p, __builtin_bswap32(Load32(p))); }
void Swap16At(uint8_t* p) {
    const uint16_t v = __builtin_bswap16(Load16(p));
    std::memcpy(p, &v, 2);
}

// Byte offsets of the words inside a column descriptor. The bytes before kTypeWord are not read
// here.
constexpr uint32_t kTypeWord = 48;
constexpr uint32_t kCountWord = 52;
constexpr uint32_t kSizeWord = 56;
constexpr uint32_t kDataWord = 60;
// Rows that a keyed entry's 16-bit row number can name.
constexpr uint32_t kBinaryTableKeyedRows = 0x10000;

bool IsText(uint32_t type) { return type == kBinColText || type == kBinColText2 || type == kBinColStageId; }
bool IsPooled(uint32_t type) { return type == kBinColPooledText || type == kBinColPooledText2; }
bool IsKeyed(uint32_t type) { return type == kBinColKeyedText || type == kBinColKeyedText2; }
// Columns that hold data for every row (a string, an index byte, a word or a condition list), as opposed to
// keyed text, which holds entries only for some rows, and types whose data are not interpreted.
bool StoresEveryRow(uint32_t type) {
    return IsText(type) || IsPooled(type) || type == kBinColInt || type == kBinColPair || type == kBinColCondition;
}

// A prepared column: its descriptor words and its data, which the preparation checked lie in the buffer.
struct Column {
    uint32_t type;
    uint32_t count;
    uint32_t byteSize;
    const uint8_t* data;
    const uint8_t* end() const { return data + byteSize; }
};

bool GetColumn(const void* table, uint32_t column, Column* out) {
    if (table == nullptr) return false;
    const auto* base = static_cast<const uint8_t*>(table);
    if (column >= Load32(base + 4)) return false;
    const uint8_t* d = base + kBinaryTableHeaderBytes + uint64_t{kBinaryTableColumnBytes} * column;
    out->type = Load32(d + kTypeWord);
    out->count = Load32(d + kCountWord);
    out->byteSize = Load32(d + kSizeWord);
    // The offset is signed and counts from the data word itself, not from the table start: a word
    // at byte 140 holding 20 means data at byte 160. The table holds no absolute addresses and
    // stays valid when moved as a whole.
    out->data = d + kDataWord + static_cast<int32_t>(Load32(d + kDataWord));
    return true;
}

// Needs a non-null table; the getters call GetColumn first, which rejects null.
bool RowInTable(const void* table, uint32_t row) {
    return row < Load32(static_cast<const uint8_t*>(table) + 8);
}

// The position after n zero-terminated strings from p, or null when the data ends first.
const uint8_t* SkipStrings(const uint8_t* p, const uint8_t* end, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        const void* zero = p < end ? std::memchr(p, 0, static_cast<size_t>(end - p)) : nullptr;
        if (zero == nullptr) return nullptr;
        p = static_cast<const uint8_t*>(zero) + 1;
    }
    return p;
}

// The string at p when it is terminated inside the data and not empty, else null.
const char* StringAt(const uint8_t* p, const uint8_t* end) {
    if (p == nullptr || p >= end || *p == 0) return nullptr;
    return std::memchr(p, 0, static_cast<size_t>(end - p)) != nullptr ? reinterpret_cast<const char*>(p) : nullptr;
}

// Turns one column's data to native order. Strings and the index bytes of pooled text need no
// swapping, so those types fall through. The integer loop has no end test of its own and relies on
// BinaryTablePrepare having checked that count words fit.
void SwapCells(uint8_t* data, uint32_t type, uint32_t count, uint32_t byteSize) {
    uint8_t* const end = data + byteSize;
    if (IsKeyed(type)) {
        uint8_t* p = data;
        for (uint32_t n = 0; n < count && end - p >= 2; ++n) {
            Swap16At(p);
            p += 2;
            void* zero = p < end ? std::memchr(p, 0, static_cast<size_t>(end - p)) : nullptr;
            if (zero == nullptr) break;
            p = static_cast<uint8_t*>(zero) + 1;
        }
    } else if (type == kBinColInt || type == kBinColPair) {
        for (uint32_t i = 0; i < count; ++i) Swap32At(data + 4 * uint64_t{i});
    } else if (type == kBinColCondition) {
        uint32_t ends = 0;
        for (uint8_t* p = data; ends < count && end - p >= 4; p += 4) {
            Swap32At(p);
            // Tested after the swap, since the end marker is recognised in native order only.
            if (Load32(p) == kBinCondEnd) ++ends;
        }
    }
}

// The term packs three arguments: the top bit, the 15 bits below it and the low 16 bits.
// 0x80030005 calls TestFlag(3, 5, 1).
int32_t TestTerm(uint32_t term) {
    return CScenarioState::TestFlag(static_cast<int32_t>((term >> 16) & 0x7FFF), static_cast<int32_t>(term & 0xFFFF),
                                    static_cast<int32_t>(term >> 31));
}

}  // namespace binary_table
}  // namespace

bool BinaryTablePrepare(void* table, uint32_t size) {
    using namespace binary_table;
    // The upper limit keeps every data offset within a signed 32-bit word.
    if (table == nullptr || size < kBinaryTableHeaderBytes || size > 0x7FFFFFFFu) return false;
    auto* base = static_cast<uint8_t*>(table);
    const uint32_t magic = Load32(base);
    bool swap;
    if (magic == kBinaryTableMagic) {
        swap = false;
    } else if (__builtin_bswap32(magic) == kBinaryTableMagic) {
        swap = true;
    } else {
        return false;
    }
    // Reads in the file's order without writing, so that a table refused by the checks below is
    // left untouched.
    auto read = [swap](const uint8_t* p) { return swap ? __builtin_bswap32(Load32(p)) : Load32(p); };

    // Check everything before anything is changed.
    const uint32_t columns = read(base + 4);
    const uint32_t rows = read(base + 8);
    const uint64_t firstData = kBinaryTableHeaderBytes + uint64_t{kBinaryTableColumnBytes} * columns;
    if (firstData > size) return false;
    // 64-bit, so that adding up 32-bit sizes cannot wrap round and slip past the size check.
    uint64_t position = firstData;
    bool cellPerRow = false;
    // Must visit the columns exactly as the second loop does, since the data positions checked
    // here are the ones stored there.
    for (uint32_t c = 0; c < columns; ++c) {
        const uint8_t* d = base + kBinaryTableHeaderBytes + uint64_t{kBinaryTableColumnBytes} * c;
        const uint32_t type = read(d + kTypeWord);
        const uint32_t count = read(d + kCountWord);
        const uint32_t byteSize = read(d + kSizeWord);
        if (position + byteSize > size) return false;
        if ((type == kBinColInt || type == kBinColPair) && uint64_t{count} * 4 > byteSize) return false;
        cellPerRow = cellPerRow || StoresEveryRow(type);
        position += byteSize;
    }
    // A row count the file cannot back would make each walk over the rows run for billions of empty rows.
    // Where a column stores a cell for every row, each row takes bytes in the file; keyed columns store only
    // the rows that have an entry, and their 16-bit row numbers name no row past kBinaryTableKeyedRows.
    if (rows > (cellPerRow ? size : std::max(size, kBinaryTableKeyedRows))) return false;

    if (swap) {
        // The magic is swapped as well, so preparing the same buffer again takes the native path
        // and does not swap the data back.
        for (uint32_t w = 0; w < 12; w += 4) Swap32At(base + w);
        for (uint32_t c = 0; c < columns; ++c) {
            uint8_t* d = base + kBinaryTableHeaderBytes + uint64_t{kBinaryTableColumnBytes} * c;
            Swap32At(d + kTypeWord);
            Swap32At(d + kCountWord);
            Swap32At(d + kSizeWord);
        }
    }
    Store32(base + 12, 4);
    position = firstData;
    for (uint32_t c = 0; c < columns; ++c) {
        uint8_t* d = base + kBinaryTableHeaderBytes + uint64_t{kBinaryTableColumnBytes} * c;
        const uint64_t word = kBinaryTableHeaderBytes + uint64_t{kBinaryTableColumnBytes} * c + kDataWord;
        // The file's own value in this word is overwritten, which is why the swap above leaves it
        // out.
        Store32(d + kDataWord, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int64_t>(position) - static_cast<int64_t>(word))));
        const uint32_t byteSize = Load32(d + kSizeWord);
        // Runs after the descriptors were swapped, because type, count and size are read here in
        // native order.
        if (swap) SwapCells(base + position, Load32(d + kTypeWord), Load32(d + kCountWord), byteSize);
        position += byteSize;
    }
    return true;
}

// Entries are a 16-bit row number followed by a zero-terminated string, in ascending row order.
// With entries for rows 2, 5 and 9, a search for row 4 stops at 5 and returns null. Out-of-order
// entries would be missed.
const char* BinaryTableFindKeyed(const void* data, uint32_t byteSize, uint32_t row, uint32_t count) {
    using namespace binary_table;
    if (data == nullptr) return nullptr;
    const auto* p = static_cast<const uint8_t*>(data);
    const uint8_t* const end = p + byteSize;
    for (uint32_t n = 0; n < count; ++n) {
        if (end - p < 2) return nullptr;
        const uint32_t key = Load16(p);
        if (key == row) return StringAt(p + 2, end);
        if (key > row) return nullptr;
        p = SkipStrings(p + 2, end, 1);
        if (p == nullptr) return nullptr;
    }
    return nullptr;
}

const char* BinaryTableGetCell(const void* table, uint32_t column, uint32_t row) {
    using namespace binary_table;
    Column c;
    if (!GetColumn(table, column, &c) || !RowInTable(table, row)) return nullptr;
    // Text columns hold one string per row, so the walk passes all earlier rows' strings and its
    // cost grows with the row number.
    if (IsText(c.type)) return StringAt(SkipStrings(c.data, c.end(), row), c.end());
    if (IsPooled(c.type)) {
        // A pooled column is count distinct strings followed by one index byte per row. If the
        // row's byte is 2, two strings are skipped and the third is returned. The index bytes also
        // mark the end of the pool for the string search.
        const uint8_t* indexes = SkipStrings(c.data, c.end(), c.count);
        if (indexes == nullptr || row >= static_cast<uint64_t>(c.end() - indexes)) return nullptr;
        const uint32_t pick = indexes[row];
        if (pick >= c.count) return nullptr;
        return StringAt(SkipStrings(c.data, indexes, pick), indexes);
    }
    if (IsKeyed(c.type)) return BinaryTableFindKeyed(c.data, c.byteSize, row, c.count);
    return nullptr;
}

// -1 stands for a wrong type, a missing row or a missing column, and a stored -1 looks the same to
// the caller.
int32_t BinaryTableGetInt(const void* table, uint32_t column, uint32_t row) {
    using namespace binary_table;
    Column c;
    if (!GetColumn(table, column, &c) || c.type != kBinColInt || !RowInTable(table, row) || row >= c.count) return -1;
    return static_cast<int32_t>(Load32(c.data + 4 * uint64_t{row}));
}

// Leaves high and low unwritten when there is no such cell, so callers must set them beforehand. A
// word of 0x00120034 gives high 0x12 and low 0x34.
void BinaryTableGetPair(const void* table, uint32_t column, uint32_t row, uint16_t* high, uint16_t* low) {
    using namespace binary_table;
    Column c;
    if (!GetColumn(table, column, &c) || c.type != kBinColPair || !RowInTable(table, row) || row >= c.count) return;
    const uint32_t v = Load32(c.data + 4 * uint64_t{row});
    if (high != nullptr) *high = static_cast<uint16_t>(v >> 16);
    if (low != nullptr) *low = static_cast<uint16_t>(v);
}

// Compares the cell with the stage names one by one, case-sensitively, and returns the index of
// the first equal name. Null entries in the name table are passed over.
int32_t BinaryTableGetStageIndex(const void* table, uint32_t column, uint32_t row) {
    if (BinaryTableColumnType(table, column) != kBinColStageId) return -1;
    const char* cell = BinaryTableGetCell(table, column, row);
    if (cell == nullptr) return -1;
    for (int32_t i = 0; i < kStageIdNameCount; ++i)
        if (StageIdNameTable[i] != nullptr && std::strcmp(StageIdNameTable[i], cell) == 0) return i;
    return -1;
}

namespace {
namespace binary_table {

// The first word of the row's condition list, or null when the column holds no list for the row.
const uint8_t* ConditionList(const void* table, uint32_t column, uint32_t row, const uint8_t** endOut) {
    Column c;
    if (!GetColumn(table, column, &c) || c.type != kBinColCondition || !RowInTable(table, row)) return nullptr;
    const uint8_t* p = c.data;
    const uint8_t* const end = c.end();
    // Lists lie back to back, each closed by kBinCondEnd, so row n starts after the n-th marker.
    // In "T1 end T2 and T3 end" row 1 starts at T2.
    for (uint32_t passed = 0; passed < row; p += 4) {
        if (end - p < 4) return nullptr;
        if (Load32(p) == kBinCondEnd) ++passed;
    }
    // Guarantees one whole word at the returned position, which both callers read without a check
    // of their own.
    if (end - p < 4) return nullptr;
    *endOut = end;
    return p;
}

}  // namespace binary_table
}  // namespace

int32_t BinaryTableTestCondition(const void* table, uint32_t column, uint32_t row, int32_t valueWhenEmpty) {
    using namespace binary_table;
    const uint8_t* end = nullptr;
    const uint8_t* p = ConditionList(table, column, row, &end);
    if (p == nullptr) return 0;  // the column holds no list for this row
    const uint32_t first = Load32(p);
    if (first == kBinCondEnd) return valueWhenEmpty;
    int32_t verdict = TestTerm(first);
    p += 4;
    // Operators apply strictly left to right with no precedence: "A or B and C" is (A or B) and C,
    // so with A true and B and C false the result is 0. An operator that is neither and nor or is
    // skipped together with its term.
    for (int32_t pairs = 0; pairs < kBinCondMaxPairs && end - p >= 8; ++pairs, p += 8) {
        const uint32_t op = Load32(p);
        if (op == kBinCondEnd) break;
        const uint32_t term = Load32(p + 4);
        if (op == kBinCondAnd) {
            verdict = (verdict != 0 && TestTerm(term) != 0) ? 1 : 0;
        } else if (op == kBinCondOr) {
            verdict = (verdict != 0 || TestTerm(term) != 0) ? 1 : 0;
        }
    }
    return verdict;
}

// Returns -1 when there is no list for the row, 0 when the list is empty and 1 when it has a term;
// term is written only in the last case.
int32_t BinaryTableFirstConditionTerm(const void* table, uint32_t column, uint32_t row, uint32_t* term) {
    const uint8_t* end = nullptr;
    const uint8_t* p = binary_table::ConditionList(table, column, row, &end);
    if (p == nullptr) return -1;
    const uint32_t first = binary_table::Load32(p);
    if (first == kBinCondEnd) return 0;
    if (term != nullptr) *term = first;
    return 1;
}

// Reads the header in native order, so the count is meaningful only once the table has been
// prepared.
uint32_t BinaryTableRowCount(const void* table) {
    return table != nullptr ? binary_table::Load32(static_cast<const uint8_t*>(table) + 8) : 0;
}

uint32_t BinaryTableColumnCount(const void* table) {
    return table != nullptr ? binary_table::Load32(static_cast<const uint8_t*>(table) + 4) : 0;
}

uint32_t BinaryTableColumnType(const void* table, uint32_t column) {
    binary_table::Column c;
    return binary_table::GetColumn(table, column, &c) ? c.type : kBinColNone;
}

CFileCSV::CFileCSV(const char* path, uint32_t category, uint32_t mode) : CFileBase(path, category, mode, 0) {}

void* CFileCSV::PrepareTable() {
    if (result != 1 || buffer == nullptr) return nullptr;
    // The result is the load buffer itself, not a copy, so it must not be used after the buffer is
    // freed.
    return BinaryTablePrepare(buffer, size) ? buffer : nullptr;
}
