// A table of UTF-16 text cells read from tab- or comma-separated text in one of four encodings,
// addressed by (column, row) from 0; only the cells the text names exist, absent cells read as empty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/avl_tree.h"

namespace vqd {

class isl_allocator;
struct csv_document;

constexpr uint32_t kCsvFail = 0x80004005;  // E_FAIL

// Parse flags.
constexpr uint32_t kCsvComma = 0x1;      // comma-separated; clear: tab-separated
constexpr uint32_t kCsvSjis = 0x100;     // Shift-JIS (code page 932)
constexpr uint32_t kCsvLatin1 = 0x200;   // single-byte text, each byte one UTF-16 unit
constexpr uint32_t kCsvUtf16 = 0x400;    // UTF-16 little-endian, must begin with FF FE
constexpr uint32_t kCsvUtf8 = 0x800;     // UTF-8, must begin with EF BB BF
constexpr uint32_t kCsvEncodingMask = 0xF00;

// Room of the field buffer while parsing: longer fields keep their first 8,191 characters.
constexpr size_t kCsvFieldCapacity = 8192;
// Flags of the file buffer: two zero bytes after the data.
constexpr uint32_t kCsvLoadBufferFlags = 0x20000000;

// One cell, a member of both trees of its document at once.
struct csv_cell {
    avl_link column_link;  // ordered by (column << 32 | row)
    avl_link row_link;     // ordered by (row << 32 | column)
    uint32_t row;
    uint32_t column;
    csv_document* document;
    char16_t* text;  // zero-terminated, from the document's allocator, or null
};

struct csv_document {
    int32_t reference_count;
    uint32_t flags;  // the parse flags with the settled encoding
    isl_allocator* allocator;  // of the cells and their texts
    uint64_t column_tree;
    uint64_t row_tree;
};

csv_document* csv_create(isl_allocator* allocator);
// A document filled from the file, or null when it cannot be created, read or parsed.
csv_document* csv_create_from_file(const char* path, uint32_t flags, isl_allocator* allocator);
// The parse result, or kCsvFail when the file cannot be read.
uint32_t csv_load_file(csv_document* document, const char* path, uint32_t flags);
// Parses size bytes of data (which should end with a zero character); 0, or kCsvFail when a UTF-16 or
// UTF-8 text lacks its byte-order mark.
uint32_t csv_parse(csv_document* document, const void* data, size_t size, uint32_t flags);

// One fixed encoding and separator each, over zero-terminated text; 0 or kCsvFail (missing mark).
uint32_t csv_parse_tsv_latin1(csv_document* document, const char* text);
uint32_t csv_parse_csv_latin1(csv_document* document, const char* text);
uint32_t csv_parse_tsv_sjis(csv_document* document, const char* text);
uint32_t csv_parse_csv_sjis(csv_document* document, const char* text);
uint32_t csv_parse_tsv_utf8(csv_document* document, const char* text);
uint32_t csv_parse_csv_utf8(csv_document* document, const char* text);
uint32_t csv_parse_tsv_utf16(csv_document* document, const char16_t* text);
uint32_t csv_parse_csv_utf16(csv_document* document, const char16_t* text);

// Drops one reference; at zero frees every cell and the document. The remaining count.
int32_t csv_release(csv_document* document);
void csv_clear(csv_document* document);

csv_cell* csv_find_cell(csv_document* document, uint32_t column, uint32_t row);
// A new empty cell in both trees, or null when out of memory (or when the cell already exists).
csv_cell* csv_add_cell(csv_document* document, uint32_t column, uint32_t row);
csv_cell* csv_get_or_add_cell(csv_document* document, uint32_t column, uint32_t row);
void csv_remove_cell(csv_document* document, uint32_t column, uint32_t row);

// Replace a cell's text (creating the cell); a null text removes the cell.
void csv_set_latin1(csv_document* document, const char* text, uint32_t column, uint32_t row);
void csv_set_sjis(csv_document* document, const char* text, uint32_t column, uint32_t row);
void csv_set_utf16(csv_document* document, const char16_t* text, uint32_t column, uint32_t row);
void csv_set_utf8(csv_document* document, const char* text, uint32_t column, uint32_t row);

// Cell text converted into out (size in bytes); the converter's result, 0 and "" for an empty cell.
int32_t csv_get_latin1(csv_document* document, char* out, size_t size, uint32_t column, uint32_t row);
int32_t csv_get_sjis(csv_document* document, char* out, size_t size, uint32_t column, uint32_t row);
int32_t csv_get_utf8(csv_document* document, char* out, size_t size, uint32_t column, uint32_t row);
// At most size / 2 - 1 units and a zero; the length of the out string.
int32_t csv_get_utf16(csv_document* document, char16_t* out, size_t size, uint32_t column, uint32_t row);
// The cell's text, or an empty string.
const char16_t* csv_get_text(csv_document* document, uint32_t column, uint32_t row);
int32_t csv_get_int(csv_document* document, uint32_t column, uint32_t row);
float csv_get_float(csv_document* document, uint32_t column, uint32_t row);

// The same getters for a cell in hand (null reads as empty).
int32_t csv_cell_get_latin1(const csv_cell* cell, char* out, size_t size);
int32_t csv_cell_get_sjis(const csv_cell* cell, char* out, size_t size);
int32_t csv_cell_get_utf8(const csv_cell* cell, char* out, size_t size);
int32_t csv_cell_get_utf16(const csv_cell* cell, char16_t* out, size_t size);

// 1 + the greatest row (column) of any cell; 0 when empty.
uint32_t csv_row_count(csv_document* document);
uint32_t csv_column_count(csv_document* document);

// The first row (column) from first_row (first_column) on whose cell equals text (substring 0) or
// contains it (substring 1); -1 when none.
int32_t csv_find_in_column(csv_document* document, const char16_t* text, uint32_t column, int substring,
                           uint32_t first_row);
int32_t csv_find_in_row(csv_document* document, const char16_t* text, uint32_t row, int substring,
                        uint32_t first_column);

// "A1", "BA3" ... ; "ERR" from column 287 on. Narrow: truncated to size - 1 bytes; wide: size / 2 - 1 units.
void csv_cell_name(char* out, size_t size, uint32_t column, uint32_t row);
void csv_cell_name_wide(char16_t* out, size_t size, uint32_t column, uint32_t row);

}  // namespace vqd
