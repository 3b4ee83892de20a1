/*
 * Runs a small state machine over the source units, gathers each field in a stack buffer and files
 * it as a cell that owns its UTF-16 text. The parse entry points settle encoding and separator,
 * then all meet in one template, which stores through the same find-or-add and text replacement
 * steps as the setters. Every cell hangs in two trees with the same membership, one sorted by
 * column and one by row, so adding and removing must always touch both. Lookups use the column
 * tree; the row tree supplies the row count. Parsing adds to or overwrites what the document
 * already holds and does not clear it first.
 */
#include "engine/system/csv_document.h"

#include <climits>
#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/format.h"
#include "engine/base/library_context.h"
#include "engine/base/number_parse.h"
#include "engine/base/text_encoding.h"
#include "engine/system/csl_buffer.h"

namespace vqd {
namespace {

// The high half decides the order and the low half breaks ties: column 2, row 5 gives
// 0x0000000200000005, so all of column 2 sorts by row ahead of column 3.
uint64_t column_key(uint32_t column, uint32_t row) { return static_cast<uint64_t>(column) << 32 | row; }
uint64_t row_key(uint32_t column, uint32_t row) { return static_cast<uint64_t>(row) << 32 | column; }

// Compares rather than subtracts, since a 64-bit difference would not fit the int result.
int compare_keys(uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The key is computed from the cell's own column and row at each comparison, so those two fields
// must not change while the cell is in a tree.
struct column_traits {
    using node_type = csv_cell;
    using key_type = uint64_t;
    static avl_link* link(csv_cell* c) { return &c->column_link; }
    static uint64_t key(const csv_cell* c) { return column_key(c->column, c->row); }
    static int compare(uint64_t key, const csv_cell* c) { return compare_keys(key, column_key(c->column, c->row)); }
};

struct row_traits {
    using node_type = csv_cell;
    using key_type = uint64_t;
    static avl_link* link(csv_cell* c) { return &c->row_link; }
    static uint64_t key(const csv_cell* c) { return row_key(c->column, c->row); }
    static int compare(uint64_t key, const csv_cell* c) { return compare_keys(key, row_key(c->column, c->row)); }
};

using column_tree = avl_tree<column_traits>;
using row_tree = avl_tree<row_traits>;

constexpr char16_t kEmpty[1] = {0};

// The cell with the greatest key: a search for the largest key ends at it.
template <typename Tree>
csv_cell* last_cell(uint64_t* root) {
    // With no exact hit the search has kept to the greater side all the way down, so the last node
    // on the path is the maximum. An empty tree leaves the path empty and gives null.
    avl_path path;
    if (csv_cell* hit = Tree::find(root, UINT64_MAX, path)) return hit;
    return path.count != 0 ? Tree::object(path.node(path.count - 1)) : nullptr;
}

// The converters take an int size; a larger size_t is capped at INT_MAX instead of turning
// negative in the cast.
int clamp_int(size_t size) { return size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size); }

size_t wide_length(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Length counts units without the terminator; one more is allocated and set to zero here, so the
// source need not be terminated at that point.
char16_t* copy_wide(isl_allocator* allocator, const char16_t* text, size_t length) {
    auto* copy = static_cast<char16_t*>(allocator->allocate((length + 1) * sizeof(char16_t), 16));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length * sizeof(char16_t));
    copy[length] = 0;
    return copy;
}

using narrow_to_utf16_fn = int (*)(char16_t* out, int size, const char* in);

// A fresh UTF-16 string of the allocator holding the narrow text converted; null when out of memory.
char16_t* convert_narrow(isl_allocator* allocator, narrow_to_utf16_fn convert, const char* text) {
    // Converts in two passes: this call, with no output buffer, only measures, and the second
    // fills a block of that many units plus one for the zero. A negative measure counts as failure
    // and gives null, as running out of memory does.
    const int units = convert(nullptr, 0, text);
    if (units < 0) return nullptr;
    const size_t room = static_cast<size_t>(units) + 1;
    auto* copy = static_cast<char16_t*>(allocator->allocate(room * sizeof(char16_t), 16));
    if (copy == nullptr) return nullptr;
    convert(copy, clamp_int(room), text);
    copy[units] = 0;
    return copy;
}

// Gives the cell a new text (null when it could not be made), freeing the old one.
void replace_text(csv_cell* cell, char16_t* text) {
    // The new text is an argument, so it is built before the old one is freed. That lets a caller
    // set a cell from its own current text. A null leaves the cell in place, reading as empty.
    isl_allocator* allocator = cell->document->allocator;
    allocator->free(cell->text);
    cell->text = text;
}

// Frees memory only; the cell must already be out of both trees.
void free_cell(csv_document* doc, csv_cell* cell) {
    doc->allocator->free(cell->text);
    doc->allocator->free(cell);
}

// Reads a unit of the source without assuming the source is aligned for it.
template <typename Ch>
Ch load_unit(const Ch* p) {
    Ch c;
    std::memcpy(&c, p, sizeof(Ch));
    return c;
}

// Ends a field: finds or makes its cell and sets its text from the field buffer.
void store_field(csv_document* doc, uint32_t column, uint32_t row, const char* field, narrow_to_utf16_fn convert) {
    // An existing cell at this position is reused, so parsing a second text into the document
    // overwrites the positions that text names and leaves the others.
    csv_cell* cell = csv_get_or_add_cell(doc, column, row);
    if (cell == nullptr) return;  // out of memory: the field is lost, parsing goes on
    replace_text(cell, convert_narrow(doc->allocator, convert, field));
}

// Overload chosen when the source is already UTF-16: the field is copied as it stands and the
// converter argument is ignored.
void store_field(csv_document* doc, uint32_t column, uint32_t row, const char16_t* field, narrow_to_utf16_fn) {
    csv_cell* cell = csv_get_or_add_cell(doc, column, row);
    if (cell == nullptr) return;
    replace_text(cell, copy_wide(doc->allocator, field, wide_length(field)));
}

// The grammar shared by every encoding; [p, end) holds the text, which also ends at a zero unit.
template <typename Ch>
void parse_fields(csv_document* doc, const Ch* p, const Ch* end, bool comma, narrow_to_utf16_fn convert) {
    // Scanning narrow text byte by byte works for the multi-byte encodings too: Shift-JIS trail
    // bytes start at 0x40 and UTF-8 continuation bytes at 0x80, both above the quote, comma, tab
    // and line-break codes.
    Ch field[kCsvFieldCapacity];
    size_t length = 0;
    bool quoted = false;
    uint32_t column = 0;
    uint32_t row = 0;
    auto add = [&](Ch c) {
        // One unit stays reserved for the zero that finish writes; units past the limit are
        // dropped while the scan goes on, so the following fields keep their positions.
        if (length < kCsvFieldCapacity - 1) field[length++] = c;
    };
    // Stores the buffer at the current position and empties it; moving column and row on is left
    // to the caller. For "a,b" and a newline, then "c" and a newline, the cells are a at (0,0), b
    // at (1,0) and c at (0,1).
    auto finish = [&]() {
        field[length] = 0;
        store_field(doc, column, row, field, convert);
        length = 0;
    };
    for (; p < end; ++p) {
        const Ch c = load_unit(p);
        if (c == 0) break;
        if (c == '"') {
            // A doubled quote inside quotes stands for one quote character, and the extra step
            // skips its second half. The source "x""y" with its outer quotes yields x"y. The
            // bounds test comes first so that the look-ahead stays below end.
            if (quoted && p + 1 < end && load_unit(p + 1) == '"') {
                add(c);
                ++p;
            } else {
                quoted = !quoted;
            }
        } else if (c == '\n') {
            if (quoted) {
                add(c);
            } else {
                // An empty line still stores a cell with empty text in column 0, so it counts as a
                // row.
                finish();
                column = 0;
                ++row;
            }
        } else if (c == '\r') {
            // dropped everywhere, also inside quotes
        } else if (c == '\t') {
            if (!comma) {
                finish();
                ++column;
            }
            // comma-separated text drops every tab
        } else if (c == ',' && comma && !quoted) {
            finish();
            ++column;
        } else {
            add(c);
        }
    }
}

// Returns the address of the zero unit itself, which serves as the exclusive end for the parsers.
// The text must not be null.
template <typename Ch>
const Ch* text_end(const Ch* text) {
    const Ch* p = text;
    while (load_unit(p) != 0) ++p;
    return p;
}

uint32_t parse_narrow(csv_document* doc, const char* text, const char* end, bool comma, narrow_to_utf16_fn convert) {
    parse_fields(doc, text, end, comma, convert);
    return 0;
}

uint32_t parse_utf8(csv_document* doc, const char* text, const char* end, bool comma) {
    // The length test comes first, so a shorter text is refused before its bytes are read. Parsing
    // then starts after the mark, which keeps it out of the first field.
    if (end - text < 3 || static_cast<unsigned char>(text[0]) != 0xEF ||
        static_cast<unsigned char>(text[1]) != 0xBB || static_cast<unsigned char>(text[2]) != 0xBF) {
        return kCsvFail;
    }
    parse_fields(doc, text + 3, end, comma, utf8_to_utf16);
    return 0;
}

uint32_t parse_utf16(csv_document* doc, const char16_t* text, const char16_t* end, bool comma) {
    // On a little-endian machine the bytes FF FE load as 0xFEFF. An empty text has no mark and
    // fails as well.
    if (end - text < 1 || load_unit(text) != 0xFEFF) return kCsvFail;
    parse_fields(doc, text + 1, end, comma, nullptr);
    return 0;
}

bool contains(const char16_t* haystack, const char16_t* needle) {
    // An empty needle matches any text; this is tested up front because the loop below never runs
    // for an empty haystack.
    if (needle[0] == 0) return true;
    for (const char16_t* h = haystack; *h != 0; ++h) {
        // The haystack's terminator differs from every nonzero needle unit, so the comparison
        // stops there without reading past the end.
        size_t i = 0;
        while (needle[i] != 0 && h[i] == needle[i]) ++i;
        if (needle[i] == 0) return true;
    }
    return false;
}

bool equal(const char16_t* a, const char16_t* b) {
    for (; *a == *b; ++a, ++b) {
        if (*a == 0) return true;
    }
    return false;
}

bool matches(const csv_cell* cell, const char16_t* text, int substring) {
    // A cell without text compares as an empty string, so an exact search for "" finds it.
    const char16_t* cell_text = cell->text != nullptr ? cell->text : kEmpty;
    return substring != 0 ? contains(cell_text, text) : equal(cell_text, text);
}

using utf16_to_narrow_fn = int (*)(char* out, int size, const char16_t* in);

int32_t cell_get_narrow(const csv_cell* cell, char* out, size_t size, utf16_to_narrow_fn convert) {
    // Missing cell and missing text are handled alike, without calling the converter; the output
    // is terminated only if it has room for a byte.
    if (cell == nullptr || cell->text == nullptr) {
        if (out != nullptr && size != 0) out[0] = '\0';
        return 0;
    }
    return convert(out, clamp_int(size), cell->text);
}

// Name of a cell: letters in base 25 for the column, then the row + 1.
size_t cell_name(char (&name)[32], uint32_t column, uint32_t row) {
    // The column part is at most two letters: 286 is 11 * 25 + 11 and gives "LL". From 287 on the
    // name is "ERR" without a row number.
    if (column >= 287) {
        std::memcpy(name, "ERR", 4);
        return 3;
    }
    size_t n = 0;
    // The leading letter is the plain quotient, so two-letter names begin at B: column 24 in row 2
    // is "Y3", and column 25 is "BA3".
    if (column / 25 != 0) name[n++] = static_cast<char>('A' + column / 25);
    name[n++] = static_cast<char>('A' + column % 25);
    return n + static_cast<size_t>(vqd::snprintf(name + n, static_cast<int32_t>(sizeof(name) - n), "%d",
                                                 static_cast<int32_t>(row + 1)));
}

}  // namespace

csv_document* csv_create(isl_allocator* allocator) {
    isl_allocator* context = g_library_context->current_allocator;
    // The document itself comes from the library context's current allocator; the one passed in
    // serves its cells, texts and file buffers, with the context's as the fallback for null.
    auto* doc = static_cast<csv_document*>(context->allocate(sizeof(csv_document), 16));
    if (doc == nullptr) return nullptr;
    *doc = csv_document{};
    doc->reference_count = 1;
    doc->allocator = allocator != nullptr ? allocator : context;
    return doc;
}

csv_document* csv_create_from_file(const char* path, uint32_t flags, isl_allocator* allocator) {
    csv_document* doc = csv_create(allocator);
    if (doc == nullptr) return nullptr;
    if (csv_load_file(doc, path, flags) != 0) {
        // Drops the only reference, which also frees any cells the failed load had stored.
        csv_release(doc);
        return nullptr;
    }
    return doc;
}

uint32_t csv_load_file(csv_document* document, const char* path, uint32_t flags) {
    if (document == nullptr || path == nullptr) return kCsvFail;
    // The buffer can go right after parsing because the cells hold their own converted copies.
    csl_buffer* buffer = csl_buffer_load(path, kCsvLoadBufferFlags, document->allocator);
    if (buffer == nullptr) return kCsvFail;
    // The buffer holds two zero bytes after its data, so every encoding finds its terminator.
    const uint32_t result = csv_parse(document, buffer->data, buffer->size, flags);
    csl_buffer_release(buffer);
    return result;
}

uint32_t csv_parse(csv_document* document, const void* data, size_t size, uint32_t flags) {
    if (document == nullptr || data == nullptr) return kCsvFail;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The byte-order mark is consulted only when the caller named no encoding; text without a
    // recognised mark is taken as Shift-JIS. An explicitly requested UTF-16 or UTF-8 still needs
    // its mark, or the parse fails.
    if ((flags & kCsvEncodingMask) == 0) {
        if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            flags |= kCsvUtf16;
        } else if (size > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            flags |= kCsvUtf8;
        } else {
            flags |= kCsvSjis;
        }
    }
    // Stored before parsing, so the settled encoding is there even when the parse fails. The
    // fixed-encoding functions below leave this field alone.
    document->flags = flags;
    const bool comma = (flags & kCsvComma) != 0;
    const char* text = static_cast<const char*>(data);
    // If several encoding bits are set, UTF-16 wins, then UTF-8, then Latin-1.
    if (flags & kCsvUtf16) {
        const auto* wide = static_cast<const char16_t*>(data);
        // Halving the byte count ignores an odd last byte. The units are read through load_unit,
        // so data needs no alignment.
        return parse_utf16(document, wide, wide + size / 2, comma);
    }
    if (flags & kCsvUtf8) return parse_utf8(document, text, text + size, comma);
    if (flags & kCsvLatin1) return parse_narrow(document, text, text + size, comma, latin1_to_utf16);
    return parse_narrow(document, text, text + size, comma, sjis_to_utf16);
}

