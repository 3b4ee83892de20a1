// The environment table "data/boot/environment.bin": the weather and the time of day that the story
// prescribes. Column 0 is the condition of a row, column 1 the weather name, column 2 the time-of-day name;
// the last row whose condition holds applies.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

class CFileEnvironment : public CFileCSV {
public:
    CFileEnvironment(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // The current weather / time-of-day text, or null (no scenario state, no table, no row holds, or no text
    // in the applying row nor in any row above it).
    const char* GetWeatherName() const;
    const char* GetTimeName() const;
    // The last row whose condition in the column holds (an empty condition does not); -1 when none or no table.
    static int32_t FindLastTrueRow(const void* table, uint32_t column);

    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }

    void* table = nullptr;

private:
    const char* CurrentText(uint32_t column) const;
};

// The environment table the boot load keeps; null until then.
inline CFileEnvironment* g_pFileEnvironment = nullptr;
