// The heat-action data files: the table "data/hact/hact_csv.bin" (CFileHActCsv: five tables of heat
// actions, conditions, flag records and actor requirements) and the event timeline "hact_tev.bin" of one
// heat action (CFileHActTev). Both are big-endian with offsets counted from the start of the file; the data
// hooks convert them in place into native words with self-relative offsets (0 stays 0), leaving texts in
// the file's byte order. The table's names are then resolved into the indexes the game uses.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

constexpr uint32_t kHactHeaderStart = 16;  // four words before the header
constexpr uint32_t kHactCsvHeaderWords = 12;
constexpr uint32_t kHactTevHeaderWords = 32;
constexpr uint32_t kHactEntryBytes[5] = {96, 80, 80, 64, 48};  // tables A-E
constexpr uint32_t kHactEventBytes = 384;
constexpr uint32_t kHactSecondBytes = 336;
constexpr uint32_t kHactTextEventKind = 6;
constexpr uint32_t kHactTextSecondKind = 1019;
constexpr uint32_t kHactMotionSetKind = 18;

// Converts a heat-action table of size bytes in place: true when accepted. Refused (and left unchanged):
// a file shorter than its header, a word area, table or offset outside the file, tables outside the word
// area or overlapping each other or the header.
bool HactCsvPrepare(void* buffer, uint32_t size);
// The same for an event timeline.
bool HactTevPrepare(void* buffer, uint32_t size);
// Resolves the names of a prepared table (size bytes) into flag groups, counters and motion sets; lists and
// names that do not lie in the buffer are skipped.
void HactCsvResolveNames(void* buffer, uint32_t size);

class CFileHActCsv : public CFileBase {
public:
    CFileHActCsv(const char* path, uint32_t heapCategory);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // After a successful load: writes the indexes of the names into the condition, flag and actor records.
    void ResolveNames();

    uint8_t* data = nullptr;    // the converted file; null until a load was accepted
    uint32_t* header = nullptr;  // data + 16
};

class CFileHActTev : public CFileBase {
public:
    CFileHActTev(const char* path, uint32_t heapCategory);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    uint8_t* data = nullptr;
    uint32_t* header = nullptr;
};
