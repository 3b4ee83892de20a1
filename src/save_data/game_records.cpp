/*
 * Gives meaning to the raw bytes of the save data's sections: costumes, names, completion, fighter
 * training, chase times, darts, karaoke, quizzes and other minigames. Callers usually pass a
 * section's start, and the functions check indices and loaded values before they turn them into
 * offsets, so a missing section yields a default or no change. Some results depend on stored ones:
 * ratings and fame must be computed before the overall score. A few writes also reach the story
 * state or the running chase. The settings snapshot is separate: one heap object that must be
 * created before its hand-over records work.
 */
#include "src/save_data/game_records.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/minigame/shooting_record.h"
#include "src/action/action_manager.h"
#include "src/mission/mission_flags.h"
#include "src/onigokko/chase_event.h"
#include "src/msg/scenario_state.h"
#include "src/pause/completion_counts.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/string_tbl/text_tables.h"

namespace game_records_impl {

// Copying through memcpy lets a field sit at an unaligned address and avoids aliasing trouble; the
// bytes are taken in the machine's own order.
int32_t GrGet32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void GrSet32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
uint16_t GrGet16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void GrSet16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
float GrGetF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
void GrSetF32(uint8_t* p, float v) { std::memcpy(p, &v, 4); }
// The value comes in as 64 bits so that a sum may pass the 32-bit range before it is cut back.
int32_t GrClamp32(int64_t v, int64_t lo, int64_t hi) { return int32_t(v < lo ? lo : v > hi ? hi : v); }
int32_t GrBits(uint32_t v) {
    int32_t n = 0;
    // v & (v - 1) drops the lowest set bit, so the loop runs once per set bit: twice for
    // 0x06000000.
    for (; v != 0; v &= v - 1) ++n;
    return n;
}
void GrCopy(char* out, size_t size, const char* text) {
    // snprintf cuts a long text to fit and still writes the terminator; a null text gives an empty
    // string.
    if (out != nullptr && size != 0) std::snprintf(out, size, "%s", text != nullptr ? text : "");
}

// The built-in default name n: names 0 to 2 are those of the two stray cats and the baby the player may
// name, whose defaults are the string table's three pet names (read at every call, so that a loaded or
// reloaded table is followed); the other names have none.
const char* GrDefaultName(int32_t n) {
    constexpr int32_t kPetNames = int32_t(sizeof PetNameTexts / sizeof PetNameTexts[0]);
    return n >= 0 && n < kPetNames && PetNameTexts[n] != nullptr ? PetNameTexts[n] : "";
}

}  // namespace game_records_impl

using namespace game_records_impl;

// ---- section 10

uint8_t GetCostumeChoice(const uint8_t* section, int32_t slot) {
    // 255 stands for "no choice to report", since 0 may be a stored costume.
    if (section == nullptr || slot < 0 || slot >= small_state::kCostumeSlots) return 255;
    return section[small_state::kCostumeAt + uint32_t(slot)];
}

void SetCostumeChoice(uint8_t* section, int32_t slot, uint8_t value) {
    if (section == nullptr || slot < 0 || slot >= small_state::kCostumeSlots) return;
    uint8_t& choice = section[small_state::kCostumeAt + uint32_t(slot)];
    // The comparison must precede the store. Choosing the same costume again leaves the changed
    // mark as it was, and does not clear an earlier one.
    if (choice != value) section[small_state::kCostumeChangedAt] = 1;
    choice = value;
}

void SetCostumeChanged(uint8_t* section) {
    if (section != nullptr) section[small_state::kCostumeChangedAt] = 1;
}

// Reads the changed mark and clears it in one step, so a second call answers 0 until another
// change; one consumer should own this call.
int32_t TakeCostumeChanged(uint8_t* section) {
    if (section == nullptr) return 0;
    const int32_t changed = section[small_state::kCostumeChangedAt];
    section[small_state::kCostumeChangedAt] = 0;
    return changed;
}

// The result points into the section or the string table and is not a copy, so it must not be kept
// after either is replaced.
const char* GetStoredName(const uint8_t* section, int32_t n) {
    if (n < 0 || n >= small_state::kNames) return "";
    if (section != nullptr) {
        const char* name = reinterpret_cast<const char*>(section + small_state::kNamesAt) + small_state::kNameBytes * uint32_t(n);
        // A loaded name without its terminator inside its 128 bytes is not read past them.
        if (name[0] != '\0' && std::memchr(name, 0, small_state::kNameBytes) != nullptr) return name;
    }
    return GrDefaultName(n);
}

const char* GetStoredName(int32_t n) {
    // Without save data this still answers, with the default name.
    return GetStoredName(g_pSaveData != nullptr ? g_pSaveData->Section(10) : nullptr, n);
}

// ---- section 11

namespace game_records_impl {
constexpr uint32_t GrkCompletedCategoriesAt = 744;
}

int32_t IsCategoryCompleted(const uint8_t* section, int32_t n) {
    if (section == nullptr || n < 0 || n > 31) return 0;
    // Category 0 is the top bit: n = 0 reads bit 31 and n = 8 reads bit 23. The darts bits count
    // from the other end.
    return (uint32_t(GrGet32(section + GrkCompletedCategoriesAt)) >> (31 - n)) & 1u;
}

void SetCategoryCompleted(uint8_t* section, int32_t n) {
    if (section == nullptr || n < 0 || n > 31) return;
    GrSet32(section + GrkCompletedCategoriesAt, int32_t(uint32_t(GrGet32(section + GrkCompletedCategoriesAt)) | (1u << (31 - n))));
}

const char* const kCompletionCategoryNames[kCompletionCategories] = {
    "food", "locker", "tougijyo", "heat", "arms", "caba", "minigame", "mission", "etc"};

// Gives the completion in thousandths of a percent. The counts of the categories are pooled, so a
// category with many entries weighs more: 1 done of 3 in total gives 33333, meaning 33.333 %.
int32_t GetCompletionRate() {
    uint64_t done = 0, total = 0;
    for (int32_t c = 0; c < kCompletionCategories; ++c) {
        done += GetCompletionDoneCount(c);
        total += GetCompletionTotalCount(c);
    }
    // The 64-bit counts leave room for the multiplication by 100000, and an empty total gives 0
    // instead of a division by zero.
    return total == 0 ? 0 : int32_t(done * 100000 / total);
}

// ---- settings snapshot

