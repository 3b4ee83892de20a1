// The CPU bettors' personalities, read from "data/minigame/bakara/cpu.bin": one row each, a name label and
// eight remark labels, all looked up in the string table so that they follow the game's language.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

namespace mng_bakara {

constexpr const char* kBakaraCpuFile = "data/minigame/bakara/cpu.bin";
constexpr uint32_t kCpuFileHeapCategory = 2;
constexpr uint32_t kCpuFileLoadMode = 0;
constexpr int32_t kCpuColumns = 9;
constexpr int32_t kCpuRowsMax = 30;
// The string-table group the labels are looked up in.
constexpr int32_t kCpuTextGroup = 174;

class CBakaraCpuFile final : public CFileCSV {
public:
    CBakaraCpuFile(const char* path, uint32_t heapCategory, uint32_t loadMode)
        : CFileCSV(path, heapCategory, loadMode) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // The prepared table; null until the data arrives and after a failed load.
    const void* table = nullptr;
};

struct CBakaraCpuRow {
    char* labels[kCpuColumns] = {};
};

class CBakaraCpuRows {
public:
    CBakaraCpuRows() = default;
    ~CBakaraCpuRows() { Release(); }
    CBakaraCpuRows(const CBakaraCpuRows&) = delete;
    CBakaraCpuRows& operator=(const CBakaraCpuRows&) = delete;

    int32_t Load();
    // True once the file has arrived (or failed to); the rows are read the first time.
    bool IsReady();
    // Copies nine labels into a new row at the end of the list; false when the list is full or out of room.
    bool Append(const char* const labels[kCpuColumns]);
    void Release();

    int32_t RowCount() const { return count; }
    const CBakaraCpuRow* Row(int32_t i) const { return i >= 0 && i < count ? rows[i] : nullptr; }

    CBakaraCpuFile* loader = nullptr;
    CBakaraCpuRow* rows[kCpuRowsMax] = {};
    int32_t count = 0;
    int32_t read = 0;

private:
    void ReadRows();
};

// A row's column looked up in the CPU text group: the empty text for a label without one, null without a row
// or outside the nine columns.
const char* CpuRowText(const CBakaraCpuRow* row, int32_t column);

}  // namespace mng_bakara
