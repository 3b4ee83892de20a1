// The ability table "data/boot/ability.bin": the abilities the four protagonists can learn and their levels.
// When it arrives the rows are sorted once into per-protagonist lists (by category, by a number column) and
// into ability blocks (a head row followed by its level rows), so the pause pages can page through one
// protagonist's abilities without scanning the table.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

constexpr uint32_t kAbilityProtagonists = 4;
constexpr uint32_t kAbilityBlocks = 5;     // one per protagonist, then the rows of no protagonist
constexpr uint32_t kAbilityNoOne = 4;      // the block of rows that belong to no protagonist
constexpr uint32_t kAbilityLists = 9;      // 0 numbered rows; 1-4 rows numbered 1-4; 5-8 the four categories
constexpr uint32_t kAbilityListRows = 200;
constexpr uint32_t kAbilityListEmpty = 0xFFFFFFFFu;

class CFileAbility : public CFileCSV {
public:
    CFileAbility(const char* path, uint32_t heapCategory, uint32_t loadMode);
    ~CFileAbility() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // The protagonist (0-3, or 4 for the rows of no one) whose lists the list-form accessors read.
    void SetProtagonist(int32_t index) { current = index; }
    uint32_t GetRowCount() const { return BinaryTableRowCount(table); }
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    // The number of rows in list `list` of the current protagonist.
    uint32_t GetListCount(uint32_t list) const;
    // The table row at `index` of list `list` of the current protagonist; kAbilityListEmpty when none.
    uint32_t GetListRow(uint32_t list, uint32_t index) const;

    // Row forms.
    const char* GetText2(uint32_t row) const;
    uint32_t GetNumber4(uint32_t row) const;
    const char* GetText10(uint32_t row) const;
    const char* GetText11(uint32_t row) const;
    int32_t TestCondition7(uint32_t row) const;
    int32_t HasFlag13(uint32_t row) const;
    int32_t HasFlag14(uint32_t row) const;
    // Column 9 of the entry's highest reached level: the head row's own text when no level row is reached.
    const char* GetLevelText(uint32_t row) const;

    // List forms: (list 0-8, index within that list of the current protagonist); empty answers when the
    // index is not below the list's count.
    const char* GetText2At(uint32_t list, uint32_t index) const;
    uint32_t GetNumber4At(uint32_t list, uint32_t index) const;
    uint32_t GetNumber5At(uint32_t list, uint32_t index) const;
    const char* GetText10At(uint32_t list, uint32_t index) const;
    const char* GetText11At(uint32_t list, uint32_t index) const;
    const char* GetText12At(uint32_t list, uint32_t index) const;
    int32_t TestCondition6At(uint32_t list, uint32_t index) const;
    int32_t TestCondition7At(uint32_t list, uint32_t index) const;
    int32_t HasFlag13At(uint32_t list, uint32_t index) const;
    int32_t HasFlag14At(uint32_t list, uint32_t index) const;
    const char* GetLevelTextAt(uint32_t list, uint32_t index) const;
    // The flag group and bit of the first term of the row's column-7 condition (bit 31 ignored); 0 and 0
    // for an empty condition; writes nothing for an empty list entry or a column that holds no condition.
    void GetFlagOf7At(uint32_t list, uint32_t index, uint32_t* group, uint32_t* bit) const;

    // The ability blocks of protagonist k: head rows and the rows at which their blocks end (exclusive).
    uint32_t GetHeadCount(uint32_t k) const { return k < kAbilityProtagonists ? headCounts[k] : 0; }
    uint32_t GetHeadRow(uint32_t k, uint32_t n) const;
    uint32_t GetBlockEnd(uint32_t k, uint32_t n) const;

    void* table = nullptr;
    int32_t current = 0;
    uint32_t lists[kAbilityBlocks][kAbilityLists][kAbilityListRows];
    uint32_t listCounts[kAbilityBlocks][kAbilityLists] = {};
    uint32_t headCounts[kAbilityProtagonists] = {};
    uint32_t* heads[kAbilityProtagonists] = {};
    uint32_t* ends[kAbilityProtagonists] = {};

private:
    uint32_t ListRow(uint32_t list, uint32_t index) const;
    uint32_t LevelCount(uint32_t row, uint32_t limit) const;
    uint32_t ProtagonistOf(const char* name) const;
    void BuildLists();
    void BuildBlocks(uint32_t k);
};

// The ability table the boot load keeps; null until then.
inline CFileAbility* g_pFileAbility = nullptr;