namespace game_records_impl {
// A copy of the settings as last saved or refreshed, followed by small records that one part of
// the game leaves for another. The first four bytes of a record are its valid flag.
struct GrSettingsSnapshot {
    uint8_t copy[kSettingsCopyBytes];
    uint8_t records[kHandOverRecords][kHandOverRecordBytes];
};
static_assert(sizeof(GrSettingsSnapshot) == 1036);
// Owned here: made by CreateSettingsSnapshot, freed by DestroySettingsSnapshot, null in between.
GrSettingsSnapshot* Grg_snapshot = nullptr;

// The first bytes of the live system data's file image (zero without system data).
void GrLiveSettings(uint8_t (&out)[kSettingsCopyBytes]) {
    // Zeroing first gives a missing system data a fixed image, so two such snapshots compare
    // equal.
    std::memset(out, 0, sizeof out);
    if (g_pSystemData == nullptr) return;
    // The whole file image is formed to take its first bytes; it stays out of the game heap, which may not
    // hold a block of its size before the game's categories are set up (main thread only).
    static uint8_t image[CSystemData::kImageSize];
    g_pSystemData->WriteImage(image);
    std::memcpy(out, image, sizeof out);
}
// Needs an existing snapshot; the callers test for it. Just the flag words are cleared, so the old
// payload stays in place.
void GrClearValidFlags() {
    for (auto& r : Grg_snapshot->records) std::memset(r, 0, 4);
}
// Also tests that the snapshot exists, so a passed check is enough to index its records.
bool GrRecordIndex(int32_t i) { return Grg_snapshot != nullptr && i >= 0 && i < kHandOverRecords; }
}  // namespace game_records_impl

// A second call keeps the existing snapshot and its pending records; use RefreshSettingsSnapshot
// to take the settings anew.
void CreateSettingsSnapshot() {
    if (Grg_snapshot != nullptr) return;
    // The category applies to the allocation that follows, and the pop must stay paired with it or
    // later allocations would be filed under it too.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    Grg_snapshot = new GrSettingsSnapshot();
    vqd::heap_pop_category();
    std::memset(Grg_snapshot, 0, sizeof *Grg_snapshot);
    GrLiveSettings(Grg_snapshot->copy);
}

bool HasSettingsSnapshot() { return Grg_snapshot != nullptr; }

void DestroySettingsSnapshot() {
    delete Grg_snapshot;
    // Null must follow the delete, because the other functions take a non-null pointer as a living
    // snapshot.
    Grg_snapshot = nullptr;
}

void RefreshSettingsSnapshot() {
    if (Grg_snapshot == nullptr) return;
    GrLiveSettings(Grg_snapshot->copy);
    // Refreshing also discards hand-over records that nobody has taken yet.
    GrClearValidFlags();
}

void ClearHandOverRecords() {
    if (Grg_snapshot != nullptr) GrClearValidFlags();
}

bool HaveSettingsChanged() {
    if (Grg_snapshot == nullptr) return false;
    uint8_t live[kSettingsCopyBytes];
    GrLiveSettings(live);
    // Just the first kSettingsCopyBytes of the system data are compared; a change further back in
    // the image does not count.
    return std::memcmp(live, Grg_snapshot->copy, sizeof live) != 0;
}

void SaveSettingsIfChanged() {
    // A true answer also proves that the snapshot exists, which the last line relies on.
    if (!HaveSettingsChanged()) return;
    CSystemData::Write(g_pSystemData);
    // The new state becomes the baseline, so the next call writes nothing until another change.
    // Unlike a refresh, this keeps the hand-over records.
    GrLiveSettings(Grg_snapshot->copy);
}

bool PutHandOverRecord(int32_t i, const void* record) {
    if (!GrRecordIndex(i) || record == nullptr) return false;
    std::memcpy(Grg_snapshot->records[i], record, kHandOverRecordBytes);
    // The flag replaces the first four bytes of the caller's record, so those bytes cannot carry
    // data. It is set after the copy, which would otherwise overwrite it.
    GrSet32(Grg_snapshot->records[i], 1);
    return true;
}

int32_t TakeHandOverRecord(int32_t i, void* out) {
    if (!GrRecordIndex(i)) return 0;
    const int32_t valid = GrGet32(Grg_snapshot->records[i]);
    // The copy is made before the flag is cleared, so its first word still shows whether the
    // record was valid. It is made for an invalid record too; check the return value.
    if (out != nullptr) std::memcpy(out, Grg_snapshot->records[i], kHandOverRecordBytes);
    GrSet32(Grg_snapshot->records[i], 0);
    return valid;
}

// Looks at a record without taking it. The pointer leads into the snapshot and ends with
// DestroySettingsSnapshot.
const void* GetHandOverRecord(int32_t i) {
    return GrRecordIndex(i) && GrGet32(Grg_snapshot->records[i]) != 0 ? Grg_snapshot->records[i] : nullptr;
}

int32_t IsHandOverRecordValid(int32_t i) { return GrRecordIndex(i) ? GrGet32(Grg_snapshot->records[i]) : 0; }

// ---- section 43: fighter training

namespace game_records_impl {
using namespace training;
constexpr int32_t GrkWinsMax = 99999;
constexpr int32_t GrkOpponentMax = 9999;

// Reads the section for the "current" number, so the caller must have ruled out null. The stored
// index passes the same range check as a given one.
int32_t GrDisciple(const uint8_t* s, int32_t d) {
    if (d == kCurrentDisciple) d = GrGet32(s + 4);
    return d >= 0 && d < kDisciples ? d : -1;
}
// Words are counted from the section's start, not the record's. Words 0 and 1 are the version and
// the current disciple, so a disciple's own words run from 2 to 79; word 2 of disciple 0 is at
// byte 8.
uint8_t* GrWord(uint8_t* s, int32_t d, int32_t j) { return s + kDiscipleBytes * uint32_t(d) + 4 * uint32_t(j); }
const uint8_t* GrWord(const uint8_t* s, int32_t d, int32_t j) { return s + kDiscipleBytes * uint32_t(d) + 4 * uint32_t(j); }
int32_t GrW(const uint8_t* s, int32_t d, int32_t j) { return GrGet32(GrWord(s, d, j)); }
void GrSetW(uint8_t* s, int32_t d, int32_t j, int32_t v) { GrSet32(GrWord(s, d, j), v); }
uint8_t& GrB(uint8_t* s, int32_t d, uint32_t b) { return s[kDiscipleBytes * uint32_t(d) + b]; }
void GrCountByte(uint8_t& b) {
    // Stops at 255; wrapping would turn a full tally into 0.
    if (b != 255) ++b;
}

// A disciple's starting values: stats go to words 2-4, condition to 5, mirrored to 6, decl to 7-9,
// extra to 77-79, skills to 19, second to 20 and settings to bytes 268-277.
struct GrDiscipleReset {
    int32_t stats[3], condition, mirrored, decl[3], extra[3];
    uint32_t skills, second;
    uint8_t settings[10];
};
constexpr GrDiscipleReset GrkDiscipleResets[kDisciples] = {
    {{5, 5, 5}, 60, 20, {300, 300, 800}, {70, 70, 70}, 0x08000000u, 0, {1, 1, 2, 1, 1, 1, 2, 1, 2, 2}},
    {{5, 15, 5}, 40, 20, {200, 200, 650}, {60, 100, 80}, 0x06000000u, 0, {1, 1, 2, 1, 1, 2, 2, 1, 2, 2}},
    {{40, 10, 15}, 20, 0, {700, 700, 1000}, {100, 60, 70}, 0x11000000u, 0x80000000u, {0, 1, 1, 2, 2, 1, 1, 1, 1, 2}},
    {{15, 20, 25}, 40, 0, {450, 450, 800}, {70, 90, 100}, 0x09000000u, 0x40000000u, {1, 0, 2, 1, 1, 1, 2, 1, 2, 2}},
    {{15, 5, 5}, 40, 20, {400, 400, 1000}, {100, 80, 90}, 0, 0x80000000u, {0, 1, 1, 2, 2, 1, 1, 1, 1, 2}},
};
}  // namespace game_records_impl

