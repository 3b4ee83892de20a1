// Small loader kinds whose whole behaviour is their settings and their data hook: the cue sheet and the
// cue-sheet definition table of the sound layer, the plain loader that keeps a file's bytes, and the two
// dictionary tables.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

class CFileCueSheet : public CFileBase {
public:
    // Note the order: load mode before heap category.
    CFileCueSheet(const char* path, uint32_t loadMode, uint32_t heapCategory, int32_t blocking, int32_t loadNow,
                  bool indexOnly, void* callerBuffer, uint32_t callerSize);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    uint32_t state = 0;  // 0 loading, 1 loaded, 2 failed
};

// "data/snda2/sound_def.bin": the loaded table goes to the sound layer, which keeps pointing into it.
class CFileCuesheetTable : public CFileBase {
public:
    CFileCuesheetTable(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
};
// The sheet-table loader the boot loading action creates and keeps for the whole run; null until then.
inline CFileCuesheetTable* g_pCuesheetTableLoader = nullptr;

class CFileDefault : public CFileBase {
public:
    CFileDefault(const char* path, uint32_t heapCategory);
};

class CFileDictionary : public CFileCSV {
public:
    CFileDictionary(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    const char* GetCell(uint32_t column, uint32_t row) const;
    uint32_t GetColumnType(uint32_t column) const;
    void* table = nullptr;
};

class CFileDictionaryIgnore : public CFileCSV {
public:
    CFileDictionaryIgnore(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    const char* GetCell(uint32_t column, uint32_t row) const;
    uint32_t GetColumnType(uint32_t column) const;
    void* table = nullptr;
};
