/*
 * Keeps the progress of a set of challenges arranged in five groups, and sets the game state up
 * before one of them starts. A (group, index) pair becomes one running number, which selects both
 * the progress entry in the system data and the record in the challenge table. Cleared, unlocked
 * and announced states are worked out from those entries on each call, so nothing is cached here.
 * The running challenge is passed along in a hand-over record: one call puts it, the getters and
 * the result setter work on it in place, and another takes it out. Preparation writes straight to
 * scenario flags, protagonist records and inventory, in an order that matters.
 */
#include "src/action/action_ultimate.h"

#include <cstdio>
#include <cstring>

#include "engine/base/text_encoding.h"
#include "engine/base/utf8_check.h"
#include "src/file/file_ultimate.h"
#include "src/item_inventory.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/game_records.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"

namespace {

// Challenges per group, 35 in total. Running numbers are sums over this array, so changing a count
// moves the progress entries and table records of every later group.
constexpr int32_t kUltimateCounts[kUltimateGroups] = {10, 5, 10, 5, 5};
constexpr const char* kUltimateWords[kUltimateGroups] = {"乱戦闘技", "対決闘技", "試練闘技", "疾走闘技", "究極闘技"};

// Five skill flag ids per protagonist, by (protagonist, slot).
constexpr int32_t kUltimateSkillIds[4][5] = {
    {1415, 1677, 1681, 1685, 1687},
    {1412, 1674, 1680, 1682, 0},
    {1413, 1675, 1678, 1683, 1686},
    {1414, 1676, 1679, 1684, 0},
};
// Each number is appended to the prefix below to form the name of a flag that preparation sets to
// 1, such as VACT_封印用_1415.
constexpr int32_t kUltimateSealNumbers[13] = {1415, 1420, 1440, 1445, 1450, 1455, 1465, 1550, 1630, 2000, 2650, 2680, 2690};
constexpr const char* kUltimateSealPrefix = "VACT_封印用_";
constexpr const char* kUltimateRiseKickName = "HOD_EXP_技_ライズキック";

// Returns a pointer into the live system data, or null for a pair out of range or before the
// system data exists. Byte 0 is the announced mark, byte 1 the rank, and bytes 4 to 7 hold the
// best value.
uint8_t* UltimateEntry(int32_t group, int32_t index) {
    if (g_pSystemData == nullptr || group < 0 || group >= kUltimateGroups || index < 0 || index >= kUltimateCounts[group])
        return nullptr;
    return g_pSystemData->m_challenges[GetUltimateChallengeNumber(group, index)];
}

// The flag a name gives (the flag table holds Shift-JIS names): false when none.
bool UltimateFindNamedFlag(const char* name, int32_t* group, int32_t* bit) {
    char sjis[256];
    const char* key = name;
    bool ascii = true;
    for (const char* p = name; *p != '\0'; ++p) ascii = ascii && (static_cast<unsigned char>(*p) & 0x80) == 0;
    // Pure ASCII has the same bytes in both encodings and needs no conversion. A name that is not
    // valid UTF-8 is looked up as it stands.
    if (!ascii && IsValidUtf8(name)) {
        // A failed conversion ends the search; the UTF-8 lookup at the end is not tried.
        if (vqd::utf8_to_sjis(sjis, int(sizeof sjis), name) < 0) return false;
        sjis[sizeof sjis - 1] = '\0';
        key = sjis;
    }
    if (CScenarioState::FindGroupByName(key, group, bit) && *group >= 0) return true;
    // The flag table of a build without converted names holds them as UTF-8.
    return key != name && CScenarioState::FindGroupByName(name, group, bit) && *group >= 0;
}

void UltimateSetNamedFlag(const char* name, int32_t value) {
    int32_t group = -1, bit = -1;
    // A match that yields no bit number writes bit 0 of the group.
    if (UltimateFindNamedFlag(name, &group, &bit)) CScenarioState::SetFlag(group, bit < 0 ? 0 : bit, value);
}

}  // namespace

int32_t UltimateGroupCount(int32_t group) { return group >= 0 && group < kUltimateGroups ? kUltimateCounts[group] : 0; }
const char* UltimateGroupWord(int32_t group) { return group >= 0 && group < kUltimateGroups ? kUltimateWords[group] : nullptr; }

// Adds the sizes of the groups before this one: (2, 3) gives 10 + 5 + 3 = 18. The index is not
// checked, so callers that use the result as a subscript must check the pair first.
int32_t GetUltimateChallengeNumber(int32_t group, int32_t index) {
    int32_t n = 0;
    for (int32_t g = 0; g < group && g < kUltimateGroups; ++g) n += kUltimateCounts[g];
    return n + index;
}

