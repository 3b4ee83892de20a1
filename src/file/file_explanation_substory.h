// The side-story table "data/boot/substory.bin": title, subtitle, explanation and status of each side story,
// in rows keyed by the side story's story flag group. The four category lists of the pause page are built from
// it and the current story flags; callers rebuild them before showing them.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

constexpr uint32_t kSubstoryCategories = 4;
constexpr uint32_t kSubstoryAllCategories = 4;  // as a category argument: the sum of the four

struct SubstoryEntry {
    const char* title;
    const char* subtitle;
    const char* text;
    const char* status;
};

class CFileSubstory : public CFileCSV {
public:
    CFileSubstory(const char* path, uint32_t heapCategory, uint32_t loadMode);
    ~CFileSubstory() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Rebuilds the four lists from the current flags.
    void BuildLists();
    // The last row whose key equals the key and whose condition holds; -1 when none or no table.
    int32_t FindStoryRow(int32_t key) const;
    // The status word that applies to the side story ("↑" rows take the word of the applying row above), or null.
    const char* GetStatusWord(int32_t key) const;

    uint32_t GetListCount(uint32_t k) const;
    uint32_t GetCompletedCount(uint32_t k) const;
    // The number of side stories of category k: the flag groups strictly between its two bounding groups.
    uint32_t GetTotalCount(uint32_t k) const;
    // Entry getters: " " when list k does not exist or the entry is past its count.
    const char* GetEntryTitle(uint32_t entry, uint32_t k) const;
    const char* GetEntrySubtitle(uint32_t entry, uint32_t k) const;
    const char* GetEntryText(uint32_t entry, uint32_t k) const;
    // The caption of the entry's status word, " " when there is none.
    const char* GetEntryStatus(uint32_t entry, uint32_t k) const;
    int32_t IsEntryCompleted(uint32_t entry, uint32_t k) const;
    // The entry record, or null.
    const SubstoryEntry* GetEntry(uint32_t entry, uint32_t k) const;

    // The side story of a key as it stands now (its row that applies under the current flags, not the lists
    // of the last build): its title (a row without one takes the nearest earlier title, as the lists do) and
    // its explanation; " " when no row applies or it has no such text.
    const char* GetStoryTitle(int32_t key) const;
    const char* GetStoryText(int32_t key) const;
    // The first row of a key whatever its condition; -1 when none.
    int32_t FindFirstStoryRow(int32_t key) const;
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }

    void* table = nullptr;
    uint32_t entryCounts[kSubstoryCategories] = {};
    SubstoryEntry* lists[kSubstoryCategories] = {};
    uint32_t completedCounts[kSubstoryCategories] = {};

private:
    const char* NearestAbove(uint32_t column, int32_t row) const;
    void FreeLists();
};

// The side-story table the boot load keeps; null until then.
inline CFileSubstory* g_pFileSubstory = nullptr;