// This and the seven functions after it find the end by scanning for the zero unit, so text must
// be non-null and terminated.
uint32_t csv_parse_tsv_latin1(csv_document* document, const char* text) {
    return parse_narrow(document, text, text_end(text), false, latin1_to_utf16);
}
uint32_t csv_parse_csv_latin1(csv_document* document, const char* text) {
    return parse_narrow(document, text, text_end(text), true, latin1_to_utf16);
}
uint32_t csv_parse_tsv_sjis(csv_document* document, const char* text) {
    return parse_narrow(document, text, text_end(text), false, sjis_to_utf16);
}
uint32_t csv_parse_csv_sjis(csv_document* document, const char* text) {
    return parse_narrow(document, text, text_end(text), true, sjis_to_utf16);
}
uint32_t csv_parse_tsv_utf8(csv_document* document, const char* text) {
    return parse_utf8(document, text, text_end(text), false);
}
uint32_t csv_parse_csv_utf8(csv_document* document, const char* text) {
    return parse_utf8(document, text, text_end(text), true);
}
uint32_t csv_parse_tsv_utf16(csv_document* document, const char16_t* text) {
    return parse_utf16(document, text, text_end(text), false);
}
uint32_t csv_parse_csv_utf16(csv_document* document, const char16_t* text) {
    return parse_utf16(document, text, text_end(text), true);
}