bool FormatUltimateFlagName(char* out, int32_t size, int32_t group, int32_t index, bool withStartSuffix) {
    const char* word = UltimateGroupWord(group);
    if (out == nullptr || size <= 0 || word == nullptr) return false;
    // Names count from 1, so (4, 0) gives "ULTIMATE_究極闘技1", with "_1" added when the start suffix
    // is asked for; other groups ignore that request. If the text does not fit, the buffer holds a
    // cut-off name and the result is false.
    const int n = std::snprintf(out, size_t(size), "ULTIMATE_%s%d%s", word, index + 1, withStartSuffix && group == 4 ? "_1" : "");
    return n >= 0 && n < size;
}

void QueueUltimateNamedFlag(const char* name, int32_t value) {
    int32_t group = -1, bit = -1;
    if (name != nullptr && UltimateFindNamedFlag(name, &group, &bit)) CScenarioState::QueueFlag(group, bit < 0 ? 0 : bit, value);
}

uint8_t GetUltimateRank(int32_t group, int32_t index) {
    const uint8_t* e = UltimateEntry(group, index);
    return e != nullptr ? e[1] : kUltimateRankNever;
}

int32_t GetUltimateBest(int32_t group, int32_t index) {
    const uint8_t* e = UltimateEntry(group, index);
    int32_t v = 0;
    // Copied bytewise because the entry is a plain byte array, not an int32_t object.
    if (e != nullptr) std::memcpy(&v, e + 4, 4);
    return v;
}

bool IsUltimateAnnounced(int32_t group, int32_t index) {
    const uint8_t* e = UltimateEntry(group, index);
    return e != nullptr && e[0] != 0;
}

// The rank replaces the old one without comparison, and so does the best value when storeBest is
// set. Deciding whether a result is an improvement is up to the caller. The announced mark stays
// as it was.
void StoreUltimateResult(int32_t group, int32_t index, uint8_t rank, bool storeBest, int32_t best) {
    uint8_t* e = UltimateEntry(group, index);
    if (e == nullptr) return;
    e[1] = rank;
    if (storeBest) std::memcpy(e + 4, &best, 4);
}

void MarkUltimateAnnounced(int32_t group, int32_t index) {
    if (uint8_t* e = UltimateEntry(group, index)) e[0] = 1;
}

bool IsUltimateChallengeCleared(int32_t group, int32_t index) {
    const uint8_t r = GetUltimateRank(group, index);
    return r >= 1 && r <= 4;
}

bool IsUltimateGroupCleared(int32_t group) {
    // Rejects unknown groups before the loop subscripts the count array directly.
    if (UltimateGroupCount(group) == 0) return false;
    for (int32_t i = 0; i < kUltimateCounts[group]; ++i)
        if (!IsUltimateChallengeCleared(group, i)) return false;
    return true;
}

namespace {
bool UltimateFinalFourCleared() {
    for (int32_t k = 0; k < 4; ++k)
        if (!IsUltimateChallengeCleared(4, k)) return false;
    return true;
}
}  // namespace

// Groups 0 to 3 are chains: index 0 is open from the start and each later one needs its
// predecessor cleared. In group 4, entry k of the first four needs the whole of group k cleared,
// and entry 4 needs those four cleared.
bool IsUltimateChallengeUnlocked(int32_t group, int32_t index) {
    if (group >= 0 && group < 4) return index == 0 || (index > 0 && IsUltimateChallengeCleared(group, index - 1));
    if (group == 4) {
        if (index >= 0 && index < 4) return IsUltimateGroupCleared(index);
        return index == 4 && UltimateFinalFourCleared();
    }
    return true;
}

bool IsUltimateGroupOpen(int32_t group) {
    if (group >= 0 && group < 4) return true;
    if (group != 4) return false;
    for (int32_t g = 0; g < 4; ++g)
        if (IsUltimateGroupCleared(g)) return true;
    return UltimateFinalFourCleared();
}

int32_t CountUnlockedUltimateChallenges(int32_t group) {
    int32_t n = 0;
    for (int32_t i = 0; i < UltimateGroupCount(group); ++i) n += IsUltimateChallengeUnlocked(group, i) ? 1 : 0;
    return n;
}

// Stops at the first group with nothing unlocked. Index 0 of groups 0 to 3 is always unlocked, so
// the result is 4 until something in the final group opens, then 5.
int32_t CountOpenUltimateGroups() {
    for (int32_t g = 0; g < kUltimateGroups; ++g)
        if (CountUnlockedUltimateChallenges(g) == 0) return g;
    return kUltimateGroups;
}

