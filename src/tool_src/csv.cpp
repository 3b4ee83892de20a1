/*
 * Reads comma-separated text into heap blocks that the object owns: an array of rows, each with a
 * copy of its line, an array of cells and a copy of each non-empty cell's text. Load reads the
 * bytes and hands them to Parse, which counts the rows, fills them through SplitRow and then
 * builds a flat index pointing into the cell arrays. The lookups return pointers into these
 * blocks, so they stay valid until the next Clear or Parse, or the reader's destruction. Inside
 * Parse a failed allocation leaves a smaller table, not a false result.
 */
#include "src/tool_src/csv.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/number_parse.h"
#include "src/tool_src/tool_heap.h"

namespace {
namespace tool_csv {

constexpr int32_t kInstanceCategory = 2;

// A zero-filled block of the game heap under "INSTANCE", tagged with the reader's name.
void* Take(size_t bytes, int line) { return TakeToolBlock(kInstanceCategory, bytes, CCsv::kHeapTag, line); }

// A zero-terminated copy of n bytes.
char* CopyText(const char* from, size_t n, int line) {
    // The block comes zero-filled, so the byte after the n copied ones already ends the text.
    char* text = static_cast<char*>(Take(n + 1, line));
    if (text != nullptr) std::memcpy(text, from, n);
    return text;
}

// At most size - 1 bytes are copied, leaving one for the terminator: with size 4, "abcde" becomes
// "abc".
void CopyBounded(char* destination, uint32_t size, const char* text) {
    if (destination == nullptr || size == 0) return;
    const size_t n = text != nullptr ? strnlen(text, size - 1) : 0;
    if (n != 0) std::memcpy(destination, text, n);
    destination[n] = '\0';
}

}  // namespace tool_csv
}  // namespace

CCsv::CCsv() { Init(); }

CCsv::CCsv(const char* path) {
    Init();
    if (path != nullptr) Load(path);
}

CCsv::~CCsv() { Clear(); }

void CCsv::Init() {
    m_rows = nullptr;
    m_rowCount = 0;
    m_index = nullptr;
    m_cellTotal = 0;
}

void CCsv::Clear() {
    if (m_rows != nullptr) {
        for (uint32_t r = 0; r < m_rowCount; ++r) {
            CsvRow& row = m_rows[r];
            if (row.cells != nullptr) {
                for (uint32_t c = 0; c < row.cellCount; ++c) vqd::heap_free(row.cells[c].text);
                vqd::heap_free(row.cells);
            }
            vqd::heap_free(row.line);
        }
        vqd::heap_free(m_rows);
    }
    // The index only points at cells that belong to the rows, so just its own array is freed.
    vqd::heap_free(m_index);
    // Without this reset the destructor or the next Parse would free the same blocks again.
    Init();
}