int32_t csv_release(csv_document* document) {
    if (document == nullptr) return 0;
    // A plain decrement, not an atomic one: threads sharing a document must serialise their
    // releases.
    const int32_t remaining = --document->reference_count;
    if (remaining == 0) {
        // The cells go first, since freeing them needs the allocator and tree roots kept in the
        // document.
        csv_clear(document);
        // Takes the allocator current at this moment, so it must be the same one that was current
        // in csv_create.
        g_library_context->current_allocator->free(document);
    }
    return remaining;
}

void csv_clear(csv_document* document) {
    if (document == nullptr) return;
    avl_iterator it;
    // Fetches the first cell afresh on each round, because the removal frees the cell the iterator
    // stood on. The emptied document can be filled again.
    while (csv_cell* cell = column_tree::first(&document->column_tree, it)) {
        csv_remove_cell(document, cell->column, cell->row);
    }
}

csv_cell* csv_find_cell(csv_document* document, uint32_t column, uint32_t row) {
    if (document == nullptr) return nullptr;
    avl_path path;
    // The path is only a by-product of the search here; removal is what needs it.
    return column_tree::find(&document->column_tree, column_key(column, row), path);
}

csv_cell* csv_add_cell(csv_document* document, uint32_t column, uint32_t row) {
    if (document == nullptr) return nullptr;
    auto* cell = static_cast<csv_cell*>(document->allocator->allocate(sizeof(csv_cell), 16));
    if (cell == nullptr) return nullptr;
    *cell = csv_cell{};
    // Position must be set before the inserts, as both trees derive their keys from it.
    cell->row = row;
    cell->column = column;
    cell->document = document;
    // A cell may stand only once in each tree: refuse a duplicate rather than leave it half-entered.
    if (!column_tree::insert(&document->column_tree, cell)) {
        document->allocator->free(cell);
        return nullptr;
    }
    // Needs no check: both trees hold the same cells, so a position new to the column tree is new
    // to this one too.
    row_tree::insert(&document->row_tree, cell);
    return cell;
}