bool AreAllUltimateChallengesCleared() {
    for (int32_t g = 0; g < kUltimateGroups; ++g)
        if (!IsUltimateGroupCleared(g)) return false;
    return true;
}

bool IsUltimateAllClearSet() { return g_pSystemData != nullptr && g_pSystemData->TestMilestoneFlags(kUltimateAllClearBit) != 0; }

// Stays true from the last clear until the all-clear bit is set, so the bit must be set once the
// reward is given.
bool IsUltimateRewardDue() { return g_pSystemData != nullptr && !IsUltimateAllClearSet() && AreAllUltimateChallengesCleared(); }

// Reports at most one challenge newly opened by clearing (g, i), and marks it announced at once,
// even when both outputs are null. A repeated call therefore yields kUltimateNone. Clearing (0, 3)
// reports (0, 4); clearing (0, 9) with the rest of group 0 done reports (4, 0).
void FindNewUltimateUnlock(int32_t g, int32_t i, uint8_t* outGroup, uint8_t* outIndex) {
    uint8_t rg = kUltimateNone, ri = kUltimateNone;
    auto take = [&](int32_t group, int32_t index) {
        rg = uint8_t(group);
        ri = uint8_t(index);
        MarkUltimateAnnounced(group, index);
    };
    if (IsUltimateChallengeCleared(g, i)) {
        const bool last = i == UltimateGroupCount(g) - 1;
        if (last) {
            // The last challenge of a group opens the group's entry of the final group.
            if (g >= 0 && g < 4 && IsUltimateGroupCleared(g) && !IsUltimateAnnounced(4, g)) take(4, g);
        } else if (g != 4 && !IsUltimateAnnounced(g, i + 1)) {
            take(g, i + 1);
        } else if (g == 4 && i < 4 && !IsUltimateAnnounced(4, 4) && UltimateFinalFourCleared()) {
            // The first four entries of the final group can be cleared in any order, so whichever
            // completes the set opens the fifth.
            take(4, 4);
        }
    }
    if (outGroup != nullptr) *outGroup = rg;
    if (outIndex != nullptr) *outIndex = ri;
}

// ---- hand-over record 2

void PutUltimateHandOver(int32_t group, int32_t index) {
    UltimateHandOver r{1, group, index, 1, 0, {0, 0}};
    PutHandOverRecord(kUltimateHandOverRecord, &r);
}

bool TakeUltimateHandOver(UltimateHandOver* out) {
    UltimateHandOver r{};
    const int32_t valid = TakeHandOverRecord(kUltimateHandOverRecord, &r);
    // The output is written even when no valid record was there, so the caller must go by the
    // return value.
    if (out != nullptr) *out = r;
    return valid != 0;
}

namespace {
UltimateHandOver* UltimateLiveHandOver() {
    // The record lives in the session block; the block's bytes are 4-byte aligned.
    return static_cast<UltimateHandOver*>(const_cast<void*>(GetHandOverRecord(kUltimateHandOverRecord)));
}
}  // namespace

uint8_t GetUltimateChallengeGroup() {
    const UltimateHandOver* r = UltimateLiveHandOver();
    return r != nullptr ? uint8_t(r->group) : kUltimateNone;
}

uint8_t GetUltimateChallengeIndex() {
    const UltimateHandOver* r = UltimateLiveHandOver();
    // Index 0 is also a real challenge, so the group getter is the one that tells whether a record
    // exists.
    return r != nullptr ? uint8_t(r->index) : 0;
}

float GetUltimateRecoveryRate() {
    const CFileUltimate* table = GetUltimateTable();
    if (table == nullptr) return 0.0f;
    const uint8_t g = GetUltimateChallengeGroup();
    // Without a running challenge the rate comes from record 0 of the table.
    const int32_t n = g == kUltimateNone ? 0 : GetUltimateChallengeNumber(g, GetUltimateChallengeIndex());
    // Divided rather than multiplied by 0.01, which is not exact in single precision: a third of a percent
    // less would cost a point of health after truncation (33% of 1000 gives 330, not 329).
    return float(table->GetRecord(uint32_t(n)).recoveryPercent) / 100.0f;
}

UltimateHandOver* SetUltimateResultValue(int32_t value) {
    UltimateHandOver* r = UltimateLiveHandOver();
    if (r == nullptr) return nullptr;
    r->value = value;
    r->started = 1;
    return r;
}

