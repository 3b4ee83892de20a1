/*
 * Reads the three tables behind the correlation diagram: groups, persons and the connections drawn
 * between them. The group and person tables answer simple row questions, while the diagram table
 * is walked block by block to find which rows are currently in force. GetEntryCount and
 * GetEntryRow share WalkEntries, so the count and the numbering cannot drift apart. The walk tests
 * the conditions anew on each call, so an entry number holds only as long as their results do not
 * change.
 */
#include "src/file/file_correlation.h"

#include <cstring>

#include "src/file/file_table_text.h"

namespace {
namespace correlation_table {

constexpr uint32_t kGroupColCondition = 1;
constexpr uint32_t kPersonColCondition = 5;
constexpr uint32_t kPersonColFirstGroup = 8;
enum : uint32_t {
    kDiagramColBlock = 1,
    kDiagramColSign = 2,
    kDiagramColPairEnd = 3,
    kDiagramColCondition = 4,
    kDiagramColKeywords = 6,
};
constexpr const char* kArrowRight = "\x81\xA8";  // → in Shift-JIS
constexpr const char* kArrowLeft = "\x81\xA9";   // ←

uint32_t CountNamed(const void* table, uint32_t column) {
    uint32_t n = 0;
    const uint32_t rows = BinaryTableRowCount(table);
    for (uint32_t row = 0; row < rows; ++row)
        if (BinaryTableGetCell(table, column, row) != nullptr) ++n;
    return n;
}

// Pairs a word looked for in the keyword cell with the flag it sets.
struct Keyword {
    const char* text;
    uint32_t bit;
};
// Keyword groups in testing order; within a group only the first keyword found counts.
constexpr Keyword kStartSide[] = {{"START_U", kConnectStartU}, {"START_B", kConnectStartB},
                                  {"START_L", kConnectStartL}, {"START_R", kConnectStartR}};
constexpr Keyword kStartPosition[] = {{"START_M1", kConnectStartM1}, {"START_C", kConnectStartC}, {"START_P1", kConnectStartP1}};
constexpr Keyword kGoalSide[] = {{"GOAL_U", kConnectGoalU}, {"GOAL_B", kConnectGoalB}, {"GOAL_L", kConnectGoalL},
                                 {"GOAL_R", kConnectGoalR}};
constexpr Keyword kGoalPosition[] = {{"GOAL_M1", kConnectGoalM1}, {"GOAL_C", kConnectGoalC}, {"GOAL_P1", kConnectGoalP1}};
constexpr Keyword kTurn[] = {{"TURN_3TO1", kConnectTurn3To1}};
constexpr Keyword kStraight[] = {{"START_STRAIGHT_HALF", kConnectStraightHalf}};
constexpr Keyword kExpansion[] = {{"EXP_LU", kConnectExpandLU}, {"EXP_RB", kConnectExpandRB}};

template <size_t N>
uint32_t FirstKeyword(const char* cell, const Keyword (&group)[N]) {
    // The order of the array decides, not the order in the cell: "START_B START_U" gives
    // kConnectStartU. Words match anywhere in the cell, so a new keyword must not be contained in
    // the text of another.
    for (const Keyword& k : group)
        if (std::strstr(cell, k.text) != nullptr) return k.bit;
    return 0;
}

}  // namespace correlation_table
}  // namespace

CFileCorrelationGroup::CFileCorrelationGroup(const char* path, uint32_t category, uint32_t mode)
    : CFileCSV(path, category, mode) {}

// A failed preparation leaves table unchanged; the person and diagram tables load the same way.
void CFileCorrelationGroup::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (void* prepared = PrepareTable()) table = prepared;
}

bool CFileCorrelationGroup::IsRowShown(uint32_t row) const {
    // Passes 0 as the last argument, where the heat and skill tables, whose empty conditions count
    // as met, pass 1.
    return BinaryTableTestCondition(table, correlation_table::kGroupColCondition, row, 0) != 0;
}

uint32_t CFileCorrelationGroup::GetGroupCount() const { return correlation_table::CountNamed(table, 0); }

CFileCorrelationPerson::CFileCorrelationPerson(const char* path, uint32_t category, uint32_t mode)
    : CFileCSV(path, category, mode) {}

void CFileCorrelationPerson::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (void* prepared = PrepareTable()) table = prepared;
}

bool CFileCorrelationPerson::IsRowShown(uint32_t row) const {
    return BinaryTableTestCondition(table, correlation_table::kPersonColCondition, row, 0) != 0;
}

