// The revelation table ("data/boot/tenkei_blog.bin"): one row per story revelation, a completion table with
// the owner's name in column 0, the condition of scenario flags in column 3, the title in column 4, the body
// in column 5, the picture's file stem (or the statue item's name) in column 6 and the picture's suffix in
// column 7. Columns 1 and 2 are not read.
#pragma once

#include <cstdint>

#include "src/file/file_complete.h"

// The most rows the unlocked count walks.
constexpr uint32_t kTenkeiBlogMaxRows = 256;

class CFileTenkeiBlog : public CFileComplete {
public:
    CFileTenkeiBlog(const char* path, uint32_t heapCategory, uint32_t loadMode)
        : CFileComplete(path, heapCategory, loadMode, 0, 3, 5) {}

    // Row accessors: a missing cell (or row, or a table not loaded) reads as the empty text; the suffix
    // as "0".
    const char* GetOwnerName(uint32_t row) const { return Cell(0, row, ""); }
    const char* GetTitle(uint32_t row) const { return Cell(4, row, ""); }
    const char* GetBody(uint32_t row) const { return Cell(5, row, ""); }
    const char* GetPictureName(uint32_t row) const { return Cell(6, row, ""); }
    const char* GetPictureSuffix(uint32_t row) const { return Cell(7, row, "0"); }
    // Counts the rows whose condition holds now and keeps the count.
    uint32_t CountUnlockedRows();
    uint32_t unlockedRows = 0;
    // Loaded with a table.
    bool IsReady() const { return loaded && result != 0 && table != nullptr; }

private:
    const char* Cell(uint32_t column, uint32_t row, const char* missing) const { return TenkeiBlogCell(table, column, row, missing); }

public:
    // Over a prepared binary table (null reads as empty): the cell, or `missing` when there is none.
    static const char* TenkeiBlogCell(const void* table, uint32_t column, uint32_t row, const char* missing);
    // The rows of a prepared table whose column-3 condition holds.
    static uint32_t CountTenkeiBlogRows(const void* table);
};

// The revelation table the boot load creates; null until then and after its unload.
inline CFileTenkeiBlog* g_pFileTenkeiBlog = nullptr;