void ResetTrainingRecord(uint8_t* s) {
    if (s == nullptr) return;
    std::memset(s, 0, game_data::kSectionInfo[43].size);
    // The version is written after the clearing, which would erase it. The clearing also makes
    // disciple 0 the current one.
    GrSet32(s, int32_t(game_data::kSectionInfo[43].version));
    for (int32_t d = 0; d < kDisciples; ++d) {
        const GrDiscipleReset& r = GrkDiscipleResets[d];
        for (int32_t i = 0; i < 3; ++i) {
            GrSetW(s, d, 2 + i, r.stats[i]);
            GrSetW(s, d, 7 + i, r.decl[i]);
            GrSetW(s, d, 77 + i, r.extra[i]);
        }
        GrSetW(s, d, 5, r.condition);
        // Written straight into the record: the story counter that SetMirroredValue keeps in step
        // is not touched by a reset.
        GrSetW(s, d, 6, r.mirrored);
        GrSetW(s, d, 19, int32_t(r.skills));
        GrSetW(s, d, 20, int32_t(r.second));
        // FarmSaveBlock reads this value as an empty slot. The zero left by the clearing would
        // name skill 0 instead.
        for (int32_t i = 10; i <= 13; ++i) GrSetW(s, d, i, 2147483647);
        std::memcpy(&GrB(s, d, 268), r.settings, 10);
    }
    for (uint32_t i = 0; i < 5; ++i) GrSet32(s + kFiveValuesAt + 4 * i, 10);
}

int32_t GetTrainingWord(const uint8_t* s, int32_t d, int32_t j) {
    // The null test must stay first, because GrDisciple reads the section. Afterwards d holds the
    // resolved index.
    if (s == nullptr || (d = GrDisciple(s, d)) < 0 || j < 2 || j > 79) return 0;
    return GrW(s, d, j);
}

int32_t GetTrainingByte(const uint8_t* s, int32_t d, int32_t b) {
    if (s == nullptr || (d = GrDisciple(s, d)) < 0 || b < 268 || b > 311) return 0;
    return s[kDiscipleBytes * uint32_t(d) + uint32_t(b)];
}

int32_t GetCurrentDisciple(const uint8_t* s) { return s != nullptr ? GrGet32(s + 4) : 0; }
int32_t CountSkillBits(const uint8_t* s, int32_t d) { return GrBits(uint32_t(GetTrainingWord(s, d, 19))); }
int32_t CountSecondBits(const uint8_t* s, int32_t d) { return GrBits(uint32_t(GetTrainingWord(s, d, 20))); }

int32_t GetFacilityLevel(const uint8_t* s, int32_t i) {
    return s != nullptr && i >= 0 && i < kFacilities ? GrGet32(s + kFacilitiesAt + 4 * uint32_t(i)) : 0;
}

bool HasSlotValue(const uint8_t* s, int32_t value, int32_t d) {
    if (s == nullptr || (d = GrDisciple(s, d)) < 0) return false;
    // Three slots are compared; word 13 is set up by the reset like them but is not part of this
    // test.
    return GrW(s, d, 10) == value || GrW(s, d, 11) == value || GrW(s, d, 12) == value;
}

int32_t GetRatingClass(const uint8_t* s, int32_t d) {
    const int32_t r = GetTrainingWord(s, d, 66);
    // The limits belong to the lower class: 500 gives 0 and 501 gives 1. A disciple that cannot be
    // resolved reads as 0 and lands in class 0.
    return r <= 500 ? 0 : r <= 1000 ? 1 : r <= 1800 ? 2 : 3;
}

int32_t GetFameClass(const uint8_t* s) {
    if (s == nullptr) return 0;
    const int32_t f = GrGet32(s + kFameAt);
    // Each limit is the highest fame of its class: 3500 is class 2, 3501 class 3, and 12001 passes
    // the last limit and gives 6.
    constexpr int32_t kLimits[] = {500, 2000, 3500, 6000, 9000, 12000};
    for (int32_t c = 0; c < 6; ++c)
        if (f <= kLimits[c]) return c;
    return 6;
}

int32_t GetScoreClass(const uint8_t* s) {
    if (s == nullptr) return 0;
    const int32_t v = GrGet32(s + kScoreAt);
    return v <= 8000 ? 0 : v <= 12000 ? 1 : v <= 15000 ? 2 : 3;
}

void SetTrainingStat(uint8_t* s, int32_t j, int32_t value) {
    const int32_t d = s != nullptr ? GrDisciple(s, kCurrentDisciple) : -1;
    // Word 6 is refused because it has to go through SetMirroredValue, and word 8 because
    // SetTrainingCurrentValue limits it. The accepted words are stored without limits.
    if (d >= 0 && (j == 2 || j == 3 || j == 4 || j == 5 || j == 7)) GrSetW(s, d, j, value);
}

void SetTrainingCurrentValue(uint8_t* s, int32_t value) {
    const int32_t d = s != nullptr ? GrDisciple(s, kCurrentDisciple) : -1;
    if (d < 0) return;
    const int32_t max = GrW(s, d, 9);
    // Kept between 1 and the maximum in word 9; with a maximum of 300, 350 becomes 300 and 0
    // becomes 1.
    GrSetW(s, d, 8, value > max ? max : value < 1 ? 1 : value);
}

void SetMirroredValue(uint8_t* s, int32_t value) {
    const int32_t d = s != nullptr ? GrDisciple(s, kCurrentDisciple) : -1;
    if (d < 0) return;
    GrSetW(s, d, 6, value);
    // The story state holds the same value in counter 50 + d, so a direct write to word 6 would
    // leave the two apart.
    CScenarioState::SetCounter(50 + d, value);
}

bool TestSkillBits(const uint8_t* s, uint32_t mask) {
    // True when at least one bit of the mask is set; a mask of several skills does not ask for all
    // of them.
    return (uint32_t(GetTrainingWord(s, kCurrentDisciple, 19)) & mask) != 0;
}

void SetSkillBits(uint8_t* s, uint32_t mask) {
    const int32_t d = s != nullptr ? GrDisciple(s, kCurrentDisciple) : -1;
    if (d >= 0) GrSetW(s, d, 19, int32_t(uint32_t(GrW(s, d, 19)) | mask));
}

