// A fighter manager under the test's own action manager, with fighters of any class placed into its slots.
#pragma once

#include <gtest/gtest.h>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "tests/src/fighter/fighter_fixture.h"

namespace fighter_test {

class FighterWorld : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pActionManager;
        g_pActionManager = &actions;
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    }
    void TearDown() override {
        actions.DestroyAll();  // the fighter manager and every fighter still placed
        g_pActionManager = saved;
    }

    // A fighter of class T with the role in the slot, set up, alive and active (a role of 1 makes it the
    // player); a fighter placed in the slot before goes first.
    template <class T = Fighter>
    T* PlaceFighter(int32_t slot, uint8_t role) {
        T* f = Build<T>(slot, role);
        Enroll(slot, role);
        return f;
    }
    // The same, standing at (x, 0, z).
    template <class T = Fighter>
    T* PlaceFighter(int32_t slot, uint8_t role, float x, float z) {
        T* f = Build<T>(slot, role);
        f->SetPosition(EntityVec4{x, 0, z, 0});
        Enroll(slot, role);
        return f;
    }

    CActionManager* saved = nullptr;
    CActionManager actions;
    CActionFighterManager* fighters = nullptr;

private:
    template <class T>
    T* Build(int32_t slot, uint8_t role) {
        FighterSpawnRecord r = Record(role);
        r.slot = uint8_t(slot);
        delete fighters->GetFighter(slot);
        auto* f = new T(r, fighters);
        f->OnSetup();
        return f;
    }
    void Enroll(int32_t slot, uint8_t role) {
        fighters->aliveMask |= SlotBit(slot);
        fighters->activeMask |= SlotBit(slot);
        fighters->roles[slot] = role;
        if (role == kRolePlayer) fighters->playerSlot = int8_t(slot);
    }
};

}  // namespace fighter_test
