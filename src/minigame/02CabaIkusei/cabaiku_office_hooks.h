// The screens of the club-training office that are built with the rest of the club-training game: the
// dress-up editor, the training sequence, the night result screen and the office message box, the
// training sequence's day-flag update and the worn-accessory lookup. The office makes, steps, draws, asks
// and deletes them only through these calls. Minimal for now (cabaret minigames: the dress-up editor, the
// training sequence, the night result and the message box are not built here): nothing is made, so a
// screen the office opens counts as finished at once; the day-flag update answers 0 and no accessory is worn.
#pragma once

#include <cstdint>

class CCameraCabaiku;
class CCSEObjAll;
class CCabaiku;
class CCabaikuEdit;
class CCabaikuTraining;
class CCabaikuResult;
class CCabaikuInfo;

// Flag bits the office reads.
constexpr uint32_t kCabaikuScreenFinished = 1u << 9;   // editor and training sequence
constexpr uint32_t kCabaikuTrainingBackToMenu = 1u << 19;
constexpr uint32_t kCabaikuResultDone = 1u << 30;

inline CCabaikuEdit* CreateCabaikuEdit(CCameraCabaiku*, CCSEObjAll*, const uint8_t* /*snapshot*/, CCabaiku*) {
    return nullptr;
}
inline CCabaikuTraining* CreateCabaikuTraining(CCameraCabaiku*, CCSEObjAll*, const uint8_t* /*snapshot*/) {
    return nullptr;
}
// The snapshot (60 bytes) followed by the three night figures.
inline CCabaikuResult* CreateCabaikuResult(CCameraCabaiku*, CCSEObjAll*, const uint8_t* /*snapshotAndFigures*/) {
    return nullptr;
}
inline CCabaikuInfo* CreateCabaikuInfo(CCSEObjAll*) { return nullptr; }

// Flags word of a screen; a screen that was never made reads as finished and done.
inline uint32_t CabaikuScreenFlags(const CCabaikuEdit*) { return kCabaikuScreenFinished; }
inline uint32_t CabaikuScreenFlags(const CCabaikuTraining*) { return kCabaikuScreenFinished; }
inline uint32_t CabaikuScreenFlags(const CCabaikuResult*) { return kCabaikuResultDone; }
// Slot 1 and slot 2 of a screen, and its deletion.
template <class Screen>
inline void UpdateCabaikuScreen(Screen*) {}
template <class Screen>
inline void DrawCabaikuScreen(Screen*) {}
template <class Screen>
inline void DeleteCabaikuScreen(Screen*& screen) {
    screen = nullptr;
}

// The editor's hostess model drawn in one pass (0 opaque, 1 opaque luminance map, 2 sorted, 3 sorted
// luminance map); nothing when the editor has no model.
inline void DrawCabaikuEditModel(CCabaikuEdit*, int32_t /*pass*/) {}

// The training sequence's day-flag update (argument 0); 0 lets the service event be rolled.
inline int32_t CabaikuUpdateDayFlags(int32_t) { return 0; }
// The accessory number worn in a slot of the appearance (null: the current hostess's), -1 when none; until
// the item list's part masks are read, the numbers a caller stores per slot.
inline int32_t CabaikuWornAccessoryStandIn[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
inline int32_t GetWornAccessory(int32_t slot, const uint8_t* /*appearance*/) {
    return slot >= 0 && slot < 8 ? CabaikuWornAccessoryStandIn[slot] : -1;
}
