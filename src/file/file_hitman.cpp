/*
 * Turns the hitman table and the current story flags into two ordered lists of row numbers, and
 * answers questions about a list position by going back to the table. Init clears the counters and
 * calls Build, which makes one pass for counts and flags and a second for the order. The lists
 * hold rows, not copies of cells, so the table must outlive their use. Conditions are tested again
 * at each query, while the order and counts stay as they were at the last Build.
 */
#include "src/file/file_hitman.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/alloc/alloc.h"
#include "src/file/file_table_text.h"
#include "src/mission/scenario_state.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace hitman_table {

// Columns 2, 4, 5 and 6 are read by plain number in the header, which also repeats 7, 8 and 9 for
// its condition getters; a change of layout has to be made in both places.
enum : uint32_t {
    kColId = 0,
    kColName = 1,
    kColPlace = 3,
    kColAvailable = 7,
    kColUnderWay = 8,
    kColFinished = 9,
    kColPicture = 10,
    kColPictureSwitch = 11,
};

// Gives null while no table object exists, so the helpers below can be called without a check of
// their own.
const void* Table() { return g_pFileHitman != nullptr ? g_pFileHitman->table : nullptr; }
bool Holds(uint32_t column, uint32_t row) { return BinaryTableTestCondition(Table(), column, row, 0) != 0; }
const char* Cell(uint32_t column, uint32_t row) { return BinaryTableGetCell(Table(), column, row); }
bool InDistrict(const char* place) { return TableTextEquals(place, TownNameTexts[0]); }

// Shifts entries p .. n-2 up by one (the last falls off) and writes r at p.
void InsertAt(int32_t* list, uint32_t n, uint32_t p, int32_t r) {
    // The caller keeps p fixed to put later rows in front of earlier ones, or advances p after the
    // call to keep table order.
    if (p >= n) return;
    std::memmove(list + p + 1, list + p, sizeof(int32_t) * (n - 1 - p));
    list[p] = r;
}

}  // namespace hitman_table
}  // namespace

CFileHitman::CFileHitman(const char* path, uint32_t category, uint32_t mode) : CFileCSV(path, category, mode) {}

void CFileHitman::OnLoaded(uint32_t, int32_t, uint32_t) {
    // When preparation fails, the table pointer keeps its old value, which is null on a first
    // load.
    if (void* prepared = PrepareTable()) table = prepared;
}

void CFileHitman::SetUnderWayFlag(uint32_t row, bool on) const {
    uint32_t term = 0;
    // Only the first term of the condition is used; the others are neither read nor changed.
    if (BinaryTableFirstConditionTerm(table, hitman_table::kColUnderWay, row, &term) != 1) return;
    // The upper half of the term, less its top bit, and the lower half are the two numbers of the
    // flag: 0x80030012 gives 3 and 18.
    CScenarioState::SetFlag(static_cast<int32_t>((term >> 16) & 0x7FFF), static_cast<int32_t>(term & 0xFFFF), on);
}

void HitmanTargetList::Init() {
    Free();
    // Any non-zero mode selects the list of all targets.
    mode = 2;
    foundCount = districtCount = 0;
    // Build only raises these values and never lowers them, so they have to be cleared before it
    // runs.
    districtAvailable = outsideAvailable = districtUnderWay = outsideUnderWay = 0;
    lastDistrictUnderWay = lastOutsideUnderWay = 0;
    waitingOutside = -1;
    districtWaiting = 0;
    Build();
}

void HitmanTargetList::Free() {
    FreeAndClear(allList);
    FreeAndClear(districtList);
    // With the count at 0, RowAt answers -1 for every position.
    rowCount = 0;
}

