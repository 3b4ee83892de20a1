// The minigame completion table "data/pause/complete_minigame.bin": rows grouped into 22 fixed groups, one per
// minigame the page shows. A row with a name in column 0 opens a group (with its description in column 1); every
// row gives one completion item in column 2. Named rows 16 and 19 are replaced by the rows after them.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

constexpr uint32_t kCompleteMinigameGroups = 22;
// The most named rows the 22 groups take (two of them are replaced by their successors).
constexpr uint32_t kCompleteMinigameNamedRows = 24;

class CFileCompleteMinigame : public CFileCSV {
public:
    CFileCompleteMinigame(const char* path, uint32_t heapCategory, uint32_t loadMode);
    // Prepares the table and records each group's first row; named rows past the 24th are left out (reported).
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // The group's first row; 0 for a group past the last.
    uint32_t GetGroupFirstRow(uint32_t group) const { return group < kCompleteMinigameGroups ? group_first_rows[group] : 0; }
    // The row after the group's last row.
    uint32_t GetGroupEndRow(uint32_t group) const;
    // Column 0 / 1 of the group's first row, "" when empty or without a table.
    const char* GetGroupName(uint32_t group) const;
    const char* GetGroupDescription(uint32_t group) const;
    // Column 2 of the group's item n, "" at or past the group's end or when empty.
    const char* GetGroupItemText(uint32_t group, uint32_t n) const;
    uint32_t GetRowCount() const { return BinaryTableRowCount(table); }

    void* table = nullptr;
    uint32_t group_first_rows[kCompleteMinigameGroups] = {};
};
