// Fighters and scripted neighbours shared by the hit, combo and fighting-state tests.
#pragma once

#include <cstring>
#include <map>

#include "src/fighter/fighter.h"
#include "src/human_draw.h"
#include "src/fighter/fighter_hits.h"
#include "tests/support/fighter_slots.h"

namespace hits_test {

inline FighterSpawnRecord HitsRecord(uint8_t role = kRoleEnemy, uint16_t hp = 1000) {
    FighterSpawnRecord r{};
    r.role = role;
    r.baseValueA = hp;
    r.level = 10;
    std::memcpy(r.displayName, "hits", 4);
    return r;
}

// A fighter set up (status, neutral) and settled in state 0.
class HitsFighter : public Fighter {
public:
    explicit HitsFighter(uint8_t role = kRoleEnemy, uint16_t hp = 1000) : Fighter(HitsRecord(role, hp)) {
        OnSetup();
        if (m_humanDraw != nullptr) m_humanDraw->m_state = CHumanDraw::kReady;  // its model has loaded
        stateFlags &= ~kStateFlagNew;  // the manager clears it after the creation frame
        ChooseEventMotion();  // as the game's fighters choose theirs at set-up
        BeginFrame();         // the battle start is behind it
        UpdateStateChange();
    }
    int32_t skills[4] = {-1, -1, -1, -1};
    int32_t HasSkill(int32_t s) const override {
        for (int32_t k : skills)
            if (k == s) return 1;
        return 0;
    }
    int32_t heat = 0;
    int32_t AddHeat(int32_t n) override {
        heat += n;
        return 1;
    }
    int32_t guardAnswer = 0;
    int32_t guardReactions = 0;
    int32_t TestGuard(int32_t, uint32_t, const float*) override { return guardAnswer; }
    void RunGuardReaction(int32_t, uint32_t, const float*) override { ++guardReactions; }
    // Strikes with a bare-hand attack word and power through the attack override.
    void Strike(uint16_t word, uint16_t power, uint32_t parts = 0x80000000u >> 3) {
        SetAttackOverride(1, word, power);
        attackOverrideParts = parts;
    }
};

// A world-object table that hit resolution reads.
struct HitsObjectTable {
    static std::map<uint32_t, HitObjectView>& Objects() {
        static std::map<uint32_t, HitObjectView> objects;
        return objects;
    }
    static int32_t& Struck() {
        static int32_t n = 0;
        return n;
    }
    HitsObjectTable() {
        Objects().clear();
        Struck() = 0;
        HitObjectServices s;
        s.find = [](uint32_t id, HitObjectView* out) -> int32_t {
            auto it = Objects().find(id);
            if (it == Objects().end()) return 0;
            *out = it->second;
            return 1;
        };
        s.struck = [](uint32_t, int32_t) { ++Struck(); };
        SetHitObjectServices(s);
    }
    ~HitsObjectTable() {
        SetHitObjectServices(HitObjectServices{});
        Objects().clear();
    }
};

}  // namespace hits_test
