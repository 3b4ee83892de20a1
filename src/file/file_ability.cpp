/*
 * Sorts the rows of a loaded ability table into per-protagonist index lists and ability blocks,
 * then answers queries about them. On delivery, one pass fills the lists and counts the head rows,
 * and a second pass per protagonist uses those counts to size and fill the block arrays, so the
 * two passes must pick head rows by the same tests and run in that order. A protagonist name holds
 * for the rows below it until another name appears. The list-form accessors turn a list and an
 * index into a table row for the selected protagonist and pass it to the row forms or read the
 * cell themselves.
 */
#include "src/file/file_ability.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/number_parse.h"
#include "engine/system/debug_output.h"
#include "src/alloc/alloc.h"
#include "src/file/file_table_text.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace ability_table {

// A row with column 2 filled is an entry; the rows below it with that column empty are its levels.
// Columns 7 and 9 are read from level rows as well as from entries.
enum : uint32_t {
    kColName = 0,
    kColHead = 1,
    kColEntry = 2,
    kColCategory = 3,
    kColNumber4 = 4,
    kColNumber5 = 5,
    kColCondition6 = 6,
    kColCondition7 = 7,
    kColLevelText = 9,
    kColText10 = 10,
    kColText11 = 11,
    kColText12 = 12,
    kColFlag13 = 13,
    kColFlag14 = 14,
};
// A category's position in kCategories is added to this to get its list, so the order of the texts
// matters: the third one, at index 2, fills list 7.
constexpr uint32_t kCategoryListFirst = 5;
// The categories, in the order of lists 5 to 8: mind, skill, body, mastery.
constexpr const char* kCategories[4] = {"心", "技", "体", "極"};

}  // namespace ability_table
}  // namespace

// Filling with 0xFF bytes makes each unused slot equal kAbilityListEmpty.
CFileAbility::CFileAbility(const char* path, uint32_t category, uint32_t mode) : CFileCSV(path, category, mode) {
    std::memset(lists, 0xFF, sizeof lists);
}

CFileAbility::~CFileAbility() {
    for (uint32_t k = 0; k < kAbilityProtagonists; ++k) {
        FreeAndClear(heads[k]);
        FreeAndClear(ends[k]);
    }
}

// The answer for an unknown name is also the index of the fifth block, so callers can use the
// result as a block index without a test. It is no valid index into heads, ends or headCounts,
// which have four elements.
uint32_t CFileAbility::ProtagonistOf(const char* name) const {
    for (uint32_t k = 0; k < kAbilityProtagonists; ++k)
        if (TableTextEquals(name, ProtagonistNameTexts[k])) return k;
    return kAbilityNoOne;
}

// Without a usable table the lists stay empty and the counts stay 0. The heap category is pushed
// and popped around all four block builds, so an early return inside BuildBlocks cannot skip the
// pop. The selection goes back to protagonist 0 here, which overrides a SetProtagonist made before
// the table arrived.
void CFileAbility::OnLoaded(uint32_t, int32_t, uint32_t) {
    table = PrepareTable();
    if (table == nullptr) return;
    BuildLists();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    for (uint32_t k = 0; k < kAbilityProtagonists; ++k) BuildBlocks(k);
    vqd::heap_pop_category();
    current = 0;
}

void CFileAbility::BuildLists() {
    using namespace ability_table;
    bool reported[kAbilityBlocks][kAbilityLists] = {};
    // Appends in table order, so a list keeps the order of the rows. A full list drops further
    // rows, and the reported array limits the message to one per list.
    auto append = [&](uint32_t block, uint32_t list, uint32_t row) {
        uint32_t& count = listCounts[block][list];
        if (count < kAbilityListRows) {
            lists[block][list][count++] = row;
        } else if (!reported[block][list]) {
            reported[block][list] = true;
            vqd::debug_print("CFileAbility: list %u of block %u holds %u rows, row %u and later left out\n", list, block,
                             kAbilityListRows, row);
        }
    };
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t p = kAbilityNoOne;
    for (uint32_t row = 0; row < rows; ++row) {
        // The name is read before the entry test, so a name on a row without an entry still
        // changes the section. Rows above the first name belong to no one.
        if (const char* name = GetCell(kColName, row)) p = ProtagonistOf(name);
        if (GetCell(kColEntry, row) == nullptr) continue;
        if (GetCell(kColHead, row) != nullptr) {
            // A head row of no one counts for each of the four protagonists, because BuildBlocks
            // gives every one of them a block for it.
            if (p == kAbilityNoOne) {
                for (uint32_t& n : headCounts) ++n;
            } else {
                ++headCounts[p];
            }
        }
        if (const char* category = GetCell(kColCategory, row)) {
            for (uint32_t c = 0; c < 4; ++c)
                if (TableTextEquals(category, kCategories[c])) append(p, kCategoryListFirst + c, row);
        }
        if (const char* number = GetCell(kColNumber4, row)) {
            // Text that is no number reads as 0 and is listed; only an overflowing number is left out.
            const uint32_t n = vqd::str_to_uint(number);
            // A row can land in two lists here: "3" goes into lists 0 and 3, while "7" goes into
            // list 0 only.
            if (n != 0xFFFFFFFFu) {
                append(p, 0, row);
                if (n >= 1 && n <= 4) append(p, n, row);
            }
        }
    }
}

