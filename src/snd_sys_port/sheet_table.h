// The sheet table ("data/snda2/sound_def.bin"): sheet ids and the file names of their cue sheets, and the
// sheet groups chosen from those names.
#pragma once

#include <cstdint>

namespace snd_cue {

constexpr int32_t kSheetGroupCount = 28;
constexpr int32_t kSheetGroupNone = 0;
constexpr int32_t kSheetGroupComon = 1;
constexpr int32_t kSheetGroupAdvcm = 11;
constexpr int32_t kSheetGroupOther = 27;
constexpr int32_t kSheetNameMax = 255;  // longer names are refused by the name search

// One record of the installed table: the sheet id, then the name offset, relative to the offset field
// itself once installed (0 = no name).
struct SheetRecord {
    uint32_t sheetId;
    int32_t nameOffset;
};

// Byte-swaps the big-endian table in place and publishes its records. Refused (0, nothing published and
// the buffer left as it was) when the sheet count or a name does not fit the buffer.
int32_t InstallSheetTable(void* buffer, uint32_t size);
// Forgets the published table (the buffer is the caller's).
void ClearSheetTable();
uint32_t GetSheetCount();
const SheetRecord* GetSheetRecords();

const SheetRecord* FindSheetRecord(uint32_t sheetId);
// The record's name, "" when it has none.
const char* GetSheetName(const SheetRecord* record);
uint32_t FindSheetIdByName(const char* name, int32_t n);
int32_t GetSheetGroup(uint32_t sheetId);
// The five-character debug name of a group ("OTHER" and the others), "?????" outside 0-27.
const char* GetSheetGroupName(int32_t group);

}  // namespace snd_cue