csv_cell* csv_get_or_add_cell(csv_document* document, uint32_t column, uint32_t row) {
    csv_cell* cell = csv_find_cell(document, column, row);
    // Null means a null document or no memory, since the search has just ruled out a duplicate.
    return cell != nullptr ? cell : csv_add_cell(document, column, row);
}

void csv_remove_cell(csv_document* document, uint32_t column, uint32_t row) {
    if (document == nullptr) return;
    avl_path path;
    csv_cell* cell = column_tree::find(&document->column_tree, column_key(column, row), path);
    if (cell == nullptr) return;
    // Erasing works from the path the search recorded, so each tree is searched with its own key
    // first.
    column_tree::erase(&document->column_tree, cell, path);
    avl_path row_path;
    // Run only to fill row_path; the cell it would return is the one already in hand.
    row_tree::find(&document->row_tree, row_key(column, row), row_path);
    row_tree::erase(&document->row_tree, cell, row_path);
    free_cell(document, cell);
}

void csv_set_latin1(csv_document* document, const char* text, uint32_t column, uint32_t row) {
    // Null and "" differ: null removes the cell, while "" keeps or creates one, which then counts
    // towards the row and column totals. The other setters follow the same rule.
    if (text == nullptr) return csv_remove_cell(document, column, row);
    if (csv_cell* cell = csv_get_or_add_cell(document, column, row)) {
        replace_text(cell, convert_narrow(document->allocator, latin1_to_utf16, text));
    }
}

