// The protagonists' blocks of the game data as the fighters use them: one status record per protagonist
// (health, heat, the meter, heat stocks, chase stamina), the walked distance, the protection values of the
// equipment groups and the trophy unlocks. Minimal for now: the blocks and values are
// plain process-wide storage that the game data (or a test) fills; the status record keeps the fighter's
// layout until the game data image holds the blocks itself.
#pragma once

#include <cstdint>

#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"

constexpr int32_t kProtagonistCurrent = 4;
constexpr uint16_t kProtagonistMeterMax = 1000;

class CProtagonistRecord {
public:
    // The block of protagonist n (0-3, 4 the current one); null for any other n.
    static FighterStatusRecord* Get(int32_t n) {
        if (n == kProtagonistCurrent) n = GetCurrentProtagonist();
        return n >= 0 && n < 4 ? &s_blocks[n] : nullptr;
    }
    // Adds to protagonist n's meter, kept within 0-1,000.
    static void AddMeter(int32_t n, int32_t amount) {
        FighterStatusRecord* r = Get(n);
        if (r == nullptr) return;
        int32_t v = int32_t(r->meter) + amount;
        if (v < 0) v = 0;
        if (v > kProtagonistMeterMax) v = kProtagonistMeterMax;
        r->meter = uint16_t(v);
    }
    // Clears every block (a new game).
    static void ResetAll() {
        for (FighterStatusRecord& b : s_blocks) b = FighterStatusRecord{};
    }

    static inline FighterStatusRecord s_blocks[4] = {};
};

// The walked distance of the game data (total distance walked or run).
inline float g_WalkedDistance = 0.0f;
inline float GetWalkedDistance() { return g_WalkedDistance; }
inline void SetWalkedDistance(float d) { g_WalkedDistance = d; }

// The player's protection value of equipment group 0-4 (what the equipped items add up to); 0 outside.
inline int32_t g_EquipGroupProtection[5] = {};
inline int32_t GetEquipGroupProtection(int32_t group) {
    return group >= 0 && group < 5 ? g_EquipGroupProtection[group] : 0;
}

// Per-protagonist counters of the save data (counter 0 counts the footstep abilities).
constexpr int32_t kProtagonistCounterCount = 16;
inline int32_t g_ProtagonistCounters[4][kProtagonistCounterCount] = {};
inline void AddProtagonistCounter(int32_t counter, int32_t amount, uint32_t /*flags*/, int32_t protagonist) {
    if (protagonist == kProtagonistCurrent) protagonist = GetCurrentProtagonist();
    if (protagonist < 0 || protagonist >= 4 || counter < 0 || counter >= kProtagonistCounterCount) return;
    g_ProtagonistCounters[protagonist][counter] += amount;
}

// Unlocks trophy n. Minimal for now: the store is not told; the unlocks are kept as bits and counted.
inline uint64_t g_UnlockedTrophies = 0;
inline int32_t g_TrophyUnlockCalls = 0;
inline void UnlockTrophy(int32_t n) {
    if (n < 0 || n >= 64) return;
    g_UnlockedTrophies |= uint64_t(1) << n;
    ++g_TrophyUnlockCalls;
}

// The level of the protagonist being played by one of its level kinds. Minimal for now (protagonist
// records): one level per protagonist that the game data (or a test) stores; the kind is not told apart.
inline uint8_t g_ProtagonistLevels[4] = {};
inline uint8_t GetLevel(int32_t /*kind*/) {
    const int32_t n = GetCurrentProtagonist();
    return n >= 0 && n < 4 ? g_ProtagonistLevels[n] : 0;
}
