// The protagonist's reward for a heat action counts the damage of that heat action only: damage a fighter
// took through the heat-action damage path outside a heat state does not carry over into the next reward.
#include <gtest/gtest.h>

#include <cstring>

#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "tests/src/fighter/player_fixture.h"

namespace {
namespace heat_damage_total_test {

using HeatDamageTotal = player_test::PlayerTest;

TEST_F(HeatDamageTotal, DamageTakenBeforeTheHeatStateAddsNothingToItsReward) {
    struct Case {
        const char* what;
        bool performer;  // state 15, else the partner's state 16
    } const cases[] = {{"partner", false}, {"performer", true}};
    MakePlayer();
    auto* manager = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    for (const Case& c : cases) {
        std::memset(g_ProtagonistCounters, 0, sizeof g_ProtagonistCounters);
        FighterSpawnRecord r{};
        r.role = kRoleEnemy;
        r.slot = 1;
        r.baseValueA = 1000;
        auto* e = new Fighter(r, fighters.get());
        Register(1, kRoleEnemy);
        e->OnSetup();
        // A hit through the heat-action damage path while no heat action holds the fighter.
        e->TakeHeatActionDamage(300, 0, 0, 0, 0, 0);
        e->UpdateState();
        ASSERT_EQ(e->delayedDamage, 0) << c.what;

        manager->m_state = eHActPlay;
        if (c.performer)
            e->requestedState = kStateHeatAction;
        else
            e->QueueHeatPartner();
        e->UpdateStateChange();
        ASSERT_EQ(e->GetState(), c.performer ? kStateHeatAction : kStateHeatPartner) << c.what;
        e->TakeHeatActionDamage(250, 0, 0, 0, 0, 0);
        e->UpdateState();
        GetHActInterfaceFighter(e)->GetSetup()->stateWord = 0;
        manager->m_state = eHActFinish;
        e->UpdateState();
        EXPECT_EQ(g_ProtagonistCounters[0][0], 25) << c.what << ": 250 / 10, without the earlier 300";
        delete e;
    }
}

}  // namespace heat_damage_total_test
}  // namespace
