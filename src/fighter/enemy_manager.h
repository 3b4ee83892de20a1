// EnemyManager: the group-combat coordinator that the fighter manager owns and steps every frame.
// Minimal for now: it counts its resets and steps; group combat is not decided yet.
#pragma once

#include <cstdint>

class CActionFighterManager;

class EnemyManager {
public:
    explicit EnemyManager(CActionFighterManager* manager) : m_manager(manager) {}
    void ResetForBattle() { ++m_resets; }
    void UpdateGroupCombat() { ++m_steps; }
    CActionFighterManager* GetManager() const { return m_manager; }
    uint32_t m_resets = 0;
    uint32_t m_steps = 0;

private:
    CActionFighterManager* m_manager;
};
