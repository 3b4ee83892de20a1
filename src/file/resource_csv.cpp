/*
 * Loads comma-separated tables, shares them by path and reads their cells. Acquire either adds a
 * reference to the table in the map or creates one with a file request. The caller then polls
 * IsLoaded, which parses the delivered text on the first call after the request completes; until
 * then the readers find no rows. Parse copies the text into strings, so the cells depend on
 * neither the file buffer nor the caller's memory. Each acquisition needs one Release.
 */
#include "src/file/resource_csv.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/base/heap_category.h"

// The file request of a table; the table parses the delivered text once the request completes.
class teResourceCSV::Loader final : public CFileBase {
public:
    explicit Loader(const char* path) : CFileBase(path, vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAlloc, 0) {}
};

namespace {

// The map holds plain pointers and counts as no reference itself; Release takes the entry out
// before the table is freed.
std::map<std::string, teResourceCSV*>& CsvTables() {
    static std::map<std::string, teResourceCSV*> tables;
    return tables;
}

// A row is kept only when it holds a character other than separators and blanks.
bool CsvLineIsBlank(const char* begin, const char* end) {
    for (const char* c = begin; c < end; ++c)
        if (*c != ',' && *c != ' ' && *c != '\t' && *c != '\r') return false;
    return true;
}

// Quotes have no special meaning, so a comma inside them still splits. A trailing comma yields a
// last empty cell: "a,b," gives "a", "b" and "".
std::vector<std::string> CsvSplitLine(const char* begin, const char* end) {
    std::vector<std::string> cells;
    const char* cell = begin;
    for (const char* c = begin;; ++c) {
        // The end is tested first because it may lie one past the buffer, where no character can
        // be read.
        if (c == end || *c == ',') {
            const char* stop = c;
            // Spaces around a cell and the carriage return of a DOS line are not part of it.
            while (cell < stop && (*cell == ' ' || *cell == '\t')) ++cell;
            while (stop > cell && (stop[-1] == ' ' || stop[-1] == '\t' || stop[-1] == '\r')) --stop;
            // The cut comes after the trimming, so blanks directly before a NUL stay in the cell.
            const void* nul = std::memchr(cell, '\0', static_cast<size_t>(stop - cell));
            if (nul != nullptr) stop = static_cast<const char*>(nul);
            cells.emplace_back(cell, stop);
            if (c == end) break;
            cell = c + 1;
        }
    }
    return cells;
}

}  // namespace

teResourceCSV::~teResourceCSV() { delete m_loader; }

teResourceCSV* teResourceCSV::Acquire(const char* path) {
    if (path == nullptr) return nullptr;
    auto& tables = CsvTables();
    // Paths are compared character by character, so two spellings of one file give two tables.
    auto found = tables.find(path);
    if (found != tables.end()) {
        ++found->second->m_refs;
        return found->second;
    }
    auto* table = new teResourceCSV(path);
    table->m_loader = new Loader(path);
    table->m_refs = 1;
    tables[path] = table;
    return table;
}

teResourceCSV* teResourceCSV::AcquireFromText(const char* path, const char* text, uint32_t size) {
    if (path == nullptr) return nullptr;
    auto& tables = CsvTables();
    // When the path already has a table, the given text is ignored and that table is returned.
    auto found = tables.find(path);
    if (found != tables.end()) {
        ++found->second->m_refs;
        return found->second;
    }
    auto* table = new teResourceCSV(path);
    table->Parse(text, size);
    table->m_refs = 1;
    tables[path] = table;
    return table;
}

void teResourceCSV::Release(teResourceCSV* table) {
    if (table == nullptr) return;
    if (--table->m_refs > 0) return;
    auto& tables = CsvTables();
    auto found = tables.find(table->m_path);
    // The lookup needs the table's own path, so it has to come before the delete.
    if (found != tables.end() && found->second == table) tables.erase(found);
    delete table;
}

int32_t teResourceCSV::LiveCount() { return static_cast<int32_t>(CsvTables().size()); }

bool teResourceCSV::IsLoaded() {
    if (m_parsed) return true;
    if (m_loader == nullptr || !m_loader->IsLoaded()) return false;
    // A failed load is parsed as no text, which still marks the table as parsed, so a caller
    // waiting on IsLoaded does not wait forever.
    if (m_loader->result == 1 && m_loader->buffer != nullptr)
        Parse(static_cast<const char*>(m_loader->buffer), m_loader->size);
    else
        Parse(nullptr, 0);
    delete m_loader;
    m_loader = nullptr;
    return true;
}

void teResourceCSV::Parse(const char* text, uint32_t size) {
    m_tags.clear();
    m_rows.clear();
    m_parsed = true;
    if (text == nullptr) return;
    const char* end = text + size;
    bool header = true;
    for (const char* line = text; line < end;) {
        const char* stop = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        if (stop == nullptr) stop = end;
        // Blank lines take no row number. "NAME,COST", "A,5", an empty line and "B,7" give two
        // rows, and COST in row 1 reads 7.
        if (!CsvLineIsBlank(line, stop)) {
            if (header) {
                m_tags = CsvSplitLine(line, stop);
                header = false;
            } else {
                m_rows.push_back(CsvSplitLine(line, stop));
            }
        }
        line = stop + 1;
    }
}

int32_t teResourceCSV::FindColumn(const char* tag) const {
    if (tag == nullptr) return -1;
    // Both the column name and the tag must be exactly four characters long; of two equal names
    // the first wins.
    for (size_t i = 0; i < m_tags.size(); ++i)
        if (m_tags[i].size() == 4 && std::strncmp(m_tags[i].c_str(), tag, 4) == 0 && std::strlen(tag) == 4)
            return static_cast<int32_t>(i);
    return -1;
}

const char* teResourceCSV::GetText(int32_t column, int32_t row) const {
    if (row < 0 || row >= RowCount() || column < 0) return "";
    const auto& cells = m_rows[static_cast<size_t>(row)];
    // Checked against this row's own length, since rows may be shorter or longer than the header.
    // The returned pointer lasts until the next Parse or the table's end.
    if (column >= static_cast<int32_t>(cells.size())) return "";
    return cells[static_cast<size_t>(column)].c_str();
}

int32_t teResourceCSV::GetInt(int32_t column, int32_t row) const {
    // A number beyond 32 bits reads as the nearest 32-bit value.
    const long long v = std::strtoll(GetText(column, row), nullptr, 10);
    // Text without a leading number reads as 0, "12abc" as 12 and "3000000000" as 2147483647.
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

float teResourceCSV::GetFloat(int32_t column, int32_t row) const { return std::strtof(GetText(column, row), nullptr); }
