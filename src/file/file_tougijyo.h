// The arena tables of "data/pause/tougijyo/": the singles fighters (rows 0-63, row 64 the placeholder and
// hidden entry), the tag pairs (rows 0-19, row 20 the hidden entry), the tournaments (one row per kind 0-12,
// row 13 the locked category) and the two all-star tables. Each is a binary table of text cells; a cell
// outside the table, a missing table or a failed load reads as absent (null).
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

// The loader base of the five tables: cells by (column, row), and a cell read as an unsigned decimal.
class CFileTougijyoTable : public CFileCSV {
public:
    CFileTougijyoTable(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // The cell's text; null when absent.
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    // True when the cell holds text (an empty text counts as absent).
    bool HasCell(uint32_t column, uint32_t row) const;
    // True with *value the cell read as an unsigned decimal; false (value untouched) when absent.
    bool GetUint(uint32_t column, uint32_t row, uint32_t* value) const;
    uint32_t GetRowCount() const { return BinaryTableRowCount(table); }
    // Loaded with result 1 and accepted as a table.
    bool IsReady() const { return IsLoaded() && result == 1 && table != nullptr; }

    void* table = nullptr;
};

constexpr uint32_t kTougijyoPlaceholderRow = 64;
constexpr uint32_t kTougijyoTagHiddenRow = 20;
constexpr uint32_t kTougijyoLockedKindRow = 13;

class CFileTougijyo : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
class CFileTougijyoTag : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
class CFileTougijyoTournament : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
class CFileTougijyoAllStar : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
class CFileTougijyoAllStarTag : public CFileTougijyoTable {
public:
    using CFileTougijyoTable::CFileTougijyoTable;
};
