// Binary tables: a 16-byte header, one 64-byte descriptor per column and the columns' data one after
// another, written big-endian. BinaryTablePrepare checks a delivered table against its buffer, swaps it to
// host order in place (once) and links every column to its data by a self-relative offset; the readers
// then take cells by column and row. CFileCSV is the loader base of every table kind.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

constexpr uint32_t kBinaryTableMagic = 0x20070319;
constexpr uint32_t kBinaryTableHeaderBytes = 16;
constexpr uint32_t kBinaryTableColumnBytes = 64;

// Column types.
enum : uint32_t {
    kBinColText = 0,
    kBinColPooledText = 1,
    kBinColKeyedText = 2,
    kBinColText2 = 3,
    kBinColPooledText2 = 4,
    kBinColKeyedText2 = 5,
    kBinColInt = 6,
    kBinColCondition = 7,
    kBinColStageId = 8,
    kBinColPair = 9,
};
// Condition words.
constexpr uint32_t kBinCondEnd = 0xFFFFFFFFu;
constexpr uint32_t kBinCondAnd = 0xFFFFFFFEu;
constexpr uint32_t kBinCondOr = 0xFFFFFFFDu;
constexpr int32_t kBinCondMaxPairs = 100;
// The type answered for a column the table does not have.
constexpr uint32_t kBinColNone = 0xFFFFFFFFu;

struct BinaryTableHeader {
    uint32_t magic;
    uint32_t columnCount;
    uint32_t rowCount;
    int32_t descriptorOffset;  // from this word; 4 once prepared
};
static_assert(sizeof(BinaryTableHeader) == kBinaryTableHeaderBytes);

struct BinaryTableColumn {
    uint8_t unused[48];
    uint32_t type;
    uint32_t count;
    uint32_t byteSize;
    int32_t dataOffset;  // from this word, written by the preparation
};
static_assert(sizeof(BinaryTableColumn) == kBinaryTableColumnBytes);

// Checks the table against its size, then (unless already in host order) swaps it, and links its columns:
// true when the table may be read. A table whose magic is neither order, whose row count exceeds the
// buffer's size in bytes (65536 rows when only keyed or uninterpreted columns store none per row), whose
// descriptors or columns run past the buffer, or whose integer or pair cells do not fit their column is
// refused and left unlinked.
// Preparing a prepared table again changes nothing.
bool BinaryTablePrepare(void* table, uint32_t size);

// Readers of a prepared table (null table: the empty answer). Column and row are checked against the
// header and the column's data; anything outside gives the empty answer.
const char* BinaryTableGetCell(const void* table, uint32_t column, uint32_t row);
int32_t BinaryTableGetInt(const void* table, uint32_t column, uint32_t row);
void BinaryTableGetPair(const void* table, uint32_t column, uint32_t row, uint16_t* high, uint16_t* low);
int32_t BinaryTableGetStageIndex(const void* table, uint32_t column, uint32_t row);
int32_t BinaryTableTestCondition(const void* table, uint32_t column, uint32_t row, int32_t valueWhenEmpty);
// The first term of a row's condition list: 1 with *term set, 0 for an empty list, -1 when the column is no
// condition column or holds no list for the row (term untouched then).
int32_t BinaryTableFirstConditionTerm(const void* table, uint32_t column, uint32_t row, uint32_t* term);
// The keyed-text lookup over a column's data of byteSize bytes holding count entries.
const char* BinaryTableFindKeyed(const void* data, uint32_t byteSize, uint32_t row, uint32_t count);
uint32_t BinaryTableRowCount(const void* table);
uint32_t BinaryTableColumnCount(const void* table);
// The column's type word, or kBinColNone.
uint32_t BinaryTableColumnType(const void* table, uint32_t column);

// The loader base of the table kinds: CFileBase with path, heap category and load mode, asynchronous, no
// caller buffer. Its data hook is the base's; kinds keep their table from PrepareTable.
class CFileCSV : public CFileBase {
public:
    CFileCSV(const char* path, uint32_t heapCategory, uint32_t loadMode);

protected:
    // For a data hook: the delivered buffer as a prepared table, or null when the load failed or the table
    // was refused.
    void* PrepareTable();
};