void csv_set_sjis(csv_document* document, const char* text, uint32_t column, uint32_t row) {
    if (text == nullptr) return csv_remove_cell(document, column, row);
    if (csv_cell* cell = csv_get_or_add_cell(document, column, row)) {
        replace_text(cell, convert_narrow(document->allocator, sjis_to_utf16, text));
    }
}

void csv_set_utf8(csv_document* document, const char* text, uint32_t column, uint32_t row) {
    if (text == nullptr) return csv_remove_cell(document, column, row);
    if (csv_cell* cell = csv_get_or_add_cell(document, column, row)) {
        replace_text(cell, convert_narrow(document->allocator, utf8_to_utf16, text));
    }
}

void csv_set_utf16(csv_document* document, const char16_t* text, uint32_t column, uint32_t row) {
    if (text == nullptr) return csv_remove_cell(document, column, row);
    if (csv_cell* cell = csv_get_or_add_cell(document, column, row)) {
        // The copy is complete before the old text is freed, so text may point at this cell's own
        // string.
        replace_text(cell, copy_wide(document->allocator, text, wide_length(text)));
    }
}

int32_t csv_cell_get_latin1(const csv_cell* cell, char* out, size_t size) {
    return cell_get_narrow(cell, out, size, utf16_to_latin1);
}
int32_t csv_cell_get_sjis(const csv_cell* cell, char* out, size_t size) {
    return cell_get_narrow(cell, out, size, utf16_to_sjis);
}
int32_t csv_cell_get_utf8(const csv_cell* cell, char* out, size_t size) {
    return cell_get_narrow(cell, out, size, utf16_to_utf8);
}

int32_t csv_cell_get_utf16(const csv_cell* cell, char16_t* out, size_t size) {
    if (out == nullptr || size < 2) return 0;
    const char16_t* text = (cell != nullptr && cell->text != nullptr) ? cell->text : kEmpty;
    // The size is in bytes: 10 bytes leave room for 4 units and the zero. Sizes below 2 were
    // turned away above, so the subtraction cannot wrap.
    const size_t room = size / 2 - 1;
    size_t n = 0;
    while (n < room && text[n] != 0) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
    return static_cast<int32_t>(n);
}

