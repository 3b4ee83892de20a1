/*
 * Answers questions about the batting game from its CSV tables: which prize, rank or pin-up
 * belongs to a course and score, and which pitch types a course uses. The pitch types are copied
 * into a fixed array first, because the per-course lists store indices into it and have to be
 * built second; the other tables are searched again on each query. Item names are turned into ids
 * on the way out, and the inventory decides between alternative prizes and moves pin-ups already
 * held to the back of the ring. Course and pin-up prizes share one bounded list.
 */
#include "src/minigame/18BattingCenter/batting_tables.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "src/file/resource_csv.h"
#include "src/item_inventory.h"
#include "src/wanderer/random15.h"

namespace {

// Indexed by MGBattingGameKind and also compared with the course columns of the tables, so both
// order and spelling matter.
const char* const kBattingCourseNames[kBattingCourseCount] = {"EASY", "NORMAL", "HARD", "UHARD", "BKING", "RANKING"};
const int32_t kBattingCourseGroups[kBattingCourseCount] = {0, 0, 1, 1, 2, 2};

// A kind outside 0 to 5 matches the EASY rows, since CourseName falls back to entry 0.
bool BattingRowOfCourse(const teResourceCSV* items, int32_t row, int32_t kind) {
    return std::strcmp(items->GetText("COUR", row), CourseName(kind)) == 0;
}

}  // namespace

const char* CourseName(int32_t kind) {
    return kind >= 0 && kind < kBattingCourseCount ? kBattingCourseNames[kind] : kBattingCourseNames[0];
}

// Null and unknown names give 0, the same answer as EASY, so a caller cannot tell them apart.
int32_t CourseIndexOfName(const char* name) {
    if (name == nullptr) return 0;
    for (int32_t i = 0; i < kBattingCourseCount; ++i)
        if (std::strcmp(name, kBattingCourseNames[i]) == 0) return i;
    return 0;
}

// An unknown kind lands in group 2 with BKING and RANKING, not in group 0 where CourseName's
// fallback would put it.
int32_t CourseGroup(int32_t kind) { return kind >= 0 && kind < kBattingCourseCount ? kBattingCourseGroups[kind] : 2; }

// ---- pitch types and lists

MGBattingPitchTypeTable::MGBattingPitchTypeTable() { Reset(); }

void MGBattingPitchTypeTable::Reset() {
    count = 0;
    dropped = 0;
    for (MGBattingPitchType& r : rows) {
        // FLT_MAX marks a row that Build has not filled. PitchTypeRow can hand out such a row, for
        // instance row 0 of an empty table.
        r.speed = r.shownLow = r.shownHigh = FLT_MAX;
        r.displayType = 0;
        r.breakVec = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
        r.name[0] = '\0';
    }
}

bool MGBattingPitchTypeTable::Build(const teResourceCSV* type) {
    Reset();
    if (type == nullptr) return true;
    const int32_t name = type->FindColumn("TYPE"), spe = type->FindColumn("SPE0"), fx = type->FindColumn("FORX"),
                  fy = type->FindColumn("FORY"), d0 = type->FindColumn("DSP0"), d1 = type->FindColumn("DSP1"),
                  dt = type->FindColumn("DTYP");
    for (int32_t row = 0; row < type->RowCount(); ++row) {
        // The loop runs on past a full table so that the message can give the total: 483 rows
        // leave count at 480 and dropped at 3.
        if (count >= kPitchTypeRows) {
            ++dropped;
            continue;
        }
        MGBattingPitchType& r = rows[count++];
        r.speed = type->GetFloat(spe, row);
        r.shownLow = type->GetFloat(d0, row);
        r.shownHigh = type->GetFloat(d1, row);
        r.displayType = type->GetInt(dt, row);
        r.breakVec = {type->GetFloat(fx, row), type->GetFloat(fy, row), 0.0f, 0.0f};
        std::snprintf(r.name, sizeof r.name, "%s", type->GetText(name, row));
    }
    if (dropped > 0) std::fprintf(stderr, "batting: type.tec holds %d rows beyond %d, dropped\n", dropped, kPitchTypeRows);
    return dropped == 0;
}

