// The chase gauges stand still in the fighter manager's frame while the battle's end is reported or a heat
// action runs or waits to start.
#include <gtest/gtest.h>

#include "src/hact/hact_manager.h"
#include "src/mission/battle_result.h"
#include "src/mission/mission_val.h"
#include "tests/src/fighter/chase_fixture.h"

namespace {
namespace chase_stamina_hold_test {

using chase_test::ChaseWorldTest;

// Steps one running enemy through a single fighter manager frame per table row and compares the
// chase stamina spent with the row's figure. The rows share the runner and the mission globals, so
// each sets the battle word, the gauge and the runner's state again before its frame. Teardown
// writes the globals back from the fixture's copy.
class ChaseStaminaHold : public ChaseWorldTest {
protected:
    void TearDown() override {
        MissionGlobals() = savedMissionGlobals;
        ChaseWorldTest::TearDown();
    }
    CMissionVal savedMissionGlobals = MissionGlobals();
};

TEST_F(ChaseStaminaHold, TheGaugeIsUsedOnlyWhileNothingHoldsTheChase) {
    struct Case {
        const char* what;
        bool battleEnd;
        uint32_t heatFlags;  // the heat-action manager's flags (no manager when 0)
        int32_t used;
    } const cases[] = {
        {"a running chase", false, 0, 3},
        {"the battle's end is reported", true, 0, 0},
        {"a heat action is reserved", false, kHActFlagReserved, 0},
        {"a heat action awaits its start", false, kHActFlagStartAwaited, 0},
    };
    chase->stateByte = kChaseStateRunning;
    fighter_test::Probe* runner = Place<fighter_test::Probe>(1, kRoleEnemy, 0, 0);
    runner->EnterChaseMode(0, false);
    for (const Case& c : cases) {
        // Rows without flags run with no heat manager at all; one that is made is destroyed at the
        // row's end, so its flags cannot hold the next row.
        CActionHActManager* heat = c.heatFlags != 0 ? new CActionHActManager(112, 0, 0, kActionNoParent) : nullptr;
        if (heat != nullptr) heat->m_flags |= c.heatFlags;
        MissionGlobals().battleWordA = c.battleEnd ? 1 : 0;
        runner->status->chaseStaminaMax = 600;
        runner->status->chaseStamina = 100;
        runner->state = 0;
        runner->neutralMode = 7;
        fm->Update();
        // Shows that a use of 0 comes from a held gauge, not from chase mode having ended.
        EXPECT_NE(fm->managerFlags & kManagerChase, 0u) << c.what;
        // From 100, the free row must read 97 and the held rows still 100.
        EXPECT_EQ(100 - runner->GetChaseStamina(), c.used) << c.what;
        if (heat != nullptr) g_pActionManager->DestroyAction(heat);
    }
}

}  // namespace chase_stamina_hold_test
}  // namespace
