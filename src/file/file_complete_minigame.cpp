/*
 * Maps the named rows of the minigame table onto 22 fixed group slots and reads names,
 * descriptions and item texts through them. OnLoaded stores only the first row of each group;
 * where a group ends is worked out on request from the next slot.
 */
#include "src/file/file_complete_minigame.h"

#include "engine/system/debug_output.h"

namespace {
namespace complete_minigame {

// The ordinals (from 0) of the named rows that the row after them replaces in the same slot.
constexpr uint32_t kReplacedA = 15;
constexpr uint32_t kReplacedB = 18;
// The group that always has exactly one row.
constexpr uint32_t kSingleRowGroup = 14;

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace complete_minigame
}  // namespace

CFileCompleteMinigame::CFileCompleteMinigame(const char* path, uint32_t category, uint32_t mode)
    : CFileCSV(path, category, mode) {}

void CFileCompleteMinigame::OnLoaded(uint32_t, int32_t, uint32_t) {
    using namespace complete_minigame;
    void* prepared = PrepareTable();
    if (prepared == nullptr) return;
    table = prepared;
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t k = 0;
    uint32_t s = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        if (BinaryTableGetCell(table, 0, row) == nullptr) continue;
        // Tested before the write, so group_first_rows is never written past its end.
        if (s >= kCompleteMinigameGroups) {
            vqd::debug_print("CFileCompleteMinigame: %s names more than %u groups; row %u and later left out\n", path,
                             kCompleteMinigameNamedRows, row);
            break;
        }
        group_first_rows[s] = row;
        // After a replaced row the slot stays put and the next named row overwrites it. Ordinals
        // 15 and 16 both write slot 15, 18 and 19 both write slot 17, and ordinal 23 fills the
        // last slot, 21.
        if (k != kReplacedA && k != kReplacedB) ++s;
        ++k;
    }
}

uint32_t CFileCompleteMinigame::GetGroupEndRow(uint32_t group) const {
    using namespace complete_minigame;
    // The second test catches 0xFFFFFFFF, for which group + 1 wraps to 0.
    if (group + 1 >= kCompleteMinigameGroups || group >= kCompleteMinigameGroups) return GetRowCount();
    // Slot 15 holds the row of ordinal 16, so without this case group 14 would also take in the
    // replaced row of ordinal 15.
    if (group == kSingleRowGroup) return group_first_rows[group] + 1;
    return group_first_rows[group + 1];
}

const char* CFileCompleteMinigame::GetGroupName(uint32_t group) const {
    if (group >= kCompleteMinigameGroups) return "";
    return complete_minigame::OrEmpty(BinaryTableGetCell(table, 0, group_first_rows[group]));
}

const char* CFileCompleteMinigame::GetGroupDescription(uint32_t group) const {
    if (group >= kCompleteMinigameGroups) return "";
    return complete_minigame::OrEmpty(BinaryTableGetCell(table, 1, group_first_rows[group]));
}

const char* CFileCompleteMinigame::GetGroupItemText(uint32_t group, uint32_t n) const {
    if (group >= kCompleteMinigameGroups) return "";
    // Added in 64 bits: in 32 bits, first row 10 with n 0xFFFFFFFF would wrap to row 9 and pass
    // the end test.
    const uint64_t row = uint64_t{group_first_rows[group]} + n;
    if (row >= GetGroupEndRow(group)) return "";
    return complete_minigame::OrEmpty(BinaryTableGetCell(table, 2, static_cast<uint32_t>(row)));
}
