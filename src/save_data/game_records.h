// The smaller records of the game data that several subsystems share, each reached through its section:
// costume choices, stored names and small state (section 10), the completion record (11), the side
// activities' records (9, 17, 19, 21, 24, 30, 33, 36, 39, 42, 43), the overall completion rate, and the
// settings snapshot that remembers the system data as a settings screen found it.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- section 10: costume choices, stored names, last meal, period index, tip-seen flags
namespace small_state {
constexpr uint32_t kLastMealAt = 4;
constexpr uint32_t kLastMealRepeatAt = 36;
constexpr uint32_t kCostumeAt = 68;
constexpr int32_t kCostumeSlots = 7;
constexpr uint32_t kCostumeChangedAt = 75;
constexpr uint32_t kPeriodAt = 76;
constexpr uint32_t kNamesAt = 80;
constexpr int32_t kNames = 32;
constexpr uint32_t kNameBytes = 128;
constexpr uint32_t kTipsAt = 4176;
constexpr int32_t kTips = 64;
}  // namespace small_state

// Stored choice of costume slot 0-6 (255 the default costume; 255 for any other slot).
uint8_t GetCostumeChoice(const uint8_t* section, int32_t slot);
// Stores the choice; a value that differs from the stored one raises the changed flag.
void SetCostumeChoice(uint8_t* section, int32_t slot, uint8_t value);
void SetCostumeChanged(uint8_t* section);
// The changed flag, cleared.
int32_t TakeCostumeChanged(uint8_t* section);
// Name n (0-31), or the built-in default name n when it is empty (or holds no terminator): for names 0-2
// (the two stray cats and the baby) the string table's pet names, for the others an empty text.
const char* GetStoredName(const uint8_t* section, int32_t n);
// The live game data's stored name n (the default name without save data).
const char* GetStoredName(int32_t n);

// ---- section 11: completion record
// Completed-category bits, bit n most significant first (n 0-31).
int32_t IsCategoryCompleted(const uint8_t* section, int32_t n);
void SetCategoryCompleted(uint8_t* section, int32_t n);
// The nine completion categories, in order.
constexpr int32_t kCompletionCategories = 9;
extern const char* const kCompletionCategoryNames[kCompletionCategories];
// Σ done x 100,000 / Σ total over the categories the pause menu counts (0 when nothing is counted).
int32_t GetCompletionRate();

// ---- settings snapshot
constexpr uint32_t kSettingsCopyBytes = 924;
constexpr uint32_t kHandOverRecordBytes = 28;
constexpr int32_t kHandOverRecords = 4;
void CreateSettingsSnapshot();
void DestroySettingsSnapshot();
bool HasSettingsSnapshot();
void RefreshSettingsSnapshot();
void ClearHandOverRecords();
bool HaveSettingsChanged();
void SaveSettingsIfChanged();
bool PutHandOverRecord(int32_t i, const void* record);
int32_t TakeHandOverRecord(int32_t i, void* out);
const void* GetHandOverRecord(int32_t i);
int32_t IsHandOverRecordValid(int32_t i);

// ---- section 43: fighter training (disciple 0-4, 5 the current one)
namespace training {
constexpr int32_t kDisciples = 5;
constexpr int32_t kCurrentDisciple = 5;
constexpr int32_t kOpponents = 15;
constexpr int32_t kFacilities = 9;
constexpr uint32_t kDiscipleBytes = 312;
constexpr uint32_t kFacilitiesAt = 1568;
constexpr uint32_t kFameAt = 1604;
constexpr uint32_t kFiveValuesAt = 1608;
constexpr uint32_t kScoreAt = 1628;
}  // namespace training

