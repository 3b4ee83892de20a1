// The darts records of the game data as the darts minigame writes them: averages and history, the best
// count-up score, the opponents met and beaten per rule, the state word, the rule-talk flags and the name
// and first-talk flags.
// All reach section 19 of the live game data and do nothing without one.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"

namespace darts_records {
constexpr int32_t kSection = 19;
constexpr uint32_t kStateAt = 236;
constexpr uint32_t kEnteredNamesAt = 240;
constexpr uint32_t kPrizeTalkAt = 272;
// One u32 per rule index 0-6 between the entered-names flag and the prize-talk flag: 1 once that rule's
// talk has been held.
constexpr uint32_t kRuleExplainedAt = 244;
constexpr int32_t kRuleCount = 7;
// The bit words by rule index: set 0 the opponents beaten, set 1 the opponents met.
constexpr int32_t kBeatenSet = 0;
constexpr int32_t kMetSet = 1;
inline uint8_t* Section() { return g_pSaveData != nullptr ? g_pSaveData->Section(kSection) : nullptr; }
inline uint32_t Get32(const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
inline void Set32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }
}  // namespace darts_records

inline void DartsRecordsAddAverage(int32_t kind, float value) {
    UpdateDartsAverage(darts_records::Section(), kind, value);
}
inline void DartsRecordsAddGame(int32_t kind) { PushDartsGame(darts_records::Section(), kind); }
inline void DartsRecordsSetBest(int32_t value) { RaiseDartsBest(darts_records::Section(), value); }
inline void DartsRecordsSetBeaten(int32_t rule, int32_t opponent) {
    SetDartsBit(darts_records::Section(), darts_records::kBeatenSet, opponent, rule);
}
inline void DartsRecordsSetMet(int32_t rule, int32_t opponent) {
    SetDartsBit(darts_records::Section(), darts_records::kMetSet, opponent, rule);
}
// The state word becomes 2 on the first finished game.
inline void DartsRecordsMarkPlayed() {
    if (uint8_t* s = darts_records::Section(); s != nullptr && darts_records::Get32(s + darts_records::kStateAt) == 0)
        darts_records::Set32(s + darts_records::kStateAt, 2);
}
inline uint32_t DartsRecordsState() {
    const uint8_t* s = darts_records::Section();
    return s != nullptr ? darts_records::Get32(s + darts_records::kStateAt) : 0;
}
// The names the player entered are shown, one per protagonist.
inline bool DartsRecordsUseEnteredNames() {
    const uint8_t* s = darts_records::Section();
    return s != nullptr && darts_records::Get32(s + darts_records::kEnteredNamesAt) != 0;
}
// The first prize talk after a won roulette game has been held.
inline bool DartsRecordsPrizeTalked() {
    const uint8_t* s = darts_records::Section();
    return s != nullptr && darts_records::Get32(s + darts_records::kPrizeTalkAt) != 0;
}
// The rules of a rule index have been explained; indices outside the seven rules are not recorded.
inline void DartsRecordsSetRuleExplained(int32_t rule) {
    uint8_t* s = darts_records::Section();
    if (s != nullptr && rule >= 0 && rule < darts_records::kRuleCount)
        darts_records::Set32(s + darts_records::kRuleExplainedAt + 4 * uint32_t(rule), 1);
}
inline void DartsRecordsSetPrizeTalked() {
    if (uint8_t* s = darts_records::Section()) darts_records::Set32(s + darts_records::kPrizeTalkAt, 1);
}
