// The editor's command handling: the procedures of the editor dialog and of the name dialog, and the
// nudging of the focused corner with the direction pad.
#include <algorithm>
#include <cstring>
#include <string>

#include "src/app/startup.h"
#include "src/itool_src/dispose/area_connection_editor.h"
#include "src/stage/stage_action.h"

namespace AreaConnectionEditor {
namespace {

namespace win = plat::window;

// Added on every Update while a direction is held, so ten updates move the corner by 2.0.
constexpr float kNudgeStep = 0.2f;
constexpr uint32_t kPadUp = 0x1000, kPadDown = 0x2000, kPadLeft = 0x4000, kPadRight = 0x8000;

// The X and Z boxes of a corner give the same index; -1 means that the control is no corner box.
int32_t CornerOfBox(int32_t id) {
    for (int32_t k = 0; k < 4; ++k)
        if (id == kCornerXBox[k] || id == kCornerZBox[k]) return k;
    return -1;
}

bool IsGroupBox(int32_t id) { return id == kGroup0Box || id == kGroup1Box || id == kGroup2Box || id == kGroup3Box; }

// The boxes show the shown area; a command that writes the current record acts only while that is the
// area shown, so that one area's text never lands in another the player has just walked into.
StageAreaTextRecord* ShownCurrentArea() {
    StageAreaTextRecord* current = CurrentArea();
    return current != nullptr && current->number == GetState().shownId ? current : nullptr;
}

// The line is composed first because ParseAdjacencyLine reads the line box, not the group boxes.
// The record is looked up once for both steps: the parse sets shownId to -1, after which
// ShownCurrentArea would no longer match it. The shape is read with its edge planes, which typing
// and nudging leave as they were.
void Apply() {
    ComposeAdjacencyLine();
    if (StageAreaTextRecord* current = ShownCurrentArea()) {
        ParseAdjacencyLine(current);
        ReadShape(current, 1);
    }
}

// Puts back the record as it was when the area was first shown. The snapshot stays taken, so a
// reset can be repeated after later edits.
void Reset() {
    State& s = GetState();
    StageAreaTextRecord* current = ShownCurrentArea();
    if (current == nullptr || s.snapshots == nullptr || s.shownId < 0 || s.shownId >= kAreaSlots) return;
    if (s.snapshots[s.shownId].taken == 0) return;
    *current = s.snapshots[s.shownId].record;
    // The boxes still hold the discarded edits; this makes the next Update fill them again.
    s.shownId = -1;
}

// Copies the record and not the boxes, so group text that has not been applied is not part of what
// is held.
void Hold() {
    State& s = GetState();
    if (StageAreaTextRecord* current = CurrentArea()) {
        s.heldFlag = 1;
        s.held = *current;
    }
}

// Carries over the adjacency only: the count, the entries and the group starts. The corners of the
// current area stay as they are.
void ApplyHeld() {
    State& s = GetState();
    StageAreaTextRecord* current = CurrentArea();
    if (s.heldFlag == 0 || current == nullptr) return;
    const StageAreaTextRecord& held = s.held;
    const uint32_t count = held.entryCount < kStageAreaEntries ? held.entryCount : kStageAreaEntries;
    current->entryCount = static_cast<uint8_t>(count);
    // Entry 0 stays the area's own id; at most the 75 slots after it are written.
    uint32_t to = 1;
    for (uint32_t j = 0; j < count && to < kStageAreaEntries; ++j)
        if (int32_t(held.entries[j]) != current->number) current->entries[to++] = held.entries[j];
    std::memcpy(current->groupStarts, held.groupStarts, sizeof current->groupStarts);
    // Has to come last, because `held` refers to this same object and is read by all the steps
    // above.
    s.held = *current;
    s.shownId = -1;
}

// A save command that arrives while another save is still running is dropped.
void RunSave(void (*save)()) {
    State& s = GetState();
    if (s.busy != 0) return;
    s.busy = 1;
    save();
    s.busy = 0;
}

// List item 0 is the default set, so item i stands for set i - 1. With two special sets the items
// are 0 default, 1 and 2 the sets and 3 the entry for a new one, whose i - 1 = 2 equals the count
// and passes the range test. The set is selected before the name is asked for, so cancelling the
// name dialog does not undo the selection.
void ChooseAreaSet() {
    State& s = GetState();
    const win::DialogItem list = win::get_dlg_item(s.dialog, kSetList);
    const int32_t i = static_cast<int32_t>(win::send_item_message(list, win::kCbGetCurSel, 0, 0));
    CActionStage* stage = Stage();
    if (stage == nullptr || stage->stageAreaText == nullptr) return;
    stage->stageAreaText->SelectAreaSet(i - 1, &stage->areaListChanged);
    if (i - 1 < 0 || i - 1 > stage->stageAreaText->SpecialSetCount()) return;
    const intptr_t length = win::send_item_message(list, win::kCbGetLbTextLen, uintptr_t(i), 0);
    if (length < 0) return;
    std::string entry(size_t(length) + 1, '\0');
    win::send_item_message(list, win::kCbGetLbText, uintptr_t(i), reinterpret_cast<intptr_t>(entry.data()));
    entry.resize(std::min<size_t>(std::strlen(entry.c_str()), 255));
    // The text decides, not the index: once the item has been given a name it no longer matches,
    // and choosing it again asks nothing.
    if (entry.find(Sjis("新規作成")) == std::string::npos) return;
    if (win::dialog_box_param(GetAppInstanceHandle(), kNameDialogTemplate, s.dialog, NameDialogProc, 0) <= 0) return;
    // The item's text is replaced by a delete and an insert at the same index; the item is then
    // selected again so that the box shows the new name.
    win::send_item_message(list, win::kCbDeleteString, uintptr_t(i), 0);
    win::send_item_message(list, win::kCbInsertString, uintptr_t(i), reinterpret_cast<intptr_t>(s.nameBuffer));
    win::send_item_message(list, win::kCbSetCurSel, uintptr_t(i), 0);
}

}  // namespace

// The low 16 bits of wparam are the control's id and the next 16 the notification code: 0x030003E9
// is control 1001 with code 0x300.
intptr_t DialogProc(win::Dialog, uint32_t message, uintptr_t wparam, intptr_t) {
    if (message != win::kWmCommand) return 0;
    State& s = GetState();
    const int32_t id = static_cast<int32_t>(wparam & 0xFFFF);
    const uint32_t code = static_cast<uint32_t>((wparam >> 16) & 0xFFFF);
    // Every notification of a group box recomposes the line from the boxes alone; the record
    // changes only when the line is applied.
    if (IsGroupBox(id)) {
        ComposeAdjacencyLine();
        return 0;
    }
    const int32_t corner = CornerOfBox(id);
    if (corner >= 0) {
        // Typing goes straight into the record, without new edge planes. When focus passes from
        // one corner box to another, the loss has to arrive before the gain, or it would clear the
        // corner just selected.
        if (code == win::kEnChange) OnShapeEdited(0);
        else if (code == win::kEnSetFocus) s.selectedVertex = corner;
        else if (code == win::kEnKillFocus) s.selectedVertex = -1;
    }
    switch (id) {
    case kApplyButton: Apply(); break;
    case kResetButton: Reset(); break;
    case kHoldButton: Hold(); break;
    case kApplyHeldButton: ApplyHeld(); break;
    case kSaveAllButton: RunSave(SaveMergeMap); break;
    case kSaveSpecialButton: RunSave(SaveSpecialSet); break;
    case kVramSweepButton: StartOrStopVramSweep(); break;
    case kSaveVramButton: SaveVramCsv(); break;
    case kLoadTimeButton: StartOrStopLoadTimeSweep(false); break;
    case kWeaponCheckButton: StartOrStopLoadTimeSweep(true); break;
    case kVramColourCheck: s.vramColour = !s.vramColour; break;
    case kVramListCheck: s.vramList = !s.vramList; break;
    case kLoadTimeColourCheck: s.loadTimeColour = !s.loadTimeColour; break;
    case kLoadTimeDisplayCheck: s.loadTimeDisplay = !s.loadTimeDisplay; break;
    case kChangeSetCheck: {
        const bool ticked = win::send_item_message(win::get_dlg_item(s.dialog, kChangeSetCheck), win::kBmGetCheck, 0, 0) ==
                            win::kBstChecked;
        win::enable_item(win::get_dlg_item(s.dialog, kSetList), ticked);
        break;
    }
    default: break;
    }
    // The id is not tested because the set list is the template's only combo box.
    if (code == win::kCbnSelChange) ChooseAreaSet();
    return 0;
}

// The value given to end_dialog is what ChooseAreaSet tests: 1 goes on with the name in
// nameBuffer, 0 leaves the list alone. The text is therefore read before the dialog ends.
intptr_t NameDialogProc(win::Dialog dialog, uint32_t message, uintptr_t wparam, intptr_t) {
    if (message != win::kWmCommand) return 0;
    const int32_t id = static_cast<int32_t>(wparam & 0xFFFF);
    if (id == win::kDlgIdOk) {
        State& s = GetState();
        win::get_dlg_item_text(dialog, kNameBox, s.nameBuffer, int32_t(sizeof s.nameBuffer));
        win::end_dialog(dialog, 1);
    } else if (id == win::kDlgIdCancel) {
        win::end_dialog(dialog, 0);
    }
    return 0;
}

// Left and right move the corner along component 0, up and down along component 2; opposite
// directions held together cancel out. The boxes are rewritten after a move so that a later Apply
// reads the moved corner and not the old text.
void NudgeSelectedVertex(StageAreaTextRecord* record) {
    const int32_t k = GetState().selectedVertex;
    if (record == nullptr || k < 0 || k > 3) return;
    const uint32_t buttons = FirstDeviceButtons();
    if ((buttons & kPadRight) != 0) record->corners[k][0] += kNudgeStep;
    if ((buttons & kPadLeft) != 0) record->corners[k][0] -= kNudgeStep;
    if ((buttons & kPadDown) != 0) record->corners[k][2] += kNudgeStep;
    if ((buttons & kPadUp) != 0) record->corners[k][2] -= kNudgeStep;
    if ((buttons & (kPadRight | kPadLeft | kPadDown | kPadUp)) != 0) ShowShape(record);
}

}  // namespace AreaConnectionEditor
