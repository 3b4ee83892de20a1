// The club-training tables of "data/minigame/cabaiku/": the raised hostesses' start values, the make-up
// choices per face part, the dress-up items, and the effects of the training lessons. Cells are texts read as
// numbers where needed; an empty cell reads as 0. Every lookup is a linear scan in table order.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

class CFileCabaikuGirlDef : public CFileCSV {
public:
    CFileCabaikuGirlDef(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // The cell read as a signed decimal; 0 without a table.
    int32_t GetInt(uint32_t row, uint32_t column) const;
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }

    void* table = nullptr;
};

class CFileCabaikuDressupValue : public CFileCSV {
public:
    CFileCabaikuDressupValue(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Rows whose key (column 0) equals the key.
    uint32_t CountChoices(const char* key) const;
    // The column of choice k of the key (k rows after the key's first row) read as a float; 0.0 without it.
    float GetValue(const char* key, uint32_t column, uint32_t k) const;
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }

    void* table = nullptr;
};

class CFileCabaikuItem : public CFileCSV {
public:
    CFileCabaikuItem(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // A row is available while its column-6 condition holds (never when empty).
    uint32_t CountAll(const char* category) const;
    uint32_t CountAvailable(const char* category) const;
    // Among the category's rows (all of them), the position of the first numbered `number`; 0 when none.
    uint32_t FindPosition(const char* category, uint32_t number) const;
    // Among the category's available rows, the position of the first numbered `number`; their count when none.
    uint32_t FindAvailablePosition(const char* category, uint32_t number) const;
    uint32_t CountAvailableWithNumber(const char* category, uint32_t number) const;
    // The table row of the category's available row k; 0 when none.
    uint32_t GetAvailableRow(const char* category, uint32_t k) const;
    // The position among all the category's rows of its available row k; 0 when none.
    uint32_t GetAvailableRank(const char* category, uint32_t k) const;
    int32_t IsAvailable(uint32_t row) const;
    // The column of the k-th available row whose category begins with `category` (so "DRESS" also walks
    // "DRESS_COLOR" rows), read as a signed decimal; 0 unless k is below CountAvailable (category).
    int32_t GetNumber(const char* category, uint32_t k, uint32_t column) const;
    float GetNumberAsFloat(const char* category, uint32_t k, uint32_t column) const {
        return static_cast<float>(GetNumber(category, k, column));
    }
    // The same walk, answering the cell (null when empty); "" when the guard fails or the walk ends first.
    const char* GetText(const char* category, uint32_t k, uint32_t column) const;
    int32_t GetColumn3(const char* category, uint32_t k) const { return GetNumber(category, k, 3); }
    int32_t GetColumn5(const char* category, uint32_t k) const { return GetNumber(category, k, 5); }
    float GetColumn7(const char* category, uint32_t k) const { return GetNumberAsFloat(category, k, 7); }
    float GetColumn8(const char* category, uint32_t k) const { return GetNumberAsFloat(category, k, 8); }
    float GetColumn9(const char* category, uint32_t k) const { return GetNumberAsFloat(category, k, 9); }
    float GetColumn10(const char* category, uint32_t k) const { return GetNumberAsFloat(category, k, 10); }
    const char* GetName(const char* category, uint32_t k) const { return GetText(category, k, 1); }
    const char* GetLabel(const char* category, uint32_t k) const { return GetText(category, k, 2); }
    const char* GetDescription(const char* category, uint32_t k) const { return GetText(category, k, 4); }
    // For each i below n: 1, plus the available B rows numbered like the table row of the first available A row
    // numbered i (that row is remembered from one i to the next while none is found).
    uint32_t CountPaired(const char* categoryA, const char* categoryB, uint32_t n) const;
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }

    void* table = nullptr;

private:
    bool InCategory(uint32_t row, const char* category) const;
    uint32_t Number(uint32_t row) const;
    int32_t WalkPrefixed(const char* category, uint32_t k) const;
};

class CFileCabaikuTrainingParam : public CFileCSV {
public:
    CFileCabaikuTrainingParam(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // The column of the first row for the level and lesson, cut to 16 bits; 0 without one.
    uint16_t GetParam(int32_t level, const char* lesson, uint32_t column) const;
    // The ten effect values of a lesson, columns 3 to 12.
    uint16_t GetParam3(int32_t level, const char* lesson) const { return GetParam(level, lesson, 3); }
    uint16_t GetParam4(int32_t level, const char* lesson) const { return GetParam(level, lesson, 4); }
    uint16_t GetParam5(int32_t level, const char* lesson) const { return GetParam(level, lesson, 5); }
    uint16_t GetParam6(int32_t level, const char* lesson) const { return GetParam(level, lesson, 6); }
    uint16_t GetParam7(int32_t level, const char* lesson) const { return GetParam(level, lesson, 7); }
    uint16_t GetParam8(int32_t level, const char* lesson) const { return GetParam(level, lesson, 8); }
    uint16_t GetParam9(int32_t level, const char* lesson) const { return GetParam(level, lesson, 9); }
    uint16_t GetParam10(int32_t level, const char* lesson) const { return GetParam(level, lesson, 10); }
    uint16_t GetParam11(int32_t level, const char* lesson) const { return GetParam(level, lesson, 11); }
    uint16_t GetParam12(int32_t level, const char* lesson) const { return GetParam(level, lesson, 12); }

    void* table = nullptr;
};