bool MGBattingPitchLists::Build(const teResourceCSV* pitch, const MGBattingPitchTypeTable& types) {
    // Only the counts are cleared; entries at or past a course's count may be left from an earlier
    // build and must not be read.
    for (int32_t& c : count) c = 0;
    dropped = 0;
    if (pitch == nullptr) return true;
    const int32_t course = pitch->FindColumn("CAUS"), type = pitch->FindColumn("TYPE");
    for (int32_t row = 0; row < pitch->RowCount(); ++row) {
        const int32_t kind = CourseIndexOfName(pitch->GetText(course, row));
        if (count[kind] >= kPitchListRows) {
            ++dropped;
            continue;
        }
        // Stores an index, not a copy, so the type table must already be built and must keep its
        // row order while these lists are in use. An unknown type name becomes index 0.
        entries[kind][count[kind]++] = PitchTypeIndexOfName(types, pitch->GetText(type, row));
    }
    if (dropped > 0) std::fprintf(stderr, "batting: pitch.tec holds %d rows beyond %d a course, dropped\n", dropped, kPitchListRows);
    return dropped == 0;
}

// The first of several equal names wins. The 0 for a missing name is still a valid index, even
// when the table is empty.
int32_t PitchTypeIndexOfName(const MGBattingPitchTypeTable& types, const char* name) {
    if (name == nullptr) return 0;
    for (int32_t i = 0; i < types.count; ++i)
        if (std::strcmp(types.rows[i].name, name) == 0) return i;
    return 0;
}

const MGBattingPitchType& PitchTypeRow(const MGBattingPitchTypeTable& types, int32_t index) {
    return types.rows[index >= 0 && index < kPitchTypeRows ? index : 0];
}

int32_t ClampDisplayType(const MGBattingPitchTypeTable& types, int32_t index) {
    const int32_t shown = PitchTypeRow(types, index).displayType;
    return shown >= 0 && shown < 3 ? shown : 0;
}

// ---- prizes and ranks

bool BattingItemHeld(int32_t item) {
    const auto id = static_cast<uint16_t>(item);
    return HasInventoryItem(0, id) != 0 || HasInventoryItem(1, id) != 0 || HasInventoryItem(2, id) != 0;
}

// Picks the n-th row, counted from 0 in table order, whose inclusive range POI0 to POI1 contains
// the score. With rows 10-20 and 15-30 and a score of 15, n = 0 gives the first, n = 1 the second
// and n = 2 kItemIdNone.
int32_t PrizeForScore(const MGBattingTables& t, int32_t kind, int32_t score, int32_t n) {
    const teResourceCSV* items = t.battingItem;
    if (items == nullptr) return kItemIdNone;
    for (int32_t row = 0; row < items->RowCount(); ++row) {
        if (!BattingRowOfCourse(items, row, kind)) continue;
        if (items->GetInt("POI0", row) > score || score > items->GetInt("POI1", row)) continue;
        if (n-- > 0) continue;
        const int32_t item = GetItemIdByName(items->GetText("ITEM", row));
        const char* alternative = items->GetText("ITE2", row);
        // The second item replaces the first only if its name resolves and the player already
        // holds the first.
        if (alternative[0] == '\0') return item;
        const int32_t second = GetItemIdByName(alternative);
        if (second == kItemIdNone) return item;
        return BattingItemHeld(item) ? second : item;
    }
    return kItemIdNone;
}

// Takes the largest RANK among the course's rows whose POI0 the score has reached. POI1 is not
// consulted, so a score above a row's upper bound still counts for that row. Without a matching
// row the answer is 4.
int32_t RankForScore(const MGBattingTables& t, int32_t kind, int32_t score) {
    const teResourceCSV* items = t.battingItem;
    if (items == nullptr) return 4;
    bool any = false;
    int32_t rank = 0;
    for (int32_t row = 0; row < items->RowCount(); ++row) {
        if (!BattingRowOfCourse(items, row, kind) || items->GetInt("POI0", row) > score) continue;
        const int32_t r = items->GetInt("RANK", row);
        if (!any || r > rank) rank = r;
        any = true;
    }
    return any ? rank : 4;
}

int32_t TopThreshold(const MGBattingTables& t, int32_t kind) {
    const teResourceCSV* items = t.battingItem;
    if (items == nullptr) return kItemIdNone;
    bool any = false;
    int32_t top = 0;
    for (int32_t row = 0; row < items->RowCount(); ++row) {
        if (!BattingRowOfCourse(items, row, kind)) continue;
        const int32_t p = items->GetInt("POI0", row);
        if (!any || p > top) top = p;
        any = true;
    }
    return any ? top : 0;
}