void ResetTrainingRecord(uint8_t* section);
// Word j (2-79) of disciple d; 0 outside.
int32_t GetTrainingWord(const uint8_t* section, int32_t d, int32_t j);
// Byte b (268-311) of disciple d; 0 outside.
int32_t GetTrainingByte(const uint8_t* section, int32_t d, int32_t b);
int32_t GetCurrentDisciple(const uint8_t* section);
int32_t CountSkillBits(const uint8_t* section, int32_t d);   // bits of word 19
int32_t CountSecondBits(const uint8_t* section, int32_t d);  // bits of word 20
int32_t GetFacilityLevel(const uint8_t* section, int32_t i);  // 0 for i outside 0-8
bool HasSlotValue(const uint8_t* section, int32_t value, int32_t d);
int32_t GetRatingClass(const uint8_t* section, int32_t d);
int32_t GetFameClass(const uint8_t* section);
int32_t GetScoreClass(const uint8_t* section);
// The current disciple's words 2, 3, 4, 5 or 7 (other words are not set this way).
void SetTrainingStat(uint8_t* section, int32_t j, int32_t value);
// Word 8 within 1..word 9.
void SetTrainingCurrentValue(uint8_t* section, int32_t value);
// Word 6 and its mirror, named counter 50 + d of the scenario state.
void SetMirroredValue(uint8_t* section, int32_t value);
bool TestSkillBits(const uint8_t* section, uint32_t mask);
void SetSkillBits(uint8_t* section, uint32_t mask);
// Byte tallies (stop at 255): byte 288 + i or 297 + i of the current disciple (i 0-8), byte 306 of d.
void CountTrainingTallyA(uint8_t* section, int32_t i);
void CountTrainingTallyB(uint8_t* section, int32_t i);
void CountTrainingTallyC(uint8_t* section, int32_t d);
int32_t GetTrainingTallyA(const uint8_t* section, int32_t i);
int32_t GetTrainingTallyB(const uint8_t* section, int32_t i);
void AddEarnings(uint8_t* section, int32_t amount, int32_t d);
void AddWin(uint8_t* section, int32_t opponent, int32_t d);
void AddLoss(uint8_t* section, int32_t opponent, int32_t d);
void NextDisciple(uint8_t* section);
// Stores and returns the rating (word 66).
int32_t ComputeRating(uint8_t* section, int32_t d);
int32_t ComputeFame(uint8_t* section);
int32_t ComputeOverallScore(uint8_t* section);
void ApplyDecline(uint8_t* section);

// ---- section 9: tallies and chase formation records
namespace chase_records {
constexpr uint32_t kTalliesAt = 4;
constexpr int32_t kTallies = 8;
constexpr int32_t kTallyMax = 9999;
constexpr uint32_t kContinuesAt = 8;
constexpr uint32_t kEasyContinuesAt = 28;
constexpr uint32_t kRecordsAt = 36;
constexpr uint32_t kRecordBytes = 112;
constexpr int32_t kRecords = 10;
constexpr uint32_t kTimesAt = 64;
constexpr int32_t kNoTime = 359999;
}  // namespace chase_records

// Records 0-2 take the three built-in formations of the string table (ChaseFormationShortTexts) with their
// built-in times; records 3-9 are "empty".
void ResetChaseRecords(uint8_t* section);
// Tally at section offset 4 + 4 i (i 0-7) + 1, never above 9,999.
void CountTally(uint8_t* section, int32_t i);
int32_t GetTally(const uint8_t* section, int32_t i);
// The money the results screen pays for a finished story by difficulty (0 for unknown difficulties).
int32_t GetClearReward(int32_t difficulty, int32_t easyContinues);
// The time of the record with the name (an empty name names no record); 359,999 when none has it.
int32_t GetChaseRecordTime(const uint8_t* section, int32_t difficulty, const char* name, int32_t rank);
// Enters a time for the difficulty; the rank it took (0-2), or -1 when it beat none, no record was free or
// the name is empty. A new best marks the running chase and, for one of the four formations of the string
// table (ChaseFormationTexts), sets the story flag of the formation's name.
int32_t RecordChaseTime(uint8_t* section, int32_t difficulty, const char* name, int32_t time);

