// What an ally reports to the HUD every frame (its health gauge) and the global battle record's state byte
// that an ally's knock-out sets. Minimal for now: the HUD gauges and the battle record have no code reachable
// from the fighters; these records stand in and keep the last report.
#pragma once

#include <cstdint>

struct NpcGaugeReport {
    int32_t gaugeKind = 0;
    int32_t entityNumber = -1;
    int32_t hp = 0;
    int32_t maxHp = 0;
    int32_t scale = 0;
    uint32_t reports = 0;
};

inline NpcGaugeReport& GetNpcGaugeReport() {
    static NpcGaugeReport report;
    return report;
}

struct NpcBattleRecord {
    uint8_t stateByte = 0;
};

inline NpcBattleRecord& GetNpcBattleRecord() {
    static NpcBattleRecord record;
    return record;
}

// The enemy health gauge of a named enemy (role 4): its entity id, name, HP and maximum HP, posted every frame.
struct EnemyHealthGaugePost {
    int32_t entityNumber = -1;
    const char* name = nullptr;
    int32_t hp = 0;
    int32_t maxHp = 0;
    uint32_t posts = 0;
};

inline EnemyHealthGaugePost& GetEnemyHealthGaugePost() {
    static EnemyHealthGaugePost post;
    return post;
}
