// The screens of the club-training office: the dress-up editor, the training sequence, the night result
// screen and the office message box, the training sequence's day-flag update and the worn-accessory lookup.
// The office makes, steps, draws, asks and deletes them only through these calls.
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

// The editor of the current hostess; the snapshot is the office's 60-byte copy of her name and values.
CCabaikuEdit* CreateCabaikuEdit(CCameraCabaiku* camera, CCSEObjAll* layout, const uint8_t* snapshot, CCabaiku* owner);
CCabaikuTraining* CreateCabaikuTraining(CCameraCabaiku* camera, CCSEObjAll* layout, const uint8_t* snapshot);
// The snapshot (60 bytes) followed by the three night figures (little-endian int32 each); the screen keeps
// its own copy of the figures.
CCabaikuResult* CreateCabaikuResult(CCameraCabaiku* camera, CCSEObjAll* layout, const uint8_t* snapshotAndFigures);
CCabaikuInfo* CreateCabaikuInfo(CCSEObjAll* layout);

// Flags word of a screen; a screen that was never made reads as finished and done.
uint32_t CabaikuScreenFlags(const CCabaikuEdit* edit);
uint32_t CabaikuScreenFlags(const CCabaikuTraining* training);
uint32_t CabaikuScreenFlags(const CCabaikuResult* result);
// Slot 1 and slot 2 of a screen, and its deletion (the pointer is cleared).
void UpdateCabaikuScreen(CCabaikuEdit* screen);
void UpdateCabaikuScreen(CCabaikuTraining* screen);
void UpdateCabaikuScreen(CCabaikuResult* screen);
void UpdateCabaikuScreen(CCabaikuInfo* screen);
void DrawCabaikuScreen(CCabaikuEdit* screen);
void DrawCabaikuScreen(CCabaikuTraining* screen);
void DrawCabaikuScreen(CCabaikuResult* screen);
void DrawCabaikuScreen(CCabaikuInfo* screen);
void DeleteCabaikuScreen(CCabaikuEdit*& screen);
void DeleteCabaikuScreen(CCabaikuTraining*& screen);
void DeleteCabaikuScreen(CCabaikuResult*& screen);
void DeleteCabaikuScreen(CCabaikuInfo*& screen);

// The editor's hostess model drawn in one pass (0 opaque, 1 opaque luminance map, 2 sorted, 3 sorted
// luminance map); nothing when the editor has no model.
void DrawCabaikuEditModel(CCabaikuEdit* edit, int32_t pass);

// The training sequence's day-flag update: the story evaluation of the turn (argument 0; 1 only from within
// it), which keeps the play count, event and event level of the state record and counts the met requests.
// 0 lets the service event be rolled; 1 when the evaluation picked tonight's event itself.
int32_t CabaikuUpdateDayFlags(int32_t nested);
// The accessory number worn in a slot (0-7) of the appearance (null: the current hostess's), -1 when none.
int32_t GetWornAccessory(int32_t slot, const uint8_t* appearance);

// Points the story evaluation at the manager's request count and the night evaluation, the human draw at the
// raised hostesses' saved looks, the sound code at the hostess being raised, and answers the stage parts'
// question whether the dress-up editor is open. The club-training manager installs them as it is made (it
// lives from the first load on), the office again as it starts.
void InstallCabaikuHooks();
// Takes the hooks away again (the manager, when it goes): the lower layers answer their plain values.
void RemoveCabaikuHooks();