// ---- preparation

void SetFlagGroupById(int32_t id, int32_t value) {
    // Zero marks an unused place in the skill table, as in the last slot of protagonists 1 and 3.
    if (id == 0) return;
    // The id names a whole flag group: every flag of it takes the value.
    const ScenarioFlagRef f = CScenarioState::GetNamedFlag(id);
    if (f.group < 0) return;
    const int32_t bits = CScenarioState::GroupFlagCount(f.group);
    for (int32_t b = 0; b < bits; ++b) CScenarioState::SetFlag(f.group, b, value);
}

int32_t UltimateSkillFlagId(int32_t protagonist, int32_t slot) {
    return protagonist >= 0 && protagonist < 4 && slot >= 0 && slot < 5 ? kUltimateSkillIds[protagonist][slot] : 0;
}

namespace {
void UltimateSetSkills(int32_t p, int32_t value) {
    for (int32_t s = 0; s < 5; ++s) SetFlagGroupById(kUltimateSkillIds[p][s], value);
}
}  // namespace

void PrepareUltimateChallenge(int32_t group, int32_t index) {
    const CFileUltimate* table = GetUltimateTable();
    if (table == nullptr || UltimateGroupCount(group) == 0 || index < 0 || index >= UltimateGroupCount(group)) return;
    const UltimateRecord& r = table->GetRecord(uint32_t(GetUltimateChallengeNumber(group, index)));
    const int32_t s = r.selector;
    // A selector outside 0-8 names no protagonist: the challenge starts from the state as it is.
    if (s < 0 || s > 8) return;
    // Cleared for all four first, so that only the skills granted below remain.
    for (int32_t p = 0; p < 4; ++p) UltimateSetSkills(p, 0);
    char name[64];
    for (int32_t n : kUltimateSealNumbers) {
        std::snprintf(name, sizeof name, "%s%d", kUltimateSealPrefix, n);
        UltimateSetNamedFlag(name, 1);
    }
    CSaveData* save = g_pSaveData;
    // Selectors 0 to 3 start that protagonist at level 1 without these skills, and 4 to 7 at level
    // 20 with them: 6 gives protagonist 2 at level 20. Selector 8 raises all four to level 20 and
    // leaves p at 0, so the flag write for protagonist 0 below applies to it too.
    const int32_t p = s & 3;
    if (s == 8) {
        for (int32_t q = 0; q < 4; ++q) {
            if (CProtagonistRecord* rec = save != nullptr ? save->GetProtagonistRecord(q) : nullptr) rec->SetLevel(20);
            UltimateSetSkills(q, 1);
        }
    } else {
        if (CProtagonistRecord* rec = save != nullptr ? save->GetProtagonistRecord(p) : nullptr) {
            rec->Reset();
            rec->SetLevel(s >= 4 ? 20 : 1);
        }
        if (s >= 4) UltimateSetSkills(p, 1);
    }
    if (p == 0) UltimateSetNamedFlag(kUltimateRiseKickName, 0);
    // Selector 8 keeps the equipment and bags as they are.
    if (s == 8) return;
    for (int32_t q = 0; q < 4; ++q) {
        // Every protagonist starts with empty hands and an empty bag.
        if (save != nullptr)
            for (int32_t e = 0; e < 3; ++e) save->ClearEquipSlot(e, q);
        const int32_t size = GetInventorySize(0, 0);
        for (int32_t k = 0; k < size; ++k)
            if (InventoryEntry* e = GetInventorySlot(0, k, q)) RemoveInventoryItem(e, 1, 0);
    }
    // The record's three items, each worn in its equipment slot.
    constexpr int32_t kItemSlots[3] = {0, 2, 1};
    // The second item goes to equipment slot 2 and the third to slot 1. An id of zero or less
    // leaves its slot empty and the loop moves on.
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t item = r.items[k];
        if (item <= 0) continue;
        const int32_t slot = FindEmptyInventorySlot(0, p);
        if (slot < 0) break;  // a full list takes no more
        InventoryEntry* added = AddInventoryItem(0, slot, uint16_t(item & 0xFFFF), 0, 0, 1, p);
        if (added != nullptr && save != nullptr) save->SetEquipSlot(kItemSlots[k], added, p);
    }
    // The tenth challenge of the first group starts at 1 health. This comes after Reset and
    // SetLevel so that neither can overwrite it.
    if (group == 0 && index == 9) {
        if (CProtagonistRecord* rec = save != nullptr ? save->GetProtagonistRecord(p) : nullptr) rec->health = 1;
    }
}