int32_t csv_get_latin1(csv_document* document, char* out, size_t size, uint32_t column, uint32_t row) {
    return csv_cell_get_latin1(csv_find_cell(document, column, row), out, size);
}
int32_t csv_get_sjis(csv_document* document, char* out, size_t size, uint32_t column, uint32_t row) {
    return csv_cell_get_sjis(csv_find_cell(document, column, row), out, size);
}
int32_t csv_get_utf8(csv_document* document, char* out, size_t size, uint32_t column, uint32_t row) {
    return csv_cell_get_utf8(csv_find_cell(document, column, row), out, size);
}
int32_t csv_get_utf16(csv_document* document, char16_t* out, size_t size, uint32_t column, uint32_t row) {
    return csv_cell_get_utf16(csv_find_cell(document, column, row), out, size);
}

// Never returns null. The pointer is borrowed from the cell and is good only until that cell's
// text is replaced or the cell is removed.
const char16_t* csv_get_text(csv_document* document, uint32_t column, uint32_t row) {
    const csv_cell* cell = csv_find_cell(document, column, row);
    return (cell != nullptr && cell->text != nullptr) ? cell->text : kEmpty;
}

int32_t csv_get_int(csv_document* document, uint32_t column, uint32_t row) {
    // An absent cell reaches the number parser as an empty string, so its value is whatever the
    // parser gives for that.
    return wstr_to_int(csv_get_text(document, column, row));
}

float csv_get_float(csv_document* document, uint32_t column, uint32_t row) {
    return wstr_to_float(csv_get_text(document, column, row));
}

uint32_t csv_row_count(csv_document* document) {
    if (document == nullptr || document->row_tree == 0) return 0;
    // The row is the high half of this tree's key, so the last cell has the greatest row. Cells in
    // rows 0 and 9 alone give 10. The root test above ensures that there is a last cell.
    return last_cell<row_tree>(&document->row_tree)->row + 1;
}

uint32_t csv_column_count(csv_document* document) {
    if (document == nullptr || document->column_tree == 0) return 0;
    // Same method on the other tree, whose keys put the column in the high half.
    return last_cell<column_tree>(&document->column_tree)->column + 1;
}

int32_t csv_find_in_column(csv_document* document, const char16_t* text, uint32_t column, int substring,
                           uint32_t first_row) {
    if (document == nullptr || text == nullptr) return -1;
    // The limit is that of the whole document, so a short column is probed past its own last cell.
    // Absent cells are skipped and do not match even an empty search text.
    const uint32_t rows = csv_row_count(document);
    for (uint32_t row = first_row; row < rows; ++row) {
        const csv_cell* cell = csv_find_cell(document, column, row);
        if (cell != nullptr && matches(cell, text, substring)) return static_cast<int32_t>(row);
    }
    return -1;
}

int32_t csv_find_in_row(csv_document* document, const char16_t* text, uint32_t row, int substring,
                        uint32_t first_column) {
    if (document == nullptr || text == nullptr) return -1;
    // Likewise bounded by the widest row; each probe is a separate tree search.
    const uint32_t columns = csv_column_count(document);
    for (uint32_t column = first_column; column < columns; ++column) {
        const csv_cell* cell = csv_find_cell(document, column, row);
        if (cell != nullptr && matches(cell, text, substring)) return static_cast<int32_t>(column);
    }
    return -1;
}

void csv_cell_name(char* out, size_t size, uint32_t column, uint32_t row) {
    if (out == nullptr || size == 0) return;
    char name[32];
    size_t n = cell_name(name, column, row);
    // Cuts the name to fit, leaving a byte for the zero: size 3 turns "BA3" into "BA". The zero
    // size refused above would have wrapped here.
    if (n > size - 1) n = size - 1;
    std::memcpy(out, name, n);
    out[n] = '\0';
}

void csv_cell_name_wide(char16_t* out, size_t size, uint32_t column, uint32_t row) {
    if (out == nullptr || size < 2) return;
    char name[32];
    size_t n = cell_name(name, column, row);
    // Size counts bytes here too, so 6 bytes hold 2 units and the zero.
    if (n > size / 2 - 1) n = size / 2 - 1;
    // The name is plain ASCII, so widening each char gives the right UTF-16 unit.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char16_t>(name[i]);
    out[n] = 0;
}

}  // namespace vqd
