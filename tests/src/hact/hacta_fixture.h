// The heat-action tests' world: an action manager holding the heat-action manager, a fighter manager outside
// the tree, fighters built into its slots (each carries its heat-action module) and a table written by the
// test. Missions read as "battle" (attribute bits 30 and 31 set) unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/mission/mission_flags.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace hacta_test {

class HActWorld : public ::testing::Test {
protected:
    void SetUp() override {
        savedActions = g_pActionManager;
        g_pActionManager = nullptr;  // the fighter manager stays out of the action tree
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        actions = new CActionManager();
        g_pActionManager = actions;
        manager = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        MissionAttributeStandIn = 0xFFFFFFFFu;
        EscapeMissionStandIn = PursuitMissionStandIn = 0;
    }
    void TearDown() override {
        delete fighters;  // deletes the fighters it holds, whose modules leave the heat-action manager
        actions->DestroyAll();
        delete actions;
        g_pActionManager = savedActions;
        MissionAttributeStandIn = 0xFFFFFFFFu;
    }

    // A fighter of a kind at a position; role 1 makes it the player.
    Fighter* Spawn(int32_t slot, float x, float y, float z, int32_t kind = 4, uint8_t role = kRoleEnemy) {
        FighterSpawnRecord r{};
        r.role = role;
        r.slot = uint8_t(slot);
        r.baseValueA = 100;
        r.position[0] = x;
        r.position[1] = y;
        r.position[2] = z;
        r.position[3] = 1.0f;
        auto* f = new Fighter(r, fighters);
        f->kind = kind;
        f->OnSetup();
        fighters->aliveMask |= SlotBit(slot);
        fighters->activeMask |= SlotBit(slot);
        fighters->roles[slot] = role;
        if (role == kRolePlayer) fighters->playerSlot = int8_t(slot);
        return f;
    }
    static CHActInterfaceFighter* Module(Fighter* f) { return GetHActInterfaceFighter(f); }

    // Writes the table and gives it to the manager (first-frame set-up included).
    void Table(const zelk_test::HActCsvSpec& spec) {
        tableBytes = zelk_test::write_hact_table(spec);
        ASSERT_TRUE(zelk_test::InstallHActTable(manager, tableBytes));
    }
    // One frame of the manager as the game runs it: the root's state change, then the update.
    void Frame() {
        manager->ApplyStateChange();
        manager->Update();
        manager->PostUpdate();
    }

    CActionManager* savedActions = nullptr;
    CActionFighterManager* fighters = nullptr;
    CActionManager* actions = nullptr;
    CActionHActManager* manager = nullptr;
    std::string tableBytes;
};

// An entry of a kind and priority whose one actor is the requesting fighter of any kind.
inline zelk_test::HActCsvEntry SelfEntry(const char* name, int32_t kind, uint32_t priority, int32_t archive = 1) {
    zelk_test::HActCsvEntry e;
    e.name = name;
    e.kind = kind;
    e.priority = priority;
    e.archiveNo = archive;
    zelk_test::HActCsvActor a;
    a.AnyKind();
    a.selector = 0;
    e.actors.push_back(a);
    return e;
}

}  // namespace hacta_test
