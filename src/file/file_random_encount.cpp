/*
 * Reads the big-endian tables of the encounter file into vectors and answers lookups and random
 * draws from them. OnLoaded calls Parse, which fills local vectors and moves them into the members
 * once the checks have passed. The texts of group entries stay pointers into the file image, so
 * the image must outlive them. FindStageRow picks a row by scenario flags, and that row's rank
 * then filters areas and groups and is the default for group sizes. Draws share one generator, so
 * the order of calls affects the results.
 */
#include "src/file/file_random_encount.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/file/file_fixup.h"
#include "src/menu/item_name_lookup.h"
#include "src/mission/mt_random.h"
#include "src/mission/scenario_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/mission/scenario_state.h"

namespace {
namespace random_encount_file {

using file_fixup::Fits;
using file_fixup::LoadBe32;

constexpr uint32_t kStageBytes = 32, kAreaBytes = 16, kSizeBytes = 8, kListBytes = 32, kWeightBytes = 32,
                   kGridBytes = 32;

// A table of the header: its offset and count, checked to lie in the file. Offset or count 0: no table.
struct Table {
    uint32_t at = 0, count = 0;
};

// The header holds offset and count pairs, 8 bytes apart. The product is taken in 64 bits so that
// a large count cannot wrap past the range check.
bool TakeTable(const uint8_t* d, uint32_t size, uint32_t headerAt, uint32_t entryBytes, Table* out) {
    const uint32_t at = LoadBe32(d + headerAt), count = LoadBe32(d + headerAt + 4);
    if (at == 0 || count == 0) {
        *out = {};
        return true;
    }
    if (!Fits(at, uint64_t(count) * entryBytes, size)) return false;
    *out = {at, count};
    return true;
}

// A text offset of the file: 0 absent; otherwise the text must end inside the file.
bool TakeText(const uint8_t* d, uint32_t size, uint32_t offset, const char** out) {
    *out = nullptr;
    if (offset == 0) return true;
    if (offset >= size) return false;
    if (std::memchr(d + offset, 0, size - offset) == nullptr) return false;
    *out = reinterpret_cast<const char*>(d + offset);
    return true;
}

// A refusal may leave the output partly filled; Parse passes lists of its own and drops them in
// that case.
bool TakeEntries(const uint8_t* d, uint32_t size, uint32_t at, uint32_t count, std::vector<EncounterGroupEntry>* out) {
    out->clear();
    if (at == 0 || count == 0) return true;
    if (!Fits(at, uint64_t(count) * kRandomEncountGroupEntryBytes, size)) return false;
    out->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = d + at + size_t(i) * kRandomEncountGroupEntryBytes;
        EncounterGroupEntry g{};
        if (!TakeText(d, size, LoadBe32(e), &g.groupName) || !TakeText(d, size, LoadBe32(e + 4), &g.listName) ||
            !TakeText(d, size, LoadBe32(e + 8), &g.heldObject))
            return false;
        g.baseValueA = LoadBe32(e + 12);
        g.boss = e[16];
        g.core = e[17];
        g.kindKey = e[18];
        g.minRank = e[19];
        g.maxRank = e[20];
        g.fighterKind = e[21];
        out->push_back(g);
    }
    return true;
}

// An absent text equals an empty one, so two groups without a name count as the same group.
bool SameText(const char* a, const char* b) { return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0; }

}  // namespace random_encount_file
}  // namespace

// Without a generator each draw is 0, which makes the choices fixed: the lowest count, the first
// candidate, the first grid column.
uint32_t RandomEncountDraw() { return g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0; }

CFileRandomEncount* GetRandomEncountFile() {
    if (g_pScenarioManager == nullptr) return nullptr;
    // The cast gives null when the file in that slot is of another kind, so callers must test the
    // result.
    return dynamic_cast<CFileRandomEncount*>(g_pScenarioManager->GetLoadedFile(kRandomEncountScenarioFile));
}

void CFileRandomEncount::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    if (!Parse(static_cast<const uint8_t*>(buffer), size))
        vqd::debug_print("CFileRandomEncount: %s refused (a table, offset or text lies outside its %u bytes)\n", path,
                         size);
}

