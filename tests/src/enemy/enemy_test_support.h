// Helpers shared by the enemy AI tests: records, a control on a plain fighter, and frame runners.
#pragma once

#include <cstring>
#include <vector>

#include "src/enemy/enemy_control.h"
#include "src/enemy/enemy_sequences.h"
#include "src/fighter/enemy.h"

namespace enemy_test {

inline FighterSpawnRecord EnemyRecord(uint8_t kind = 4, uint8_t role = kRoleEnemy, uint16_t hp = 100) {
    FighterSpawnRecord r{};
    r.role = role;
    r.kind = kind;
    r.baseValueA = hp;
    std::memcpy(r.displayName, "thug", 4);
    return r;
}

// A control whose fighter is a plain fighter (no installer side effects on an enemy), with no routine.
struct BareControl {
    Fighter fighter{EnemyRecord()};
    EnemyControl control{&fighter};
    BareControl() {
        control.think = nullptr;
        for (auto& h : control.postureHooks) h = nullptr;
        control.thinkOffMask = 0;
        control.clearOnEnterMask = 0;
        control.ClearQueue();
        control.lastPosture = 0;
        for (int32_t& t : control.kindTimers) t = -1;
    }
    // Runs one frame without a target; returns the input written.
    FighterInputRecord Frame() {
        FighterInputRecord in;
        control.Update(in, nullptr);
        return in;
    }
};

}  // namespace enemy_test