void CountTrainingTallyA(uint8_t* s, int32_t i) {
    const int32_t d = s != nullptr ? GrDisciple(s, kCurrentDisciple) : -1;
    // Three tallies lie next to each other: A in bytes 288-296, B in 297-305 and C in 306. The
    // check on i keeps a count out of its neighbour.
    if (d >= 0 && i >= 0 && i < 9) GrCountByte(GrB(s, d, 288 + uint32_t(i)));
}
void CountTrainingTallyB(uint8_t* s, int32_t i) {
    const int32_t d = s != nullptr ? GrDisciple(s, kCurrentDisciple) : -1;
    if (d >= 0 && i >= 0 && i < 9) GrCountByte(GrB(s, d, 297 + uint32_t(i)));
}
void CountTrainingTallyC(uint8_t* s, int32_t d) {
    if (s != nullptr && (d = GrDisciple(s, d)) >= 0) GrCountByte(GrB(s, d, 306));
}
int32_t GetTrainingTallyA(const uint8_t* s, int32_t i) {
    return i >= 0 && i < 9 ? GetTrainingByte(s, kCurrentDisciple, 288 + i) : 0;
}
int32_t GetTrainingTallyB(const uint8_t* s, int32_t i) {
    return i >= 0 && i < 9 ? GetTrainingByte(s, kCurrentDisciple, 297 + i) : 0;
}

void AddEarnings(uint8_t* s, int32_t amount, int32_t d) {
    // Added as unsigned numbers, where overflow is defined to wrap; no cap applies, unlike the win
    // and loss counters.
    if (s != nullptr && (d = GrDisciple(s, d)) >= 0) GrSetW(s, d, 18, int32_t(uint32_t(GrW(s, d, 18)) + uint32_t(amount)));
}

namespace game_records_impl {
// Adds one to a disciple's total and to the counter of the opponent. The addition is done in 64
// bits and then capped, so a full total of 99999 stays there.
void GrAddResult(uint8_t* s, int32_t opponent, int32_t d, int32_t totalWord, int32_t firstOpponentWord) {
    if (s == nullptr || (d = GrDisciple(s, d)) < 0) return;
    GrSetW(s, d, totalWord, GrClamp32(int64_t(GrW(s, d, totalWord)) + 1, INT32_MIN, GrkWinsMax));
    // An opponent outside 0-14 counts in the total only: its counter would lie in another field.
    if (opponent >= 0 && opponent < kOpponents) {
        const int32_t j = firstOpponentWord + opponent;
        GrSetW(s, d, j, GrClamp32(int64_t(GrW(s, d, j)) + 1, INT32_MIN, GrkOpponentMax));
    }
}
}  // namespace game_records_impl

// Wins use words 36-50 and losses 51-65 for the opponents 0-14, which is why opponent 15 must not
// be counted: its win would land in the first loss counter.
void AddWin(uint8_t* s, int32_t opponent, int32_t d) { GrAddResult(s, opponent, d, 15, 36); }
void AddLoss(uint8_t* s, int32_t opponent, int32_t d) { GrAddResult(s, opponent, d, 16, 51); }

void NextDisciple(uint8_t* s) {
    if (s == nullptr) return;
    const int32_t d = GrGet32(s + 4);
    // Stays on the last disciple once there. A negative stored index moves up by one, so -1
    // becomes 0.
    GrSet32(s + 4, d >= kDisciples - 1 ? kDisciples - 1 : d + 1);
}

// Computes a disciple's rating from the record and stores it in word 66, which GetRatingClass and
// the overall score read. It must run again after a change to the words it uses.
int32_t ComputeRating(uint8_t* s, int32_t d) {
    if (s == nullptr || (d = GrDisciple(s, d)) < 0) return 0;
    const int64_t shift = GrW(s, d, 17);
    // Freshly reset disciple 0 gets 50 for one skill bit, 20 * (300 / 50 + 1 + 1 + 1) = 180 and 20
    // from word 6, which makes 250. The divisions drop remainders one by one, so a stat of 9
    // counts like 5.
    int64_t r = (3 * int64_t(GrW(s, d, 15)) - GrW(s, d, 16)) * 50 + 50 * GrBits(uint32_t(GrW(s, d, 19))) +
                20 * (int64_t(GrW(s, d, 8) / 50) + GrW(s, d, 4) / 5 + GrW(s, d, 3) / 5 + GrW(s, d, 2) / 5) +
                50 * (GrBits(uint32_t(GrW(s, d, 20))) - shift) + GrW(s, d, 6);
    const uint32_t u = uint32_t(GrW(s, d, 17));
    // The bands run from a bonus to a penalty, with 31-35 neutral; the 250 points of the fresh
    // disciple become 1750. Past 50 the result is held to 1799 and loses 300 more per unit, so
    // such a disciple cannot reach class 3. A negative word is huge as unsigned and falls into
    // that last band.
    if (u <= 15) r += 1500;
    else if (u <= 20) r += 1000;
    else if (u <= 25) r += 500;
    else if (u <= 30) r += 200;
    else if (u <= 35) {
    } else if (u <= 40) r -= 200;
    else if (u <= 45) r -= 500;
    else if (u <= 50) r -= 800;
    else r = (r - 1500 < 1799 ? r - 1500 : 1799) + (51 - int64_t(u)) * 300;
    // The 64-bit sum can leave the 32-bit range in the last band, so it is cut back before it is
    // stored.
    const int32_t rating = GrClamp32(r, INT32_MIN, INT32_MAX);
    GrSetW(s, d, 66, rating);
    return rating;
}

int32_t ComputeFame(uint8_t* s) {
    if (s == nullptr) return 0;
    int64_t earnings = 0, losses = 0;
    for (int32_t d = 0; d < kDisciples; ++d) {
        earnings += GrW(s, d, 18);
        losses += GrW(s, d, 16);
    }
    // The division follows the summing, so earnings too small to count for one disciple still
    // count together: 6000 and 4000 give 1 point.
    int64_t fame = earnings / 10000;
    for (int32_t i = 0; i < kFacilities; ++i) {
        const int32_t level = GetFacilityLevel(s, i);
        fame += level == 1 ? 300 : level == 2 ? 800 : 0;
    }
    if (CScenarioState::TestNamedFlag(1602, 1) != 0) fame += 800;
    for (int32_t n = 1149; n <= 1153; ++n)
        if (CScenarioState::TestNamedFlag(n, 1) != 0) fame += 1000;
    int32_t beaten = 0;
    for (int32_t o = 0; o < kOpponents; ++o)
        for (int32_t d = 0; d < kDisciples; ++d)
            if (GrW(s, d, 36 + o) != 0) {
                ++beaten;
                // Leaving the inner loop counts an opponent once, however many disciples have
                // beaten him.
                break;
            }
    // Four beaten opponents and seven losses give 200 - 140 = 60. Many losses can make the fame
    // negative, which falls into class 0.
    fame += 50 * beaten - 20 * losses;
    const int32_t v = GrClamp32(fame, INT32_MIN, INT32_MAX);
    GrSet32(s + kFameAt, v);
    return v;
}

