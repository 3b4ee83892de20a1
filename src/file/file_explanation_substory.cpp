/*
 * Turns the side-story table and the current story flags into four category lists, and answers
 * questions about single stories directly from the table. A category covers the flag groups
 * between two named flags, and a story enters its list when a row applies to it and that row has
 * an explanation. Loading builds the lists once; they are snapshots, so list getters show the
 * state of the last BuildLists, while the lookups by key test the conditions anew. List entries
 * point to text in the table and own nothing but their array.
 */
#include "src/file/file_explanation_substory.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/alloc/alloc.h"
#include "src/file/file_table_text.h"
#include "src/mission/scenario_state.h"
#include "src/msg/caption_lookup.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace substory_table {

enum : uint32_t {
    kColTitle = 0,
    kColSubtitle = 1,
    kColKey = 2,
    kColText = 3,
    kColShortText = 4,
    kColCondition = 5,
    kColStatus = 6,
};
// Per category, the named story flags whose groups bound its side stories (both excluded).
constexpr int32_t kBounds[kSubstoryCategories][2] = {{58, 59}, {52, 53}, {54, 55}, {56, 57}};
constexpr int32_t kDbCaptionKindStatus = 26;
constexpr const char* kNoText = " ";

// Both bounds are excluded, so the range is half-open: bounding groups 100 and 104 give the keys
// 101 to 103, with EndGroup 104 as the stop.
int32_t FirstGroup(uint32_t k) { return CScenarioState::GetNamedFlag(kBounds[k][0]).group + 1; }
int32_t EndGroup(uint32_t k) { return CScenarioState::GetNamedFlag(kBounds[k][1]).group; }

bool IsCompletionWord(const char* word) {
    return TableTextEquals(word, StateGlyphEndedText) || TableTextEquals(word, StateGlyphDoneText) ||
           TableTextEquals(word, StateGlyphCompleteText);
}

}  // namespace substory_table
}  // namespace

CFileSubstory::CFileSubstory(const char* path, uint32_t category, uint32_t mode) : CFileCSV(path, category, mode) {}

CFileSubstory::~CFileSubstory() { FreeLists(); }

void CFileSubstory::FreeLists() {
    for (uint32_t k = 0; k < kSubstoryCategories; ++k) {
        // The counts are reset together with the arrays, because GetListCount reads them without
        // looking at the list pointer.
        FreeAndClear(lists[k]);
        entryCounts[k] = 0;
        completedCounts[k] = 0;
    }
}

void CFileSubstory::OnLoaded(uint32_t, int32_t, uint32_t) {
    void* prepared = PrepareTable();
    if (prepared == nullptr) return;
    table = prepared;
    BuildLists();
}

int32_t CFileSubstory::FindStoryRow(int32_t key) const {
    using namespace substory_table;
    // Searching upwards from the bottom lets a later row replace an earlier one of the same story
    // once its condition holds.
    for (uint32_t row = BinaryTableRowCount(table); row-- > 0;) {
        if (row >= 0x7FFFFFFFu || BinaryTableGetInt(table, kColKey, row) != key) continue;
        if (BinaryTableTestCondition(table, kColCondition, row, 0) != 0) return static_cast<int32_t>(row);
    }
    return -1;
}

int32_t CFileSubstory::FindFirstStoryRow(int32_t key) const {
    const uint32_t rows = BinaryTableRowCount(table);
    for (uint32_t row = 0; row < rows && row < 0x7FFFFFFFu; ++row)
        if (BinaryTableGetInt(table, substory_table::kColKey, row) == key) return static_cast<int32_t>(row);
    return -1;
}

const char* CFileSubstory::GetStatusWord(int32_t key) const {
    using namespace substory_table;
    int32_t row = FindStoryRow(key);
    // Follows a chain of "↑" rows: if rows 9 and 6 hold the arrow and row 2 a word, row 2 answers.
    // Rows of other stories and rows whose condition fails are skipped. Each step moves strictly
    // upwards, so the loop ends.
    while (row >= 0) {
        const char* word = GetCell(kColStatus, static_cast<uint32_t>(row));
        // An empty status cell ends the search; only the arrow sends it further up.
        if (word == nullptr) return nullptr;
        if (!TableTextEquals(word, StateGlyphUpArrowText)) return word;
        // The same as the applying row above with the same key.
        int32_t above = -1;
        for (int32_t r = row - 1; r >= 0; --r) {
            if (BinaryTableGetInt(table, kColKey, static_cast<uint32_t>(r)) == key &&
                BinaryTableTestCondition(table, kColCondition, static_cast<uint32_t>(r), 0) != 0) {
                above = r;
                break;
            }
        }
        row = above;
    }
    return nullptr;
}

// Starts at the given row itself and ignores keys and conditions on the way up, so one heading can
// serve a run of rows below it.
const char* CFileSubstory::NearestAbove(uint32_t column, int32_t row) const {
    for (; row >= 0; --row)
        if (const char* cell = GetCell(column, static_cast<uint32_t>(row))) return cell;
    return nullptr;
}

const char* CFileSubstory::GetStoryTitle(int32_t key) const {
    const int32_t row = FindStoryRow(key);
    const char* title = row >= 0 ? NearestAbove(substory_table::kColTitle, row) : nullptr;
    return title != nullptr ? title : substory_table::kNoText;
}

// Only the applying row is read: an explanation is not inherited from the rows above, as a title
// is.
const char* CFileSubstory::GetStoryText(int32_t key) const {
    const int32_t row = FindStoryRow(key);
    const char* text = row >= 0 ? GetCell(substory_table::kColText, static_cast<uint32_t>(row)) : nullptr;
    return text != nullptr ? text : substory_table::kNoText;
}