bool CFileRandomEncount::Parse(const uint8_t* d, uint32_t size) {
    using namespace random_encount_file;
    // The old contents go first, so a refused file leaves an empty object rather than rows of the
    // previous one.
    m_parsed = false;
    m_stages.clear();
    m_areas.clear();
    m_sizes.clear();
    m_lists.clear();
    m_rewardWeights.clear();
    for (auto& g : m_grids) g.clear();
    m_gridWidth = m_gridHeight = 0;
    if (d == nullptr || size < kRandomEncountHeaderBytes) return false;

    Table stages, areas, sizes, lists, weights, grids;
    if (!TakeTable(d, size, 0, kStageBytes, &stages) || !TakeTable(d, size, 8, kAreaBytes, &areas) ||
        !TakeTable(d, size, 16, kSizeBytes, &sizes) || !TakeTable(d, size, 24, kListBytes, &lists) ||
        !TakeTable(d, size, 32, kWeightBytes, &weights) || !TakeTable(d, size, 40, kGridBytes, &grids))
        return false;

    std::vector<EncounterStageRow> stageRows;
    for (uint32_t i = 0; i < stages.count; ++i) {
        const uint8_t* r = d + stages.at + size_t(i) * kStageBytes;
        stageRows.push_back({LoadBe32(r), LoadBe32(r + 4), LoadBe32(r + 8), LoadBe32(r + 12), LoadBe32(r + 16),
                             LoadBe32(r + 20)});
    }
    std::vector<EncounterAreaRow> areaRows;
    for (uint32_t i = 0; i < areas.count; ++i) {
        const uint8_t* r = d + areas.at + size_t(i) * kAreaBytes;
        EncounterAreaRow a{};
        a.areaId = LoadBe32(r);
        // Five weight bytes at 4 to 8, the rank at 9 and five battle bytes at 10 to 14 fill the
        // row; byte 15 is not read.
        std::memcpy(a.kindWeights, r + 4, 5);
        a.rank = r[9];
        std::memcpy(a.battle, r + 10, 5);
        areaRows.push_back(a);
    }
    std::vector<EncounterSizeRow> sizeRows;
    for (uint32_t i = 0; i < sizes.count; ++i) {
        const uint8_t* r = d + sizes.at + size_t(i) * kSizeBytes;
        sizeRows.push_back({LoadBe32(r), r[4], r[5], r[6], r[7]});
    }
    // Both lists are built even when one is empty, so a list's index here equals its index in the
    // file.
    std::vector<GroupList> groupLists(lists.count);
    for (uint32_t i = 0; i < lists.count; ++i) {
        const uint8_t* r = d + lists.at + size_t(i) * kListBytes;
        // List B is read through its own offset, wherever it lies.
        if (!TakeEntries(d, size, LoadBe32(r + 4), LoadBe32(r + 8), &groupLists[i].a) ||
            !TakeEntries(d, size, LoadBe32(r + 16), LoadBe32(r + 20), &groupLists[i].b))
            return false;
    }
    std::vector<EncounterRewardWeights> weightRows;
    for (uint32_t i = 0; i < weights.count; ++i) {
        const uint8_t* r = d + weights.at + size_t(i) * kWeightBytes;
        EncounterRewardWeights w{};
        w.key = LoadBe32(r);
        for (int k = 0; k < 5; ++k) w.weights[k] = LoadBe32(r + 4 + 4 * k);
        w.total = LoadBe32(r + 24);
        weightRows.push_back(w);
    }
    std::vector<uint32_t> cells[5];
    uint32_t width = 0, height = 0;
    if (grids.count != 0) {
        // Only the first grid entry is used; its grids all have its width and height.
        const uint8_t* r = d + grids.at;
        width = LoadBe32(r + 20);
        height = LoadBe32(r + 24);
        const uint64_t n = uint64_t(width) * height;
        for (int g = 0; g < 5; ++g) {
            const uint32_t at = LoadBe32(r + 4 * g);
            // An absent or empty grid is no error: its vector stays empty, and DrawRewardCell then
            // returns an empty cell.
            if (at == 0 || n == 0) continue;
            // The first test keeps n * 4 from wrapping: a width and height of 0x80000000 give n =
            // 2^62, whose fourfold is 0 in 64 bits and would seem to fit.
            if (n > size / 4 || !Fits(at, n * 4, size)) return false;
            cells[g].resize(size_t(n));
            for (uint64_t c = 0; c < n; ++c) cells[g][size_t(c)] = LoadBe32(d + at + 4 * c);
        }
    }

    // Nothing below can refuse the file, so the members change together or not at all.
    m_stages = std::move(stageRows);
    m_areas = std::move(areaRows);
    m_sizes = std::move(sizeRows);
    m_lists = std::move(groupLists);
    m_rewardWeights = std::move(weightRows);
    for (int g = 0; g < 5; ++g) m_grids[g] = std::move(cells[g]);
    m_gridWidth = width;
    m_gridHeight = height;
    m_parsed = true;
    return true;
}

// The first row that passes both flag tests wins, so the order of rows in the file is their
// priority. The flags are read again on each call, so the answer can change while the file stays
// loaded.
int32_t CFileRandomEncount::FindStageRow() const {
    for (size_t i = 0; i < m_stages.size(); ++i) {
        const EncounterStageRow& r = m_stages[i];
        if (CScenarioState::TestFlag(int32_t(r.groupA), int32_t(r.bitA), 1) &&
            CScenarioState::TestFlag(int32_t(r.groupB), int32_t(r.bitB), 0))
            return int32_t(i);
    }
    return -1;
}

