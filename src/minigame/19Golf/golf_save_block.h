// The golf block of the saved game data: the gear chosen on the gear screen and the records of every
// protagonist, 64 little-endian bytes opening a reserved region of the record.
#pragma once

#include <cstdint>

namespace mng_golf {

constexpr uint32_t kGolfSaveBlockAt = 0x12018;
constexpr uint32_t kGolfSaveBlockBytes = 64;
constexpr uint32_t kGolfSaveRegionBytes = 1092;
constexpr uint32_t kGolfSaveBlockVersion = 1;
constexpr int32_t kGolfNoBestScore = 99;
constexpr int32_t kGolfNoBestPoints = -1;
constexpr int32_t kGolfPlayCountCap = 10;
constexpr int32_t kGolfGearLevels = 5;  // levels 0 (best) to 4
constexpr int32_t kGolfCounterCap = 999;

// Field offsets inside the block.
enum : uint32_t {
    kGolfVersionAt = 0x00,
    kGolfClubLevelAt = 0x04,
    kGolfSpinLevelAt = 0x05,
    kGolfLieLevelAt = 0x06,
    kGolfBestScoreAt = 0x08,
    kGolfBestScoreHolderAt = 0x0C,
    kGolfDistanceRecordAt = 0x10,  // three records 8 bytes apart: value, then holder byte
    kGolfBestPointsAt = 0x28,
    kGolfBestPointsHolderAt = 0x2C,
    kGolfHoleInOneAt = 0x2E,
    kGolfAlbatrossAt = 0x30,
    kGolfEagleAt = 0x32,
    kGolfBirdieAt = 0x34,
    kGolfPlayCountAt = 0x36,
    kGolfClubSetItemAt = 0x38,
    kGolfBallItemAt = 0x3C,
};

enum : int32_t { kGolfLongestDrive = 0, kGolfLongestPutt = 1, kGolfLongestChipIn = 2 };

// A view of the block's bytes; every reader answers the new-game value and every writer does nothing when
// the view has no bytes (no game data).
class GolfSaveBlock {
public:
    explicit GolfSaveBlock(uint8_t* bytes) : m_bytes(bytes) {}
    bool IsValid() const { return m_bytes != nullptr; }

    // The gear levels index the club tables: a saved byte outside 0-4 reads as level 0.
    int32_t ClubLevel() const { return Level(kGolfClubLevelAt); }
    int32_t SpinLevel() const { return Level(kGolfSpinLevelAt); }
    int32_t LieLevel() const { return Level(kGolfLieLevelAt); }
    void SetGearLevels(int32_t club, int32_t spin, int32_t lie);

    int32_t BestScore() const;
    int32_t BestScoreHolder() const { return Byte(kGolfBestScoreHolderAt); }
    void SetBestScore(int32_t score, int32_t holder);
    float DistanceRecord(int32_t n) const;
    int32_t DistanceHolder(int32_t n) const;
    void SetDistanceRecord(int32_t n, float value, int32_t holder);
    int32_t BestPoints() const;
    int32_t BestPointsHolder() const { return Byte(kGolfBestPointsHolderAt); }
    void SetBestPoints(int32_t points, int32_t holder);
    int32_t Counter(uint32_t at) const;
    // Adds one to a good-hole counter, up to 999.
    void CountHole(uint32_t at);
    int32_t PlayCount() const { return Byte(kGolfPlayCountAt); }
    // Adds one game, up to 10; answers the new count.
    int32_t CountGame();
    int32_t ClubSetItem() const;
    int32_t BallItem() const;
    void SetGearItems(int32_t clubSet, int32_t ball);

private:
    int32_t Level(uint32_t at) const;
    int32_t Byte(uint32_t at) const { return m_bytes != nullptr ? m_bytes[at] : 0; }
    uint8_t* m_bytes;
};

// The block of the current game data (an invalid view without one).
GolfSaveBlock GetGolfSaveBlock();
// Puts the whole 1,092-byte region into its new-game state.
void ResetGolfSaveRegion(uint8_t* region);

}  // namespace mng_golf