// Works in two passes per category, first counting the listed stories to size the array, then
// filling it. Every call frees the old arrays, so entry pointers from GetEntry must not be kept
// across a rebuild.
void CFileSubstory::BuildLists() {
    using namespace substory_table;
    for (uint32_t k = 0; k < kSubstoryCategories; ++k) {
        entryCounts[k] = 0;
        completedCounts[k] = 0;
        FreeAndClear(lists[k]);
        const int32_t first = FirstGroup(k);
        const int32_t end = EndGroup(k);
        // Shared by both passes so that they agree on what is listed. It also hands back the row,
        // which the filling pass reads its texts from.
        auto listed = [this](int32_t key, int32_t* rowOut) {
            const int32_t row = FindStoryRow(key);
            *rowOut = row;
            return row >= 0 && GetCell(kColText, static_cast<uint32_t>(row)) != nullptr;
        };
        uint32_t count = 0;
        int32_t row = -1;
        for (int32_t key = first; key < end; ++key)
            if (listed(key, &row)) ++count;
        // An empty category keeps a null list and zero counts, which the getters accept.
        if (count == 0) continue;
        // The push and pop must stay paired around the allocation, before any early exit, or later
        // allocations would land in the wrong category.
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        lists[k] = static_cast<SubstoryEntry*>(AllocTaggedZeroed(sizeof(SubstoryEntry) * count, __FILE__, __LINE__));
        vqd::heap_pop_category();
        if (lists[k] == nullptr) {
            vqd::debug_print("CFileSubstory: no room for the %u side stories of category %u\n", count, k);
            // Counts are still zero here, so this category reads as empty while the remaining ones
            // are built.
            continue;
        }
        uint32_t n = 0;
        // The bound on n keeps the writes inside the array sized by the first pass.
        for (int32_t key = first; key < end && n < count; ++key) {
            if (!listed(key, &row)) continue;
            SubstoryEntry& e = lists[k][n++];
            e.title = NearestAbove(kColTitle, row);
            e.subtitle = NearestAbove(kColSubtitle, row);
            e.text = GetCell(kColText, static_cast<uint32_t>(row));
            const char* word = GetStatusWord(key);
            // A completion word is stored as it stands; any other status is replaced by the one
            // "not yet" word, so a list shows no intermediate states.
            if (IsCompletionWord(word)) {
                e.status = word;
                ++completedCounts[k];
            } else {
                e.status = StateGlyphNotYetText;
            }
        }
        entryCounts[k] = n;
    }
}

uint32_t CFileSubstory::GetListCount(uint32_t k) const {
    if (k == kSubstoryAllCategories) return entryCounts[0] + entryCounts[1] + entryCounts[2] + entryCounts[3];
    return k < kSubstoryCategories ? entryCounts[k] : 0;
}

uint32_t CFileSubstory::GetCompletedCount(uint32_t k) const {
    if (k == kSubstoryAllCategories)
        return completedCounts[0] + completedCounts[1] + completedCounts[2] + completedCounts[3];
    return k < kSubstoryCategories ? completedCounts[k] : 0;
}

// Counts flag groups, not list entries, so stories that are not listed yet are included: bounding
// groups 100 and 104 give 104 - 101 = 3. Bounds in reverse order give 0 instead of wrapping.
uint32_t CFileSubstory::GetTotalCount(uint32_t k) const {
    using namespace substory_table;
    if (k == kSubstoryAllCategories) return GetTotalCount(0) + GetTotalCount(1) + GetTotalCount(2) + GetTotalCount(3);
    if (k >= kSubstoryCategories) return 0;
    const int32_t total = EndGroup(k) - FirstGroup(k);
    return total > 0 ? static_cast<uint32_t>(total) : 0;
}

// The one place where category and index are checked; the entry getters all go through it. The
// all-categories value 4 is refused, since it names a sum and not a list.
const SubstoryEntry* CFileSubstory::GetEntry(uint32_t entry, uint32_t k) const {
    if (k >= kSubstoryCategories || lists[k] == nullptr || entry >= entryCounts[k]) return nullptr;
    return &lists[k][entry];
}

const char* CFileSubstory::GetEntryTitle(uint32_t entry, uint32_t k) const {
    const SubstoryEntry* e = GetEntry(entry, k);
    return e != nullptr ? e->title : substory_table::kNoText;
}

const char* CFileSubstory::GetEntrySubtitle(uint32_t entry, uint32_t k) const {
    const SubstoryEntry* e = GetEntry(entry, k);
    return e != nullptr ? e->subtitle : substory_table::kNoText;
}

const char* CFileSubstory::GetEntryText(uint32_t entry, uint32_t k) const {
    const SubstoryEntry* e = GetEntry(entry, k);
    return e != nullptr ? e->text : substory_table::kNoText;
}

const char* CFileSubstory::GetEntryStatus(uint32_t entry, uint32_t k) const {
    using namespace substory_table;
    const SubstoryEntry* e = GetEntry(entry, k);
    if (e == nullptr) return kNoText;
    // The stored word is a key into the captions, not the text to show.
    const char* caption = DbCaptionLookup(kDbCaptionKindStatus, e->status, kNoText);
    return caption != nullptr ? caption : kNoText;
}

// Judges the word stored by the last build, so a story finished since then still counts as open.
int32_t CFileSubstory::IsEntryCompleted(uint32_t entry, uint32_t k) const {
    const SubstoryEntry* e = GetEntry(entry, k);
    return e != nullptr && substory_table::IsCompletionWord(e->status) ? 1 : 0;
}
