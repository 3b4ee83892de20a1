// The area connection editor of the placement tool: a modeless dialog ("エリア接続情報", template 172) beside
// the running game that shows, for the stage area holding the player, its adjacency groups and the x and z
// of its corners, writes edits back into the stage's area record, keeps and reapplies adjacency, switches
// the stage's area sets, walks the areas for VRAM figures and load-time measurement, prints the VRAM list on
// screen and saves edits to the stage's merge map.
//
// A host calls Open once, Update once a frame and Close at the end, all on the thread that dispatches the
// dialog's messages; the editor is free functions over process-wide state, without locks. The stage is the
// action with id 7 and its stage-area text; edits change the current area record in place.
//
// Dialog texts are Shift-JIS, as the dialogs and message boxes of the tools take them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/dialog.h"
#include "src/file/file_stage_area.h"

class CActionStage;

namespace AreaConnectionEditor {

constexpr int32_t kDialogTemplate = 172;
constexpr int32_t kNameDialogTemplate = 108;
constexpr int32_t kAreaSlots = 200;  // VRAM figures, snapshots and merge-map texts, by area number
constexpr int32_t kSweepIdle = 999;
constexpr int32_t kMeshParameterNormal = 2000;
constexpr int32_t kMeshParameterSweep = 10000;
constexpr int32_t kTextChars = 2047;  // box texts and the composed line

// Control ids of template 172.
enum : int32_t {
    kLineBox = 1112,
    kGroup0Box = 1002,
    kGroup1Box = 1149,
    kGroup2Box = 1057,
    kGroup3Box = 1058,
    kApplyButton = 1428,
    kResetButton = 1429,
    kHoldButton = 1080,
    kApplyHeldButton = 1081,
    kVramSweepButton = 1082,
    kSaveVramButton = 1150,
    kSaveAllButton = 1061,
    kSaveSpecialButton = 1301,
    kLoadTimeButton = 1452,
    kWeaponCheckButton = 1465,
    kVramColourCheck = 1280,
    kVramListCheck = 1281,
    kLoadTimeColourCheck = 1282,
    kLoadTimeDisplayCheck = 1283,
    kChangeSetCheck = 1330,
    kSetList = 1460,
    kNameBox = 1002,  // of template 108
};

// The x and z boxes of corners 0-3.
inline constexpr int32_t kCornerXBox[4] = {1433, 1445, 1448, 1451};
inline constexpr int32_t kCornerZBox[4] = {1435, 1447, 1450, 1453};
inline constexpr int32_t kGroupBox[4] = {kGroup0Box, kGroup1Box, kGroup2Box, kGroup3Box};

struct Snapshot {
    int32_t taken;
    StageAreaTextRecord record;
};

// The editor's process-wide state.
struct State {
    // Sweeps.
    float vram[kAreaSlots] = {};
    int32_t vramIndex = kSweepIdle;
    StageAreaTextRecord* vramArea = nullptr;
    int32_t settleCounter = 0;
    int32_t loadTimeIndex = kSweepIdle;
    StageAreaTextRecord* loadTimeArea = nullptr;
    int32_t weaponCheck = 0;
    // Dialog.
    plat::window::Dialog dialog = nullptr;
    Snapshot* snapshots = nullptr;  // kAreaSlots entries while open
    int32_t shownId = -1;
    int32_t lastStageId = -1;
    int32_t fillGuard = 0;
    int32_t busy = 0;
    int32_t vramList = 0;
    int32_t vramColour = 0;
    int32_t loadTimeColour = 0;
    int32_t loadTimeDisplay = 0;
    // Commands.
    StageAreaTextRecord held{};
    int32_t heldFlag = 0;
    int32_t selectedVertex = -1;
    char nameBuffer[256] = {};
};
State& GetState();

// ---- sweeps
void StartOrStopVramSweep();
void StopVramSweep();
void StepVramSweep();
// weaponCheck: the command "武器チェック" rather than "ロード時間計測".
void StartOrStopLoadTimeSweep(bool weaponCheck);
void StepLoadTimeSweep();
void ClearVramTable();
void SaveVramCsv();

// ---- dialog
void Open();
void Close();
void Update();
void FillAreaSetList();
void ShowShape(const StageAreaTextRecord* record);
void ReadShape(StageAreaTextRecord* record, int32_t planes);
void OnShapeEdited(int32_t planes);
void ComposeAdjacencyLine();

// ---- adjacency text
void ParseAdjacencyLine(StageAreaTextRecord* record);
void ToggleAdjacentArea(int32_t id);
void TogglePostponedArea(int32_t id);
int32_t GetSnapshotGroup(int32_t id);
int32_t IsAdjacencyChanged(const StageAreaTextRecord* record);
int32_t IsShapeChanged(const StageAreaTextRecord* record);

// ---- merge map
void SaveMergeMap();
void SaveSpecialSet();

// ---- commands
intptr_t DialogProc(plat::window::Dialog dialog, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t NameDialogProc(plat::window::Dialog dialog, uint32_t message, uintptr_t wparam, intptr_t lparam);
void NudgeSelectedVertex(StageAreaTextRecord* record);

// ---- shared by the editor's parts
// The stage action (id 7), or null.
CActionStage* Stage();
// The stage's current area record, or null.
StageAreaTextRecord* CurrentArea();
// The entries of a record as the stage-area text writes them: "%d, " each, a '-' before the first entry of
// each group, "-999, " for each empty group between.
std::string FormatEntries(const StageAreaTextRecord& record);
// The button word of the first input device (0 without input devices).
uint32_t FirstDeviceButtons();
// A text as the dialogs and message boxes take it (Shift-JIS from the source's UTF-8).
std::string Sjis(const char* utf8);

}  // namespace AreaConnectionEditor
