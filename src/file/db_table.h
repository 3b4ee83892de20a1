// Typed database tables: one root table per file, a grid of typed cells in a column-major or a row-major
// body, nested tables inside the same file, little-endian with offsets counted from the file's start.
// DbTablePrepare checks every table reachable from the root against the file and then, once, turns the
// row-major string indexes and nested-table offsets into addresses; the readers take cells by row and
// column, converting to the type asked for, and answer zero, false or the empty string for anything out
// of range. Nothing is copied: the readers work on the file image in place.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kDbRootOffsetWord = 16;
constexpr uint32_t kDbHeaderBytes = 80;
constexpr uint32_t kDbFlagTableIdMask = 0x00FFFFFF;
constexpr uint32_t kDbFlagRowMajor = 1u << 24;
constexpr uint32_t kDbFlagVerified = 1u << 30;
constexpr uint32_t kDbFlagPrepared = 1u << 31;
constexpr uint32_t kDbAllRows = 0xFFFFFFFFu;
constexpr uint32_t kDbColumnAbsent = 0xFFFFFFFFu;

// Column-major type codes (the column-type bytes).
enum : uint8_t {
    kDbColU32 = 0,
    kDbColU16 = 1,
    kDbColU8 = 2,
    kDbColS32 = 3,
    kDbColS16 = 4,
    kDbColS8 = 5,
    kDbColBits = 6,
    kDbColF32 = 7,
    kDbColU64 = 8,
    kDbColNested = 9,
    kDbColS64 = 10,
    kDbColF64 = 11,
    kDbColNone = 12,
    kDbColU32b = 13,
};
// Row-major type codes (the descriptors' type words).
enum : uint32_t {
    kDbRowU64 = 1,
    kDbRowU32 = 2,
    kDbRowU16 = 3,
    kDbRowU8 = 4,
    kDbRowS64 = 5,
    kDbRowS32 = 6,
    kDbRowS16 = 7,
    kDbRowS8 = 8,
    kDbRowF64 = 9,
    kDbRowF32 = 10,
    kDbRowString = 12,
    kDbRowNested = 13,
    kDbRowVector4 = 27,
};

struct DbTableHeader {
    uint32_t rowCount;
    uint32_t columnCount;
    uint32_t stringCount;
    uint32_t rowLookupDefault;
    uint32_t rowNames;
    uint32_t rowPresence;
    uint32_t columnTypes;
    uint32_t layout;
    uint32_t flags;
    uint32_t strings;
    uint32_t columnNames;
    uint32_t columnLookupDefault;
    uint32_t unused[6];
    uint32_t descriptors;
    uint32_t arrayFields;
};
static_assert(sizeof(DbTableHeader) == kDbHeaderBytes);

struct DbColumnDescriptor {
    uint32_t type;
    uint32_t offset;  // kDbColumnAbsent when the column is absent
    uint32_t extra;
    uint32_t unused;
};
static_assert(sizeof(DbColumnDescriptor) == 16);

struct DbArrayField {
    uint32_t elementCount;
    uint32_t columns;  // offset of elementCount column indexes; 0: every element reads column 0
    uint8_t unused[24];
};
static_assert(sizeof(DbArrayField) == 32);

// The read view of one table: the file image and one of its headers (null: an empty table).
struct DbTable {
    const uint8_t* base = nullptr;
    const DbTableHeader* header = nullptr;
};

// One expected row-major column of a schema.
struct DbSchemaColumn {
    uint32_t column;
    uint32_t type;
    uint32_t offset;
    uint32_t extra;
    uint32_t spare;
};

// A growable array of expected columns; its buffer comes from the engine allocator.
class DbSchemaList {
public:
    DbSchemaList() = default;
    ~DbSchemaList();
    DbSchemaList(const DbSchemaList&) = delete;
    DbSchemaList& operator=(const DbSchemaList&) = delete;
    bool Reserve(uint32_t capacity);
    bool Append(const DbSchemaColumn& column);
    void Release();
    uint32_t Count() const { return m_count; }
    const DbSchemaColumn& operator[](uint32_t i) const { return m_items[i]; }

private:
    DbSchemaColumn* m_items = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
};

