// Records and probe fighters shared by the fighter tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "src/fighter/fighter.h"

namespace fighter_test {

inline FighterSpawnRecord Record(uint8_t role = kRoleEnemy, uint16_t hp = 100, const char* name = "thug") {
    FighterSpawnRecord r{};
    r.role = role;
    r.baseValueA = hp;
    const size_t n = std::strlen(name);
    std::memcpy(r.displayName, name, n < sizeof r.displayName - 1 ? n : sizeof r.displayName - 1);
    return r;
}

// A fighter that writes each state operation it runs into a log ("enter 0", "update 3", ...).
class Probe : public Fighter {
public:
    using Fighter::Fighter;
    std::vector<std::string>* log = nullptr;
    int32_t tag = 0;
    void Note(const char* what, int32_t s) {
        if (log != nullptr) log->push_back(std::string(what) + " " + std::to_string(s));
    }
    void NeutralThink() override { Note("think", 0); }
    void NeutralEnter() override { Note("enter", 0); }
    void UpdateMotionState() override {
        Fighter::UpdateMotionState();
        Note("update", 0);
    }
    void NeutralLateUpdate() override { Note("late", tag); }
    void DamageEnter() override { Note("enter", 3); }
    void DamageUpdate() override { Note("update", 3); }
    void StepEnter() override { Note("enter", 5); }
    void StepUpdate() override { Note("update", 5); }
    void CreditDefeat() override { Note("credit", tag); }
    void PostUpdate() override {
        ++postUpdates;
        Fighter::PostUpdate();
    }
    int32_t postUpdates = 0;
};

// Runs one frame of a lone fighter in the order the manager runs it.
inline void Frame(Fighter& f) {
    f.BeginFrame();
    f.PushInputHistory();
    f.UpdateThink();
    f.UpdateStateChange();
    f.UpdateState();
    f.RegenerateHealth();
}

}  // namespace fighter_test