// ---- section 19: darts
int32_t GetDartsBest(const uint8_t* section);
void RaiseDartsBest(uint8_t* section, int32_t value);
uint8_t* GetDartsEntry(uint8_t* section, int32_t k);
// The entry's name, or the built-in name of the protagonist being played when it is empty.
const char* GetDartsEntryName(const uint8_t* section, int32_t k);
float GetDartsAverage(const uint8_t* section, int32_t kind);
void UpdateDartsAverage(uint8_t* section, int32_t kind, float value);
void PushDartsGame(uint8_t* section, int32_t kind);
void ClearDartsHistory(uint8_t* section);
int32_t GetDartsRating(const uint8_t* section);
int32_t GetDartsRatingClass(const uint8_t* section);
// The bit words at 32 (set 0) or at 276 (set 1); bit 0 the least significant, word 0-6.
void SetDartsBit(uint8_t* section, int32_t set, int32_t bit, int32_t word);
int32_t TestDartsBit(const uint8_t* section, int32_t set, int32_t bit, int32_t word);
// Bit `kind` (0-2) of the played (set 1) or cleared (set 0) word of level 0-4; false outside.
bool IsDartsPlayed(const uint8_t* section, int32_t kind, int32_t level);
bool IsDartsCleared(const uint8_t* section, int32_t kind, int32_t level);
// All fifteen cleared bits (kinds 0-2 at levels 0-4) set.
bool IsDartsAllCleared(const uint8_t* section);
int32_t GetDartsModeIndex(int32_t type, int32_t kind);

// ---- section 21: karaoke
// The ranking row the result took (0-9), -1 when it ranks below every row.
int32_t RecordKaraokeResult(uint8_t* section, int32_t song, int32_t singer, int32_t score);
// The song's title and rank label (the bound texts KaraokeSongTitleTexts and KaraokeRankTitleTexts); true
// for rank 0. The rank is the first of 900, 850, 750, 650, 0 the best score reaches, 5 for a song never sung.
bool GetKaraokeSongRank(const uint8_t* section, int32_t song, char* title, size_t titleSize, char* rankText,
                        size_t rankSize);

// ---- section 30: quiz; section 24: chohan; section 33: batting centre
int32_t GetQuizCategory(int32_t kind);
void CountQuizWin(uint8_t* section, int32_t kind);
int32_t GetQuizWins(const uint8_t* section, int32_t category);
int32_t GetChohanValue(const uint8_t* section);
void SetChohanValue(uint8_t* section, int32_t value);
// 2300, 2800, 3000 or 3500 for courses 0-3; 0 for any other.
int32_t GetBattingCourseTarget(int32_t course);
// The best score of course 0-3 (0 outside).
uint32_t GetBattingCourseBest(const uint8_t* section, int32_t course);
// Every course's best reaches its target.
bool IsBattingAllCleared(const uint8_t* section);

// ---- section 20: billiards
// The status byte of game 0-3 (bits 0-3 won at level 0-3, bits 4-7 played there); 0 outside.
uint8_t GetBilliardStatus(const uint8_t* section, int32_t game);
// The won bits over the four games, and the same as a share of the sixteen (each counting 0.0625).
int32_t CountBilliardWins(const uint8_t* section);
float GetBilliardClearRate(const uint8_t* section);

// ---- section 17: cabaret training's default dress colours
void ApplyDefaultDressColours(uint8_t* section);

// ---- sections 36 and 39: the levels the shooting galleries reached. Each gallery first brings its record
// up to date (an outdated first-gallery record is reset to a fresh one, which holds level 0); a second-
// gallery record that is still not of its current layout holds no level.
uint32_t GetShootingLevel();
bool HasShootingLevel();
uint32_t GetShooting2Level();
bool HasShooting2Level();
// The same levels under the names the save code reads them by.
inline uint32_t GetGalleryCountA() { return GetShootingLevel(); }
inline bool HasGalleryCountA() { return HasShootingLevel(); }
inline uint32_t GetGalleryCountB() { return GetShooting2Level(); }
inline bool HasGalleryCountB() { return HasShooting2Level(); }

// ---- section 42: ranking records
uint64_t GetRankingA(const uint8_t* section, int32_t i);
void ResetRankingRecords(uint8_t* section);
