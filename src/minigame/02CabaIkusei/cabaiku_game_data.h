// The club-training records of the game data that the training, the night result and the story evaluation
// read and write: the current hostess's 192-byte record and the shared state record. All answer null
// without live save data. The club clock's girl-power modifiers and stress (EX) are kept here as well.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/save_data/save_data.h"

namespace cabaiku_data {
constexpr uint32_t kHostessRecordsAt = 56088;
constexpr uint32_t kHostessRecordBytes = 192;
constexpr uint32_t kStateAt = 56856;
constexpr int32_t kHostesses = 4;

// Offsets inside a hostess record.
enum : uint32_t {
    kStyleExAt = 88,  // four signed 16-bit style values EX
    kDayAt = 98,
    kDressBitsAt = 120,
    kNameAt = 128,
    kMotivationAt = 160,
    kStressAt = 162,
    kLooksAt = 164,
    kIntelligenceAt = 166,
    kTalkAt = 168,
    kDominantStyleAt = 171,  // the style the last finished dress-up left dominant, 0-3
    kNeatAt = 172,
    kGorgeousAt = 174,
    kIdolAt = 176,
    kGalAt = 178,
    kLuckAt = 180,
    kRegularsAt = 182,
    kSalesAt = 184,
    kRankingAt = 186,
};
// Offsets inside the state record.
enum : uint32_t {
    kHostessIndexAt = 0,
    kPlayCountAt = 40,
    kLastLessonAt = 41,
    kEventAt = 42,
    kEventLevelAt = 43,
    kChallengeBitsAt = 44,
};

inline uint8_t* State() { return g_pSaveData != nullptr ? g_pSaveData->Record() + kStateAt : nullptr; }
inline int32_t HostessIndex() {
    const uint8_t* s = State();
    if (s == nullptr) return 0;
    int32_t i;
    std::memcpy(&i, s + kHostessIndexAt, 4);
    return i >= 0 && i < kHostesses ? i : 0;
}
inline uint8_t* Hostess() {
    return g_pSaveData != nullptr ? g_pSaveData->Record() + kHostessRecordsAt + kHostessRecordBytes * HostessIndex()
                                  : nullptr;
}
inline int16_t Get16(const uint8_t* record, uint32_t at) {
    int16_t v = 0;
    if (record != nullptr) std::memcpy(&v, record + at, 2);
    return v;
}
inline void Put16(uint8_t* record, uint32_t at, int16_t v) {
    if (record != nullptr) std::memcpy(record + at, &v, 2);
}
inline uint32_t Get32(const uint8_t* record, uint32_t at) {
    uint32_t v = 0;
    if (record != nullptr) std::memcpy(&v, record + at, 4);
    return v;
}
inline void Put32(uint8_t* record, uint32_t at, uint32_t v) {
    if (record != nullptr) std::memcpy(record + at, &v, 4);
}
}  // namespace cabaiku_data

