// The random-encounter action (id 139): the active street encounter and the current area's settings.
// Minimal for now: the encounter and the area settings are whatever was stored here.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kRandomEncountActionId = 139;

struct EncounterEnemyEntry {
    uint8_t fighterKind;
    uint8_t modelKey[32];  // "c_em_default" when the entry names no model
    char itemName[10];
    uint16_t hp;  // 0 keeps the default
};

class CActionRandomEncount : public CActionBase {
public:
    static constexpr uint32_t kEntries = 33;
    using CActionBase::CActionBase;
    // The active encounter's enemy count.
    uint32_t GetEnemyCount() const { return m_enemyCount; }
    // Entry n of the active encounter (extra enemies from 1); null past the table.
    const EncounterEnemyEntry* GetEntry(uint32_t n) const { return n < kEntries ? &m_entries[n] : nullptr; }
    bool IsKind4() const { return m_kind == 4; }
    // The current area's four AI chances and attacker count (30 each and 2 without settings).
    void GetAreaSettings(uint8_t chances[4], uint8_t* attackers) const {
        for (int i = 0; i < 4; ++i) chances[i] = m_hasArea ? m_areaChances[i] : 30;
        *attackers = m_hasArea ? m_areaAttackers : 2;
    }
    // Flag bits 30, 29, 28 and 26: the battle bits the talk system tests.
    static constexpr uint32_t kBattleBits = (1u << 30) | (1u << 29) | (1u << 28) | (1u << 26);
    void ClearBattleBits() { m_flags &= ~kBattleBits; }
    bool HasBattleBits() const { return (m_flags & kBattleBits) != 0; }
    uint32_t m_flags = 0x80000000u;  // bit 31: refresh requested
    // Frees every encounter group. Minimal for now: the active encounter is cleared.
    void Reset() {
        m_enemyCount = 0;
        m_kind = 0;
        ++m_resets;
    }
    int32_t m_resets = 0;
    uint32_t m_enemyCount = 0;
    EncounterEnemyEntry m_entries[kEntries] = {};
    int32_t m_kind = 0;
    bool m_hasArea = false;
    uint8_t m_areaChances[4] = {};
    uint8_t m_areaAttackers = 0;
};
