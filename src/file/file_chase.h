// The chase tables: "data/boot/chase_base.bin", one row per chase event, and
// "data/boot/chase_project_table.bin", one row per chase project file. Row -1 stands for no row.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

constexpr int32_t kChaseNoRow = -1;
constexpr uint32_t kChaseJoinedNameBytes = 64;

class CFileChaseBase : public CFileCSV {
public:
    CFileChaseBase(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }
    // The cell, or null (also for row -1).
    const char* GetCell(uint32_t column, int32_t row) const;
    // The first row whose column-0 condition holds (an empty condition does not); -1 when none.
    int32_t FindActiveRow() const;
    // The cell, or "" when it is missing or empty.
    const char* GetText(uint32_t column, int32_t row) const;
    // Column 13 as an unsigned decimal; 0 for row -1 or an empty cell.
    uint32_t GetColumn13Number(int32_t row) const;
    // The column-14 condition; 0 for row -1 or an empty condition.
    int32_t TestColumn14(int32_t row) const;
    int32_t HasColumn12(int32_t row) const;
    int32_t HasColumn18(int32_t row) const;
    // Columns 16 and 17 joined into joined_name when both are present, else "". A pair too long for the
    // 64-byte buffer is refused (reported) and gives "": the name keys a game record and must not be cut.
    // The text stays valid until the next call.
    const char* GetJoinedName(int32_t row);

    void* table = nullptr;
    char joined_name[kChaseJoinedNameBytes] = {};
};

class CFileChaseProjectTable : public CFileCSV {
public:
    CFileChaseProjectTable(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }
    uint32_t GetRowCount() const { return BinaryTableRowCount(table); }
    const char* GetText(uint32_t column, int32_t row) const;
    int32_t TestCondition(uint32_t column, int32_t row, int32_t valueWhenEmpty) const;

    void* table = nullptr;
};

// The chase tables the boot load keeps; null until then.
inline CFileChaseBase* g_pFileChaseBase = nullptr;
inline CFileChaseProjectTable* g_pFileChaseProjectTable = nullptr;