uint32_t CFileRandomEncount::GetRank() const {
    const int32_t row = FindStageRow();
    return row >= 0 ? m_stages[size_t(row)].rank : 1;
}

// Area 0 alone depends on the scenario flags; 140 has a fixed value and other areas give 0.
uint32_t CFileRandomEncount::GetDensity(int32_t area) const {
    if (area == 140) return 100;
    if (area != 0) return 0;
    const int32_t row = FindStageRow();
    return row >= 0 ? m_stages[size_t(row)].density : 0;
}

// An area may have one row for each rank, so both must match. The pointer leads into m_areas and
// is invalid after the next Parse.
const EncounterAreaRow* CFileRandomEncount::FindAreaRow(int32_t area) const {
    const uint32_t rank = GetRank();
    for (const EncounterAreaRow& r : m_areas)
        if (r.areaId == uint32_t(area) && r.rank == rank) return &r;
    return nullptr;
}

uint32_t CFileRandomEncount::DrawCount(int32_t rank, bool core) const {
    // A rank of -1 stands for the current one; any other value is compared as given.
    const uint32_t want = rank == -1 ? GetRank() : uint32_t(rank);
    for (const EncounterSizeRow& r : m_sizes) {
        if (r.rank != want) continue;
        const uint32_t lo = core ? r.coreMin : r.ordinaryMin, hi = core ? r.coreMax : r.ordinaryMax;
        if (lo >= hi) return 0;
        // Both bounds are included: for 2 to 5, a draw of 11 gives 11 % 4 = 3 and so a count of 5.
        return lo + RandomEncountDraw() % (hi - lo + 1);
    }
    return 0;
}

uint32_t CFileRandomEncount::DrawCoreCount(int32_t rank) const { return DrawCount(rank, true); }
uint32_t CFileRandomEncount::DrawOrdinaryCount(int32_t rank) const { return DrawCount(rank, false); }

const CFileRandomEncount::GroupList* CFileRandomEncount::ListFor(int32_t areaCode) const {
    // The areas hand over 0, -1 and -2; they and 1, 2 choose lists 0, 1, 2, any other code list 0.
    int32_t index = areaCode < 0 ? -areaCode : areaCode;
    if (index > 2) index = 0;
    return size_t(index) < m_lists.size() ? &m_lists[size_t(index)] : nullptr;
}

// An index runs through list A and on into list B: with three entries in A, index 4 is the second
// entry of B. PickGroupEntry and ListGroupEntries return indices of this form, valid for the same
// area code.
const EncounterGroupEntry* CFileRandomEncount::GetGroupEntry(int32_t areaCode, int32_t index) const {
    const GroupList* list = ListFor(areaCode);
    if (list == nullptr || index < 0) return nullptr;
    const size_t i = size_t(index);
    if (i < list->a.size()) return &list->a[i];
    if (i - list->a.size() < list->b.size()) return &list->b[i - list->a.size()];
    return nullptr;
}

bool CFileRandomEncount::RankAllowed(const EncounterGroupEntry& e) const {
    // While the action with this id exists the rank limits are ignored; otherwise both limits are
    // inclusive.
    if (GetActionById(kSurvivalBattleActionId) != nullptr) return true;
    const uint32_t rank = GetRank();
    return e.minRank <= rank && rank <= e.maxRank;
}

// Collects the matching entries first and then takes a single draw among them. Entries with a held
// object are left out, and the boss mark plays no part. With no match it returns -1 and takes no
// draw.
int32_t CFileRandomEncount::PickGroupEntry(int32_t coreFlag, uint32_t kindKey, int32_t areaCode, bool useListB) const {
    const GroupList* list = ListFor(areaCode);
    if (list == nullptr) return -1;
    const std::vector<EncounterGroupEntry>& entries = useListB ? list->b : list->a;
    const uint32_t base = useListB ? uint32_t(list->a.size()) : 0;
    std::vector<int32_t> found;
    for (size_t i = 0; i < entries.size(); ++i) {
        const EncounterGroupEntry& e = entries[i];
        if (e.kindKey != kindKey || !RankAllowed(e) || e.heldObject != nullptr) continue;
        if ((e.core != 0) != (coreFlag != 0)) continue;
        found.push_back(int32_t(base + i));
    }
    if (found.empty()) return -1;
    return found[RandomEncountDraw() % found.size()];
}

