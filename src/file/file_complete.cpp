/*
 * Groups the rows of a completion table into entries and reports which entries are open or
 * complete. A row with a real name opens an entry, and the rows after it are its further stages.
 * OnLoaded prepares the table and BuildEntries records each entry's first row and row count; the
 * queries then test row conditions afresh on each call, so their answers follow the current state.
 * The entry array is owned here and freed on rebuild and destruction.
 */
#include "src/file/file_complete.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/alloc/alloc.h"

namespace {
namespace complete_table {

// A null name is not a dummy, so an unnamed row with text still counts in BuildEntries.
bool IsDummy(const char* name) { return name != nullptr && std::strcmp(name, kCompleteDummyName) == 0; }
bool OpensEntry(const char* name) { return name != nullptr && name[0] != '\0' && !IsDummy(name); }

}  // namespace complete_table
}  // namespace

CFileComplete::CFileComplete(const char* path, uint32_t category, uint32_t mode, uint32_t nameColumn,
                             uint32_t conditionColumn, uint32_t textColumn)
    : CFileCSV(path, category, mode), name_column(nameColumn), condition_column(conditionColumn), text_column(textColumn) {}

CFileComplete::~CFileComplete() { FreeEntries(); }

void CFileComplete::FreeEntries() {
    // The count is reset together with the array, so GetEntry never sees a count without its
    // entries.
    FreeAndClear(entries);
    entry_count = 0;
}

void CFileComplete::OnLoaded(uint32_t, int32_t, uint32_t) {
    void* prepared = PrepareTable();
    // A failed preparation leaves the former table and entries in place.
    if (prepared == nullptr) return;
    table = prepared;
    BuildEntries();
}

void CFileComplete::BuildEntries() {
    using namespace complete_table;
    // Done before anything can return, so a table without names or a failed allocation ends with
    // no entries rather than old ones.
    FreeEntries();
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t count = 0;
    // This pass only sizes the array; it must use the same test as the filling pass below.
    for (uint32_t row = 0; row < rows; ++row)
        if (OpensEntry(GetNameCell(row))) ++count;
    if (count == 0) return;
    // The category is pushed for this one allocation and popped before the null test, so the
    // failure path leaves it balanced too.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    entries = static_cast<CompleteEntry*>(AllocTaggedZeroed(sizeof(CompleteEntry) * count, "src/file/file_complete", __LINE__));
    vqd::heap_pop_category();
    if (entries == nullptr) {
        vqd::debug_print("CFileComplete: no room for the %u entries of %s\n", count, path);
        return;
    }
    // Every entry runs to the row before the next one. The last one is measured differently: its end is the
    // number of text rows in the whole table ("dummy" rows excluded), so rows without text and "dummy" rows
    // anywhere shorten it. The stored tables are laid out for that count; it never reaches past the table.
    uint32_t i = 0;
    uint32_t textRows = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        const char* name = GetNameCell(row);
        // A dummy row opens nothing and so falls within the span of the entry before it.
        if (OpensEntry(name) && i < count) {
            entries[i].first_row = row;
            // An entry's length is known only when the next one opens, so it is filled in one step
            // late.
            if (i > 0) entries[i - 1].row_count = row - entries[i - 1].first_row;
            ++i;
        }
        const char* text = GetTextCell(row);
        if (text != nullptr && text[0] != '\0' && !IsDummy(name)) ++textRows;
    }
    const uint32_t lastFirst = entries[count - 1].first_row;
    // Example: ten rows, all with text, and names at 0, 3 and 7 give lengths 3, 4 and 10 - 7 = 3;
    // if row 5 is a dummy, the last becomes 9 - 7 = 2. The comparison prevents unsigned wrap, and
    // a length of 0 means the entry can never be complete.
    entries[count - 1].row_count = textRows > lastFirst ? textRows - lastFirst : 0;
    // Published last: until now GetEntry has answered null for every index.
    entry_count = count;
}

const CompleteEntry* CFileComplete::GetEntry(uint32_t index) const {
    return entries != nullptr && index < entry_count ? &entries[index] : nullptr;
}

// The final 0 is the result for an empty condition, so a row without one does not hold.
bool CFileComplete::RowHolds(uint32_t row) const { return BinaryTableTestCondition(table, condition_column, row, 0) != 0; }

uint32_t CFileComplete::GetTotalCount() const { return GetEntryCount(); }

// Counted anew on each call, testing one row's condition per entry that has rows.
uint32_t CFileComplete::GetCompletedCount() const {
    const uint32_t count = GetEntryCount();
    uint32_t done = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (IsEntryComplete(i)) ++done;
    return done;
}

uint32_t CFileComplete::GetRowCount() const { return BinaryTableRowCount(table); }
uint32_t CFileComplete::GetCategoryCount() const { return 0; }
const char* CFileComplete::GetCategoryName(uint32_t) const { return nullptr; }
uint32_t CFileComplete::GetCategoryItemCount(const char*) const { return 0; }
bool CFileComplete::IsRowComplete(uint32_t) const { return false; }
bool CFileComplete::IsCategoryItemComplete(uint32_t, const char*) const { return false; }
uint32_t CFileComplete::GetEntryCount() const { return entry_count; }

const char* CFileComplete::GetEntryName(uint32_t index) const {
    const CompleteEntry* e = GetEntry(index);
    return e != nullptr ? GetNameCell(e->first_row) : nullptr;
}

const char* CFileComplete::GetEntryText(uint32_t index) const {
    const CompleteEntry* e = GetEntry(index);
    // An unknown index or an entry without rows gives "", whereas an entry with rows of which none
    // holds gives null.
    if (e == nullptr || e->row_count == 0) return "";
    const char* text = nullptr;
    // Runs on without a break, so the last row that holds decides the text, even if an earlier one
    // held too.
    for (uint32_t row = e->first_row; row - e->first_row < e->row_count; ++row)
        if (RowHolds(row)) text = GetTextCell(row);
    return text;
}

bool CFileComplete::IsEntryOpen(uint32_t index) const {
    const CompleteEntry* e = GetEntry(index);
    // Only the first row decides, so an entry whose row count is 0 can still be open.
    return e != nullptr && RowHolds(e->first_row);
}

bool CFileComplete::IsEntryComplete(uint32_t index) const {
    const CompleteEntry* e = GetEntry(index);
    // Only the last row is tested, not those before it: first row 3 with 4 rows tests row 6. The
    // zero test keeps the subtraction from landing on the row before the entry.
    return e != nullptr && e->row_count != 0 && RowHolds(e->first_row + e->row_count - 1);
}
