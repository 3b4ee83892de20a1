// The editor's adjacency text: the composed line read back into an area record, area ids moved between the
// group boxes, and records compared with the snapshots taken when the editor first showed them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "engine/base/number_parse.h"
#include "engine/input/input_device.h"
#include "src/itool_src/dispose/area_connection_editor.h"

namespace AreaConnectionEditor {
namespace {

// ComposeAdjacencyLine writes this value for a box with no digit in it and ParseAdjacencyLine
// drops it, so an empty group keeps its place in the line without becoming an entry.
constexpr int32_t kEmptyGroupValue = 999;
constexpr uint32_t kFirstGroupButton = 0x40;
constexpr float kShapeTolerance = 0.01f;

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

std::string ReadBox(int32_t id) {
    std::string text(size_t(kTextChars) + 1, '\0');
    text.resize(plat::window::get_dlg_item_text(GetState().dialog, id, text.data(), kTextChars + 1));
    return text;
}

// Removes area id n from one group box; whether it was there.
bool RemoveFromBox(int32_t box, int32_t n) {
    const std::string text = ReadBox(box);
    char form[32];
    size_t cut = std::string::npos;
    std::snprintf(form, sizeof form, "%d,", n);
    // The comma in the form and the separator before it make the match exact: 2 is not found in
    // "12, 20,". The start of the text needs its own test because nothing precedes the first
    // number.
    if (text.compare(0, std::char_traits<char>::length(form), form) == 0) {
        cut = 0;
    } else {
        std::snprintf(form, sizeof form, " %d,", n);
        cut = text.find(form);
        if (cut == std::string::npos) {
            std::snprintf(form, sizeof form, ",%d,", n);
            cut = text.find(form);
            // Steps past the comma, which belongs to the number before this one.
            if (cut != std::string::npos) ++cut;
        }
    }
    if (cut == std::string::npos) return false;
    size_t end = cut + 1;
    while (end < text.size() && (IsDigitChar(text[end]) || text[end] == ',')) ++end;
    const std::string kept = text.substr(0, cut) + text.substr(std::min(end, text.size()));
    plat::window::set_dlg_item_text(GetState().dialog, box, kept.c_str());
    return true;
}

// Appends " %d," unless the box would pass the text limit.
void AppendToBox(int32_t box, int32_t n) {
    char form[32];
    std::snprintf(form, sizeof form, " %d,", n);
    const std::string text = ReadBox(box) + form;
    if (text.size() > size_t(kTextChars)) return;
    plat::window::set_dlg_item_text(GetState().dialog, box, text.c_str());
}

// Null when there is no table, when the number lies outside it or when the area has not been shown
// yet. Callers then have nothing to compare with and fall back to a default answer.
const Snapshot* TakenSnapshot(int32_t number) {
    const State& s = GetState();
    if (s.snapshots == nullptr || number < 0 || number >= kAreaSlots) return nullptr;
    const Snapshot& snap = s.snapshots[number];
    return snap.taken != 0 ? &snap : nullptr;
}

// Entry 0 is the area's own id, so group 0 begins at groupStarts[1] and group g ends where
// groupStarts[g + 2] begins. The end is held to the entry count, and the count to the array, so a
// larger value in the record does not lead past the entries.
bool GroupHas(const StageAreaTextRecord& r, uint32_t group, int32_t id) {
    const uint32_t count = r.entryCount < kStageAreaEntries ? r.entryCount : kStageAreaEntries;
    const uint32_t end = r.groupStarts[group + 2] < count ? r.groupStarts[group + 2] : count;
    for (uint32_t j = r.groupStarts[group + 1]; j < end; ++j)
        if (int32_t(r.entries[j]) == id) return true;
    return false;
}

}  // namespace

// Without a device record no button counts as held.
uint32_t FirstDeviceButtons() {
    const vqd::InputDeviceRecord* record = vqd::pad_state_at(0);
    return record != nullptr ? record->held : 0;
}

// Each dash stores the number of entries read so far, which is the index of the group's first
// entry. "Adjacent:7, -3, 5, -999, -8, " gives the entries 7, 3, 5, 8 and sets groupStarts[1] to
// [3] to 1, 3, 3, with [4] to [9] at 4.
void ParseAdjacencyLine(StageAreaTextRecord* record) {
    State& s = GetState();
    if (record == nullptr) return;
    const std::string text = ReadBox(kLineBox);
    uint32_t count = 0;
    uint32_t k = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '-') {
            // Group starts 1-10 only: further dashes open nothing.
            if (k < kStageAreaGroupStarts) record->groupStarts[k++] = static_cast<uint8_t>(count);
            ++i;
        } else if (IsDigitChar(c)) {
            size_t end = i;
            while (end < text.size() && IsDigitChar(text[end])) ++end;
            const int32_t value = std::abs(vqd::str_to_int(text.substr(i, end - i).c_str()));
            if (value != kEmptyGroupValue && count < kStageAreaEntries) record->entries[count++] = static_cast<uint8_t>(value);
            // The character after the digits is passed over unread.
            i = end + 1;
        } else {
            ++i;
        }
    }
    // Groups the line does not name start at the end of the entries, which makes them empty.
    for (; k < 10; ++k) record->groupStarts[k] = static_cast<uint8_t>(count);
    // Makes the next Update see a different area, so that it refills the boxes from the record
    // just written.
    s.shownId = -1;
    record->entryCount = static_cast<uint8_t>(count);
}