// Writes matching indices in file order and stops at the capacity, so a full result may be cut
// short. It takes no draw.
uint32_t CFileRandomEncount::ListGroupEntries(int32_t* out, uint32_t capacity, int32_t coreFlag, uint32_t kindKey,
                                              int32_t areaCode, bool useListB, int32_t reference, int32_t mode) const {
    using random_encount_file::SameText;
    const GroupList* list = ListFor(areaCode);
    if (list == nullptr || out == nullptr) return 0;
    const std::vector<EncounterGroupEntry>& entries = useListB ? list->b : list->a;
    const uint32_t base = useListB ? uint32_t(list->a.size()) : 0;
    // A reference that names no entry acts like -1: without one, bosses are not listed.
    const EncounterGroupEntry* ref = reference != -1 ? GetGroupEntry(areaCode, reference) : nullptr;
    uint32_t n = 0;
    for (size_t i = 0; i < entries.size() && n < capacity; ++i) {
        const EncounterGroupEntry& e = entries[i];
        if (e.kindKey != kindKey || !RankAllowed(e)) continue;
        // A boss is listed only beside a reference of another group.
        if (e.boss != 0 && (ref == nullptr || SameText(e.groupName, ref->groupName))) continue;
        // Mode 0 keeps entries with a held object, mode 1 those without, and other modes keep
        // both.
        if ((mode == 0 && e.heldObject == nullptr) || (mode == 1 && e.heldObject != nullptr)) continue;
        if ((e.core != 0) != (coreFlag != 0)) continue;
        out[n++] = int32_t(base + i);
    }
    return n;
}

// Walks the running sum of the weights until it passes the draw. With weights 10, 0, 30, 40, 20
// and total 100, a remainder of 25 passes at the third sum, 40, and gives kind 3. Kind 1 is also
// the answer for an unknown key or a remainder beyond the last sum.
uint32_t CFileRandomEncount::DrawRewardKind(uint32_t key) const {
    for (const EncounterRewardWeights& w : m_rewardWeights) {
        if (w.key != key) continue;
        if (w.total == 0) return 1;  // no draw can be taken modulo nothing
        const uint32_t r = RandomEncountDraw() % w.total;
        uint64_t sum = 0;
        for (uint32_t k = 0; k < 5; ++k) {
            sum += w.weights[k];
            if (w.weights[k] != 0 && r < sum) return k + 1;
        }
        return 1;
    }
    return 1;
}

EncounterRewardCell CFileRandomEncount::DrawRewardCell(uint32_t grid, uint32_t row) const {
    EncounterRewardCell out;
    // The draw comes before the checks, so a request for a missing grid still moves the generator
    // on by one.
    const uint32_t draw = RandomEncountDraw();
    if (grid >= 5 || m_grids[grid].empty() || m_gridWidth == 0 || m_gridHeight == 0) return out;
    // Requests beyond the grid read its last column or row.
    const uint32_t column = std::min((draw % 100) % 10, m_gridWidth - 1);
    const uint32_t r = std::min(row, m_gridHeight - 1);
    // Cells lie row by row. In a grid 5 wide and 3 high, a draw of 1257 gives column 7, cut to 4,
    // and row 9 is cut to 2, so cell 4 + 5 * 2 = 14 is read.
    const uint32_t value = m_grids[grid][size_t(column) + size_t(m_gridWidth) * r];
    // Grid 0 holds amounts of money; the other grids hold an item id in the low 16 bits.
    if (grid == 0) {
        out.money = value;
        return out;
    }
    const uint16_t item = uint16_t(value & 0xFFFF);
    if (item == kRandomEncountNoItem) return out;
    out.hasItem = true;
    out.itemId = item;
    out.itemText = GetItemText(kItemColWeaponRecord, item);
    // The cards of the club hostesses carry the name of the hostess: items 1035 and 1036 hostess 2, 1037 and
    // 1038 hostess 0, 1039 and 1040 hostess 1. The name goes where the text has its "%s".
    if (item >= kRandomEncountFirstHostessItem && item < kRandomEncountFirstHostessItem + 6 && out.itemText != nullptr) {
        static constexpr uint32_t kHostessOfPair[3] = {2, 0, 1};
        const char* name = GetCabaikuGirlName(kHostessOfPair[(item - kRandomEncountFirstHostessItem) / 2]);
        const char* at = std::strstr(out.itemText, "%s");
        if (name != nullptr && at != nullptr) {
            // The text is joined from its parts and not used as a format itself. The buffer
            // belongs to this object, so the returned pointer shows the newest name after a later
            // hostess card. Without a name or a "%s" the text stays as it was.
            std::snprintf(m_rewardText, sizeof m_rewardText, "%.*s%s%s", int(at - out.itemText), out.itemText, name, at + 2);
            out.itemText = m_rewardText;
        }
    }
    return out;
}