int32_t RandomBillboardItem(const MGBattingTables& t) {
    const teResourceCSV* board = t.billboardItem;
    // Without rows there is nothing to divide the draw by.
    if (board == nullptr || board->RowCount() <= 0) return kItemIdNone;
    const int32_t row = Random15() % board->RowCount();
    return GetItemIdByName(board->GetText("ITEM", row));
}

bool AddPrize(MGBattingPrizeList& list, int32_t item, int32_t kind) {
    if (list.count >= kBattingPrizeCapacity) return false;
    list.entries[list.count++] = {item, kind};
    return true;
}

// Asks for n = 0, 1, 2 and so on until PrizeForScore answers kItemIdNone. A matching row whose
// item name does not resolve gives the same answer and so also ends the walk.
void AddCoursePrizes(MGBattingPrizeList& list, const MGBattingTables& t, int32_t kind, int32_t score) {
    for (int32_t n = 0;; ++n) {
        const int32_t item = PrizeForScore(t, kind, score, n);
        if (item == kItemIdNone) break;
        if (!AddPrize(list, item, 0)) {
            std::fprintf(stderr, "batting: prize list full, course prize %d dropped\n", item);
            break;
        }
    }
}

// doneFlags runs parallel to ring.rows, one flag for each ring position and not for each table
// row. A ring that was never filled has count -1, so the loop does not run.
void AddPinupPrizes(const int32_t* doneFlags, const MGBattingPinupRing& ring, MGBattingPrizeList& list,
                    const MGBattingTables& t) {
    const int32_t rows = ring.count < kPinupRingCapacity ? ring.count : kPinupRingCapacity;
    for (int32_t i = 0; i < rows; ++i) {
        if (doneFlags[i] == 0) continue;
        const int32_t item = PinupItem(t, ring.rows[i]);
        if (!BattingItemHeld(item)) AddPrize(list, item, 2);
    }
}

// ---- pin-ups

int32_t PinupCount(const MGBattingTables& t) { return t.pinup != nullptr ? t.pinup->RowCount() : 0; }

const char* PinupPicture(const MGBattingTables& t, int32_t row) {
    if (t.pinup == nullptr || row < 0 || row >= t.pinup->RowCount()) return nullptr;
    return t.pinup->GetText("IMAG", row);
}

bool PinupPicturePath(const MGBattingTables& t, int32_t row, char* out, uint32_t outBytes) {
    if (out == nullptr || outBytes == 0) return false;
    out[0] = '\0';
    const char* name = PinupPicture(t, row);
    if (name == nullptr || name[0] == '\0') return false;
    const int written = std::snprintf(out, outBytes, "data/minigame/batting/picture/%s.dds", name);
    // snprintf returns the length without the terminator, so a result equal to outBytes is already
    // cut. With 128 bytes, the fixed 34 characters leave room for a name of 93.
    if (written < 0 || static_cast<uint32_t>(written) >= outBytes) {
        std::fprintf(stderr, "batting: picture name of pin-up %d too long\n", row);
        out[0] = '\0';
        return false;
    }
    return true;
}

int32_t PinupItem(const MGBattingTables& t, int32_t row) {
    if (t.pinup == nullptr || row < 0 || row >= t.pinup->RowCount()) return kItemIdNone;
    return GetItemIdByName(t.pinup->GetText("ITEM", row));
}

void PinupArea(MGBattingPinupArea& out, const MGBattingTables& t, int32_t row, int32_t k) {
    static const char* const kTags[3][3] = {{"AT0R", "AT0X", "AT0Y"}, {"AT1R", "AT1X", "AT1Y"}, {"AT2R", "AT2X", "AT2Y"}};
    out = {0.0f, {0.0f, 0.0f, 0.0f, 1.0f}};
    if (t.pinup == nullptr || k < 0 || k > 2) return;
    out.radius = t.pinup->GetFloat(kTags[k][0], row);
    out.centre = {t.pinup->GetFloat(kTags[k][1], row), t.pinup->GetFloat(kTags[k][2], row), 0.0f, 1.0f};
}

