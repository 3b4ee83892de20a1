// The second gallery's persistent record: a 536-byte little-endian block inside the game data record, at
// byte 78,728 (section 39, after its 4-byte header): a 32-place ranking, the best place, the play and run
// counters and the highest level. Every field goes through explicit byte reads and writes.
#pragma once

#include <cstdint>

#include "src/minigame/31Shooting2/shooting2_score.h"

namespace MGShooting {

struct MGShooting2RankEntry {
    int32_t kind = 0;   // 0 preset, 1 entered by a run
    int32_t level = 0;  // the run's last level, counted from 0
    MGShooting2Score score;
};

class MGShooting2SaveRecord {
public:
    static constexpr uint32_t kSize = 536;
    static constexpr uint32_t kRecordOffset = 78728;
    static constexpr int32_t kPlaces = 32;
    static constexpr uint32_t kEntrySize = 16;
    static constexpr uint32_t kValidity = 0;
    static constexpr uint32_t kRanking = 4;
    static constexpr uint32_t kBestPlace = 516;
    static constexpr uint32_t kPlayCount = 520;
    static constexpr uint32_t kRunCount = 524;
    static constexpr uint32_t kHighestLevel = 528;
    static constexpr uint32_t kReserved = 532;

    // The record of the current game data (null without one).
    static uint8_t* Get();

    static void Validate();
    static void Initialise();
    // The place a new score would take: below every entry it does not beat; 32 = not ranked.
    static uint32_t FindPlace(const MGShooting2Score& score);
    static bool InsertEntry(uint32_t place, const MGShooting2RankEntry& entry);
    // The entry at a place; null for a place of 32 or more (or without game data).
    static uint8_t* GetEntry(uint32_t place);
    static MGShooting2RankEntry ReadEntry(uint32_t place);
    static void MakeEntry(MGShooting2RankEntry& entry, int32_t level, const MGShooting2Score& score, int32_t kind);
    static uint32_t NoteBestPlace(uint32_t place);
    static uint32_t NoteLevel(uint32_t level);
    static uint32_t CountPlay();
    static void CountRun();
    static uint32_t GetBestPlace();
    static uint32_t GetPlayCount();
    static uint32_t GetHighestLevel();
    static uint32_t GetRunCount();

    // The program-wide "already counted this run" flag; tests put it back.
    static inline bool s_runCounted = false;
};

}  // namespace MGShooting
