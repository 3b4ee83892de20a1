/*
 * Reads and writes the dojo's training data inside section 43 of the live save, addressed by a
 * disciple number and a word or byte index. ResolveDisciple checks the number, Record turns it
 * into an address, and the named accessors for record fields build on the word and byte accessors.
 * Match results, earnings, ratings and bands go to the functions of game_records.cpp, which count
 * words from the section's start, so word w here is word w + 2 there. A view holds a pointer it
 * does not own and must not outlive the save data.
 */
#include "src/save_data/farm_save_block.h"

#include <cstring>

#include "src/msg/scenario_state.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"

namespace {
namespace farm_save_block {

constexpr int32_t kFsbFarmSaveSection = 43;
constexpr int32_t kFsbMoraleCounterFirst = 50;  // the story counter of disciple d's morale is 50 + d

int32_t FsbGet32(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return int32_t(v);
}
void FsbSet32(uint8_t* p, int32_t value) {
    const uint32_t v = uint32_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
int32_t FsbBits(uint32_t v) { return __builtin_popcount(v); }

}  // namespace farm_save_block
}  // namespace

using namespace farm_save_block;

int32_t FarmSaveBlock::GetCurrentDisciple() const { return m_block != nullptr ? FsbGet32(m_block + farm_block::kCurrentDiscipleAt) : 0; }

// The value 5 is refused as well: stored as the current disciple it would stand for itself, and
// ResolveDisciple would then answer -1 for every use of "current".
void FarmSaveBlock::SetCurrentDisciple(int32_t d) {
    if (m_block != nullptr && d >= 0 && d < farm_block::kDisciples) FsbSet32(m_block + farm_block::kCurrentDiscipleAt, d);
}

int32_t FarmSaveBlock::ResolveDisciple(int32_t d) const {
    if (m_block == nullptr) return -1;
    // The substitution comes before the range check, so a bad stored index, say 9 from a loaded
    // save, also ends as -1.
    if (d == farm_block::kCurrent) d = GetCurrentDisciple();
    return d >= 0 && d < farm_block::kDisciples ? d : -1;
}

uint8_t* FarmSaveBlock::Record(int32_t d) const {
    const int32_t r = ResolveDisciple(d);
    // Disciple 2 starts at 8 + 312 * 2 = byte 632 of the block.
    return r < 0 ? nullptr : m_block + farm_block::kDisciplesAt + farm_block::kDiscipleBytes * uint32_t(r);
}

int32_t FarmSaveBlock::GetWord(int32_t d, int32_t w) const {
    const uint8_t* r = Record(d);
    // The last word, 77, covers bytes 308 to 311 and so ends exactly at the record's end; a larger
    // index would read the next disciple.
    return r != nullptr && w >= 0 && w < kFdWords ? FsbGet32(r + 4 * uint32_t(w)) : 0;
}

void FarmSaveBlock::SetWord(int32_t d, int32_t w, int32_t value) {
    uint8_t* r = Record(d);
    if (r != nullptr && w >= 0 && w < kFdWords) FsbSet32(r + 4 * uint32_t(w), value);
}

int32_t FarmSaveBlock::GetByte(int32_t d, int32_t b) const {
    const uint8_t* r = Record(d);
    return r != nullptr && b >= 0 && uint32_t(b) < farm_block::kDiscipleBytes ? r[b] : 0;
}

void FarmSaveBlock::SetByte(int32_t d, int32_t b, int32_t value) {
    uint8_t* r = Record(d);
    if (r != nullptr && b >= 0 && uint32_t(b) < farm_block::kDiscipleBytes) r[b] = uint8_t(value);
}

int32_t FarmSaveBlock::GetUnlockByte(int32_t d, int32_t j) const {
    // The index needs its own check, because GetByte accepts offsets up to 311 and would return a
    // neighbouring field: j = 9 reads byte 269, the last of the ten.
    return j >= 0 && j < farm_block::kUnlockBytes ? GetByte(d, int32_t(farm_block::kUnlockBytesAt) + j) : 0;
}

int32_t FarmSaveBlock::GetMenuCount(int32_t d, int32_t menu) const {
    return menu >= 0 && menu < farm_block::kFacilities ? GetByte(d, int32_t(farm_block::kMenuCountAt) + menu) : 0;
}

int32_t FarmSaveBlock::GetSpecialCount(int32_t d, int32_t item) const {
    return item >= 0 && item < farm_block::kSpecialCounts ? GetByte(d, int32_t(farm_block::kSpecialCountAt) + item) : 0;
}

int32_t FarmSaveBlock::GetFacilityLevel(int32_t facility) const {
    // The nine levels end at 1568 + 36 = 1604, where the farm rating begins, so an index of 9
    // would read the rating.
    return m_block != nullptr && facility >= 0 && facility < farm_block::kFacilities ? FsbGet32(m_block + farm_block::kFacilityLevelAt + 4 * uint32_t(facility)) : 0;
}

void FarmSaveBlock::SetFacilityLevel(int32_t facility, int32_t level) {
    if (m_block != nullptr && facility >= 0 && facility < farm_block::kFacilities) FsbSet32(m_block + farm_block::kFacilityLevelAt + 4 * uint32_t(facility), level);
}

int32_t FarmSaveBlock::GetFarmRating() const { return m_block != nullptr ? FsbGet32(m_block + farm_block::kFarmRatingAt) : 0; }

int32_t FarmSaveBlock::GetRegularSlot(int32_t slot) const {
    return m_block != nullptr && slot >= 0 && slot < farm_block::kRegularSlots ? FsbGet32(m_block + farm_block::kRegularScheduleAt + 4 * uint32_t(slot)) : 0;
}

void FarmSaveBlock::SetRegularSlot(int32_t slot, int32_t value) {
    if (m_block != nullptr && slot >= 0 && slot < farm_block::kRegularSlots) FsbSet32(m_block + farm_block::kRegularScheduleAt + 4 * uint32_t(slot), value);
}

int32_t FarmSaveBlock::GetSpecialScheduleKind() const {
    // An empty view answers "none" (10) here and not 0, since 0 is a real kind, sparring.
    return m_block != nullptr ? FsbGet32(m_block + farm_block::kSpecialScheduleKindAt) : kFarmSpecialNone;
}

void FarmSaveBlock::SetSpecialScheduleKind(int32_t kind) {
    if (m_block != nullptr) FsbSet32(m_block + farm_block::kSpecialScheduleKindAt, kind);
}

int32_t FarmSaveBlock::GetDojoScore() const { return m_block != nullptr ? FsbGet32(m_block + farm_block::kDojoScoreAt) : 0; }

// These words lie outside the disciple records, one per disciple at the end of the block.
// ResolveDisciple answers -1 for an empty view, so no separate null test is needed.
int32_t FarmSaveBlock::GetPerDiscipleWord(int32_t d) const {
    const int32_t r = ResolveDisciple(d);
    return r >= 0 ? FsbGet32(m_block + farm_block::kPerDiscipleWordsAt + 4 * uint32_t(r)) : 0;
}

void FarmSaveBlock::SetPerDiscipleWord(int32_t d, int32_t value) {
    const int32_t r = ResolveDisciple(d);
    if (r >= 0) FsbSet32(m_block + farm_block::kPerDiscipleWordsAt + 4 * uint32_t(r), value);
}

void FarmSaveBlock::SetHpMax(int32_t d, int32_t value) {
    const int32_t cap = GetWord(d, kFdHpMaxCap);
    // With a cap of 800, a value of 900 is stored as 800 and -5 as 1.
    SetWord(d, kFdHpMax, value > cap ? cap : value < 1 ? 1 : value);
}

void FarmSaveBlock::SetMorale(int32_t d, int32_t value) {
    // The index is resolved once so that the record and the story counter belong to the same
    // disciple: with disciple 2 current, d = 5 writes counter 52, not 55.
    const int32_t r = ResolveDisciple(d);
    if (r < 0) return;
    SetWord(r, kFdMorale, value);
    CScenarioState::SetCounter(kFsbMoraleCounterFirst + r, value);
}

// The whole word is counted, including bits beyond the ten skills that TestSkillBit accepts.
int32_t FarmSaveBlock::CountLearnedSkills(int32_t d) const { return FsbBits(uint32_t(GetWord(d, kFdSkillMask))); }
int32_t FarmSaveBlock::CountLearnedSpecialMoves(int32_t d) const { return FsbBits(uint32_t(GetWord(d, kFdSpecialMoveMask))); }

int32_t FarmSaveBlock::GetEquippedSkill(int32_t d, int32_t slot) const {
    if (slot < 0 || slot > 2) return kFarmEmptySlot;
    const int32_t v = GetWord(d, kFdEquippedSkill0 + slot);
    return v >= 0 && v <= 9 ? v : kFarmEmptySlot;
}

int32_t FarmSaveBlock::GetEquippedSpecialMove(int32_t d) const {
    const int32_t v = GetWord(d, kFdEquippedSpecialMove);
    return v >= 0 && v <= 9 ? v : kFarmEmptySlot;
}

bool FarmSaveBlock::HasEquippedSkill(int32_t d, int32_t skill) const {
    // This check also keeps kFarmEmptySlot from being passed as a skill and matching an empty
    // slot.
    if (skill < 0 || skill > 9) return false;
    for (int32_t slot = 0; slot < 3; ++slot)
        if (GetEquippedSkill(d, slot) == skill) return true;
    return false;
}

bool FarmSaveBlock::TestSkillBit(int32_t d, int32_t skill) const {
    // The range test must come first, since a shift by 32 or more is undefined. Skill 4 tests
    // 0x08000000.
    return skill >= 0 && skill <= 9 && (uint32_t(GetWord(d, kFdSkillMask)) & (0x80000000u >> skill)) != 0;
}

void FarmSaveBlock::SetSkillBit(int32_t d, int32_t skill) {
    if (skill >= 0 && skill <= 9) SetWord(d, kFdSkillMask, int32_t(uint32_t(GetWord(d, kFdSkillMask)) | (0x80000000u >> skill)));
}

void FarmSaveBlock::RecordWin(int32_t d, int32_t row) {
    // A non-negative result also proves that the block exists. The resolved index is handed on,
    // and the argument order changes: the opponent row comes before the disciple.
    if (ResolveDisciple(d) >= 0) AddWin(m_block, row, ResolveDisciple(d));
}
void FarmSaveBlock::RecordLoss(int32_t d, int32_t row) {
    if (ResolveDisciple(d) >= 0) AddLoss(m_block, row, ResolveDisciple(d));
}
void FarmSaveBlock::AddPrizeMoney(int32_t d, int32_t amount) {
    if (ResolveDisciple(d) >= 0) AddEarnings(m_block, amount, ResolveDisciple(d));
}
void FarmSaveBlock::AddSparringSuccess(int32_t d) {
    if (ResolveDisciple(d) >= 0) CountTrainingTallyC(m_block, ResolveDisciple(d));
}
void FarmSaveBlock::AdvanceCurrentDisciple() {
    if (m_block != nullptr) NextDisciple(m_block);
}

// Recomputing writes to the block, whereas GetFarmRating just reads the stored word, so call this
// after changing earnings, losses or facilities.
int32_t FarmSaveBlock::ComputeFarmRating() { return m_block != nullptr ? ComputeFame(m_block) : 0; }
int32_t FarmSaveBlock::ComputeDojoScore() { return m_block != nullptr ? ComputeOverallScore(m_block) : 0; }
int32_t FarmSaveBlock::GetFarmRank() const { return GetFameClass(m_block); }
int32_t FarmSaveBlock::GetDojoScoreBand() const { return GetScoreClass(m_block); }
int32_t FarmSaveBlock::GetDiscipleRatingBand(int32_t d) const { return m_block != nullptr ? GetRatingClass(m_block, d) : 0; }

FarmSaveBlock GetFarmSaveBlock() { return FarmSaveBlock(g_pSaveData != nullptr ? g_pSaveData->Section(kFsbFarmSaveSection) : nullptr); }