// Fills heads and ends in step: h counts the blocks begun and e the blocks ended, so they differ
// by one while a block is open. For heads at rows 5 and 9 of a 20-row table with no other section,
// heads become 5 and 9 and ends become 9 and 20.
void CFileAbility::BuildBlocks(uint32_t k) {
    using namespace ability_table;
    const uint32_t capacity = headCounts[k];
    if (capacity == 0) return;
    heads[k] = static_cast<uint32_t*>(AllocTaggedZeroed(sizeof(uint32_t) * capacity, __FILE__, __LINE__));
    ends[k] = static_cast<uint32_t*>(AllocTaggedZeroed(sizeof(uint32_t) * capacity, __FILE__, __LINE__));
    // Both arrays are dropped if either is missing, and the count goes to 0 so that GetHeadCount
    // never promises blocks that cannot be read.
    if (heads[k] == nullptr || ends[k] == nullptr) {
        vqd::debug_print("CFileAbility: no room for the %u ability blocks of protagonist %u\n", capacity, k);
        FreeAndClear(heads[k]);
        FreeAndClear(ends[k]);
        headCounts[k] = 0;
        return;
    }
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t p = kAbilityNoOne;
    uint32_t h = 0;
    uint32_t e = 0;
    auto endOpenBlock = [&](uint32_t row) {
        if (h != e && e < capacity) ends[k][e++] = row;
    };
    for (uint32_t row = 0; row < rows; ++row) {
        if (const char* name = GetCell(kColName, row)) {
            p = ProtagonistOf(name);
            // Another protagonist's section ends the open block.
            if (p != k && p != kAbilityNoOne) {
                endOpenBlock(row);
                continue;
            }
        }
        // Rows of no one pass this test, as they did when the heads were counted; skipping them
        // would leave fewer heads than the capacity.
        if (p != k && p != kAbilityNoOne) continue;
        if (GetCell(kColEntry, row) == nullptr) continue;
        if (GetCell(kColHead, row) == nullptr) continue;
        if (h >= capacity) continue;
        heads[k][h] = row;
        // This must run before h is raised: it then ends the previous block at this row. For the
        // first head h equals e, so nothing is ended.
        endOpenBlock(row);
        ++h;
    }
    // A block still open when the table ends runs to its end.
    endOpenBlock(rows);
    headCounts[k] = h;
}

// The protagonist test comes first because it guards the array accesses after it. A protagonist
// without heads has null arrays and gets kAbilityListEmpty.
uint32_t CFileAbility::GetHeadRow(uint32_t k, uint32_t n) const {
    return k < kAbilityProtagonists && heads[k] != nullptr && n < headCounts[k] ? heads[k][n] : kAbilityListEmpty;
}

uint32_t CFileAbility::GetBlockEnd(uint32_t k, uint32_t n) const {
    return k < kAbilityProtagonists && ends[k] != nullptr && n < headCounts[k] ? ends[k][n] : kAbilityListEmpty;
}

// The one range check behind the list forms. SetProtagonist stores its argument unchecked, so a
// negative or too large selection is caught here and reads as an empty list.
uint32_t CFileAbility::GetListCount(uint32_t list) const {
    if (table == nullptr || current < 0 || current >= int32_t(kAbilityBlocks) || list >= kAbilityLists) return 0;
    return listCounts[current][list];
}

uint32_t CFileAbility::ListRow(uint32_t list, uint32_t index) const {
    if (index >= GetListCount(list)) return kAbilityListEmpty;
    return lists[current][list][index];
}

uint32_t CFileAbility::GetListRow(uint32_t list, uint32_t index) const { return ListRow(list, index); }

const char* CFileAbility::GetText2(uint32_t row) const { return GetCell(ability_table::kColEntry, row); }

// An empty cell and a cell that reads 0 give the same answer.
uint32_t CFileAbility::GetNumber4(uint32_t row) const {
    const char* cell = GetCell(ability_table::kColNumber4, row);
    return cell != nullptr ? vqd::str_to_uint(cell) : 0;
}