// Builds on the stored ratings and the stored fame and does not recompute them, so run
// ComputeRating for the disciples and ComputeFame first.
int32_t ComputeOverallScore(uint8_t* s) {
    if (s == nullptr) return 0;
    constexpr int32_t kRatingPoints[4] = {1200, 1800, 2500, 4000};
    constexpr int32_t kFamePoints[7] = {300, 500, 1000, 2000, 3000, 4000, 5000};
    int32_t score = 0;
    for (int32_t d = 0; d < kDisciples; ++d) score += kRatingPoints[GetRatingClass(s, d)];
    // With the lowest classes throughout, the score is 5 * 1200 + 300 = 6300; the two bonuses
    // below come on top.
    score += kFamePoints[GetFameClass(s)];
    bool allBeaten = true;
    // One opponent whom no disciple has beaten settles the question, so the loop ends there.
    for (int32_t o = 0; o < kOpponents && allBeaten; ++o) {
        bool beaten = false;
        for (int32_t d = 0; d < kDisciples; ++d) beaten = beaten || GrW(s, d, 36 + o) != 0;
        allBeaten = beaten;
    }
    if (allBeaten) score += 3000;
    bool allTop = true;
    for (int32_t i = 0; i < kFacilities; ++i) allTop = allTop && GetFacilityLevel(s, i) == 2;
    if (allTop) score += 3000;
    GrSet32(s + kScoreAt, score);
    return score;
}

void ApplyDecline(uint8_t* s) {
    const int32_t d = s != nullptr ? GrDisciple(s, kCurrentDisciple) : -1;
    if (d < 0) return;
    // Words are cut to nine tenths with the remainder dropped: 15 becomes 13 and 5 becomes 4. The
    // product is formed in 64 bits so that a large stored value cannot overflow.
    for (int32_t j : {2, 3, 4, 7}) GrSetW(s, d, j, int32_t(int64_t(GrW(s, d, j)) * 9 / 10));
    // Goes through the setter so that the story counter drops to 0 together with the record.
    SetMirroredValue(s, 0);
    const int32_t max = GrW(s, d, 9);
    int32_t v = int32_t(int64_t(GrW(s, d, 8)) * 9 / 10);
    // The maximum in word 9 is not reduced; the current value loses a tenth but stays at 1 or more
    // when the maximum allows it.
    GrSetW(s, d, 8, v > max ? max : v < 1 ? 1 : v);
    v = int32_t(int64_t(GrW(s, d, 5)) * 9 / 10);
    // This word has a floor of 20: from 20 the cut gives 18, which is raised to 20 again.
    GrSetW(s, d, 5, v < 20 ? 20 : v > 120 ? 120 : v);
}

// ---- section 9: tallies and chase formation records

namespace game_records_impl {
using namespace chase_records;
// The three built-in formations' times in seconds: record, difficulty, rank.
constexpr int32_t GrkChaseSeconds[3][4][3] = {
    {{25, 30, 35}, {25, 30, 35}, {50, 55, 60}, {45, 50, 55}},
    {{40, 50, 60}, {40, 45, 50}, {70, 75, 85}, {70, 75, 85}},
    {{45, 50, 55}, {40, 45, 50}, {60, 70, 80}, {65, 75, 85}},
};
// This text marks a free record. ResetChaseRecords writes it and RecordChaseTime searches for it,
// so both must use the same spelling.
constexpr const char* GrkEmptyRecord = "empty";
constexpr int32_t GrkBuiltInFormations = 3;
constexpr int32_t GrkRewardFormations = 4;

uint8_t* GrChaseRecord(uint8_t* s, int32_t r) { return s + kRecordsAt + kRecordBytes * uint32_t(r); }
const uint8_t* GrChaseRecord(const uint8_t* s, int32_t r) { return s + kRecordsAt + kRecordBytes * uint32_t(r); }
// The record's name equals `name` (a loaded name without terminator is compared within its 64 bytes). An
// empty name names no record: a chase whose name could not be formed must not take a formation's times.
bool GrNameIs(const uint8_t* record, const char* name) {
    const size_t n = std::strlen(name);
    // Comparing n + 1 bytes includes the terminator, so a name does not match a longer one that
    // begins with it.
    return n > 0 && n < 64 && std::memcmp(record, name, n + 1) == 0;
}
uint8_t* GrTime(uint8_t* record, int32_t difficulty, int32_t rank) {
    return record + kTimesAt + 12 * uint32_t(difficulty) + 4 * uint32_t(rank);
}
bool GrDifficultyValid(int32_t difficulty) { return difficulty >= 0 && difficulty < 4; }
}  // namespace game_records_impl

void ResetChaseRecords(uint8_t* s) {
    if (s == nullptr) return;
    std::memset(s, 0, game_data::kSectionInfo[9].size);
    GrSet32(s, int32_t(game_data::kSectionInfo[9].version));
    for (int32_t r = 0; r < kRecords; ++r) {
        uint8_t* record = GrChaseRecord(s, r);
        // The first three records start with a formation's name and times, the rest as free
        // records.
        const char* builtIn = r < GrkBuiltInFormations ? ChaseFormationShortTexts[r] : GrkEmptyRecord;
        GrCopy(reinterpret_cast<char*>(record), 64, builtIn != nullptr ? builtIn : "");
        // Times are stored as seconds * 60: the first formation's 25 seconds become 1500. Free
        // records get kNoTime in each rank.
        for (int32_t difficulty = 0; difficulty < 4; ++difficulty)
            for (int32_t rank = 0; rank < 3; ++rank)
                GrSet32(GrTime(record, difficulty, rank), r < 3 ? GrkChaseSeconds[r][difficulty][rank] * 60 : kNoTime);
    }
}

void CountTally(uint8_t* s, int32_t i) {
    if (s == nullptr || i < 0 || i >= kTallies) return;
    uint8_t* at = s + kTalliesAt + 4 * uint32_t(i);
    const int32_t v = GrGet32(at);
    // Stops at kTallyMax; a negative value from a loaded save restarts at 1 instead of counting up
    // from below zero.
    if (v < kTallyMax) GrSet32(at, v < 0 ? 1 : v + 1);
}

int32_t GetTally(const uint8_t* s, int32_t i) {
    return s != nullptr && i >= 0 && i < kTallies ? GrGet32(s + kTalliesAt + 4 * uint32_t(i)) : 0;
}

int32_t GetClearReward(int32_t difficulty, int32_t easyContinues) {
    switch (difficulty) {
    case 0: return 1000000;
    // The number of easy continues matters at this difficulty alone: a clear without one doubles
    // the reward.
    case 1: return easyContinues == 0 ? 2000000 : 1000000;
    case 2: return 3000000;
    case 3: return 5000000;
    default: return 0;
    }
}

// Answers kNoTime for bad arguments and for a name without a record, so a caller cannot tell the
// two apart.
int32_t GetChaseRecordTime(const uint8_t* s, int32_t difficulty, const char* name, int32_t rank) {
    if (s == nullptr || name == nullptr || !GrDifficultyValid(difficulty) || rank < 0 || rank > 2) return kNoTime;
    for (int32_t r = 0; r < kRecords; ++r)
        if (GrNameIs(GrChaseRecord(s, r), name))
            return GrGet32(GrChaseRecord(s, r) + kTimesAt + 12 * uint32_t(difficulty) + 4 * uint32_t(rank));
    return kNoTime;
}

