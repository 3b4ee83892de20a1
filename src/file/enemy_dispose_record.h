// The records of an enemy disposition: one 176-byte record per fighter of a battle (the same layout in the
// file, big-endian there, and in memory) after a 28-byte header of battle-wide AI parameters.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kDisposeHeaderBytes = 28;
constexpr uint32_t kDisposeRecordBytes = 176;

struct EnemyDisposeHeader {
    uint32_t version;        // the in-memory builders write 12
    uint32_t count;          // records
    uint32_t word8;          // carried as stored
    uint32_t recordSize;     // the stride between the file's records
    uint8_t ai[12];          // bytes 16-27: AI chances, attackers, encirclers, attackers per step
};
static_assert(sizeof(EnemyDisposeHeader) == kDisposeHeaderBytes);

// Record flag bits.
constexpr uint32_t kDisposeFromKindTable = 0x80000000u;  // the fighter kind's table entry replaces the values
constexpr uint32_t kDisposeBuilt = 0x40000000u;          // made by a builder
constexpr uint32_t kDisposeFromPasserBy = 0x20000000u;   // a passer-by already in the world
constexpr uint32_t kDisposeExtraEnemy = 0x02000000u;     // an extra enemy of a street encounter

struct EnemyDisposeRecord {
    uint32_t flags;
    char name[32];  // Shift-JIS, zero-terminated
    uint8_t pad36[4];
    uint8_t model_key[32];
    char item_name[10];
    uint16_t hp;
    uint32_t kind_flags;
    uint16_t points;
    uint16_t height;
    uint8_t use_state;
    uint8_t voice;
    uint8_t side;  // 1 the player, 3 an ally, 5 a mannequin; 2, 4, 6 an enemy
    uint8_t power;
    uint8_t fighter_kind;
    uint8_t byte97;
    uint16_t half98;
    uint8_t pad100[12];
    float position[4];
    uint16_t heading;
    uint8_t byte130;
    uint8_t wave;
    char init_motion[32];
    uint32_t entity_id;
    uint16_t half168;
    uint16_t half170;
    uint8_t pad172[4];
};
static_assert(sizeof(EnemyDisposeRecord) == kDisposeRecordBytes);
static_assert(offsetof(EnemyDisposeRecord, hp) == 82 && offsetof(EnemyDisposeRecord, kind_flags) == 84);
static_assert(offsetof(EnemyDisposeRecord, position) == 112 && offsetof(EnemyDisposeRecord, heading) == 128);
static_assert(offsetof(EnemyDisposeRecord, init_motion) == 132 && offsetof(EnemyDisposeRecord, entity_id) == 164);