void ToggleAdjacentArea(int32_t id) {
    bool inFirstThree = false;
    // The removal stands before the || so that it runs on all three boxes even after the id was
    // found in one.
    for (int g = 0; g < 3; ++g) inFirstThree = RemoveFromBox(kGroupBox[g], id) || inFirstThree;
    RemoveFromBox(kGroup3Box, id);
    // An id that was only in group 3 counts as not adjacent yet, so it moves to one of the first
    // three groups.
    if (!inFirstThree) AppendToBox(kGroupBox[GetSnapshotGroup(id)], id);
}

void TogglePostponedArea(int32_t id) {
    for (int g = 0; g < 3; ++g) RemoveFromBox(kGroupBox[g], id);
    if (!RemoveFromBox(kGroup3Box, id)) AppendToBox(kGroup3Box, id);
}

// Asks the shown area's snapshot and not the boxes, so an id that is removed and added again
// returns to the group it first had. The held button overrides this with group 0; ids new to the
// area go to group 2.
int32_t GetSnapshotGroup(int32_t id) {
    if ((FirstDeviceButtons() & kFirstGroupButton) != 0) return 0;
    const Snapshot* snap = TakenSnapshot(GetState().shownId);
    if (snap == nullptr) return 2;
    if (GroupHas(snap->record, 0, id)) return 0;
    if (GroupHas(snap->record, 1, id)) return 1;
    return 2;
}

// An area without a snapshot counts as unchanged. The entry counts are compared first, so the
// loops below work on lists of equal length.
int32_t IsAdjacencyChanged(const StageAreaTextRecord* record) {
    const Snapshot* snap = record != nullptr ? TakenSnapshot(record->number) : nullptr;
    if (snap == nullptr) return 0;
    const StageAreaTextRecord& old = snap->record;
    if (old.entryCount != record->entryCount) return 1;
    const uint32_t count = record->entryCount < kStageAreaEntries ? record->entryCount : kStageAreaEntries;
    for (uint32_t j = 0; j < count; ++j)
        if (old.entries[j] != record->entries[j]) return 1;
    for (uint32_t g = 0; g < 10; ++g)
        if (old.groupStarts[g] != record->groupStarts[g]) return 1;
    return 0;
}

int32_t IsShapeChanged(const StageAreaTextRecord* record) {
    const Snapshot* snap = record != nullptr ? TakenSnapshot(record->number) : nullptr;
    if (snap == nullptr) return 0;
    // The test is a negated "<=" so that a NaN coordinate counts as changed. The tolerance absorbs
    // the rounding of a trip through the "%f" text of the boxes, while a single nudge of 0.2
    // exceeds it.
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(record->corners[k][c] - snap->record.corners[k][c]) <= kShapeTolerance)) return 1;
    return 0;
}

}  // namespace AreaConnectionEditor