// Enters a chase time into the three best of a formation, lower being better, and returns the rank
// 0-2 or -1 when nothing was stored. A first place also informs the running chase and sets the
// formation's story flag.
int32_t RecordChaseTime(uint8_t* s, int32_t difficulty, const char* name, int32_t time) {
    if (s == nullptr || name == nullptr || name[0] == '\0' || !GrDifficultyValid(difficulty) || std::strlen(name) >= 64)
        return -1;
    uint8_t* record = nullptr;
    for (int32_t r = 0; r < kRecords && record == nullptr; ++r)
        if (GrNameIs(GrChaseRecord(s, r), name)) record = GrChaseRecord(s, r);
    bool wasEmpty = false;
    // A free record is looked for after the whole table has been searched for the name; taking the
    // first free one at once could give a formation two records.
    for (int32_t r = 0; r < kRecords && record == nullptr; ++r)
        if (GrNameIs(GrChaseRecord(s, r), GrkEmptyRecord)) {
            record = GrChaseRecord(s, r);
            wasEmpty = true;
        }
    if (record == nullptr) {
        vqd::debug_printf_utf8("これ以上チェイスのデータを登録できません!\n");
        return -1;
    }
    // An equal time ranks behind the one already there. With 1500, 1800 and 2100 stored, 1700 gets
    // rank 1 and a second 1500 gets rank 1 too.
    int32_t rank = 0;
    while (rank < 3 && GrGet32(GrTime(record, difficulty, rank)) <= time) ++rank;
    // Leaving here comes before the writes, so a time that does not place leaves a free record
    // free.
    if (rank == 3) return -1;
    if (rank == 0) {
        // The action of the chase id is always the chase action (the type table makes it so); a dynamic
        // cast here would pull the whole chase into every program that links the save data.
        if (CActionBase* chase = g_pActionManager != nullptr ? g_pActionManager->GetById(kChaseActionId) : nullptr)
            static_cast<CActionChase*>(chase)->newBest = 1;
        // The story flag of a formation carries the formation's name; a name the story state does not know
        // sets nothing.
        for (int32_t f = 0; f < GrkRewardFormations; ++f) {
            const char* formation = ChaseFormationTexts[f];
            if (formation == nullptr || formation[0] == '\0' || std::strcmp(formation, name) != 0) continue;
            int32_t group = 0, bit = 0;
            if (CScenarioState::FindFlagByName(formation, &group, &bit)) CScenarioState::SetFlag(group, bit, 1);
            break;
        }
    }
    // Moves from the bottom up so that no time is overwritten before it is copied: 1700 at rank 1
    // turns 1500, 1800, 2100 into 1500, 1700, 1800.
    for (int32_t k = 2; k > rank; --k) GrSet32(GrTime(record, difficulty, k), GrGet32(GrTime(record, difficulty, k - 1)));
    GrSet32(GrTime(record, difficulty, rank), time);
    // A free record takes the formation's name once a time has been stored; an existing record
    // keeps the name it was found by.
    if (wasEmpty) GrCopy(reinterpret_cast<char*>(record), 64, name);
    return rank;
}

// ---- section 19: darts

namespace game_records_impl {
constexpr uint32_t GrkDartsBitsAt = 32;
constexpr uint32_t GrkDartsEntriesAt = 60;
constexpr uint32_t GrkDartsHistoryAt = 188;
constexpr uint32_t GrkDartsGamesAt = 220;
constexpr uint32_t GrkDartsAverageAt = 224;
constexpr uint32_t GrkDartsBestAt = 232;
constexpr uint32_t GrkDartsBits2At = 276;
constexpr int32_t GrkDartsHistory = 30;
int32_t GrDartsGames(const uint8_t* s) {
    const int32_t n = GrGet32(s + GrkDartsGamesAt);
    // The count comes from the save and bounds the loop over the history, so it is kept within the
    // 30 bytes that exist.
    return n < 0 ? 0 : n > GrkDartsHistory ? GrkDartsHistory : n;
}
}  // namespace game_records_impl

int32_t GetDartsBest(const uint8_t* s) { return s != nullptr ? GrGet32(s + GrkDartsBestAt) : -1; }

void RaiseDartsBest(uint8_t* s, int32_t value) {
    // The best score moves upward only; ClearDartsHistory sets it to -1 so that even a score of 0
    // counts as a new best.
    if (s != nullptr && value > GrGet32(s + GrkDartsBestAt)) GrSet32(s + GrkDartsBestAt, value);
}

uint8_t* GetDartsEntry(uint8_t* s, int32_t k) {
    return s != nullptr && k >= 0 && k < 4 ? s + GrkDartsEntriesAt + 32 * uint32_t(k) : nullptr;
}

const char* GetDartsEntryName(const uint8_t* s, int32_t k) {
    if (s != nullptr && k >= 0 && k < 4) {
        const char* name = reinterpret_cast<const char*>(s + GrkDartsEntriesAt + 32 * uint32_t(k));
        // An empty name, or one without a terminator in its 32 bytes, gives way to the current
        // protagonist's name.
        if (name[0] != '\0' && std::memchr(name, 0, 32) != nullptr) return name;
    }
    return GetCurrentProtagonistName();
}

float GetDartsAverage(const uint8_t* s, int32_t kind) {
    return s != nullptr && (kind == 0 || kind == 1) ? GrGetF32(s + GrkDartsAverageAt + 4 * uint32_t(kind)) : 0.0f;
}

void UpdateDartsAverage(uint8_t* s, int32_t kind, float value) {
    if (s == nullptr || (kind != 0 && kind != 1)) return;
    uint8_t* at = s + GrkDartsAverageAt + 4 * uint32_t(kind);
    // A running average in which the old value weighs 30 and the new one 1: 62 followed by 93
    // gives (1860 + 93) / 31 = 63.
    GrSetF32(at, (GrGetF32(at) * 30.0f + value) / 31.0f);
}

void PushDartsGame(uint8_t* s, int32_t kind) {
    if (s == nullptr || (kind != 0 && kind != 1)) return;
    // The newest game goes to the front. Moving 29 bytes drops the oldest, and memmove is needed
    // because the two ranges overlap.
    std::memmove(s + GrkDartsHistoryAt + 1, s + GrkDartsHistoryAt, GrkDartsHistory - 1);
    s[GrkDartsHistoryAt] = uint8_t(kind);
    const int32_t n = GrDartsGames(s);
    GrSet32(s + GrkDartsGamesAt, n < GrkDartsHistory ? n + 1 : GrkDartsHistory);
}

void ClearDartsHistory(uint8_t* s) {
    if (s == nullptr) return;
    // Clears the history, the game count and both averages, up to the best score at 232, which
    // needs -1 instead of 0. The eight bytes from 236 are the state word and the entered-names
    // flag; the opponent bits and the names stay.
    std::memset(s + GrkDartsHistoryAt, 0, 232 - GrkDartsHistoryAt);
    GrSet32(s + GrkDartsBestAt, -1);
    std::memset(s + 236, 0, 8);
}