bool CCsv::Load(const char* path) {
    if (path == nullptr) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    // Stays -1 when the seek fails, so the size test below covers that case as well as a failing
    // ftell.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // The text and its terminator must fit a signed 32-bit count.
    if (size < 0 || size >= INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    // The extra byte stays zero and ends the text for Parse's string searches.
    char* buffer = static_cast<char*>(tool_csv::Take(size_t(size) + 1, __LINE__));
    if (buffer == nullptr) {
        std::fclose(file);
        return false;
    }
    // A short read leaves the rest zero: the text ends where the data did.
    const size_t got = std::fread(buffer, 1, size_t(size), file);
    (void)got;
    const bool parsed = Parse(buffer);
    vqd::heap_free(buffer);
    std::fclose(file);
    return parsed;
}

bool CCsv::Parse(const char* text) {
    if (text == nullptr) return false;
    // "a,b\r\nc" holds one pair and gives 2 rows. "a\r\n" also gives 2, the last with neither line
    // nor cells.
    uint32_t rows = 1;
    for (const char* p = text; (p = std::strstr(p, "\r\n")) != nullptr; p += 2) ++rows;

    Clear();
    m_rows = static_cast<CsvRow*>(tool_csv::Take(sizeof(CsvRow) * rows, __LINE__));
    if (m_rows == nullptr) return true;
    m_rowCount = rows;

    const char* position = text;
    for (uint32_t r = 0; r < rows; ++r) {
        // Each line copy still ends in its CR here. A blank line before a CR LF is therefore one
        // character long and gets one empty cell.
        const char* end = std::strchr(position, '\n');
        const size_t n = end != nullptr ? size_t(end - position) : std::strlen(position);
        if (n != 0) {
            m_rows[r].line = tool_csv::CopyText(position, n, __LINE__);
            SplitRow(&m_rows[r]);
        }
        position = end != nullptr ? end + 1 : position + n;
    }

    if (m_cellTotal == 0) return true;
    m_index = static_cast<CsvCell**>(tool_csv::Take(sizeof(CsvCell*) * m_cellTotal, __LINE__));
    if (m_index == nullptr) {
        // The total drops to 0 to agree with the missing index; lookups by row and column still
        // work.
        m_cellTotal = 0;
        return true;
    }
    uint32_t k = 0;
    // With rows of 2 and 3 cells, index 2 is row 1, column 0.
    for (uint32_t r = 0; r < m_rowCount; ++r)
        for (uint32_t c = 0; c < m_rows[r].cellCount && k < m_cellTotal; ++c) m_index[k++] = &m_rows[r].cells[c];
    return true;
}

void CCsv::SplitRow(CsvRow* row) {
    if (row->line == nullptr) return;
    // One more cell than commas: "a,,b" gives 3, and the middle one keeps its null text and value
    // 0.
    uint32_t cells = 1;
    for (const char* p = row->line; *p != '\0'; ++p) cells += *p == ',' ? 1u : 0u;
    row->cells = static_cast<CsvCell*>(tool_csv::Take(sizeof(CsvCell) * cells, __LINE__));
    if (row->cells == nullptr) return;
    row->cellCount = cells;
    m_cellTotal += cells;

    char* position = row->line;
    for (uint32_t c = 0; c < cells; ++c) {
        char* comma = std::strchr(position, ',');
        size_t n = comma != nullptr ? size_t(comma - position) : std::strlen(position);
        // The CR is overwritten in the row's line itself, so GetLine returns the line without it
        // too.
        if (n != 0 && position[n - 1] == '\r') position[--n] = '\0';
        if (n != 0) {
            CsvCell& cell = row->cells[c];
            cell.text = tool_csv::CopyText(position, n, __LINE__);
            cell.value = vqd::str_to_int(cell.text);
        }
        if (comma == nullptr) break;
        position = comma + 1;
    }
}

const CsvCell* CCsv::Cell(uint32_t row, uint32_t column) const {
    if (m_rows == nullptr || row >= m_rowCount) return nullptr;
    const CsvRow& r = m_rows[row];
    if (r.cells == nullptr || column >= r.cellCount) return nullptr;
    return &r.cells[column];
}

uint32_t CCsv::GetColumnCount(uint32_t row) const {
    return m_rows != nullptr && row < m_rowCount ? m_rows[row].cellCount : 0;
}

const char* CCsv::GetCell(uint32_t row, uint32_t column) const {
    const CsvCell* cell = Cell(row, column);
    // Null stands for an empty cell as well as a missing one; GetColumnCount tells them apart.
    return cell != nullptr ? cell->text : nullptr;
}

int32_t CCsv::GetCellValue(uint32_t row, uint32_t column) const {
    const CsvCell* cell = Cell(row, column);
    return cell != nullptr ? cell->value : 0;
}

void CCsv::CopyCell(char* destination, uint32_t size, uint32_t row, uint32_t column) const {
    tool_csv::CopyBounded(destination, size, GetCell(row, column));
}

const char* CCsv::GetCellByIndex(uint32_t index) const {
    return m_index != nullptr && index < m_cellTotal ? m_index[index]->text : nullptr;
}

int32_t CCsv::GetCellValueByIndex(uint32_t index) const {
    return m_index != nullptr && index < m_cellTotal ? m_index[index]->value : 0;
}

void CCsv::CopyCellByIndex(char* destination, uint32_t size, uint32_t index) const {
    tool_csv::CopyBounded(destination, size, GetCellByIndex(index));
}

const char* CCsv::GetLine(uint32_t row) const {
    return m_rows != nullptr && row < m_rowCount ? m_rows[row].line : nullptr;
}

void CCsv::CopyLine(char* destination, uint32_t size, uint32_t row) const {
    tool_csv::CopyBounded(destination, size, GetLine(row));
}

bool CCsv::StripQuotes(char* text) {
    if (text == nullptr) return false;
    const size_t n = std::strlen(text);
    if (n < 2 || text[0] != '"' || text[n - 1] != '"') return false;
    // The text moves down one byte within its own buffer, an overlap memcpy does not allow, hence
    // the copy. For "ab" in quotes n is 4: 2 bytes come from copy + 1 and the terminator lands at
    // index 2.
    char* copy = tool_csv::CopyText(text, n, __LINE__);
    if (copy == nullptr) return false;
    std::memcpy(text, copy + 1, n - 2);
    text[n - 2] = '\0';
    vqd::heap_free(copy);
    return true;
}
