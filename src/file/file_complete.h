// Completion tables: binary tables that list what the player can find, meet, learn or finish in one area of
// the game, read through a name, a condition and a text column. A row with a name opens an entry (the name
// "dummy" opens none); an entry runs to the row before the next one. The seventeen virtual operations are the
// interface the completion pages use for every kind.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

inline constexpr const char* kCompleteDummyName = "dummy";

struct CompleteEntry {
    uint32_t first_row;
    uint32_t row_count;
};

class CFileComplete : public CFileCSV {
public:
    CFileComplete(const char* path, uint32_t heapCategory, uint32_t loadMode, uint32_t nameColumn,
                  uint32_t conditionColumn, uint32_t textColumn);
    ~CFileComplete() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    virtual uint32_t GetTotalCount() const;
    virtual uint32_t GetCompletedCount() const;
    virtual uint32_t GetRowCount() const;
    virtual uint32_t GetCategoryCount() const;
    virtual const char* GetCategoryName(uint32_t index) const;
    virtual uint32_t GetCategoryItemCount(const char* categoryName) const;
    virtual bool IsRowComplete(uint32_t row) const;
    virtual bool IsCategoryItemComplete(uint32_t n, const char* categoryName) const;
    virtual uint32_t GetEntryCount() const;
    // The name cell of the entry's first row; null past the last entry.
    virtual const char* GetEntryName(uint32_t index) const;
    // The text of the entry's last row whose condition holds (null when none holds); "" for an entry of no rows
    // or past the last entry.
    virtual const char* GetEntryText(uint32_t index) const;
    // The condition of the entry's first row (false when empty or past the last entry).
    virtual bool IsEntryOpen(uint32_t index) const;
    // The condition of the entry's last row (false when empty, for an entry of no rows or past the last entry).
    virtual bool IsEntryComplete(uint32_t index) const;

    // Rebuilds the entries from the loaded table.
    void BuildEntries();
    const char* GetNameCell(uint32_t row) const { return BinaryTableGetCell(table, name_column, row); }
    const char* GetTextCell(uint32_t row) const { return BinaryTableGetCell(table, text_column, row); }
    // The entry record, or null past the last entry.
    const CompleteEntry* GetEntry(uint32_t index) const;

    void* table = nullptr;
    uint32_t name_column;
    uint32_t condition_column;
    uint32_t text_column;
    uint32_t entry_count = 0;
    CompleteEntry* entries = nullptr;

protected:
    bool RowHolds(uint32_t row) const;
    void FreeEntries();
};

// The completion tables the boot load keeps (names in column 0, conditions in column 1, texts in column 2);
// null until then.
inline CFileComplete* g_pFileCompleteAcquaintance = nullptr;
inline CFileComplete* g_pFileCompleteIF7R = nullptr;
inline CFileComplete* g_pFileCompleteKakuTsuku = nullptr;
inline CFileComplete* g_pFileCompletePolice = nullptr;
inline CFileComplete* g_pFileCompleteTeamEncount = nullptr;
inline CFileComplete* g_pFileCompleteTrainThalmer = nullptr;
inline CFileComplete* g_pFileCompleteTrainDivuva = nullptr;
inline CFileComplete* g_pFileCompleteTrainVidud = nullptr;