// Turns the two averages into a rating from 1 to 18, weighted by how often each kind occurs in the
// history. Without games it is 1.
int32_t GetDartsRating(const uint8_t* s) {
    if (s == nullptr) return 1;
    const int32_t n = GrDartsGames(s);
    if (n <= 0) return 1;
    int32_t a = 0, b = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t kind = s[GrkDartsHistoryAt + uint32_t(i)];
        a += kind == 0 ? 1 : 0;
        b += kind == 1 ? 1 : 0;
    }
    if (a + b == 0) return 1;
    const float A = GrGetF32(s + GrkDartsAverageAt), Bv = GrGetF32(s + GrkDartsAverageAt + 4);
    // The two slopes meet at an average of 95, where both give 13; the next line does the same for
    // the other kind at 3.5.
    const float f = A < 95.0f ? A * 0.2f - 6.0f : (A - 95.0f) * 0.14285715f + 13.0f;
    const float g = Bv < 3.5f ? Bv * 5.0f - 4.5f : (Bv - 3.5f) * 4.0f + 13.0f;
    const float sum = float(a + b);
    // Twenty games of kind 0 with f = 10 and ten of kind 1 with g = 7 give (70 + 200) / 30 = 9.
    const float rating = float(b) * g / sum + float(a) * f / sum;
    // Out-of-range (or not-a-number) averages from a loaded record still give a rating within 1..18.
    if (!(rating >= 1.0f)) return 1;
    return rating >= 18.0f ? 18 : int32_t(rating);
}

int32_t GetDartsRatingClass(const uint8_t* s) {
    const int32_t r = GetDartsRating(s);
    return r <= 3 ? 0 : r <= 5 ? 1 : r <= 7 ? 2 : r <= 9 ? 3 : r <= 12 ? 4 : 5;
}

void SetDartsBit(uint8_t* s, int32_t set, int32_t bit, int32_t word) {
    if (s == nullptr || (set != 0 && set != 1) || bit < 0 || bit > 31 || word < 0 || word > 6) return;
    // Bit 0 is the lowest here. Set 0 fills the 28 bytes from 32 to 59, right up to the entries at
    // 60, so the limit on the word index protects the names.
    uint8_t* at = s + (set == 0 ? GrkDartsBitsAt : GrkDartsBits2At) + 4 * uint32_t(word);
    GrSet32(at, int32_t(uint32_t(GrGet32(at)) | (1u << bit)));
}

int32_t TestDartsBit(const uint8_t* s, int32_t set, int32_t bit, int32_t word) {
    if (s == nullptr || (set != 0 && set != 1) || bit < 0 || bit > 31 || word < 0 || word > 6) return 0;
    return (uint32_t(GrGet32(s + (set == 0 ? GrkDartsBitsAt : GrkDartsBits2At) + 4 * uint32_t(word))) >> bit) & 1u;
}

bool IsDartsPlayed(const uint8_t* s, int32_t kind, int32_t level) {
    // The kind selects the bit and the level the word, in that order of arguments.
    return kind >= 0 && kind <= 2 && level >= 0 && level <= 4 && TestDartsBit(s, 1, kind, level) != 0;
}

bool IsDartsCleared(const uint8_t* s, int32_t kind, int32_t level) {
    return kind >= 0 && kind <= 2 && level >= 0 && level <= 4 && TestDartsBit(s, 0, kind, level) != 0;
}

bool IsDartsAllCleared(const uint8_t* s) {
    if (s == nullptr) return false;
    for (int32_t level = 0; level < 5; ++level)
        for (int32_t kind = 0; kind < 3; ++kind)
            if (!IsDartsCleared(s, kind, level)) return false;
    return true;
}

int32_t GetDartsModeIndex(int32_t type, int32_t kind) {
    switch (type) {
    case 0: return 0;
    case 1: return kind == 1 ? 2 : kind == 2 ? 3 : 1;
    case 3: return 5;
    case 4: return 6;
    default: return 4;
    }
}

// ---- section 21: karaoke

namespace game_records_impl {
constexpr int32_t GrkSongs = 11;
constexpr int32_t GrkRankRows = 10;
constexpr uint32_t GrkRankingAt = 48;
}

// Updates a song's entry and then the ranking of ten. The entry is stored even when the score
// misses the ranking and the answer is -1.
int32_t RecordKaraokeResult(uint8_t* s, int32_t song, int32_t singer, int32_t score) {
    if (s == nullptr || song < 0 || song >= GrkSongs) return -1;
    const int32_t kept = score < 0 ? 0 : score > 1000 ? 1000 : score;
    uint8_t* entry = s + 4 + 4 * uint32_t(song);
    uint32_t e = uint32_t(GrGet32(entry));
    uint32_t plays = e & 0xFFu;
    if (plays < 255) ++plays;
    uint32_t best = e >> 20;
    if (uint32_t(kept) > best) best = uint32_t(kept);
    // One word holds the play count in bits 0-7, the latest score in 8-19 and the best in 20-31.
    // The limit of 1000 makes a score fit its 12 bits.
    e = plays | uint32_t(kept) << 8 | best << 20;
    GrSet32(entry, int32_t(e));
    // The scan stops at the first score not above the new one, so an equal score is placed above
    // the older one.
    int32_t row = 0;
    while (row < GrkRankRows && GrGet16(s + GrkRankingAt + 4 * uint32_t(row) + 2) > kept) ++row;
    if (row == GrkRankRows) return -1;
    // The rows below move down by one and the tenth is dropped; for row 9 the length is 0 and the
    // row is simply replaced.
    std::memmove(s + GrkRankingAt + 4 * uint32_t(row) + 4, s + GrkRankingAt + 4 * uint32_t(row), 4 * uint32_t(GrkRankRows - 1 - row));
    uint8_t* r = s + GrkRankingAt + 4 * uint32_t(row);
    r[0] = uint8_t(singer < 0 ? 0 : singer > 17 ? 17 : singer);
    r[1] = uint8_t(song);
    GrSet16(r + 2, uint16_t(kept));
    return row;
}

bool GetKaraokeSongRank(const uint8_t* s, int32_t song, char* title, size_t titleSize, char* rankText,
                        size_t rankSize) {
    if (s == nullptr || song < 0 || song >= GrkSongs) return false;
    GrCopy(title, titleSize, KaraokeSongTitleTexts[song]);
    const uint32_t e = uint32_t(GrGet32(s + 4 + 4 * uint32_t(song)));
    const uint32_t best = e >> 20;
    int32_t rank = best >= 900 ? 0 : best >= 850 ? 1 : best >= 750 ? 2 : best >= 650 ? 3 : 4;
    // A song without plays gets its own text, overriding the rank that its best score of 0 would
    // give.
    if ((e & 0xFFu) == 0) rank = 5;
    GrCopy(rankText, rankSize, KaraokeRankTitleTexts[rank]);
    return rank == 0;
}

// ---- sections 30, 24, 33

