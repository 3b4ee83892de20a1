// What the club minigames tell the human draw about each hostess: the current hair, dress, dress colour and
// flag-word overrides, the saved customisation records of the four raised hostesses and the club-training
// editor's working record. Hostesses 0-9 answer from their saved club records, any other index from the
// overrides its callers set. The human draw sits below the minigames, so the club-training game installs the
// sources of the dress records and of the editor's record when it starts; until then the plain records here
// answer.
#pragma once

#include <cstdint>

#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/minigame/02CabaIkusei/cabaiku_editor_mode.h"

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
// The raised hostess n's appearance in the game data, and the appearance the editor works on.
inline const uint8_t* (*g_ClubSavedDressSource)(int32_t n) = nullptr;
inline const uint8_t* (*g_ClubEditorRecordSource)() = nullptr;

inline const uint8_t* GetClubSavedDress(int32_t n) {
    if (n < 0 || n >= 4) return nullptr;
    const uint8_t* record = g_ClubSavedDressSource != nullptr ? g_ClubSavedDressSource(n) : nullptr;
    return record != nullptr ? record : ClubSavedDress[n];
}
inline bool IsClubEditorOpen() { return ClubEditorOpen || IsClubTrainingEditorInMode0() != 0; }
inline const uint8_t* GetClubEditorRecord() {
    const uint8_t* record = g_ClubEditorRecordSource != nullptr ? g_ClubEditorRecordSource() : nullptr;
    return record != nullptr ? record : ClubEditorRecord;
}
