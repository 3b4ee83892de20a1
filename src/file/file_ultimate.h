// CFileUltimate: the ultimate-challenge table "ultimate.bin" of the scenario folder, loaded and held by the
// scenario manager (its data file 4). One big-endian file of 64-byte records, record n for the challenge of
// flat number n, every field 32-bit:
//
//     0  kind: 0 elapsed time, 1 remaining time, 2 and 3 counters of the fighter manager, 4 no measure
//     4, 8, 12, 16  thresholds of ranks 4, 3, 2, 1
//    20  time limit in frames (kind 1)
//    24  protagonist selector (0-3 one at level 1, 4-7 one at level 20, 8 all four at level 20)
//    28  health recovery in percent      32  non-zero: the challenge's fights run the tutorial
//    36, 40, 44  item ids given and equipped in slots 0, 2 and 1 (0 or less none)
//    48, 52  title and description: offsets of UTF-8 texts relative to the field (0 none)
//    56, 60  not read
//
// The texts follow the records: the records run from byte 0 up to the first text (or the end of the file),
// at least one. On arrival the records' words are turned to machine order. Every text must start after its
// record, inside the file, and end with a zero inside it; a bad file is refused whole (it then reads as not
// loaded).
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_base.h"

constexpr uint32_t kUltimateRecordBytes = 64;

struct UltimateRecord {
    int32_t kind;
    int32_t thresholds[4];
    int32_t timeLimit;
    int32_t selector;
    int32_t recoveryPercent;
    int32_t missionValue;
    int32_t items[3];  // slots 0, 2 and 1
    int32_t title;     // relative to this field; 0 none
    int32_t description;
    int32_t unused[2];

    const char* Title() const { return title != 0 ? reinterpret_cast<const char*>(&title) + title : nullptr; }
    const char* Description() const {
        return description != 0 ? reinterpret_cast<const char*>(&description) + description : nullptr;
    }
};
static_assert(sizeof(UltimateRecord) == kUltimateRecordBytes);

// Ranks: 1-4 cleared (4 best), 5 failed.
constexpr int32_t kUltimateRankFailed = 5;

// Converts an ultimate table in place; false (reason in `error`, may be null) when the bytes are not valid.
// The records run from byte 0 up to the first text (their texts follow them); `recordCount` (may be null)
// receives their number.
bool ConvertUltimateTable(uint8_t* bytes, size_t size, char* error, size_t errorSize, uint32_t* recordCount);
// The rank of value v against a record.
int32_t RateUltimateRecord(const UltimateRecord& r, int32_t v);

class CFileUltimate : public CFileBase {
public:
    using CFileBase::CFileBase;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Loaded with a valid file.
    bool IsReady() const { return records != nullptr; }
    uint32_t RecordCount() const { return count; }
    // Record n; the first record when n is beyond the count; an empty record while not ready.
    const UltimateRecord& GetRecord(uint32_t n) const;
    // The rank of value v for challenge n; failed while not ready.
    int32_t Rate(uint32_t n, int32_t v) const;
    // The record of the running challenge (the first one when none runs).
    const UltimateRecord& GetCurrentRecord() const;

    const UltimateRecord* records = nullptr;
    uint32_t count = 0;
};

// The table the scenario manager holds, when it has loaded with a valid file; null otherwise.
CFileUltimate* GetUltimateTable();
// The running challenge's fights run the tutorial beside them; false without the table.
bool IsUltimateTutorialRow();