int32_t GetQuizCategory(int32_t kind) {
    // Unlisted kinds fall into category 6, so the result stays within 0-6 and CountQuizWin can use
    // it as an index unchecked.
    switch (kind) {
    case 0: return 0;
    case 1: return 3;
    case 6: return 4;
    case 7: return 1;
    case 9: return 2;
    case 11: return 5;
    default: return 6;
    }
}

void CountQuizWin(uint8_t* s, int32_t kind) {
    if (s != nullptr) GrCountByte(s[4 + uint32_t(GetQuizCategory(kind))]);
}

int32_t GetQuizWins(const uint8_t* s, int32_t category) {
    if (s == nullptr || category < 0 || category > 6) return 0;
    const int32_t v = s[4 + uint32_t(category)];
    // The byte itself counts on to 255, but readers see at most 250.
    return v > 250 ? 250 : v;
}

int32_t GetChohanValue(const uint8_t* s) {
    const int32_t p = GetCurrentProtagonist();
    // Each of the four protagonists has a word of his own from byte 20 on; another protagonist
    // number reads 0 and stores nothing.
    return s != nullptr && p >= 0 && p < 4 ? GrGet32(s + 20 + 4 * uint32_t(p)) : 0;
}

void SetChohanValue(uint8_t* s, int32_t value) {
    const int32_t p = GetCurrentProtagonist();
    if (s != nullptr && p >= 0 && p < 4) GrSet32(s + 20 + 4 * uint32_t(p), value);
}

int32_t GetBattingCourseTarget(int32_t course) {
    constexpr int32_t kTargets[4] = {2300, 2800, 3000, 3500};
    return course >= 0 && course < 4 ? kTargets[course] : 0;
}

uint32_t GetBattingCourseBest(const uint8_t* s, int32_t course) {
    return s != nullptr && course >= 0 && course < 4 ? uint32_t(GrGet32(s + 12 + 4 * uint32_t(course))) : 0;
}

bool IsBattingAllCleared(const uint8_t* s) {
    if (s == nullptr) return false;
    for (int32_t c = 0; c < 4; ++c)
        if (GetBattingCourseBest(s, c) < uint32_t(GetBattingCourseTarget(c))) return false;
    return true;
}

// ---- section 20: billiards

uint8_t GetBilliardStatus(const uint8_t* s, int32_t game) {
    // The status bytes lie in reverse order: game 0 is byte 19 and game 3 is byte 16.
    return s != nullptr && game >= 0 && game < 4 ? s[19 - game] : 0;
}

int32_t CountBilliardWins(const uint8_t* s) {
    int32_t n = 0;
    for (int32_t g = 0; g < 4; ++g)
        for (int32_t level = 0; level < 4; ++level) n += (GetBilliardStatus(s, g) >> level & 1u) != 0 ? 1 : 0;
    return n;
}

// The factor is 1/16 for four games of four levels: 12 wins give 0.75.
float GetBilliardClearRate(const uint8_t* s) { return float(CountBilliardWins(s)) * 0.0625f; }

// ---- section 17: default dress colours

namespace game_records_impl {
// Default colours for one dress slot. The slot number is stored in the entry, so the order of the
// table does not matter, and slots missing from it, such as 8 and 9, are left as they are.
struct GrDressColours {
    int32_t slot;
    uint16_t hostesses[4];  // hostesses 0-2
    uint16_t last[4];       // hostess 3
};
constexpr GrDressColours GrkDressColours[] = {
    {0, {1622, 6673, 2085, 16684}, {1622, 0, 0, 16684}},
    {1, {0, 0, 0, 16684}, {0, 0, 0, 16684}},
    {2, {0, 0, 0, 11678}, {0, 0, 0, 16684}},
    {3, {1436, 16684, 3753, 16684}, {1436, 16684, 3753, 16684}},
    {4, {231, 12513, 5422, 8342}, {231, 12513, 5422, 11678}},
    {5, {1204, 13847, 2502, 16684}, {1204, 13847, 2502, 16684}},
    {7, {1204, 13847, 2502, 16684}, {1204, 13847, 2502, 16684}},
    {6, {1019, 7340, 1584, 16684}, {1019, 7507, 1584, 16684}},
    {10, {1622, 2502, 3336, 16684}, {1853, 1668, 2919, 16684}},
};
}  // namespace game_records_impl

void ApplyDefaultDressColours(uint8_t* s) {
    if (s == nullptr) return;
    for (uint32_t h = 0; h < 4; ++h)
        for (const GrDressColours& c : GrkDressColours) {
            // Hostess 3 with slot 10 is at 576 + 8 + 80 = byte 664.
            uint8_t* at = s + 192 * h + 8 + 8 * uint32_t(c.slot);
            bool unset = true;
            // Defaults go in when the four colours are zero together; one non-zero colour keeps
            // the group, so repeated calls do not overwrite chosen colours.
            for (uint32_t k = 0; k < 4; ++k) unset = unset && GrGet16(at + 2 * k) == 0;
            if (!unset) continue;
            const uint16_t* v = h == 3 ? c.last : c.hostesses;
            for (uint32_t k = 0; k < 4; ++k) GrSet16(at + 2 * k, v[k]);
        }
}

// ---- sections 36 and 39

uint32_t GetShootingLevel() {
    uint8_t* s = g_pSaveData != nullptr ? g_pSaveData->Section(36) : nullptr;
    if (s == nullptr) return 0;
    // The update runs before the level is read, so this getter does more than read and the order
    // of the two lines matters.
    UpdateShootingRecord();
    return uint32_t(GrGet32(s + 788));
}
bool HasShootingLevel() { return GetShootingLevel() != 0; }

uint32_t GetShooting2Level() {
    uint8_t* s = g_pSaveData != nullptr ? g_pSaveData->Section(39) : nullptr;
    if (s == nullptr) return 0;
    UpdateShootingRecord2();
    // A record the gallery has not brought to its current layout (version 1) holds no level.
    if (GrGet32(s + 4) != 1) return 0;
    return uint32_t(GrGet32(s + 532));
}
bool HasShooting2Level() { return GetShooting2Level() != 0; }

// ---- section 42

uint64_t GetRankingA(const uint8_t* s, int32_t i) {
    if (s == nullptr || i < 0 || i >= 16) return 0;
    uint64_t v;
    // Copied as eight bytes because the table starts at byte 72 of a byte buffer with no promise
    // of alignment for 64-bit values.
    std::memcpy(&v, s + 72 + 8 * uint32_t(i), 8);
    return v;
}

void ResetRankingRecords(uint8_t* s) {
    if (s == nullptr) return;
    // Starts at byte 4, so the first word of the section is kept.
    for (uint32_t i = 0; i < 16; ++i) GrSet32(s + 4 + 4 * i, 1);
    for (uint32_t table : {72u, 200u})
        for (uint32_t i = 0; i < 16; ++i) {
            // Both tables get the same start values: entries 5 to 9 begin at a high number and the
            // others at 0. The first table, at 72, is the one GetRankingA reads.
            const uint64_t v = i >= 5 && i <= 9 ? 359999999u : 0u;
            std::memcpy(s + table + 8 * i, &v, 8);
        }
}