const char* CFileAbility::GetText10(uint32_t row) const { return GetCell(ability_table::kColText10, row); }
const char* CFileAbility::GetText11(uint32_t row) const { return GetCell(ability_table::kColText11, row); }

int32_t CFileAbility::TestCondition7(uint32_t row) const {
    return BinaryTableTestCondition(table, ability_table::kColCondition7, row, 0);
}

// Only the presence of the cell counts; its text is not looked at.
int32_t CFileAbility::HasFlag13(uint32_t row) const { return GetCell(ability_table::kColFlag13, row) != nullptr ? 1 : 0; }
int32_t CFileAbility::HasFlag14(uint32_t row) const { return GetCell(ability_table::kColFlag14, row) != nullptr ? 1 : 0; }

// Level rows after `row` that stand for reached levels: the walk stops at the next entry, at the first level
// whose condition fails, at the table's end, or after `limit` levels.
uint32_t CFileAbility::LevelCount(uint32_t row, uint32_t limit) const {
    // The test r > row stops the walk when row + 1 wraps: for kAbilityListEmpty r becomes 0 and
    // the result is 0 levels.
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t levels = 0;
    for (uint32_t r = row + 1; r < rows && r > row && levels < limit; ++r) {
        if (GetCell(ability_table::kColEntry, r) != nullptr) break;
        if (TestCondition7(r) == 0) break;
        ++levels;
    }
    return levels;
}

// With head row 10, reached levels in rows 11 and 12 and a failing condition in row 13, LevelCount
// gives 2 and the text comes from row 12. The limit passed here never bites before the table's
// end.
const char* CFileAbility::GetLevelText(uint32_t row) const {
    if (table == nullptr || row >= BinaryTableRowCount(table)) return nullptr;
    return GetCell(ability_table::kColLevelText, row + LevelCount(row, 0xFFFFFFFFu));
}

const char* CFileAbility::GetText2At(uint32_t list, uint32_t index) const { return GetText2(ListRow(list, index)); }
uint32_t CFileAbility::GetNumber4At(uint32_t list, uint32_t index) const { return GetNumber4(ListRow(list, index)); }

uint32_t CFileAbility::GetNumber5At(uint32_t list, uint32_t index) const {
    const char* cell = GetCell(ability_table::kColNumber5, ListRow(list, index));
    return cell != nullptr ? vqd::str_to_uint(cell) : 0;
}

const char* CFileAbility::GetText10At(uint32_t list, uint32_t index) const { return GetText10(ListRow(list, index)); }
const char* CFileAbility::GetText11At(uint32_t list, uint32_t index) const { return GetText11(ListRow(list, index)); }

const char* CFileAbility::GetText12At(uint32_t list, uint32_t index) const {
    return GetCell(ability_table::kColText12, ListRow(list, index));
}

int32_t CFileAbility::TestCondition6At(uint32_t list, uint32_t index) const {
    return BinaryTableTestCondition(table, ability_table::kColCondition6, ListRow(list, index), 0);
}

int32_t CFileAbility::TestCondition7At(uint32_t list, uint32_t index) const {
    return TestCondition7(ListRow(list, index));
}

int32_t CFileAbility::HasFlag13At(uint32_t list, uint32_t index) const { return HasFlag13(ListRow(list, index)); }
int32_t CFileAbility::HasFlag14At(uint32_t list, uint32_t index) const { return HasFlag14(ListRow(list, index)); }

const char* CFileAbility::GetLevelTextAt(uint32_t list, uint32_t index) const {
    const uint32_t row = ListRow(list, index);
    if (row == kAbilityListEmpty) return nullptr;
    // The walk also ends once index + (levels found + 1) would exceed the list's count.
    const uint32_t count = GetListCount(list);
    // With 5 rows in the list and index 3 the limit is 2, so at most two levels are counted, even
    // if more are reached. GetLevelText has no such limit and can give a higher level's text for
    // the same row.
    return GetCell(ability_table::kColLevelText, row + LevelCount(row, count - index));
}

void CFileAbility::GetFlagOf7At(uint32_t list, uint32_t index, uint32_t* group, uint32_t* bit) const {
    const uint32_t row = ListRow(list, index);
    if (row == kAbilityListEmpty) return;
    uint32_t term = 0;
    const int32_t found = BinaryTableFirstConditionTerm(table, ability_table::kColCondition7, row, &term);
    // The outputs keep their old values on this return and the one above, so a caller should set
    // them beforehand. Either pointer may be null.
    if (found < 0) return;
    // A term of 0x80030012 gives group 3 and bit 18: the mask removes the top bit from the upper
    // half.
    if (group != nullptr) *group = found > 0 ? (term >> 16) & 0x7FFF : 0;
    if (bit != nullptr) *bit = found > 0 ? term & 0xFFFF : 0;
}