// Areas count from 0 up to the first one without a positive radius: radii 5, 0, 5 give 1. The
// negated comparison makes a NaN radius end the count too.
int32_t PinupAreaCount(const MGBattingTables& t, int32_t row) {
    for (int32_t k = 0; k < 3; ++k) {
        MGBattingPinupArea area;
        PinupArea(area, t, row, k);
        if (!(area.radius > 0.0f)) return k;
    }
    return 3;
}

// Walks the table once from start, wrapping round, and sorts the rows into held and not held while
// keeping that order. With five rows, start 3 and only row 4 held, the ring becomes 3, 0, 1, 2, 4.
void PinupOrder(MGBattingPinupRing& ring, const MGBattingTables& t, int32_t start) {
    const int32_t c = PinupCount(t);
    int32_t front[kPinupRingCapacity], back[kPinupRingCapacity];
    int32_t nFront = 0, nBack = 0;
    for (int32_t k = 0; k < c; ++k) {
        // Adding c after the first remainder makes a negative start usable: -1 of 5 begins at row
        // 4. The 64-bit sum cannot overflow.
        const int32_t row = static_cast<int32_t>((static_cast<int64_t>(start) % c + c + k) % c);
        if (!BattingItemHeld(PinupItem(t, row))) {
            if (nFront < kPinupRingCapacity) front[nFront++] = row;
        } else if (nBack < kPinupRingCapacity) {
            back[nBack++] = row;
        }
    }
    // The ring holds 16 rows: the not-yet-held pictures first.
    ring.count = 0;
    ring.index = 0;
    for (int32_t i = 0; i < nFront && ring.count < kPinupRingCapacity; ++i) ring.rows[ring.count++] = front[i];
    for (int32_t i = 0; i < nBack && ring.count < kPinupRingCapacity; ++i) ring.rows[ring.count++] = back[i];
    if (c > kPinupRingCapacity) std::fprintf(stderr, "batting: %d pin-ups, the ring keeps %d\n", c, kPinupRingCapacity);
    for (int32_t& d : ring.done) d = 0;
}

int32_t MGBattingPinupRing::Current() const {
    if (count <= 0 || index < 0) return -1;
    return rows[index % count];
}

int32_t MGBattingPinupRing::Next() const {
    if (count <= 0 || index < 0) return -1;
    return rows[(index + 1) % count];
}

// The index wraps to 0 after the last row, while the done flags stay set until PinupOrder clears
// them.
void MGBattingPinupRing::Advance() {
    if (count <= 0 || index < 0) return;
    done[index % count] = 1;
    index = (index + 1) % count;
}

// ---- anti-repeat choice

int32_t PickAntiRepeat(MGBattingChoiceTable& table) {
    // Each enabled entry's share is weight times age, so one not chosen for a while grows
    // likelier. With equal weights and ages 1 and 3 the second has three chances in four; once
    // chosen, the ages become 2 and 1.
    float total = 0.0f;
    for (int32_t i = 0; i < table.count; ++i)
        if (table.entries[i].enabled != 0) total += table.entries[i].weight * static_cast<float>(table.entries[i].age);
    // With nothing to draw from, index 0 is returned whatever its flag, and no age changes.
    if (!(total > 0.0f)) return 0;
    // Scales the draw to a fraction of the total: 32767 * 32769 is 1073741823, one less than the
    // divisor.
    float r = static_cast<float>(static_cast<double>(Random15()) * 32769.0 / 1073741824.0) * total;
    int32_t chosen = -1;
    for (int32_t i = 0; i < table.count; ++i) {
        const MGBattingChoice& e = table.entries[i];
        if (e.enabled == 0) continue;
        // Recorded before the subtraction, so if rounding leaves r above 0 at the end, the last
        // enabled entry is taken.
        chosen = i;
        r -= e.weight * static_cast<float>(e.age);
        if (r <= 0.0f) break;
    }
    // Disabled entries age as well, so they return with a larger share when enabled again.
    for (int32_t i = 0; i < table.count; ++i) table.entries[i].age = i == chosen ? 1 : table.entries[i].age + 1;
    return chosen;
}

void EnableAll(MGBattingChoiceTable& table) {
    for (int32_t i = 0; i < table.count; ++i) table.entries[i].enabled = 1;
}

void DisableAll(MGBattingChoiceTable& table) {
    for (int32_t i = 0; i < table.count; ++i) table.entries[i].enabled = 0;
}