// Each group has its own column, starting at column 8, and any text in the cell means membership.
// A group number out of range is read as group 0.
bool CFileCorrelationPerson::IsInGroup(uint32_t row, uint32_t group) const {
    if (group >= kCorrelationGroups) group = 0;
    return GetCell(correlation_table::kPersonColFirstGroup + group, row) != nullptr;
}

uint32_t CFileCorrelationPerson::GetSectionCount() const { return correlation_table::CountNamed(table, 0); }
uint32_t CFileCorrelationPerson::GetPersonCount() const { return correlation_table::CountNamed(table, 1); }

CFileCorrelationDiagram::CFileCorrelationDiagram(const char* path, uint32_t category, uint32_t mode)
    : CFileCSV(path, category, mode) {}

void CFileCorrelationDiagram::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (void* prepared = PrepareTable()) table = prepared;
}

// A blank cell takes the nearest filled cell above it, even across the start of a block. If only
// row 4 is filled, row 6 returns the cell of row 4; if nothing is filled up to row 0, the result
// is null.
const char* CFileCorrelationDiagram::GetInheritedCell(uint32_t column, uint32_t row) const {
    if (row == kNoRow) return nullptr;
    const char* cell = GetCell(column, row);
    while (cell == nullptr && row > 0) cell = GetCell(column, --row);
    return cell;
}

// A block starts at a row with a filled block cell and runs to the row before the next one. It
// yields no entry, one, or two when an arrow pair is found. rowOut is written only when the wanted
// entry is reached, so callers set it to -1 first.
uint32_t CFileCorrelationDiagram::WalkEntries(uint32_t wanted, int32_t* rowOut) const {
    using namespace correlation_table;
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t entries = 0;
    uint32_t start = 0;
    while (start < rows && GetCell(kDiagramColBlock, start) == nullptr) ++start;  // rows above the first block
    while (start < rows && start < 0x7FFFFFFFu) {
        uint32_t end = start + 1;
        while (end < rows && GetCell(kDiagramColBlock, end) == nullptr) ++end;
        uint32_t active = kNoRow;
        // Runs from the bottom up so that the last row whose condition holds wins. Comparing
        // before the decrement lets the loop end cleanly even when start is 0.
        for (uint32_t r = end; r-- > start;) {
            if (BinaryTableTestCondition(table, kDiagramColCondition, r, 0) != 0) {
                active = r;
                break;
            }
        }
        if (active != kNoRow) {
            if (entries++ == wanted) {
                *rowOut = static_cast<int32_t>(active);
                return entries;
            }
            // A right arrow with a left arrow directly below forms a pair unless the lower row has
            // a filled pair-end cell. If row 4 is active and rows 4 and 5 form the first pair,
            // entry 0 is row 4 and entry 1 is row 5. The condition of the lower row is not tested
            // here.
            const uint32_t below = active + 1;
            if (below < rows && TableTextEquals(GetCell(kDiagramColSign, active), kArrowRight) &&
                TableTextEquals(GetCell(kDiagramColSign, below), kArrowLeft) && GetCell(kDiagramColPairEnd, below) == nullptr) {
                if (entries++ == wanted) {
                    *rowOut = static_cast<int32_t>(below);
                    return entries;
                }
            }
        }
        start = end;
    }
    return entries;
}

uint32_t CFileCorrelationDiagram::GetEntryCount() const {
    int32_t unused = -1;
    // kNoRow stands for an entry number that is never reached, so the walk runs to the end and
    // returns the full count.
    return WalkEntries(kNoRow, &unused);
}

int32_t CFileCorrelationDiagram::GetEntryRow(uint32_t n) const {
    int32_t row = -1;
    // kNoRow is the counting request of WalkEntries, so it is turned away here.
    if (n == kNoRow) return -1;
    WalkEntries(n, &row);
    return row;
}

// Each keyword group adds at most one flag, and a group without a match adds 0. "START_U START_C
// GOAL_L" gives kConnectStartU, kConnectStartC and kConnectGoalL combined. The cell is read
// directly, so a blank one gives 0 and inherits nothing from the rows above.
uint32_t CFileCorrelationDiagram::GetConnectorFlags(uint32_t row) const {
    using namespace correlation_table;
    if (row == kNoRow) return 0;
    const char* cell = GetCell(kDiagramColKeywords, row);
    if (cell == nullptr) return 0;
    return FirstKeyword(cell, kStartSide) | FirstKeyword(cell, kStartPosition) | FirstKeyword(cell, kGoalSide) |
           FirstKeyword(cell, kGoalPosition) | FirstKeyword(cell, kTurn) | FirstKeyword(cell, kStraight) |
           FirstKeyword(cell, kExpansion);
}
