// The protagonist records of the game data, and beside them the player's values still kept outside it: the
// walked distance, the protection values of the equipment groups and the per-protagonist counters.
#pragma once

#include <cstdint>

#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"

constexpr int32_t kProtagonistCurrent = 4;
constexpr uint16_t kProtagonistMeterMax = 1000;

// One protagonist's 176-byte record in the game data: health, heat, level, experience, ability points and
// the meter. Values are stored already clamped. The player's fighter takes this record as its status record,
// so it shares the fighter's layout (FighterStatusRecord) and adds the game data's operations.
class CProtagonistRecord : public FighterStatusRecord {
public:
    static constexpr uint32_t kExperienceCap = 248000;
    static constexpr uint8_t kLevelMax = 20;
    static constexpr float kHeatBonus = 1200.0f;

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

    // The record of protagonist n (0-3, 4 the one being played) in the game data; null for any other n.
    // Without a game data (tools and tests that make none) a plain store stands in for the four records.
    static CProtagonistRecord* Get(int32_t n) {
        if (g_pSaveData != nullptr) return g_pSaveData->GetProtagonistRecord(n);
        if (n == kProtagonistCurrent) n = GetCurrentProtagonist();
        return n >= 0 && n < 4 ? &s_detached[n] : nullptr;
    }
    // Adds to protagonist n's meter, kept within 0-1,000.
    static void AddMeter(int32_t n, int32_t amount) {
        if (CProtagonistRecord* r = Get(n)) r->AddMeter(amount);
    }
    // Clears the stand-in store used while no game data exists.
    static void ResetAll() {
        for (CProtagonistRecord& r : s_detached) r = CProtagonistRecord{};
    }
    static CProtagonistRecord s_detached[4];
};
static_assert(sizeof(CProtagonistRecord) == 176);
inline CProtagonistRecord CProtagonistRecord::s_detached[4] = {};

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
