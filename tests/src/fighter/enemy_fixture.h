// Records and frame helpers for the enemy, ally and group-combat tests.
#pragma once

#include <cstring>

#include "src/enemy/enemy_control.h"
#include "src/fighter/enemy.h"
#include "src/fighter/npc.h"

namespace enemy_fixture {

inline FighterSpawnRecord Rec(uint8_t kind = 4, uint8_t role = kRoleEnemy, uint16_t hp = 300) {
    FighterSpawnRecord r{};
    r.role = role;
    r.kind = kind;
    r.baseValueA = hp;
    std::memcpy(r.displayName, "thug", 4);
    return r;
}

inline void PlaceAt(Fighter& f, float x, float z, float y = 0.0f) {
    f.m_position.x = x;
    f.m_position.y = y;
    f.m_position.z = z;
}

}  // namespace enemy_fixture
