/*
 * Gives the small loader kinds their constructors and arrival hooks. The cue sheet records success
 * or failure, the definition table hands its buffer to the sound layer, and the two dictionaries
 * prepare a table that their cell and column reads then go through.
 */
#include "src/file/file_plain.h"

#include "src/sound/sound_def_table.h"

// Mode and category share one type, so arguments passed in the wrong order would compile
// unnoticed.
CFileCueSheet::CFileCueSheet(const char* path, uint32_t mode, uint32_t category, int32_t blockingArg, int32_t loadNow,
                             bool indexOnly, void* callerBuffer, uint32_t callerSize)
    : CFileBase(path, category, mode, blockingArg, loadNow, indexOnly, callerBuffer, callerSize, false) {}

void CFileCueSheet::OnLoaded(uint32_t, int32_t, uint32_t) { state = result == 1 ? 1 : 2; }

CFileCuesheetTable::CFileCuesheetTable(const char* path, uint32_t category, uint32_t mode)
    : CFileBase(path, category, mode, 0) {}

void CFileCuesheetTable::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    // The buffer is passed in place and not freed here, since the sound layer goes on reading it.
    SoundDefTableInstall(buffer, size);
}

CFileDefault::CFileDefault(const char* path, uint32_t category) : CFileBase(path, category, kFileLoadAlloc, 0) {}

CFileDictionary::CFileDictionary(const char* path, uint32_t category, uint32_t mode) : CFileCSV(path, category, mode) {}

void CFileDictionary::OnLoaded(uint32_t, int32_t, uint32_t) { table = PrepareTable(); }

const char* CFileDictionary::GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }

uint32_t CFileDictionary::GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }

CFileDictionaryIgnore::CFileDictionaryIgnore(const char* path, uint32_t category, uint32_t mode)
    : CFileCSV(path, category, mode) {}

void CFileDictionaryIgnore::OnLoaded(uint32_t, int32_t, uint32_t) { table = PrepareTable(); }

const char* CFileDictionaryIgnore::GetCell(uint32_t column, uint32_t row) const {
    return BinaryTableGetCell(table, column, row);
}

uint32_t CFileDictionaryIgnore::GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }
