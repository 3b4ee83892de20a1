// The heat-action state's entry makes the fighter's start take effect: the manager reserves the fighter's
// pending heat action (its entry and actors) and its next idle frame loads it.
#include <gtest/gtest.h>

#include <string>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {
namespace heat_reserve_test {

TEST(HeatReserve, EnteringTheHeatStateReservesThePendingHeatActionWhichTheIdleManagerThenLoads) {
    CActionManager* saved = g_pActionManager;
    CActionManager actions;
    g_pActionManager = &actions;
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    auto* hact = new CActionHActManager(112, 0, 0, kActionNoParent);
    zelk_test::HActCsvSpec spec;
    for (const char* name : {"h_first", "h_second"}) {
        spec.entries.push_back({});
        spec.entries.back().name = name;
        spec.entries.back().kind = 0;
        spec.entries.back().archiveNo = 3;
    }
    std::string table = zelk_test::write_hact_table(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(hact, table));
    hact->ApplyStateChange();  // idle
    hact->m_flags |= kHActFlagEnabled;

    FighterSpawnRecord r = fighter_test::Record(kRoleEnemy);
    r.slot = 1;
    auto* f = new Fighter(r, fighters);
    f->OnSetup();
    fighters->aliveMask |= SlotBit(1);
    fighters->activeMask |= SlotBit(1);
    fighters->roles[1] = kRoleEnemy;
    CHActFighterSetup* setup = GetHActInterfaceFighter(f)->GetSetup();
    setup->entry = 1;
    setup->slots[0].fighterSlot = 1;

    ASSERT_EQ(f->RequestHActStart(), 1);
    EXPECT_EQ(hact->m_flags & kHActFlagReserved, 0u);  // the press alone reserves nothing
    f->HeatActionEnter();
    EXPECT_NE(hact->m_flags & kHActFlagReserved, 0u);
    EXPECT_EQ(hact->m_flags & kHActFlagStartAwaited, 0u);
    EXPECT_EQ(hact->GetEntryIndex(), 1);
    EXPECT_EQ(hact->GetActorSlots()[0].fighterSlot, 1);
    EXPECT_TRUE(hact->IsActiveOrReserved());
    // The next idle frame takes the pause and goes to load the reserved heat action.
    hact->UpdateIdleState();
    EXPECT_EQ(hact->m_nextState, eHActLoad);

    actions.DestroyAll();
    g_pActionManager = saved;
}

}  // namespace heat_reserve_test
}  // namespace
