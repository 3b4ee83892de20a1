// The fighter-training block of the game data (section 43) under the names the dojo uses: the current
// disciple, five 312-byte disciple records, the nine facility levels, the dojo rating, the saved week and the
// dojo score. A FarmSaveBlock is a view over the live save data's section; every field is a little-endian
// word or byte read and written through explicit byte access. The rules behind the rating, the score and the
// bands are the section's own (src/save_data/game_records.h).
#pragma once

#include <cstdint>

// Offsets from the block's start.
namespace farm_block {
constexpr uint32_t kCurrentDiscipleAt = 4;
constexpr uint32_t kDisciplesAt = 8;
constexpr uint32_t kDiscipleBytes = 312;
constexpr uint32_t kFacilityLevelAt = 1568;
constexpr uint32_t kFarmRatingAt = 1604;
constexpr uint32_t kRegularScheduleAt = 1608;
constexpr uint32_t kSpecialScheduleKindAt = 1624;
constexpr uint32_t kDojoScoreAt = 1628;
constexpr uint32_t kPerDiscipleWordsAt = 1632;
constexpr uint32_t kBlockBytes = 1652;
constexpr int32_t kDisciples = 5;
constexpr int32_t kCurrent = 5;  // the disciple argument that means the current disciple
constexpr int32_t kFacilities = 9;
constexpr int32_t kRegularSlots = 4;
// Byte offsets inside a disciple record.
constexpr uint32_t kUnlockBytesAt = 260;
constexpr int32_t kUnlockBytes = 10;
constexpr uint32_t kMenuCountAt = 280;
constexpr uint32_t kSpecialCountAt = 289;
constexpr int32_t kSpecialCounts = 9;
}  // namespace farm_block

// Words of a disciple record.
enum FarmDiscipleWord : int32_t {
    kFdStatA = 0,
    kFdStatB = 1,
    kFdStatC = 2,
    kFdCondition = 3,
    kFdMorale = 4,
    kFdHp = 5,
    kFdHpMax = 6,
    kFdHpMaxCap = 7,
    kFdEquippedSkill0 = 8,  // three slots, 8-10
    kFdEquippedSpecialMove = 11,
    kFdWins = 13,
    kFdLosses = 14,
    kFdTurnsUsed = 15,
    kFdPrizeMoney = 16,
    kFdSkillMask = 17,
    kFdSpecialMoveMask = 18,
    kFdOpponentWins0 = 34,    // 15 words, kind - 13
    kFdOpponentLosses0 = 49,  // 15 words
    kFdRating = 64,
    kFdStatACap = 75,
    kFdStatBCap = 76,
    kFdStatCCap = 77,
    kFdWords = 78,
};

// Special-slot kinds.
enum : int32_t {
    kFarmSpecialSparring = 0,
    kFarmSpecialSelfTraining = 1,
    kFarmSpecialTeaching = 2,
    kFarmSpecialMeeting = 3,
    kFarmSpecialRest = 4,
    kFarmSpecialMatchA = 5,
    kFarmSpecialMatchB = 6,
    kFarmSpecialMatchC = 7,
    kFarmSpecialTournament = 8,
    kFarmSpecialNone = 10,
};

// The empty skill or special-move word.
constexpr int32_t kFarmEmptySlot = 0x7FFFFFFF;

class FarmSaveBlock {
public:
    // A view over a block of at least farm_block::kBlockBytes bytes; null makes an empty view (reads 0,
    // writes nothing).
    explicit FarmSaveBlock(uint8_t* block) : m_block(block) {}
    bool IsValid() const { return m_block != nullptr; }
    uint8_t* Data() const { return m_block; }

    int32_t GetCurrentDisciple() const;
    void SetCurrentDisciple(int32_t d);
    // Disciple 0-4, or 5 for the current one; -1 when the index (or the stored current disciple) is
    // outside 0-4, so that no record is reached through it.
    int32_t ResolveDisciple(int32_t d) const;

    // Word w (0-77) of disciple d (0-4, 5 current); 0 outside.
    int32_t GetWord(int32_t d, int32_t w) const;
    void SetWord(int32_t d, int32_t w, int32_t value);
    // Byte b (0-311) of disciple d; 0 outside.
    int32_t GetByte(int32_t d, int32_t b) const;
    void SetByte(int32_t d, int32_t b, int32_t value);

    int32_t GetUnlockByte(int32_t d, int32_t j) const;
    int32_t GetMenuCount(int32_t d, int32_t menu) const;
    int32_t GetSpecialCount(int32_t d, int32_t item) const;

    int32_t GetFacilityLevel(int32_t facility) const;
    void SetFacilityLevel(int32_t facility, int32_t level);
    int32_t GetFarmRating() const;
    int32_t GetRegularSlot(int32_t slot) const;
    void SetRegularSlot(int32_t slot, int32_t value);
    int32_t GetSpecialScheduleKind() const;
    void SetSpecialScheduleKind(int32_t kind);
    int32_t GetDojoScore() const;
    int32_t GetPerDiscipleWord(int32_t d) const;
    void SetPerDiscipleWord(int32_t d, int32_t value);

    // The ability caps' accessor form: SetHpMax keeps HpMax within 1..HpMaxCap; SetMorale also writes the
    // disciple's story counter.
    void SetHpMax(int32_t d, int32_t value);
    void SetMorale(int32_t d, int32_t value);
    // Set bits of SkillMask and SpecialMoveMask.
    int32_t CountLearnedSkills(int32_t d) const;
    int32_t CountLearnedSpecialMoves(int32_t d) const;

    // An equipped skill (slot 0-2) or the special move: 0-9, or kFarmEmptySlot for any other stored word.
    int32_t GetEquippedSkill(int32_t d, int32_t slot) const;
    int32_t GetEquippedSpecialMove(int32_t d) const;
    bool HasEquippedSkill(int32_t d, int32_t skill) const;
    // Skill k is bit 31 - k of SkillMask.
    bool TestSkillBit(int32_t d, int32_t skill) const;
    void SetSkillBit(int32_t d, int32_t skill);
    // Match records (Wins and OpponentWins[kind - 13] capped at 99,999 and 9,999; likewise the losses), prize
    // money, the sparring tally and the move to the next disciple (capped at 4).
    void RecordWin(int32_t d, int32_t row);
    void RecordLoss(int32_t d, int32_t row);
    void AddPrizeMoney(int32_t d, int32_t amount);
    void AddSparringSuccess(int32_t d);
    void AdvanceCurrentDisciple();

    // Recomputes and stores FarmRating / DojoScore.
    int32_t ComputeFarmRating();
    int32_t ComputeDojoScore();
    // Bands: rank 0-6 of FarmRating, 0-3 of DojoScore, 0-3 of a disciple's Rating.
    int32_t GetFarmRank() const;
    int32_t GetDojoScoreBand() const;
    int32_t GetDiscipleRatingBand(int32_t d) const;

private:
    uint8_t* Record(int32_t d) const;
    uint8_t* m_block;
};

// The live save data's block (an empty view without save data).
FarmSaveBlock GetFarmSaveBlock();
