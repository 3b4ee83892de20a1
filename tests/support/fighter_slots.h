// Puts fighters that a test owns into the slots of the live fighter manager, so that GetPlayerFighter and
// GetFighterBySlot find them. When no manager is live, one is built for the test outside any action manager.
// Reset (and the destructor) empties the slots again, so the manager never deletes a fighter it did not build.
#pragma once

#include <cstdint>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"

namespace zelk_test {

class TestFighterSlots {
public:
    TestFighterSlots() = default;
    TestFighterSlots(const TestFighterSlots&) = delete;
    TestFighterSlots& operator=(const TestFighterSlots&) = delete;
    ~TestFighterSlots() { Reset(); }

    // Places a fighter (null: empties the slot) with a role; role 1 makes it the player.
    void Place(int32_t slot, Fighter* fighter, uint32_t role = kRoleEnemy) {
        CActionFighterManager* m = Manager();
        const uint32_t bit = SlotBit(slot);
        Clear(m, slot);
        if (fighter == nullptr) return;
        m->fighters[slot] = fighter;
        m->aliveMask |= bit;
        m->activeMask |= bit;
        m->roles[slot] = role;
        fighter->slot = uint8_t(slot);
        fighter->role = int32_t(role);
        if (role == kRolePlayer) m->playerSlot = int8_t(slot);
        m_placed.push_back(slot);
        m_manager = m;
    }
    void SetPlayer(Fighter* fighter, int32_t slot = 0) { Place(slot, fighter, kRolePlayer); }

    // The live manager, built for the test when there is none.
    CActionFighterManager* Manager() {
        if (CActionFighterManager* live = GetFighterManager()) return live;
        CActionManager* saved = g_pActionManager;
        g_pActionManager = nullptr;  // the test's manager stays out of the action tree
        m_own = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        g_pActionManager = saved;
        return m_own;
    }

    void Reset() {
        if (m_manager != nullptr && m_manager == GetFighterManager())
            for (int32_t slot : m_placed) Clear(m_manager, slot);
        m_placed.clear();
        m_manager = nullptr;
        delete m_own;
        m_own = nullptr;
    }

private:
    static void Clear(CActionFighterManager* m, int32_t slot) {
        const uint32_t bit = SlotBit(slot);
        if (!(m->aliveMask & bit)) return;
        m->fighters[slot] = nullptr;
        m->aliveMask &= ~bit;
        m->activeMask &= ~bit;
        if (m->playerSlot == slot) m->playerSlot = -1;
    }

    CActionFighterManager* m_manager = nullptr;
    CActionFighterManager* m_own = nullptr;
    std::vector<int32_t> m_placed;
};

}  // namespace zelk_test