// Fills the list with the columns a table id expects.
using DbSchemaCallback = void (*)(DbSchemaList* list);
// The schema callback registered for a table id, or null.
using DbSchemaLookup = DbSchemaCallback (*)(uint32_t tableId);

// The root table of a file image of size bytes; an empty view when the root offset does not fit.
DbTable DbTableRoot(const void* image, size_t size);
// Checks the whole file reachable from the header at headerOffset (every offset, count, string, nested
// table and the nesting itself, which must not loop) and, when it is sound, prepares it: row-major string
// indexes and nested offsets become addresses, verified schemas set bit 30, and every header gets bit 31.
// False refuses the file (nothing is changed then). A header already marked prepared is refused, so that
// a file cannot pretend to hold addresses.
bool DbTablePrepare(void* image, size_t size, uint32_t headerOffset, DbSchemaLookup schemas);
// The same check of the whole file without preparing it: nothing in the image changes. True when the file
// holds together.
bool DbTableCheck(const void* image, size_t size, uint32_t headerOffset);
// True when a row-major table matches the columns the callback lists (see the readers' fast path).
bool DbTableCheckSchema(const uint8_t* base, const DbTableHeader* header, DbSchemaCallback callback);

// Cell readers. The signed and unsigned reader of one width return the same bits.
uint8_t DbTableGetU8(DbTable t, uint32_t row, uint32_t column);
int8_t DbTableGetS8(DbTable t, uint32_t row, uint32_t column);
uint16_t DbTableGetU16(DbTable t, uint32_t row, uint32_t column);
int16_t DbTableGetS16(DbTable t, uint32_t row, uint32_t column);
uint32_t DbTableGetU32(DbTable t, uint32_t row, uint32_t column);
int32_t DbTableGetS32(DbTable t, uint32_t row, uint32_t column);
uint64_t DbTableGetU64(DbTable t, uint32_t row, uint32_t column);
int64_t DbTableGetS64(DbTable t, uint32_t row, uint32_t column);
float DbTableGetFloat(DbTable t, uint32_t row, uint32_t column);
double DbTableGetDouble(DbTable t, uint32_t row, uint32_t column);
bool DbTableGetBool(DbTable t, uint32_t row, uint32_t column);
const char* DbTableGetText(DbTable t, uint32_t row, uint32_t column);
const char* DbTableGetTextAlt(DbTable t, uint32_t row, uint32_t column);
// The nested table of a cell: a code-9 offset or a code-13 address; an empty view for none.
DbTable DbTableGetNested(DbTable t, uint32_t row, uint32_t column);

void DbTableGetVector4(DbTable t, uint32_t row, uint32_t field, float out[4]);
void DbTableGetColor(DbTable t, uint32_t row, uint32_t field, uint8_t out[4]);
uint8_t DbTableGetArrayU8(DbTable t, uint32_t row, uint32_t field, uint32_t element);
float DbTableGetArrayFloat(DbTable t, uint32_t row, uint32_t field, uint32_t element);

uint32_t DbTableFindRow(DbTable t, const char* name);
// The name of a row; null when the table has no row names or the row is past them.
const char* DbTableRowName(DbTable t, uint32_t row);
uint32_t DbTableFindColumn(DbTable t, const char* name);
const char* DbTableStringByIndex(DbTable t, uint32_t index);
// Whether a walk over the rows visits the row.
bool DbTableRowPresent(DbTable t, uint32_t row);
uint32_t DbTableRowCount(DbTable t);
uint32_t DbTableColumnCount(DbTable t);
// The one shared empty string.
const char* DbEmptyString();
