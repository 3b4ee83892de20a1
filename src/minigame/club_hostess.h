// What the club minigames tell the human draw about each hostess: the current hair, dress, dress colour and
// flag-word overrides, the saved customisation records of the four raised hostesses and the club-training
// editor's working record. Hostesses 0-9 answer from their saved club records; for any other index, and for
// the dress records and the editor, minimal for now (cabaret minigames: the club-training block): values tests
// and callers set.
#pragma once

#include <cstdint>

#include "src/minigame/01Cabaret/cabaret_records.h"

struct ClubHostessOverride {
    uint8_t hair = 0;          // 0: no override
    uint8_t dress = 255;       // 255: no override
    uint8_t dressColour = 0;
    uint64_t flags = 0;        // 0: no override
};
inline ClubHostessOverride ClubHostessOverrides[11];
// A club dress record: 44 signed 16-bit colour values, then bytes 96-119 and a 64-bit flag word at 120.
constexpr uint32_t kClubDressRecordBytes = 128;
inline uint8_t ClubSavedDress[4][kClubDressRecordBytes] = {};
inline uint8_t ClubEditorRecord[kClubDressRecordBytes] = {};
inline bool ClubEditorOpen = false;

inline bool IsSavedClubHostess(int32_t h) { return h >= 0 && h < kCabaretHostesses && GetHostessSaveRecord(h) != nullptr; }
inline uint8_t GetClubHostessHair(int32_t h) {
    if (IsSavedClubHostess(h)) return GetHostessImage(h);
    return h >= 0 && h < 11 ? ClubHostessOverrides[h].hair : 0;
}
inline uint8_t GetClubHostessDress(int32_t h) {
    if (IsSavedClubHostess(h)) return GetHostessCostume(h);
    return h >= 0 && h < 11 ? ClubHostessOverrides[h].dress : 255;
}
inline uint8_t GetClubHostessDressColour(int32_t h) {
    if (IsSavedClubHostess(h)) return GetHostessCostumeColour(h);
    return h >= 0 && h < 11 ? ClubHostessOverrides[h].dressColour : 0;
}
inline uint64_t GetClubHostessFlags(int32_t h) {
    if (IsSavedClubHostess(h)) return GetHostessAccessoryMask(h);
    return h >= 0 && h < 11 ? ClubHostessOverrides[h].flags : 0;
}
inline const uint8_t* GetClubSavedDress(int32_t n) { return n >= 0 && n < 4 ? ClubSavedDress[n] : nullptr; }
inline bool IsClubEditorOpen() { return ClubEditorOpen; }
inline const uint8_t* GetClubEditorRecord() { return ClubEditorRecord; }