void HitmanTargetList::Build() {
    using namespace hitman_table;
    Free();
    const uint32_t n = BinaryTableRowCount(Table());
    // Rows are stored as int32_t with -1 for none, so a count above the signed range is refused.
    if (n == 0 || n > 0x7FFFFFFFu) return;
    // Every row holds at least a condition word in each condition column: a count beyond a word per byte
    // quad of the file is no table of targets, and the lists are not made for it.
    if (n > g_pFileHitman->size / 4) {
        vqd::debug_print("HitmanTargetList: %u rows do not fit a table of %u bytes\n", n, g_pFileHitman->size);
        return;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    allList = static_cast<int32_t*>(AllocTaggedZeroed(sizeof(int32_t) * n, __FILE__, __LINE__));
    districtList = static_cast<int32_t*>(AllocTaggedZeroed(sizeof(int32_t) * n, __FILE__, __LINE__));
    vqd::heap_pop_category();
    if (allList == nullptr || districtList == nullptr) {
        vqd::debug_print("HitmanTargetList: no room for %u targets\n", n);
        // One of the two lists may have been made; Free drops it and leaves both null.
        Free();
        return;
    }
    // Set only once both lists exist, because RowAt takes it as the bound of either.
    rowCount = n;

    for (uint32_t r = 0; r < n; ++r) {
        if (!Holds(kColAvailable, r)) continue;
        const char* place = Cell(kColPlace, r);
        const bool underWay = Holds(kColUnderWay, r);
        const bool finished = Holds(kColFinished, r);
        if (place != nullptr) {
            if (InDistrict(place)) {
                ++districtCount;
                districtAvailable = 1;
            } else {
                outsideAvailable = 1;
            }
        }
        // A row counts once even when it is both under way and finished.
        if (underWay || finished) ++foundCount;
        if (underWay && !finished && place != nullptr) (InDistrict(place) ? districtUnderWay : outsideUnderWay) = 1;
    }

    // Here a and b are the insert points of the all and district lists, u and d the positions
    // recorded for the last under-way row. Each pair advances together, so u equals a and d equals
    // b.
    uint32_t a = 0, b = 0, u = 0, d = 0;
    for (uint32_t r = 0; r < n; ++r) {
        const int32_t row = static_cast<int32_t>(r);
        const char* place = Cell(kColPlace, r);
        const bool inDistrict = place != nullptr && InDistrict(place);
        // Finished is tested first, so it wins over under way. The insert point is not advanced,
        // which leaves finished rows behind the others with the latest table row first. With rows
        // 0 and 2 finished and rows 1 and 3 under way, the all list becomes 1, 3, 2, 0.
        if (Holds(kColFinished, r)) {
            InsertAt(allList, n, a, row);
            if (inDistrict) InsertAt(districtList, n, b, row);
        } else if (Holds(kColUnderWay, r)) {
            InsertAt(allList, n, a, row);
            if (place != nullptr && !inDistrict) lastOutsideUnderWay = static_cast<int32_t>(u);
            if (inDistrict) {
                // Taken before d advances, so it is the position this row is about to get.
                lastDistrictUnderWay = static_cast<int32_t>(d);
                InsertAt(districtList, n, b, row);
                ++d;
                ++b;
            }
            ++u;
            ++a;
        } else if (Holds(kColAvailable, r) && place != nullptr) {
            if (!inDistrict) {
                // Only the first waiting row outside the district is remembered; it enters no list
                // in this loop.
                if (waitingOutside == -1) waitingOutside = row;
            } else {
                districtWaiting = 1;
                // Waiting district rows share the insert point of the under-way ones, so the two
                // kinds stay mixed in table order.
                InsertAt(districtList, n, b, row);
                ++d;
                ++b;
            }
        }
    }
    if (waitingOutside != -1) {
        // The waiting row itself was not inserted, so at most n - 1 entries are in use and the
        // last one is free. From here on waitingOutside is a position, no longer a table row.
        allList[n - 1] = waitingOutside;
        waitingOutside = static_cast<int32_t>(n - 1);
    }
}

int32_t HitmanTargetList::RowAt(uint32_t position) const {
    const int32_t* list = mode != 0 ? allList : districtList;
    return list != nullptr && position < rowCount ? list[position] : -1;
}

const char* HitmanTargetList::Text(uint32_t column, uint32_t position) const {
    const int32_t row = RowAt(position);
    const char* cell = row >= 0 ? hitman_table::Cell(column, static_cast<uint32_t>(row)) : nullptr;
    return cell != nullptr ? cell : "";
}

int32_t HitmanTargetList::Condition(uint32_t column, uint32_t position) const {
    const int32_t row = RowAt(position);
    return row >= 0 && hitman_table::Holds(column, static_cast<uint32_t>(row)) ? 1 : 0;
}

int32_t HitmanTargetList::IsPictureOn(uint32_t position) const {
    const int32_t row = RowAt(position);
    if (row < 0) return 0;
    const char* on = hitman_table::Cell(hitman_table::kColPictureSwitch, static_cast<uint32_t>(row));
    // An empty switch cell counts as on; any text other than exactly "ON" counts as off.
    return on == nullptr || std::strcmp(on, "ON") == 0 ? 1 : 0;
}

const char* HitmanTargetList::GetPicture(uint32_t position) const {
    const char* picture = Text(hitman_table::kColPicture, position);
    if (picture[0] == '\0') return picture;
    // A finished target shows its picture even when the switch is off.
    if (IsPictureOn(position) == 0 && IsFinished(position) == 0) return kHitmanHiddenPicture;
    return picture;
}

const char* HitmanTargetList::GetName(uint32_t position) const {
    const char* name = Text(hitman_table::kColName, position);
    if (name[0] == '\0') return name;
    const int32_t row = RowAt(position);
    // Only the last row of the table gets the substitute name, and only while its picture is the
    // hidden one.
    if (row >= 0 && static_cast<uint32_t>(row) + 1 == BinaryTableRowCount(hitman_table::Table()) &&
        std::strcmp(GetPicture(position), kHitmanHiddenPicture) == 0)
        return AvengerBossNameText;
    return name;
}

uint32_t HitmanTargetList::FindById(int32_t id) const {
    using namespace hitman_table;
    // Only rows the lists were built over can be found in them (the header's count may claim more).
    const uint32_t n = BinaryTableRowCount(Table()) < rowCount ? BinaryTableRowCount(Table()) : rowCount;
    // An unknown id leaves row 0 as the row to look for.
    int32_t found = 0;
    for (uint32_t r = 0; r < n; ++r) {
        if (BinaryTableGetInt(Table(), kColId, r) == id) {
            found = static_cast<int32_t>(r);
            break;
        }
    }
    for (uint32_t p = 0; p < rowCount; ++p)
        if (RowAt(p) == found) return p;
    // A result of 0 can mean the first position or a row that is absent from the current list.
    return 0;
}
