// The protagonist records of the game data, and beside them the blocks the fighters still use: one status
// record per protagonist (health, heat, the meter, heat stocks, chase stamina), the walked distance, the
// protection values of the equipment groups and the trophy unlocks. The fighters' blocks and values are plain
// process-wide storage until the fighter reads the game data's records.
#pragma once

#include <cstdint>

#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"

constexpr int32_t kProtagonistCurrent = 4;
constexpr uint16_t kProtagonistMeterMax = 1000;

// One protagonist's 176-byte record in the game data: health, heat, level, experience, ability points and
// the meter. Values are stored already clamped.
class CProtagonistRecord {
public:
    static constexpr uint32_t kExperienceCap = 248000;
    static constexpr uint8_t kLevelMax = 20;
    static constexpr float kHeatBonus = 1200.0f;

    uint32_t version;
    uint8_t index;
    uint8_t pad5;
    uint16_t health;
    uint16_t maxHealth;
    uint16_t pad10;
    float heat;
    float maxHeat;
    uint32_t heatBonusBits;
    uint8_t level;
    uint8_t pad25[3];
    uint32_t experience;
    uint32_t levelExperience;
    uint16_t meter;
    uint8_t byte38;
    uint8_t byte39;
    uint8_t pad40[4];
    uint8_t abilityPoints;
    uint8_t rest[131];

    void Reset();
    void SetIndex(uint8_t n) { index = n; }
    uint8_t GetLevel(int32_t /*which*/) const { return level; }
    void SetLevel(int32_t level);
    void SetMaxLevel();
    void AddPoints(uint32_t amount);
    uint32_t GetExperience() const { return experience; }
    uint32_t GetLevelExperience() const { return levelExperience; }
    int32_t AddAbilityPoints(int32_t amount);
    int32_t GetAbilityPoints() const { return abilityPoints; }
    int32_t AddMeter(int32_t amount);
    bool CanAddMeter(int32_t direction, int32_t amount) const;
    void ClearMeter() { meter = 0; }
    float GetMeterRatio() const { return float(meter) / 1000.0f; }
    void AddHeatBonus(uint32_t bit);

    // ---- the fighters' status blocks, kept apart until the fighter reads the game data's records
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
static_assert(sizeof(CProtagonistRecord) == 176);

inline uint32_t GetExperienceCap() { return CProtagonistRecord::kExperienceCap; }

// The walked distance of the game data (total distance walked or run), kept in the record while the save
// data exists, else in a plain store (tools and tests without save data).
inline float g_WalkedDistance = 0.0f;
inline float GetWalkedDistance() { return g_pSaveData != nullptr ? g_pSaveData->GetOdometer() : g_WalkedDistance; }
inline void SetWalkedDistance(float d) {
    if (g_pSaveData != nullptr)
        g_pSaveData->SetOdometer(d);
    else
        g_WalkedDistance = d;
}

// The player's protection value of equipment group 0-4 (what the equipped items add up to); 0 outside.
inline int32_t g_EquipGroupProtection[5] = {};
inline int32_t GetEquipGroupProtection(int32_t group) {
    return group >= 0 && group < 5 ? g_EquipGroupProtection[group] : 0;
}

// Per-protagonist counters of the save data (counter 0 counts the footstep abilities).
constexpr int32_t kProtagonistCounterCount = 16;
inline int32_t g_ProtagonistCounters[4][kProtagonistCounterCount] = {};
// The counters of the save data's counters section while it exists (flags as CSaveData::AddCounter takes
// them), else a plain store (tools and tests without save data).
inline void AddProtagonistCounter(int32_t counter, int32_t amount, uint32_t flags, int32_t protagonist) {
    if (g_pSaveData != nullptr) {
        g_pSaveData->AddCounter(counter, amount, flags, 0, protagonist);
        return;
    }
    if (protagonist == kProtagonistCurrent) protagonist = GetCurrentProtagonist();
    if (protagonist < 0 || protagonist >= 4 || counter < 0 || counter >= kProtagonistCounterCount) return;
    g_ProtagonistCounters[protagonist][counter] += amount;
}

// The level of the protagonist being played (its record's one level answers every level kind); 0 without
// save data.
inline uint8_t GetLevel(int32_t kind) {
    const CProtagonistRecord* r = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(kProtagonistCurrent) : nullptr;
    return r != nullptr ? r->GetLevel(kind) : 0;
}
