/*
 * Reads and writes the golf gear and records in place through a thin view of the save record, so a
 * setter changes the loaded game data at once. Numbers are put together byte by byte in
 * little-endian order, which works on any host byte order and alignment. Gear levels and holders
 * are limited when written, but the holder readers return the raw byte, so callers must check its
 * range. A view holds a bare pointer and must not outlive the record it points into.
 */
#include "src/minigame/19Golf/golf_save_block.h"

#include <cstring>

#include "src/save_data/save_data.h"

namespace mng_golf {
namespace {

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
// Clamps to the four protagonists: -1 is stored as 0 and 7 as 3.
uint8_t Holder(int32_t holder) { return uint8_t(holder < 0 ? 0 : holder > 3 ? 3 : holder); }

}  // namespace

int32_t GolfSaveBlock::Level(uint32_t at) const {
    // The byte is unsigned, so the upper bound is the only test needed: a saved 5 or 200 both read
    // as level 0.
    const int32_t v = Byte(at);
    return v < kGolfGearLevels ? v : 0;
}

void GolfSaveBlock::SetGearLevels(int32_t club, int32_t spin, int32_t lie) {
    if (m_bytes == nullptr) return;
    const int32_t v[3] = {club, spin, lie};
    // The three level bytes lie side by side from 0x04 to 0x06, so the loop index is the offset. A
    // level out of range is stored as 0, not as the nearest valid level.
    for (int i = 0; i < 3; ++i) m_bytes[kGolfClubLevelAt + uint32_t(i)] = uint8_t(v[i] >= 0 && v[i] < kGolfGearLevels ? v[i] : 0);
}

int32_t GolfSaveBlock::BestScore() const {
    return m_bytes != nullptr ? int32_t(Get32(m_bytes + kGolfBestScoreAt)) : kGolfNoBestScore;
}

// Stores without comparing; the caller decides whether the score beats the old one.
void GolfSaveBlock::SetBestScore(int32_t score, int32_t holder) {
    if (m_bytes == nullptr) return;
    Put32(m_bytes + kGolfBestScoreAt, uint32_t(score));
    m_bytes[kGolfBestScoreHolderAt] = Holder(holder);
}

float GolfSaveBlock::DistanceRecord(int32_t n) const {
    if (m_bytes == nullptr || n < 0 || n > 2) return 0.0f;
    // Record 2 lies at 0x10 + 16 = 0x20 with its holder at 0x24. The memcpy moves the float's bit
    // pattern without breaking the aliasing rules.
    const uint32_t bits = Get32(m_bytes + kGolfDistanceRecordAt + 8 * uint32_t(n));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

int32_t GolfSaveBlock::DistanceHolder(int32_t n) const {
    return n >= 0 && n <= 2 ? Byte(kGolfDistanceRecordAt + 8 * uint32_t(n) + 4) : 0;
}

void GolfSaveBlock::SetDistanceRecord(int32_t n, float value, int32_t holder) {
    if (m_bytes == nullptr || n < 0 || n > 2) return;
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put32(m_bytes + kGolfDistanceRecordAt + 8 * uint32_t(n), bits);
    m_bytes[kGolfDistanceRecordAt + 8 * uint32_t(n) + 4] = Holder(holder);
}

int32_t GolfSaveBlock::BestPoints() const {
    return m_bytes != nullptr ? int32_t(Get32(m_bytes + kGolfBestPointsAt)) : kGolfNoBestPoints;
}

void GolfSaveBlock::SetBestPoints(int32_t points, int32_t holder) {
    if (m_bytes == nullptr) return;
    Put32(m_bytes + kGolfBestPointsAt, uint32_t(points));
    m_bytes[kGolfBestPointsHolderAt] = Holder(holder);
}

int32_t GolfSaveBlock::Counter(uint32_t at) const {
    if (m_bytes == nullptr || at < kGolfHoleInOneAt || at > kGolfBirdieAt) return 0;
    return int32_t(Get16(m_bytes + at));
}

void GolfSaveBlock::CountHole(uint32_t at) {
    // Counters are two bytes wide at even offsets, so an odd offset would change halves of two
    // neighbours and is refused.
    if (m_bytes == nullptr || at < kGolfHoleInOneAt || at > kGolfBirdieAt || (at & 1) != 0) return;
    const uint32_t v = Get16(m_bytes + at);
    if (v < uint32_t(kGolfCounterCap)) Put16(m_bytes + at, v + 1);
}

int32_t GolfSaveBlock::CountGame() {
    if (m_bytes == nullptr) return 0;
    // The sum is made in 32 bits, so a saved 255 becomes 256 and is cut to 10 instead of wrapping
    // to 0.
    int32_t v = m_bytes[kGolfPlayCountAt] + 1;
    if (v > kGolfPlayCountCap) v = kGolfPlayCountCap;
    m_bytes[kGolfPlayCountAt] = uint8_t(v);
    return v;
}

int32_t GolfSaveBlock::ClubSetItem() const { return m_bytes != nullptr ? int32_t(Get32(m_bytes + kGolfClubSetItemAt)) : 0; }
int32_t GolfSaveBlock::BallItem() const { return m_bytes != nullptr ? int32_t(Get32(m_bytes + kGolfBallItemAt)) : 0; }

void GolfSaveBlock::SetGearItems(int32_t clubSet, int32_t ball) {
    if (m_bytes == nullptr) return;
    Put32(m_bytes + kGolfClubSetItemAt, uint32_t(clubSet));
    Put32(m_bytes + kGolfBallItemAt, uint32_t(ball));
}

GolfSaveBlock GetGolfSaveBlock() {
    return GolfSaveBlock(g_pSaveData != nullptr ? g_pSaveData->Record() + kGolfSaveBlockAt : nullptr);
}

void ResetGolfSaveRegion(uint8_t* region) {
    if (region == nullptr) return;
    // Zero is the right start for gear, holders, distances and counters. The fields written
    // afterwards are those whose starting value is not zero.
    std::memset(region, 0, kGolfSaveRegionBytes);
    Put32(region + kGolfVersionAt, kGolfSaveBlockVersion);
    Put32(region + kGolfBestScoreAt, uint32_t(kGolfNoBestScore));
    Put32(region + kGolfBestPointsAt, uint32_t(kGolfNoBestPoints));
}

}  // namespace mng_golf
