// CFileTutorial: the tutorial table "data/scenario<lang>/tutorial.bin". One big-endian file:
//
//   header (16 bytes)
//     0  u32  not read
//     4  u32  offset of the records (ignored on read: the records always start at byte 16; rewritten to 16)
//     8  u32  record count
//    12  u32  not read
//   record n (64 bytes at 16 + 64 n), every field 32-bit
//     0 trigger group   4 trigger bit   8 finish group   12 finish bit   16, 20 not read
//    24 main text (file offset, 0 none)   28 required count   32 quiet   36 not read
//    40 counter text (file offset, 0 none; a format with one %d)   44 HUD allowed   48 stop notice on finish
//    52 points   56 time limit   60 open delay
//
// On arrival every word is turned to machine order, and the two text offsets are rewritten to be relative to
// the field that holds them. Every count and offset is checked first: the records must fit in the bytes, and
// each text must start inside the file and end with a zero inside it. A bad file is refused whole (the loader
// then holds no data, as after a failed read).
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_base.h"

constexpr uint32_t kTutorialHeaderBytes = 16;
constexpr uint32_t kTutorialRecordBytes = 64;

struct TutorialRecord {
    int32_t triggerGroup;
    int32_t triggerBit;
    int32_t finishGroup;
    int32_t finishBit;
    int32_t unused16;
    int32_t unused20;
    int32_t mainText;  // relative to this field once converted; 0 none
    int32_t requiredCount;
    int32_t quiet;
    int32_t unused36;
    int32_t countText;  // relative to this field once converted; 0 none
    int32_t hudAllowed;
    int32_t stopNoticeOnFinish;
    int32_t points;
    int32_t timeLimit;
    int32_t openDelay;

    // The record's texts (null when it has none).
    const char* MainText() const { return mainText != 0 ? reinterpret_cast<const char*>(&mainText) + mainText : nullptr; }
    const char* CountText() const {
        return countText != 0 ? reinterpret_cast<const char*>(&countText) + countText : nullptr;
    }
};
static_assert(sizeof(TutorialRecord) == kTutorialRecordBytes);

// Converts a tutorial table in place. False (with the reason in `error`, which may be null) when the bytes
// are not a valid table; the bytes may then be partly converted and must not be read.
bool ConvertTutorialTable(uint8_t* bytes, size_t size, char* error, size_t errorSize);

class CFileTutorial : public CFileBase {
public:
    CFileTutorial(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
        : CFileBase(path, heapCategory, loadMode, blocking) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // The converted table (header then records), null unless loaded with a valid file.
    const uint8_t* data = nullptr;
    uint32_t RecordCount() const;
    // Record n, or null outside the table.
    const TutorialRecord* GetRecord(int32_t n) const;
};
