// FighterSpawnRecord: the 176-byte creation record of a fighter (the same layout as a disposition record), and
// FighterRole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/enemy_dispose_record.h"

enum FighterRole : uint8_t {
    kRolePlayer = 1,
    kRoleEnemy = 2,
    kRoleNpc = 3,
    kRoleNamedEnemy = 4,
    kRoleMannequin = 5,
    kRoleChaser = 6,
};

// Record flag bits.
constexpr uint32_t kSpawnFromKindTable = 0x80000000u;    // bit 31: fill from the kind table row
constexpr uint32_t kSpawnFromEntity = 0x20000000u;       // bit 29: take position and heading from an entity
constexpr uint32_t kSpawnTookEntity = 0x10000000u;       // bit 28: that happened (no ground drop on restore)
constexpr uint32_t kSpawnCollisionOff = 0x04000000u;     // bit 26: motion collision off at creation
constexpr uint32_t kSpawnBattleFlag27 = 0x00200000u;     // bit 21: sets battle flag 27

struct alignas(16) FighterSpawnRecord {
    uint32_t flags = 0;
    char displayName[32] = {};  // Shift-JIS
    uint8_t pad36[4] = {};
    uint8_t modelKey[32] = {};  // MakeNameKey of the model name; bytes 2-31 hold the (folded) name
    char subName[8] = {};       // the starting object's model name (7 characters); empty: none
    uint16_t word80 = 0;
    uint16_t baseValueA = 0;    // maximum HP
    uint32_t baseFlags = 0;     // the attribute word
    int16_t baseValueB = 0;     // the points the fighter is worth
    uint16_t height = 185;      // centimetres
    uint8_t slot = 0;           // written by the manager
    uint8_t classValue = 0;
    uint8_t role = 0;           // FighterRole
    uint8_t level = 10;         // the attack multiplier (10 = x1)
    uint8_t kind = 0;           // row of the FighterKindTable
    uint8_t byte97 = 0;
    uint16_t word98 = 0;        // taken as it stands
    uint8_t pad100[12] = {};
    float position[4] = {};
    uint16_t heading = 0;
    uint8_t headingClass = 0;
    uint8_t group = 0;
    char eventMotionName[32] = {};
    int32_t entityNumber = -1;  // -1: the manager assigns one
    uint16_t dropItem = 0;      // item whose object the fighter drops when knocked out (0 none)
    uint16_t startHp = 0;       // starting HP (0: full); a restart snapshot keeps the fighter's health here
    uint8_t pad172[4] = {};
};
static_assert(sizeof(FighterSpawnRecord) == kDisposeRecordBytes);
// The creation record under the name the chase sections use.
using FighterCreationRecord = FighterSpawnRecord;
static_assert(offsetof(FighterSpawnRecord, baseValueA) == offsetof(EnemyDisposeRecord, hp));
static_assert(offsetof(FighterSpawnRecord, modelKey) == offsetof(EnemyDisposeRecord, model_key));
static_assert(offsetof(FighterSpawnRecord, role) == offsetof(EnemyDisposeRecord, side));
static_assert(offsetof(FighterSpawnRecord, kind) == offsetof(EnemyDisposeRecord, fighter_kind));
static_assert(offsetof(FighterSpawnRecord, position) == offsetof(EnemyDisposeRecord, position));
static_assert(offsetof(FighterSpawnRecord, group) == offsetof(EnemyDisposeRecord, wave));
static_assert(offsetof(FighterSpawnRecord, entityNumber) == offsetof(EnemyDisposeRecord, entity_id));
static_assert(offsetof(FighterSpawnRecord, dropItem) == offsetof(EnemyDisposeRecord, half168));
static_assert(offsetof(FighterSpawnRecord, startHp) == offsetof(EnemyDisposeRecord, half170));
