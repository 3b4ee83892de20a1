// The gallery's persistent ranking: a 788-byte little-endian block inside the game data record, at byte
// 75,880 (section 36, after its 4-byte header). Every field goes through explicit byte reads and writes.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_score.h"

namespace MGShooting {

struct MGShootingRankEntry {
    int32_t kind = 0;   // 0 preset, 1 entered by a run
    int32_t level = 0;  // the run's last level, counted from 0
    MGShootingScore score;
};

class MGShootingSaveRecord {
public:
    static constexpr uint32_t kSize = 788;
    static constexpr uint32_t kRecordOffset = 75880;
    static constexpr int32_t kPlaces = 32;

    // The record of the current game data (null without one).
    static uint8_t* Get();

    // Each operation works on the given block (the current game data's record when null).
    static void Validate(uint8_t* r = nullptr);
    static void ValidateOld(uint8_t* r = nullptr);
    static void Initialise(uint8_t* r = nullptr);
    static int32_t FindPlace(const MGShootingScore& score, const uint8_t* r = nullptr);
    static int32_t InsertEntry(int32_t place, const MGShootingRankEntry& entry, uint8_t* r = nullptr);
    static MGShootingRankEntry GetEntry(int32_t place, const uint8_t* r = nullptr);
    static int32_t NoteBestPlace(int32_t place, uint8_t* r = nullptr);
    static int32_t NoteLevel(int32_t level, uint8_t* r = nullptr);
    static void CountPlay(uint8_t* r = nullptr);
    static void CountRun(uint8_t* r = nullptr);
    static int32_t GetBestPlace(const uint8_t* r = nullptr);
    static int32_t GetPlayCount(const uint8_t* r = nullptr);
    static int32_t GetHighestLevel(const uint8_t* r = nullptr);
    static int32_t GetRunCount(const uint8_t* r = nullptr);

    // The program-wide "already counted this run" flag; tests put it back.
    static bool s_runCounted;
};

}  // namespace MGShooting
